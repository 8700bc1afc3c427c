// The object record of player and container files: writing it, reading it
// back with the repairs older files need, and the checks run on objects
// that were read.
#include "save_files.h"
#include "save_obj.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "act.h"
#include "act_comm.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "fread.h"
#include "level_stats.h"
#include "lookup.h"
#include "making_spells.h"
#include "mem.h"
#include "name_lists.h"
#include "object_sequence.h"
#include "objects.h"
#include "runes.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "util.h"
#include "wiznet.h"

namespace {

// Objects left out by the keep-over-quit rule since the last reset.
int lost_object_count = 0;

// Valid depths run from 0 to 99; read_nest turns away anything else before it touches the table.
constexpr int MAX_NEST = 100;
// Slot d: the object read last at depth d of the current file.
OBJ_DATA* object_nest[MAX_NEST];
// The last missing vnum reported, so that a run of one missing prototype
// is reported once; likewise for bad depths.
int last_bad_vnum = 0;
// Holds the vnum of the record whose depth was bad, not the depth, so a run of such records with
// one vnum gives one log line.
int last_bad_nest_vnum = 0;

// Objects the world no longer lets their owner keep wait here.
constexpr int ROOM_VNUM_LOST_OBJECTS = 3;

// The shift is done unsigned so that n = 63 does not shift into a sign bit. n must stay within 0
// to 63.
constexpr int64_t bit(int n)
{
    return int64_t(uint64_t(1) << n);
}

// Extra flags that belong to the kind of object, not to the one object:
// a read object always takes them from its prototype.
constexpr int64_t PROTOTYPE_EXTRA_BITS = bit(18) | bit(19) | bit(20) | bit(22) | bit(27) | bit(28) | bit(29) |
                                         bit(30) | bit(33) | bit(35) | bit(41) | bit(42) | bit(50) | bit(51) |
                                         bit(56) | bit(58) | bit(60) | bit(61);
// Compared as one group by BlackItemUnknown: a change in any of the three bits counts as a single
// alteration.
constexpr int64_t ITEM_ANTI_ALIGN = ITEM_ANTIGOOD | ITEM_ANTIEVIL | ITEM_ANTINEUTRAL;
// Weapon flags paid for on the one weapon; the rest follow the prototype.
constexpr int OWN_WEAPON_FLAGS = WEAPON_VAMPIRIC | WEAPON_SHARP | WEAPON_VORPAL;

// Player flags the object reader asks about.
constexpr int64_t PLR_VORPAL_POWER = bit(6);
// An owner with this bit keeps ITEM_VIS_DEATH on the objects read; for other owners, and without
// an owner, finish_object clears it.
constexpr int64_t PLR_KEEPS_BODY_PARTS = bit(40);

// Values are computed from an object's level: one far beyond any the game
// gives would overflow them.
constexpr int MAX_READ_LEVEL = 10000;

// Prototypes of this range keep the values their objects were given.
constexpr int FREE_VALUES_FIRST_VNUM = 201000;
// Both ends belong to the range: 201000 and 210000 are themselves exempt from the last value reset
// in finish_object.
constexpr int FREE_VALUES_LAST_VNUM = 210000;

// Goes by the object's own item type, which an "Ityp" line may have set apart from the
// prototype's.
bool is_weapon(const OBJ_COMMON* obj)
{
    return obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
}

// Object values can hold any number, so the range is tested before the table is indexed. Row 0
// stands for no skill.
bool named_skill(int sn)
{
    return sn > 0 && sn < MAX_SKILL && skill_table[sn].name;
}

// By English name, case aside; -1 when no row has it.
int skill_number(const char* name)
{
    // Row 0 is passed over, so a result of 0 never comes back and callers can keep 0 for "no
    // skill".
    for (int sn = 1; sn < MAX_SKILL; ++sn)
        if (skill_table[sn].name && !text_differs(skill_table[sn].name, name))
            return sn;
    return -1;
}

int enchant_weapon_skill()
{
    // The table is searched once, on the first call, and the answer is kept for the life of the
    // process, a -1 included. The skill table must therefore be filled before the first call.
    static const int sn = skill_number("enchant weapon");
    return sn;
}

int enchant_armor_skill()
{
    static const int sn = skill_number("enchant armor");
    return sn;
}

// Index of the first record of the skill, or -1 (also for no skill).
int find_affect(const OBJ_DATA* obj, int sn)
{
    // The test covers both the -1 of an unknown skill name and the 0 callers pass for an item that
    // is neither weapon nor armour.
    return sn > 0 ? obj->affected.find(sn) : -1;
}

// The modifier of the record at the index, when the list has one there.
int32_t* modifier_at(OBJ_DATA* obj, int index)
{
    // Callers ask for the records one and two places after the one they found without checking the
    // list's length; past its end they get null here.
    if (index < 0 || unsigned(index) >= obj->affected.size())
        return nullptr;
    return &obj->affected[unsigned(index)].modifier;
}

int two_fifths_rounded(int value)
{
    // Adding 0.5 before the floor rounds to the nearest whole number: 4 gives 1.6 and so 2, 6
    // gives 2.4 and so 2, 7 gives 2.8 and so 3, while 1 gives 0.
    return int(std::floor(value * 0.4 + 0.5));
}

// ---------------------------------------------------------------------------
// Writing

// A '~' would end the text early when it is read back, and the rest would
// be read as keys.
void put_tilde_free(FILE* fp, const char* text)
{
    // A null text is written as an empty one, so the key still has its closing '~' and the reader
    // stays in step.
    for (const char* p = text ? text : ""; *p; ++p)
        fputc(*p == '~' ? '-' : *p, fp);
    fputc('~', fp);
}

void put_string(FILE* fp, const char* key, const char* text)
{
    fprintf(fp, "%s ", key);
    put_tilde_free(fp, text);
    fputc('\n', fp);
}

// The values a "Val" line carries: scaled armour and weapons keep the
// prototype's where their level would change them.
void written_values(const OBJ_DATA* obj, int out[5])
{
    const OBJ_INDEX_DATA* proto = obj->prototype;
    std::copy(obj->value, obj->value + 5, out);
    // The same condition keeps the "Lev" line out of the record in write_record. Values that came
    // from a level the file does not carry would not fit the object when it is read back.
    const bool scaled = (obj->extra_flags & ITEM_AUTO2) || proto->limit != -1;
    if (!scaled)
        return;
    if (obj->item_type == ITEM_ARMOR) {
        // All five values of scaled armour go back to the prototype's, whereas a weapon gives up
        // just values 1 and 2 and keeps its class, value 3 and its flags.
        std::copy(proto->value, proto->value + 5, out);
    } else if (is_weapon(obj)) {
        out[1] = proto->value[1];
        out[2] = proto->value[2];
    }
}

// Writes spells by name next to the numbers of the "Val" line, so a file still finds its spells
// after the skill table is renumbered. These lines must follow "Val": read_spell overwrites single
// slots that "Val" has filled, and the other order would bring the old numbers back.
void put_spells(FILE* fp, int item_type, const int values[5])
{
    // With first above last the loop below does nothing, which is the result for item types that
    // hold no spells.
    int first = 1;
    int last = 0;
    switch (item_type) {
    case ITEM_SCROLL:
    case ITEM_POTION:
    case ITEM_PILL:
        first = 1;
        last = 4;
        break;
    case ITEM_WAND:
        first = 3;
        last = 4;
        break;
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        first = last = 2;
        break;
    default:
        break;
    }
    // A slot that names no skill gets no line, and its number from "Val" stands.
    for (int slot = first; slot <= last; ++slot)
        if (named_skill(values[slot]))
            fprintf(fp, "Spell %d '%s'\n", slot, skill_table[values[slot]].name);
}

// Writes what differs from the prototype, since the reader starts from a new object made from that
// prototype. "Vnum" has to be the first key: Fread_obj chooses the prototype from the first word
// alone and ignores a later "Vnum".
void write_record(OBJ_DATA* obj, FILE* fp, int depth)
{
    const OBJ_INDEX_DATA* proto = obj->prototype;
    char letters[FLAG_LETTERS_SIZE];

    fprintf(fp, "#O\nVnum %d\n", proto->vnum);
    // The reader takes nothing from this line. The flag itself travels in "Extra", which is
    // written when the flags differ from the prototype's.
    if (obj->extra_flags & ITEM_ENCHANTED)
        fputs("Enchanted\n", fp);
    // Depth 0 is left unsaid; finish_object puts a record without an accepted "Nest" into slot 0
    // by itself.
    if (depth > 0)
        fprintf(fp, "Nest %d\n", depth);
    if (obj->owner_id != 0)
        fprintf(fp, "LI %d\n", int(obj->owner_id));
    if (obj->first_owned != 0)
        fprintf(fp, "LT %" PRId64 "\n", obj->first_owned);
    if (text_differs(obj->name, proto->name))
        put_string(fp, "Name", obj->name);
    if (text_differs(obj->short_descr, proto->short_descr))
        put_string(fp, "ShD", obj->short_descr);
    if (obj->uid != 0)
        fprintf(fp, "UID %d\n", obj->uid);
    // The values 0 and 1 do not identify a single object; check_object_copies passes over both as
    // well.
    if (obj->sequence != 0 && obj->sequence != 1)
        fprintf(fp, "Seq %llu\n", (unsigned long long)obj->sequence);
    if (text_differs(obj->long_descr, proto->long_descr))
        put_string(fp, "Desc", obj->long_descr);
    if (text_differs(obj->description.c_str(), proto->description.c_str()))
        put_string(fp, "Look", obj->description.c_str());
    // The whole set of flags is written, not the difference, because the reader replaces the field
    // rather than merging into it.
    if (obj->extra_flags != proto->extra_flags)
        fprintf(fp, "Extra %s\n", flag_letters(letters, uint64_t(obj->extra_flags)));
    if (obj->wear_flags != proto->wear_flags)
        fprintf(fp, "WeaF %" PRId64 "\n", obj->wear_flags);
    if (obj->item_type != proto->item_type)
        fprintf(fp, "Ityp %d\n", obj->item_type);
    if (obj->weight != proto->weight)
        fprintf(fp, "Wt %d\n", obj->weight);
    if (obj->condition != proto->condition)
        fprintf(fp, "Condition %d\n", obj->condition);
    if (obj->owner && *obj->owner)
        put_string(fp, "Owner", obj->owner);
    if (obj->item_type == ITEM_CORPSE_PC && obj->killer.length() > 0)
        put_string(fp, "Killer", obj->killer.c_str());
    if (obj->item_type == ITEM_CORPSE_NPC && obj->undead_name.length() > 0)
        put_string(fp, "UndName", obj->undead_name.c_str());
    // ObjectRead starts with WEAR_NONE, so a missing line means the object is not worn.
    if (obj->wear_loc != WEAR_NONE)
        fprintf(fp, "Wear %d\n", obj->wear_loc);
    if (obj->level != proto->level && !(obj->extra_flags & ITEM_AUTO2) && proto->limit == -1)
        fprintf(fp, "Lev %d\n", obj->level);
    if (obj->timer != 0)
        fprintf(fp, "Time %d\n", obj->timer);
    if (obj->cost != proto->cost)
        fprintf(fp, "Cost %d\n", obj->cost);
    // The prototype holds the material as a name and the object as an index, so the name is looked
    // up before the two are compared.
    if (obj->material != material_index(proto->material))
        fprintf(fp, "Mat %d\n", obj->material);
    if (obj->gender != proto->gender)
        fprintf(fp, "Sex %d\n", obj->gender);
    if (obj->charges != proto->charges)
        fprintf(fp, "Charges %d\n", obj->charges);
    // The object's real values decide whether there is a line, but written_values decides what it
    // says. Scaled armour can thus get a "Val" line that repeats its prototype.
    if (!std::equal(obj->value, obj->value + 5, proto->value)) {
        int values[5];
        written_values(obj, values);
        fprintf(fp, "Val %d %d %d %d %d\n", values[0], values[1], values[2], values[3], values[4]);
        // Takes the written values, not the object's, so that the spell names agree with the
        // numbers just put in "Val".
        put_spells(fp, obj->item_type, values);
    }
    // If this writes no "Affect" line, the reader empties the new object's list in finish_object.
    obj->affected.fwrite(fp);
    for (const EXTRA_DESCR_DATA* ed = obj->extra_descr; ed; ed = ed->next) {
        fputs("ExDe ", fp);
        put_tilde_free(fp, ed->keyword);
        fputc(' ', fp);
        put_tilde_free(fp, ed->description.c_str());
        fputc('\n', fp);
    }
    if (!obj->vars.empty())
        obj->vars.Write(fp);
    // "End" is what stops the key loop of Fread_obj; without it the next record's keys would be
    // read into this object.
    fputs("End\n\n", fp);
}

// Container files keep only what may outlive its owner's absence.
bool left_out_of_container_file(const OBJ_DATA* obj)
{
    // One reason is enough. fwrite_obj skips the object before it goes into its contents, so
    // whatever lies inside a left-out container is left out with it.
    const OBJ_INDEX_DATA* proto = obj->prototype;
    return (obj->item_type == ITEM_KEY && obj->value[0] == 0) || (obj->extra_flags & ITEM_NOTSAVE) ||
           (proto->area && (proto->area->flags & AREA_TESTING)) || proto->limit != -1;
}

void take_away(CHAR_DATA* owner, OBJ_DATA* obj)
{
    // The message names the object, so it has to be sent before the object is destroyed.
    act(owner, obj, nullptr, TO_CHAR, POS_DEAD, "$o1 исчез$fло||ла|ли|!");
    destroy_object(obj);
}

// ---------------------------------------------------------------------------
// Reading

struct ObjectRead {
    // State gathered while one record is read. Most keys go straight into obj; depth and wear
    // location wait here because they matter only when finish_object places it.
    OBJ_DATA* obj = nullptr;
    int vnum = 0;
    int version = PLAYER_FILE_VERSION;
    int nest = 0;
    // Set by an accepted "Nest" line. It tells a record with a stated depth from one that belongs
    // in slot 0 by default.
    bool nested = false;
    // Tells the first "Affect" line of the record from later ones, and a record with none from one
    // with some.
    bool affects_read = false;
    // Kept aside until the object is in its owner's inventory; place_object applies it then.
    int wear = WEAR_NONE;
};

int read_int(FILE* fp)
{
    return fread_int32(fp, "#O");
}

void read_text(FILE* fp, char*& field)
{
    // If no text can be read the field keeps what it had, which for a new object is the
    // prototype's text.
    if (const char* text = fread_string_temp(fp))
        replace_string(field, text);
}

void read_text(FILE* fp, String& field)
{
    if (const char* text = fread_string_temp(fp))
        field = text;
}

void read_nest(ObjectRead& r, FILE* fp)
{
    const int nest = read_int(fp);
    // A depth outside the table would index outside it.
    if (nest < 0 || nest >= MAX_NEST) {
        if (r.vnum != last_bad_nest_vnum) {
            log_bug("Fread_obj: bad nest %d.", nest);
            last_bad_nest_vnum = r.vnum;
        }
        // The record is then treated as one without depth: nested stays false and nest stays 0, so
        // it takes slot 0 and goes directly to the owner or the container.
        return;
    }
    r.nest = nest;
    r.nested = true;
    // The slot is filled as soon as the line is read. Later records one level deeper look here for
    // their container, until another object of the same depth takes the slot.
    object_nest[nest] = r.obj;
}

void read_spell(ObjectRead& r, FILE* fp)
{
    const int slot = read_int(fp);
    // The name is read before the slot is judged, so a line with a bad slot is still consumed and
    // its name is not taken for a key.
    const char* name = fread_word(fp);
    const int sn = name ? skill_number(name) : -1;
    // Slot 0 holds the spells' level, not a spell.
    if (slot < 1 || slot > 4)
        log_bug("Fread_obj: bad iValue %d.", slot);
    else if (sn < 0)
        log_bug("Fread_obj: unknown skill.");
    else
        r.obj->value[slot] = sn;
}

void read_extra_description(ObjectRead& r, FILE* fp)
{
    // This string belongs to the function until it is handed to the record below; if the
    // description cannot be read it is released instead.
    char* keyword = fread_string(fp);
    const char* text = keyword ? fread_string_temp(fp) : nullptr;
    if (!text) {
        release_string(keyword);
        return;
    }
    EXTRA_DESCR_DATA* ed = NEW_RECORD EXTRA_DESCR_DATA;
    // The new record's own keyword is released before the pointer is replaced.
    release_string(ed->keyword);
    ed->keyword = keyword;
    ed->description = text;
    // Kept in the order written, so that a save gives the same file.
    EXTRA_DESCR_DATA** tail = &r.obj->extra_descr;
    while (*tail)
        tail = &(*tail)->next;
    *tail = ed;
}

using KeyReader = void (*)(ObjectRead& r, FILE* fp);
// Ties a key to the function that reads its value. The function must consume exactly what follows
// the key in the file, because Fread_obj takes the next word as a key.
struct ObjectKey {
    const char* key;
    KeyReader read;
};

// Keys by their first letter; within a letter in this order.
const ObjectKey object_keys[] = {
    {"Affect",
     [](ObjectRead& r, FILE* fp) {
         // The second argument is true for the first "Affect" line of the record and false for the
         // rest.
         r.obj->affected.fread_affect(fp, !r.affects_read, r.version);
         r.affects_read = true;
     }},
    {"Charges", [](ObjectRead& r, FILE* fp) { r.obj->charges = read_int(fp); }},
    {"Condition", [](ObjectRead& r, FILE* fp) { r.obj->condition = int(fread_bounded(fp, "Condition", 0, 110)); }},
    {"Cost", [](ObjectRead& r, FILE* fp) { r.obj->cost = read_int(fp); }},
    {"Desc", [](ObjectRead& r, FILE* fp) { read_text(fp, r.obj->long_descr); }},
    {"Enchanted", [](ObjectRead&, FILE*) {}},
    {"ExDe", read_extra_description},
    {"Extra", [](ObjectRead& r, FILE* fp) { r.obj->extra_flags = fread_flag_number(fp); }},
    {"ItemType", [](ObjectRead& r, FILE* fp) { r.obj->item_type = read_int(fp); }},
    {"Ityp", [](ObjectRead& r, FILE* fp) { r.obj->item_type = read_int(fp); }},
    {"Killer", [](ObjectRead& r, FILE* fp) { read_text(fp, r.obj->killer); }},
    {"LI", [](ObjectRead& r, FILE* fp) { r.obj->owner_id = unsigned(read_int(fp)); }},
    {"LT", [](ObjectRead& r, FILE* fp) { r.obj->first_owned = fread_int64(fp); }},
    {"Lev", [](ObjectRead& r, FILE* fp) { r.obj->level = std::clamp(read_int(fp), 0, MAX_READ_LEVEL); }},
    {"Look", [](ObjectRead& r, FILE* fp) { read_text(fp, r.obj->description); }},
    {"Mat", [](ObjectRead& r, FILE* fp) { r.obj->material = read_int(fp); }},
    {"Name", [](ObjectRead& r, FILE* fp) { read_text(fp, r.obj->name); }},
    {"Nest", read_nest},
    {"Obj", [](ObjectRead&, FILE* fp) { fread_int64(fp); }},
    {"ObjUID", [](ObjectRead&, FILE* fp) { fread_int64(fp); }},
    {"Owner", [](ObjectRead& r, FILE* fp) { read_text(fp, r.obj->owner); }},
    {"RT", [](ObjectRead&, FILE* fp) { fread_int64(fp); }},
    // Written unsigned in 64 bits; the reader wraps the same way.
    {"Seq", [](ObjectRead& r, FILE* fp) { r.obj->sequence = uint64_t(fread_int64(fp)); }},
    {"Sex", [](ObjectRead& r, FILE* fp) { r.obj->gender = read_int(fp); }},
    {"ShD", [](ObjectRead& r, FILE* fp) { read_text(fp, r.obj->short_descr); }},
    {"Spell", read_spell},
    {"Time", [](ObjectRead& r, FILE* fp) { r.obj->timer = read_int(fp); }},
    {"UID", [](ObjectRead& r, FILE* fp) { r.obj->uid = read_int(fp); }},
    {"UndName", [](ObjectRead& r, FILE* fp) { read_text(fp, r.obj->undead_name); }},
    {"Val",
     [](ObjectRead& r, FILE* fp) {
         for (int& value : r.obj->value)
             value = read_int(fp);
     }},
    // The record's own prototype comes from its first line only.
    {"Vnum", [](ObjectRead&, FILE* fp) { fread_int64(fp); }},
    {"WeaF", [](ObjectRead& r, FILE* fp) { r.obj->wear_flags = fread_int64(fp); }},
    {"Wear", [](ObjectRead& r, FILE* fp) { r.wear = read_int(fp); }},
    {"Wt", [](ObjectRead& r, FILE* fp) { r.obj->weight = read_int(fp); }},
};

const ObjectKey* find_object_key(const char* word)
{
    // The letter is put in upper case and compared with the row's first character as it stands, so
    // keys in the table must begin with a capital.
    const char letter = upper_char(word[0]);
    for (const ObjectKey& row : object_keys)
        if (row.key[0] == letter && !text_differs(row.key, word))
            return &row;
    return nullptr;
}

// Called before an unplaced object goes back to the pool. A slot still pointing at it could later
// name a different object that reuses the memory.
void forget_nest_slots(const OBJ_DATA* obj)
{
    for (OBJ_DATA*& slot : object_nest)
        if (slot == obj)
            slot = nullptr;
}

// Damage value 1 follows the level; the class is the prototype's.
void match_prototype_weapon(OBJ_DATA* obj)
{
    const OBJ_INDEX_DATA* proto = obj->prototype;
    // The class is set first because the next line asks whether it is 9. The percentage is applied
    // before the division: a power of 30 with a weapon_percent of 10 gives 30 * 110 / 100 = 33.
    obj->value[0] = proto->value[0];
    obj->value[1] = object_power_by_level(obj->level, obj->value[0] == 9) * (100 + proto->weapon_percent) / 100;
}

// The steps are cumulative and run from the oldest up: a version 20 record passes through all of
// them, a version 40 record just those below 44, 48 and 52. A new step belongs at the end, as
// later ones work on what earlier ones left.
void apply_version_steps(ObjectRead& r, CHAR_DATA* owner, int class_before)
{
    OBJ_DATA* obj = r.obj;
    OBJ_INDEX_DATA* proto = obj->prototype;
    const int version = r.version;

    if (version < 28) {
        // Charges moved out of the values.
        if (obj->item_type == ITEM_WAND && obj->value[2] != 0) {
            obj->charges = obj->value[2];
            obj->value[2] = 0;
        }
        // In these files a class 9 weapon kept its charges in the condition field, so they are
        // moved out and the condition starts again at 100.
        if (is_weapon(obj) && obj->value[0] == 9) {
            obj->charges = obj->condition;
            obj->condition = 100;
        }
        // The class tested here is already the prototype's, while class_before is the one from the
        // file. The weapon comes back unworn, and unless it used to be class 3 its flags become
        // exactly the prototype's.
        if (is_weapon(obj) && obj->value[0] == 10) {
            obj->charges = proto->charges;
            r.wear = WEAR_NONE;
            if (class_before != 3)
                obj->value[4] = proto->value[4];
        }
        // A value of 0 means there is nothing to move, and the charges already there are left
        // alone.
        if ((obj->item_type == ITEM_PORTAL || obj->item_type == ITEM_SEED) && obj->value[0] != 0) {
            obj->charges = obj->value[0];
            obj->value[0] = 0;
        }
    }

    if (version < 35) {
        // Recomputes the bonus from how far the level rose above its base, then puts the level
        // back to that base. An enchanted object that is neither weapon nor armour has no bonus
        // records to change but still gets the new cost and level.
        if (obj->extra_flags & ITEM_ENCHANTED) {
            const int base = enchanted_obj_level(obj);
            const int sn = is_weapon(obj) ? enchant_weapon_skill()
                           : obj->item_type == ITEM_ARMOR ? enchant_armor_skill()
                                                          : 0;
            const int at = find_affect(obj, sn);
            // The modifier wanted sits in the record right after the first one of the skill; a
            // weapon's second modifier is in the one after that.
            int32_t* first = at >= 0 ? modifier_at(obj, at + 1) : nullptr;
            if (first && *first > 0) {
                // With level 53 and base 50, d is 6. If max_plus is 8, an old bonus of 6 or more
                // becomes 8, a bonus of 4 becomes 8 - 6 + 4 = 6 and a bonus of 1 becomes 3. The
                // result never falls below 1 on the lower branch.
                const int d = std::min(2 * (obj->level - base), 10);
                const int max_plus = obj_max_plus(obj);
                const int value = *first >= d ? max_plus : std::max(max_plus - d + *first, 1);
                *first = value;
                // Weapons get the same number in both modifiers here; the step for version 38 then
                // cuts the second to two fifths of the first.
                if (sn == enchant_weapon_skill())
                    if (int32_t* second = modifier_at(obj, at + 2))
                        *second = value;
            }
            // The cost is worked out from the first modifier, so this has to come after the
            // modifier is changed. The level is lowered last because d above needs the old one.
            update_enchanted_cost(obj);
            obj->level = base;
        }
        // Applies to an object read for a character without the flag; those in container files
        // have no owner and are not touched. The weapon flag stays when the prototype has it.
        if (is_weapon(obj) && (obj->value[4] & WEAPON_VORPAL) && owner && !(owner->act & PLR_VORPAL_POWER)) {
            if (gsn_make_vorpal > 0)
                obj->affected.remove_type(gsn_make_vorpal);
            if (!(proto->value[4] & WEAPON_VORPAL))
                obj->value[4] &= ~WEAPON_VORPAL;
        }
    }

    if (version < 38) {
        if (is_weapon(obj) && (obj->extra_flags & ITEM_ENCHANTED)) {
            const int at = find_affect(obj, enchant_weapon_skill());
            int32_t* first = at >= 0 ? modifier_at(obj, at + 1) : nullptr;
            int32_t* second = at >= 0 ? modifier_at(obj, at + 2) : nullptr;
            if (first && second && *first > 0)
                *second = two_fifths_rounded(*first);
        }
        if (is_weapon(obj) && (obj->value[4] & WEAPON_VOICE)) {
            const int at = find_affect(obj, gsn_weapon_voice);
            // The second modifier is taken from the halved first one: 5 becomes 2 and gives 1. A
            // first modifier of 1 becomes 0, and the second is then left as it was.
            if (int32_t* first = at >= 0 ? modifier_at(obj, at + 1) : nullptr) {
                *first /= 2;
                if (int32_t* second = modifier_at(obj, at + 2); second && *first > 0)
                    *second = two_fifths_rounded(*first);
            }
        }
        if (obj->item_type == ITEM_ARMOR && (obj->wear_flags & ITEM_WEAR_SHIELD)) {
            // For shields the source is the skill's first record itself and the target the next
            // one, one place earlier than in the weapon steps above.
            const int at = find_affect(obj, gsn_razors);
            int32_t* own = at >= 0 ? modifier_at(obj, at) : nullptr;
            int32_t* next = at >= 0 ? modifier_at(obj, at + 1) : nullptr;
            if (own && next && *own > 0)
                *next = two_fifths_rounded(*own);
        }
    }

    if (version < 44)
        obj->extra_flags &= ~ITEM_DELETED;
    // Ownership data from before this version is dropped: no owner id, and 1 as the time of first
    // ownership.
    if (version < 48) {
        obj->level = enchanted_obj_level(obj);
        obj->first_owned = 1;
        obj->owner_id = 0;
    }
    if (version < 52)
        convert_rune_affects(obj);
}

// Can end with the object destroyed when the room does not exist, so callers must check valid
// before they use it again.
void to_lost_objects_room(OBJ_DATA* obj)
{
    if (ROOM_INDEX_DATA* room = get_room_index(ROOM_VNUM_LOST_OBJECTS)) {
        obj->into_room(room);
        return;
    }
    log_bug("Fread_obj: no room %d for object %d; destroyed.", ROOM_VNUM_LOST_OBJECTS,
            obj->prototype ? obj->prototype->vnum : 0);
    destroy_object(obj);
}

// The room a container stands in, through its containers and carrier.
ROOM_INDEX_DATA* room_of(OBJ_DATA* container)
{
    OBJ_DATA* outer = container->outermost();
    // An outermost container that neither lies in a room nor is carried gives null, and
    // place_object then leaves out the area check.
    if (outer->in_room)
        return outer->in_room;
    return outer->carried_by ? outer->carried_by->in_room : nullptr;
}

OBJ_DATA* nest_container(const ObjectRead& r)
{
    // Depth 0 has no container above it.
    if (r.nest <= 0)
        return nullptr;
    OBJ_DATA* container = object_nest[r.nest - 1];
    // The slot may hold an object destroyed since it was read, or none at all. Null makes
    // place_object fall back to the owner's inventory or to the container file's own container.
    return container && container->valid && container != r.obj ? container : nullptr;
}

// Decides where the object goes, by the first rule that fits: the lost objects room, its nested
// container, then the owner or the given container. Contents of a container sent to the lost
// objects room still follow it there, because its slot keeps pointing at it.
void place_object(ObjectRead& r, CHAR_DATA* owner, OBJ_DATA* container)
{
    OBJ_DATA* obj = r.obj;
    const OBJ_INDEX_DATA* proto = obj->prototype;

    // The owner text is overwritten to show where the object came from, such as "char:" and a name
    // or "safe:" and the container's vnum.
    if ((obj->extra_flags & ITEM_NOTSAVE) || (proto->extra_flags & ITEM_DELETED)) {
        char text[256];
        if (owner)
            snprintf(text, sizeof text, "char:%s", owner->name);
        else if (container && container->prototype)
            snprintf(text, sizeof text, "safe:%d", container->prototype->vnum);
        else
            snprintf(text, sizeof text, "null:null");
        replace_string(obj->owner, text);
        to_lost_objects_room(obj);
        return;
    }

    if (owner) {
        // The saved room comes first. When the character has neither room, the area rule is not
        // applied.
        ROOM_INDEX_DATA* login = owner->saved_room ? owner->saved_room : owner->in_room;
        // Any one of three reasons sends the object away: it must stay in an area the character is
        // not in, it cannot be taken, or it is for NPCs and the owner is below immortal. The take
        // flag tested is the prototype's, copied in finish_object just before.
        const bool away = ((obj->extra_flags & ITEM_STAY_AREA) && login && login->area != proto->area) ||
                          !(obj->wear_flags & ITEM_TAKE) ||
                          ((obj->extra_flags & ITEM_NPC_ONLY) && trust_level(owner) < LEVEL_IMMORTAL);
        if (away) {
            to_lost_objects_room(obj);
        } else if (OBJ_DATA* outer = nest_container(r)) {
            // An object that goes into a container is never worn, whatever its "Wear" line said.
            obj->into_container(outer);
        } else if (obj->into_inventory(owner) && obj->valid && obj->carried_by == owner && r.wear >= 0 &&
                   r.wear < MAX_WEAR) {
            // A location outside the body's slots would index past them.
            obj->set_wear_loc(r.wear);
        }
        return;
    }

    // Container files apply the area rule alone; the take and NPC tests above are for characters.
    if (container) {
        ROOM_INDEX_DATA* room = room_of(container);
        if ((obj->extra_flags & ITEM_STAY_AREA) && room && room->area != proto->area)
            to_lost_objects_room(obj);
        else if (OBJ_DATA* outer = nest_container(r))
            obj->into_container(outer);
        else
            obj->into_container(container);
        return;
    }

    // With neither an owner nor a container there is nowhere to put the object.
    destroy_object(obj);
}

// Turns the fields read into a usable object. The order matters: affects are completed first,
// prototype data and version steps follow, and the object is placed last, once its flags and
// values are final. Sequence number, INIT event and compensation come after placement, on an
// object that survived it.
void finish_object(ObjectRead& r, CHAR_DATA* owner, OBJ_DATA* container)
{
    OBJ_DATA* obj = r.obj;
    OBJ_INDEX_DATA* proto = obj->prototype;
    // The record named an unknown or renumbered vnum, or did not start with "Vnum". Its keys were
    // read just to move past them.
    if (!proto) {
        forget_nest_slots(obj);
        object_pool().discard(obj);
        return;
    }

    // Records that follow with "Nest 1" look for their container in this slot.
    if (!r.nested)
        object_nest[0] = obj;
    if (!r.affects_read)
        obj->affected.clear();
    // Files carry no plain applies: those are the prototype's.
    obj->copy_prototype_affects();
    // Recalculated once the list holds both the file's affects and the prototype's.
    obj->recalc();

    if (owner && owner->is_pc() && (obj->extra_flags & ITEM_AUTO) && !(obj->extra_flags & ITEM_AUTO2) &&
        proto->limit == -1) {
        // Such objects follow their owner's level from the level-40 form.
        const int own_level = obj->level;
        // The object is treated as level 40 and moved by the difference: an owner of level 55
        // raises it by 15, one of level 30 by -10. Its own level is put back afterwards, so just
        // the scaled values remain.
        obj->level = 40;
        raise_object_level(obj, std::clamp(owner->level, 0, MAX_READ_LEVEL) - 40);
        obj->level = own_level;
    }

    // Bits under the mask are taken from the prototype whether set or clear, so a flag removed
    // from the prototype also disappears from objects saved with it.
    obj->extra_flags = (obj->extra_flags & ~PROTOTYPE_EXTRA_BITS) | (proto->extra_flags & PROTOTYPE_EXTRA_BITS);
    obj->extra_flags &= ~ITEM_HADTIMER;
    if (!owner || !(owner->act & PLR_KEEPS_BODY_PARTS))
        obj->extra_flags &= ~ITEM_VIS_DEATH;

    // Remembered here because match_prototype_weapon overwrites value 0, and the step for version
    // 28 needs the class the file gave.
    const int class_before = obj->value[0];
    if (is_weapon(obj)) {
        // The prototype can add this flag, but its lack does not take the flag away here.
        if (proto->extra_flags & ITEM_NODISARM)
            obj->extra_flags |= ITEM_NODISARM;
        if (!(obj->extra_flags & ITEM_AUTO)) {
            match_prototype_weapon(obj);
            // The object keeps its own vampiric, sharp and vorpal flags, and the other bits come
            // from the prototype. A vorpal spell record on the weapon then sets the vorpal flag
            // even if the file lacked it.
            obj->value[4] = (obj->value[4] & OWN_WEAPON_FLAGS) | (proto->value[4] & ~OWN_WEAPON_FLAGS);
            if (find_affect(obj, gsn_make_vorpal) >= 0)
                obj->value[4] |= WEAPON_VORPAL;
        }
        obj->recalc();
    }

    apply_version_steps(r, owner, class_before);

    // Repeated after the version steps because they may have lowered the level from which weapon
    // value 1 is computed.
    if (!(obj->extra_flags & ITEM_AUTO) &&
        (proto->vnum < FREE_VALUES_FIRST_VNUM || proto->vnum > FREE_VALUES_LAST_VNUM)) {
        if (is_weapon(obj)) {
            match_prototype_weapon(obj);
            obj->value[4] |= proto->value[4] & (WEAPON_SHARP | WEAPON_TWO_HANDS | WEAPON_THROWING);
        } else if (obj->item_type == ITEM_ARMOR) {
            // Armour without ITEM_AUTO takes all five values from the prototype, so its "Val" line
            // has no effect outside the exempt range.
            std::copy(proto->value, proto->value + 5, obj->value);
        }
    }

    if (gsn_poison > 0)
        for (const AFFECT& af : obj->affected)
            if (af.type == gsn_poison && af.origin == AFFECT_FROM_SKILL) {
                // The call changes the list being walked, so the loop ends at once instead of
                // stepping on.
                obj->remove_spell(nullptr, gsn_poison);
                break;
            }

    // This overrides what a "WeaF" line set, and must come before place_object, which tests
    // ITEM_TAKE.
    obj->wear_flags = proto->wear_flags;
    if (obj->weight == 0)
        obj->weight = proto->weight;

    place_object(r, owner, container);
    // Placing may have destroyed the object; nothing below may touch it then.
    if (!obj->valid)
        return;

    // Numbers are given after placement, so a record destroyed on the way uses none up.
    if (obj->sequence == 0) {
        obj->sequence = ObjectSequencerService::next(proto);
    } else if (!ObjectSequencerService::is_valid(obj->sequence, proto)) {
        const uint64_t fixed = ObjectSequencerService::next(proto);
        log_bug("Object %d has invalid seq %lld. Fixing to %lld", proto->vnum, (long long)obj->sequence,
                (long long)fixed);
        obj->sequence = fixed;
    }

    if (obj->events) {
        // The script may destroy the object, hence the second check of valid.
        obj->events->RunObj("INIT", obj);
        if (!obj->valid)
            return;
    }

    // Runs last because BlackItemUnknown finds the player through the object's outermost
    // container, which is known once the object is placed.
    if (!server_options.compensate_vnums.empty())
        BlackItemUnknown(obj);
}

// Every object reachable from first: its list and, recursively, contents.
void collect_objects(OBJ_DATA* first, std::vector<OBJ_DATA*>& out)
{
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content) {
        // An object met a second time is neither listed again nor are its contents walked again.
        // The search is linear, so the cost grows with the square of the number of objects.
        if (std::find(out.begin(), out.end(), obj) != out.end())
            continue;
        out.push_back(obj);
        collect_objects(obj->contains, out);
    }
}

} // namespace

// ---------------------------------------------------------------------------

void fwrite_obj(CHAR_DATA* owner, OBJ_DATA* first, FILE* fp, int depth)
{
    // Written last first: the reader puts each object at the head of its
    // list, which gives the order back.
    std::vector<OBJ_DATA*> list;
    // The copied list also lets take_away destroy an object in the loop below without losing the
    // way to the others.
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content)
        list.push_back(obj);

    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        OBJ_DATA* obj = *it;
        // Checked when its turn comes, since destroying an earlier object may have ended this one
        // too.
        if (!obj->valid || !obj->prototype)
            continue;
        if (owner) {
            // The object is left out of the file together with its contents, but unlike the two
            // cases below it is not destroyed here.
            if (obj_lost_on_quit(owner, obj, &lost_object_count))
                continue;
            if (!owner->may_hold_limited(obj)) {
                log_bug("fwrite_obj: Limited item %s extracted from %s!", obj->short_descr, owner->name);
                take_away(owner, obj);
                continue;
            }
            // Applies to mortals holding what belongs to someone other than themselves or their
            // spouse. A player's corpse is exempt and may be carried by others.
            if (trust_level(owner) < LEVEL_IMMORTAL && !owner_or_spouse(owner, obj->owner) &&
                obj->item_type != ITEM_CORPSE_PC) {
                log_bug("fwrite_obj: %s's '%s', owned by %s, auto-extracted!", owner->name, obj->short_descr,
                        obj->owner);
                take_away(owner, obj);
                continue;
            }
        } else if (left_out_of_container_file(obj)) {
            continue;
        }
        write_record(obj, fp, depth);
        // Contents must follow their container directly and one level deeper, as the reader
        // attaches them to the last object of the level above. A bag at depth 0 holding a pouch
        // with a gem gives depths 0, 1 and 2.
        fwrite_obj(owner, obj->contains, fp, depth + 1);
    }
}

int Fread_obj(CHAR_DATA* owner, OBJ_DATA* container, FILE* fp, int version)
{
    if (version < 0) {
        version = PLAYER_FILE_VERSION;
        last_bad_vnum = 0;
        last_bad_nest_vnum = 0;
    }

    ObjectRead r;
    r.version = version;
    const char* word = fread_word_or_end(fp);
    // True once the current word has been used up, so the loop fetches a new one. When the first
    // word is not "Vnum" it stays false and that word is handled as an ordinary key.
    bool first_read = false;
    if (word && !text_differs(word, "Vnum")) {
        first_read = true;
        r.vnum = read_int(fp);
        // Rows 901..999 were given to other objects at version 54.
        const bool renumbered = version <= 53 && r.vnum >= 901 && r.vnum <= 999;
        // An old record in this range is treated like a missing prototype, since the vnum now
        // belongs to a different object.
        OBJ_INDEX_DATA* proto = renumbered ? nullptr : get_obj_index(r.vnum);
        if (proto) {
            r.obj = create_object(proto, -1, false);
        } else if (r.vnum != last_bad_vnum) {
            log_bug("Fread_obj: bad vnum %d.", r.vnum);
            last_bad_vnum = r.vnum;
        }
    }
    // The keys of a record without its object are read all the same.
    if (!r.obj)
        r.obj = object_pool().take(__FILE__, __LINE__);

    for (;;) {
        if (first_read)
            word = fread_word_or_end(fp);
        first_read = true;
        // A missing word ends the record like "End" does, so a file cut short still reaches
        // finish_object with what was read.
        if (!word || !text_differs(word, "End"))
            break;
        if (word[0] == '*') {
            fread_skip_line(fp);
        } else if (!text_differs(word, "#VARS")) {
            r.obj->vars.Read(fp);
        } else if (const ObjectKey* key = find_object_key(word)) {
            key->read(r, fp);
        } else {
            log_bug("Fread_obj: [%s] no match.", word);
            // Skips the rest of the line only; a value of an unknown key that runs over several
            // lines would have its later lines read as keys.
            fread_skip_line(fp);
        }
        if (r.obj->condition > 110)
            r.obj->condition = 110;
    }

    finish_object(r, owner, container);
    return 3;
}

void reset_lost_on_quit_count()
{
    lost_object_count = 0;
}

// Needed between files: the slots would otherwise still point at objects of the previous one, and
// a nested record without its container could land in someone else's bag.
void clear_object_nest()
{
    std::fill(std::begin(object_nest), std::end(object_nest), nullptr);
    last_bad_vnum = 0;
    last_bad_nest_vnum = 0;
}

void check_object_copies(OBJ_DATA* first, CHAR_DATA* holder)
{
    if (!first)
        return;
    std::vector<OBJ_DATA*> held;
    // Held objects are indexed by sequence number first, so the world list needs one pass with a
    // quick lookup for each object.
    collect_objects(first, held);
    std::unordered_multimap<uint64_t, OBJ_DATA*> by_sequence;
    for (OBJ_DATA* obj : held)
        by_sequence.emplace(obj->sequence, obj);

    for (OBJ_DATA* obj = object_list; obj; obj = obj->next) {
        if (!obj->valid || obj->sequence == 0 || obj->sequence == 1)
            continue;
        const auto [begin, end] = by_sequence.equal_range(obj->sequence);
        // Reports a world object when a different held object has its number. If one copy is held
        // and the other lies elsewhere, the one elsewhere is named; if both are held, both are.
        if (std::any_of(begin, end, [obj](const auto& entry) { return entry.second != obj; }))
            wiznet_broadcast("{RУ {C$N{R обнаружился ксерокс {W$o4{R!", holder, obj, WIZ_ON, WIZ_SECURE, 106);
    }

    if (first->valid)
        check_object_copies(first->contains, holder);
}

// Prices the alterations an object has beyond its prototype, for the vnums listed in the server
// options, and credits the sum to the player who carries it.
void BlackItemUnknown(OBJ_DATA* obj)
{
    const OBJ_INDEX_DATA* proto = obj ? obj->prototype : nullptr;
    if (!proto)
        return;
    const std::vector<int>& listed = server_options.compensate_vnums;
    if (std::find(listed.begin(), listed.end(), proto->vnum) == listed.end())
        return;

    std::string text;
    int cost = 0;
    // True for a flag the object has and its prototype lacks; flags that come with the prototype
    // cost nothing.
    const auto added = [obj, proto](int64_t flag) {
        return (obj->extra_flags & flag) && !(proto->extra_flags & flag);
    };
    if (added(ITEM_NOUNCURSE)) {
        text += " nouncurse";
        cost += 1500;
    }
    if (added(ITEM_NOREMOVE)) {
        text += " noremove";
        cost += 100;
    }
    if (added(ITEM_NODROP)) {
        text += " nodrop";
        cost += 100;
    }
    if (added(ITEM_BURNPROOF)) {
        text += " burnproof";
        cost += 250;
    }
    if ((obj->extra_flags & ITEM_ANTI_ALIGN) != (proto->extra_flags & ITEM_ANTI_ALIGN)) {
        // The sets differ at this point. If the object still has some alignment flag it counts as
        // changed, and if it has none, as removed, at the higher price.
        if (obj->extra_flags & ITEM_ANTI_ALIGN) {
            text += " togganti";
            cost += 500;
        } else {
            text += " remoanti";
            cost += 700;
        }
    }
    if (is_weapon(obj) && (obj->value[4] & WEAPON_SHARP) && !(proto->value[4] & WEAPON_SHARP)) {
        text += " sharp";
        // A prototype of level 40 adds 200.
        cost += 5 * proto->level;
    }
    if (obj->extra_flags & ITEM_RED_PK) {
        text += " red_pk";
        // The two reductions must come after the sums, as they apply to the whole price, and they
        // combine: 1600 becomes 320 here and 160 if ITEM_PK is set too.
        cost /= 5;
    }
    if (obj->extra_flags & ITEM_PK) {
        text += " pk";
        cost /= 2;
    }
    // Also ends here when the object has one of the two PK flags but no priced change.
    if (cost == 0)
        return;

    // Looks through nested containers to whoever carries the outermost one. Without a player
    // there, the price is logged and nobody is credited.
    CHAR_DATA* player = obj->outermost()->carried_by;
    if (!player || !player->is_pc() || !player->pcdata) {
        log("BlackItemUnknown: %d: %s Cost: %d QP\n", proto->vnum, text.c_str(), cost);
        return;
    }
    log("BlackItemCompensate: %d [%s]: %s Cost: %d QP\n", proto->vnum, player->name, text.c_str(), cost);
    player->pcdata->quest_points += cost;
}

void update_enchanted_cost(OBJ_DATA* obj)
{
    if (!obj || !obj->prototype || !(obj->extra_flags & ITEM_ENCHANTED))
        return;
    // The cost is reset first, so repeated calls do not add up, and an object without the
    // enchantment's records ends with the plain prototype cost.
    obj->cost = obj->prototype->cost;
    const int sn = is_weapon(obj) ? enchant_weapon_skill() : obj->item_type == ITEM_ARMOR ? enchant_armor_skill() : 0;
    const int at = find_affect(obj, sn);
    if (at < 0)
        return;
    // A bonus of 3 adds 1500 to the prototype's cost; a negative one makes the object worth 0.
    if (const int32_t* modifier = modifier_at(obj, at + 1))
        obj->cost = *modifier < 0 ? 0 : obj->prototype->cost + 500 * *modifier;
}
