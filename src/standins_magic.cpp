// Stand-ins for casting and deaths around affects. Each gives the neutral
// answer until its component exists.
#include "service_standins.h"

#include "comm.h"

// ---------------------------------------------------------------------------
// Casting


int (*essence_first_value_answer)(int) = nullptr;
int essence_first_value(int essence)
{
    return essence_first_value_answer ? essence_first_value_answer(essence) : 16;
}
