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
    room = victim ? victim->in_room : caster ? caster->in_room : nullptr;
}

CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, OBJ_DATA* obj_, int source_)
    : skill(skill_), level(level_), target_kind(CAST_TARGET_OBJ), caster(caster_), obj(obj_), source(source_)
{
    room = caster ? caster->in_room : nullptr;
}

CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, const char* text_, int source_)
    : skill(skill_), text(text_ ? text_ : ""), level(level_), target_kind(CAST_TARGET_TEXT), caster(caster_),
      source(source_)
{
    room = caster ? caster->in_room : nullptr;
}

bool (*cast_invoke_answer)(const CastContext&, int) = nullptr;
bool CastContext::invoke(int flags)
{
    return cast_invoke_answer && cast_invoke_answer(*this, flags);
}

bool CastContext::resolve_target(int, int, CHAR_DATA*, const char*, int, bool) { return false; }
void CastContext::cast() {}
void CastContext::cast_on_char(int, int, CHAR_DATA*) {}
void CastContext::cast_on_obj(int, int, OBJ_DATA*) {}
void CastContext::cast_on_text(int, int, const char*) {}
int CastContext::provoke(CHAR_DATA*, bool, int) { return PROVOKE_GO_ON; }
int CastContext::start_fight(CHAR_DATA*, int) { return PROVOKE_GO_ON; }
void CastContext::provoke_victim() {}
bool CastContext::check_charmed_caster() { return false; }
bool CastContext::check_item_spells(OBJ_DATA*, int, int) { return true; }
bool CastContext::cast_from_item(bool) { return true; }

bool cast_is_silent = false;
int action_outcome = 0;

std::string spell_words(const char*) { return {}; }
void say_spell_words(CHAR_DATA*, int) {}

bool spell_allowed(CHAR_DATA*, int, bool) { return true; }
bool may_cast_at(CHAR_DATA*, CHAR_DATA*, bool, int) { return true; }
bool offensive_spell_permitted(CHAR_DATA*, CHAR_DATA*, bool, int) { return true; }
bool beneficial_spell_permitted(CHAR_DATA*, CHAR_DATA*, bool, int) { return true; }
bool area_spell_may_hit(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*, int) { return true; }
bool area_spell_may_help(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*, int) { return true; }
bool may_item_cast_at(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*, int) { return true; }
bool is_neutral_help(CHAR_DATA*, CHAR_DATA*, int) { return false; }
