// Walk benchmark: starts the server on the shipped world and makes 64
// characters through the login dialogue. While they are away their files
// get movement points for hours of walking, a page length that never holds
// a room display back, and a room on the loop of eight rooms north of the
// temple (eight characters a room). They log in again with their passwords
// and each walks the loop, sending one direction command every pulse for a
// minute. Prints the server's pass cost as a fraction of the 250 ms pulse
// (how: server_figures.h), its CPU seconds per minute, its resident memory,
// the steps taken and refused, and the time from sending a direction to the
// name of the room entered (or the refusal).
//
// Every step gives the walker a wait of 2 pulses: the server holds the
// command sent in the pulse after a step until the wait is over, so a
// walker takes a step every second pulse at best and that hold is part of
// the time measured.
//
// With --handlers, a mobile whose GREET handler is a Lua function stands in
// every room of the loop, so each arrival calls the handler once; without,
// the shipped world's one greeting is taken away, so the two runs differ
// by the handlers alone.
//
//   walk_bench [--seconds N] [--clients N] [--handlers]    (defaults 60 and 64)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server_figures.h"
#include "support/files.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace {

constexpr int ANSWER_TIMEOUT_MS = 5000;
// Enough for every step of an hour: a lap of the loop costs 18.
constexpr int MOVES = 30000;

// The loop: a room (cp1251 name) and the way to the next one.
struct Leg {
    int vnum;
    const char* name;
    const char* direction;
};

const Leg LOOP[] = {
    {3056, "Храмовая площадь", "north"}, {3057, "Храмовая улица", "north"},  {3058, "Северный луг", "east"},
    {3059, "Берёзовая роща", "east"},    {3060, "Холм над рощей", "south"}, {3062, "Опушка", "south"},
    {3061, "Выгон", "west"},             {3063, "Переулок Пастухов", "west"},
};
constexpr size_t LEGS = sizeof LOOP / sizeof LOOP[0];

// What a refused step answers (cp1251).
const char* const REFUSALS[] = {"Тебе нужно отдохнуть.", "Увы, ты не можешь двигаться туда.", "Эта команда пока недоступна."};

// What one client saw while it walked.
struct Walk {
    std::vector<double> answer_ms; // direction sent to the room's name or a refusal
    size_t steps = 0;
    size_t refused = 0;
    size_t unanswered = 0; // neither within the timeout
    size_t late = 0;       // sent later than its pulse: the last answer came later
    size_t pages = 0;      // answers the pager held back
};

// The key's line of the player file replaced by "key value".
bool set_line(std::string& text, const std::string& key, const std::string& value)
{
    const size_t start = text.find("\n" + key + " ");
    if (start == std::string::npos)
        return false;
    const size_t end = text.find('\n', start + 1);
    text.replace(start + 1, end - start - 1, key + " " + value);
    return true;
}

// The numbers of a saved line ("HMV  20 20 100 100 100 100").
std::vector<std::string> numbers_of(const std::string& text, const std::string& key)
{
    std::vector<std::string> numbers;
    const size_t start = text.find("\n" + key + " ");
    if (start == std::string::npos)
        return numbers;
    std::string line = text.substr(start + 1 + key.size(), text.find('\n', start + 1) - start - 1 - key.size());
    for (char* word = strtok(line.data(), " "); word; word = strtok(nullptr, " "))
        numbers.push_back(word);
    return numbers;
}

// The character's file prepared for the walk; false when its lines are not
// where they were expected.
bool prepare(const ServerProcess& server, const NewCharacter& c, size_t leg)
{
    const auto path = server.directory() / "player" / c.name;
    std::string text = read_file(path);
    std::vector<std::string> hmv = numbers_of(text, "HMV");
    // The maximum follows the statistics when the character comes back:
    // a lasting affect of unknown origin raises it.
    const size_t end = text.find("\nEnd\n");
    if (hmv.size() != 6 || end == std::string::npos)
        return false;
    text.insert(end, "\nAffect 1 -1 1 14 " + std::to_string(MOVES) + " 0 'none'");
    hmv[4] = std::to_string(MOVES);
    hmv[5] = std::to_string(MOVES + atoi(hmv[5].c_str()));
    const bool done = set_line(text, "HMV", " " + hmv[0] + " " + hmv[1] + " " + hmv[2] + " " + hmv[3] + " " +
                                                hmv[4] + " " + hmv[5]) &&
                      set_line(text, "Scro", "200") && set_line(text, "Room", std::to_string(LOOP[leg].vnum));
    write_file(path, text);
    return done;
}

// The fewest movement points a prompt shows after a look of every client.
int fewest_moves(const std::vector<TcpDialogue*>& players)
{
    int fewest = -1;
    for (TcpDialogue* d : players) {
        try {
            d->drain(50);
            d->say("look");
            const int moves = moves_in_prompt(d->expect("mv", ANSWER_TIMEOUT_MS));
            if (moves >= 0 && (fewest < 0 || moves < fewest))
                fewest = moves;
        } catch (const std::exception&) {
        }
    }
    return fewest;
}

// One direction a pulse until the end. Bytes that came between answers
// (others leaving and arriving, the tick) are dropped before each command;
// the answer is the name of the next room, or a refusal. Every other
// command ends in a blank, which the command ignores: the server holds a
// client back for 6 s after 25 identical lines in a row.
Walk walk_every_pulse(TcpDialogue& d, size_t leg, Clock::time_point start, Clock::time_point end)
{
    Walk walk;
    const std::string pager = utf8(PRESS_ENTER);
    std::vector<std::string> refusals;
    for (const char* refusal : REFUSALS)
        refusals.push_back(utf8(refusal));
    auto next = start;
    for (bool blank = false; next < end; blank = !blank) {
        std::this_thread::sleep_until(next);
        while (!d.next_bytes(0).empty()) {
        }
        const std::string arrival = utf8(LOOP[(leg + 1) % LEGS].name);
        const auto sent = Clock::now();
        d.say(std::string(LOOP[leg].direction) + (blank ? " " : ""));
        const auto give_up = sent + std::chrono::milliseconds(ANSWER_TIMEOUT_MS);
        std::string answer;
        bool moved = false, refused = false;
        while (!moved && !refused && Clock::now() < give_up) {
            answer += d.next_bytes(50);
            moved = answer.find(arrival) != std::string::npos;
            for (const std::string& refusal : refusals)
                refused = refused || answer.find(refusal) != std::string::npos;
            if (answer.find(pager) != std::string::npos) {
                walk.pages++;
                answer.clear();
                d.say("");
            }
        }
        if (moved || refused)
            walk.answer_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (moved) {
            walk.steps++;
            leg = (leg + 1) % LEGS;
        } else if (refused) {
            walk.refused++;
        } else {
            walk.unanswered++;
        }
        next += PULSE;
        if (next < Clock::now()) {
            walk.late++;
            next = Clock::now();
        }
    }
    return walk;
}

// The town's file with a greeting mobile in every room of the loop, or
// with no greeting handler at all; false when the file is not as expected.
bool set_greetings(const ServerProcess& server, bool handlers)
{
    const auto path = server.directory() / "area" / "midgaard.are";
    std::string text = read_file(path);
    const std::string line = "event GREET lua:temple_attendant.greet()\n";
    const size_t at = text.find(line);
    const size_t end = text.find("#END");
    if (at == std::string::npos || end == std::string::npos)
        return false;
    text.erase(at, line.size());
    if (handlers) {
        text.insert(at, "event GREET lua:bench_greet()\n");
        text.insert(text.find("#~", text.find("#LUA")), "function bench_greet(self, ch)\n  return self == ch\nend\n");
        for (const Leg& leg : LOOP) {
            const std::string room = "#ROOM " + std::to_string(leg.vnum) + "\n";
            const size_t block = text.find(room);
            if (block == std::string::npos)
                return false;
            if (leg.vnum != 3056)
                text.insert(text.find("\n\n", block) + 1, "mob 3001\n");
        }
    }
    write_file(path, text);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool handlers = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; i++) {
        if (!strcmp(argv[i], "--handlers"))
            handlers = true;
        else
            arguments.push_back(argv[i]);
    }
    PulseOptions options;
    if (!parse_pulse_options(int(arguments.size()), arguments.data(), options))
        return 2;
    ServerProcess server;
    if (!set_greetings(server, handlers)) {
        fprintf(stderr, "the town's file is not as expected\n");
        return 1;
    }
    const int port = start_listening(server);
    if (!port)
        return 1;

    const std::vector<NewCharacter> chars = make_characters(port, bench_characters(options.clients));
    for (size_t i = 0; i < chars.size(); i++)
        if (!prepare(server, chars[i], i % LEGS)) {
            fprintf(stderr, "the file of %s is not as expected\n", chars[i].name.c_str());
            return 1;
        }
    auto dialogues = enter_all(port, chars, false);
    std::vector<TcpDialogue*> players;
    std::vector<size_t> legs;
    for (size_t i = 0; i < dialogues.size(); i++)
        if (dialogues[i]) {
            players.push_back(dialogues[i].get());
            legs.push_back(i % LEGS);
        }
    // The arrivals' messages settle first.
    for (TcpDialogue* d : players)
        d->drain(50);
    const int moves_before = fewest_moves(players);
    const long resident_before = resident_kilobytes(server.pid());

    std::vector<Walk> walks(players.size());
    const Load load = play_every_pulse(server, players.size(), options.seconds,
                                       [&](size_t i, Clock::time_point first, Clock::time_point end) {
                                           walks[i] = walk_every_pulse(*players[i], legs[i], first, end);
                                       });
    const long resident_after = resident_kilobytes(server.pid());
    const int moves_after = fewest_moves(players);

    std::vector<double> answer_ms;
    size_t steps = 0, refused = 0, unanswered = 0, late = 0, pages = 0;
    for (const Walk& w : walks) {
        answer_ms.insert(answer_ms.end(), w.answer_ms.begin(), w.answer_ms.end());
        steps += w.steps;
        refused += w.refused;
        unanswered += w.unanswered;
        late += w.late;
        pages += w.pages;
    }
    const size_t sent = steps + refused + unanswered;

    printf("%zu of %zu clients in the world, each sending a direction every pulse for %d s around a loop of %zu "
           "rooms, %s\n",
           players.size(), options.clients, options.seconds, LEGS,
           handlers ? "a Lua GREET handler in every room" : "no GREET handler");
    printf("  directions sent: %zu; steps taken: %zu (%.2f a client a second); refused: %zu; unanswered within "
           "%d ms: %zu\n",
           sent, steps, players.empty() ? 0 : double(steps) / double(players.size()) / load.wall, refused,
           ANSWER_TIMEOUT_MS, unanswered);
    printf("  fewest movement points of a client: %d before the walk, %d after it\n", moves_before, moves_after);
    printf("  sent late (the last answer came after the client's pulse): %zu; paged answers: %zu\n", late, pages);
    print_load(load);
    printf("  server resident memory (VmRSS): %ld kB after the logins, %ld kB after the walk\n", resident_before,
           resident_after);
    printf("  direction sent to the room entered (or the refusal): mean %.2f ms, 95th percentile %.2f ms, max %.2f "
           "ms\n",
           mean(answer_ms), percentile(answer_ms, 0.95),
           percentile(answer_ms, 1.0));

    quit_all(dialogues);
    return 0;
}
