// Stand-ins the corpse calls: the fair-battle graph, murder records, the
// rating, wars, the arena, runes and random magic loot. Each gives the
// neutral answer until its component exists.
#include "fair_battles.h"
#include "grammar.h"
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"

#include <string>

namespace {

// The name a side lists: the character with its language markup.
std::string display_name(CHAR_DATA* ch)
{
    char name[GRAM_TEXT_SIZE];
    return ch ? ch->bilingual_name(name, '1', false) : "";
}

} // namespace

// Without a graph nobody stood by either of them: each side is one.
void FAIR_BATTLES::add_relation(CHAR_DATA*, CHAR_DATA*, int) {}
void FAIR_BATTLES::get_groups(CHAR_DATA* a, CHAR_DATA* b, std::vector<std::string>& out_a,
                              std::vector<std::string>& out_b)
{
    out_a.push_back(display_name(a));
    out_b.push_back(display_name(b));
}
int FAIR_BATTLES::other_participants(CHAR_DATA*, std::vector<std::string>& out, const std::vector<std::string>&,
                                     const std::vector<std::string>&)
{
    return int(out.size());
}

int Murder::add(CHAR_DATA*, CHAR_DATA*, int) { return 0; }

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
