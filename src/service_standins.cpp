#include "service_standins.h"

#include "mem.h"
#include "fout.h"
#include "objects.h"

AREA_DATA* mansion_area = nullptr;
AREA_DATA* arena_clone_area = nullptr;

AFFECT_LIST rune_affects(OBJ_DATA*) { return AFFECT_LIST(); }

bool is_afk(CHAR_DATA* ch) { return ch && (ch->comm & COMM_AFK); }

bool (*challenges_hold_char_answer)(CHAR_DATA*) = nullptr;
bool challenges_hold_char(CHAR_DATA* ch)
{
    return challenges_hold_char_answer && challenges_hold_char_answer(ch);
}

// ---------------------------------------------------------------------------
// Stand-ins for argument parsing and target words.


// ---------------------------------------------------------------------------
// Stand-ins the look commands and the room display call.

void show_container_contents(CHAR_DATA*, OBJ_DATA*) {}

void (*enter_portal_answer)(CHAR_DATA*, OBJ_DATA*, bool) = nullptr;
void enter_portal(CHAR_DATA* ch, OBJ_DATA* portal, bool primary)
{
    if (enter_portal_answer)
        enter_portal_answer(ch, portal, primary);
}

bool (*war_enemies_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
bool war_enemies(CHAR_DATA* a, CHAR_DATA* b)
{
    return war_enemies_answer && war_enemies_answer(a, b);
}

// ---------------------------------------------------------------------------
// Stand-ins the movement rules call.

bool (*war_forbids_answer)(CHAR_DATA*, int64_t, int64_t) = nullptr;
bool war_forbids(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high)
{
    return war_forbids_answer && war_forbids_answer(ch, rules_low, rules_high);
}
bool (*same_war_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
bool same_war(CHAR_DATA* a, CHAR_DATA* b)
{
    return same_war_answer && same_war_answer(a, b);
}
bool (*war_has_rule_answer)(CHAR_DATA*, int64_t, int64_t) = nullptr;
bool war_has_rule(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high)
{
    return war_has_rule_answer && war_has_rule_answer(ch, rules_low, rules_high);
}
AREA_DATA* (*tournament_battlefield_answer)(CHAR_DATA*) = nullptr;
AREA_DATA* tournament_battlefield(CHAR_DATA* ch)
{
    return tournament_battlefield_answer ? tournament_battlefield_answer(ch) : nullptr;
}
void (*labyrinth_trial_check_answer)(CHAR_DATA*) = nullptr;
void labyrinth_trial_check(CHAR_DATA* ch)
{
    if (labyrinth_trial_check_answer)
        labyrinth_trial_check_answer(ch);
}
AREA_DATA* dungeon_template_area = nullptr;
// Stand-ins a step through an exit calls.



OBJ_DATA* (*create_random_manual_answer)(CHAR_DATA*) = nullptr;
OBJ_DATA* create_random_manual(CHAR_DATA* ch)
{
    return create_random_manual_answer ? create_random_manual_answer(ch) : nullptr;
}
