// The real program on the shipped world with players over TCP: characters
// are made through the login dialogue, their saved files changed while
// they are away (position, room, pets, objects), and they come back to
// play.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

#include "support/server_process.h"
#include "support/tcp_dialogue.h"

// What a terminal with colour on receives for a colour code of the texts.
std::string ansi(const std::string& markup);

class WorldOverTcp : public ::testing::Test {
protected:
    static constexpr int TIMEOUT_MS = 10000;

    void SetUp() override;
    // A failed test shows what the server wrote on its console, and where
    // it was when the test gave up.
    void TearDown() override
    {
        if (!HasFailure())
            return;
        server_.stop_showing_where();
        ADD_FAILURE() << "console:\n" << server_.console();
    }

    // The text, colours taken out, holds the line (given in cp1251).
    static void expect_said(const std::string& said, const std::string& cp1251)
    {
        EXPECT_NE(plain(said).find(utf8(cp1251)), std::string::npos) << utf8(cp1251) << " not in\n" << visible(said);
    }
    // Whether one line of the text, colours left out, holds all the words
    // (cp1251).
    static bool line_has(const std::string& text, std::initializer_list<const char*> words);

    // Whether the text, colours taken out, holds the line (cp1251).
    static bool plain_holds(const std::string& text, const std::string& cp1251);
    // What arrives until one of the lines (cp1251) has come, or the time is
    // up.
    static std::string read_until_one_of(TcpDialogue& d, std::initializer_list<std::string> awaited,
                                         int timeout_ms = TIMEOUT_MS);
    // The line typed, then what arrives until one of the lines has come:
    // the world's own noises (weather, greetings) may come first.
    static std::string answer_until(TcpDialogue& d, const std::string& line,
                                    std::initializer_list<std::string> awaited);

    std::filesystem::path player_file(const std::string& name) const { return server_.directory() / "player" / name; }

    // Ends the server as a shutdown does (what it saves then is written) and
    // starts it again on the same run directory and port.
    void restart();

    // Makes the character, who appears by the altar, and quits, so that its
    // file can be changed before it comes back.
    void make(const NewCharacter& c);
    std::unique_ptr<TcpDialogue> come_back(const NewCharacter& c);
    // What the command printed up to the next prompt (UTF-8, as received).
    static std::string command(TcpDialogue& d, const std::string& line);

    // The number on the key's line of the character's saved file.
    long long saved_number(const std::string& name, const std::string& key);
    // The key's line of the character's saved file replaced by "key value".
    void set_line(const std::string& name, const std::string& key, const std::string& value);
    // A saved flag line ("Act  ...", "Config ...") turned the other way in
    // one flag letter; new characters have it the way the test expects.
    void turn_flag_letter(const std::string& name, const std::string& key, char letter, bool on);
    // Every object block taken out of the character's saved file: what the
    // creation gave goes.
    void drop_objects(const std::string& name);
    // A block put at the end of the character's saved file.
    void add_block(const std::string& name, const std::string& block);
    // A line put into the saved character before the key's first line.
    void add_line_before(const std::string& name, const std::string& key, const std::string& line);
    // Makes a player without colours who waits in the room, with the
    // "Config" letter on (as new players have it).
    void make_waiting(const NewCharacter& c, const char* room, char config_letter);
    // Makes an evil mage of level 40 with the necromancers' flag (their arts
    // are only for the evil), wise enough for a skeleton and a ghoul, who
    // reaches his servants' minds every time and never fails to turn a
    // corpse into a skeleton, raise it or seek paladins; 400 hit points and
    // 500 mana.
    void make_necromancer_player(const NewCharacter& c);
    // Makes the caster test character: a mage of level 30 reborn once as a
    // cleric, in the room, rested, with the mana, lines without colour and
    // the spells at their best.
    void make_reborn_caster(const NewCharacter& c, const char* room, int mana,
                            std::initializer_list<const char*> spells);
    // Makes the path-finding test character: an immortal of level 109 by
    // the altar of the temple.
    void make_pathfinder_immortal(const NewCharacter& c);
    // Makes the level-101 test character: a hero of one class, the
    // newcomer's mark taken away, who may be reborn.
    void make_hero(const NewCharacter& c);
    // The skill at 100 in the saved character, in place of what the
    // standard set of skills gave him.
    void know_at_best(const std::string& name, const std::string& skill);

    ServerProcess server_;
    const int port_ = free_loopback_port();
};
