// Superclass rules other components ask about: the trainable limits and
// whether a player may learn another superclass's skills.
#pragma once

#include <cstdint>

struct CHAR_DATA;

// The trainable maximum hit points by level (0..110) for a character with
// (column 0) or without (column 1) a superclass.
int trainable_limit(int level, bool has_superclass);
// Whether the player has learned enough guild skills of the superclasses
// given (act bits, skill-row markers) to learn their skills too.
bool may_learn_other_class_skill(CHAR_DATA* ch, int64_t act_bits, uint64_t superclass_bits);
