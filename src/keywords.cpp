// Stand-in: plain prefix matching without the keyboard-layout correction of
// the character's settings; replaced when layout correction is built.
#include "keywords.h"

#include <cstring>

#include "util.h"

bool keyword_matches(CHAR_DATA*, const char* input, const char* alternatives)
{
    if (!input || !*input || !alternatives)
        return false;
    const size_t input_length = strlen(input);
    const char* p = alternatives;
    for (;;) {
        const bool whole_only = *p == '-';
        if (whole_only)
            ++p;
        const char* end = strchr(p, '|');
        const size_t length = end ? size_t(end - p) : strlen(p);
        if (input_length <= length && (!whole_only || input_length == length)) {
            size_t i = 0;
            while (i < input_length && lower_char(input[i]) == lower_char(p[i]))
                ++i;
            if (i == input_length)
                return true;
        }
        if (!end)
            return false;
        p = end + 1;
    }
}
