// Neutral bodies of what the `cures` branch builds, until it does.
#include "mem.h"
#include "cure_spells.h"
#include "spell_classes.h"

// Defines twenty spell classes that remove conditions, each as one constant object plus a precheck
// and a perform that pass everything on to the shared PendingSpell::object. A call on any of them
// therefore takes the same path and ends in the same place, whichever spell was chosen; only the
// arguments tell the casts apart. Neither method calls the other, so the order of checking first
// and performing afterwards is up to the caller. The CastContext travels by reference through both
// steps, which lets them work on one record.
constinit const Class_spell_cure_blindness Class_spell_cure_blindness::object{};
bool Class_spell_cure_blindness::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Skill and level are neighbouring ints, so swapping them would still compile; keep the order
    // of the parameter list.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_cure_blindness::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // There is no result to return: whatever the shared object does can show only in the things
    // passed to it or in state outside this class.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// With constinit the build fails if this object cannot be initialised at compile time. It is
// therefore ready before any dynamic initialiser runs, and code that takes its address during
// start-up does not depend on the order of source files.
constinit const Class_spell_cure_disease Class_spell_cure_disease::object{};
bool Class_spell_cure_disease::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The call is made on another object, so inside it "this" is the PendingSpell and not the
    // disease spell. The callee can tell which spell was asked for only from the arguments, such
    // as skill.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_cure_disease::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // For example, a call with skill 12 and level 30 arrives with skill 12 and level 30: nothing
    // is scaled, clamped or looked up on the way.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// A static member like this may have just one definition in the program. When the spell gets its
// own source, this line and the two bodies below have to go in the same change, or the link fails
// on duplicates.
constinit const Class_spell_cure_poison Class_spell_cure_poison::object{};
bool Class_spell_cure_poison::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The poison spell among the curses asks the same shared object, so the cure and the
    // affliction get their verdicts from one place.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_cure_poison::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // This runs without asking precheck again, so a caller that skips the check reaches the shared
    // perform directly.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_remove_splinters Class_spell_remove_splinters::object{};
bool Class_spell_remove_splinters::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The pointers are not dereferenced here; a null victim, object or room reaches the shared
    // precheck as null.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_remove_splinters::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The room is passed as given and is not compared with the room held in the cast record, so a
    // caller that sets both must keep them in step.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// The object is const and both methods are const members, so one instance can serve every cast,
// including one started while another is still running.
constinit const Class_spell_release_blackjack Class_spell_release_blackjack::object{};
bool Class_spell_release_blackjack::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The bool is returned as it comes, with no message or other reaction to a refusal added here.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_blackjack::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_breath Class_spell_release_breath::object{};
bool Class_spell_release_breath::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The source value is forwarded without being interpreted, so casts from different sources are
    // not told apart at this point.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The cast record is handed over by reference, not copied; changes made to it by the callee
    // are seen by the caller afterwards.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_calm Class_spell_release_calm::object{};
bool Class_spell_release_calm::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Calm and charm are separate classes with separate objects, so giving one its own rule leaves
    // the other as it is.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_calm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_charm Class_spell_release_charm::object{};
bool Class_spell_release_charm::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Nothing here looks at whether the victim is charmed; the verdict rests wholly on the shared
    // object.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_charm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // No affect is removed in this body itself. CastFunctor::remove_affect is a separate route and
    // is not called here.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_chill Class_spell_release_chill::object{};
bool Class_spell_release_chill::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Chill and freezing each have their own class, yet both end in this same call until one of
    // them gets a body of its own.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_chill::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_dirt Class_spell_release_dirt::object{};
bool Class_spell_release_dirt::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_dirt::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // When this body is replaced, look at the precheck above as well: left as it is, it would
    // still give the shared verdict for a spell that now acts by itself.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_faerie Class_spell_release_faerie::object{};
bool Class_spell_release_faerie::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Caster and victim have the same type, so exchanging them would compile and turn the cast
    // round.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_faerie::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_fancy Class_spell_release_fancy::object{};
bool Class_spell_release_fancy::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The answer is worked out afresh on each call; no earlier verdict is remembered between
    // precheck and perform.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_fancy::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_freezing Class_spell_release_freezing::object{};
bool Class_spell_release_freezing::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_freezing::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Level goes through unchecked, so a zero or negative level is passed on just like a normal
    // one.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_petrifaction Class_spell_release_petrifaction::object{};
bool Class_spell_release_petrifaction::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_petrifaction::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// The empty braces give the object no settings of its own; there is nothing here to tune per
// spell.
constinit const Class_spell_release_sex Class_spell_release_sex::object{};
bool Class_spell_release_sex::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_sex::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_slow Class_spell_release_slow::object{};
bool Class_spell_release_slow::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The slow spell among the curses forwards in the same way, so spell and release behave alike
    // at this level.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_slow::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_vorpal Class_spell_release_vorpal::object{};
bool Class_spell_release_vorpal::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_vorpal::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The object argument is forwarded even if the cast is aimed at a character; choosing between
    // the two targets is not done here.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_weaken Class_spell_release_weaken::object{};
bool Class_spell_release_weaken::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_weaken::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_agrimony Class_spell_release_agrimony::object{};
bool Class_spell_release_agrimony::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The agrimony spell itself takes another route: its precheck goes to CastFunctor and gets
    // true, while this release takes the verdict of PendingSpell. A change to one default does not
    // move the other.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_agrimony::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_release_plants Class_spell_release_plants::object{};
bool Class_spell_release_plants::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_release_plants::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // A change to the shared perform reaches this spell and the other nineteen at once, along with
    // the curses that forward to it.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

