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

// Runes.
void runes_load();

// Script variables and the areas' Lua chunks.

// Area files and their links.

// Mines, alchemy and flora.
void ores_init();
struct Flora {
    static void init();
};
// A plant of a room's flora. There are no plants yet: the list of a room
// is empty, so nothing is found and nothing bears fruit.
struct Plant;
// The plants of the character's room, one line each, or why there are none.
void plant_list_show(CHAR_DATA* ch);
// The first plant of the room that the character sees and the word names.
Plant* plant_list_find(ROOM_INDEX_DATA* room, CHAR_DATA* ch, const char* word);
// Its declinable name ("stem|nom|gen|dat|acc|ins|pre").
const char* plant_declined_name(const Plant* plant);
bool plant_has_fruit(const Plant* plant);
// One fruit goes to the character (the room sees it picked); null when he
// could not take it (he was told why).
OBJ_DATA* plant_pick_fruit(CHAR_DATA* ch, Plant* plant);

