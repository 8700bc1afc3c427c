/*
 * Picks Russian word forms by grammatical case and by count. A case letter becomes a number from 1
 * to 6, which gram_string counts down over the bars in a word to reach the ending it wants.
 * Counted nouns go by the number's last two digits instead.
 */
#include "grammar.h"

#include "util.h"

#include <cstring>

int case_number(char case_letter)
{
    static const char letters[] = "iI1rR2dD3vV4tT5pP6";
    // Without this test strchr would match the terminator, and 18 / 3 + 1 would give case 7.
    if (!case_letter)
        return 1;
    const char* found = std::strchr(letters, case_letter);
    if (!found) {
        log_bug("act_output: unknown case code: %c (%d).", case_letter, case_letter);
        return 1;
    }
    return int(found - letters) / 3 + 1;
}

char case_letter_of(int case_number)
{
    return case_number >= 1 && case_number <= 6 ? "irdvtp"[case_number - 1] : 'i';
}

char* gram_string(char* out, const char* text, char case_letter)
{
    if (!text) {
        *out = '\0';
        log_bug("gram_string: description is NULL");
        return out;
    }
    // The first bar ends the stem, and the bar that brings wanted to 0 opens the ending: stol||a|u
    // gives stola for case 2. A seventh bar resumes copying for every case.
    enum { COPYING, SKIPPING_TO_FORM, COPYING_FORM, SKIPPING_REST } state = COPYING;
    const int wanted_case = case_number(case_letter);
    int wanted = wanted_case;
    int bars = 0;
    char* dst = out;
    char* const last = out + GRAM_TEXT_SIZE - 1;
    // Reading stays ahead of writing, so out may be text itself.
    for (const char* p = text; *p && dst < last; ++p) {
        const char c = *p;
        if (c == ' ' || c == '-' || (c == '{' && p[1] == 'P')) {
            state = COPYING;
            bars = 0;
            wanted = wanted_case;
            *dst++ = c;
            continue;
        }
        if (c == '|') {
            if (++bars > 6)
                state = COPYING;
            else if (state == COPYING || state == SKIPPING_TO_FORM)
                state = --wanted == 0 ? COPYING_FORM : SKIPPING_TO_FORM;
            else
                state = SKIPPING_REST;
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
    // The teens go first, or 11 would take the form of 21.
    if (n % 100 >= 11 && n % 100 <= 14)
        return many;
    if (n % 10 == 1)
        return one;
    if (n % 10 >= 2 && n % 10 <= 4)
        return few;
    return many;
}
