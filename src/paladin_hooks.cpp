// What the paladins' passive skills change in casting and healing.
#include "paladin.h"

#include "character.h"
#include "comm.h"
#include "learning.h"
#include "magic.h"
#include "magic_costs.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

namespace {

// The high row flag of the spells a healer may cast below their position.
constexpr uint64_t SKILL_HEALER_CASTS_LOW = 0x400;

} // namespace

bool paladin_healer_roll(CHAR_DATA* ch)
{
    // The class test comes first, so for anyone else no roll is made and nothing is learned.
    return is_paladin(ch) && skill_roll(ch, gsn_healer, 2);
}

int paladin_heal_bonus(CHAR_DATA* caster, int level, int source)
{
    // A cast that is not the caster's own will returns before the roll, so it cannot train the
    // skill.
    if (!is_own_will(source) || !paladin_healer_roll(caster))
        return 0;
    // Integer division: level 50 gives 2 + 3 = 5, level 19 gives 0 + 3 = 3.
    return level / 20 + 3;
}

bool paladin_may_cast_low(CHAR_DATA* ch, int sn)
{
    if (!ch || !valid_skill(sn))
        return false;
    const SKILL_ENTRY& row = skill_table[sn];
    // A healer whose draw fails still gets the tranquility test below.
    if (ch->has_facet(FACET_HEALER, true) && (row.high_flags & SKILL_HEALER_CASTS_LOW) && random_percent() < 70)
        return true;
    return is_paladin(ch) && ch->position == POS_FIGHTING && (row.flags & SKILL_COMBAT_SPECIAL) &&
           get_skill(ch, gsn_tranquility) > 0;
}

bool paladin_position_check(CHAR_DATA* ch, int sn)
{
    // True means the position is no obstacle; a null caster or an invalid skill passes too.
    if (!ch || !valid_skill(sn) || ch->position >= skill_table[sn].min_position)
        return true;
    if (skill_roll(ch, gsn_tranquility, 2))
        return true;
    write_to_char("Тебе не удаётся успокоить свой разум.\r\n", ch);
    wait_at_least(ch, spell_lag(ch, sn));
    return false;
}
