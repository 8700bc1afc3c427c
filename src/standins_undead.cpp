// Neutral bodies of what the `undead` branch builds, until it does.
#include "mem.h"
#include "mines.h"
#include "paladin.h"
#include "paladin_spells.h"
#include "spell_classes.h"

// Defines five spells that share one behaviour, that of the PendingSpell object, and two helpers
// that move nobody. A cast goes through precheck and then perform of its own class, and each
// passes the arguments in the same order to the shared object. No spell here keeps state or tests
// its target itself.
constinit const Class_spell_detect_necromancy Class_spell_detect_necromancy::object{};
bool Class_spell_detect_necromancy::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Returning the shared verdict matters: dropping it for a fixed true would let a cast go on
    // that the shared object refused.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_detect_necromancy::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // perform has no return value, so a caller learns about the outcome only through what the call
    // changes, such as the context.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_holy_water Class_spell_holy_water::object{};
// The object argument is not examined here, so its kind and a null pointer are left to the shared
// object.
bool Class_spell_holy_water::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_holy_water::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_silver_slivers Class_spell_silver_slivers::object{};
bool Class_spell_silver_slivers::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Level and skill arrive as the caller computed them, with no clamping or scaling in between.
void Class_spell_silver_slivers::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_exorcism Class_spell_exorcism::object{};
// Victim and caster may be the same character as far as this method is concerned; it compares
// nothing.
bool Class_spell_exorcism::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_exorcism::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_turn_undead Class_spell_turn_undead::object{};
// Does not look at whether the victim is undead; that condition is absent from this step.
bool Class_spell_turn_undead::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Does not call flee_in_terror below; the cast is only forwarded.
void Class_spell_turn_undead::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Neither character moves and neither text is printed.
void flee_in_terror(CHAR_DATA*, CHAR_DATA*, const char*, const char*) {}
// Minus one on every call, with or without the flag. It is not a usable array index, so a caller
// must test for it before looking up an exit.
int random_exit_direction(ROOM_INDEX_DATA*, bool) { return -1; }
