// One blow: whether it lands, what it deals and what the weapon's flags add;
// the defences against it; and the damage estimates.
#include <algorithm>
#include <cmath>

#include "act.h"
#include "item_wear.h"
#include "character.h"
#include "classes.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "effects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "forms_powers.h"
#include "learning.h"
#include "mem.h"
#include "ninja.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "visibility.h"
#include "wear.h"
#include "tracks.h"
#include "position.h"
#include "knight.h"

// Resolves a single blow from start to finish and estimates average damage for weapons and
// shields. single_hit picks the weapon, turns aside or misses the blow through defences_stop and
// attack_misses, then builds the damage, passes it to deal_damage and lets thorns and
// weapon_effects follow. The globals below are shared state that steers this path: they can force
// a hit or miss, weaken the defences or mark a blow that strayed onto a mount. The estimates at
// the end reuse the same helpers for condition, two hands and strength but make no rolls of their
// own, so a change to a formula in single_hit usually needs its twin there.
bool is_weapon_object(const OBJ_COMMON* obj)
{
    return obj && (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON);
}

// Gives -1 for null and for anything that is not a weapon, so callers can compare the result with
// a class without checking the pointer first.
int weapon_class_of(const OBJ_COMMON* weapon)
{
    return is_weapon_object(weapon) ? weapon->value[0] : -1;
}

// Below zero single_hit shows a miss; above zero it skips the defences and the miss roll and
// scales damage by forced_factor; zero leaves the outcome to the rolls. The mounted fumble in
// single_hit comes earlier and can still spoil a forced hit.
int forced_outcome;
// Read by single_hit only while forced_outcome is above zero.
double forced_factor = 1.0;
// While set, parry, dodge and shield block keep an eighth of their chance and damage is multiplied
// by 1.9; the stirrup bonus and the stray onto a mount are switched off.
bool vorpal_mode;
// Set while a blow aimed at a rider is replayed against the mount. It stops a second redirection
// and keeps a miss on the mount silent.
bool mount_hit_mode;
// Scales the skill part of the parry, dodge and shield block chances; defences_stop sets it from
// the attacker for the length of one round of defences.
double defence_factor = 1.0;
int area_attack_count;

namespace {


constexpr int ARROW_VNUM = 48;
constexpr int ORIGIN_HIT = 2048;

bool flail_or_whip(const OBJ_COMMON* weapon)
{
    const int c = weapon_class_of(weapon);
    return c == WEAPON_CLASS_FLAIL || c == WEAPON_CLASS_WHIP;
}

// A character without a race has none of the flags.
bool race_has(CHAR_DATA* ch, int64_t flag)
{
    return ch->race && (ch->race->flags & flag);
}

// The bare hand of a player: the base value of a new object of its level.
double bare_hand_damage(CHAR_DATA* ch)
{
    return object_power_by_level(ch->level, false) / 40 + 1;
}

// Up to 30% either way, from two rolls; at least 1.
int varied(int64_t value)
{
    // Two rolls of 0..30 less 30 give -30..30 with the middle values likeliest: rolls of 10 and 5
    // make -15, so 200 becomes 170. A zero value still comes out as 1.
    const int percent = number_range(0, 30) + number_range(0, 30) - 30;
    return int(std::max<int64_t>(1, value * (100 + percent) / 100));
}

// The share of value lost to wear: nothing at condition 100, a fifth at 60, half at 0.
double condition_loss(const OBJ_COMMON* weapon, double value)
{
    return (100 - weapon->condition) * value / 200;
}

// The two-handed factor of a weapon in the main hand with the second hand
// empty; a shield leaves small characters without one.
double two_hands_factor(CHAR_DATA* ch, const OBJ_COMMON* weapon, int slot)
{
    // A weapon in any slot but the main hand counts as one-handed, so second-hand and trap blows
    // get 1.0.
    if (!is_weapon_object(weapon) || slot != WEAR_WIELD || !(weapon->value[4] & WEAPON_TWO_HANDS) ||
        worn_object(ch, WEAR_SECONDARY))
        return 1.0;
    const bool shield = worn_object(ch, WEAR_SHIELD) != nullptr;
    if (ch->size >= 3)
        return shield ? 1.8 : 2.5;
    return shield ? 1.0 : 1.7;
}

// The skill that governs blows with the weapon (a prototype too).
int governing_skill(CHAR_DATA* ch, const OBJ_COMMON* weapon)
{
    // A player in a form is judged as if bare-handed, whatever weapon is asked about.
    if (ch->pcdata && ch->form)
        return weapon_skill_number(ch, nullptr);
    // Only ITEM_WEAPON is looked up by class; a tail weapon falls through to hand to hand.
    if (weapon && weapon->item_type == ITEM_WEAPON)
        return weapon_class_skill(weapon->value[0]);
    return gsn_hand_to_hand;
}

// Negative when the current strength is below the base, and then the damage formulas that use it
// subtract 3% of the base per point instead of adding it.
int strength_over_base(CHAR_DATA* ch)
{
    return current_stat(ch, STAT_STR) - npc_combat_stat(ch, STAT_STR);
}

// Accepts null. It is asked again after each step that deals damage, because that step may have
// killed the character.
bool live(CHAR_DATA* ch)
{
    return ch && !is_dead_or_invalid(ch);
}

// The level a weapon's effects strike at: its own for an object that keeps
// its level, else its prototype's.
int weapon_level(OBJ_DATA* weapon)
{
    if ((weapon->extra_flags & ITEM_AUTO) || !weapon->prototype)
        return weapon->level;
    return weapon->prototype->level;
}

// The lines of one weapon effect: the room's (the attacker among them) and
// the victim's.
void effect_lines(CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* shown, const char* to_room, const char* to_victim)
{
    show(to_room, victim, ch, shown, nullptr, nullptr, nullptr, TO_OTHERS | TO_VICT | TO_FIGHTSPAM | TO_VIS_C1,
         POS_RESTING, nullptr, nullptr);
    show(to_victim, victim, ch, shown, nullptr, nullptr, nullptr, TO_CHAR | TO_SELF | TO_FIGHTSPAM, POS_RESTING,
         nullptr, nullptr);
}

// Anything short of IS_IMMUNE lets the effect through.
bool not_immune(CHAR_DATA* victim, int kind)
{
    return check_immune(victim, kind) != IS_IMMUNE;
}

// The elemental edges of a weapon: damage 1..level/divisor+add of their
// kind, the room's and the victim's lines, and the effect (fire's on one
// blow in five).
struct ElementalEdge {
    int64_t flag;
    int kind;
    // With divisor and add a weapon of level 50 rolls 1..13 for fire (50/4+1), 1..10 for frost
    // (50/6+2) and 1..12 for the other two. The division drops the remainder.
    int divisor;
    int add;
    const char* room_line;
    const char* victim_line;
    void (*effect)(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);
    bool one_blow_in_five;
};
// The rows strike in this order, and a weapon with several flags applies each in turn while the
// victim lives. Changing a divisor or add shifts the averages that weapon_flag_bonus computes
// separately.
const ElementalEdge elemental_edges[] = {
    {WEAPON_FLAMING, DAM_FIRE, 4, 1, "$n обожж$gено|ён|ена|ены|.", "Пламя обжигает тебя.", elemental_fire, true},
    {WEAPON_FROST, DAM_COLD, 6, 2, "$c1 обморожен$a.", "Холод сковывает тебя.", elemental_cold, false},
    {WEAPON_SHOCKING, DAM_LIGHTNING, 5, 2, "В $c4 попадает разряд молнии.",
     "Ты пораж$gено|ён|ена|ены| электрическим ударом.", elemental_shock, false},
    {WEAPON_CORROSIVE, DAM_ACID, 5, 2, "в $c4 попадают едкие брызги.", "Едкие брызги жгут тебя.", elemental_acid,
     false},
};

// The weapon's flags strike after a blow that dealt damage.
bool weapon_effects(CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* weapon, int sn, bool trap)
{
    const int flags = weapon->value[4];
    const int level = weapon_level(weapon);
    // A bow's messages name the arrow; the damage and the levels still come from the bow.
    OBJ_DATA* shown = weapon_class_of(weapon) == WEAPON_CLASS_BOW ? effect_arrow() : weapon;
    bool dealt = false;

    if ((flags & WEAPON_POISON) && live(victim)) {
        const int index = weapon->affected.find(gsn_poison);
        // Poison put on the weapon as an affect brings its own level; without one, half the
        // weapon's level is used.
        const int poison_level = index >= 0 ? weapon->affected.at(index).level : level / 2;
        if (!spell_saving_throw(poison_level, ch, victim, gsn_poison, DAM_POISON, ORIGIN_HIT)) {
            show("Ты чувствуешь, как яд растекается по твоим венам.", victim, ch, shown, nullptr, nullptr, nullptr,
                 TO_CHAR | TO_SELF | TO_FIGHTSPAM, POS_RESTING, nullptr, nullptr);
            show("$n отравлен$a ядом.", victim, ch, shown, nullptr, nullptr, nullptr,
                 TO_OTHERS | TO_VICT | TO_FIGHTSPAM | TO_VIS_C1, POS_RESTING, nullptr, nullptr);
            poison_char(victim, ORIGIN_HIT, poison_level / 2, poison_level * 3 / 4);
        }
        // Each poison strike wears the affect down, whether or not the victim saved. An affect of
        // level 20 and duration 600 goes to 360, 120, then -120, and is removed at the third
        // strike. A negative duration marks poison that does not wear off.
        if (index >= 0 && weapon->affected.at(index).duration >= 0) {
            AFFECT& af = weapon->affected.at(index);
            af.level -= 2;
            af.duration -= 240;
            if (af.level <= 0 || af.duration <= 0) {
                weapon->remove_affect_type(gsn_poison);
                if (!trap)
                    act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Яд перестал действовать.");
            }
        }
    }
    // Life draining rolls 1..level/5+1, so 1..11 at level 50.
    if ((flags & WEAPON_VAMPIRIC) && live(victim) && not_immune(victim, DAM_NEGATIVE)) {
        const int d = number_range(1, level / 5 + 1);
        effect_lines(ch, victim, shown, "Удар вытягивает жизнь из $cr.",
                     "Ты чувствуешь, как твоя жизнь уходит куда-то.");
        dealt |= deal_damage(ch, victim, d, sn, DAM_NEGATIVE, DAMAGE_SECONDARY, 0);
        // The heal may lift the wielder a little above its maximum.
        if (weapon->carried_by == ch && ch->hit < ch->max_hit + 20)
            ch->hit = std::min(ch->hit + d / 2, ch->max_hit + 20);
    }
    for (const ElementalEdge& edge : elemental_edges) {
        // The victim is checked anew for each edge, since the one before may have killed it.
        if (!(flags & edge.flag) || !live(victim) || !not_immune(victim, edge.kind))
            continue;
        const int d = number_range(1, level / edge.divisor + edge.add);
        effect_lines(ch, victim, shown, edge.room_line, edge.victim_line);
        // The effect runs before the edge's damage and at half the weapon's level. The roll is
        // made only for rows marked one_blow_in_five.
        if (!edge.one_blow_in_five || random_percent() <= 20)
            edge.effect(ch, victim, level / 2, d, 0, ORIGIN_HIT);
        dealt |= deal_damage(ch, victim, d, sn, edge.kind, DAMAGE_SECONDARY, 0);
    }
    return dealt;
}

// A blow that missed still shows, and thorns prick the attacker.
void show_miss(CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* weapon, int sn, int kind, int flags)
{
    fight_stats_add_attempt(ch, false, true);
    // Zero damage with DAMAGE_MESSAGES is how a miss is reported.
    deal_damage(ch, victim, 0, sn, kind, flags | DAMAGE_MESSAGES, 0);
    if (live(victim) && (victim->affected_by & AFF_THORNS))
        thorns_strike_back(ch, victim, weapon, true);
}

// The four defences in the order parry, dodge, passing through, shield
// block, starting at a random one; true when one stopped the blow.
bool defences_stop(CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* weapon)
{
    // The attacker's factor applies to the rolled defences below and is put back when the function
    // returns.
    ScopedValue<double> factor(defence_factor, hard_hand_factor(ch));
    // The random start keeps one defence from always being tried first. A start of 2 gives passing
    // through, shield block, parry, dodge. A defence that rolls and fails has still been practised
    // before the next is tried.
    const int first = number_range(0, 3);
    for (int i = 0; i < 4; ++i) {
        bool stopped = false;
        switch ((first + i) % 4) {
        case 0:
            stopped = check_parry(ch, victim, victim, weapon);
            break;
        case 1:
            stopped = check_dodge(ch, victim, weapon);
            break;
        case 2:
            stopped = ephemerality_evades(ch, victim);
            break;
        default:
            stopped = check_shield_block(ch, victim, weapon);
            break;
        }
        if (stopped)
            return true;
    }
    return false;
}

// Whether the defender sees the attacker well enough to defend at full
// strength.
bool defends_unseen(CHAR_DATA* defender, CHAR_DATA* attacker)
{
    // True is the bad case: the attacker is unseen and the blind fighting roll failed. The callers
    // then halve the chance. The roll is made only when sight fails.
    return !can_see_char(defender, attacker) && !blind_fighting_roll(defender);
}

// Each defence succeeds on a roll below the defender's level plus its
// chance less the attacker's level, and teaches the defence either way.
bool defence_roll(CHAR_DATA* attacker, CHAR_DATA* defender, int sn, double chance)
{
    // A defender of level 50 with chance 30 against level 55 succeeds on a roll below 25.
    const bool success = random_percent() < defender->level + chance - attacker->level;
    learn_by_use(defender, sn, success, success ? 1 : 2);
    return success;
}

} // namespace

// The arrow that stands for a bow's weapon in the effect messages: made once
// and kept off the object list, so that no update or extraction of the
// world's objects reaches it.
OBJ_DATA* effect_arrow()
{
    static OBJ_DATA* arrow = nullptr;
    // A missing prototype leaves the pointer null, and the next call tries again; callers can
    // therefore get null.
    if (!arrow)
        if (OBJ_INDEX_DATA* proto = get_obj_index(ARROW_VNUM))
            if ((arrow = create_object(proto, 0, false)) && object_list == arrow) {
                // Unlinking works only from the head of the list, which is why the condition tests
                // that the new arrow stands there.
                object_list = arrow->next;
                arrow->next = nullptr;
            }
    return arrow;
}

// Returns the filter for the defence messages: 0 when the attacker still carries COMM_FIRSTHIT, so
// that line goes out without TO_FIGHTSPAM, and TO_FIGHTSPAM afterwards. The call clears the mark
// on both sides, so its result must be taken once and kept for all lines of one blow.
int clear_fight_start(CHAR_DATA* attacker, CHAR_DATA* defender)
{
    if (attacker && (attacker->comm & COMM_FIRSTHIT)) {
        attacker->comm &= ~COMM_FIRSTHIT;
        if (defender)
            defender->comm &= ~COMM_FIRSTHIT;
        return 0;
    }
    return TO_FIGHTSPAM;
}

// The parrier may be someone other than the victim, parrying on its behalf; the skill, position,
// weapon and learning are then the parrier's, while COMM_SHELL is looked up on the victim.
bool check_parry(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* parrier, OBJ_COMMON* weapon_common)
{
    if (!attacker || !victim || !parrier)
        return false;
    // The cast is unchecked, so the weapon passed must be null or a real object, not a prototype.
    OBJ_DATA* weapon = static_cast<OBJ_DATA*>(weapon_common);
    if ((victim->comm & COMM_SHELL) || flail_or_whip(weapon))
        return false;
    // Tried before the skill and position tests, so it does not depend on the parry skill. It
    // covers only a victim defending itself.
    if (parrier == victim && circular_defence(attacker, victim, weapon))
        return true;
    const int skill = get_skill(parrier, gsn_parry);
    if (parrier->position <= POS_SLEEPING || skill <= 0)
        return false;
    // Skill 90 at factor 1 gives 30, and 36 for a warrior. Warriors gain more here and thieves
    // more in check_dodge.
    double chance = skill * defence_factor / 3;
    if (is_warrior(parrier))
        chance *= 1.2;
    else if (is_thief(parrier))
        chance *= 1.1;
    OBJ_DATA* own = worn_object(parrier, WEAR_WIELD);
    // A bow counts as no weapon. A player then cannot parry at all, an NPC does so at half the
    // chance.
    if (!is_weapon_object(own) || weapon_class_of(own) == WEAPON_CLASS_BOW) {
        if (!parrier->is_npc())
            return false;
        chance *= 0.5;
    }
    if (defends_unseen(parrier, attacker))
        chance *= 0.5;
    // An attacker with the longer reach is harder to parry.
    if (reach_compare(attacker, parrier) > 0)
        chance *= 0.9;
    if (vorpal_mode)
        chance *= 0.125;
    // The checks above that return early teach nothing; from here the skill is practised even on
    // failure.
    if (!defence_roll(attacker, parrier, gsn_parry, chance))
        return false;
    const int filter = clear_fight_start(attacker, parrier);
    act(parrier, nullptr, attacker, TO_CHAR | TO_OTHERS | filter, POS_RESTING, "$c-Ti париру$yешь|ет| атаку $Cr.");
    act(parrier, nullptr, attacker, TO_VICT | filter, POS_RESTING, "$n париру$yешь|ет| твою атаку.");
    parry_weapon_hit(attacker, parrier, weapon);
    return true;
}

bool check_dodge(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_COMMON* weapon_common)
{
    if (!attacker || !victim)
        return false;
    const int skill = get_skill(victim, gsn_dodge);
    if (victim->position <= POS_SLEEPING || (victim->comm & COMM_SHELL) || skill <= 0)
        return false;
    double chance = skill * defence_factor / 3;
    if (is_thief(victim))
        chance *= 1.2;
    else if (is_warrior(victim))
        chance *= 1.1;
    // A flail or whip swings wide and is easier to step away from.
    if (flail_or_whip(weapon_common))
        chance *= 1.2;
    // Permanent dexterity counts, not the current value. Ten points more than the attacker turn a
    // chance of 30 into 31.75; ten points fewer lower it by as much.
    chance += (victim->perm_stat[STAT_DEX] - attacker->perm_stat[STAT_DEX]) * chance * 3.5 / 600;
    if (defends_unseen(victim, attacker))
        chance *= 0.5;
    // Fighting from a mount leaves 70%, cut to a whole number: 31.75 becomes 22.
    if (victim->mount)
        chance = std::trunc(chance * 0.7);
    if (vorpal_mode)
        chance *= 0.125;
    if (!defence_roll(attacker, victim, gsn_dodge, chance))
        return false;
    const int filter = clear_fight_start(attacker, victim);
    act(attacker, nullptr, victim, TO_VICT | TO_OTHERS | TO_OTHERSPAM | filter, POS_RESTING,
        "$C-Ti уклоняе$Yшься|тся| от атаки $c2.");
    act(attacker, nullptr, victim, TO_CHAR | filter, POS_RESTING, "$N уклоняется от твоей атаки.");
    return true;
}

bool check_shield_block(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_COMMON* weapon_common)
{
    if (!attacker || !victim)
        return false;
    const int skill = get_skill(victim, gsn_shield_block);
    if (victim->position <= POS_SLEEPING || (victim->comm & COMM_SHELL) || !worn_object(victim, WEAR_SHIELD) ||
        skill <= 0)
        return false;
    // Flails and whips get past a shield, as they do past a parry.
    if (flail_or_whip(weapon_common))
        return false;
    // Skill 80 at factor 1 gives 21.4 on foot and 39.8 mounted. The flat 3 is outside
    // defence_factor but is scaled by class and vorpal_mode. Unlike parry and dodge, sight of the
    // attacker does not matter.
    double chance = skill * defence_factor * (victim->mount ? 0.46 : 0.23) + 3;
    if (is_warrior(victim))
        chance *= 1.2;
    else if (is_thief(victim))
        chance *= 1.1;
    if (vorpal_mode)
        chance *= 0.125;
    if (!defence_roll(attacker, victim, gsn_shield_block, chance))
        return false;
    const int filter = clear_fight_start(attacker, victim);
    act(attacker, nullptr, victim, TO_VICT | TO_OTHERS | filter, POS_RESTING, "$C-Ti блокируе$Yшь|т| атаку $c2 щитом.");
    act(attacker, nullptr, victim, TO_CHAR | filter, POS_RESTING, "$N блокирует твою атаку щитом.");
    shield_takes_hit(attacker, victim, static_cast<OBJ_DATA*>(weapon_common));
    return true;
}

// An sn of -1 means a plain blow; any other value names the skill that delivers it. Returns true
// when deal_damage accepted the blow, even if the victim died of it, and false when it missed, was
// stopped or deal_damage refused it.
bool single_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int slot, int damage_flags)
{
    if (!ch || !victim || ch == victim || !live(victim))
        return false;

    const bool trap = slot == WEAR_TRAP_WEAPON;
    // A trap strikes with the current trap object instead of anything the attacker wears. A worn
    // object that is not a weapon is treated as an empty hand.
    OBJ_DATA* weapon = trap ? current_trap_object() : worn_object(ch, slot);
    if (!is_weapon_object(weapon))
        weapon = nullptr;
    int flags = damage_flags;
    if (slot == WEAR_SECONDARY)
        flags |= DAMAGE_SECOND_HAND;
    if (!trap && ch->in_room == victim->in_room)
        strip_concealment(ch);
    strip_concealment(victim);
    // A victim struck by a mount turns on the rider. One already fighting, or in another room,
    // does not change its opponent.
    if (!victim->fighting && victim->in_room == ch->in_room)
        begin_fighting(victim, ch->rider ? ch->rider : ch);

    // A morphed attacker uses its own attack type, though the weapon's damage still counts below.
    // The value indexes attack_table, so anything out of range falls back to 0.
    int attack = weapon && !ch->is_morphed() ? weapon->value[3] : ch->attack_type;
    if (attack < 0 || attack >= ATTACK_TYPE_COUNT)
        attack = 0;
    int kind = attack_table[attack].damage_kind;
    if (kind < 0 || kind > 23 || sn == gsn_blackjack)
        kind = DAM_BASH;
    // Remembered before sn is overwritten with the attack's number, because later steps need to
    // tell a plain blow from a special one.
    const bool plain = sn == -1;
    if (plain)
        sn = PLAIN_BLOW + attack;
    int skill_sn;
    int skill;
    if (trap) {
        skill_sn = gsn_weapon_trap;
        skill = get_skill(ch, gsn_weapon_trap);
    } else {
        skill_sn = weapon_skill_number(ch, weapon);
        skill = weapon_skill_percent(ch, skill_sn);
    }

    double stirrup = 1.0;
    if (ch->mount && plain) {
        const int m = get_skill(ch, gsn_mounted_fighting);
        // With skill 50 the limit is 60, and a higher roll loses the blow.
        if (m * 8 / 10 + 20 < random_percent()) {
            learn_by_use(ch, gsn_mounted_fighting, false, 10);
            show_miss(ch, victim, weapon, sn, kind, flags);
            return false;
        }
        // Skill 75 gives about one chance in twenty, and only if the victim does not outreach the
        // rider. The damage is then multiplied by 2 to 5.
        if (!forced_outcome && !vorpal_mode && number_range(0, 1500) < m && reach_compare(ch, victim) >= 0) {
            stirrup = number_range(2, 5);
            flags |= DAMAGE_STIRRUP;
            learn_by_use(ch, gsn_mounted_fighting, true, 10);
        }
    }

    if (!(plain || sn == gsn_charge || sn == gsn_swoop || trap) && forced_outcome < 0) {
        // A special attack decides its own hit, but one forced to miss misses.
        show_miss(ch, victim, weapon, sn, kind, flags);
        return false;
    }
    // Plain blows, charge, swoop and traps roll to hit here; other special attacks skip this whole
    // step.
    if (plain || sn == gsn_charge || sn == gsn_swoop || trap) {
        if (forced_outcome < 0) {
            show_miss(ch, victim, weapon, sn, kind, flags);
            return false;
        }
        if (forced_outcome == 0) {
            CHAR_DATA* mount = victim->mount;
            // A blow at a rider may strike the mount if the mount is fighting the attacker. The
            // replay starts afresh with -1 for a plain blow and the caller's own flags, so a
            // stirrup bonus already rolled is not carried over.
            if (!vorpal_mode && !mount_hit_mode && mount && mount->fighting == ch && random_percent() < 15) {
                ScopedValue<bool> on_mount(mount_hit_mode, true);
                return single_hit(ch, mount, plain ? -1 : sn, slot, damage_flags);
            }
            // Only plain blows can be parried, dodged or blocked, and only by a victim on its
            // feet. A stopped blow returns without recording an attempt in the statistics.
            if (plain && !(victim->comm & (COMM_CRUSHAGGR | COMM_CRUSHVICT)) &&
                (victim->position == POS_FIGHTING || victim->position == POS_STANDING) &&
                defences_stop(ch, victim, weapon))
                return false;
            if (ch->attack_misses(victim, sn, kind)) {
                fight_stats_add_attempt(ch, false, true);
                if (!mount_hit_mode)
                    deal_damage(ch, victim, 0, sn, kind, flags | DAMAGE_MESSAGES, 0);
                return false;
            }
            if (mount_hit_mode) {
                act(ch, nullptr, victim, TO_CHAR | TO_SELF | TO_FIGHTSPAM, POS_RESTING, "$N попал$A под твой удар!");
                if (CHAR_DATA* rider = victim->rider)
                    act(rider, nullptr, victim, TO_CHAR | TO_SELF | TO_FIGHTSPAM, POS_RESTING,
                        "$N попал$A под удар противника!");
            }
        }
    }

    // Reached only by blows that landed, so the weapon skill is practised on hits.
    if (!ch->is_npc() && skill_sn > 0)
        learn_by_use(ch, skill_sn, true, 5);

    // The base of the blow.
    double b = 0;
    // An NPC's own damage is rolled first and a weapon adds to it; a bare-handed player gets the
    // bare hand value instead.
    if (ch->is_npc())
        b = varied(ch->perm_damroll);
    // The weapon stores tenths: 250 stands for 25 before the variation.
    if (weapon)
        b += std::min(varied(weapon->value[1]), 100000) / 10.0;
    else if (!ch->is_npc())
        b += bare_hand_damage(ch);
    b *= two_hands_factor(ch, weapon, slot);
    if (weapon) {
        b -= condition_loss(weapon, b);
        if (weapon->value[4] & WEAPON_SHARP) {
            const int r = random_percent();
            // A sharp blow at least doubles the base: with b 50 and a roll of 10 it becomes 110.
            if (r <= 12)
                b = 2 * b + r * 2 * b / 100;
        }
    }

    if (!trap) {
        // Kept so that the later bonuses are shares of the original base and do not compound.
        const double b0 = b;
        const int e = get_skill(ch, gsn_enhanced_damage);
        if (e > 0) {
            const int r = random_percent();
            if (r <= e) {
                // The same roll decides success and size: 60 adds 40% of b, so 50 becomes 70, and
                // a full 100 would add two thirds.
                b += r * b / 300 * 2;
                learn_by_use(ch, gsn_enhanced_damage, true, 6);
            }
        }
        // An unarmed dan shu success adds twice the base and now and then dazes the victim.
        if (!weapon && dan_shu_roll(ch, 6)) {
            b += 2 * b0;
            if (random_percent() < 6)
                set_daze(victim, 12);
        }
        if (reach_compare(ch, victim) > 0)
            b += b0 / 10;
        if (weapon_class_of(weapon) == WEAPON_CLASS_AXE && race_has(ch, RACE_AXE_BONUS))
            b += b0 / 10;
        b += strength_over_base(ch) * b0 * 0.03;
    }

    // The skill counts squared, so skill 80 leaves 64% of b. damroll is added afterwards and is
    // not reduced by poor skill.
    double d = skill * b * skill / 10000;
    if (!trap)
        d += ch->damroll;
    // The caps, 50 or 60 at level 50, come before the multipliers below, so a capped attacker can
    // still deal more to a sleeping victim.
    if (ch->is_npc() && ch->undead)
        d = std::min(d, double(ch->level));
    else if (ch->is_npc() && ((ch->affected_by & AFF_CHARM) || (ch->master && ch->master->pet == ch)))
        d = std::min(d, 1.2 * ch->level);
    if (victim->position <= POS_SLEEPING)
        d *= 2;
    else if (victim->position == POS_RESTING || victim->position == POS_SITTING)
        d *= 1.5;
    if (!trap)
        d *= stirrup;
    if (forced_outcome > 0)
        d *= forced_factor;

    if (sn == gsn_backstab) {
        const int c = weapon_class_of(weapon);
        // The range test guards the table index; without a known weapon class the factor is 2.
        d *= c >= 0 && c < WEAPON_CLASS_COUNT ? weapon_class_info[c].backstab_factor : 2.0;
        if (dan_shu_roll(ch, 2))
            d *= 1.6;
    } else if (sn == gsn_charge) {
        d *= 4;
    } else if (sn == gsn_swoop) {
        // Skill 80 doubles the damage; below 40 the swoop deals less than it would without the
        // factor.
        d *= get_skill(ch, gsn_swoop) * 2.5 / 100;
    } else if (trap) {
        d *= 5;
    }
    if (vorpal_mode) {
        d *= 1.9;
        flags |= DAMAGE_VORPAL;
    }
    if (sn == gsn_throwing)
        d *= 1.1;
    // A negative damroll or low strength can bring the sum to zero or under.
    if (d <= 0)
        d = 1;
    fight_stats_add_attempt(ch, sn < 419 || forced_outcome || vorpal_mode, false);

    // Noted before the damage, since deal_damage may take the victim into or out of the arena. If
    // that changed, thorns and weapon effects are skipped.
    const bool arena = victim->in_arena();
    if (!deal_damage(ch, victim, int(std::lround(d)), sn, kind, flags | DAMAGE_MESSAGES, 0))
        return false;

    if (!live(victim) || victim->in_arena() != arena)
        return true;
    // When thorns_strike_back returns false the blow ends here, without weapon effects but still
    // as a hit.
    if ((victim->affected_by & AFF_THORNS) && sn != gsn_throwing && !trap &&
        !thorns_strike_back(ch, victim, weapon, true))
        return true;
    if (weapon && live(ch))
        weapon_effects(ch, victim, weapon, sn, trap);
    return true;
}

// ---------------------------------------------------------------------------
// Estimates

double weapon_flag_bonus(const OBJ_COMMON* weapon, int level)
{
    // Each term is the average of the matching roll in weapon_effects: at level 50 flaming rolls
    // 1..13 and adds 7, frost rolls 1..10 and adds 5.5. Immunity and poison are left out.
    if (!weapon)
        return 0;
    const int flags = weapon->value[4];
    double bonus = 0;
    if (flags & WEAPON_VAMPIRIC)
        bonus += level / 10 + 1;
    if (flags & WEAPON_FLAMING)
        bonus += level / 8 + 1;
    if (flags & WEAPON_FROST)
        bonus += level / 12 + 1.5;
    if (flags & WEAPON_SHOCKING)
        bonus += level / 10 + 1.5;
    if (flags & WEAPON_CORROSIVE)
        bonus += level / 10 + 1.5;
    return bonus;
}

double weapon_base_damage(const OBJ_COMMON* weapon, bool ignore_condition)
{
    if (!weapon)
        return 0;
    // A value of 250 at condition 60 gives 25 less 5, so 20, and 22.825 if sharp. The fixed sharp
    // factor replaces the roll made in single_hit.
    double base = weapon->value[1] / 10.0;
    if (!ignore_condition)
        base -= condition_loss(weapon, base);
    if (weapon->value[4] & WEAPON_SHARP)
        base *= 1.14125;
    return base;
}

double weapon_average_damage(CHAR_DATA* ch, const OBJ_COMMON* weapon)
{
    if (!ch)
        return 0;
    if (!is_weapon_object(weapon))
        return bare_hand_damage(ch);
    const double own = ch->is_npc() ? ch->perm_damroll : 0;
    const double average = weapon_base_damage(weapon, false) + own;
    const OBJ_COMMON* wielded = worn_object(ch, WEAR_WIELD);
    // The two-handed factor is given only to the very object in the main hand, so a weapon merely
    // being considered is rated without it. Skill and damroll are left to the caller.
    return average * two_hands_factor(ch, weapon, wielded == weapon ? WEAR_WIELD : WEAR_NONE);
}

double shield_strike_damage(CHAR_DATA* ch)
{
    if (!ch)
        return 0;
    OBJ_DATA* shield = worn_object(ch, WEAR_SHIELD);
    const int s = get_skill(ch, gsn_shield_hit);
    // Only a shield with the gsn_razors affect strikes at all.
    if (!shield || shield->affected.find(gsn_razors) < 0 || s <= 0)
        return 0;
    double x = object_power_by_level(shield->level, false) * 3 / 50.0;
    x -= condition_loss(shield, x);
    const int e = get_skill(ch, gsn_enhanced_damage);
    const double skill = s / 100.0;
    // Follows single_hit: bonuses on x, then skill squared, then damroll. With x 30, enhanced
    // damage 60, strength 5 over the base and skill 80 this is (4.5 + 36) * 0.64 = 25.92 plus
    // damroll.
    return (strength_over_base(ch) * x * 0.03 + (e <= 0 ? x : e * x / 300 + x)) * skill * skill + ch->damroll;
}

// Returns the whole adjusted damage, not a factor, and leaves out damroll. Without a wielder a
// base of 30 gives 40 + 9.9 = 49.9.
double damage_modifier(CHAR_DATA* ch, const OBJ_COMMON* weapon, double base)
{
    // Without a wielder: as one with enhanced damage in full and strength 11
    // above the base.
    double a = base + base / 3;
    int strength = 11;
    if (ch) {
        a = base + get_skill(ch, gsn_enhanced_damage) * base / 300;
        strength = strength_over_base(ch);
    }
    double r = strength * base * 0.03 + a;
    double skill = 1.0;
    if (ch) {
        // Bare hands gain from dan shu in proportion to the skill: 50 adds the base once more.
        if (!is_weapon_object(weapon))
            r += get_skill(ch, gsn_dan_shu) * base / 50;
        else if (weapon_class_of(weapon) == WEAPON_CLASS_AXE && race_has(ch, RACE_AXE_BONUS))
            r += base / 10;
        // Squared below as in single_hit; without a wielder it stays 1.
        skill = weapon_skill_percent(ch, governing_skill(ch, weapon)) / 100.0;
    }
    return r * skill * skill;
}
