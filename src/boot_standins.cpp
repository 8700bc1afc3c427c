// Stand-ins for the later components that the world boot calls: none of
// them is built yet, so each only reports its call and does nothing. The
// real ones replace them, component by component, in their own files.
#include "boot_standins.h"

#include "db.h"
#include "periodic_standins.h"

void check_build_marker() { note_boot_step("check_build_marker"); }

void auction_reset() { note_boot_step("auction_reset"); }
void wars_reset() { note_boot_step("wars_reset"); }

void runes_load() { note_boot_step("runes_load"); }

void meteor_store_vars() {}



void mansions_load() { note_boot_step("mansions_load"); }

Rating& Rating::instance()
{
    static Rating rating;
    note_boot_step("Rating::instance");
    return rating;
}

void Rating::load() { note_boot_step("Rating::load"); }
void Rating::add_clan(CLAN_DATA*) {}
int Rating::push_ranking(lua_State*) { return 0; }
void ores_init() { note_boot_step("ores_init"); }
void alchemy_init() { note_boot_step("alchemy_init"); }
void vote_load() { note_boot_step("vote_load"); }
void Flora::init() { note_boot_step("Flora::init"); }

Bank* get_bank()
{
    note_boot_step("get_bank");
    return nullptr;
}

void notes_load() { note_boot_step("notes_load"); }

ItemGenerator& ItemGenerator::instance()
{
    static ItemGenerator generator;
    return generator;
}

void ItemGenerator::init(int) { note_boot_step("ItemGenerator::init"); }

void ItemGenerator::add_template(int, int64_t, int) {}

void music_load() { note_boot_step("music_load"); }

GQ::GQ(int) { note_boot_step("GQ"); }

void GameManager::add(GAME* game, int, int)
{
    note_boot_step("GameManager::add");
    delete game;
}

void dungeon_templates_load() { note_boot_step("dungeon_templates_load"); }
void sphere_maps_load() { note_boot_step("sphere_maps_load"); }
