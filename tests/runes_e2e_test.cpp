// Rune writings with the real program on the shipped world over TCP: a
// runes.xml of two writings is there before the server boots, and a player
// wears, reads and takes off rings that bear them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Writing 1: strength +1..10 and the spell "detect invis" kept up;
// writing 2: only for red PK players. Both work until 2100.
const char* const RUNES_E2E_FILE = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                   "<writings>\n"
                                   "  <writing id=\"1\">\n"
                                   "    <char id=\"0\" name=\"\"/>\n"
                                   "    <discharging>4102444800</discharging>\n"
                                   "    <obj_vnum>3016</obj_vnum>\n"
                                   "    <affects><affect>81</affect><affect>16</affect></affects>\n"
                                   "    <word><rune gem=\"2\">5</rune></word>\n"
                                   "  </writing>\n"
                                   "  <writing id=\"2\">\n"
                                   "    <char id=\"0\" name=\"\"/>\n"
                                   "    <discharging>4102444800</discharging>\n"
                                   "    <obj_vnum>3017</obj_vnum>\n"
                                   "    <flags>2</flags>\n"
                                   "    <affects><affect>82</affect></affects>\n"
                                   "    <word/>\n"
                                   "  </writing>\n"
                                   "</writings>\n";

class RunesOverTcp : public WorldOverTcp {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(server_.directory() / "data");
        write_file(server_.directory() / "data" / "runes.xml", RUNES_E2E_FILE);
        WorldOverTcp::SetUp();
    }

    // The current strength of the score sheet, -1 when it is not there.
    static int current_strength(const std::string& sheet)
    {
        static const std::regex strength("(Str|" + utf8("Сила") + "): *[0-9]+\\(([0-9]+)\\)");
        std::smatch found;
        const std::string text = plain(sheet);
        return std::regex_search(text, found, strength) ? std::stoi(found[2]) : -1;
    }
};

TEST_F(RunesOverTcp, WritingsGrantAndRefuse)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(drop_objects(ALEX.name));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Attr", "13 13 13 13 13"));
    ASSERT_NO_FATAL_FAILURE(add_block(ALEX.name, "#O\nVnum 3016\nAffect 131072 -1 1 2006 0 A 'runes'\nEnd\n\n"
                                                 "#O\nVnum 3017\nAffect 131072 -1 1 2006 0 B 'runes'\nEnd\n\n"));
    auto alex = come_back(ALEX);

    const int before = current_strength(command(*alex, "score"));
    ASSERT_EQ(before, 13);
    EXPECT_FALSE(plain_holds(command(*alex, "affects"), "обнаружение невидимого"));

    command(*alex, "wear copper");
    const int worn = current_strength(command(*alex, "score"));
    EXPECT_GE(worn, before + 1);
    EXPECT_LE(worn, before + 10);
    expect_said(command(*alex, "affects"), "обнаружение невидимого");

    command(*alex, "remove copper");
    EXPECT_EQ(current_strength(command(*alex, "score")), before);
    EXPECT_FALSE(plain_holds(command(*alex, "affects"), "обнаружение невидимого"));

    expect_said(command(*alex, "wear tin"), "Оловянное кольцо может надеть только -PK-.");
    EXPECT_EQ(current_strength(command(*alex, "score")), before);
    expect_said(command(*alex, "inventory"), "оловянное кольцо");

    // Leaving the game keeps the writings of what he carries.
    alex->say("quit");
    alex->expect_closed();
    EXPECT_EQ(read_file(server_.directory() / "data" / "runes.xml"), RUNES_E2E_FILE);
    alex = come_back(ALEX);
    command(*alex, "wear copper");
    EXPECT_GT(current_strength(command(*alex, "score")), before);
}

} // namespace
