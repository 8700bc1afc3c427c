// The ninjas' powers: knocking out, cover, shooting and throwing, the
// sharpened edge and the precise strike, and the passive rolls the fight,
// the walk and the look ask of them.
#pragma once

struct CHAR_DATA;
struct EXIT_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// The state of a ranged or precise attack, read by the blow and damage code.
// The aimed point of the vorpal strike being struck (-1: a random point).
extern int vorpal_aim_point;
// Set once a ranged attack was made; the cover of the room it hit clears it.
extern bool ranged_attack_made;

// The passive rolls (no roll at a skill of 0 or less; each learns by use).
bool blind_fighting_roll(CHAR_DATA* ch);
bool dan_shu_roll(CHAR_DATA* ch, int multiplier);
// Whether the victim fades away from the attack (weapon number: the attack
// type + 1000). Flag 0x400: no texts; 0x800: no miss recorded.
bool fade_dodge(CHAR_DATA* attacker, CHAR_DATA* victim, int weapon_number, int flags);
constexpr int FADE_SILENT = 0x400;
constexpr int FADE_NO_MISS = 0x800;
// A ninja about to go through the exit may see the room beyond first.
bool eagle_eye_peek(CHAR_DATA* ch, EXIT_DATA* exit);
// Who reaches higher: above 0 the attacker, below 0 the victim.
int reach_compare(CHAR_DATA* attacker, CHAR_DATA* victim);
// The protection of the armour the victim wears on its head; -1 without.
int helmet_protection(CHAR_DATA* victim);
// Whether the victim's helmet softens a blow on the head.
bool helmet_softens(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon);

// The precise strike with the weapon at the wear location; whether it was
// struck.
bool vorpal_strike(CHAR_DATA* attacker, CHAR_DATA* victim, int attack_skill, int vorpal_skill, int wear_loc,
                   int blow_flags);
// The wound a vorpal blow that dealt damage leaves, at the aimed point.
void vorpal_wound(CHAR_DATA* attacker, CHAR_DATA* victim, int attack_skill);

// After a ranged attack from another room: the victim may learn where it
// came from.
void note_attack_direction(CHAR_DATA* victim, int skill);
// The awake mobiles of a room attacked from afar take cover.
void cover_after_ranged_attack(ROOM_INDEX_DATA* room);
// A master's quick action of the pulses: paid from the idle counter first.
void quick_wait(CHAR_DATA* ch, int pulses);
// A mobile shot or thrown at runs about, or stumbles onto the attacker.
void stumbling_victim(CHAR_DATA* attacker, CHAR_DATA* victim);
