// Resolves a mixed list of typed command words through the whole command
// table, as a level-10 player with shortcuts on would type them: English
// and Russian names, prefixes, shortcuts, sub-commands and words that name
// nothing. Prints lookups per second.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "command_table.h"
#include "interp.h"
#include "mem.h"

namespace {

const char* const TYPED[] = {
    "n",        "s",         "look",      "смо",     "k orc",      "kic orc",    "у орка",   "'привет",
    "get all",  "взять меч", "inventory", "eq",      "score",      "cast 'sanc'", "gossip hi", ".всем привет",
    "game st",  "игра спи",  "tell bob",  "гов боб", "sleep",      "wake",        "qui",       "advance bob",
    "xyzzy",    "ё",         "123",       "wh",      "кто",        "forest grow", "doomcards start", "recall",
    "practice", "трен",      "quaff red", "поз",     "колдовать 'a'", "equipment", "flee",      "zzz",
};
constexpr int ROUNDS = 20000;

} // namespace

int main()
{
    CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
    new_pc_data(ch);
    ch->act &= ~ACT_IS_NPC;
    ch->level = 10;

    constexpr int words = sizeof TYPED / sizeof TYPED[0];
    char line[256];
    char typed[COMMAND_WORDS_SIZE];
    unsigned long found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; ++round)
        for (const char* text : TYPED) {
            snprintf(line, sizeof line, "%s", text);
            CommandLookup lookup(line, ch, false, typed);
            found += lookup.found != nullptr;
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double lookups = double(ROUNDS) * words;
    printf("command lookups: %.0f in %.3f s, %.0f per second (%lu found); one lookup is %.6f%% of a 250 ms pulse\n",
           lookups, seconds, lookups / seconds, found, 100.0 * seconds / lookups / 0.25);
    return 0;
}
