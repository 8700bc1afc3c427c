// The harmful spells' objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Takes the victim's sight.
class Class_spell_blindness : public CastFunctor {
public:
    static const Class_spell_blindness object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Curses a character or an object.
class Class_spell_curse : public CastFunctor {
public:
    static const Class_spell_curse object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Makes the victim look like the other sex for a while.
class Class_spell_change_sex : public CastFunctor {
public:
    static const Class_spell_change_sex object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Infects the victim with the plague.
class Class_spell_plague : public CastFunctor {
public:
    static const Class_spell_plague object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Poisons a character, food, drink or a weapon.
class Class_spell_poison : public CastFunctor {
public:
    static const Class_spell_poison object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A pink glow that shows the victim and weakens its armour.
class Class_spell_faerie_fire : public CastFunctor {
public:
    static const Class_spell_faerie_fire object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// A pink smoke that shows everyone in the room.
class Class_spell_faerie_fog : public CastFunctor {
public:
    static const Class_spell_faerie_fog object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Sends the caster's foes running in panic.
class Class_spell_fear : public CastFunctor {
public:
    static const Class_spell_fear object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Puts the victim to a magic sleep.
class Class_spell_sleep : public CastFunctor {
public:
    static const Class_spell_sleep object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// The headache as a curse: refused under anesthesia, else a failed throw
// gives it for the spell's duration; the victim is provoked.
void headache_curse(int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, CastContext& cast);
