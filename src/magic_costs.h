// What a spell costs its caster: the level it is cast at, its mana, its lag
// and the duration of its harmful affects.
#pragma once

struct CHAR_DATA;

// The mana a spell costs the caster at that level; at least 1 for a player.
int spell_mana_cost(CHAR_DATA* ch, int sn, int level);
// The lag in pulses the spell puts on the caster.
int spell_lag(CHAR_DATA* ch, int sn);
// The duration of a harmful affect of that base at the caster's level on
// the victim: longer above level 13, longer on mobiles below level 100.
int spell_duration(int base, int level, CHAR_DATA* victim);
