// Bodies of the protective spells.
#include <algorithm>
#include <array>

#include "act.h"
#include "affects.h"
#include "comm.h"
#include "manuals.h"
#include "mem.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"

namespace {

// The armour of the armor spell by the weaker of victim and caster, levels
// 0..70: a quick climb to 50, reached at level 20.
constexpr std::array<int, 71> ARMOR_TABLE = [] {
    std::array<int, 71> table{};
    const int start[] = {1, 10, 12, 15, 17, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = i < std::size(start) ? start[i] : 50;
    return table;
}();

int armour_table_index(int victim_level, int level) { return std::clamp(std::min(victim_level, level), 0, 70); }

} // namespace

constinit const Class_spell_armor Class_spell_armor::object{};

void Class_spell_armor::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || skill <= 0 || skill >= MAX_SKILL)
        return;
    const int ac = ARMOR_TABLE[size_t(armour_table_index(victim->level, level))];
    // A caster's ancient knowledge of the spell hardens the armour against blows.
    const bool knowing = (source & AFFECT_FROM_SPELL) && caster && use_ancient_knowledge(caster, skill, 1);
    const int ticks = skill_table[skill].duration;
    const bool added =
        knowing ? char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, ticks, level,
                                  {{APPLY_AC, ac},
                                   {APPLY_RESIST_FIRST - 1 + DAM_BASH, 1},
                                   {APPLY_RESIST_FIRST - 1 + DAM_PIERCE, 1},
                                   {APPLY_RESIST_FIRST - 1 + DAM_SLASH, 1}})
                : char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, ticks, level, {{APPLY_AC, ac}});

    if (added) {
        write_to_awake_char("Ты чувствуешь, как что-то защищает тебя.\r\n", victim);
        if (caster && caster != victim)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N защищ$Gено|ён|ена|| твоей магией.");
        return;
    }
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char("Hа тебе уже есть магическая защита.\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже имеет магическую защиту.");
}
