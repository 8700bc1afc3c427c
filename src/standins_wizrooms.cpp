// Neutral bodies of what the wizards' room spells call before its owner is
// written.
#include "mem.h"
#include "service_standins.h"

ROOM_INDEX_DATA* random_walk_room(CHAR_DATA* ch, int)
{
    return ch ? ch->in_room : nullptr;
}
