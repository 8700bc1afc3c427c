// The immortals' script inspection over TCP on the shipped world: the
// handlers and variables of the stable horse, the converted triggers of a
// classic belfry added to the world, and the bytecode of the town's bell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace fs = std::filesystem;

namespace script_inspect_e2e {

class ScriptInspectionOverTcp : public WorldOverTcp {
protected:
    // The belfry is a classic file with old trigger lines. Its handlers run
    // no Lua and log so whenever they are raised, so the shipped world does
    // without it.
    void SetUp() override
    {
        const fs::path area = server_.directory() / "area";
        fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "tests" / "data" / "areas" / "old_belfry.are", area / "old_belfry.are");
        std::string list = read_file(area / "area.lst");
        const size_t end = list.rfind("$");
        ASSERT_NE(end, std::string::npos) << list;
        list.insert(end, "old_belfry.are\n");
        write_file(area / "area.lst", list);
        WorldOverTcp::SetUp();
    }
    void make_immortal(const NewCharacter& c)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "102"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", "3054"));
        // A listing is longer than a default page.
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Scro", "500"));
    }
    // The answer, colours left out, line ends as "\n".
    static std::string said(TcpDialogue& d, const std::string& line)
    {
        std::string text = plain(command(d, line));
        for (size_t at; (at = text.find('\r')) != std::string::npos;)
            text.erase(at, 1);
        return text;
    }
};

TEST_F(ScriptInspectionOverTcp, AnImmortalLooksAtScriptsAndConvertedTriggers)
{
    ASSERT_NO_FATAL_FAILURE(make_immortal(ALEX));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);

    // The horse counts its visitors.
    command(*alex, "east");

    struct Row {
        const char* line;
        std::vector<const char*> answer; // each on a line, in order
    };
    const Row rows[] = {
        {"scdump", {"Эта команда работала со старым скриптингом. Будет вырезана."}},
        {"scdasm", {"Usage: scdasm <function>"}},
        {"scdasm print", {"No such function."}},
        {"scdasm string", {"No such function."}},
        {"scstat", {"Usage: scstat <mob|char|obj|room|моб|персонаж|чар|предмет|объект> name"}},
        {"scstat foo x", {"Usage: scstat <mob|obj|room> name"}},
        {"scstat mob horse",
         {"Character horse лошадь (3000)",
          "GREET lua:stable_horse.greet 100% PARAM 'none' options 'stable_horse.greet' instances 0",
          "Optimizations: None", "Variable visitors type INT value 1"}},
        {"scstat obj nothing", {"nothing: no such object"}},
        {"scstat предмет nothing", {"nothing: no such object"}},
        {"scstat room 99999", {"99999: no such room"}},
        {"scstat room 3054", {"Room ", "(3054)", "No events found"}},
        {"scstat mob ringer",
         {"Character ringer звонарь", "(3200)", "RANDOM M3200 40% PARAM 'none' options '' instances 0",
          "Optimizations:  RANDOM"}},
        {"scstat room 3200",
         {"Room Колокольня(3200)", "SPEECH R3200 100% PARAM 'hello' options '' instances 0",
          "Optimizations: None"}},
    };
    for (const Row& row : rows) {
        const std::string text = said(*alex, row.line);
        size_t at = 0;
        for (const char* part : row.answer) {
            const size_t found = text.find(utf8(part), at);
            EXPECT_NE(found, std::string::npos) << row.line << ": " << utf8(part) << " not in\n" << text;
            if (found != std::string::npos)
                at = found;
        }
    }
    // Mortals have none of these commands.
    expect_said(command(*boris, "scstat room 3054"), "Чего?");
}

TEST_F(ScriptInspectionOverTcp, TheTownBellIsListedWithItsLines)
{
    ASSERT_NO_FATAL_FAILURE(make_immortal(ALEX));
    auto alex = come_back(ALEX);
    const std::string text = said(*alex, "scdasm town_bell");
    // In order: the header, the parameter line, the first source line and
    // its code, the debug sections, then the nested function.
    const char* const parts[] = {
        "\nfunction <midgaard.are:",
        "1 param, ",
        "\nlocal words = {\"бом\", \"бам\", \"бим\", \"бом\", \"бам\", \"бим\", \"дон\"}\n\t1\tNEWTABLE \t",
        "\tSETLIST  \t",
        "\tFORPREP  \t",
        "\tFORLOOP  \t",
        "\nconstants (",
        "\t\"{x\\001{R\"",
        "\nlocals (",
        "\thours\t1\t",
        "\nupvalues (",
        "\nfunction <midgaard.are:",
        "\tGETUPVAL \t",
        "; stroke_word",
    };
    size_t at = 0;
    for (const char* part : parts) {
        const size_t found = text.find(utf8(part), at);
        ASSERT_NE(found, std::string::npos) << utf8(part) << " not in\n" << text;
        at = found + 1;
    }
}

} // namespace script_inspect_e2e
