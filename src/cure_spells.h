// The healing, curing and releasing spells' objects, bound to their rows of the skill table.
#pragma once

#include "spell_classes.h"

// Heals a little.
class Class_spell_cure_light : public CastFunctor {
public:
    // Only declared here, as a class cannot hold a complete object of its own type while it is
    // being defined. Exactly one source file must define it, or the program will not link.
    static const Class_spell_cure_light object;

    // Const, and the class adds no fields, so the object remembers nothing from one cast to the
    // next. Whatever a cast changes has to go through the pointers or the cast context.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Heals.
class Class_spell_cure_serious : public CastFunctor {
public:
    // A type of its own and not a stronger setting of the lighter cure: which spell runs is
    // decided by which object the virtual call is made on.
    static const Class_spell_cure_serious object;

    // The override mark turns any difference from the signature in CastFunctor into a compile
    // error. Without it, a changed parameter would quietly create a new function that calls
    // through the base never reach.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Heals much.
class Class_spell_cure_critical : public CastFunctor {
public:
    // Every file that includes this header refers to the same single object, so its address can
    // stand for the spell.
    static const Class_spell_cure_critical object;

    // Skill and level arrive as copies, so an implementation may adjust them for its own sums
    // without the caller noticing.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Heals most.
class Class_spell_heal : public CastFunctor {
public:
    // Being const, it can be used only through const methods, which is why perform has to keep its
    // const as well.
    static const Class_spell_heal object;

    // The context comes by reference and not by pointer, so it cannot be null, and what is written
    // into it is seen by the caller.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Heals and refreshes everyone in the room.
class Class_spell_mass_healing : public CastFunctor {
public:
    static const Class_spell_mass_healing object;

    // The signature names a single victim, as for the other spells. Code that is to reach several
    // people has to find them by itself, for instance through the room.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Restores movement.
class Class_spell_refresh : public CastFunctor {
public:
    // If it needs construction at run time, its order relative to objects in other source files is
    // not fixed. Code that runs before main may take its address but should not yet call perform.
    static const Class_spell_refresh object;

    // The characters, the object and the room are passed without const, so an implementation is
    // free to change them directly.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Removes the spells on the victim.
class Class_spell_cancellation : public CastFunctor {
public:
    // Separate from the dispelling spell below: neither class derives from the other, so a change
    // to one does not reach the other.
    static const Class_spell_cancellation object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Dispels the spells on the victim.
class Class_spell_dispel_magic : public CastFunctor {
public:
    static const Class_spell_dispel_magic object;

    // Has the same parameters as cancellation, so any difference between the two spells must lie
    // in the bodies and not in how they are called.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Lifts curses from a character or an object.
class Class_spell_remove_curse : public CastFunctor {
public:
    static const Class_spell_remove_curse object;

    // The target may be a character or an object, and the signature has a place for both. The body
    // has to find out which one it was given before it uses either pointer.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Cures blindness.
class Class_spell_cure_blindness : public CastFunctor {
public:
    // This class and the cures for disease and poison are siblings under CastFunctor, without a
    // common class for cures. A rule meant for all three has to be put into each body or into a
    // helper they call.
    static const Class_spell_cure_blindness object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Cures the plague and other diseases.
class Class_spell_cure_disease : public CastFunctor {
public:
    static const Class_spell_cure_disease object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Cures poison.
class Class_spell_cure_poison : public CastFunctor {
public:
    static const Class_spell_cure_poison object;

    // Parameters that a body does not need must still be listed, since the base class fixes the
    // whole signature.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Pulls out splinters.
class Class_spell_remove_splinters : public CastFunctor {
public:
    static const Class_spell_remove_splinters object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_blackjack : public CastFunctor {
public:
    // The first of the releasing spells. They all derive directly from CastFunctor and differ here
    // only in name, so this header does not tell which affect each one lifts; that is settled in
    // the bodies of perform.
    static const Class_spell_release_blackjack object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_breath : public CastFunctor {
public:
    static const Class_spell_release_breath object;

    // Each releasing class overrides perform for itself. A change to one leaves the others as they
    // are, and a change wanted in all of them has to reach every body.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_calm : public CastFunctor {
public:
    static const Class_spell_release_calm object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_charm : public CastFunctor {
public:
    // A further releasing spell needs the same two members as this one, and both have to be
    // defined in a source file: the object and the body of perform.
    static const Class_spell_release_charm object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_chill : public CastFunctor {
public:
    static const Class_spell_release_chill object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_dirt : public CastFunctor {
public:
    static const Class_spell_release_dirt object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_faerie : public CastFunctor {
public:
    static const Class_spell_release_faerie object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_fancy : public CastFunctor {
public:
    static const Class_spell_release_fancy object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_freezing : public CastFunctor {
public:
    static const Class_spell_release_freezing object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_petrifaction : public CastFunctor {
public:
    static const Class_spell_release_petrifaction object;

    // A change of the parameters in CastFunctor has to be repeated in this declaration, in all its
    // siblings and in their definitions together; until then the header does not compile.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_sex : public CastFunctor {
public:
    static const Class_spell_release_sex object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_slow : public CastFunctor {
public:
    static const Class_spell_release_slow object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_vorpal : public CastFunctor {
public:
    static const Class_spell_release_vorpal object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_weaken : public CastFunctor {
public:
    static const Class_spell_release_weaken object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_agrimony : public CastFunctor {
public:
    static const Class_spell_release_agrimony object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};

// Undoes one harmful affect.
class Class_spell_release_plants : public CastFunctor {
public:
    // Removing a class like this one also means removing its object's definition and every use of
    // that object elsewhere.
    static const Class_spell_release_plants object;

    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                 ROOM_INDEX_DATA* room, CastContext& cast) const override;
};
