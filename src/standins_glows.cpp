// Neutral bodies of what the `glows` branch builds, until it does.
#include "mem.h"
#include "harm_spells.h"
#include "spell_classes.h"

// Sends a set of harmful and calming spells through the shared PendingSpell object. Every precheck
// returns that object's answer and every perform passes the cast to it, so the spells differ here
// only in their class and not in what a cast does. No function adds a saving throw, an affect or a
// message of its own, and a change to PendingSpell shows up in all of them at once.
constinit const Class_spell_faerie_fire Class_spell_faerie_fire::object{};
bool Class_spell_faerie_fire::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_faerie_fire::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The cast context is the caller's own object, not a copy, so changes made to it during this
    // call are still there afterwards.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// The empty braces must amount to constant initialisation, since constinit turns anything else
// into a compile error.
constinit const Class_spell_faerie_fog Class_spell_faerie_fog::object{};
bool Class_spell_faerie_fog::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The room pointer is only handed on. There is no walk over the people in it, so one cast makes
// exactly one call to PendingSpell.
void Class_spell_faerie_fog::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_fear Class_spell_fear::object{};
bool Class_spell_fear::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// No movement or flight starts from this body; the victim is just one of the forwarded arguments.
void Class_spell_fear::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_sleep Class_spell_sleep::object{};
bool Class_spell_sleep::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The victim's level is not compared with the caster's here. A cast at level 20 passes 20 on,
    // whoever the target is.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_sleep::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Charm person and calm have functions but no object line in this file. Check where their objects
// are defined before adding one, because the program may hold a single definition of each.
bool Class_spell_charm_person::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_charm_person::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

bool Class_spell_calm::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Ongoing fights are not touched by this body itself, which makes one forwarding call and returns.
void Class_spell_calm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

