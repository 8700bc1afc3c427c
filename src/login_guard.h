// Password guessing: wrong secrets typed at login, counted by the address
// they came from. An address that keeps failing waits longer and longer
// before its next secret is hashed, so that guessing costs the guesser time
// and never the workers' turns that other players' logins need.
#pragma once

#include <cstddef>
#include <cstdint>

// Failures an address may have within the window before delays begin.
constexpr int GUESS_FREE_FAILURES = 5;
constexpr uint64_t GUESS_WINDOW_US = 60 * 1000000ull;
// The first delay; each further failure doubles it, up to the longest.
constexpr uint64_t GUESS_FIRST_DELAY_US = 2 * 1000000ull;
constexpr uint64_t GUESS_LONGEST_DELAY_US = 60 * 1000000ull;
// An address without a failure this long starts afresh.
constexpr uint64_t GUESS_FORGET_US = 10 * 60 * 1000000ull;
// Addresses remembered at most; the one quiet longest makes room.
constexpr size_t GUESS_ADDRESSES = 4096;

// A wrong secret from the address (its numeric form).
void note_wrong_secret(const char* address);
// The monotonic time (microseconds) before which the next secret from the
// address is not hashed, 0 for at once. The turn is taken: a second
// connection from the same address waits a delay behind it.
uint64_t next_secret_turn(const char* address);
// Forgets every address (tests).
void forget_wrong_secrets();
