// Socials: the emotes read from the socials file, found by the interpreter.
#pragma once

struct CHAR_DATA;
struct SOCIAL_DATA;

// Every social, in file order.
extern SOCIAL_DATA* social_first;

// Reads the socials file; a missing file or a file without its head stops
// the process.
void load_socials();

// True when the word was a social (performed or refused with a message).
bool check_social(CHAR_DATA* ch, const char* word, char* argument);
