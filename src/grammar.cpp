#include "grammar.h"

#include "util.h"

#include <cstring>

namespace {

// The case number 1..6 of a case letter; unknown letters decline as nominative.
int case_number(char letter)
{
    static const char letters[] = "iI1rR2dD3vV4tT5pP6";
    const char* found = letter ? std::strchr(letters, letter) : nullptr;
    if (!found) {
        log_bug("act_output: unknown case code: %c (%d).", letter, letter);
        return 1;
    }
    return int(found - letters) / 3 + 1;
}

} // namespace

char* gram_string(char* out, const char* text, char case_letter)
{
    *out = '\0';
    if (!text) {
        log_bug("gram_string: description is NULL");
        return out;
    }
    enum { COPYING, SKIPPING_TO_FORM, COPYING_FORM, SKIPPING_REST } state = COPYING;
    const int wanted_case = case_number(case_letter);
    int wanted = wanted_case;
    int bars = 0;
    char* dst = out;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == ' ' || c == '-' || (c == '{' && p[1] == 'P')) {
            state = COPYING;
            bars = 0;
            wanted = wanted_case;
            *dst++ = c;
            continue;
        }
        if (c == '|') {
            if (++bars > 6) {
                state = COPYING;
            } else if (state == COPYING || state == SKIPPING_TO_FORM) {
                state = --wanted == 0 ? COPYING_FORM : SKIPPING_TO_FORM;
            } else {
                state = SKIPPING_REST;
            }
            continue;
        }
        if (state == COPYING || state == COPYING_FORM)
            *dst++ = c;
    }
    *dst = '\0';
    return out;
}

const char* plural_form(int n, const char* one, const char* few, const char* many)
{
    if (n < 0)
        return many;
    if (n % 100 >= 11 && n % 100 <= 14)
        return many;
    if (n % 10 == 1)
        return one;
    if (n % 10 >= 2 && n % 10 <= 4)
        return few;
    return many;
}
