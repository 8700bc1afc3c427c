// The periodic work of the game's later subsystems. Each moves to its own
// component when that component is built.
#pragma once

struct AREA_DATA;
struct CHAR_DATA;
struct MOB_INDEX_DATA;

struct GAME;

struct GameManager {
    static GameManager& instance();
    void update();
    // Takes the game over, scheduled with its period in seconds.
    void add(GAME* game, int period, int flags);
    // Whether the area may be reset before its full age.
    bool area_resets_early(AREA_DATA* area);
    // What the running games say of the attack: 1 allowed, 0 forbidden (the
    // observer, when given, is told why), -1 no game has an opinion.
    int may_attack(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* observer);
    // Whether the running games let the user use the skill on the target;
    // a refusal tells the user.
    bool allows_skill(CHAR_DATA* user, CHAR_DATA* target, int sn);
    // The running game the character takes part in, or null.
    GAME* game_of_char(CHAR_DATA* ch);
    // The running game that claims mobiles of the prototype, or null.
    GAME* game_of_mob_index(MOB_INDEX_DATA* proto);
    // Whether a game keeps the mobile inside its area.
    bool keeps_in_area(CHAR_DATA* mobile);
    // Whether a game took the death over, so that the ordinary one stops.
    bool on_kill(CHAR_DATA* killer, CHAR_DATA* victim);
};

void alchemy_hour_update();
void song_update();
void PulseMine();
void labyrinth_update();
void war_update();

struct DESCRIPTOR_DATA;

// Per-level weapon damage statistics; the entry zeroes them before boot.
void clear_damage_stats();
// Drops the help entry this connection was editing.
void helpedit_release_connection(DESCRIPTOR_DATA* d);
// Frees unused school clone areas at the end of a pulse.
void school_garbage_collector();
