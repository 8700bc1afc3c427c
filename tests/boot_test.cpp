/*
 * Checks the server's boot from outside: a forked child runs Boot_db while an observer writes the
 * steps to a file, and the parent then compares that list, the exit status, the captured console
 * and shutdown.txt with what a case expects. Fixtures build a small world and its files before the
 * fork, so the child inherits both, and what the boot does to memory dies with the child. What it
 * writes to disk stays for the parent to read. Two tests start the real server program instead,
 * and the last group calls build_best_affects directly in the test process.
 */
#include "db.h"

#include "affects.h"
#include "character.h"
#include "mem.h"
#include "paths.h"
#include "service_standins.h"
#include "services.h"
#include "util.h"
#include "support/files.h"
#include "support/form_prototypes.h"
#include "support/log_capture.h"
#include "support/player_saving.h"
#include "support/server_process.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Booting in a child process: the boot changes process-wide state for good
// (services, the world's lists), so each run happens in a fork of the test.

FILE* step_file;

// Each step with the state the boot keeps around it.
void write_step(const char* step)
{
    // The marks show departures from the usual state: a step inside the boot, with no scan running
    // and no current file, is written bare. So "read_config" alone also says that boot_in_progress
    // was set, and a flag changed too early or too late shows up as a different line.
    std::string line = step;
    if (!boot_in_progress)
        line += " [not booting]";
    if (full_scan_in_progress)
        line += " [scanning]";
    if (*current_file_name())
        line += std::string(" [in ") + current_file_name() + "]";
    fprintf(step_file, "%s\n", line.c_str());
    // Flushed step by step so that the file holds everything up to the last step reached,
    // whichever way the process ends.
    fflush(step_file);
}

// What the tagged reader answers for each area file a test names: 0 a
// tagged area, 1 an aborted one, 2 (any name not given) a classic file.
std::map<std::string, int> area_answers;

// Runs in the child after prepare, because prepare may still change area_answers. All six names
// are written whether or not area.lst mentions them; a list that skips one is seen by the missing
// step, not by a missing file.
void write_area_files()
{
    for (const char* name : {"first.are", "second.are", "third.are", "my area.are", "broken.are", "last.are"}) {
        auto found = area_answers.find(name);
        // A name without an entry counts as 2, so a case with an empty map makes each file a
        // classic one.
        const int answer = found == area_answers.end() ? 2 : found->second;
        static const char* const bytes[] = {"#AREAQEV\n#END\n", "#AREAQEV\nbroken 1\n#END\n",
                                            "#AREA\nclassic.are~\nClassic~\nNobody~\n0 0\n#$\n"};
        // The answer is the index into bytes, so the map may hold 0, 1 and 2 and nothing else.
        write_file(name, bytes[answer]);
    }
}

// Gives a printable text for an area the boot did not set, so the "returned" line can be written
// without dereferencing null.
const char* area_name(const AREA_DATA* area)
{
    return area ? area->name : "-";
}

// Gives 0 for a room that was not found, which keeps a missing room visible in the "returned"
// line.
int room_vnum(const ROOM_INDEX_DATA* room)
{
    return room ? room->vnum : 0;
}

// What the parent gathers after the child has ended. Nothing in memory comes back from the child,
// so apart from the exit status everything here is read from files.
struct BootRun {
    int exit_code = -1;
    std::vector<std::string> steps; // the last is "returned ..." when Boot_db came back
    std::string console;
    std::string shutdown;
};

// prepare runs in the child, before the boot.
BootRun boot_in_child(const std::function<void()>& prepare = {})
{
    // A shutdown file left by an earlier run would otherwise be taken for the reason of this one.
    std::remove("shutdown.txt");
    // Buffered output is copied by fork; without the flush the child would print the parent's
    // pending text a second time, into the console file.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int console = open("boot_console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Replacing descriptor 1 catches output written through stdio as well as output written
        // straight to the descriptor.
        dup2(console, 1);
        step_file = fopen("boot_steps.txt", "w");
        // Installed before prepare runs, so that prepare can put its own observer in place and
        // still call write_step from it. step_file has to be open by then.
        boot_step_observer = write_step;
        // The race file fills the race list, which holds the tiny world's.
        race_list.clear();
        if (prepare)
            prepare();
        // After prepare, which may have changed the answers, and before the boot, which reads the
        // files.
        write_area_files();
        Boot_db();
        // These globals are set in the child and are lost with it, so their values travel to the
        // parent as one more step line. On a fatal end this line is not reached, and the last line
        // is then the step that failed.
        fprintf(step_file, "returned reboot=%d rooms=%d,%d,%d,%d mansion=%s limbo=%s waiting=%s arena=%s\n",
                reboot_countdown, room_vnum(altar_room), room_vnum(temple_room), room_vnum(waiting_room),
                room_vnum(waiting_pets_room), area_name(mansion_area), area_name(limbo_area),
                area_name(waiting_area), area_name(arena_template_area));
        fclose(step_file);
        fflush(stdout);
        // _exit leaves out the exit handlers and static destructors inherited from the test
        // program, so the child does not act as a second test runner. It also skips the stdio
        // flush, which is why both streams are dealt with just above.
        _exit(0);
    }
    BootRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    // Folds both kinds of end into one number, as a shell does: exit(1) gives 1, while a death by
    // signal 11 gives 128 + 11 = 139. A crash therefore cannot pass for a fatal end that expects
    // 1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.steps = lines_of(read_file("boot_steps.txt"));
    run.console = read_file("boot_console.txt");
    // The text stays empty when the run left no shutdown file.
    if (fs::exists("shutdown.txt"))
        run.shutdown = read_file("shutdown.txt");
    return run;
}

// Taken from the source tree by an absolute build-time path, as the tests work with relative paths
// in their run directory.
const fs::path shipped_area = fs::path(ZUR_SOURCE_DIR) / "world" / "area";
// The boot takes the quick way with its tables when these are all present; the order tests remove
// one at a time to force the full scan. SetUp and TearDown walk the same list.
const char* const side_files[] = {"clantable.txt", "limits.xml", "petit.txt", "gqstat.xml"};

// An empty table of each kind.
std::string side_file_text(const std::string& name)
{
    if (name == "clantable.txt")
        return "#CLANS\r\n\r\n\r\n#END\r\n";
    if (name == "petit.txt")
        return "#PETITIONS\r\n\r\n#END\r\n";
    return "";
}

// The tiny world with what the boot looks for: the mansion area with the
// halls of the shipped clans, limbo and waiting rooms, and two arena
// templates (the later one counts). The real
// race, social, help and clan files of the shipped world sit in the run
// directory.
class BootTest : public testing::Test {
public:
    // Builds the world in the parent, before any fork. The run directory plays the part of the
    // area directory, hence the sibling paths "../data" and "../player".
    void SetUp() override
    {
        // The map is a global shared by the tests of this program, so answers of an earlier case
        // must not leak into this one.
        area_answers.clear();
        // The range has to start at 400000: the NoMansionArea case raises the minimum by one to
        // 400001, and the boot then reports the area as not loaded.
        mansions = world.add_area("Mansions", "Особняк|и|ов|ам|и|ами|ах", 400000, 400099);
        for (int vnum : {400001, 400002, 400003})
            (new HOME_DATA(world.add_room(mansions, vnum, "Зал")))->flags = HOME_CLAN;
        limbo = world.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        // Rooms 90 and 93 come back from the boot as waiting_room and waiting_pets_room. Both lie
        // in 1..99, which is why the expected line names Limbo as the waiting area too.
        world.add_room(limbo, 2, "Лимб");
        world.add_room(limbo, 90, "Прихожая");
        world.add_room(limbo, 93, "Псарня");
        // Both templates cover the same vnums, so the order of these two calls decides the result:
        // the boot must report Arena2.
        world.add_area("Arena", "Арен|а|ы|е|у|ой|е", 600000, 600099);
        world.add_area("Arena2", "Арен|а|ы|е|у|ой|е", 600000, 600099);
        // The default list has one file with no entry in the answers, so it is classic: the tagged
        // reader is tried first, then load_area_file takes over.
        write_file("area.lst", "first.are\n$\n");
        for (const char* name : {"races.lst", "helps.txt", "social.txt"})
            fs::copy_file(shipped_area / name, name, fs::copy_options::overwrite_existing);
        fs::copy_file(shipped_area / ".." / "data" / "clan.txt", "../data/clan.txt",
                      fs::copy_options::overwrite_existing);
        for (const char* name : side_files)
            write_file(fs::path("../data") / name, side_file_text(name));
        // The full scan reads the player folder, which the run directory has.
        fs::create_directories("../player");
    }

    void TearDown() override
    {
        // The error_code form of remove does not throw, which matters because several tests delete
        // some of these files themselves and fatal runs leave others unwritten.
        std::error_code ignored;
        for (const char* name : {"area.lst", "races.lst", "helps.txt", "social.txt", "shutdown.txt", "boot_steps.txt",
                                 "boot_console.txt", "../data/clan.txt"})
            fs::remove(name, ignored);
        for (const char* name : side_files)
            fs::remove(fs::path("../data") / name, ignored);
        fs::remove_all("../player", ignored);
    }

    // Must be declared before forms: members are built in this order and destroyed in reverse, and
    // forms is constructed from world.
    TinyWorld world;
    FormPrototypes forms{world, false};
    AREA_DATA* mansions = nullptr;
    AREA_DATA* limbo = nullptr;
};

// The steps in their order; the parts that depend on the side files and on
// the container check are spliced in.
std::vector<std::string> expected_steps(bool side_files_present, bool check_containers)
{
    // The bare names fall in the stretch where boot_in_progress is set; the steps marked "[not
    // booting]" at both ends fix where that stretch begins and stops. Moving a step in the boot
    // means moving it here, as the whole list is compared at once.
    std::vector<std::string> steps = {
        "register_services [not booting]",
        "Fread_init [not booting]",
        "read_config",
        "remove_unfinished_writes",
        "ObjectSequencerService::instance",
        "random_seed",
        "check_build_marker",
        "init_skill_table",
        "load_socials",
        "load_races",
        "start_game_clock",
        "auction_reset",
        "wars_init",
        "reboot_countdown",
        "ScriptVarStore::Load",
        "area.lst",
        "load_tagged_area first.are [in first.are]",
        // The tagged reader clears the file context when it hands a file on.
        "load_area_file",
        "areas loaded",
        "well-known rooms",
        "load_helps",
        "fix_exits",
        "run_area_lua_chunks",
        "mansion_area",
        "check_mansions",
        "load_clans",
        "Rating::load",
        "mines_init",
        "alchemy_init",
        "load_vote",
        "Flora::init",
        "arena_template_area",
        "limbo and waiting areas",
        "get_bank",
        "side files",
        "load_notes",
        "boot_transmutter_forms",
        "mark_mobile_specials",
        "runes_load",
    };
    // With the files there the two tables are read; otherwise they are rebuilt by a scan of the
    // players and saved right after it. Full_scan is the one step expected with the scanning mark,
    // so the flag must be cleared again before the saves.
    if (side_files_present)
        steps.insert(steps.end(), {"load_clan_member_table", "load_petitions"});
    else
        steps.insert(steps.end(), {"Full_scan [scanning]", "save_clan_members", "save_petitions"});
    steps.insert(steps.end(), {"load_helpers", "load_testers", "Convert_objects", "load_criminals",
                               "areas_update", "boot_manuals"});
    if (check_containers)
        steps.insert(steps.end(), {"load_all_containers", "save_all_containers"});
    // The last string is the line boot_in_child writes itself. Its rooms stand in the order altar
    // 3054, temple 3001, waiting room 90, pets' waiting room 93.
    steps.insert(steps.end(), {
                                  "load_bans [not booting]",
                                  "load_music [not booting]",
                                  "best_affects [not booting]",
                                  "Murder::load [not booting]",
                                  "GameManager::schedule [not booting]",
                                  "load_dungeon_templates [not booting]",
                                  "load_sphere_maps [not booting]",
                                  "Censor::load [not booting]",
                                  "swear_dictionary_load [not booting]",
                                  "returned reboot=4320 rooms=3054,3001,90,93 mansion=Mansions limbo=Limbo "
                                  "waiting=Limbo arena=Arena2",
                              });
    return steps;
}

struct OrderCase {
    const char* name;
    const char* missing_side_file; // null: all four present
    bool check_containers;
};

// Either file missing alone is enough to expect the full scan, and the resulting steps are the
// same for both.
const OrderCase order_cases[] = {
    {"SideFilesPresent", nullptr, false},
    {"PetitionsMissing", "petit.txt", false},
    {"GlobalQuestStatisticsMissing", "gqstat.xml", false},
    {"ContainerCheck", nullptr, true},
};

// Found by googletest through the argument's type; without it a failing case would be shown as raw
// bytes.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class BootOrder : public BootTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(BootOrder, FollowsTheFixedSequence)
{
    const OrderCase& c = GetParam();
    if (c.missing_side_file)
        fs::remove(fs::path("../data") / c.missing_side_file);
    // Set in the parent before the fork so the child inherits it, and put back afterwards because
    // the parent goes on to run other tests.
    check_containers_at_boot = c.check_containers;
    LogCapture log;
    BootRun run = boot_in_child();
    check_containers_at_boot = false;

    // The shutdown text is attached so that an unexpected fatal end shows its reason in the
    // failure message.
    EXPECT_EQ(run.exit_code, 0) << run.shutdown;
    EXPECT_EQ(run.steps, expected_steps(!c.missing_side_file, c.check_containers));
    // Carriage returns and padding are part of the match: the progress text is written over one
    // console line, and the blanks wipe what a longer text left there.
    EXPECT_NE(run.console.find("\rareas loaded                \r"), std::string::npos);
    const bool scanned =
        log.text().find("Can't open clan members's table or limit table! execute old loading procedure...") !=
        std::string::npos;
    // Compared both ways, so the message must be absent when all side files are present as well as
    // logged when one is missing.
    EXPECT_EQ(scanned, c.missing_side_file != nullptr);
}

// googletest accepts letters, digits and underscores in these names and wants them unique; that
// binds the name field of each case.
INSTANTIATE_TEST_SUITE_P(Boot, BootOrder, testing::ValuesIn(order_cases),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The area list

struct AreaListCase {
    const char* name;
    const char* list;
    // Files that a case lists but leaves out here are classic and bring an extra "load_area_file"
    // step.
    std::map<std::string, int> answers;
    std::vector<std::string> area_steps; // between "area.lst" and "areas loaded"
};

const AreaListCase area_list_cases[] = {
    {"CommentsAndEnd",
     "# skipped.are too.are\n/ slash.are\n;semi.are\nfirst.are second.are\n\n  third.are\n$\nafter.are\n",
     {{"first.are", 0}, {"second.are", 2}, {"third.are", 0}},
     {"load_tagged_area first.are [in first.are]", "load_tagged_area second.are [in second.are]",
      "load_area_file", "load_tagged_area third.are [in third.are]"}},
    {"CommentWordEndingItsLine", "#\nfirst.are ;\nsecond.are\n$\n", {{"first.are", 0}, {"second.are", 0}},
     {"load_tagged_area first.are [in first.are]", "load_tagged_area second.are [in second.are]"}},
    {"EndsAtTheFirstDollarWord", "$end first.are\n", {}, {}},
    {"NoDollarEndsWithTheFile", "first.are\n", {{"first.are", 0}}, {"load_tagged_area first.are [in first.are]"}},
    {"QuotedNameKeepsItsBlank",
     "'my area.are'\n$\n",
     {},
     {"load_tagged_area my area.are [in my area.are]", "load_area_file"}},
};

void PrintTo(const AreaListCase& c, std::ostream* os)
{
    *os << c.name;
}

class AreaList : public BootTest, public testing::WithParamInterface<AreaListCase> {};

TEST_P(AreaList, OffersEveryNamedFileToTheTaggedReaderFirst)
{
    const AreaListCase& c = GetParam();
    // Replaces the list written by SetUp. The answers go into the global before the fork, from
    // where the child's write_area_files picks them up.
    write_file("area.lst", c.list);
    area_answers = c.answers;
    BootRun run = boot_in_child();

    ASSERT_EQ(run.exit_code, 0) << run.shutdown;
    auto begin = std::find(run.steps.begin(), run.steps.end(), "area.lst");
    // Matches by prefix, so the end is found even if the step carries a state mark.
    auto end = std::find_if(run.steps.begin(), run.steps.end(),
                            [](const std::string& step) { return step.rfind("areas loaded", 0) == 0; });
    // Must stop the test on failure: begin + 1 below is not valid if begin is already the end of
    // the list.
    ASSERT_TRUE(begin != run.steps.end() && end != run.steps.end());
    // The range is open at both ends. For EndsAtTheFirstDollarWord the two steps are neighbours,
    // and the result is an empty list.
    EXPECT_EQ(std::vector<std::string>(begin + 1, end), c.area_steps);
}

INSTANTIATE_TEST_SUITE_P(Boot, AreaList, testing::ValuesIn(area_list_cases),
                         [](const testing::TestParamInfo<AreaListCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Fatal ends of the sequence

struct FatalCase {
    const char* name;
    // A plain function pointer, so the cases can use lambdas without captures; what they need
    // reaches them through the fixture.
    void (*prepare)(BootTest& test);
    const char* text;
    const char* last_step; // the step the boot stopped in
};

// Each case breaks one thing and names the step at which the boot must notice it. In
// TaggedReaderAborts first.are still loads as a classic file, broken.are aborts, and last.are is
// not reached. Its last step keeps "[in broken.are]" because the step is written before the reader
// gives up. Altar and temple share one message, so each is removed in a case of its own.
const FatalCase fatal_cases[] = {
    {"NoSocialFile", [](BootTest&) { fs::remove("social.txt"); }, "load_socials: can't open social file",
     "load_socials"},
    {"NoAreaList", [](BootTest&) { fs::remove("area.lst"); }, "Could not open area.lst", "area.lst"},
    {"TaggedReaderAborts",
     [](BootTest&) {
         write_file("area.lst", "first.are\nbroken.are\nlast.are\n$\n");
         area_answers = {{"broken.are", 1}};
     },
     "Could not load some area", "load_tagged_area broken.are [in broken.are]"},
    {"NoAltar", [](BootTest& test) { index_remove_room(test.world.altar); }, "Altar or Temple not found.",
     "well-known rooms"},
    {"NoTemple", [](BootTest& test) { index_remove_room(test.world.temple); }, "Altar or Temple not found.",
     "well-known rooms"},
    {"NoMansionArea", [](BootTest& test) { test.mansions->min_vnum = 400001; }, "mansion.are is not loaded.",
     "mansion_area"},
    {"GiveWithoutMobile", [](BootTest& test) { test.world.add_reset(test.world.glade, 'G', 3013, 0, 0, 0); },
     "Error during link. Abort program.", "fix_exits"},
};

void PrintTo(const FatalCase& c, std::ostream* os)
{
    *os << c.name;
}

class BootFatal : public BootTest, public testing::WithParamInterface<FatalCase> {};

TEST_P(BootFatal, EndsTheProcessWithItsReason)
{
    const FatalCase& c = GetParam();
    // The lambda runs in the child on its copy of the fixture, so removed rooms and changed areas
    // do not touch the world that the parent later tears down. Files it removes are really gone.
    BootRun run = boot_in_child([&] { c.prepare(*this); });

    EXPECT_EQ(run.exit_code, 1);
    // Compared whole, so a second reason or trailing text in the shutdown file would fail as well.
    EXPECT_EQ(run.shutdown, std::string("Abnormal termination of MUD:\r\n") + c.text + "\r\n");
    ASSERT_FALSE(run.steps.empty());
    // A boot that ran on past the error would end in a later step or in the "returned" line.
    EXPECT_EQ(run.steps.back(), c.last_step);
}

INSTANTIATE_TEST_SUITE_P(Boot, BootFatal, testing::ValuesIn(fatal_cases),
                         [](const testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// The forms take their bodies from prototypes 19..44: one missing is named
// on the console before the process ends.
TEST_F(BootTest, AMissingFormPrototypeEndsTheProcessNamingIt)
{
    BootRun run = boot_in_child([] { index_remove_mob(get_mob_index(30)); });

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.shutdown, "Abnormal termination of MUD:\r\nPrototype mob for transmutter form not found.\r\n");
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps.back(), "boot_transmutter_forms");
    // The shutdown file gives the general reason; the vnum and the form's name are on the console
    // alone. The second search starts at this position, which proves that the detail comes before
    // the closing message.
    const size_t named = run.console.find("Prototype mob vnum 30 for transmutter form owl not found.");
    ASSERT_NE(named, std::string::npos) << run.console;
    EXPECT_NE(run.console.find("Abnormal termination of MUD: Prototype mob for transmutter form not found.", named),
              std::string::npos)
        << run.console;
}

// Every area gets its first reset during the boot, before the item
// generator is set up; the one with players in it gets its mobiles.
TEST_F(BootTest, ResetsEveryArea)
{
    BootRun run = boot_in_child([&] {
        world.add_reset(world.glade, 'O', 3013, 0, 5000, 0);
        world.add_reset(world.square, 'M', 5000, 1, 3002, 1);
        // Replaces the observer set by boot_in_child, which is possible because prepare runs
        // later. It looks at the rooms at the moment boot_manuals is announced, so the resets must
        // be complete by then and not merely by the end of the boot.
        boot_step_observer = [](const char* step) {
            write_step(step);
            // The words are labels for a yes or no: anything lying in the glade prints "torch". In
            // the square the first person in the list has to be an npc, since a player standing
            // there must not count as the reset's mobile.
            if (std::string(step) == "boot_manuals")
                fprintf(step_file, "glade %s, square %s\n", get_room_index(5000)->contents ? "torch" : "empty",
                        get_room_index(3002)->people && get_room_index(3002)->people->is_npc() ? "wolf" : "none");
        };
    });

    ASSERT_EQ(run.exit_code, 0) << run.shutdown;
    auto init = std::find(run.steps.begin(), run.steps.end(), "boot_manuals");
    // Checks that a line follows before init + 1 is read below.
    ASSERT_TRUE(init != run.steps.end() && init + 1 != run.steps.end());
    EXPECT_EQ(*(init + 1), "glade torch, square wolf");
}

// Without the petitions file the clan member table and the petitions are
// rebuilt from the player folder and written back.
TEST_F(BootTest, MissingPetitionsRebuildTheTablesFromThePlayerFolder)
{
    fs::remove("../data/petit.txt");
    // A table that is present but out of date: Maria has no place in the result, which shows that
    // the scan replaces the old table and does not add to it.
    write_file("../data/clantable.txt", "#CLANS\r\n\r\nName Maria\r\n\r\n#END\r\n");
    world.ivan->pcdata->clan = world.clan;
    {
        // The player file has to be on disk before the fork, because the scan takes Ivan's clan
        // from there and not from the inherited world. The block ends the saving scope before the
        // boot starts.
        SavingScope saving(true);
        ASSERT_TRUE(world.ivan->save());
    }

    BootRun run = boot_in_child();
    ASSERT_EQ(run.exit_code, 0) << run.shutdown;
    EXPECT_EQ(read_file("../data/clantable.txt"), "#CLANS\r\n\r\nName Ivan\r\n\r\n#END\r\n");
    // Every clan has its entry, the shipped ones after the fixture's.
    EXPECT_EQ(read_file("../data/petit.txt"), "#PETITIONS\r\n\r\nClan Guardians\r\n#~\r\n\r\nClan Hunters\r\n#~\r\n\r\n"
                                              "Clan Keepers\r\n#~\r\n\r\nClan Wanderers\r\n#~\r\n\r\n#END\r\n");
}

// A write killed half way leaves its temporary file; the next boot removes
// each, with a log line. The full scan that rebuilds the tables only reads
// the players: their files and accounts stay as they were, to the byte and
// the modification time.
TEST_F(BootTest, LeftoversOfKilledWritesGoAndTheFullScanWritesNothing)
{
    // Forces the full scan, the path on which an unwanted rewrite of the players could happen.
    fs::remove("../data/petit.txt");
    const fs::path player = "../player/Ivan";
    const fs::path account = "../ipsec/Ivan.ips";
    // The shared account of the fixture comes back for the tests after this.
    const std::string shared_account = read_file(account);
    {
        SavingScope saving(true);
        ASSERT_TRUE(world.ivan->save());
        ASSERT_TRUE(world.ivan->pcdata->login.save());
    }
    // Thirty days back, so that even a rewrite with identical bytes would show as a new
    // modification time. The times are set after the saves, which would otherwise overwrite them.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    const std::string player_bytes = read_file(player);
    const std::string account_bytes = read_file(account);
    fs::last_write_time(player, long_ago);
    fs::last_write_time(account, long_ago);
    // One leftover in each of three directories, named as a dot, the target's name, a dot and six
    // characters: ".Ivan.Xy34Zw" belongs to the player file "Ivan".
    const char* const leftovers[] = {"./.first.are.Ab12Cd", "../player/.Ivan.Xy34Zw", "../ipsec/.Ivan.ips.Qq11Rr"};
    for (const char* leftover : leftovers)
        write_file(leftover, "half");

    BootRun run = boot_in_child();
    ASSERT_EQ(run.exit_code, 0) << run.shutdown;
    for (const char* leftover : leftovers) {
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
        EXPECT_NE(run.console.find(std::string("Boot: removed ") + leftover + ", left by a write that never finished."),
                  std::string::npos)
            << run.console;
    }
    // Without this the checks below would prove nothing, as files also stay unchanged when no scan
    // takes place.
    EXPECT_NE(std::find(run.steps.begin(), run.steps.end(), "Full_scan [scanning]"), run.steps.end());
    EXPECT_EQ(read_file(player), player_bytes);
    EXPECT_EQ(read_file(account), account_bytes);
    EXPECT_EQ(fs::last_write_time(player), long_ago) << "the player file is not rewritten";
    EXPECT_EQ(fs::last_write_time(account), long_ago) << "the account file is not rewritten";
    write_file(account, shared_account);
}

// A bad area file stops the real program; the report naming the file, block,
// tag and line reaches the console, not only the debug log.
TEST(BootProcess, ABadAreaFileShowsItsReasonOnTheConsole)
{
    ServerProcess server;
    write_file(server.directory() / "area" / "area.lst", "broken.are\n$\n");
    write_file(server.directory() / "area" / "broken.are", "#AREAQEV\r\n"
                                                           "eng Broken\r\n"
                                                           "vnum_min 100\r\n"
                                                           "vnum_max 199\r\n"
                                                           "\r\n"
                                                           "#MOB 100\r\n"
                                                           "nonsense 1\r\n");
    // A free port per run keeps the server from clashing with another one on the same machine.
    server.start({std::to_string(free_loopback_port())});
    EXPECT_EQ(server.wait_for_exit(20000), 1) << server.console();
    const std::string console = server.console();
    const size_t reason = console.find("FIN::get_MOB: Tag 'race' must be first in block.");
    ASSERT_NE(reason, std::string::npos) << console;
    // This and the searches after it start at the reason, so the details must follow it in the
    // output; their order among themselves is left open. The block is reported in lower case
    // although the file has "#MOB".
    EXPECT_NE(console.find("NAME: broken.are", reason), std::string::npos) << console;
    EXPECT_NE(console.find("BLOCK: #mob", reason), std::string::npos) << console;
    EXPECT_NE(console.find("TAG: nonsense", reason), std::string::npos) << console;
    EXPECT_NE(console.find("LINE: 7", reason), std::string::npos) << console;
    EXPECT_NE(console.find("Abnormal termination of MUD: Could not load some area", reason), std::string::npos)
        << console;
}

// The real program with an area list that names nothing stops at the rooms
// it cannot do without.
TEST(BootProcess, EmptyAreaListStopsAtTheMissingTemple)
{
    ServerProcess server;
    write_file(server.directory() / "area" / "area.lst", "$\n");
    server.start({std::to_string(free_loopback_port())});
    EXPECT_EQ(server.wait_for_exit(20000), 1) << server.console();
    // Read after the process has ended, when the reason has been written in the server's own area
    // directory.
    const std::string shutdown = read_file(server.directory() / "area" / "shutdown.txt");
    EXPECT_NE(shutdown.find("Abnormal termination of MUD:"), std::string::npos) << shutdown;
    EXPECT_NE(shutdown.find("Altar or Temple not found."), std::string::npos) << shutdown;
}

// ---------------------------------------------------------------------------
// Best-affect tables

constexpr int64_t WEAR_TAKE_FLAG = 1LL << 0;
constexpr int64_t WEAR_FINGER_FLAG = 1LL << 1;
constexpr int64_t WEAR_NECK_FLAG = 1LL << 2;
constexpr int64_t WEAR_TAIL_FLAG = 1LL << 15;
constexpr int64_t WEAR_FLOAT_FLAG = 1LL << 16;
constexpr int64_t ITEM_NORANDOM_FLAG = 0x8000000;
// The slot numbers are the first index of best_affects and do not follow the wear bits: float has
// bit 16 but slot 14, tail has bit 15 and slot 15.
constexpr int SLOT_FINGER = 0;
constexpr int SLOT_NECK = 1;
constexpr int SLOT_FLOAT = 14;
constexpr int SLOT_TAIL = 15;
// The third index has its own numbering, separate from the APPLY_ constants: the tests store
// APPLY_HIT and look it up under LOCATION_HP.
constexpr int LOCATION_HP = 0;
constexpr int LOCATION_HEAL_BONUS = 5;

class BestAffects : public testing::Test {
protected:
    // Makes an armor prototype with a single affect, worn on the finger unless the caller changes
    // wear_flags on the returned pointer. Type 0 is a plain apply; another value ties the affect
    // to a spell.
    OBJ_INDEX_DATA* ring(int vnum, int level, int apply, int modifier, int type = 0)
    {
        OBJ_INDEX_DATA* proto = world.add_obj_proto(world.city, vnum, ITEM_ARMOR, "кольцо ring", "кольц|о|а|у|о|ом|е");
        proto->level = level;
        proto->wear_flags = WEAR_TAKE_FLAG | WEAR_FINGER_FLAG;
        AFFECT af;
        af.type = type;
        af.apply = apply;
        af.modifier = modifier;
        proto->affected.push(af);
        return proto;
    }

    TinyWorld world;
};

TEST_F(BestAffects, KeepTheBestPlainApplyAndItsVnumPerSlotLevelAndLocation)
{
    // The best value stands in the middle: 5 is replaced by 9, and the later 7 must not replace
    // it. The 50 of 3103 would win if affects with a type were counted.
    ring(3100, 10, APPLY_HIT, 5);
    ring(3101, 10, APPLY_HIT, 9);
    ring(3102, 10, APPLY_HIT, 7);
    ring(3103, 10, APPLY_HIT, 50, 17); // a spell's affect, not a plain apply
    ring(3104, 10, APPLY_HEAL_BONUS, 3);
    ring(3105, 11, APPLY_HIT, 2);
    OBJ_INDEX_DATA* amulet = ring(3106, 10, APPLY_HIT, 4);
    amulet->wear_flags = WEAR_TAKE_FLAG | WEAR_NECK_FLAG;
    // Float is looked at before tail though its bit is higher.
    OBJ_INDEX_DATA* orb = ring(3107, 20, APPLY_HIT, 6);
    orb->wear_flags = WEAR_TAIL_FLAG | WEAR_FLOAT_FLAG;
    OBJ_INDEX_DATA* spike = ring(3108, 20, APPLY_HIT, 8);
    spike->wear_flags = WEAR_TAIL_FLAG;
    // With 99 it would win in whichever slot it landed in; the last expected row, finger at level
    // 20 with 0 and vnum 0, shows that it was not put on the finger by default.
    OBJ_INDEX_DATA* pebble = ring(3109, 20, APPLY_HIT, 99);
    pebble->wear_flags = WEAR_TAKE_FLAG; // no slot

    build_best_affects();

    struct Expected {
        int slot, level, location, modifier, vnum;
    };
    const Expected expected[] = {
        {SLOT_FINGER, 10, LOCATION_HP, 9, 3101},        {SLOT_FINGER, 10, LOCATION_HEAL_BONUS, 3, 3104},
        {SLOT_FINGER, 11, LOCATION_HP, 2, 3105},        {SLOT_NECK, 10, LOCATION_HP, 4, 3106},
        {SLOT_FLOAT, 20, LOCATION_HP, 6, 3107},         {SLOT_TAIL, 20, LOCATION_HP, 8, 3108},
        {SLOT_FINGER, 20, LOCATION_HP, 0, 0},
    };
    for (const Expected& e : expected) {
        const BEST_AFFECT& got = best_affects[e.slot][e.level][e.location];
        EXPECT_EQ(got.modifier, e.modifier) << "slot " << e.slot << " level " << e.level;
        EXPECT_EQ(got.vnum, e.vnum) << "slot " << e.slot << " level " << e.level;
    }
}

TEST_F(BestAffects, SkipPrototypesThatMustNotBeRolled)
{
    // The one valid ring has the smallest modifier. Each ring after it breaks one rule and offers
    // more, so a rule that is not applied shows up as a larger number.
    ring(3100, 10, APPLY_HIT, 5);
    ring(3101, 10, APPLY_HIT, 20)->extra_flags |= ITEM_NORANDOM_FLAG;
    ring(3102, 10, APPLY_HIT, 30)->limit = 3;
    AREA_DATA* gods = world.add_area("Gods", "Бог|и|ов|ам|ов|ами|ах", 9000, 9099);
    gods->flags |= AREA_GODSONLY;
    // ring() places its prototypes in the city, so the area is changed afterwards to one marked
    // for gods only.
    ring(9000, 10, APPLY_HIT, 40)->area = gods;
    ring(3103, 102, APPLY_HIT, 50);
    ring(3104, -1, APPLY_HIT, 60);

    build_best_affects();

    EXPECT_EQ(best_affects[SLOT_FINGER][10][LOCATION_HP].modifier, 5);
    EXPECT_EQ(best_affects[SLOT_FINGER][10][LOCATION_HP].vnum, 3100);
    // Levels 102 and -1 must be dropped and not moved to the nearest valid level, so the other
    // levels are all checked for an untouched entry.
    for (int level = 0; level < BEST_AFFECT_LEVELS; ++level) {
        if (level == 10)
            continue;
        EXPECT_EQ(best_affects[SLOT_FINGER][level][LOCATION_HP].modifier, 0) << level;
    }
}

TEST_F(BestAffects, AreClearedBeforeEachBuild)
{
    OBJ_INDEX_DATA* proto = ring(3100, 10, APPLY_HIT, 5);
    build_best_affects();
    // With the ring gone the second build has nothing for this entry, so a remaining 5 could come
    // only from the first build.
    delete proto;
    build_best_affects();
    EXPECT_EQ(best_affects[SLOT_FINGER][10][LOCATION_HP].modifier, 0);
    EXPECT_EQ(best_affects[SLOT_FINGER][10][LOCATION_HP].vnum, 0);
}

} // namespace
