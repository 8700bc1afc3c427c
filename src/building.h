// Player homes and clan halls in the mansion area: the boot check that
// binds every room to its home, who may enter, the home point and its
// prayer.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

// What moving a home point costs, in quest points; the first is free.
constexpr int HOME_POINT_PRICE = 100;

// At boot, after the areas are read and linked and before the clans: every
// room of the mansion area bound to a home, conflicts and homeless rooms
// logged.
void check_mansions();
// The rooms of another home reached from the room join its home.
void home_spread_check(ROOM_INDEX_DATA* room);
// The entrance room of the room's home, or null.
ROOM_INDEX_DATA* home_entrance(ROOM_INDEX_DATA* room);
// 1 may enter, -1 may not, 0 the homes have no say (outside the mansion
// area, or not a clan hall). A pet counts as its master.
int mansion_access(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// A character of the player's account is named in the room's owner field.
bool is_room_owner(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// The room, outside the mansions, is before the door of a home that lets
// the character in.
bool home_recall_allowed(CHAR_DATA* ch, ROOM_INDEX_DATA* room);

// A room marked so is a single-room plot that -freelots frees.
constexpr int64_t ROOM_FREE_LOT = 0x2000000;
// Who owned the freed plots and their compensation, in quest points,
// written to this file of the working directory.
inline constexpr const char* MANSION_REPORT_FILE = "mansion.report";
// The quest points a freed plot is worth, by the area file outside its door.
int lot_compensation(const char* area_file);
// With -freelots: the plots are destroyed, the report written and the
// owners paid (each name checked before its file is looked for).
void free_mansion_lots();

// Building rooms. The exit toward the room in the direction, replacing
// the old ones; unless one-way, the way back too.
void link_rooms(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to, bool one_way);
// The exit goes, and unless it was one-way the exit of its target leading
// back.
void unlink_exit(ROOM_INDEX_DATA* room, int direction);
// Every exit into the slot of its own direction.
void sort_exits(ROOM_INDEX_DATA* room);
// Awake players of the area elsewhere hear the nearby text; immortals in
// the room go to the temple, players there read the inside text and die
// keeping what they carry; then the room goes.
void destroy_room(ROOM_INDEX_DATA* room, const char* inside, const char* nearby);
// The room's resets of the command for the prototype go (a container's
// "P" resets after them too); the room is marked changed when any went.
void room_remove_object_resets(ROOM_INDEX_DATA* room, OBJ_INDEX_DATA* proto, char command);
// A room of a home marks its home to be written, another its area.
void mark_changed(ROOM_INDEX_DATA* room);
