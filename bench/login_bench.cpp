// Login benchmark: starts the server on the shipped world and logs 64
// clients in at once through the whole login dialogue, first making their
// characters, then (after they quit) with their passwords, and keeps them in
// the world for a minute and more. Prints the login time per client and the
// server's pass cost meanwhile and while they stay, as a fraction of the
// 250 ms pulse (how: server_figures.h). The pass cost is the game loop's
// thread alone; the process's CPU, the password hashing beside the loop
// included, is printed too. A 65th client, in the game before they come,
// sends "look" every pulse while they log in, and its answer times are
// printed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server_figures.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace {

constexpr int CLIENTS = 64;
// How long a client waits for each answer of the dialogue: the hashes of
// 64 logins at once take many seconds of a busy machine's CPU, and a client
// that gave up would leave the second round without its character.
constexpr int LOGIN_PATIENCE_MS = 60000;

struct Login {
    double connect = -1; // from connect() to the greeting, seconds; -1 failed
    double dialogue = -1; // from the code page answer to the game's prompt
    std::string failure;
};

struct Round {
    std::vector<Login> logins;
    double wall = 0, cpu = 0;
    double process_cpu = 0; // every thread of the server
    Looks watcher;
    double busiest = 0; // CPU of the busiest quarter second, over a quarter second
    size_t lag_lines = 0;
    double worst_lag = 0;
    // While every client stays in the world, idle, for the hold.
    double held_wall = 0, held_cpu = 0, held_busiest = 0;
    size_t held_lag_lines = 0;
    double held_worst_lag = 0;
};

// Every client is connected and greeted first: the server listens with a
// short backlog and takes one connection a pulse, so connections beyond
// the backlog would only wait for the kernel's retries. Then all of them
// go through the dialogue at once, and quit when every one is in.
Round run_round(ServerProcess& server, int port, const std::vector<NewCharacter>& chars, bool create,
                int hold_seconds, TcpDialogue* watcher)
{
    Round round;
    round.logins.resize(chars.size());
    std::vector<std::unique_ptr<TcpDialogue>> dialogues(chars.size());
    for (size_t i = 0; i < chars.size(); i++) {
        const auto begun = Clock::now();
        try {
            dialogues[i] = std::make_unique<TcpDialogue>(port);
            dialogues[i]->set_patience(LOGIN_PATIENCE_MS);
            dialogues[i]->expect(CODEPAGE_PROMPT, 30000);
            round.logins[i].connect = seconds_since(begun);
        } catch (const std::exception& e) {
            round.logins[i].failure = e.what();
            dialogues[i].reset();
        }
    }

    const size_t console_before = server.console().size();
    const double cpu_before = loop_cpu_seconds(server.pid());
    const double process_cpu_before = cpu_seconds(server.pid());
    const auto start = Clock::now();
    auto sampler = std::make_unique<CpuSampler>(server.pid(), &round.busiest);
    std::atomic<bool> all_in{false};
    std::thread looking;
    if (watcher)
        looking = std::thread([&] {
            round.watcher = look_every_pulse(*watcher, start, start + std::chrono::minutes(10), &all_in);
        });
    std::vector<std::thread> threads;
    for (size_t i = 0; i < chars.size(); i++) {
        if (!dialogues[i])
            continue;
        threads.emplace_back([&, i] {
            Login& login = round.logins[i];
            const auto begun = Clock::now();
            try {
                TcpDialogue& d = *dialogues[i];
                d.answer("10", NAME_PROMPT);
                if (create)
                    d.create(chars[i]);
                else
                    d.log_in(chars[i].name, chars[i].password);
                login.dialogue = seconds_since(begun);
            } catch (const std::exception& e) {
                login.failure = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    round.wall = seconds_since(start);
    round.cpu = loop_cpu_seconds(server.pid()) - cpu_before;
    round.process_cpu = cpu_seconds(server.pid()) - process_cpu_before;
    all_in = true;
    if (looking.joinable())
        looking.join();
    sampler.reset();
    read_lag_lines(server.console(), console_before, round.lag_lines, round.worst_lag);

    if (hold_seconds > 0) {
        const size_t console_held = server.console().size();
        const double cpu_held = loop_cpu_seconds(server.pid());
        const auto held = Clock::now();
        sampler = std::make_unique<CpuSampler>(server.pid(), &round.held_busiest);
        std::this_thread::sleep_for(std::chrono::seconds(hold_seconds));
        sampler.reset();
        round.held_wall = seconds_since(held);
        round.held_cpu = loop_cpu_seconds(server.pid()) - cpu_held;
        read_lag_lines(server.console(), console_held, round.held_lag_lines, round.held_worst_lag);
    }

    quit_all(dialogues);
    return round;
}

void report(const char* title, const Round& round)
{
    std::vector<double> connect, dialogue;
    size_t failed = 0;
    for (const Login& login : round.logins) {
        if (login.dialogue < 0) {
            if (failed++ == 0)
                fprintf(stderr, "first failure: %s\n", login.failure.c_str());
            continue;
        }
        connect.push_back(login.connect);
        dialogue.push_back(login.dialogue);
    }
    printf("%s: %zu of %zu clients in, %zu failed; all in within %.2f s\n", title, dialogue.size(),
           round.logins.size(), failed, round.wall);
    auto line = [](const char* what, std::vector<double> v) {
        if (v.empty())
            return;
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v)
            sum += x;
        printf("  %-44s min %6.2f  median %6.2f  mean %6.2f  max %6.2f s\n", what, v.front(), v[v.size() / 2],
               sum / double(v.size()), v.back());
    };
    line("connect to greeting, one client at a time:", connect);
    line("login, code page answer to the game's prompt:", dialogue);
    printf("  server pass cost while they log in: mean %.4f of the pulse (%.2f s CPU in %.0f pulses),\n"
           "  busiest quarter second %.4f; the whole process, hashing included: %.4f of the pulse\n",
           round.cpu / round.wall, round.cpu, round.wall / PULSE_SECONDS, round.busiest,
           round.process_cpu / round.wall);
    printf("  passes over the pulse (the server's \"Lag:\" lines): %zu", round.lag_lines);
    if (round.lag_lines)
        printf(", the longest %.3f s = %.2f pulses", round.worst_lag, round.worst_lag / PULSE_SECONDS);
    printf("\n");
    const Looks& w = round.watcher;
    if (!w.first_byte_ms.empty() || w.unanswered)
        printf("  a player in the game meanwhile, \"look\" every pulse: %zu answered, %zu unanswered within %d ms,\n"
               "  %zu sent late; sent to first byte back: mean %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
               w.first_byte_ms.size(), w.unanswered, LOOK_ANSWER_TIMEOUT_MS, w.late, mean(w.first_byte_ms),
               percentile(w.first_byte_ms, 0.95), percentile(w.first_byte_ms, 1.0));
    if (round.held_wall > 0) {
        printf("  all in the world for %.0f s (the world's updates, ticks included): mean %.4f of the pulse,\n"
               "  busiest quarter second %.4f; passes over the pulse: %zu",
               round.held_wall, round.held_cpu / round.held_wall, round.held_busiest, round.held_lag_lines);
        if (round.held_lag_lines)
            printf(", the longest %.3f s", round.held_worst_lag);
        printf("\n");
    }
}

} // namespace

int main()
{
    ServerProcess server;
    const int port = start_listening(server);
    if (!port)
        return 1;
    // Idle first, for comparison.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double idle_before = loop_cpu_seconds(server.pid());
    const auto idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double idle = (loop_cpu_seconds(server.pid()) - idle_before) / seconds_since(idle_start);

    // The player who is in the game before the others come.
    auto watchers = enter_all(port, {{"Sorad", "Сорад", "Bench1x", ""}}, true);
    TcpDialogue* watcher = watchers[0].get();
    if (!watcher)
        fprintf(stderr, "the watching player did not get in\n");
    else
        watcher->drain(50);

    const std::vector<NewCharacter> chars = bench_characters(CLIENTS);
    printf("%d clients log in at once\n", CLIENTS);
    printf("idle server pass cost: mean %.4f of the pulse\n", idle);
    const Round created = run_round(server, port, chars, true, 0, watcher);
    report("new characters", created);
    // Long enough for a tick (a minute) and the services around it.
    const Round again = run_round(server, port, chars, false, 65, watcher);
    report("with password", again);
    quit_all(watchers);
    return 0;
}
