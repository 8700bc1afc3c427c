// Char.action: scenes between two characters written as tables of
// instruction strings, able to pause the handler thread between entries.
#pragma once

struct lua_State;

// The Char method: the record is the acting character; its Lua arguments
// (the action table, the other character, an optional object or text and
// further values) start at position 1.
int lua_char_action(lua_State* L, void* record);
// Goes on with a paused action when its handler thread is resumed.
int char_action_continue(lua_State* L);
// The custom message format the last action set or restored.
const char* lua_action_custom_format();
