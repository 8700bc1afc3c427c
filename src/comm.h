// Connections and output to characters.
#pragma once

struct CHAR_DATA;

// Sends text to the character's connection (nothing for one without).
void write_to_char(const char* text, CHAR_DATA* ch);
// Sends text through the character's pager, one screen at a time.
void write_paged_to_char(const char* text, CHAR_DATA* ch);

// Until connections exist, whatever the two calls above would send is
// passed here (tests watch it through tests/support/output_capture).
extern void (*char_output_observer)(const char* text, CHAR_DATA* ch);
