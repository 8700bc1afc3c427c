// The paladins' spell objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// A clear mind, longer for the wise.
class Class_spell_crystal_mind : public CastFunctor {
public:
    static const Class_spell_crystal_mind object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Senses necromancers and the undead of the area.
class Class_spell_detect_necromancy : public CastFunctor {
public:
    static const Class_spell_detect_necromancy object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Holy water sprinkled on the undead of the room.
class Class_spell_holy_water : public CastFunctor {
public:
    static const Class_spell_holy_water object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Loads a fountain with a spell.
class Class_spell_oasis : public CastFunctor {
public:
    static const Class_spell_oasis object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};

// Silver splinters bursting among the undead of the room.
class Class_spell_silver_slivers : public CastFunctor {
public:
    static const Class_spell_silver_slivers object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A prayer for mana.
class Class_spell_prayer_jalinne : public CastFunctor {
public:
    static const Class_spell_prayer_jalinne object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A prayer for the magic mirror.
class Class_spell_prayer_norhat : public CastFunctor {
public:
    static const Class_spell_prayer_norhat object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A prayer for the mana shield.
class Class_spell_prayer_otini : public CastFunctor {
public:
    static const Class_spell_prayer_otini object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Holy damage that marks the victim with punishment.
class Class_spell_punishment : public CastFunctor {
public:
    static const Class_spell_punishment object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A weapon strike that cracks the victim's armour.
class Class_spell_crusader_strike : public CastFunctor {
public:
    static const Class_spell_crusader_strike object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Holy damage that weakens the victim's magic.
class Class_spell_fist_of_justice : public CastFunctor {
public:
    static const Class_spell_fist_of_justice object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// The rage that judgment needs.
class Class_spell_holy_rage : public CastFunctor {
public:
    static const Class_spell_holy_rage object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Holy damage that consumes the marks.
class Class_spell_judgment : public CastFunctor {
public:
    static const Class_spell_judgment object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Gives a weaker group member part of the caster's health.
class Class_spell_divided_health : public CastFunctor {
public:
    static const Class_spell_divided_health object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Lengthens the spells the caster knows on the target.
class Class_spell_faerie_sparks : public CastFunctor {
public:
    static const Class_spell_faerie_sparks object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Clears the smell of blood from the rooms around.
class Class_spell_clear_blood : public CastFunctor {
public:
    static const Class_spell_clear_blood object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Blesses the target and everything it wears.
class Class_spell_great_bless : public CastFunctor {
public:
    static const Class_spell_great_bless object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Casts the seven sight spells at once.
class Class_spell_holylight : public CastFunctor {
public:
    static const Class_spell_holylight object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Takes another's ailments upon the caster.
class Class_spell_accept_pain : public CastFunctor {
public:
    static const Class_spell_accept_pain object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Carries the caster to an object lying somewhere.
class Class_spell_beacon : public CastFunctor {
public:
    static const Class_spell_beacon object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};

// Makes a stone that remembers the room.
class Class_spell_hop : public CastFunctor {
public:
    static const Class_spell_hop object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Drives out the undead and frees the servants of necromancers.
class Class_spell_exorcism : public CastFunctor {
public:
    static const Class_spell_exorcism object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Frightens the undead of the room away.
class Class_spell_turn_undead : public CastFunctor {
public:
    static const Class_spell_turn_undead object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// An oasis keeps two records on its fountain: the spell (its modifier, at
// the record's level) and, right after it, the doses left.
// The index of the spell record of the skill; -1 when there is none.
int oasis_spell_record(const OBJ_DATA* obj, int skill);
// The doses record that follows the spell record; null when missing.
AFFECT* oasis_doses(OBJ_DATA* obj, int spell_record);
