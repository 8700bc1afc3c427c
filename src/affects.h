// Affects: timed or permanent effects on characters and objects, kept by
// value in grouped lists, joined, timed out each pulse and turned into the
// derived values of their owners.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// Where an affect came from (one bit).
constexpr int AFFECT_FROM_UNKNOWN = 0x1;
constexpr int AFFECT_FROM_SPELL = 0x2;
constexpr int AFFECT_FROM_WAND = 0x4;
constexpr int AFFECT_FROM_STAFF = 0x8;
constexpr int AFFECT_FROM_SCROLL = 0x10;
constexpr int AFFECT_FROM_FOOD = 0x20;
constexpr int AFFECT_FROM_PILL = 0x40;
constexpr int AFFECT_FROM_POTION = 0x80;
constexpr int AFFECT_FROM_DRINK = 0x100;
constexpr int AFFECT_FROM_SECONDARY = 0x200;
constexpr int AFFECT_FROM_ROOM = 0x400;
constexpr int AFFECT_FROM_HIT = 0x800;
constexpr int AFFECT_FROM_SKILL = 0x1000;
constexpr int AFFECT_FROM_RACESKILL = 0x2000;
constexpr int AFFECT_FROM_EQUIPMENT = 0x4000;
constexpr int AFFECT_FROM_NATURE = 0x8000;
constexpr int AFFECT_FROM_QUEST = 0x10000;
constexpr int AFFECT_FROM_RUNE = 0x20000;
constexpr int AFFECT_FROM_SCRIPT = 0x40000;
constexpr int AFFECT_FROM_BIO = 0x80000;
// A joined group of such an origin becomes permanent.
constexpr int AFFECT_LASTING =
    AFFECT_FROM_BIO | AFFECT_FROM_RUNE | AFFECT_FROM_NATURE | AFFECT_FROM_EQUIPMENT | AFFECT_FROM_RACESKILL;
constexpr int AFFECT_UNDISPELLABLE = AFFECT_FROM_BIO | AFFECT_FROM_RUNE | AFFECT_FROM_EQUIPMENT | AFFECT_FROM_RACESKILL;
// Its level does not decay and a join keeps the origin.
constexpr int AFFECT_LEVEL_KEEPING = AFFECT_FROM_SKILL | AFFECT_FROM_RACESKILL | AFFECT_FROM_QUEST | AFFECT_FROM_RUNE;

// What an affect changes.
enum AffectApply {
    APPLY_NONE = 0,
    APPLY_STR = 1,
    APPLY_DEX = 2,
    APPLY_INT = 3,
    APPLY_WIS = 4,
    APPLY_CON = 5,
    APPLY_SEX = 6,
    APPLY_CLASS = 7,
    APPLY_LEVEL = 8,
    APPLY_AGE = 9,
    APPLY_HEIGHT = 10,
    APPLY_WEIGHT = 11,
    APPLY_MANA = 12,
    APPLY_HIT = 13,
    APPLY_MOVE = 14,
    APPLY_GOLD = 15,
    APPLY_EXP = 16,
    APPLY_AC = 17,
    APPLY_HITROLL = 18,
    APPLY_DAMROLL = 19,
    APPLY_SAVES = 20, // 20..24 read as one
    APPLY_SAVING_SPELL = 24,
    APPLY_SPELL_AFFECT = 25,
    APPLY_ALIGN = 26,
    APPLY_SIZE = 27,
    APPLY_CARRY = 28,
    APPLY_INTEGER = 29,
    APPLY_RESIST_ALL = 100,
    APPLY_RESIST_FIRST = 101, // 101..122: damage kind apply - 100
    APPLY_RESIST_LAST = 122,
    APPLY_HEAL_BONUS = 150,
    APPLY_SPELL_DAMAGE = 151,
    APPLY_DAMAGE_FIRST = 155, // 155..172: damage kind apply - 151
    APPLY_DAMAGE_LAST = 172,
    APPLY_SPELL = 1000,     // the modifier's spell is cast on the wearer
    APPLY_FORM = 1001,
    APPLY_UNFADE = 1002,    // the group survives an affect reset
    APPLY_POSITION = 1003,  // caps the position at the modifier
    APPLY_AFFECT_BITS = 2000,
    APPLY_RESIST_BITS = 2001,
    APPLY_IMMUNE_BITS = 2002,
    APPLY_VULN_BITS = 2003,
    APPLY_OBJECT_BITS = 2004,
    APPLY_WEAPON_BITS = 2005,
    APPLY_WEAPON_RUNE = 2006,
};

// Join modes.
constexpr int JOIN_AVERAGE = 1;
constexpr int JOIN_STRONGER = 2;
constexpr int JOIN_REFUSE_WEAKER = 3;
constexpr int JOIN_SUM = 4;

// Durations are kept in pulses; callers give ticks or seconds.
constexpr int PULSES_PER_TICK = 240;
constexpr int PULSES_PER_SECOND = 4;

// One timed or permanent effect, kept by value. Every live record, copies
// and spare list slots included, is counted in the affect memory class.
struct AFFECT {
    AFFECT();
    AFFECT(const AFFECT& other);
    AFFECT& operator=(const AFFECT& other) = default;
    ~AFFECT();
    bool operator==(const AFFECT& other) const;

    int32_t type = 0;     // skill number; 0 for prototype and equipment bonuses
    int32_t origin = 0;   // AFFECT_FROM_*
    int32_t duration = 0; // pulses left; negative: permanent
    int32_t level = 0;
    int32_t apply = 0;    // AffectApply
    int32_t modifier = 0; // the skill for APPLY_SPELL; 0 for bit applies
    uint64_t bitvector = 0;

    // The value as shown to the viewer, or null when it has none to show.
    const char* value_text(CHAR_DATA* viewer) const;
};

// One apply of a group being added: a modifier below APPLY_AFFECT_BITS, a
// bit set from it on.
struct ApplyValue {
    int apply;
    int64_t value;
};

// A character's, object's or prototype's affects. A group is the run of
// adjacent records of one skill; its first record holds its timing.
class AFFECT_LIST : public Vector<AFFECT> {
public:
    // Index of the first record of the skill, or -1.
    int find(int skill) const;
    // Whether the record at the index opens a group: its type differs from
    // the record before, is 0, or is the runes skill (each rune stands alone).
    bool starts_group(unsigned index) const;
    void push(const AFFECT& af) { push_back(af); }
    bool is_empty() const { return empty(); }
    void release() { clear(); }

    // Removes every record of the skill; whether any was removed.
    bool remove_type(int skill);
    bool remove_types(std::initializer_list<int> skills);
    // Removes every record of one of the origins (AFFECT_FROM_* bits).
    bool remove_origin(int origins);
    // Removes the first record equal in every field.
    bool remove_same(const AFFECT& af);
    AFFECT_LIST select_type(int skill) const;
    // Keeps only the groups holding an APPLY_UNFADE record.
    void keep_unfading();

    // Builds one group, its duration in pulses, and joins it; whether it was
    // added.
    bool add_group(int mode, int skill, int origin, int duration, int level, std::span<const ApplyValue> applies);
    bool add_group(int mode, int skill, int origin, int duration, int level, std::initializer_list<ApplyValue> applies)
    {
        return add_group(mode, skill, origin, duration, level, std::span(applies.begin(), applies.size()));
    }
    bool join(int mode, const AFFECT_LIST& group);
    // Counts durations down one pulse; whether a timed record remains.
    bool tick(CHAR_DATA* ch, OBJ_DATA* obj);

    // "Affect" lines of player and pet files.
    void fwrite(FILE* fp) const;
    // Reads one "Affect" line; restart empties the list first.
    void fread_affect(FILE* fp, bool restart, int version);

    // The records as the viewer sees them (AFFECT_SHOW_* bits); sent to the
    // viewer unless AFFECT_SHOW_RETURN is given.
    String show(CHAR_DATA* viewer, int options) const;

private:
    template <typename Drop>
    bool remove_if(Drop drop);
};

constexpr int AFFECT_SHOW_TABLE = 0x1;
constexpr int AFFECT_SHOW_IMMORTAL = 0x2;  // hidden locations, levels, origins, all flags
constexpr int AFFECT_SHOW_ONLY_KINDS = 0x4; // spells, resistances, immunities, vulnerabilities
constexpr int AFFECT_SHOW_NO_KINDS = 0x8;   // everything but those
constexpr int AFFECT_SHOW_RETURN = 0x10;    // return the text, lines ending in "\n"

// The name of an affect location; "unknown" (logged) for none.
const char* Affect_location_name(bool russian, int apply);
// The names of the set object extra flags, the first word's bits in low,
// the second word's in high; ", "-joined, "none"/"нет" when none is named.
const char* extra_flag_names(bool russian, uint32_t low, uint32_t high);
// The names of the set wear flags, blank-separated; "none"/"нет" when none.
const char* wear_flag_names(bool russian, uint32_t wear_flags);
// The name of an item type; "none" for a type the table does not know.
const char* object_type_text(bool russian, int item_type);

// The "A" and "F" affect lines of classic object sections.
void read_obj_A_line(AFFECT_LIST& list, FILE* fp, int level);
void load_obj_F_tag(AFFECT_LIST& list, FILE* fp, int level);

class FIN;
// An affect key of a tagged object block read into the list; whether the
// key was one.
bool read_obj_affect_key(AFFECT_LIST& list, FIN& in, const char* key, int level);
class FOUT;
// The type-0 records of a prototype as the affect keys of its block: one
// line per key with the records' sum, one "apply_spell" line per spell.
void write_obj_affect_keys(const AFFECT_LIST& list, FOUT& out);

// A duration in ticks or seconds as pulses; a negative one, permanent, stays.
int32_t affect_pulses(int64_t amount, int per_unit);
// Adding and removing; each ends in the owner's recalculation.
bool char_add_affect(CHAR_DATA* ch, int mode, int skill, int origin, int ticks, int level,
                     std::initializer_list<ApplyValue> applies);
bool char_add_affect_secs(CHAR_DATA* ch, int mode, int skill, int origin, int seconds, int level,
                          std::initializer_list<ApplyValue> applies);
bool obj_add_affect(OBJ_DATA* obj, int mode, int skill, int origin, int ticks, int level,
                    std::initializer_list<ApplyValue> applies);
bool char_remove_affect_types(CHAR_DATA* ch, std::initializer_list<int> skills);
// The pulses left of the character's affect of the skill: -1000 when it has
// none, 999999999 when it is permanent.
int affect_time_left(CHAR_DATA* ch, int skill);

// Slot 1 of the skill's spell object: the victim's or the object's records
// go, with what the spell undoes beyond that; false for a number outside
// the table or when nothing was removed.
bool remove_spell_effect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj);

// Counts down every timed affect, every pulse.
void affects_update();
// One spreading step of plague and necro contagion.
void spread_contagion(CHAR_DATA* carrier, ROOM_INDEX_DATA* room);
// Whether the victim may catch a contagion of the level from the carrier.
bool may_catch(CHAR_DATA* carrier, CHAR_DATA* victim, int level);

// A spell its caster keeps going: cast again on the target every combat
// round while both stay in the room whose list holds it.
struct SUSTAINED_SPELL {
    SUSTAINED_SPELL* next = nullptr;
    CHAR_DATA* caster = nullptr; // null once the link's end has been told
    CHAR_DATA* target = nullptr;
    int32_t duration = 0;        // the combat round takes 3 from it
    int32_t level = 0;           // the caster's magic level
    int32_t skill = 0;
};

// A new link at the head of the list, or the existing one of the same
// caster, target and skill made stronger or longer; null (the caster told)
// when the new cast would gain nothing. The message, when given, tells the
// start to the caster, the target and the room.
SUSTAINED_SPELL* sustained_spell_add(SUSTAINED_SPELL*& list, CHAR_DATA* caster, CHAR_DATA* target, int skill,
                                     int duration, const char* message);
// The first live link matching every given part (skill 0 and null match
// anything).
SUSTAINED_SPELL* sustained_spell_find(SUSTAINED_SPELL* list, int skill, CHAR_DATA* caster, CHAR_DATA* target);
// Ending links tells the skill's wear-off texts when caster and target are
// both alive.
void sustained_spell_remove_matching(SUSTAINED_SPELL*& list, int skill, CHAR_DATA* caster, CHAR_DATA* target);
void sustained_spell_remove(SUSTAINED_SPELL*& list, SUSTAINED_SPELL* link);
// Every link the character casts or suffers (it leaves the room).
void sustained_spells_drop_for(SUSTAINED_SPELL*& list, CHAR_DATA* ch);
// Every link whose caster and target are not both in the room.
void sustained_spells_keep_in_room(SUSTAINED_SPELL*& list, ROOM_INDEX_DATA* room);
// Frees every link without a word.
void sustained_spells_clear(SUSTAINED_SPELL*& list);
// The destination (empty beforehand) becomes a copy of the source, in order.
void sustained_spells_copy(SUSTAINED_SPELL*& destination, const SUSTAINED_SPELL* source);
// One combat round: every link loses the amount and is cast again, or ends.
void sustained_spells_update(SUSTAINED_SPELL*& list, int amount);
// The essence poured on the burning ground under the character feeds or
// quenches the fire; whether there was such a fire.
bool burning_grounds_feed(SUSTAINED_SPELL*& list, CHAR_DATA* ch, int amount, int essence);

// Silences every message and send while it lives; nests.
class OutputMute {
public:
    OutputMute();
    ~OutputMute();
    OutputMute(const OutputMute&) = delete;
    OutputMute& operator=(const OutputMute&) = delete;

private:
    bool was_set_;
};
