// Declinable texts and the Russian plural rule.
#pragma once

// The size of the buffers that receive declined texts and names: at most
// GRAM_TEXT_SIZE - 1 characters are written, then the terminator.
constexpr int GRAM_TEXT_SIZE = 4608;

// 1..6 (nominative .. prepositional) for a letter of "iI1rR2dD3vV4tT5pP6".
// Another letter is logged and counts as the nominative; '\0' (a case
// letter missing at the end of a format) is the nominative without a log.
int case_number(char case_letter);
// The letter "irdvtp"[n - 1] for a case number.
char case_letter_of(int case_number);

// Declines every word of a declinable text ("stem|nom|gen|dat|acc|ins|pre")
// into the case named by a letter of "iI1rR2dD3vV4tT5pP6". Returns out,
// which may be text itself: a declined text is never longer than its source.
// Writes at most GRAM_TEXT_SIZE bytes.
char* gram_string(char* out, const char* text, char case_letter);

// One of the three forms for n: one (21), few (22) or many (25, 11, -3).
const char* plural_form(int n, const char* one, const char* few, const char* many);
