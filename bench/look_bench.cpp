// Look benchmark: starts the server on the shipped world, logs 64 clients in
// through the login dialogue (making their characters, who all appear by
// the altar), then lets each send "look" every pulse for a minute. Prints
// the server's pass cost as a fraction of the 250 ms pulse (how:
// server_figures.h), its CPU seconds per minute, its resident memory, the
// mean and 95th-percentile time from sending "look" to the first byte of
// the answer, and the game loop's CPU per look answered and per kilobyte
// the clients received.
//
// With --baseline the same run is made first with another build of the
// server (an older commit's, say), and the figures of this build are given
// as ratios to it: the machine's load on the day weighs on both alike.
//
//   look_bench [--seconds N] [--clients N] [--baseline PATH_TO_SERVER]
//   (defaults 60 and 64, no baseline)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "server_figures.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace {

struct LookRun {
    bool ran = false;
    Load load;
    size_t looks = 0;
    size_t bytes = 0;

    double cpu_per_look() const { return looks ? load.cpu / double(looks) : 0; }
    double cpu_per_kilobyte() const { return bytes ? load.cpu / (double(bytes) / 1024) : 0; }
};

LookRun run(const char* binary, const char* label, const PulseOptions& options)
{
    LookRun result;
    ServerProcess server;
    const int port = start_listening(server, binary);
    if (!port)
        return result;

    auto dialogues = enter_all(port, bench_characters(options.clients), true);
    std::vector<TcpDialogue*> players = settled_players(dialogues);
    const long resident_before = resident_kilobytes(server.pid());

    // A profiler attached now sees the looks alone.
    printf("%s: the looks begin (server pid %d)\n", label, int(server.pid()));
    fflush(stdout);
    std::vector<Looks> looks(players.size());
    const Load load = play_every_pulse(server, players.size(), options.seconds,
                                       [&](size_t i, Clock::time_point first, Clock::time_point end) {
                                           looks[i] = look_every_pulse(*players[i], first, end);
                                       });
    const long resident_after = resident_kilobytes(server.pid());

    std::vector<double> first_byte;
    size_t unanswered = 0, late = 0, pages = 0;
    for (const Looks& l : looks) {
        first_byte.insert(first_byte.end(), l.first_byte_ms.begin(), l.first_byte_ms.end());
        unanswered += l.unanswered;
        late += l.late;
        pages += l.pages;
        result.bytes += l.bytes;
    }
    result.ran = true;
    result.load = load;
    result.looks = first_byte.size();

    printf("%s: %zu of %zu clients in the world, each sending \"look\" every pulse for %d s\n", label,
           players.size(), options.clients, options.seconds);
    printf("  looks answered: %zu; unanswered within %d ms: %zu; sent late: %zu; paged answers: %zu\n",
           first_byte.size(), LOOK_ANSWER_TIMEOUT_MS, unanswered, late, pages);
    print_load(load);
    printf("  server resident memory (VmRSS): %ld kB after the logins, %ld kB after the looks\n", resident_before,
           resident_after);
    printf("  \"look\" sent to first byte back: mean %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
           mean(first_byte), percentile(first_byte, 0.95), percentile(first_byte, 1.0));
    printf("  game loop CPU per look answered: %.6f of the pulse; per kilobyte received: %.6f of the pulse"
           " (%.1f kB per look)\n",
           result.cpu_per_look() / PULSE_SECONDS, result.cpu_per_kilobyte() / PULSE_SECONDS,
           result.looks ? double(result.bytes) / 1024 / double(result.looks) : 0.0);
    fflush(stdout);

    quit_all(dialogues);
    return result;
}

double ratio(double now, double before)
{
    return before > 0 ? now / before : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* baseline = nullptr;
    std::vector<char*> rest;
    for (int i = 0; i < argc; i++) {
        if (i > 0 && !strcmp(argv[i], "--baseline") && i + 1 < argc)
            baseline = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    PulseOptions options;
    if (!parse_pulse_options(int(rest.size()), rest.data(), options)) {
        fprintf(stderr, "       [--baseline PATH_TO_SERVER]\n");
        return 2;
    }

    LookRun before;
    if (baseline) {
        before = run(baseline, "baseline", options);
        if (!before.ran)
            return 1;
    }
    const LookRun now = run(nullptr, "this build", options);
    if (!now.ran)
        return 1;
    if (baseline)
        printf("this build to the baseline: CPU per look %.3fx, CPU per kilobyte %.3fx, pass cost %.3fx\n",
               ratio(now.cpu_per_look(), before.cpu_per_look()),
               ratio(now.cpu_per_kilobyte(), before.cpu_per_kilobyte()),
               ratio(now.load.cpu / now.load.wall, before.load.cpu / before.load.wall));
    return 0;
}
