// The objects of the spells that carry characters, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Carries the caster to a random room.
class Class_spell_teleport : public CastFunctor {
public:
    static const Class_spell_teleport object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Carries the caster back to the recall room.
class Class_spell_word_of_recall : public CastFunctor {
public:
    static const Class_spell_word_of_recall object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Carries the caster's group back to the recall room.
class Class_spell_group_recall : public CastFunctor {
public:
    static const Class_spell_group_recall object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
