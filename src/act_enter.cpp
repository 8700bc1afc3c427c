#include "act_enter.h"

#include "classes.h"
#include "db.h"
#include "mem.h"
#include "random.h"
#include "save.h"
#include "service_standins.h"
#include "tables.h"
#include "visibility.h"

namespace {

constexpr int TRIES = 10;

uint64_t mask_of(uint32_t low, uint32_t high)
{
    return uint64_t(low) | (uint64_t(high) << 32);
}

int count_rooms(const AREA_DATA* area)
{
    int count = 0;
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        ++count;
    return count;
}

AREA_DATA* random_area(uint64_t excluded)
{
    int count = 0;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->rooms && !(area->flags & excluded))
            ++count;
    if (!count)
        return nullptr;
    int n = number_range(1, count);
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->rooms && !(area->flags & excluded) && --n == 0)
            return area;
    return nullptr;
}

// A vnum drawn over the area's range; a gap in the range takes a room of
// the list instead, so that sparse areas still give a room on every draw.
ROOM_INDEX_DATA* random_room_of(AREA_DATA* area)
{
    ROOM_INDEX_DATA* room = get_room_index(number_range(area->min_vnum, area->max_vnum));
    if (room && room->area == area)
        return room;
    const int count = count_rooms(area);
    if (!count)
        return nullptr;
    int n = number_range(0, count - 1);
    for (room = area->rooms; n > 0; --n)
        room = room->next_in_area;
    return room;
}

bool other_class_guild(CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    for (int c = 0; c < CLASS_COUNT; ++c)
        for (int vnum : class_table[c].guild_rooms)
            if (vnum == room->vnum && !has_class(ch, c))
                return true;
    return false;
}

bool is_guest(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_GUEST);
}

// A step from outside the mansion area into a room of it.
bool entering_mansions(const CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    return mansion_area && room->area == mansion_area && (!ch->in_room || ch->in_room->area != mansion_area);
}

bool takes_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!can_see_room(ch, room))
        return false;
    if (ch->is_npc() && (ch->act & ACT_AGGRESSIVE) && (room->room_flags & ROOM_LAW))
        return false;
    if (!is_guest(ch) && entering_mansions(ch, room) && !can_enter_home(ch, room))
        return false;
    if (ch->is_npc())
        return true;
    // A follower is not sent into a home its master could not follow it to.
    CHAR_DATA* master = ch->master;
    return !(master && !is_guest(master) && entering_mansions(ch, room) && !can_enter_home(master, room));
}

} // namespace

ROOM_INDEX_DATA* pick_random_room(CHAR_DATA* ch, AREA_DATA* area, uint32_t area_low, uint32_t area_high,
                                  uint32_t room_low, uint32_t room_high)
{
    const uint64_t excluded_rooms = mask_of(room_low, room_high);
    for (int i = 0; i < TRIES; ++i) {
        if (!area)
            area = random_area(mask_of(area_low, area_high));
        if (!area)
            break;
        ROOM_INDEX_DATA* room = random_room_of(area);
        if (!room || room_is_private(room) || (room->room_flags & excluded_rooms))
            continue;
        if ((!ch || ch->is_pc()) && other_class_guild(ch, room))
            continue;
        if (!ch || takes_room(ch, room))
            return room;
    }
    return get_room_index(RANDOM_ROOM_FALLBACK);
}
