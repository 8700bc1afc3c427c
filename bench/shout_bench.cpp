// Shout benchmark: starts the server on the shipped world, makes 64
// characters, raises the first to level 5 (shouting asks for it) and logs
// them all in again; then the first shouts every pulse for a minute while
// the other 63 listen. Prints the server's pass cost as a fraction of the
// 250 ms pulse (how: server_figures.h), its CPU seconds per minute, the
// shouts sent and the lines heard, and the time from a shout to its line
// at a listener.
//
//   shout_bench [--seconds N] [--clients N]   (defaults 60 and 64)
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server_figures.h"
#include "support/files.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace {

constexpr const char* SHOUTED = "hear-me";

bool raise_level(const ServerProcess& server, const NewCharacter& c)
{
    const auto path = server.directory() / "player" / c.name;
    std::string text = read_file(path);
    const size_t start = text.find("\nLevl ");
    if (start == std::string::npos)
        return false;
    const size_t end = text.find('\n', start + 1);
    text.replace(start + 1, end - start - 1, "Levl 5");
    write_file(path, text);
    return true;
}

// When each shout left, in steady-clock ticks; 0 while it has not.
constexpr size_t MAX_SHOUTS = 4 * 3600;
std::atomic<int64_t> shout_sent[MAX_SHOUTS];

int64_t now_ticks()
{
    return Clock::now().time_since_epoch().count();
}

// Every shout is a line of its own: the same line again and again would be
// taken for spam.
void shout_every_pulse(TcpDialogue& d, Clock::time_point start, Clock::time_point end, size_t& sent)
{
    for (Clock::time_point next = start; next < end && sent < MAX_SHOUTS; next += PULSE) {
        std::this_thread::sleep_until(next);
        shout_sent[sent].store(now_ticks());
        d.say(std::string("shout ") + SHOUTED + " " + std::to_string(sent));
        ++sent;
        d.drain(0);
    }
}

struct Heard {
    size_t lines = 0;
    std::vector<double> delay_ms;
};

void listen_until(TcpDialogue& d, Clock::time_point end, Heard& out)
{
    std::string text;
    while (Clock::now() < end + std::chrono::seconds(2)) {
        text += d.next_bytes(50);
        const int64_t now = now_ticks();
        size_t at;
        while ((at = text.find(SHOUTED)) != std::string::npos) {
            const size_t number_at = at + strlen(SHOUTED) + 1;
            size_t digits = number_at;
            while (digits < text.size() && isdigit(static_cast<unsigned char>(text[digits])))
                ++digits;
            if (digits == text.size())
                break; // the number may go on in the next bytes
            const size_t n = strtoul(text.c_str() + number_at, nullptr, 10);
            ++out.lines;
            if (n < MAX_SHOUTS && shout_sent[n].load())
                out.delay_ms.push_back(double(now - shout_sent[n].load()) /
                                       double(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(1)).count()));
            text.erase(0, digits);
        }
        if (text.size() > 4096)
            text.erase(0, text.size() - 64);
    }
}

} // namespace

int main(int argc, char** argv)
{
    PulseOptions options;
    if (!parse_pulse_options(argc, argv, options))
        return 2;
    ServerProcess server;
    const int port = start_listening(server);
    if (!port)
        return 1;

    const std::vector<NewCharacter> chars = make_characters(port, bench_characters(options.clients));
    if (chars.empty() || !raise_level(server, chars[0])) {
        fprintf(stderr, "no shouter could be made\n");
        return 1;
    }
    auto dialogues = enter_all(port, chars, false);
    std::vector<TcpDialogue*> players = settled_players(dialogues);
    if (players.size() < 2 || !dialogues[0]) {
        fprintf(stderr, "too few players got in\n");
        return 1;
    }

    size_t shouts = 0;
    std::vector<Heard> heard(players.size());
    const Load load = play_every_pulse(server, players.size(), options.seconds,
                                       [&](size_t i, Clock::time_point first, Clock::time_point end) {
                                           if (players[i] == dialogues[0].get())
                                               shout_every_pulse(*players[i], first, end, shouts);
                                           else
                                               listen_until(*players[i], end, heard[i]);
                                       });

    size_t lines = 0;
    std::vector<double> delay_ms;
    for (const Heard& h : heard) {
        lines += h.lines;
        delay_ms.insert(delay_ms.end(), h.delay_ms.begin(), h.delay_ms.end());
    }
    printf("%zu of %zu clients in the world; one shouts every pulse for %d s, %zu listen\n", players.size(),
           options.clients, options.seconds, players.size() - 1);
    printf("  shouts sent: %zu; lines heard: %zu (%.1f listeners a shout)\n", shouts, lines,
           shouts ? double(lines) / double(shouts) : 0.0);
    print_load(load);
    printf("  shout sent to its line at a listener: mean %.2f ms, 95th percentile %.2f ms\n", mean(delay_ms),
           percentile(delay_ms, 0.95));
    fflush(stdout);
    quit_all(dialogues);
    return 0;
}
