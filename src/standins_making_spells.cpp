// Neutral bodies of what the `making` branch builds, until it does.
#include "mem.h"
#include "making_spells.h"
#include "spell_classes.h"

// The single shared instance of this spell. constinit makes the compiler reject the line unless
// the object is built from constants, so it is ready before any start-up code in other files runs,
// whatever the link order. Because it is const, only const methods can be called through it.
constinit const Class_spell_continual_light Class_spell_continual_light::object{};
// Hands the decision to PendingSpell's own instance and returns its answer unchanged. Inside that
// call `this` is PendingSpell::object, not this spell, so the callee can tell which spell is being
// cast only from its arguments.
bool Class_spell_continual_light::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Runs PendingSpell's effect in place of one of its own. The cast context travels by reference, so
// whatever the callee writes there is seen by the code that started the cast.
void Class_spell_continual_light::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// A separate object of a separate type, even though it behaves like its neighbours. The two bodies
// below can therefore be replaced with real ones without touching another spell.
constinit const Class_spell_create_food Class_spell_create_food::object{};
bool Class_spell_create_food::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Paired with the precheck above: both go to PendingSpell. Replace the two together, or a cast
// would be judged by one spell's rules and carried out by another's.
void Class_spell_create_food::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// The empty braces matter: a const object of a class without its own default constructor must have
// an initialiser, and they supply one.
constinit const Class_spell_create_rose Class_spell_create_rose::object{};
// Caster, victim, object and room are passed on without being examined, null pointers included, so
// any handling of a missing target is left to PendingSpell.
bool Class_spell_create_rose::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Keep the argument order when editing. Skill and level are both int, so a swap compiles silently:
// skill 5 at level 30 would arrive as skill 30 at level 5. Caster and victim share a type and
// carry the same risk.
void Class_spell_create_rose::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Defines the static member declared in the class. A program may hold one such definition, so when
// the spell gets its real source file this line has to move there, not be copied.
constinit const Class_spell_create_spring Class_spell_create_spring::object{};
bool Class_spell_create_spring::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_create_spring::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_create_water Class_spell_create_water::object{};
// The result depends on PendingSpell alone; nothing about water or a container is tested here, and
// obj goes through as received.
bool Class_spell_create_water::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_create_water::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_enchant_armor Class_spell_enchant_armor::object{};
bool Class_spell_enchant_armor::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Makes no change to the armor itself; whatever happens to obj is decided inside PendingSpell's
// perform.
void Class_spell_enchant_armor::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_enchant_weapon Class_spell_enchant_weapon::object{};
bool Class_spell_enchant_weapon::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Makes no change to the weapon itself, and returns nothing, so the caller learns of an outcome
// only through what PendingSpell does with the arguments.
void Class_spell_enchant_weapon::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_fireproof Class_spell_fireproof::object{};
bool Class_spell_fireproof::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Works on the same terms as the other perform bodies: no flag is set on obj here before or after
// the forwarded call.
void Class_spell_fireproof::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_floating_disc Class_spell_floating_disc::object{};
bool Class_spell_floating_disc::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// No disc is created at this point; the one statement is the forwarded call.
void Class_spell_floating_disc::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_recharge Class_spell_recharge::object{};
bool Class_spell_recharge::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The object's charges are neither read nor altered here, so a recharge has no success or failure
// roll of its own in this body.
void Class_spell_recharge::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// This spell has its two bodies here but no object line before them. Don't add one just to match
// the pattern above: a second definition of the same static member would stop the program from
// linking.
bool Class_spell_control_weather::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_control_weather::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

