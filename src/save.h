// Saving players.
#pragma once

#include <cstddef>

struct CHAR_DATA;

// Saves every player in the game.
void save_all_chars();
// Saves the character now; false when nothing was written.
bool save_character(CHAR_DATA* ch);

// The file of the named player (or account) in the directory: the name is
// checked against the player-name rules and put in name case, the
// extension appended. False, with out empty, for a name that cannot be a
// file name.
bool player_file_path(char* out, size_t size, const char* directory, const char* name, const char* extension = "");

// Resets the path table and reads config.txt from the working directory.
void read_config();
