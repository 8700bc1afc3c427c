// Neutral bodies of what the `heals` branch builds, until it does.
#include "mem.h"
#include "cure_spells.h"
#include "spell_classes.h"

// Hands the healing and the magic-removing spells to the shared PendingSpell object. Each class
// has a constant-initialised object, a precheck that returns PendingSpell's verdict and a perform
// that passes the cast on. No hit points, movement or affects are changed by the bodies
// themselves, and no state is kept between the two steps beyond what the caller carries in its
// arguments. The caller also decides the order, since perform does not run precheck again.
constinit const Class_spell_cure_light Class_spell_cure_light::object{};
bool Class_spell_cure_light::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Light, serious and critical cures and heal have the same body, so the grade of the spell makes
// no difference here. With skill 75 and level 10, each of them passes on 75 and 10 and computes no
// amount.
void Class_spell_cure_light::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_cure_serious Class_spell_cure_serious::object{};
bool Class_spell_cure_serious::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The shared object is used directly, not through a pointer that could be null, so no guard is
    // needed before the call.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_cure_serious::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Each class needs its own object, although the behaviour is shared, because object is a static
// member declared separately in every spell class.
constinit const Class_spell_cure_critical Class_spell_cure_critical::object{};
bool Class_spell_cure_critical::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_cure_critical::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_heal Class_spell_heal::object{};
bool Class_spell_heal::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The victim's health is not looked at here, so a target at full health and a wounded one take
    // the same path.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_heal::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Being const, the object can be used only through const member functions, which is why both
// functions below carry that qualifier. Dropping it from one of them would no longer match the
// declaration.
constinit const Class_spell_mass_healing Class_spell_mass_healing::object{};
bool Class_spell_mass_healing::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_mass_healing::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // One cast makes one call, with a single victim pointer and the room. Nothing here loops over
    // a group or over the people present, so a body that heals many has to add that loop itself.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_refresh Class_spell_refresh::object{};
bool Class_spell_refresh::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // A null victim is not replaced by the caster here; the pointer is passed on as it came.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_refresh::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Cancellation and dispel magic are kept as separate classes with equal bodies. Neither compares
// levels or strips an affect, so for now the choice between them has no effect on the cast.
constinit const Class_spell_cancellation Class_spell_cancellation::object{};
bool Class_spell_cancellation::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_cancellation::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_dispel_magic Class_spell_dispel_magic::object{};
bool Class_spell_dispel_magic::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The level is forwarded without any change, so a roll against the strength of an existing affect
// would have to start from this same value.
void Class_spell_dispel_magic::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// When this spell gets a body of its own, this line and the two functions have to leave together,
// since a leftover copy would clash at link time.
constinit const Class_spell_remove_curse Class_spell_remove_curse::object{};
bool Class_spell_remove_curse::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Victim and item are both passed on, and no choice is made between them: the body does not tell a
// cursed character from a cursed object.
void Class_spell_remove_curse::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

