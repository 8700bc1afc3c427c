// Stand-ins the corpse calls: the rating, wars, the arena,
// runes and random magic loot. Each gives the neutral answer until its
// component exists.
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"

bool (*war_death_mode_is_answer)(CHAR_DATA*, CHAR_DATA*, int) = nullptr;
bool war_death_mode_is(CHAR_DATA* a, CHAR_DATA* b, int mode)
{
    return war_death_mode_is_answer && war_death_mode_is_answer(a, b, mode);
}
void rating_on_pk(CHAR_DATA*, CHAR_DATA*, int) {}
void arena_pet_died(CHAR_DATA*, CHAR_DATA*) {}
void arena_forget_pet(CHAR_DATA*) {}
uint64_t rune_writing_word(OBJ_DATA*) { return 0; }
void magic_loot_collect(int, int, int) {}
OBJ_DATA* magic_loot_make() { return nullptr; }
