// Wearing, wielding and holding objects, and taking them off: the one core
// every command, resetting mobile and scavenger goes through.
#include "act_wear.h"

#include <algorithm>

#include "act.h"
#include "act_obj.h"
#include "arguments.h"
#include "blacksmith.h"
#include "channels.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "find.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "mem.h"
#include "objects.h"
#include "script_events.h"
#include "runes.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "visibility.h"
#include "wear.h"

// Indexed by the WEAR_ location, so the rows must stay in the order of those constants. A missing
// row would leave a null at the end, and a misplaced one would announce the wrong place.
// wear_object hands the row to object_message along with the object.
const char* const wear_messages[MAX_WEAR] = {
    "$c-Ti зажигае$yшь|т| и закрепляе$yшь|т| $o4.", // light
    "$c-Ti надевае$yшь|т| $o4 на палец левой руки.", // lfinger
    "$c-Ti надевае$yшь|т| $o4 на палец правой руки.", // rfinger
    "$c-Ti надевае$yшь|т| $o4 на шею.", // neck1
    "$c-Ti надевае$yшь|т| $o4 на шею.", // neck2
    "$c-Ti надевае$yшь|т| $o4 на туловище.", // body
    "$c-Ti надевае$yшь|т| $o4 на голову.", // head
    "$c-Ti надевае$yшь|т| $o4 на бёдра.", // legs
    "$c-Ti надевае$yшь|т| $o4 на ноги.", // feet
    "$c-Ti надевае$yшь|т| $o4 на руки.", // hands
    "$c-Ti надевае$yшь|т| $o4 на плечи.", // arms
    "$c-Ti используе$yшь|т| $o4 в качестве щита.", // shield
    "$c-Ti накидывае$yшь|т| $o4 на себя.", // about
    "$c-Ti подпоясывае$yшься|тся| $o5.", // waist
    "$c-Ti надевае$yшь|т| $o4 на левое запястье.", // lwrist
    "$c-Ti надевае$yшь|т| $o4 на правое запястье.", // rwrist
    "$c-Ti вооружае$yшься|тся| $o5.", // wielded
    "$c-Ti зажимае$yшь|т| $o4 в руке.", // hold
    "$c-Ti отпускае$yшь|т| $o4 летать рядом.", // floating
    "$c-Ti берё$yшь|т| $o4 в другую руку.", // secondary
    "$c-Ti надевае$yшь|т| $o4 на хвост.", // tail
};

namespace {

// Both are values of item_type and serve as case labels in use_event_on_wear, so they have to
// differ from the other types listed there.
constexpr int ITEM_PROTECT = 27;
constexpr int ITEM_TATTOO = 35;

// Accepts null, which lets hands_refusal ask about an empty hand without a test of its own.
bool is_bow(const OBJ_DATA* obj)
{
    return obj && obj->item_type == ITEM_WEAPON && obj->value[0] == WEAPON_CLASS_BOW;
}

// Decides where the strength limit in wear_object applies. A shield is not counted, so its weight
// is not measured there.
bool in_hand(int location)
{
    return location == WEAR_WIELD || location == WEAR_HOLD || location == WEAR_SECONDARY;
}

// Null is allowed because wear_location_for passes the carrier, and an object may have none.
bool has_second_weapon(CHAR_DATA* ch)
{
    return ch && get_skill(ch, gsn_second_weapon) > 0;
}

// Hard hand lets one hand do the work of two, except where games even out
// the players.
bool has_hard_hand(CHAR_DATA* ch)
{
    return get_skill(ch, gsn_hard_hand) > 0 && !in_global_or_dungeon_game(ch);
}

// Whether the object casts blindness or sleep on whoever wears it.
bool blinds_wearer(const OBJ_DATA* obj)
{
    for (unsigned i = 0; i < obj->affected.size(); ++i) {
        const AFFECT& af = obj->affected[i];
        // With APPLY_SPELL the modifier holds the number of a spell, so it is compared with skill
        // numbers and not read as an amount.
        if (af.apply == APPLY_SPELL && (af.modifier == gsn_blindness || af.modifier == gsn_sleep))
            return true;
    }
    return false;
}

// Items whose USE event also rules on wearing them.
bool use_event_on_wear(int item_type)
{
    // Types missing here are ruled on by the WEAR event alone, without the use_allowed call in
    // wear_object.
    switch (item_type) {
    case ITEM_LIGHT:
    case ITEM_WEAPON:
    case ITEM_TREASURE:
    case ITEM_ARMOR:
    case ITEM_CLOTHING:
    case ITEM_TRASH:
    case ITEM_PROTECT:
    case ITEM_GEM:
    case ITEM_JEWELRY:
    case ITEM_TATTOO:
    case ITEM_TAIL_WEAPON:
        return true;
    default:
        return false;
    }
}

// The first location when it is free, else the second when free; with both
// taken, the second only when what is on the first will not come off and
// what is on the second will.
int free_of_pair(CHAR_DATA* ch, int first, int second)
{
    OBJ_DATA* on_first = worn_object(ch, first);
    if (!on_first)
        return first;
    OBJ_DATA* on_second = worn_object(ch, second);
    if (!on_second)
        return second;
    // With a ring that will not come off on the left finger and a removable one on the right, the
    // right finger is chosen. If both are stuck the answer is the first, and make_room then fails
    // on it.
    return !on_first->may_remove() && on_second->may_remove() ? second : first;
}

// The refusal of the hand rules for wearing obj at the location, or null.
// The hint about the first hand is told on the way and does not refuse.
const char* hands_refusal(CHAR_DATA* ch, OBJ_DATA* obj, int location, bool silent)
{
    // All four hand places are read up front because each case depends on what the others hold;
    // any of them may be null.
    OBJ_DATA* wielded = worn_object(ch, WEAR_WIELD);
    OBJ_DATA* secondary = worn_object(ch, WEAR_SECONDARY);
    OBJ_DATA* shield = worn_object(ch, WEAR_SHIELD);
    OBJ_DATA* held = worn_object(ch, WEAR_HOLD);
    const bool hard_hand = has_hard_hand(ch);
    // A big enough fighter with hard hand carries a two-hander beside a
    // second weapon.
    const bool strong_hands = hard_hand && ch->size >= 3;
    switch (location) {
    case WEAR_SHIELD:
        // A second weapon blocks the shield in every case, a two-hander only for someone without
        // hard hand.
        if ((is_two_handed(wielded) && !hard_hand) || secondary)
            return "Эта рука занята оружием!\r\n";
        break;
    case WEAR_WIELD:
        // A bow needs both the held object and the second weapon gone, and the two tests name the
        // thing that is in the way.
        if (is_bow(obj) && held)
            return "Тебе надо свободить руку, чтобы использовать лук.\r\n";
        if (is_bow(obj) && secondary)
            return "Тебе надо снять второе оружие, чотбы использовать лук.\r\n";
        // Hard hand alone permits a shield beside a two-hander, but a second weapon also needs
        // size 3. A fighter of size 2 with hard hand passes with the shield and is refused with
        // the second weapon.
        if (is_two_handed(obj) && ((shield && !hard_hand) || (secondary && !strong_hands)))
            return "У тебя должны быть свободны обе руки.\r\n";
        break;
    case WEAR_HOLD:
        if (secondary)
            return "Сначала тебе нужно снять второе оружие.\r\n";
        if (is_bow(wielded))
            return "Сначала тебе нужно снять лук.\r\n";
        break;
    case WEAR_SECONDARY:
        // do_second comes straight to this place without asking about the skill, so this is where
        // an untrained character is stopped.
        if (!has_second_weapon(ch))
            return "Ты понятия не имеешь, как вооружиться вторым оружием.\r\n";
        if (shield || held)
            return "Тебе надо снять щит и освободить руку, чтобы использовать второе оружие.\r\n";
        // Only advice: with the first hand empty the weapon may still go to the second, unless one
        // of the later tests refuses it.
        if (!wielded && !silent)
            write_to_char("Может, лучше взять это оружие в первую руку?\r\n", ch);
        if (is_bow(obj))
            return "Нельзя взять лук во вторую руку.\r\n";
        if (is_bow(wielded))
            return "Обе твои руки заняты луком.\r\n";
        if (is_two_handed(wielded) && !strong_hands)
            return "Обе твои руки заняты оружием!\r\n";
        if (is_two_handed(obj) && !strong_hands)
            return "Ты не можешь взять двуручное оружие во вторую руку.\r\n";
        break;
    default:
        break;
    }
    return nullptr;
}

// The tests run from the top down, so each line covers the range up to the one above it: 70 falls
// in 51 to 70 and 71 already in the next. Zero reaches the last line; the caller filters out -1.
const char* weapon_remark(int percent)
{
    if (percent >= 100)
        return "$o1 чувству$fется|ется|ется|ются| как часть тебя!";
    if (percent >= 86)
        return "Ты чувствуешь себя уверенно с $o5.";
    if (percent >= 71)
        return "Ты знаешь, как обращаться с $o5.";
    if (percent >= 51)
        return "Ты имеешь некоторое представление о $o6.";
    if (percent >= 26)
        return "$o1 чувству$fется|ется|ется|ются| очень неловко в твоих руках.";
    if (percent >= 1)
        return "Ты вертишь и чуть ли не роняешь $o4.";
    return "Ты совсем не умеешь пользоваться $o5.";
}

// Asked after every script call in the wearing code, since a script may destroy the object, hand
// it on or end the character.
bool still_carried(OBJ_DATA* obj, CHAR_DATA* ch)
{
    return obj->valid && ch->valid && obj->carried_by == ch;
}

// Declared ahead because make_room and wear_object call each other.
void wear_object(OBJ_DATA* obj, int location, bool silent, bool may_restart);

// The object worn at the location comes off to make room; false when the
// location did not come free for obj.
bool make_room(OBJ_DATA* obj, CHAR_DATA* ch, OBJ_DATA* worn, int location, bool silent, bool may_restart)
{
    // take_off returns nothing, and its REMOVE event may run a script, so the outcome is read from
    // the state of both objects afterwards.
    worn->take_off(DROP_ANNOUNCE_VANISHING);
    // If the old object is still worn in the same place, it refused to come off and the new one
    // cannot go there.
    if (!ch->valid || (worn->valid && worn->carried_by == ch && worn->wear_loc == location))
        return false;
    if (!obj->valid) {
        // A script took the new object away while the old one came off: the
        // old one goes back on rather than leave the place bare. Only once,
        // so that two such scripts cannot swap objects for ever.
        if (may_restart && still_carried(worn, ch) && worn->wear_loc == WEAR_NONE)
            wear_object(worn, location, silent, false);
        return false;
    }
    // The scripts may also have handed the new object on, put it on somewhere else or filled the
    // freed place, and each of these ends the attempt.
    return obj->carried_by == ch && obj->wear_loc == WEAR_NONE && !worn_object(ch, location);
}

// Runs in a fixed order: refusals that change nothing, then the old object comes off, then the
// events of the new one, then the messages, and equip_char last. A new refusal belongs before
// make_room if it can be decided there, or the character may end up with the place bare. Nothing
// is returned; callers look at wear_loc to learn the result.
void wear_object(OBJ_DATA* obj, int location, bool silent, bool may_restart)
{
    CHAR_DATA* ch = obj->carried_by;
    if (!ch || obj->wear_loc != WEAR_NONE)
        return;
    // Both helpers fall silent in silent mode, so the tests below can refuse without repeating
    // that check.
    auto tell = [&](const char* text) {
        if (!silent)
            write_to_char(text, ch);
    };
    auto tell_act = [&](const char* format) {
        if (!silent)
            act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "%s", format);
    };

    // Players and pets grow with their own level; other mobiles are as old
    // as their prototype.
    const bool own_level = ch->is_pc() || (ch->act & ACT_PET);
    // A level 20 player is refused an object of level 25. A mobile that is no pet, with a
    // prototype of level 30, may wear an object whose prototype is 25 even if this copy has level
    // 40, because prototypes are compared on both sides. Without a prototype the actual level is
    // used.
    const int level = own_level || !ch->prototype ? ch->level : ch->prototype->level;
    const int needed = own_level || !obj->prototype ? obj->level : obj->prototype->level;
    if (level < needed) {
        if (!silent) {
            print_to_char(ch, "{wЭтот объект ты сможешь использовать только с {G%d{w уровня.\r\n", obj->level);
            act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "Из-за нехватки опыта $n не может использовать $o4.");
        }
        return;
    }

    // Body parts are for mobiles dressing on their own, not on an order.
    const bool body_part = (obj->extra_flags & ITEM_VIS_DEATH) != 0;
    // Shop stock is refused to everyone. take_off clears ITEM_VIS_DEATH, so a body part that has
    // been taken off once is no longer held back by this test.
    if ((obj->extra_flags & (ITEM_INVENTORY | ITEM_FOR_SELL)) || (body_part && (ch->is_pc() || ordering_master))) {
        tell_act("Невозможно надеть $o4.");
        return;
    }

    if (!rune_wear_allowed(obj, silent))
        return;

    // A charmed character may not put on something that would blind it or send it to sleep. The
    // owner, or failing that the master, is looked up only to be named in the message.
    if ((ch->affected_by & AFF_CHARM) && blinds_wearer(obj)) {
        CHAR_DATA* owner = pet_owner(ch);
        if (!owner)
            owner = ch->master;
        if (!silent && owner)
            act(ch, nullptr, owner, TO_CHAR, POS_RESTING,
                "Но ведь тогда ты не сможешь смотреть на любим$Gого|ого|ую|ых| хозя$Gина|ина|йку|ев|!");
        return;
    }

    if (ch->has_facet(FACET_EXORCIST, true) && exorcist_refuses(obj)) {
        tell("Эти вещи экзорцисту не к лицу.\r\n");
        return;
    }
    if (ch->has_facet(FACET_INQUISITOR, true) && (obj->extra_flags & ITEM_ANTINEUTRAL)) {
        tell("Инквизиторы такое не носят.\r\n");
        return;
    }

    // wear_location_for answers -1 for things that fit nowhere, and wear_on_carrier passes that
    // on. The test must precede every use of location as an index or a place to look up.
    if (location < 0 || location >= MAX_WEAR) {
        tell("Ты не можешь надеть, взять в руки или вооружиться этим.\r\n");
        return;
    }

    if (in_hand(location) && !body_part) {
        // Clamped to 0..25 before it indexes strength_table. The limit is ten times the wield
        // entry and may be reached: with an entry of 12 a weight of 120 is accepted and 121
        // refused. Body parts are exempt.
        const int strength = std::clamp(current_stat(ch, STAT_STR), 0, 25);
        if (obj->load_weight() > 10 * strength_table[strength].wield) {
            tell_act("Тебе не хватает силы, чтобы удержать $ov.");
            return;
        }
    }

    if (!pk_object_usable(obj)) {
        tell("Ты не можешь пользоваться этим предметом.\r\n");
        return;
    }

    // Done silently, an occupied place ends the attempt at once.
    if (silent && worn_object(ch, location))
        return;
    // Whatever refuses the new object is decided before the old one comes
    // off, so that a refusal leaves the character dressed as it was.
    if ((location == WEAR_WIELD || location == WEAR_SECONDARY) && !is_weapon(obj)) {
        tell("Это не оружие.\r\n");
        return;
    }

    if (!ch->has_body_slot(obj, location)) {
        if (!silent) {
            act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$c1 пытается надеть $o4, но не получается - некуда!");
            write_to_char("Куда ты хочешь это надеть? На хвост?\r\n", ch);
        }
        return;
    }

    if (const char* refusal = hands_refusal(ch, obj, location, silent)) {
        tell(refusal);
        return;
    }

    // Stays -1 when there is no weapon skill to speak of, which later suppresses the remark about
    // handling the weapon.
    int percent = -1;
    if (is_weapon(obj) && (location == WEAR_WIELD || location == WEAR_SECONDARY)) {
        const int sn = weapon_skill_number(ch, obj);
        if (sn != gsn_hand_to_hand) {
            percent = std::clamp(weapon_skill_percent(ch, sn), 0, 100);
            // Mobiles leave alone weapons they know below 5 percent. A player may wield one even
            // at zero and only reads the remark.
            if (ch->is_npc() && percent < 5) {
                if (!silent)
                    act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti не умее$yшь|т| пользоваться $o5.");
                return;
            }
        }
    }

    if (!obj->check_restricted(ch, true))
        return;

    // Silent attempts have already left if the place was taken, so this exchange serves the spoken
    // ones. may_restart goes along so that the old object is put back at most once.
    if (OBJ_DATA* worn = worn_object(ch, location)) {
        if (!make_room(obj, ch, worn, location, silent, may_restart))
            return;
    }
    // Alignment and strength are asked here only for silent dressing; a spoken attempt goes on to
    // the events.
    if (silent && (!ch->alignment_allows(obj) || !ch->strong_enough_for(obj, location)))
        return;

    // A true answer from the script forbids wearing. Even a consenting script may have moved or
    // destroyed the object, so both halves are needed, and the USE check below follows the same
    // pattern.
    if (ObjEvent("WEAR", obj, ch) || !still_carried(obj, ch))
        return;
    if (use_event_on_wear(obj->item_type) && (!obj->use_allowed(ch) || !still_carried(obj, ch)))
        return;
    // The events may have dressed the character meanwhile.
    if (obj->wear_loc != WEAR_NONE || worn_object(ch, location))
        return;

    // object_message may return null, and then the object goes on without a line. In silent mode
    // only the wearer reads it; wear_everything tells the room in one sentence of its own.
    if (const char* message = object_message(obj, OBJ_MSG_WEAR, wear_messages[location]))
        act(ch, obj, nullptr, silent ? TO_CHAR : TO_ALL, POS_RESTING, "%s", message);

    if (percent >= 0 && !(ch->comm & COMM_NOADVISE))
        act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "%s", weapon_remark(percent));

    // Reached only with the object unworn and the place free, as tested after the last event; the
    // calls between are messages.
    equip_char(obj, location);
}

bool is_all_word(CHAR_DATA* ch, const char* word)
{
    return keyword_matches(ch, word_after_dash(word), "-all|-все|-всё");
}

// Tries every unworn, visible object once. With both fingers bare, the first ring goes left and
// marks that place, the second goes right because the left is now taken, and for a third
// wear_location_for names the left again, which is marked, so it is skipped.
void wear_everything(CHAR_DATA* ch)
{
    bool used[MAX_WEAR] = {};
    bool worn_any = false;
    ROOM_INDEX_DATA* room = ch->in_room;
    RepeatCollapseScope collapse;
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, ch->carrying);
    // Wearing runs scripts that can end the character or move him, and either stops the walk.
    while (cursor && ch->valid && ch->in_room == room) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        if (obj->wear_loc != WEAR_NONE || !can_see_obj(ch, obj))
            continue;
        const int location = obj->wear_location_for();
        if (location < 0 || used[location])
            continue;
        obj->wear_at(location, true);
        // wear_at gives no result, so success is read from the object itself. A place is marked
        // only when something really went on there, which leaves it open for the next candidate
        // after a refusal.
        if (obj->valid && obj->carried_by == ch && obj->wear_loc == location) {
            used[location] = true;
            worn_any = true;
        }
    }
    if (!ch->valid)
        return;
    if (worn_any)
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n надевает несколько вещей.");
    else
        write_to_char("Нет ни одной подходящей вещи.\r\n", ch);
}

// Walks the places from the last to the first; by the order of wear_messages the second weapon
// comes off before the first one.
void remove_everything(CHAR_DATA* ch)
{
    bool worn_any = false;
    bool removed_any = false;
    RepeatCollapseScope collapse;
    for (int location = MAX_WEAR - 1; location >= 0 && ch->valid; --location) {
        OBJ_DATA* obj = worn_object(ch, location);
        if (!obj)
            continue;
        worn_any = true;
        // The wearer reads a line for each object, while the room gets the single summary below.
        obj->take_off(DROP_ANNOUNCE_VANISHING | TAKE_OFF_WEARER_ONLY);
        // An object destroyed or moved elsewhere by its script counts as removed too, since it no
        // longer occupies the place.
        if (!obj->valid || obj->carried_by != ch || obj->wear_loc != location)
            removed_any = true;
    }
    if (!ch->valid)
        return;
    // When things were worn but none came off, nothing is added here, because take_off has already
    // handled each refusal.
    if (removed_any)
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n снимает все вещи.");
    else if (!worn_any)
        write_to_char("Ты ничего не используешь.\r\n", ch);
}

} // namespace

// Picks the place an object belongs to, or -1 when it fits none. It only proposes: whether the
// character may wear it there is decided in wear_object, and the place returned may be occupied.
int OBJ_DATA::wear_location_for()
{
    CHAR_DATA* ch = carried_by;
    // Tested before the wear flags, so a light goes to its own place whatever flags it carries.
    if (item_type == ITEM_LIGHT)
        return WEAR_LIGHT;
    struct Choice {
        int64_t flag;
        int first;
        int second; // -1: a single location
    };
    // The order of the rows is the priority, as the first flag found decides. An object with both
    // ITEM_WIELD and ITEM_HOLD is treated as a weapon, and one with ITEM_WEAR_FINGER and ITEM_HOLD
    // goes on a finger.
    static constexpr Choice choices[] = {
        {ITEM_WEAR_FINGER, WEAR_FINGER_L, WEAR_FINGER_R},
        {ITEM_WEAR_NECK, WEAR_NECK_1, WEAR_NECK_2},
        {ITEM_WEAR_BODY, WEAR_BODY, -1},
        {ITEM_WEAR_HEAD, WEAR_HEAD, -1},
        {ITEM_WEAR_LEGS, WEAR_LEGS, -1},
        {ITEM_WEAR_FEET, WEAR_FEET, -1},
        {ITEM_WEAR_HANDS, WEAR_HANDS, -1},
        {ITEM_WEAR_ARMS, WEAR_ARMS, -1},
        {ITEM_WEAR_ABOUT, WEAR_ABOUT, -1},
        {ITEM_WEAR_WAIST, WEAR_WAIST, -1},
        {ITEM_WEAR_WRIST, WEAR_WRIST_L, WEAR_WRIST_R},
        {ITEM_WIELD, WEAR_WIELD, WEAR_SECONDARY},
        {ITEM_WEAR_SHIELD, WEAR_SHIELD, -1},
        {ITEM_HOLD, WEAR_HOLD, -1},
        {ITEM_WEAR_FLOAT, WEAR_FLOAT, -1},
        {ITEM_WEAR_TAIL, WEAR_TAIL, -1},
    };
    for (const Choice& choice : choices) {
        if (!(wear_flags & choice.flag))
            continue;
        // Without the skill for a second weapon the second hand is not considered, so a new weapon
        // is directed at the first hand even when that is full.
        if (choice.second < 0 || (choice.flag == ITEM_WIELD && !has_second_weapon(ch)))
            return choice.first;
        return free_of_pair(ch, choice.first, choice.second);
    }
    return -1;
}

// Every call from outside starts with one restart allowed; only make_room passes false when it
// puts the old object back.
void OBJ_DATA::wear_at(int location, bool silent) { wear_object(this, location, silent, true); }

// Someone with the second weapon skill and a sword in hand who uses another sword would be
// directed to the second hand. Asked aloud, he exchanges the first sword instead.
void OBJ_DATA::wear_on_carrier(bool silent)
{
    int location = wear_location_for();
    // Asked aloud, a weapon goes to the first hand; the second is for
    // "second" and for dressing silently.
    if (!silent && location == WEAR_SECONDARY)
        location = WEAR_WIELD;
    wear_at(location, silent);
}

// Returns nothing, and afterwards the object may still be worn, lie in the inventory, have been
// moved by a script or no longer exist. Callers have to check valid, carried_by and wear_loc
// before going on.
void OBJ_DATA::take_off(int flags)
{
    CHAR_DATA* ch = carried_by;
    if (!ch || wear_loc == WEAR_NONE)
        return;
    const bool silent = flags & DROP_SILENT;
    // DROP_FORCED skips both may_remove and the REMOVE event, so neither a curse nor a script can
    // hold the object.
    if (!(flags & DROP_FORCED)) {
        bool stays = !may_remove();
        if (!stays) {
            stays = ObjEvent("REMOVE", this, ch);
            // A script that has already moved, removed or destroyed the object leaves nothing to
            // do here, not even a message.
            if (!valid || carried_by != ch || wear_loc == WEAR_NONE)
                return;
        }
        if (stays) {
            if (!silent)
                if (const char* message = object_message(this, OBJ_MSG_NOREMOVE, "У тебя не выходит снять $o4."))
                    act(ch, this, nullptr, TO_CHAR, POS_RESTING, "%s", message);
            return;
        }
    }
    // Told while the object is still on and valid, because the steps below may destroy it.
    if (!silent)
        if (const char* message = object_message(this, OBJ_MSG_REMOVE, "$c-Ti снимае$yшь|т| $o4."))
            act(ch, this, nullptr, (flags & TAKE_OFF_WEARER_ONLY) ? TO_CHAR : TO_ALL, POS_RESTING, "%s", message);
    // From here on a body part is an ordinary object: wear_object no longer refuses it to players
    // for this flag, and obj_not_stealable no longer counts it.
    extra_flags &= ~ITEM_VIS_DEATH;
    unequip_char(this);
    // Taking the object off may already have ended it. One with ITEM_MELT_REMOVE does not survive
    // removal, so even a plain remove can destroy it.
    if (!valid || !(extra_flags & ITEM_MELT_REMOVE))
        return;
    if (flags & DROP_ANNOUNCE_VANISHING)
        act(ch, this, nullptr, TO_ALL, POS_RESTING, "$o1 испаря$fется|ется|ется|ются| в дымке.");
    // Declared before the destruction so that it is in force while the contents are separated from
    // the object, and it ends with this function.
    SpillGuard spill;
    destroy_obj_keep_contents(this);
}

// Finds one carried object by name, or hands "all" to wear_everything. The result is false on
// every path, so it says nothing about whether something was put on.
bool do_use(CHAR_DATA* ch, char* argument)
{
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Что именно надеть, вооружиться или зажать в руке?\r\n", ch);
        return false;
    }
    if (is_all_word(ch, word)) {
        wear_everything(ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    if (!obj) {
        write_to_char("У тебя нет этой вещи.\r\n", ch);
        return false;
    }
    // Spoken mode: refusals are explained, and an occupied place leads to an exchange instead of
    // ending the attempt.
    obj->wear_on_carrier(false);
    return false;
}

bool do_second(CHAR_DATA* ch, char* argument)
{
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Вооружиться чем?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '5');
    if (!obj) {
        write_to_char("У тебя ничего такого нету.\r\n", ch);
        return false;
    }
    // Tail weapons have a place of their own and are turned away here before the hand rules are
    // asked.
    if (obj->wear_flags & ITEM_WEAR_TAIL) {
        write_to_char("Одень лучше это себе на хвост.\r\n", ch);
        return false;
    }
    // Names the place directly and so bypasses wear_location_for; the skill, the free hand and the
    // weapon type are all checked inside wear_object.
    obj->wear_at(WEAR_SECONDARY, false);
    return false;
}

bool do_remove(CHAR_DATA* ch, char* argument)
{
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Снять что?\r\n", ch);
        return false;
    }
    if (is_all_word(ch, word)) {
        remove_everything(ch);
        return false;
    }
    OBJ_DATA* obj;
    // The words for the first and second hand are tried before names, so they choose by place
    // whatever the weapon is called. An empty hand gives null and shares the message for an
    // unknown name.
    if (keyword_matches(ch, word, "first|первое"))
        obj = worn_object(ch, WEAR_WIELD);
    else if (keyword_matches(ch, word, "second|второе"))
        obj = worn_object(ch, WEAR_SECONDARY);
    else
        obj = find_obj_worn(ch, word, '4');
    if (!obj) {
        write_to_char("На тебе нет такой вещи.\r\n", ch);
        return false;
    }
    // Without DROP_FORCED, so may_remove and the REMOVE event can still keep the object on.
    obj->take_off(DROP_ANNOUNCE_VANISHING);
    return false;
}
