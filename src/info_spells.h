// The information spells' objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Tells whether food or drink is poisoned.
class Class_spell_detect_poison : public CastFunctor {
public:
    static const Class_spell_detect_poison object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Reads how good or evil the target is.
class Class_spell_know_alignment : public CastFunctor {
public:
    static const Class_spell_know_alignment object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A full report on an object.
class Class_spell_identify : public CastFunctor {
public:
    static const Class_spell_identify object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
