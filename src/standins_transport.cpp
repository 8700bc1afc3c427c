// Neutral bodies of what the transport spells will give others: nobody is
// walked away yet.
#include "mem.h"
#include "service_standins.h"
#include "transport.h"

ROOM_INDEX_DATA* random_walk_room(CHAR_DATA* ch, int)
{
    return ch ? ch->in_room : nullptr;
}

ROOM_INDEX_DATA* adrenaline_destination(CHAR_DATA*, ROOM_INDEX_DATA* room)
{
    return room;
}
