// Tournaments: players organise a fight with its own rules and price,
// others join for a fee, and the last side standing shares the fees.
#pragma once

#include <cstdint>

struct AREA_DATA;
struct CHAR_DATA;
struct WAR_DATA;
struct WAR_PLAYER;

constexpr int WAR_MAX = 3;
constexpr int WAR_PLAYER_ACCEPTED = 1;
constexpr int WAR_PLAYER_APPLIED = 4;
// Players who want to hear of tournaments (an act bit).
constexpr int64_t SHOW_TOURS = 0x10;

// Rule bits.
constexpr int64_t WAR_RULE_ACCEPT = 0x100;

extern WAR_DATA* war_list;
extern unsigned char war_next_number;

struct WarOption {
    const char* english;
    const char* russian;
    const char* on_text;
    const char* off_text;
    const char* description;
    int cost;
    int64_t bits;
    int value;
    int kind; // 1 number or area, 4 win condition, 8 death mode, 2 rule flag
};
constexpr int WAR_OPTIONS = 30;
extern const WarOption war_options[WAR_OPTIONS];

void wars_init();
int war_cost(const WAR_DATA* war);

// The tournament's death modes.
constexpr int WAR_DEATH_RESTORING = 0;
constexpr int WAR_DEATH_STANDARD = 1;
constexpr int WAR_DEATH_LOOTING = 2;

// The queries of the fight, movement, magic and death code; each is false
// for a mobile.
// ch is an accepted participant of the tournament (of any, for null).
bool in_war(CHAR_DATA* ch, WAR_DATA* war);
// Both signed up for the same tournament, accepted or not.
bool same_war(CHAR_DATA* a, CHAR_DATA* b);
// Players of one tournament on opposing sides.
bool war_opponents(CHAR_DATA* a, CHAR_DATA* b);
// The enemies the character lists mark: war_opponents.
bool war_enemies(CHAR_DATA* a, CHAR_DATA* b);
// Accepted participants of one tournament whose death mode is the mode.
bool war_death_mode_is(CHAR_DATA* a, CHAR_DATA* b, int mode);
// ch's tournament allows none of the bits (8 safe rooms, 1 teleport, ...).
bool war_forbids(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high);
// ch's tournament has one of the bits (0x40 beyond the level range, 0x80
// nobody else may attack its players).
bool war_has_rule(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high);
// The area of the player's tournament; null for the world or none.
AREA_DATA* tournament_battlefield(CHAR_DATA* ch);
// An opponent's death in a running tournament that does not loot.
bool war_death_keeps_experience(CHAR_DATA* victim, CHAR_DATA* killer);
// The victim leaves the tournament; the killer's kills count; it may end.
void war_death(CHAR_DATA* killer, CHAR_DATA* victim);
WAR_DATA* war_organized_by(CHAR_DATA* ch);
// False when the player was in no tournament.
bool war_leave(CHAR_DATA* ch);
bool war_check_end(WAR_DATA* war, bool check_only);
void war_end(WAR_DATA* war);
void war_message(WAR_DATA* war, const char* format, ...) __attribute__((format(printf, 2, 3)));
void war_update();
bool do_tournament_cancel(CHAR_DATA* ch, char* argument);
