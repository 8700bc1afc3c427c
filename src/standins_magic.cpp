// Stand-ins for casting and deaths around affects. Each gives the neutral
// answer until its component exists.
#include "service_standins.h"

#include "mem.h"
#include "skills.h"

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

const OBJ_ENCHANTMENT obj_enchantment_table[] = {
    {&gsn_bless, ITEM_BLESS, true},
    {&gsn_curse, ITEM_CURSE, true},
    {&gsn_invisibility, ITEM_INVIS, true},
    {&gsn_fireproof, ITEM_BURNPROOF, true},
    {&gsn_mana_spring, ITEM_MANA_SOURCE, true},
    {nullptr, 0, false},
};

void (*enchant_object_answer)(const OBJ_ENCHANTMENT&, OBJ_DATA*, int, int, int) = nullptr;
void enchant_object(const OBJ_ENCHANTMENT& row, OBJ_DATA* obj, int origin, int duration, int level)
{
    if (enchant_object_answer)
        enchant_object_answer(row, obj, origin, duration, level);
}
