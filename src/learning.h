// Skills improve by use, are practised with teachers and bought with
// training sessions; the class, price and experience rules behind that.
#pragma once

#include <cstdint>

struct CHAR_DATA;

// What one point of intelligence (0..25) is worth in practice and in
// learning by use.
extern const int learn_by_intelligence[26];

// The value of a four-column array (levels or ratings) for the character's
// classes: a first column below -1 holds for everybody; else the lowest
// non-negative value over its classes (a non-negative value beats -1).
int class_column_value(CHAR_DATA* ch, const int columns[4]);
// The divisor of all learning (higher is slower); 0 when the character
// cannot learn the skill now.
int skill_learn_rating(CHAR_DATA* ch, int sn);
// The price of a skill (number > 0) or group (number < 0): -1 not for the
// character's classes, -2 for nobody, -3 not a skill.
int skill_price_for(CHAR_DATA* ch, int number);
// Per mille, the chance that one use teaches something.
int learn_by_use_chance(CHAR_DATA* ch, int sn, int multiplier);

// One chance to improve a skill by using it; success says whether the use
// worked, a higher multiplier learns slower.
void learn_by_use(CHAR_DATA* ch, int sn, bool success, int multiplier);
// A roll against the character's skill (success when the skill is at least
// the percentage drawn), learnt by use with its outcome; no roll, and no
// success, at a skill of 0 or less.
bool skill_roll(CHAR_DATA* ch, int sn, int multiplier);
// The improvement step itself, with its messages.
void skill_improve(CHAR_DATA* ch, int sn, bool success);

// The experience still needed for the next level; 0 for mobiles and above
// level 100.
int64_t exp_to_next_level(CHAR_DATA* ch);
// Changes the creation points and keeps the experience still needed for the
// next level as it was.
void add_creation_points(CHAR_DATA* ch, int delta);

// A skill (> 0) or a negated group number (< 0) by name; 0, told, when
// there is none.
int skill_or_group_by_name(CHAR_DATA* ch, const char* text);
// Group state marks.
constexpr int GROUP_GAINABLE_KNOWN = 1;
constexpr int GROUP_GAINABLE_UNKNOWN = 2;
constexpr int GROUP_FIXED_KNOWN = 4;
constexpr int GROUP_FIXED_UNKNOWN = 8;
// The marks of a group's members (recursively) against the learned values
// given.
int group_choice_state(int group, const int* learned);
// Whether the skill or group may be taken with those learned values.
bool may_choose(int number, const int* learned);
// Buys the skill or group by name, with a teacher or, at creation, without;
// refusals are told. True when bought.
bool gain_skill_or_group(CHAR_DATA* ch, const char* name, CHAR_DATA* teacher);
// Marks every skill of the row learned and pays for it.
void learn_skill_or_group(CHAR_DATA* ch, int number);
// Takes a skill or group chosen at creation back out of the choice.
bool drop_skill_or_group(CHAR_DATA* ch, const char* name);

// Modes of the gain list.
constexpr int GAIN_LIST_LEARNED = 0;
constexpr int GAIN_LIST_SELECTED = 1;
constexpr int GAIN_LIST_AVAILABLE = 2;
void show_gain_list(CHAR_DATA* ch, int mode, CHAR_DATA* teacher);
// The card of a skill or group.
void showskill(CHAR_DATA* ch, const char* name);
// One line of the creation dialogue; false for a word it does not know.
bool customize_skills(CHAR_DATA* ch, const char* line);
