// The objects of the concealment, gateway and minor spells, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Strengthens the victim for a while.
class Class_spell_crucify : public CastFunctor {
public:
    static const Class_spell_crucify object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Marks an object as enchanted for a while.
class Class_spell_enchant_item : public CastFunctor {
public:
    static const Class_spell_enchant_item object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Hides the victim where it stands.
class Class_spell_hide : public CastFunctor {
public:
    static const Class_spell_hide object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Makes the victim move silently.
class Class_spell_sneak : public CastFunctor {
public:
    static const Class_spell_sneak object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A pair of portals between the caster and a creature elsewhere.
class Class_spell_nexus : public CastFunctor {
public:
    static const Class_spell_nexus object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};

// A portal to a creature elsewhere.
class Class_spell_portal : public CastFunctor {
public:
    static const Class_spell_portal object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};

// A shield that deflects attacks.
class Class_spell_protection_shield : public CastFunctor {
public:
    static const Class_spell_protection_shield object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Wounds heal faster.
class Class_spell_regeneration : public CastFunctor {
public:
    static const Class_spell_regeneration object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// The victim swims.
class Class_spell_swim : public CastFunctor {
public:
    static const Class_spell_swim object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Carries the caster to a random room of a named area.
class Class_spell_word_transportation : public CastFunctor {
public:
    static const Class_spell_word_transportation object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
