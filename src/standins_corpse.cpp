// Stand-ins the corpse calls: the rating, wars, the arena,
// runes and random magic loot. Each gives the neutral answer until its
// component exists.
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"

uint64_t rune_writing_word(OBJ_DATA*) { return 0; }
void magic_loot_collect(int, int, int) {}
OBJ_DATA* magic_loot_make() { return nullptr; }
