// The mines and the small shared helpers that live with them.
#pragma once

struct ROOM_INDEX_DATA;

// A direction (0..5) chosen uniformly among those whose exit exists
// (present) or is missing (!present); -1 when there is none.
int random_exit_direction(ROOM_INDEX_DATA* room, bool present);
