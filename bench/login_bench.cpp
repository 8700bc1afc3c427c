// Login benchmark: starts the server on the shipped world and logs 64
// clients in at once through the whole login dialogue, first making their
// characters, then (after they quit) with their passwords. Prints the login
// time per client and the server's pass cost meanwhile, as a fraction of the
// 250 ms pulse.
//
// The server reports a pass only when it overruns the pulse (its "Lag:" log
// line), so the mean pass cost is taken from the process's CPU time: the
// game loop is one thread that sleeps out the rest of every pulse, so CPU
// time over wall time is the mean pass cost over the pulse.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace {

constexpr int CLIENTS = 64;
constexpr double PULSE_SECONDS = 0.25;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system CPU seconds of the process.
double cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses: state is 3,
    // utime 14, stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; n++) {
        if (n == 14)
            utime = std::stoull(field);
        if (n == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Characters with names the name rules accept and Russian names that
// sound alike.
std::vector<NewCharacter> characters()
{
    const char* heads[][2] = {{"Bar", "Бар"}, {"Dan", "Дан"}, {"Gal", "Гал"}, {"Kam", "Кам"},
                              {"Lum", "Лум"}, {"Mir", "Мир"}, {"Tam", "Там"}, {"Val", "Вал"}};
    const char* tails[][2] = {{"ad", "ад"}, {"ek", "ек"}, {"im", "им"}, {"on", "он"},
                              {"ut", "ут"}, {"as", "ас"}, {"el", "ел"}, {"ik", "ик"}};
    std::vector<NewCharacter> result;
    for (auto& head : heads)
        for (auto& tail : tails)
            result.push_back({std::string(head[0]) + tail[0], std::string(head[1]) + tail[1], "Bench1x", ""});
    return result;
}

struct Login {
    double total = -1;    // from connect() to the room, seconds; -1 failed
    double dialogue = -1; // from the code page prompt to the room
    std::string failure;
};

struct Round {
    std::vector<Login> logins;
    double wall = 0, cpu = 0;
    size_t lag_lines = 0;
};

size_t count_lag_lines(const std::string& console, size_t from)
{
    size_t count = 0;
    for (size_t at = console.find("Lag: ", from); at != std::string::npos; at = console.find("Lag: ", at + 1))
        count++;
    return count;
}

// All clients at once; each quits when every one is in.
Round run_round(ServerProcess& server, int port, const std::vector<NewCharacter>& chars, bool create)
{
    Round round;
    round.logins.resize(chars.size());
    const size_t console_before = server.console().size();
    const double cpu_before = cpu_seconds(server.pid());
    const auto start = Clock::now();
    std::vector<std::unique_ptr<TcpDialogue>> dialogues(chars.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < chars.size(); i++) {
        threads.emplace_back([&, i] {
            Login& login = round.logins[i];
            const auto begun = Clock::now();
            try {
                dialogues[i] = std::make_unique<TcpDialogue>(port);
                TcpDialogue& d = *dialogues[i];
                d.expect(CODEPAGE_PROMPT, 60000);
                const auto greeted = Clock::now();
                d.answer("2", NAME_PROMPT);
                if (create)
                    d.create(chars[i]);
                else
                    d.log_in(chars[i].name, chars[i].password);
                login.dialogue = seconds_since(greeted);
                login.total = seconds_since(begun);
            } catch (const std::exception& e) {
                login.failure = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    round.wall = seconds_since(start);
    round.cpu = cpu_seconds(server.pid()) - cpu_before;
    round.lag_lines = count_lag_lines(server.console(), console_before);

    for (auto& d : dialogues) {
        if (!d)
            continue;
        try {
            d->say("quit");
            d->expect_closed();
        } catch (const std::exception&) {
        }
    }
    return round;
}

void report(const char* title, const Round& round)
{
    std::vector<double> total, dialogue;
    size_t failed = 0;
    for (const Login& login : round.logins) {
        if (login.total < 0) {
            if (failed++ == 0)
                fprintf(stderr, "first failure: %s\n", login.failure.c_str());
            continue;
        }
        total.push_back(login.total);
        dialogue.push_back(login.dialogue);
    }
    printf("%s: %zu of %zu clients in, %zu failed, %.1f s for all\n", title, total.size(), round.logins.size(),
           failed, round.wall);
    auto line = [](const char* what, std::vector<double> v) {
        if (v.empty())
            return;
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v)
            sum += x;
        printf("  %-40s min %6.2f  median %6.2f  mean %6.2f  max %6.2f s\n", what, v.front(), v[v.size() / 2],
               sum / double(v.size()), v.back());
    };
    line("login time, connect to room:", total);
    line("dialogue time, code page prompt to room:", dialogue);
    printf("  server pass cost while they log in: mean %.4f of the pulse (%.2f s CPU over %.0f pulses)\n",
           round.cpu / round.wall, round.cpu, round.wall / PULSE_SECONDS);
    printf("  passes over the pulse (\"Lag:\" lines): %zu\n", round.lag_lines);
}

} // namespace

int main()
{
    ServerProcess server;
    const int port = free_loopback_port();
    server.start({std::to_string(port)});
    if (!server.wait_until_listening(port, 10000)) {
        fprintf(stderr, "the server did not start:\n%s\n", server.console().c_str());
        return 1;
    }
    // Idle first, for comparison.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double idle_before = cpu_seconds(server.pid());
    const auto idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double idle = (cpu_seconds(server.pid()) - idle_before) / seconds_since(idle_start);

    const std::vector<NewCharacter> chars = characters();
    printf("%d clients logging in at once; the server accepts one connection a pulse\n", CLIENTS);
    printf("idle server pass cost: mean %.4f of the pulse\n", idle);
    const Round created = run_round(server, port, chars, true);
    report("new characters", created);
    const Round again = run_round(server, port, chars, false);
    report("with password", again);
    return 0;
}
