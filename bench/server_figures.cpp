/*
 * Drives a running server over loopback and measures it from outside. A benchmark starts the
 * process, enters its clients in parallel threads, and runs their play between two readings of the
 * game loop's CPU time, while a sampler thread looks for the busiest quarter second. The dialogues
 * stay in vectors whose slots match the characters' order, with null for a client that failed, so
 * later steps skip the nulls. CPU and memory come from Linux's /proc, and lag from the server's
 * console text.
 */
#include "server_figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

int start_listening(ServerProcess& server, const char* binary)
{
    const int port = free_loopback_port();
    if (binary)
        server.set_binary(binary);
    server.start({std::to_string(port)});
    if (server.wait_until_listening(port, 10000))
        return port;
    fprintf(stderr, "the server did not start:\n%s\n", server.console().c_str());
    return 0;
}

namespace {

// The command name may itself hold blanks or parentheses, so counting starts from the last ')';
// two characters further on is the state, field 3. The times are in clock ticks: at 100 ticks a
// second, utime 250 and stime 50 give 3.0 seconds.
double stat_cpu_seconds(const std::string& path)
{
    std::ifstream in(path);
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

} // namespace

double cpu_seconds(pid_t pid)
{
    return stat_cpu_seconds("/proc/" + std::to_string(pid) + "/stat");
}

double loop_cpu_seconds(pid_t pid)
{
    const std::string id = std::to_string(pid);
    // On Linux the first thread's id equals the process id, hence the same number twice in the
    // path.
    return stat_cpu_seconds("/proc/" + id + "/task/" + id + "/stat");
}

long resident_kilobytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // atol skips the padding after the six characters of "VmRSS:" and stops at the unit. A file
    // that cannot be opened yields no lines, and so 0.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return atol(line.c_str() + 6);
    return 0;
}

// The thread starts inside the initializer list and reads running_ at once, so running_ must stay
// declared before thread_ in the class. The thread writes *busiest without a lock: the target must
// outlive the sampler and be read only after its destructor has joined the thread.
CpuSampler::CpuSampler(pid_t pid, double* busiest)
    : thread_([this, pid, busiest] {
          double last = loop_cpu_seconds(pid);
          while (running_) {
              std::this_thread::sleep_for(std::chrono::milliseconds(250));
              const double now = loop_cpu_seconds(pid);
              *busiest = std::max(*busiest, (now - last) / PULSE_SECONDS);
              last = now;
          }
      })
{
}

// May block for about a quarter second, until the thread wakes from its sleep and sees the flag.
CpuSampler::~CpuSampler()
{
    running_ = false;
    thread_.join();
}

void read_lag_lines(const std::string& console, size_t from, size_t& lines, double& worst)
{
    // The number starts five characters on, after "Lag: ". Both results build on what the caller
    // passes in, so they must start at zero for a fresh count.
    for (size_t at = console.find("Lag: ", from); at != std::string::npos; at = console.find("Lag: ", at + 1)) {
        lines++;
        worst = std::max(worst, atof(console.c_str() + at + 5));
    }
}

std::vector<NewCharacter> bench_characters(size_t count)
{
    const char* heads[][2] = {{"Bar", "Бар"}, {"Dan", "Дан"}, {"Gal", "Гал"}, {"Kam", "Кам"},
                              {"Lum", "Лум"}, {"Mir", "Мир"}, {"Tam", "Там"}, {"Val", "Вал"}};
    const char* tails[][2] = {{"ad", "ад"}, {"ek", "ек"}, {"im", "им"}, {"on", "он"},
                              {"ut", "ут"}, {"as", "ас"}, {"el", "ел"}, {"ik", "ик"}};
    // Heads vary slowest: the first eight names run from Barad to Barik, and the ninth is Danad.
    // Eight heads by eight tails give the limit of 64.
    std::vector<NewCharacter> result;
    for (auto& head : heads)
        for (auto& tail : tails)
            if (result.size() < count)
                result.push_back({std::string(head[0]) + tail[0], std::string(head[1]) + tail[1], "Bench1x", ""});
    return result;
}

// How long a client waits for each answer while it enters: the server
// hashes the passwords of 64 clients at once on its few hashing threads,
// which takes many seconds of a busy machine. Afterwards the usual 10 s.
constexpr int ENTRY_PATIENCE_MS = 60000;
constexpr int USUAL_PATIENCE_MS = 10000;

std::vector<std::unique_ptr<TcpDialogue>> enter_all(int port, const std::vector<NewCharacter>& chars, bool create)
{
    std::vector<std::unique_ptr<TcpDialogue>> dialogues(chars.size());
    for (auto& d : dialogues) {
        try {
            d = std::make_unique<TcpDialogue>(port);
            d->set_patience(ENTER_PATIENCE_MS);
            d->expect(CODEPAGE_PROMPT, 30000);
        } catch (const std::exception& e) {
            fprintf(stderr, "no greeting: %s\n", e.what());
            d.reset();
        }
    }
    // Each thread touches only its own slot of the vector, which is never resized, so no lock is
    // needed. Exceptions must be caught inside the thread, since one that escaped would end the
    // whole benchmark.
    std::vector<std::thread> threads;
    for (size_t i = 0; i < chars.size(); i++) {
        if (!dialogues[i])
            continue;
        threads.emplace_back([&, i] {
            try {
                dialogues[i]->set_patience(ENTRY_PATIENCE_MS);
                dialogues[i]->answer("10", NAME_PROMPT);
                if (create)
                    dialogues[i]->create(chars[i]);
                else
                    dialogues[i]->log_in(chars[i].name, chars[i].password);
                dialogues[i]->set_patience(USUAL_PATIENCE_MS);
            } catch (const std::exception& e) {
                fprintf(stderr, "%s did not get in: %s\n", chars[i].name.c_str(), e.what());
                dialogues[i].reset();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (auto& d : dialogues)
        if (d)
            d->set_patience(PLAY_PATIENCE_MS);
    return dialogues;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ten values at 0.95 give 9.5, cut to index 9, the largest; the min keeps a fraction of 1
    // inside the vector.
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[index];
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

bool parse_pulse_options(int argc, char** argv, PulseOptions& options)
{
    bool valid = true;
    for (int i = 1; i < argc && valid; i++) {
        const bool has_value = i + 1 < argc;
        if (!strcmp(argv[i], "--seconds") && has_value)
            options.seconds = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--clients") && has_value)
            options.clients = size_t(atoi(argv[++i]));
        else
            valid = false;
    }
    // atoi turns text that is no number into 0, and a negative client count becomes a huge size_t,
    // so both are refused here.
    if (valid && options.seconds > 0 && options.clients > 0 && options.clients <= 64)
        return true;
    fprintf(stderr, "usage: %s [--seconds N] [--clients 1..64]\n", argv[0]);
    return false;
}

Load play_every_pulse(const ServerProcess& server, size_t clients, int seconds,
                      const std::function<void(size_t, Clock::time_point, Clock::time_point)>& play)
{
    Load load;
    // Starting a pulse ahead leaves time to create the threads before the first client is due. Of
    // 64 clients, number 32 begins 125 ms after start.
    const auto start = Clock::now() + PULSE;
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clients; i++)
        threads.emplace_back([&, i] { play(i, start + PULSE * long(i) / long(clients), end); });
    // The CPU time is taken over the wall time it is divided by.
    std::this_thread::sleep_until(start);
    const size_t console_before = server.console().size();
    const double cpu_before = loop_cpu_seconds(server.pid());
    auto sampler = std::make_unique<CpuSampler>(server.pid(), &load.busiest);
    for (std::thread& t : threads)
        t.join();
    // Wall and CPU time are read before the sampler is destroyed, because its join can wait a
    // quarter second that belongs to neither. The span lasts until the slowest client returns,
    // which may be later than end.
    load.wall = seconds_since(start);
    load.cpu = loop_cpu_seconds(server.pid()) - cpu_before;
    sampler.reset();
    read_lag_lines(server.console(), console_before, load.lag_lines, load.worst_lag);
    return load;
}

void print_load(const Load& load)
{
    printf("  server pass cost: mean %.4f of the pulse (%.2f s CPU in %.0f pulses), busiest quarter second %.4f\n",
           load.cpu / load.wall, load.cpu, load.wall / PULSE_SECONDS, load.busiest);
    printf("  passes over the pulse (the server's \"Lag:\" lines): %zu", load.lag_lines);
    if (load.lag_lines)
        printf(", the longest %.3f s", load.worst_lag);
    printf("\n");
    printf("  server CPU: %.2f s per minute\n", load.cpu / load.wall * 60);
}

void quit_all(const std::vector<std::unique_ptr<TcpDialogue>>& dialogues)
{
    std::vector<std::thread> threads;
    for (const auto& d : dialogues) {
        if (!d)
            continue;
        // d is a reference to the vector's element, so capturing it stays valid after the loop
        // moves on. A failed dialogue is ignored, as that client is leaving anyway.
        threads.emplace_back([&d] {
            try {
                d->say("quit");
                d->expect_closed();
            } catch (const std::exception&) {
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
}

std::vector<NewCharacter> make_characters(int port, const std::vector<NewCharacter>& chars)
{
    const auto made = enter_all(port, chars, true);
    quit_all(made);
    std::vector<NewCharacter> kept;
    // Relies on enter_all keeping made[i] paired with chars[i].
    for (size_t i = 0; i < chars.size(); i++)
        if (made[i])
            kept.push_back(chars[i]);
    return kept;
}

// The prompt closes each answer. Bytes that came between answers (others
// entering, the tick) are dropped before the next look, so the first byte
// after it is the answer. Every other look ends in a blank, which the
// command ignores: the server holds a client back for 6 s after 25
// identical lines in a row, as it would a player's client that repeats one
// line.
Looks look_every_pulse(TcpDialogue& d, Clock::time_point start, Clock::time_point end, const std::atomic<bool>* stop)
{
    Looks looks;
    const std::string prompt = GAME_PROMPT;
    const std::string pager = utf8(PRESS_ENTER);
    auto next = start;
    for (bool blank = false; next < end && !(stop && *stop); blank = !blank) {
        std::this_thread::sleep_until(next);
        for (std::string between; !(between = d.next_bytes(0)).empty();)
            looks.bytes += between.size();
        const auto sent = Clock::now();
        d.say(blank ? "look " : "look");
        std::string answer = d.next_bytes(LOOK_ANSWER_TIMEOUT_MS);
        looks.bytes += answer.size();
        if (answer.empty()) {
            looks.unanswered++;
        } else {
            looks.first_byte_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            const auto give_up = sent + std::chrono::milliseconds(LOOK_ANSWER_TIMEOUT_MS);
            // Text is gathered across reads, so a prompt split between two of them is still found.
            // Clearing the answer at a pager stops the same page from being counted twice, and the
            // empty line asks for the next one. The time limit runs from the sending of the look
            // and covers all its pages.
            while (answer.find(prompt) == std::string::npos && Clock::now() < give_up) {
                if (answer.find(pager) != std::string::npos) {
                    looks.pages++;
                    answer.clear();
                    d.say("");
                }
                const std::string more = d.next_bytes(100);
                looks.bytes += more.size();
                answer += more;
            }
        }
        next += PULSE;
        // Missed pulses are not made up: after an answer of 600 ms the next look goes out at once,
        // counts as one late, and the schedule runs on from there.
        if (next < Clock::now()) {
            looks.late++;
            next = Clock::now();
        }
    }
    return looks;
}

// The pointers are borrowed, so the dialogues must outlive them. Skipping nulls closes the gaps,
// so an index here may differ from the one in dialogues.
std::vector<TcpDialogue*> settled_players(const std::vector<std::unique_ptr<TcpDialogue>>& dialogues)
{
    std::vector<TcpDialogue*> players;
    for (auto& d : dialogues)
        if (d)
            players.push_back(d.get());
    for (TcpDialogue* d : players)
        d->drain(50);
    return players;
}
