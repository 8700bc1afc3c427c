// Stand-ins for what later components give a single blow: reach, the
// ninjas' rolls, the lycanthropes' defence, the weapon trap, item
// wear, the protectors' parry and the end of concealment. Each gives the neutral answer until its
// component is built.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// Who reaches higher: above 0 the attacker, below 0 the victim.
int reach_compare(CHAR_DATA* attacker, CHAR_DATA* victim);
// Tests may answer for reach_compare.
extern int (*reach_compare_answer)(CHAR_DATA* attacker, CHAR_DATA* victim);
bool dan_shu_roll(CHAR_DATA* ch, int multiplier);
bool blind_fighting_roll(CHAR_DATA* ch);
// Whether the blow passes through a lycanthrope's body.
bool ephemerality_evades(CHAR_DATA* attacker, CHAR_DATA* victim);
// Wear of the shield that blocked and of the weapon that parried.
void shield_takes_hit(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon);
void parry_weapon_hit(CHAR_DATA* attacker, CHAR_DATA* parrier, OBJ_DATA* weapon);
