// Object places and destruction. Weights, heaps, equipment, light counts,
// limits and the script and quest hooks join this with the object component.
#include "objects.h"

#include "iterator_stack.h"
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
