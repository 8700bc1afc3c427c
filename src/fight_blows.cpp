// A fighter's share of a combat round: the blows of both hands, the tail
// and the extra attacks, a mobile's offensive skill, the guard who steps in
// and the attack that mobiles and scripts start.
#include "fight_blows.h"

#include "act.h"
#include "character.h"
#include "fight.h"
#include "fight_rules.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "learning.h"
#include "mem.h"
#include "necros.h"
#include "ninja.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "visibility.h"
#include "wear.h"
#include "fight_commands.h"
#include "knight.h"

#include <cstdio>

namespace {

// An undead servant whose master forbade it its own skills.
constexpr int HIGHEST_ATTACKER_LEVEL = 110;

bool is_bow(const OBJ_DATA* obj)
{
    return weapon_class_of(obj) == WEAPON_CLASS_BOW;
}

// The attack type of the main hand: the weapon's, else the character's own.
int own_attack_type(CHAR_DATA* ch)
{
    OBJ_DATA* weapon = worn_object(ch, WEAR_WIELD);
    // A character in a form strikes with its own attack type even while it wields a weapon.
    return is_weapon_object(weapon) && !ch->form ? weapon->value[3] : ch->attack_type;
}

// The fight with this victim is over when either side is gone or dead, or
// the victim is no longer the opponent.
bool fight_over(CHAR_DATA* ch, CHAR_DATA* victim)
{
    // The death checks come first, so the room and opponent are compared for two living
    // characters.
    return is_dead_or_invalid(ch) || is_dead_or_invalid(victim) || ch->in_room != victim->in_room ||
           ch->fighting != victim;
}

// The extra-attack chances of a round: knights outside the mirror stance
// add their fencing; slowness halves the second attack again and loses the
// third.
struct ExtraChances {
    int second = 0;
    int third = 0;
    // The full fencing skill already counted in both chances, kept so that player_hit can take
    // part of it back; 0 when fencing does not apply.
    int fencing = 0;
};

// With second attack 80, third attack 60 and fencing 40, the sums are 120 and 100, which give
// chances of 60 and 25. Under slowness they become 30 and 0.
ExtraChances extra_chances(CHAR_DATA* ch)
{
    ExtraChances c;
    if (is_knight(ch) && !(ch->comm & COMM_MIRROR))
        c.fencing = get_skill(ch, gsn_fencing);
    c.second = get_skill(ch, gsn_second_attack) + c.fencing;
    c.third = get_skill(ch, gsn_third_attack) + c.fencing;
    if (affected(ch, AFF_SLOW)) {
        c.second /= 4;
        c.third = 0;
    } else {
        c.second /= 2;
        c.third /= 4;
    }
    return c;
}

bool has_tail_weapon(CHAR_DATA* ch)
{
    return is_weapon_object(worn_object(ch, WEAR_TAIL)) && ch->race && (ch->race->flags & RACE_TAIL);
}

// The tail blow of a round, on a percent roll below the chance.
bool player_tail_blow(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int chance)
{
    if (random_percent() < chance && has_tail_weapon(ch))
        single_hit(ch, victim, sn, WEAR_TAIL, 0);
    // The answer is about the fight, not the tail: a failed roll or a missing tail weapon still
    // returns false while the fight goes on.
    return fight_over(ch, victim);
}

// Asking about a disarm is not a disarm: the outcome code of the last
// attack stays as it was.
const char* disarm_word(CHAR_DATA* ch, CHAR_DATA* victim)
{
    ScopedValue<int> outcome(attack_outcome);
    return disarm_target_slot(ch, victim);
}

// The result is the command's own, except that a change of opponent counts as true whether or not
// mob_switch_target found anyone to turn to.
bool run_candidate(CHAR_DATA* ch, CHAR_DATA* victim, int candidate)
{
    char empty[1] = "";
    switch (candidate) {
    case MOB_SKILL_BASH: return do_bash(ch, empty);
    case MOB_SKILL_BERSERK: return do_berserk(ch, empty);
    case MOB_SKILL_DISARM: {
        const char* slot = disarm_word(ch, victim);
        // The word is copied into a local buffer for the command, cut to seven characters if
        // longer; a null slot becomes an empty argument.
        char word[8];
        std::snprintf(word, sizeof word, "%s", slot ? slot : "");
        return do_disarm(ch, word);
    }
    case MOB_SKILL_KICK: return do_kick(ch, empty);
    case MOB_SKILL_DIRT_KICK: return do_dirt(ch, empty);
    case MOB_SKILL_CRUSH: return do_crush(ch, empty);
    case MOB_SKILL_TRIP: return do_trip(ch, empty);
    case MOB_SKILL_SWITCH_TARGET: mob_switch_target(ch); return true;
    default: return false;
    }
}

} // namespace

void multi_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn)
{
    // The attacker must be at least resting; a sleeping or stunned one returns here before a fight
    // can be opened in its name.
    if (!ch || !victim || ch->position < POS_RESTING)
        return;
    // The first blow opens the fight. A successful fade_dodge stops everything before that, so
    // neither side becomes engaged. A character that already fights someone else skips this step,
    // and fight_over then ends its round against this victim after the first blow.
    if (!ch->fighting) {
        if (fade_dodge(ch, victim, 1000 + own_attack_type(ch), 0))
            return;
        begin_fighting(ch, victim);
        undead_report_attacked(ch, victim, sn);
    }
    if (ch->is_npc())
        mob_hit(ch, victim, sn);
    else
        player_hit(ch, victim, sn);

    // Cleared after the blows, because player_hit reads the flag to keep the vorpal attempt out of
    // an opening round.
    ch->comm &= ~COMM_FIRSTHIT;
    if (!is_dead_or_invalid(victim)) {
        victim->comm &= ~COMM_FIRSTHIT;
        if (victim->position == POS_SLEEPING) {
            // The sleep affect is lifted before the victim is made to stand, so that it does not
            // rise with the affect still on it.
            victim->remove_affect_type(gsn_sleep);
            char empty[1] = "";
            do_stand(victim, empty);
        }
    }
}

// True tells that the round against this victim must stop. False also covers rounds cut short
// while the fight continues: a fighter in a grip or shell, a charge, a backstab.
bool player_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn)
{
    if (ch->comm & (COMM_CRUSHAGGR | COMM_CRUSHVICT | COMM_SHELL))
        return false;
    OBJ_DATA* main = worn_object(ch, WEAR_WIELD);
    OBJ_DATA* second = worn_object(ch, WEAR_SECONDARY);
    const bool haste = affected(ch, AFF_HASTE);
    // Haste is tested first, so it decides the chance when slowness is present as well.
    const int tail_chance = haste ? 100 : affected(ch, AFF_SLOW) ? 40 : 70;

    // A bow in the main hand replaces all blows of the hands; the tail is the one attack left in
    // the round.
    if (is_bow(main))
        return player_tail_blow(ch, victim, sn, tail_chance);

    int dual = is_knight(ch) && !(ch->comm & COMM_MIRROR) ? get_skill(ch, gsn_dual_weapon) : 0;
    // This skill serves as a permission here: above 0 it lets an empty hand strike, but no chance
    // is computed from it.
    const int danshu = is_ninja(ch) ? get_skill(ch, gsn_dan_shu) : 0;
    // An empty main hand beside a held second weapon strikes only when both
    // hands are trained together.
    const bool skip_main = !main && second && dual == 0 && danshu == 0;
    const int sw = get_skill(ch, gsn_second_weapon);

    // A plain round of a ninja, past the opening one, may begin with a vorpal strike in place of
    // the ordinary blows.
    if (sn == -1 && is_ninja(ch) && !(ch->comm & COMM_FIRSTHIT)) {
        int slot = WEAR_WIELD;
        bool hand_ready = true;
        // One random bit picks the hand. The second hand must also pass a roll against its skill,
        // and the skill learns from failure as well as success. After a failure the round goes on
        // with ordinary blows.
        if (random_bits(1)) {
            slot = WEAR_SECONDARY;
            hand_ready = random_percent() <= sw;
            learn_by_use(ch, gsn_second_weapon, hand_ready, 8);
        }
        // vorpal_strike is last in the condition because it acts: it runs once the weapon, the
        // flag and the game's restrictions have all agreed. When it succeeds, the rest of the
        // round is dropped.
        OBJ_DATA* weapon = worn_object(ch, slot);
        if (hand_ready && is_weapon_object(weapon) && (weapon->value[4] & WEAPON_VORPAL) && (ch->comm & COMM_VORPAL) &&
            game_char_unrestricted(ch) && vorpal_strike(ch, victim, sn, gsn_vorpal_blade, slot, 0))
            return fight_over(ch, victim);
    }

    if (!skip_main) {
        single_hit(ch, victim, sn, WEAR_WIELD, 0);
        if (fight_over(ch, victim))
            return true;
    }
    // A charge is a single main-hand blow, so it leaves before haste can add another.
    if (sn == gsn_charge)
        return false;
    if (haste && !skip_main) {
        single_hit(ch, victim, sn, WEAR_WIELD, 0);
        if (fight_over(ch, victim))
            return true;
    }
    // A backstab leaves after the haste blow, so it strikes twice at most and gets no off-hand,
    // extra or tail attacks.
    if (sn == gsn_backstab)
        return false;
    // With the main hand skipped, no blow has yet checked the opponent, so this is the first test
    // that victim is the one ch fights.
    if (ch->fighting != victim)
        return true;

    ExtraChances extra = extra_chances(ch);
    if (affected(ch, AFF_AGRIMONY)) {
        // The fraction is cut off: a third-attack chance of 25 becomes 17.
        extra.third = int(extra.third * 0.7);
        if (ch->in_room && ch->in_room->sector == SECT_FOREST)
            extra.second = int(extra.second * 0.7);
    }

    bool offhand = true;
    // Without a second weapon, the first matching case below decides whether the other hand is
    // barred from striking. Setting dual to 0 also cancels the off-hand blows that go with the
    // extra attacks further down.
    if (!second) {
        // shield_hit carries out the blow itself; when it succeeds, it takes the place of the off
        // hand for the whole round.
        if (is_knight(ch) && shield_hit(ch, victim)) {
            if (is_dead_or_invalid(victim))
                return true;
            offhand = false;
            dual = 0;
        } else if (dual == 0 && danshu == 0 && is_weapon_object(main)) {
            // An armed main hand without training in paired fighting gives the empty hand no blow.
            offhand = false;
        } else if ((dual > 0 || danshu > 0) && is_weapon_object(main) &&
                   ((main->value[4] & WEAPON_TWO_HANDS) || is_bow(main))) {
            offhand = false;
            dual = 0;
        } else if (sw > 0 && (worn_object(ch, WEAR_HOLD) || worn_object(ch, WEAR_SHIELD))) {
            offhand = false;
            dual = 0;
        }
    }
    if (offhand) {
        if (dual > 0 && extra.fencing > 0) {
            // Takes back half of what fencing added in extra_chances without slowness. With
            // fencing 40, chances of 60 and 25 drop to 50 and 20. Under slowness the third falls
            // from 0 to -5, which the loop below treats as no attack.
            extra.second -= extra.fencing / 4;
            extra.third -= extra.fencing / 8;
        }
        if (sw > 0) {
            if (offhand_blow(ch, victim, sn, WEAR_SECONDARY, gsn_second_weapon, sw))
                return true;
            if (haste && offhand_blow(ch, victim, sn, WEAR_SECONDARY, gsn_second_weapon, sw))
                return true;
        }
        if (fight_over(ch, victim))
            return true;
    }

    const struct {
        // Percent chance after all reductions; zero or less skips the attack without a roll.
        int chance;
        int skill;
        // Passed to learn_by_use for the attack's own skill and for fencing.
        int multiplier;
    } extra_attacks[] = {
        {extra.second, gsn_second_attack, 5},
        {extra.third, gsn_third_attack, 6},
    };
    for (const auto& attack : extra_attacks) {
        if (attack.chance <= 0 || random_percent() >= attack.chance)
            continue;
        bool over = false;
        // An extra attack may give two blows, one from each hand; the second is tried if the first
        // left the fight standing.
        if (!skip_main) {
            single_hit(ch, victim, sn, WEAR_WIELD, 0);
            over = fight_over(ch, victim);
        }
        if (!over && dual > 0)
            over = offhand_blow(ch, victim, sn, WEAR_SECONDARY, gsn_dual_weapon, dual);
        // Learning comes before the check for the end of the fight, so an extra attack that
        // finishes the victim still teaches.
        learn_by_use(ch, attack.skill, true, attack.multiplier);
        if (extra.fencing > 0)
            learn_by_use(ch, gsn_fencing, true, attack.multiplier);
        if (over || fight_over(ch, victim))
            return true;
    }

    if (player_tail_blow(ch, victim, sn, tail_chance))
        return true;
    return area_attack_extra(ch, victim, sn);
}

// The second hand needs a roll below chance and learns from both outcomes; any other slot strikes
// without a roll or learning. A missed roll still returns whether the fight is over, not whether a
// blow fell.
bool offhand_blow(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int slot, int skill, int chance)
{
    if (slot == WEAR_SECONDARY) {
        if (random_percent() < chance) {
            single_hit(ch, victim, sn, slot, 0);
            learn_by_use(ch, skill, true, 8);
        } else {
            learn_by_use(ch, skill, false, 8);
        }
    } else {
        single_hit(ch, victim, sn, slot, 0);
    }
    return fight_over(ch, victim);
}

bool mob_blow(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int slot)
{
    // Read before the blow, since the blow itself may change who holds whom.
    const bool on_ground = is_on_ground(ch);
    // A held mobile loses the blow on a roll of 50 or less. The round is not ended by that: the
    // caller may try the next blow.
    if (on_ground && random_percent() < 51)
        return fight_over(ch, victim);
    const bool landed = single_hit(ch, victim, sn, slot, 0);
    if (fight_over(ch, victim))
        return true;
    if (landed && on_ground && (ch->form_flags & FORM_ANIMAL) && random_percent() > 95) {
        act(victim, nullptr, ch, TO_ALL, POS_RESTING,
            "$c-Ti вскрикивае$yшь|т| от особо болезненной атаки $C-t2 и отпускае$yшь|т| $S.");
        // Released without a message, because the line above has already told the room, and
        // without a wait for the victim.
        release_hold(victim, false, false);
    }
    return fight_over(ch, victim);
}

bool mob_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn)
{
    const bool holds = (ch->comm & COMM_CRUSHAGGR) != 0;
    const bool held = is_on_ground(ch);
    // The range of attack_type is tested before it is used as an index into attack_table.
    const bool bare_natural = !worn_object(ch, WEAR_WIELD) && ch->attack_type >= 0 &&
                              ch->attack_type < ATTACK_TYPE_COUNT && attack_table[ch->attack_type].natural;
    // A mobile that holds someone gives no blows, and a held one strikes only unarmed with a
    // natural attack. Both still reach the offensive skill at the end.
    if (!holds && (!held || bare_natural)) {
        if (mob_blow(ch, victim, sn, WEAR_WIELD) || sn == gsn_charge)
            return fight_over(ch, victim);
        // The second blow is part of the condition: under haste a backstab gets two blows and ends
        // here, without haste it ends at the next check after one.
        if (affected(ch, AFF_HASTE) && (mob_blow(ch, victim, sn, WEAR_WIELD) || sn == gsn_backstab))
            return fight_over(ch, victim);
        if (sn == gsn_backstab)
            return fight_over(ch, victim);

        const int tail_chance = affected(ch, AFF_HASTE) ? 90 : affected(ch, AFF_SLOW) ? 30 : 60;
        if (random_percent() < tail_chance && has_tail_weapon(ch) && mob_blow(ch, victim, sn, WEAR_TAIL))
            return true;

        if ((ch->comm & COMM_MULTIATTACK) && ch->in_room) {
            CHAR_DATA* cursor;
            // The guard registers the cursor with the room's iterators, and the cursor moves on
            // before the blow, since a blow may take characters out of the room's list.
            IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, ch->in_room->people);
            while (CHAR_DATA* rch = cursor) {
                cursor = rch->next_in_room;
                if (rch != ch && rch != victim && rch->fighting == ch && !is_dead_or_invalid(rch)) {
                    // The count is raised for this one blow and put back when the scope ends.
                    ScopedValue<int> counting(area_attack_count, area_attack_count + 1);
                    single_hit(ch, rch, -1, WEAR_WIELD, 0);
                }
                // Checked after each character, struck or not: the death of either side or a
                // parting from the main victim ends the whole round.
                if (is_dead_or_invalid(ch) || is_dead_or_invalid(victim) || victim->in_room != ch->in_room)
                    return true;
            }
        }

        const ExtraChances extra = extra_chances(ch);
        // Each chance gives one more main-hand blow at most; unlike in player_hit, there is no off
        // hand and nothing is learned.
        for (int chance : {extra.second, extra.third})
            if (chance > 0 && random_percent() < chance && mob_blow(ch, victim, sn, WEAR_WIELD))
                return true;
    }

    mob_offensive_skill(ch, victim);
    return fight_over(ch, victim);
}

// Returns a mask in which bit i stands for skill number i. Some tests roll dice, so two calls for
// the same pair may differ: kick and dirt kick drop out on a roll above 50.
unsigned mob_skill_candidates(CHAR_DATA* ch, CHAR_DATA* victim)
{
    const int64_t off = ch->off_flags;
    unsigned found = 0;

    if ((off & OFF_BASH) && can_bash(ch, victim))
        found |= 1u << MOB_SKILL_BASH;
    if ((off & OFF_BERSERK) && !affected(ch, AFF_BERSERK))
        found |= 1u << MOB_SKILL_BERSERK;
    // Disarming is considered while ch is held down or the victim is blind, and needs a slot named
    // by disarm_word.
    if ((off & OFF_DISARM) && (is_on_ground(ch) || affected(victim, AFF_BLIND)) && disarm_word(ch, victim))
        found |= 1u << MOB_SKILL_DISARM;
    if ((off & OFF_KICK) && random_percent() <= 50)
        found |= 1u << MOB_SKILL_KICK;
    if ((off & OFF_DIRT_KICK) && random_percent() <= 50 && can_dirt_kick(ch, victim))
        found |= 1u << MOB_SKILL_DIRT_KICK;
    if ((off & OFF_CRUSH) && dwarfs_victim(ch, victim))
        found |= 1u << MOB_SKILL_CRUSH;
    if ((off & OFF_TRIP) && can_trip(ch, victim))
        found |= 1u << MOB_SKILL_TRIP;
    if ((off & OFF_SWITCH_TARGET) && can_switch_target(ch, victim))
        found |= 1u << MOB_SKILL_SWITCH_TARGET;
    return found;
}

// Returns the number of the skill tried, or -1 when none was. The number does not tell whether the
// skill succeeded, as the result of run_candidate is dropped.
int mob_offensive_skill(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (is_dead_or_invalid(ch) || is_dead_or_invalid(victim))
        return -1;
    if (ch->wait != 0 || affected(ch, AFF_CHARM) || ch->wimpy < 0)
        return -1;
    // With 100 maximum hit points, a wimpy mobile stops using skills below 20.
    if ((ch->act & ACT_WIMPY) && ch->hit < ch->max_hit / 5)
        return -1;
    if (ch->undead && (ch->undead->modes & UNDEAD_PASSIVE))
        return -1;
    // The prototype's suppression is a percent chance to do nothing: at 30, rolls up to and
    // including 30 end the attempt. Without a prototype it is 0.
    const int suppression = ch->prototype ? ch->prototype->specials.max_suppression(ch) : 0;
    if (random_percent() <= suppression)
        return -1;

    // The mask is packed into a list so that each skill found is equally likely. Bits 0 and 3 give
    // the list 0, 3 and a draw between positions 0 and 1.
    const unsigned found = mob_skill_candidates(ch, victim);
    int candidates[MOB_SKILL_COUNT];
    int count = 0;
    for (int i = 0; i < MOB_SKILL_COUNT; ++i)
        if (found & (1u << i))
            candidates[count++] = i;
    // The draw below needs at least one entry, as its upper bound is count - 1.
    if (count == 0)
        return -1;
    const int chosen = candidates[number_range(0, count - 1)];
    run_candidate(ch, victim, chosen);
    return chosen;
}

// Returns who takes the attack: the guard after a successful leap, else the victim unchanged, null
// included.
CHAR_DATA* guard_intercept(CHAR_DATA* victim, CHAR_DATA* attacker)
{
    if (!victim || !attacker || victim->is_npc() || !victim->pcdata)
        return victim;
    CHAR_DATA* guard = victim->pcdata->guarded_by;
    // A guard who is himself the attacker does not throw himself in front of
    // his own blow.
    if (!guard || guard == attacker || guard == victim || is_dead_or_invalid(guard) ||
        guard->in_room != victim->in_room || !can_see_char(guard, victim) || !can_see_char(guard, attacker))
        return victim;
    // Guarding belongs to no class column; like the guard command, read what
    // the guard has learned.
    const int skill = guard->pcdata ? guard->pcdata->learned[gsn_guarding] : 0;
    // A guard of higher level than the attacker is less likely to step in. With skill 80 and guard
    // level 50, an attacker of level 40 gives 80 - 15 = 65, and one of level 60 gives 95.
    const int chance = int(skill - (guard->level - attacker->level) * 1.5);
    if (random_percent() >= chance) {
        learn_by_use(guard, gsn_guarding, false, 3);
        return victim;
    }
    act(guard, nullptr, victim, TO_OTHERS, POS_RESTING, "$n выскакивает вперёд, защищая $C4!");
    act(guard, nullptr, victim, TO_VICT, POS_RESTING, "$n выскакивает перед тобой!");
    act(guard, nullptr, victim, TO_CHAR, POS_RESTING,
        "Ты увидел$a, что жизни $C2 грозит опасность - и делаешь рывок вперёд, отталкивая $S в сторону!");
    learn_by_use(guard, gsn_guarding, true, 3);
    return guard;
}

bool attack_char(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (!attacker || !victim)
        return false;
    // Everything below, the choice of backstab included, works on the guard once he has stepped
    // in.
    if (!victim->is_npc())
        victim = guard_intercept(victim, attacker);
    // Mobiles fighting among themselves by their own will leave nobody a
    // share of the experience.
    if (!ordering_master && attacker->is_npc() && !attacker->master && victim->is_npc()) {
        attacker->top_attacker_level = HIGHEST_ATTACKER_LEVEL;
        // A victim that has a master keeps its own value.
        if (!victim->master)
            victim->top_attacker_level = HIGHEST_ATTACKER_LEVEL;
    }
    if ((attacker->off_flags & OFF_BACKSTAB) && is_may_backstab(attacker, victim))
        multi_hit(attacker, victim, gsn_backstab);
    else
        multi_hit(attacker, victim, -1);
    // True means that both characters were given and the attack was handed to multi_hit, even if
    // it was dodged or refused there.
    return true;
}
