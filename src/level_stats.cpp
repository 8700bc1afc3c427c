/*
 * Turns a level into hit points, mana, rolls and armour, and moves existing mobiles and objects to
 * another level. The level formulas are the common base: they fill a prototype's fields or,
 * through stats_from_level, a mobile's perm_ fields. apply_mob_adjustments then multiplies those
 * perm_ fields in place, so they must be freshly computed before it runs. raise_mobile_level goes
 * through that whole sequence after handing the carried objects to raise_object_level.
 */
#include "level_stats.h"

#include <algorithm>

#include "affects.h"
#include "mem.h"
#include "objects.h"
#include "random.h"

namespace {

// Indexed by size_index; size 2 is neutral. Larger sizes gain hit points and lose armour: size 5
// has 1.4 times the hit points and 0.85 of the armour.
const double size_hit_factor[6] = {0.6, 0.8, 1.0, 1.2, 1.3, 1.4};
const double size_armor_factor[6] = {1.1, 1.05, 1.0, 0.95, 0.9, 0.85};
const double armor_kind_factor[4] = {6.0, 6.0, 6.0, 3.6};

// Half up, then toward zero: negative values do not round like round().
int rounded(double x)
{
    // 2.5 becomes 3, but -1.2 becomes 0 where round() gives -1.
    return int(x + 0.5);
}

int at_least_one(int value)
{
    return value < 2 ? 1 : value;
}

int size_index(int size)
{
    return std::clamp(size, 0, 5);
}

void stats_from_level(CHAR_DATA* ch, const MOB_INDEX_DATA* proto, int level)
{
    // The additions shift the level fed to each formula, not its result: level 10 with hp 2 gives
    // the hit points of level 12, 291 instead of 223.
    const MOB_LEVEL_ADJUST& add = proto->level_add;
    ch->perm_hit = level_hit_points(level + add.hp);
    ch->perm_mana = level_mana(level + add.mana);
    ch->perm_damroll = level_damroll(level + add.damroll);
    ch->perm_hitroll = level_hitroll(level + add.hitroll);
    for (int k = 0; k < 4; ++k)
        ch->perm_armor[k] = level_armor_class(level + add.armor_class[k], k);
}

} // namespace

int level_hit_points(int level)
{
    // Level 10 gives 10 * 22 + 3 = 223; a level of -1 gives -8, which is raised to 1.
    return at_least_one(level * (level + 12) + 3);
}

int level_mana(int level)
{
    // Level 0 still has 30 mana; level 20 has 40 + 30 = 70.
    int mana = rounded(level * level * 0.1 + 30);
    return mana <= 0 ? 0 : mana;
}

int level_damroll(int level)
{
    // The divisor is a double so that the fraction survives to be rounded: level 50 gives 44.55,
    // hence 45.
    return at_least_one(rounded(level * 90 / 101.0));
}

int level_hitroll(int level)
{
    return at_least_one(rounded(level * 2.3));
}

int level_armor_class(int level, int kind)
{
    // At level 20 kinds 0 to 2 give 120 and kind 3 gives 72. A kind out of range uses the nearest
    // end of the table.
    return at_least_one(rounded(level * armor_kind_factor[std::clamp(kind, 0, 3)]));
}

void set_proto_stats_from_level(MOB_INDEX_DATA* proto)
{
    set_proto_stats_at_level(proto, proto->level);
}

void set_proto_stats_at_level(MOB_INDEX_DATA* proto, int level)
{
    // Same formulas as stats_from_level, written to the prototype's own fields; a change to one
    // belongs in the other. proto->level itself is not touched.
    const MOB_LEVEL_ADJUST& add = proto->level_add;
    proto->hit = level_hit_points(level + add.hp);
    proto->mana = level_mana(level + add.mana);
    proto->damroll = level_damroll(level + add.damroll);
    proto->hitroll = level_hitroll(level + add.hitroll);
    for (int k = 0; k < 4; ++k)
        proto->armor[k] = level_armor_class(level + add.armor_class[k], k);
}

void apply_mob_adjustments(CHAR_DATA* ch, const MOB_LEVEL_ADJUST& pct)
{
    // Level 40 gives 16 in every statistic; the cap of 25 is reached at level 112. The old values
    // are overwritten, unlike the perm_ figures scaled further down.
    const int s = std::min(ch->level / 8 + 11, 25);
    for (int& stat : ch->perm_stat)
        stat = s;
    ch->perm_stat[STAT_STR] += ch->size - 2;
    // Integer division drops the odd step: size 3 adds 1 to strength and nothing to constitution,
    // size 4 adds 2 and 1.
    ch->perm_stat[STAT_CON] += (ch->size - 2) / 2;

    // Each multiplier starts from the percentage and, for hit points and armour, the size. With hp
    // 20, size 3 and the warrior flag it reaches 1.2 * 1.2 * 1.15 = 1.656, so 223 hit points
    // become 369.
    double hit = (1 + pct.hp / 100.0) * size_hit_factor[size_index(ch->size)];
    double mana = 1 + pct.mana / 100.0;
    double dam = 1 + pct.damroll / 100.0;
    double roll = 1 + pct.hitroll / 100.0;
    double armor = size_armor_factor[size_index(ch->size)];

    int* stat = ch->perm_stat;
    // The class tests are independent, so flags add up: warrior and thief together multiply the
    // hit roll by 1.3 * 1.4 = 1.82.
    if (ch->act & ACT_WARRIOR) {
        stat[STAT_STR] += 3;
        stat[STAT_INT] -= 1;
        stat[STAT_CON] += 2;
        hit *= 1.15;
        dam *= 1.15;
        roll *= 1.3;
        mana *= 0.5;
        armor *= 1.1;
    }
    if (ch->act & ACT_THIEF) {
        stat[STAT_DEX] += 3;
        stat[STAT_INT] += 1;
        stat[STAT_WIS] -= 1;
        mana *= 0.7;
        roll *= 1.4;
        armor *= 1.2;
        hit *= 1.1;
    }
    if (ch->act & ACT_CLERIC) {
        stat[STAT_WIS] += 3;
        stat[STAT_DEX] -= 1;
        stat[STAT_STR] += 1;
        hit *= 0.9;
        mana *= 1.3;
        dam *= 0.7;
        roll *= 0.8;
        armor *= 0.8;
    }
    if (ch->act & ACT_MAGE) {
        stat[STAT_INT] += 3;
        stat[STAT_STR] -= 1;
        stat[STAT_DEX] += 1;
        mana *= 1.5;
        roll *= 0.7;
        hit *= 0.8;
        dam *= 0.8;
        armor *= 0.8;
    }
    if (ch->form_flags & FORM_SENTIENT) {
        hit *= 1.1;
        dam *= 1.1;
        roll *= 1.1;
        armor *= 1.1;
    }
    if (ch->act & ACT_AGGRESSIVE) {
        dam *= 1.05;
        armor *= 0.9;
        roll *= 1.1;
    }

    // The floor of one from the level formulas is not applied again: a damroll of 1 scaled by 0.4
    // ends at 0.
    ch->perm_hit = rounded(ch->perm_hit * hit);
    ch->perm_mana = rounded(ch->perm_mana * mana);
    ch->perm_damroll = rounded(ch->perm_damroll * dam);
    ch->perm_hitroll = rounded(ch->perm_hitroll * roll);
    for (int k = 0; k < 4; ++k)
        ch->perm_armor[k] = rounded(ch->perm_armor[k] * armor * (1 + pct.armor_class[k] / 100.0));
}

void raise_mobile_level(CHAR_DATA* ch, int delta)
{
    if (!ch || !ch->is_npc())
        return;
    // Carried objects move even when the prototype check below leaves the mobile itself unchanged.
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        raise_object_level(obj, delta);

    MOB_INDEX_DATA* proto = ch->prototype;
    // A prototype level of at least 1 also keeps the division in the money formula away from zero.
    if (!proto || proto->level < 1 || proto->level > 100)
        return;
    const int level = std::clamp(ch->level + delta, 0, 110);
    stats_from_level(ch, proto, level);
    // Must be set before apply_mob_adjustments, which reads ch->level for the base statistics.
    ch->level = level;
    apply_mob_adjustments(ch, proto->percent_add);
    ch->hit = ch->max_hit = ch->perm_hit;
    ch->mana = ch->max_mana = ch->perm_mana;

    // The old affects go first, so that the prototype's spells are put on a bare mobile.
    ch->affected.release();
    ch->affected_by = 0;
    ch->apply_spell_list(&proto->spells, true);

    // Widened to 64 bits because level times wealth may exceed an int. Wealth 1000 at prototype
    // level 20 becomes 1500 at level 30; if 10 of that is drawn as gold, silver gets the remaining
    // 500, so the total holds.
    const int money = int(int64_t(level) * proto->wealth / proto->level);
    ch->gold = number_range(money / 200, money / 100);
    ch->silver = money - ch->gold * 100;
}

void raise_object_level(OBJ_DATA* obj, int delta)
{
    if (!obj)
        return;
    // The contents receive the delta as passed in, before the container's own limit cuts it, and
    // each item then applies its own limit.
    if (obj->item_type == ITEM_CONTAINER)
        for (OBJ_DATA* inside = obj->contains; inside; inside = inside->next_content)
            raise_object_level(inside, delta);

    const int base = obj->level;
    if (base < 1 || base > 101)
        return;
    // Level 95 raised by 10 moves only 6, to 101.
    if (base + delta > 101)
        delta = 101 - base;

    // delta * (delta + 2 * base) is the difference of the squares of the new and old levels, so
    // each bonus follows a quadratic curve. From 20 to 30, hit points gain 17.85 - 10.7 = 7.15,
    // cut to 7.
    const double x = delta;
    for (unsigned i = 0; i < obj->affected.size(); ++i) {
        AFFECT& af = obj->affected[i];
        if (af.type != 0)
            continue; // a spell's, not the object's own
        switch (af.apply) {
        case APPLY_MANA:
        case APPLY_MOVE:
            af.modifier += int(x * 0.025 * (delta + 2 * base) + x * 0.5);
            break;
        case APPLY_HIT:
            af.modifier += int(x * 0.0357 * (delta + 2 * base) - x * 1.07);
            break;
        case APPLY_AC:
            // Negative modifiers stay as they are; 10 levels add 20 / 3 = 6 to the others.
            if (af.modifier >= 0)
                af.modifier += 2 * delta / 3;
            break;
        case APPLY_HITROLL:
        case APPLY_SAVES:
            if (af.modifier >= 0)
                af.modifier += delta / 10;
            break;
        case APPLY_DAMROLL:
            // Integer division: fewer than 25 levels change nothing.
            af.modifier += delta / 25;
            break;
        default:
            break;
        }
    }

    // Set before the switch, whose weapon and armour formulas read the new level.
    obj->level = base + delta;
    const OBJ_INDEX_DATA* proto = obj->prototype;
    switch (obj->item_type) {
    case ITEM_SCROLL:
    case ITEM_WAND:
    case ITEM_POTION:
    case ITEM_PILL:
        if (proto)
            obj->value[0] = delta + proto->value[0];
        break;
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        // A zero percentage keeps the weapon's present value. Multiplying before dividing keeps
        // precision: a power of 50 with 10 percent gives 55.
        if (proto && proto->weapon_percent != 0)
            obj->value[1] = object_power_by_level(obj->level, obj->value[0] == 9) * (proto->weapon_percent + 100) / 100;
        break;
    case ITEM_ARMOR:
        for (int slot = 0; slot < 4; ++slot)
            if (obj->value[slot] > 0 && proto)
                obj->value[slot] = armor_value_by_level(slot, obj->level) * (proto->armor_percent[slot] + 100) / 100;
        break;
    default:
        break;
    }
    obj->extra_flags |= ITEM_AUTO;
}
