// The wizards' powers, and the finishing step of every damage spell.
#pragma once

struct CHAR_DATA;

// The base damage of a spell adjusted for the caster and the victim: the
// power of elements, the caster's intelligence and per-kind bonus, and the
// victim's saving throw. A base below 1 passes unchanged.
int spell_damage(CHAR_DATA* caster, CHAR_DATA* victim, int skill, int level, int source, int base, double power_factor);
// The caster's intelligence as a damage factor: 0.7 at 13 and below, 0.03
// more for each point above.
double spell_intelligence_factor(CHAR_DATA* caster);

// The power of elements has been rolled for the command under way; the
// damage core tunes with the superclass pair while it is set.
extern bool power_of_elements_computed;
// Forgets the roll: a new command line, or the next re-cast of a sustained
// spell.
void power_of_elements_forget();
// A wizard's roll in the power of elements for a spell; true raises the
// damage of every spell of the command.
bool power_of_elements_roll(CHAR_DATA* caster, int skill);
