// The script handles of the world's records and the tables the scripts
// reach the world through.
#pragma once

#include "std/vector.h"

struct lua_State;
class ScriptValue;
struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;
struct AFFECT_LIST;

// A handle: cleared when the record dies, so a script that kept it finds an
// invalid handle rather than freed memory.
struct LuaUserdata {
    unsigned char valid;
    void* record;
};

// The World and Mud tables and the global valid.
void lua_register_library(lua_State* L);

void lua_push_affect(lua_State* L, AFFECT_LIST* affect);
void lua_push_area(lua_State* L, AREA_DATA* area);
void lua_push_char(lua_State* L, CHAR_DATA* ch);
void lua_push_obj(lua_State* L, OBJ_DATA* obj);
void lua_push_room(lua_State* L, ROOM_INDEX_DATA* room);
bool lua_is_area(lua_State* L, int index);
bool lua_is_char(lua_State* L, int index);
bool lua_is_obj(lua_State* L, int index);
bool lua_is_room(lua_State* L, int index);
// The record of a handle of the type; def when the value is no such handle,
// null when the handle is dead.
AREA_DATA* lua_check_area(lua_State* L, int index, AREA_DATA* def);
CHAR_DATA* lua_check_char(lua_State* L, int index, CHAR_DATA* def);
OBJ_DATA* lua_check_obj(lua_State* L, int index, OBJ_DATA* def);
ROOM_INDEX_DATA* lua_check_room(lua_State* L, int index, ROOM_INDEX_DATA* def);

// The world calls these when a record dies.
void invalidate_lua_chars(CHAR_DATA* ch);
void invalidate_lua_objs(OBJ_DATA* obj);
void invalidate_lua_rooms(ROOM_INDEX_DATA* room);
// A script's affect list dies when the script destroys it.
void invalidate_lua_affects(AFFECT_LIST* affect);
// Live handles of a type ("Char", "Obj" ...), for the reports and tests.
int lua_live_handles(const char* type);

// Raises a Lua error with the text and the stack trace; never returns.
[[noreturn]] void lua_script_error(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
int lua_setter_bug(lua_State* L, void* record);
int lua_method_trampoline(lua_State* L);
// Pushes the handler arguments; their count.
int push_script_values(lua_State* L, const Vector<ScriptValue>& args);
