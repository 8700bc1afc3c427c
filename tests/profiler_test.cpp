#include "profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "memory/clsmanager.h"
#include "platform/clock.h"

namespace {

class FakeClock : public ClockSource {
public:
    uint64_t now = 7'000'000;
    uint64_t monotonic_microseconds() override { return now; }
    int64_t wall_seconds() override { return 0; }
};

class ProfilerTest : public testing::Test {
protected:
    void SetUp() override { set_clock_source(&clock_); }
    void TearDown() override { set_clock_source(nullptr); }

    // Starts a pulse at the current fake time.
    Profiler& pulse()
    {
        profiler()->reset();
        start_ = clock_.now;
        return *profiler();
    }
    void add_at(uint64_t offset, const char* name)
    {
        clock_.now = start_ + offset;
        profiler()->add(name);
    }
    void at(uint64_t offset) { clock_.now = start_ + offset; }

    FakeClock clock_;
    uint64_t start_ = 0;
};

// Each step is reported in tenths of a millisecond since the previous mark,
// under the later mark's name; steps under 100 us are left out.
TEST_F(ProfilerTest, ReportListsStepsInTenthsOfAMillisecond)
{
    struct Case {
        std::vector<std::pair<uint64_t, const char*>> marks; // offset from Init, name
        const char* report;
    };
    const Case cases[] = {
        {{{1000, "input"}, {1050, "update"}}, "(input:10) total 10"},
        {{}, ") total 0"},
        {{{99, "fast"}}, ") total 0"},
        {{{100, "a"}, {350, "b"}, {1'000'350, "c"}}, "(a:1 b:2 c:10000) total 10003"},
        {{{40, "x"}, {1240, "y"}, {1290, "z"}, {1490, "w"}}, "(y:12 w:2) total 14"},
    };
    for (const Case& c : cases) {
        pulse();
        for (const auto& [offset, name] : c.marks)
            add_at(offset, name);
        EXPECT_STREQ(profiler()->report(), c.report);
    }
}

TEST_F(ProfilerTest, BudgetRunsFromTheFirstMarkOfThePulse)
{
    profiler_destroy();
    EXPECT_TRUE(profiler()->within_budget()); // no mark yet
    EXPECT_STREQ(profiler()->report(), ") total 0");

    Profiler& p = pulse();
    add_at(150'000, "late");
    const std::pair<uint64_t, bool> cases[] = {
        {0, true}, {187'499, true}, {187'500, false}, {250'000, false}};
    for (const auto& [offset, expected] : cases) {
        at(offset);
        EXPECT_EQ(p.within_budget(), expected) << offset << " us";
    }
}

TEST_F(ProfilerTest, AtMostNinetyOneMarksPerPulse)
{
    pulse(); // Init is the first
    for (uint64_t i = 1; i <= 90; i++)
        add_at(i * 100, "step");
    add_at(1'000'000, "ignored"); // the 92nd
    std::string report = profiler()->report();
    EXPECT_EQ(report.find("ignored"), std::string::npos);
    EXPECT_NE(report.find(") total 90"), std::string::npos) << report;

    pulse();
    add_at(500, "counted");
    EXPECT_STREQ(profiler()->report(), "(counted:5) total 5");
}

// The loop resets every pulse: marks of an earlier pulse are reused, keep
// their name when none is given, and a steady loop allocates nothing.
TEST_F(ProfilerTest, ResetReusesTheMarksOfEarlierPulses)
{
    pulse();
    add_at(1000, "input");
    add_at(3000, "update");
    EXPECT_STREQ(profiler()->report(), "(input:10 update:20) total 30");

    const int allocs = memory_class(MC_UNMANAGED).allocs;
    pulse();
    add_at(500, nullptr);
    const char* report = profiler()->report();
    EXPECT_EQ(memory_class(MC_UNMANAGED).allocs, allocs);
    EXPECT_STREQ(report, "(input:5) total 5");
}

} // namespace
