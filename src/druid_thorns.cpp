// The thorns a druid grows on himself or a friend: toxic, splinter and sharp
// thorns that hurt whoever strikes their bearer, hard thorns and bark that
// armour him, and strong thorns that lengthen the others.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "druid.h"
#include "druid_spells.h"
#include "effects.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"

namespace {

constexpr int SEED_TOXIC_THORNS = 550001;
constexpr int SEED_SPLINTER_THORNS = 550040;
constexpr int SEED_SHARP_THORNS = 550043;
constexpr int SEED_HARD_THORNS = 550050;
constexpr int SEED_STRONG_THORNS = 550051;
constexpr int SEED_BARK = 550021;

// Strong thorns add this much to the level and this many ticks.
constexpr int STRONG_THORNS_LEVEL = 10;
// Converted to pulses before use, because the affect records count their duration in pulses.
constexpr int STRONG_THORNS_TICKS = 120;

// A resistance of 100 or more counts as immunity, and 99 does not. Each prick asks about its own
// kind of damage.
bool immune_to(CHAR_DATA* ch, int kind)
{
    return ch->resistance(kind, true, true) >= 100;
}

// The victim's affect record of the skill, or null.
AFFECT* affect_of(CHAR_DATA* ch, int skill)
{
    // The pointer leads into the character's own list and is good only while that list stays
    // unchanged. Callers therefore look the record up anew for each kind of thorns and do not keep
    // it.
    const int at = ch->affected.find(skill);
    return at < 0 ? nullptr : &ch->affected[unsigned(at)];
}

// The base chance of a prick by the attacker's weapon class; -1: this
// weapon never meets the thorns.
int weapon_base_chance(OBJ_DATA* weapon)
{
    // The two uses of -1 differ. As a weapon class it gives the highest base, 70; as a result, for
    // bow and shield, it tells thorns_strike_back to skip the thorns altogether.
    switch (weapon_class_of(weapon)) {
    case -1:
        return 70;
    case WEAPON_CLASS_EXOTIC:
    case WEAPON_CLASS_MACE:
        return 40;
    case WEAPON_CLASS_DAGGER:
        return 50;
    case WEAPON_CLASS_BOW:
    case WEAPON_CLASS_SHIELD:
        return -1;
    default:
        return 30;
    }
}

// The attacker meets the thorns of the skill on the victim: true when they
// pricked him (everyone is told).
bool pricked(CHAR_DATA* attacker, const AFFECT* thorns, int chance)
{
    // Each level of the thorns above the attacker's adds one to the chance, and each level below
    // takes one off. With a chance of 60, thorns of level 50 and an attacker of level 45, a roll
    // under 65 pricks.
    if (random_percent() >= chance + thorns->level - attacker->level)
        return false;
    act(attacker, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti порезал$gось|ся|ась|ись| о колючки!");
    return true;
}

// A poison already as strong as half the attacker's own strength takes no
// more from the thorns.
bool poison_may_grow(CHAR_DATA* ch)
{
    const int at = ch->affected.find(gsn_poison);
    if (at < 0)
        return true;
    const unsigned next = unsigned(at) + 1;
    // The modifier is a loss and so negative, and a greater value means a weaker poison. With a
    // permanent strength of 18 the bound is -9: a modifier of -8 still lets the poison grow, -9
    // does not.
    return next < ch->affected.size() && ch->affected[next].modifier > -(ch->perm_stat[STAT_STR] / 2);
}

void toxic_prick(CHAR_DATA* attacker, int level)
{
    // pricked has already announced the cut by now, so an immune attacker reads of the scratch but
    // not of the poison.
    if (immune_to(attacker, DAM_POISON) || !poison_may_grow(attacker))
        return;
    // Thorns of level 40 pass on 20 and 40 here.
    poison_char(attacker, AFFECT_FROM_SECONDARY, level / 2, level);
    act(attacker, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты чувствуешь как по твоим венам течёт яд.");
}

void splinter_prick(CHAR_DATA* attacker, int level)
{
    if (immune_to(attacker, DAM_NEGATIVE))
        return;
    // The floor of 1 matters below level 20, where the division gives 0; level 60 gives 3.
    splinter_char(attacker, AFFECT_FROM_SECONDARY, std::max(1, level / 20), level);
    act(attacker, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты чувствуешь как занозы вонзаются тебе под кожу.");
}

void sharp_prick(CHAR_DATA* attacker, CHAR_DATA* victim, int level, int crush_damage, bool crushing)
{
    if (immune_to(attacker, DAM_PIERCE))
        return;
    int amount;
    // For a crushing attacker the answer grows with the crush_damage handed in and not with the
    // thorns: 10 becomes 60.
    if (crushing) {
        amount = crush_damage * 6;
    } else {
        // It is the bearer's state that is read here, not the attacker's. The share starts at 0.4,
        // or 0.6 when he is tired, and pollen and blindness add to it: tired and covered in pollen
        // makes 0.9, all three 1.1.
        double f = (victim->affected_by & AFF_TIREDNESS) ? 0.6 : 0.4;
        if (victim->affected_by & AFF_POLLEN)
            f += 0.3;
        if (victim->affected_by & AFF_BLIND)
            f += 0.2;
        amount = random_spread(level, f);
    }
    // The thorns' answer is no part of the special attack that met them.
    ScopedValue<int> plain(forced_outcome, 0);
    // Raised for the length of the damage call, so that code run inside it can tell an answer of
    // the thorns from an ordinary blow. Both scoped values return to what they were when the
    // function ends.
    ScopedValue<bool> resolving(resolving_thorns, true);
    // The roles turn round: the bearer is the source of the damage and the attacker receives it.
    damage_by_skill(victim, attacker, amount, gsn_sharp_thorns, DAMAGE_MESSAGES);
}

// The thorns spells' common body: the affect of the skill, one text to
// everyone on success, "Уже." to a loud caster otherwise.
void grow_thorns(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source,
                 std::initializer_list<ApplyValue> applies, const char* success)
{
    // Must come before the next call, which reads the duration from skill_table by this number.
    if (!victim || !valid_skill(skill))
        return;
    if (!char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level, applies)) {
        tell_speaking(caster, source, "Уже.\r\n");
        return;
    }
    // The text is passed as an argument and not as the format, so a percent sign in it could not
    // be taken for a conversion.
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", success);
}

} // namespace

// The kind of damage is derived from the skill, so a caller cannot name a kind that disagrees with
// it.
bool damage_by_skill(CHAR_DATA* source, CHAR_DATA* victim, int amount, int skill, int flags)
{
    return deal_damage(source, victim, amount, skill, skill_damage_kind(skill), flags, 0);
}

// Lets each kind of pricking thorns on the victim answer one blow, with a roll of its own for
// each. True means that the attacker is still alive and valid and has not left the arena; false
// also comes back when the two are not in the same room to begin with.
bool thorns_strike_back(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon, bool full_blow, int crush_damage)
{
    if (!victim || is_dead_or_invalid(attacker) || !attacker->in_room || attacker->in_room != victim->in_room)
        return false;
    int base = weapon_base_chance(weapon);
    // The weapon keeps its wielder clear of the thorns, so the result is true and no dice are
    // rolled.
    if (base < 0)
        return true;
    // The division cuts only the base: 70 becomes 14 and 30 becomes 6, while dexterity and armour
    // below count in full.
    if (!full_blow)
        base /= 5;
    // Each point of dexterity under 25 adds 5, and armour counts in proportion to level. A base of
    // 30, dexterity 20, armour 200 and level 50 give 30 + 25 + 10 - 4 = 61. The floor of 1
    // prevents a division by zero.
    int chance = base + 5 * (25 - current_stat(attacker, STAT_DEX)) + 10 -
                 attacker->armor[0] / std::max(1, attacker->level);
    // Halves the finished sum, not the base alone: 61 becomes 30.
    if (forced_outcome != 0 || area_attack_count > 0)
        chance /= 2;
    const bool crushing = (attacker->comm & COMM_CRUSHAGGR) && attacker->fighting == victim;
    // Replaces everything worked out above, halving included, so this has to stay last. pricked
    // still applies the difference in levels to the 100.
    if (crushing)
        chance = 100;

    // Set up before the first prick, so that a departure caused by any of them is noticed at the
    // end.
    const ArenaWatch arena(attacker);
    if (const AFFECT* thorns = affect_of(victim, gsn_toxic_thorns); thorns && pricked(attacker, thorns, chance))
        toxic_prick(attacker, thorns->level);
    if (const AFFECT* thorns = affect_of(victim, gsn_splinter_thorns); thorns && pricked(attacker, thorns, chance))
        splinter_prick(attacker, thorns->level);
    if (const AFFECT* thorns = affect_of(victim, gsn_sharp_thorns); thorns && pricked(attacker, thorns, chance)) {
        // The level is copied before damage is dealt, so nothing needs the record once the fight
        // has moved on.
        const int level = thorns->level;
        sharp_prick(attacker, victim, level, crush_damage, crushing);
    }
    // The pricks may have killed the attacker or taken him away, so his state is tested again
    // instead of relying on the test at the top.
    return !is_dead_or_invalid(attacker) && !arena.left();
}

// ---------------------------------------------------------------------------
// The spells

constinit const Class_spell_toxic_thorns Class_spell_toxic_thorns::object{};
constinit const Class_spell_splinter_thorns Class_spell_splinter_thorns::object{};
constinit const Class_spell_sharp_thorns Class_spell_sharp_thorns::object{};
constinit const Class_spell_hard_thorns Class_spell_hard_thorns::object{};
constinit const Class_spell_strong_thorns Class_spell_strong_thorns::object{};
constinit const Class_spell_bark Class_spell_bark::object{};

bool Class_spell_toxic_thorns::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    return entangle_seed_check(caster, source, SEED_TOXIC_THORNS);
}

void Class_spell_toxic_thorns::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    spend_spell_seed(caster, source, SEED_TOXIC_THORNS);
    grow_thorns(skill, level, caster, victim, source, {{APPLY_AFFECT_BITS, int64_t(AFF_THORNS)}},
                "$c-Ti покрывае$yшься|тся| тонкими прозрачными колючками. На кончиках колючек выступают "
                "маслянистые капли яда.");
}

bool Class_spell_splinter_thorns::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                           ROOM_INDEX_DATA*, CastContext&) const
{
    return entangle_seed_check(caster, source, SEED_SPLINTER_THORNS);
}

void Class_spell_splinter_thorns::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    spend_spell_seed(caster, source, SEED_SPLINTER_THORNS);
    grow_thorns(skill, level, caster, victim, source, {{APPLY_AFFECT_BITS, int64_t(AFF_THORNS)}},
                "$c-Ti покрывае$yшься|тся| острыми ломкими колючками. Кого-то сегодня будут мучать занозы...");
}

bool Class_spell_sharp_thorns::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    return entangle_seed_check(caster, source, SEED_SHARP_THORNS);
}

void Class_spell_sharp_thorns::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    spend_spell_seed(caster, source, SEED_SHARP_THORNS);
    grow_thorns(skill, level, caster, victim, source, {{APPLY_AFFECT_BITS, int64_t(AFF_THORNS)}},
                "$c-Ti станови$yшься|тся| похож$gим|им|ей|ими| на ежи$gка|ка|ху|ков|.");
}

bool Class_spell_hard_thorns::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    return entangle_seed_check(caster, source, SEED_HARD_THORNS);
}

void Class_spell_hard_thorns::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext&) const
{
    spend_spell_seed(caster, source, SEED_HARD_THORNS);
    grow_thorns(skill, level, caster, victim, source, {{APPLY_AC, level}},
                "$c-Ti покрывае$yшься|тся| бронёй из переплетающихся твёрдых шипов.");
}

bool Class_spell_strong_thorns::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    // The bit covers the toxic, splinter and sharp thorns. Hard thorns do not set it and have to
    // be found by their own record.
    if (!victim || (!(victim->affected_by & AFF_THORNS) && victim->affected.find(gsn_hard_thorns) < 0)) {
        tell_speaking(caster, source, "Нет колючек - нечего усиливать.\r\n");
        return false;
    }
    return entangle_seed_check(caster, source, SEED_STRONG_THORNS);
}

void Class_spell_strong_thorns::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    spend_spell_seed(caster, source, SEED_STRONG_THORNS);
    if (!victim)
        return;
    // A cast at level 40 brings the thorns to level 50.
    const int strong = level + STRONG_THORNS_LEVEL;
    const int32_t more = affect_pulses(STRONG_THORNS_TICKS, PULSES_PER_TICK);
    AFFECT_LIST& list = victim->affected;
    bool changed = false;
    // Walks the list one affect group at a time; records in the middle of a group are passed over,
    // as they are handled together with its first one.
    for (unsigned i = 0; i < list.size(); ++i) {
        if (!list.starts_group(i))
            continue;
        const int type = list[i].type;
        bool hard = type == gsn_hard_thorns;
        bool thorny = false;
        unsigned end = i;
        // Finds the end of the group, one past its last record. The first record begins a group
        // itself, so the test for a new group is left out for it. On the way, a thorns bit of a
        // level below the new one marks the group as worth changing.
        for (; end < list.size() && list[end].type == type && (end == i || !list.starts_group(end)); ++end)
            if (list[end].apply == APPLY_AFFECT_BITS && (list[end].bitvector & AFF_THORNS) && list[end].level < strong)
                thorny = true;
        if (!hard && !thorny)
            continue;
        // The records of a group are raised together, so that they keep one level and run out at
        // the same time.
        for (unsigned k = i; k < end; ++k) {
            AFFECT& af = list[k];
            af.level = strong;
            // A permanent group stays permanent.
            if (af.duration >= 0)
                af.duration = int32_t(std::min<int64_t>(int64_t(af.duration) + more, INT32_MAX));
            if (hard && af.apply == APPLY_AC)
                af.modifier = 6 * strong;
        }
        changed = true;
        // The loop's own increment then lands on the first record after the group.
        i = end - 1;
    }
    // Reached when no group qualified, for example when the pricking thorns already have this
    // level or a higher one.
    if (!changed) {
        if (caster)
            write_to_char("Ничего не изменилось.\r\n", caster);
        return;
    }
    write_to_char("Твои колючки становятся длиннее и острее.\r\n", victim);
    act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "Колючки на теле $cr удлинняются и заостряются.");
    // The records were edited in place and not through char_add_affect, so the character's totals
    // have to be worked out again from the list.
    victim->recalc();
}

bool Class_spell_bark::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                CastContext&) const
{
    return entangle_seed_check(caster, source, SEED_BARK);
}

void Class_spell_bark::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext&) const
{
    spend_spell_seed(caster, source, SEED_BARK);
    if (!victim || !valid_skill(skill))
        return;
    if (caster && is_own_will(source))
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING,
            "$c-Ti достае$yшь|т| жёлудь и сильно сжимае$yшь|т| его в кулаке.");
    const int wisdom = current_stat(victim, STAT_WIS);
    // The wisdom tests add 0 or 1 each to the multiplier. At level 50, wisdom 20 gives 1 * 10 + 10
    // = 20, wisdom 21 gives 30 and wisdom 23 gives 40.
    const int armour = (1 + (wisdom > 20) + (wisdom > 22)) * (level / 5) + 10;
    // The steps lie at other values than for the armour, at 22 and 24. At level 50, where 50 / 8
    // is 6, wisdom 21 gives 12, wisdom 22 gives 18 and wisdom 24 gives 24. Below level 8 the
    // healing is 0.
    const int healing = ((wisdom > 21 ? 3 : 2) + (wisdom > 23)) * (level / 8);
    // The whole set goes in by one call, so the bark is taken or refused as a unit. The resistance
    // places start at damage kind 1, hence the - 1, while the spell damage places are counted from
    // kind 0.
    const bool added =
        char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_BARK)},
                         {APPLY_RESIST_FIRST - 1 + DAM_EARTH, 20},
                         {APPLY_AC, armour},
                         {APPLY_SPELL_DAMAGE + int(DAM_EARTH), level / 2},
                         {APPLY_SPELL_DAMAGE + int(DAM_ACID), level / 2},
                         {APPLY_SPELL_DAMAGE + int(DAM_ENERGY), level / 2},
                         {APPLY_HEAL_BONUS, healing},
                         {APPLY_SAVES, level / 9}});
    if (added) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti покрывае$yшься|тся| твёрдой {yкорой{w.");
        return;
    }
    // Only a refused bark gets here, and the victim's existing one is left as it was.
    if (caster && speaking_text_shown(source))
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже покрыт$A корой.");
}
