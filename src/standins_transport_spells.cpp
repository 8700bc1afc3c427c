// Neutral bodies of what the `transport` branch builds, until it does.
#include "mem.h"
#include "transport_spells.h"
#include "spell_classes.h"
#include "transport.h"

// Refuses every gate between two characters and routes six transport spells to one shared
// PendingSpell object. Both halves of a cast, precheck and perform, go to that same object with
// their arguments unchanged, so the spells differ here only by class. Teleport and the two recalls
// also get their static objects defined here.
bool can_gate(CHAR_DATA*, CHAR_DATA*, int, int)
{
    return false;
}

// constinit makes the build fail if the object would need run-time initialization, so it can be
// used even while other globals are still being set up.
constinit const Class_spell_teleport Class_spell_teleport::object{};
bool Class_spell_teleport::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The check runs on PendingSpell's object, not on this one, so members of this class play no
    // part in the verdict.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_teleport::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Forwards the same CastContext reference that precheck received, so both steps can work on
    // one context when the caller passes the same one.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_word_of_recall Class_spell_word_of_recall::object{};
bool Class_spell_word_of_recall::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The verdict comes back untouched; a false from the shared object is a false for this spell.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_word_of_recall::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_group_recall Class_spell_group_recall::object{};
bool Class_spell_group_recall::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_group_recall::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // No loop over a group takes place here: the shared object gets a single call with the one
    // caster and victim given.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Gate does not consult can_gate above; its answer comes from the shared object alone.
bool Class_spell_gate::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_gate::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// The room pointer goes through unread, so a null one is neither caught nor replaced at this
// point.
bool Class_spell_send::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_send::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

bool Class_spell_summon::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_summon::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Nothing follows the forwarded call, so any result of the cast must come from the shared
    // object or the context.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

