/*
 * Decides whether a landed blow, a block, a parry or the use of a tool wears an object, and by how
 * much. The three hit functions pass a first rare roll, then hand a wear location to
 * weapon_damages_armour, which weighs the weapon and its wielder against the worn object.
 * tool_wear makes a sum of its own for tools. Both paths end in crash_obj, which counts the wear
 * in the shared level_damage_stats, asks the object's script and then lowers the condition.
 */
#include "item_wear.h"

#include "act.h"
#include "materials.h"
#include "mem.h"
#include "random.h"
#include "script_events.h"
#include "skills.h"
#include "stats.h"
#include "wear.h"

#include <algorithm>
#include <cstdint>

DAMAGE_STATS_ROW level_damage_stats[DAMAGE_STATS_LEVELS];

namespace {

constexpr int WEAR_MACE_CLASS = 4;
constexpr int WEAR_AXE_CLASS = 5;
constexpr int WEAR_BOW_CLASS = 9;
// Rooms where fights are games: nothing wears there.
constexpr int64_t WEAR_ARENA_ROOM = ROOM_FREE_KILL;

// Where a blow lands, by a percent roll of 1..99; the body, head and cloak
// take most of them.
constexpr int hit_locations[100] = {
    -1, // never used
    6,  10, 7, 3,  20, 6,  10, 7,  3,  5,  //
    6,  10, 7, 3,  5,  6,  10, 7,  4,  5,  //
    6,  10, 7, 4,  20, 6,  9,  7,  4,  5,  //
    6,  9,  7, 13, 5,  6,  9,  7,  13, 5,  //
    6,  9,  8, 13, 20, 6,  9,  8,  17, 5,  //
    12, 14, 8, 17, 5,  12, 14, 8,  17, 5,  //
    12, 14, 0, 10, 20, 12, 15, 0,  10, 5,  //
    12, 15, 0, 10, 5,  12, 15, 0,  9,  5,  //
    12, 1,  0, 9,  5,  12, 2,  0,  9,  20, //
    12, 18, 0, 1,  5,  12, 18, 18, 2,
};

bool is_bow(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_WEAPON && obj->value[0] == WEAR_BOW_CLASS;
}

bool limited(const OBJ_DATA* obj)
{
    // A limit of -1 stands for no limit, and an object without a prototype counts as unlimited.
    // Limited objects are spared from wear by both callers.
    return obj->prototype && obj->prototype->limit != -1;
}

void count_wear(int level, int amount)
{
    if (level < 1 || level > DAMAGE_STATS_LEVELS)
        return;
    DAMAGE_STATS_ROW& row = level_damage_stats[level - 1];
    // In a cleared row smallest is 0, which no positive amount could undercut, so the first count
    // has to set it outright.
    if (row.count == 0 || amount < row.smallest)
        row.smallest = amount;
    row.largest = std::max(row.largest, amount);
    // The sum is formed in 64 bits and held at INT32_MAX, since adding as int could overflow on a
    // long-running server.
    row.sum = int(std::min<int64_t>(int64_t(row.sum) + amount, INT32_MAX));
    if (row.count < INT32_MAX)
        ++row.count;
}

} // namespace

void clear_damage_stats()
{
    std::fill(std::begin(level_damage_stats), std::end(level_damage_stats), DAMAGE_STATS_ROW{0, 0, 0, 0});
}

int armour_hit_location(int roll)
{
    return roll >= 1 && roll <= 99 ? hit_locations[roll] : -1;
}

int object_hardness(OBJ_DATA* obj)
{
    if (!obj)
        return 0;
    const int material = material_flags(obj);
    int hardness = 0;
    if (material & MATERIAL_METAL)
        hardness += 20;
    if (material & MATERIAL_UNBREAKABLE)
        hardness += 5;
    if (obj->extra_flags & ITEM_BLESS)
        hardness += 10;
    if (obj->extra_flags & ITEM_MAGIC)
        hardness += 20;
    // A blessed metal object of level 51 gets 20 + 10 + 25 = 55; the halved level is rounded down.
    return hardness + obj->level / 2;
}

void crash_obj(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon, OBJ_DATA* damaged, int amount)
{
    // An amount of 0 stops here, before it is counted or the script is asked. tool_wear relies on
    // this for its small sums.
    if (amount == 0 || !damaged || !attacker || !victim || is_bow(damaged))
        return;
    // Counted before the script is asked: a swallowed wear is still a blow.
    count_wear(attacker->level, amount);
    // The object's script may swallow the wear, or do away with the object
    // or either character.
    if (ObjEvent4("CRASH", damaged, amount) || !damaged->valid || !attacker->valid || !victim->valid)
        return;
    damaged->condition -= amount;
    if (weapon) {
        act(attacker, weapon, damaged, TO_OTHERS | TO_VIS_ANY, POS_RESTING,
            "$p {Yнанос$fит|ит|ит|ят| повpеждение{x $O3{x.");
        act(attacker, weapon, damaged, TO_CHAR, POS_RESTING, "Твоё оружие {Yнаносит повpеждение{x $O3.");
        // One worn parry is enough to silence a weapon's voice, whatever the amount. do_voice then
        // refuses the weapon while its condition is below 100.
        if (is_weapon(damaged) && (damaged->value[4] & WEAPON_VOICE)) {
            damaged->remove_affect_type(gsn_weapon_voice);
            act(victim, damaged, nullptr, TO_ALL, POS_RESTING,
                "$o1 {Wвнезапно выбрасыва$fет|ет|ет|ют| сноп {Cискр{D и темне$fет|ет|ет|ют|...{x");
        }
    } else {
        act(attacker, nullptr, damaged, TO_CHAR, POS_RESTING, "$O1 {Yизнашива$Fется|ется|ется|ются|.{x");
    }
    if (damaged->condition < 1)
        damaged->condition = 1;
    if (victim->valid)
        victim->recalc();
}

void weapon_damages_armour(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon, int wear_loc, int threshold,
                           int divisor)
{
    // Only players' armour wears; fights for fun and blows from far below
    // leave it whole.
    if (!attacker || !victim || victim->is_npc() || attacker == victim || !attacker->in_room || !weapon ||
        attacker->level < victim->level - 10 || (attacker->in_room->room_flags & WEAR_ARENA_ROOM))
        return;
    OBJ_DATA* armour = worn_object(victim, wear_loc);
    // The flag on either of the two objects is enough to prevent wear, hence the joined
    // extra_flags.
    if (!armour || ((weapon->extra_flags | armour->extra_flags) & ITEM_VIS_DEATH) || limited(armour))
        return;
    const int material = material_flags(armour);
    if (material & MATERIAL_UNBREAKABLE)
        return;

    int f = object_hardness(weapon) - object_hardness(armour);
    const int flags = weapon->value[4];
    const int weapon_class = weapon->value[0];
    if (flags & WEAPON_SHARP)
        f += 10;
    if ((flags & WEAPON_FLAMING) && (material & (MATERIAL_VULN_FLAME | MATERIAL_VULN_HEAT)))
        f += 20;
    if ((flags & WEAPON_FROST) && (material & MATERIAL_VULN_COLD))
        f += 20;
    if (weapon_class == WEAR_MACE_CLASS && (material & MATERIAL_VULN_BASH))
        f += 20;
    if (weapon_class == WEAR_AXE_CLASS)
        f += 10;
    // With equal hardness, strength 25 and skill 100 this adds 40; a sharp axe brings 20 more, so
    // f is 60.
    f += current_stat(attacker, STAT_STR) + get_skill(attacker, weapon_skill_number(attacker, weapon)) - 85;

    // The threshold is a gate and the divisor thins the chance, but the amount ignores both. For f
    // = 60 a parry (threshold 20, divisor 2) wears on a roll below 30, a body blow (50, 1) on a
    // roll below 60, and each takes 12.
    if (f > threshold && divisor > 0 && random_percent() < f / divisor)
        crash_obj(attacker, victim, weapon, armour, f / 5);
}

void random_armour_hit(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon)
{
    if (random_percent() < 94)
        return;
    const int location = armour_hit_location(random_percent());
    if (location >= 0)
        weapon_damages_armour(attacker, victim, weapon, location, 50, 1);
}

void shield_takes_hit(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon)
{
    if (random_percent() >= 94)
        weapon_damages_armour(attacker, victim, weapon, WEAR_SHIELD, 20, 1);
}

void parry_weapon_hit(CHAR_DATA* attacker, CHAR_DATA* parrier, OBJ_DATA* weapon)
{
    if (random_percent() < 94)
        return;
    // Rolls above 40 pick the main weapon. If the chosen hand is empty, nothing wears; the other
    // hand is not tried instead.
    const int location = random_percent() > 40 ? WEAR_WIELD : WEAR_SECONDARY;
    weapon_damages_armour(attacker, parrier, weapon, location, 20, 2);
}

void tool_wear(CHAR_DATA* ch, OBJ_DATA* tool)
{
    if (!ch || !tool || limited(tool))
        return;
    const int material = material_flags(tool);
    if (material & MATERIAL_UNBREAKABLE)
        return;
    int a = 185 - object_hardness(tool);
    if (material & MATERIAL_VULN_BASH)
        a += 20;
    // For hardness 20, dexterity 20 and mining 75 this is (165 - 40 - 75) / 10 = 5, so a roll
    // below 5 costs one point. Results under 5 give an amount of 0, which crash_obj ignores.
    a = (a - 2 * current_stat(ch, STAT_DEX) - get_skill(ch, gsn_mining)) / 10;
    a = std::max(a, 1);
    if (random_percent() < a)
        crash_obj(ch, ch, nullptr, tool, a / 5);
}
