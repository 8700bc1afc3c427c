/*
 * Backs the variable and event methods of the Char, Obj, Room and Area handles. Each exported
 * function casts the untyped record to its own type and passes the record's variable list or event
 * list to one shared helper, which reads the Lua arguments and pushes the results. Variables go
 * straight to the record's ScriptVarList. Adding an event first goes through own_events, which may
 * replace the record's list pointer, so a pointer read before that call may no longer be the
 * record's list afterwards.
 */
#include "lua_var_lib.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <lua.hpp>

#include "events.h"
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

// Gives the script a number in every case: a value whose type is not SVT_INT, such as a string or
// a handle, reads as 0 and raises no error.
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
    // Tells the plain Lua types apart by their type tag, so the string "5" is stored as a string
    // and not as the number 5. Tables, nil and userdata fall to the handle checks below.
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
    // These checks serve as probes: the null last argument asks for a null result on a mismatch,
    // so that the next handle type gets its turn.
    if (CHAR_DATA* ch = lua_check_char(L, 2, nullptr))
        return ScriptValue(ch);
    if (OBJ_DATA* obj = lua_check_obj(L, 2, nullptr))
        return ScriptValue(obj);
    if (ROOM_INDEX_DATA* room = lua_check_room(L, 2, nullptr))
        return ScriptValue(room);
    if (AREA_DATA* area = lua_check_area(L, 2, nullptr))
        return ScriptValue(area);
    // Nothing is returned after this call, so the function relies on lua_script_error raising and
    // not coming back.
    lua_script_error(L, "%s.set_var: unknown type value not supported", type);
}

// Arguments are name, value and an optional duration text, which is empty when left out. The value
// is converted before the list is touched, so an unsupported type raises an error and leaves the
// variables as they were.
int set_var(lua_State* L, ScriptVarList& vars, const char* type)
{
    const char* name = luaL_checkstring(L, 1);
    const ScriptValue value = value_at(L, type);
    const char* duration = luaL_optstring(L, 3, "");
    vars.SetForDuration(name, value, duration);
    return 0;
}

// Delete wants the type as well as the name, so the entry is looked up first and its own type
// passed on. A name that is not in the list is ignored without an error.
int remove_var(lua_State* L, ScriptVarList& vars)
{
    const char* name = luaL_checkstring(L, 1);
    const int found = vars.Find(name, 0);
    if (found >= 0)
        vars.Delete(name, vars.vars[unsigned(found)].value.GetType());
    return 0;
}

// The record's own handler list, made on first use. A list still shared
// with the prototype is copied first, so that one mobile's or object's
// change stays its own.
Event* own_events(Event*& events, const Event* prototype_events, int kind)
{
    // With no prototype list to compare, as for rooms and areas, a list that exists is returned as
    // it is.
    if (events && events != prototype_events)
        return events;
    // A record with no list starts empty here, even if its prototype has handlers; copying happens
    // just when the record points at the prototype's list.
    Event* own = NEW_RECORD Event(kind);
    if (events) {
        for (const EventHandler* handler : events->handlers)
            if (handler->event_index >= 0) {
                // Each handler is cloned, so that marking one in the copy cannot touch the
                // prototype's. Those already marked with a negative event_index are left behind,
                // and count is raised by hand because the push bypasses AddEvent.
                own->handlers.push_back(NEW_RECORD EventHandler(*handler));
                ++own->count;
            }
        // Both flags are carried over as they stand, not worked out again from the handlers
        // copied.
        own->has_tick = events->has_tick;
        own->has_random = events->has_random;
    }
    // The reference is the record's own field, so this line makes the switch. The shared list is
    // not freed, as the prototype still points to it.
    events = own;
    return own;
}

// add_event(function, event, chance, param): the list is made even when
// nothing is attached.
int add_event(lua_State* L, Event*& events, const Event* prototype_events, int kind)
{
    const char* function = luaL_checkstring(L, 1);
    const char* event = luaL_checkstring(L, 2);
    // Chance defaults to 100 and param to an empty string, so a script may pass the function and
    // event names alone.
    const int chance = int(luaL_optinteger(L, 3, 100));
    const char* param = luaL_optstring(L, 4, "");
    Event* list = own_events(events, prototype_events, kind);
    return lua_return_bool(L, *function && *event && list->AddEvent(event, chance, param, function));
}

// Marks every handler running the function; the list drops them after its
// next run.
int remove_event(lua_State* L, Event* events)
{
    // Handlers are found by their whole action text: for the function greet that is "lua:greet()".
    // A name too long for the buffer gives false, since a cut-off text could match the wrong
    // handler; the longest that fits has 1017 bytes.
    const char* function = luaL_checkstring(L, 1);
    char action[1024];
    const int length = snprintf(action, sizeof action, "lua:%s()", function);
    if (!*function || !events || events->handlers.empty() || length < 0 || size_t(length) >= sizeof action)
        return lua_return_bool(L, false);
    bool marked = false;
    for (EventHandler* handler : events->handlers)
        if (handler->event_index >= 0 && handler->action == action) {
            // Marking leaves the vector's size and order alone, so a loop running over the same
            // list stays valid.
            handler->event_index = -1;
            marked = true;
        }
    return lua_return_bool(L, marked);
}

} // namespace

// The prototype's list goes along so that own_events can tell a shared list from the mobile's own;
// a mobile without a prototype passes null.
int lua_char_add_event(lua_State* L, void* record)
{
    CHAR_DATA* ch = static_cast<CHAR_DATA*>(record);
    return add_event(L, ch->events, ch->prototype ? ch->prototype->events : nullptr, EVENTS_MOBILE);
}
int lua_obj_add_event(lua_State* L, void* record)
{
    OBJ_DATA* obj = static_cast<OBJ_DATA*>(record);
    return add_event(L, obj->events, obj->prototype ? obj->prototype->events : nullptr, EVENTS_OBJECT);
}
// Rooms pass no prototype list, so a handler is added to the room's list directly.
int lua_room_add_event(lua_State* L, void* record)
{
    return add_event(L, static_cast<ROOM_INDEX_DATA*>(record)->events, nullptr, EVENTS_ROOM);
}
int lua_area_add_event(lua_State* L, void* record)
{
    return add_event(L, static_cast<AREA_DATA*>(record)->events, nullptr, EVENTS_AREA);
}
int lua_char_remove_event(lua_State* L, void* record)
{
    return remove_event(L, static_cast<CHAR_DATA*>(record)->events);
}
int lua_obj_remove_event(lua_State* L, void* record)
{
    return remove_event(L, static_cast<OBJ_DATA*>(record)->events);
}
int lua_room_remove_event(lua_State* L, void* record)
{
    return remove_event(L, static_cast<ROOM_INDEX_DATA*>(record)->events);
}
int lua_area_remove_event(lua_State* L, void* record)
{
    return remove_event(L, static_cast<AREA_DATA*>(record)->events);
}

// Gives C++ callers the same copy-on-first-change step that add_event uses. The result is not
// null, and the record's events field points to it afterwards.
Event* lua_own_events(CHAR_DATA* ch)
{
    return own_events(ch->events, ch->prototype ? ch->prototype->events : nullptr, EVENTS_MOBILE);
}
Event* lua_own_events(OBJ_DATA* obj)
{
    return own_events(obj->events, obj->prototype ? obj->prototype->events : nullptr, EVENTS_OBJECT);
}

// Writes the four variable methods for one record type. The type text is used by set_var alone,
// for its error messages; Record must match the handle the method is registered for, as the cast
// is unchecked.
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
