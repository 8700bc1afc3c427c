// Routines the spells of healing share with the healer and other powers.
#pragma once

#include <cstdint>
#include <initializer_list>

struct CHAR_DATA;

// Heals the target by amount (at least minimum) scaled by its position,
// its last fight and the healer's wisdom; the target reads text.
void spell_heal(double amount, double minimum, CHAR_DATA* healer, CHAR_DATA* target, int source, const char* text);

// The texts of one cure, in the order the casters meet them.
struct CureTexts {
    const char* nothing_self;  // nothing to cure, the caster on itself
    const char* nothing_other; // nothing to cure, on another ($C)
    const char* undispellable; // the affect cannot be dispelled
    const char* seen;          // the cure as the others see it ($n the cured)
    const char* felt;          // the cure as the cured reads it; null: the spell's own wear-off text
    const char* other_cause;   // the symptom is there but from something this cure does not reach
};
// One affect a cure attacks, at its dispel level.
struct CureStep {
    int skill;
    int dispel_level;
};
// Tries to dispel each listed affect of the victim in order; the victim's
// affect bits (low and high word) tell a missing affect from a symptom of
// another cause. Whether anything was removed.
bool spell_cure(CHAR_DATA* caster, CHAR_DATA* victim, int source, uint32_t bits_low, uint32_t bits_high,
                const CureTexts& texts, std::initializer_list<CureStep> steps);
