// The interpreter's own commands and the socials with the real program on
// the shipped world, over TCP.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

#include "support/files.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace {

class InterpOverTcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_.start({std::to_string(port_)});
        ASSERT_TRUE(server_.wait_until_listening(port_, TIMEOUT_MS)) << server_.console();
    }

    ServerProcess server_;
    const int port_ = free_loopback_port();
};

TEST_F(InterpOverTcpTest, SocialsRepeatAndTheCommandList)
{
    TcpDialogue boris(port_);
    ASSERT_TRUE(boris.connected());
    boris.choose_utf8_codepage();
    boris.create({"Boris", "Борис", "Secr3t", ""});

    // A word that names no command is a social (Russian commands chosen);
    // colour codes stand between the mark "# " and the text.
    boris.answer("улыбнуться", "Ты радостно улыбаешься.");
    boris.answer("улыбнуться nosuchname", "Здесь нет того, кому ты хочешь улыбнуться.");

    boris.answer("repeat repeat socials", "repeat внутри repeat.\r\n");

    // A repeat runs its line again on later passes until the player types.
    boris.say("repeat socials zzz");
    for (int i = 0; i < 3; ++i)
        boris.expect("Ни одной команды не найдено.\r\n");
    boris.say("stop");
    boris.drain(500);

    // The list is paged: empty lines turn the pages up to the total.
    boris.say("commands");
    std::string list;
    for (int page = 0; page < 40 && list.find(utf8("Всего найдено ")) == std::string::npos; ++page) {
        list += boris.drain(300);
        boris.say("");
    }
    EXPECT_NE(list.find(utf8("Всего найдено ")), std::string::npos) << visible(list);

    boris.answer("? повтор", ": Повторять команду раз за разом.\r\nСинонимы: ");
}

// A crash right after a command leaves its line, alone, in last_command:
// a longer line before it must not show through.
TEST_F(InterpOverTcpTest, LastCommandSurvivesAKill)
{
    TcpDialogue boris(port_);
    ASSERT_TRUE(boris.connected());
    boris.choose_utf8_codepage();
    boris.create({"Boris", "Борис", "Secr3t", ""});
    boris.answer("say a rather long line that the next command is shorter than", GAME_PROMPT);
    boris.answer("look", GAME_PROMPT);
    server_.signal(SIGKILL);
    ASSERT_EQ(server_.wait_for_exit(TIMEOUT_MS), 128 + SIGKILL);
    const std::string line = read_file(server_.directory() / "area" / "last_command");
    EXPECT_TRUE(std::regex_match(line, std::regex("Command: look, argument: , Executer: Boris \\(in [0-9]+\\)\n")))
        << line;
}

} // namespace
