// Neutral bodies of the tracks until they are written: nobody leaves a mark.
#include "handlers.h"
#include "necros.h"
#include "tracks.h"

void leave_track(CHAR_DATA*, int) {}
void track_update() {}
void clear_track_marks(ROOM_INDEX_DATA*) {}
CHAR_DATA* find_hunt_target(CHAR_DATA*, const char*) { return nullptr; }
bool do_track(CHAR_DATA*, char*) { return false; }
