// Neutral bodies of the casting procedure and the spell family until each
// is written.
#include <string>

#include "magic.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"

// ---------------------------------------------------------------------------
// The cast record

CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, CHAR_DATA* victim_, int source_)
    : skill(skill_), level(level_), target_kind(CAST_TARGET_CHAR), caster(caster_), victim(victim_),
      source(source_)
{
    // The victim's room wins over the caster's. The choice tests the victim pointer, not its room,
    // so a victim whose in_room is null leaves room null even when the caster stands somewhere.
    room = victim ? victim->in_room : caster ? caster->in_room : nullptr;
}

CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, OBJ_DATA* obj_, int source_)
    : skill(skill_), level(level_), target_kind(CAST_TARGET_OBJ), caster(caster_), obj(obj_), source(source_)
{
    // The room comes from the caster alone; where the object lies is not consulted.
    room = caster ? caster->in_room : nullptr;
}

// Null text is replaced by an empty string before the member is initialised, so the record never
// takes in the null pointer.
CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, const char* text_, int source_)
    : skill(skill_), text(text_ ? text_ : ""), level(level_), target_kind(CAST_TARGET_TEXT), caster(caster_),
      source(source_)
{
    room = caster ? caster->in_room : nullptr;
}

// Hook that decides what invoke returns; null until some code assigns it, and shared by all cast
// records.
bool (*cast_invoke_answer)(const CastContext&, int) = nullptr;
bool CastContext::invoke(int flags)
{
    // The pointer is tested before the call, so without a hook the result is false. With one, its
    // answer is passed back unchanged.
    return cast_invoke_answer && cast_invoke_answer(*this, flags);
}

void CastContext::cast_on_char(int, int, CHAR_DATA*) {}
void CastContext::cast_on_obj(int, int, OBJ_DATA*) {}
void CastContext::cast_on_text(int, int, const char*) {}
int CastContext::provoke(CHAR_DATA*, bool, int) { return PROVOKE_GO_ON; }
int CastContext::start_fight(CHAR_DATA*, int) { return PROVOKE_GO_ON; }
void CastContext::provoke_victim() {}
// Reports success although nothing is cast.
bool CastContext::cast_from_item(bool) { return true; }

bool spell_allowed(CHAR_DATA*, int, bool) { return true; }
bool may_cast_at(CHAR_DATA*, CHAR_DATA*, bool, int) { return true; }
bool offensive_spell_permitted(CHAR_DATA*, CHAR_DATA*, bool, int) { return true; }
bool beneficial_spell_permitted(CHAR_DATA*, CHAR_DATA*, bool, int) { return true; }
bool area_spell_may_hit(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*, int) { return true; }
bool area_spell_may_help(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*, int) { return true; }
bool may_item_cast_at(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*, int) { return true; }
// Unlike the permission checks above, which all grant, this one answers false.
bool is_neutral_help(CHAR_DATA*, CHAR_DATA*, int) { return false; }

// ---------------------------------------------------------------------------
// The spell family

bool CastFunctor::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    return spell_remove_affect(skill, actor, victim, obj);
}

bool CastFunctor::precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const
{
    // The default verdict for spells that defer to the base class, as the druid spells do.
    return true;
}

const char* CastFunctor::argument_hint() const { return ""; }

bool NullSpell::precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const
{
    // Refuses every cast, so a caller that honours precheck does not go on to the empty perform.
    return false;
}

void NullSpell::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

const CastFunctor& spell_object(int skill)
{
    static const NullSpell none;
    // Both bounds are tested before the table is indexed: -1 stops at the first test and MAX_SKILL
    // at the second. A valid skill with a null spell also yields the refusing object, so callers
    // always get a usable reference.
    if (skill < 0 || skill >= MAX_SKILL || !skill_table[skill].spell)
        return none;
    return *skill_table[skill].spell;
}

bool spell_saving_throw(int, CHAR_DATA*, CHAR_DATA*, int, int, int) { return false; }
bool skill_saving_throw(int, CHAR_DATA*, CHAR_DATA*, int, int) { return false; }
int magic_defence(CHAR_DATA*) { return 0; }
bool dispel_resists(int dispel_level, int affect_level, int kind) { return saves_dispel(dispel_level, affect_level, kind); }
void show_wear_off(int, CHAR_DATA*, CHAR_DATA*) {}
