// Neutral bodies of what the `curses` branch builds, until it does.
#include "necro_spells.h"

constinit const Class_spell_necro_contagion Class_spell_necro_contagion::object{};
constinit const Class_spell_upas Class_spell_upas::object{};
constinit const Class_spell_mana_drain Class_spell_mana_drain::object{};
constinit const Class_spell_smell_of_dead Class_spell_smell_of_dead::object{};
constinit const Class_spell_detect_exorcist Class_spell_detect_exorcist::object{};

void Class_spell_necro_contagion::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_upas::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_mana_drain::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_smell_of_dead::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void Class_spell_detect_exorcist::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void poison_carried_objects(OBJ_DATA*, int) {}
void contagion_tick(CHAR_DATA*) {}
void poison_tick(CHAR_DATA*) {}
