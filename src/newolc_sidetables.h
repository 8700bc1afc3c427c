// The small side tables read at boot and written back when they change:
// clan members, clan petitions, helpers, testers and criminals; and the
// quick scan of player files that fills the clan member lists.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;
struct CLANPLR_DATA;

// The side tables' state word. While a table is read its loading bit is
// set, and its owner marks no change then; the writers clear the changed
// bits.
constexpr uint64_t SIDE_CLAN_MEMBERS_LOADING = uint64_t(1) << 0;
constexpr uint64_t SIDE_CLAN_MEMBERS_CHANGED = uint64_t(1) << 1;
constexpr uint64_t SIDE_HELPERS_LOADING = uint64_t(1) << 6;
constexpr uint64_t SIDE_HELPERS_CHANGED = uint64_t(1) << 7;
constexpr uint64_t SIDE_TESTERS_LOADING = uint64_t(1) << 9;
constexpr uint64_t SIDE_TESTERS_CHANGED = uint64_t(1) << 10;
extern uint64_t side_table_state;

// Player names, kept sorted without regard to case.
Vector<String>& helper_names();
Vector<String>& tester_names();

// Readers. A wrong header in a line file ends the server; a missing file is
// an empty table.
void load_clan_member_table();
void load_petitions();
void load_helpers();
void load_testers();
void load_criminals();

// Bring a player entering the game into line with the tester list.
void update_tester_status(CHAR_DATA* ch);

// Writers. A side table that cannot be written ends the server.
// save_clan_members returns the state word as it was before.
uint64_t save_clan_members();
void save_helpers();
void save_petitions();
void save_testers();
// False (logged) when the file was not replaced.
bool save_criminals();

// Fills the member record from the head of the player's file and puts it
// at the head of its clan's member list. False when the file is missing or
// unreadable, the player is in no known clan or already listed; the caller
// then destroys the record.
bool optimized_get_player_file(const char* name, CLANPLR_DATA* member);
// The same for the player file exactly as a folder listing names it.
bool quick_scan_player_file(const char* file_name, CLANPLR_DATA* member);
