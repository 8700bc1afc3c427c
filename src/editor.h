// The line editor for long texts: typed lines are appended to a working
// copy, lines starting with '-' are editor commands.
#pragma once

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
class String;

void start_text_editor(CHAR_DATA* ch, String* target);
void editor_input(CHAR_DATA* ch, const char* line);
// Closes the editor of every connection that edits target, before the
// record holding target goes away.
void release_text_editors(const String* target);

int count_lines(const char* text);
const char* skip_lines(const char* text, int n);
// Results lie in a 4608-byte static buffer; null when they would not fit.
const char* insert_line(const char* text, const char* line, int n);
const char* delete_line(const char* text, int n);
