// Accounts of players.
#pragma once

struct CHAR_DATA;

// Records in the character's account that it left the game.
bool note_exit(CHAR_DATA* ch);
