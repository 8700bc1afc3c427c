// Knocking the weapon out of an opponent's hands.
#include "handlers.h"

#include <algorithm>

#include "act.h"
#include "act_obj.h"
#include "adventure.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_commands.h"
#include "fight_rules.h"
#include "keywords.h"
#include "learning.h"
#include "manuals.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "service_standins.h"
#include "dungeon.h"
#include "skills.h"
#include "stats.h"
#include "visibility.h"
#include "wear.h"

namespace {

// Knocks a weapon away from the current opponent. do_disarm checks the attacker's skill and hands,
// lets aimed_slot choose a slot, rolls the chance and leaves the removal itself to disarm_weapon,
// which can still fail when the weapon resists or its owner catches it. A weapon that falls in the
// room goes on to weapon_on_floor, where it may be picked up again. The command returns false on
// every path; its result is left in attack_outcome: 3 before a real check is reached, 2 for a
// refusal or a hopeless chance, 1 for a failed try, 0 for success.
constexpr int64_t RESISTS_DISARM = ITEM_NOREMOVE | ITEM_INVENTORY | ITEM_VIS_DEATH | ITEM_NODISARM;
constexpr int64_t STAYS_ON_BODY = ITEM_NOREMOVE | ITEM_INVENTORY | ITEM_VIS_DEATH;
// Unlike the two masks above, this one has ITEM_NODROP: such a weapon can still be disarmed, but
// it is taken off and does not fall to the floor.
constexpr int64_t NEVER_DROPPED = ITEM_NODROP | ITEM_INVENTORY | ITEM_VIS_DEATH;

OBJ_DATA* tail_weapon(CHAR_DATA* ch)
{
    // Something that is not a weapon may be worn on the tail, so an occupied slot alone is not
    // enough.
    OBJ_DATA* obj = worn_object(ch, WEAR_TAIL);
    return obj && is_weapon_object(obj) ? obj : nullptr;
}

// The slot the attacker aims at, or -1 after the refusal.
int aimed_slot(CHAR_DATA* ch, CHAR_DATA* victim, const char* word)
{
    if (!word[0]) {
        // One roll serves both tests, so a missing tail weapon leaves its share to the second
        // weapon. A roll of 10 takes the tail weapon if there is one, otherwise the second weapon;
        // a roll of 35 takes the second weapon; 50 and above takes the first.
        const int roll = random_percent();
        if (roll < 20 && tail_weapon(victim))
            return WEAR_TAIL;
        if (roll < 50 && worn_object(victim, WEAR_SECONDARY))
            return WEAR_SECONDARY;
        // Returned without a look at the slot, which may be empty; do_disarm then searches the
        // other slots.
        return WEAR_WIELD;
    }
    if (keyword_matches(ch, word, "first|первое")) {
        if (worn_object(victim, WEAR_WIELD))
            return WEAR_WIELD;
        write_to_char("У твоего противника нет первого оружия.\r\n", ch);
        return -1;
    }
    if (keyword_matches(ch, word, "second|второе")) {
        if (worn_object(victim, WEAR_SECONDARY))
            return WEAR_SECONDARY;
        write_to_char("У твоего противника нет второго оружия.\r\n", ch);
        return -1;
    }
    if (keyword_matches(ch, word, "tail|хвост")) {
        if (tail_weapon(victim))
            return WEAR_TAIL;
        write_to_char("У твоего противника нет хвостового оружия.\r\n", ch);
        return -1;
    }
    // An unknown word is no error: it aims at the first weapon.
    return WEAR_WIELD;
}

// The victim's hand is free and the weapon lies before it: a mobile takes it
// back at once, the victim's own undead servant may bring it, else whoever
// looks for such things may count it taken.
void weapon_on_floor(CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* obj, ROOM_INDEX_DATA* room)
{
    // Asked anew before each step, because the step before may have moved, taken or destroyed the
    // object.
    auto lies_there = [&] { return obj->valid && obj->in_room == room && !obj->carried_by; };
    if (!lies_there())
        return;
    // take_obj can succeed and still leave the object elsewhere or gone, so its state is tested
    // again before it is worn. A level 30 mobile that picks up a level 35 weapon keeps it
    // unwielded, as does one whose first weapon is still in hand.
    if (victim->is_npc() && victim->wait == 0 && can_see_obj(victim, obj) && take_obj(victim, obj, nullptr) &&
        obj->valid && obj->carried_by == victim && !worn_object(victim, WEAR_WIELD) && is_weapon_object(obj) &&
        obj->level <= victim->level)
        obj->wear_on_carrier(true);
    if (lies_there())
        return_knocked_weapon(victim, obj);
    if (lies_there())
        quest_on_obj_taken(ch, obj, victim);
}

} // namespace

bool resists_disarm(const OBJ_DATA* obj)
{
    if (obj->extra_flags & RESISTS_DISARM)
        return true;
    // The type is tested first, so that value[4] is read as weapon flags only on a weapon.
    return is_weapon_object(obj) && (obj->value[4] & WEAPON_VOICE);
}

// True only when the weapon has really left its slot; null arguments, an empty slot, a resisting
// weapon and a catch in mid-air all give false, and do_disarm counts those as a failed try.
bool disarm_weapon(CHAR_DATA* ch, CHAR_DATA* victim, int wear_loc)
{
    if (!ch || !victim)
        return false;
    OBJ_DATA* obj = worn_object(victim, wear_loc);
    if (!obj)
        return false;
    if (resists_disarm(obj)) {
        act(ch, nullptr, victim, TO_CHAR | TO_SELF | TO_SKILLSPAM, POS_RESTING, "$S оружие не хочет двигаться!");
        act(ch, nullptr, victim, TO_VICT | TO_SKILLSPAM, POS_RESTING,
            "$n пытается обезоружить тебя, но твоё оружие не хочет двигаться!");
        act(ch, nullptr, victim, TO_OTHERS | TO_SKILLSPAM, POS_RESTING,
            "$n пытается обезоружить $Cv, но ничего не выходит.");
        return false;
    }
    // The "p" of the word is Latin, as the texts have it.
    const char* which = wear_loc == WEAR_SECONDARY ? "втоpое " : "";
    // The random bit comes first, so in about half the cases the victim's knowledge is not even
    // consulted.
    if (random_bits(1) == 0 && use_ancient_knowledge(victim, gsn_disarm, false)) {
        act(ch, nullptr, victim, TO_VICT, POS_RESTING,
            "$n ВЫБИВАЕТ у тебя %sоружие, но благодаря уникальному знанию ты уверенно ловишь его на лету!", which);
        act(ch, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING,
            "Ты обезоруживаешь $Cv, но $E ловким движением подхватывает своё оружие на лету!");
        act(ch, nullptr, victim, TO_OTHERS, POS_RESTING,
            "$n обезоруживает $Cv, но $E ловким движением на лету подхватывает своё оружие!");
        return false;
    }
    act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$n ВЫБИВАЕТ у тебя %sоружие!", which);
    act(ch, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "Ты обезоруживаешь $Cv!");
    act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "$n обезоруживает $Cv!");

    // Remembered before the drop, so that weapon_on_floor can tell whether the weapon still lies
    // where it fell.
    ROOM_INDEX_DATA* room = victim->in_room;
    const bool in_template = dungeon_template_area && room && room->area == dungeon_template_area;
    if (!(obj->extra_flags & NEVER_DROPPED) && room && !in_template && !victim->in_arena()) {
        obj->drop(DROP_FORCED);
        weapon_on_floor(ch, victim, obj, room);
    } else {
        obj->take_off(DROP_FORCED);
    }

    // Looked up afresh, since a mobile may have rearmed itself in weapon_on_floor. Only an empty
    // first hand draws the second weapon over, and a second weapon that cannot be removed stays
    // where it is.
    if (!worn_object(victim, WEAR_WIELD)) {
        OBJ_DATA* second = worn_object(victim, WEAR_SECONDARY);
        if (second && !(second->extra_flags & STAYS_ON_BODY)) {
            second->set_wear_loc(WEAR_WIELD);
            write_to_char("Ты перекладываешь своё второе оружие в правую руку.\r\n", victim);
            act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n перекладывает своё второе оружие в правую руку.");
        }
    }
    return true;
}

bool do_disarm(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    attack_outcome = 3;
    const int skill = get_skill(ch, gsn_disarm);
    if (skill < 1) {
        write_to_char("Ты не знаешь, как обезоружить противника.\r\n", ch);
        return false;
    }
    OBJ_DATA* hand = worn_object(ch, WEAR_WIELD);
    if (!hand)
        hand = worn_object(ch, WEAR_SECONDARY);
    // Bare-handed skill matters only when both hands are empty of weapons; at zero the attempt is
    // refused.
    const int bare = hand ? 0 : get_skill(ch, gsn_hand_to_hand);
    if (!hand && bare == 0) {
        write_to_char("Прежде чем обезоруживать, надо вооружиться.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    CHAR_DATA* victim = ch->fighting;
    if (!victim) {
        write_to_char("Ты ни с кем не воюешь.\r\n", ch);
        attack_outcome = 2;
        return false;
    }

    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    int slot = aimed_slot(ch, victim, word);
    if (slot < 0) {
        attack_outcome = 2;
        return false;
    }
    // The aimed slot may be empty, so the search goes on through first, second and tail weapon.
    // Against an opponent armed only on the tail, a roll of 70 aims at the first weapon and ends
    // at the tail.
    if (!worn_object(victim, slot))
        slot = WEAR_WIELD;
    if (!worn_object(victim, slot))
        slot = WEAR_SECONDARY;
    if (!worn_object(victim, slot) && tail_weapon(victim))
        slot = WEAR_TAIL;
    OBJ_DATA* target = worn_object(victim, slot);
    if (!target || (target->extra_flags & ITEM_VIS_DEATH)) {
        write_to_char("Твой противник не вооружён.\r\n", ch);
        attack_outcome = 2;
        return false;
    }

    const int own = weapon_skill_percent(ch, weapon_skill_number(ch, hand));
    const int defence = weapon_skill_percent(victim, weapon_skill_number(victim, target));
    const int knowledge = weapon_skill_percent(ch, weapon_skill_number(ch, target));
    // With skill 80 and own weapon 90 the base is 72; bare hands at 90 give only 48. Knowledge 60
    // against defence 70 adds (30 - 70) / 2 = -20, dexterity 20 against strength 18 adds -16, and
    // two levels of advantage add 4, so the armed chance is 40.
    int chance = hand ? skill * own / 100 : skill * bare / 150;
    chance += (knowledge / 2 - defence) / 2 + current_stat(ch, STAT_DEX) - 2 * current_stat(victim, STAT_STR) +
              2 * (ch->level - victim->level);
    if (use_ancient_knowledge(ch, gsn_disarm, true))
        chance += 25;

    const int beats = skill_table[gsn_disarm].beats;
    if (random_percent() >= chance) {
        wait_at_least(ch, beats);
        act(ch, nullptr, victim, TO_CHAR | TO_SELF | TO_SKILLSPAM, POS_RESTING, "Тебе не удаётся обезоружить $C4.");
        act(ch, nullptr, victim, TO_ROOM | TO_SKILLSPAM, POS_RESTING,
            "$n пытается обезоружить $C-t4, но $m это не удаётся.");
        learn_by_use(ch, gsn_disarm, false, 1);
        // A chance of zero or less is reported like a refusal, though the lag and the learning
        // have already been applied.
        attack_outcome = chance <= 0 ? 2 : 1;
        return false;
    }
    wait_at_least(ch, beats);
    if (disarm_weapon(ch, victim, slot)) {
        release_hold(victim, true, false);
        attack_outcome = 0;
    } else {
        attack_outcome = 1;
    }
    // Winning the roll counts as a successful use for learning even if the weapon then resisted or
    // was caught.
    learn_by_use(ch, gsn_disarm, true, 1);
    return false;
}
