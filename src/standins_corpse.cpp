// Stand-ins the corpse calls: the rating, wars, the arena,
// and runes. Each gives the neutral answer until its
// component exists.
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"

uint64_t rune_writing_word(OBJ_DATA*) { return 0; }
