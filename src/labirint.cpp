// Entering the world: where a player, his pet and his followers appear.
#include "labirint.h"

#include <vector>

#include "act.h"
#include "comm.h"
#include "db.h"
#include "script_events.h"
#include "mem.h"
#include "movement.h"
#include "riding.h"
#include "save.h"
#include "service_standins.h"
#include "util.h"
#include "visibility.h"

namespace {

ROOM_INDEX_DATA* default_entry_room()
{
    return altar_room;
}

// Into the saved room, unless it is private or its scripts turn the
// character away: then the default entry room.
void return_from_game_room(CHAR_DATA* ch)
{
    ROOM_INDEX_DATA* room = ch->saved_room;
    if (!room) {
        if (!ch->in_room)
            char_to_room(ch, nullptr);
        return;
    }
    char_to_room(ch, room);
    ch->saved_room = nullptr;
    if (room_is_private(room)) {
        char_to_room(ch, default_entry_room());
        return;
    }
    if ((room->area && room->area->events && AreaEvent("ENTER", room, ch, "entergame", nullptr)) ||
        (room->events && RoomEvent("ENTER", room, ch, "entergame"))) {
        char_to_room(ch, default_entry_room());
        return;
    }
    EventGreet(ch, "entergame");
}

void follow_into_world(CHAR_DATA* follower)
{
    ROOM_INDEX_DATA* room = follower->saved_room;
    if (room && (room->room_flags & ROOM_LABYRINTH)) {
        // No clone of the master's holds it: a native of that labyrinth
        // stays behind, any other goes to the default room.
        if (follower->prototype && follower->prototype->area == room->area) {
            remove_char_from_world(follower);
            return;
        }
        room = default_entry_room();
    }
    if (!room)
        room = temple_room;
    char_to_room(follower, room);
    act(follower, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n входит в игру.");
    follower->saved_room = nullptr;
}

// The pet and every follower, gathered first: placing may take one out of
// the character list.
std::vector<CHAR_DATA*> followers_of(CHAR_DATA* ch)
{
    std::vector<CHAR_DATA*> found;
    for (CHAR_DATA* other = char_list; other; other = other->next)
        if (other != ch && other->valid && (other == ch->pet || other->master == ch))
            found.push_back(other);
    return found;
}

} // namespace

void load_to_room(CHAR_DATA* ch, bool waiting)
{
    if (!ch)
        return;
    if (waiting && waiting_room) {
        ch->put_in_room(waiting_room, true);
        unlink_rider(ch, false);
        ROOM_INDEX_DATA* pets_room = waiting_pets_room ? waiting_pets_room : waiting_room;
        for (CHAR_DATA* follower : followers_of(ch))
            follower->put_in_room(pets_room, true);
        reset_char_race_traits(ch, false);
        return;
    }

    ROOM_INDEX_DATA* room = ch->saved_room;
    if (room && (room->room_flags & ROOM_LABYRINTH)) {
        const int vnum = room->vnum;
        room = labyrinth_clone_room(ch, vnum);
        if (!room)
            log("load_to_room: cannot create clone for room %d, char %s.", vnum, ch->name);
    } else if (room && is_school_room(room)) {
        if (ROOM_INDEX_DATA* copy = school_clone_room(ch, room)) {
            room = copy;
            write_to_char("И ты опять в школе...\r\n", ch);
        }
    }
    if (!room || (room->room_flags & ROOM_NO_LOGIN))
        room = default_entry_room();
    ch->saved_room = room;

    if (ch->in_room && waiting_area && ch->in_room->area == waiting_area) {
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n неожиданно исчезает.");
        write_to_char("Этот мир готов принять тебя. Преддверие осталось позади.\r\n", ch);
    }
    return_from_game_room(ch);
    for (CHAR_DATA* follower : followers_of(ch))
        if (follower->valid)
            follow_into_world(follower);
    reset_char_race_traits(ch, false);
}
