// Stand-ins for the fights, commands, games and scripts that the pulse
// updates call. Each gives the neutral answer until its component exists.
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"

bool is_in_game(CHAR_DATA*) { return false; }


bool dream_in_progress(CHAR_DATA*) { return false; }
void dream_advance(CHAR_DATA*) {}

int GameManager::may_attack(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) { return -1; }
GAME* GameManager::game_of_char(CHAR_DATA*) { return nullptr; }
bool GameManager::keeps_in_area(CHAR_DATA*) { return false; }
