// The periodic work of the game's later subsystems. Each moves to its own
// component when that component is built.
#pragma once

#include "game.h"
#include "labirint.h"

struct AREA_DATA;
struct CHAR_DATA;
struct MOB_INDEX_DATA;

struct Murder {
    static Murder& instance();
    void update();
    // Records a kill (duel 1: a duel won) and returns its number; 0 when
    // nothing was recorded.
    int add(CHAR_DATA* killer, CHAR_DATA* victim, int duel);
};

void alchemy_hour_update();
void auction_update();
void song_update();
void PulseMine();
void war_update();

struct DESCRIPTOR_DATA;

// Per-level weapon damage statistics; the entry zeroes them before boot.
void clear_damage_stats();
// Drops the help entry this connection was editing.
void helpedit_release_connection(DESCRIPTOR_DATA* d);
// Frees unused school clone areas at the end of a pulse.
void school_garbage_collector();
