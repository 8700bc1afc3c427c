// Neutral bodies of what the transport spells will give others: adrenaline
// moves nobody yet.
#include "mem.h"
#include "service_standins.h"
#include "transport.h"

ROOM_INDEX_DATA* adrenaline_destination(CHAR_DATA*, ROOM_INDEX_DATA* room)
{
    return room;
}
