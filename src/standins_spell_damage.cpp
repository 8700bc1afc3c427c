// Neutral bodies of the spell damage finisher until it is written: the
// base passes unchanged.
#include "wizard.h"

bool power_of_elements_computed = false;
void power_of_elements_forget() { power_of_elements_computed = false; }
int spell_damage(CHAR_DATA*, CHAR_DATA*, int, int, int, int base, double) { return base; }
