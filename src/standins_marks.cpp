// Neutral bodies of what the `marks` branch builds, until it does.
#include "mem.h"
#include "paladin.h"
#include "paladin_spells.h"
#include "spell_classes.h"

// Constant-initialised like any constinit object, so tables built during start-up may take its
// address or call it. It is shared by all casts, which means nothing about a single cast can be
// stored in it.
constinit const Class_spell_crystal_mind Class_spell_crystal_mind::object{};
// The method is const and the instance shared, so anything that must last from the check to the
// effect has to travel in the CastContext reference, which is passed on here rather than copied.
bool Class_spell_crystal_mind::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Forwards the same eight arguments as the check. PendingSpell's instance does the work, so no
// member of this class is used.
void Class_spell_crystal_mind::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_punishment Class_spell_punishment::object{};
bool Class_spell_punishment::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Places no mark on the victim itself; clear_paladin_marks below accordingly has nothing from this
// body to undo.
void Class_spell_punishment::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_crusader_strike Class_spell_crusader_strike::object{};
bool Class_spell_crusader_strike::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Starts no attack directly: any blow or message would have to come from PendingSpell.
void Class_spell_crusader_strike::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_fist_of_justice Class_spell_fist_of_justice::object{};
bool Class_spell_fist_of_justice::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Source is forwarded untouched, so PendingSpell sees the same origin of the cast that this method
// was given.
void Class_spell_fist_of_justice::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_holy_rage Class_spell_holy_rage::object{};
bool Class_spell_holy_rage::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_holy_rage::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_judgment Class_spell_judgment::object{};
bool Class_spell_judgment::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Reads no marks from the victim before forwarding, so the outcome does not vary here with what
// was cast earlier.
void Class_spell_judgment::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Fails for everybody without rolling, so it uses up no random number and ignores its argument,
// null included.
bool paladin_healer_roll(CHAR_DATA*) { return false; }
// Refuses for every character and skill. A caller that takes true as permission therefore gets
// none from here.
bool paladin_may_cast_low(CHAR_DATA*, int) { return false; }
// Answers true, unlike its two neighbours, so this check by itself holds nobody back. Neutral here
// means not interfering, not one fixed value.
bool paladin_position_check(CHAR_DATA*, int) { return true; }
// Safe to reach with any combination of arguments, since neither character is touched and no mark
// is removed.
void clear_paladin_marks(CHAR_DATA*, CHAR_DATA*, int) {}
