// Stand-ins for the loaders of later components that the world boot calls
// in its fixed order. Each gives the neutral answer and reports its call to
// the boot's step observer; each moves to its own component, with its real
// behaviour, when that component is built.
#pragma once

#include <cstdint>

#include "game.h"

struct AREA_DATA;
struct CHAR_DATA;
struct CLAN_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;
struct lua_State;


// Script variables and the areas' Lua chunks.

// Area files and their links.

// Mines, alchemy and flora.
void alchemy_init();

