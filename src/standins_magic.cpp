// Stand-ins for casting and deaths around affects. Each gives the neutral
// answer until its component exists.
#include "service_standins.h"

// ---------------------------------------------------------------------------
// Casting

const char* (*random_obj_name_answer)(int) = nullptr;
const char* random_obj_name(int item_type)
{
    return random_obj_name_answer ? random_obj_name_answer(item_type) : nullptr;
}

int (*essence_first_value_answer)(int) = nullptr;
int essence_first_value(int essence)
{
    return essence_first_value_answer ? essence_first_value_answer(essence) : 16;
}
