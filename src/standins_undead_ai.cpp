// What a servant does by itself: nothing until its behaviour is built.
#include "necros.h"

void setup_raised_undead(CHAR_DATA*) {}
void undead_assist(CHAR_DATA*) {}
void return_knocked_weapon(CHAR_DATA*, OBJ_DATA*) {}
