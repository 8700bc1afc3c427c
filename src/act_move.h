// Movement between rooms and the doors of exits.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// The direction 0..5 a word names, or -1. Direction words in either
// language always count; with a case letter also "door" (the first door of
// the room) and the keywords of the room's doors, in the nominative and in
// that case.
int lookup_door(CHAR_DATA* ch, const char* word, char case_letter);

// Options of move_char.
constexpr int MOVE_NO_ENTER_EVENTS = 0x1;
constexpr int MOVE_RIDER_INSTEAD = 0x2;
constexpr int MOVE_MOUNT_FIRST = 0x4;
constexpr int MOVE_IGNORE_CHARM = 0x8;
constexpr int MOVE_NO_ESCAPE_TEST = 0x10;
constexpr int MOVE_KEEP_APART = 0x20;
constexpr int MOVE_PAY = 0x40;
constexpr int MOVE_KNOCK_OFF_RIDER = 0x80;
constexpr int MOVE_HOME_TEST = 0x100;
constexpr int MOVE_RESUME_FIGHT = 0x200;
constexpr int MOVE_STEP = 0x146; // a step through an exit

// The exit being walked through during a step, -1 between steps.
extern int current_direction;

// The one way a character changes rooms under the rules of movement. The
// character that arrived (the rider when redirected), or null; refusals go
// to told, else to the order giver, else to the mover.
CHAR_DATA* move_char(CHAR_DATA* ch, ROOM_INDEX_DATA* target, int flags, CHAR_DATA* told);
// One step through an exit with doors, messages, the look and followers.
void Do_move(CHAR_DATA* ch, int door, int trap_filter, CHAR_DATA* told);
void move_direction(CHAR_DATA* ch, int door);
void move_with_rider(CHAR_DATA* ch, int door);
void clear_the_way(CHAR_DATA* ch, int door);
int movement_cost(CHAR_DATA* ch, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to);
// The first boat the character carries; null for none.
OBJ_DATA* carried_boat(CHAR_DATA* ch);
// A plain placement where no rule may interfere.
void transfer_char(CHAR_DATA* ch, ROOM_INDEX_DATA* target, bool force);
bool follows_mover(CHAR_DATA* follower, CHAR_DATA* mover);
// Whether the rider may not ride its mount into an indoor room.
bool too_big_for_indoors(const CHAR_DATA* rider, const CHAR_DATA* mount);
