// Neutral bodies of the wizards' own powers until they are written.
#include <algorithm>

#include "handlers.h"
#include "magic_costs.h"
#include "mem.h"
#include "wizard.h"
#include "wizard_spells.h"

// False for every caster and number, so code that depends on winning this roll sees it lost.
bool power_of_elements_roll(CHAR_DATA*, int) { return false; }
void wizard_cast_lag(CHAR_DATA* ch, int sn)
{
    // Taking the larger value means a short spell cannot cut a longer wait already running: a wait
    // of 12 with a lag of 8 stays 12, while a wait of 3 becomes 8. A null caster is ignored.
    if (ch)
        ch->wait = std::max(ch->wait, spell_lag(ch, sn));
}
// Answers true, unlike the other bool functions here, so a caller sees this roll succeed for every
// character.
bool far_casting_roll(CHAR_DATA*) { return true; }
void silent_cast_check(CHAR_DATA*, int) {}
bool do_whisper(CHAR_DATA*, char*) { return false; }
bool do_transfusion(CHAR_DATA*, char*) { return false; }
void elemental_resistance(int, int, CHAR_DATA*, CHAR_DATA*, int, int, int, const char*) {}
void limb_spell(CHAR_DATA*, CHAR_DATA*, int, int, int, const char*, const char*, const char*, const char*) {}
// Zero for every object, null included, since the argument is not looked at.
int object_mana_value(OBJ_DATA*) { return 0; }
bool mana_spring_check(CHAR_DATA*, OBJ_DATA*) { return false; }
void mana_spring_charge(CHAR_DATA*, OBJ_DATA*) {}
void fancy_glance(CHAR_DATA*, CHAR_DATA*) {}

// These objects are constant-initialised, so they exist before any dynamic static initialiser
// runs, whatever the order of the source files.
constinit const Class_spell_fire_resistance Class_spell_fire_resistance::object{};
constinit const Class_spell_water_resistance Class_spell_water_resistance::object{};
constinit const Class_spell_air_resistance Class_spell_air_resistance::object{};
constinit const Class_spell_earth_resistance Class_spell_earth_resistance::object{};
constinit const Class_spell_freezing Class_spell_freezing::object{};
constinit const Class_spell_petrifaction Class_spell_petrifaction::object{};
constinit const Class_spell_fancy Class_spell_fancy::object{};
constinit const Class_spell_mana_spring Class_spell_mana_spring::object{};

// The perform bodies are empty: a cast that gets as far as perform changes neither the victim, the
// object nor the room.
void Class_spell_fire_resistance::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
void Class_spell_water_resistance::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
void Class_spell_air_resistance::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
void Class_spell_earth_resistance::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
void Class_spell_freezing::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
void Class_spell_petrifaction::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_fancy::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Asks the shared PendingSpell object instead of deciding here, so this spell and the mana
    // spring below accept or refuse a cast by the same rule.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_fancy::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
bool Class_spell_mana_spring::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Same delegation as for the fancy spell; changing PendingSpell's precheck changes both.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_mana_spring::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
