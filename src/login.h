// Accounts of players.
#pragma once

#include <cstdint>

#include "ip_history.h"
#include "std/string.h"

struct CHAR_DATA;

// The account every character of one player belongs to. Only the password's
// salted hash is kept; the clear text passes through and is forgotten.
struct LOGIN_DATA {
    static constexpr int ACCESS_RULES = 4;

    LOGIN_DATA();

    // Reads the account file; a fresh record of the name until account
    // files exist.
    bool load(const char* account_name, const char* path, bool missing_ok);
    bool save();
    // Fills empty host names from the addresses (after a player file).
    bool repair_addresses(CHAR_DATA* ch);
    // Stores the hash of text as the password.
    void set_password(const char* text);
    // Whether text is the password.
    bool check_password(const char* text) const;
    // Finds the account of the named character: 0 no such character, 1
    // damaged files, 2 unacceptable name, 3 found.
    int load_by_char(const char* char_name);

    // Views of the rules and the history for the ipsec command.
    void show_access_rules(CHAR_DATA* viewer) const;
    void show_history(CHAR_DATA* viewer) const;
    void show_history_brief(CHAR_DATA* viewer) const;

    // Rule i allows min_ip[i]..max_ip[i]; both 0 allows nothing.
    uint32_t min_ip[ACCESS_RULES] = {0, 0, 0, 0};
    uint32_t max_ip[ACCESS_RULES] = {0xFFFFFFFF, 0, 0, 0};
    String name;
    String password; // hash
    int id = 0;
    uint32_t last_ip = 0;
    uint32_t this_ip = 0;
    String last_dns;
    String this_dns;
    int64_t this_time = 0;
    int64_t last_time = 0;
    int64_t out_time = 0;  // a character of the account left
    int64_t quit_time = 0; // left from a room that was not safe
    int64_t played = 0;    // seconds
    bool loaded = false;   // read from its file or made for the character
    IpHistory history;
};

// Records in the character's account that it left the game.
bool note_exit(CHAR_DATA* ch);
// After a Russian rename: the account's list of characters takes the new
// nominative, and the account is saved.
bool update_multi_rus_name(CHAR_DATA* ch);
