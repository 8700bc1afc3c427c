// Figures of a running server process taken from outside, shared by the
// benchmarks that start the real program: its CPU time, its resident
// memory, the lag lines of its console; and characters to log in, their
// quitting and a clock.
//
// The server reports a pass only when it overruns the pulse (its "Lag:" log
// line), so the pass cost is taken from the process's CPU time: the game
// loop is one thread that sleeps out the rest of every pulse, so CPU time
// over wall time is the mean pass cost over the pulse, and the CPU time of
// the busiest quarter second bounds the dearest pass or two.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "support/server_process.h"
#include "support/tcp_dialogue.h"

constexpr double PULSE_SECONDS = 0.25;
constexpr auto PULSE = std::chrono::milliseconds(250);

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts the server (this build, or the binary named) on a free loopback
// port; the port, or 0 (with the console on stderr) when it does not listen.
int start_listening(ServerProcess& server, const char* binary = nullptr);

// User and system CPU seconds of the process, every thread of it.
double cpu_seconds(pid_t pid);
// The same of its first thread alone: the game loop, without the threads
// that work beside it (the password hashing).
double loop_cpu_seconds(pid_t pid);
// Resident memory of the process in kilobytes (VmRSS), 0 when unknown.
long resident_kilobytes(pid_t pid);

// Samples the game loop's CPU time every quarter second while it lives and
// keeps the busiest quarter, as a fraction of it.
class CpuSampler {
public:
    CpuSampler(pid_t pid, double* busiest);
    ~CpuSampler();
    CpuSampler(const CpuSampler&) = delete;
    CpuSampler& operator=(const CpuSampler&) = delete;

private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// The server's lines for passes over the pulse in the console from the
// offset on: how many, and the longest in seconds.
void read_lag_lines(const std::string& console, size_t from, size_t& lines, double& worst);

// The value below which the fraction of the values lies; 0 for none.
double percentile(std::vector<double> values, double fraction);

// The mean of the values; 0 for none.
double mean(const std::vector<double>& values);

// The options of the benchmarks whose clients act every pulse:
//   [--seconds N] [--clients N]    (defaults 60 and 64)
struct PulseOptions {
    int seconds = 60;
    size_t clients = 64;
};
// False (with the usage on stderr) when the arguments are not those.
bool parse_pulse_options(int argc, char** argv, PulseOptions& options);

// What the server spent while the clients played.
struct Load {
    double wall = 0; // seconds
    double cpu = 0;  // seconds over the same span
    double busiest = 0;
    size_t lag_lines = 0;
    double worst_lag = 0;
};
// Runs play(i, first, end) for every client i in a thread of its own, the
// first moments spread over a pulse as players' clients would be, until
// `seconds` have passed; the server's figures are taken over that span.
Load play_every_pulse(const ServerProcess& server, size_t clients, int seconds,
                      const std::function<void(size_t, Clock::time_point, Clock::time_point)>& play);
// The pass cost, the passes over the pulse and the CPU per minute.
void print_load(const Load& load);

// What one client saw while it sent "look" every pulse.
struct Looks {
    std::vector<double> first_byte_ms;
    size_t unanswered = 0; // no byte within the timeout
    size_t late = 0;       // sent later than its pulse: the last answer took longer
    size_t pages = 0;      // answers the pager held back
    size_t bytes = 0;      // everything received meanwhile, the answers and what came between
};
constexpr int LOOK_ANSWER_TIMEOUT_MS = 5000;
// One "look" a pulse from start until end, or until stop is set.
Looks look_every_pulse(TcpDialogue& d, Clock::time_point start, Clock::time_point end,
                       const std::atomic<bool>* stop = nullptr);

// Characters with names the name rules accept and Russian names that sound
// alike; up to 64.
std::vector<NewCharacter> bench_characters(size_t count);
// How long a client waits for each answer while it enters: the hashes of
// 64 newcomers at once take many seconds of a busy machine's CPU. In the
// game it waits as long as a dialogue does by default.
constexpr int ENTER_PATIENCE_MS = 60000;
constexpr int PLAY_PATIENCE_MS = 10000;
// Every client is connected and greeted first (the server takes one new
// connection a pulse), then all make their characters (create) or log in
// with their passwords at once. A client that did not get in is null.
std::vector<std::unique_ptr<TcpDialogue>> enter_all(int port, const std::vector<NewCharacter>& chars, bool create);
// The dialogues that got in, once the messages of their arrivals settled.
std::vector<TcpDialogue*> settled_players(const std::vector<std::unique_ptr<TcpDialogue>>& dialogues);
// Every client there (null ones skipped) quits at once; waits until the
// server has closed them all.
void quit_all(const std::vector<std::unique_ptr<TcpDialogue>>& dialogues);
// Makes the characters (each client enters once and quits) and keeps those
// that got in, in their order: only they have a file to log in with again.
std::vector<NewCharacter> make_characters(int port, const std::vector<NewCharacter>& chars);
