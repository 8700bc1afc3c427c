// Neutral bodies of the ailments, blessings and object enchantments until
// they are written: nothing is added.
#include "effects.h"
#include "mem.h"

// Answers for ailments, blessings and object enchantments without applying them, apart from two
// functions. charm_char sets a real flag on the character, and weaken_char passes its arguments to
// the function this pointer holds. While the pointer is null, weakening is refused; a function
// assigned here decides the answer of later calls.
bool (*weaken_char_answer)(CHAR_DATA*, int, int, int) = nullptr;

bool berserk_char(CHAR_DATA*, int, int) { return false; }
bool bless_char(CHAR_DATA*, int, int, int) { return false; }
bool blind_char(CHAR_DATA*, int, int, int, int) { return false; }
// Answers true, unlike its neighbours, though neither character is changed.
bool calm_char(CHAR_DATA*, CHAR_DATA*, int, int) { return true; }
// Sets the flag alone: the three integers are ignored, so no duration or level is recorded.
// Charming twice still returns true; a null character gives false.
bool charm_char(CHAR_DATA* ch, int, int, int)
{
    if (ch)
        ch->affected_by |= AFF_CHARM;
    return ch != nullptr;
}
bool chill_char(CHAR_DATA*, int, int, int) { return false; }
bool crucify_reward(CHAR_DATA*, int, int) { return false; }
bool curse_char(CHAR_DATA*, int, int, int) { return false; }
bool dust_blind_char(CHAR_DATA*, CHAR_DATA*, int, int) { return false; }
bool headache_char(CHAR_DATA*, int, int, int) { return false; }
bool plague_char(CHAR_DATA*, int, int, int) { return false; }
bool poison_char(CHAR_DATA*, int, int, int) { return false; }
bool slow_char(CHAR_DATA*, int, int, int) { return false; }
bool splinter_char(CHAR_DATA*, int, int, int) { return false; }
bool weaken_char(CHAR_DATA* ch, int origin, int duration, int level)
{
    // The null test has to stand first: && then skips the call through an unset pointer and yields
    // false.
    return weaken_char_answer && weaken_char_answer(ch, origin, duration, level);
}

bool dispel_char_spells(CHAR_DATA*, CHAR_DATA*, int, int) { return false; }

bool obj_effect_bless(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_curse(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_fireproof(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_invis(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_mana_spring(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_razors(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_vampiric(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_voice(OBJ_DATA*, int, int, int) { return false; }
bool obj_effect_vorpal(OBJ_DATA*, int, int, int) { return false; }

const OBJ_EFFECT obj_effect_table[OBJ_EFFECT_COUNT] = {};
// Null for every name, so a caller has to test the result before using it.
const OBJ_EFFECT* find_obj_effect(const char*) { return nullptr; }

int poison_obj(OBJ_DATA*, int, int, int) { return -1; }
