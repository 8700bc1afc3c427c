// Saving players.
#pragma once

struct CHAR_DATA;

// Saves every player in the game.
void save_all_chars();
// Saves the character now; false when nothing was written.
bool save_character(CHAR_DATA* ch);

// Resets the path table and reads config.txt from the working directory.
void read_config();
