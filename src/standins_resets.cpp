// Stand-ins that resets and area loading call: hills and mines, games,
// power ratings. Each moves to its owner, with its real
// behaviour, when that is built.
#include <cstdarg>

#include "boot_standins.h"
#include "mem.h"
#include "db.h"
#include "objects.h"
#include "periodic_standins.h"
#include "service_standins.h"
#include "wear.h"



void reset_hills_room(ROOM_INDEX_DATA*) {}
void mines_cave_in_check() {}

// Without games only an empty area, or the area of room 99200, resets early.
bool GameManager::area_resets_early(AREA_DATA* area)
{
    if (!area || area->player_count == 0)
        return true;
    ROOM_INDEX_DATA* room = get_room_index(99200);
    return room && room->area == area;
}

int CHAR_DATA::power_rating() { return 0; }
