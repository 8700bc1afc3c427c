/*
 * Counts failed secrets in one table keyed by the address text and turns them into growing delays.
 * A failure goes in through note_wrong_secret, which sets the delay; next_secret_turn later reads
 * that delay and reserves the time of the next attempt. The table has no lock, so calls must not
 * overlap on different threads.
 */
#include "login_guard.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/clock.h"
#include "util.h"

namespace {

struct Failures {
    // The times of the last failures, the oldest first.
    uint64_t recent[GUESS_FREE_FAILURES] = {};
    int count = 0;
    uint64_t last = 0;
    uint64_t delay = 0;     // what the next secret waits after the last failure
    uint64_t next_turn = 0; // no secret hashed before this
};

std::unordered_map<std::string, Failures>& failures()
{
    // Allocated once and never freed, so no destructor runs at exit while something may still use
    // the table.
    static auto* table = new std::unordered_map<std::string, Failures>;
    return *table;
}

void make_room(uint64_t now)
{
    auto& table = failures();
    for (auto it = table.begin(); it != table.end();)
        it = now - it->second.last >= GUESS_FORGET_US ? table.erase(it) : std::next(it);
    if (table.size() < GUESS_ADDRESSES)
        return;
    auto quietest = std::min_element(table.begin(), table.end(), [](const auto& a, const auto& b) {
        return a.second.last < b.second.last;
    });
    // The table still holds at least GUESS_ADDRESSES entries here, so quietest is a real entry and
    // can be erased.
    table.erase(quietest);
}

} // namespace

void note_wrong_secret(const char* address)
{
    if (!address)
        return;
    const uint64_t now = monotonic_microseconds();
    auto& table = failures();
    auto it = table.find(address);
    if (it == table.end()) {
        if (table.size() >= GUESS_ADDRESSES)
            make_room(now);
        it = table.emplace(address, Failures()).first;
    } else if (now - it->second.last >= GUESS_FORGET_US) {
        it->second = Failures();
    }
    Failures& f = it->second;
    // With all slots full the oldest time is shifted out, so recent[0] is then the fifth latest
    // failure, which the window test below relies on.
    if (f.count == GUESS_FREE_FAILURES)
        std::copy(f.recent + 1, f.recent + GUESS_FREE_FAILURES, f.recent);
    else
        f.count++;
    f.recent[f.count - 1] = now;
    f.last = now;
    // Once delays have begun they only grow while the failures go on, even
    // when they space the failures wider than the window.
    const bool many = f.count == GUESS_FREE_FAILURES && now - f.recent[0] < GUESS_WINDOW_US;
    if (!many && f.delay == 0)
        return;
    // The delays run 2, 4, 8, 16, 32 and then 60 seconds, as 64 is cut to the longest.
    f.delay = f.delay == 0 ? GUESS_FIRST_DELAY_US : std::min(2 * f.delay, GUESS_LONGEST_DELAY_US);
    log("Address %s keeps typing wrong passwords: its next one waits %llu s.", address,
        static_cast<unsigned long long>(f.delay / 1000000));
}

uint64_t next_secret_turn(const char* address)
{
    if (!address)
        return 0;
    auto it = failures().find(address);
    if (it == failures().end())
        return 0;
    Failures& f = it->second;
    const uint64_t now = monotonic_microseconds();
    if (f.delay == 0 || now - f.last >= GUESS_FORGET_US)
        return 0;
    // With a 4 s delay and the last failure at 100 s, a call at 101 s gets 104 s and a second one
    // gets 108 s.
    const uint64_t turn = std::max({now, f.last + f.delay, f.next_turn});
    f.next_turn = turn + f.delay;
    return turn > now ? turn : 0;
}

void forget_wrong_secrets()
{
    failures().clear();
}
