// Noble titles: the rank 0..9 a player's standing earns, and its declined
// title word, as the who list and the murder board show them.
#pragma once

struct CHAR_DATA;

constexpr int TITLE_RANK_COUNT = 10;
constexpr int TITLE_RANK_IMMORTAL = 9;

// 0 (no title) .. 9 (an immortal).
int char_title_rank(CHAR_DATA* ch);
// The title word of the rank for the sex (the female title for a female,
// else the male one) in the case ("irdvtp" or the other case letters);
// "" for rank 0 or a rank outside the table. In a shared buffer.
const char* title_rank_text(int rank, int sex, char case_letter);
