// Neutral bodies of what the `illusions` branch builds, until it does.
#include "forms_powers.h"
#include "illusion_spells.h"
#include "mem.h"
#include "service_standins.h"

// Answers the fight and movement questions about illusions with neutral values and gives the
// illusion spells inert bodies. Blows are neither taken by doubles nor evaded, and illusions are
// always allowed. Only web_hinders_move can be steered from outside, through a function pointer,
// and shown_health_percent computes a real value from the character's hit points. For the spells,
// CastFunctor's precheck decides whether a cast goes on, and the empty perform then leaves
// everything as it was.
bool double_takes_blow(CHAR_DATA*, CHAR_DATA*, int) { return false; }
bool ephemerality_evades(CHAR_DATA*, CHAR_DATA*) { return false; }
// Replaceable answer for web_hinders_move. It is a plain global, so a function set here stays in
// force for every later call until the pointer is set back to null.
bool (*web_hinders_move_answer)(CHAR_DATA*) = nullptr;
bool web_hinders_move(CHAR_DATA* ch)
{
    // The pointer is tested first, and the && stops there when it is null, so without an installed
    // function nobody is hindered and no null call is made.
    return web_hinders_move_answer && web_hinders_move_answer(ch);
}
int shown_health_percent(CHAR_DATA* ch)
{
    // A missing character or a maximum of zero or less counts as full health. This also keeps the
    // division below from dividing by zero.
    if (!ch || ch->max_hit <= 0)
        return 100;
    // Widening to 64 bits before multiplying keeps the product from overflowing an int when hit is
    // above about 21 million. The division drops the fraction: 45 of 60 gives 4500 / 60 = 75, and
    // 2 of 3 gives 66. The result is not clamped, so 150 of 100 gives 150, and negative hit points
    // give a negative percentage or 0.
    return int(int64_t(ch->hit) * 100 / ch->max_hit);
}
bool illusion_allowed(CHAR_DATA*, int) { return true; }

constinit const Class_spell_absorption Class_spell_absorption::object{};
bool Class_spell_absorption::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The qualified name selects CastFunctor's version directly. An unqualified call would come
    // back to this same function and recurse without end.
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_absorption::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_double Class_spell_double::object{};
bool Class_spell_double::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// No double is created, which agrees with double_takes_blow answering false for every blow.
void Class_spell_double::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_false_affects Class_spell_false_affects::object{};
bool Class_spell_false_affects::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// The parameters are left unnamed because the body uses none of them; this avoids unused-parameter
// warnings.
void Class_spell_false_affects::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_false_wounds Class_spell_false_wounds::object{};
bool Class_spell_false_wounds::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Shown health stays truthful after this cast, since shown_health_percent reads only hit and
// max_hit and this body changes neither.
void Class_spell_false_wounds::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_flicker Class_spell_flicker::object{};
bool Class_spell_flicker::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_flicker::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_gaze Class_spell_gaze::object{};
bool Class_spell_gaze::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_gaze::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_hallucinations Class_spell_hallucinations::object{};
bool Class_spell_hallucinations::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_hallucinations::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
// Tells that the spell expects free text after its name, though the empty perform above makes no
// use of it. The literal lives for the whole run and must not be freed.
const char* Class_spell_hallucinations::argument_hint() const { return "<текст>"; }

constinit const Class_spell_hologram Class_spell_hologram::object{};
bool Class_spell_hologram::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_hologram::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_web Class_spell_web::object{};
bool Class_spell_web::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Casting web does not make web_hinders_move answer true: that depends only on the installed
// function pointer.
void Class_spell_web::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

constinit const Class_spell_ephemerality Class_spell_ephemerality::object{};
bool Class_spell_ephemerality::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
// Evasion is not switched on by this cast, as ephemerality_evades returns false whatever state the
// character is in.
void Class_spell_ephemerality::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

