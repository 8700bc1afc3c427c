// A character's superclass: the guild he belongs to, and its change.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct SUPERCLASS_TYPE;

// The first superclass row whose mark the character carries (players and
// mobiles alike), or null.
const SUPERCLASS_TYPE* get_char_class(const CHAR_DATA* ch);
// Gives the character the act bits and the superclass bits of the second
// flag word (0x1fc), after taking away the superclass he had.
void set_char_class(CHAR_DATA* ch, int64_t act_bits, int64_t class_bits);
