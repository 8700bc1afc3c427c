/*
 * Runs the server as a separate process, talks to it over TCP, and prepares characters by
 * rewriting their player files. SetUp starts the server, make creates a character and quits, the
 * file helpers then change its saved lines, and come_back logs it in again. File edits belong
 * between the quit and the return. The searches in received text compare its plain form with the
 * awaited words put through utf8.
 */
#include "support/world_over_tcp.h"

#include <chrono>
#include <csignal>
#include <sstream>

#include "comm.h"
#include "support/files.h"

// The string takes its length from the value colour_convert returns, not from a closing zero.
std::string ansi(const std::string& markup)
{
    char out[4096];
    const int length = colour_convert(out, sizeof out, markup.c_str(), false, true, true, nullptr);
    return std::string(out, size_t(length));
}

void WorldOverTcp::SetUp()
{
    server_.start({std::to_string(port_)});
    ASSERT_TRUE(server_.wait_until_listening(port_, TIMEOUT_MS)) << server_.console();
}

// The old process must have ended, with exit code 0, before the new one starts, because both use
// the same port.
void WorldOverTcp::restart()
{
    server_.signal(SIGTERM);
    ASSERT_EQ(server_.wait_for_exit(EXIT_TIMEOUT_MS), 0) << server_.console();
    server_.start({std::to_string(port_)});
    ASSERT_TRUE(server_.wait_until_listening(port_, TIMEOUT_MS)) << server_.console();
}

// Waiting for the connection to close matters, since callers go on to edit the player file as soon
// as this returns.
void WorldOverTcp::make(const NewCharacter& c)
{
    TcpDialogue d(port_);
    ASSERT_TRUE(d.connected());
    d.choose_utf8_codepage();
    d.create(c);
    d.say("quit");
    d.expect_closed();
}

std::unique_ptr<TcpDialogue> WorldOverTcp::come_back(const NewCharacter& c)
{
    auto d = std::make_unique<TcpDialogue>(port_);
    d->choose_utf8_codepage();
    d->log_in(c.name, c.password);
    d->drain(300);
    return d;
}

// All the words must stand on one line, in whatever order: "b a" holds both a and b, while "a\nb"
// does not. An empty text gives false.
bool WorldOverTcp::line_has(const std::string& text, std::initializer_list<const char*> words)
{
    const std::string p = plain(text);
    for (size_t start = 0; start < p.size();) {
        size_t end = p.find('\n', start);
        // A last line without a newline still counts; start then moves past the size and ends the
        // loop.
        if (end == std::string::npos)
            end = p.size();
        const std::string line = p.substr(start, end - start);
        bool all = true;
        for (const char* word : words)
            all = all && line.find(utf8(word)) != std::string::npos;
        if (all)
            return true;
        start = end + 1;
    }
    return false;
}

bool WorldOverTcp::plain_holds(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

// On a timeout this returns whatever has come and reports no failure, so the caller has to check
// the text.
std::string WorldOverTcp::read_until_one_of(TcpDialogue& d, std::initializer_list<std::string> awaited, int timeout_ms)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        got += d.next_bytes(100);
        // The search covers everything gathered so far, so a text split between two reads is still
        // found.
        for (const std::string& text : awaited)
            if (plain_holds(got, text))
                return got;
    }
    return got;
}

std::string WorldOverTcp::answer_until(TcpDialogue& d, const std::string& line, std::initializer_list<std::string> awaited)
{
    // Earlier output is drained first, or an awaited text left over from before could end the wait
    // too soon.
    d.drain(200);
    d.say(line);
    return read_until_one_of(d, awaited);
}

std::string WorldOverTcp::command(TcpDialogue& d, const std::string& line)
{
    d.drain(200);
    d.say(line);
    return d.expect(GAME_PROMPT);
}

// Gives only the first number after the key. A missing key fails the test and yields 0.
long long WorldOverTcp::saved_number(const std::string& name, const std::string& key)
{
    const std::string text = read_file(player_file(name));
    // The newline in front ties the key to the start of a line and the blank behind it to its full
    // length, so "HMV" does not match "HMVP". A key on the very first line of the file is not
    // found.
    const size_t start = text.find("\n" + key + " ");
    if (start == std::string::npos) {
        ADD_FAILURE() << key << " not in\n" << text;
        return 0;
    }
    return std::stoll(text.substr(start + 1 + key.size()));
}

void WorldOverTcp::set_line(const std::string& name, const std::string& key, const std::string& value)
{
    std::string text = read_file(player_file(name));
    const size_t start = text.find("\n" + key + " ");
    ASSERT_NE(start, std::string::npos) << key << " in\n" << text;
    const size_t end = text.find('\n', start + 1);
    // The count leaves out both newlines, so the neighbouring lines stay as they are.
    text.replace(start + 1, end - start - 1, key + " " + value);
    write_file(player_file(name), text);
}

void WorldOverTcp::turn_flag_letter(const std::string& name, const std::string& key, char letter, bool on)
{
    std::string text = read_file(player_file(name));
    const size_t start = text.find("\n" + key + " ");
    ASSERT_NE(start, std::string::npos) << key << " in\n" << text;
    const size_t end = text.find('\n', start + 1);
    const size_t at = text.find(letter, start + 1 + key.size());
    // The search may run on into later lines, so a letter found past the end of this one does not
    // count.
    const bool present = at != std::string::npos && at < end;
    // The flag must really change: switching on a letter already there, or off one that is absent,
    // fails the test.
    ASSERT_NE(present, on) << text.substr(start + 1, end - start - 1);
    if (on)
        text.insert(end, 1, letter);
    else
        text.erase(at, 1);
    write_file(player_file(name), text);
}

void WorldOverTcp::drop_objects(const std::string& name)
{
    std::string text = read_file(player_file(name));
    // Each search starts from the top again, as the erased block shifts the text behind it.
    for (size_t at; (at = text.find("#O\n")) != std::string::npos;) {
        const size_t end = text.find("End\n", at);
        ASSERT_NE(end, std::string::npos) << text;
        // The 4 is the length of "End\n"; one blank line after the block goes with it.
        text.erase(at, end + 4 - at + (text.compare(end + 4, 1, "\n") == 0 ? 1 : 0));
    }
    write_file(player_file(name), text);
}

void WorldOverTcp::add_block(const std::string& name, const std::string& block)
{
    std::string text = read_file(player_file(name));
    // The block lands before the last "#END" as it is, so it must bring its own closing newline.
    const size_t end = text.rfind("#END");
    ASSERT_NE(end, std::string::npos) << text;
    text.insert(end, block);
    write_file(player_file(name), text);
}

void WorldOverTcp::add_line_before(const std::string& name, const std::string& key, const std::string& line)
{
    std::string text = read_file(player_file(name));
    const size_t start = text.find("\n" + key + " ");
    ASSERT_NE(start, std::string::npos) << key << " in\n" << text;
    text.insert(start + 1, line + "\n");
    write_file(player_file(name), text);
}

// The new character must carry the act letter T, since taking off an absent letter fails. The
// ASSERT macros leave only the function they stand in, so each helper call is wrapped to stop here
// too.
void WorldOverTcp::make_waiting(const NewCharacter& c, const char* room, char config_letter)
{
    ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
    const std::string text = read_file(player_file(c.name));
    const size_t start = text.find("\nConfig ");
    ASSERT_NE(start, std::string::npos) << text;
    const size_t end = text.find('\n', start + 1);
    // The 8 is the length of "\nConfig ". The letter is looked for first because turn_flag_letter
    // refuses to set it twice.
    if (text.substr(start + 8, end - start - 8).find(config_letter) == std::string::npos) {
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Config", config_letter, true));
    }
}

void WorldOverTcp::make_necromancer_player(const NewCharacter& c)
{
    // The act flag letter of the necromancers in the player file.
    constexpr char necromancer_letter = 'i';
    ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", necromancer_letter, true));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "40"));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Alig", "-1000"));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Attr", "13 18 18 13 13"));
    // Each new line goes above the first "Sk" line, so the file must already have one, and the
    // skill added last ends up on top.
    for (const char* skill : {"mind contact", "vast contact"})
        ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Sk", std::string("Sk 100 '") + skill + "'"));
    // The spells of corpses and curses, never failing, with mana and hit
    // points for a fight and a few casts.
    for (const char* spell : {"morph skeleton", "raise", "detect exorcist"})
        ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Sk", std::string("Sk 100 '") + spell + "'"));
    // The key carries its own trailing blank, so the search wants two blanks after HMV.
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMV ", " 400 400 500 500 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", "400 500 100"));
}

void WorldOverTcp::make_reborn_caster(const NewCharacter& c, const char* room, int mana,
                                      std::initializer_list<const char*> spells)
{
    // The class number of the clerics, the caster's second incarnation.
    constexpr const char* cleric_class = "1";
    const std::string& name = c.name;
    const std::string mana_text = std::to_string(mana);
    ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "Levl", "30"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "HMV ", " 300 300 " + mana_text + " " + mana_text + " 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "HMVP", "300 " + mana_text + " 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "Incr", "2"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "Room", room));
    // Added before the spells, the Classes line stays above them, because each spell is later put
    // directly above the first "Sk" line, which is below it.
    ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", std::string("Classes ") + cleric_class));
    for (const char* spell : spells)
        ASSERT_NO_FATAL_FAILURE(know_at_best(name, spell));
}

void WorldOverTcp::make_pathfinder_immortal(const NewCharacter& c)
{
    ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "109"));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", "3054"));
}

void WorldOverTcp::make_hero(const NewCharacter& c)
{
    ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "101"));
}

// Old entries of the skill are dropped before the new one is added, so it is listed once. At least
// one other "Sk" line must remain to mark the place.
void WorldOverTcp::know_at_best(const std::string& name, const std::string& skill)
{
    std::istringstream in(read_file(player_file(name)));
    std::string kept;
    // With the quotes included, a longer name that merely contains this one does not match.
    const std::string known = "'" + skill + "'";
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Sk ", 0) != 0 || line.find(known) == std::string::npos)
            kept += line + "\n";
    write_file(player_file(name), kept);
    ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", "Sk 100 " + known));
}
