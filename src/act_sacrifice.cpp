// The sacrifice command: objects lying about are given to the gods for a
// little silver.
#include "act_obj.h"

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "group.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "mem.h"
#include "names.h"
#include "objects.h"
#include "script_events.h"
#include "util.h"
#include "wiznet.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Tested in extra_flags twice: on the object offered, which is then refused, and on the things
// inside a mobile's corpse, which are then saved.
constexpr int64_t SACRIFICE_NOSAC = 0x40000000;
constexpr int64_t SACRIFICE_WIZ_SACCING = 0x400;

// Finds the first person in the room whose "on" points at the object. An object that is not lying
// in a room has no user.
CHAR_DATA* furniture_user(OBJ_DATA* obj)
{
    if (!obj->in_room)
        return nullptr;
    for (CHAR_DATA* user = obj->in_room->people; user; user = user->next_in_room)
        if (user->on == obj)
            return user;
    return nullptr;
}

} // namespace

// True means the silver has been paid and the object destroyed. After false the object may still
// be gone through its script, so the caller checks valid before touching it.
bool sacrifice_obj(CHAR_DATA* ch, OBJ_DATA* obj)
{
    // A true answer from the script stops the sacrifice before any rule or reward.
    if (obj->events && ObjEvent("SACRIFICE", obj, ch))
        return false;
    if (!obj->valid || !ch->valid)
        return false;
    // A player's corpse must be empty, and then only its owner or the killer may offer it.
    // text_differs is true for unequal names, so the refusal needs both comparisons to fail.
    if (obj->item_type == ITEM_CORPSE_PC) {
        if (obj->contains) {
            write_to_char("Богам это не нравится.\r\n", ch);
            return false;
        }
        // The owner may be null and is tested before its name is compared.
        const bool owner = obj->owner && !text_differs(ch->name, obj->owner);
        if (!owner && text_differs(ch->name, obj->killer.c_str())) {
            write_to_char("Ты ничего не можешь сделать с этим трупом.\r\n", ch);
            return false;
        }
    }
    if (!(obj->wear_flags & ITEM_TAKE) || (obj->extra_flags & SACRIFICE_NOSAC)) {
        act(ch, obj, nullptr, TO_CHAR, POS_DEAD, "Богам не нуж$fно|ен|на|ны| $o1.");
        return false;
    }
    if (obj->extra_flags & ITEM_TRAP) {
        write_to_char("Так ловушку не обезвредить.\r\n", ch);
        return false;
    }
    if (CHAR_DATA* user = furniture_user(obj)) {
        act(ch, obj, user, TO_CHAR, POS_DEAD, "Hо $o4 использует $N!");
        return false;
    }

    const bool corpse = obj->item_type == ITEM_CORPSE_NPC || obj->item_type == ITEM_CORPSE_PC;
    // Three silver per level and at least one, but for anything except a corpse no more than its
    // cost. At level 10 with cost 12 that is 30 cut to 12; with cost 0 it is nothing; a level 10
    // corpse pays 30 whatever its cost.
    int64_t reward = std::max(1, 3 * obj->level);
    if (!corpse && obj->cost < reward)
        reward = std::max(obj->cost, 0);
    // Added in 64 bits and capped at INT_MAX, so a full purse stays full instead of wrapping
    // round.
    ch->silver = int(std::min<int64_t>(int64_t(ch->silver) + reward, INT_MAX));
    act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti {wприноси$yшь|т| $o4 {wв жертву Богам.{x");
    wiznet_broadcast("$N преподносит $o4 в качестве дара.", ch, obj, SACRIFICE_WIZ_SACCING, 0, 0);

    // Things the gods do not take are laid in the room before the corpse is destroyed. Only the
    // top level of the contents is looked through, and the cursor advances before detach_obj
    // unlinks the object.
    if (obj->item_type == ITEM_CORPSE_NPC && obj->in_room) {
        ROOM_INDEX_DATA* room = obj->in_room;
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, obj->contains);
        while (cursor) {
            OBJ_DATA* inside = cursor;
            cursor = inside->next_content;
            if (inside->extra_flags & SACRIFICE_NOSAC) {
                detach_obj(inside);
                inside->into_room(room);
            }
        }
    }
    destroy_object(obj);
    return true;
}

bool do_sacrifice(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    // Without a target, or with one's own name, the command is a gesture: a message and no reward.
    if (!word[0] || !text_differs(word, ch->name)) {
        act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n приносит жертву Богам.");
        write_to_char("Боги благодарят тебя за пожертвование и, возможно, примут его позже.\r\n", ch);
        return false;
    }
    TargetSpec target;
    target.parse(ch, argument, TARGET_COUNTS, '4');
    // sacrifice_obj pays into the purse object by object; the difference from this value gives one
    // sum for the thanks below.
    const int64_t silver_before = ch->silver;
    {
        RepeatCollapseScope collapse;
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, ch->in_room->contents);
        ROOM_INDEX_DATA* const room = ch->in_room;
        while (cursor && !target.finished) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            if (!target.matches(nullptr, obj, nullptr))
                continue;
            OBJ_DATA* part = target.take_quantity(obj);
            // A refused part rejoins its stack only if both still exist and the part still lies in
            // this room, since the SACRIFICE script may have moved or destroyed either.
            if (!sacrifice_obj(ch, part) && part->valid && obj->valid && part->in_room == room)
                target.undo_split(obj, part);
            // A script may also have moved the character, and the list being walked belongs to the
            // old room.
            if (!ch->valid || ch->in_room != room)
                break;
        }
    }
    if (!ch->valid)
        return false;
    // Rewards of 30, 12 and 0 give one message about 42 silver, and those 42 are what split_money
    // receives. With nothing gained there is no message.
    const int64_t gained = int64_t(ch->silver) - silver_before;
    if (gained == 1) {
        write_to_char("Боги дают тебе одну серебряную монету за твоё жертвоприношение.\r\n", ch);
        if (ch->pcdata && (ch->pcdata->config & CONFIG_AUTOSILVER))
            ch->silver -= 1;
    } else if (gained > 1) {
        char amount[GRAM_TEXT_SIZE];
        money_text(amount, '4', 0, int(gained));
        print_to_char(ch, "Боги дают тебе %s за твоё жертвоприношение.\r\n", amount);
        if (ch->pcdata && (ch->pcdata->config & CONFIG_AUTOSPLIT))
            split_money(ch, 0, int(gained));
    }
    // Stays quiet when something matched but was refused, as sacrifice_obj deals with that case.
    if (!target.matched)
        write_to_char(target.all ? "В комнате ничего нет.\r\n" : "В комнате нет ничего похожего.\r\n", ch);
    return false;
}
