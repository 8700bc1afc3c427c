// Moving characters between rooms and out of the world.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// A null room means the temple.
void char_to_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// Takes the character out of the game; the record is freed at the end of
// the pulse.
void remove_char_from_world(CHAR_DATA* ch);
