// Neutral bodies of what the `bodyparts` branch builds, until it does.
#include "necro_spells.h"

// Provides the constant objects of these spells with perform bodies that do nothing, so a cast
// that reaches perform leaves characters, objects, room and CastContext as they were. The two
// helper functions are just as passive.
constinit const Class_spell_retain Class_spell_retain::object{};
constinit const Class_spell_fresh_blood Class_spell_fresh_blood::object{};
constinit const Class_spell_vampiric Class_spell_vampiric::object{};
constinit const Class_spell_doll Class_spell_doll::object{};
constinit const Class_spell_voodoo Class_spell_voodoo::object{};
constinit const Class_spell_spiritism Class_spell_spiritism::object{};

void Class_spell_retain::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_fresh_blood::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_vampiric::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_doll::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_voodoo::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_spiritism::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// The object is neither changed nor destroyed, so it can be used again without limit as far as
// this function goes.
void object_use_spent(CHAR_DATA*, OBJ_DATA*) {}

// Returns an empty string, not a null pointer, and reads neither argument; callers can test it
// with empty().
std::string owner_name_from_object(const OBJ_DATA*, const char*)
{
    return {};
}
