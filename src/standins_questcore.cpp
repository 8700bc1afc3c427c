// Neutral bodies the quest framework calls until their owners are built.
#include "periodic_standins.h"

// No game claims a prototype until the game manager is built.
GAME* GameManager::game_of_mob_index(MOB_INDEX_DATA*) { return nullptr; }
