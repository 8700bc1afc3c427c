// A character's superclass: the guild he belongs to and its change, the
// trainable limits, and whether a player may learn another guild's skills.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct SUPERCLASS_TYPE;

// The first superclass row whose mark the character carries (players and
// mobiles alike), or null.
const SUPERCLASS_TYPE* get_char_class(const CHAR_DATA* ch);
// Gives the character the act bits and the superclass bits of the second
// flag word (0x1fc), after taking away the superclass he had with its
// affects, servants, forests, form, mount, the trained maxima above the new
// limits (paid back) and the equipment he may no longer use.
void set_char_class(CHAR_DATA* ch, int64_t act_bits, int64_t class_bits);
// The summed prices of the guild skills of the superclass bits (0x1fc) that
// the player has learned.
int learned_guild_cost(CHAR_DATA* ch, uint64_t superclass_bits);

// The trainable maximum hit points by level (0..110) for a character with
// (column 0) or without (column 1) a superclass.
int trainable_limit(int level, bool has_superclass);
// Whether the player has learned enough guild skills of the superclasses
// given (act bits, skill-row markers) to learn their skills too.
bool may_learn_other_class_skill(CHAR_DATA* ch, int64_t act_bits, uint64_t superclass_bits);
