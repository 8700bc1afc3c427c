// Stand-ins that loading and saving players call in the account, clan,
// container and mansion components. Each moves to its owner, with
// its real behaviour, when that is built.
#include "mem.h"
#include "service_standins.h"

bool is_room_owner(CHAR_DATA*, ROOM_INDEX_DATA*)
{
    return false;
}

bool mansion_open_to_mobiles(ROOM_INDEX_DATA*)
{
    return true;
}

void (*home_way_out_answer)(HOME_DATA*, ROOM_INDEX_DATA**, int*) = nullptr;
void HOME_DATA::way_out(ROOM_INDEX_DATA** room, int* direction)
{
    *room = nullptr;
    *direction = -1;
    if (home_way_out_answer)
        home_way_out_answer(this, room, direction);
}

