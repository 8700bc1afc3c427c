#include "util.h"

#include <cstdarg>
#include <cstdio>

// Stand-in until the log with its crash context exists: the report goes to
// standard error.
void log_bug(const char* format, ...)
{
    char text[4608];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (text[0])
        fprintf(stderr, "[ BUG ] MSG: %s\n", text);
    else
        fprintf(stderr, "[ BUG ]\n");
}

char lower_char(char c)
{
    auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF))
        return char(byte + 32);
    if (byte == 0xA8)
        return char(0xB8);
    return c;
}

char upper_char(char c)
{
    auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0)
        return char(byte - 32);
    if (byte == 0xB8)
        return char(0xA8);
    return c;
}
