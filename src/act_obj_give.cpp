// Giving objects and coins to a character in the room, and sending them to
// one anywhere in the world.
#include "act_obj.h"

#include <cstdint>
#include <optional>

#include "act.h"
#include "adventure.h"
#include "arguments.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "find.h"
#include "group.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "mem.h"
#include "mudstate.h"
#include "names.h"
#include "objects.h"
#include "script_events.h"
#include "shops.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

namespace {

// The infinitive completes the two prompts of this command, "Что %s?" in give_or_send and "Кому
// %s?" in find_receiver.
const char* verb_of(bool send)
{
    return send ? "послать" : "дать";
}

// The verb stem the giver and the receiver read.
const char* stem_of(bool send)
{
    // The callers add the ending themselves: "даё" becomes "даёшь" for the one who gives and
    // "даёт" for the one who reads about it.
    return send ? "посылае" : "даё";
}

// Values both coins in silver at 100 to the gold, so 3 gold and 25 silver make 325. The parameters
// are 64 bits wide so that the int amounts are widened before the multiplication and cannot
// overflow it.
int64_t coin_total(int64_t gold, int64_t silver)
{
    return gold * 100 + silver;
}

// A player who is awake and takes gifts only from people he knows: his
// group, his clan, or an immortal. A mobile gives on behalf of whoever
// ordered it.
bool accepts_gift(CHAR_DATA* giver, CHAR_DATA* receiver)
{
    // Any one of these lets the gift through without a look at the giver. The pcdata test has to
    // stand before the config test, which reads through that pointer.
    if (receiver->is_npc() || !receiver->pcdata || receiver->position <= POS_SLEEPING ||
        (receiver->pcdata->config & CONFIG_CAN_GIVE))
        return true;
    // Judging the one who gave the order keeps a player from getting round a refusal by having a
    // mobile hand the thing over.
    CHAR_DATA* sender = giver->is_npc() && ordering_master ? ordering_master : giver;
    if (trust_level(sender) >= LEVEL_IMMORTAL)
        return true;
    // A charmed sender is refused even inside the receiver's own group or clan; only the immortal
    // test above comes before this.
    return !(sender->affected_by & AFF_CHARM) && (in_same_group(sender, receiver) || in_same_clan(sender, receiver));
}

// The refusals of a send; true when the parcel may go.
bool may_send(CHAR_DATA* sender, CHAR_DATA* receiver)
{
    // Stricter than accepts_gift: a mobile is no valid address at all, and a player must have
    // CONFIG_CAN_SEND set, with no exception for group, clan or immortals.
    if (receiver->is_npc() || !receiver->pcdata || !(receiver->pcdata->config & CONFIG_CAN_SEND)) {
        act(sender, nullptr, receiver, TO_CHAR, POS_DEAD, "$N не принимает посылок.");
        return false;
    }
    if (receiver->in_labyrinth()) {
        act(sender, nullptr, receiver, TO_CHAR, POS_DEAD, "$N сейчас не может принимать посылки.");
        return false;
    }
    if (sender->in_labyrinth()) {
        write_to_char("Ты сейчас не можешь посылать посылки.\r\n", sender);
        return false;
    }
    // waiting_area may be null, and then neither area test applies. A sender without a room passes
    // as well.
    if (waiting_area && sender->in_room && sender->in_room->area == waiting_area) {
        write_to_char("Кто это? Где это?\r\n", sender);
        return false;
    }
    if (waiting_area && receiver->in_room && receiver->in_room->area == waiting_area) {
        write_to_char("Невозможно послать вещи за пределы реальности.\r\n", sender);
        return false;
    }
    return true;
}

// The receiver named by the rest of the line ("to" may come first); null
// after telling the giver why there is none.
CHAR_DATA* find_receiver(CHAR_DATA* ch, char* rest, bool send)
{
    char word[TargetSpec::NAME_SIZE];
    // For "to bob" the first split leaves "to" in word and the second replaces it with "bob". A
    // lone "to" leaves word empty and ends in the question below.
    rest = split_first_word(rest, word);
    if (keyword_matches(ch, word, "-to"))
        split_first_word(rest, word);
    if (!word[0]) {
        print_to_char(ch, "Кому %s?\r\n", verb_of(send));
        return nullptr;
    }
    // The world search is handed FIND_TELL and gets no message from this function; the room search
    // passes 0 and is answered for below.
    if (send)
        return find_char_in_world(ch, word, FIND_TELL, '3');
    CHAR_DATA* receiver = find_char_in_room(ch, word, 0, '3');
    if (!receiver)
        write_to_char("Тут таких нет.\r\n", ch);
    return receiver;
}

// Asked after each object, since scripts and quests run by give_obj can kill or move people. The
// receiver's room is not compared, because a parcel goes to someone who may be elsewhere.
bool walk_is_over(CHAR_DATA* giver, ROOM_INDEX_DATA* room, CHAR_DATA* receiver)
{
    return is_dead_or_invalid(giver) || giver->in_room != room || is_dead_or_invalid(receiver);
}

} // namespace

// Every refusal comes before the first change to a purse, so a false result from the checks here
// leaves the coins where they were. The receiver's script is asked last of all, after the plain
// checks have passed.
bool give_money(CHAR_DATA* giver, CHAR_DATA* receiver, int gold, int silver, bool send)
{
    if (!coin_amounts_valid(giver, gold, silver))
        return false;
    // Coins handed to a changer are an exchange and not a gift, so the undead and weight rules
    // below do not apply, and the result is whatever money_changer returns.
    if (!send && receiver->is_npc() && (receiver->act & ACT_CHANGER))
        return money_changer(giver, receiver, gold, silver);
    if (receiver->undead && pet_owner(receiver) != giver) {
        act(giver, nullptr, receiver, TO_CHAR, POS_DEAD, "$N не возьмёт у тебя деньги.");
        return false;
    }
    // The load is what the receiver carries, the coins he already has and the ones coming. It is
    // summed in 64 bits, and a load exactly at the limit is still accepted.
    const int64_t load =
        int64_t(receiver->carry_weight) + coin_weight(receiver->gold, receiver->silver) + coin_weight(gold, silver);
    if (carry_weight_limit(receiver) < load) {
        act(giver, nullptr, receiver, TO_CHAR, POS_DEAD, "$N не в силах унести столько денег.");
        return false;
    }
    // A true answer from the script ends the gift before any coin moves. The event gets the sum in
    // silver and is not raised for a parcel.
    if (!send && CharEvent4("BRIBE", receiver, giver, coin_total(gold, silver)))
        return false;
    // The BRIBE script may have ended either character, and everything below reads or writes both.
    if (is_dead_or_invalid(giver) || is_dead_or_invalid(receiver))
        return false;

    log_coin_transfer(giver, coin_total(gold, silver), receiver, send ? TRANSFER_SEND : TRANSFER_GIVE, false);
    giver->gold -= gold;
    giver->silver -= silver;
    receiver->gold += gold;
    receiver->silver += silver;

    char amount[GRAM_TEXT_SIZE];
    money_text(amount, '4', gold, silver);
    act(giver, nullptr, receiver, TO_CHAR | TO_VICT, POS_RESTING, "$c-Ti %s$yшь|т| $C-td %s.", stem_of(send), amount);
    // Bystanders learn that coins changed hands but not how many; the amount is in the line for
    // the two people concerned.
    act(giver, nullptr, receiver, TO_OTHERS, POS_RESTING,
        send ? "$n посылает $C3 немного монет." : "$n даёт $C3 немного монет.");
    if (giver->is_pc())
        giver->comm |= COMM_WILLSAVE;
    return true;
}

// True means the gift is settled, even when a quest has used the object up. After false the object
// may still be in hand, moved or destroyed, so give_or_send checks its state before putting it
// back on a stack.
bool give_obj(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver, bool send)
{
    // The arena drop rule is asked only when neither side is an immortal; one immortal on either
    // end is enough to skip it.
    if (trust_level(giver) < LEVEL_IMMORTAL && trust_level(receiver) < LEVEL_IMMORTAL &&
        !drop_check(obj, DROP_IN_ARENA_FIGHT))
        return false;
    // can_get_obj answers with the text of the refusal, or null when the receiver may have the
    // object. The text goes through "%s" so that it is not itself read as a format.
    if (const char* refusal = can_get_obj(receiver, obj, nullptr, false)) {
        act(giver, obj, receiver, TO_CHAR, POS_DEAD, "%s", refusal);
        return false;
    }
    // An object bound to its area can be sent only within it. The areas are compared only when
    // both characters have a room to read them from.
    if (send && (obj->extra_flags & ITEM_STAY_AREA) && giver->in_room && receiver->in_room &&
        giver->in_room->area != receiver->in_room->area)
        return false;

    // Whatever the object's script answers, only its survival counts.
    ObjEvent3("GIVE", obj, giver, receiver);
    if (!obj->valid || is_dead_or_invalid(giver) || is_dead_or_invalid(receiver))
        return false;

    // The log and the messages need a live object, and the quest calls further down may destroy
    // it.
    log_item_transfer(giver, obj, receiver, send ? TRANSFER_SEND : TRANSFER_GIVE, false, 1);
    act(giver, obj, receiver, TO_CHAR, POS_RESTING, "Ты %sшь $o-h4 $C3.", stem_of(send));
    // The roles are swapped here: the receiver is the acting character, so TO_CHAR reaches him.
    act(receiver, obj, giver, TO_CHAR, POS_RESTING, "$N %sт тебе $o-h4.", stem_of(send));
    act(giver, obj, receiver, TO_OTHERS, POS_RESTING, "$n %sт $o4 $C3.", send ? "шлё" : "даё");

    // When the gift was ordered, the quest code first hears of the master as the taker of the
    // object, before quest_on_give rules on the handover.
    if (ordering_master)
        quest_on_obj_taken(ordering_master, obj, giver);
    if (!quest_on_give(giver, obj, receiver))
        return false;
    // A quest may have taken the gift for itself.
    if (!obj->valid)
        return true;
    if (is_dead_or_invalid(receiver))
        return false;

    if (is_shopkeeper(receiver)) {
        obj->hand_to_shopkeeper(receiver);
    } else {
        // In a money object value[0] is silver and value[1] is gold, the reverse of the order in
        // which give_money takes its amounts.
        if (obj->item_type == ITEM_MONEY) {
            receiver->silver += obj->value[0];
            receiver->gold += obj->value[1];
            // The coins are counted above; without a cost the inventory
            // keeps the object as it is instead of counting them again.
            obj->cost = 0;
        }
        obj->give_to(receiver);
    }
    // The receiver's script runs once the object has been handed over, so it finds the gift in
    // place. Parcels do not raise it.
    if (!send)
        CharEvent3("GIVE", receiver, giver, obj);
    // The money object goes last because the GIVE script above still receives it. That script may
    // have destroyed it already, hence the test.
    if (obj->valid && obj->item_type == ITEM_MONEY)
        destroy_object(obj);
    return true;
}

// parse takes the "what" from the line and find_receiver the "whom" from the rest. Consent, parcel
// rules and the check against oneself come before coins and objects part ways, so they hold for
// both.
bool give_or_send(CHAR_DATA* ch, char* argument, bool send)
{
    if (!ch)
        return false;
    TargetSpec target;
    char* rest = target.parse(ch, argument, TARGET_COUNTS, '4');
    if (!target.usable) {
        print_to_char(ch, "Что %s?\r\n", verb_of(send));
        return false;
    }
    CHAR_DATA* receiver = find_receiver(ch, rest, send);
    if (!receiver)
        return false;
    if (!send && !accepts_gift(ch, receiver)) {
        act(ch, nullptr, receiver, TO_CHAR, POS_DEAD, "$N не желает принять твой подарок.");
        return false;
    }
    if (send && !may_send(ch, receiver))
        return false;
    if (receiver == ch) {
        write_to_char("Так не пойдёт.\r\n", ch);
        return false;
    }
    // Coins are counters and not objects in the inventory, so they are settled here and the walk
    // below never sees them.
    if (target.names_coins())
        return give_money(ch, receiver, target.gold, target.silver, send);
    if (is_shopkeeper(receiver) && !receiver->is_questor()) {
        write_to_char("Это - продавец. Чтобы продать что либо, используй команду sell.\r\n", ch);
        return false;
    }

    bool given = false;
    {
        RepeatCollapseScope collapse;
        // Remembered before the first gift, so that walk_is_over can notice a script moving the
        // giver.
        ROOM_INDEX_DATA* const room = ch->in_room;
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, ch->carrying);
        while (cursor && !target.finished) {
            OBJ_DATA* obj = cursor;
            // The cursor moves on first: once given, obj may be in another list or gone, and its
            // next_content no longer leads through this inventory.
            cursor = obj->next_content;
            if (obj->wear_loc != WEAR_NONE || !target.matches(nullptr, obj, nullptr))
                continue;
            // The part may be a separate object split from obj, which is why the refusal below
            // checks both before joining them again.
            OBJ_DATA* part = target.take_quantity(obj);
            if (give_obj(ch, part, receiver, send)) {
                given = true;
            } else {
                if (!part->valid)
                    break;
                // A refused part still in hand goes back to its stack.
                if (part->carried_by == ch && obj->valid)
                    target.undo_split(obj, part);
            }
            if (walk_is_over(ch, room, receiver))
                break;
        }
    }
    // matched tells "nothing fits the name" apart from "found but refused"; in the second case the
    // refusal has its own handling above.
    if (!target.matched && !is_dead_or_invalid(ch))
        write_to_char(target.all ? "У тебя ничего нет.\r\n" : "У тебя нет ничего похожего.\r\n", ch);
    return given;
}

bool do_give(CHAR_DATA* ch, char* argument)
{
    // Giving from cover shows the giver to those who receive and watch.
    std::optional<RaceHidingScope> sight;
    // The scope is built only for a hidden or masquerading giver. The optional lives outside the
    // if so that the scope lasts through give_or_send.
    if (ch->affected_by & (AFF_HIDE | AFF_MASQUERADE))
        sight.emplace();
    give_or_send(ch, argument, false);
    return false;
}
