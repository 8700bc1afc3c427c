// Trust, skill percentages, current statistics and carry limits.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// A switched mobile is judged by its player; igntrust lowers trust to the
// level; a mobile's trust is at most 100.
int trust_level(CHAR_DATA* ch);
// As trust_level without the igntrust rule.
int trust_level_raw(CHAR_DATA* ch);

// Percentage 0..100 in a skill; -1 asks for a level-based chance.
int get_skill(CHAR_DATA* ch, int sn);
int weapon_skill_percent(CHAR_DATA* ch, int sn);
int weapon_skill_number(CHAR_DATA* ch, OBJ_DATA* weapon);
// The skill of a weapon class; 0 for a class without one (exotic).
int weapon_class_skill(int weapon_class);

int current_stat(CHAR_DATA* ch, int stat);
// The statistic a new character of its race starts with; 0 without a
// player race.
int race_base(CHAR_DATA* ch, int stat);
// The ceiling a permanent statistic may be trained to.
int stat_limit(CHAR_DATA* ch, int stat);
int npc_combat_stat(CHAR_DATA* ch, int stat);
int carry_count_limit(CHAR_DATA* ch);
int carry_weight_limit(CHAR_DATA* ch);

struct StrengthRow {
    int hit;
    int dam;
    int carry;
    int wield;
};
// Rows for strength 0..25.
extern const StrengthRow strength_table[26];
