// Scripts of the shipped world with the real program over TCP: the temple
// attendant's greeting, its paused second half, and one who leaves before
// it comes; his blessing remembered in the player file, and the square's
// count of arrivals kept across a restart.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {


class ScriptsOverTcp : public WorldOverTcp {
protected:
    static std::string step(TcpDialogue& d, const std::string& line)
    {
        d.drain(200);
        d.say(line);
        return d.expect("mv");
    }
    // The square's count in the variables file the last shutdown wrote;
    // -1 without one.
    int saved_greetings() const
    {
        const std::filesystem::path file = server_.directory() / "data" / "variables.xml";
        if (!std::filesystem::exists(file))
            return -1;
        const std::string text = read_file(file);
        std::smatch found;
        const std::regex count("<list type=\"room\" vnum=\"3056\">\\s*"
                               "<var expired=\"-1\" name=\"greetings\" type=\"INT\">(\\d+)</var>");
        return std::regex_search(text, found, count) ? std::stoi(found[1]) : -1;
    }
};

// Alex walks north from the altar: the attendant bows to him at once and
// smiles about two seconds later. Vera arrives and quits at once: her
// smile is dropped without a word in the log, and Alex is still answered.
// Nobody's login finds a missing start-up function.
TEST_F(ScriptsOverTcp, AttendantGreetsNewcomersAndForgetsWhoLeft)
{
    for (const NewCharacter& c : {ALEX, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    auto alex = come_back(ALEX);
    alex->drain(200);
    alex->say("north");
    const std::string bow = alex->expect("кланяется тебе.");
    EXPECT_NE(bow.find(utf8(SQUARE_NAME)), std::string::npos) << visible(bow);
    EXPECT_EQ(bow.find(utf8("улыбается тебе.")), std::string::npos) << "the smile waits";
    const std::string smile = alex->expect("улыбается тебе.", 5000);
    // The Russian reader's section of the social starts with a capital too.
    EXPECT_NE(smile.find(utf8("Служитель")), std::string::npos) << visible(smile);

    auto vera = come_back(VERA);
    vera->drain(200);
    vera->say("north");
    vera->expect("кланяется тебе.");
    vera->say("quit");
    vera->expect_closed();
    alex->drain(4000);
    EXPECT_NE(command(*alex, "look").find(utf8(SQUARE_NAME)), std::string::npos);

    const std::string log = read_file(server_.directory() / "data" / "debug.log");
    EXPECT_EQ(log.find("no such function"), std::string::npos) << log;
    EXPECT_EQ(log.find("error in event handler"), std::string::npos) << log;
    EXPECT_EQ(log.find("LuaVM::Update()"), std::string::npos) << log;
    EXPECT_NE(log.find("Lua initialized."), std::string::npos);
}

// Alex walks a few steps and comes into the square: the attendant bows,
// blesses him (after the smile his movement points are full again) and
// knows him for a day: the next time, also after he quits and comes back,
// and after a restart, he only nods. The player file keeps the blessing
// with its absolute expiry; the square counts every arrival and goes on
// from its saved count after the restart.
TEST_F(ScriptsOverTcp, AttendantBlessesANewcomerOnceAndTheSquareKeepsCount)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    // He comes back worn out, far below what a few seconds restore.
    std::smatch points;
    const std::string made = read_file(player_file(ALEX.name));
    ASSERT_TRUE(std::regex_search(made, points, std::regex("\nHMV +(\\d+ \\d+ \\d+ \\d+) \\d+ (\\d+)\n"))) << made;
    const int full = std::stoi(points[2]);
    ASSERT_GT(full, 20);
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "HMV", points[1].str() + " 5 " + points[2].str()));
    auto alex = come_back(ALEX);
    step(*alex, "east");
    step(*alex, "west");
    alex->drain(200);
    alex->say("north");
    alex->expect("кланяется тебе.");
    const std::string tired = alex->expect("mv");
    EXPECT_LT(moves_in_prompt(tired), full / 2) << visible(tired);
    alex->expect("улыбается тебе.", 5000);
    // Waits for the character properties: the script sets moves.
    const std::string blessed = alex->expect("mv");
    EXPECT_EQ(moves_in_prompt(blessed), full) << visible(blessed);

    step(*alex, "south");
    const std::string again = step(*alex, "north");
    EXPECT_NE(again.find(utf8("кивает тебе.")), std::string::npos) << visible(again);
    EXPECT_EQ(again.find(utf8("кланяется")), std::string::npos) << visible(again);
    step(*alex, "south");
    alex->say("quit");
    alex->expect_closed();

    const std::string saved = read_file(player_file(ALEX.name));
    std::smatch found;
    ASSERT_TRUE(std::regex_search(saved, found, std::regex("\n#VARS\nblessed (\\d+) INT 1\n#ENDVARS\n"))) << saved;
    const long long expiry = std::stoll(found[1]);
    const long long day_ahead = static_cast<long long>(time(nullptr)) + 86400;
    EXPECT_LE(expiry, day_ahead);
    EXPECT_GT(expiry, day_ahead - 600);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "after the restart" : "after quitting");
        alex = come_back(ALEX);
        const std::string back = step(*alex, "north");
        EXPECT_NE(back.find(utf8("кивает тебе.")), std::string::npos) << visible(back);
        EXPECT_EQ(back.find(utf8("кланяется")), std::string::npos) << visible(back);
        step(*alex, "south");
        alex->say("quit");
        alex->expect_closed();
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_EQ(saved_greetings(), 3 + run);
    }
}

} // namespace

namespace {

// The town's script block with one more line that fails, at the line the
// block gives it in the file; that line's number.
int break_town_script(const std::filesystem::path& file)
{
    std::string text = read_file(file);
    const std::string marker = "temple_attendant = {}\n";
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        return -1;
    text.insert(at + marker.size(), "error('broken on purpose')\n");
    write_file(file, text);
    int line = 1;
    for (size_t i = 0; i < at + marker.size(); ++i)
        line += text[i] == '\n';
    return line;
}

// A start-up script that fails ends the start-up with its error; an area's
// failing block is logged with the area file's own line and the boot goes
// on.
TEST(ScriptStartOverTcp, StartupScriptFailureEndsTheStartAreaFailureDoesNot)
{
    {
        ServerProcess server;
        const int line = break_town_script(server.directory() / "area" / "midgaard.are");
        ASSERT_GT(line, 1);
        const int port = free_loopback_port();
        server.start({std::to_string(port)});
        ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();
        const std::string log = read_file(server.directory() / "data" / "debug.log");
        EXPECT_NE(log.find("Initializing Lua.."), std::string::npos) << log;
        EXPECT_NE(log.find("Lua initialized."), std::string::npos) << log;
        EXPECT_NE(log.find("Lua error in midgaard.are: midgaard.are:" + std::to_string(line) + ": broken on purpose"),
                  std::string::npos)
            << log;
    }
    ServerProcess server;
    write_file(server.directory() / "area" / "lua" / "startup.lua", "x = 1\n\nerror('no start')\n");
    server.start({std::to_string(free_loopback_port())});
    EXPECT_EQ(server.wait_for_exit(EXIT_TIMEOUT_MS), 1);
    const std::string console = server.console();
    EXPECT_NE(console.find("lua/startup.lua:3: no start"), std::string::npos) << console;
    EXPECT_EQ(console.find("Lua initialized."), std::string::npos) << console;
}

} // namespace
