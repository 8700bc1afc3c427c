/*
 * Answers time and sleep requests from the installed clock source, or from the POSIX clocks when
 * none is set.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

static ClockSource* clock_override = nullptr;

ClockSource* set_clock_source(ClockSource* source)
{
    ClockSource* previous = clock_override;
    clock_override = source;
    return previous;
}

uint64_t monotonic_microseconds()
{
    if (clock_override)
        return clock_override->monotonic_microseconds();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

int64_t wall_seconds()
{
    if (clock_override)
        return clock_override->wall_seconds();
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

void sleep_microseconds(uint64_t us)
{
    if (clock_override)
        return clock_override->sleep_microseconds(us);
    // 2500000 splits into 2 seconds and 500000000 nanoseconds; nanosleep rejects a nanosecond part
    // of a billion or more.
    timespec rest{time_t(us / 1000000u), long(us % 1000000u) * 1000};
    // A signal leaves the unslept time in rest, so the retry sleeps only the remainder.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}
