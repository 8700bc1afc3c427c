// Neutral bodies of what the `breaths` branch builds, until it does.
#include "mem.h"
#include "breath_spells.h"
#include "spell_classes.h"

// Makes the breath spells available as constant objects whose precheck and perform both hand over
// to PendingSpell::object. No damage, saving throw or effect on the room is worked out here, so
// the kinds of breath differ only in their class and in the arguments the caller supplies.
// PendingSpell alone decides whether a cast is allowed and what it does.
constinit const Class_spell_acid_breath Class_spell_acid_breath::object{};
bool Class_spell_acid_breath::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The bool is passed back as it is, and no message is sent from here on a refusal.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_acid_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Forwards one call for one victim; there is no loop over the others in the room.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_gas_breath Class_spell_gas_breath::object{};
bool Class_spell_gas_breath::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_gas_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The victim goes through as given, null included, and is not replaced by the character the
    // caster is fighting.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_fire_breath Class_spell_fire_breath::object{};
bool Class_spell_fire_breath::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Forwards even when obj is null, since obj is not dereferenced here.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_fire_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Built at compile time like the other breaths, so a pointer to it can be stored in a constant
// table.
constinit const Class_spell_frost_breath Class_spell_frost_breath::object{};
bool Class_spell_frost_breath::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_frost_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_lightning_breath Class_spell_lightning_breath::object{};
bool Class_spell_lightning_breath::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_lightning_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // level and skill arrive as the caller set them; no damage is derived from the caster's health
    // before the call.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

