// Neutral bodies of what the `ninjaspells` branch builds, until it does.
#include "act_obj.h"
#include "mem.h"
#include "ninja_spells.h"
#include "transport.h"

// Unlike spells that lean on PendingSpell, this one keeps the base check and has an effect of its
// own, which is empty.
constinit const Class_spell_face_to_face Class_spell_face_to_face::object{};
// The CastFunctor:: prefix calls the base version on this same object. Without it the method would
// call itself with the same arguments and never return.
bool Class_spell_face_to_face::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// A cast that passes the base check still ends here with no effect and no message.
void Class_spell_face_to_face::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_identify_monster Class_spell_identify_monster::object{};
bool Class_spell_identify_monster::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Tells the caster nothing about the victim; neither pointer is read.
void Class_spell_identify_monster::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_know_abilities Class_spell_know_abilities::object{};
bool Class_spell_know_abilities::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Leaves the cast context unchanged, so nothing signals that the effect was empty.
void Class_spell_know_abilities::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Picks no random room: the walker's present room comes back, so a move to the result goes
// nowhere. The int is ignored. The result is null when ch is null or is in no room, and callers
// must allow for that.
ROOM_INDEX_DATA* random_walk_room(CHAR_DATA* ch, int)
{
    return ch ? ch->in_room : nullptr;
}
void print_attack_type(CHAR_DATA*, int) {}
