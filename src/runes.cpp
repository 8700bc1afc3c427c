// Rune writings: the rune table, the writings store and runes.xml, the
// affects a writing grants, the wearing checks and the conversion of the
// older one-affect-per-rune objects.
#include "runes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "act.h"
#include "comm.h"
#include "mem.h"
#include "paths.h"
#include "random.h"
#include "skills.h"
#include "tables.h"
#include "superclass.h"
#include "util.h"
#include "wear.h"
#include "xml.h"

// Never destroyed, so that the entries stay reachable to the very end.
std::vector<const MagicAffect*>& rune_table = *new std::vector<const MagicAffect*>;

namespace {

constexpr int NO_LOAD = 0;
constexpr unsigned NO_RESTRICTIONS = 0;

// The locations a stat rune may change. ApplyStatAffect::fits turns away an entry with any other
// location; apply does not ask.
bool is_stat_location(int location)
{
    switch (location) {
    case APPLY_STR: case APPLY_DEX: case APPLY_INT: case APPLY_WIS: case APPLY_CON:
    case APPLY_LEVEL: case APPLY_MANA: case APPLY_HIT: case APPLY_MOVE:
    case APPLY_AC: case APPLY_HITROLL: case APPLY_DAMROLL: case APPLY_SAVES: case APPLY_SIZE:
        return true;
    default:
        return false;
    }
}

int draw(int low, int high)
{
    // A fixed value needs no roll, so number_range is called only when the bounds differ.
    return low == high ? low : number_range(low, high);
}

// The character's superclass as the rune table numbers it: 0 none, else
// its row + 1.
int rune_class_number(const CHAR_DATA* ch)
{
    const SUPERCLASS_TYPE* row = get_char_class(ch);
    // The number comes from the row's position in superclass_table, and the class numbers in
    // build_rune_table rely on the same order. Moving a row would hand the class spells to another
    // superclass.
    return row ? int(row - superclass_table) + 1 : 0;
}

// The nineteen damage kinds of the immunity, resistance and vulnerability
// runes, in table order.
constexpr int64_t RUNE_DAMAGE_KINDS[] = {
    IMM_CHARM, IMM_BASH, IMM_PIERCE, IMM_SLASH, IMM_FIRE, IMM_COLD, IMM_LIGHTNING,
    IMM_ACID, IMM_POISON, IMM_NEGATIVE, IMM_HOLY, IMM_ENERGY, IMM_MENTAL, IMM_DISEASE,
    IMM_LIGHT, IMM_AIR, IMM_EARTH, IMM_IRON, IMM_HARM,
};

} // namespace

// ---------------------------------------------------------------------------
// The rune table

void MagicAffect::start_affect(OBJ_DATA* obj, AFFECT& af)
{
    // Wipes whatever af held, so each apply method calls this first and fills in its own fields
    // afterwards. The level set here is also what ApplyStatAffect::apply scales by; without an
    // object it is 0.
    af = AFFECT();
    af.type = 0;
    af.origin = AFFECT_FROM_RUNE;
    af.duration = -1;
    af.level = obj ? obj->level : 0;
}

// Damage kind flags fit anything. Weapon flags need a weapon and no character. Object flags are
// refused in one case only: ITEM_NODISARM on a weapon when no character is given.
bool ApplyFlagAffect::fits(CHAR_DATA* ch, OBJ_DATA* obj) const
{
    switch (location) {
    case APPLY_RESIST_BITS: case APPLY_IMMUNE_BITS: case APPLY_VULN_BITS:
        return true;
    case APPLY_OBJECT_BITS:
        return ch || !obj || !(bits & ITEM_NODISARM) || !is_weapon(obj);
    case APPLY_WEAPON_BITS:
        return !ch && is_weapon(obj);
    default:
        return false;
    }
}

void ApplyFlagAffect::apply(OBJ_DATA* obj, AFFECT& af) const
{
    start_affect(obj, af);
    af.apply = location;
    af.modifier = 0;
    af.bitvector = bits;
}

bool ApplySpellAffect::fits(CHAR_DATA* ch, OBJ_DATA*) const
{
    // Class number 0 fits everyone, even with no character given. Any other number needs a
    // character of exactly that superclass.
    return class_number == 0 || (ch && rune_class_number(ch) == class_number);
}

void ApplySpellAffect::apply(OBJ_DATA* obj, AFFECT& af) const
{
    start_affect(obj, af);
    af.apply = APPLY_SPELL;
    // The skill number is read through the pointer at each apply, not when the table is built, so
    // the entry follows the variable's current value.
    af.modifier = skill ? *skill : 0;
    af.bitvector = 0;
}

bool ApplyStatAffect::fits(CHAR_DATA*, OBJ_DATA*) const
{
    // Reversed bounds make an entry unfit, which keeps draw from being handed a low above its
    // high.
    return is_stat_location(location) && low1 <= high1 && low2 <= high2;
}

namespace {

// Computes multiplier * level * r1 / (divisor * 100), so with multiplier and divisor 1 the level
// acts as a percentage of r1. At level 50 an r1 of 600 gives 300. The division drops the fraction,
// a zero divisor gives 0, and the result is clamped to the int range.
int scaled_value(int multiplier, int level, int r1, int divisor)
{
    const int64_t d = int64_t(divisor) * 100;
    if (d == 0)
        return 0;
    const int64_t v = int64_t(multiplier) * level * r1 / d;
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Draws anew at each call, so applying the same entry twice to one object can give two different
// modifiers. A caller that needs stable numbers has to keep the affect it got.
void ApplyStatAffect::apply(OBJ_DATA* obj, AFFECT& af) const
{
    start_affect(obj, af);
    const int r1 = draw(low1, high1);
    const int r2 = draw(low2, high2);
    const int v = scaled_value(multiplier, af.level, r1, divisor);
    af.apply = location;
    // low1 is a floor for the scaled part alone; r2 is added afterwards and is not scaled. With
    // low1 10, r1 at 200 and level 3, the scaled value 6 is raised to 10 before r2 is added.
    af.modifier = std::max(low1, v) + r2;
    af.bitvector = 0;
}

void ApplyStatAffect::modifier_range(int level, int& lowest, int& highest) const
{
    // The scaled value moves one way with r1, whichever sign it has.
    const int a = std::max(low1, scaled_value(multiplier, level, low1, divisor));
    // The ends of the r1 range therefore give the ends of the result. For low1 10, high1 600,
    // multiplier and divisor 1, level 50 and both second bounds 0, a is 10 (5 raised to the floor)
    // and b is 300, so the range is 10 to 300. It must follow the same formula as apply, or
    // matching_entry would miss modifiers that apply can give.
    const int b = std::max(low1, scaled_value(multiplier, level, high1, divisor));
    lowest = std::min(a, b) + low2;
    highest = std::max(a, b) + high2;
}

void build_rune_table()
{
    if (!rune_table.empty())
        return;
    std::vector<const MagicAffect*>& t = rune_table;
    t.reserve(RUNE_TABLE_SIZE);
    // The range goes into the second draw, which the level does not touch. The first draw is fixed
    // at 0, so the modifier is simply a number from low to high.
    auto unscaled = [&](int location, int low, int high, int load = NO_LOAD, unsigned restrictions = NO_RESTRICTIONS) {
        t.push_back(new ApplyStatAffect(location, 0, 0, 0, 1, low, high, load, restrictions));
    };
    // The range goes into the first draw, which the object's level scales. For -600 to -10 at
    // level 50 the modifier runs from -300 to -5. Above level 100 a negative range stops at its
    // low bound, while a positive one can pass its high bound.
    auto scaled = [&](int location, int low, int high, int load = NO_LOAD, unsigned restrictions = NO_RESTRICTIONS) {
        t.push_back(new ApplyStatAffect(location, low, high, 1, 1, 0, 0, load, restrictions));
    };
    // Takes the address of the skill variable, not its number, so the table may be built before
    // that number is known.
    auto spell = [&](int* skill, int class_number, int load = NO_LOAD, unsigned restrictions = NO_RESTRICTIONS) {
        t.push_back(new ApplySpellAffect(skill, class_number, load, restrictions));
    };
    auto flag = [&](int location, uint64_t bits, int load = NO_LOAD, unsigned restrictions = NO_RESTRICTIONS) {
        t.push_back(new ApplyFlagAffect(location, bits, load, restrictions));
    };
    const int stats[] = {APPLY_STR, APPLY_DEX, APPLY_INT, APPLY_WIS, APPLY_CON};

    // 0..12: curses.
    for (int stat : stats)
        unscaled(stat, -25, -1);
    scaled(APPLY_HIT, -600, -10);
    scaled(APPLY_MANA, -1000, -10);
    scaled(APPLY_MOVE, -200, -10);
    scaled(APPLY_AC, -150, -1);
    scaled(APPLY_HITROLL, -50, -1);
    scaled(APPLY_DAMROLL, -40, -1);
    scaled(APPLY_SAVES, -15, -1);
    unscaled(APPLY_SIZE, -2, -1);

    // 13..41: spells for any class.
    spell(&gsn_detect_evil, 0, 1);
    spell(&gsn_detect_good, 0, 1);
    spell(&gsn_detect_hidden, 0, 1);
    spell(&gsn_detect_invis, 0, 1);
    spell(&gsn_detect_magic, 0, 1);
    spell(&gsn_farsight, 0, 3);
    spell(&gsn_infravision, 0, 1);
    spell(&gsn_armor, 0, 3);
    spell(&gsn_protection_good, 0, 10);
    spell(&gsn_protection_evil, 0, 10);
    spell(&gsn_sanctuary, 0, 20, 0xc0);
    spell(&gsn_shield, 0, 5);
    spell(&gsn_stone_skin, 0, 5);
    spell(&gsn_protection_shield, 0, 5, 0xc0);
    spell(&gsn_calm, 0);
    spell(&gsn_sleep, 0);
    spell(&gsn_pass_door, 0, 5);
    spell(&gsn_blindness, 0);
    spell(&gsn_curse, 0);
    spell(&gsn_plague, 0);
    spell(&gsn_poison, 0);
    spell(&gsn_slow, 0);
    spell(&gsn_weaken, 0);
    spell(&gsn_invisibility, 0, 10);
    spell(&gsn_magic_cloud, 0, 10);
    spell(&gsn_dust_devil, 0, 10);
    spell(&gsn_faerie_fire, 0);
    spell(&gsn_bless, 0, 10);
    spell(&gsn_frenzy, 0, 10);

    // 42..65: spells of one superclass (knight 1, wizard 2, ninja 3,
    // necromancer 4, paladin 5, druid 6, lycanthrope 7).
    spell(&gsn_crystal_mind, 5, 10);
    spell(&gsn_prayer_otini, 5, 25, 0xe4);
    spell(&gsn_prayer_norhat, 5, 25, 0xe4);
    spell(&gsn_fire_resistance, 2, 25, 0x40);
    spell(&gsn_water_resistance, 2, 25, 0x40);
    spell(&gsn_air_resistance, 2, 25, 0x40);
    spell(&gsn_earth_resistance, 2, 25, 0x40);
    spell(&gsn_freezing, 2);
    spell(&gsn_petrifaction, 2);
    spell(&gsn_smell_of_dead, 4, 30, 0x40);
    spell(&gsn_necro_contagion, 4);
    spell(&gsn_dark_vision, 3, 2);
    spell(&gsn_anesthesia, 6, 25, 0x40);
    spell(&gsn_wild_fusion, 6, 10, 0x40);
    spell(&gsn_toxic_thorns, 6, 20, 0xc0);
    spell(&gsn_splinter_thorns, 6, 20, 0x40);
    spell(&gsn_hard_thorns, 6, 20, 0x40);
    spell(&gsn_sharp_thorns, 6, 20, 0x40);
    spell(&gsn_bark, 6, 40, 0xc0);
    spell(&gsn_pollen, 6);
    spell(&gsn_flicker, 7, 15);
    spell(&gsn_false_wounds, 7, 5);
    spell(&gsn_false_affects, 7, 5);
    spell(&gsn_double, 7, 40, 0xc0);

    // 66..92: blessings.
    for (int stat : stats)
        unscaled(stat, 1, 25, 2);
    unscaled(APPLY_LEVEL, 1, 2, 30, 0x80);
    scaled(APPLY_HIT, 10, 600, 10);
    scaled(APPLY_MANA, 10, 1000, 5);
    scaled(APPLY_MOVE, 10, 200, 3);
    unscaled(APPLY_LEVEL, 1, 2, 30, 8);
    scaled(APPLY_AC, 10, 150, 10);
    scaled(APPLY_HITROLL, 1, 50, 10);
    scaled(APPLY_DAMROLL, 1, 40, 10, 8);
    scaled(APPLY_SAVES, 1, 15, 20, 8);
    unscaled(APPLY_SIZE, 1, 2, 10, 8);
    // A second set of stat blessings with lower upper bounds. These ranges lie inside those of the
    // set above, so matching_entry, which takes the first match, settles on the earlier entries
    // for them.
    for (int stat : stats)
        unscaled(stat, 1, 10);
    scaled(APPLY_HIT, 10, 100);
    scaled(APPLY_MANA, 10, 200);
    scaled(APPLY_MOVE, 10, 30);
    scaled(APPLY_AC, 10, 50);
    scaled(APPLY_HITROLL, 1, 15);
    scaled(APPLY_DAMROLL, 1, 10, 3);
    scaled(APPLY_SAVES, 1, 5, 3);

    // 93..113: object and weapon flags.
    for (int64_t bit : {ITEM_BLESS, ITEM_GLOW, ITEM_HUM, ITEM_INVIS, ITEM_ANTIGOOD, ITEM_ANTIEVIL, ITEM_ANTINEUTRAL,
                        ITEM_NODROP, ITEM_NOREMOVE, ITEM_NOUNCURSE, ITEM_MELT_DROP, ITEM_BURNPROOF})
        flag(APPLY_OBJECT_BITS, uint64_t(bit));
    flag(APPLY_OBJECT_BITS, uint64_t(ITEM_NOLOOT), 0, 0xc4);
    flag(APPLY_OBJECT_BITS, uint64_t(ITEM_NODISARM), 0, 0xc0);
    flag(APPLY_WEAPON_BITS, WEAPON_FLAMING, 0, 0xc0);
    flag(APPLY_WEAPON_BITS, WEAPON_FROST);
    flag(APPLY_WEAPON_BITS, WEAPON_VAMPIRIC);
    flag(APPLY_WEAPON_BITS, WEAPON_SHARP);
    flag(APPLY_WEAPON_BITS, WEAPON_SHOCKING, 0, 0xc0);
    flag(APPLY_WEAPON_BITS, WEAPON_POISON);
    flag(APPLY_WEAPON_BITS, WEAPON_CORROSIVE, 0, 0xc0);

    // 114..170: immunities, resistances, vulnerabilities.
    for (int64_t kind : RUNE_DAMAGE_KINDS)
        flag(APPLY_IMMUNE_BITS, uint64_t(kind), 51, 0xd0);
    for (int64_t kind : RUNE_DAMAGE_KINDS)
        flag(APPLY_RESIST_BITS, uint64_t(kind), 25, 0xc0);
    for (int64_t kind : RUNE_DAMAGE_KINDS)
        flag(APPLY_VULN_BITS, uint64_t(kind));
}

// ---------------------------------------------------------------------------
// The writings store

bool RUNE_WRITING::active() const
{
    // The last second counts as active: the writing stops working once current_time is past
    // discharging.
    return current_time <= discharging;
}

// The pointer leads into the store itself, so it must not be kept once the entry is erased or load
// has cleared the store.
const RUNE_WRITING* RuneWritings::find(int id) const
{
    const auto it = writings.find(id);
    return it == writings.end() ? nullptr : &it->second;
}

// Finds the lowest free id from 1 up, filling gaps: with 1, 2 and 4 taken it gives 3.
void RuneWritings::compute_next_free()
{
    next_free = 1;
    while (writings.count(next_free))
        ++next_free;
}

// Gives the writing its id, overwriting any it came with, and returns that id. Nothing is written
// to disk; the caller has to call save.
int RuneWritings::add(RUNE_WRITING writing)
{
    // next_free is only a hint that other code may set, so it is checked before use. An occupied
    // id would overwrite somebody else's writing.
    if (next_free <= 0 || writings.count(next_free))
        compute_next_free();
    const int id = next_free;
    writing.id = id;
    writings[id] = std::move(writing);
    compute_next_free();
    return id;
}

namespace {

// A whole decimal number, blanks around it allowed, within the bounds.
bool whole_number(const char* text, int64_t low, int64_t high, int64_t& out)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    if (!*text)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail. The check matters most for bounds as wide as int64, where the clamped
    // result of an overflow would pass the range test.
    errno = 0;
    char* end;
    const long long value = strtoll(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    // Anything left after the number and its blanks rejects the text, so "12 " is read as 12 and
    // "12x" is refused. On failure out keeps its old value.
    if (*end || value < low || value > high)
        return false;
    out = value;
    return true;
}

const char* runes_file_name()
{
    return mud.path[PATH_RUNES_FILE] ? mud.path[PATH_RUNES_FILE] : "";
}

// A field of a writing: the number, or the fallback with a log line.
int64_t writing_number(int id, const char* field, const char* text, int64_t low, int64_t high, int64_t fallback)
{
    int64_t value;
    if (whole_number(text, low, high, value))
        return value;
    log_bug("rune_writings_load: writing %d: bad %s '%s' in %s.", id, field, text ? text : "", runes_file_name());
    return fallback;
}

// Reads one writing and adds it to the store. A bad or repeated id drops the whole writing, since
// nothing could refer to it reliably; a bad field costs only that field, which gets its fallback,
// and a bad affect or rune is dropped alone.
void read_writing(RuneWritings& store, XmlNode* node)
{
    int64_t id;
    const char* id_text = node->attribute("id");
    if (!whole_number(id_text, 1, INT32_MAX, id)) {
        log_bug("rune_writings_load: bad writing id '%s' in %s; writing skipped.", id_text ? id_text : "",
                runes_file_name());
        return;
    }
    if (store.writings.count(int(id))) {
        log_bug("rune_writings_load: writing %d twice in %s; the second skipped.", int(id), runes_file_name());
        return;
    }
    RUNE_WRITING w;
    w.id = int(id);
    for (XmlNode* field : node->children()) {
        const char* name = field->name();
        if (!text_differs(name, "char")) {
            const char* creator = field->attribute("id");
            w.creator_id = int(writing_number(w.id, "creator id", creator ? creator : "0", INT32_MIN, INT32_MAX, 0));
            const char* creator_name = field->attribute("name");
            w.creator_name = creator_name ? creator_name : "";
        } else if (!text_differs(name, "discharging")) {
            w.discharging = writing_number(w.id, "discharging", field->text(), INT64_MIN, INT64_MAX, 0);
        } else if (!text_differs(name, "obj_vnum")) {
            w.obj_vnum = int(writing_number(w.id, "obj_vnum", field->text(), INT32_MIN, INT32_MAX, 0));
        } else if (!text_differs(name, "flags")) {
            w.flags = int(writing_number(w.id, "flags", field->text(), INT32_MIN, INT32_MAX, 0)) & RUNE_WRITING_FLAGS;
        } else if (!text_differs(name, "affects")) {
            for (XmlNode* affect : field->children()) {
                int64_t index;
                // The index is checked against the table size here, but the functions that use it
                // check it again against the table as built.
                if (whole_number(affect->text(), 0, RUNE_TABLE_SIZE - 1, index))
                    w.affects.push_back(int(index));
                else
                    log_bug("rune_writings_load: writing %d: bad rune index '%s' in %s; dropped.", w.id,
                            affect->text(), runes_file_name());
            }
        } else if (!text_differs(name, "word")) {
            unsigned position = 0;
            for (XmlNode* rune : field->children()) {
                // The position advances before the rune is checked, so a dropped rune leaves its
                // byte zero and the later runes keep their places in the word.
                const unsigned byte = position++;
                if (byte >= 8) {
                    log_bug("rune_writings_load: writing %d: more than 8 runes in %s; the rest dropped.", w.id,
                            runes_file_name());
                    break;
                }
                int64_t number, gem;
                const char* gem_text = rune->attribute("gem");
                if (!whole_number(rune->text(), INT32_MIN, INT32_MAX, number) ||
                    !whole_number(gem_text ? gem_text : "-1", INT32_MIN, INT32_MAX, gem)) {
                    log_bug("rune_writings_load: writing %d: bad rune '%s' gem '%s' in %s; dropped.", w.id,
                            rune->text(), gem_text ? gem_text : "", runes_file_name());
                    continue;
                }
                // One byte per rune: the number in the high four bits, the gem plus one in the low
                // four, so that -1 for no gem becomes 0. Number 5 with gem 2 gives 5 * 16 + 3 =
                // 83, and without a gem 80. The first rune takes the lowest byte.
                const uint64_t value = uint64_t((number & 15) * 16 + ((gem + 1) & 15));
                w.word |= value << (8 * byte);
            }
        }
    }
    store.writings[w.id] = std::move(w);
}

void put_text(XmlNode* parent, const char* name, const char* text)
{
    if (XmlNode* child = parent->add_child(name))
        child->set_text(text);
}

void put_number(XmlNode* parent, const char* name, long long value)
{
    // Room for the longest long long: 19 digits, a sign and the closing zero make 21.
    char number[24];
    snprintf(number, sizeof number, "%lld", value);
    put_text(parent, name, number);
}

} // namespace

// Replaces what is in memory, so unsaved writings are lost. When the root element is not the
// expected one, the store stays empty and next_free becomes 1.
void RuneWritings::load()
{
    writings.clear();
    XmlFile document(runes_file_name(), mud.path[PATH_DATA_DIR]);
    if (document.check_root("writings"))
        for (XmlNode* node : document.root()->children())
            if (!text_differs(node->name(), "writing"))
                read_writing(*this, node);
    compute_next_free();
}

bool RuneWritings::save() const
{
    XmlFile document;
    XmlNode* root = document.set_root("writings");
    for (const auto& [id, w] : writings) {
        XmlNode* node = root ? root->add_child("writing") : nullptr;
        if (!node)
            continue;
        char number[24];
        snprintf(number, sizeof number, "%d", id);
        node->set_attribute("id", number);
        if (XmlNode* creator = node->add_child("char")) {
            snprintf(number, sizeof number, "%d", w.creator_id);
            creator->set_attribute("id", number);
            creator->set_attribute("name", w.creator_name.c_str());
        }
        put_number(node, "discharging", w.discharging);
        put_number(node, "obj_vnum", w.obj_vnum);
        if (w.flags)
            put_number(node, "flags", w.flags);
        if (XmlNode* affects = node->add_child("affects"))
            for (int index : w.affects)
                put_number(affects, "affect", index);
        if (XmlNode* word = node->add_child("word")) {
            int used = 0;
            // Finds the last byte in use, so zero bytes at the end are not written. A zero byte
            // between two runes is written, as number 0 with gem -1, because leaving it out would
            // shift the later runes on loading.
            for (int byte = 0; byte < 8; ++byte)
                if ((w.word >> (8 * byte)) & 0xff)
                    used = byte + 1;
            for (int byte = 0; byte < used; ++byte) {
                const unsigned value = unsigned(w.word >> (8 * byte)) & 0xff;
                snprintf(number, sizeof number, "%u", value >> 4);
                XmlNode* rune = word->add_child("rune");
                if (!rune)
                    continue;
                rune->set_text(number);
                // The reverse of the packing in read_writing: byte 83 gives number 5 and gem 2,
                // and byte 80 gives number 5 and gem -1.
                snprintf(number, sizeof number, "%d", int(value & 15) - 1);
                rune->set_attribute("gem", number);
            }
        }
    }
    if (document.save(runes_file_name(), mud.path[PATH_DATA_DIR]) < 0) {
        log_bug("rune_writings_save: %s%s was not saved.", mud.path[PATH_DATA_DIR], runes_file_name());
        return false;
    }
    return true;
}

namespace {

// Made once and never destroyed: it outlives every object of the world.
RuneWritings* the_store = nullptr;

} // namespace

RuneWritings& rune_writings()
{
    // The store is made and read from its file on first use, so callers need no particular order
    // at start-up.
    if (!the_store) {
        the_store = new RuneWritings;
        the_store->load();
    }
    return *the_store;
}

void runes_load()
{
    build_rune_table();
    // The first use reads the file; a later boot reads it again.
    if (the_store)
        the_store->load();
    else
        rune_writings();
}

// ---------------------------------------------------------------------------
// Objects and their wearers

AFFECT* obj_rune_affect(OBJ_DATA* obj)
{
    if (!obj)
        return nullptr;
    // The first affect with this location is the object's link to its writing, on weapons and
    // other objects alike. The pointer leads into obj->affected and must not be used after that
    // list changes.
    for (AFFECT& af : obj->affected)
        if (af.apply == APPLY_WEAPON_RUNE)
            return &af;
    return nullptr;
}

int obj_rune_writing_id(OBJ_DATA* obj)
{
    const AFFECT* marker = obj_rune_affect(obj);
    // The marker's bitvector holds the writing's id, not flag bits. The result is 0 when there is
    // no marker, and the callers here treat 0 or less as no writing.
    return marker ? int(marker->bitvector) : 0;
}

namespace {

// The object's writing while it works, or null.
const RUNE_WRITING* active_writing(OBJ_DATA* obj)
{
    // Null covers three cases alike: the object has no marker, its id is not in the store, or the
    // writing has run out. In each of them the object grants nothing and adds no load.
    const int id = obj_rune_writing_id(obj);
    if (id <= 0)
        return nullptr;
    const RUNE_WRITING* w = rune_writings().find(id);
    return w && w->active() ? w : nullptr;
}

} // namespace

// Builds a fresh list from the writing each time and leaves the object unchanged. Stat entries are
// drawn again at each call, so two lists for one object can differ in their modifiers.
AFFECT_LIST rune_affects(OBJ_DATA* obj)
{
    AFFECT_LIST granted;
    const RUNE_WRITING* w = active_writing(obj);
    if (!w)
        return granted;
    build_rune_table();
    for (int index : w->affects) {
        if (index < 0 || index >= int(rune_table.size()))
            continue;
        AFFECT af;
        rune_table[unsigned(index)]->apply(obj, af);
        granted.push(af);
    }
    return granted;
}

bool runes_overloaded(CHAR_DATA* ch)
{
    if (!ch)
        return false;
    build_rune_table();
    int total = 0;
    std::set<int> spells;
    // The walk stops at the first object that is not worn, so it relies on worn objects standing
    // at the front of the carrying list.
    for (OBJ_DATA* obj = ch->carrying; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content) {
        const RUNE_WRITING* w = active_writing(obj);
        if (!w)
            continue;
        for (int index : w->affects) {
            if (index < 0 || index >= int(rune_table.size()))
                continue;
            const MagicAffect* entry = rune_table[unsigned(index)];
            AFFECT af;
            entry->apply(obj, af);
            // A spell counts once, however many worn runes grant it: two sanctuary runes with a
            // load of 20 add 20, not 40. Entries of other kinds are added each time. The affect is
            // built only to learn its location and spell number.
            if (af.apply == APPLY_SPELL && !spells.insert(af.modifier).second)
                continue;
            total += entry->magic_load;
        }
    }
    // A total exactly at the limit is still allowed.
    return total > RUNE_LOAD_LIMIT;
}

// The load is judged first, for players only, then the restrictions of the writing. An object
// without a writing passes at once. silent suppresses the message but not the refusal.
bool rune_wear_allowed(OBJ_DATA* obj, bool silent)
{
    if (obj_rune_writing_id(obj) <= 0)
        return true;
    CHAR_DATA* carrier = obj->carried_by;
    auto refuse = [&](const char* format) {
        if (!silent && carrier)
            act(carrier, obj, nullptr, TO_CHAR, POS_RESTING, "%s", format);
        return false;
    };
    if (carrier && carrier->is_pc() && runes_overloaded(carrier))
        return refuse("$o4 переполне$fно|н|на|ны| магией. Попробуй снять одну или несколько вещей.");
    const RUNE_WRITING* w = active_writing(obj);
    // An exhausted or unknown writing has no flags, so it restricts nobody. This also means that w
    // is not null wherever a flag is found set below.
    const int flags = w ? w->flags : 0;
    // Without a carrier, or for one without player data, the status is 0 and both PK restrictions
    // refuse. A status of 2 passes the first of them but not the second, which needs at least 3.
    const int status = carrier && carrier->pcdata ? carrier->pcdata->pk_status : 0;
    if ((flags & RUNE_WRITING_PK) && status <= 1)
        return refuse("$o4 может надеть только {Y(PK){x.");
    if ((flags & RUNE_WRITING_RED_PK) && status <= 2)
        return refuse("$o4 может надеть только {R-PK-{x.");
    if ((flags & RUNE_WRITING_CREATOR) && (!carrier || int64_t(carrier->id) != int64_t(w->creator_id)))
        return refuse("$o4 может надеть только создатель рунной надписи{x.");
    return true;
}

uint64_t rune_writing_word(OBJ_DATA* obj)
{
    const int id = obj_rune_writing_id(obj);
    if (id <= 0)
        return 0;
    // Uses find rather than active_writing, so the word can still be read after the writing has
    // run out.
    const RUNE_WRITING* w = rune_writings().find(id);
    return w ? w->word : 0;
}

void rune_writing_remove(OBJ_DATA* obj, bool save)
{
    const int id = obj_rune_writing_id(obj);
    if (id <= 0)
        return;
    RuneWritings& store = rune_writings();
    // When the id is not in the store, nothing changes and the object keeps its marker.
    if (!store.find(id))
        return;
    // The freed number becomes the next one that add hands out, without a search.
    store.next_free = id;
    for (unsigned i = 0; i < obj->affected.size(); ++i)
        if (obj->affected[i].apply == APPLY_WEAPON_RUNE) {
            obj->affected.remove(i, 1);
            break;
        }
    store.writings.erase(id);
    // With save false the file keeps the old entry until the store is next saved, so a caller that
    // removes several writings can save once at the end.
    if (save)
        store.save();
}

void show_rune_affects(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    if (!viewer)
        return;
    // The list is built once and shown twice, so both passes work on the same drawn numbers.
    const AFFECT_LIST granted = rune_affects(obj);
    if (granted.is_empty())
        return;
    granted.show(viewer, AFFECT_SHOW_NO_KINDS);
    granted.show(viewer, AFFECT_SHOW_ONLY_KINDS);
}

// ---------------------------------------------------------------------------
// Objects of older files

namespace {

// The first table entry an older rune affect of the object stands for; -1
// when none does. A stat entry draws anew at every apply, so it matches
// every modifier it can give at the object's level.
int matching_entry(OBJ_DATA* obj, const AFFECT& old)
{
    for (unsigned index = 0; index < rune_table.size(); ++index) {
        const MagicAffect* entry = rune_table[index];
        // Stat entries are recognised by location and range, because a single apply would give
        // just one of their possible values. Where ranges overlap the lower index wins: a strength
        // bonus of 5 fits entries 66 and 81 and becomes 66.
        if (const auto* stat = dynamic_cast<const ApplyStatAffect*>(entry)) {
            if (stat->location != old.apply)
                continue;
            int lowest, highest;
            stat->modifier_range(obj->level, lowest, highest);
            if (old.modifier >= lowest && old.modifier <= highest && old.bitvector == 0)
                return int(index);
            continue;
        }
        AFFECT af;
        entry->apply(obj, af);
        if (af.apply == old.apply && af.modifier == old.modifier && af.bitvector == old.bitvector)
            return int(index);
    }
    return -1;
}

void remove_rune_origin(OBJ_DATA* obj)
{
    // Goes from the end to the start, so a removal does not shift an affect that is still to be
    // visited.
    for (unsigned i = obj->affected.size(); i-- > 0;)
        if (obj->affected[i].origin & AFFECT_FROM_RUNE)
            obj->affected.remove(i, 1);
}

} // namespace

// Moves an object's separate rune affects into one new writing and points its marker at it. Meant
// for a single call per object: the marker keeps its rune origin, so a second call would take the
// object for an older one and give it another writing without these affects.
void convert_rune_affects(OBJ_DATA* obj)
{
    if (!obj)
        return;
    bool any = false;
    for (const AFFECT& af : obj->affected)
        any = any || (af.origin & AFFECT_FROM_RUNE);
    if (!any)
        return;
    const AFFECT* marker = obj_rune_affect(obj);
    // Without a rune marker there is nothing to hang a writing on, so the leftover rune affects
    // are removed and the object is recalculated.
    if (!marker || !(marker->origin & AFFECT_FROM_RUNE)) {
        remove_rune_origin(obj);
        obj->recalc();
        return;
    }
    // A marker holding 0 leaves the object exactly as it is, with its other rune affects in place.
    if (marker->bitvector == 0)
        return;

    build_rune_table();
    RuneWritings& store = rune_writings();
    // The id is chosen before the writing is complete, because the marker receives it during the
    // walk below. That is why add, which picks the id only when storing, is not used here; the
    // guard on next_free is the same.
    if (store.next_free <= 0 || store.find(store.next_free))
        store.compute_next_free();
    const int id = store.next_free;
    RUNE_WRITING w;
    w.obj_vnum = obj->prototype ? obj->prototype->vnum : 0;

    if (obj->prototype) {
        // The flags go back to the prototype's, with the old value kept aside to carry over a PK
        // mark, the red one first, and to leave ITEM_VIS_DEATH off if the object lacked it. This
        // must come before the walk, which may set ITEM_LOG; a later reset would wipe it.
        const int64_t had = obj->extra_flags;
        obj->extra_flags = obj->prototype->extra_flags;
        if (had & ITEM_RED_PK)
            obj->extra_flags |= ITEM_RED_PK;
        else if (had & ITEM_PK)
            obj->extra_flags |= ITEM_PK;
        if (!(had & ITEM_VIS_DEATH))
            obj->extra_flags &= ~ITEM_VIS_DEATH;
        if (is_weapon(obj))
            obj->value[4] = obj->prototype->value[4];
    }

    for (unsigned i = 0; i < obj->affected.size();) {
        AFFECT& af = obj->affected[i];
        if (!(af.origin & AFFECT_FROM_RUNE)) {
            ++i;
            continue;
        }
        // The marker stays on the object and its bitvector becomes the id. The walk may meet it
        // again after a restart, which just writes the same id once more.
        if (af.apply == APPLY_WEAPON_RUNE) {
            af.bitvector = uint64_t(id);
            ++i;
            continue;
        }
        // The match is made before the removal, because af refers to a place in the list that the
        // removal changes. An affect that matches no entry is removed and not carried over.
        const int index = matching_entry(obj, af);
        obj->affected.remove(i, 1);
        if (index >= 0) {
            w.affects.push_back(index);
            const unsigned bits = rune_table[unsigned(index)]->restriction_bits;
            // The red mark takes precedence over the plain one: rune_wear_allowed sets a higher
            // status for it, so it already covers the weaker rule.
            if (bits & RUNE_NEEDS_RED_PK)
                w.flags |= RUNE_WRITING_RED_PK;
            else if (bits & RUNE_NEEDS_PK)
                w.flags |= RUNE_WRITING_PK;
            if (bits & RUNE_CREATOR_ONLY)
                w.flags |= RUNE_WRITING_CREATOR;
            if (bits & RUNE_LOGGED)
                obj->extra_flags |= ITEM_LOG;
        }
        // The walk starts over after each removal.
        i = 0;
    }

    w.id = id;
    store.writings[id] = std::move(w);
    store.compute_next_free();
    // The store is saved here at once, so converting many objects writes the file once for each.
    // The recalculation comes last, when the flags and the affect list are final.
    store.save();
    obj->recalc();
}
