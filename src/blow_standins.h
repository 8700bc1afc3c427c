// Stand-ins for what later components give a single blow: the wear of
// shields and parrying weapons. Each gives the neutral answer until its
// component is built.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// Wear of the shield that blocked and of the weapon that parried.
void shield_takes_hit(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon);
void parry_weapon_hit(CHAR_DATA* attacker, CHAR_DATA* parrier, OBJ_DATA* weapon);
