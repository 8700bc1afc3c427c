// Wrestling holds and stomps, the round of a grip, and the endurance that
// shortens a knight's daze.
#include "knight.h"

#include <algorithm>

#include "act.h"
#include "act_obj.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "druid.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "handlers.h"
#include "learning.h"
#include "mem.h"
#include "ninja.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "wear.h"

namespace {

constexpr int CRUSH_DAMAGE_KIND = 17;
// Written anew by crush_round in each round of the grip and set to zero by release_hold.
constexpr int HELD_DAZE = 12;
// The comparison is strict: a target with trust 101 can still be stomped, one with 102 cannot.
constexpr int TRUST_BEYOND_STOMPS = 101;

// The text goes through "%s", so a percent sign in it is not read as a format. Texts with codes
// such as $N or $C5 need a victim passed along.
void tell_self(CHAR_DATA* ch, CHAR_DATA* victim, const char* text)
{
    act(ch, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// One text for the actor and the onlookers, another for the victim.
void tell_pair(CHAR_DATA* ch, CHAR_DATA* victim, const char* seen, const char* felt)
{
    act(ch, nullptr, victim, TO_CHAR | TO_SELF | TO_OTHERS, POS_RESTING, "%s", seen);
    act(ch, nullptr, victim, TO_VICT, POS_RESTING, "%s", felt);
}

int strength(CHAR_DATA* ch)
{
    return current_stat(ch, STAT_STR);
}

int dexterity(CHAR_DATA* ch)
{
    return current_stat(ch, STAT_DEX);
}

// Other weapon classes stop a player in its own shape only when the weapon cannot be removed.
bool keeps_weapon_for_wrestling(int weapon_class)
{
    return weapon_class == WEAPON_CLASS_SPEAR || weapon_class == WEAPON_CLASS_WHIP ||
           weapon_class == WEAPON_CLASS_POLEARM || weapon_class == WEAPON_CLASS_STAFF;
}

// A grip needs both hands: shield, held item and second weapon come off.
// False (told) when one of them cannot.
bool free_hands(CHAR_DATA* ch)
{
    static const char* const refusal = "Руки должны быть свободны от щита, амулета (holding item) и второго оружия.";
    static const int slots[] = {WEAR_SHIELD, WEAR_HOLD, WEAR_SECONDARY};
    // All three slots are checked before anything comes off, so one item that cannot be removed
    // leaves the others worn.
    for (int slot : slots)
        if (OBJ_DATA* obj = worn_object(ch, slot); obj && !obj->may_remove()) {
            tell_self(ch, nullptr, refusal);
            return false;
        }
    // Each slot is looked up again, since taking off one item may change another. If an item stays
    // on here, those already removed stay off.
    for (int slot : slots) {
        OBJ_DATA* obj = worn_object(ch, slot);
        if (!obj)
            continue;
        obj->take_off(0);
        // A script may keep it on.
        if (worn_object(ch, slot) == obj) {
            tell_self(ch, nullptr, refusal);
            return false;
        }
    }
    return true;
}

// Tries to take hold of the target: first the obstacles, then the roll, then the hands, and only
// at the end the fight pointers and the two grip flags. A failure before that end leaves no grip
// behind.
void wrestle(CHAR_DATA* ch, CHAR_DATA* target)
{
    // Read before engage_victim, which may itself start the fight and make every attempt look like
    // one in a running fight.
    const bool already_fighting = ch->fighting == target || target->fighting == ch;
    if (engage_victim(ch, target, gsn_crush, 0, 0) != 0)
        return;
    if (ch->fighting && ch->fighting != target) {
        act(ch, nullptr, ch->fighting, TO_CHAR | TO_SELF, POS_RESTING, "$N мешает тебе вцепиться в другую жертву.");
        return;
    }
    // Two random bits are both zero one time in four, so someone already fighting the target foils
    // three attempts out of four.
    if (target->fighting && target->fighting != ch && random_bits(2) != 0) {
        act(ch, nullptr, target->fighting, TO_CHAR | TO_SELF, POS_RESTING, "$N мешает тебе.");
        wait_at_least(ch, 24);
        return;
    }
    const bool own_shape = ch->is_pc() && !ch->is_morphed();
    OBJ_DATA* weapon = worn_object(ch, WEAR_WIELD);
    if (own_shape && weapon && !keeps_weapon_for_wrestling(weapon_class_of(weapon)) && !weapon->may_remove()) {
        tell_self(ch, nullptr, "С этим оружием нельзя бороться.");
        return;
    }
    // OFF_CRUSH stands for full skill, but a charmed mob fumbles below whatever its skill.
    const int skill = (ch->off_flags & OFF_CRUSH) ? 100 : get_skill(ch, gsn_crush);
    if (skill == 0 || (ch->is_npc() && (ch->affected_by & AFF_CHARM))) {
        act(ch, nullptr, target, TO_ALL, POS_RESTING,
            "$c-Ti неумело пытае$yшься|тся| схватить $C-t4, но только теряе$yшь|т| время.");
        wait_at_least(ch, 24);
        return;
    }

    // Dexterity and size together count for at most 20 either way: three points of dexterity and
    // one size more make 35, cut to 20. With skill 80, two points more strength and equal speed
    // marks, the chance is 40 + 20 + 20 = 80.
    const int build = std::clamp(5 * dexterity(ch) + 20 * (ch->size - target->size) - 5 * dexterity(target), -20, 20);
    int chance = ((ch->affected_by & AFF_BLIND) ? skill / 4 : skill / 2) +
                 20 * (speed_mark(ch) - speed_mark(target)) + build + 10 * (strength(ch) - strength(target));
    if (target->mount && !ch->mount)
        chance -= 20;

    // In a running fight a hold is only tried now and then; the other rounds
    // are a plain push.
    if (!is_on_ground(ch) && already_fighting && random_percent() >= 34) {
        deal_damage(ch, target, 0, gsn_crush, CRUSH_DAMAGE_KIND, DAMAGE_MESSAGES, 0);
        wait_at_least(ch, 12);
        return;
    }

    // A target at POS_RESTING or below gets no roll and is seized at once.
    if (target->position > POS_RESTING) {
        // The cap leaves even the strongest wrestler a real chance to fail. A chance of 80 at
        // level 30 against level 35 gives odds of 75.
        const int odds = std::min(80, chance + ch->level - target->level);
        if (random_percent() >= odds) {
            wait_at_least(ch, 24);
            if (odds <= 20) {
                static const char* const places[] = {"в зубы", "в глаз", "в ухо", "по шее"};
                act(ch, nullptr, target, TO_ALL, POS_RESTING,
                    "$c-Ti пытае$yшься|тся| бороться с $C-tt, но получае$yшь|т| %s!", places[number_range(0, 3)]);
                // set_daze is called directly, not through inflict_daze, so a knight's endurance
                // does not shorten the price of its own failed attempt.
                set_daze(ch, 24);
            } else if (ch->size == target->size) {
                tell_pair(ch, target, "$c-Ti пытае$yшься|тся| повалить $C4, но $E вырывается.",
                          "$n пытается повалить тебя, но ты вырываешься.");
            } else if (ch->size < target->size) {
                tell_pair(ch, target, "$c-Ti пытае$yшься|тся| повалить $C4, но $E отшвыривает $c-tv, как котёнка.",
                          "$n пытается повалить тебя, но ты отшвыриваешь $s, как котёнка.");
                set_daze(ch, 24);
            } else {
                tell_pair(ch, target, "$c-Ti пытае$yшься|тся| повалить $C4, но $E ускользает.",
                          "$n пытается повалить тебя, но ты уворачиваешься.");
            }
            learn_by_use(ch, gsn_crush, false, 2);
            wait_at_least(ch, 12);
            return;
        }
    }

    // Done only after the roll is won, so a failed attempt does not strip the wrestler of shield,
    // held item or second weapon.
    if (own_shape && !free_hands(ch))
        return;
    wait_at_least(ch, 24);
    // Fetched again because taking items off can run scripts, after which the earlier pointer may
    // no longer be what is wielded.
    weapon = worn_object(ch, WEAR_WIELD);
    if (weapon && weapon_class_of(weapon) == WEAPON_CLASS_WHIP)
        act(ch, weapon, target, TO_ALL, POS_RESTING, "$c-Ti захлестнул$a $ot $C-tv и повалил$a!");
    else if (weapon)
        act(ch, weapon, target, TO_ALL, POS_RESTING, "$c-Ti обхватил$a $C-tv и сдавил$a горло $ot!");
    else
        act(ch, nullptr, target, TO_ALL, POS_RESTING, "$c-Ti ловко схватил$a $C-tv и повалил$a!");

    // The target may be holding someone, even ch when a held knight fights back. This must come
    // before its opponent is switched, because release_hold finds the held one through the
    // fighting pointer.
    release_hold(target, false, false);
    if (!ch->fighting)
        begin_fighting(ch, target);
    // The grip flags name nobody; crush_round and release_hold reach the held one through
    // ch->fighting. So both must end up fighting each other before the flags are set.
    if (!target->fighting)
        begin_fighting(target, ch);
    else if (target->fighting != ch)
        switch_opponent(target, ch);
    ch->comm |= COMM_CRUSHAGGR;
    target->comm |= COMM_CRUSHVICT;
    learn_by_use(ch, gsn_crush, true, 2);
    if (target->mount)
        keep_in_saddle(target, 0, 0, true);
    // A holder that came riding parts from its mount once the grip is made.
    if (ch->mount)
        unlink_rider(ch, true);
}

// Runs through the reasons why the foot cannot land, each ending the attempt with its own text,
// before the single roll that kills outright.
void stomp_attempt(CHAR_DATA* ch, CHAR_DATA* target)
{
    if (ch->is_npc() && (ch->affected_by & AFF_CHARM)) {
        if (ch->master)
            act(ch->master, nullptr, ch, TO_CHAR | TO_SELF, POS_RESTING,
                "Тво$Gё|й|я|| $N смущ$Gено|ён|ена|| - $E не хочет шокировать прелестн$gого|ого|ую|| "
                "хозя$gина|ина|йку|| видом раздавленных внутренностей.");
        return;
    }
    if (trust_level(target) > TRUST_BEYOND_STOMPS) {
        tell_self(ch, target, "Нечего задирать ногу на кого попало. Поищи столб.");
        return;
    }
    // A flying mount protects its rider as well as flight of the target's own would.
    if ((target->affected_by & AFF_FLYING) || (target->mount && (target->mount->affected_by & AFF_FLYING))) {
        act(ch, nullptr, target, TO_ALL, POS_RESTING,
            "$c-Ti бестолково маше$yшь|т| ногами: $C-ti - так$Gое|ой|ая|| маленьк$Gое|ий|ая||, да ещё и летае$Yшь|т|.");
        return;
    }
    if (ch->affected_by & AFF_FLYING) {
        act(ch, nullptr, target, TO_ALL, POS_RESTING,
            "$c-Ti безуспешно пытае$yшься|тся| раздавить $C-tv всем своим весом... левитирующей пушинки.");
        return;
    }
    if (reach_compare(ch, target) <= 1) {
        tell_self(ch, target, "$N слишком высоко, чтобы раздавить $S ногой.");
        return;
    }
    if (target->is_affected(gsn_protection_shield)) {
        act(ch, nullptr, target, TO_ALL, POS_RESTING,
            "$c-Ti пытае$yшься|тся| раздавить $C-tv, но волшебный щит блокирует удар.");
        return;
    }
    // A stomper of lower level keeps chance 0; otherwise it is at least 5. With equal speed marks,
    // dexterity 22 against 20 and level 40 against 35 it is 10 * 2 + 5 = 25.
    int chance = 0;
    if (ch->level >= target->level)
        chance = std::max(5, 10 * (2 * (speed_mark(ch) - speed_mark(target)) + dexterity(ch) - dexterity(target)) +
                                 ch->level - target->level);
    if (random_percent() > chance) {
        tell_pair(ch, target, "$c-Ti пытае$yшься|тся| раздавить $Cv, но $E ускользает.",
                  "$n пытается раздавить тебя, но ты ускользаешь.");
        return;
    }
    tell_pair(ch, target, "$c-Ti раздавил$a $Cv ногой! Осталось лишь мокрое место...",
              "{RПоследнее, что ты увидел$A в этой жизни - нога $cr{R, стремительно опускающаяся на тебя!!!{x");
    // The foot is final: no protection of the damage core stands between.
    CHAR_DATA* looter = nullptr;
    raw_kill(ch, target, &looter);
}

void stomp(CHAR_DATA* ch, CHAR_DATA* target)
{
    if (engage_victim(ch, target, gsn_crush, 0, 0) != 0)
        return;
    stomp_attempt(ch, target);
    // The wait is due whatever the outcome of the attempt, even when it was refused, but ch may
    // not have outlived the events around it.
    if (ch->valid)
        wait_at_least(ch, 12);
}

} // namespace

// Both flags are tested as one, so the difference between two characters' marks is -1, 0 or 1.
int speed_mark(CHAR_DATA* ch)
{
    return (ch->affected_by & (AFF_HASTE | AFF_SLOW)) ? 1 : 0;
}

// Ends the grip from the holder's side. False means ch held nobody, and do_crush relies on that to
// tell letting go from a new attack.
bool release_hold(CHAR_DATA* ch, bool tell, bool wait)
{
    if (!ch || !(ch->comm & COMM_CRUSHAGGR))
        return false;
    ch->comm &= ~COMM_CRUSHAGGR;
    // The held one is known only as the current opponent, so this must be called before
    // ch->fighting is cleared or changed. Without an opponent only the holder's own flag goes.
    CHAR_DATA* held = ch->fighting;
    if (held) {
        held->comm &= ~COMM_CRUSHVICT;
        held->daze = 0;
        if (tell)
            act(ch, nullptr, held, TO_ALL, POS_RESTING, "$c-Ti отпускае$yшь|т| $C-tv.");
    }
    // The holder waits 3 pulses longer than the one it let go, up to 36: a held wait of 10 gives
    // 13, one of 40 gives 36, and with nobody held it is 3.
    if (wait)
        wait_at_least(ch, std::min(36, (held ? held->wait : 0) + 3));
    return true;
}

bool hold_allows_target(CHAR_DATA* ch, CHAR_DATA* target)
{
    // Both sides of a grip are bound by this. Even ch itself is refused as a target while it is
    // fighting someone else.
    if (!(ch->comm & (COMM_CRUSHAGGR | COMM_CRUSHVICT)) || target == ch->fighting)
        return true;
    tell_self(ch, nullptr, "Пока борешься, это можно делать только с твоим непосредственным противником.");
    return false;
}

int daze_reduction(CHAR_DATA* ch, int pulses)
{
    // Without knighthood, when sitting or lower, or for a daze of one pulse or less, nothing is
    // rolled and nothing is learned.
    if (!ch || !is_knight(ch) || pulses <= 1 || ch->position <= POS_SITTING)
        return pulses;
    const int skill = get_skill(ch, gsn_endurance);
    if (skill > 0 && random_percent() <= skill) {
        learn_by_use(ch, gsn_endurance, true, 1);
        // Integer halving rounds down: 24 becomes 12, and 25 becomes 12 too.
        return pulses / 2;
    }
    learn_by_use(ch, gsn_endurance, false, 1);
    return pulses;
}

void inflict_daze(CHAR_DATA* ch, int pulses)
{
    set_daze(ch, daze_reduction(ch, pulses));
}

bool crush_round(CHAR_DATA* ch)
{
    CHAR_DATA* victim = ch->fighting;
    // The opponent is already gone, so there is nobody to squeeze, and dropping the holder's flag
    // ends the grip.
    if (!victim) {
        ch->comm &= ~COMM_CRUSHAGGR;
        return false;
    }
    // Assigned directly, so it neither adds up over the rounds nor is halved by a held knight's
    // endurance.
    victim->daze = HELD_DAZE;
    const int base = random_spread(ch->level - 10, 2.36);
    // A percentage on top of the base: two points more strength and one size more give 10 + 30 =
    // 40, so a base of 50 becomes 70.
    const int advantage = 5 * (strength(ch) - strength(victim)) + 30 * (ch->size - victim->size);
    // The lower bound matters against stronger or bigger victims: base 50 with an advantage of
    // -120 comes to -10 and is raised to 10.
    const int dam = std::clamp(base + base * advantage / 100, 10, 2000);
    fight_stats_add_attempt(ch, true, false);
    // Noted before the damage, because a holder that is out of the arena afterwards has finished
    // this fight even if both still live.
    const bool in_arena = ch->in_arena();
    deal_damage(ch, victim, dam, gsn_crush, CRUSH_DAMAGE_KIND, DAMAGE_MESSAGES, 0);
    if (is_dead_or_invalid(victim) || !ch->valid || ch->fighting != victim || (in_arena && !ch->in_arena()))
        return true;
    // Thorns answer only when the fight goes on, and they are given the computed damage, not the
    // hit points the victim lost.
    if (victim->affected_by & AFF_THORNS)
        thorns_strike_back(ch, victim, nullptr, true, dam);
    return false;
}

// Handles letting go, choosing the target and the refusals common to both attacks, then picks
// stomp or wrestle by size. The result is false on every path.
bool do_crush(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    // A held knight may go on and try to turn the grip around; anyone else who is held is refused
    // here.
    if ((ch->comm & COMM_CRUSHVICT) && !is_knight(ch)) {
        act(ch, nullptr, ch->fighting ? ch->fighting : ch, TO_ALL, POS_RESTING,
            "$c-Ti сдавленно пыхти$yшь|т|: 'Ну подушил$A и хватит, дай и мне попробовать!'");
        return false;
    }
    char none[] = "";
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument ? argument : none, word);

    CHAR_DATA* target = nullptr;
    if (!word[0]) {
        // The bare command lets go when ch holds someone, without an added wait. Otherwise it aims
        // at the current opponent, which may be null and is caught below.
        if (release_hold(ch, true, false))
            return false;
        target = ch->fighting;
    } else {
        if (ch->comm & COMM_CRUSHAGGR) {
            tell_self(ch, nullptr, "Если ты имеешь в виду прекратить борьбу, набери 'crush' без аргументов.");
            return false;
        }
        target = find_char_in_room(ch, word, 0, '4');
    }
    if (target == ch) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING,
            "$c-Ti хватае$yшь|т| себя за горло и строи$yшь|т| страшную рожу.");
        return false;
    }
    if (!target) {
        tell_self(ch, nullptr, "Бороться с кем?");
        return false;
    }
    if (target->mount) {
        tell_self(ch, target, "Ты не можешь повалить всадника.");
        return false;
    }
    // Together with the choice at the end this sorts by size. For a size of 3, a target of 5 is
    // refused, 4 to 2 are wrestled, and 1 is stomped.
    if (target->size >= ch->size + 2) {
        tell_self(ch, target, "Ты не сможешь бороться с $C5. $^$E слишком больш$Gое|ой|ая||.");
        return false;
    }
    if (ch->comm & COMM_SHELL) {
        tell_self(ch, target, "Панцирь мешает.");
        return false;
    }
    // Allows one holder per victim, since a single flag on the victim could not tell two grips
    // apart when one of them ends.
    if (target->comm & COMM_CRUSHVICT) {
        tell_self(ch, target, "$S уже душат!");
        return false;
    }
    if (is_water_or_air_sector(ch->in_room->sector)) {
        tell_self(ch, target, "Ты не можешь повалить никого на землю, пока сам$a не окажешься на земле.");
        return false;
    }
    if (ch->size >= target->size + 2)
        stomp(ch, target);
    else
        wrestle(ch, target);
    return false;
}
