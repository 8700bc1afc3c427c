// The knights' fighting skills and the helpers that blows, rounds and casts
// ask of them.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;
class CastContext;

// 1 when the character is hasted or slowed, else 0.
int speed_mark(CHAR_DATA* ch);

// The extra blows of the multiattack stance at the end of a player's round;
// whether the fight with the victim is over.
bool area_attack_extra(CHAR_DATA* ch, CHAR_DATA* victim, int sn);
// Whether the victim's rider or bodyguard parried the blow for it.
bool circular_defence(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon);
// While holding or held, only the direct opponent may be targeted; false
// (told) otherwise.
bool hold_allows_target(CHAR_DATA* ch, CHAR_DATA* target);
// A knight's endurance may halve the daze it is about to get.
int daze_reduction(CHAR_DATA* ch, int pulses);
// Dazes ch for the pulses, after its endurance.
void inflict_daze(CHAR_DATA* ch, int pulses);
// The defence factor of a plain blow by the attacker (a knight's hard hand).
double hard_hand_factor(CHAR_DATA* attacker);
// The spell the character's mirror watches; 0 for none.
int watched_spell(CHAR_DATA* ch);
// Whether the victim's mirror, shield or crossed weapons deflected the
// spell.
bool reflect_magic(CastContext& cast);
// The round action of a character holding its opponent in a grip; true
// when the held one is dead or gone.
bool crush_round(CHAR_DATA* ch);
// A knight's shield strike in place of the off-hand blow; whether it was
// made.
bool shield_hit(CHAR_DATA* ch, CHAR_DATA* victim);
// The familiarity roll of a trick on the victim: the more often it was
// used on the victim lately, the smaller the chance.
bool trick_familiarity(CHAR_DATA* victim, int trick, int skill);
