// Neutral bodies of what the `gateways` branch builds, until it does.
#include "mem.h"
#include "gateway_spells.h"
#include "spell_classes.h"

// Routes a group of spells to the one PendingSpell object, so that their casting behaviour lives
// in a single place. For each class, precheck returns PendingSpell's verdict and perform hands the
// cast over, both with their arguments unchanged. CastContext travels by reference, so whatever
// PendingSpell writes to it reaches the caller. Neither step calls the other, which leaves their
// order to the caller. Three of the spells also answer argument_hint themselves instead of
// forwarding it.
constinit const Class_spell_crucify Class_spell_crucify::object{};
bool Class_spell_crucify::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The call names PendingSpell's object explicitly, so the code runs with that object as its
    // this, not with the crucify one. What it reads through its own members therefore describes
    // PendingSpell.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Nothing here looks at what precheck answered: a caller that skips the check still reaches
// PendingSpell's perform.
void Class_spell_crucify::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// constinit makes the compiler reject this line unless the object can be initialised before any
// run-time initialisation starts. Start-up code in other files can then use the object without
// depending on the order in which files are initialised. A member that needs run-time construction
// would stop the build here.
constinit const Class_spell_enchant_item Class_spell_enchant_item::object{};
bool Class_spell_enchant_item::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The item pointer goes through as received, null or not; this body makes no test of its own.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_enchant_item::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// The object is const and shared by all casts of the spell, so data that belongs to a single cast
// has to travel in the arguments or in CastContext, not in the spell.
constinit const Class_spell_hide Class_spell_hide::object{};
bool Class_spell_hide::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_hide::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_sneak Class_spell_sneak::object{};
bool Class_spell_sneak::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Skill and level are neighbouring ints, and caster and victim neighbouring pointers of one
    // type, so swapping either pair would compile without complaint. Keep the order of the
    // signature.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_sneak::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_nexus Class_spell_nexus::object{};
bool Class_spell_nexus::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_nexus::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}
// The hint is answered by this class and does not pass through PendingSpell, so nexus keeps its
// own argument text although both casting steps are shared. Portal returns the same constant, so
// editing that constant changes both spells.
const char* Class_spell_nexus::argument_hint() const { return HINT_CREATURE_ELSEWHERE; }

constinit const Class_spell_portal Class_spell_portal::object{};
bool Class_spell_portal::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_portal::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}
const char* Class_spell_portal::argument_hint() const { return HINT_CREATURE_ELSEWHERE; }

constinit const Class_spell_protection_shield Class_spell_protection_shield::object{};
bool Class_spell_protection_shield::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The verdict is passed back as it is, neither inverted nor combined with another test, so
    // true and false mean here what they mean for PendingSpell.
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_protection_shield::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

// A static member may have only one definition in the program. Whoever gives this spell a body in
// another file must move this line and both functions together, or the link fails on duplicates.
constinit const Class_spell_regeneration Class_spell_regeneration::object{};
bool Class_spell_regeneration::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_regeneration::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_swim Class_spell_swim::object{};
bool Class_spell_swim::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_swim::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // Source and room play no part in this body, but PendingSpell's perform takes the full
    // argument list, so they are handed on as well.
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

constinit const Class_spell_word_transportation Class_spell_word_transportation::object{};
bool Class_spell_word_transportation::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_word_transportation::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}
// The pointer refers to a string literal, which lasts for the whole run, so a caller may keep it
// and must not free it. The text, a zone name in angle brackets, is written in place and not
// shared with the hints of nexus and portal.
const char* Class_spell_word_transportation::argument_hint() const { return "<название зоны>"; }

// Berserk gets its two functions here but no constinit line like the classes above. Do not add one
// by analogy: if the object is already defined in another file, a second definition breaks the
// link.
bool Class_spell_berserk::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return PendingSpell::object.precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_berserk::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                ROOM_INDEX_DATA* room, CastContext& cast) const
{
    PendingSpell::object.perform(skill, level, caster, victim, obj, source, room, cast);
}

