// The dungeon adventure: players of a level band get each a private copy
// of generated maze levels, with monsters, a boss, a key and a locked
// portal per level; the first to kill every boss and pass the last portal
// wins.
#pragma once

#include <cstdint>
#include <vector>

#include "game.h"
#include "std/string.h"
#include "std/vector.h"

class ScriptValue;
struct AREA_DATA;
struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

constexpr int DUNGEON_TEMPLATE_VNUM = 700000;
// Template level i holds the vnums 700000 + 10 i .. + 9.
constexpr int DUNGEON_LEVEL_VNUMS = 10;
constexpr int DUNGEON_MIN_LEVELS = 9;
constexpr int DUNGEON_MAX_LEVELS = 22;
constexpr int DUNGEON_CLONE_VNUM = 710000;
// Vnums of one dungeon level in a copy.
constexpr int DUNGEON_COPY_LEVEL_VNUMS = 50;
// Monsters of at least this prototype level are bosses.
constexpr int DUNGEON_BOSS_LEVEL = 45;
constexpr int DUNGEON_FIRST_STAMP = 8888888;

// The template area; a room whose area's source it is lies in a copy.
extern AREA_DATA* dungeon_template_area;
// The area is a copy of the template made for a game.
bool is_dungeon_copy(const AREA_DATA* area);
// The character stands in such a copy.
bool in_dungeon_copy(const CHAR_DATA* ch);

// What one template level offers, filled at boot.
struct DungeonLevel {
    std::vector<MOB_INDEX_DATA*> mobs;
    std::vector<MOB_INDEX_DATA*> bosses;
    std::vector<ROOM_INDEX_DATA*> rooms;
    std::vector<OBJ_INDEX_DATA*> fixtures;
    std::vector<OBJ_INDEX_DATA*> armour;
    std::vector<OBJ_INDEX_DATA*> weapons;
    std::vector<OBJ_INDEX_DATA*> portals;
    std::vector<OBJ_INDEX_DATA*> keys;
    std::vector<OBJ_INDEX_DATA*> others;
};

// The template levels, in vnum order.
std::vector<DungeonLevel>& dungeon_levels();

// Finds the template area, flags its records, checks its levels and
// registers the dungeon kind. Too few or too many levels stop the server.
void load_dungeon_templates();
// Forgets the template and its levels (the world is going away).
void forget_dungeon_templates();

struct DungeonEntry {
    CHAR_DATA* ch = nullptr;
    String name; // bilingual, at joining
    unsigned id = 0;
    int bosses = 0;
    int kills = 0;
    bool gave_up = false;
};

class DUNGEON : public GAME {
public:
    DUNGEON() = default;
    ~DUNGEON() override;

    const char* name() const override { return "dungeon"; }
    const char* russian_name() const override { return "приключение"; }
    const char* tag() const override { return "{C[ПРИКЛЮЧЕНИЕ]"; }
    void tick() override;
    void finish() override;
    void info(CHAR_DATA* ch) override;
    void join(CHAR_DATA* ch, const char* argument) override;
    void leave(CHAR_DATA* ch) override;
    GAME* spawn() override;
    void on_quit(CHAR_DATA* ch) override;
    void on_enter_world(CHAR_DATA* ch) override;
    bool on_kill(CHAR_DATA* killer, CHAR_DATA* victim) override;
    bool is_unrestricted(CHAR_DATA* ch) override;
    int participant_count() override { return int(participants.size()); }
    String list_info() override;
    void admin(CHAR_DATA* ch, const char* argument) override;
    bool is_participant(CHAR_DATA* ch) override { return active_entry(ch) != nullptr; }

    // Null unless 0 < min < max <= 110 and 1 <= difficulty <= 9 (the
    // admin's check; the schedule always passes valid values).
    static DUNGEON* create(int min, int max, int difficulty);
    // Makes the participant's copy and carries him in.
    void build(CHAR_DATA* ch);
    void recall(CHAR_DATA* ch);
    void release(CHAR_DATA* ch);
    void return_to_world(CHAR_DATA* ch);
    void end();
    // Tells ch why he cannot take part now; true when he can.
    bool may_take_part(CHAR_DATA* ch);
    // The answer of this game to the last portal's use: 1 veto, 0 allow,
    // -1 not this game's user.
    int portal_used(CHAR_DATA* user);

    DungeonEntry* entry_of(CHAR_DATA* ch);
    DungeonEntry* active_entry(CHAR_DATA* ch);
    // The copy owned by ch, or null.
    AREA_DATA* copy_of(CHAR_DATA* ch);

    std::vector<DungeonEntry> participants;
    int difficulty = 1;
    float factor = 1.0f;
    int first_stamp = 0;
    int last_stamp = 0;
    uint32_t created = 0;

private:
    bool wide_range() const { return max_level - min_level > 30; }
    bool all_levels() const { return min_level == 1 && max_level > 9; }
    ROOM_INDEX_DATA* make_room(int x, int y, int entry_direction);
    CHAR_DATA* make_monster(MOB_INDEX_DATA* proto);
    void remove_entry(unsigned id);

    bool ending_ = false;
};

// The dungeons that have started, for the portal callback.
std::vector<DUNGEON*>& started_dungeons();
// The USE callback of the last portal: 1 vetoes the use.
ScriptValue dungeon_portal_on_use(const Vector<ScriptValue>& args);
// The portal stamp counter; the next portal takes the value.
int& dungeon_stamp_counter();
