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


// ---------------------------------------------------------------------------
// Stand-ins the movement rules call.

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

