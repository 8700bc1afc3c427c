// Scripts of the shipped world with the real program over TCP: the temple
// attendant's greeting, its paused second half, and one who leaves before
// it comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {


class ScriptsOverTcp : public WorldOverTcp {};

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
    EXPECT_NE(smile.find(utf8("служитель")), std::string::npos) << visible(smile);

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
