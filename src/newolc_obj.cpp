// Tagged area files: OBJ blocks.
#include "newolc_area.h"

#include <algorithm>
#include <climits>

#include "affects.h"
#include "db.h"
#include "fight_blows.h"
#include "flags.h"
#include "lookup.h"
#include "magic_loot.h"
#include "materials.h"
#include "mem.h"
#include "newolc.h"
#include "newolc_obj.h"
#include "objects.h"
#include "service_standins.h"
#include "util.h"

namespace {

// Upper bound for vnums that an object refers to: a container's or portal's key and a portal's
// room. They may lie in another area, so the area's range is not used for them.
constexpr int MAX_VNUM = 700000000;

constexpr int WEAPON_BOW = 9;
// Both the highest hit type accepted for a weapon and the one put in place of a value outside 1 to
// 41.
constexpr int HITTYPE_DEFAULT = 41;

constexpr int CONT_CLOSEABLE = 0x1;
constexpr int CONT_LOCKED = 0x8;
constexpr int DRINK_POISONED = 0x1;
constexpr int EX_PICKPROOF = 0x20;

// A key of the type's value slots: a number into value[slot], or, for the
// pseudo slots, into the charges or the percentages.
enum Slot { CHARGES = 5, WEAPON_PERCENT = 6, ARMOR_PERCENT = 7 };

// One row of the number keys. The item type is part of the match because the same word means
// different slots: "total" is value[1] for a wand but value[0] for a container.
struct NumberKey {
    int type;
    const char* key;
    int slot;
    int min, max;
};

// Words that share a slot are aliases, such as "ac1" and "ac_pierce". The armour percentages use
// the pseudo slots 7 to 10, so ARMOR_PERCENT has to stay the last name in Slot. A new row must
// name a slot that slot_field can map.
const NumberKey number_keys[] = {
    {ITEM_LIGHT, "timer", 2, -1, INT_MAX},
    {ITEM_SCROLL, "spell_level", 0, 0, 220},
    {ITEM_POTION, "spell_level", 0, 0, 220},
    {ITEM_PILL, "spell_level", 0, 0, 220},
    {ITEM_WAND, "spell_level", 0, 0, 220},
    {ITEM_WAND, "total", 1, 1, INT_MAX},
    {ITEM_WEAPON, "ave", 1, 0, INT_MAX},
    {ITEM_WEAPON, "ave%", WEAPON_PERCENT, -100, 10000},
    {ITEM_ARMOR, "ac1", 0, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac_pierce", 0, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac2", 1, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac_bash", 1, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac3", 2, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac_slash", 2, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac4", 3, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac_exotic", 3, -INT_MAX, INT_MAX},
    {ITEM_ARMOR, "ac1%", ARMOR_PERCENT + 0, -10000, 10000},
    {ITEM_ARMOR, "ac2%", ARMOR_PERCENT + 1, -10000, 10000},
    {ITEM_ARMOR, "ac3%", ARMOR_PERCENT + 2, -10000, 10000},
    {ITEM_ARMOR, "ac4%", ARMOR_PERCENT + 3, -10000, 10000},
    {ITEM_ARMOR, "bulk", 4, 0, 5},
    {ITEM_FURNITURE, "total", 0, 0, INT_MAX},
    {ITEM_FURNITURE, "total_weight", 1, 0, INT_MAX},
    {ITEM_FURNITURE, "hp", 3, -10000, 10000},
    {ITEM_FURNITURE, "mana", 4, -10000, 10000},
    {ITEM_CONTAINER, "total", 0, 0, INT_MAX},
    {ITEM_CONTAINER, "key", 2, -1, MAX_VNUM},
    {ITEM_CONTAINER, "max", 3, 0, INT_MAX},
    {ITEM_CONTAINER, "mlt", 4, 0, INT_MAX},
    {ITEM_CONTAINER, "lock", CHARGES, 0, INT_MAX},
    {ITEM_DRINK_CON, "total", 0, 1, INT_MAX},
    {ITEM_DRINK_CON, "fill", 1, 0, INT_MAX},
    {ITEM_FOOD, "fill", 0, -200, 200},
    {ITEM_FOOD, "total", 1, -200, 200},
    {ITEM_MONEY, "silver", 0, 0, INT_MAX},
    {ITEM_MONEY, "gold", 1, 0, INT_MAX},
    {ITEM_PORTAL, "room", 3, -1, MAX_VNUM},
    {ITEM_PORTAL, "key", 4, -1, MAX_VNUM},
    {ITEM_MANUAL, "manual_percent", 0, 0, 100},
};

// A flag list into a value slot, read against 0.
struct FlagKey {
    int type;
    const char* key;
    int slot;
    const FLAG_TABLE& table;
};

// "flag2" is the common key for a type's own flags; both the slot and the table of names depend on
// the type.
const FlagKey flag_keys[] = {
    {ITEM_WEAPON, "flag2", 4, weapon_flag_table},     {ITEM_FURNITURE, "flag2", 2, furniture_flag_table},
    {ITEM_CONTAINER, "flag2", 1, container_flag_table}, {ITEM_DRINK_CON, "flag2", 3, drink_flag_table},
    {ITEM_FOUNTAIN, "flag2", 3, drink_flag_table},    {ITEM_FOOD, "flag2", 3, food_flag_table},
    {ITEM_PORTAL, "door", 1, exit_flag_table},        {ITEM_PORTAL, "flag2", 2, portal_flag_table},
};

// A list of spells into consecutive value slots.
struct SpellKey {
    // The run starts at value[first_slot] and is count long: a wand's {3, 2} fills value[3] and
    // value[4], after its spell level and total in slots 0 and 1.
    int type;
    int first_slot;
    int count;
};

const SpellKey spell_keys[] = {
    {ITEM_SCROLL, 1, 4}, {ITEM_POTION, 1, 4}, {ITEM_PILL, 1, 4}, {ITEM_WAND, 3, 2},
    {ITEM_WEAPON, 2, 1}, {ITEM_MANUAL, 1, 1},
};


// Tail weapons take the weapon's keys.
int key_type(int item_type)
{
    // Applied only when looking up keys. The object keeps its own item_type, so the switches on it
    // below must name ITEM_TAIL_WEAPON beside ITEM_WEAPON.
    return item_type == ITEM_TAIL_WEAPON ? ITEM_WEAPON : item_type;
}

// Maps a slot of number_keys to the field it stands for. Slots 0 to 4 are value entries, 5 and 6
// are single fields, and from 7 up the rest is an index: slot 9 is armor_percent[2].
int* slot_field(OBJ_INDEX_DATA* obj, int slot)
{
    if (slot < CHARGES)
        return &obj->value[slot];
    if (slot == CHARGES)
        return &obj->charges;
    if (slot == WEAPON_PERCENT)
        return &obj->weapon_percent;
    return &obj->armor_percent[slot - ARMOR_PERCENT];
}

// Fills the value slots as soon as the type is known, so that later keys overwrite them. Where -1
// is used for a spell level, charges, a container's slot 3 or a drink container's slot 1, it means
// "not given", and derive_type_values replaces it once the whole block has been read.
void set_type_defaults(OBJ_INDEX_DATA* obj)
{
    int* v = obj->value;
    switch (obj->item_type) {
    case ITEM_LIGHT:
        // -1 is a lasting value here, not a mark: derive_type_values has no case for lights, and
        // the "timer" key accepts -1 as well.
        v[2] = -1;
        break;
    case ITEM_WAND:
        v[0] = -1;
        v[1] = 10;
        obj->charges = -1;
        break;
    case ITEM_SCROLL:
    case ITEM_POTION:
    case ITEM_PILL:
        v[0] = -1;
        break;
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        v[0] = 1;
        v[1] = 10;
        break;
    case ITEM_FURNITURE:
        v[0] = 1;
        v[1] = 200;
        v[3] = 100;
        v[4] = 100;
        break;
    case ITEM_CONTAINER:
        v[0] = 10;
        v[3] = -1;
        v[4] = 100;
        obj->charges = -1;
        break;
    case ITEM_DRINK_CON:
        v[0] = 12;
        v[1] = -1;
        break;
    case ITEM_PORTAL:
        // The writer leaves out a room of -1.
        v[3] = -1;
        break;
    case ITEM_MANUAL:
        v[0] = 100;
        break;
    default:
        break;
    }
}

// The flags a liquid gives a drink container or fountain; the liquid table
// has no flags column yet.
int liquid_drink_flags(int liquid)
{
    (void)liquid;
    return 0;
}

// Completes the value slots after the last key. It can't run earlier, since the fallbacks use the
// final level and other slots, which may come later in the block than the values they complete.
void derive_type_values(OBJ_INDEX_DATA* obj)
{
    int* v = obj->value;
    if (heap_is_derived(obj))
        obj->extra_flags |= ITEM_HEAP | ITEM_COUNTHEAP;
    switch (obj->item_type) {
    case ITEM_SCROLL:
    case ITEM_POTION:
    case ITEM_PILL:
    case ITEM_SEED:
        // The test is for a negative number because 0 is a spell level the file may give. A scroll
        // of level 30 without "spell_level" gets 30.
        if (v[0] < 0)
            v[0] = obj->level;
        break;
    case ITEM_WAND:
        // A wand starts full unless "charges" was given: with the default total of 10 it gets 10
        // charges. A given 0 is kept, as the mark is -1.
        if (obj->charges < 0)
            obj->charges = v[1];
        if (v[0] < 0)
            v[0] = obj->level;
        break;
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        if (v[3] < 1 || v[3] > HITTYPE_DEFAULT) {
            log_warning("Bad or undefined hittype for '%s'(%d).", obj->short_descr, obj->vnum);
            v[3] = HITTYPE_DEFAULT;
        }
        // A bow with no charges set gets 100; here 0 is the mark, so a bow written with 0 charges
        // also ends with 100.
        if (v[0] == WEAPON_BOW && obj->charges == 0)
            obj->charges = 100;
        // Zero stands for "no percentage given", so one written in the file is kept unless it is
        // 0. The derived figure depends on the level and, through value[0], on whether the weapon
        // is a bow.
        if (obj->weapon_percent == 0)
            obj->weapon_percent = derived_weapon_percent(obj);
        break;
    case ITEM_ARMOR:
        // Slots 0 to 3 are the four armour classes, each with its own percentage. Slot 4 holds the
        // bulk and has none.
        for (int i = 0; i < 4; ++i)
            if (obj->armor_percent[i] == 0)
                obj->armor_percent[i] = derived_armor_percent(obj, i);
        break;
    case ITEM_CONTAINER:
        // Without "max" the limit in slot 3 becomes the total in slot 0, so an untouched container
        // has 10 in both.
        if (v[3] < 0)
            v[3] = v[0];
        v[1] = completed_container_flags(v[1]);
        // For a container the charges field holds the "lock" number, with 100 when it was left
        // out.
        if (obj->charges < 0)
            obj->charges = 100;
        break;
    case ITEM_DRINK_CON:
    case ITEM_FOUNTAIN:
        // A drink container without "fill" starts full. Fountains share this case but are
        // excluded, because set_type_defaults gives them no -1 to resolve.
        if (obj->item_type == ITEM_DRINK_CON && v[1] < 0)
            v[1] = v[0];
        v[3] = (v[3] & DRINK_POISONED) | liquid_drink_flags(v[2]);
        break;
    case ITEM_MANUAL:
        v[0] = 100;
        break;
    case ITEM_PORTAL:
        v[1] = completed_portal_door(v[1]);
        break;
    default:
        break;
    }
}

// Enforces the rules of stackable objects. It must follow derive_type_values, which can add the
// heap flag itself. A weight of zero or less is raised to 1, while a wrong type or a missing cost
// is an error.
void check_heap(OBJ_INDEX_DATA* obj)
{
    if (!(obj->extra_flags & ITEM_HEAP))
        return;
    if (obj->weight <= 0)
        obj->weight = 1;
    if (obj->item_type == ITEM_CONTAINER || obj->item_type == ITEM_CORPSE_NPC || obj->item_type == ITEM_CORPSE_PC)
        FIN::fail("FIN::finit_block: 'heap' flag is not compatible with such object type.");
    // Applies to objects flagged as heaps without ITEM_COUNTHEAP. Heaps found by heap_is_derived
    // get both flags together and may therefore cost nothing.
    if (obj->cost <= 0 && !(obj->extra_flags & ITEM_COUNTHEAP))
        FIN::fail("FIN::finit_block: 'heap' cost must be > 0.");
}

} // namespace

// The position of a key is also the index into obj->messages and the bit number in
// silent_messages. Reordering the list would attach texts to other events, and its length must
// stay OBJ_MESSAGE_COUNT.
const char* const obj_message_keys[OBJ_MESSAGE_COUNT] = {
    "msg_remove", "msg_noremove", "msg_wear", "msg_drop", "msg_nodrop",
    "msg_pick",   "msg_getfrom",  "msg_putto", "msg_get",  "msg_put",
};

// Adds the flags that others imply: locked implies closed, and closed implies closeable. The order
// of the two tests matters, because a container marked only as locked gets the closed bit from the
// first and the closeable bit from the second.
int completed_container_flags(int flags)
{
    if (flags & CONT_LOCKED)
        flags |= CONT_CLOSED;
    if (flags & CONT_CLOSED)
        flags |= CONT_CLOSEABLE;
    return flags;
}

// Any of the four door properties makes the portal a door, and a locked one is also closed. A door
// that is only pickproof or not passable stays open.
int completed_portal_door(int flags)
{
    if (flags & (EX_CLOSED | EX_LOCKED | EX_PICKPROOF | EX_NOPASS))
        flags |= EX_ISDOOR;
    if (flags & EX_LOCKED)
        flags |= EX_CLOSED;
    return flags;
}

// How far the weapon's value[1] lies above or below the norm for its level, in percent. With 30
// against a norm of 20 it is 3000 / 20 - 100 = 50. The division drops the fraction: 25 against 30
// gives 83 - 100 = -17. The product is taken in 64 bits because "ave" may be as large as INT_MAX.
int derived_weapon_percent(const OBJ_INDEX_DATA* obj)
{
    const int* v = obj->value;
    return int(int64_t(v[1]) * 100 / object_power_by_level(obj->level, v[0] == WEAPON_BOW) - 100);
}

// The same measure as for weapons, for one armour class. The index i picks both the value slot and
// the norm, so it must be 0 to 3.
int derived_armor_percent(const OBJ_INDEX_DATA* obj, int i)
{
    return int(int64_t(obj->value[i]) * 100 / armor_value_by_level(i, obj->level) - 100);
}

// Tells whether the type alone makes an object stackable, without a flag in the file. Scrolls,
// potions, pills and seeds do; food does only if its material doesn't perish, so the material must
// be set before this is asked.
bool heap_is_derived(const OBJ_INDEX_DATA* obj)
{
    switch (obj->item_type) {
    case ITEM_SCROLL:
    case ITEM_POTION:
    case ITEM_PILL:
    case ITEM_SEED:
        return true;
    case ITEM_FOOD:
        return !(material_table[material_index(obj->material)].flags & MATERIAL_PERISHABLE);
    default:
        return false;
    }
}

// Turns the listed restrictions into a full mask of who may wear the object. A group with no bit
// set restricts nothing, so all its bits are switched on; a group with at least one bit stays as
// written. With only bit 4 set, bits 5 and 6 stay off and the other nine groups are filled.
int64_t complete_wear_restrictions(int64_t restrictions)
{
    if (restrictions == 0)
        return WEAR_RESTRICT_ALL;
    // Groups by bit range: kinds, pk states, experience, superclass, races,
    // sizes, base classes, extended classes, ethos, alignment.
    static const int groups[][2] = {{0, 3}, {4, 6}, {7, 9}, {10, 11}, {12, 22},
                                    {23, 28}, {29, 32}, {33, 39}, {40, 42}, {43, 45}};
    uint64_t bits = uint64_t(restrictions);
    for (const auto& group : groups) {
        uint64_t mask = 0;
        for (int bit = group[0]; bit <= group[1]; ++bit)
            mask |= uint64_t(1) << bit;
        if (!(bits & mask))
            bits |= mask;
    }
    return int64_t(bits);
}

// Estimates a weapon's average damage when used at the given level, and returns 0 for a null
// object or one that is not a weapon. The order of the steps counts: level scaling touches the
// base damage alone, then bonuses are added, and the last factor multiplies the whole sum.
double weapon_average_at_level(const OBJ_COMMON* object, int level)
{
    if (!object || (object->item_type != ITEM_WEAPON && object->item_type != ITEM_TAIL_WEAPON))
        return 0;
    double average = damage_modifier(nullptr, object, weapon_base_damage(object, true));
    // Weapon class 0 grows with the square of three times the level, capped at 100. At level 20, f
    // is 0.6 and 36 percent of the damage remains; from level 34 on nothing is taken off.
    if (object->value[0] == 0) {
        const double f = std::min(3 * level, 100) / 100.0;
        average *= f * f;
    }
    average += weapon_flag_bonus(object, level);
    // Counts permanent damroll affects, those with a negative duration, and of these the ones
    // whose type is 0.
    for (const AFFECT& af : object->affected)
        if (af.duration < 0 && af.apply == APPLY_DAMROLL && af.type == 0)
            average += af.modifier;
    if (object->value[0] == 6 || object->value[0] == 7)
        average *= 1.45;
    return average;
}

// Opens an OBJ block in the same way as start_mob: checks the vnum, indexes the new record at once
// and points obj_ at it. An item_type of -1 marks that the "type" key is still to come.
void InAreaFormat::start_obj()
{
    const int vnum = get_val(area_->min_vnum, area_->max_vnum);
    file_context().vnum = vnum;
    pass_line();
    if (get_obj_index(vnum))
        fail("FIN::init_block: duplicate obj vnum %d.", vnum);
    OBJ_INDEX_DATA* obj = NEW_RECORD OBJ_INDEX_DATA;
    obj->vnum = vnum;
    obj->area = area_;
    obj->item_type = -1;
    obj->new_format = true;
    // What the writer leaves out: sex 1 and no material.
    obj->gender = SEX_MALE;
    replace_string(obj->material, material_table[0].name);
    index_add_obj(obj);
    obj_ = obj;
    // Keeps the highest object vnum up to date whatever order the blocks come in.
    if (top_vnum_obj < vnum)
        top_vnum_obj = vnum;
    // The tail belongs to the extra descriptions of one object; left over from the previous block,
    // it would link this object's entries to another's list.
    obj_extra_tail_ = nullptr;
}

// Handles one key of the block. The first must be "type", as it chooses the default wear flags,
// the default values and the meaning of the type's keys. The readers are then tried in turn until
// one accepts the key, so a common key wins over a type's key of the same name.
bool InAreaFormat::read_obj_key()
{
    OBJ_INDEX_DATA* obj = obj_;
    if (obj->item_type < 0) {
        if (!key_is("type"))
            fail("FIN::get_OBJ: Tag 'type' must be first in block.");
        obj->item_type = get_key(item_type_table);
        pass_line();
        obj->wear_flags = item_type_wear(obj->item_type).default_wear;
        // Has to happen before any value key is read, as it writes the slots unconditionally.
        set_type_defaults(obj);
        return true;
    }
    return read_obj_common_key() || read_obj_affect_key(obj->affected, *this, key(), obj->level) ||
           read_obj_value_key();
}

bool InAreaFormat::read_obj_common_key()
{
    OBJ_INDEX_DATA* obj = obj_;
    struct Number {
        const char* key;
        // Rows name members rather than addresses, which lets one static table serve every object,
        // unlike the mobile's table of pointers.
        int OBJ_COMMON::*field;
        int min;
    };
    static const Number numbers[] = {
        {"cost", &OBJ_COMMON::cost, 0},
        {"charges", &OBJ_COMMON::charges, 0},
        {"weight", &OBJ_COMMON::weight, 0},
    };
    for (const Number& number : numbers)
        if (key_is(number.key)) {
            obj->*number.field = get_val(number.min, INT_MAX);
            pass_line();
            return true;
        }
    for (int i = 0; i < OBJ_MESSAGE_COUNT; ++i)
        if (key_is(obj_message_keys[i])) {
            replace_string(obj->messages[i], get_strs_static());
            // An empty text is kept apart from a missing key: it sets the message's bit in
            // silent_messages, and a text that is not empty clears it again.
            if (*obj->messages[i])
                obj->silent_messages &= ~(1u << i);
            else
                obj->silent_messages |= 1u << i;
            pass_line();
            return true;
        }
    if (key_is("level")) {
        obj->level = get_val(0, 110);
        pass_line();
    } else if (key_is("limit")) {
        obj->limit = get_val(1, INT_MAX);
        pass_line();
    } else if (key_is("quality")) {
        obj->quality = get_val(0, 100);
        pass_line();
    } else if (key_is("uid")) {
        obj->uid = get_val(0, INT_MAX);
        pass_line();
    } else if (key_is("keys")) {
        replace_string(obj->name, get_str_static(true));
    } else if (key_is("name")) {
        replace_string(obj->short_descr, get_str_static(false));
    } else if (key_is("long")) {
        replace_string(obj->long_descr, get_str_static(false));
    } else if (key_is("nlong")) {
        replace_string(obj->long_descr, get_strs_static());
        pass_line();
    } else if (key_is("desc")) {
        obj->description = get_strs_static();
    } else if (key_is("flag")) {
        obj->extra_flags = int64_t(get_flags(extra_flag_table, 0));
    } else if (key_is("wear")) {
        // Read against the type's default wear, so a line can add to it or take from it. The cast
        // to 32 bits cuts off anything above bit 31 before the value is widened again.
        obj->wear_flags = int64_t(uint32_t(get_flags(wear_flag_table, item_type_wear(obj->item_type).default_wear)));
    } else if (key_is("rwear")) {
        obj->wear_restrictions = int64_t(get_flags(char_filter_flag_table, 0));
    } else if (key_is("sex")) {
        obj->gender = get_key(sex_table);
        pass_line();
    } else if (key_is("material")) {
        // Stores the name from the material table rather than the word in the file, so that
        // heap_is_derived can find the row again by name.
        replace_string(obj->material, material_table[get_material()].name);
    } else if (key_is("event")) {
        get_event_line(obj->events, 1);
    } else if (key_is("extra")) {
        get_extra_descr(obj->extra_descr, obj_extra_tail_);
    } else {
        return false;
    }
    return true;
}

// Reads the keys whose meaning depends on the item type. Tables of numbers, flags and spells come
// first, then the few keys that need their own reader. A key of another type matches nothing and
// gives false.
bool InAreaFormat::read_obj_value_key()
{
    OBJ_INDEX_DATA* obj = obj_;
    const int type = key_type(obj->item_type);
    for (const NumberKey& number : number_keys)
        if (number.type == type && key_is(number.key)) {
            *slot_field(obj, number.slot) = get_val(number.min, number.max);
            pass_line();
            return true;
        }
    for (const FlagKey& flags : flag_keys)
        if (flags.type == type && key_is(flags.key)) {
            obj->value[flags.slot] = int(get_flags(flags.table, 0));
            return true;
        }
    // A type without a row in spell_keys falls out of the loop, and the key is refused at the end.
    if (key_is("spell"))
        for (const SpellKey& spells : spell_keys)
            if (spells.type == type) {
                get_skill_array(&obj->value[spells.first_slot], spells.count);
                return true;
            }
    if (type == ITEM_WAND && key_is("fill")) {
        get_val(0, INT_MAX); // kept by old files, not used
        pass_line();
    } else if (type == ITEM_WEAPON && key_is("weapon")) {
        obj->value[0] = get_key(weapon_class_table);
        pass_line();
    } else if (type == ITEM_WEAPON && key_is("hittype")) {
        obj->value[3] = get_HT();
        pass_line();
    } else if ((type == ITEM_DRINK_CON || type == ITEM_FOUNTAIN) && key_is("liquid")) {
        obj->value[2] = get_liquid();
    } else {
        return false;
    }
    return true;
}

// Closes the block. The order matters: the type is settled before values are derived by type, the
// heap check follows the derived flags, and the object is offered to the loot pool last, with its
// level and wear flags final.
void InAreaFormat::finish_obj()
{
    OBJ_INDEX_DATA* obj = obj_;
    if (obj->item_type < 0)
        fail("FIN::finit_block: 'type' tag not found.");
    // The conversion comes before derive_type_values so that the wand rules apply to the converted
    // object.
    if (obj->item_type == ITEM_STAFF) {
        log_warning("Staff now is type of weapon. Converted to wand: '%s'(%d).", obj->short_descr, obj->vnum);
        obj->item_type = ITEM_WAND;
    }
    // Areas with this flag keep a uid for each object. With the counter at 7, an object without a
    // uid gets 8; one that brings 12 raises the counter to 12, and the next without one gets 13.
    if (area_->flags & AREA_FULLSAVE) {
        if (obj->uid == 0)
            obj->uid = ++area_->uid_counter;
        else if (obj->uid > area_->uid_counter)
            area_->uid_counter = obj->uid;
    }
    derive_type_values(obj);
    check_heap(obj);

    // Old files and editors still set the affect flags directly.
    obj->flags_to_affects(obj->extra_flags, 0);
    OBJ_INDEX_DATA::complete_wear(obj);
    obj->wear_restrictions = complete_wear_restrictions(obj->wear_restrictions);
    OBJ_INDEX_DATA::complete_texts(obj, false);

    // The runtime bits are cleared before ITEM_NO_RESETS is set, so the mask can't remove that
    // flag again, even if it covers it.
    obj->extra_flags &= ~OBJ_EXTRA_RUNTIME_BITS;
    obj->extra_flags |= ITEM_NO_RESETS;
    // One such object is enough to mark the whole area; the flag is not cleared here for objects
    // without it.
    if (obj->extra_flags & ITEM_STAY_AREA)
        area_->flags |= AREA_BINDS_OBJECTS;
    // Both ends of the vnum range are included. The object's level and completed wear flags are
    // what the pool receives, so this has to stay after complete_wear.
    if (obj->vnum >= MAGIC_LOOT_FIRST_VNUM && obj->vnum <= MAGIC_LOOT_LAST_VNUM)
        magic_loot_pool.add(obj->level, obj->wear_flags, obj->vnum);
    obj_ = nullptr;
}
