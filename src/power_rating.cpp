// How strong a mobile is against the standard one of its level, and what
// an object is worth to its wearer: the experience of a kill and the
// immortals' statistics read them.
#include <climits>
#include <cmath>

#include "affects.h"
#include "level_stats.h"
#include "mem.h"
#include "mob_features.h"
#include "newolc.h"
#include "skills.h"

namespace {

// Marks an empty cache in cached_power_rating; a real rating equal to it would be computed anew on
// each call.
constexpr int NOT_COMPUTED = -999999999;

// Converting a double outside the range of int is undefined in C++, so the ends are clamped first.
// NaN fails every comparison and has to be caught before them.
int saturated_int(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// The rating as a factor: 1 is the standard mobile of its level.
double power_factor(CHAR_DATA* ch)
{
    const int level = ch->level;
    // Hit points set the base that the later steps scale. Below level 10 it is raised: twofold at
    // level 1 (20 / 10), about 1.11 at level 9 (20 / 18).
    double p = double(ch->max_hit) / level_hit_points(level);
    if (level < 10)
        p *= 20.0 / (level + 9);

    // The means are whole numbers, as armour values are.
    const int own_armour = (ch->armor[0] + ch->armor[1] + ch->armor[2] + ch->armor[3]) / 4;
    int standard_armour = 0;
    for (int kind = 0; kind < 4; ++kind)
        standard_armour += level_armor_class(level, kind);
    standard_armour = std::max(standard_armour / 4, 1);
    // Half of the relative difference counts. At level 50 with a standard of 300, armour of 600
    // gives 1200 / 900, a third more, and p grows by a sixth. The 12 * level on both sides damps
    // the ratio.
    p = (double(own_armour + 12 * level) / (standard_armour + 12 * level) - 1) * 0.5 * p + p;

    // The rolls already hold the mobile's own damage and hit bases (the
    // recalculation starts them there), so the bases are not added twice.
    p = (double(ch->damroll) / level_damroll(level) - 1) * 0.3 * p + p;

    // The share hit / (4 * hit + 10 * level) flattens out towards a quarter. At level 10 a roll of
    // 25 gives 0.125 and a roll of 50 only 0.167, so doubling the roll adds a third before the
    // weight of 0.3.
    const double hit = ch->hitroll;
    const double defence = level * 10 > 0 ? level * 10 : 1;
    const double standard_hit = level_hitroll(level);
    // A hit roll of -2.5 per level would divide by zero: it tells nothing.
    if (4 * hit + defence != 0)
        p = ((hit / (4 * hit + defence)) / (standard_hit / (4 * standard_hit + defence)) - 1) * 0.3 * p + p;

    // Order matters from here on, since sums and products mix: from 1, sanctuary and then dodge
    // give 1.1 * 1.2 = 1.32, the other way round 1.3.
    if (ch->affected_by & AFF_SANCTUARY)
        p += 0.1;
    if (ch->off_flags & OFF_DODGE)
        p *= 1.2;
    if (ch->off_flags & OFF_PARRY)
        p *= 1.15;
    if (ch->affected_by & AFF_HASTE)
        p += 0.2;
    if (ch->affected_by & AFF_SLOW)
        p -= 0.2;
    if (ch->imm_flags & IMM_MAGIC)
        p += 0.25;
    if (ch->imm_flags & IMM_WEAPON)
        p += 0.3;
    if (ch->off_flags & OFF_DISARM)
        p += 0.1;
    if (ch->off_flags & OFF_DIRT_KICK)
        p += 0.2;
    if (ch->off_flags & OFF_KICK)
        p += 0.15;
    if (ch->off_flags & OFF_SWITCH_TARGET)
        p += 0.1;
    if (ch->off_flags & OFF_BASH)
        p += 0.1;
    if (ch->off_flags & OFF_BERSERK)
        p += 0.1;
    return p;
}

} // namespace

// Computed once and then read from the cache, so later changes to the stats show only after the
// cache is set back to NOT_COMPUTED.
int CHAR_DATA::power_rating()
{
    if (cached_power_rating != NOT_COMPUTED)
        return cached_power_rating;
    double q = power_factor(this);
    double percent = 0;
    if (prototype) {
        q += prototype->specials.power_factor_sum();
        percent = prototype->rating_percent;
    }
    // A factor of 1 becomes 0 and each thousandth above it one point. With q = 1.25 and percent =
    // 10 the sum is 1.375, giving 375.
    cached_power_rating = saturated_int(std::trunc((percent * q / 100 + q) * 1000 + 0.5) - 1000);
    return cached_power_rating;
}

double OBJ_DATA::power_estimate(int at_level)
{
    double factor = 1;
    // The weight falls in a line from 1 at level 20 through 0.55 at 30 to 0.1 at 40, then stays
    // there. It touches only the attributes, spell damage and the damage applies.
    if (at_level > 40)
        factor = 0.1;
    else if (at_level >= 20)
        factor = 1 - (at_level - 20) * 0.9 / 20;

    double sum = 0;
    for (const AFFECT& af : affected) {
        // Of the affects only those of type 0, runes and bonus count towards the worth.
        if (af.type != 0 && af.type != gsn_runes && af.type != gsn_bonus)
            continue;
        const int m = af.modifier;
        switch (af.apply) {
        case APPLY_STR:
        case APPLY_DEX:
        case APPLY_INT:
        case APPLY_WIS:
        case APPLY_CON:
        case APPLY_SPELL_DAMAGE:
            sum += m * 1.2 * factor;
            break;
        case APPLY_LEVEL:
            sum += 10 * m;
            break;
        case APPLY_MANA:
        case APPLY_MOVE:
            // m is an int, so the division drops the remainder: 19 mana adds nothing, 20 adds 1.
            // Hit points and armour class below behave alike.
            sum += m / 20;
            break;
        case APPLY_HIT:
            sum += m / 10;
            break;
        case APPLY_AC:
            sum += m / 5;
            break;
        case APPLY_HITROLL:
        case APPLY_DAMROLL:
        case APPLY_SAVES:
        case APPLY_HEAL_BONUS:
            sum += m;
            break;
        case APPLY_AFFECT_BITS:
        case APPLY_RESIST_BITS:
            sum += 5;
            break;
        case APPLY_IMMUNE_BITS:
            sum += 1000;
            break;
        case APPLY_VULN_BITS:
            sum -= 10;
            break;
        default:
            // The damage applies form a continuous range of numbers and are matched by its ends;
            // an apply outside it adds nothing.
            if (af.apply >= APPLY_DAMAGE_FIRST && af.apply <= APPLY_DAMAGE_LAST)
                sum += m * 1.1 * factor;
            break;
        }
    }

    if (item_type == ITEM_WEAPON || item_type == ITEM_TAIL_WEAPON) {
        sum += weapon_average_at_level(this, at_level);
        const int flags = value[4];
        if (flags & WEAPON_FLAMING)
            sum += 30;
        if (flags & WEAPON_SHOCKING)
            sum += 20;
        // These four add 10 each and stack with one another and with the two flags above.
        for (int bit : {WEAPON_FROST, WEAPON_POISON, WEAPON_CORROSIVE, WEAPON_VAMPIRIC})
            if (flags & bit)
                sum += 10;
        return sum;
    }
    if (item_type == ITEM_ARMOR)
        return (value[0] + value[1] + value[2] + value[3]) / 20 + sum;
    return sum;
}
