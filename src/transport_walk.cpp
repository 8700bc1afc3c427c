// A few random steps through the open exits of the character's own area:
// where a curse or adrenaline lets transport spells carry someone.
#include "transport.h"

#include "character.h"
#include "mem.h"
#include "random.h"
#include "save.h"

namespace {

// Whose home rights count: a pet walks where its player may.
CHAR_DATA* home_visitor(CHAR_DATA* ch)
{
    CHAR_DATA* owner = pet_owner(ch);
    return owner && owner->is_pc() ? owner : ch;
}

bool home_closed_to(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!room->home)
        return false;
    CHAR_DATA* visitor = home_visitor(ch);
    if (visitor->is_pc() && visitor->pcdata && (visitor->pcdata->config & CONFIG_GUEST))
        return false;
    return !can_enter_home(visitor, room);
}

bool walk_takes(CHAR_DATA* ch, const ROOM_INDEX_DATA* from, const EXIT_DATA* exit)
{
    if (!exit || !exit->to_room || (exit->exit_info & EX_CLOSED))
        return false;
    ROOM_INDEX_DATA* to = exit->to_room;
    // Newbies' rooms are among those barred, for newbies too.
    if (to->area != from->area || (to->room_flags & TRANSPORT_IN_BARRED))
        return false;
    if (ch->is_npc()) {
        const int64_t barred = (ch->act & ACT_AGGRESSIVE) ? ROOM_NO_MOB | ROOM_LAW : ROOM_NO_MOB;
        if (to->room_flags & barred)
            return false;
    }
    return !home_closed_to(ch, to);
}

} // namespace

ROOM_INDEX_DATA* random_walk_room(CHAR_DATA* ch, int steps)
{
    if (!ch || !ch->in_room)
        return nullptr;
    ROOM_INDEX_DATA* room = ch->in_room;
    for (int step = 0; step < steps; ++step) {
        ROOM_INDEX_DATA* ways[MAX_DIRECTIONS];
        int count = 0;
        for (EXIT_DATA* exit : room->exit)
            if (walk_takes(ch, room, exit))
                ways[count++] = exit->to_room;
        // A dead end ends the walk where it stands.
        if (!count)
            break;
        room = ways[number_range(0, count - 1)];
    }
    return room;
}
