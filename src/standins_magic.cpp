// Stand-ins for the spell objects, casting and deaths around
// affects. Each gives the neutral answer until its component exists.
#include "service_standins.h"

#include <algorithm>

#include "act.h"
#include "mem.h"
#include "random.h"
#include "skills.h"

// ---------------------------------------------------------------------------
// Spell objects

bool (*skill_has_spell_object_answer)(int skill) = nullptr;
bool skill_has_spell_object(int skill)
{
    if (skill_has_spell_object_answer)
        return skill_has_spell_object_answer(skill);
    return skill > 0 && skill < MAX_SKILL && skill_table[skill].name;
}

bool spell_default_remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj)
{
    if (obj)
        return obj->remove_affect_type(skill);
    if (!victim || !victim->remove_affect_type(skill))
        return false;
    if (!victim->in_room)
        return true;
    if (skill <= 0 || skill >= MAX_SKILL)
        return true;
    const SKILL_ENTRY& row = skill_table[skill];
    if (row.wear_off && *row.wear_off)
        act(victim, nullptr, actor, TO_CHAR, POS_RESTING, "%s", row.wear_off);
    if (row.wear_off_room && *row.wear_off_room)
        act(victim, nullptr, actor, TO_OTHERS, POS_RESTING, "%s", row.wear_off_room);
    return true;
}

bool (*spell_remove_affect_answer)(int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) = nullptr;
bool spell_remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj)
{
    if (spell_remove_affect_answer)
        return spell_remove_affect_answer(skill, actor, victim, obj);
    return spell_default_remove_affect(skill, actor, victim, obj);
}

// ---------------------------------------------------------------------------
// Casting

const char* (*random_obj_name_answer)(int) = nullptr;
const char* random_obj_name(int item_type)
{
    return random_obj_name_answer ? random_obj_name_answer(item_type) : nullptr;
}

bool saves_dispel(int dispel_level, int affect_level, int origin)
{
    if (origin & AFFECT_UNDISPELLABLE)
        return true;
    if (origin & AFFECT_FROM_NATURE)
        affect_level += 5;
    if (affect_level <= 0)
        return false;
    int chance = std::clamp(50 + 5 * (affect_level - dispel_level), 5, 95);
    return random_percent() < chance;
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
