// Eating and drinking, and the magic objects that release the spells stored
// in them: potions, pills, scrolls, manuals, wands and magic weapons.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// Forms without a body that could eat or drink (undead, constructs, mist,
// the intangible).
bool has_no_body_to_feed(const CHAR_DATA* ch);
// How much a character of the size eats and drinks against a medium one,
// in tenths: sizes 0..5 give 2, 5, 10, 20, 40 and 100.
int size_factor_tenths(int size);
// The units of one swallow of the liquid for the character: at least 1.
int swallow_units(CHAR_DATA* ch, int liquid);
// A liquid number the table knows; anything else is logged and is water.
int checked_liquid(int liquid);

// The success roll of a magic object: a percentile roll below
// 20 + 4 x skill / 5.
bool magic_item_roll(int skill_percent);

// The text about the object to its user alone, awake or not.
void tell_act(CHAR_DATA* ch, OBJ_DATA* obj, const char* format);
// The spells of a swallowed pill or potion (skills in values 1..4, level in
// value 0) cast on the user in turn, up to an empty slot, a failed cast, or
// the object or the user gone. False where the user's alchemy spoils it and
// nothing is cast.
bool release_swallowed_spells(CHAR_DATA* ch, OBJ_DATA* obj, int source);

// The reader studies a manual of ancient knowledge (item type 39).
void read_manual(CHAR_DATA* ch, OBJ_DATA* manual);
