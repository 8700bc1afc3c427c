// The mines and the small shared helpers that live with them.
#include "mines.h"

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
