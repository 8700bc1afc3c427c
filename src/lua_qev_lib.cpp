/*
 * Gives scripts handles to game records and routes what they do with them. Each push makes a small
 * userdata holding a raw pointer and a valid mark, and enters it in a live list for its type.
 * Reading a name checks the mark, finds the name in the type's table and either runs a getter or
 * returns a closure for a method; assignments go through setters. When a record dies, its
 * invalidate function must run so that old handles turn dead and do not reach freed memory. The
 * rest converts arguments, results and errors for the library files.
 */
#include "lua_qev_lib.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <lua.hpp>
#include <string>
#include <unordered_map>

#include "db.h"
#include "extra.h"
#include "flags.h"
#include "lua_action.h"
#include "lua_var_lib.h"
#include "lua_world_lib.h"
#include "luavm.h"
#include "mem.h"
#include "script_value.h"
#include "socials.h"
#include "util.h"

namespace {
// These numbers index type_names, the live lists and the name tables, so they must run from 0
// without gaps and in the order of the names below. The names also serve as Lua's registry keys
// for the metatables.
constexpr int H_AFFECT = LUA_AFFECT;
constexpr int H_AREA = LUA_AREA;
constexpr int H_CHAR = LUA_CHAR;
constexpr int H_OBJ = LUA_OBJ;
constexpr int H_ROOM = LUA_ROOM;
constexpr int H_COUNT = LUA_HANDLE_TYPES;
const char* const type_names[H_COUNT] = {"Affect", "Area", "Char", "Obj", "Room"};

using NameEntry = LuaMemberEntry;

// The lists are allocated once and not deleted, so a handle collected late, even during program
// exit, still finds its list.
Vector<LuaUserdata*>& live(int type)
{
    static Vector<LuaUserdata*>* lists = new Vector<LuaUserdata*>[H_COUNT];
    return lists[type];
}

int char_social(lua_State* L, void* record)
{
    CHAR_DATA* ch = static_cast<CHAR_DATA*>(record);
    const char* name = luaL_checkstring(L, 1);
    // The victim is optional: a missing argument, one of another type and a dead handle all come
    // out as null.
    CHAR_DATA* victim = lua_check_char(L, 2, nullptr);
    const bool done = perform_social(name, ch, victim);
    if (done && victim && victim->is_npc())
        victim->last_social = ch->is_npc() && ch->master ? ch->master : ch;
    lua_pushboolean(L, done);
    return 1;
}

// Members are entered as they are built; a name not yet built is absent.
const NameEntry char_methods[] = {
    {"social", char_social, nullptr},
    {"get_var", lua_char_get_var, nullptr},
    {"get_int_var", lua_char_get_int_var, nullptr},
    {"set_var", lua_char_set_var, nullptr},
    {"remove_var", lua_char_remove_var, nullptr},
    {"action", lua_char_action, nullptr},
    {"add_event", lua_char_add_event, nullptr},
    {"remove_event", lua_char_remove_event, nullptr},
};
const NameEntry obj_members[] = {
    {"get_var", lua_obj_get_var, nullptr},
    {"get_int_var", lua_obj_get_int_var, nullptr},
    {"set_var", lua_obj_set_var, nullptr},
    {"remove_var", lua_obj_remove_var, nullptr},
    {"add_event", lua_obj_add_event, nullptr},
    {"remove_event", lua_obj_remove_event, nullptr},
};
const NameEntry room_members[] = {
    {"get_var", lua_room_get_var, nullptr},
    {"get_int_var", lua_room_get_int_var, nullptr},
    {"set_var", lua_room_set_var, nullptr},
    {"remove_var", lua_room_remove_var, nullptr},
    {"add_event", lua_room_add_event, nullptr},
    {"remove_event", lua_room_remove_event, nullptr},
};
const NameEntry area_members[] = {
    {"get_var", lua_area_get_var, nullptr},
    {"get_int_var", lua_area_get_int_var, nullptr},
    {"set_var", lua_area_set_var, nullptr},
    {"remove_var", lua_area_remove_var, nullptr},
    {"add_event", lua_area_add_event, nullptr},
    {"remove_event", lua_area_remove_event, nullptr},
};

const NameEntry affect_members[] = {
    {"skill", affect_get_skill, affect_set_skill},
    {"origin", affect_get_origin, affect_set_origin},
    {"duration", affect_get_duration, affect_set_duration},
    {"level", affect_get_level, affect_set_level},
    {"add_apply", affect_add_apply, nullptr},
    {"clear_apply", affect_clear_apply, nullptr},
};

// Every block of every type's name table, in entering order; where a name
// comes twice the first row holds.
const LuaMemberBlock member_blocks[] = {
    lua_member_block(LUA_CHAR, lua_char_properties),
    lua_member_block(LUA_CHAR, lua_char_methods),
    lua_member_block(LUA_CHAR, char_methods),
    lua_member_block(LUA_OBJ, lua_obj_members),
    lua_member_block(LUA_OBJ, obj_members),
    lua_member_block(LUA_ROOM, lua_room_members),
    lua_member_block(LUA_ROOM, room_members),
    lua_member_block(LUA_AREA, lua_area_members),
    lua_member_block(LUA_AREA, area_members),
    lua_member_block(LUA_AFFECT, affect_members),
};


using NameTable = std::unordered_map<std::string, const NameEntry*>;

// Builds the tables for all types on the first call and keeps them. They hold pointers to the
// rows, which stay valid because the rows are static arrays.
const NameTable& name_table(int type)
{
    static NameTable* tables = [] {
        NameTable* made = new NameTable[H_COUNT];
        for (const LuaMemberBlock& block : member_blocks)
            for (int i = 0; i < block.count; ++i)
                made[block.type].emplace(block.rows[i].name, &block.rows[i]);
        return made;
    }();
    return tables[type];
}

// Our own exceptions become Lua errors here: the Lua library is built as
// C++ and would take any escaping exception for one of its own.
int call_member(lua_State* L, LuaMember member, void* record)
{
    // The text is copied here so that the Lua error is raised after the catch block has ended and
    // the caught exception is gone. Errors raised by Lua itself are of neither caught type and
    // pass through.
    char message[512] = "";
    try {
        return member(L, record);
    } catch (const std::exception& e) {
        snprintf(message, sizeof message, "%s", e.what());
    } catch (int code) {
        snprintf(message, sizeof message, "error %d", code);
    }
    return luaL_error(L, "%s", message);
}

// The one gate between a handle and its record: a missing handle and an invalidated one both give
// null, so callers need a single test.
void* handle_record(const LuaUserdata* handle)
{
    return handle && handle->valid ? handle->record : nullptr;
}

// The type number was bound to each metatable function as its first upvalue when the metatable was
// made.
int handle_type(lua_State* L)
{
    return int(lua_tointeger(L, lua_upvalueindex(1)));
}

// Answers a read such as obj.name. A property is evaluated at once, while a method comes back as a
// function that already knows its handle.
int meta_index(lua_State* L)
{
    const int type = handle_type(L);
    LuaUserdata* handle = static_cast<LuaUserdata*>(luaL_checkudata(L, 1, type_names[type]));
    const char* key = luaL_checkstring(L, 2);
    void* record = handle_record(handle);
    if (!record)
        lua_script_error(L, "Calling method/property %s of nil object", key);
    const NameTable& table = name_table(type);
    auto found = table.find(key);
    if (found == table.end())
        return luaL_error(L, " no such method/property '%s'", key);
    const NameEntry* entry = found->second;
    if (!entry->set) {
        // The closure holds the handle, not the record, so the record is checked again when the
        // call is made. As the handle travels with the closure, scripts call obj.drop(1) with a
        // dot, and the method finds its first argument at index 1.
        lua_pushvalue(L, 1);
        lua_pushlightuserdata(L, const_cast<NameEntry*>(entry));
        lua_pushcclosure(L, lua_method_trampoline, 2);
        return 1;
    }
    // Getters start with an empty stack and do not see the handle or the name.
    lua_settop(L, 0);
    return call_member(L, entry->get, record);
}

int meta_newindex(lua_State* L)
{
    const int type = handle_type(L);
    LuaUserdata* handle = static_cast<LuaUserdata*>(luaL_checkudata(L, 1, type_names[type]));
    const char* key = luaL_checkstring(L, 2);
    void* record = handle_record(handle);
    if (!record)
        lua_script_error(L, "Setting property %s of nil object", key);
    const NameTable& table = name_table(type);
    auto found = table.find(key);
    // Refuses unknown names, methods (no setter) and read-only properties (the marker setter) with
    // the same message.
    if (found == table.end() || !found->second->set || found->second->set == lua_setter_bug)
        return luaL_error(L, " no such settable property '%s'", key);
    // The first removal drops the handle, the second the name that moved into its place; the new
    // value is left at index 1, where setters read it.
    lua_remove(L, 1);
    lua_remove(L, 1);
    call_member(L, found->second->set, record);
    return 0;
}

// Each push makes a new userdata, so two handles to one object are equal only through this
// comparison of records. Two dead handles of one type both give null and compare equal; handles of
// different types raise an error.
int meta_eq(lua_State* L)
{
    const int type = handle_type(L);
    LuaUserdata* a = static_cast<LuaUserdata*>(luaL_checkudata(L, 1, type_names[type]));
    LuaUserdata* b = static_cast<LuaUserdata*>(luaL_checkudata(L, 2, type_names[type]));
    lua_pushboolean(L, handle_record(a) == handle_record(b));
    return 1;
}

// Takes the handle out of its list before Lua frees the memory; otherwise a later invalidation
// would write into it.
int meta_gc(lua_State* L)
{
    live(handle_type(L)).remove_value(static_cast<LuaUserdata*>(lua_touserdata(L, 1)));
    return 0;
}

void push_handle(lua_State* L, int type, void* record)
{
    if (!record) {
        lua_pushnil(L);
        return;
    }
    LuaUserdata* handle = static_cast<LuaUserdata*>(lua_newuserdata(L, sizeof(LuaUserdata)));
    handle->valid = 1;
    handle->record = record;
    // True only the first time a type is pushed in this Lua state; later calls just fetch the
    // finished metatable. Either way it is on top of the stack for lua_setmetatable below.
    if (luaL_newmetatable(L, type_names[type])) {
        static const lua_CFunction methods[] = {meta_index, meta_newindex, meta_eq, meta_gc};
        static const char* const names[] = {"__index", "__newindex", "__eq", "__gc"};
        for (int i = 0; i < 4; ++i) {
            lua_pushinteger(L, type);
            lua_pushcclosure(L, methods[i], 1);
            lua_setfield(L, -2, names[i]);
        }
        // Hidden from getmetatable: a script that took __gc away would leave
        // a collected handle in the live list for the world to write into.
        lua_pushstring(L, type_names[type]);
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    live(type).push_back(handle);
}

LuaUserdata* test_handle(lua_State* L, int index, int type)
{
    return static_cast<LuaUserdata*>(luaL_testudata(L, index, type_names[type]));
}

// The default stands in only for a value that is not a handle of this type. A dead handle gives
// null even when a default was passed.
void* check_handle(lua_State* L, int index, int type, void* def)
{
    LuaUserdata* handle = test_handle(L, index, type);
    return handle ? handle_record(handle) : def;
}

LuaUserdata* required_handle(lua_State* L, int index, int type)
{
    return static_cast<LuaUserdata*>(luaL_checkudata(L, index, type_names[type]));
}

// Marks every handle to the record, since a script may hold several. The pointer is only compared,
// but this must happen before its memory is used again: by then an old handle would lead to the
// new record.
void invalidate(int type, const void* record)
{
    for (LuaUserdata* handle : live(type))
        if (handle->record == record)
            handle->valid = 0;
}

// True when every argument is alive. The walk stops at the first dead one or nil, so an argument
// of a wrong type after it raises no error. Characters and objects must also have their own valid
// flag set; for rooms and areas the handle alone decides.
int lua_valid(lua_State* L)
{
    const int count = lua_gettop(L);
    if (!count)
        lua_script_error(L, "lua: valid(): none parameters.");
    bool alive = true;
    for (int i = 1; i <= count && alive; ++i) {
        if (lua_isnil(L, i)) {
            alive = false;
        } else if (LuaUserdata* handle = test_handle(L, i, H_CHAR)) {
            CHAR_DATA* ch = static_cast<CHAR_DATA*>(handle_record(handle));
            alive = ch && ch->valid;
        } else if (LuaUserdata* handle = test_handle(L, i, H_OBJ)) {
            OBJ_DATA* obj = static_cast<OBJ_DATA*>(handle_record(handle));
            alive = obj && obj->valid;
        } else if (LuaUserdata* handle = test_handle(L, i, H_ROOM)) {
            alive = handle_record(handle) != nullptr;
        } else if (LuaUserdata* handle = test_handle(L, i, H_AREA)) {
            alive = handle_record(handle) != nullptr;
        } else {
            lua_script_error(L, "lua: valid(): invalid type object - need Area/Char/Obj/Room!");
        }
    }
    lua_settop(L, 0);
    lua_pushboolean(L, alive);
    return 1;
}

} // namespace

// Lets C++ code read, assign or call a member by name as a script would. The stack must hold the
// handle and then count arguments on top; the results take the handle's place and their number is
// returned.
int lua_member_access(lua_State* L, LuaHandleType type, const char* name, int count, int results,
                      lua_CFunction continuation, bool set)
{
    // With five entries on the stack and a count of 2, the handle is at 3 and its arguments at 4
    // and 5.
    const int at = lua_gettop(L) - count;
    LuaUserdata* handle = test_handle(L, at, type);
    if (!handle)
        lua_script_error(L, "%s expected, got %s", type_names[type], luaL_typename(L, at));
    if (!handle_record(handle))
        lua_script_error(L, "Calling method/property %s of nil object", name);
    const NameTable& table = name_table(type);
    auto found = table.find(name);
    if (found == table.end())
        return luaL_error(L, " no such method/property '%s'", name);
    if (set) {
        if (count < 1)
            lua_script_error(L, "Setting property %s: no value", name);
        // Through __newindex, so that a read-only property or a method is
        // refused as an assignment in a script is.
        lua_pushstring(L, name);
        // Puts the name under the value, the order lua_settable expects. That call pops both and
        // the handle is removed after it, so with a count of 1 the return value is 0.
        lua_insert(L, -2);
        lua_settable(L, at);
        lua_remove(L, at);
        return lua_gettop(L) - at + 1;
    }
    lua_getfield(L, at, name);
    // The value or method closure replaces the handle. For a method it now lies right below its
    // arguments, as a Lua call needs; a property with no arguments is already the single result.
    lua_replace(L, at);
    if (found->second->set)
        return lua_gettop(L) - at + 1;
    // If the method yields, control does not come back to this line; Lua resumes in the
    // continuation, which has to finish the work.
    lua_callk(L, count, results, 0, continuation);
    return lua_gettop(L) - at + 1;
}

// Also serves as a marker: being non-null it makes the read path treat the name as a property, and
// the write path compares against it to refuse the assignment.
int lua_setter_bug(lua_State* L, void*)
{
    lua_script_error(L, "lua_setter_bug: try set value for property without setter!");
}

// A script can store a method and call it much later, when the object may be gone, so the handle
// is checked again here and not only when the method was fetched.
int lua_method_trampoline(lua_State* L)
{
    const NameEntry* entry = static_cast<const NameEntry*>(lua_touserdata(L, lua_upvalueindex(2)));
    void* record = handle_record(static_cast<LuaUserdata*>(lua_touserdata(L, lua_upvalueindex(1))));
    if (!record)
        lua_script_error(L, "Calling method/property %s of nil object", entry->name);
    return call_member(L, entry->get, record);
}

// Formats the message, adds the call stack and raises it as a Lua error. It does not return, so
// callers need no code after it.
void lua_script_error(lua_State* L, const char* format, ...)
{
    char buffer[4608];
    va_list args;
    va_start(args, format);
    // The returned length is that of the full text, even when it was cut. A message of 5000
    // characters exceeds the 4608-byte buffer, so the appends below add nothing and do not write
    // past the end.
    int length = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    auto append = [&](const char* line_format, auto... values) {
        if (length >= 0 && size_t(length) < sizeof buffer)
            length += snprintf(buffer + length, sizeof buffer - length, line_format, values...);
    };
    append("%s", "\r\nStack trace:\r\n");
    lua_Debug ar;
    // Level 0 is the function running now; the walk ends when Lua reports no further level.
    // Printed levels start at 1.
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sln", &ar);
        if (!strcmp(ar.what, "C"))
            append("  %d: C %s %s\r\n", level + 1, ar.namewhat ? ar.namewhat : "", ar.name ? ar.name : "?");
        else
            append("  %d: %s at line %d\r\n", level + 1, ar.short_src, ar.currentline);
    }
    // Lua takes its own copy, so the local buffer may vanish when the error unwinds the stack.
    lua_pushstring(L, buffer);
    lua_error(L);
    __builtin_unreachable();
}

void lua_push_affect(lua_State* L, AFFECT_LIST* affect) { push_handle(L, H_AFFECT, affect); }
void lua_push_area(lua_State* L, AREA_DATA* area) { push_handle(L, H_AREA, area); }
void lua_push_char(lua_State* L, CHAR_DATA* ch) { push_handle(L, H_CHAR, ch); }
void lua_push_obj(lua_State* L, OBJ_DATA* obj) { push_handle(L, H_OBJ, obj); }
void lua_push_room(lua_State* L, ROOM_INDEX_DATA* room) { push_handle(L, H_ROOM, room); }

// These tests look at the type alone and are true for a dead handle too.
bool lua_is_area(lua_State* L, int index) { return test_handle(L, index, H_AREA); }
bool lua_is_char(lua_State* L, int index) { return test_handle(L, index, H_CHAR); }
bool lua_is_obj(lua_State* L, int index) { return test_handle(L, index, H_OBJ); }
bool lua_is_room(lua_State* L, int index) { return test_handle(L, index, H_ROOM); }

AREA_DATA* lua_check_area(lua_State* L, int index, AREA_DATA* def)
{
    return static_cast<AREA_DATA*>(check_handle(L, index, H_AREA, def));
}
CHAR_DATA* lua_check_char(lua_State* L, int index, CHAR_DATA* def)
{
    return static_cast<CHAR_DATA*>(check_handle(L, index, H_CHAR, def));
}
OBJ_DATA* lua_check_obj(lua_State* L, int index, OBJ_DATA* def)
{
    return static_cast<OBJ_DATA*>(check_handle(L, index, H_OBJ, def));
}
ROOM_INDEX_DATA* lua_check_room(lua_State* L, int index, ROOM_INDEX_DATA* def)
{
    return static_cast<ROOM_INDEX_DATA*>(check_handle(L, index, H_ROOM, def));
}

// Gives the handle itself, dead or alive, so the caller must look at its valid mark before using
// the record.
LuaUserdata* lua_arg_handle(lua_State* L, int index, LuaHandleType type)
{
    return required_handle(L, index, type);
}
// This and the similar functions below raise an error for a missing or wrong argument but return
// null for a dead handle, so each caller has to test the result.
AFFECT_LIST* lua_arg_affect(lua_State* L, int index)
{
    return static_cast<AFFECT_LIST*>(handle_record(required_handle(L, index, H_AFFECT)));
}
AREA_DATA* lua_arg_area(lua_State* L, int index)
{
    return static_cast<AREA_DATA*>(handle_record(required_handle(L, index, H_AREA)));
}
CHAR_DATA* lua_arg_char(lua_State* L, int index)
{
    return static_cast<CHAR_DATA*>(handle_record(required_handle(L, index, H_CHAR)));
}
OBJ_DATA* lua_arg_obj(lua_State* L, int index)
{
    return static_cast<OBJ_DATA*>(handle_record(required_handle(L, index, H_OBJ)));
}
ROOM_INDEX_DATA* lua_arg_room_handle(lua_State* L, int index)
{
    return static_cast<ROOM_INDEX_DATA*>(handle_record(required_handle(L, index, H_ROOM)));
}

ROOM_INDEX_DATA* lua_arg_room(lua_State* L, int index)
{
    // Tests the actual type, so a string of digits is not taken as a room number but refused as a
    // non-room.
    if (lua_type(L, index) == LUA_TNUMBER)
        return get_room_index(int(lua_tointeger(L, index)));
    return lua_arg_room_handle(L, index);
}

int64_t lua_arg_flag(lua_State* L, int index, const FLAG_TABLE& table)
{
    return table.value64_by_name(luaL_checkstring(L, index));
}

// Besides the handles, the delayed-script side is told to forget the pointer; rooms and affects
// below have only their handles marked.
void invalidate_lua_chars(CHAR_DATA* ch)
{
    invalidate(H_CHAR, ch);
    lua_delayed_forget(ch);
}

void invalidate_lua_objs(OBJ_DATA* obj)
{
    invalidate(H_OBJ, obj);
    lua_delayed_forget(obj);
}

void invalidate_lua_rooms(ROOM_INDEX_DATA* room)
{
    invalidate(H_ROOM, room);
}

void invalidate_lua_affects(AFFECT_LIST* affect)
{
    invalidate(H_AFFECT, affect);
}

// Counts handles not yet collected, including those already marked dead. An unknown type name
// gives 0.
int lua_live_handles(const char* type)
{
    for (int i = 0; i < H_COUNT; ++i)
        if (!strcmp(type_names[i], type))
            return int(live(i).size());
    return 0;
}

// Leaves exactly one value on the stack in every case, nil for an unsupported type, so positions
// stay right even when it returns false. With dead_as_nil, a character or object that does not
// test as true is passed as nil.
bool push_script_value(lua_State* L, const ScriptValue& value, bool dead_as_nil)
{
    switch (value.GetType()) {
    case SVT_INT:
        lua_pushinteger(L, lua_Integer(value.GetInt()));
        return true;
    case SVT_STRING:
        lua_pushstring(L, value.GetString());
        return true;
    case SVT_CHAR:
        lua_push_char(L, dead_as_nil && !value.IsTrue() ? nullptr : value.GetChar());
        return true;
    case SVT_OBJ:
        lua_push_obj(L, dead_as_nil && !value.IsTrue() ? nullptr : static_cast<OBJ_DATA*>(value.GetPointer()));
        return true;
    case SVT_ROOM:
        lua_push_room(L, static_cast<ROOM_INDEX_DATA*>(value.GetPointer()));
        return true;
    case SVT_AREA:
        lua_push_area(L, static_cast<AREA_DATA*>(value.GetPointer()));
        return true;
    case SVT_TIME:
        // The time is cut to 32 bits with a sign before it reaches the script.
        lua_pushinteger(L, int32_t(value.GetTime()));
        return true;
    default:
        lua_pushnil(L);
        return false;
    }
}

// A bad value is logged but still takes its place as nil, so the returned count matches what was
// pushed and later arguments do not shift.
int push_script_values(lua_State* L, const Vector<ScriptValue>& args)
{
    for (const ScriptValue& value : args)
        if (!push_script_value(L, value, false))
            log_bug("LuaVM::CallFunctionArguments(): Invalid argument type while calling lua function");
    return int(args.size());
}

void lua_register_library(lua_State* L)
{
    lua_register_world_library(L);
    lua_register(L, "valid", lua_valid);
}

int lua_get_extra_descr(lua_State* L, EXTRA_DESCR_DATA* list)
{
    lua_pushstring(L, extra_descr_text(list, String(luaL_checkstring(L, 1))).c_str());
    return 1;
}

// Takes the list head by reference, since adding an entry may have to change it. Both arguments
// must be strings.
int lua_set_extra_descr(lua_State* L, EXTRA_DESCR_DATA*& list)
{
    const char* keyword = luaL_checkstring(L, 1);
    extra_descr_set(list, keyword, String(luaL_checkstring(L, 2)));
    return 0;
}

// A keyword that is not found is ignored without an error.
int lua_remove_extra_descr(lua_State* L, EXTRA_DESCR_DATA*& list)
{
    if (EXTRA_DESCR_DATA* found = extra_descr_find(list, String(luaL_checkstring(L, 1))))
        extra_descr_remove(list, found);
    return 0;
}

// Returns 1, the number of Lua results and not the value, so a member can end with a direct return
// of this call; the two functions below work the same way.
int lua_return_bool(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

int lua_return_int(lua_State* L, int64_t value)
{
    lua_pushinteger(L, lua_Integer(value));
    return 1;
}

int lua_return_text_or_nil(lua_State* L, const char* text)
{
    if (text && *text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
    return 1;
}
