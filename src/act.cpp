// Stand-in until the message formatter exists: nobody receives anything.
#include "act.h"

int act(CHAR_DATA*, const void*, const void*, int, int, const char*, ...)
{
    return 0;
}
