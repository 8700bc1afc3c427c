// The script-variable methods of the Char, Obj, Room and Area handles:
// get_var, get_int_var, set_var and remove_var on the record's own list.
// Each takes the record; its Lua arguments start at position 1.
#pragma once

struct lua_State;
struct CHAR_DATA;
struct OBJ_DATA;
struct Event;

int lua_char_get_var(lua_State* L, void* record);
int lua_char_get_int_var(lua_State* L, void* record);
int lua_char_set_var(lua_State* L, void* record);
int lua_char_remove_var(lua_State* L, void* record);

int lua_obj_get_var(lua_State* L, void* record);
int lua_obj_get_int_var(lua_State* L, void* record);
int lua_obj_set_var(lua_State* L, void* record);
int lua_obj_remove_var(lua_State* L, void* record);

int lua_room_get_var(lua_State* L, void* record);
int lua_room_get_int_var(lua_State* L, void* record);
int lua_room_set_var(lua_State* L, void* record);
int lua_room_remove_var(lua_State* L, void* record);

int lua_area_get_var(lua_State* L, void* record);
int lua_area_get_int_var(lua_State* L, void* record);
int lua_area_set_var(lua_State* L, void* record);
int lua_area_remove_var(lua_State* L, void* record);

// add_event and remove_event of the four handle types: handlers of global
// Lua functions attached to and detached from the record's own list.
int lua_char_add_event(lua_State* L, void* record);
int lua_obj_add_event(lua_State* L, void* record);
int lua_room_add_event(lua_State* L, void* record);
int lua_area_add_event(lua_State* L, void* record);
int lua_char_remove_event(lua_State* L, void* record);
int lua_obj_remove_event(lua_State* L, void* record);
int lua_room_remove_event(lua_State* L, void* record);
int lua_area_remove_event(lua_State* L, void* record);

// The record's own handler list, made (or copied from its prototype's)
// when it has none of its own.
Event* lua_own_events(CHAR_DATA* ch);
Event* lua_own_events(OBJ_DATA* obj);
