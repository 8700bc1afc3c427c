// Neutral bodies of what the casting engagement calls before its owners
// exist.
#include "magic.h"
#include "periodic_standins.h"
#include "service_standins.h"

GAME* GameManager::game_of_mob_index(MOB_INDEX_DATA*) { return nullptr; }
