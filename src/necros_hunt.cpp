// Where a hunter looks for its quarry by name, and the marks of the tracks
// that hunting servants have used.
#include "necros.h"

#include <cstdio>

#include "arguments.h"
#include "forms.h"
#include "mem.h"
#include "stats.h"
#include "tracks.h"

namespace {

// Characters of this trust are never hunted across the world.
constexpr int HUNT_MORTAL_TRUST = 102;

} // namespace

CHAR_DATA* find_hunt_target(CHAR_DATA* hunter, const char* name)
{
    if (!hunter || !hunter->in_room || !name || !*name)
        return nullptr;
    char text[TargetSpec::NAME_SIZE];
    snprintf(text, sizeof text, "%s", name);
    // The hunter follows a scent, not what it sees: nobody is hidden here.
    TargetSpec target;
    target.parse(nullptr, text, 0, '4');
    if (!target.usable)
        return nullptr;

    ROOM_INDEX_DATA* const room = hunter->in_room;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
        if (rch != hunter && target.matches(nullptr, nullptr, rch))
            return rch;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->in_room && ch->in_room != room && trust_level(ch) < HUNT_MORTAL_TRUST &&
            target.matches(nullptr, nullptr, ch))
            return ch;
    for (ROOM_INDEX_DATA* other = room->area ? room->area->rooms : nullptr; other; other = other->next_in_area) {
        if (other == room)
            continue;
        for (CHAR_DATA* rch = other->people; rch; rch = rch->next_in_room)
            if (rch->is_npc() && !rch->master && !(rch->comm & COMM_HIDDEN) &&
                target.matches(nullptr, nullptr, rch))
                return rch;
    }
    return nullptr;
}

CHAR_DATA* find_hunt_target_true_form(CHAR_DATA* hunter, const char* name)
{
    FormViewScope view(false);
    return find_hunt_target(hunter, name);
}

void clear_track_marks(ROOM_INDEX_DATA* room)
{
    if (!room || !room->track)
        return;
    for (TRACK_ENTRY& entry : room->track->entries)
        entry.smell &= ~TRACK_HUNTED;
}
