// The player's configuration options: the config command, its option table,
// the options with more than two states and the short toggles.
#pragma once

struct CHAR_DATA;

// The options that hold more than two states or act on the account have a
// handler each: "show" asks for the line of the options list, anything else
// is the value word typed after the option's name.
namespace config_option {
bool autoexit(CHAR_DATA* ch, const char* argument);
bool shortflags(CHAR_DATA* ch, const char* argument);
bool exitlang(CHAR_DATA* ch, const char* argument);
bool scorelang(CHAR_DATA* ch, const char* argument);
bool flaglang(CHAR_DATA* ch, const char* argument);
bool language(CHAR_DATA* ch, const char* argument);
bool oneip(CHAR_DATA* ch, const char* argument);
bool nearip(CHAR_DATA* ch, const char* argument);
bool mansions(CHAR_DATA* ch, const char* argument);
} // namespace config_option
