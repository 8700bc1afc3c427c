// The player commands of plain fighting and the automatic fighting that is
// not a blow: flight at wimpy, assists and a mobile's change of target.
#pragma once

struct CHAR_DATA;
struct EXIT_DATA;
struct OBJ_DATA;

// The backstab preconditions, with their refusal texts (sets the outcome).
bool is_may_backstab(CHAR_DATA* ch, CHAR_DATA* victim);
// Knocks the object at the wear location out of the victim's hands; true
// when it left them.
bool disarm_weapon(CHAR_DATA* ch, CHAR_DATA* victim, int wear_loc);
// Whether the object stays in the hand whatever strikes it.
bool resists_disarm(const OBJ_DATA* obj);
// The bash texts and effects of a stage (1 shield, 2 success, 3 failure),
// run inside the damage.
void bash_stage_effects(CHAR_DATA* ch, CHAR_DATA* victim, int stage);

// The automatic flight of a hurt or frightened fighter after a blow; true
// when ch left the room.
bool check_wimpy(CHAR_DATA* ch);
// Whether a fleeing character may take the exit.
bool flee_exit_usable(CHAR_DATA* ch, EXIT_DATA* exit);

// The service "Ассисты": followers, mounts, autoassisting players and
// mobiles with assist flags join the fights in their rooms.
void assist_update();
// How strongly the mobile sides with the other character (0..8).
int assist_reason(CHAR_DATA* mobile, CHAR_DATA* other);
// Whether the mobile sees a better opponent than the victim, and its change
// of opponent.
bool can_switch_target(CHAR_DATA* mobile, CHAR_DATA* victim);
void mob_switch_target(CHAR_DATA* mobile);
