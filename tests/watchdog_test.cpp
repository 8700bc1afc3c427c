#include "watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

size_t count_of(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A pass that sleeps past the limit is told once, with where it was; one
// that ends in time is not told at all, and the loop goes on either way.
TEST(LoopWatchdog, NamesAPassThatRunsTooLongOnce)
{
    testing::internal::CaptureStdout();
    start_loop_watchdog(0.2);

    watchdog_pass_begins();
    watchdog_where("service", "Бои");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    watchdog_pass_ends();

    watchdog_pass_begins();
    watchdog_where("command", "look\" of \"Tester");
    watchdog_pass_ends();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));

    stop_loop_watchdog();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "Long pass:"), 1u) << out;
    EXPECT_NE(out.find("in service \"Бои\""), std::string::npos) << out;
    EXPECT_EQ(out.find("look"), std::string::npos) << out;
}

} // namespace
