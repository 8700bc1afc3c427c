// The objects of the spells that make and change objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// The highest enchantment the object may carry: a quarter of a weapon's
// level, a fifth of an armour's, rounded, at least 1; 0 for anything else.
// A limited object counts its prototype's level.
int obj_max_plus(OBJ_DATA* obj);
// The enchanting of armour or a weapon by the caster at the level.
void enchant_object(CHAR_DATA* caster, OBJ_DATA* obj, int level, int source);
// A liquid for conjured drink: never water, elixir or essence.
int random_liquid();
// A charged object weighs its prototype's weight in proportion to its
// charges; half that once it has been recharged.
void recompute_charge_weight(OBJ_DATA* obj);

// A ball of light, or an object made to glow.
class Class_spell_continual_light : public CastFunctor {
public:
    static const Class_spell_continual_light object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Food out of nothing.
class Class_spell_create_food : public CastFunctor {
public:
    static const Class_spell_create_food object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A red rose out of nothing.
class Class_spell_create_rose : public CastFunctor {
public:
    static const Class_spell_create_rose object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A spring out of the ground.
class Class_spell_create_spring : public CastFunctor {
public:
    static const Class_spell_create_spring object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Fills a drink container.
class Class_spell_create_water : public CastFunctor {
public:
    static const Class_spell_create_water object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Raises the armour bonus of armour.
class Class_spell_enchant_armor : public CastFunctor {
public:
    static const Class_spell_enchant_armor object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Raises the bonuses of a weapon.
class Class_spell_enchant_weapon : public CastFunctor {
public:
    static const Class_spell_enchant_weapon object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Guards an object against fire.
class Class_spell_fireproof : public CastFunctor {
public:
    static const Class_spell_fireproof object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A disc that floats beside the caster and carries things.
class Class_spell_floating_disc : public CastFunctor {
public:
    static const Class_spell_floating_disc object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Gives a wand or a charged weapon its charges again.
class Class_spell_recharge : public CastFunctor {
public:
    static const Class_spell_recharge object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
