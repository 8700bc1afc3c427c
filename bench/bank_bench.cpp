// Not a test: prints the cost of saving bank accounts as a share of the
// 250 ms pulse: one account into a letter file of 2,000 accounts, and the
// accounts of 200 players as an autosave writes them.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bank.h"

namespace fs = std::filesystem;

namespace {

// Builds a scratch bank folder under /tmp, times Bank and BankAccount on it and removes it at the
// end. The big letter file is written directly, loaded through load_total() and then saved to
// through one account; the second measurement spreads its players over the alphabet. Times come
// from a monotonic wall clock, so waiting on the disk counts too.
constexpr double PULSE_SECONDS = 0.25;

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Writes i in base 26 after the letter, lowest digit first, so different numbers give different
// names. 1000 yields the digits 12, 12 and 1, hence "Mmmb".
std::string name_of(char letter, int i)
{
    std::string name(1, letter);
    for (int n = i; n; n /= 26)
        name += char('a' + n % 26);
    return name;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/zur-bank-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    fs::create_directories(root / "area");
    fs::create_directories(root / "bank");
    // Bank is given no path, so the working directory must be set before it is used.
    fs::current_path(root / "area");

    {
        std::ofstream file(root / "bank" / "M.dat", std::ios::binary);
        for (int i = 1; i <= 2000; ++i)
            file << name_of('M', i) << ' ' << i * 10 << '\n';
    }
    Bank bank;
    bank.load_total();
    BankAccount* account = bank.find_or_create(name_of('M', 1000).c_str());
    constexpr int ROUNDS = 200;
    double start = now();
    for (int i = 0; i < ROUNDS; ++i) {
        account->add(1);
        account->save();
    }
    const double one = (now() - start) / ROUNDS;
    std::printf("one account into a file of 2000: %.3f ms, %.4f of the pulse\n", one * 1000, one / PULSE_SECONDS);

    BankAccount* players[200];
    for (int i = 0; i < 200; ++i) {
        // 200 players over 26 letters put eight under each of A to R and seven under the rest.
        const char letter = char('A' + i % 26);
        players[i] = bank.find_or_create(name_of(letter, i + 1).c_str());
        players[i]->add(i);
        players[i]->save();
    }
    constexpr int AUTOSAVES = 10;
    start = now();
    for (int round = 0; round < AUTOSAVES; ++round)
        for (BankAccount* player : players)
            player->save();
    const double autosave = (now() - start) / AUTOSAVES;
    std::printf("accounts of 200 players: %.3f ms, %.4f of the pulse\n", autosave * 1000, autosave / PULSE_SECONDS);

    fs::current_path("/");
    fs::remove_all(root);
    return 0;
}
