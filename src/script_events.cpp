// Stand-in until scripts run: no handler ever claims an event.
#include "script_events.h"

bool AllEventsInRoom2(const char*, ROOM_INDEX_DATA*, CHAR_DATA*, const char*, const char*)
{
    return false;
}

bool (*area_event_answer)(const char*, ROOM_INDEX_DATA*, CHAR_DATA*, const char*) = nullptr;

bool AreaEvent(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* text, const char*)
{
    return area_event_answer && area_event_answer(event, room, actor, text);
}

bool (*social_event_answer)(ROOM_INDEX_DATA*, CHAR_DATA*, const char*, CHAR_DATA*, const char*) = nullptr;

bool AllEventsInRoom5(ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* social, CHAR_DATA* victim,
                      const char* argument)
{
    return social_event_answer && social_event_answer(room, actor, social, victim, argument);
}
