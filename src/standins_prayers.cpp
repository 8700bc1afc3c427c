// Neutral bodies of what the `prayers` branch builds, until it does.
#include "mem.h"
#include "paladin_spells.h"
#include "spell_classes.h"

// The prayers below follow one pattern: a constant-initialised instance, then a check and an
// effect that both go to PendingSpell. Each has its own type, so one can gain real bodies while
// the rest stay as they are.
constinit const Class_spell_prayer_jalinne Class_spell_prayer_jalinne::object{};
// Returns PendingSpell's verdict as it stands; no condition particular to this prayer is added
// before or after.
bool Class_spell_prayer_jalinne::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The receiver is PendingSpell::object, so a member added to this prayer's class would not be seen
// by the code that runs.
void Class_spell_prayer_jalinne::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Built from constants before any run-time initialisation, so other files' start-up code can refer
// to it.
constinit const Class_spell_prayer_norhat Class_spell_prayer_norhat::object{};
bool Class_spell_prayer_norhat::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Nothing is checked again here. The method relies on its caller to have asked precheck first, if
// that answer is to count.
void Class_spell_prayer_norhat::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_prayer_otini Class_spell_prayer_otini::object{};
// Level and skill go through unscaled: skill 12 at level 40 reaches PendingSpell as 12 and 40.
bool Class_spell_prayer_otini::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_prayer_otini::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// Once real bodies are written elsewhere, this definition and the two methods have to leave
// together, or the linker will find duplicates.
constinit const Class_spell_divided_health Class_spell_divided_health::object{};
bool Class_spell_divided_health::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Moves no health between characters itself; caster and victim are only passed along, in that
// order.
void Class_spell_divided_health::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_faerie_sparks Class_spell_faerie_sparks::object{};
bool Class_spell_faerie_sparks::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Deals no damage directly, and does not look at the room or who is in it.
void Class_spell_faerie_sparks::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_great_bless Class_spell_great_bless::object{};
// Has no test for a blessing already present, so a repeated cast is treated here just like the
// first.
bool Class_spell_great_bless::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Adds no affect to the victim in this body; it ends as soon as PendingSpell returns.
void Class_spell_great_bless::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_holylight Class_spell_holylight::object{};
bool Class_spell_holylight::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Room is handed over as received, null or not, with no light changed here.
void Class_spell_holylight::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_accept_pain Class_spell_accept_pain::object{};
// Caster and victim may be the same character; no comparison is made before forwarding.
bool Class_spell_accept_pain::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Keeps no record of the cast, as the shared instance is const; lasting state would belong to the
// characters or the context.
void Class_spell_accept_pain::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

