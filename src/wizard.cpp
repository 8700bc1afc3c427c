// The spell damage finisher and its per-command power-of-elements outcome.
#include "wizard.h"

#include <algorithm>

#include "mem.h"
#include "random.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"

namespace {

// Casts of the command, staves and room spells share one roll per command.
constexpr int POWER_OF_ELEMENTS_SOURCES = 0x40a;

bool power_of_elements_succeeded = false;

} // namespace

bool power_of_elements_computed = false;

void power_of_elements_forget()
{
    power_of_elements_computed = false;
}

double spell_intelligence_factor(CHAR_DATA* caster)
{
    if (!caster)
        return 0.7;
    return std::max(0.7, 0.7 + 0.03 * (current_stat(caster, STAT_INT) - 13));
}

int spell_damage(CHAR_DATA* caster, CHAR_DATA* victim, int skill, int level, int source, int base, double power_factor)
{
    if (base <= 0)
        return base;
    const bool row = skill > 0 && skill < MAX_SKILL;

    if (source & POWER_OF_ELEMENTS_SOURCES) {
        if (!power_of_elements_computed) {
            power_of_elements_computed = true;
            power_of_elements_succeeded = caster && power_of_elements_roll(caster, skill);
        }
        if (power_of_elements_succeeded && caster) {
            const int raised =
                get_skill(caster, skill) * random_spread(level, power_factor) / 100 * caster->perm_stat[STAT_INT] / 15;
            base = std::max(base, raised);
        }
    }

    int damage = int(base * spell_intelligence_factor(caster));

    const int kind = skill_damage_kind(skill);
    if (caster && kind >= 0 && kind < DAM_KINDS) {
        int bonus = caster->spell_damage[kind];
        // Sustained re-casts and room spells strike many times: half the bonus.
        if (source == AFFECT_FROM_ROOM || (row && (skill_table[skill].target & TAR_AREA)))
            bonus /= 2;
        damage += bonus;
    }

    if (spell_saving_throw(level, caster, victim, skill, kind, source))
        damage /= 2;
    return damage;
}
