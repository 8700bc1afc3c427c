/*
 * Collects time marks for one pulse in a fixed array and turns the gaps between them into text.
 * reset() must open each pulse: it drops the old marks and sets the first one, from which
 * within_budget() and span_microseconds() measure. profiler() creates the shared instance on first
 * use.
 */
#include "profiler.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"

static Profiler* the_profiler = nullptr;

Profiler* profiler()
{
    if (!the_profiler)
        the_profiler = new Profiler();
    return the_profiler;
}

void profiler_destroy()
{
    delete the_profiler;
    the_profiler = nullptr;
}

uint64_t microseconds()
{
    return monotonic_microseconds();
}

void Profiler::reset()
{
    used_ = 0;
    add("Init");
}

void Profiler::add(const char* name)
{
    if (used_ >= MAX_MARKS)
        return;
    Mark& mark = marks_[used_++];
    if (name)
        mark.name = name;
    mark.time = microseconds();
}

bool Profiler::within_budget() const
{
    return used_ == 0 || microseconds() - marks_[0].time < BUDGET_MICROSECONDS;
}

uint64_t Profiler::span_microseconds() const
{
    return used_ < 2 ? 0 : marks_[used_ - 1].time - marks_[0].time;
}

const char* Profiler::report() const
{
    static char text[4608];
    size_t length = 0;
    unsigned long total = 0;
    text[length++] = '(';
    for (int i = 0; i + 1 < used_; i++) {
        // The gap is counted in units of 100 us, rounded down, and reported under the mark that
        // ends it: 1,250 us gives 12, while 99 us gives 0 and is left out.
        unsigned long tenths = (marks_[i + 1].time - marks_[i].time) / 100;
        if (tenths == 0)
            continue;
        int written = snprintf(text + length, sizeof text - length, "%s:%lu ",
                               marks_[i + 1].name ? marks_[i + 1].name : "", tenths);
        // A piece that does not fit leaves length alone, so the next write overwrites it; its time
        // still enters the total.
        if (written > 0 && size_t(written) < sizeof text - length)
            length += written;
        total += tenths;
    }
    // Drops the trailing blank, or the "(" when nothing was reported.
    length--;
    snprintf(text + length, sizeof text - length, ") total %lu", total);
    return text;
}
