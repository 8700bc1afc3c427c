#include "russian.h"

#include "util.h"

void to_name_case(char* name)
{
    if (!name)
        return;
    lower_string(name);
    name[0] = upper_char(name[0]);
}
