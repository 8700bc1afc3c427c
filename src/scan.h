// Looking around: who is seen here and along the exits.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// Lists for the viewer the characters of the room it sees at the distance
// (0: its own room) in the direction (-1 none).
void scan_room(ROOM_INDEX_DATA* room, CHAR_DATA* viewer, int distance, int direction);
