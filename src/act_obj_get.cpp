// Taking: who may take what, the get command with its coins, and the
// looting of a corpse after a kill.
#include "act_obj.h"

#include <algorithm>
#include <cstdio>

#include "act.h"
#include "arguments.h"
#include "blacksmith.h"
#include "character.h"
#include "comm.h"
#include "fight_rules.h"
#include "find.h"
#include "group.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "login.h"
#include "mem.h"
#include "name_lists.h"
#include "names.h"
#include "newolc_containers.h"
#include "objects.h"
#include "script_events.h"
#include "stats.h"
#include "util.h"
#include "visibility.h"

namespace {

// On while a corpse is looted after a kill: the coins taken then may be
// shared with the group.
bool automatic_looting = false;

// Raises the flag for one scope. The destructor puts back the value it found instead of clearing
// it, so a looting nested inside another does not switch the outer one off.
class AutomaticLooting {
public:
    AutomaticLooting()
        : previous_(automatic_looting)
    {
        automatic_looting = true;
    }
    ~AutomaticLooting() { automatic_looting = previous_; }
    // A copy would put the old value back a second time, at the wrong moment.
    AutomaticLooting(const AutomaticLooting&) = delete;
    AutomaticLooting& operator=(const AutomaticLooting&) = delete;

private:
    bool previous_;
};

// A pet's or an undead servant's owner; null for anybody else.
CHAR_DATA* servant_owner(CHAR_DATA* ch)
{
    if (!ch->is_npc())
        return nullptr;
    if ((ch->act & ACT_PET) || ch->undead) {
        // The recorded owner is preferred; the master serves only when pet_owner finds nobody.
        if (CHAR_DATA* owner = pet_owner(ch))
            return owner;
        return ch->master;
    }
    return nullptr;
}

bool is_pet_or_servant(CHAR_DATA* ch)
{
    return ch->is_npc() && ((ch->act & ACT_PET) || ch->undead);
}

bool used_as_furniture(OBJ_DATA* obj)
{
    if (!obj->in_room)
        return false;
    for (CHAR_DATA* rch = obj->in_room->people; rch; rch = rch->next_in_room)
        if (rch->on == obj)
            return true;
    return false;
}

const char* alt_refusal(CHAR_DATA* taker, OBJ_DATA* obj)
{
    // Static because the caller gets a pointer to it. The next refusal overwrites the text, so it
    // must be shown before another one is asked for.
    static char text[512];
    const LoginMulti* multi = taker->pcdata ? taker->pcdata->login.find_multi(int(obj->owner_id)) : nullptr;
    snprintf(text, sizeof text, "Эта вещь добыта другим твоим персонажем ({E%s{E{P%s{P).",
        multi ? multi->eng.c_str() : "", multi ? multi->rus.c_str() : "");
    return text;
}

// A player with autosplit shares the coins just looted with the group in
// the room; alone, autosilver throws the silver away again.
void share_looted_coins(CHAR_DATA* ch, int gold, int silver)
{
    // Coins picked up with a plain get stop here, because the flag is up only inside
    // autoloot_corpse.
    if (!automatic_looting || ch->is_npc() || !ch->pcdata || !(ch->pcdata->config & CONFIG_AUTOSPLIT))
        return;
    int sharers = 0;
    for (CHAR_DATA* rch = ch->in_room ? ch->in_room->people : nullptr; rch; rch = rch->next_in_room)
        if (!(rch->affected_by & AFF_CHARM) && in_same_group(ch, rch))
            ++sharers;
    // The walk over the room meets the looter as well, so one sharer means there is nobody to
    // split with.
    if (sharers > 1) {
        if (gold > 0 || silver > 0)
            split_money(ch, gold, silver);
    } else if (ch->pcdata->config & CONFIG_AUTOSILVER) {
        // The min keeps the purse from going below zero when it holds less silver than was looted.
        ch->silver -= std::min(ch->silver, silver);
    }
}

// Only a container's value 1 holds container flags; a corpse's does not.
bool things_lie_on(const OBJ_DATA* container)
{
    return container->item_type == ITEM_CONTAINER && (container->value[1] & CONT_PUT_ON);
}

// The place a get command takes from: a container's contents or the floor.
OBJ_DATA* first_in_place(CHAR_DATA* ch, OBJ_DATA* container)
{
    if (container)
        return get_contents(container);
    return ch->in_room ? ch->in_room->contents : nullptr;
}

void put_back_in_place(OBJ_DATA* obj, CHAR_DATA* ch, OBJ_DATA* container)
{
    // Exactly one of three things happens. With neither a container nor a room the object is
    // destroyed, so that it isn't left behind outside every list.
    if (container)
        obj->into_container(container);
    else if (ch->in_room)
        obj->into_room(ch->in_room);
    else
        destroy_object(obj);
}

// get <amount>*gold|silver [from <container>]: the first money object seen
// there pays what it holds of the amounts; the rest stays as a new heap.
void get_coins(CHAR_DATA* ch, TargetSpec& target, OBJ_DATA* container)
{
    OBJ_DATA* money = nullptr;
    for (OBJ_DATA* obj = first_in_place(ch, container); obj; obj = obj->next_content)
        if (obj->item_type == ITEM_MONEY && can_see_obj(ch, obj)) {
            money = obj;
            break;
        }
    if (!money) {
        write_to_char("Тут нет денег.\r\n", ch);
        return;
    }
    int silver = target.silver;
    int gold = target.gold;
    // Asking for more than the heap holds takes what is there: 100 silver from a heap with 30
    // gives 30. The command is refused only when the heap has none of that kind, and this ends it
    // before any gold is taken.
    if (silver > money->value[0]) {
        if (money->value[0] <= 0) {
            write_to_char("Тут нет серебра.\r\n", ch);
            return;
        }
        silver = money->value[0];
    }
    if (gold > money->value[1]) {
        if (money->value[1] <= 0) {
            write_to_char("Тут нет золота.\r\n", ch);
            return;
        }
        gold = money->value[1];
    }
    // The purse is weighed on top of carry_weight, and the new coins after that. Each division
    // rounds down, so 4 gold weigh nothing and 100 gold weigh 20.
    if (int64_t(carry_weight_limit(ch)) <
        int64_t(ch->carry_weight) + coin_weight(ch->gold, ch->silver) + coin_weight(gold, silver)) {
        write_to_char("Ты не можешь поднять столько. Попробуй что-нибудь вроде get "
                      "100*gold.\r\n",
            ch);
        return;
    }
    // Worked out now because the heap is destroyed before the remainder is put back.
    const int silver_left = money->value[0] - silver;
    const int gold_left = money->value[1] - gold;
    ch->silver += silver;
    ch->gold += gold;

    char amount[256];
    money_text(amount, '4', gold, silver);
    if (!container) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты берёшь %s.", amount);
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n берёт несколько монет.");
    } else if (things_lie_on(container)) {
        act(ch, container, nullptr, TO_CHAR, POS_RESTING, "Ты берёшь %s с $or.", amount);
        act(ch, container, nullptr, TO_ROOM, POS_RESTING, "$n берёт несколько монет с $or.");
    } else {
        act(ch, container, nullptr, TO_CHAR, POS_RESTING, "Ты берёшь %s из $or.", amount);
        act(ch, container, nullptr, TO_ROOM, POS_RESTING, "$n берёт несколько монет из $or.");
    }

    // The heap is replaced, not edited: taking 30 gold from 100 destroys it and creates a new one
    // of 70. When the heap is emptied, or the container is gone, nothing is put back.
    destroy_object(money);
    if ((gold_left > 0 || silver_left > 0) && (!container || container->valid))
        if (OBJ_DATA* rest = create_money(gold_left, silver_left))
            put_back_in_place(rest, ch, container);
    if (ch->is_pc())
        ch->comm |= COMM_WILLSAVE;
}

} // namespace

// The first test that fails decides the text, going from sight through ownership and the container
// to load. Some refusals read the same in both persons. Each text is an act() format: take_obj
// passes the object for $o and the container for $O.
const char* can_get_obj(CHAR_DATA* taker, OBJ_DATA* obj, OBJ_DATA* container, bool first_person)
{
    if (!taker || !obj) {
        log("can_get_obj: %s = NULL", !taker ? "ch" : "obj");
        return "BUG - please report to imm";
    }
    const bool fp = first_person;
    if (!can_see_obj(taker, obj))
        return fp ? "Ты не видишь этого." : "$N не видит $o4.";
    // Something held by a carrier the taker can't see counts as unseen itself, except for potions
    // and pills.
    if (obj->carried_by && !can_see_char(taker, obj->carried_by) && obj->item_type != ITEM_POTION &&
        obj->item_type != ITEM_PILL)
        return fp ? "Ты не видишь этого." : "$N не видит тебя.";
    // Applies only to things in somebody's hands. From the floor or a container a pet or servant
    // goes through the same tests as others.
    if (is_pet_or_servant(taker) && obj->carried_by && obj->carried_by != servant_owner(taker))
        return fp ? "Только из рук хозяина." : "$Ci ничего у тебя не возьмёт.";
    if (!(obj->wear_flags & ITEM_TAKE))
        return fp ? "Ты не можешь взять $ov." : "$N не может взять $ov.";

    const bool owned = obj->owner && *obj->owner;
    // A mobile below immortal trust is refused outright, while a player passes by way of
    // owner_or_spouse. Player corpses are left to the next test, which turns away everybody,
    // immortals included.
    if (owned && obj->item_type != ITEM_CORPSE_PC && trust_level(taker) < LEVEL_IMMORTAL &&
        (taker->is_npc() || !owner_or_spouse(taker, obj->owner)))
        return fp ? "Ты не владелец $or!" : "$N не хозя$Gин|ин|йка|| $or!";
    if (owned && obj->item_type == ITEM_CORPSE_PC)
        return fp ? "Такой труп нельзя брать с собой." : "$N не может взять $ov!";
    if (!taker->may_hold_limited(obj))
        return "Только те, кто участвует в боях с игроками, могут взять $ov.";

    if (container) {
        // do_get passes on whatever find_container found, so the type is checked here and not by
        // the command.
        if (container->item_type != ITEM_CONTAINER && container->item_type != ITEM_CORPSE_NPC &&
            container->item_type != ITEM_CORPSE_PC)
            return "$O1 не контейнер.";
        // put_obj lets things into the dump, but below LEVEL_IMMORTAL nobody takes them out again.
        if (container->prototype && container->prototype->vnum == OBJ_VNUM_FREE_CONTAINER &&
            trust_level(taker) < LEVEL_IMMORTAL)
            return "Не стоит жадничать!";
        if (!corpse_access(taker, container))
            return fp ? "Тебе нельзя трогать этот труп." : "$N не может взять $o4!";
    }
    if (used_as_furniture(obj))
        return "Hо $o1 используется!";
    if (container && !pk_object_usable(container))
        return "Ты не можешь пользоваться $O5.";

    const bool questor_mobile = taker->is_npc() && taker->is_questor();
    // Things inside a container that the taker already carries, at whatever depth, are on him
    // already, so moving them to the hands is not tested against the limits.
    if (!questor_mobile && !(container && container->top_carrier() == taker)) {
        if (!obj->fits_carry_count(taker, 1))
            return fp ? "Твои карманы полны, $o1 в них уже не "
                        "помеща$fется|ется|ется|ются|."
                      : "Руки $C2 полны.";
        // With a load of 30, a carry_weight of 150 and 100 gold (20) the sum is 200: allowed at a
        // limit of 200, refused at 199.
        if (int64_t(obj->load_weight()) + taker->carry_weight + coin_weight(taker->gold, taker->silver) >
            carry_weight_limit(taker))
            return fp ? "Ты не можешь поднять такую тяжесть." : "$C3 не хватает сил поднять $o4.";
    }
    if (obj->extra_flags & ITEM_NOGET)
        return container ? "Эту вещь нельзя извлечь." : "Эту вещь нельзя подобрать.";
    if (obj->owned_by_alt(taker))
        return fp ? alt_refusal(taker, obj) : "$N не может взять $o4.";
    return nullptr;
}

// Restricts only player corpses that have an owner's name; all others are open. For those, mobiles
// below immortal trust are turned away, the killer and the owner are let in by name, and anyone
// else needs the right pk_status and a level in range.
bool corpse_access(CHAR_DATA* ch, OBJ_DATA* corpse)
{
    if (trust_level(ch) >= LEVEL_IMMORTAL || corpse->item_type != ITEM_CORPSE_PC || !corpse->owner || !*corpse->owner)
        return true;
    if (ch->is_npc())
        return false;
    // text_differs is true on a difference, so the negation means that the names match.
    if (!text_differs(ch->name, corpse->killer.c_str()) || !text_differs(ch->name, corpse->owner))
        return true;
    return ch->pcdata && ch->pcdata->pk_status == 3 && levels_in_range(ch->level, corpse->level, true);
}

// Refusals come first, then the scripts, then the message and the move. True means the object has
// left its place; a money object has been destroyed by then, so the caller must not count on it
// still existing.
bool take_obj(CHAR_DATA* ch, OBJ_DATA* obj, OBJ_DATA* container)
{
    if (const char* refusal = can_get_obj(ch, obj, container, true)) {
        act(ch, obj, container, TO_CHAR, POS_DEAD, "%s", refusal);
        return false;
    }
    if (container && ObjEvent2("TAKEFROM", container, ch, obj))
        return false;
    // Evaluated from left to right: the GET handler runs only if the object and the taker both
    // outlived the container's handler.
    if (!obj->valid || is_dead_or_invalid(ch) || ObjEvent("GET", obj, ch))
        return false;
    // Tested again because the GET handler may have destroyed what it allowed to be taken. The
    // container is included, as its texts and log entry are needed next.
    if (!obj->valid || is_dead_or_invalid(ch) || (container && !container->valid))
        return false;

    if (container) {
        log_item_transfer(ch, obj, container, TRANSFER_GET_OBJ, false, 1);
        // The empty fallback keeps two cases apart. Null means the container is silenced and
        // nothing is shown, while "" means it has no text of its own, so the object's text or the
        // default is used.
        const char* text = object_message(container, OBJ_MSG_GETFROM, "");
        if (text && !*text)
            text = object_message(obj, OBJ_MSG_GET,
                things_lie_on(container) ? "$c-Ti берё$yшь|т| $o-h4 с $O2." : "$c-Ti берё$yшь|т| $o-h4 из $O2.");
        if (text)
            act(ch, obj, container, TO_CHAR | TO_ROOM, POS_RESTING, "%s", text);
        obj->detach_from_container();
    } else {
        if (obj->extra_flags & ITEM_TRAP) {
            // A trap can be lifted only by the player whose name it bears. Mobiles, other players
            // and anyone facing a trap without an owner are refused, and it stays in the room.
            if (ch->is_npc() || !obj->owner || text_differs(ch->name, obj->owner)) {
                write_to_char("Так ловушку не обезвредить.\r\n", ch);
                return false;
            }
            act(ch, obj, nullptr, TO_CHAR | TO_ROOM, POS_RESTING, "$c-Ti извлекае$yшь|т| $o4 из ловушки.");
            // Lifting makes it an ordinary object again. With the owner emptied too, the ownership
            // test in can_get_obj no longer applies to it.
            obj->extra_flags &= ~(ITEM_TRAP | ITEM_HIDDEN);
            replace_string(obj->owner, "");
            obj->killer = "";
        } else if (const char* text = object_message(obj, OBJ_MSG_PICK, "$c-Ti берё$yшь|т| $o-h4.")) {
            act(ch, obj, nullptr, TO_CHAR | TO_ROOM, POS_RESTING, "%s", text);
        }
        log_item_transfer(ch, obj, ch->in_room, TRANSFER_GET_ROOM, false, 1);
        obj->detach_from_room();
    }

    if (obj->item_type == ITEM_MONEY) {
        // Copied out first, because the object is destroyed before the amounts are used for
        // sharing.
        const int silver = obj->value[0];
        const int gold = obj->value[1];
        // Logged as one sum in silver at 100 to the gold: 3 gold and 25 silver make 325. The
        // 64-bit cast keeps the multiplication from overflowing.
        log_coin_transfer(ch, int64_t(gold) * 100 + silver,
            container ? static_cast<void*>(container) : ch->in_room, container ? TRANSFER_GET_OBJ : TRANSFER_GET_ROOM,
            false);
        ch->silver += silver;
        ch->gold += gold;
        destroy_object(obj);
        // Has to follow the crediting above, since throwing the silver away again subtracts it
        // from the purse.
        share_looted_coins(ch, gold, silver);
    } else {
        obj->give_to(ch);
    }
    if (container && container->valid && is_persistent_container(container))
        mark_container_changed(container);
    return true;
}

bool do_get(CHAR_DATA* ch, char* argument)
{
    char word[TargetSpec::NAME_SIZE];
    char place[TargetSpec::NAME_SIZE];
    char* rest = split_first_word(argument, word);
    rest = split_first_word(rest, place);
    // "get sword from bag" first yields "from", which is overwritten by "bag"; "get sword bag"
    // already has the place.
    if (place[0] && keyword_matches(ch, place, "from|из"))
        split_first_word(rest, place);
    if (!word[0]) {
        write_to_char("Взять что?\r\n", ch);
        return false;
    }
    OBJ_DATA* container = nullptr;
    if (place[0]) {
        // Found before the target is parsed, because coins and objects alike are taken from it; a
        // failed lookup has already told the character why.
        container = find_container(ch, place, '2');
        if (!container)
            return false;
    }

    TargetSpec target;
    target.parse(ch, word, TARGET_COUNTS, '4');
    if (target.names_coins()) {
        get_coins(ch, target, container);
        return false;
    }

    RepeatCollapseScope collapse;
    ROOM_INDEX_DATA* room = ch->in_room;
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, first_in_place(ch, container));
    while (cursor) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        // matches may also finish the target while rejecting the object, so both outcomes are
        // looked at before moving on.
        if (!target.matches(nullptr, obj, nullptr)) {
            if (target.finished)
                break;
            continue;
        }
        OBJ_DATA* part = target.take_quantity(obj);
        // A take can also fail because a script destroyed the object, and a stack that no longer
        // exists must not be joined again.
        if (!take_obj(ch, part, container) && obj->valid)
            target.undo_split(obj, part);
        // Each take may run scripts, so the character, the room and the container are checked
        // before the cursor is used again.
        if (target.finished || is_dead_or_invalid(ch) || ch->in_room != room || (container && !container->valid))
            break;
    }
    if (target.matched > 0 || is_dead_or_invalid(ch))
        return false;
    if (!container)
        write_to_char(target.all ? "В комнате ничего нет.\r\n" : "В комнате нет ничего похожего.\r\n", ch);
    else if (container->valid)
        act(ch, nullptr, container, TO_CHAR, POS_RESTING,
            target.all ? "В $O6 ничего нет." : "В $O6 нет ничего похожего.");
    return false;
}

void autoloot_corpse(CHAR_DATA* killer, OBJ_DATA* corpse)
{
    // Mobiles and killers below the resting position loot nothing.
    if (!killer || !corpse || !corpse->valid || killer->position < POS_RESTING || killer->is_npc() || !killer->pcdata)
        return;
    // Read once, so that one looting follows the same settings throughout, whatever the scripts it
    // sets off may change.
    const uint64_t config = killer->pcdata->config;
    {
        // The extra braces end the automatic mode before the last step of this function.
        AutomaticLooting looting;
        // A bare heap of coins may be passed in place of a corpse. It is taken from the floor,
        // hence the null container.
        if (corpse->item_type == ITEM_MONEY) {
            if (config & CONFIG_AUTOGOLD)
                take_obj(killer, corpse, nullptr);
        } else if (config & (CONFIG_AUTOLOOT | CONFIG_AUTOGOLD)) {
            ROOM_INDEX_DATA* room = killer->in_room;
            OBJ_DATA* cursor;
            IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, get_contents(corpse));
            while (cursor) {
                OBJ_DATA* obj = cursor;
                cursor = obj->next_content;
                // Autoloot takes everything, coins included; autogold alone takes just the money
                // objects.
                const bool wanted =
                    (config & CONFIG_AUTOLOOT) || ((config & CONFIG_AUTOGOLD) && obj->item_type == ITEM_MONEY);
                // Unseen things are skipped here, as take_obj would otherwise send the killer a
                // refusal for each of them.
                if (wanted && can_see_obj(killer, obj))
                    take_obj(killer, obj, corpse);
                // Taking something can set off handlers that destroy the corpse, or kill or move
                // the looter, and then the rest is left alone.
                if (!corpse->valid || is_dead_or_invalid(killer) || killer->in_room != room)
                    break;
            }
        }
    }
    if (!is_dead_or_invalid(killer) && (config & CONFIG_AUTOSILVER))
        killer->silver = 0;
}
