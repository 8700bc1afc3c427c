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
