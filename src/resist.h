// Immunities, resistances and vulnerabilities to damage kinds and weapon
// materials, and magic resistance against spells.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct OBJ_DATA;

enum DamageKind {
    DAM_NONE = 0,
    DAM_BASH = 1,
    DAM_PIERCE = 2,
    DAM_SLASH = 3,
    DAM_FIRE = 4,
    DAM_COLD = 5,
    DAM_LIGHTNING = 6,
    DAM_ACID = 7,
    DAM_POISON = 8,
    DAM_NEGATIVE = 9,
    DAM_HOLY = 10,
    DAM_ENERGY = 11,
    DAM_MENTAL = 12,
    DAM_DISEASE = 13,
    DAM_WATER = 14,
    DAM_LIGHT = 15,
    DAM_OTHER = 16,
    DAM_HARM = 17,
    DAM_CHARM = 18,
    DAM_SOUND = 19,
    DAM_AIR = 20,
    DAM_EARTH = 21,
    // DAM_MAGIC = 22 (mem.h)
};

// The damage kinds 0 (none) .. 22 (magic) by number, with the immunity,
// resistance and vulnerability bit of each (0 for kinds without one).
struct DamageKindRow {
    const char* name;     // English
    const char* rus_name;
    int64_t bit;
};
extern const DamageKindRow damage_kind_table[23]; // DAM_KINDS rows

// Answers of check_immune and material_immunity.
enum Immunity { IS_NORMAL = 0, IS_IMMUNE = 1, IS_RESISTANT = 2, IS_VULNERABLE = 3 };

int check_immune(CHAR_DATA* ch, int kind);
int material_immunity(CHAR_DATA* victim, OBJ_DATA* weapon);
// Whether the victim shrugs the spell off, with the messages.
bool check_mresist(CHAR_DATA* caster, CHAR_DATA* victim, int skill);
// Kinds 1..22 whose value fits the mode (1 exactly 100; 2 at least the
// threshold, 3 at most minus it, any other mode anything, these three never
// counting 100), joined by ", "; null when none.
// The text lives in a shared buffer.
const char* resist_list_text(bool russian, const int* values, int mode, int threshold);
