// The caster's level, mana cost, lag and affect durations of spells.
#include "magic_costs.h"

#include <algorithm>

#include "mem.h"
#include "script_vars.h"
#include "service_standins.h"
#include "skills.h"

int CHAR_DATA::cast_level()
{
    if (is_npc())
        return level + level_bonus;
    if (!is_caster_class() || (affected_by & AFF_TRANSFUSION))
        return level * 3 / 4 + level_bonus;
    return level + level_bonus;
}

// Rows flagged SKILL_HALVED_COST are halved by a mana-saving skill that no
// row names yet, so nothing is halved for now.
int spell_mana_cost(CHAR_DATA* ch, int sn, int level)
{
    if (sn <= 0 || sn >= MAX_SKILL)
        return 0;
    const int minimum = skill_table[sn].min_mana;
    if (!ch || ch->is_npc() || minimum <= 0)
        return minimum;
    int cost = int(int64_t(minimum) * level / 101);
    if (script_int_variable(ch->vars, "double_mana"))
        cost *= 2;
    return std::max(cost, 1);
}

int spell_lag(CHAR_DATA*, int sn)
{
    if (sn <= 0 || sn >= MAX_SKILL)
        return 0;
    return skill_table[sn].beats;
}

int spell_duration(int base, int level, CHAR_DATA* victim)
{
    int duration = base;
    if (level > 13)
        duration = base * (level / 13);
    if (victim && victim->is_npc() && victim->level < 100)
        duration = duration * std::max(100, 200 - victim->level) / 100;
    return duration;
}
