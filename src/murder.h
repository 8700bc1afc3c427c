// Murder records: every kill of a player by a player and every duel won,
// kept for two days in the data folder, and the keeper who writes them on
// his board.
#pragma once

#include <cstdint>

#include "std/string.h"
#include "std/vector.h"

struct CHAR_DATA;
struct MURDER_DATA;

// How long a record is kept, in seconds.
constexpr int64_t MURDER_KEEP_SECONDS = 172800;
constexpr int MURDER_KEEPER_VNUM = 3166;
constexpr int MURDER_BOARD_VNUM = 3034;

class Murder {
public:
    virtual ~Murder();
    static Murder& instance();

    // Records the kill (duel 1: a duel won) and returns its number; 0 for a
    // missing character, a mobile or a self-kill.
    int add(CHAR_DATA* killer, CHAR_DATA* victim, int duel);
    MURDER_DATA* find(int number);
    // Attaches the keeper's handler, then reads the file; numbers restart.
    void load();
    void save();
    // Once a tick: records two days old go.
    void update();
    // The keeper writes the list on the board of his room, unless nothing
    // was recorded since he last wrote or there is no board.
    void write_board(CHAR_DATA* keeper);
    // The board's text for the records as the keeper's room dates them.
    static void board_text(String& out, const Vector<MURDER_DATA*>& records, CHAR_DATA* keeper);

    const Vector<MURDER_DATA*>& records() const { return records_; }
    // Back to the state after boot; tests start from it.
    void clear();

private:
    Vector<MURDER_DATA*> records_;
    int next_number_ = 1;
    int written_number_ = -1; // the counter at the last writing; -1 none
};
