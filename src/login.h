// Accounts of players.
#pragma once

struct CHAR_DATA;

// Records in the character's account that it left the game.
bool note_exit(CHAR_DATA* ch);
// After a Russian rename: the account's list of characters takes the new
// nominative, and the account is saved.
bool update_multi_rus_name(CHAR_DATA* ch);
