// The Obj handle: an object's texts, numbers, flags, values and affects as
// scripts read and change them, and its moves between places.
#include <cstring>
#include <lua.hpp>

#include "act_obj.h"
#include "affects.h"
#include "db.h"
#include "effects.h"
#include "flags.h"
#include "grammar.h"
#include "level_stats.h"
#include "lookup.h"
#include "lua_qev_lib.h"
#include "lua_var_lib.h"
#include "materials.h"
#include "mem.h"
#include "objects.h"
#include "tables.h"
#include "util.h"
#include "wear.h"

namespace {

// Members take a bare void* so that the handle types can share one signature. The cast holds
// because names are looked up in a table per type: a member entered under Obj is called with the
// record of an Obj handle, already found to be non-null.
OBJ_DATA* as_obj(void* record)
{
    return static_cast<OBJ_DATA*>(record);
}

// A null pointer reaches the script as nil, so the getters below can pass on an empty link, such
// as the contents of an empty container, without a check of their own.
int push_obj(lua_State* L, OBJ_DATA* obj)
{
    lua_push_obj(L, obj);
    return 1;
}

// Raised when a handle given as an argument is dead: the lua_arg_ functions return null for it,
// and the caller has to stop here before using the pointer.
[[noreturn]] void dead_handle(lua_State* L, const char* method)
{
    lua_script_error(L, "Calling method/property %s of nil object", method);
}

// The gate for reading value[3] as an attack row and value[4] as weapon bits; for other item types
// the same slots hold something else.
bool holds_weapon_type(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
}

// A prototype's unit weight; a weightless prototype weighs one unit, as
// the heap's own count takes it.
int unit_weight(const OBJ_DATA* obj)
{
    return obj->prototype && obj->prototype->weight > 0 ? obj->prototype->weight : 1;
}

// Without a prototype there is no price to scale, so the cost worked out from it becomes 0.
int unit_cost(const OBJ_DATA* obj)
{
    return obj->prototype ? obj->prototype->cost : 0;
}

// The INIT event of a new object that has handlers.
void run_init(OBJ_DATA* obj)
{
    if (obj->valid && obj->events)
        obj->events->RunObj("INIT", obj);
}

// Reads the first argument, refuses it outside low..high (both ends allowed) and returns it. The
// setters cast the result to int, so a high bound of INT32_MAX is what keeps that cast from
// cutting the number. The error call does not return.
lua_Integer checked(lua_State* L, lua_Integer low, lua_Integer high, const char* error)
{
    const lua_Integer value = luaL_checkinteger(L, 1);
    if (value < low || value > high)
        lua_script_error(L, "%s", error);
    return value;
}

// ---------------------------------------------------------------------------
// Properties.

int get_contains(lua_State* L, void* record) { return push_obj(L, as_obj(record)->contains); }
int get_next_content(lua_State* L, void* record) { return push_obj(L, as_obj(record)->next_content); }
int get_in_obj(lua_State* L, void* record) { return push_obj(L, as_obj(record)->in_obj); }
// Things put on a container (its put-on flag) lie on it.
int get_on_obj(lua_State* L, void* record)
{
    // An object inside something that is not a container, or in a container without the flag,
    // gives nil here although in_obj still names its holder.
    OBJ_DATA* holder = as_obj(record)->in_obj;
    return push_obj(L, holder && holder->item_type == ITEM_CONTAINER && (holder->value[1] & CONT_PUT_ON) ? holder
                                                                                                        : nullptr);
}
int get_carried_by(lua_State* L, void* record)
{
    lua_push_char(L, as_obj(record)->carried_by);
    return 1;
}
int get_in_room(lua_State* L, void* record)
{
    lua_push_room(L, as_obj(record)->in_room);
    return 1;
}
// An owner that is null or empty text is given to the script as nil.
int get_owner(lua_State* L, void* record) { return lua_return_text_or_nil(L, as_obj(record)->owner); }
// Nil is accepted here, where the other text setters demand a string and raise an error without
// one.
int set_owner(lua_State* L, void* record)
{
    replace_string(as_obj(record)->owner, luaL_optstring(L, 1, ""));
    return 0;
}
int get_name(lua_State* L, void* record)
{
    lua_pushstring(L, as_obj(record)->name);
    return 1;
}
// The new value is at index 1 in each setter, because the assignment handler takes the handle and
// the property name off the stack before the call.
int set_name(lua_State* L, void* record)
{
    as_obj(record)->set_name(luaL_checkstring(L, 1));
    return 0;
}
int get_short_descr(lua_State* L, void* record)
{
    lua_pushstring(L, as_obj(record)->short_descr);
    return 1;
}
int set_short_descr(lua_State* L, void* record)
{
    as_obj(record)->set_short_descr(luaL_checkstring(L, 1));
    return 0;
}
int get_long_descr(lua_State* L, void* record)
{
    lua_pushstring(L, as_obj(record)->long_descr);
    return 1;
}
int set_long_descr(lua_State* L, void* record)
{
    as_obj(record)->set_long_descr(luaL_checkstring(L, 1));
    return 0;
}
int get_descr(lua_State* L, void* record)
{
    lua_pushstring(L, as_obj(record)->description.c_str());
    return 1;
}
int set_descr(lua_State* L, void* record)
{
    as_obj(record)->set_descr(String(luaL_checkstring(L, 1)));
    return 0;
}
// A liquid outside the table has no name.
const LIQUID_TYPE* liquid(const OBJ_DATA* obj)
{
    // The slot is read whatever the item type is, and scripts can write any number into it, so the
    // range test is what keeps the index inside the table.
    const int row = obj->value[2];
    return row >= 0 && row < LIQUID_COUNT ? &liquid_table[row] : nullptr;
}
int get_liq_game_name(lua_State* L, void* record)
{
    const LIQUID_TYPE* row = liquid(as_obj(record));
    return lua_return_text_or_nil(L, row ? row->rus_name : nullptr);
}
int get_liq_name(lua_State* L, void* record)
{
    const LIQUID_TYPE* row = liquid(as_obj(record));
    return lua_return_text_or_nil(L, row ? row->name : nullptr);
}
int get_type(lua_State* L, void* record)
{
    lua_pushstring(L, object_type_text(false, as_obj(record)->item_type));
    return 1;
}
int set_type(lua_State* L, void* record)
{
    const int type = item_type_table.value_by_name(luaL_checkstring(L, 1));
    if (type == -1)
        lua_script_error(L, "Obj.type(): bad type");
    OBJ_DATA* obj = as_obj(record);
    obj->item_type = type;
    // The meaning of the slots depends on the type: value[1] holds container flags, value[2] a
    // liquid row, value[3] an attack row. Old numbers would be read in the new sense, so changing
    // the type clears them, and a script must set the values after the type.
    for (int& value : obj->value)
        value = 0;
    return 0;
}
int get_wear_flags(lua_State* L, void* record)
{
    lua_pushstring(L, wear_flag_names(false, uint32_t(as_obj(record)->wear_flags)));
    return 1;
}
int get_wear_loc(lua_State* L, void* record)
{
    const char* name = wear_location_table.names_of(false, uint64_t(as_obj(record)->wear_loc));
    // The table may give no name for a location, and the script then reads "none" and not nil.
    lua_pushstring(L, name ? name : "none");
    return 1;
}
int get_vnum(lua_State* L, void* record)
{
    const OBJ_DATA* obj = as_obj(record);
    // An object without a prototype reports vnum 0.
    return lua_return_int(L, obj->prototype ? obj->prototype->vnum : 0);
}
int get_count(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->unit_count()); }
// Works in two ways. A heap stays one object and changes its weight and cost; another object is
// copied into the place where it lies, so that the original and its copies together make the
// count. Zero destroys the object in both cases.
int set_count(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const lua_Integer count = luaL_checkinteger(L, 1);
    if (count < 0)
        lua_script_error(L, "Obj.set_count(): negative count");
    if (count == 0) {
        // The object must not be touched after this call, hence the return at once.
        destroy_object(obj);
        return 0;
    }
    if (obj->extra_flags & (ITEM_HEAP | ITEM_COUNTHEAP)) {
        const int unit = unit_weight(obj);
        obj->weight += int(count) * unit;
        // The cost is worked out afresh from the whole weight: with unit weight 2, unit cost 5 and
        // a resulting weight of 10 it is 5 * 10 / 2 = 25. The product is taken in 64 bits so that
        // a large heap does not overflow it, and dividing last lets a part unit count: weight 7
        // gives 17.
        obj->cost = int(int64_t(unit_cost(obj)) * obj->weight / unit);
        return 0;
    }
    // Copies go to the place of the original, so an object lying nowhere is refused before a copy
    // is made.
    if (!obj->carried_by && !obj->in_room && !obj->in_obj)
        lua_script_error(L, "Obj.set_count(): for obj empty all places (carried_by, in_room, in_obj)");
    if (!obj->prototype)
        return 0;
    // Starts at 1 because the original counts as the first: a count of 3 makes two copies. The
    // INIT event at the end of each round runs script code that may destroy the original, so its
    // valid flag is tested again before each copy.
    for (lua_Integer i = 1; i < count && obj->valid; ++i) {
        OBJ_DATA* copy = create_object(obj->prototype, 0, true);
        duplicate_object(obj, copy);
        // The place is read anew in each round, so if a handler moves the original, later copies
        // follow it.
        if (obj->carried_by)
            copy->give_to(obj->carried_by);
        else if (obj->in_room)
            copy->into_room(obj->in_room);
        else if (obj->in_obj)
            copy->into_container(obj->in_obj);
        // Runs after the copy has been placed, so that its handler finds it with a carrier, room
        // or container.
        run_init(copy);
    }
    return 0;
}
int get_weight(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->weight); }
// Sets the weight and derives the cost from it, so a script that wants its own price must set the
// cost after the weight.
int set_weight(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    obj->weight = int(checked(L, 0, INT32_MAX, "Obj.set_weight(): negative weight"));
    const int unit = obj->prototype ? obj->prototype->weight : 0;
    // Only whole units are priced here, since the division comes first: weight 7 with unit weight
    // 2 and unit cost 5 gives 3 * 5 = 15. A missing or weightless prototype gives cost 0, which
    // also avoids dividing by zero.
    obj->cost = unit > 0 ? obj->weight / unit * unit_cost(obj) : 0;
    return 0;
}
int get_cost(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->cost); }
int set_cost(lua_State* L, void* record)
{
    as_obj(record)->cost = int(checked(L, 0, INT32_MAX, "Obj.set_cost(): negative cost"));
    return 0;
}
int get_level(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->level); }
// Writes the field alone; the raise method goes through raise_object_level instead.
int set_level(lua_State* L, void* record)
{
    as_obj(record)->level = int(checked(L, 1, 110, "Obj.set_level(): level out of bounds"));
    return 0;
}
int get_condition(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->condition); }
int set_condition(lua_State* L, void* record)
{
    as_obj(record)->condition = int(checked(L, 0, 100, "Obj.set_condition(): condition out of bounds"));
    return 0;
}
int get_charges(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->charges); }
int set_charges(lua_State* L, void* record)
{
    as_obj(record)->charges = int(checked(L, 0, INT32_MAX, "Obj.set_charges(): negative charges"));
    return 0;
}
int get_material(lua_State* L, void* record)
{
    const int row = as_obj(record)->material;
    // A row outside the table is shown under the name of row 0, so the getter does not read past
    // the table.
    lua_pushstring(L, material_table[row >= 0 && row < MATERIAL_COUNT ? row : 0].name);
    return 1;
}
int set_material(lua_State* L, void* record)
{
    const int row = material_index(luaL_checkstring(L, 1));
    // Row 0 is refused together with failed lookups, so a script cannot set the material that the
    // getter falls back to.
    if (row <= 0)
        lua_script_error(L, "Obj.set_material(): bad material");
    as_obj(record)->material = row;
    return 0;
}
int get_timer(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->timer); }
int set_timer(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    obj->timer = int(checked(L, 0, INT32_MAX, "Obj.set_timer(): bad value"));
    // The flag follows the timer: a positive timer sets it and zero clears it. Code that writes
    // the timer directly has to keep the two in step itself.
    if (obj->timer)
        obj->extra_flags |= ITEM_HADTIMER;
    else
        obj->extra_flags &= ~ITEM_HADTIMER;
    return 0;
}
int get_loot_id(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->loot_id); }
int set_loot_id(lua_State* L, void* record)
{
    as_obj(record)->loot_id = int(luaL_checkinteger(L, 1));
    return 0;
}
// Raises an error for a non-weapon, so a script should check the type before it reads this
// property.
int get_hittype(lua_State* L, void* record)
{
    const OBJ_DATA* obj = as_obj(record);
    if (!holds_weapon_type(obj))
        lua_script_error(L, "Obj.hittype: isn't a weapon");
    const int row = obj->value[3];
    // A number outside the attack table falls back to row 0.
    lua_pushstring(L, attack_table[row >= 0 && row < ATTACK_TYPE_COUNT ? row : 0].name);
    return 1;
}
int set_hittype(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    if (!holds_weapon_type(obj))
        lua_script_error(L, "Obj.set_hittype: isn't a weapon");
    const char* text = luaL_checkstring(L, 1);
    for (int row = 0; row < ATTACK_TYPE_COUNT; ++row) {
        // The first row that accepts the text wins, so the order of the table settles a text that
        // fits several names.
        if (!prefix_differs(text, attack_table[row].name)) {
            obj->value[3] = row;
            return 0;
        }
    }
    // No return is needed after this call, because raising the error leaves the function.
    lua_script_error(L, "Obj.set_hittype: bad hittype");
}

// ---------------------------------------------------------------------------
// Methods.

int to_char(lua_State* L, void* record)
{
    CHAR_DATA* ch = lua_arg_char(L, 1);
    if (!ch)
        dead_handle(L, "to_char");
    as_obj(record)->give_to(ch);
    return 0;
}
int to_room(lua_State* L, void* record)
{
    // Remembered before the lookup because null can mean two things: a number with no room behind
    // it, or a dead room handle. Each has its own error text.
    const bool number = lua_type(L, 1) == LUA_TNUMBER;
    ROOM_INDEX_DATA* room = lua_arg_room(L, 1);
    if (!room) {
        if (number)
            lua_script_error(L, "Obj.to_room(): bad location");
        dead_handle(L, "to_room");
    }
    as_obj(record)->into_room(room);
    return 0;
}
int to_obj(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    OBJ_DATA* container = lua_arg_obj(L, 1);
    if (!container)
        dead_handle(L, "to_obj");
    // An object put inside itself would leave the world's lists.
    for (OBJ_DATA* holder = container; holder; holder = holder->in_obj)
        if (holder == obj)
            lua_script_error(L, "Obj.to_obj(): container is inside the object");
    obj->into_container(container);
    return 0;
}
// With a number and a counted heap, takes that many units away and returns nothing while some are
// left. In the other cases the whole object goes, and the script receives the next object of the
// same list, or nil at its end, so that it can go on with a loop.
int destroy(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    if (lua_type(L, 1) == LUA_TNUMBER && (obj->extra_flags & ITEM_COUNTHEAP)) {
        const int unit = unit_weight(obj);
        // Weight 10 with unit weight 2 and a count of 3 leaves 4, so the heap lives on with two
        // units. A count of 5 leaves 0 and falls through to the full destruction below; 6 would
        // leave -2 and is refused. The sum is kept in 64 bits because count times unit may not fit
        // an int.
        const int64_t left = int64_t(obj->weight) - int64_t(lua_tointeger(L, 1)) * unit;
        if (left < 0)
            lua_script_error(L, "Obj.destroy(count): count_heap > weight");
        if (left > 0) {
            obj->weight = int(left);
            obj->cost = int(int64_t(unit_cost(obj)) * left / unit);
            return 0;
        }
    }
    // Must come before the destruction: afterwards the link to the next object can no longer be
    // read from this one.
    lua_push_obj(L, obj->next_content);
    destroy_object(obj);
    return 1;
}
int is_weared(lua_State* L, void* record) { return lua_return_bool(L, as_obj(record)->wear_loc != WEAR_NONE); }
// Puts a carried object on at the named place, first clearing that place and then taking the
// object off where it was worn before.
int wear(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    CHAR_DATA* carrier = obj->carried_by;
    if (!carrier)
        lua_script_error(L, "Obj.wear(): object not carried");
    const int location = wear_location_table.value_by_name(luaL_checkstring(L, 1));
    // Refuses a failed lookup, the lowest locations and the mark for "not worn", none of which is
    // a place to wear an object on.
    if (location <= 1 || location == WEAR_NONE)
        lua_script_error(L, "Obj.wear(): bad wear location");
    // When the object already sits at that very place it is left for the next step, so it is not
    // taken off twice.
    if (OBJ_DATA* worn = worn_object(carrier, location); worn && worn != obj)
        unequip_char(worn);
    if (obj->wear_loc != WEAR_NONE)
        unequip_char(obj);
    equip_char(obj, location);
    return 0;
}
// An object that is not worn is left alone without an error, unlike drop, which raises one when
// nobody carries the object. Any nonzero argument makes the action silent.
int remove(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const int flags = luaL_optinteger(L, 1, 0) ? DROP_SILENT : 0;
    if (obj->carried_by && obj->wear_loc != WEAR_NONE)
        obj->take_off(flags);
    return 0;
}
int raise(lua_State* L, void* record)
{
    raise_object_level(as_obj(record), int(luaL_checkinteger(L, 1)));
    return 0;
}
int drop(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const int flags = luaL_optinteger(L, 1, 0) ? DROP_SILENT : 0;
    if (!obj->carried_by)
        lua_script_error(L, "Obj.drop(): object not carried");
    obj->drop(flags);
    return 0;
}
// Looks among the extra flags first and among the container flags only for a container, so a name
// found in both tables means the extra flag. On other items a container flag is an unknown name
// and raises an error.
int has_flag(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const char* name = luaL_checkstring(L, 1);
    const int64_t extra = extra_flag_table.value64_by_name(name);
    if (extra != -1)
        return lua_return_bool(L, obj->extra_flags & extra);
    const int64_t container = obj->item_type == ITEM_CONTAINER ? container_flag_table.value64_by_name(name) : -1;
    if (container == -1)
        lua_script_error(L, "Obj.has_flag(): bad flag name");
    return lua_return_bool(L, int64_t(obj->value[1]) & container);
}
// Uses the same order of tables as has_flag, so both methods mean the same bit by the same name.
// Without a second argument the flag is switched on; 0 switches it off.
int set_flag(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const char* name = luaL_checkstring(L, 1);
    const bool on = luaL_optinteger(L, 2, 1) != 0;
    const int64_t extra = extra_flag_table.value64_by_name(name);
    if (extra != -1) {
        obj->extra_flags = on ? obj->extra_flags | extra : obj->extra_flags & ~extra;
        return 0;
    }
    const int64_t container = obj->item_type == ITEM_CONTAINER ? container_flag_table.value64_by_name(name) : -1;
    if (container == -1)
        lua_script_error(L, "Obj.set_flag(): bad flag name");
    // The table gives 64-bit flags but a value slot is an int, so only the low 32 bits can be
    // stored.
    const int bits = int(container & 0xFFFFFFFF);
    obj->value[1] = on ? obj->value[1] | bits : obj->value[1] & ~bits;
    return 0;
}
// An unknown name or a non-weapon simply answers false here, while set_weapon_flag raises an error
// for both. If a name stands for several bits, one of them is enough.
int has_weapon_flag(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const int64_t bits = weapon_flag_by_name(luaL_checkstring(L, 1));
    return lua_return_bool(L, holds_weapon_type(obj) && bits && (int64_t(obj->value[4]) & bits));
}
int set_weapon_flag(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const char* name = luaL_checkstring(L, 1);
    if (!holds_weapon_type(obj))
        lua_script_error(L, "Obj.set_weapon_flag: object is not weapon");
    const int64_t bits = weapon_flag_by_name(name);
    if (!bits)
        lua_script_error(L, "Obj.set_weapon_flag: bad flag name");
    // The bits are given as an affect with duration -1 and the object's own level, not written
    // into value[4] directly. A weapon that already shows one of the bits gets no second affect.
    if (!(int64_t(obj->value[4]) & bits))
        obj_add_affect(obj, JOIN_REFUSE_WEAKER, 0, AFFECT_FROM_NATURE, -1, obj->level, {{APPLY_WEAPON_BITS, bits}});
    return 0;
}
int adj_name(lua_State* L, void* record)
{
    char case_letter;
    if (lua_type(L, 1) == LUA_TNUMBER) {
        // Only the last digit counts: 3 and 13 both give the character '3'. A digit sent as a
        // string takes the other branch and must be exactly one byte long.
        case_letter = char('0' + lua_tointeger(L, 1) % 10);
    } else {
        size_t length = 0;
        const char* text = luaL_checklstring(L, 1, &length);
        if (length != 1)
            lua_script_error(L, "Obj.adj_name: needcase not one char!");
        case_letter = text[0];
    }
    char out[4608];
    // The result is pushed, and so copied by Lua, before the local buffer goes out of scope.
    lua_pushstring(L, gram_string(out, as_obj(record)->short_descr, case_letter));
    return 1;
}
int get_based_data(lua_State* L, void* record)
{
    const OBJ_INDEX_DATA* proto = as_obj(record)->prototype;
    const char* field = luaL_checkstring(L, 1);
    // Cutting the stack to one entry leaves the field name there, so an object without a
    // prototype, like an unknown field, gives the script its own argument back and no error.
    if (!proto)
        lua_settop(L, 1);
    else if (!prefix_differs(field, "descr"))
        lua_pushstring(L, proto->description.c_str());
    else if (!prefix_differs(field, "long_descr"))
        lua_pushstring(L, proto->long_descr);
    else if (!prefix_differs(field, "short_descr"))
        lua_pushstring(L, proto->short_descr);
    else if (!prefix_differs(field, "level"))
        lua_pushinteger(L, proto->level);
    else if (!prefix_differs(field, "weight"))
        lua_pushinteger(L, proto->weight);
    else
        lua_settop(L, 1);
    return 1;
}
int get_extra_descr(lua_State* L, void* record) { return lua_get_extra_descr(L, as_obj(record)->extra_descr); }
// The list head is handed over by reference, as in the removal below, so that the helper can
// change which entry comes first.
int set_extra_descr(lua_State* L, void* record) { return lua_set_extra_descr(L, as_obj(record)->extra_descr); }
int remove_extra_descr(lua_State* L, void* record) { return lua_remove_extra_descr(L, as_obj(record)->extra_descr); }
// Shared by value and set_value, so reading and writing accept the same slots and fail with the
// same message.
int value_index(lua_State* L)
{
    const lua_Integer index = luaL_checkinteger(L, 1);
    if (index < 0 || index > 4)
        lua_script_error(L, "Obj.value(): index out of bounds, must be in [0..4]");
    return int(index);
}
int value(lua_State* L, void* record) { return lua_return_int(L, as_obj(record)->value[value_index(L)]); }
int set_value(lua_State* L, void* record)
{
    const int index = value_index(L);
    as_obj(record)->value[index] = int(luaL_checkinteger(L, 2));
    return 0;
}
int has_affect(lua_State* L, void*)
{
    return lua_return_bool(L, apply_location_table.value_by_name(luaL_checkstring(L, 1)) != -1);
}
// Runs the handler of each effect row that bears the name. An unknown name does nothing and raises
// no error.
int add_affect(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const char* name = luaL_checkstring(L, 1);
    const int duration = int(luaL_checkinteger(L, 2));
    const int level = int(luaL_checkinteger(L, 3));
    for (const OBJ_EFFECT& row : obj_effect_table)
        if (!text_differs(name, row.name) && obj->valid)
            row.handler(obj, AFFECT_FROM_SCRIPT, duration, level);
    return 0;
}
// Cancels the object's own modifiers of one kind by adding their opposites, and tells the script
// whether an addition took effect.
int remove_affect(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const int apply = apply_location_table.value_by_name(luaL_checkstring(L, 1));
    if (apply == -1)
        lua_script_error(L, "Obj.remove_affect(): bad affect");
    // The modifiers are gathered first because the additions below work on the same object, and
    // its affect list must not change while it is being walked.
    Vector<int> modifiers;
    for (const AFFECT& af : obj->affected)
        if (af.type == 0 && af.apply == apply)
            modifiers.push_back(af.modifier);
    bool changed = false;
    for (int modifier : modifiers)
        if (obj_add_affect(obj, JOIN_SUM, 0, AFFECT_FROM_UNKNOWN, -1, obj->level, {{apply, -int64_t(modifier)}}))
            changed = true;
    obj->recalc_and_wearer();
    return lua_return_bool(L, changed);
}
// Knows three kinds, compared letter for letter. Another kind does nothing, yet the two numbers
// are still checked and raise an error when missing.
int add_enchant_affect(lua_State* L, void* record)
{
    const char* kind = luaL_checkstring(L, 1);
    const int modifier = int(luaL_checkinteger(L, 2));
    const int duration = int(luaL_checkinteger(L, 3));
    const int apply = !strcmp(kind, "hitroll") ? APPLY_HITROLL
                      : !strcmp(kind, "damroll") ? APPLY_DAMROLL
                      : !strcmp(kind, "ac")      ? APPLY_AC
                                                 : 0;
    if (apply)
        obj_add_affect(as_obj(record), JOIN_REFUSE_WEAKER, 0, AFFECT_FROM_NATURE, duration, 1, {{apply, modifier}});
    return 0;
}
int apply_aff(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const bool changed = lua_apply_affect_list(L, obj->affected, "Obj.apply_aff(): style not found");
    // Called whatever the result was, after the list has been handled directly and not through
    // obj_add_affect.
    obj->recalc_and_wearer();
    return lua_return_bool(L, changed);
}
int create_object_m(lua_State* L, void* record)
{
    OBJ_DATA* obj = as_obj(record);
    const int vnum = int(luaL_checkinteger(L, 1));
    if (obj->item_type != ITEM_CONTAINER)
        lua_script_error(L, "Obj.create_object(): object is not container!");
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    if (!proto)
        lua_script_error(L, "Obj.create_object(): bad vnum");
    OBJ_DATA* made = create_object(proto, 0, true);
    made->into_container(obj);
    // The handler runs once the object lies in the container, and it may destroy what was just
    // made. That is why the return below tests the valid flag and gives nil for a lost object.
    run_init(made);
    return push_obj(L, made->valid ? made : nullptr);
}

} // namespace

// A const array is private to its source file unless it was first declared extern, and the other
// file's block list needs it. The declaration also fixes the size: a row added below without
// raising LUA_OBJ_MEMBER_COUNT fails to compile.
extern const LuaMemberEntry lua_obj_members[LUA_OBJ_MEMBER_COUNT];
// The third column decides how a name behaves. Null marks a method, which a script gets as a
// function to call; lua_setter_bug marks a property that can only be read; another function makes
// the property writable. A null setter on a property would turn it into a method.
const LuaMemberEntry lua_obj_members[] = {
    {"contains", get_contains, lua_setter_bug},
    {"next_content", get_next_content, lua_setter_bug},
    {"in_obj", get_in_obj, lua_setter_bug},
    {"on_obj", get_on_obj, lua_setter_bug},
    {"carried_by", get_carried_by, lua_setter_bug},
    {"in_room", get_in_room, lua_setter_bug},
    {"owner", get_owner, set_owner},
    {"name", get_name, set_name},
    {"short_descr", get_short_descr, set_short_descr},
    {"long_descr", get_long_descr, set_long_descr},
    {"descr", get_descr, set_descr},
    {"liq_game_name", get_liq_game_name, lua_setter_bug},
    {"liq_name", get_liq_name, lua_setter_bug},
    {"type", get_type, set_type},
    {"wear_flags", get_wear_flags, lua_setter_bug},
    {"wear_loc", get_wear_loc, lua_setter_bug},
    {"vnum", get_vnum, lua_setter_bug},
    {"count", get_count, set_count},
    {"weight", get_weight, set_weight},
    {"cost", get_cost, set_cost},
    {"level", get_level, set_level},
    {"condition", get_condition, set_condition},
    {"charges", get_charges, set_charges},
    {"material", get_material, set_material},
    {"timer", get_timer, set_timer},
    {"loot_id", get_loot_id, set_loot_id},
    {"hittype", get_hittype, set_hittype},
    {"to_char", to_char, nullptr},
    {"to_room", to_room, nullptr},
    {"to_obj", to_obj, nullptr},
    {"destroy", destroy, nullptr},
    {"is_weared", is_weared, nullptr},
    {"wear", wear, nullptr},
    {"remove", remove, nullptr},
    {"raise", raise, nullptr},
    {"drop", drop, nullptr},
    {"has_flag", has_flag, nullptr},
    {"set_flag", set_flag, nullptr},
    {"has_weapon_flag", has_weapon_flag, nullptr},
    {"set_weapon_flag", set_weapon_flag, nullptr},
    {"adj_name", adj_name, nullptr},
    {"get_based_data", get_based_data, nullptr},
    {"get_extra_descr", get_extra_descr, nullptr},
    {"set_extra_descr", set_extra_descr, nullptr},
    {"remove_extra_descr", remove_extra_descr, nullptr},
    {"value", value, nullptr},
    {"set_value", set_value, nullptr},
    {"has_affect", has_affect, nullptr},
    {"add_affect", add_affect, nullptr},
    {"remove_affect", remove_affect, nullptr},
    {"add_enchant_affect", add_enchant_affect, nullptr},
    {"apply_aff", apply_aff, nullptr},
    {"create_object", create_object_m, nullptr},
};
