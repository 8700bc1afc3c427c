// Name lookups.
#include "lookup.h"

#include <cstddef>

AREA_DATA* find_area_by_name(const char*) { return nullptr; }
int attack_type_index(const char*) { return 0; }
CLAN_DATA* clan_by_name(const char*) { return nullptr; }
CLANPLR_DATA* clan_member_by_name(const char*, CLAN_DATA*) { return nullptr; }
CLAN_DATA* clan_of_char(CHAR_DATA*) { return nullptr; }
int class_index(const char*) { return -1; }
const CodePage* codepage_by_name(const char*) { return nullptr; }
int direction_index(const char*) { return -1; }
HELP_DATA* help_by_keywords(const char*) { return nullptr; }
int item_type_by_name(const char*) { return -1; }
int position_by_name(const char*) { return 8; }
int sex_by_name(const char*) { return 1; }
int size_by_name(const char*) { return 2; }
int liq_lookup(const char*) { return -1; }
int material_index(const char*) { return 0; }
int penalty_index(const char*) { return -1; }
RACE_DATA* race_by_name(const char*, bool) { return nullptr; }
int skill_index(CHAR_DATA*, const char*, bool) { return -1; }
int spell_index(CHAR_DATA*, const char*) { return -1; }
int skill_group_index(CHAR_DATA*, const char*) { return -1; }
int64_t weapon_flag_by_name(const char*) { return 0; }
int weapon_class_index(const char*) { return -1; }
int wiznet_index(const char*) { return -1; }
const BEST_AFFECT (*wear_stats_table(int64_t))[BEST_AFFECT_LOCATIONS] { return nullptr; }
CHAR_DATA* find_questmaster(CHAR_DATA*) { return nullptr; }
bool prepare_lookup_word(CHAR_DATA*, const char*, char*) { return false; }
