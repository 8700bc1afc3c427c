// Wall and monotonic clocks, replaceable by tests.
#pragma once

#include <cstdint>

struct ClockSource {
    virtual ~ClockSource() = default;
    virtual uint64_t monotonic_microseconds() = 0;
    virtual int64_t wall_seconds() = 0;
    // A test clock usually just moves its time on.
    virtual void sleep_microseconds(uint64_t) {}
};

// Microseconds from an arbitrary fixed point; never goes back.
uint64_t monotonic_microseconds();
// Seconds since 1970.
int64_t wall_seconds();
void sleep_microseconds(uint64_t us);

// Route the clocks to a test clock; null restores the system clocks.
// Returns the source it replaces.
ClockSource* set_clock_source(ClockSource* source);
