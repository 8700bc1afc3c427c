// The meteorite: a fall time and a target room that the immortals prepare,
// kept across reboots in the script variable store. Nothing counts the
// time down yet; this is the state and its command.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game.h"
#include "std/string.h"

struct CLAN_DATA;

struct ROOM_INDEX_DATA;

struct MeteoriteState {
    int tick = 0;                     // ticks to the fall; 0 unset
    ROOM_INDEX_DATA* room = nullptr;  // null unset
};

extern MeteoriteState meteorite;

// Draws of a random target before the meteorite gives up on a world that
// offers no acceptable room.
constexpr int METEORITE_ROOM_TRIES = 1000;

// Reads (and erases) the saved entity and draws what it lacks.
void meteorite_init();
// Stores the state as the entity "meteorit"; with no room set the saved
// entity is left as it was.
void meteorite_save();
// Whether a random draw may aim at the room.
bool meteorite_room_acceptable(ROOM_INDEX_DATA* room);

// The longest text garble_text works on; the rest is cut off.
constexpr size_t GARBLE_TEXT_LIMIT = 4607;

// A vision of the text: line breaks as blanks, colour codes dropped, the
// first character hidden and the rest randomly hidden, swapped, doubled or
// lost; a higher bonus spoils less.
std::string garble_text(const char* text, int bonus);

// The global quest: the players of a level range race to kill a set of
// chosen mobiles, which the gods keep from everybody else meanwhile.
struct GqEntry {
    CHAR_DATA* character = nullptr;
    int id = 0;
    String name;
    std::vector<int> kills; // one count per target
    bool gave_up = false;
};

struct GqTarget {
    MOB_INDEX_DATA* prototype = nullptr;
    AREA_DATA* area = nullptr;
    int required = 0;
};

struct GQ : GAME {
    // The prototype registered at boot (ticks_left -1, range 1..101).
    explicit GQ(int value);

    const char* name() const override { return "global"; }
    const char* russian_name() const override { return "глобал"; }
    const char* tag() const override { return "{C[ГЛОБАЛЬНОЕ ЗАДАНИЕ]"; }
    void tick() override;
    void finish() override;
    void info(CHAR_DATA* ch) override;
    void join(CHAR_DATA* ch, const char* argument) override;
    void leave(CHAR_DATA* ch) override;
    GAME* spawn() override;
    void on_quit(CHAR_DATA* ch) override;
    void on_enter_world(CHAR_DATA* ch) override;
    bool on_kill(CHAR_DATA* killer, CHAR_DATA* victim) override;
    int may_attack(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* observer) override;
    bool claims_area(AREA_DATA* area) override;
    bool allows_skill(CHAR_DATA* user, CHAR_DATA* target, int sn) override;
    bool is_unrestricted(CHAR_DATA* ch) override;
    bool allows_group_change(CHAR_DATA* ch) override;
    int participant_count() override { return int(participants.size()); }
    String list_info() override;
    void admin(CHAR_DATA* ch, const char* argument) override;
    bool claims_mob_index(MOB_INDEX_DATA* proto) override;
    bool is_participant(CHAR_DATA* ch) override;

    // A new quest for the range with n kills, or null when the world has
    // too few fit targets.
    static GQ* create(int min, int max, int n);
    void prepare(CHAR_DATA* ch);
    void end();
    void hide_target(CHAR_DATA* ch, const char* argument);
    void unhide();

    GqEntry* entry_of(CHAR_DATA* ch);
    GqEntry* active_entry(CHAR_DATA* ch);
    bool is_target(CHAR_DATA* mob);
    int total_required() const;
    int active_count() const;

    std::vector<GqEntry> participants;
    std::vector<GqTarget> targets;
    CHAR_DATA* winner = nullptr;
    int winner_id = 0;
    String winner_name;
    std::vector<int> winner_kills;
    bool hidden = false;
    MOB_INDEX_DATA* hidden_target = nullptr;
    ROOM_INDEX_DATA* hidden_room = nullptr;
    String hint;
    std::vector<CLAN_DATA*> clans;
    bool end_at_next_tick = false;
};

// The hidden target's prototype and its hiding room (one entry while a
// target is hidden).
std::map<MOB_INDEX_DATA*, ROOM_INDEX_DATA*>& gq_hidden_targets();
// Moves a mobile of the hidden prototype into its hiding place.
void move_hidden_target(CHAR_DATA* mob);
