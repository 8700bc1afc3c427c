// The protective and enhancing spells' objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// A force shield that turns blows.
class Class_spell_shield : public CastFunctor {
public:
    static const Class_spell_shield object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Skin hard as stone.
class Class_spell_stone_skin : public CastFunctor {
public:
    static const Class_spell_stone_skin object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A fog that hides its bearer and douses a faerie glow.
class Class_spell_magic_cloud : public CastFunctor {
public:
    static const Class_spell_magic_cloud object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Sight in the dark.
class Class_spell_dark_vision : public CastFunctor {
public:
    static const Class_spell_dark_vision object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A sense for evil.
class Class_spell_detect_evil : public CastFunctor {
public:
    static const Class_spell_detect_evil object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A sense for good.
class Class_spell_detect_good : public CastFunctor {
public:
    static const Class_spell_detect_good object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Sight of hidden creatures.
class Class_spell_detect_hidden : public CastFunctor {
public:
    static const Class_spell_detect_hidden object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Sight of the invisible.
class Class_spell_detect_invis : public CastFunctor {
public:
    static const Class_spell_detect_invis object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A sense for magic.
class Class_spell_detect_magic : public CastFunctor {
public:
    static const Class_spell_detect_magic object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A keen nose.
class Class_spell_scent : public CastFunctor {
public:
    static const Class_spell_scent object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Eyes that see warmth.
class Class_spell_infravision : public CastFunctor {
public:
    static const Class_spell_infravision object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A body that passes through doors.
class Class_spell_pass_door : public CastFunctor {
public:
    static const Class_spell_pass_door object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A white (or, for an evil immortal, black) aura that halves blows.
class Class_spell_sanctuary : public CastFunctor {
public:
    static const Class_spell_sanctuary object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Protection from evil, for the good.
class Class_spell_protection_evil : public CastFunctor {
public:
    static const Class_spell_protection_evil object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Protection from good, for the evil.
class Class_spell_protection_good : public CastFunctor {
public:
    static const Class_spell_protection_good object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Flight for a character or an object.
class Class_spell_fly : public CastFunctor {
public:
    static const Class_spell_fly object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A mantle of health that heals and regenerates.
class Class_spell_health_mantle : public CastFunctor {
public:
    static const Class_spell_health_mantle object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Invisibility for a character or an object.
class Class_spell_invisibility : public CastFunctor {
public:
    static const Class_spell_invisibility object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Invisibility for everyone in the room.
class Class_spell_mass_invis : public CastFunctor {
public:
    static const Class_spell_mass_invis object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// The blessing of the gods, for a character or an object.
class Class_spell_bless : public CastFunctor {
public:
    static const Class_spell_bless object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
