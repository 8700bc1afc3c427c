// Neutral bodies of what the `possess` branch builds, until it does.
#include "necro_spells.h"

constinit const Class_spell_dead_eye Class_spell_dead_eye::object{};
constinit const Class_spell_installation Class_spell_installation::object{};

// The effect is empty, so no argument given with the spell is looked at.
void Class_spell_dead_eye::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
// Returns a string literal, which is never null, lasts for the whole run and must not be freed.
const char* Class_spell_dead_eye::argument_hint() const
{
    return "";
}

// Applies only the base class's conditions; the qualified name keeps the call from coming back to
// this override.
bool Class_spell_installation::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                      ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

// Leaves caster and victim as they were, even after a successful check.
void Class_spell_installation::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
const char* Class_spell_installation::argument_hint() const
{
    return "";
}
