// Bilingual keyword matching and keyboard-layout correction.
#pragma once

#include <cstdint>

struct CHAR_DATA;

// An English name and an optional Russian one (null or empty when there is
// none), both lower case.
struct NAME_PAIR {
    const char* english;
    const char* russian;
};

// True when input, corrected for the keyboard layout of ch's controlling
// player and lower-cased, is a prefix of one of the "|"-separated
// alternatives. An alternative written "-word" must be typed in full.
// Alternatives are written in lower case. A null or empty input never
// matches; ch may be null (no correction).
bool keyword_matches(CHAR_DATA* ch_or_null, const char* input, const char* alternatives);
// A switch word ("-stop") as keyword_matches takes it: players type the
// whole word with or without its dash.
const char* word_after_dash(const char* word);

// The corrected, lower-cased word is a prefix of the English name, else of
// the Russian one; an empty word matches the English name. Sets
// last_match_exact (util.h) when the word is the whole matched name.
bool pair_name_matches(const NAME_PAIR* pair, CHAR_DATA* ch_or_null, const char* word);

// Maps text in place from the wrong keyboard layout, as the controlling
// player's settings ask. A word is corrected as a whole or not at all: only
// when its first character is one the setting changes.
void correct_layout(CHAR_DATA* ch_or_null, char* text);

// The configuration word of ch's controlling player (the responsible
// character, else ch; a mobile stands for its master), 0 when there is none.
uint64_t layout_settings(CHAR_DATA* ch);

// The Russian name for a character that reads Russian when the pair has one,
// else the English name.
const char* bilingual_name(const NAME_PAIR* pair, CHAR_DATA* ch);
