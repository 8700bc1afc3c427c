// The class tests the game asks of players and mobiles. A player counts
// every class it has had (the main one and the earlier ones); a mobile
// has its class through its act bits and its features.
#pragma once

struct CHAR_DATA;

// Whether the character has the class (CharClass, skills.h): a player by
// its main or an earlier class; a mobile by its act bit, a mage also by
// the feature spec_cast_mage, a cleric by spec_cast_cleric or
// spec_cast_adept.
bool has_class(CHAR_DATA* ch, int char_class);
bool is_thief(CHAR_DATA* ch);
bool is_warrior(CHAR_DATA* ch);
// A player with two or more classes; false for mobiles.
bool is_multiclass(CHAR_DATA* ch);
// The hit point and mana gain percent of a player's class, the highest of
// several; 100 without a class.
int class_hp_percent(CHAR_DATA* ch);
int class_mana_percent(CHAR_DATA* ch);
