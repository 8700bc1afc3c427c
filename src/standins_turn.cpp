// A servant's own turn: nothing happens until it is built.
#include "necros.h"
#include "necros_ai.h"

int undead_countdown = 0;

void undead_update() {}
void undead_wimpy_check(CHAR_DATA*) {}
bool undead_retreat(CHAR_DATA*) { return false; }
bool undead_keep_spells(CHAR_DATA*) { return false; }
