/*
 * Checks how the object counter survives restarts: numbers are drawn through create_object or
 * next() and compared with the number saved in object_seq.dat. The counter is one instance for the
 * whole process, so a test puts a file in place, or none, and reloads the counter through
 * start_from. After a load the counter stands 100 above the saved value. The tests then follow the
 * two ways the file catches up, from next() itself once the margin is used up and from the service
 * on its pulses.
 */
#include "object_sequence.h"

#include "db.h"
#include "mem.h"
#include "objects.h"
#include "services.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/service_list.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path counter_path()
{
    return scratch_directory() / "data" / "object_seq.dat";
}

uint64_t file_value()
{
    return strtoull(read_file(counter_path()).c_str(), nullptr, 10);
}

// Each test starts the counter from the file it wrote (or none); the next
// test process-wide finds a fresh counter again.
class ObjectSequenceTest : public testing::Test {
protected:
    ObjectSequenceTest() { fs::remove(counter_path()); }
    ~ObjectSequenceTest() override
    {
        fs::remove(counter_path());
        // Must follow the remove, or the load would pick up the number this test saved.
        counter.load();
    }

    // A null file only skips the writing and deletes nothing, so a file left from an earlier step
    // would still be loaded; the caller removes it first.
    void start_from(const char* file)
    {
        if (file)
            write_file(counter_path(), file);
        counter.load();
    }

    ObjectSequencerService& counter = ObjectSequencerService::instance();
    TinyWorld w;
};

TEST_F(ObjectSequenceTest, NumbersGoOnAboveTheSavedValue)
{
    struct Case {
        const char* name;
        const char* file; // null: no file
        uint64_t first;
    };
    // The first number is the saved one plus 100 plus 1: 5000 gives 5101. Without a file the count
    // starts as if 2 had been saved, so 2 + 100 + 1 = 103.
    const Case cases[] = {
        {"NoFile", nullptr, 103},
        {"Saved5000", "5000", 5101},
        {"WithALineEnd", "5000\r\n", 5101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(counter_path());
        start_from(c.file);
        OBJ_DATA* torch = create_object(w.torch_proto, -1, true);
        EXPECT_EQ(torch->sequence, c.first);
        // Trash is not numbered and does not move the counter.
        OBJ_DATA* trash = create_object(w.add_obj_proto(w.city, 3040 + int(&c - cases), ITEM_TRASH, "хлам", "хлам"),
                                        -1, true);
        EXPECT_EQ(trash->sequence, 1u);
        EXPECT_EQ(counter.current(), c.first);
        OBJ_DATA* unnumbered = create_object(w.torch_proto, -1, false);
        EXPECT_EQ(unnumbered->sequence, 0u);
        destroy_object(unnumbered);
        destroy_object(torch);
        destroy_object(trash);
    }
}

TEST_F(ObjectSequenceTest, TheServiceWritesTheCounterWithinTwelvePulses)
{
    ServiceListScope services;
    ObjectSequencerService::register_service();
    start_from("5000");
    // Loading 5000 puts the counter at 5100 but leaves the file alone. Nine pulses change nothing
    // and the tenth saves 5100.
    for (int pulse = 1; pulse < 10; ++pulse)
        tick_services();
    EXPECT_EQ(read_file(counter_path()), "5000");
    tick_services();
    EXPECT_EQ(read_file(counter_path()), "5100");
    // Unmoved, it is not written again.
    fs::remove(counter_path());
    for (int pulse = 0; pulse < 12; ++pulse)
        tick_services();
    EXPECT_FALSE(fs::exists(counter_path()));
    // Moved, it is.
    const uint64_t given = ObjectSequencerService::next(w.torch_proto);
    for (int pulse = 0; pulse < 12; ++pulse)
        tick_services();
    EXPECT_EQ(file_value(), given);
}

// A crash may come at any time: a restart must never give a number again.
TEST_F(ObjectSequenceTest, TheFileNeverFallsMoreThanTheMarginBehind)
{
    start_from(nullptr);
    for (int i = 0; i < 350; ++i) {
        const uint64_t given = ObjectSequencerService::next(w.torch_proto);
        // The 2 stands for a missing file. The first number is 103, above 2 + 100, so next() must
        // have written the file before returning it, or the check fails on the first pass.
        const uint64_t saved = fs::exists(counter_path()) ? file_value() : 2;
        ASSERT_LE(given, saved + ObjectSequencerService::MARGIN) << i;
    }
}

// The boot's first resets hold the saves: the file is written once at the
// end of the hold, and from then on the margin holds again.
TEST_F(ObjectSequenceTest, AHoldWritesTheFileOnceAtItsEnd)
{
    start_from("5000");
    uint64_t given = 0;
    {
        ObjectSequencerService::HoldSaves hold;
        {
            ObjectSequencerService::HoldSaves inner;
            for (int i = 0; i < 350; ++i)
                given = ObjectSequencerService::next(w.torch_proto);
        }
        // The inner hold's end leaves it to the outer one.
        EXPECT_EQ(file_value(), 5000u);
    }
    EXPECT_EQ(file_value(), given);
    // With 5450 saved, 150 more numbers reach 5600 and cross the margin at 5551, so next() has to
    // write at least once here.
    for (int i = 0; i < 150; ++i) {
        given = ObjectSequencerService::next(w.torch_proto);
        ASSERT_LE(given, file_value() + ObjectSequencerService::MARGIN) << i;
    }
}

// A short hold leaves the file to the service, as without one.
TEST_F(ObjectSequenceTest, AHoldWithinTheMarginWritesNothing)
{
    start_from("5000");
    const uint64_t first = ObjectSequencerService::next(w.torch_proto);
    // 5101 is one past 5000 + 100, so it was saved at once. The 5102 drawn under the hold is
    // within the new margin and must leave no trace in the file.
    ASSERT_EQ(file_value(), first);
    {
        ObjectSequencerService::HoldSaves hold;
        ObjectSequencerService::next(w.torch_proto);
    }
    EXPECT_EQ(file_value(), first);
}

TEST_F(ObjectSequenceTest, StoredNumbersFromTheCounterOnAreRefusedForNumberedTypes)
{
    start_from("700");
    OBJ_INDEX_DATA* trash = w.add_obj_proto(w.city, 3040, ITEM_TRASH, "хлам", "хлам");
    const uint64_t current = counter.current();
    struct Case {
        uint64_t number;
        OBJ_INDEX_DATA* proto;
        bool valid;
    };
    const Case cases[] = {
        {current - 1, w.sword_proto, true},
        {current, w.sword_proto, false},
        {current + 1000, w.sword_proto, false},
        {current, trash, true},
        {current, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectSequencerService::is_valid(c.number, c.proto), c.valid) << c.number;
}

TEST_F(ObjectSequenceTest, OnlyTheListedItemTypesAreNumbered)
{
    int numbered = 0;
    // The count of 22 and the list of 22 types below prove together that no other type from 0 to
    // 45 is numbered.
    for (int type = 0; type <= 45; ++type)
        numbered += ObjectSequencerService::numbered_type(type);
    EXPECT_EQ(numbered, 22);
    for (int type : {1, 2, 3, 4, 5, 8, 9, 10, 11, 15, 17, 26, 27, 29, 30, 31, 32, 33, 35, 37, 39, 40})
        EXPECT_TRUE(ObjectSequencerService::numbered_type(type)) << type;
}

TEST_F(ObjectSequenceTest, AFileThatCannotBeWrittenIsReportedOnceAndTriedAgain)
{
    start_from(nullptr);
    // The report goes to the debug log in the same folder: it must exist.
    std::ofstream(scratch_directory() / "data" / "debug.log", std::ios::app).flush();
    {
        ReadOnlyFolder locked(scratch_directory() / "data");
        if (!locked.active())
            GTEST_SKIP() << "the data folder cannot be made read-only here";
        LogCapture log;
        uint64_t last = 0;
        for (int i = 0; i < 150; ++i)
            last = ObjectSequencerService::next(w.torch_proto);
        EXPECT_EQ(last, 252u); // numbers go on
        const std::string text = log.text();
        EXPECT_NE(text.find("Cannot write the object counter"), std::string::npos) << text;
        // First and last match being the same place means one report, though all 150 numbers, from
        // 103 on, lie past the margin.
        EXPECT_EQ(text.find("Cannot write the object counter"), text.rfind("Cannot write the object counter"));
        EXPECT_FALSE(fs::exists(counter_path()));
    }
    ObjectSequencerService::next(w.torch_proto);
    EXPECT_EQ(file_value(), 253u);
}

TEST_F(ObjectSequenceTest, TheAdministratorsLine)
{
    // The largest uint64_t is 18446744073709551615, so the start plus 100 plus 1 still fits
    // without wrapping, and the share used rounds to 100.0000%.
    start_from("18446744073709551000");
    ObjectSequencerService::next(w.torch_proto);
    OutputCapture output;
    output.attach(w.ivan);
    ObjectSequencerService::show(w.ivan);
    EXPECT_EQ(output.take(w.ivan),
              "Счётчик объектов: 18446744073709551101, с загрузки: +1, использовано 100.0000%\r\n");
}

} // namespace
