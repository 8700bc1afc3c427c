// Password guessing benchmark: starts the server on the shipped world, logs
// 64 clients in who each send "look" every pulse, and meanwhile lets eight
// clients, each from a loopback address of its own, guess the password of
// a 65th character, who logs in again and again from 127.0.0.1 with the
// right one and looks around. Prints the guesses answered, the server's
// pass cost as a fraction of the 250 ms pulse and its passes over the
// pulse, the 65th player's time from the password to the game prompt and
// from "look" to the first byte back, and the 64 players' looks.
//
//   guess_bench [--seconds N] [--binary PATH]    (default 60 s; PATH: another
//                                                  build of the server)
#include <atomic>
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

constexpr size_t PLAYERS = 64;
constexpr size_t GUESSERS = 8;
const NewCharacter TARGET{"Zorin", "Зорин", "Bench1x", ""};

struct Returns {
    std::vector<double> login_ms; // the password sent to the game prompt
    std::vector<double> late_login_ms; // the same in the second half of the run
    std::vector<double> look_ms;
    size_t failed = 0;
};

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int ms_until(Clock::time_point end)
{
    return std::max(1, int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
}

// One guesser: a new connection for every guess, as the server closes each
// after a wrong password.
struct Guesses {
    size_t answered = 0;
    size_t late = 0; // in the second half of the run
    size_t cut = 0;  // closed before the answer
};

Guesses guess(int port, const std::string& address, Clock::time_point start, Clock::time_point end)
{
    Guesses answered;
    const auto half = start + (end - start) / 2;
    for (int n = 0; Clock::now() < end; n++) {
        TcpDialogue d(port, address.c_str());
        if (!d.connected())
            break;
        try {
            d.expect(CODEPAGE_PROMPT, ms_until(end));
            d.answer("10", NAME_PROMPT, ms_until(end));
            d.answer(TARGET.name, OLD_PASSWORD_PROMPT, ms_until(end));
            d.say("Guess" + std::to_string(n) + "x");
            d.expect("Неправильный пароль.", ms_until(end));
            answered.answered++;
            if (Clock::now() >= half)
                answered.late++;
        } catch (const std::exception&) {
            // Cut off when the character entered the game (the server closes
            // the other connections of its account), or the time is over.
            if (Clock::now() >= end)
                break;
            answered.cut++;
        }
    }
    return answered;
}

// The 65th player: logs in, looks every pulse for two seconds, quits, and
// again.
Returns come_back(int port, Clock::time_point start, Clock::time_point end)
{
    Returns r;
    const auto half = start + (end - start) / 2;
    while (Clock::now() < end) {
        try {
            TcpDialogue d(port);
            d.expect(CODEPAGE_PROMPT, 30000);
            d.answer("10", NAME_PROMPT);
            d.answer(TARGET.name, OLD_PASSWORD_PROMPT);
            const auto sent = Clock::now();
            d.say(TARGET.password);
            d.expect(GAME_PROMPT, 60000);
            r.login_ms.push_back(ms_since(sent));
            if (sent >= half)
                r.late_login_ms.push_back(r.login_ms.back());
            d.drain(50);
            const auto looking = Clock::now();
            const Looks looks = look_every_pulse(d, looking, std::min(end, looking + std::chrono::seconds(2)));
            r.look_ms.insert(r.look_ms.end(), looks.first_byte_ms.begin(), looks.first_byte_ms.end());
            d.say("quit");
            d.expect_closed();
        } catch (const std::exception& e) {
            fprintf(stderr, "the 65th player: %s\n", e.what());
            r.failed++;
        }
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    const char* binary = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = atoi(argv[++i]);
        } else if (!strcmp(argv[i], "--binary") && i + 1 < argc) {
            binary = argv[++i];
        } else {
            fprintf(stderr, "usage: %s [--seconds N] [--binary PATH]\n", argv[0]);
            return 2;
        }
    }
    ServerProcess server;
    if (binary)
        server.set_binary(binary);
    const int port = start_listening(server);
    if (!port)
        return 1;

    {
        TcpDialogue d(port);
        d.choose_utf8_codepage();
        d.create(TARGET);
        d.say("quit");
        d.expect_closed();
    }
    auto dialogues = enter_all(port, bench_characters(PLAYERS), true);
    std::vector<TcpDialogue*> players = settled_players(dialogues);

    std::vector<Looks> looks(players.size());
    std::vector<Guesses> guesses(GUESSERS);
    Returns returns;
    const size_t clients = players.size() + GUESSERS + 1;
    const Load load = play_every_pulse(server, clients, seconds,
                                       [&](size_t i, Clock::time_point first, Clock::time_point end) {
                                           if (i < players.size()) {
                                               looks[i] = look_every_pulse(*players[i], first, end);
                                           } else if (i < players.size() + GUESSERS) {
                                               const size_t g = i - players.size();
                                               guesses[g] = guess(port, "127.0.0." + std::to_string(2 + g), first, end);
                                           } else {
                                               std::this_thread::sleep_until(first);
                                               returns = come_back(port, first, end);
                                           }
                                       });

    std::vector<double> first_byte;
    size_t unanswered = 0;
    for (const Looks& l : looks) {
        first_byte.insert(first_byte.end(), l.first_byte_ms.begin(), l.first_byte_ms.end());
        unanswered += l.unanswered;
    }
    size_t total = 0, late = 0, cut = 0;
    for (const Guesses& g : guesses) {
        total += g.answered;
        late += g.late;
        cut += g.cut;
    }

    printf("%zu clients looking every pulse, %zu guessing from addresses of their own, and a 65th player "
           "logging in again and again, for %d s\n",
           players.size(), GUESSERS, seconds);
    printf("  wrong passwords answered: %zu (%.0f a minute), %zu of them in the second half; %zu guesses cut off\n",
           total, double(total) * 60 / load.wall, late, cut);
    print_load(load);
    printf("  65th player: %zu logins, %zu failed; password to game prompt: mean %.1f ms, max %.1f ms\n",
           returns.login_ms.size(), returns.failed, mean(returns.login_ms), percentile(returns.login_ms, 1.0));
    printf("  65th player in the second half: %zu logins; password to game prompt: mean %.1f ms, max %.1f ms\n",
           returns.late_login_ms.size(), mean(returns.late_login_ms), percentile(returns.late_login_ms, 1.0));
    printf("  65th player's \"look\" to first byte: mean %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
           mean(returns.look_ms), percentile(returns.look_ms, 0.95), percentile(returns.look_ms, 1.0));
    printf("  the 64 players' \"look\" to first byte: mean %.2f ms, 95th percentile %.2f ms; unanswered %zu\n",
           mean(first_byte), percentile(first_byte, 0.95), unanswered);

    quit_all(dialogues);
    return 0;
}
