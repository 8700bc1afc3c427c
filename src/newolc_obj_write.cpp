// Tagged area files: writing OBJ blocks. Every key whose value is what the
// reader would assume without it is left out.
#include <climits>
#include <cstring>

#include "affects.h"
#include "flags.h"
#include "fout.h"
#include "grammar.h"
#include "mem.h"
#include "newolc.h"
#include "newolc_obj.h"
#include "skill_list.h"
#include "tables.h"

namespace {

// Writes one object prototype as an OBJ block. The main routine puts the header, keywords, texts,
// flags and common numbers in turn, then hands over to a switch on the item type, which gives the
// raw value slots their meaning, and ends with messages and events. Most values go out next to the
// default the reader assumes, and several are first brought to the form they would have after
// reading, so that the comparison is between like and like.
constexpr int MAX_KEYWORD_LENGTH = 30;

// Container flags of live containers only.
constexpr int CONT_RUNTIME_BITS = 0xE0;

// A stem followed by case endings between bars: the stem with the fifth ending, "ом", gives
// "предметом".
const char* const DEFAULT_OBJ_SHORT = "предмет||а|у||ом|е";


// A null text counts as empty. The words are worked on in a local buffer, so the object's own text
// stays as it is.
void add_name_words(char* list, size_t size, const char* text, int min_length)
{
    char form[GRAM_TEXT_SIZE];
    gram_string(form, text ? text : "", '1');
    normalize_keywords(form);
    add_keywords(list, size, form, min_length, MAX_KEYWORD_LENGTH, nullptr);
}

// The keywords the reader makes up by itself: the short description's
// words and the item type's names.
void generated_keywords(const OBJ_INDEX_DATA* obj, char* list, size_t size)
{
    // Both sources add to the same list, so it must start as an empty string.
    list[0] = '\0';
    add_name_words(list, size, obj->short_descr, 3);
    // The table ends at a row without a name. A type with no row adds nothing, which leaves the
    // short description's words alone.
    for (const FLAG_ROW* row = item_type_table.rows; row && row->name; ++row)
        if (row->value == uint64_t(obj->item_type)) {
            add_name_words(list, size, row->name, 1);
            add_name_words(list, size, row->russian_name, 1);
            break;
        }
}

// The reader reads "total" from 1 (wands) or 0 up; an unlimited one is kept
// as a negative number.
int total_value(int value)
{
    // So -1 goes out as INT_MAX, while 0 stays 0.
    return value < 0 ? INT_MAX : value;
}

// A percentage of 0 is read as "derive it".
int read_back_percent(int percent, int derived)
{
    // With 0 stored and 85 derived this gives 85, which equals the default the callers pass, so no
    // line is needed.
    return percent != 0 ? percent : derived;
}

void put_spells(FOUT& out, const OBJ_INDEX_DATA* obj, int first_slot, int count)
{
    SKILL_LIST spells;
    // With first_slot 1 and count 4 this gathers value[1] to value[4] into one list under a single
    // key.
    for (int slot = first_slot; slot < first_slot + count; ++slot)
        spells.op_sn(true, obj->value[slot], false);
    out.put_skills("spell", spells, nullptr);
}

void put_weapon_values(FOUT& out, const OBJ_INDEX_DATA* obj)
{
    const int* v = obj->value;
    out.put_key("weapon", v[0], weapon_class_table, 1);
    // The reader derives a percentage of 0 (a classic file's) from the
    // average: written as it reads back.
    const int percent = read_back_percent(obj->weapon_percent, derived_weapon_percent(obj));
    // Unlike the keys around it, this line has no default and is written for every weapon.
    out.put_format("ave %d ; ave%% = %d, true ave= %.1f\r\n", v[1], percent,
                   weapon_average_at_level(obj, obj->level));
    // The percentage the reader derives needs no line of its own.
    out.put_int("ave%", percent, derived_weapon_percent(obj));
    out.put_hittype(v[3], 0);
    out.put_flags("flag2", v[4], weapon_flag_table, 0);
    put_spells(out, obj, 2, 1);
}

void put_armor_values(FOUT& out, const OBJ_INDEX_DATA* obj)
{
    static const char* const keys[] = {"ac1", "ac2", "ac3", "ac4"};
    static const char* const percent_keys[] = {"ac1%", "ac2%", "ac3%", "ac4%"};
    for (int i = 0; i < 4; ++i)
        out.put_int(keys[i], obj->value[i], 0);
    out.put_int("bulk", obj->value[4], 0);
    for (int i = 0; i < 4; ++i) {
        const int derived = derived_armor_percent(obj, i);
        // A stored 120 against a derived 100 is written; a stored 0 becomes 100 and is left out.
        out.put_int(percent_keys[i], read_back_percent(obj->armor_percent[i], derived), derived);
    }
}

void put_liquid_values(FOUT& out, const OBJ_INDEX_DATA* obj)
{
    const int liquid = obj->value[2];
    // A number outside the table must not index it, so an empty name is passed instead.
    out.put_str("liquid", liquid >= 0 && liquid < LIQUID_COUNT ? liquid_table[liquid].name : "", "water");
    // Only the lowest bit goes out: a value of 5 is written as 1.
    out.put_flags("flag2", obj->value[3] & 0x1, drink_flag_table, 0);
}

// The same slot means different things by type: v[0] is a spell level for a scroll but a total for
// furniture. Each default here must match what the reader assumes, or a key left out would read
// back as another value.
void put_type_values(FOUT& out, const OBJ_INDEX_DATA* obj)
{
    const int* v = obj->value;
    switch (obj->item_type) {
    case ITEM_LIGHT:
        out.put_int("timer", v[2], -1);
        break;
    case ITEM_SCROLL:
    case ITEM_POTION:
    case ITEM_PILL:
        // The default is the object's own level, so only a spell level that differs from it is
        // written.
        out.put_int("spell_level", v[0], obj->level);
        put_spells(out, obj, 1, 4);
        break;
    case ITEM_WAND:
        out.put_int("spell_level", v[0], obj->level);
        out.put_int("total", total_value(v[1]), 10);
        put_spells(out, obj, 3, 2);
        break;
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        put_weapon_values(out, obj);
        break;
    case ITEM_ARMOR:
        put_armor_values(out, obj);
        break;
    case ITEM_FURNITURE:
        out.put_int("total", total_value(v[0]), 1);
        out.put_int("total_weight", total_value(v[1]), 200);
        out.put_flags("flag2", v[2], furniture_flag_table, 0);
        out.put_int("hp", v[3], 100);
        out.put_int("mana", v[4], 100);
        break;
    case ITEM_CONTAINER:
        out.put_int("total", v[0], 10);
        // The live bits go before completion: 0xE5 becomes 0x05, and the flags that locked or
        // closed imply are then added.
        out.put_flags("flag2", completed_container_flags(v[1] & ~CONT_RUNTIME_BITS), container_flag_table, 0);
        // Zero and negative keys both become 0, the default, and so leave no line.
        out.put_int("key", v[2] > 0 ? v[2] : 0, 0);
        out.put_int("max", v[3], v[0]);
        out.put_int("mlt", v[4], 100);
        // The lock value lives in charges, which the common part writes under its own key too. A 0
        // is left out there but written here, since this default is 100.
        out.put_int("lock", obj->charges, 100);
        break;
    case ITEM_DRINK_CON:
        out.put_int("total", v[0], 12);
        // The default is the capacity, so a full vessel, such as 12 of 12, needs no line.
        out.put_int("fill", v[1], v[0]);
        put_liquid_values(out, obj);
        break;
    case ITEM_FOUNTAIN:
        put_liquid_values(out, obj);
        break;
    case ITEM_FOOD:
        out.put_int("fill", v[0], 0);
        out.put_int("total", v[1], 0);
        out.put_flags("flag2", v[3], food_flag_table, 0);
        break;
    case ITEM_MONEY:
        out.put_int("silver", v[0], 0);
        out.put_int("gold", v[1], 0);
        break;
    case ITEM_PORTAL:
        out.put_flags("door", completed_portal_door(v[1]), exit_flag_table, 0);
        out.put_flags("flag2", v[2], portal_flag_table, 0);
        out.put_int("room", v[3], -1);
        out.put_int("key", v[4] > 0 ? v[4] : 0, 0);
        break;
    case ITEM_MANUAL:
        out.put_int("manual_percent", v[0], 100);
        put_spells(out, obj, 1, 1);
        break;
    default:
        break;
    }
}

} // namespace

// With translation set, the type, level and extra flags are left out; the rest is written either
// way.
void write_obj_block(FOUT& out, OBJ_INDEX_DATA* obj, bool translation)
{
    FOUT::set_block("OBJ", obj->vnum);
    out.put_format("#OBJ %d\r\n", obj->vnum);
    if (!translation) {
        // The name can be null or empty, and then there is no TYPE line.
        const char* type = item_type_table.names_of(false, uint64_t(obj->item_type));
        if (type && *type)
            out.put_format("TYPE %s\r\n", type);
        out.put_int("LEVEL", obj->level, 0);
    }

    char generated[KEYWORD_BUFFER_SIZE];
    generated_keywords(obj, generated, sizeof generated);
    out.put_keys("keys", obj->name, generated);
    out.put_str("name", obj->short_descr, DEFAULT_OBJ_SHORT);
    out.put_long(obj->long_descr, nullptr);
    out.put_text("desc", obj->description.c_str(), nullptr);
    out.put_extra(obj->extra_descr);

    if (!translation) {
        // A local copy is masked, so the prototype keeps its runtime bits.
        int64_t flags = obj->extra_flags & ~OBJ_EXTRA_RUNTIME_BITS;
        if ((flags & ITEM_COUNTHEAP) && heap_is_derived(obj))
            flags &= ~(ITEM_HEAP | ITEM_COUNTHEAP);
        out.put_flags("flag", flags, extra_flag_table, 0);
    }
    // As the reader completes them: a classic file's flags are not yet.
    out.put_flags("wear", completed_wear(obj->item_type, obj->wear_flags), wear_flag_table,
                  item_type_wear(obj->item_type).default_wear);
    // Without a restriction the reader makes "all" alone; written, "all"
    // would be completed into every group.
    if (obj->wear_restrictions != WEAR_RESTRICT_ALL)
        out.put_flags("rwear", obj->wear_restrictions, char_filter_flag_table, 0);
    write_obj_affect_keys(obj->affected, out);
    out.put_int("cost", obj->cost, 0);
    out.put_int("weight", obj->weight, 0);
    out.put_str("material", obj->material, "nonset");
    out.put_int("quality", obj->quality, 100);
    out.put_key("sex", obj->gender, sex_table, 1);
    out.put_int("uid", obj->uid, 0);
    // The default is -1, so a limit of 0 is written out.
    out.put_int("limit", obj->limit, -1);
    out.put_int("charges", obj->charges, 0);
    put_type_values(out, obj);
    // Messages are texts when read, so they are written as texts.
    for (int i = 0; i < OBJ_MESSAGE_COUNT; ++i) {
        // Bit i silences message i: for i = 2 the mask is 4. The explicit empty text wins over any
        // stored message and keeps a silenced one apart from one that was never set.
        if (obj->silent_messages & (1u << i))
            out.put_empty_text(obj_message_keys[i]);
        else
            out.put_text(obj_message_keys[i], obj->messages[i], nullptr);
    }
    // An object may have no events, so the pointer is tested first.
    if (obj->events)
        obj->events->Write(&out);
    out.newline();
}
