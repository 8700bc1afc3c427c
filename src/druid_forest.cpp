// Druid forests: the records, the service that grows, burns and wilts them,
// and the harm done to them.
#include "druid.h"

#include "mem.h"

FOREST_DATA::FOREST_DATA(ROOM_INDEX_DATA* room)
    : room(room), owner(nullptr), state(FOREST_WILD), health(100), saved_sector(room->sector)
{
    room->forest = this;
}

FOREST_DATA::FOREST_DATA(ROOM_INDEX_DATA* room, CHAR_DATA* owner)
    : room(room), owner(owner), state(FOREST_GROWING), health(0), saved_sector(room->sector)
{
    room->forest = this;
}
