// The whole world saved and read back: the shipped areas plus three fixture
// areas that hold every kind of block, one of them a folder with a home and
// one a classic file. Loading what was saved gives the records of the first
// load, and saving again gives the same bytes, in process and through the
// server's -saveareas mode: a classic area, converted by its first save,
// stays as that save wrote it.
#include "character.h"
#include "db.h"
#include "db2.h"
#include "mem.h"
#include "newolc.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/record_text.h"
#include "support/server_process.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path source_world = fs::path(ZUR_SOURCE_DIR) / "world";
const fs::path fixture_areas = fs::path(ZUR_SOURCE_DIR) / "tests" / "data" / "areas";
// The fixture in the classic format: its first load is not the tagged one.
const char* const CLASSIC_FILE = "mill.are";

// Copies the fixture areas into the area folder and names them in its list.
void add_fixture_areas(const fs::path& area_folder)
{
    fs::copy(fixture_areas, area_folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path list = area_folder / "area.lst";
    std::string text = read_file(list);
    const size_t end = text.rfind("$");
    ASSERT_NE(end, std::string::npos) << text;
    text.insert(end, "marsh.are\nestate.are\nmill.are\n");
    write_file(list, text);
}

// Every file under the folder but the lists and side files, by path.
std::map<std::string, std::string> area_files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".are")
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
    return files;
}

class SavedWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& entry : fs::directory_iterator(source_world / "area"))
            fs::copy(entry.path(), fs::current_path() / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        add_fixture_areas(fs::current_path());
        ASSERT_TRUE(load_races());
    }

    void TearDown() override
    {
        release_areas_and_prototypes();
        while (!race_list.empty())
            delete race_list[race_list.size() - 1];
        // The classic fixture brings a help entry of its own.
        release_area_helps();
    }

    // The areas of the list, read and linked as the boot does.
    void load_areas()
    {
        std::ifstream list("area.lst");
        for (std::string name; list >> name && name != "$";) {
            if (name[0] == '#') {
                std::getline(list, name);
                continue;
            }
            const int tagged = load_tagged_area(name.c_str());
            ASSERT_NE(tagged, 1) << name;
            if (tagged == 2)
                load_area_file(name.c_str());
        }
        fix_exits();
    }

    static std::vector<std::string> describe_world()
    {
        std::vector<std::string> areas;
        for (AREA_DATA* area = area_first; area; area = area->next)
            areas.push_back(describe_area(area));
        return areas;
    }
};

TEST_F(SavedWorld, ReloadsTheSameRecordsAndSavesTheSameBytes)
{
    LogCapture log;
    load_areas();
    const std::vector<std::string> first = describe_world();
    ASSERT_EQ(first.size(), 11u) << log.text();
    save_all_areas();
    const std::map<std::string, std::string> saved = area_files(fs::current_path());
    EXPECT_EQ(log.text().find("[ FATAL ]"), std::string::npos) << log.text();
    EXPECT_TRUE(saved.at(CLASSIC_FILE).starts_with("#AREAQEV\r\n")) << "converted by the save";

    release_areas_and_prototypes();
    load_areas();
    const std::vector<std::string> reloaded = describe_world();
    ASSERT_EQ(reloaded.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i].starts_with(std::string("area ") + CLASSIC_FILE + "|"))
            continue; // first read by the classic reader
        EXPECT_EQ(reloaded[i], first[i]);
    }

    save_all_areas();
    const std::map<std::string, std::string> saved_again = area_files(fs::current_path());
    ASSERT_EQ(saved_again.size(), saved.size());
    for (const auto& [path, text] : saved) {
        SCOPED_TRACE(path);
        EXPECT_EQ(saved_again.at(path), text);
    }
    // The converted area reads back as its first save left it.
    release_areas_and_prototypes();
    load_areas();
    EXPECT_EQ(describe_world(), reloaded);
    // The folder area kept its parts, the home in its own file.
    for (const char* part : {"estate/mobs.are", "estate/objs.are", "estate/rooms.are", "estate/events.are",
                             "estate/home_7151.are"})
        EXPECT_EQ(saved.count(part), 1u) << part;
    EXPECT_NE(saved.at("estate/home_7151.are").find("#OBJ 7110"), std::string::npos);
}

TEST(SaveAreasMode, TwoRunsLeaveTheSameFiles)
{
    ServerProcess server;
    const fs::path area = server.directory() / "area";
    add_fixture_areas(area);
    std::map<std::string, std::string> runs[2];
    for (auto& files : runs) {
        server.start({"-saveareas", std::to_string(free_loopback_port())});
        ASSERT_EQ(server.wait_for_exit(EXIT_TIMEOUT_MS), 0) << server.console();
        ASSERT_NE(server.console().find("Normal termination of game."), std::string::npos) << server.console();
        files = area_files(area);
    }
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_NE(runs[0].at("marsh.are").find("#MOB 7000\r\nRACE wolf\r\nLEVEL 20\r\n"), std::string::npos);
    EXPECT_TRUE(runs[0].at(CLASSIC_FILE).starts_with("#AREAQEV\r\n"));
}

} // namespace
