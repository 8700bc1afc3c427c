// Neutral bodies of what the `thorns` branch builds, until it does.
#include "druid_spells.h"

// Defines six thorn and bark spells with the common base check and no effect, along with two
// combat helpers that give fixed answers. Control passes from each precheck to CastFunctor and
// back unchanged; perform then has nothing to do. The helpers are independent of the spell objects
// and do not ask whether one of these spells was cast.
constinit const Class_spell_toxic_thorns Class_spell_toxic_thorns::object{};
constinit const Class_spell_splinter_thorns Class_spell_splinter_thorns::object{};
constinit const Class_spell_sharp_thorns Class_spell_sharp_thorns::object{};
constinit const Class_spell_hard_thorns Class_spell_hard_thorns::object{};
constinit const Class_spell_strong_thorns Class_spell_strong_thorns::object{};
constinit const Class_spell_bark Class_spell_bark::object{};

// Calling through the class name fixes the target at compile time. Without it the virtual call
// would pick this same method again.
bool Class_spell_toxic_thorns::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Returns at once, so no affect or damage comes from this body.
void Class_spell_toxic_thorns::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Skill and level are both int, and caster and victim share a pointer type, so a swapped pair
// would still compile; keep the order of the signature.
bool Class_spell_splinter_thorns::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_splinter_thorns::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_sharp_thorns::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The method is const and the object is shared, so data of a single cast cannot be kept in
// ordinary members.
void Class_spell_sharp_thorns::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_hard_thorns::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_hard_thorns::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// The bool from the base is the whole answer: false there is false here.
bool Class_spell_strong_thorns::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_strong_thorns::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Bark follows the same path as the thorn spells, with no test on the victim or object added.
bool Class_spell_bark::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_bark::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Answers true for any pair of characters and either value of the flag, although nothing is
// struck.
bool thorns_strike_back(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, bool) { return true; }
// Answers false without dealing damage, whatever the three numbers are.
bool damage_by_skill(CHAR_DATA*, CHAR_DATA*, int, int, int) { return false; }
