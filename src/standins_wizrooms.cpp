// Neutral bodies of the wizards' room and element spells until they are
// written.
#include "wizard.h"
#include "wizard_spells.h"

void violent_sun_nightfall(ROOM_INDEX_DATA*) {}

constinit const Class_spell_burning_grounds Class_spell_burning_grounds::object{};
constinit const Class_spell_thunderstorm Class_spell_thunderstorm::object{};
constinit const Class_spell_whirlpool Class_spell_whirlpool::object{};
constinit const Class_spell_violent_sun Class_spell_violent_sun::object{};
constinit const Class_spell_ice_spears Class_spell_ice_spears::object{};
constinit const Class_spell_geyser Class_spell_geyser::object{};
constinit const Class_spell_tornado Class_spell_tornado::object{};

bool Class_spell_burning_grounds::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_burning_grounds::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_thunderstorm::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_thunderstorm::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_whirlpool::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_whirlpool::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_violent_sun::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_violent_sun::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
void Class_spell_ice_spears::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_geyser::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_geyser::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_tornado::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_tornado::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
