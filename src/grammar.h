// Declinable texts and the Russian plural rule.
#pragma once

// Declines every word of a declinable text ("stem|nom|gen|dat|acc|ins|pre")
// into the case named by a letter of "iI1rR2dD3vV4tT5pP6". Returns out.
char* gram_string(char* out, const char* text, char case_letter);

// One of the three forms for n: one (21), few (22) or many (25, 11, -3).
const char* plural_form(int n, const char* one, const char* few, const char* many);
