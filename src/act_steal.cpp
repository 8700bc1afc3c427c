// The steal command: taking coins or an object from another character's
// inventory, and what a thief who is caught brings upon himself.
#include "act_obj.h"

#include "act.h"
#include "adventure.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "find.h"
#include "handlers.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "names.h"
#include "objects.h"
#include "position.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "visibility.h"
#include "war.h"
#include "wear.h"
#include "wiznet.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Compared with value[0] of the weapon in the first hand; do_steal turns away a thief who holds
// such a weapon.
constexpr int STEAL_BOW_CLASS = 9;
// A victim whose trust is this or higher cannot be robbed by anyone.
constexpr int STEAL_UNTOUCHABLE_TRUST = 102;
constexpr int64_t STEAL_WAR_RULE = 0x20;
constexpr int64_t STEAL_ROOM_ARENA = 0x100000;
// The immunity word's bit that always catches a thief; no flag name has it.
constexpr int64_t STEAL_PROTECTED = 0x4000000;
constexpr int64_t STEAL_WIZ_FLAGS = 0x100;
// Divides the thief's level roll when a player's coins are taken, so a roll equal to it means the
// whole purse.
constexpr int STEAL_LEVEL_CAP = 110;

// The thief's chance against the victim for the target.
int steal_chance(CHAR_DATA* thief, CHAR_DATA* victim, OBJ_DATA* target)
{
    const int skill = get_skill(thief, gsn_steal);
    int chance;
    // Against a sleeping or worse-off victim the skill counts in full, and dexterity, haste,
    // slowness and the shopkeeper penalty are left out.
    if (victim->position <= POS_SLEEPING) {
        chance = skill;
    } else {
        // Each point of dexterity between the two is worth 10. With skill 80, dexterity 20 against
        // 18 and a hasted thief the bonus is 40: a victim who sees him gives 80 / 4 + 40 = 60, one
        // who does not gives 80 / 2 + 40 = 80.
        int bonus = (thief->perm_stat[STAT_DEX] - victim->perm_stat[STAT_DEX]) * 10;
        if (thief->affected_by & AFF_HASTE)
            bonus += 20;
        if (thief->affected_by & AFF_SLOW)
            bonus -= 40;
        if (victim->affected_by & AFF_HASTE)
            bonus -= 10;
        // This usually outweighs everything else: the 60 of the example above would become -40,
        // then 0, and end as 5 through the clamp at the end.
        if (is_shopkeeper(victim) || victim->is_questor())
            bonus -= 100;
        if (victim->affected_by & AFF_SLOW)
            bonus += 30;
        chance = (can_see_char(victim, thief) ? skill / 4 : skill / 2) + bonus;
        chance = std::max(chance, 0);
    }
    // A container halves the chance, 60 to 30. The target is null when coins are the goal.
    if (target && target->item_type == ITEM_CONTAINER)
        chance /= 2;
    // No theft is certain and none is hopeless as far as this number goes; the protecting immunity
    // bit is tested separately in do_steal.
    return std::clamp(chance, 5, 95);
}

// Gets the victim on his feet if possible and has him yell one of four lines. Standing up and
// yelling run other commands, so the victim's validity is checked again after each.
void shout_at_thief(CHAR_DATA* thief, CHAR_DATA* victim)
{
    char name[GRAM_TEXT_SIZE];
    thief->seen_name_for(name, victim, '1');
    // Twice the size of the name buffer, which leaves room for the phrase around the longest name.
    char shout[2 * GRAM_TEXT_SIZE];
    switch (number_range(0, 3)) {
    case 0:
        snprintf(shout, sizeof shout, "%s{M - паршивый вор!", name);
        break;
    case 1:
        snprintf(shout, sizeof shout, "%s{M не украл%s бы и леденец у младенца!", name,
                 thief->sex == SEX_FEMALE ? "а" : "");
        break;
    case 2:
        snprintf(shout, sizeof shout, "%s{M пытается обокрасть меня!", name);
        break;
    default:
        snprintf(shout, sizeof shout, "Убери свои грязные руки от меня, %s{M!", name);
        break;
    }

    // Only one remedy is tried: the sleep spell goes first, then blackjack for a stunned victim,
    // and anyone else below fighting position simply stands up.
    if (victim->is_affected(gsn_sleep))
        victim->remove_spell(victim, gsn_sleep);
    else if (victim->position == POS_STUNNED)
        victim->remove_spell(victim, gsn_blackjack);
    else if (victim->position < POS_FIGHTING) {
        char nothing[] = "";
        do_stand(victim, nothing);
    }
    // A victim who could not be woken says nothing, but caught still goes on with the other
    // consequences.
    if (!victim->valid || victim->position <= POS_SLEEPING)
        return;
    // The cry is heard even from one who hears no channels.
    const int64_t comm = victim->comm;
    victim->comm &= ~(COMM_QUIET | COMM_DEAF);
    // do_yell takes a writable buffer, so it gets a copy of the line.
    std::string line = shout;
    do_yell(victim, line.data());
    // Only the two channel bits return to their earlier state; whatever else changed in comm
    // during the yell is kept.
    if (victim->valid)
        victim->comm = (victim->comm & ~(COMM_QUIET | COMM_DEAF)) | (comm & (COMM_QUIET | COMM_DEAF));
}

// What follows depends on who robs whom. A mobile victim attacks the thief, be he player or
// mobile; a player robbing a player gets the attack registered and reported on wiznet; a mobile
// robbing a player faces only the shout.
void caught(CHAR_DATA* thief, CHAR_DATA* victim, OBJ_DATA* target)
{
    write_to_char("Увы.\r\n", thief);
    // Done before the messages and the shout, so that they are made for a thief no longer under
    // cover.
    strip_concealment(thief);
    act(thief, nullptr, victim, TO_VICT, POS_RESTING, "$n пытается {Rобокрасть{w тебя!");
    act(thief, nullptr, victim, TO_OTHERS, POS_RESTING, "$n пытается обокрасть $C4.");
    shout_at_thief(thief, victim);
    // The shout may have ended either character, and the rest uses both.
    if (!thief->valid || !victim->valid)
        return;
    if (thief->is_pc()) {
        if (victim->is_npc()) {
            learn_by_use(thief, gsn_steal, false, 2);
            // The target is null for coins and may have vanished during the shout.
            if (target && target->valid)
                target->extra_flags |= ITEM_BLOOD_SMELL;
            attack_char(victim, thief);
        } else {
            register_attack(thief, victim);
            char name[GRAM_TEXT_SIZE];
            snprintf(name, sizeof name, "%s", victim->name);
            wiznet_printf(thief, nullptr, STEAL_WIZ_FLAGS, 0, 0, "$N пытается обокрасть %s.", name);
        }
    } else if (victim->is_npc()) {
        attack_char(victim, thief);
    }
}

// Works out the haul in 64 bits, limits it to what the victim has and the thief can hold, and only
// then logs it and moves the coins.
void steal_coins(CHAR_DATA* thief, CHAR_DATA* victim)
{
    const int64_t level = thief->level;
    int64_t gold;
    int64_t silver;
    if (victim->is_npc()) {
        // A mobile loses up to 8 gold and 30 silver per level of the thief, but no more than it
        // has. A level 10 thief who rolls 5 takes at most 50 gold.
        gold = std::min<int64_t>(victim->gold, number_range(1, 8) * level);
        silver = std::min<int64_t>(victim->silver, number_range(1, 30) * level);
    } else {
        // A player loses a share of the purse, the roll over STEAL_LEVEL_CAP: a roll of 55 against
        // 220 gold takes 55 * 220 / 110 = 110. The division comes last because the fraction alone
        // would round down to zero.
        gold = number_range(1, thief->level) * int64_t(victim->gold) / STEAL_LEVEL_CAP;
        silver = number_range(1, thief->level) * int64_t(victim->silver) / STEAL_LEVEL_CAP;
        // Above the level cap the share would pass what the victim carries.
        gold = std::min<int64_t>(gold, victim->gold);
        silver = std::min<int64_t>(silver, victim->silver);
    }
    // Purses below zero would otherwise make the theft pay the victim.
    gold = std::max<int64_t>(gold, 0);
    silver = std::max<int64_t>(silver, 0);
    if (gold == 0 && silver == 0) {
        write_to_char("Тебе не досталось ни одной монеты.\r\n", thief);
        return;
    }
    // The thief's purse holds no more than its counters do.
    gold = std::min<int64_t>(gold, INT_MAX - int64_t(std::max(thief->gold, 0)));
    silver = std::min<int64_t>(silver, INT_MAX - int64_t(std::max(thief->silver, 0)));
    log_coin_transfer(victim, gold * 100 + silver, thief, TRANSFER_STEAL, false);
    victim->gold -= int(gold);
    victim->silver -= int(silver);
    thief->gold += int(gold);
    thief->silver += int(silver);
    char amount[GRAM_TEXT_SIZE];
    money_text(amount, '4', int(gold), int(silver));
    print_to_char(thief, "Ура! Тебе удалось украсть %s.\r\n", amount);
    // Success teaches the skill only on mobiles; robbing players brings no practice here.
    if (victim->is_npc())
        learn_by_use(thief, gsn_steal, true, 2);
}

// The attack is registered before the object is judged, so an attempt that ends in "could not
// steal this" counts as one too. A copy may take the object's place halfway, and from there on obj
// means the copy.
void steal_object(CHAR_DATA* thief, CHAR_DATA* victim, OBJ_DATA* obj)
{
    register_attack(thief, victim);
    if (!thief->valid || !victim->valid || !obj->valid)
        return;
    // can_get_obj returns a refusal text; here it serves only as yes or no, and the thief reads
    // one common line for every reason.
    if (obj_not_stealable(obj) || can_get_obj(thief, obj, nullptr, true)) {
        print_to_char(thief, "Ты не смог%s украсть это.\r\n",
                      thief->sex == SEX_NEUTRAL ? "ло" : thief->sex == SEX_FEMALE ? "ла" : "");
        return;
    }
    // Kept in a local because the quest and hand-over calls below run before the wink that uses
    // it.
    CHAR_DATA* owner = ordering_master;
    log_item_transfer(victim, obj, thief, TRANSFER_STEAL, false, 1);
    // Stock marked ITEM_INVENTORY stays with the victim, and the thief receives a new object made
    // from the prototype at the same level. Without a prototype there is nothing to copy and he
    // gets nothing.
    if (obj->extra_flags & ITEM_INVENTORY) {
        OBJ_DATA* copy = obj->prototype ? create_object(obj->prototype, obj->level, false) : nullptr;
        if (!copy)
            return;
        act(thief, copy, nullptr, TO_CHAR, POS_DEAD, "Ты стащил$a од$fно|ин|ну|ни| из них!");
        obj = copy;
    } else {
        write_to_char("У тебя получилось!\r\n", thief);
    }
    // The quest code is told the source only when it is a mobile; for a player victim it gets
    // null.
    quest_on_obj_taken(thief, obj, victim->is_npc() ? victim : nullptr);
    if (!obj->valid || !thief->valid)
        return;
    obj->give_to(thief);
    // A mobile that stole on someone's order reports back to that person, provided he is still
    // there and is not the thief himself.
    if (owner && owner->valid && thief->is_npc() && owner != thief)
        act(owner, nullptr, thief, TO_CHAR, POS_RESTING, "$N незаметно подмигивает тебе.");
    if (victim->valid && victim->is_npc())
        learn_by_use(thief, gsn_steal, true, 2);
}

} // namespace

// One of the three flags is enough. take_off clears ITEM_VIS_DEATH, so a body part that has been
// taken off is no longer protected by that flag.
bool obj_not_stealable(OBJ_DATA* obj)
{
    return (obj->extra_flags & (ITEM_NODROP | ITEM_VIS_DEATH | ITEM_NOSTEAL)) != 0;
}

// Permissions come first, then the target, then the delay and the roll. An attempt turned down
// before the delay therefore costs the thief no time.
bool do_steal(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char what[TargetSpec::NAME_SIZE];
    char whom[TargetSpec::NAME_SIZE];
    char* rest = split_first_word(argument, what);
    split_first_word(rest, whom);
    if (!what[0] || !whom[0]) {
        write_to_char("Украсть что, у кого?\r\n", ch);
        return false;
    }
    if (get_skill(ch, gsn_steal) <= 0) {
        write_to_char("Украсть? А как это делать?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, whom, FIND_TELL, '2');
    if (!victim)
        return false;
    if (victim == ch) {
        write_to_char("Это бессмысленно.\r\n", ch);
        return false;
    }
    if (attack_forbidden(ch, victim, 0))
        return false;
    if (ch->in_room->room_flags & STEAL_ROOM_ARENA) {
        write_to_char("Воровство в этой комнате запрещено.\r\n", ch);
        return false;
    }
    if (war_forbids(ch, STEAL_WAR_RULE, 0)) {
        write_to_char("Правилами турнира запрещено воровать.\r\n", ch);
        return false;
    }
    if (victim->position == POS_FIGHTING) {
        write_to_char("Обкрадывание дерущихся не разрешается.\r\n", ch);
        return false;
    }
    // Only the first hand is looked at, and an empty one passes.
    OBJ_DATA* bow = worn_object(ch, WEAR_WIELD);
    if (bow && bow->item_type == ITEM_WEAPON && bow->value[0] == STEAL_BOW_CLASS) {
        write_to_char("Лук мешает тебе запускать руки в чужие карманы.\r\n", ch);
        return false;
    }
    // For coins obj stays null, which steal_chance and caught both read as "no object".
    const bool coins = keyword_matches(ch, word_after_dash(what), "-coin|-coins|-gold|-silver|-деньги|-золото");
    OBJ_DATA* obj = nullptr;
    if (!coins) {
        // The search runs over the victim's things as the thief sees them. Something worn gets the
        // same answer as something absent.
        obj = find_obj_carried(victim, what, ch, '4');
        if (!obj || obj->wear_loc != WEAR_NONE) {
            write_to_char("Ты не находишь это.\r\n", ch);
            return false;
        }
    }
    if (trust_level(victim) >= STEAL_UNTOUCHABLE_TRUST) {
        act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "Воруй у кого-нибудь своего размера.");
        return false;
    }
    // Set before the roll, so success and failure cost the same time.
    wait_at_least(ch, skill_table[gsn_steal].beats);

    const int chance = steal_chance(ch, victim, obj);
    // With a chance of 60 a roll of 60 succeeds and 61 fails. The protected bit catches the thief
    // whatever he rolled.
    if (random_percent() > chance || (victim->imm_flags & STEAL_PROTECTED)) {
        caught(ch, victim, obj);
        return false;
    }
    if (coins)
        steal_coins(ch, victim);
    else
        steal_object(ch, victim, obj);
    return false;
}
