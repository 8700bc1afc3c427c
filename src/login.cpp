// Stand-in until accounts exist.
#include "login.h"

bool note_exit(CHAR_DATA*)
{
    return true;
}
