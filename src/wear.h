// What a character may wear, and what it gives up when that changes.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// The object worn at the location, or null.
OBJ_DATA* worn_object(CHAR_DATA* ch, int wear_loc);
void check_worn_limits(CHAR_DATA* ch, int strength_threshold, int old_size);
// Tells the character and the room, then drops the object (or only takes it
// off where it may not leave the hands).
void drop_with_message(const char* format, CHAR_DATA* ch, OBJ_DATA* obj);
void take_off_too_small(CHAR_DATA* ch, OBJ_DATA* obj);
