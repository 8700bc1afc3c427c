// Neutral bodies of what the damage spells call before it is written.
#include "wizard.h"

// The wizards' roll comes with their spells: nobody's elements grow yet.
bool power_of_elements_roll(CHAR_DATA*, int)
{
    return false;
}
