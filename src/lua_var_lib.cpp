#include "lua_var_lib.h"

#include <cstdint>
#include <lua.hpp>

#include "lua_qev_lib.h"
#include "mem.h"
#include "script_value.h"

namespace {

// A record that died since is no record for the script: its handle would be
// a dead one.
int get_var(lua_State* L, const ScriptVarList& vars)
{
    push_script_value(L, vars.Get(luaL_checkstring(L, 1), 0), true);
    return 1;
}

int get_int_var(lua_State* L, const ScriptVarList& vars)
{
    const ScriptValue value = vars.Get(luaL_checkstring(L, 1), 0);
    lua_pushinteger(L, value.GetType() == SVT_INT ? value.IsTrue() : 0);
    return 1;
}

// The value at position 2 as a script value; type: the handle type's name
// for the messages.
ScriptValue value_at(lua_State* L, const char* type)
{
    switch (lua_type(L, 2)) {
    case LUA_TNUMBER:
        return ScriptValue(int(lua_tointeger(L, 2)));
    case LUA_TSTRING:
        return ScriptValue(lua_tostring(L, 2));
    case LUA_TBOOLEAN:
        lua_script_error(L, "%s.set_var: boolean value not supported", type);
    default:
        break;
    }
    if (CHAR_DATA* ch = lua_check_char(L, 2, nullptr))
        return ScriptValue(ch);
    if (OBJ_DATA* obj = lua_check_obj(L, 2, nullptr))
        return ScriptValue(obj);
    if (ROOM_INDEX_DATA* room = lua_check_room(L, 2, nullptr))
        return ScriptValue(room);
    if (AREA_DATA* area = lua_check_area(L, 2, nullptr))
        return ScriptValue(area);
    lua_script_error(L, "%s.set_var: unknown type value not supported", type);
}

int set_var(lua_State* L, ScriptVarList& vars, const char* type)
{
    const char* name = luaL_checkstring(L, 1);
    const ScriptValue value = value_at(L, type);
    const char* duration = luaL_optstring(L, 3, "");
    vars.SetForDuration(name, value, duration);
    return 0;
}

int remove_var(lua_State* L, ScriptVarList& vars)
{
    const char* name = luaL_checkstring(L, 1);
    const int found = vars.Find(name, 0);
    if (found >= 0)
        vars.Delete(name, vars.vars[unsigned(found)].value.GetType());
    return 0;
}

} // namespace

#define VARIABLE_METHODS(prefix, Record, type)                                                                       \
    int lua_##prefix##_get_var(lua_State* L, void* record)                                                           \
    {                                                                                                                \
        return get_var(L, static_cast<Record*>(record)->vars);                                                       \
    }                                                                                                                \
    int lua_##prefix##_get_int_var(lua_State* L, void* record)                                                       \
    {                                                                                                                \
        return get_int_var(L, static_cast<Record*>(record)->vars);                                                   \
    }                                                                                                                \
    int lua_##prefix##_set_var(lua_State* L, void* record)                                                           \
    {                                                                                                                \
        return set_var(L, static_cast<Record*>(record)->vars, type);                                                 \
    }                                                                                                                \
    int lua_##prefix##_remove_var(lua_State* L, void* record)                                                        \
    {                                                                                                                \
        return remove_var(L, static_cast<Record*>(record)->vars);                                                    \
    }

VARIABLE_METHODS(char, CHAR_DATA, "Char")
VARIABLE_METHODS(obj, OBJ_DATA, "Obj")
VARIABLE_METHODS(room, ROOM_INDEX_DATA, "Room")
VARIABLE_METHODS(area, AREA_DATA, "Area")
