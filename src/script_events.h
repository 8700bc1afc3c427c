// The points where the world raises script events; each answers true when
// a handler took the event over, and the caller then skips or replaces its
// own action.
#pragma once

#include <cstdint>

#include "std/vector.h"

class ScriptValue;
struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// What a player is told when a handler of an event about him failed or was
// stopped (the event counts as taken).
constexpr const char* SCRIPT_FAILURE_NOTICE = "Здесь что-то сломалось, и у тебя ничего не вышло. Боги уже знают.\r\n";

// The room's list, then the objects lying in it, then each character and
// what it carries; args[0] is the room and is replaced by each one asked.
bool all_events_in_room(const char* event, ROOM_INDEX_DATA* room, Vector<ScriptValue>& args);

bool AllEventsInRoom(ROOM_INDEX_DATA* room, CHAR_DATA* speaker, const char* text);
// COMMAND or NEWCMD with the command word and its argument.
bool AllEventsInRoom2(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* words,
                      const char* argument);
bool AllEventsInRoom3(ROOM_INDEX_DATA* room, CHAR_DATA* caster, const char* spell, const char* target, int level,
                      CHAR_DATA* victim, OBJ_DATA* obj);
bool AllEventsInRoom4(ROOM_INDEX_DATA* room, CHAR_DATA* caster, const char* word, const char* argument, int level);
// SOCIAL with the social's English name, its target (may be null) and the
// argument.
bool AllEventsInRoom5(ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* social, CHAR_DATA* victim,
                      const char* argument);
// ENTER, COMMAND or NEWCMD on the area of the room (a second text for the
// commands).
bool AreaEvent(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* text,
               const char* second_text_or_null);
// ENTER, LOCK or UNLOCK on the room.
bool RoomEvent(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* ch, const char* text);
// DEATH: true keeps the victim alive.
bool CharEvent(const char* event, CHAR_DATA* victim, CHAR_DATA* killer);
// BRIBE: the amount is gold x 100 + silver.
bool CharEvent4(const char* event, CHAR_DATA* mobile, CHAR_DATA* giver, int64_t amount);
bool CharEvent3(const char* event, CHAR_DATA* mobile, CHAR_DATA* giver, OBJ_DATA* obj);
// DAMAGE on the attacker's list, then the victim's, the attacker first in
// both.
bool CharEvent3Damage(CHAR_DATA* attacker, CHAR_DATA* victim, int damage, const char* damage_type);
bool EventAttack(CHAR_DATA* attacker, CHAR_DATA* victim);
void EventFight(CHAR_DATA* attacker, CHAR_DATA* victim);
// EXIT for ch leaving its room by the way (a direction name or a means): on
// the characters of the room, then on the room; true refuses the exit.
bool EventExit(CHAR_DATA* ch, const char* way);
// GREET on the characters of the room ch arrived in by the way.
bool EventGreet(CHAR_DATA* ch, const char* way);
// GET, DROP, WEAR, REMOVE, USE, FROMOBJ, SACRIFICE on the object.
bool ObjEvent(const char* event, OBJ_DATA* obj, CHAR_DATA* ch);
bool ObjEvent2(const char* event, OBJ_DATA* obj, CHAR_DATA* ch, OBJ_DATA* other);
bool ObjEvent3(const char* event, OBJ_DATA* obj, CHAR_DATA* giver, CHAR_DATA* receiver);
bool ObjEvent4(const char* event, OBJ_DATA* obj, int damage);
bool ObjEvent5(const char* event, OBJ_DATA* obj, CHAR_DATA* ch, const char* position);
// The actor (or character) goes in front of the arguments; each character
// of its room (each object it carries) is asked in turn.
bool AllCharsEvent(const char* event, CHAR_DATA* actor, Vector<ScriptValue>& args);
bool AllCharObjsEvent(const char* event, CHAR_DATA* ch, Vector<ScriptValue>& args);
