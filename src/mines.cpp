// The mines and the small shared helpers that live with them.
#include "mines.h"

#include <algorithm>

#include "mem.h"
#include "random.h"

int random_exit_direction(ROOM_INDEX_DATA* room, bool present)
{
    if (!room)
        return -1;
    int candidates[MAX_DIRECTIONS];
    int count = 0;
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if ((room->exit[door] != nullptr) == present)
            candidates[count++] = door;
    if (count == 0)
        return -1;
    return candidates[number_range(0, count - 1)];
}

const std::vector<ROOM_INDEX_DATA*>* mine_candidate_rooms_for_tests = nullptr;

bool is_mine_candidate_room(ROOM_INDEX_DATA* room, ROOM_INDEX_DATA** below)
{
    if (below)
        *below = nullptr;
    if (!mine_candidate_rooms_for_tests)
        return false;
    const auto& rooms = *mine_candidate_rooms_for_tests;
    return std::find(rooms.begin(), rooms.end(), room) != rooms.end();
}

int area_mine_candidate_count(AREA_DATA* area)
{
    if (!mine_candidate_rooms_for_tests)
        return 0;
    int count = 0;
    for (ROOM_INDEX_DATA* room : *mine_candidate_rooms_for_tests)
        count += room && room->area == area;
    return count;
}

int room_ore_kind(ROOM_INDEX_DATA*) { return 0; }
