// The immortals' script command.
#pragma once

struct CHAR_DATA;

// The script text of the command: the text itself, or the note the
// character is writing when the text is empty (the character is told when
// there is none). At most size - 1 bytes are copied; the length, or -1.
int get_script_text(CHAR_DATA* ch, const char* text, char* buffer, int size);
