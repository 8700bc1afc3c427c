#include "arguments.h"

namespace {

bool is_space_or_control_blank(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

} // namespace

char* split_first_word(char* text, char* word, size_t size)
{
    size_t length = 0;
    auto put = [&](char c) {
        if (length + 1 < size)
            word[length++] = c;
    };
    if (!text) {
        if (size)
            word[0] = '\0';
        return nullptr;
    }
    while (is_space_or_control_blank(*text))
        ++text;
    if (*text == '\'' || *text == '"') {
        const char quote = *text++;
        while (*text && *text != quote)
            put(*text++);
        if (*text == quote)
            ++text;
    } else {
        // Only a space ends an unquoted word; a tab stays in it.
        while (*text && *text != ' ')
            put(*text++);
    }
    if (size)
        word[length] = '\0';
    while (is_space_or_control_blank(*text))
        ++text;
    return text;
}

bool is_number_text(const char* text)
{
    if (!text || !*text)
        return false;
    if (*text == '+' || *text == '-')
        ++text;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}
