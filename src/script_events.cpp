// Stand-in until scripts run: no handler ever claims an event.
#include "script_events.h"

bool AllEventsInRoom2(const char*, ROOM_INDEX_DATA*, CHAR_DATA*, const char*, const char*)
{
    return false;
}

bool AreaEvent(const char*, ROOM_INDEX_DATA*, CHAR_DATA*, const char*, const char*)
{
    return false;
}
