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
