// Neutral bodies of what the `tame` branch builds, until it does.
#include "necro_spells.h"

// Defines four spell objects whose perform bodies are empty, so casting them changes nothing here.
// Obedience and bloody sacrifice pass their precheck to CastFunctor; ashes and steal name define
// no precheck in this file.
constinit const Class_spell_obedience Class_spell_obedience::object{};
constinit const Class_spell_ashes Class_spell_ashes::object{};
constinit const Class_spell_bloody_sacrifice Class_spell_bloody_sacrifice::object{};
constinit const Class_spell_steal_name Class_spell_steal_name::object{};

// Adds no condition of its own: the base verdict is returned as it is, and the caller's
// CastContext goes along by reference.
bool Class_spell_obedience::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                      ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

// Unnamed parameters mark the arguments as unused and avoid warnings about them.
void Class_spell_obedience::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_ashes::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// The explicit CastFunctor qualifier bypasses virtual dispatch, which would otherwise lead
// straight back to this override.
bool Class_spell_bloody_sacrifice::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                      ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_bloody_sacrifice::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_steal_name::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
