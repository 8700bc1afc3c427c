// The script handles of the world's records and the tables the scripts
// reach the world through.
#pragma once

#include <cstdint>

#include "std/vector.h"

struct lua_State;
class ScriptValue;
struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;
struct AFFECT_LIST;
struct EXTRA_DESCR_DATA;

// A handle: cleared when the record dies, so a script that kept it finds an
// invalid handle rather than freed memory.
struct LuaUserdata {
    unsigned char valid;
    void* record;
};

// The World and Mud tables and the global valid.
void lua_register_library(lua_State* L);

enum LuaHandleType { LUA_AFFECT, LUA_AREA, LUA_CHAR, LUA_OBJ, LUA_ROOM, LUA_HANDLE_TYPES };

// A member of a handle type. Its function takes the record (never null);
// a method's own arguments, or the value assigned, start at stack position 1.
// It returns the number of values it pushed.
typedef int (*LuaMember)(lua_State* L, void* record);
struct LuaMemberEntry {
    const char* name;
    LuaMember get; // the getter, or the method
    // null: a method; lua_setter_bug: a read-only property.
    LuaMember set;
};
// A block of rows of a type's name table. The blocks are listed in
// lua_qev_lib.cpp; a library file defines its rows and adds one line there.
struct LuaMemberBlock {
    LuaHandleType type;
    const LuaMemberEntry* rows;
    int count;
};
template <int N>
constexpr LuaMemberBlock lua_member_block(LuaHandleType type, const LuaMemberEntry (&rows)[N])
{
    return {type, rows, N};
}

// The Char properties, in name-table order (lua_char_props.cpp).
constexpr int LUA_CHAR_PROPERTY_COUNT = 85;
extern const LuaMemberEntry lua_char_properties[LUA_CHAR_PROPERTY_COUNT];
// The Char methods (lua_char_lib.cpp), the Obj members (lua_obj_lib.cpp),
// the Room and Area members (lua_room_lib.cpp), each in name-table order.
constexpr int LUA_CHAR_METHOD_COUNT = 56;
extern const LuaMemberEntry lua_char_methods[LUA_CHAR_METHOD_COUNT];
constexpr int LUA_OBJ_MEMBER_COUNT = 53;
extern const LuaMemberEntry lua_obj_members[LUA_OBJ_MEMBER_COUNT];
constexpr int LUA_ROOM_MEMBER_COUNT = 43;
extern const LuaMemberEntry lua_room_members[LUA_ROOM_MEMBER_COUNT];
constexpr int LUA_AREA_MEMBER_COUNT = 16;
extern const LuaMemberEntry lua_area_members[LUA_AREA_MEMBER_COUNT];
// The affect records of the Affect handle at position 1 into the list:
// appended without a style at 2, else joined in the style named there
// (style_error when none is). Whether the list changed (always without a
// style).
int lua_apply_affect_list(lua_State* L, AFFECT_LIST& list, const char* style_error);
// A method's one answer pushed, and its count returned; an empty text
// reads as nil.
int lua_return_bool(lua_State* L, bool value);
int lua_return_int(lua_State* L, int64_t value);
int lua_return_text_or_nil(lua_State* L, const char* text);
// A record's extra descriptions, for the handles' methods: the text under
// the keyword at 1; the text at 2 set under the keyword at 1; the one the
// keyword at 1 names removed.
int lua_get_extra_descr(lua_State* L, EXTRA_DESCR_DATA* list);
int lua_set_extra_descr(lua_State* L, EXTRA_DESCR_DATA*& list);
int lua_remove_extra_descr(lua_State* L, EXTRA_DESCR_DATA*& list);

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

// Argument readers shared by the library members.
// A required handle: anything else, absent included, raises the standard
// argument error ("Char expected, got number"); a dead handle gives null.
AFFECT_LIST* lua_arg_affect(lua_State* L, int index);
AREA_DATA* lua_arg_area(lua_State* L, int index);
CHAR_DATA* lua_arg_char(lua_State* L, int index);
OBJ_DATA* lua_arg_obj(lua_State* L, int index);
ROOM_INDEX_DATA* lua_arg_room_handle(lua_State* L, int index);
// The handle itself, for a member that changes it (destroy_affect).
LuaUserdata* lua_arg_handle(lua_State* L, int index, LuaHandleType type);
// A room given as a vnum or as a required Room handle; null when there is
// no such room or the handle is dead.
ROOM_INDEX_DATA* lua_arg_room(lua_State* L, int index);
// A required text naming a row of the table by its English name (the exact
// name, else the first row it begins, either case); the row's value, or -1
// when no row matches (an empty text matches none).
struct FLAG_TABLE;
int64_t lua_arg_flag(lua_State* L, int index, const FLAG_TABLE& table);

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
// Uses the member of the name on the handle of the type that lies below
// count values: with set, the top value is assigned to it (the handle goes);
// a property's value replaces the handle; a method is called with the count
// values, for results (LUA_MULTRET: all), with the continuation if the call
// may pause. The number of values left from the handle's place up.
typedef int (*lua_CFunction)(lua_State* L);
int lua_member_access(lua_State* L, LuaHandleType type, const char* name, int count, int results,
                      lua_CFunction continuation, bool set);
int lua_method_trampoline(lua_State* L);
// Pushes one value by its type (nil for none); a record that died since is
// nil when dead_as_nil. False for a value of no known type.
bool push_script_value(lua_State* L, const ScriptValue& value, bool dead_as_nil);
// Pushes the handler arguments; their count.
int push_script_values(lua_State* L, const Vector<ScriptValue>& args);
