// Stand-in until player files exist: nobody to save yet.
#include "save.h"

void save_all_chars() {}

bool save_character(CHAR_DATA*)
{
    return false;
}
