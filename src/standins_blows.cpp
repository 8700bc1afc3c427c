// Stand-ins for the ninjas' special attacks the blows of a round call: none
// is made.
#include "service_standins.h"

bool vorpal_strike(CHAR_DATA*, CHAR_DATA*, int, int, int, int) { return false; }
