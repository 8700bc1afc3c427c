// Hunting servants and the raising set-up: nothing until they are built.
#include "necros.h"
#include "necros_ai.h"

void undead_hunt(CHAR_DATA*) {}
void setup_raised_undead(CHAR_DATA*) {}
void boot_undead_tables() {}
