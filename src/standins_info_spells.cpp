// Neutral bodies of what the `info` branch builds, until it does.
#include "mem.h"
#include "info_spells.h"
#include "spell_classes.h"
#include "spells.h"

// Answers a lookup of random objects with 0 and passes the information spells to the shared
// PendingSpell object. Each precheck returns that object's verdict and each perform forwards the
// cast with its arguments unchanged, so nothing about a target is read or shown by these bodies
// themselves.
int random_obj_vnum_of_type(int)
{
    // The type is ignored, so no table is searched, no random number is drawn and repeated calls
    // agree.
    return 0;
}

constinit const Class_spell_detect_poison Class_spell_detect_poison::object{};
bool Class_spell_detect_poison::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The item is not examined for poison here; its pointer is only passed along.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_detect_poison::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Constant initialisation makes the object ready before run-time initialisers run, so a table
// filled at start-up may refer to it.
constinit const Class_spell_know_alignment Class_spell_know_alignment::object{};
bool Class_spell_know_alignment::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_know_alignment::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The victim's alignment is not read on this path, so good and evil targets are handled alike.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_identify Class_spell_identify::object{};
bool Class_spell_identify::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// No item description is put together here; what the caster sees depends on PendingSpell's
// perform.
void Class_spell_identify::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Locate object and ventriloquate have only their functions in this file, without the object line
// the three classes above have. Make sure a definition is not already present elsewhere before
// adding one.
bool Class_spell_locate_object::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_locate_object::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The world's objects are not searched by this body, so its own cost does not grow with their
    // number.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

bool Class_spell_ventriloquate::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The signature has no separate parameter for spoken text, so a body that needs the words has to
// get them from one of the arguments passed here, not from an extra one.
void Class_spell_ventriloquate::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

