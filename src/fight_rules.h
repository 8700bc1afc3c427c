// Who may attack whom, and what an attack sets going before the blows.
#pragma once

struct CHAR_DATA;

// How the last attack attempt ended: 0 it went through (or none was made),
// 1 prevented (crowd, fade) or failed on its roll, 2 refused, 3 stopped.
extern int attack_outcome;

// 0 go on, 1 refused, 2 evaded, 3 stopped. flags: 1 no crowd test,
// 2 silent refusal.
int engage_victim(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int flags, int damage_flags);
// Whether the crowd around a fighting player victim keeps ch out.
bool crowd_blocks_attack(CHAR_DATA* ch, CHAR_DATA* victim, int sn, const char* to_attacker, const char* to_room);
bool is_kill_steal(CHAR_DATA* ch, CHAR_DATA* victim);
// Whether ch may not help a victim who is in a fight.
bool interference_forbidden(CHAR_DATA* ch, CHAR_DATA* victim, bool tell);
// A tenth of the smaller level, kept within 4..8.
int level_gap(int a, int b);
// Who reads a refusal meant for ch.
CHAR_DATA* refusal_recipient(CHAR_DATA* ch);
// Adrenaline, damnation and enemy memory of one attack.
void register_attack(CHAR_DATA* attacker, CHAR_DATA* victim);
void note_attacker_level(CHAR_DATA* attacker, CHAR_DATA* victim, bool only_if_hurt);
// Whether ch (or its rider) is a player still excited by a fight; the text,
// when given, tells it so.
bool check_adrenaline(CHAR_DATA* ch, const char* text);
bool check_adrenaline_recall(CHAR_DATA* ch, int cast_flags);
bool in_running_game(CHAR_DATA* ch);
