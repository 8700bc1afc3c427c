// Positions: standing, resting, sitting and sleeping, on furniture or not.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// Tells the character and the room that it takes its new position, on the
// furniture when one is given (at_bit: the furniture's "at" bit of that
// position; the "on" bit is the next one).
// Waking or coming round shows in the text.
void position_message(CHAR_DATA* ch, OBJ_DATA* furniture, int at_bit, const char* verb_self, const char* verb_room);
// Ends hiding, sneaking, invisibility and masquerade; whether any ended.
bool strip_concealment(CHAR_DATA* ch);
