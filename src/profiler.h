// Lag profiler: named time marks within one pulse.
#pragma once

#include <cstdint>

class Profiler {
public:
    // Marks at most this many points per pulse.
    static constexpr int MAX_MARKS = 91;
    // Budget for work that may be cut short, of the 250,000 us pulse.
    static constexpr uint64_t BUDGET_MICROSECONDS = 187500;

    void reset();
    void add(const char* name);
    bool within_budget() const;
    const char* report() const;
    // Time from the first mark of the pulse to the last.
    uint64_t span_microseconds() const;

private:
    struct Mark {
        uint64_t time;
        const char* name; // static text, not copied
    };
    Mark marks_[MAX_MARKS]; // reused from pulse to pulse
    int used_ = 0;
};

Profiler* profiler();
void profiler_destroy();
uint64_t microseconds();

// Named profiling scopes have no effect in this server.
class ProfileScope {
public:
    explicit ProfileScope(const char*) {}
};
