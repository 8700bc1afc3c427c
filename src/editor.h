// The line editor for long texts: typed lines are appended to a working
// copy, lines starting with '-' are editor commands.
#pragma once

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
class String;

// Sends the banner, copies target into the connection's working copy and
// remembers target; from then on the character's lines go to editor_input.
void start_text_editor(CHAR_DATA* ch, String* target);
void editor_input(CHAR_DATA* ch, const char* line);
// Closes (as -q does, without a reply) the editor of every connection on
// the connection list that edits target, before the record holding target
// goes away.
void release_text_editors(const String* target);

// The number of '\n' characters.
int count_lines(const char* text);
// Just after the n-th '\n', or the end of the text.
const char* skip_lines(const char* text, int n);
// Lines are numbered from 1; a line ends at '\n', and a '\r' right after it
// belongs to that line end. Results lie in a 4608-byte static buffer; null
// when they would not fit (nothing is cut).
// line + "\r\n" in front of line n (below 1: the first; past the last line:
// at the end).
const char* insert_line(const char* text, const char* line, int n);
// The text without line n; unchanged when there is no line n.
const char* delete_line(const char* text, int n);
