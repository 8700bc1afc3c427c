// Casting mobiles: the spell tables their features choose from.
#pragma once

#include <span>

struct CHAR_DATA;

// One row of a caster's table: the lowest level that casts the spell.
struct CASTER_SPELL {
    int level;
    const char* spell; // English name
};

// The tables of the cleric, mage and undead casters, by rising level.
extern const CASTER_SPELL cleric_caster_spells[16];
extern const CASTER_SPELL mage_caster_spells[16];
extern const CASTER_SPELL undead_caster_spells[16];

// A fighting mobile casts one of the table's leading rows its level reaches
// at one of its opponents.
void cast_from_table(CHAR_DATA* mobile, std::span<const CASTER_SPELL> table);

// The skill of a spell name the features use; 0 (logged once) for a name
// the skill table does not know.
int feature_spell(const char* name);
