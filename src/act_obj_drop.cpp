// Dropping objects and coins to the floor and putting them into containers.
#include "act_obj.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "act.h"
#include "adventure.h"
#include "arguments.h"
#include "blacksmith.h"
#include "comm.h"
#include "fight.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "mem.h"
#include "names.h"
#include "newolc_containers.h"
#include "objects.h"
#include "random.h"
#include "script_events.h"
#include "script_value.h"
#include "service_standins.h"
#include "util.h"

namespace {

// drop_check compares pointers against this constant to tell the common text from a prototype's
// own, so the fallback passed there must be this very object and not an equal literal.
const char* const CANNOT_DROP_TEXT = "Ты не можешь избавиться от этой вещи.\r\n";

bool is_dump(const OBJ_DATA* obj)
{
    return obj && obj->prototype && obj->prototype->vnum == OBJ_VNUM_FREE_CONTAINER;
}

bool is_seed_container(const OBJ_DATA* obj)
{
    return obj && obj->prototype && obj->prototype->vnum == OBJ_VNUM_SEED_CONTAINER;
}

void mark_to_save(CHAR_DATA* ch)
{
    if (ch->is_pc())
        ch->comm |= COMM_WILLSAVE;
}

// The prototype's text or the default for an action seen by the actor and
// the room; a text given empty shows nothing.
void show_action(CHAR_DATA* ch, OBJ_DATA* obj, OBJ_DATA* other, const char* text)
{
    if (text)
        act(ch, obj, other, TO_ALL, POS_RESTING, "%s", text);
}

// Every coin of the list and the new ones, as one money object.
OBJ_DATA* merged_money(OBJ_DATA* first, int gold, int silver)
{
    // gold and silver are local copies that merge_coins raises while it destroys the old heaps: 30
    // gold added to a heap of 20 comes out as one object of 50.
    merge_coins(first, gold, silver);
    if (gold <= 0 && silver <= 0)
        return nullptr;
    return create_money(gold, silver);
}

// True means the object left the hands, even if it melted on landing. False makes do_drop call
// undo_split, so a part split off for the drop is not left on its own.
bool drop_obj_checked(CHAR_DATA* ch, OBJ_DATA* obj)
{
    if (!drop_check(obj, DROP_IN_ARENA_FIGHT))
        return false;
    // Logged before the drop, because drop may destroy the object and leave nothing to describe.
    log_item_transfer(ch, obj, ch->in_room, TRANSFER_DROP, false, 1);
    obj->drop(DROP_ANNOUNCE_VANISHING | DROP_IN_ARENA_FIGHT);
    // A DROP handler may have kept it in the hands.
    if (obj->valid && obj->carried_by == ch)
        return false;
    if (ordering_master && obj->valid)
        quest_on_obj_taken(ordering_master, obj, ch);
    return true;
}

void drop_coins(CHAR_DATA* ch, int gold, int silver)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    // "All" is replaced through the references here, so everything below works with concrete
    // amounts that the purse can cover.
    if (!room || !coin_amounts_valid(ch, gold, silver))
        return;
    ch->gold -= gold;
    ch->silver -= silver;
    char amount[GRAM_TEXT_SIZE];
    act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты бросаешь %s.", money_text(amount, '4', gold, silver));
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n бросает несколько монет.");
    // The heaps already on the floor are folded into the new one, so repeated drops don't pile up
    // separate money objects.
    if (OBJ_DATA* money = merged_money(room->contents, gold, silver))
        money->into_room(room);
    mark_to_save(ch);
}

void put_coins(CHAR_DATA* ch, int gold, int silver, OBJ_DATA* container)
{
    if (!coin_amounts_valid(ch, gold, silver))
        return;
    if (is_seed_container(container)) {
        write_to_char("Сюда можно класть только семена.\r\n", ch);
        return;
    }
    // The container's own weight is taken off, which leaves the contents plus the new coins. With
    // a gross weight of 130, an own weight of 30, and 500 gold and 200 silver (100 + 10) the
    // result is 210, which fits when value[0] is 21 but not when it is 20.
    const int64_t filled = int64_t(container->gross_weight()) + coin_weight(gold, silver) - container->weight;
    if (filled > 10 * int64_t(container->value[0])) {
        write_to_char("Не входит.\r\n", ch);
        return;
    }
    ch->gold -= gold;
    ch->silver -= silver;
    const bool on = container->value[1] & CONT_PUT_ON;
    char amount[GRAM_TEXT_SIZE];
    money_text(amount, '4', gold, silver);
    act(ch, container, nullptr, TO_CHAR, POS_RESTING, on ? "Ты кладёшь %s на $ov." : "Ты кладёшь %s в $ov.", amount);
    act(ch, container, nullptr, TO_ROOM, POS_RESTING,
        on ? "$n кладёт несколько монет на $ov." : "$n кладёт несколько монет в $ov.");
    if (OBJ_DATA* money = merged_money(get_contents(container), gold, silver))
        money->into_container(container);
    mark_to_save(ch);
    mark_container_changed(container);
}

} // namespace

// ---------------------------------------------------------------------------
// Dropping

bool drop_check(OBJ_DATA* obj, int flags)
{
    if (!obj)
        return false;
    if (obj->may_drop(flags, false))
        return true;
    if (CHAR_DATA* ch = obj->carried_by) {
        const char* text = object_message(obj, OBJ_MSG_NODROP, CANNOT_DROP_TEXT);
        // The common text ends its own line and is written as it stands, while a prototype's text
        // goes through act(), which expands its codes. A null text keeps the refusal but shows
        // nothing.
        if (text == CANNOT_DROP_TEXT)
            write_to_char(text, ch);
        else if (text)
            act(ch, obj, nullptr, TO_CHAR, POS_DEAD, "%s", text);
    }
    return false;
}

// The object's own refusal when it has one, else the common text.
bool OBJ_DATA::can_release(int flags)
{
    return drop_check(this, flags);
}

// The steps run in a fixed order: the object's handler, the message, the move to the floor, the
// room's handler, then melting. Handlers can destroy or move things, so the state is tested again
// after each of them. The object may be gone on return, and a caller has to test valid before
// using it.
void OBJ_DATA::drop(int flags)
{
    // Kept in a local because the room event and the melting still need the former carrier once
    // the object lies on the floor.
    CHAR_DATA* ch = carried_by;
    // Nowhere to fall: it stays in the hands.
    if (!ch || !ch->in_room)
        return;
    // DROP_FORCED skips both the rules and the object's own handler, but the room's handler
    // further down still runs.
    if (!(flags & DROP_FORCED)) {
        if (!may_drop(flags, false) || ObjEvent("DROP", this, ch))
            return;
        // The handler may have let the drop go on and still have destroyed the object, passed it
        // to someone else or taken the carrier out of any room.
        if (!valid || carried_by != ch || !ch->in_room)
            return;
    }
    if (!(flags & DROP_SILENT))
        show_action(ch, this, nullptr, object_message(this, OBJ_MSG_DROP, "$c-Ti бросае$yшь|т| $o-h4."));

    // Read only now, after the handler, so the object falls where the carrier stands at this
    // moment.
    ROOM_INDEX_DATA* room = ch->in_room;
    into_room(room);
    if (!valid)
        return;
    if (room->events) {
        Vector<ScriptValue> args;
        args.push_back(ScriptValue(room));
        args.push_back(ScriptValue(ch));
        args.push_back(ScriptValue(this));
        // The object is already on the floor: the room only watches.
        room->events->Run("DROP", args);
    }
    // Either melt flag is enough. An object that the room's handler has moved elsewhere does not
    // melt.
    if (!valid || in_room != room || !(extra_flags & (ITEM_MELT_DROP | ITEM_MELT_REMOVE)))
        return;
    // The room's handler may have removed the carrier. In that case no line is shown and the guard
    // below gets null.
    const bool carrier_here = ch->valid;
    if ((flags & DROP_ANNOUNCE_VANISHING) && carrier_here)
        act(ch, this, nullptr, TO_ALL, POS_RESTING, "$o1 испаря$fется|ется|ется|ются| в дымке.");
    // Must be a named local, so that it is still alive while the next line destroys the object.
    SpillGuard guard(carrier_here ? ch : nullptr);
    destroy_obj_keep_contents(this);
}

void merge_coins(OBJ_DATA* first, int& gold, int& silver)
{
    // Summed in 64 bits: 2,000,000,000 and 500,000,000 coins would overflow an int before the cap
    // below could apply.
    int64_t total_gold = gold;
    int64_t total_silver = silver;
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, first);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        // Moved on before the object is handled, since destroying it would leave no link to
        // follow.
        cursor = obj->next_content;
        if (obj->item_type != ITEM_MONEY || !obj->valid)
            continue;
        // value[0] is silver and value[1] is gold, the reverse of the parameter order.
        total_silver += obj->value[0];
        total_gold += obj->value[1];
        destroy_object(obj);
    }
    // A heap that would not fit an int keeps what fits.
    gold = int(std::min<int64_t>(total_gold, INT_MAX));
    silver = int(std::min<int64_t>(total_silver, INT_MAX));
}

bool do_drop(CHAR_DATA* ch, char* argument)
{
    TargetSpec target;
    target.parse(ch, argument, TARGET_COUNTS, '4');
    if (!target.usable) {
        write_to_char("Выкинуть что?\r\n", ch);
        return false;
    }
    // Coins are numbers in the purse and not objects in the carried list, so they have to branch
    // off before the walk.
    if (target.names_coins()) {
        drop_coins(ch, target.gold, target.silver);
        return false;
    }

    RepeatCollapseScope collapse;
    // Remembered because a script run by one drop may move the character, and the remaining
    // objects must not fall in another room.
    ROOM_INDEX_DATA* room = ch->in_room;
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, ch->carrying);
    while (cursor && !target.finished) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        // Worn things are passed over. ITEM_NOSTEAL objects are skipped only when target.all is
        // set, so naming one still tries to drop it.
        if (obj->wear_loc != WEAR_NONE || (target.all && (obj->extra_flags & ITEM_NOSTEAL)))
            continue;
        if (!target.matches(nullptr, obj, nullptr))
            continue;
        // May be a part split from a larger stack, which is why undo_split gets both the stack and
        // the part after a refusal.
        OBJ_DATA* part = target.take_quantity(obj);
        if (!drop_obj_checked(ch, part))
            target.undo_split(obj, part);
        if (!ch->valid || ch->in_room != room)
            break;
    }
    // Tests what matched, not what was dropped: an object that matched but was refused must not be
    // reported as absent.
    if (target.matched == 0)
        write_to_char(target.all ? "Ты ничего не несёшь.\r\n" : "Ты не несёшь ничего такого.\r\n", ch);
    return false;
}

// ---------------------------------------------------------------------------
// Putting

bool put_obj(CHAR_DATA* ch, OBJ_DATA* obj, OBJ_DATA* container)
{
    if (!ch || !obj || !container)
        return false;
    // The dump lifts the drop rule and the ban on containers and owned things. A persistent
    // container lifts only that ban. ITEM_NOPUT and the prototype limit hold for both.
    const bool dump = is_dump(container);
    const bool safe = is_persistent_container(container);
    // Homes and the dump take what may not be dropped elsewhere.
    const bool in_mansion = mansion_area && container->prototype && container->prototype->area == mansion_area;
    if (!in_mansion && !dump && !drop_check(obj, DROP_IN_ARENA_FIGHT))
        return false;
    if (obj->extra_flags & ITEM_NOPUT) {
        write_to_char("Эту вещь нельзя спрятать в контейнер.\r\n", ch);
        return false;
    }
    // Only -1 passes as unlimited. Any other limit, 0 included, is refused.
    if (obj->prototype && obj->prototype->limit != -1) {
        write_to_char("Уникальные вещи нельзя прятать.\r\n", ch);
        return false;
    }
    if (!safe && !dump && (obj->item_type == ITEM_CONTAINER || (obj->owner && *obj->owner))) {
        write_to_char("Эту вещь можно положить только в домашний сейф или выбросить на свалке.\r\n", ch);
        return false;
    }
    if (!pk_object_usable(container)) {
        write_to_char("Ты не можешь класть сюда вещи.\r\n", ch);
        return false;
    }
    if (is_seed_container(container) && obj->item_type != ITEM_SEED) {
        write_to_char("Сюда можно класть только семена.\r\n", ch);
        return false;
    }
    // Two limits apply, both times ten: the contents with the new object against value[0], and the
    // object alone against value[3]. With 20 and 5 there, and 100 already inside, an object of 50
    // goes in, while one of 51 is refused by the second limit although the total of 151 would fit.
    const int64_t weight = safe ? obj->gross_weight() : obj->load_weight();
    if (int64_t(container->gross_weight()) + weight - container->weight > 10 * int64_t(container->value[0]) ||
        weight > 10 * int64_t(container->value[3])) {
        write_to_char("Не входит.\r\n", ch);
        return false;
    }

    log_item_transfer(ch, obj, container, TRANSFER_PUT, false, 1);
    // A true result from the container's PUT handler stops the move, and the object stays with the
    // character.
    if (ObjEvent2("PUT", container, ch, obj))
        return false;
    // The handler may have allowed the move and still have destroyed one of the three, so none of
    // them may be used before this test.
    if (!obj->valid || !container->valid || !ch->valid)
        return false;
    if (dump) {
        // Left to rot, and worth nothing to whoever digs it out. Only once
        // it really goes in: a refused object stays whole in the hands.
        obj->timer = number_range(100, 200);
        obj->cost = 0;
    }
    const char* fallback =
        (container->value[1] & CONT_PUT_ON) ? "$c-Ti кладё$yшь|т| $o-h4 на $O4." : "$c-Ti кладё$yшь|т| $o-h4 в $O4.";
    // The container's text comes first, then the object's, then the default. A silenced container
    // gives null whatever the object says. A silenced object gives null only when the container
    // has no text of its own, because that null is then handed on as the fallback.
    show_action(ch, obj, container,
                object_message(container, OBJ_MSG_PUTTO, object_message(obj, OBJ_MSG_PUT, fallback)));
    obj->into_container(container);
    mark_container_changed(container);
    return true;
}

bool do_put(CHAR_DATA* ch, char* argument)
{
    TargetSpec target;
    char* rest = target.parse(ch, argument, TARGET_COUNTS, '4');
    if (!target.usable) {
        write_to_char("Положить что?\r\n", ch);
        return false;
    }
    char word[TargetSpec::NAME_SIZE];
    rest = split_first_word(rest, word);
    // "put sword in bag" first yields "in", which is overwritten by "bag"; "put sword bag" skips
    // this step.
    if (word[0] && keyword_matches(ch, word, "in|into|to|в"))
        split_first_word(rest, word);
    if (!word[0]) {
        write_to_char("Положить во что?\r\n", ch);
        return false;
    }
    OBJ_DATA* container = find_container(ch, word, '4');
    if (!container)
        return false;
    // find_container returns whatever object the word names. The type must be settled before the
    // coins branch, because put_coins reads value[0] and value[1] as capacity and flags.
    if (container->item_type != ITEM_CONTAINER) {
        write_to_char("Это не контейнер.\r\n", ch);
        return false;
    }
    if (ch->level < container->level) {
        print_to_char(ch, "Ты сможешь класть туда предметы только с %d уровня.\r\n", container->level);
        return false;
    }
    if (target.names_coins()) {
        put_coins(ch, target.gold, target.silver, container);
        return false;
    }

    RepeatCollapseScope collapse;
    ROOM_INDEX_DATA* room = ch->in_room;
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, ch->carrying);
    while (cursor && !target.finished) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        // The container may itself be carried and match "all". put_obj does not compare the two,
        // so this test is what keeps a bag from being put into itself.
        if (obj->wear_loc != WEAR_NONE || obj == container)
            continue;
        if (!target.matches(nullptr, obj, nullptr))
            continue;
        OBJ_DATA* part = target.take_quantity(obj);
        if (!put_obj(ch, part, container))
            target.undo_split(obj, part);
        // A script may have destroyed the container or moved the character, and either one ends
        // the walk before the next object is touched.
        if (!container->valid || !ch->valid || ch->in_room != room)
            break;
    }
    if (target.matched == 0)
        write_to_char(target.all ? "У тебя ничего нет.\r\n" : "У тебя нет ничего похожего.\r\n", ch);
    return false;
}
