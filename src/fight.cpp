// Stand-ins until fights and orders exist: the responsible character is
// whoever the caller named, and nobody holds anyone.
#include "fight.h"

CHAR_DATA* ordering_master;

CHAR_DATA* responsible_char(CHAR_DATA* ch)
{
    return ordering_master ? ordering_master : ch;
}

bool release_hold(CHAR_DATA*, bool, bool)
{
    return false;
}
