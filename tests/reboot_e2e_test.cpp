// What the world keeps across a reboot, with the real program: a player
// logs in over TCP, walks and quits, the server ends in order and starts again,
// and the limited objects, object numbers, persistent containers and side
// tables are what they were.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"
#include "support/vault_area.h"

namespace fs = std::filesystem;

namespace {

constexpr int REBOOT_TIMEOUT_MS = 20000;

// The lines of a text that start with the key and a blank.
std::vector<std::string> lines_with_key(const std::string& text, const std::string& key)
{
    std::vector<std::string> found;
    for (const std::string& line : lines_of(text))
        if (line.rfind(key + " ", 0) == 0)
            found.push_back(line);
    return found;
}

class KeptAcrossReboot : public ::testing::Test {
protected:
    void SetUp() override
    {
        add_vault_area(server_.directory() / "area");
        write_file(server_.directory() / "containers" / "7.sav", "#V 54\n#O\nVnum 7001\nEnd\n#END\n");
    }

    void start()
    {
        server_.start({std::to_string(port_)});
        ASSERT_TRUE(server_.wait_until_listening(port_, REBOOT_TIMEOUT_MS)) << server_.console();
    }
    void stop()
    {
        server_.signal(SIGTERM);
        ASSERT_EQ(server_.wait_for_exit(REBOOT_TIMEOUT_MS), 0) << server_.console();
    }
    // Logs Boris in (or makes him) and quits; a command given is sent
    // first, and its answer must show the square.
    void visit(bool create, const char* to_square = nullptr)
    {
        TcpDialogue d(port_);
        ASSERT_TRUE(d.connected());
        d.choose_utf8_codepage();
        if (create)
            d.create(BORIS);
        else
            d.log_in(BORIS.name, BORIS.password);
        if (to_square) {
            d.say(to_square);
            EXPECT_NO_THROW(d.expect(SQUARE_NAME));
        }
        d.say("quit");
        d.expect_closed();
    }

    fs::path data(const std::string& name) const { return server_.directory() / "data" / name; }
    fs::path player_file() const { return server_.directory() / "player" / "Boris"; }

    // Every file the reboot must keep, by name; the player file by the lines
    // of its objects.
    std::map<std::string, std::string> kept_state() const
    {
        std::map<std::string, std::string> state;
        for (const char* name : {"limits.xml", "clantable.txt", "petit.txt", "criminals.xml"})
            state[name] = fs::exists(data(name)) ? read_file(data(name)) : "(none)";
        state["7.sav"] = read_file(server_.directory() / "containers" / "7.sav");
        const std::string player = read_file(player_file());
        for (const char* key : {"Vnum", "Seq", "LI"})
            for (const std::string& line : lines_with_key(player, key))
                state[std::string("player ") + key] += line + "\n";
        return state;
    }
    uint64_t saved_counter() const { return std::stoull(read_file(data("object_seq.dat"))); }

    ServerProcess server_;
    const int port_ = free_loopback_port();
};

TEST_F(KeptAcrossReboot, NothingIsLostAcrossAReboot)
{
    // Boris is made and walks from the altar to the square: the room he
    // quits in is saved, and he comes back there after a reboot. Then he
    // joins the killers (only they may hold limited objects) and is given
    // the sword while the server is down: the table knows him as its owner.
    start();
    visit(true, "north");
    stop();
    EXPECT_EQ(lines_with_key(read_file(player_file()), "Room"), std::vector<std::string>{"Room 3056"});
    start();
    visit(false, "look");
    stop();
    std::string player = read_file(player_file());
    const std::vector<std::string> id = lines_with_key(player, "Id");
    ASSERT_EQ(id.size(), 1u) << player;
    const std::string boris_id = id[0].substr(id[0].find_last_of(' ') + 1);
    const size_t group = player.find("\nPKGroup ");
    if (group == std::string::npos)
        player.insert(player.find("\nEnd\n"), "\nPKGroup 2");
    else
        player.replace(group + 1, player.find('\n', group + 1) - group - 1, "PKGroup 2");
    player.insert(player.rfind("#END"), "#O\nVnum 7002\nLI " + boris_id + "\nEnd\n\n");
    write_file(player_file(), player);
    write_file(data("limits.xml"), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<limits>\n"
                                   "  <limit vnum=\"7002\">\n    <char id=\"" +
                                       boris_id + "\">Boris</char>\n    <adrenalin>0</adrenalin>\n  </limit>\n"
                                       "</limits>\n");

    // The first visit numbers the sword and rewrites the files in their
    // current form; the second must find all of it as it was. Where he
    // comes back is no longer checked: killers wait in the waiting room.
    start();
    visit(false);
    stop();
    const std::map<std::string, std::string> before = kept_state();
    const uint64_t counter_before = saved_counter();
    ASSERT_NE(before.count("player Vnum") ? before.at("player Vnum").find("Vnum 7002") : std::string::npos,
              std::string::npos)
        << "the sword was kept\n"
        << read_file(player_file()) << read_file(data("debug.log"));
    // Numbered: the sword and the weapon he was made with.
    ASSERT_EQ(lines_with_key(read_file(player_file()), "Seq").size(), 2u);
    EXPECT_NE(before.at("limits.xml").find(">Boris</char>"), std::string::npos) << before.at("limits.xml");

    start();
    visit(false);
    stop();
    const std::map<std::string, std::string> after = kept_state();
    for (const auto& [name, text] : before)
        EXPECT_EQ(after.at(name), text) << name;
    // Numbers handed out after the reboot lie beyond every number kept: the
    // file holds the last number given, the sword's when nothing came after.
    const uint64_t sword = std::stoull(lines_with_key(read_file(player_file()), "Seq")[0].substr(4));
    EXPECT_LE(sword, counter_before);
    EXPECT_GE(saved_counter(), counter_before);

    // The chest read and written back by the container check keeps its
    // contents and their numbers from one check to the next.
    std::string before_check;
    for (int run = 0; run < 2; run++) {
        server_.start({"-checkcontainers", std::to_string(port_)});
        ASSERT_EQ(server_.wait_for_exit(REBOOT_TIMEOUT_MS), 0) << server_.console();
        if (run == 0)
            before_check = read_file(server_.directory() / "containers" / "7.sav");
    }
    EXPECT_EQ(read_file(server_.directory() / "containers" / "7.sav"), before_check);
    EXPECT_NE(before_check.find("Vnum 7001"), std::string::npos) << before_check;
}

// The damage tuning comes from gsn.txt at boot and goes back at shutdown;
// the skills a player has learned come back with him, except a row that
// nobody may learn.
TEST_F(KeptAcrossReboot, SkillTuningAndLearnedSkills)
{
    const fs::path tuning = server_.directory() / "area" / "gsn.txt";
    const std::string acid_blast = "1.500000 2.000000 1.000000 1.000000 acid blast\n";
    write_file(tuning, acid_blast);
    start();
    visit(true);
    std::string player = read_file(player_file());
    const std::vector<std::string> skills = lines_with_key(player, "Sk");
    EXPECT_FALSE(skills.empty()) << player;
    player.insert(player.find("\nEnd\n"), "\nSk 75 'runes'\nSk 60 'steal'");
    write_file(player_file(), player);
    visit(false);
    stop();
    EXPECT_EQ(read_file(tuning), acid_blast + "0 0 0 0 .\n");
    std::vector<std::string> kept = lines_with_key(read_file(player_file()), "Sk");
    std::vector<std::string> expected = skills;
    expected.push_back("Sk 60 'steal'");
    std::sort(kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected) << "runes is rated -2: its line is not kept";
}

} // namespace
