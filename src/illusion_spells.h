// The lycanthropes' illusions, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Objects hidden in the body, and brought out again.
class Class_spell_absorption : public CastFunctor {
public:
    // Only declared here: one source file has to define it, or code that uses it will not link.
    // Being const, it can be called only through const members, so precheck and perform must stay
    // const.
    static const Class_spell_absorption object;

    // The override mark makes the compiler reject this declaration if its parameters or constness
    // drift from the virtual function in CastFunctor. Without it a mismatch would quietly declare
    // a new function that calls through the base never reach.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

class Class_spell_double : public CastFunctor {
public:
    static const Class_spell_double object;

    // cast comes by non-const reference, so what precheck writes into it is still there for
    // perform when the caller hands both the same context.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Declares no data of its own. What differs from cast to cast comes in through the parameters,
// which is what lets one const object serve repeated casts.
class Class_spell_false_affects : public CastFunctor {
public:
    static const Class_spell_false_affects object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

class Class_spell_false_wounds : public CastFunctor {
public:
    static const Class_spell_false_wounds object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // The function is const, but caster, victim, obj and room point to non-const data, so perform
    // may still change them; only the spell object itself is fixed.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

class Class_spell_flicker : public CastFunctor {
public:
    static const Class_spell_flicker object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Holds the victim in place.
class Class_spell_gaze : public CastFunctor {
public:
    static const Class_spell_gaze object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A text the victim takes for real.
class Class_spell_hallucinations : public CastFunctor {
public:
    static const Class_spell_hallucinations object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // Overridden in this class alone; the other spells of this header keep what CastFunctor gives
    // them. The text is returned as a bare pointer, so it has to outlive the call, as a string
    // literal does.
    const char* argument_hint() const override;
};

// An illusory copy of an object or a creature.
class Class_spell_hologram : public CastFunctor {
public:
    static const Class_spell_hologram object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Holds the victim in a web.
class Class_spell_web : public CastFunctor {
public:
    // Unless its definition is constant-initialised, a static initialiser in another source file
    // may take its address but must not call its methods: the order of initialisation between
    // source files is not fixed.
    static const Class_spell_web object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Has the same shape as its neighbours: one shared object and both overrides. If CastFunctor
// leaves either function pure, dropping that override makes the class abstract and its object
// impossible to define.
class Class_spell_ephemerality : public CastFunctor {
public:
    static const Class_spell_ephemerality object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
