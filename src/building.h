// Player homes and clan halls in the mansion area: the boot check that
// binds every room to its home, who may enter, the home point and its
// prayer.
#pragma once

struct CHAR_DATA;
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
