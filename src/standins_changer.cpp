// The money changer, until shops exist: coins given to a changer stay with
// the giver.
#include "shops.h"

bool money_changer(CHAR_DATA*, CHAR_DATA*, int, int)
{
    return false;
}
