// Script events the server core raises on rooms and areas.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// Raises the event (COMMAND or NEWCMD) on the room and everything in it
// with the actor, the command words and the argument; true when a handler
// claimed the command.
bool AllEventsInRoom2(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* words,
                      const char* argument);
// Raises the event on the area of the room; true when a handler claimed it.
bool AreaEvent(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* text,
               const char* second_text_or_null);
// Until scripts run tests may answer for the area's handlers.
extern bool (*area_event_answer)(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* text);
// Raises SOCIAL on the room and everything in it with the actor, the
// social's English name, its target (may be null) and the argument; true
// when a handler claimed the social.
bool AllEventsInRoom5(ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* social, CHAR_DATA* victim,
                      const char* argument);
// Until scripts run tests may answer for the handlers.
extern bool (*social_event_answer)(ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* social, CHAR_DATA* victim,
                                   const char* argument);
