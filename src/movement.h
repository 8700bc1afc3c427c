// Moving characters between rooms and out of the world.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// A null room means the temple.
void char_to_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// Takes the character out of the game; the record is freed at the end of
// the pulse.
void remove_char_from_world(CHAR_DATA* ch);
// Cuts the links other characters still hold to a character leaving the
// world: replies, hunting, guards, and (logged, since the follower code
// should have ended them) masters and leaders.
void forget_departing_char(CHAR_DATA* ch);
// Every clone area the character owns loses its owner.
void release_clone_ownership(CHAR_DATA* ch);
