// What entering and leaving the game ask of the community, game, script and
// administration components, until those exist: each does nothing.
#include "service_standins.h"

#include "mem.h"

void show_players_online(CHAR_DATA*) {}

