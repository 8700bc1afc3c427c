// Rebirth: a player of the highest mortal level starts again in a class it
// has not had, keeping what it learned; after four classes the last
// rebirth adds nothing. Also the copy of player files kept for safety.
#pragma once

struct CHAR_DATA;

// Copies a player file byte for byte through a replacement of the target,
// so that a failed copy leaves the target as it was. A failure is logged
// as "Error in copying file <from> to <to>!". Both paths must come from a
// validated player name (player_file_path).
bool copy_player_file(const char* from, const char* to);

// The second, confirmed step of the command: the copy (except for the last
// rebirth), the old character's departure and the new one on the same
// connection, prepared for the class choice or, after the last rebirth,
// saved and sent back to the login. False, with nothing changed, when the
// copy cannot be made.
bool perform_remort(CHAR_DATA* ch);
