// The wizards' spell objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Protections, hands, illusions and the mana spring.
class Class_spell_fire_resistance : public CastFunctor {
public:
    // One constant instance stands for the spell. Being const, it keeps no state of a cast; what
    // one cast has to remember travels in the CastContext, which is passed by non-const reference.
    // The declaration needs exactly one definition in a source file.
    static const Class_spell_fire_resistance object;

    // The signature has to match the virtual method of CastFunctor exactly, const included, or
    // override stops the build. No precheck is declared beside it, so this spell keeps the
    // inherited one.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_water_resistance : public CastFunctor {
public:
    static const Class_spell_water_resistance object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_air_resistance : public CastFunctor {
public:
    static const Class_spell_air_resistance object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_earth_resistance : public CastFunctor {
public:
    static const Class_spell_earth_resistance object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_freezing : public CastFunctor {
public:
    static const Class_spell_freezing object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_petrifaction : public CastFunctor {
public:
    static const Class_spell_petrifaction object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_fancy : public CastFunctor {
public:
    static const Class_spell_fancy object;

    // This spell replaces the inherited precheck, which the resistances above leave alone. Both
    // methods take the same arguments, so a pointer that one of them tests for null is no less in
    // doubt in the other.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_mana_spring : public CastFunctor {
public:
    static const Class_spell_mana_spring object;

    // The object is const, so a fact found here can't be stored in it for perform. It has to go
    // through the CastContext or be tested again.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// The room spells a wizard keeps burning, and the blows of the elements.
class Class_spell_burning_grounds : public CastFunctor {
public:
    static const Class_spell_burning_grounds object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_thunderstorm : public CastFunctor {
public:
    static const Class_spell_thunderstorm object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_whirlpool : public CastFunctor {
public:
    static const Class_spell_whirlpool object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_violent_sun : public CastFunctor {
public:
    static const Class_spell_violent_sun object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_ice_spears : public CastFunctor {
public:
    static const Class_spell_ice_spears object;

    // Ice spears and tornado leave precheck to the base class, while geyser between them brings
    // its own.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_geyser : public CastFunctor {
public:
    static const Class_spell_geyser object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_tornado : public CastFunctor {
public:
    static const Class_spell_tornado object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// The spells that move a fight out of the world.
class Class_spell_hole : public CastFunctor {
public:
    // Defined constinit beside its methods, so it is initialised at compile time and is ready
    // before the constructors of other globals run, whatever their order. A member that needed
    // run-time work to initialise would no longer compile.
    static const Class_spell_hole object;

    // Fails silently without a caster, a victim or the victim's room. Other refusals tell the
    // caster: the victim resists holes, the room or its area forbids them, a script objects, or
    // the caster aims at himself or his mount while fighting or in adrenaline.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // Provokes the victim first, then lets him or his rider save, and only on a failed save moves
    // him to a room chosen by the sector he stands in.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_gray_walls : public CastFunctor {
public:
    // Initialised at compile time like the hole's object. What lasts of a cast is kept in the
    // raised room and in the affect on the caster, not here.
    static const Class_spell_gray_walls object;

    // Judges only the place: the flags of the caster's room and area, and a few special areas. The
    // state of the fight is left to perform, so a cast that passes here can still crumble there.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // Needs a caster who is fighting and wounded but not near death. On success the whole fight
    // moves into a new room that resembles the old one, and gray_walls_update later brings
    // everyone back.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
