// Undead servants: the kinds table, the servant list and the capacity rule.
#include "necros.h"

#include <cmath>
#include <cstring>

#include "arguments.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

UNDEAD_DATA* undead_list = nullptr;

UNDEAD_KIND undead_kinds[UNDEAD_RANKS] = {
    {"skeleton", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 2, 2, 2, 1000, {}, -1, nullptr, 5},
    {"zombie", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 1, 2, 2, 900, {}, -1, nullptr, 10},
    {"ghost", "", "", "", "", "", "", "", 0, 0, 0, SEX_NEUTRAL, 2, 2, 2, 750, {}, 0, nullptr, 2},
    {"ghoul", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 1, 1, 2, 600, {}, 1, nullptr, 8},
    {"spirit", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 2, 2, 4, 450, {}, 2, nullptr, 3},
    {"ghast", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 1, 2, 2, 333, {}, 3, nullptr, 7},
    {"wraith", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 2, 2, 2, 250, {}, 4, nullptr, 4},
    {"mummy", "", "", "", "", "", "", "", 0, 0, 0, SEX_FEMALE, 2, 2, 2, 200, {}, 3, nullptr, 6},
    {"vampire", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 1, 1, 2, 166, {}, 5, nullptr, 9},
    {"lich", "", "", "", "", "", "", "", 0, 0, 0, SEX_MALE, 1, 1, 4, 100, {}, 6, nullptr, 1},
};

const UNDEAD_KIND* undead_kind_row(CHAR_DATA* ch)
{
    if (!ch || !ch->undead || ch->undead->rank < 0 || ch->undead->rank >= UNDEAD_RANKS)
        return nullptr;
    return &undead_kinds[ch->undead->rank];
}

const char* undead_servant_name(CHAR_DATA* ch)
{
    return ch && ch->undead ? ch->undead->name.c_str() : "";
}

// ---------------------------------------------------------------------------
// Capacity

int undead_cost(int rank)
{
    return 8 + int(std::floor(rank / 2.6));
}

int undead_takeover_cost(int rank)
{
    return undead_cost(rank + 1);
}

bool undead_capacity_ok(CHAR_DATA* necromancer)
{
    int needed = 0;
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next)
        if (undead->servant && undead->servant->master == necromancer)
            needed += undead_cost(undead->rank);
    return current_stat(necromancer, STAT_WIS) >= needed;
}

bool may_control_undead(CHAR_DATA* necromancer, CHAR_DATA* servant)
{
    if (!servant->undead || servant->level - necromancer->level > 8 - servant->undead->rank)
        return false;
    int needed = undead_takeover_cost(servant->undead->rank);
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next)
        if (undead->servant && undead->servant != servant && undead->servant->master == necromancer)
            needed += undead_takeover_cost(undead->rank);
    return current_stat(necromancer, STAT_WIS) >= needed;
}

// ---------------------------------------------------------------------------
// Finding a servant

CHAR_DATA* find_undead_by_name(const char* text)
{
    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(line, sizeof line, text ? text : "");
    split_first_word(line, word);
    const char* name = word[0] == '-' ? word + 1 : word;
    if (!name[0])
        return nullptr;
    for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next)
        if (undead->servant && undead->servant->valid && !text_differs(name, undead->name.c_str()))
            return undead->servant;
    return nullptr;
}
