#include "service_standins.h"

#include "mem.h"
#include "fout.h"
#include "objects.h"

AREA_DATA* mansion_area = nullptr;

AREA_DATA* arena_clone_area = nullptr;
AREA_DATA* labyrinth_area = nullptr;

bool in_global_or_dungeon_game(CHAR_DATA*) { return false; }

AFFECT_LIST rune_affects(OBJ_DATA*) { return AFFECT_LIST(); }

bool is_afk(CHAR_DATA* ch) { return ch && (ch->comm & COMM_AFK); }

bool game_char_unrestricted(CHAR_DATA*) { return true; }
bool game_allows_group_change(CHAR_DATA*) { return true; }
bool game_lifts_group_limits(CHAR_DATA*) { return false; }
bool challenges_hold_char(CHAR_DATA*) { return false; }
bool game_forbids_superclass_skills(CHAR_DATA*) { return false; }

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
AREA_DATA* (*labyrinth_create_clone_answer)(CHAR_DATA*, int) = nullptr;
AREA_DATA* labyrinth_create_clone(CHAR_DATA* owner, int template_vnum)
{
    return labyrinth_create_clone_answer ? labyrinth_create_clone_answer(owner, template_vnum) : nullptr;
}
void (*labyrinth_trial_check_answer)(CHAR_DATA*) = nullptr;
void labyrinth_trial_check(CHAR_DATA* ch)
{
    if (labyrinth_trial_check_answer)
        labyrinth_trial_check_answer(ch);
}
AREA_DATA* dungeon_template_area = nullptr;
// Stand-ins a step through an exit calls.


void games_on_move(CHAR_DATA*) {}

