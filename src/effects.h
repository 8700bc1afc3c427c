// Effects that spells, breaths, weapon hits, alchemy, traps and class
// powers put on characters, on what they carry and on what lies in a room:
// the six elemental strikes, the named ailments and blessings, the dispel
// of all spells, and the enchantments and poisoning of objects.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct OBJ_DATA;

// What an elemental strike's target is.
constexpr int STRIKE_CHAR = 0; // a CHAR_DATA: the character, then what it carries
constexpr int STRIKE_OBJ = 1;  // an OBJ_DATA
constexpr int STRIKE_ROOM = 2; // a ROOM_INDEX_DATA: the objects on its floor

// The elemental strikes: the source (may be null) strikes the target of the
// kind at the level with the damage; origin is the cast source of the
// affects they make (AFFECT_FROM_*).
void elemental_acid(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);
void elemental_cold(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);
void elemental_fire(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);
void elemental_poison(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);
void elemental_sand(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);
void elemental_shock(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);

// Ailments and blessings of characters; each answers whether its affect
// was added. Durations are in ticks unless named seconds.
bool berserk_char(CHAR_DATA* ch, int origin, int level);
bool bless_char(CHAR_DATA* ch, int origin, int unused, int level);
bool blind_char(CHAR_DATA* ch, int skill, int origin, int seconds, int level);
// Always true.
bool calm_char(CHAR_DATA* caster, CHAR_DATA* victim, int level, int origin);
bool charm_char(CHAR_DATA* ch, int origin, int duration, int level);
bool chill_char(CHAR_DATA* ch, int origin, int duration, int level);
bool crucify_reward(CHAR_DATA* ch, int origin, int level);
bool curse_char(CHAR_DATA* ch, int origin, int duration, int level);
bool dust_blind_char(CHAR_DATA* source, CHAR_DATA* victim, int level, int origin);
bool headache_char(CHAR_DATA* ch, int origin, int duration, int level);
bool plague_char(CHAR_DATA* ch, int origin, int duration, int level);
bool poison_char(CHAR_DATA* ch, int origin, int duration, int level);
bool slow_char(CHAR_DATA* ch, int origin, int duration, int level);
bool splinter_char(CHAR_DATA* ch, int origin, int duration, int level);
bool weaken_char(CHAR_DATA* ch, int origin, int duration, int level);

// Tries to dispel each of the victim's dispellable spells; whether any went.
// The caster may be null.
bool dispel_char_spells(CHAR_DATA* caster, CHAR_DATA* victim, int level, int origin);

// An enchantment of objects: whether it was added.
using ObjEffectHandler = bool (*)(OBJ_DATA* obj, int origin, int duration, int level);
struct OBJ_EFFECT {
    const char* name;
    ObjEffectHandler handler;
    const int* skill;   // of the affect it adds
    int64_t extra_flag; // the object flag it puts on, which a prototype's flag brings back; 0 for none
};
constexpr int OBJ_EFFECT_COUNT = 9;
// bless, curse, fireproof, invis, mana_spring, razors, vampiric, voice, vorpal.
extern const OBJ_EFFECT obj_effect_table[OBJ_EFFECT_COUNT];
// The row whose name equals the text, case aside; null when none does.
const OBJ_EFFECT* find_obj_effect(const char* name);

bool obj_effect_bless(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_curse(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_fireproof(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_invis(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_mana_spring(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_razors(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_vampiric(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_voice(OBJ_DATA* obj, int origin, int duration, int level);
bool obj_effect_vorpal(OBJ_DATA* obj, int origin, int duration, int level);

// Poisons a weapon, food or a drink container: 1 done, 0 already poisoned
// (or the weapon's poison refused), -1 an object that cannot be poisoned.
int poison_obj(OBJ_DATA* obj, int origin, int duration, int level);
