/*
 * Answers false to every help request and shows no text.
 */
#include "help.h"

bool show_help_entry(CHAR_DATA*, const char*) { return false; }
