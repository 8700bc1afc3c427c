// The CPU cost of a piece of the game loop run in this process, pass by
// pass, told as a share of the pulse.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>

constexpr double PULSE_SECONDS = 0.25;

inline double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct PassCost {
    double mean = 0;
    double worst = 0;
};

// Times count passes; prepare(i) runs untimed before pass i.
template <typename Pass, typename Prepare>
PassCost time_passes(int count, Pass pass, Prepare prepare)
{
    PassCost cost;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        prepare(i);
        const double before = thread_cpu_seconds();
        pass();
        const double spent = thread_cpu_seconds() - before;
        total += spent;
        cost.worst = std::max(cost.worst, spent);
    }
    cost.mean = count ? total / count : 0;
    return cost;
}

template <typename Pass>
PassCost time_passes(int count, Pass pass)
{
    return time_passes(count, pass, [](int) {});
}

inline void print_pass_cost(FILE* out, const char* what, const PassCost& cost)
{
    fprintf(out, "  %s: mean %.4f ms (%.6f of the pulse), dearest %.4f ms (%.6f of the pulse)\n", what,
            cost.mean * 1000, cost.mean / PULSE_SECONDS, cost.worst * 1000, cost.worst / PULSE_SECONDS);
}
