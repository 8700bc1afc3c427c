// Help entries shown to players and to connections still logging in.
#pragma once

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
struct HELP_DATA;

// The first entry whose keywords match (mortals_only skips entries above
// level 101) written to the connection, which may have no character yet.
void help_to_descriptor(DESCRIPTOR_DATA* d, const char* keyword, bool mortals_only);

// The entry the text asks for ("2.word" picks the second match). It tells
// the player itself why there is none: no such entry, or the list of the
// entries that match.
HELP_DATA* find_help(CHAR_DATA* ch, const char* text);

// find_help's entry sent paged, with its access level for immortals.
bool show_help_entry(CHAR_DATA* ch, const char* keyword);

