// Card tables in the casino: five-card draw poker for gold, and the small
// message helper other components use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "weather.h"

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

constexpr int CARD_DECK_SIZE = 52;
constexpr int CARD_HAND_SIZE = 5;
constexpr int CARD_SLOTS = 10;
constexpr int CARD_MAX_PLAYERS = 5;

// Table phases.
constexpr int CARD_PHASE_STAKES = 1;
constexpr int CARD_PHASE_EXCHANGE = 2;
constexpr int CARD_PHASE_BIDDING = 4;

// Player states.
constexpr int CARD_APPLICANT = 0;
constexpr int CARD_ACCEPTED = 1;
constexpr int CARD_STAKE_PAID = 2;
constexpr int CARD_DEALT = 3;
constexpr int CARD_BIDDING = 4;

// The casino rooms, ended by 0.
extern const int casino_rooms[];

class CARD_GAME;

struct card_player {
    CARD_GAME* game = nullptr;
    CHAR_DATA* ch = nullptr;
    card_player* next = nullptr;
    int64_t stake = 0;
    int state = CARD_APPLICANT;
    int cards[CARD_SLOTS] = {};
    int score = 0;

    // The hand, sorted, to the viewer, with its best combination.
    void show_cards(CHAR_DATA* viewer);
    // Scores the (sorted) hand; with a viewer, tells him what it holds.
    int evaluate(CHAR_DATA* viewer);
    void do_start_bet();
    void pass();
};

// One table; money is summed in 64 bits so that no stake or pot wraps.
class CARD_GAME : public TimeListener {
public:
    CARD_GAME(ROOM_INDEX_DATA* room, int64_t min_bet, int64_t max_bet);
    ~CARD_GAME() override;
    CARD_GAME(const CARD_GAME&) = delete;
    CARD_GAME& operator=(const CARD_GAME&) = delete;
    void on_time(int unit) override;

    card_player* players = nullptr; // the latest joiner first
    ROOM_INDEX_DATA* room = nullptr;
    int kind = 1;
    int phase = CARD_PHASE_STAKES;
    CARD_GAME* next = nullptr;
    int64_t min_bet = 0;
    int64_t max_bet = 0;
    int64_t current_bet = 0;
    card_player* bidder = nullptr;
    int64_t highest = 0;
    int64_t pot = 0;
    bool open_offered = false;
    std::vector<int> deck;

    card_player* add_player(CHAR_DATA* ch);
    // Takes the seat out of the table and frees it; the table's tests run
    // again.
    void remove_player(card_player* seat);
    int accepted_count() const;
    // The text (after the printf pass) to everyone seated, applicants
    // included, the acting player as victim.
    void tell(const char* text, CHAR_DATA* acting);

    void deal();
    void exchange(card_player* seat, const std::vector<int>& positions);
    void start_bidding();
    void next_bidder();
    void bet_hint(card_player* seat);
    void place_bet(card_player* seat, int64_t amount, bool open);
    void check_end();
    void showdown();
    card_player* best_player();

private:
    int draw_card();
};

// The tables, the newest first.
extern CARD_GAME* card_games;

// The score of a sorted hand of five cards (rank part * 16 + category) and
// the line describing it.
struct PokerHand {
    int score = 0;
    std::string description;
};
PokerHand evaluate_hand(const int sorted[CARD_HAND_SIZE]);
// "[rank suit]", or the bug marker for a number that is no card.
std::string card_text(int card);
// The casino's cut and the winner's share of a pot.
int64_t casino_cut(int64_t pot);

CARD_GAME* card_game_in(ROOM_INDEX_DATA* room);
card_player* card_seat_of(CHAR_DATA* ch);
// Takes the player from his table, as the sub-command quit does.
void card_game_leave(CHAR_DATA* ch);
// Destroys every table left without an accepted player, telling its
// applicants.
void delete_empty_card_games();

// The message formatter with two characters only.
int show_chars(const char* format, CHAR_DATA* actor, CHAR_DATA* victim, int flags, int min_position);
