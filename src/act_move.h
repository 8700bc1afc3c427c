// Movement between rooms and the doors of exits.
#pragma once

struct CHAR_DATA;

// The direction 0..5 a word names, or -1. Direction words in either
// language always count; with a case letter also "door" (the first door of
// the room) and the keywords of the room's doors, in the nominative and in
// that case.
int lookup_door(CHAR_DATA* ch, const char* word, char case_letter);
