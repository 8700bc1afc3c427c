// Stand-ins for the special attacks the blows of a round call: none is made.
#include "service_standins.h"

bool vorpal_strike(CHAR_DATA*, CHAR_DATA*, int, int, int, int) { return false; }
bool area_attack_extra(CHAR_DATA*, CHAR_DATA*, int) { return false; }
bool shield_hit(CHAR_DATA*, CHAR_DATA*) { return false; }
bool can_switch_target(CHAR_DATA*, CHAR_DATA*) { return false; }
void mob_switch_target(CHAR_DATA*) {}
