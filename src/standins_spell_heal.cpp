// Neutral body of the healing routine until it is written: nobody heals.
#include "magic1.h"

void spell_heal(double, double, CHAR_DATA*, CHAR_DATA*, int, const char*) {}
