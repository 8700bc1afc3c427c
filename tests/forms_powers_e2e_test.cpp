// The animal forms' powers with the real program on the shipped world,
// over TCP. A lycanthrope who knows the dragon is refused the dragon's
// attack in his own body; saved in the dragon's form he tears at the
// vagrant in the stable's back yard before a watcher, and breathes frost,
// though a breath needs its kind named. A lycanthrope saved in the
// turtle's form hides in his shell and comes out of it, and splits into
// two, but not over a stronger double. The illusions find their creature and their object in
// the shipped world.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "flags.h"
#include "forms.h"
#include "mem.h"
#include "names.h"
#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter FPE_DRAGON{"Denis", "Денис", "Secr3t", ""};
const NewCharacter FPE_TURTLE{"Timur", "Тимур", "Secr3t", ""};
const NewCharacter FPE_WATCHER{"Boris", "Борис", "Secr3t", ""};
const NewCharacter FPE_GOD{"Gleb", "Глеб", "Secr3t", ""};

// The act flag letter of the lycanthropes in the player file.
constexpr char FPE_ACT_LETTER = 'o';
const char* const FPE_YARD = "3071";
// The forms' rows and the prototype vnums their players are saved with.
constexpr int FPE_DRAGON_ROW = 5;
const char* const FPE_DRAGON_BODY = "24";
const char* const FPE_TURTLE_BODY = "39";

const char* const FPE_CANNOT = "Ты так не умеешь.";
const char* const FPE_FROST = "Ты выдыхаешь облако обмораживающе-холодного воздуха!";
const char* const FPE_BREATH_FAILED = "Пшшш-ш-шиик!";

// Blanks and line breaks as one blank: the formatter breaks long lines.
std::string fpe_blanks_joined(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        if (!blank)
            out += c;
        else if (out.empty() || out.back() != ' ')
            out += ' ';
    }
    return out;
}

// The longest stretch of a message format that every reader sees as it
// stands (cp1251): the text between its codes, colours and alternatives.
// A one-letter preposition before a name may grow a vowel and the first
// letter may be capitalised, so neither is part of it.
std::string fpe_fixed_part(const char* format)
{
    std::string best;
    std::string run;
    bool at_start = true;
    auto close = [&](bool before_name) {
        if (before_name && run.size() >= 2 && run.back() == ' ' && std::strchr("вкс", run[run.size() - 2]) &&
            (run.size() == 2 || run[run.size() - 3] == ' '))
            run.resize(run.size() - 2);
        if (at_start && !run.empty())
            run.erase(0, 1);
        at_start = false;
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    auto skip_alternatives = [](const char*& p, int count) {
        for (; *p && count > 0; ++p)
            if (*p == '|')
                --count;
    };
    for (const char* p = format; *p;) {
        if (*p == '{') {
            close(false);
            p += p[1] ? 2 : 1;
            continue;
        }
        if (*p != '$') {
            run += *p++;
            continue;
        }
        const char letter = p[1];
        close(letter && std::strchr("cCnNoOpP", letter));
        if (!letter)
            break;
        p += 2;
        if (std::strchr("cCoO", letter))
            p += name_options_length(p);
        else if (letter == 'y' || letter == 'Y')
            skip_alternatives(p, 2);
        else if (std::strchr("gGfF", letter))
            skip_alternatives(p, 4);
        else if (std::strchr("lLzZD", letter) && *p && std::strchr("iIrRdDvVtTpP123456", *p))
            ++p;
    }
    close(false);
    return best;
}

class FormsPowersOverTcp : public WorldOverTcp {
protected:
    // A lycanthrope of level 40 who knows the form and its powers at their
    // best, and the double; with mana for them all.
    void prepare_lycanthrope(const NewCharacter& c, const char* room, std::initializer_list<const char*> skills)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", FPE_ACT_LETTER, true));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMV ", " 400 400 500 500 300 300"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", "400 500 300"));
        if (room) {
            ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
        }
        for (const char* skill : skills)
            ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Sk", std::string("Sk 100 '") + skill + "'"));
    }

    // The lines of his file that begin with the key and hold the text go.
    void drop_lines_with(const std::string& name, const std::string& key, const std::string& text)
    {
        std::istringstream in(read_file(player_file(name)));
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) != 0 || line.find(text) == std::string::npos)
                kept += line + "\n";
        std::ofstream(player_file(name), std::ios::binary | std::ios::trunc) << kept;
    }

    // His file says he is in the body of the prototype.
    void save_in_form(const NewCharacter& c, const char* body)
    {
        ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Sk", std::string("Trans ") + body));
    }

    // The text that arrives until the line (cp1251, blanks joined) has
    // come, or the time is up.
    static std::string read_until(TcpDialogue& d, const std::string& cp1251, int timeout_ms = TIMEOUT_MS)
    {
        std::string got;
        const std::string awaited = fpe_blanks_joined(utf8(cp1251));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            got += d.next_bytes(100);
            if (fpe_blanks_joined(plain(got)).find(awaited) != std::string::npos)
                break;
        }
        return got;
    }

    static bool came(const std::string& got, const std::string& cp1251)
    {
        return fpe_blanks_joined(plain(got)).find(fpe_blanks_joined(utf8(cp1251))) != std::string::npos;
    }

    // A command of a power whose roll may fail, tried until its success
    // comes (a few times at most, each waiting out the lag of the one
    // before); what the last try brought.
    static std::string until_success(TcpDialogue& d, const std::string& line, const std::string& success,
                                     const std::string& failure = "")
    {
        std::string got;
        for (int attempt = 0; attempt < 4 && !came(got, success); ++attempt) {
            d.drain(200);
            d.say(line);
            got.clear();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
            while (std::chrono::steady_clock::now() < deadline && !came(got, success) &&
                   (failure.empty() || !came(got, failure)))
                got += d.next_bytes(100);
        }
        return got;
    }
};

TEST_F(FormsPowersOverTcp, TheDragonAttacksOnlyInItsFormAndBreathesFrostWhenTheKindIsNamed)
{
    const TRANSMUTTER_FORM& dragon = transmutter_forms[FPE_DRAGON_ROW];
    ASSERT_STREQ(dragon.name, "dragon");
    const std::string attacker_line = fpe_fixed_part(dragon.attack_messages[0] ? dragon.attack_messages[0] : "");
    const std::string room_line = fpe_fixed_part(dragon.attack_messages[1] ? dragon.attack_messages[1] : "");
    EXPECT_GE(attacker_line.size(), 3u) << "the dragon's attack has no text for the attacker";
    EXPECT_GE(room_line.size(), 3u) << "the dragon's attack has no text for the room";

    ASSERT_NO_FATAL_FAILURE(prepare_lycanthrope(FPE_DRAGON, FPE_YARD, {"dragon", "tear", "dragon breath", "double"}));
    ASSERT_NO_FATAL_FAILURE(make(FPE_WATCHER));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(FPE_WATCHER.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(FPE_WATCHER.name, "Room", FPE_YARD));

    // His own body has no natural attack.
    auto denis = come_back(FPE_DRAGON);
    expect_said(command(*denis, "attack vagrant"), FPE_CANNOT);
    denis->say("quit");
    denis->expect_closed();

    ASSERT_NO_FATAL_FAILURE(save_in_form(FPE_DRAGON, FPE_DRAGON_BODY));
    auto boris = come_back(FPE_WATCHER);
    denis = come_back(FPE_DRAGON);
    boris->drain(300);

    denis->say("attack vagrant");
    const std::string attacked = read_until(*denis, attacker_line);
    EXPECT_TRUE(came(attacked, attacker_line)) << utf8(attacker_line) << " not in\n" << visible(attacked);
    const std::string watched = read_until(*boris, room_line);
    EXPECT_TRUE(came(watched, room_line)) << utf8(room_line) << " not in\n" << visible(watched);

    // The rounds of the fight may print between the answers.
    denis->say("breath");
    const std::string unnamed = read_until(*denis, "Надо указать тип дыхания.");
    EXPECT_TRUE(came(unnamed, "Надо указать тип дыхания.")) << visible(unnamed);

    const std::string frost = until_success(*denis, "breath frost", FPE_FROST, FPE_BREATH_FAILED);
    EXPECT_TRUE(came(frost, FPE_FROST)) << visible(frost);
}

TEST_F(FormsPowersOverTcp, TheTurtleHidesInItsShellAndComesOutAndSplitsInTwoOnlyOnce)
{
    ASSERT_NO_FATAL_FAILURE(prepare_lycanthrope(FPE_TURTLE, nullptr, {"turtle", "shell", "double"}));
    ASSERT_NO_FATAL_FAILURE(save_in_form(FPE_TURTLE, FPE_TURTLE_BODY));
    auto timur = come_back(FPE_TURTLE);

    expect_said(command(*timur, "shell"), "Ты прячешься в панцирь.");
    expect_said(command(*timur, "shell"), "Ты вылезаешь из панциря.");

    // Whether the cast itself succeeds is rolled.
    const std::string doubled = until_success(*timur, "cast double", "Ты раздваиваешься.");
    EXPECT_TRUE(came(doubled, "Ты раздваиваешься.")) << visible(doubled);

    // A second cast of his own would only renew his double; one left by a
    // stronger hand is refused. His file comes back with the double of an
    // elder of level 60.
    timur->say("quit");
    timur->expect_closed();
    ASSERT_NO_FATAL_FAILURE(drop_lines_with(FPE_TURTLE.name, "Affect", "'double'"));
    char bits[FLAG_LETTERS_SIZE];
    flag_letters(bits, AFF_DOUBLE);
    ASSERT_NO_FATAL_FAILURE(add_line_before(FPE_TURTLE.name, "Sk",
                                            std::string("Affect 4096 4000 60 2000 0 ") + bits + " 'double'"));
    timur = come_back(FPE_TURTLE);
    timur->drain(200);
    timur->say("cast double");
    // In the turtle's body he speaks of himself as the turtle.
    const std::string again = read_until(*timur, "Ты уже раздвоена.");
    EXPECT_TRUE(came(again, "Ты уже раздвоена.")) << visible(again);
}

// What hologram copies its illusions from lies in the shipped world.
TEST_F(FormsPowersOverTcp, TheIllusionsFindTheirCreatureAndTheirObject)
{
    ASSERT_NO_FATAL_FAILURE(make(FPE_GOD));
    ASSERT_NO_FATAL_FAILURE(set_line(FPE_GOD.name, "Levl", "110"));
    auto gleb = come_back(FPE_GOD);

    expect_said(command(*gleb, "load mob 8"), "Ok.");
    expect_said(command(*gleb, "load obj 26"), "иллюзи");
}

} // namespace
