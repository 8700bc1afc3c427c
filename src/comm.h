// Connections and output to characters.
#pragma once

struct CHAR_DATA;

// Sends text to the character's connection (nothing for one without).
void write_to_char(CHAR_DATA* ch, const char* text);
