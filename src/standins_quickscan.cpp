// What the quick scan of player files hands to the global-quest component,
// until that exists: nothing is kept.
#include "service_standins.h"

void global_quest_stats_add(int, const char*, int, int) {}
