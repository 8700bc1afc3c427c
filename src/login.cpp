// Stand-in until accounts exist.
#include "login.h"

bool note_exit(CHAR_DATA*)
{
    return true;
}

bool update_multi_rus_name(CHAR_DATA*)
{
    return false;
}
