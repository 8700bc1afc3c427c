// Neutral bodies of the casting procedure and the spell family until each
// is written.
#include <string>

#include "magic.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"

// ---------------------------------------------------------------------------
// The casting procedure

bool CastContext::resolve_target(int, int, CHAR_DATA*, const char*, int, bool) { return false; }
void CastContext::cast() {}
bool CastContext::check_charmed_caster() { return false; }
bool CastContext::check_item_spells(OBJ_DATA*, int, int) { return true; }

bool cast_is_silent = false;
int action_outcome = 0;

std::string spell_words(const char*) { return {}; }
void say_spell_words(CHAR_DATA*, int) {}

// ---------------------------------------------------------------------------
// The spell family

bool CastFunctor::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    return spell_remove_affect(skill, actor, victim, obj);
}

bool CastFunctor::precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const
{
    return true;
}

const char* CastFunctor::argument_hint() const { return ""; }

bool NullSpell::precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const
{
    return false;
}

void NullSpell::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

const CastFunctor& spell_object(int skill)
{
    static const NullSpell none;
    if (skill < 0 || skill >= MAX_SKILL || !skill_table[skill].spell)
        return none;
    return *skill_table[skill].spell;
}

bool spell_saving_throw(int, CHAR_DATA*, CHAR_DATA*, int, int, int) { return false; }
bool skill_saving_throw(int, CHAR_DATA*, CHAR_DATA*, int, int) { return false; }
int magic_defence(CHAR_DATA*) { return 0; }
bool dispel_resists(int dispel_level, int affect_level, int kind) { return saves_dispel(dispel_level, affect_level, kind); }
void show_wear_off(int, CHAR_DATA*, CHAR_DATA*) {}
