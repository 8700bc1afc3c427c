// The servants' help in fights and the special-attack checks: neutral
// answers until they are built.
#include "necros.h"

void undead_assist(CHAR_DATA*) {}
void return_knocked_weapon(CHAR_DATA*, OBJ_DATA*) {}
bool can_backstab(CHAR_DATA*, CHAR_DATA*) { return true; }
bool can_bash(CHAR_DATA*, CHAR_DATA*) { return true; }
bool dwarfs_victim(CHAR_DATA*, CHAR_DATA*) { return false; }
bool can_dirt_kick(CHAR_DATA*, CHAR_DATA*) { return true; }
bool can_trip(CHAR_DATA*, CHAR_DATA*) { return true; }
const char* disarm_target_slot(CHAR_DATA*, CHAR_DATA*) { return nullptr; }
