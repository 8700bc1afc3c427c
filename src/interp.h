// The command interpreter and the aliases applied before it.
#pragma once

struct CHAR_DATA;
struct DESCRIPTOR_DATA;

// True when the line was consumed.
bool interpret(CHAR_DATA* ch, char* line, bool raw);
// Expands the connection's aliases and prefix, then interprets the line.
bool substitute_alias(DESCRIPTOR_DATA* d, char* line);
