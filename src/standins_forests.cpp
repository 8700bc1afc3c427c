// Neutral bodies of the druid forests until they are written: forests stand
// still and nothing harms them.
#include "druid.h"

#include "mem.h"

void forest_update() {}
void forest_damage(FOREST_DATA*, CHAR_DATA*, float, int) {}
void forest_ruin(FOREST_DATA*, const char*) {}
void forest_remove(FOREST_DATA*, const char*) {}
void forest_room_line(FOREST_DATA*, CHAR_DATA*) {}
void forest_tell_room(FOREST_DATA*, const char*) {}
void forest_random_event(FOREST_DATA*) {}
void release_forests(CHAR_DATA*) {}
void check_forest_limit(CHAR_DATA*) {}
