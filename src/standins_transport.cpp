// Neutral bodies of what the transport spells will give others: nobody is
// walked away yet.
#include "mem.h"
#include "service_standins.h"

ROOM_INDEX_DATA* random_walk_room(CHAR_DATA* ch, int)
{
    return ch ? ch->in_room : nullptr;
}
