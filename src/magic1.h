// Routines the spells of healing share with the healer and other powers.
#pragma once

struct CHAR_DATA;

// Heals the target by amount (at least minimum) scaled by its position,
// its last fight and the healer's wisdom; the target reads text.
void spell_heal(double amount, double minimum, CHAR_DATA* healer, CHAR_DATA* target, int source, const char* text);
