// What the world knows of some mobile prototypes beyond their area files:
// how they fall on players, whether they snarl as they do, and whether
// killing them is worth anything. The table is applied once at boot.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct MOB_INDEX_DATA;

// Special flags of a mobile prototype, read by aggression.
constexpr int64_t MOBILE_SPECIAL_BEAST_HUNTER = 0x40;  // falls on the beast-spited; sleepers are safe from it
constexpr int64_t MOBILE_SPECIAL_YELLS = 0x80;         // yells at a remembered enemy it attacks
constexpr int64_t MOBILE_SPECIAL_SHIELD_PIERCER = 0x100; // players with the aggression shield are safe from it

struct MobileSpecialRow {
    int vnum;
    int64_t flags;
    bool snarls;
    bool no_experience;
};

extern const MobileSpecialRow mobile_special_rows[];
extern const int mobile_special_row_count;

// Marks the loaded prototypes that the table names; rows whose prototype
// the world lacks are skipped.
void mark_mobile_specials();

// The special flags of a mobile (its prototype's); 0 for players.
int64_t mobile_special_flags(CHAR_DATA* mobile);
// Whether a mobile snarls as it falls on the beast-spited.
bool mobile_snarls(CHAR_DATA* mobile);
// Whether the prototype's mobiles, unmastered, give no experience.
bool prototype_forbids_experience(MOB_INDEX_DATA* proto);
