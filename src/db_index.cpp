// Vnum indexes and the creation of live mobiles and objects.
#include "db.h"

#include "mem.h"
#include "random.h"
#include "util.h"

int top_vnum_mob;
int top_vnum_obj;
ROOM_INDEX_DATA* temple_room;
ROOM_INDEX_DATA* altar_room;

namespace {

MOB_INDEX_DATA* mob_hash[INDEX_HASH_SIZE];
OBJ_INDEX_DATA* obj_hash[INDEX_HASH_SIZE];
ROOM_INDEX_DATA* room_hash[INDEX_HASH_SIZE];
int mobiles_created;
int last_mobile_number;

int bucket_of(int vnum)
{
    return vnum % INDEX_HASH_SIZE;
}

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

template <class T>
void add_to(T** table, T* record)
{
    if (!record || record->vnum < 0)
        return;
    T*& head = table[bucket_of(record->vnum)];
    record->next = head;
    head = record;
}

template <class T>
void remove_from(T** table, T* record)
{
    if (!record || record->vnum < 0)
        return;
    for (T** link = &table[bucket_of(record->vnum)]; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}

char* copy_text(const char* text)
{
    return dup_string(text ? text : "");
}

} // namespace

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
    if (vnum < 0)
        return nullptr;
    ROOM_INDEX_DATA* room = find_in(room_hash, vnum);
    if (!room && log)
        log_warning("get_room_index: room %d not found.", vnum);
    return room;
}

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

void index_remove_mob(MOB_INDEX_DATA* proto)
{
    remove_from(mob_hash, proto);
}

void index_remove_obj(OBJ_INDEX_DATA* proto)
{
    remove_from(obj_hash, proto);
}

void index_remove_room(ROOM_INDEX_DATA* room)
{
    remove_from(room_hash, room);
    if (room == temple_room)
        temple_room = nullptr;
    if (room == altar_room)
        altar_room = nullptr;
}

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

// Level-based statistics, spell lists and the recalculation join this when
// the combat and magic components exist.
CHAR_DATA* create_mobile(MOB_INDEX_DATA* proto)
{
    if (!proto) {
        log_bug("Create_mobile: NULL pMobIndex.");
        fatal_exit("Create_mobile: NULL pMobIndex.");
    }
    ++mobiles_created;
    CHAR_DATA* mob = char_pool().take(__FILE__, __LINE__);
    mob->prototype = proto;
    release_string(mob->name);
    release_string(mob->short_descr);
    release_string(mob->long_descr);
    mob->name = copy_text(proto->name);
    mob->short_descr = copy_text(proto->short_descr);
    mob->long_descr = copy_text(proto->long_descr);
    mob->description = proto->description;
    mob->mobile_number = ++last_mobile_number;
    if (proto->wealth > 0) {
        int money = number_range(proto->wealth / 2, 3 * proto->wealth / 2);
        mob->gold = number_range(money / 200, money / 100);
        mob->silver = money - 100 * mob->gold;
    }
    mob->act = proto->act;
    mob->set_alignment(proto->alignment);
    mob->level = proto->level;
    mob->hitroll = proto->hitroll;
    for (int i = 0; i < 4; ++i)
        mob->perm_armor[i] = proto->armor[i];
    mob->off_flags = proto->off_flags;
    mob->start_pos = proto->start_pos;
    mob->default_pos = proto->default_pos;
    mob->true_sex = proto->sex == 4 ? number_range(1, 2) : proto->sex;
    mob->sex = mob->true_sex < 0 ? 0 : mob->true_sex > 2 ? 2 : mob->true_sex;
    mob->race = proto->race;
    mob->size = proto->size;
    mob->form_flags = proto->form_flags;
    mob->position = proto->start_pos;
    mob->next = char_list;
    char_list = mob;
    ++world_totals.npcs;
    ++proto->count;
    mob->counted_in_prototype = true;
    if (ROOM_INDEX_DATA* holding = get_room_index(ROOM_VNUM_LIMBO))
        mob->put_in_room(holding, false);
    mob->events = proto->events;
    mob->affected_by = 0;
    mob->recalc();
    mob->hit = mob->max_hit;
    mob->mana = mob->max_mana;
    mob->move = mob->max_move;
    return mob;
}

// Item values by level and the limit and sequence registrations join this
// when the object components exist.
OBJ_DATA* create_object(OBJ_INDEX_DATA* proto, int level, bool)
{
    if (!proto) {
        log_bug("Create_object: NULL pObjIndex.");
        return nullptr;
    }
    OBJ_DATA* obj = object_pool().take(__FILE__, __LINE__);
    obj->prototype = proto;
    obj->in_obj = nullptr;
    obj->level = proto->new_format ? proto->level : (level < 0 ? 0 : level);
    obj->wear_loc = WEAR_NONE;
    release_string(obj->name);
    release_string(obj->short_descr);
    release_string(obj->long_descr);
    obj->name = copy_text(proto->name);
    obj->short_descr = copy_text(proto->short_descr);
    obj->long_descr = copy_text(proto->long_descr);
    obj->description = proto->description;
    obj->item_type = proto->item_type;
    obj->extra_flags = proto->extra_flags;
    obj->wear_flags = proto->wear_flags;
    obj->weight = proto->weight;
    obj->condition = proto->condition;
    obj->quantity = proto->quantity;
    for (int i = 0; i < 5; ++i)
        obj->value[i] = proto->value[i];
    obj->cost = proto->cost;
    if (obj->item_type == ITEM_LIGHT && obj->value[2] == 999)
        obj->value[2] = -1;
    obj->affected = proto->affected;
    obj->next = object_list;
    object_list = obj;
    obj->events = proto->events;
    ++proto->count;
    return obj;
}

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
    room->next_in_area = area->rooms;
    area->rooms = room;
    ++area->room_count;
    index_add_room(room);
    return room;
}
