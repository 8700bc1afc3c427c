// Look benchmark: starts the server on the shipped world, logs 64 clients in
// through the login dialogue (making their characters, who all appear by
// the altar), then lets each send "look" every pulse for a minute. Prints
// the server's pass cost as a fraction of the 250 ms pulse (how:
// server_figures.h), its CPU seconds per minute, its resident memory, and
// the mean and 95th-percentile time from sending "look" to the first byte
// of the answer.
//
//   look_bench [--seconds N] [--clients N]    (defaults 60 and 64)
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server_figures.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

int main(int argc, char** argv)
{
    PulseOptions options;
    if (!parse_pulse_options(argc, argv, options))
        return 2;
    ServerProcess server;
    const int port = start_listening(server);
    if (!port)
        return 1;

    auto dialogues = enter_all(port, bench_characters(options.clients), true);
    std::vector<TcpDialogue*> players;
    for (auto& d : dialogues)
        if (d)
            players.push_back(d.get());
    // The arrivals' messages settle first.
    for (TcpDialogue* d : players)
        d->drain(50);
    const long resident_before = resident_kilobytes(server.pid());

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
    }

    printf("%zu of %zu clients in the world, each sending \"look\" every pulse for %d s\n", players.size(),
           options.clients, options.seconds);
    printf("  looks answered: %zu; unanswered within %d ms: %zu; sent late: %zu; paged answers: %zu\n",
           first_byte.size(), LOOK_ANSWER_TIMEOUT_MS, unanswered, late, pages);
    print_load(load);
    printf("  server resident memory (VmRSS): %ld kB after the logins, %ld kB after the looks\n", resident_before,
           resident_after);
    printf("  \"look\" sent to first byte back: mean %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
           mean(first_byte), percentile(first_byte, 0.95),
           percentile(first_byte, 1.0));

    quit_all(dialogues);
    return 0;
}
