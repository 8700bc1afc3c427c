// Rooms the gray walls raise at run time, and their end.
#pragma once

struct ROOM_INDEX_DATA;

// A room the gray walls raised: it names the room they rose in. Such a
// room lives in memory only; no area file keeps it.
bool is_gray_walls_room(const ROOM_INDEX_DATA* room);
// Where a gray walls room gives back what it holds: the room the walls rose
// in, else the void room.
ROOM_INDEX_DATA* gray_walls_origin(const ROOM_INDEX_DATA* room);
// Frees a room made at run time. Its fights, people, objects and sustained
// links go to the destination first, and every exit into it goes.
void destroy_run_time_room(ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* destination);
