// A full-save area for runs of the real program: its strongroom (7000)
// gets a chest (uid 7) from its reset; a coin (7001) to keep in it and a
// sword (7002) of which only one may exist.
#pragma once

#include <filesystem>

// Writes the area into the working folder and adds it to the area list.
void add_vault_area(const std::filesystem::path& area_folder);
