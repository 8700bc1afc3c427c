// What a clan has declared toward the other clans: war, neutral or peace,
// with the time of the last stamped change of each declaration.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct CLAN_DATA;

constexpr int DIPLOMACY_WAR = -1;
constexpr int DIPLOMACY_NEUTRAL = 0;
constexpr int DIPLOMACY_PEACE = 1;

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

    CLAN_DATA* owner;
    Vector<DiplomacyEntry> entries;
};
