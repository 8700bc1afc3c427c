/*
 * Checks what the server writes to its logs: bug and warning reports with the context they carry,
 * time-stamped lines, the shutdown notice, and the record of coins and items changing hands. Most
 * tests set up a file context or enter sections through core_info, log something and compare the
 * captured text. That context, the switches and bug_logging are global, so the fixture resets the
 * context around each of its tests, and a test that changes bug_logging puts it back. Game records
 * come from pools, where a discarded record stays readable until the garbage collector runs, and
 * the reports depend on that difference.
 */
#include "util.h"

#include "mem.h"
#include "paths.h"
#include "platform/clock.h"
#include "services.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include "support/files.h"
#include "support/service_list.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Keeps the wall time still so that a stamp can be predicted to the second. The monotonic time
// stays 0, so nothing that waits for an interval comes due.
struct FixedClock : ClockSource {
    int64_t seconds;
    explicit FixedClock(int64_t s) : seconds(s) {}
    uint64_t monotonic_microseconds() override { return 0; }
    int64_t wall_seconds() override { return seconds; }
};

// Empties the service list first, so a test can call this again in mid-course and end with just
// these two switches at the new values.
void set_switches(bool bugs, bool traps = false)
{
    delete_all_services();
    add_switch("bugs", "", bugs);
    add_switch("bug_trap", "", traps);
}

// A room in an area, a mobile and a player standing in it, a sword.
class CrashContextTest : public testing::Test {
protected:
    // The places are linked as in the game, character to room to area, because the reports follow
    // those links to fill in what core_info was not given.
    void SetUp() override
    {
        set_switches(true);
        // With true the whole context goes, whatever its depth; with false one section is left.
        clear_core_info(true);
        clear_file_context();
        area.name = dup_string("Midgaard");
        room.vnum = 3001;
        room.name = dup_string("Temple");
        room.area = &area;
        guard_proto.vnum = 3060;
        guard = char_pool().take(__FILE__, __LINE__);
        guard->name = dup_string("guard");
        // A prototype gives the guard the vnum that the logs show. The hero has none, and the
        // transfer log prints 0 for him.
        guard->prototype = &guard_proto;
        guard->in_room = &room;
        hero = char_pool().take(__FILE__, __LINE__);
        hero->name = dup_string("Hero");
        // Leaves ACT_IS_NPC clear, so the reports name him as PC and not as MOB.
        hero->act = 0;
        hero->in_room = &room;
        sword_proto.vnum = 3021;
        sword_proto.name = dup_string("sword proto");
        sword = object_pool().take(__FILE__, __LINE__);
        sword->name = dup_string("sword");
        sword->prototype = &sword_proto;
    }

    // The context is cleared first, so that it does not hold on to the records discarded next.
    // Discarding does not free them; the collector at the end does. A test that discards one of
    // these records itself must set the pointer to null, or it would be discarded twice.
    void TearDown() override
    {
        clear_core_info(true);
        clear_file_context();
        char_pool().discard(guard);
        char_pool().discard(hero);
        object_pool().discard(sword);
        FF_ALLOCATOR::instance().garbage_collector();
    }

    ServiceListScope services_;
    AREA_DATA area;
    ROOM_INDEX_DATA room;
    MOB_INDEX_DATA guard_proto;
    OBJ_INDEX_DATA sword_proto;
    CHAR_DATA* guard = nullptr;
    CHAR_DATA* hero = nullptr;
    OBJ_DATA* sword = nullptr;
};

} // namespace

// Without a file or core context the report is a single line. A message that comes out empty loses
// its MSG part, and the bare tag remains.
TEST_F(CrashContextTest, ReportWithoutContextIsTagAndMessage)
{
    LogCapture log;
    log_bug("x");
    log_warning("y");
    log_bug("%s", "");
    EXPECT_EQ(log.text(), "[ BUG ] MSG: x\n[ WARNING ] MSG: y\n[ BUG ]\n");
}

TEST_F(CrashContextTest, ReportCarriesFileAndCoreBlocks)
{
    FileContext& file = file_context();
    snprintf(file.name, sizeof file.name, "midgaard.are");
    snprintf(file.block, sizeof file.block, "#MOB");
    snprintf(file.tag, sizeof file.tag, "Level");
    file.line = 17;
    file.vnum = 3060;
    // The last two arguments are null, so the ROOM and AREA lines expected below have to be found
    // through the records that were passed. The second text argument is empty, and its ARG2 line
    // is left out.
    core_info("char_update", "north", "", guard, hero, sword, &sword_proto, nullptr, nullptr);

    LogCapture log;
    log_bug("x");
    EXPECT_EQ(log.text(), "[ BUG ] MSG: x\n"
                          "FILE:\n[\n"
                          "    NAME: midgaard.are\n"
                          "    BLOCK: #MOB\n"
                          "    TAG: Level\n"
                          "    LINE: 17\n"
                          "    VNUM: 3060\n"
                          "]\n"
                          "CORE:\n[\n"
                          "    STATE: /char_update\n"
                          "    ARG: north\n"
                          "    CHAR: MOB #3060 (guard)\n"
                          "    VICTIM: PC Hero\n"
                          "    OBJ: #3021 (sword)\n"
                          "    OBJ INDEX: #3021 (sword)\n"
                          "    ROOM: #3001 (Temple)\n"
                          "    AREA: Midgaard\n"
                          "]\n");
}

// Just the name is filled in. The block, the tag, the line and the vnum keep their cleared state,
// and none of them may appear as an empty or meaningless entry.
TEST_F(CrashContextTest, EmptyFileFieldsAndUnknownNumbersAreLeftOut)
{
    FileContext& file = file_context();
    snprintf(file.name, sizeof file.name, "clan.txt");
    LogCapture log;
    log_warning("w");
    EXPECT_EQ(log.text(), "[ WARNING ] MSG: w\nFILE:\n[\n    NAME: clan.txt\n]\n");
}

TEST_F(CrashContextTest, ArgumentsAreCutAt200Characters)
{
    std::string long_argument(300, 'a');
    core_info("interpret", long_argument.c_str(), long_argument.c_str(), nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr);
    LogCapture log;
    log_bug("x");
    std::string expected_arg = "    ARG: " + std::string(200, 'a') + "\n";
    std::string expected_arg2 = "    ARG2: " + std::string(200, 'a') + "\n";
    std::string text = log.text();
    EXPECT_NE(text.find(expected_arg), std::string::npos);
    EXPECT_NE(text.find(expected_arg2), std::string::npos);
    // The first two checks would also pass on longer text if the line break fell elsewhere, so
    // this one rules out a run of 201 anywhere in the report.
    EXPECT_EQ(text.find(std::string(201, 'a')), std::string::npos);
}

TEST_F(CrashContextTest, RecordReleasedThisPulseShowsInvalidAndIsForgottenAfterThePulse)
{
    core_info("mobile_update", nullptr, nullptr, guard, nullptr, sword, nullptr, nullptr, nullptr);
    // Discarded after the context took them. The records are still in memory at this point, so a
    // report can look at them and show INVALID.
    char_pool().discard(guard);
    object_pool().discard(sword);
    {
        LogCapture log;
        log_bug("x");
        std::string text = log.text();
        EXPECT_NE(text.find("    CHAR: INVALID\n"), std::string::npos) << text;
        EXPECT_NE(text.find("    OBJ: INVALID\n"), std::string::npos) << text;
    }
    // The end-of-pulse collection frees them; the context must let go.
    FF_ALLOCATOR::instance().garbage_collector();
    {
        LogCapture log;
        log_bug("x");
        EXPECT_EQ(log.text(), "[ BUG ] MSG: x\nCORE:\n[\n    STATE: /mobile_update\n]\n");
    }
    // Both are already discarded, and TearDown must not do it again.
    guard = nullptr;
    sword = nullptr;
}

// Context can be found through several steps: the sword lies in a bag, the bag is carried by the
// hero, the hero stands in a room, and the room belongs to an area. With just the sword passed in,
// the report still names all of them.
TEST_F(CrashContextTest, MissingPlacesAreFilledFromObjectCharacterAndVictim)
{
    // An object in a bag carried by the hero: carrier and room come from the bag.
    OBJ_DATA* bag = object_pool().take(__FILE__, __LINE__);
    bag->carried_by = hero;
    sword->in_obj = bag;
    core_info("a", nullptr, nullptr, nullptr, nullptr, sword, nullptr, nullptr, nullptr);
    LogCapture log;
    log_bug("x");
    std::string text = log.text();
    EXPECT_NE(text.find("    CHAR: PC Hero\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    ROOM: #3001 (Temple)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    AREA: Midgaard\n"), std::string::npos) << text;
    // Unlinked before the bag goes, so the sword is not left pointing at a discarded record.
    sword->in_obj = nullptr;
    object_pool().discard(bag);

    // An invalid character is dropped; the victim then supplies room and area.
    clear_core_info(true);
    // Here the guard is discarded before core_info sees him, so he is dropped on entry and has no
    // CHAR line at all. A character discarded afterwards would be shown as INVALID.
    char_pool().discard(guard);
    core_info("b", nullptr, nullptr, guard, hero, nullptr, nullptr, nullptr, nullptr);
    LogCapture second;
    log_bug("y");
    text = second.text();
    EXPECT_EQ(text.find("    CHAR:"), std::string::npos) << text;
    EXPECT_NE(text.find("    ROOM: #3001 (Temple)\n"), std::string::npos) << text;
    guard = nullptr;
}

// The depth counts the sections entered and the path joins their names, so leaving one has to cut
// exactly the last name. Three sections leave "/update/char_update" after one step back.
TEST_F(CrashContextTest, LeavingASectionRemovesExactlyItsName)
{
    core_info("update", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    core_info("char_update", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    core_info("regen", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(core_info_depth(), 3);
    clear_core_info(false);
    EXPECT_EQ(core_info_depth(), 2);
    EXPECT_STREQ(core_info_path(), "/update/char_update");

    // A name too long for the path is not appended; leaving it keeps the rest.
    std::string huge(5000, 'z');
    // The section is entered, but its name is not in the path. The step back that follows must
    // therefore not cut "char_update", which is still open.
    core_info(huge.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(core_info_path(), "/update/char_update");
    clear_core_info(false);
    EXPECT_STREQ(core_info_path(), "/update/char_update");

    clear_core_info(false);
    clear_core_info(false); // depth 1: the whole path goes
    EXPECT_EQ(core_info_depth(), 0);
    EXPECT_STREQ(core_info_path(), "");
}

// Leaving the last open section also drops the guard, or the next unrelated section would report a
// character it has nothing to do with.
TEST_F(CrashContextTest, LeavingTheOutermostSectionForgetsTheRecords)
{
    core_info("outer", nullptr, nullptr, guard, nullptr, nullptr, nullptr, nullptr, nullptr);
    clear_core_info(false);
    core_info("next", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    LogCapture log;
    log_bug("x");
    EXPECT_EQ(log.text(), "[ BUG ] MSG: x\nCORE:\n[\n    STATE: /next\n]\n");
}

// Two separate controls silence log_bug, the "bugs" switch and the bug_logging flag, and warnings
// get past both. With bug_logging off, a plain log line no longer reaches the log file either.
TEST_F(CrashContextTest, SwitchesDecideWhatIsWritten)
{
    set_switches(false);
    {
        LogCapture log;
        log_bug("silent");
        log_warning("loud");
        EXPECT_EQ(log.text(), "[ WARNING ] MSG: loud\n");
    }
    set_switches(true);
    bug_logging = false;
    {
        LogCapture capture;
        log_bug("silent");
        log("console only");
        log_warning("loud");
        EXPECT_EQ(capture.text(), "[ WARNING ] MSG: loud\n");
    }
    // A global flag that SetUp does not restore, so it is put back for the tests that follow.
    bug_logging = true;
}

TEST(LogLine, GoesToConsoleAndDebugLogWithTheTime)
{
    FixedClock clock(1700000000);
    set_clock_source(&clock);
    time_t when = 1700000000;
    char stamp[64];
    ctime_r(&when, stamp);
    // The text from ctime_r has 24 characters and then a line break, which would otherwise split
    // the expected line. The stamp and the log both use local time, so the time zone does not
    // matter.
    stamp[24] = '\0';

    LogCapture capture;
    testing::internal::CaptureStdout();
    log("Server revision  %d", 2900);
    std::string console = testing::internal::GetCapturedStdout();
    // The clock lives on this function's stack, so it must be unhooked before the function
    // returns.
    set_clock_source(nullptr);

    EXPECT_EQ(console, std::string(stamp) + " :: Server revision  2900\n");
    // The log file ends its lines with a carriage return and a line feed, the console with a line
    // feed alone.
    EXPECT_EQ(capture.text(), std::string(stamp) + " :: Server revision  2900\r\n");
}

// An operator rotates the log (moves it away) or deletes it while the
// server runs: the lines go on in a new log within a second.
TEST(LogLine, LogTakenAwayIsStartedAgainWithinASecond)
{
    const std::string log_path = "../data/debug.log", moved = "../data/debug.log.old";
    // Both ways of losing the file are tried. After a rename the old text can still be read back,
    // after a removal just the new log can be checked.
    for (const bool rotated : {true, false}) {
        ManualClock clock;
        time_t when = time_t(clock.wall);
        char stamp[64];
        ctime_r(&when, stamp);
        stamp[24] = '\0';
        testing::internal::CaptureStdout();
        log("before");
        if (rotated)
            std::filesystem::rename(log_path, moved);
        else
            std::filesystem::remove(log_path);
        // Logged before a second has passed, so it still goes to the file that was opened earlier.
        // That file stays writable under its new name, or with no name at all.
        log("meanwhile");
        // One second in microseconds. The wall time stands still, so the same stamp fits all three
        // lines.
        clock.now += 1'000'000;
        log("after");
        testing::internal::GetCapturedStdout();
        // Compares the whole file: a new log must hold the line "after" and nothing carried over.
        EXPECT_EQ(read_file(log_path), std::string(stamp) + " :: after\r\n") << rotated;
        if (rotated) {
            const std::string old = read_file(moved);
            const std::string tail = std::string(stamp) + " :: before\r\n" + stamp + " :: meanwhile\r\n";
            // The moved log may begin with lines from earlier tests, so just its end is compared.
            // Taking the smaller size keeps the subtraction from wrapping around when the file is
            // shorter than the expected tail.
            EXPECT_EQ(old.substr(old.size() - std::min(old.size(), tail.size())), tail);
        }
    }
    std::filesystem::remove(moved);
}

TEST(LogLine, NullFormatIsABug)
{
    LogCapture capture;
    log(nullptr);
    // The message brings its own line break and the report adds another, hence two at the end.
    EXPECT_EQ(capture.text(), "[ BUG ] MSG: log: fmt == NULL!\n\n");
}

TEST(FatalExit, WritesTheShutdownFileAndEndsWithCodeOne)
{
    LogCapture log;
    // The exit happens in a child process, so the test itself goes on. What the child wrote to
    // disk, the shutdown file and the log, is still there for the checks below.
    EXPECT_EXIT(fatal_exit("x"), testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file("shutdown.txt"), "Abnormal termination of MUD:\r\nx\r\n");
    EXPECT_EQ(log.text(), "[ BUG ] MSG: MUD abnormal termination.\n");

    LogCapture quiet;
    // The second argument keeps the bug report out of the log, but the shutdown file is written
    // all the same.
    EXPECT_EXIT(fatal_exit("y", true), testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file("shutdown.txt"), "Abnormal termination of MUD:\r\ny\r\n");
    EXPECT_EQ(quiet.text(), "");
}

// With the trap switch on, bug_trap walks object_list and stops the process at an object whose
// carrier has been released. The sword is set as the head of that list, and the guard is discarded
// after being linked to it.
TEST_F(CrashContextTest, BugTrapStopsOnAnObjectHeldByAReleasedCharacter)
{
    set_switches(true, true);
    sword->carried_by = guard;
    object_list = sword;
    core_info("fine", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    char_pool().discard(guard);
    LogCapture log;
    // The process dies in a child, so the parent has to undo the global object_list itself, before
    // TearDown discards the sword.
    EXPECT_DEATH(bug_trap("[!!!] test"), "");
    EXPECT_EQ(log.text(), "[ BUG ] MSG: [!!!] test: Bad carried_by field in object sword (3021)\n\n"
                          "CORE:\n[\n    STATE: /fine\n]\n");
    object_list = nullptr;
    guard = nullptr;
}

// The transfer log names characters by name and mobile vnum, objects by
// count, nominative and vnum.
class TransferLogTest : public CrashContextTest {
protected:
    // The prototype's own description is set just when it is still empty. A test can therefore
    // fill it in beforehand and make an object whose name differs from its prototype's, which the
    // log treats as restrung.
    OBJ_DATA* make_object(int vnum_of, OBJ_INDEX_DATA* proto, const char* short_descr)
    {
        proto->vnum = vnum_of;
        if (!proto->short_descr[0])
            proto->short_descr = dup_string(short_descr);
        OBJ_DATA* obj = object_pool().take(__FILE__, __LINE__);
        obj->prototype = proto;
        obj->short_descr = dup_string(short_descr);
        objects.push_back(obj);
        return obj;
    }

    // Runs before the base TearDown, whose collector then frees these objects along with the other
    // records.
    void TearDown() override
    {
        for (OBJ_DATA* obj : objects)
            object_pool().discard(obj);
        CrashContextTest::TearDown();
    }

    std::vector<OBJ_DATA*> objects;
};

// The limit is inclusive: 399999 is silent and 400000 is logged. A last argument of true silences
// a transfer, and a sale is not logged here even at 500000.
TEST_F(TransferLogTest, CoinsFrom400000AreLogged)
{
    LogCapture log;
    log_coin_transfer(hero, 399999, guard, TRANSFER_GIVE, false);
    log_coin_transfer(hero, 400000, guard, TRANSFER_GIVE, true);
    log_coin_transfer(hero, 500000, guard, TRANSFER_SELL, false);
    EXPECT_EQ(log.text(), "");

    log_coin_transfer(hero, 400000, guard, TRANSFER_GIVE, false);
    log_coin_transfer(hero, 400000, &room, TRANSFER_DROP, false);
    std::string text = log.text();
    EXPECT_NE(text.find(" :: Give 400000 coins from char Hero [0] to char guard [3060].\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(" :: Drop 400000 coin from char Hero [0] to room Temple [3001].\r\n"), std::string::npos)
        << text;
}

// The contents are visited before the container, in list order: ring, amulet, bag. The ring and
// the bag are logged because their prototypes have a limit, the amulet because of its extra flag
// in spite of its low vnum.
TEST_F(TransferLogTest, ContainerLogsItsContentsFirst)
{
    OBJ_INDEX_DATA bag_proto, ring_proto, amulet_proto, bread_proto;
    OBJ_DATA* bag = make_object(3100, &bag_proto, "сумк|а|и|е|у|ой|е");
    bag->item_type = ITEM_CONTAINER;
    bag_proto.limit = 5;
    OBJ_DATA* ring = make_object(3101, &ring_proto, "кольц|о|а|у|о|ом|е");
    ring_proto.limit = 2;
    OBJ_DATA* amulet = make_object(50, &amulet_proto, "амулет");
    amulet->extra_flags = 0x20000000;
    OBJ_DATA* bread = make_object(3102, &bread_proto, "хлеб"); // neither limited nor changed
    bag->contains = ring;
    ring->next_content = amulet;
    amulet->next_content = bread;

    LogCapture log;
    log_item_transfer(hero, bag, guard, TRANSFER_GIVE, false, 1);
    std::string text = log.text();
    // The name is built from the stem and its first ending: "кольц|о|а|у|о|ом|е" is written as
    // "кольцо".
    size_t ring_at = text.find("Give 1*'кольцо' [3101] from char Hero [0] to char guard [3060].");
    size_t amulet_at = text.find("Give 1*'амулет' [50] from char Hero [0] to char guard [3060].");
    size_t bag_at = text.find("Give 1*'сумка' [3100] from char Hero [0] to char guard [3060].");
    ASSERT_NE(ring_at, std::string::npos) << text;
    ASSERT_NE(amulet_at, std::string::npos) << text;
    ASSERT_NE(bag_at, std::string::npos) << text;
    EXPECT_LT(ring_at, amulet_at);
    EXPECT_LT(amulet_at, bag_at);
    EXPECT_EQ(text.find("хлеб"), std::string::npos);
}

TEST_F(TransferLogTest, WhichObjectsAreWorthLogging)
{
    // One object per row and whether its transfer should appear. A limit of -1 means none. A limit
    // or a changed name makes an object worth a line, while a kind that is left out, or a changed
    // name on a low vnum, does not.
    struct Case {
        int vnum;
        int item_type;
        int limit;
        bool renamed;
        bool logged;
    } cases[] = {
        {3200, ITEM_TRASH, -1, false, false}, // ordinary
        {3200, ITEM_TRASH, 1, false, true},   // limited
        {3200, 38, 1, false, false},          // never logged kind
        {3200, ITEM_TRASH, -1, true, true},   // restrung
        {89, ITEM_TRASH, -1, true, false},    // restrung but a low vnum
    };
    for (const Case& c : cases) {
        OBJ_INDEX_DATA proto;
        proto.limit = c.limit;
        // Set before make_object, which would otherwise copy the object's name here and make the
        // restrung rows look ordinary.
        proto.short_descr = dup_string("камень");
        OBJ_DATA* stone = make_object(c.vnum, &proto, c.renamed ? "алмаз" : "камень");
        stone->item_type = c.item_type;
        LogCapture log;
        log_item_transfer(hero, stone, &room, TRANSFER_DROP, false, 3);
        EXPECT_EQ(log.text().find(" from char Hero [0] to room Temple [3001].") != std::string::npos, c.logged)
            << c.vnum << " " << c.item_type << " " << c.limit << " " << c.renamed;
        // The prototype is local to this pass of the loop, so the object goes before it does.
        // Taking it off the list keeps TearDown from discarding it a second time.
        object_pool().discard(stone);
        objects.pop_back();
    }
}

TEST_F(TransferLogTest, MoneyObjectsGoToTheCoinLog)
{
    OBJ_INDEX_DATA coins_proto;
    OBJ_DATA* coins = make_object(5, &coins_proto, "монеты");
    coins->item_type = ITEM_MONEY;
    coins->value[0] = 50;   // silver
    coins->value[1] = 4000; // gold
    LogCapture log;
    // Money passes through the item function but is judged as coins: 4000 gold * 100 + 50 silver =
    // 400050, just over the limit of 400000.
    log_item_transfer(hero, coins, &room, TRANSFER_GET_ROOM, false, 1);
    EXPECT_NE(log.text().find("Get 400050 coin from room Temple [3001] to char Hero [0]."), std::string::npos);

    // Beyond 21474836 gold the total no longer fits an int.
    coins->value[1] = 25000000;
    // 25000000 * 100 + 50 = 2500000050, more than the 2147483647 a 32-bit int can hold, so the sum
    // has to be made in a wider type.
    log_item_transfer(hero, coins, &room, TRANSFER_GET_ROOM, false, 1);
    EXPECT_NE(log.text().find("Get 2500000050 coin from room Temple [3001] to char Hero [0]."), std::string::npos)
        << log.text();
}

TEST_F(TransferLogTest, EveryKindHasItsLine)
{
    OBJ_INDEX_DATA ring_proto, chest_proto;
    OBJ_DATA* ring = make_object(3101, &ring_proto, "кольц|о|а|у|о|ом|е");
    // The limit makes the ring worth logging; without it the item lines would be missing for every
    // kind.
    ring_proto.limit = 2;
    OBJ_DATA* chest = make_object(3300, &chest_proto, "сундук");
    struct Case {
        int kind;
        // Untyped, because the kind decides what it points to: a character, a room or an object. A
        // row that pairs a kind with the wrong sort of target would have its memory read as
        // something else.
        void* target;
        const char* item_line;
        const char* coin_line; // null: not logged
    } cases[] = {
        {TRANSFER_GIVE, guard, "Give 2*'кольцо' [3101] from char Hero [0] to char guard [3060].",
         "Give 400000 coins from char Hero [0] to char guard [3060]."},
        {TRANSFER_DROP, &room, "Drop 2*'кольцо' [3101] from char Hero [0] to room Temple [3001].",
         "Drop 400000 coin from char Hero [0] to room Temple [3001]."},
        {TRANSFER_PUT, chest, "Put 2*'кольцо' [3101] from char Hero [0] to obj сундук [3300].",
         "Put 400000 coin from char Hero [0] to obj сундук [3300]."},
        {TRANSFER_GET_ROOM, &room, "Get 2*'кольцо' [3101] from room Temple [3001] to char Hero [0].",
         "Get 400000 coin from room Temple [3001] to char Hero [0]."},
        {TRANSFER_GET_OBJ, chest, "Get 2*'кольцо' [3101] from obj сундук [3300] to char Hero [0].",
         "Get 400000 coin from obj сундук [3300] to char Hero [0]."},
        {TRANSFER_SEND, guard, "Send 2*'кольцо' [3101] from char Hero [0] to char guard [3060].",
         "Send 400000 coin from char Hero [0] to char guard [3060]."},
        {TRANSFER_SELL, guard, "Sell 2*'кольцо' [3101] from char Hero [0] to char guard [3060].", nullptr},
        {TRANSFER_BUY, guard, "Buy 2*'кольцо' [3101] from char Hero [0] to char guard [3060].", nullptr},
        {TRANSFER_STEAL, guard, "Steal 2*'кольцо' [3101] from char Hero [0] to char guard [3060].",
         "Steal 400000 coin from char Hero [0] to char guard [3060]."},
        {512, guard, nullptr, nullptr},
    };
    // Each row goes through both logs. The two "get" kinds name the target first and the hero
    // second, the others the reverse. Buying and selling leave no coin line, and the unknown kind
    // 512 writes nothing in either log.
    for (const Case& c : cases) {
        LogCapture items;
        log_item_transfer(hero, ring, c.target, c.kind, false, 2);
        std::string text = items.text();
        if (c.item_line)
            EXPECT_NE(text.find(std::string(" :: ") + c.item_line + "\r\n"), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");

        LogCapture coins;
        // Exactly the smallest amount that is logged, so a missing line can be due to the kind
        // alone.
        log_coin_transfer(hero, 400000, c.target, c.kind, false);
        text = coins.text();
        if (c.coin_line)
            EXPECT_NE(text.find(std::string(" :: ") + c.coin_line + "\r\n"), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");
    }
}
