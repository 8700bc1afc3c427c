// Neutral bodies of what the damage pipeline calls in components not built
// yet: games and wars, armour wear, the fair-battle graph, and looting.
#include "mem.h"
#include "service_standins.h"

void random_armour_hit(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) {}
