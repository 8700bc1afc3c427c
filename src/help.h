// Help entries shown to players and to connections still logging in.
#pragma once

struct DESCRIPTOR_DATA;

// The first entry whose keywords match (mortals_only skips entries above
// level 101) written to the connection, which may have no character yet.
void help_to_descriptor(DESCRIPTOR_DATA* d, const char* keyword, bool mortals_only);

struct CHAR_DATA;
// Shows the first help entry matching the keyword to the character; false
// when none matches.
bool show_help_entry(CHAR_DATA* ch, const char* keyword);
