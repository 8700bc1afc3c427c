// Stand-in until indirect actions exist: everyone acts for himself.
#include "fight.h"

CHAR_DATA* responsible_char(CHAR_DATA* ch)
{
    return ch;
}
