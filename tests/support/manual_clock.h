// A clock the test moves by hand, installed for the life of the object.
#pragma once

#include "platform/clock.h"

#include <cstdint>

class ManualClock : public ClockSource {
public:
    uint64_t now = 1'000'000; // monotonic microseconds
    int64_t wall = 1'700'000'000;

    ManualClock() : replaced_(set_clock_source(this)) {}
    ~ManualClock() override { set_clock_source(replaced_); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    uint64_t monotonic_microseconds() override { return now; }
    int64_t wall_seconds() override { return wall; }
    void sleep_microseconds(uint64_t us) override { now += us; }

private:
    ClockSource* replaced_;
};
