// Neutral bodies of what the `armour` branch builds, until it does.
#include "mem.h"
#include "protect_spells.h"
#include "spell_classes.h"

// Gives every spell class here one constant object and forwards its precheck and perform to the
// shared PendingSpell::object. The arguments go through unchanged, and the answer of precheck
// comes back unchanged. These spells therefore behave alike, and a change to PendingSpell reaches
// them all at once. Nothing is stored here between the two calls.
constinit const Class_spell_shield Class_spell_shield::object{};
bool Class_spell_shield::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The order of the arguments needs care: skill, level and source are all int, and caster and
    // victim have the same pointer type, so a swapped pair would still compile.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Does not call precheck itself. A caller that skips precheck goes straight into the perform of
// PendingSpell, with no test in between.
void Class_spell_shield::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // cast is passed by reference all the way, so whatever PendingSpell writes into it is seen by
    // the caller afterwards.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// constinit makes the compiler reject this line unless the object can be built at compile time. It
// is therefore ready before any start-up code runs, and a constructor that needs run-time work
// would break the build here.
constinit const Class_spell_stone_skin Class_spell_stone_skin::object{};
bool Class_spell_stone_skin::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The method is const and so is the object, which is shared by all casts. Data of a single cast
// belongs in the arguments or in cast, not in ordinary members of the spell.
void Class_spell_stone_skin::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// A separate object, although it behaves like its neighbours: its address differs from that of
// PendingSpell::object, so comparing the two pointers does not reveal that this spell only
// forwards.
constinit const Class_spell_magic_cloud Class_spell_magic_cloud::object{};
bool Class_spell_magic_cloud::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // victim, obj and room are passed on without a null test. Whether a spell without a target, an
    // object or a room is accepted is decided by PendingSpell.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_magic_cloud::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Nothing is returned, so a caller learns of the outcome only through cast or through changes
    // to what the pointers refer to.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_dark_vision Class_spell_dark_vision::object{};
bool Class_spell_dark_vision::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The call runs on PendingSpell::object, not on this object, so the class of the spell is lost
    // on the way. Of the arguments, skill is the one to carry the spell's identity.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_dark_vision::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_detect_evil Class_spell_detect_evil::object{};
// precheck and perform forward independently. Giving perform a body of its own leaves this answer
// still coming from PendingSpell, so the two have to be considered together.
bool Class_spell_detect_evil::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_detect_evil::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The level is neither capped nor scaled on the way: a call with level 30 reaches PendingSpell
    // with level 30.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_detect_good Class_spell_detect_good::object{};
bool Class_spell_detect_good::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Shares no code with detect_evil except through PendingSpell, so a body written for one of the
// pair does not affect the other.
void Class_spell_detect_good::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_detect_hidden Class_spell_detect_hidden::object{};
bool Class_spell_detect_hidden::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // A false here is PendingSpell's refusal; no condition about hidden characters is tested.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_detect_hidden::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_detect_invis Class_spell_detect_invis::object{};
bool Class_spell_detect_invis::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Sets no flag or affect on the victim itself; any lasting change would have to come from
// PendingSpell.
void Class_spell_detect_invis::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_detect_magic Class_spell_detect_magic::object{};
bool Class_spell_detect_magic::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // obj goes along even though its properties are not examined, so a cast on an object and one
    // on a character take the same path.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_detect_magic::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_scent Class_spell_scent::object{};
bool Class_spell_scent::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // source is handed over as received, with no branch on where the cast came from.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_scent::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_infravision Class_spell_infravision::object{};
bool Class_spell_infravision::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_infravision::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // caster and victim may be the same character; no case is made of it before the call.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_pass_door Class_spell_pass_door::object{};
bool Class_spell_pass_door::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The room is not inspected, so the answer does not depend here on its exits or doors.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_pass_door::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_sanctuary Class_spell_sanctuary::object{};
bool Class_spell_sanctuary::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Does not look for an earlier sanctuary on the victim, so a repeated cast is forwarded just like
// the first.
void Class_spell_sanctuary::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_protection_evil Class_spell_protection_evil::object{};
bool Class_spell_protection_evil::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The alignment of caster and victim plays no part in this step.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_protection_evil::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_protection_good Class_spell_protection_good::object{};
bool Class_spell_protection_good::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Does not check for protection_evil on the victim: neither of the two protections excludes
    // the other at this point.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_protection_good::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_fly Class_spell_fly::object{};
bool Class_spell_fly::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_fly::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Keep the qualified PendingSpell::object in this call: a plain perform with the same
    // arguments would call this method again without end.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

