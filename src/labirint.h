// Placing characters in the world when they enter the game.
#pragma once

struct CHAR_DATA;

// Places a player entering the game: with waiting in the waiting room (its
// pet and followers in the room beside it), else in its saved room, or the
// default entry room when it has none or may not log in there. Its pet and
// followers come along.
void load_to_room(CHAR_DATA* ch, bool waiting);
