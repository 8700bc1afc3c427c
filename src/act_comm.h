// Leaving the game.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// Flags of raw_quit.
constexpr int QUIT_SILENT = 0x1; // no goodbye, announcements or log line
constexpr int QUIT_SAVE = 0x2;   // a plain save, the player file not examined
constexpr int QUIT_HIDDEN = 0x4; // no messages; the connection stays, without its character
constexpr int QUIT_DELETED = 0x8; // the character is being deleted: a failed save does not keep him

// Told to a player whose quit could not save him: he stays in the game.
constexpr const char* QUIT_NOT_SAVED_TEXT =
    "Ты остаёшься в игре, пока персонажа не удастся сохранить. Попробуй выйти позже.\r\n";

// Takes a player out of the game: it is saved, its account and the games
// are told, and its connection is closed (QUIT_HIDDEN: kept). False when
// the character stays: a mobile, or a player whose save failed.
bool raw_quit(CHAR_DATA* ch, int flags);

// Whether the object does not stay with the character over a quit or a
// save: too high a level, an area key, "notsave", a test area's object; a
// mobile keeps nothing unless it is a pet or an undead servant, which keeps
// what it wears and as many others as it may carry, plus one (counted in
// *counter, which may be null).
bool obj_lost_on_quit(CHAR_DATA* ch, OBJ_DATA* obj, int* counter);

// The gryphon guard links of script variables between the player and
// another dissolve in pairs.
void dissolve_guardian_links(CHAR_DATA* ch);

// Told to an immortal whose area could not be written whole.
constexpr const char* SAVE_AREA_FAILED_TEXT = "Зону записать не удалось: старый файл остался.\r\n";

// Deleting characters for good (act_comm_delete.cpp).

// Takes the character out of the game for good: a backup for a character
// of standing first (nothing changes when it fails), then his ties, his
// account entry, his homes and his files.
void delete_char(CHAR_DATA* ch);
// A married player is divorced; a spouse offline is loaded for it, saved
// and let go.
void divorce(CHAR_DATA* ch);
// Whether the character waits for the check of the password he typed to
// delete himself; his next lines wait with him.
bool delete_check_pending(const CHAR_DATA* ch);
