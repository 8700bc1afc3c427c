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

