// Socials: scripted emotes found by the interpreter.
#pragma once

struct CHAR_DATA;

// True when the word was a social (performed or refused with a message).
bool check_social(CHAR_DATA* ch, const char* word, char* argument);
