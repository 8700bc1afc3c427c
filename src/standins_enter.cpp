// What entering and leaving the game ask of the community, game, script and
// administration components, until those exist: each does nothing.
#include "service_standins.h"

#include "mem.h"

void card_game_leave(CHAR_DATA*) {}
void school_quit(CHAR_DATA*) {}

bool is_school_room(ROOM_INDEX_DATA*) { return false; }
ROOM_INDEX_DATA* school_clone_room(CHAR_DATA*, ROOM_INDEX_DATA*) { return nullptr; }
