// What a clan has declared toward the other clans: war, neutral or peace,
// with the time of the last stamped change of each declaration.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;
struct CLAN_DATA;

constexpr int DIPLOMACY_WAR = -1;
constexpr int DIPLOMACY_NEUTRAL = 0;
constexpr int DIPLOMACY_PEACE = 1;

// A declaration may change once in this many seconds (a week).
constexpr int64_t DIPLOMACY_PAUSE_SECONDS = 604800;

struct DiplomacyEntry {
    int64_t changed_at = -1; // -1 when never stamped
    String clan;             // the other clan's name
    int state = DIPLOMACY_WAR;
};

class ClanDiplomacy {
public:
    explicit ClanDiplomacy(CLAN_DATA* owner_clan = nullptr) : owner(owner_clan) {}

    // The clan file's value: triples of time, state and clan name up to the
    // "0 0 0" end (or the end of the text), appended in order. False on a
    // triple that cannot be read; the entries before it stay.
    bool read(const char* text);
    // The clan file's line: "Diplomacy ", each entry, "0 0 0" and CR LF.
    void write(String& out) const;

    // The declared state; an unlisted clan is at war, except the owner
    // itself, which is at peace with itself.
    int state_toward(const CLAN_DATA* other) const;
    // When the declaration toward the clan was last stamped; -1 when never
    // or unlisted.
    int64_t changed_at(const CLAN_DATA* other) const;
    // Declares the state, listing the clan when it is not yet; a stamp
    // records the present time.
    void set_state(const CLAN_DATA* other, int state, bool stamp);

    CLAN_DATA* owner;
    Vector<DiplomacyEntry> entries;

private:
    const DiplomacyEntry* find(const CLAN_DATA* other) const;
};

// The relation of two clans: the lower of their declarations toward each
// other; war when b is missing.
int clan_relation(CLAN_DATA* a, CLAN_DATA* b);

// "clanwork diplomacy": showing and declaring the caller's clan's relations.
bool clanwork_diplomacy(CHAR_DATA* ch, char* argument);
