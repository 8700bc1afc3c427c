// The commands that run a clan's affairs: the clanwork rows besides
// diplomacy, the clan bank, petitions, and the immortals' clan list and
// guild command.
#pragma once

#include <cstddef>
#include <cstdint>

struct CHAR_DATA;

// What the social row's text becomes: "[a]", "[e]", "[g]" and "[c1]".."[c6]"
// turn into the act codes of those letters, other bracket groups vanish,
// and a "$" left in the text cannot start an act code. out holds at least
// as much as text.
char* clan_social_text_convert(char* out, const char* text);

// The clanwork rows; each answers false.
bool clanwork_list(CHAR_DATA* ch, char* argument);
bool clanwork_remove(CHAR_DATA* ch, char* argument);
bool clanwork_desc(CHAR_DATA* ch, char* argument);
bool clanwork_raise(CHAR_DATA* ch, char* argument);
bool clanwork_status(CHAR_DATA* ch, char* argument);
bool clanwork_petition(CHAR_DATA* ch, char* argument);
bool clanwork_social(CHAR_DATA* ch, char* argument);

// Pulses a caller waits after an expulsion, refused or not.
constexpr int CLAN_REMOVE_WAIT = 12;
// What a clan social costs the clan bank, in quest points.
constexpr int64_t CLAN_SOCIAL_PRICE = 50;
// The longest petitioners list, in characters.
constexpr size_t CLAN_PETITION_LIMIT = 4608;
