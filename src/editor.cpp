// Stand-in, replaced by the line editor.
#include "editor.h"

void start_text_editor(CHAR_DATA*, String*) {}
void editor_input(CHAR_DATA*, const char*) {}
void release_text_editors(const String*) {}
int count_lines(const char*) { return 0; }
const char* skip_lines(const char* text, int) { return text; }
const char* insert_line(const char* text, const char*, int) { return text; }
const char* delete_line(const char* text, int) { return text; }
