// Neutral bodies of what the `travel` branch builds, until it does.
#include "mem.h"
#include "paladin.h"
#include "paladin_spells.h"
#include "spell_classes.h"

// Defines four spells whose precheck and perform are handed to the shared PendingSpell object.
// Oasis and beacon keep an argument hint of their own, so they still describe their argument while
// the casting itself is common to the four. A separate no-op stands in for clearing blood from a
// room.
constinit const Class_spell_oasis Class_spell_oasis::object{};
bool Class_spell_oasis::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Using the other object's method means its class decides, and nothing specific to oasis is
    // tested.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_oasis::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}
// The text means "spell" in Russian. The literal has static storage, so the pointer stays valid
// and must not be freed.
const char* Class_spell_oasis::argument_hint() const { return "<заклинание>"; }

constinit const Class_spell_clear_blood Class_spell_clear_blood::object{};
bool Class_spell_clear_blood::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// This forwards only; it does not call clear_blood_trail below.
void Class_spell_clear_blood::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_beacon Class_spell_beacon::object{};
// The object pointer is passed on without a search or a null test here.
bool Class_spell_beacon::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_beacon::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}
// The text means "an item somewhere on the ground"; it is only a hint, and the precheck above does
// not enforce it.
const char* Class_spell_beacon::argument_hint() const { return "<предмет где-то на земле>"; }

constinit const Class_spell_hop Class_spell_hop::object{};
bool Class_spell_hop::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The context is passed by reference, so changes made by the shared object reach the caller.
void Class_spell_hop::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Leaves the room as it is for any number passed.
void clear_blood_trail(ROOM_INDEX_DATA*, int) {}
