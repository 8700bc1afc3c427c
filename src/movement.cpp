// The room lists, the counts that follow a character from room to room, and
// the extraction of characters from the world.
#include "movement.h"

#include "act.h"
#include "affects.h"
#include "arena.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight.h"
#include "handlers.h"
#include "group.h"
#include "iterator_stack.h"
#include "lua_qev_lib.h"
#include "mem.h"
#include "necros.h"
#include "mudstate.h"
#include "objects.h"
#include "adventure.h"
#include "manuals.h"
#include "riding.h"
#include "script_vars.h"
#include "service_standins.h"
#include "util.h"

namespace {

// The lit light source worn at the light slot. Worn objects come first in
// the carried list, so the scan ends at the first one only carried.
bool wears_lit_light(const CHAR_DATA* ch)
{
    for (const OBJ_DATA* obj = ch->carrying; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content)
        if (obj->wear_loc == WEAR_LIGHT)
            return obj->item_type == ITEM_LIGHT && obj->value[2] != 0;
    return false;
}

// Unlinks ch from a global list joined by link, first moving every cursor
// of the list's walks past it.
void unlink_from_list(CHAR_DATA*& head, CHAR_DATA* CHAR_DATA::*link, ITERATOR_STACK& stack, CHAR_DATA* ch)
{
    iterator_stack_advance(stack, ch, ch->*link);
    for (CHAR_DATA** at = &head; *at; at = &((*at)->*link)) {
        if (*at == ch) {
            *at = ch->*link;
            break;
        }
    }
    ch->*link = nullptr;
}

void unlink_undead(UNDEAD_DATA* undead)
{
    iterator_stack_advance(undead_iterators, undead, undead->next);
    for (UNDEAD_DATA** at = &undead_list; *at; at = &(*at)->next) {
        if (*at == undead) {
            *at = undead->next;
            break;
        }
    }
    undead->next = nullptr;
}

// A switched immortal goes back to its own body before the mobile goes; a
// lent connection goes back without a word, its owner never switched.
void return_switched(CHAR_DATA* ch)
{
    DESCRIPTOR_DATA* d = ch->desc;
    if (!connection_lent(d)) {
        char no_argument[] = "";
        do_return(ch, no_argument);
    }
    // A connection must never keep naming a record that is about to be
    // freed: if the return did not take it, hand it back here.
    if (d->character == ch) {
        CHAR_DATA* own = d->own_character;
        d->character = own;
        d->own_character = nullptr;
        if (own)
            own->desc = d;
    }
    ch->desc = nullptr;
}

// Destroys the stay_area objects of a list, the innermost first; the
// contents of a destroyed container are caught by the open SpillGuard.
void destroy_stay_area(OBJ_DATA* first)
{
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, first);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        if (obj->contains)
            destroy_stay_area(obj->contains);
        if (obj->valid && (obj->extra_flags & ITEM_STAY_AREA))
            destroy_obj_keep_contents(obj);
    }
}

} // namespace

void CHAR_DATA::remove_from_room(bool leave_fight)
{
    if (!in_room)
        return;
    if (is_pc() && in_room->area && in_room->area->player_count > 0)
        --in_room->area->player_count;
    if (in_room->light > 0 && wears_lit_light(this))
        --in_room->light;
    sustained_spells_drop_for(in_room->sustained_spells, this);
    // Only its own place in the fight goes; a mount it rides fights on.
    if (leave_fight && (fight || fighting))
        ::leave_fight(this);

    iterator_stack_advance(room_people_iterators, this, next_in_room);
    CHAR_DATA** link = &in_room->people;
    while (*link && *link != this)
        link = &(*link)->next_in_room;
    if (*link)
        *link = next_in_room;
    else
        log_bug("SLLIST_DEL: Previous item not found. Parameters: %s, %s, %s, %s, %s", "CHAR_DATA", "people",
                "this", "in_room", "next_in_room");
    in_room = nullptr;
    next_in_room = nullptr;
    on = nullptr;
}

void CHAR_DATA::put_in_room(ROOM_INDEX_DATA* room, bool leave_fight)
{
    if (in_room)
        remove_from_room(leave_fight);
    if (!room)
        return;
    next_in_room = room->people;
    room->people = this;
    in_room = room;
    if (is_pc() && room->area)
        ++room->area->player_count;
    if (wears_lit_light(this))
        ++room->light;
}

void char_to_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch)
        return;
    if (!room) {
        log_bug("Char_to_room: NULL.");
        room = temple_room;
        if (!room)
            return;
    }
    if (ch->in_room)
        ch->remove_from_room(true);
    ch->put_in_room(room, true);
}

void CHAR_DATA::leave_room()
{
    if (in_room)
        remove_from_room(true);
}

void forget_departing_char(CHAR_DATA* ch)
{
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
    while (cursor) {
        CHAR_DATA* other = cursor;
        cursor = other->next;
        if (other->reply == ch)
            other->reply = nullptr;
        if (other->hunting == ch) {
            if (other->in_room)
                act(other, nullptr, ch, TO_ROOM, POS_RESTING, "$n пpоизносит '{GЯ потеpял$a $Cv!{w'");
            other->hunting = nullptr;
        }
        if (other->master == ch) {
            log_bug("Master of extracted [%s] is [%s]!", ch->name, other->name);
            other->master = nullptr;
        }
        if (other->leader == ch) {
            log_bug("Leader of extracted [%s] is [%s]!", ch->name, other->name);
            other->leader = nullptr;
        }
        if (other->is_pc() && other->guarding == ch) {
            act(other, nullptr, ch, TO_CHAR, POS_RESTING, "Ты больше не охраняешь $Cv.");
            act(other, nullptr, ch, TO_VICT, POS_RESTING, "$n больше не охраняет тебя.");
            act(other, nullptr, ch, TO_OTHERS, POS_RESTING, "$n больше не охраняет $Cv.");
            other->guarding = nullptr;
        }
        // The fight, pet and illusion links belong to components that
        // cut them themselves; none may outlive the record either.
        if (other->fighting == ch)
            other->fighting = nullptr;
        if (other->pet == ch)
            other->pet = nullptr;
        if (other->owner == ch)
            other->owner = nullptr;
    }
    release_clone_ownership(ch);
    // A servant that goes in a contest's middle is not put back at its end.
    if (ch->is_npc())
        arena_forget_pet(ch);
}

void release_clone_ownership(CHAR_DATA* ch)
{
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->clone_owner == ch)
            area->clone_owner = nullptr;
}

void remove_char_from_world(CHAR_DATA* ch)
{
    if (!ch || !ch->valid)
        return;
    ExtractingScope extracting;

    unlink_rider(ch, false);
    if (ch->is_pc()) {
        dismiss_pet(ch);
        dismiss_undead_servants(ch);
        release_forests(ch);
    }
    stop_all_followers(ch);
    abandon_pet(ch);
    group_forget(ch);
    check_manual_holder(ch, ch);
    cease_fighting(ch);
    invalidate_lua_chars(ch);
    get_script_var_store().StoreMob(ch);
    // An illusion that goes no longer counts against its maker.
    if (ch->owner) {
        ch->owner->release_owned_mobile(ch);
        ch->owner = nullptr;
    }
    if (ch->is_npc() && ch->counted_in_prototype) {
        if (ch->prototype && ch->prototype->count > 0)
            --ch->prototype->count;
        ch->counted_in_prototype = false;
    }
    if (ch->undead) {
        unlink_undead(ch->undead);
        delete ch->undead;
        ch->undead = nullptr;
    }
    if (ch->is_npc() && ch->desc && ch->desc->own_character)
        return_switched(ch);

    destroy_object_list(ch->carrying);

    forget_departing_char(ch);
    forget_guard_links(ch);
    if (ch->in_room)
        ch->remove_from_room(true);
    if (ch->counted_on) {
        if (ch->counted_on->users > 0)
            --ch->counted_on->users;
        ch->counted_on = nullptr;
    }
    unlink_from_list(char_list, &CHAR_DATA::next, character_iterators, ch);
    if (ch->is_pc())
        unlink_from_list(player_list, &CHAR_DATA::next_player, player_iterators, ch);
    if (ch->desc)
        ch->desc->character = nullptr;
    quest_on_char_extracted(ch);
    char_pool().discard(ch);
}

void CHAR_DATA::drop_area_bound(ROOM_INDEX_DATA* destination)
{
    AREA_DATA* from = in_room ? in_room->area : nullptr;
    AREA_DATA* to = destination ? destination->area : nullptr;
    if (!from || from == to || !(from->flags & AREA_BINDS_OBJECTS))
        return;
    if (to && (from->flags & AREA_INSTANCE) && (to->flags & AREA_INSTANCE))
        return;
    SpillGuard guard;
    destroy_stay_area(carrying);
}
