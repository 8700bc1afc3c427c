// The world-wide auction: ten lots, bids in gold, calls a minute apart.
#pragma once

#include <cstdint>

struct AUCTION_DATA;
struct CHAR_DATA;

constexpr int AUCTION_SLOTS = 10;
// Pulses between two calls of a lot.
constexpr int AUCTION_COUNTDOWN = 240;

// The lots by slot, null when free.
extern AUCTION_DATA* auction_lots[AUCTION_SLOTS];
// Since boot: lots put up, lots sold, gold of the sales.
extern int auction_put_up;
extern int auction_sold;
extern int64_t auction_sales_total;

// Every pulse: each lot's countdown, its calls and its end.
void auction_update();
// The player leaves the game: he is no longer seller or bidder anywhere.
void auction_on_quit(CHAR_DATA* ch);
// Before quitting: false, after a warning, while he sells or bids.
bool auction_quit_warning(CHAR_DATA* ch);
// -1 seller, 1 bidder, 0 neither.
int auction_role(CHAR_DATA* ch);
// Boot: no lots, no statistics.
void auction_reset();
void auction_free_lot(AUCTION_DATA* lot);
// "АУКЦИОН: " and the text to everyone who hears the auction, else to the
// seller and the bidder.
void auction_announce(AUCTION_DATA* lot, bool to_everyone, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
