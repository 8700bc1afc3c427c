// Who may attack whom, and what an attack sets going before the blows.
#pragma once

struct CHAR_DATA;

// How the last attack attempt ended: 0 it went through (or none was made),
// 1 prevented (crowd, fade) or failed on its roll, 2 refused, 3 stopped.
extern int attack_outcome;

// Whether ch may not attack the victim; a refusal is told to the refusal
// recipient. flags: 1 silent, 2 the attacker's room is tested for safety
// instead of the victim's.
bool attack_forbidden(CHAR_DATA* ch, CHAR_DATA* victim, int flags);
// 0 go on, 1 refused, 2 evaded, 3 stopped. flags: 1 no crowd test,
// 2 silent refusal.
int engage_victim(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int flags, int damage_flags);
// Whether the crowd around a fighting player victim keeps ch out; the room
// is told nothing when to_room is null.
bool crowd_blocks_attack(CHAR_DATA* ch, CHAR_DATA* victim, int sn, const char* to_attacker, const char* to_room);
bool is_kill_steal(CHAR_DATA* ch, CHAR_DATA* victim);
// Whether ch may not help a victim who is in a fight.
bool interference_forbidden(CHAR_DATA* ch, CHAR_DATA* victim, bool tell);
// A tenth of the smaller level, kept within 4..8.
int level_gap(int a, int b);
// Whether level a is at most the gap above level b (both ways: and b above a).
bool levels_in_range(int a, int b, bool both_ways);
// The same for two characters; a war that lifts the range lets anyone in.
bool in_level_range(CHAR_DATA* a, CHAR_DATA* b, bool both_ways);
// The player master of a mobile that has one, else the character itself.
CHAR_DATA* controlling_player(CHAR_DATA* ch);
// Who reads a refusal meant for ch.
CHAR_DATA* refusal_recipient(CHAR_DATA* ch);
// Adrenaline, damnation and enemy memory of one attack.
void register_attack(CHAR_DATA* attacker, CHAR_DATA* victim);
void note_attacker_level(CHAR_DATA* attacker, CHAR_DATA* victim, bool only_if_hurt);
// Whether ch (or its rider) is a player still excited by a fight; the text
// (an act format), when given, tells it so.
bool check_adrenaline(CHAR_DATA* ch, const char* text);
// The same before a prayer: a speaking cast source says why.
bool check_adrenaline_recall(CHAR_DATA* ch, int cast_flags);
bool in_running_game(CHAR_DATA* ch);
