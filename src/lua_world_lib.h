// The World and Mud tables of the scripts, and the members of the Affect
// handle: affect lists a script builds and then applies.
#pragma once

struct lua_State;

// Sets the globals World and Mud.
void lua_register_world_library(lua_State* L);

// Affect members, on the AFFECT_LIST of the handle: the properties read the
// first record and write every record.
int affect_get_skill(lua_State* L, void* record);
int affect_set_skill(lua_State* L, void* record);
int affect_get_origin(lua_State* L, void* record);
int affect_set_origin(lua_State* L, void* record);
int affect_get_duration(lua_State* L, void* record);
int affect_set_duration(lua_State* L, void* record);
int affect_get_level(lua_State* L, void* record);
int affect_set_level(lua_State* L, void* record);
int affect_add_apply(lua_State* L, void* record);
int affect_clear_apply(lua_State* L, void* record);

// Tries of get_random_obj_name before it answers nil.
constexpr int RANDOM_OBJ_NAME_TRIES = 100;
