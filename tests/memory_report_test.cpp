// The memory command: the class table, the leak check against the world's
// lists, the pool listing and the per-source dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "affects.h"
#include "handlers.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"
#include "support/tiny_world.h"

namespace {

// Only spaces are cut, not tabs or line ends. For "  ab " the first kept position is 2 and the
// last is 3, which gives a length of 2. Text without any other character returns early, as there
// is no position to start from.
std::string trimmed_report(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a table row between the "|" marks, trimmed, colour codes
// left out.
std::vector<std::string> cells(std::string line)
{
    // A colour code is the brace and the one character after it, so two characters go at a time.
    // Each pass removes a brace, which is why the loop ends.
    for (size_t at; (at = line.find('{')) != std::string::npos;)
        line.erase(at, 2);
    std::vector<std::string> out;
    std::istringstream in(line);
    // Empty cells in the middle are kept, so column numbers stay fixed. An empty last column
    // counts only when at least a space follows the final bar, because getline yields nothing at
    // the end of the text.
    for (std::string cell; std::getline(in, cell, '|');)
        out.push_back(trimmed_report(cell));
    return out;
}

// The world is declared before the capture, so it is built first and destroyed last; the capture
// never outlives the character it is attached to.
class MemoryCommand : public ::testing::Test {
protected:
    MemoryCommand() { capture.attach(world.ivan); }

    std::string run(const char* argument)
    {
        // The command takes a writable buffer, so the literal is copied into a string of its own
        // for each call.
        std::string line = argument;
        EXPECT_FALSE(do_memory(world.ivan, line.data())) << "the command asks for no log line";
        // Taking the output also empties it, so the next run in the same test starts with nothing
        // left over.
        return capture.take(world.ivan);
    }

    TinyWorld world;
    OutputCapture capture;
};

// The name becomes part of the test's name, where the framework accepts only letters, digits and
// underscores. The first_line is a prefix, so a case can stop before numbers that vary.
struct ArgumentCase {
    const char* name;
    const char* argument;
    const char* first_line;
};
// Without this the framework would print the parameter as raw bytes in its messages.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

// The argument is matched as a whole and without regard to case. "LEAKS" works, but "leaks now"
// and an unknown word both fall back to the class table, just as an empty argument does.
const ArgumentCase argument_cases[] = {
    {"Empty", "", "        Class          |   Memory  | sizeof|  allocs |  max    | instances"},
    {"Unknown", "classes", "        Class          |   Memory  | sizeof|  allocs |  max    | instances"},
    {"Leaks", "leaks", "No leaks detected."},
    {"LeaksInCapitals", "LEAKS", "No leaks detected."},
    {"All", "All", "[8]: inc = 1024, npools = "},
    {"LeaksWithTail", "leaks now", "        Class          |   Memory  | sizeof|  allocs |  max    | instances"},
};

class MemoryArguments : public MemoryCommand, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(MemoryArguments, WholeArgumentChoosesTheReport)
{
    const std::vector<std::string> lines = lines_of(run(GetParam().argument));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(0, strlen(GetParam().first_line)), GetParam().first_line);
}

INSTANTIATE_TEST_SUITE_P(Memory, MemoryArguments, ::testing::ValuesIn(argument_cases),
                         [](const ::testing::TestParamInfo<ArgumentCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MemoryCommand, ClassTableIsSortedByMemoryAndKeepsTheClassOrderOnTies)
{
    const std::vector<std::string> lines = lines_of(run(""));
    // Two heading lines, one row per class, a second rule and four totals. The row positions below
    // are counted from this layout.
    ASSERT_EQ(lines.size(), 2 + MEMORY_CLASS_COUNT + 1 + 4);
    EXPECT_EQ(lines[1], "-----------------------+-----------+-------+---------+---------+----------");
    EXPECT_EQ(lines[2 + MEMORY_CLASS_COUNT], lines[1]);

    std::vector<std::string> names;
    // -1 means that no row has been read yet, so the first row is not compared with anything.
    long previous = -1;
    for (unsigned i = 0; i < MEMORY_CLASS_COUNT; ++i) {
        const std::vector<std::string> row = cells(lines[2 + i]);
        ASSERT_EQ(row.size(), 6u) << lines[2 + i];
        const long memory = std::stol(row[1]);
        if (previous >= 0) {
            EXPECT_LE(memory, previous) << lines[2 + i];
        }
        previous = memory;
        names.push_back(row[0]);

        if (row[0] == "CHAR_DATA") {
            const MemoryClassInfo& cls = memory_class(MC_CHAR_DATA);
            EXPECT_EQ(row[2], std::to_string(sizeof(CHAR_DATA)));
            // The memory column is the record size times the number of allocations, calculated
            // here from the live counter and not from the row's own cells.
            EXPECT_EQ(row[1], std::to_string(sizeof(CHAR_DATA) * unsigned(cls.allocs)));
            EXPECT_EQ(row[5], std::to_string(cls.instances)) << "the pool's records";
        }
        if (row[0] == "EXIT_DATA") {
            EXPECT_EQ(row[5], "") << "no instances: an empty column";
        }
    }
    // Classes that nothing uses report nothing and stay in class order.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    // These classes have the same amount of memory, zero, so only a sort that keeps equal rows in
    // place leaves them in class order.
    EXPECT_LT(at("QUEST_DATA"), at("Duel"));
    EXPECT_LT(at("Duel"), at("Battle"));
    EXPECT_LT(at("Battle"), at("GROUP"));

    const char* totals[] = {"Total class memory", "Total managed memory", "Total requested memory",
                            "Total system memory"};
    for (int i = 0; i < 4; ++i) {
        const std::vector<std::string> row = cells(lines[3 + MEMORY_CLASS_COUNT + i]);
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[0], totals[i]);
        EXPECT_GT(std::stol(row[1]), 0) << totals[i];
        // A total fills only the memory column; the other four cells are blank, so joining them
        // gives an empty string.
        EXPECT_EQ(row[2] + row[3] + row[4] + row[5], "");
    }
}

TEST_F(MemoryCommand, PoolListingShowsEveryClassInThreeLines)
{
    const std::vector<std::string> lines = lines_of(run("all"));
    ASSERT_EQ(lines.size(), 36u);
    // The last entry has size 0. Its capacity comes out as 0 in the formula below, however many
    // pools it reports.
    const int sizes[] = {8, 16, 32, 64, 128, 256, 512, 1024, 4096, 16384, 65536, 0};
    for (int i = 0; i < 12; ++i) {
        int size = -1, inc = 0, npools = 0, max = 0, cur = 0, system = 0, av = 0, free = 0, keep = 0;
        // sscanf returns the number of fields it filled, so a changed label or a missing number
        // stops the test here rather than in a puzzling comparison later.
        ASSERT_EQ(sscanf(lines[3 * i].c_str(), "[%d]: inc = %d, npools = %d, max = %d, cur = %d", &size, &inc,
                         &npools, &max, &cur),
                  5)
            << lines[3 * i];
        ASSERT_EQ(sscanf(lines[3 * i + 1].c_str(), "  system = %d, av = %d", &system, &av), 2);
        ASSERT_EQ(sscanf(lines[3 * i + 2].c_str(), "  free = %d, keep = %d", &free, &keep), 2);
        EXPECT_EQ(size, sizes[i]);
        // The capacity counts whole chunks: one chunk of 1024 16-byte blocks is 16384.
        EXPECT_EQ(av, npools * inc * size) << lines[3 * i];
        // Counted in blocks and not in bytes: each block of the chunks is either free or kept, so
        // the two add up to the number of slots.
        EXPECT_EQ(keep + free, npools * inc) << lines[3 * i];
        EXPECT_LE(cur, max);
        // The headers can be seen only where a chunk exists, so classes without pools and the one
        // of size 0 are left out.
        if (size && npools) {
            EXPECT_GT(system, av) << "chunks carry their slot headers";
        }
    }
}

// Each case breaks one count the leak check compares and mends it again.
struct LeakCase {
    const char* name;
    // Called with the test's world, it does the damage and returns a second function that undoes
    // it. That function holds the pointer or reference it needs, so it must run while the world is
    // alive.
    std::function<std::function<void()>(TinyWorld&)> break_count;
    const char* report;
};
void PrintTo(const LeakCase& c, std::ostream* out) { *out << c.name; }

const LeakCase leak_cases[] = {
    {"CharacterOffTheList",
     [](TinyWorld&) {
         // Taking a record from the pool raises the class counter, but nothing links it into the
         // character list, so the two differ by one.
         CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
         return std::function<void()>([ch] { char_pool().discard(ch); });
     },
     "1 chars leaked.\r\n"},
    {"PlayerDataWithoutItsCharacter",
     [](TinyWorld&) {
         PC_DATA* pc = NEW_RECORD PC_DATA;
         return std::function<void()>([pc] { delete pc; });
     },
     "1 PCs leaked.\r\n"},
    {"ObjectOffTheList",
     [](TinyWorld&) {
         OBJ_DATA* obj = object_pool().take(__FILE__, __LINE__);
         return std::function<void()>([obj] { object_pool().discard(obj); });
     },
     "1 objects leaked.\r\n"},
    {"QuestOfNoRecord",
     [](TinyWorld& w) {
         // The reverse case: the player's list grows by an entry for which no record was
         // allocated. The report is the counter minus the list, hence -1.
         w.ivan->pcdata->quests.push_back(nullptr);
         return std::function<void()>([&w] { w.ivan->pcdata->quests.clear(); });
     },
     "-1 quests leaked.\r\n"},
    {"AffectOutsideTheLists",
     [](TinyWorld&) {
         // Made with a plain new, and still counted: an affect is counted by its construction,
         // wherever it lives.
         auto* stray = new AFFECT;
         return std::function<void()>([stray] { delete stray; });
     },
     "1 affects leaked.\r\n"},
    {"PrototypeOutOfTheIndex",
     [](TinyWorld&) {
         auto* proto = NEW_RECORD MOB_INDEX_DATA;
         return std::function<void()>([proto] { delete proto; });
     },
     "1 mob indexes leaked.\r\n"},
    {"ResetOfNoRoom",
     [](TinyWorld&) {
         auto* reset = NEW_RECORD RESET_DATA;
         return std::function<void()>([reset] { delete reset; });
     },
     "1 resets leaked.\r\n"},
    {"ExitInNoRoom",
     [](TinyWorld&) {
         auto* exit = NEW_RECORD EXIT_DATA;
         return std::function<void()>([exit] { delete exit; });
     },
     "1 exits leaked.\r\n"},
};

class LeakCheck : public MemoryCommand, public ::testing::WithParamInterface<LeakCase> {};

TEST_P(LeakCheck, ReportsOnlyTheCountThatDiffers)
{
    // A clean start is required, as otherwise the difference reported next could come from
    // somewhere else.
    ASSERT_EQ(run("leaks"), "No leaks detected.\r\n");
    std::function<void()> mend = GetParam().break_count(world);
    EXPECT_EQ(run("leaks"), GetParam().report);
    mend();
    // Discarding alone does not lower the counters. The pools must be collected before the last
    // check can find agreement again.
    char_pool().collect();
    object_pool().collect();
    EXPECT_EQ(run("leaks"), "No leaks detected.\r\n");
}

INSTANTIATE_TEST_SUITE_P(Memory, LeakCheck, ::testing::ValuesIn(leak_cases),
                         [](const ::testing::TestParamInfo<LeakCase>& info) { return std::string(info.param.name); });

// The buffer constructs its spare slots too, and these count as affects. If the check counted
// records only, a buffer of 8 slots with 4 records would add 4 false leaks to the one local
// affect.
TEST_F(MemoryCommand, LeakCheckCountsAffectSlotsOfTheWholeCapacity)
{
    OBJ_DATA* torch = world.add_object(world.torch_proto, world.square);
    AFFECT af;
    af.type = 1;
    for (int i = 0; i < 4; ++i)
        torch->affected.push(af);
    EXPECT_GT(torch->affected.capacity(), torch->affected.size()) << "the buffer holds more slots than records";
    EXPECT_EQ(run("leaks"), "1 affects leaked.\r\n") << "only the local one is outside the lists";
}

TEST_F(MemoryCommand, DumpWritesEachSourceWithItsLinesInOrder)
{
    FF_ALLOCATOR& manager = FF_ALLOCATOR::instance();
    // One name passed from two places is one source. The counts stay for
    // the life of the process, so each run takes a name of its own (kept, as
    // the allocator may keep the pointer).
    static std::list<std::string> names;
    names.push_back("dump_test_source" + std::to_string(names.size() + 1));
    const char* first = names.back().c_str();
    // The same text at another address. The dump has to join sources by their text and not by
    // pointer.
    const std::string second = first;
    std::vector<void*> blocks;
    for (int line : {7, 3, 7})
        blocks.push_back(manager.allocate(16, MC_UNMANAGED, first, line));
    blocks.push_back(manager.allocate(16, MC_UNMANAGED, second.c_str(), 3));
    // All blocks are freed before the dump, yet it still shows them: it reports how often a place
    // allocated, not what is in use now.
    for (void* block : blocks)
        manager.deallocate(block, MC_UNMANAGED);

    // An old file is removed first, so the text read below can only come from this run.
    std::filesystem::remove("memory.dump");
    EXPECT_EQ(run("dump"), "Ok.\r\n");
    const std::string dump = read_file("memory.dump");
    EXPECT_NE(dump.find("\n" + second + " (4)\n"
                        "       3          2\n"
                        "       7          2\n"
                        "\n"),
              std::string::npos)
        << dump;

    // Files come by count, largest first.
    std::vector<long> counts;
    // Source lines start in the first column, while their line counts are indented. The last
    // bracket is searched for because a path may contain one itself.
    for (const std::string& line : lines_of(dump))
        if (!line.empty() && line[0] != ' ')
            counts.push_back(std::stol(line.substr(line.rfind('(') + 1)));
    ASSERT_GT(counts.size(), 1u);
    // Read from the back the counts must rise, which is the same as falling from the front.
    EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));
}

TEST_F(MemoryCommand, DumpThatCannotBeWrittenSaysSo)
{
    std::filesystem::remove_all("memory.dump");
    // A directory under the file's name makes opening it for writing fail on any account, without
    // touching permissions. It is removed at the end so that a later dump can be written.
    std::filesystem::create_directory("memory.dump");
    LogCapture log;
    EXPECT_EQ(run("dump"), "Не удалось записать memory.dump.\r\n");
    EXPECT_NE(log.text().find("Could not write memory.dump"), std::string::npos);
    std::filesystem::remove_all("memory.dump");
}

// The real program on the shipped world: an immortal finds the counters
// and the world's lists in agreement.
TEST(MemoryCommandOverTcp, ShippedWorldHasNoLeaks)
{
    ServerProcess server;
    const int port = free_loopback_port();
    // The server runs as a separate process, so the test picks a port that is free at this moment
    // and passes it as the only argument.
    server.start({std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, 10000)) << server.console();
    const NewCharacter boris{"Boris", "Борис", "Secr3t", ""};
    {
        TcpDialogue d(port);
        d.choose_utf8_codepage();
        d.create(boris);
        d.say("quit");
        // The file is edited only after the server has closed the connection; otherwise the server
        // could still write the character over the change.
        d.expect_closed();
    }
    const std::filesystem::path file = server.directory() / "player" / "Boris";
    std::string text = read_file(file);
    // The leading newline makes the match start at a line, so the same letters inside other text
    // are not taken for the level.
    const size_t level = text.find("\nLevl ");
    ASSERT_NE(level, std::string::npos);
    // Replaces from the first letter up to the end of the line and leaves the newline, so the rest
    // of the file stays as the server wrote it.
    text.replace(level + 1, text.find('\n', level + 1) - level - 1, "Levl 110");
    write_file(file, text);

    TcpDialogue d(port);
    d.choose_utf8_codepage();
    // The second login makes the server read the file again, and with it the raised level that the
    // command needs.
    d.log_in(boris.name, boris.password);
    d.say("memory leaks");
    d.expect("No leaks detected.\r\n");
    d.say("memory");
    d.expect("Class");
    d.expect(" |   Memory  | sizeof|  allocs |  max    | instances\r\n");
    d.expect("Total system memory");
}

} // namespace
