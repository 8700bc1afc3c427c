// Stand-ins for the later components a blow calls: nothing wears.
#include "blow_standins.h"

void shield_takes_hit(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) {}
void parry_weapon_hit(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) {}
