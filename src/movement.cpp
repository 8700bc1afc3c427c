// The room lists and the extraction of characters. Light counts, fights,
// sustained spells and the references of other records join this with the
// movement component.
#include "movement.h"

#include "db.h"
#include "iterator_stack.h"
#include "mem.h"
#include "objects.h"
#include "util.h"

void CHAR_DATA::remove_from_room(bool)
{
    if (!in_room)
        return;
    if (is_pc() && in_room->area && in_room->area->player_count > 0)
        --in_room->area->player_count;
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
}

void char_to_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch)
        return;
    ch->put_in_room(room ? room : get_room_index(ROOM_VNUM_TEMPLE), true);
}

void remove_char_from_world(CHAR_DATA* ch)
{
    if (!ch || !ch->valid)
        return;
    ch->remove_from_room(true);
    iterator_stack_advance(character_iterators, ch, ch->next);
    for (CHAR_DATA** link = &char_list; *link; link = &(*link)->next) {
        if (*link == ch) {
            *link = ch->next;
            break;
        }
    }
    ch->next = nullptr;
    for (CHAR_DATA* other = char_list; other; other = other->next) {
        if (other->master == ch)
            other->master = nullptr;
        if (other->leader == ch)
            other->leader = nullptr;
        if (other->pet == ch)
            other->pet = nullptr;
        if (other->fighting == ch)
            other->fighting = nullptr;
        if (other->reply == ch)
            other->reply = nullptr;
        if (other->hunting == ch)
            other->hunting = nullptr;
        if (other->owner == ch)
            other->owner = nullptr;
    }
    if (ch->is_npc() && ch->prototype && ch->prototype->count > 0)
        --ch->prototype->count;
    char_pool().discard(ch);
}

void CHAR_DATA::leave_room()
{
    if (in_room)
        remove_from_room(true);
}

void CHAR_DATA::drop_area_bound(ROOM_INDEX_DATA*) {}
