// Neutral bodies of the hole and the gray walls until they are written.
#include "wizard.h"
#include "wizard_spells.h"

// Keeps the hole and the gray walls inert: no destination is ever found, nobody is displaced and
// the walls do not change on update. Both spells take their precheck verdict from PendingSpell.
ROOM_INDEX_DATA* find_hole_destination(CHAR_DATA*) { return nullptr; }
// Neither character is moved, so a caller must not assume that the target room has been entered
// after this call.
void displace_char(CHAR_DATA*, CHAR_DATA*, ROOM_INDEX_DATA*) {}
void gray_walls_update(ROOM_INDEX_DATA*) {}

constinit const Class_spell_hole Class_spell_hole::object{};
constinit const Class_spell_gray_walls Class_spell_gray_walls::object{};

bool Class_spell_hole::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Unlike precheck, this does not forward to PendingSpell, so a cast that gets this far ends
// silently, without PendingSpell's perform being run.
void Class_spell_hole::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_gray_walls::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_gray_walls::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
