// Splitting command arguments into words.
#pragma once

#include <cstddef>

// Copies the first word of text into word (at most size - 1 characters) and
// returns the rest after the blanks that follow it. A word starting with a
// quote runs to the same quote or to the end and may hold blanks. A null
// text gives an empty word and a null rest.
char* split_first_word(char* text, char* word, size_t size);
template <size_t N>
char* split_first_word(char* text, char (&word)[N])
{
    return split_first_word(text, word, N);
}

// An optional sign followed only by digits.
bool is_number_text(const char* text);
