// The classes of the spell objects that the skill table names. A row gets
// a class of its own by naming that class's object in its one `.spell`
// line; until then a spell row names PendingSpell's.
#pragma once

#include "magic.h"
#include "spells.h"

// A text "quiet for objects" is told only to casts that no object, feature,
// worn object or script made.
inline bool quiet_text_shown(int source) { return !(source & CAST_QUIET_FOR_OBJECTS); }

// The argument hint of the spells that reach a creature elsewhere.
inline constexpr const char* HINT_CREATURE_ELSEWHERE = "<монстр в другом месте>";

// A spell whose body is not written yet: a caster of his own will hears so
// and pays nothing; any other cast of it does nothing.
class PendingSpell : public CastFunctor {
public:
    static const PendingSpell object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Spells whose end lets a granted spell they held back return (charm
// person: the freed mobile turns on its master). Their pre-checks and
// bodies are PendingSpell's until those are written.
class Class_spell_berserk : public PendingSpell {
public:
    static const Class_spell_berserk object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_frenzy : public PendingSpell {
public:
    static const Class_spell_frenzy object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_calm : public PendingSpell {
public:
    static const Class_spell_calm object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_charm_person : public PendingSpell {
public:
    static const Class_spell_charm_person object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_giant_strength : public PendingSpell {
public:
    static const Class_spell_giant_strength object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_haste : public PendingSpell {
public:
    static const Class_spell_haste object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_slow : public PendingSpell {
public:
    static const Class_spell_slow object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};
class Class_spell_weaken : public PendingSpell {
public:
    static const Class_spell_weaken object;
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override;
};

// Spells whose argument the skill display describes.
class Class_spell_control_weather : public PendingSpell {
public:
    static const Class_spell_control_weather object;
    const char* argument_hint() const override;
};
class Class_spell_gate : public PendingSpell {
public:
    static const Class_spell_gate object;
    const char* argument_hint() const override;
};
class Class_spell_send : public PendingSpell {
public:
    static const Class_spell_send object;
    const char* argument_hint() const override;
};
class Class_spell_summon : public PendingSpell {
public:
    static const Class_spell_summon object;
    const char* argument_hint() const override;
};
class Class_spell_locate_object : public PendingSpell {
public:
    static const Class_spell_locate_object object;
    const char* argument_hint() const override;
};
class Class_spell_ventriloquate : public PendingSpell {
public:
    static const Class_spell_ventriloquate object;
    const char* argument_hint() const override;
};

// magic1.cpp
class Class_spell_armor : public CastFunctor {
public:
    static const Class_spell_armor object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
