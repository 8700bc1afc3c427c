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

bool same_war(CHAR_DATA* a, CHAR_DATA* b);
bool war_opponents(CHAR_DATA* a, CHAR_DATA* b);
WAR_DATA* war_organized_by(CHAR_DATA* ch);
// False when the player was in no tournament.
bool war_leave(CHAR_DATA* ch);
bool war_check_end(WAR_DATA* war, bool check_only);
void war_end(WAR_DATA* war);
void war_message(WAR_DATA* war, const char* format, ...) __attribute__((format(printf, 2, 3)));
void war_update();
bool do_tournament_cancel(CHAR_DATA* ch, char* argument);
