// Leaving the game.
#pragma once

struct CHAR_DATA;

// Flags of raw_quit.
constexpr int QUIT_SILENT = 0x1; // no goodbye, announcements or log line
constexpr int QUIT_SAVE = 0x2;   // a plain save, the player file not examined
constexpr int QUIT_HIDDEN = 0x4; // no messages; the connection stays, without its character

// Told to a player whose quit could not save him: he stays in the game.
constexpr const char* QUIT_NOT_SAVED_TEXT =
    "Ты остаёшься в игре, пока персонажа не удастся сохранить. Попробуй выйти позже.\r\n";

// Takes a player out of the game: it is saved, its account and the games
// are told, and its connection is closed (QUIT_HIDDEN: kept). False when
// the character stays: a mobile, or a player whose save failed.
bool raw_quit(CHAR_DATA* ch, int flags);
