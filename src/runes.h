// Rune writings: an inscription bound to one object that grants its wearer
// entries of the fixed rune table, turned into affects at every
// recalculation. The writings live in runes.xml; the object carries only a
// marker affect naming its writing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "affects.h"
#include "std/string.h"

struct CHAR_DATA;
struct OBJ_DATA;

// Restriction bits of a rune table entry; they matter only when objects of
// older files are converted.
constexpr unsigned RUNE_NEEDS_PK = 0x2;
constexpr unsigned RUNE_NEEDS_RED_PK = 0x4;
constexpr unsigned RUNE_CREATOR_ONLY = 0x8;
constexpr unsigned RUNE_LOGGED = 0x40;

// The flags of a writing.
constexpr int RUNE_WRITING_PK = 0x1;      // PK status above green
constexpr int RUNE_WRITING_RED_PK = 0x2;  // red PK status
constexpr int RUNE_WRITING_CREATOR = 0x4; // its creator only
constexpr int RUNE_WRITING_FLAGS = 0x7;

// A wearer's magic load above this refuses further inscribed objects.
constexpr int RUNE_LOAD_LIMIT = 100;
constexpr int RUNE_TABLE_SIZE = 171;

// One entry of the rune table.
class MagicAffect {
public:
    MagicAffect(int load, unsigned restrictions) : magic_load(load), restriction_bits(restrictions) {}
    virtual ~MagicAffect() = default;
    MagicAffect(const MagicAffect&) = delete;
    MagicAffect& operator=(const MagicAffect&) = delete;

    // Whether the rune suits the target: a character or (ch null) an object.
    virtual bool fits(CHAR_DATA* ch, OBJ_DATA* obj) const = 0;
    // The affect the rune gives on the object.
    virtual void apply(OBJ_DATA* obj, AFFECT& af) const = 0;

    const int magic_load;
    const unsigned restriction_bits;

protected:
    // What every entry's affect shares: permanent, of the object's level.
    static void start_affect(OBJ_DATA* obj, AFFECT& af);
};

// Resistance, immunity, vulnerability, object or weapon flags.
class ApplyFlagAffect : public MagicAffect {
public:
    ApplyFlagAffect(int location, uint64_t bits, int load = 0, unsigned restrictions = 0)
        : MagicAffect(load, restrictions), location(location), bits(bits)
    {
    }
    bool fits(CHAR_DATA* ch, OBJ_DATA* obj) const override;
    void apply(OBJ_DATA* obj, AFFECT& af) const override;

    const int location;
    const uint64_t bits;
};

// A spell kept up on the wearer.
class ApplySpellAffect : public MagicAffect {
public:
    // class_number: 0 any, else the superclass row + 1.
    ApplySpellAffect(const int* skill, int class_number, int load = 0, unsigned restrictions = 0)
        : MagicAffect(load, restrictions), skill(skill), class_number(class_number)
    {
    }
    bool fits(CHAR_DATA* ch, OBJ_DATA* obj) const override;
    void apply(OBJ_DATA* obj, AFFECT& af) const override;

    const int* const skill;
    const int class_number;
};

// A statistic: modifier = max(low1, multiplier x level x r1 / (divisor x 100))
// + r2, r1 and r2 drawn anew at every apply.
class ApplyStatAffect : public MagicAffect {
public:
    ApplyStatAffect(int location, int low1, int high1, int multiplier, int divisor, int low2, int high2, int load = 0,
                    unsigned restrictions = 0)
        : MagicAffect(load, restrictions), location(location), low1(low1), high1(high1), multiplier(multiplier),
          divisor(divisor), low2(low2), high2(high2)
    {
    }
    bool fits(CHAR_DATA* ch, OBJ_DATA* obj) const override;
    void apply(OBJ_DATA* obj, AFFECT& af) const override;
    // The lowest and highest modifier apply can give at the level.
    void modifier_range(int level, int& lowest, int& highest) const;

    const int location;
    const int low1, high1, multiplier, divisor, low2, high2;
};

// The rune table, in its fixed order: writings store its indices. Its
// entries live for the whole run.
extern std::vector<const MagicAffect*>& rune_table;
// Fills the rune table once.
void build_rune_table();

// One writing.
struct RUNE_WRITING {
    int id = 0;
    String creator_name;
    int creator_id = 0;
    uint64_t word = 0;        // byte i: rune number x 16 + gem number + 1
    int obj_vnum = 0;
    int64_t discharging = 0;  // in the units of current_time
    std::vector<int> affects; // rune table indices
    int flags = 0;            // RUNE_WRITING_*

    // Whether it still works now.
    bool active() const;
};

// The writings of the world.
class RuneWritings {
public:
    std::map<int, RUNE_WRITING> writings;
    int next_free = 1;

    const RUNE_WRITING* find(int id) const;
    int count() const { return int(writings.size()); }
    // Stores the writing under the next free id, which then moves on to the
    // smallest id not in use; the id given.
    int add(RUNE_WRITING writing);
    // The smallest positive id not in use.
    void compute_next_free();

    // runes.xml of the data directory; a missing or foreign file gives an
    // empty store, damaged parts are dropped with a log line each.
    void load();
    // False (the old file kept) when it could not be written.
    bool save() const;
};

// The store, loaded from runes.xml on first use.
RuneWritings& rune_writings();
// The boot step: the rune table built and the store loaded.
void runes_load();

// The object's first affect of location APPLY_WEAPON_RUNE, or null.
AFFECT* obj_rune_affect(OBJ_DATA* obj);
// The id of the object's writing; 0 when it bears none.
int obj_rune_writing_id(OBJ_DATA* obj);

// What the object's writing grants; empty without a writing, for a writing
// the store lacks and for a discharged one.
AFFECT_LIST rune_affects(OBJ_DATA* obj);
// Whether the object's writing lets its carrier put it on; the carrier is
// told why not unless silent.
bool rune_wear_allowed(OBJ_DATA* obj, bool silent);
// Whether the character's worn writings already weigh more than the limit.
bool runes_overloaded(CHAR_DATA* ch);
// The word of the object's writing; 0 when it bears none.
uint64_t rune_writing_word(OBJ_DATA* obj);
// A destroyed object frees its writing and its id.
void rune_writing_remove(OBJ_DATA* obj, bool save);
// The grants of the object's writing, told to the viewer.
void show_rune_affects(CHAR_DATA* viewer, OBJ_DATA* obj);
// An object of an older player file, which carries one affect per rune,
// gets a writing in their place.
void convert_rune_affects(OBJ_DATA* obj);
