// The world's areas: boot and resets.
#pragma once

// Builds the world before the first pulse; ends the process on failure.
void Boot_db();
// Reads the forbidden names.
void load_badnames();
// Ages every area and resets those old enough.
void areas_update();
// The RANDOM script events of areas and of objects.
void areas_random_update();
void objects_random_update();
// Moves the variables of flagged mobiles and rooms into the variable store.
void capture_script_variables();
