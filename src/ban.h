// Ban rules: patterns over a connection's character name, host and address
// that keep it out for one purpose.
#pragma once

#include <cstdint>

#include "std/string.h"

struct DESCRIPTOR_DATA;

// What a rule bans; a rule applies only to a question for exactly its bits.
constexpr int64_t BAN_REMOVE = 0x1;
constexpr int64_t BAN_NEWBIE = 0x4; // creating new characters
constexpr int64_t BAN_ALL = 0x8;    // entering at all
constexpr int64_t BAN_PERMIT = 0x10; // entering without the permit flag

struct BanMatcher;

struct BAN_DATA {
    explicit BAN_DATA(const char* text);
    ~BAN_DATA();
    BAN_DATA(const BAN_DATA&) = delete;
    BAN_DATA& operator=(const BAN_DATA&) = delete;

    BAN_DATA* next = nullptr;
    String pattern; // a regular expression, matched whole without regard to case
    int64_t target = 0;
    int level = 0;   // of the immortal who set it
    int64_t from = 0; // seconds
    int64_t to = 0;   // seconds; 0 or less: never expires
    int line = 0;     // in the ban file; 0 when not read from it
    // The compiled pattern, made on first use.
    BanMatcher* matcher = nullptr;
};

// Head of the rules; rule numbers count from here, starting at 1.
extern BAN_DATA* ban_list;

// Reads the ban file; each rule goes to the head, so the list runs in the
// reverse order of the file. A missing file means no rules.
void load_bans();
// Whether a rule for exactly target matches the connection's character
// name, host or address. Expired rules met on the way are announced and
// dropped.
bool check_ban(DESCRIPTOR_DATA* d, int64_t target);
// Unlinks the rule and frees it.
void ban_remove(BAN_DATA* rule);
