// Doors of exits, portals and containers: opening, closing, locking,
// unlocking and picking them.
#pragma once

struct CHAR_DATA;
struct EXIT_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// Wanted states of door_state_check: the closed and locked bits, set when
// wanted, clear when not.
constexpr int DOOR_WANT_CLOSED = 0x2;
constexpr int DOOR_WANT_LOCKED = 0x4;

// Whether the exit is a door in the wanted state; tells the character why
// not.
bool door_state_check(CHAR_DATA* ch, EXIT_DATA* exit, int wanted);
// The first carried object of the key vnum that fits the lock: anything but
// a key always; a key with both values 0 every lock of its vnum; otherwise
// for a door the two lock ids of the rooms on its sides (the character's and
// lock_id), for a container value 0 its lock id. Null when none fits.
OBJ_DATA* find_key(CHAR_DATA* ch, int key_vnum, int lock_id, bool door);
// A player in a home it may enter locks its doors without a key.
bool home_key_free(CHAR_DATA* ch, ROOM_INDEX_DATA* target);
// Whether a strong mobile stands by the lock (and tells so).
bool lock_guarded(CHAR_DATA* ch);
// The character's chance of picking a lock and the random difficulty that a
// lock of difficulty 100 stands for.
int pick_chance(CHAR_DATA* ch);
int random_lock_difficulty();
