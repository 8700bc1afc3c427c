// Random magic loot: a base object from the loot pool with a prefix
// adjective and a suffix noun, each adding its affects and its word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CHAR_DATA;
struct OBJ_DATA;

// The prototypes from which loot is made lie in this range.
constexpr int MAGIC_LOOT_FIRST_VNUM = 201000;
constexpr int MAGIC_LOOT_LAST_VNUM = 210000;

struct MagicLootRow {
    int level;
    uint32_t wear;
    int vnum;
};

struct MagicLootPool {
    std::vector<MagicLootRow> rows; // in load order
    std::vector<int> candidates;    // vnums of the current drop
    int requested_level = 0;        // of the current drop

    // A prototype loaded in the loot range.
    void add(int level, int64_t wear_flags, int vnum);
    // Before a drop: no candidates, no requested level.
    void begin_drop();
};
extern MagicLootPool magic_loot_pool;

// One affect of an affix: a location of 0 ends the list. For the bit
// locations (2004, 2005) low is the bit set.
struct MagicAffixApply {
    const char* spell = nullptr; // location 1000 only
    int location = 0;
    int64_t low = 0;
    int64_t high = 0;
};

struct MagicAffix {
    // Prefixes: the declinable adjective by the base object's gender
    // (neuter, masculine, feminine, plural). Suffixes: names[0] for all.
    std::string names[4];
    int level = 0;
    int64_t wear_mask = 0;
    const char* material = nullptr;
    MagicAffixApply applies[3];
};

const std::vector<MagicAffix>& magic_prefix_table();
const std::vector<MagicAffix>& magic_suffix_table();

// The rows of a table that fit a base object of level and wear flags for
// the requested level, in table order.
std::vector<int> magic_affix_fits(const std::vector<MagicAffix>& table, int base_level, int64_t base_wear,
                                  int requested_level);

// The row's affects on the object: skill 0, permanent, at the row's level;
// every stat its own record drawn between its two values.
void magic_affix_apply(OBJ_DATA* obj, const MagicAffix& row);

// The loot's name: the prefix's form for the gender, a blank and the base
// name, then a blank and the suffix; "" when neither adds a word.
std::string magic_loot_name(const MagicAffix* prefix, const MagicAffix* suffix, const char* base, int gender);

// Fills the candidate list: level 0 takes the fallback.
void magic_loot_collect(int level, int wear_mask, int fallback_level);
// The object made from a drawn candidate, not yet placed; null when there
// is none.
OBJ_DATA* magic_loot_make();

// The immortal mobile display's lines of the drop data.
void show_mob_magic_drop(CHAR_DATA* viewer, CHAR_DATA* mobile);
