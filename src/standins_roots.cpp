// Neutral bodies of what the `roots` branch builds, until it does.
#include "druid_spells.h"

// These instances hold no per-cast data; being const, they are shared by every cast of their
// spell.
constinit const Class_spell_entangles Class_spell_entangles::object{};
constinit const Class_spell_nettle Class_spell_nettle::object{};
constinit const Class_spell_midges Class_spell_midges::object{};

// Delegates to the base class on this same object, so the base conditions still apply although the
// effect is empty. Dropping the qualifier would make the method recurse without end.
bool Class_spell_entangles::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Does not hold the victim: no affect is added and no message is sent.
void Class_spell_entangles::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Adds no condition of its own, such as the kind of terrain, to those of the base class.
bool Class_spell_nettle::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The victim takes no damage and the context is not written to.
void Class_spell_nettle::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_midges::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Ends the cast without effect; a true precheck therefore promises nothing about a visible result.
void Class_spell_midges::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
