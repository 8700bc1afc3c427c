// Stand-ins for the later components a blow calls: nothing reaches higher,
// no roll succeeds, thorns never stop an attack, nobody resists or is
// poisoned, nothing wears and nobody protects.
#include "blow_standins.h"

int (*reach_compare_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
int reach_compare(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    return reach_compare_answer ? reach_compare_answer(attacker, victim) : 0;
}
bool dan_shu_roll(CHAR_DATA*, int) { return false; }
bool blind_fighting_roll(CHAR_DATA*) { return false; }
bool ephemerality_evades(CHAR_DATA*, CHAR_DATA*) { return false; }
void shield_takes_hit(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) {}
void parry_weapon_hit(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) {}
