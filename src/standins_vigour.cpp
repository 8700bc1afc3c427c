// Neutral bodies of what the `vigour` branch builds, until it does.
#include "mem.h"
#include "protect_spells.h"
#include "spell_classes.h"

// Routes eight strengthening and concealing spells to the shared PendingSpell object, so they
// behave alike whatever their class. Precheck returns that object's verdict and perform passes the
// cast on with nothing added before or after. Five of the spells have their static object defined
// here; frenzy, giant strength and haste have only their two methods. No state is held in this
// file, so the CastContext is what links the two steps of a cast.
constinit const Class_spell_health_mantle Class_spell_health_mantle::object{};
bool Class_spell_health_mantle::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // A method put on this class would not be reached from the shared check, since that check runs
    // with PendingSpell's object as its this.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_health_mantle::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The arguments are two ints, two characters, an object, an int, a room and the context; the
    // ints or the characters could be exchanged without a compile error, so keep the order.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Being const, the object can be shared by every cast, but it cannot gather data in ordinary
// members between precheck and perform.
constinit const Class_spell_invisibility Class_spell_invisibility::object{};
bool Class_spell_invisibility::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// No visibility flag is set here; the character reaches the shared object as given.
void Class_spell_invisibility::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_mass_invis Class_spell_mass_invis::object{};
// The check is asked once for the single victim passed, not once for each member of a group.
bool Class_spell_mass_invis::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Makes one forwarded call and no pass over the room or a group, in spite of the wider reach the
// class name suggests.
void Class_spell_mass_invis::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_bless Class_spell_bless::object{};
// Both a victim and an object are handed over, and no choice between them is made at this point.
bool Class_spell_bless::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Does not repeat the check: a caller that skips precheck gets no second test from this method.
void Class_spell_bless::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_farsight Class_spell_farsight::object{};
// The room is passed as received and is not looked up or changed first.
bool Class_spell_farsight::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_farsight::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Works like the spells above, but no object is defined beside it in this file.
bool Class_spell_frenzy::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Whatever the shared object writes to the context stays visible to the caller, because the
// reference is passed on and not a copy.
void Class_spell_frenzy::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Does not test whether the victim is already affected, so a repeated cast is judged like the
// first one at this step.
bool Class_spell_giant_strength::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Strength is not altered here, and the level is not turned into a bonus or a duration before the
// call.
void Class_spell_giant_strength::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Source is forwarded without a branch on it, so this method treats every origin of the cast
// alike.
bool Class_spell_haste::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The call is the last step, so there is no clean-up here that an early return or an exception
// could skip.
void Class_spell_haste::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

