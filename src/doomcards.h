// Doom cards: the fortune teller's collecting game. A player takes a deck of
// 24 rune cards, asks a task for each card, brings the five objects she
// writes on her board and gets a magic card of the rune; a full deck, at
// least half of it his own, earns a large reward. The state lives in the
// player's script variables, which expire, and in the cards he carries.
#pragma once

#include <cstdint>
#include <string>

struct CHAR_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

constexpr int DOOM_TELLER_ROOM = 74055;
constexpr int DOOM_TELLER_MOB = 74037;
constexpr int DOOM_CARD_OBJ = 74068;
constexpr int DOOM_BOARD_OBJ = 74069;
constexpr int DOOM_RUNES = 24;
constexpr int DOOM_MAX_CANDIDATES = 5000;
constexpr int64_t DOOM_DECK_LIFE = 1209600;   // 14 days from its last change
constexpr int64_t DOOM_REQUEST_LIFE = 3600;
constexpr int64_t DOOM_CARD_LIFE = 864000;    // a card counts for the prize 10 days
constexpr int DOOM_OWN_CARDS_NEEDED = 12;

struct DoomRune {
    char letter;
    const char* keyword;
    const char* russian;
};
extern const DoomRune doom_runes[DOOM_RUNES];

// Whether the prototype may be asked of the player.
bool doom_candidate(OBJ_INDEX_DATA* proto, CHAR_DATA* ch);
// The range of indices the k-th of five objects is drawn from, among n
// candidates.
void doom_draw_range(int k, int n, int* low, int* high);
// The hint for an object: its name and one of the six kinds (the kind is
// drawn unless forced to 0..5; a kind that cannot be given falls back).
std::string doom_hint(OBJ_INDEX_DATA* proto, int forced_kind = -1);
// Pays both amounts, times the player's PK status when it is not 0.
void doom_reward(CHAR_DATA* ch, int qp, int gold);
