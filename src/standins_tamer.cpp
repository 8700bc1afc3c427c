// Neutral bodies of what the `tamer` branch builds, until it does.
#include "druid_spells.h"

// Defines four trance and animal spells that can be checked but do nothing when performed. Each
// precheck hands its arguments to CastFunctor, and each perform is empty, so the base check is the
// only part of a cast with a result. The objects are constinit, which makes them ready before any
// run-time initializer in the program.
constinit const Class_spell_anesthesia Class_spell_anesthesia::object{};
constinit const Class_spell_energy_trance Class_spell_energy_trance::object{};
constinit const Class_spell_mnemonic_trance Class_spell_mnemonic_trance::object{};
constinit const Class_spell_wild_fusion Class_spell_wild_fusion::object{};

// The base class decides alone whether the cast may go on; a condition special to this spell would
// have to be joined with that verdict, not replace it, to keep the common checks.
bool Class_spell_anesthesia::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_anesthesia::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_energy_trance::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Neither caster nor victim is changed, even after a successful precheck.
void Class_spell_energy_trance::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_mnemonic_trance::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_mnemonic_trance::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// The cast context is passed on by reference, so whatever the base check writes there is seen by
// the caller.
bool Class_spell_wild_fusion::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_wild_fusion::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Returns without linking or altering the two characters.
void tame_animal(CHAR_DATA*, CHAR_DATA*) {}
