// The roads into a guild: the trial of the Labyrinth of Truth, which takes
// a player's superclass at an altar and gives the one whose end room he
// reaches, and the dreams in which a player who learned enough of another
// guild's skills wakes up as its member.
#pragma once

#include <cstdint>

struct CHAR_DATA;

// The two altars of the trial: opening the first refunds every guild skill
// of the player's superclass, the second only those of his guild alone.
constexpr int TRIAL_ALTAR_ALL = 500510;
constexpr int TRIAL_ALTAR_ONE = 500511;

void labyrinth_trial_start(CHAR_DATA* ch, bool all);
// A player arriving in the labyrinth's own rooms: the end room of a
// superclass he has not got gives it.
void labyrinth_trial_check(CHAR_DATA* ch);

// The dream table's "no superclass" entry: the dream takes the guild away.
constexpr int64_t DREAM_NO_SUPERCLASS = 0x200;
constexpr int DREAM_COUNT = 8;
struct DREAM_TYPE {
    int64_t act_bits;
    int64_t superclass_bits;   // of the second flag word; DREAM_NO_SUPERCLASS
    const char* story;         // pieces separated by ';', an empty one a pause
    const char* final_text;
};
extern const DREAM_TYPE dream_table[DREAM_COUNT];

// Falling asleep in a dream room of the superclass bits: the dream starts
// when the player has learned enough of its skills (period 7 - cost / 50).
void start_class_dream(CHAR_DATA* ch, int64_t act_bits, int64_t superclass_bits);
// A new dream for a sleeping player in a room, without adrenaline and out of
// the running games; it replaces his old one. False when he cannot dream.
bool dream_start(CHAR_DATA* ch, const char* story, const char* final_text, int period, int record,
                 bool (*done)(CHAR_DATA* ch, int record));
// One dream step: the next piece of the story every period steps, and at
// its end the callback and the awakening. Waking, leaving the room,
// adrenaline or a game end the dream; a player away from the game keeps it.
void dream_advance(CHAR_DATA* ch);
