// Neutral bodies of what the `burdock` branch builds, until it does.
#include "druid_spells.h"

// Gives five spell classes their shared object and a pair of methods that let a cast through
// without effect. A precheck hands its arguments to CastFunctor::precheck, which answers true, and
// the matching perform has an empty body, so a caller that runs both in that order gets a
// permitted cast that changes nothing. The methods keep no data between casts: what they are given
// arrives through the parameters and the CastContext reference.
constinit const Class_spell_agrimony Class_spell_agrimony::object{};
constinit const Class_spell_pollen Class_spell_pollen::object{};
constinit const Class_spell_tiredness Class_spell_tiredness::object{};
constinit const Class_spell_beastspite Class_spell_beastspite::object{};
constinit const Class_spell_caustic_juice Class_spell_caustic_juice::object{};

bool Class_spell_agrimony::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The qualified name calls the base version directly, without virtual dispatch; an unqualified
    // call would come back to this method and recurse without end.
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_agrimony::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_pollen::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The parameters are unnamed because none is read, so null pointers make no difference here.
void Class_spell_pollen::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_tiredness::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_tiredness::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_beastspite::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The base verdict is returned unchanged, so a stricter rule in CastFunctor::precheck would
    // reach this spell too.
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_beastspite::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_caustic_juice::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_caustic_juice::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool burdock_hinders_move(CHAR_DATA*) { return true; }
// A fixed answer: neither the character nor the number is looked at.
bool sneeze_check(CHAR_DATA*, int) { return true; }
