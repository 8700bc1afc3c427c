// Small-block allocation and string appends, against the system allocator
// and std::string. Prints the time ratios; figures only, nothing is asserted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "memory/clsmanager.h"
#include "std/string.h"

namespace {

constexpr int BATCH = 256;

// Since 37 and 120 share no factor, the sizes go through all 120 values before repeating: i = 3
// gives 8 + 111 = 119, i = 4 gives 8 + 28 = 36. Both allocators get the same sequence, so their
// times compare.
unsigned small_size(int i)
{
    return 8 + unsigned(i * 37) % 120; // 8..127 bytes, mixed
}

void pool_small_blocks(benchmark::State& state)
{
    FF_ALLOCATOR& manager = FF_ALLOCATOR::instance();
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++)
            blocks[i] = manager.allocate(small_size(i), MC_ALLOCATED_STRING, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        // Frees run from the last block to the first, under the same tag the blocks were allocated
        // with.
        for (int i = BATCH; i-- > 0;)
            manager.deallocate(blocks[i], MC_ALLOCATED_STRING);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(pool_small_blocks);

void system_small_blocks(benchmark::State& state)
{
    void* blocks[BATCH];
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++)
            blocks[i] = std::malloc(small_size(i));
        // Without this the compiler may drop the malloc and free pairs, whose results are
        // otherwise unused.
        benchmark::DoNotOptimize(blocks);
        for (int i = BATCH; i-- > 0;)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(system_small_blocks);

constexpr int APPENDS = 1000;

template <class Text>
void string_append(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh text each iteration, so the timing includes growth from empty to 6,000
        // characters.
        Text text;
        for (int i = 0; i < APPENDS; i++) {
            text += "word ";
            text += char('a' + i % 26);
        }
        benchmark::DoNotOptimize(text.c_str());
    }
    // Each round makes two appends, the word and the letter.
    state.SetItemsProcessed(state.iterations() * APPENDS * 2);
}
BENCHMARK(string_append<String>);
BENCHMARK(string_append<std::string>);

// Shows the usual table and keeps each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by benchmark name, in the run's own time unit (nanoseconds by default); the unit
    // cancels out in a ratio.
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* theirs) {
        // A benchmark left out by a command-line filter has no entry, so its ratio is skipped;
        // count() is asked first because operator[] would insert a zero.
        if (!reporter.seconds.count(ours) || !reporter.seconds.count(theirs) || reporter.seconds[theirs] <= 0)
            return;
        printf("%s / %s: %.2f\n", ours, theirs, reporter.seconds[ours] / reporter.seconds[theirs]);
    };
    // These names must match the text given to BENCHMARK exactly, or no ratio is printed. Below 1
    // means the first is faster.
    ratio("pool_small_blocks", "system_small_blocks");
    ratio("string_append<String>", "string_append<std::string>");
    benchmark::Shutdown();
    return 0;
}
