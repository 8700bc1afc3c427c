// The wizards' powers, and the finishing step of every damage spell.
#pragma once

struct CHAR_DATA;

// The base damage of a spell adjusted for the caster and the victim: the
// power of elements, the caster's intelligence and per-kind bonus, and the
// victim's saving throw. A base below 1 passes unchanged.
int spell_damage(CHAR_DATA* caster, CHAR_DATA* victim, int skill, int level, int source, int base,
                 double power_factor);

// The power of elements has been rolled for the command under way; the
// damage core tunes with the superclass pair while it is set.
extern bool power_of_elements_computed;
// Forgets the roll: a new command line, or the next re-cast of a sustained
// spell.
void power_of_elements_forget();
