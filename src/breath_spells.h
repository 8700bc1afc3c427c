// The breath spells' objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Acid spat at one victim, and at what it carries.
class Class_spell_acid_breath : public CastFunctor {
public:
    static const Class_spell_acid_breath object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Poisonous gas over a room: everyone the breather may hit, and the food
// and drink there.
class Class_spell_gas_breath : public CastFunctor {
public:
    static const Class_spell_gas_breath object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Flame over a room, its floor and everyone in it.
class Class_spell_fire_breath : public CastFunctor {
public:
    static const Class_spell_fire_breath object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Freezing air over a room, its floor and everyone in it.
class Class_spell_frost_breath : public CastFunctor {
public:
    static const Class_spell_frost_breath object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A ball of lightning at one victim.
class Class_spell_lightning_breath : public CastFunctor {
public:
    static const Class_spell_lightning_breath object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
