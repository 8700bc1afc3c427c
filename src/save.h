// Saving players.
#pragma once

// Saves every player in the game.
void save_all_chars();
