// Stand-ins for the fight rules and blows until they are built: nobody is
// refused or engaged, blows strike nothing.
#include "fight.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "mem.h"
#include "service_standins.h"

int attack_outcome;
int engage_victim(CHAR_DATA*, CHAR_DATA*, int, int, int) { return 0; }
bool crowd_blocks_attack(CHAR_DATA*, CHAR_DATA*, int, const char*, const char*) { return false; }
bool is_kill_steal(CHAR_DATA*, CHAR_DATA*) { return false; }
bool interference_forbidden(CHAR_DATA*, CHAR_DATA*, bool) { return false; }
int level_gap(int, int) { return 4; }
CHAR_DATA* refusal_recipient(CHAR_DATA* ch) { return ch; }
void register_attack(CHAR_DATA*, CHAR_DATA*) {}
void note_attacker_level(CHAR_DATA*, CHAR_DATA*, bool) {}
bool check_adrenaline(CHAR_DATA*, const char*) { return false; }
bool check_adrenaline_recall(CHAR_DATA*, int) { return false; }
bool in_running_game(CHAR_DATA*) { return false; }

bool is_may_backstab(CHAR_DATA*, CHAR_DATA*) { return false; }

// Servants and ninjas: nobody is told, nobody fades.
void undead_report_attacked(CHAR_DATA*, CHAR_DATA*, int) {}
bool fade_dodge(CHAR_DATA*, CHAR_DATA*, int, int) { return false; }
