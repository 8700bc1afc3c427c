// The damage words: how hard a blow looks, on the scale relative to the
// victim's health or on the absolute one that players with absdamage read.
#pragma once

// One row: the first whose threshold is at least the measured value gives
// the word in the third person, singular or plural (a plural noun).
struct DamageWord {
    int threshold;
    const char* singular;
    const char* plural;
};

constexpr int RELATIVE_DAMAGE_WORDS = 26;
constexpr int ABSOLUTE_DAMAGE_WORDS = 27;
extern const DamageWord relative_damage_words[RELATIVE_DAMAGE_WORDS];
extern const DamageWord absolute_damage_words[ABSOLUTE_DAMAGE_WORDS];

// The row for a blow of dam on a victim of max_hit maximum hit points: the
// relative scale measures dam per 10000 of max_hit, the absolute one dam.
const DamageWord& damage_word(int dam, int max_hit, bool absolute);
