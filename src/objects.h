// Object places, equipment, heaps, weights and destruction.
#pragma once

#include <vector>

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// Takes the object out of its room, container or carrier.
void detach_obj(OBJ_DATA* obj);
// Destroys the object and its contents; the record is freed at the end of
// the pulse.
void destroy_object(OBJ_DATA* obj);
// Destroys every object of a carried list or a container's contents; the
// walk survives the list changing under it.
void destroy_object_list(OBJ_DATA* first);
// As destroy_object, but an open SpillGuard first catches the contents.
void destroy_obj_keep_contents(OBJ_DATA* obj);
// One unit of a heap, or the whole object.
void consume_one(OBJ_DATA* obj);
// A mobile with a shop record that is nobody's pet.
bool is_shopkeeper(CHAR_DATA* ch);

void equip_char(OBJ_DATA* obj, int wear_loc);
void unequip_char(OBJ_DATA* obj);

// Recomputes the carried weight and count of the character holding the
// object (directly or in containers) and returns it, or null.
CHAR_DATA* update_carried_totals(OBJ_DATA* obj, bool include_self);
int object_power_by_level(int level, bool boosted);
int armor_value_by_level(int slot, int level);
// npc_only objects inside the container fall before the mortal.
void drop_forbidden_contents(OBJ_DATA* container, CHAR_DATA* mortal);

// Catches the contents of containers destroyed while it lives and hands
// them back when it goes: to the character, else the container, else the
// room, else they are destroyed.
class SpillGuard {
public:
    SpillGuard();
    // The contents go to the receiver, wherever the container was (an
    // object dropped to the floor and melting there).
    explicit SpillGuard(CHAR_DATA* receiver);
    ~SpillGuard();
    SpillGuard(const SpillGuard&) = delete;
    SpillGuard& operator=(const SpillGuard&) = delete;

    // The innermost open guard, or null.
    static SpillGuard* top();
    void catch_contents(OBJ_DATA* container);

private:
    CHAR_DATA* receiver_ = nullptr;
    CHAR_DATA* character_ = nullptr;
    OBJ_DATA* container_ = nullptr;
    ROOM_INDEX_DATA* room_ = nullptr;
    std::vector<OBJ_DATA*> caught_; // in catching order
    SpillGuard* next_ = nullptr;
};
