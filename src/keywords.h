// Bilingual keyword matching.
#pragma once

struct CHAR_DATA;

// True when input is a prefix of one of the "|"-separated alternatives (an
// alternative written "-word" must be typed in full), case ignored.
bool keyword_matches(CHAR_DATA* ch_or_null, const char* input, const char* alternatives);
