// The ninjas' ranged attacks: shooting a bow, here or into the next room,
// and throwing daggers; what such an attack leaves behind in both rooms.
#include "ninja.h"

#include <algorithm>
#include <climits>

#include "act.h"
#include "act_obj.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "wear.h"

namespace {

// Bow shots and thrown weapons run through the same stages: check the gear and the target, let
// engage_victim open the attack, charge the lag, roll each missile, strike with single_hit or
// vorpal_strike, and finish in after_volley. The blows can kill either side or cost the attacker
// its weapon, so both commands test the characters and the held object again after each missile.
// Word of a shot from another room travels in globals: the target search leaves
// last_ranged_direction, note_attack_direction spends it and raises ranged_attack_made, and
// cover_after_ranged_attack takes that mark down again.
constexpr int QUICK_ACTION_PULSES = 12;
constexpr int MISSED_AIM_LAG = 12;
// Tied to the test in do_shoot that refuses a shooter with 4 movement or less: raise this cost
// alone and a shot could push movement below zero.
constexpr int SHOT_MOVEMENT = 5;
// Throwers at this skill and above pick their weapon up at once.
constexpr int RETRIEVING_SKILL = 95;

// The sharpened edge of a weapon, and for a bow the sharpened arrows.
bool is_sharpened(const OBJ_DATA* weapon)
{
    return (weapon->value[4] & WEAPON_VORPAL) != 0;
}

bool is_blind(const CHAR_DATA* ch)
{
    return (uint64_t(ch->affected_by) & AFF_BLIND) != 0;
}


// The damage kind of the weapon's blow, as the armour that meets it counts
// it.
int blow_kind(CHAR_DATA* ch, const OBJ_DATA* weapon)
{
    // A morphed attacker strikes with its own attack type even when a weapon is passed in.
    int attack = weapon && !ch->is_morphed() ? weapon->value[3] : ch->attack_type;
    // The type indexes attack_table, so a value outside the table falls back to entry 0 before the
    // lookup.
    if (attack < 0 || attack >= ATTACK_TYPE_COUNT)
        attack = 0;
    const int kind = attack_table[attack].damage_kind;
    return kind < 0 || kind > 23 ? DAM_BASH : kind;
}

// do_shoot and do_throw keep weapon pointers across calls that deal blows. This tells whether the
// object is still valid, still the attacker's and still in the same slot before it is used again.
bool holds_in(CHAR_DATA* ch, OBJ_DATA* obj, int wear_loc)
{
    return obj && obj->valid && obj->carried_by == ch && obj->wear_loc == wear_loc;
}

// The points an aimed arrow may seek: the vorpal point and the base of the
// aim.
struct AimPoint {
    const char* words;
    int point;
    int base;
};
// The base is scaled by both skills in do_shoot, so it stands whole only when vorpal shoot and bow
// are both at 100. The first entry whose words match wins.
constexpr AimPoint aim_points[] = {
    {"eye|глаз", 1, 35},
    {"rib|бок", 3, 45},
    {"arm|плечо", 5, 45},
    {"pain|боль", 6, 60},
};
constexpr int EYE_POINT = 1;

// The result points into the constant table, so it outlives the word it was matched against; null
// means the word names no point.
const AimPoint* find_aim_point(CHAR_DATA* ch, const char* word)
{
    for (const AimPoint& p : aim_points)
        if (keyword_matches(ch, word, p.words))
            return &p;
    return nullptr;
}

void regain_concealment(CHAR_DATA* ch, int sn, uint64_t bit)
{
    if (!(uint64_t(ch->affected_by) & bit))
        char_add_affect(ch, JOIN_STRONGER, sn, AFFECT_FROM_SKILL, ch->level, ch->level,
                        {{APPLY_AFFECT_BITS, int64_t(bit)}});
}

// What a volley of arrows or daggers leaves when it is over. The attacker
// and the victim are live, or the victim is gone (victim_live false).
void after_volley(CHAR_DATA* ch, CHAR_DATA* victim, bool victim_live, bool hit, bool stop_fighting)
{
    // The volley's own lag may be paid already: the next command need not
    // wait for the pulse.
    if (ch->desc && ch->wait <= 0)
        ch->desc->may_act = true;
    // Shots pass true here each time, while do_throw passes true only when the thrower was not yet
    // fighting before the throw.
    if (stop_fighting)
        cease_fighting(ch);
    if (!victim_live)
        return;
    // The struck sleeper has to be on its feet before stumbling_victim runs, because that call
    // ignores anyone at POS_SLEEPING or lower.
    if (hit && victim->position == POS_SLEEPING)
        victim->position = POS_STANDING;
    stumbling_victim(ch, victim);
}

} // namespace

// ---------------------------------------------------------------------------
// The passive parts

void quick_wait(CHAR_DATA* ch, int pulses)
{
    if (!ch)
        return;
    // second_counter works as credit against the lag. With 12 pulses to pay and a counter of 5,
    // the character waits 7 and the counter drops to -7.
    const int idle = ch->second_counter;
    // Enough credit pays for the whole action: no lag is added, and what is left over is lost. A
    // counter of 15 against 12 pulses goes to 0, not to 3.
    if (idle >= pulses) {
        ch->second_counter = 0;
        return;
    }
    // A counter at zero or below gives no discount, but it adds no penalty either: the wait is
    // then the plain number of pulses.
    wait_at_least(ch, idle <= 0 ? pulses : pulses - idle);
    // A short: a counter lowered again and again stops at its floor.
    ch->second_counter = int16_t(std::max(SHRT_MIN, idle - pulses));
}

void note_attack_direction(CHAR_DATA* victim, int skill)
{
    const int direction = last_ranged_direction;
    // The skill and the direction are range-checked before they index their tables. When this test
    // returns, the direction stays pending and no mark is raised.
    if (!victim || skill <= 0 || skill >= MAX_SKILL || !(skill_table[skill].flags & SKILL_DISTANT_DIRECTION) ||
        direction < 0 || direction >= DIRECTION_COUNT || victim->position <= POS_SLEEPING)
        return;
    // One random bit decides whether the victim notices, and a blind victim is told nothing. The
    // direction is spent and the mark raised below in either case.
    if (random_bits(1) == 0 && !is_blind(victim))
        print_to_char(victim, "Атака исходила %s.\r\n", direction_arrivals[direction]);
    // Told once for the whole attack.
    last_ranged_direction = -1;
    // Picked up by cover_after_ranged_attack, which does nothing without this mark.
    ranged_attack_made = true;
}

void cover_after_ranged_attack(ROOM_INDEX_DATA* room)
{
    if (!ranged_attack_made)
        return;
    // Lowered before the room is looked at, so one mark sends a room into cover at most once, and
    // a null room uses it up too.
    ranged_attack_made = false;
    if (!room)
        return;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        // Players, mobiles that rest or lie lower, fighters and those already hidden are passed
        // over. A glowing mobile loses its glow on this attack and can hide on a later one.
        if (!rch->is_npc() || rch->position <= POS_RESTING || rch->fighting ||
            (uint64_t(rch->affected_by) & AFF_HIDE))
            continue;
        // A glowing mobile cannot hide; it puts the glow out instead.
        if (uint64_t(rch->affected_by) & AFF_FAERIE_FIRE)
            char_remove_affect_types(rch, {gsn_faerie_fire, gsn_faerie_fog});
        else
            char_add_affect(rch, JOIN_STRONGER, gsn_hide, AFFECT_FROM_SKILL, 1, rch->level,
                            {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
    }
}

void stumbling_victim(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (!attacker || !victim || !victim->is_npc() || victim->position <= POS_SLEEPING || victim->fighting)
        return;
    // Set before the tests below, so a mobile that sees, or one in another room, turns furious as
    // well; the stumbling is for the blind one beside its attacker.
    victim->comm |= COMM_FURIOUS;
    if (!is_blind(victim) || victim->in_room != attacker->in_room)
        return;
    // In about seven cases of ten the blind mobile blunders about and no fight starts; otherwise
    // it runs into the attacker and attacks.
    if (random_percent() <= 70) {
        act(attacker, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING, "$N носится вокруг, спотыкаясь.");
        return;
    }
    act(attacker, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING, "$N наткнул$Gось|ся|ась|| на $c-tv!");
    begin_fighting(victim, attacker);
}

// ---------------------------------------------------------------------------
// Shooting

bool do_shoot(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    // Stays at 3 through the refusals below and is set to 0 once engage_victim returns 0. The
    // command itself returns false on every path, so its return value tells nothing about the
    // shot.
    attack_outcome = 3;
    const int bow_skill = get_skill(ch, gsn_bow);
    if (bow_skill <= 0) {
        write_to_char("Ты не умеешь стрелять из лука.\r\n", ch);
        return false;
    }
    OBJ_DATA* bow = worn_object(ch, WEAR_WIELD);
    if (!bow || bow->item_type != ITEM_WEAPON || bow->value[0] != WEAPON_CLASS_BOW) {
        write_to_char("Возьми в руки лук.\r\n", ch);
        return false;
    }
    // For a bow, value[1] is the count of arrows left; each arrow of the volley takes one off.
    if (bow->value[1] <= 0) {
        write_to_char("У тебя кончились стрелы.\r\n", ch);
        return false;
    }
    if (is_blind(ch)) {
        write_to_char("Глазки надо для начала полечить...\r\n", ch);
        return false;
    }
    // Leaves at least 5 movement, which is exactly what SHOT_MOVEMENT takes later.
    if (ch->move <= 4) {
        write_to_char("У тебя нет сил сделать это.\r\n", ch);
        return false;
    }

    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = argument;
    const AimPoint* aim = nullptr;
    int chance = bow_skill;
    int aim_value = 0;
    while (*rest == ' ')
        ++rest;
    if (*rest == '%') {
        rest = split_first_word(rest + 1, word);
        // "%eye" or "% eye".
        if (!word[0])
            rest = split_first_word(rest, word);
        if (!is_sharpened(bow)) {
            write_to_char("Стрелы слишком тупые.\r\n", ch);
            return false;
        }
        if (game_forbids_superclass_skills(ch)) {
            write_to_char("Во время GQ умения суперклассов заблокированы.\r\n", ch);
            return false;
        }
        if (!(aim = find_aim_point(ch, word))) {
            write_to_char("Неправильная точка прицеливания (pain, eye, arm, rib, боль, глаз, бок, плечо).\r\n", ch);
            return false;
        }
        const int vorpal = get_skill(ch, gsn_vorpal_shoot);
        if (vorpal < 1) {
            write_to_char("Ты не снайпер.\r\n", ch);
            return false;
        }
        // An aimed shot is limited by both skills: vorpal shoot 80 and bow 90 give 80 * 90 / 100 =
        // 72.
        chance = vorpal * bow_skill / 100;
        // The same skills at the eye, base 35, give 35 * 80 * 90 / 10000 = 25, rounded down. This
        // decides whether the aim is found at all, while chance belongs to the flight of the
        // arrow.
        aim_value = aim->base * vorpal * bow_skill / 10000;
    }

    // The direction of the find and the mark of a ranged attack live only as
    // long as this shot, whichever way it ends.
    ScopedValue<int> direction_kept(last_ranged_direction);
    ScopedValue<bool> ranged_mark_kept(ranged_attack_made);
    CHAR_DATA* victim = nullptr;
    bool ranged_word;
    {
        RaceHidingScope ranged_lookup;
        ranged_word = find_char_in_direction(ch, &victim, rest, TARGET_PHRASE);
    }
    if (ranged_word) {
        // A direction was named but the search found nobody there, so the words are not tried
        // again as a name in this room.
        if (!victim)
            return false;
    } else {
        // The buffer that held the aim word can be reused, since aim points into the table and not
        // at the word.
        split_first_word(rest, word);
        if (!(victim = find_char_in_room(ch, word, FIND_TELL, '4')))
            return false;
    }
    if (victim == ch) {
        write_to_char("Ах, ну до чего же остроумно!\r\n", ch);
        return false;
    }
    const bool afar = victim->in_room != ch->in_room;

    if (aim) {
        if (aim->point == EYE_POINT && !(victim->parts & PART_EYE)) {
            write_to_char("У твоей жертвы нет глаз.\r\n", ch);
            return false;
        }
        // With an aim value of 25, a shooter of level 50 and an idle victim of level 45, the sum
        // is 25 + 50 + 10 - 45 - 10 = 30, and a roll above 30 fails. A fighting victim makes it
        // 20. Failure costs lag but no arrow and no movement, as the victim is not engaged yet.
        if (aim_value + ch->level + (victim->fighting ? 0 : 10) - victim->level - 10 < random_percent()) {
            write_to_char("Тебе не удается прицелиться.\r\n", ch);
            wait_at_least(ch, MISSED_AIM_LAG);
            return false;
        }
    }

    // Remembered before the attack begins, so that a shooter who loses its cover during a shot
    // into another room can be given it back at the end.
    const uint64_t concealed = uint64_t(ch->affected_by) & (AFF_SNEAK | AFF_HIDE);
    const bool was_in_arena = ch->in_arena();
    // Kept now because the victim may be dead or elsewhere by the time its room takes cover.
    ROOM_INDEX_DATA* victim_room = victim->in_room;
    // These are the flags fade_dodge reads: it then prints no text and deals no empty blow,
    // because the loop below shows the faded arrow as an ordinary miss.
    constexpr int shot_flags = FADE_SILENT | FADE_NO_MISS;
    int engaged = engage_victim(ch, victim, gsn_bow, 0, shot_flags);
    // Results 1 and 3 end the shot before an arrow, movement or lag is spent. A result of 2 goes
    // on as a fade, and its arrow is lost.
    if (engaged == 1 || engaged == 3)
        return false;
    if (engaged == 0)
        attack_outcome = 0;
    bool faded = engaged == 2;

    // A victim in another room is left out, so this line does not give the shooter away to it.
    act(ch, nullptr, victim, TO_CHAR | TO_OTHERS | (afar ? 0 : TO_VICT), POS_RESTING, "$c-ti стреляе$yшь|т| в $C-tv!");
    ch->move -= SHOT_MOVEMENT;
    // The bowmaster roll is skipped for an aimed shot, which pays the full wait whatever credit
    // the shooter has.
    if (!aim && skill_roll(ch, gsn_bowmaster, 3))
        quick_wait(ch, QUICK_ACTION_PULSES);
    else
        wait_at_least(ch, QUICK_ACTION_PULSES);
    // Dexterity 25 leaves the chance as it is; with 20 a chance of 72 becomes 20 * 72 / 25 = 57.
    chance = current_stat(ch, STAT_DEX) * chance / 25;

    const int kind = blow_kind(ch, bow);
    bool hit = false;
    for (int arrow = 1; arrow <= 2; ++arrow) {
        if (arrow == 2) {
            // The second arrow needs an unaimed shot, the same bow still in hand and an arrow
            // left. The skill roll stands last, so it is made only when those hold.
            if (aim || !holds_in(ch, bow, WEAR_WIELD) || bow->value[1] <= 0 || !skill_roll(ch, gsn_double_arrow, 3))
                break;
            // The second arrow is an attack of its own: the victim may fade from it even if it did
            // not fade from the first, and the faded flag must be set afresh.
            engaged = engage_victim(ch, victim, gsn_bow, 0, shot_flags);
            if (engaged == 1 || engaged == 3 || is_dead_or_invalid(ch) || is_dead_or_invalid(victim))
                break;
            faded = engaged == 2;
            chance /= 2;
        }
        // Paid before the outcome is known, so a miss costs an arrow too.
        --bow->value[1];

        if (faded || chance < random_percent() / 20) {
            act(ch, nullptr, victim, afar ? TO_CHAR | TO_OTHERS : TO_ALL, POS_RESTING, "Стрела пролетела мимо.");
            if (afar) {
                write_to_char("Мимо просвистела стрела.\r\n", victim);
                act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "Около $cr пролетела стрела.");
                note_attack_direction(victim, gsn_bow);
            }
            // An arrow lost to a fade says nothing about the archer's skill, so it teaches
            // nothing.
            if (!faded)
                learn_by_use(ch, gsn_bow, false, 4);
        } else {
            hit = true;
            // The armour test is for a player's unaimed arrow; mobiles and aimed shots go straight
            // to the blow.
            if (ch->is_pc() && !aim && ch->attack_misses(victim, gsn_bow, kind)) {
                // Turned aside, the arrow still grazes.
                ScopedValue<int> forced(forced_outcome, 1);
                ScopedValue<double> halved(forced_factor, 0.5);
                single_hit(ch, victim, gsn_bow, WEAR_WIELD, DAMAGE_NO_ENGAGE);
            } else {
                if (afar)
                    act(ch, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING, "Стрела попала в цель.");
                bool struck = false;
                if (aim) {
                    // The chosen point reaches vorpal_strike through a global, which is put back
                    // as soon as this block ends.
                    ScopedValue<int> point(vorpal_aim_point, aim->point);
                    struck = vorpal_strike(ch, victim, gsn_bow, gsn_vorpal_shoot, WEAR_WIELD, DAMAGE_NO_ENGAGE);
                }
                // When the vorpal strike does not come off, the arrow still lands as a normal hit.
                // Engaging is switched off because engage_victim has already run for this arrow.
                if (!struck)
                    single_hit(ch, victim, gsn_bow, WEAR_WIELD, DAMAGE_NO_ENGAGE);
            }
            if (!is_dead_or_invalid(ch))
                learn_by_use(ch, gsn_bow, true, 4);
        }
        if (is_dead_or_invalid(ch))
            return false;
        // The volley also ends when the blow has moved the shooter into or out of an arena.
        if (is_dead_or_invalid(victim) || ch->in_arena() != was_in_arena)
            break;
    }

    if (afar) {
        if (concealed & AFF_SNEAK)
            regain_concealment(ch, gsn_sneak, AFF_SNEAK);
        if (concealed & AFF_HIDE)
            regain_concealment(ch, gsn_hide, AFF_HIDE);
        // Has to run before the function returns, because the scoped value above then puts the old
        // mark back.
        cover_after_ranged_attack(victim_room);
    }
    after_volley(ch, victim, !is_dead_or_invalid(victim), hit, true);
    return false;
}

// ---------------------------------------------------------------------------
// Throwing

namespace {

bool is_throwable(const OBJ_DATA* obj)
{
    return obj && obj->item_type == ITEM_WEAPON && (obj->value[4] & WEAPON_THROWING);
}

// The weapon must pass both tests, since a throw can take it out of the hand and leave it on the
// ground.
bool may_let_go(OBJ_DATA* obj)
{
    // Duels and battles keep thrown weapons (below), so they do not forbid it.
    return obj->may_drop(DROP_IN_ARENA_FIGHT, false) && obj->may_remove();
}

// One dagger thrown; whether it struck the victim.
bool throw_one(CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* weapon, int slot, int chance, bool& vorpal_used)
{
    act(ch, weapon, victim, TO_ALL, POS_RESTING, "$c-ti бросае$yшь|т| $ov в $C-tv!");
    // do_throw passes a chance of 0 for a second dagger whose double throw failed; it loses to any
    // roll above zero.
    if (chance < random_percent()) {
        act(ch, weapon, victim, TO_ALL, POS_RESTING, "$p пролетел$fо||а|и| мимо $C-tr.");
        learn_by_use(ch, gsn_throwing, false, 4);
        return false;
    }
    // Learned before the armour is tested, so a blade that reaches the victim and bounces off
    // still counts as a good throw.
    learn_by_use(ch, gsn_throwing, true, 4);
    if (ch->attack_misses(victim, gsn_throwing, blow_kind(ch, weapon))) {
        act(ch, weapon, victim, TO_CHAR | TO_OTHERS, POS_RESTING,
            "$p ударил$fо||а|и| в доспехи $Cr и отскочил$fо||а|и|.");
        act(ch, weapon, victim, TO_VICT, POS_RESTING, "$p ударил$fо||а|и| в твои доспехи и отскочил$fо||а|и|.");
        return false;
    }
    if (!vorpal_used && is_sharpened(weapon) && (ch->comm & COMM_VORPAL) && number_range(1, 8) == 1 &&
        !game_forbids_superclass_skills(ch)) {
        // Spent before the strike is tried: a vorpal throw that fails also uses up the volley's
        // one attempt, and the dagger then lands as a normal hit.
        vorpal_used = true;
        if (vorpal_strike(ch, victim, gsn_throwing, gsn_vorpal_throw, slot, 0))
            return true;
    }
    single_hit(ch, victim, gsn_throwing, slot, 0);
    return true;
}

} // namespace

bool do_throw(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    const int skill = get_skill(ch, gsn_throwing);
    if (skill <= 0) {
        write_to_char("Ты не умеешь метать оружие.\r\n", ch);
        return false;
    }
    OBJ_DATA* first = worn_object(ch, WEAR_WIELD);
    if (!first) {
        write_to_char("Возьми в руки метательное оружие.\r\n", ch);
        return false;
    }
    if (!is_throwable(first)) {
        write_to_char("Можно бросать только метательное оружие.\r\n", ch);
        return false;
    }
    if (!may_let_go(first)) {
        write_to_char("Ты не можешь избавиться от этой вещи.\r\n", ch);
        return false;
    }
    if (is_blind(ch)) {
        write_to_char("Глаза болят - никак не получается прицелиться.\r\n", ch);
        return false;
    }
    OBJ_DATA* second = worn_object(ch, WEAR_SECONDARY);
    // A second throw needs a dagger of the same prototype in the other hand that can be let go,
    // and some double throw skill. Lacking any of these, the command goes on with one weapon.
    if (!second || second->prototype != first->prototype || !is_throwable(second) ||
        second->value[0] != WEAPON_CLASS_DAGGER || !may_let_go(second) || get_skill(ch, gsn_double_throw) < 1)
        second = nullptr;

    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    CHAR_DATA* victim = nullptr;
    if (word[0]) {
        if (!(victim = find_char_in_room(ch, word, FIND_TELL, '4')))
            return false;
    } else if (!(victim = ch->fighting)) {
        write_to_char("В кого бросать?\r\n", ch);
        return false;
    }
    if (victim == ch) {
        write_to_char("К твоему глубокому огорчению так делать - нельзя.\r\n", ch);
        return false;
    }
    // Read before engage_victim, so a fight begun by this throw is not taken for one that was
    // already going on.
    const bool was_fighting = ch->fighting != nullptr;
    const bool was_in_arena = ch->in_arena();
    // Here a fade ends the command too, unlike in do_shoot: nothing leaves the hand and no wait is
    // charged by this function.
    if (engage_victim(ch, victim, gsn_throwing, 0, 0) != 0)
        return false;
    attack_outcome = 0;

    const bool quick = skill_roll(ch, gsn_throwmaster, 3);
    if (quick)
        quick_wait(ch, QUICK_ACTION_PULSES);
    else
        wait_at_least(ch, QUICK_ACTION_PULSES);
    // Skill 90 with dexterity 20 gives 20 * 90 / 25 = 72; at dexterity 25 the chance equals the
    // skill.
    const int chance = current_stat(ch, STAT_DEX) * skill / 25;
    const int retrieval_cost = quick ? 3 : 6;

    bool hit = false;
    bool vorpal_used = false;
    for (int throw_number = 1; throw_number <= (second ? 2 : 1); ++throw_number) {
        const int slot = throw_number == 1 ? WEAR_WIELD : WEAR_SECONDARY;
        OBJ_DATA* weapon = throw_number == 1 ? first : second;
        if (!holds_in(ch, weapon, slot))
            break;
        int this_chance = chance;
        if (throw_number == 2) {
            // A failed roll does not hold the second dagger back. It is thrown with no chance to
            // hit, and can be lost like the first.
            if (get_skill(ch, gsn_double_throw) >= random_percent())
                learn_by_use(ch, gsn_double_throw, true, 3);
            else
                this_chance = 0;
        }
        hit |= throw_one(ch, victim, weapon, slot, this_chance, vorpal_used);
        if (is_dead_or_invalid(ch))
            return false;

        // The weapon stays worn while it flies, because the strike finds it by its slot. Only now
        // is it settled whether it stays with the thrower.
        if (holds_in(ch, weapon, slot)) {
            const bool retrieves = (get_skill(ch, gsn_throwing) >= RETRIEVING_SKILL || ch->is_npc()) &&
                                   ch->move >= retrieval_cost;
            if (!retrieves) {
                if (ch->in_arena())
                    ch->move -= retrieval_cost;
                else
                    weapon->drop(DROP_FORCED | DROP_SILENT);
            }
        }
        if (is_dead_or_invalid(ch))
            return false;
        // A victim that has left the room ends the volley, since a dagger, unlike an arrow, is
        // thrown within one room.
        if (is_dead_or_invalid(victim) || victim->in_room != ch->in_room || ch->in_arena() != was_in_arena)
            break;
    }
    // A fight that was on before the throw goes on; one that the throw began is broken off.
    after_volley(ch, victim, !is_dead_or_invalid(victim), hit, !was_fighting);
    return false;
}
