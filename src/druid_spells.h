// The druids' spell objects, bound to their rows of the skill table.
#pragma once

#include "druid.h"
#include "spell_classes.h"

// Seeds thrown at a victim: held, cursed, tired, sneezing, burnt.
class Class_spell_agrimony : public CastFunctor {
public:
    // A class may declare a static member of its own type, since nothing is laid out here; exactly
    // one source file has to define each such object. Both methods are const, so the progress of a
    // cast travels in the arguments and on the characters, not in the object.
    static const Class_spell_agrimony object;

    // The signature has to match the base word for word: override turns a slip in a parameter or a
    // lost const into a compile error instead of a separate method that the base would not reach.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_beastspite : public CastFunctor {
public:
    static const Class_spell_beastspite object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_tiredness : public CastFunctor {
public:
    static const Class_spell_tiredness object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_pollen : public CastFunctor {
public:
    static const Class_spell_pollen object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_caustic_juice : public CastFunctor {
public:
    static const Class_spell_caustic_juice object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Trances and armours on the druid or a friend.
class Class_spell_anesthesia : public CastFunctor {
public:
    static const Class_spell_anesthesia object;

    // With no caster there is nobody whose seed could be checked, and the cast passes at once.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // Daze and headache are cleared before the affect is tried, so they go even when the join rule
    // refuses the anesthesia itself.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// One affect group holds the armour, the healing and the elemental bonuses. Their sizes come from
// the spell level and mostly from the wisdom of the bearer, not of the caster, so a wise friend
// may gain more than the druid does from the same cast.
class Class_spell_bark : public CastFunctor {
public:
    static const Class_spell_bark object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // The acorn gesture is shown only for a cast of the caster's own will. It comes before the
    // affect is tried, so the room sees it even when the victim already wears bark.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// Fills the mana in one step and leaves no affect behind, so nothing has to wear off and no join
// rule applies.
class Class_spell_energy_trance : public CastFunctor {
public:
    static const Class_spell_energy_trance object;

    // The order of the tests decides what the caster hears: first the wrong position, then full
    // mana, and the seed last.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // The victim is filled if there is one, otherwise the caster; with neither, nothing happens.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// Puts only a timed affect bit on the victim. The effect of the trance lies with the code that
// reads AFF_MNEMONIC, not with this class.
class Class_spell_mnemonic_trance : public CastFunctor {
public:
    static const Class_spell_mnemonic_trance object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// Works through a single affect bit whose duration is taken from the spell's row of the skill
// table; no modifier goes with it.
class Class_spell_wild_fusion : public CastFunctor {
public:
    static const Class_spell_wild_fusion object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Thorns that hurt whoever strikes their bearer.
class Class_spell_toxic_thorns : public CastFunctor {
public:
    // The cast only hangs an affect on the bearer. The prick happens later, when
    // thorns_strike_back finds that affect by its skill, and the spell object has no part in it; a
    // change to the prick belongs there and not in perform.
    static const Class_spell_toxic_thorns object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // AFF_THORNS is shared by the toxic, splinter and sharp thorns. The bit says that some thorns
    // are present, the skill of the record says which.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// Set apart from the toxic thorns by its seed, its text and its skill; what the attacker suffers
// is decided in splinter_prick.
class Class_spell_splinter_thorns : public CastFunctor {
public:
    static const Class_spell_splinter_thorns object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// Of the three pricking kinds this is the one that deals damage directly, through damage_by_skill.
class Class_spell_sharp_thorns : public CastFunctor {
public:
    static const Class_spell_sharp_thorns object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// Carries APPLY_AC without the AFF_THORNS bit. These thorns prick nobody, and a test of the bit
// alone does not notice them.
class Class_spell_hard_thorns : public CastFunctor {
public:
    static const Class_spell_hard_thorns object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// Leaves no affect of its own. It rewrites records that other thorns have already put on the
// victim, so it has to be cast after them.
class Class_spell_strong_thorns : public CastFunctor {
public:
    static const Class_spell_strong_thorns object;

    // Looks at the victim as well as the seed: without thorns to strengthen, the cast is refused
    // before a seed is sought.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Roots, insects and nettle: a room calmed, a victim tormented round after round.
class Class_spell_entangles : public CastFunctor {
public:
    static const Class_spell_entangles object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_midges : public CastFunctor {
public:
    static const Class_spell_midges object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_nettle : public CastFunctor {
public:
    static const Class_spell_nettle object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Sight and the ritual that charges the seed pouch.
class Class_spell_forester_eye : public CastFunctor {
public:
    static const Class_spell_forester_eye object;

    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // The texts go to sight_spell in pairs, the refusals first and the successes second, each pair
    // with the wording for oneself before the one for another. A changed order would show the
    // wrong line.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
// A sustained ritual: the first perform hangs a link on the caster's room, and calls whose source
// is AFFECT_FROM_ROOM carry it on. The step is read from the time left on the link, so nothing is
// counted here.
class Class_spell_spirit_of_forest : public CastFunctor {
public:
    static const Class_spell_spirit_of_forest object;

    // The pouch must hold at least one object, and a link of the same skill and caster in his room
    // means that a ritual is already running.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
