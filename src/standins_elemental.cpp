// Neutral bodies of the elemental strikes until they are written: nothing
// is harmed.
#include "effects.h"

void elemental_acid(CHAR_DATA*, void*, int, int, int, int) {}
void elemental_cold(CHAR_DATA*, void*, int, int, int, int) {}
void elemental_fire(CHAR_DATA*, void*, int, int, int, int) {}
void elemental_poison(CHAR_DATA*, void*, int, int, int, int) {}
void elemental_sand(CHAR_DATA*, void*, int, int, int, int) {}
void elemental_shock(CHAR_DATA*, void*, int, int, int, int) {}
