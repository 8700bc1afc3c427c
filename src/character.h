// Properties of characters that every command relies on.
#pragma once

struct CHAR_DATA;

// Whether the character gets Russian texts.
bool is_russian(CHAR_DATA* ch);
// The level the character counts as for rights.
int trust_level(CHAR_DATA* ch);
