// The phases of an undead servant's own turn, shared by the files that make
// up the servants' behaviour.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;
struct EXIT_DATA;

// Falls by one every pulse and starts again at 4 to 8 once it reaches 0;
// a sneaking target is noticed only at 0.
extern int undead_countdown;

// Wounded servants with the wimpy mode switch their escape mode.
void undead_wimpy_check(CHAR_DATA* servant);
// Flight, recovery or hiding of a servant in escape mode; whether it acted.
bool undead_retreat(CHAR_DATA* servant);
// Casts the first protective spell it lacks; whether the turn is used up.
bool undead_keep_spells(CHAR_DATA* servant);
// Carries out the queued combat, steal and heal orders, in queue order.
void undead_walk_queue(CHAR_DATA* servant);
// A way out of the room drawn at random; -1 when there is none.
int random_exit(ROOM_INDEX_DATA* room);
// Follows the trails of its hunt orders.
void undead_hunt(CHAR_DATA* servant);
// Whether a hunting servant may go through the exit: only within its
// master's area, and into a home there only when the master may enter it.
// An exit that leads nowhere is allowed (the step then fails by itself).
bool trail_exit_allowed(CHAR_DATA* servant, EXIT_DATA* exit);
