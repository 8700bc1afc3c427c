// Socials: the emotes read from the socials file, performed by the
// interpreter and by scripts, and the checks that decide whether one
// character may address another.
#pragma once

struct CHAR_DATA;
struct SOCIAL_DATA;

// Every social, in file order.
extern SOCIAL_DATA* social_first;

// Reads the socials file; a missing file or a file without its head stops
// the process.
void load_socials();

// Whether the character may use the social (trust, alignment, gender, clan,
// spouse).
bool social_allowed(CHAR_DATA* ch, SOCIAL_DATA* social);
// The first social whose English name starts with the text; null when none.
SOCIAL_DATA* social_by_name(const char* name);
// True when the word was a social (performed or refused with a message).
bool check_social(CHAR_DATA* ch, const char* word, char* argument);
// A social performed for a script, without the speech checks, the SOCIAL
// event or an answer; false when no social matched.
bool perform_social(const char* name, CHAR_DATA* ch, CHAR_DATA* target_or_null);

// Whether a may speak (speech) or emote to b; to_sleeper asks for a b that
// is asleep. Ends a's own quiet, deaf and AFK modes. The refusals are told
// to a.
bool can_speak_to(CHAR_DATA* a, CHAR_DATA* b, bool speech, bool to_sleeper);
// Whether player b is there to hear a now (not AFK, connected, not keeping
// messages for later); a tell gets the texts that promise a later reading.
// The refusals are told to a.
bool can_reach_player(CHAR_DATA* a, CHAR_DATA* b, bool tell);
