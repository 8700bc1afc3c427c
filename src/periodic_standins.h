// The periodic work of the game's later subsystems. Each moves to its own
// component when that component is built.
#pragma once

#include "game.h"
#include "labirint.h"

struct AREA_DATA;
struct CHAR_DATA;
struct MOB_INDEX_DATA;

void war_update();

struct DESCRIPTOR_DATA;

// Drops the help entry this connection was editing.
void helpedit_release_connection(DESCRIPTOR_DATA* d);
