// Neutral bodies of what the `smoke` branch builds, until it does.
#include "necro_spells.h"
#include "transport.h"

// Defines three spell objects whose casting has no effect of its own. Convoke and appearance send
// their precheck to CastFunctor, while resurrect gets only a perform and a hint here. The free
// functions at the end give fixed answers and look at none of their arguments.
constinit const Class_spell_convoke Class_spell_convoke::object{};
constinit const Class_spell_appearance Class_spell_appearance::object{};
constinit const Class_spell_resurrect Class_spell_resurrect::object{};

bool Class_spell_convoke::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                      ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The qualified name calls the base version directly; a plain precheck call would come back
    // here and recurse without end.
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

// A cast that passes precheck changes nothing here, and the CastContext is left as it came.
void Class_spell_convoke::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
const char* Class_spell_convoke::argument_hint() const
{
    return "";
}

bool Class_spell_appearance::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                      ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_appearance::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
const char* Class_spell_appearance::argument_hint() const
{
    return "";
}

void Class_spell_resurrect::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
const char* Class_spell_resurrect::argument_hint() const
{
    return "";
}

// False on every call, and neither the character nor the room is touched.
bool smoke_transfer(CHAR_DATA*, ROOM_INDEX_DATA*)
{
    return false;
}

// Answers yes without writing to the CastContext, so a caller finds there only what it held
// before.
bool summon_precheck(CHAR_DATA*, int, CastContext&)
{
    return true;
}

bool gate_precheck(CHAR_DATA*, int, CastContext&)
{
    return true;
}
