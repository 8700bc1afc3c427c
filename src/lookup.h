// Turning a typed or stored name into a table index or a record. Lookups
// are case-insensitive and walk their table in order; each has its own
// answer when nothing matches.
#pragma once

#include <cstdint>

#include "db.h"

struct AREA_DATA;
struct CHAR_DATA;
struct CLAN_DATA;
struct CLANPLR_DATA;
struct CodePage;
struct HELP_DATA;
struct RACE_DATA;
struct SKILL_ENTRY;

AREA_DATA* find_area_by_name(const char* name);
int attack_type_index(const char* text);                    // 0 ("none") when none
CLAN_DATA* clan_by_name(const char* text);
CLANPLR_DATA* clan_member_by_name(const char* name, CLAN_DATA* clan);
// A player's clan; anyone without one (mobiles too) gets the same
// built-in record, made on first use.
CLAN_DATA* clan_of_char(CHAR_DATA* ch);                     // never null
int class_index(const char* text);                          // -1
const CodePage* codepage_by_name(const char* text);
int direction_index(const char* text);                      // -1
HELP_DATA* help_by_keywords(const char* text);
int item_type_by_name(const char* text);                    // -1
int position_by_name(const char* text);                     // 8, standing
int sex_by_name(const char* text);                          // 1, male
int size_by_name(const char* text);                         // 2, medium
int liq_lookup(const char* text);                           // -1
int material_index(const char* text);                       // 0 ("nonset")
int penalty_index(const char* name);                        // -1
RACE_DATA* race_by_name(const char* text, bool pc_only);
int skill_index(CHAR_DATA* ch, const char* text, bool first_match); // -1
// The same over the rows given (init_skill_table works on tables passed in).
int skill_index(const SKILL_ENTRY* rows, int row_count, CHAR_DATA* ch, const char* text, bool first_match);
int spell_index(CHAR_DATA* ch, const char* text);                  // -1
int skill_group_index(CHAR_DATA* ch, const char* text);            // -1
int64_t weapon_flag_by_name(const char* text);              // 0
int weapon_class_index(const char* text);                   // -1
int wiznet_index(const char* text);                         // -1
// The best-affect rows (102 levels) of the first wear slot set among
// finger .. hold, tail, float; null when none.
const BEST_AFFECT (*wear_stats_table(int64_t wear_flags))[BEST_AFFECT_LOCATIONS];
CHAR_DATA* find_questmaster(CHAR_DATA* ch);
// Copies text into out (at least 1024 bytes), corrected for ch's keyboard
// layout and lower-cased; true when it begins with a Cyrillic letter.
bool prepare_lookup_word(CHAR_DATA* ch, const char* text, char* out);
