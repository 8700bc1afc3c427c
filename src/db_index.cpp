// Vnum indexes and the creation of live mobiles and objects.
#include "db.h"

#include <algorithm>

#include "forms_powers.h"
#include "level_stats.h"
#include "lookup.h"
#include "mem.h"
#include "object_sequence.h"
#include "objects.h"
#include "objlimits.h"
#include "random.h"
#include "util.h"

// Prototypes and rooms are kept in three hash tables keyed by vnum, and live mobiles, objects and
// new rooms are built from them. A record is added to its table once its vnum is set, lookups then
// find it, and create_mobile or create_object copies a prototype into a record taken from a pool.
// The creators also link the new record into the global list and update the counts that resets
// read later. The removal functions clear the room pointers held here, so a removed room is not
// reached through them.
int top_vnum_mob;
int top_vnum_obj;
ROOM_INDEX_DATA* temple_room;
ROOM_INDEX_DATA* altar_room;

namespace {

MOB_INDEX_DATA* mob_hash[INDEX_HASH_SIZE];
OBJ_INDEX_DATA* obj_hash[INDEX_HASH_SIZE];
ROOM_INDEX_DATA* room_hash[INDEX_HASH_SIZE];
int mobiles_created;

// The vnum must be zero or more: in C++ the remainder of a negative number is negative or zero and
// could index before the table. The callers below test for this first.
int bucket_of(int vnum)
{
    return vnum % INDEX_HASH_SIZE;
}

// Walks one bucket's chain from its head and returns the first record with the vnum. A negative
// vnum counts as not found.
template <class T>
T* find_in(T* const* table, int vnum)
{
    if (vnum < 0)
        return nullptr;
    for (T* record = table[bucket_of(vnum)]; record; record = record->next)
        if (record->vnum == vnum)
            return record;
    return nullptr;
}

// Pushes the record at the head of its bucket without looking for a duplicate. If two records with
// vnum 3001 are added, find_in returns the later one until it is removed. A null record or a
// negative vnum is ignored.
template <class T>
void add_to(T** table, T* record)
{
    if (!record || record->vnum < 0)
        return;
    T*& head = table[bucket_of(record->vnum)];
    record->next = head;
    head = record;
}

// Unlinks by pointer, not by vnum, so a duplicate with the same vnum stays. The bucket is worked
// out from the record's present vnum, so the vnum must not change while the record is in the
// table.
template <class T>
void remove_from(T** table, T* record)
{
    if (!record || record->vnum < 0)
        return;
    // Walking the links rather than the records lets the head of the bucket and a later entry be
    // unlinked by the same assignment.
    for (T** link = &table[bucket_of(record->vnum)]; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}

// Null text is replaced here, so dup_string is not handed a null pointer.
char* copy_text(const char* text)
{
    return dup_string(text ? text : "");
}

// Where a new mobile waits until it is put into its room. Kept once found;
// a world without it logs once and leaves new mobiles roomless.
ROOM_INDEX_DATA* holding_room_cache;
bool holding_room_reported;

// While the room is missing the search is repeated on each call, so a room added later is still
// found; the flag limits the log line alone.
ROOM_INDEX_DATA* holding_room()
{
    if (!holding_room_cache) {
        holding_room_cache = get_room_index(ROOM_VNUM_LIMBO);
        if (!holding_room_cache && !holding_room_reported) {
            holding_room_reported = true;
            log_bug("Create_mobile: holding room %d not found.", ROOM_VNUM_LIMBO);
        }
    }
    return holding_room_cache;
}

} // namespace

// With must_exist a missing vnum is logged and thrown as MissingPrototype, so such a caller never
// sees null. Without it the caller must test the result.
MOB_INDEX_DATA* get_mob_index(int vnum, bool must_exist)
{
    MOB_INDEX_DATA* proto = find_in(mob_hash, vnum);
    if (!proto && must_exist) {
        log_bug("Get_mob_index: bad vnum %d.", vnum);
        throw MissingPrototype{vnum};
    }
    return proto;
}

OBJ_INDEX_DATA* get_obj_index(int vnum, bool must_exist)
{
    OBJ_INDEX_DATA* proto = find_in(obj_hash, vnum);
    if (!proto && must_exist) {
        log_bug("get_obj_index: object %d not found.", vnum);
        throw MissingPrototype{vnum};
    }
    return proto;
}

ROOM_INDEX_DATA* get_room_index(int vnum, bool log)
{
    // A negative vnum returns before the warning, so it stays silent even when log is set.
    if (vnum < 0)
        return nullptr;
    ROOM_INDEX_DATA* room = find_in(room_hash, vnum);
    if (!room && log)
        log_warning("get_room_index: room %d not found.", vnum);
    return room;
}

// top_vnum_mob follows the highest vnum added. Removal does not lower it, so it is an upper bound
// and not proof that the vnum still exists.
void index_add_mob(MOB_INDEX_DATA* proto)
{
    add_to(mob_hash, proto);
    if (proto && proto->vnum > top_vnum_mob)
        top_vnum_mob = proto->vnum;
}

void index_add_obj(OBJ_INDEX_DATA* proto)
{
    add_to(obj_hash, proto);
    if (proto && proto->vnum > top_vnum_obj)
        top_vnum_obj = proto->vnum;
}

void index_add_room(ROOM_INDEX_DATA* room)
{
    add_to(room_hash, room);
}

// The prototype leaves the table before illusion_prototype_gone is told, so a lookup made from
// there no longer returns it. The record is not freed here.
void index_remove_mob(MOB_INDEX_DATA* proto)
{
    remove_from(mob_hash, proto);
    illusion_prototype_gone(proto);
}

void index_remove_obj(OBJ_INDEX_DATA* proto)
{
    remove_from(obj_hash, proto);
    illusion_prototype_gone(proto);
}

// Besides the table, three pointers may still hold the room. Clearing the cached holding room
// makes the next create_mobile search for it again.
void index_remove_room(ROOM_INDEX_DATA* room)
{
    remove_from(room_hash, room);
    if (room == temple_room)
        temple_room = nullptr;
    if (room == altar_room)
        altar_room = nullptr;
    if (room == holding_room_cache)
        holding_room_cache = nullptr;
}

// Gives the head of a chain for walking by next. The bucket must lie from 0 to INDEX_HASH_SIZE -
// 1, as it is not checked.
ROOM_INDEX_DATA* room_index_bucket(int bucket)
{
    return room_hash[bucket];
}

OBJ_INDEX_DATA* obj_index_bucket(int bucket)
{
    return obj_hash[bucket];
}

MOB_INDEX_DATA* mob_index_bucket(int bucket)
{
    return mob_hash[bucket];
}

// The order matters: base values first, then the adjustments, the list and counts, the holding
// room, the spells, and last the recalculation that current hit, mana and move are filled from.
// The caller still has to place the mobile in its real room.
CHAR_DATA* create_mobile(MOB_INDEX_DATA* proto)
{
    if (!proto) {
        log_bug("Create_mobile: NULL pMobIndex.");
        fatal_exit("Create_mobile: NULL pMobIndex.");
    }
    ++mobiles_created;
    CHAR_DATA* mob = char_pool().take(__FILE__, __LINE__);
    mob->prototype = proto;
    // The record's former strings are released before the pointers are overwritten; afterwards
    // they could no longer be reached.
    release_string(mob->name);
    release_string(mob->short_descr);
    release_string(mob->long_descr);
    mob->name = copy_text(proto->name);
    mob->short_descr = copy_text(proto->short_descr);
    mob->long_descr = copy_text(proto->long_descr);
    mob->description = proto->description;
    mob->mobile_number = next_mobile_number();
    if (proto->wealth > 0) {
        const int wealth = proto->wealth;
        // Money falls between half and one and a half times the wealth. The product is taken in 64
        // bits because wealth times 3 can exceed an int before the division by 2.
        int money = number_range(wealth / 2, int(int64_t(wealth) * 3 / 2));
        // Gold takes between half and the whole of the sum at 100 silver to one gold, and silver
        // takes the rest. With money 1000, gold is 5 to 10, and a draw of 7 leaves 300 silver.
        mob->gold = number_range(money / 200, money / 100);
        mob->silver = money - 100 * mob->gold;
    }
    mob->act = proto->act;
    mob->set_alignment(proto->alignment);
    mob->level = proto->level;
    mob->perm_hitroll = proto->hitroll;
    mob->perm_damroll = proto->damroll;
    mob->perm_hit = proto->hit;
    mob->perm_mana = proto->mana;
    for (int i = 0; i < 4; ++i)
        mob->perm_armor[i] = proto->armor[i];
    if (proto->attack_type != 0) {
        mob->attack_type = proto->attack_type;
    } else {
        static const int default_attacks[3] = {3, 7, 11};
        // The draw from 1 to 3 is shifted to the array's indexes 0 to 2.
        mob->attack_type = default_attacks[number_range(1, 3) - 1];
    }
    mob->off_flags = proto->off_flags;
    mob->imm_flags = proto->imm_flags;
    mob->res_flags = proto->res_flags;
    mob->vuln_flags = proto->vuln_flags;
    mob->start_pos = proto->start_pos;
    mob->default_pos = proto->default_pos;
    // A prototype sex of 4 is settled here as 1 or 2, once per mobile.
    mob->true_sex = proto->sex == 4 ? number_range(1, 2) : proto->sex;
    mob->sex = std::clamp(mob->true_sex, 0, 2);
    mob->race = proto->race;
    mob->form_flags = proto->form_flags;
    mob->parts = proto->parts;
    mob->size = proto->size;
    apply_mob_adjustments(mob, proto->percent_add);
    mob->position = proto->start_pos;
    mob->next = char_list;
    char_list = mob;
    ++world_totals.npcs;
    // reset_mobile compares this count with max_count, so it must rise for each mobile made;
    // counted_in_prototype records that this one was included.
    ++proto->count;
    mob->counted_in_prototype = true;
    if (ROOM_INDEX_DATA* holding = holding_room())
        mob->put_in_room(holding, false);
    mob->events = proto->events;
    mob->affected_by = 0;
    mob->apply_spell_list(&proto->spells, false);
    // The maxima are read after recalc, so that the mobile starts full with its prototype's spells
    // already applied.
    mob->recalc();
    mob->hit = mob->max_hit;
    mob->mana = mob->max_mana;
    mob->move = mob->max_move;
    return mob;
}

// Returns null for a null prototype and also when the limit table refuses the object, so callers
// must test the result. A level of -1 means that no level was given. The level argument matters
// for old-format prototypes; a new-format one supplies its own.
OBJ_DATA* create_object(OBJ_INDEX_DATA* proto, int level, bool numbered)
{
    if (!proto) {
        log_bug("Create_object: NULL pObjIndex.");
        return nullptr;
    }
    OBJ_DATA* obj = object_pool().take(__FILE__, __LINE__);
    obj->prototype = proto;
    obj->in_obj = nullptr;
    const bool old_format = !proto->new_format;
    const bool with_level = level != -1;
    obj->level = old_format ? std::max(level, 0) : proto->level;
    obj->wear_loc = WEAR_NONE;
    release_string(obj->name);
    release_string(obj->short_descr);
    release_string(obj->long_descr);
    obj->name = copy_text(proto->name);
    obj->short_descr = copy_text(proto->short_descr);
    obj->long_descr = copy_text(proto->long_descr);
    obj->description = proto->description;
    obj->quantity = proto->quantity;
    obj->charges = proto->charges;
    obj->item_type = proto->item_type;
    // ITEM_NO_RESETS is a mark on the prototype and is kept off the copies; the reset code clears
    // it there.
    obj->extra_flags = proto->extra_flags & ~ITEM_NO_RESETS;
    obj->wear_flags = proto->wear_flags;
    obj->weight = proto->weight;
    obj->condition = proto->condition;
    obj->material = material_index(proto->material);
    obj->gender = proto->gender;
    // A container of a full-save area keeps its contents under its
    // prototype's uid.
    obj->container_id = proto->item_type == ITEM_CONTAINER ? proto->uid : 0;
    for (int i = 0; i < 5; ++i)
        obj->value[i] = proto->value[i];

    if (!with_level || !old_format)
        obj->cost = proto->cost;
    else
        obj->cost = random_fuzz(level) * random_fuzz(level) * random_fuzz(10);

    const int type = obj->item_type;
    switch (type) {
    case ITEM_LIGHT:
        // The 999 in a prototype becomes -1 in the copy, while the prototype keeps its own value.
        if (obj->value[2] == 999)
            obj->value[2] = -1;
        break;
    case ITEM_SCROLL:
        if (old_format && with_level)
            obj->value[0] = random_fuzz(obj->value[0]);
        break;
    case ITEM_WAND:
        if (old_format && with_level) {
            obj->value[0] = random_fuzz(obj->value[0]);
            obj->value[1] = random_fuzz(obj->value[1]);
            // Charges are taken after the fuzz, so they agree with the value 1 this wand ended up
            // with.
            obj->charges = obj->value[1];
        }
        if (old_format)
            obj->cost *= 2;
        break;
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON:
        if (old_format && with_level)
            obj->value[1] = random_fuzz(random_fuzz(level / 2 + 2));
        // The percentage is a change from 100 and the division comes last: a power of 40 with
        // weapon_percent 25 gives 40 * 125 / 100 = 50.
        obj->value[1] = object_power_by_level(obj->level, obj->value[0] == 9) * (100 + proto->weapon_percent) / 100;
        break;
    case ITEM_ARMOR:
        if (old_format && with_level) {
            for (int i = 0; i < 3; ++i)
                obj->value[i] = random_fuzz(level / 5 + 3);
            obj->value[3] = random_fuzz(level / 7 + 1);
        }
        for (int i = 0; i < 4; ++i)
            obj->value[i] = armor_value_by_level(i, obj->level) * (100 + proto->armor_percent[i]) / 100;
        break;
    case ITEM_POTION:
    case ITEM_PILL:
        if (old_format && with_level)
            obj->value[0] = random_fuzz(random_fuzz(obj->value[0]));
        break;
    case ITEM_MONEY:
        if (old_format)
            obj->value[0] = obj->cost;
        break;
    case ITEM_JUKEBOX:
        for (int& value : obj->value)
            value = -1;
        break;
    default:
        // A bad type is logged, but the object is still created and keeps its cost.
        if (type < 1 || type > 40 || type == 4 || type == 6 || type == 7 || type == 14 || type == 16 ||
            type == 21 || type == 27) {
            log_bug("Read_object: vnum %d bad type.", proto->vnum);
        } else if (type == ITEM_TREASURE || (type >= 30 && type <= 33) || (type >= 37 && type <= 39)) {
            // their cost stands as it is
        } else if (old_format) {
            obj->cost /= 5;
        }
        break;
    }

    obj->affected = proto->affected;
    obj->next = object_list;
    object_list = obj;
    obj->events = proto->events;
    // The limit table counts the object and may refuse it at once.
    LimitTable::instance().register_object(obj);
    if (!obj->valid)
        return nullptr;
    // The number is drawn after the refusal test, so a refused object does not use one up.
    if (numbered)
        obj->sequence = ObjectSequencerService::next(proto);
    return obj;
}

// A negative vnum asks for the first free one in the area, and null means the area is full. A
// given vnum that is already taken also returns null. The area must not be null.
ROOM_INDEX_DATA* create_room(AREA_DATA* area, int vnum)
{
    if (vnum < 0) {
        for (vnum = area->min_vnum; vnum <= area->max_vnum && get_room_index(vnum); ++vnum) {
        }
        if (vnum > area->max_vnum)
            return nullptr;
    } else if (get_room_index(vnum)) {
        return nullptr;
    }
    ROOM_INDEX_DATA* room = NEW_RECORD ROOM_INDEX_DATA;
    room->vnum = vnum;
    room->area = area;
    // The area's rooms stay in vnum order, the order its file is written in.
    ROOM_INDEX_DATA** place = &area->rooms;
    // Stops at the link where the new room belongs. With rooms 100 and 105 present, 103 goes into
    // the link that held 105; an empty list or the end of the list needs no special case.
    while (*place && (*place)->vnum < vnum)
        place = &(*place)->next_in_area;
    room->next_in_area = *place;
    *place = room;
    ++area->room_count;
    index_add_room(room);
    return room;
}
