// Polls: one at a time, written by the immortals, voted in once per account
// by the eligible players, kept in vote.txt.
#pragma once

#include <cstdint>

#include "std/string.h"

struct CHAR_DATA;

constexpr int VOTE_MAX_ANSWERS = 10;
constexpr int VOTE_RUNNING = 0x1;
constexpr int VOTE_OPEN = 0x2;     // each vote is announced
constexpr int VOTE_LOG = 0x4;
constexpr int VOTE_VISIBLE = 0x8;  // voters may see the results
constexpr int VOTE_CREATED = 0x10;

struct VOTE_DATA {
    int64_t start = -1; // -1: no poll
    int64_t end = -1;   // -1: never stopped
    String text;
    int count = 0;
    int counters[VOTE_MAX_ANSWERS] = {};
    int flags = 0;

    void cast(CHAR_DATA* ch, const char* number);
    void show(CHAR_DATA* ch);
    // Writes nothing while no poll is created; false when the file stayed.
    bool save();
    // A missing or damaged file leaves no poll (a damaged one is logged and
    // left as it is).
    void load();
    void reset();
};

extern VOTE_DATA vote_data;

bool vote_eligible(CHAR_DATA* ch);
// Whether the player voted in or skipped the current poll: his stamp is not
// earlier than its start.
bool vote_done(CHAR_DATA* ch);
// The number of answers "1: ", "2: ", ... the text holds, stopping at the
// first missing one and never past 11.
int vote_count_answers(const char* text);
void vote_broadcast(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vote_remind(CHAR_DATA* ch);
void vote_login_check(CHAR_DATA* ch);
void load_vote();
