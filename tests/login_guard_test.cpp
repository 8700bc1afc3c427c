// Password guessing: wrong secrets counted by address, the growing delay
// before the next one is hashed, and held requests that take no worker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "login_guard.h"
#include "password_hashing.h"
#include "platform/clock.h"

namespace {

constexpr uint64_t SECOND = 1000000;

struct MovableClock : ClockSource {
    uint64_t now = 1000 * SECOND;
    uint64_t monotonic_microseconds() override { return now; }
    int64_t wall_seconds() override { return int64_t(now / SECOND); }
};

class GuessingTest : public testing::Test {
protected:
    GuessingTest() { previous_ = set_clock_source(&clock_); }
    ~GuessingTest() override
    {
        set_clock_source(previous_);
        forget_wrong_secrets();
    }
    // Fails from the address n times, a step apart.
    void fail(const char* address, int n, uint64_t step = SECOND)
    {
        for (int i = 0; i < n; i++) {
            note_wrong_secret(address);
            clock_.now += step;
        }
    }
    // How long the address's next secret waits from now, in seconds.
    double wait(const char* address)
    {
        const uint64_t turn = next_secret_turn(address);
        return turn == 0 ? 0 : double(turn - clock_.now) / SECOND;
    }

    MovableClock clock_;
    ClockSource* previous_ = nullptr;
};

TEST_F(GuessingTest, FiveFailuresWithinAMinuteBeginGrowingDelays)
{
    fail("10.0.0.9", GUESS_FREE_FAILURES - 1);
    EXPECT_EQ(0, wait("10.0.0.9")) << "four are free";
    fail("10.0.0.9", 1, 0);
    EXPECT_EQ(2, wait("10.0.0.9"));
    // The turn is taken: a second connection from there waits behind it.
    EXPECT_EQ(4, wait("10.0.0.9"));
    EXPECT_EQ(0, wait("10.0.0.8")) << "other addresses go on at once";

    // Every further failure doubles the delay, up to the longest, even when
    // the delays space them wider than the window.
    std::vector<double> delays;
    for (int i = 0; i < 7; i++) {
        clock_.now += 61 * SECOND;
        fail("10.0.0.9", 1, 0);
        delays.push_back(wait("10.0.0.9"));
    }
    EXPECT_EQ(delays, (std::vector<double>{4, 8, 16, 32, 60, 60, 60}));

    // Quiet long enough, the address starts afresh.
    clock_.now += GUESS_FORGET_US;
    EXPECT_EQ(0, wait("10.0.0.9"));
    fail("10.0.0.9", 1);
    EXPECT_EQ(0, wait("10.0.0.9"));
}

TEST_F(GuessingTest, FailuresSpreadWiderThanTheWindowStayFree)
{
    for (int i = 0; i < 3 * GUESS_FREE_FAILURES; i++) {
        fail("10.0.0.9", 1, 16 * SECOND);
        EXPECT_EQ(0, wait("10.0.0.9")) << i;
    }
}

struct CountedWaiter : HashWaiter {
    int answers = 0;
    void hashed(const HashRequest&) override { answers++; }
};

// A held request takes no worker until its time; one abandoned meanwhile
// is freed without an answer.
TEST_F(GuessingTest, HeldRequestsJoinTheLineAtTheirTime)
{
    CountedWaiter waiter, gone;
    auto* held = new HashRequest;
    held->check("Secret1x", "");
    hash_beside_loop(held, &waiter, clock_.now + 2 * SECOND);
    auto* dropped = new HashRequest;
    dropped->check("Secret1x", "");
    hash_beside_loop(dropped, &gone, clock_.now + 2 * SECOND);
    EXPECT_EQ(2u, hashes_held());
    EXPECT_EQ(0u, hashes_pending());
    abandon_hash(dropped);
    take_hash_answers();
    EXPECT_EQ(1u, hashes_held());
    EXPECT_EQ(0, waiter.answers);

    clock_.now += 2 * SECOND;
    take_hash_answers();
    EXPECT_EQ(0u, hashes_held());
    for (int i = 0; i < 600 && hashes_pending() > 0; i++) {
        wait_for_hash_answer(100);
        take_hash_answers();
    }
    EXPECT_EQ(1, waiter.answers);
    EXPECT_EQ(0, gone.answers);
}

} // namespace
