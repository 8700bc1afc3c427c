// The necromancers' spell objects, bound to their rows of the skill table.
#pragma once

#include "necros.h"
#include "spell_classes.h"

// The ten morph spells differ only in the kind of servant the corpse is
// made ready for.
template <int Kind>
class Class_spell_morph : public CastFunctor {
public:
    // Kind is also an index into undead_kinds, so a value outside 0 to 9 is stopped at compile
    // time and never reads past the table. The aliases below follow the table's row order: 0 is
    // the skeleton row and 9 the lich row. Reordering the rows means renumbering the aliases.
    static_assert(Kind >= 0 && Kind < UNDEAD_RANKS);
    // Inside its own class the type is still incomplete, so this can only be a declaration. The
    // definition follows the class.
    static const Class_spell_morph object;

    // The unnamed parameters (skill, level, victim, room and cast context) play no part in a
    // morph. No test is made here either: a condition on the corpse has to be met by morph_corpse
    // or by the caller.
    void perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source, ROOM_INDEX_DATA*,
                 CastContext&) const override
    {
        // Kind comes from the type, so the ten spells share this one body and the servant's rank
        // needs no lookup at run time.
        morph_corpse(caster, obj, Kind, source);
    }
};
// A static member of a template may be defined in a header that several sources include, because
// the linker merges the copies. constinit makes the compiler reject the object if it would need
// run-time initialisation, so its address and contents can be used by other static tables whatever
// the start-up order.
template <int Kind>
constinit const Class_spell_morph<Kind> Class_spell_morph<Kind>::object{};
using Class_spell_morph_skeleton = Class_spell_morph<0>;
using Class_spell_morph_zombie = Class_spell_morph<1>;
using Class_spell_morph_ghost = Class_spell_morph<2>;
using Class_spell_morph_ghoul = Class_spell_morph<3>;
using Class_spell_morph_spirit = Class_spell_morph<4>;
using Class_spell_morph_ghast = Class_spell_morph<5>;
using Class_spell_morph_wraith = Class_spell_morph<6>;
using Class_spell_morph_mummy = Class_spell_morph<7>;
using Class_spell_morph_vampire = Class_spell_morph<8>;
using Class_spell_morph_lich = Class_spell_morph<9>;

// Corpses turned, raised and tamed.
class Class_spell_raise : public CastFunctor {
public:
    // Unlike the morph template, this is an ordinary class, so the header only declares the
    // object. Exactly one source file must define it; a definition here would be repeated in each
    // file that includes the header. The same holds for the other spell objects below.
    static const Class_spell_raise object;

    // The method is const and the object is shared by every cast, so nothing about one cast can be
    // kept in the spell. What must outlast a step belongs in the CastContext, which is passed by
    // non-const reference.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_obedience : public CastFunctor {
public:
    static const Class_spell_obedience object;

    // precheck returns a bool, which gives the caller an answer that perform, being void, cannot
    // give. Spells that leave it out inherit the version of CastFunctor.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Servants moved, used and inspected; a group member pulled back.
class Class_spell_convoke : public CastFunctor {
public:
    static const Class_spell_convoke object;

    // precheck and perform receive the same arguments, cast included, so a result found in the
    // first can reach the second through the context without a member of the spell.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    // The hint takes no arguments, so it cannot depend on the caster or the target. The pointer is
    // used after the return, so the text must outlive the call, as a string literal does.
    const char* argument_hint() const override;
};
class Class_spell_appearance : public CastFunctor {
public:
    static const Class_spell_appearance object;

    // override makes the compiler compare this long parameter list with the base class. Without
    // it, a changed type would quietly declare a new method and the inherited one would run
    // instead.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_dead_eye : public CastFunctor {
public:
    static const Class_spell_dead_eye object;

    // There is a hint here but no precheck of its own, so conditions special to this spell have to
    // be tested inside perform.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_steal_name : public CastFunctor {
public:
    static const Class_spell_steal_name object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_resurrect : public CastFunctor {
public:
    static const Class_spell_resurrect object;

    // As with the other spells that have no precheck here, perform cannot hand a refusal back
    // through its return value.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};
class Class_spell_ashes : public CastFunctor {
public:
    static const Class_spell_ashes object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_bloody_sacrifice : public CastFunctor {
public:
    static const Class_spell_bloody_sacrifice object;

    // Kept apart from perform so that a test can be made without the effect. Being const, it
    // leaves no trace in the spell object.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_installation : public CastFunctor {
public:
    static const Class_spell_installation object;

    // This class overrides the full set used in this header: precheck, perform and the hint. A
    // change to one of these signatures in CastFunctor has to be repeated here.
    bool precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                  ROOM_INDEX_DATA* room, CastContext& cast) const override;
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
    const char* argument_hint() const override;
};

// Curses, diseases, body parts and other objects, detection and protection.
class Class_spell_necro_contagion : public CastFunctor {
public:
    static const Class_spell_necro_contagion object;

    // From here to the end of the header the spells override perform alone and take the rest of
    // their behaviour from CastFunctor.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_upas : public CastFunctor {
public:
    static const Class_spell_upas object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_spiritism : public CastFunctor {
public:
    static const Class_spell_spiritism object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_mana_drain : public CastFunctor {
public:
    static const Class_spell_mana_drain object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_vampiric : public CastFunctor {
public:
    static const Class_spell_vampiric object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_retain : public CastFunctor {
public:
    static const Class_spell_retain object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_fresh_blood : public CastFunctor {
public:
    static const Class_spell_fresh_blood object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_voodoo : public CastFunctor {
public:
    static const Class_spell_voodoo object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_doll : public CastFunctor {
public:
    static const Class_spell_doll object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_smell_of_dead : public CastFunctor {
public:
    static const Class_spell_smell_of_dead object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
class Class_spell_detect_exorcist : public CastFunctor {
public:
    static const Class_spell_detect_exorcist object;

    // The object is const, so perform has to stay const as well; without it the call through the
    // shared object would not compile.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
