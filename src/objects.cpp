// Skeleton: replaced by object places, equipment, heaps and destruction.
#include "objects.h"

#include "iterator_stack.h"
#include "handlers.h"
#include "mem.h"

namespace {

void unlink_from(OBJ_DATA*& head, OBJ_DATA* obj)
{
    iterator_stack_advance(contents_iterators, obj, obj->next_content);
    for (OBJ_DATA** link = &head; *link; link = &(*link)->next_content) {
        if (*link == obj) {
            *link = obj->next_content;
            break;
        }
    }
    obj->next_content = nullptr;
}

} // namespace

void detach_obj(OBJ_DATA* obj)
{
    if (!obj)
        return;
    if (obj->in_room) {
        unlink_from(obj->in_room->contents, obj);
        obj->in_room = nullptr;
    }
    if (obj->in_obj) {
        unlink_from(obj->in_obj->contains, obj);
        obj->in_obj = nullptr;
    }
    if (obj->carried_by) {
        unlink_from(obj->carried_by->carrying, obj);
        obj->carried_by = nullptr;
        obj->wear_loc = WEAR_NONE;
    }
}

void OBJ_DATA::into_room(ROOM_INDEX_DATA* room)
{
    detach_obj(this);
    next_content = room->contents;
    room->contents = this;
    in_room = room;
}

bool OBJ_DATA::into_inventory(CHAR_DATA* ch)
{
    detach_obj(this);
    next_content = ch->carrying;
    ch->carrying = this;
    carried_by = ch;
    return true;
}

void destroy_object(OBJ_DATA* obj)
{
    if (!obj || !obj->valid)
        return;
    while (obj->contains)
        destroy_object(obj->contains);
    detach_obj(obj);
    iterator_stack_advance(object_iterators, obj, obj->next);
    for (OBJ_DATA** link = &object_list; *link; link = &(*link)->next) {
        if (*link == obj) {
            *link = obj->next;
            break;
        }
    }
    obj->next = nullptr;
    if (obj->prototype && obj->prototype->count > 0)
        --obj->prototype->count;
    object_pool().discard(obj);
}

void destroy_obj_keep_contents(OBJ_DATA* obj) { destroy_object(obj); }
void consume_one(OBJ_DATA* obj) { destroy_object(obj); }
void equip_char(OBJ_DATA* obj, int wear_loc)
{
    if (obj && obj->carried_by)
        obj->wear_loc = wear_loc;
}
void unequip_char(OBJ_DATA* obj)
{
    if (obj)
        obj->wear_loc = WEAR_NONE;
}
CHAR_DATA* update_carried_totals(OBJ_DATA* obj, bool) { return obj ? obj->top_carrier() : nullptr; }
int object_power_by_level(int, bool) { return 35; }
int armor_value_by_level(int, int level) { return level; }
void drop_forbidden_contents(OBJ_DATA*, CHAR_DATA*) {}

SpillGuard::SpillGuard() {}
SpillGuard::~SpillGuard() {}
SpillGuard* SpillGuard::top() { return nullptr; }
void SpillGuard::catch_contents(OBJ_DATA*) {}

void OBJ_DATA::remove_from_carrier() { detach_obj(this); }
void OBJ_DATA::detach_from_container() { detach_obj(this); }
void OBJ_DATA::detach_from_room() { detach_obj(this); }
void OBJ_DATA::into_container(OBJ_DATA* container)
{
    detach_obj(this);
    next_content = container->contains;
    container->contains = this;
    in_obj = container;
}
void OBJ_DATA::give_to(CHAR_DATA* ch) { into_inventory(ch); }
void OBJ_DATA::set_wear_loc(int location) { wear_loc = location; }
void OBJ_DATA::merge_heap(OBJ_DATA*) {}
void OBJ_DATA::hand_to_shopkeeper(CHAR_DATA* keeper) { into_inventory(keeper); }
bool OBJ_DATA::may_drop(int, bool) { return true; }
bool OBJ_DATA::may_remove() { return true; }
int OBJ_DATA::unit_count() { return 1; }
int OBJ_DATA::item_count() { return 1; }
bool OBJ_DATA::fits_carry_count(CHAR_DATA*, int) { return true; }
int OBJ_DATA::gross_weight() { return weight; }
int OBJ_DATA::weight_multiplier() { return 100; }
int OBJ_DATA::load_weight() { return weight; }
const char* OBJ_DATA::condition_text() const { return ""; }
bool OBJ_DATA::unlisted_in_room() const { return false; }
bool OBJ_DATA::stacks_with(OBJ_DATA*) { return false; }
bool OBJ_DATA::equal_for_stacking(OBJ_DATA*) { return false; }
bool OBJ_DATA::owned_by_alt(CHAR_DATA*) { return false; }
void OBJ_DATA::bind_to_player(CHAR_DATA*) {}
void OBJ_DATA::check_class_enchantments() {}

bool do_object(CHAR_DATA*, char*) { return false; }
