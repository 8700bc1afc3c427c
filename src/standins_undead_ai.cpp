// What a servant does by itself: nothing until its behaviour is built.
#include "necros.h"

void setup_raised_undead(CHAR_DATA*) {}
