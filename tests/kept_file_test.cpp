#include "platform/kept_file.h"

#include "support/files.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#define UNDER_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define UNDER_ADDRESS_SANITIZER 0
#endif

namespace fs = std::filesystem;

namespace {

// An empty directory of its own under the data directory.
class KeptFileTest : public testing::Test {
protected:
    fs::path directory = fs::path("../data") / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path path = directory / "kept";
    ManualClock clock;

    void SetUp() override
    {
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    ino_t inode() const
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
};

TEST_F(KeptFileTest, OverwriteLeavesExactlyTheLastText)
{
    write_file(path, "an older and much longer text than any below\n");
    KeptFile file(path.c_str(), KeptFile::Use::overwrite);
    const ino_t first = inode();
    // Longer, shorter, equal, empty and longer again than what is there.
    for (const std::string text : {"short\n", "a longer line\n", "a second line\n", "", "x\n", "the end of it\n"}) {
        ASSERT_TRUE(file.write(text.data(), text.size())) << text;
        EXPECT_EQ(read_file(path), text);
        EXPECT_EQ(inode(), first) << "the file is written in place, not made anew";
    }
}

TEST_F(KeptFileTest, AppendKeepsWhatWasThere)
{
    write_file(path, "old\r\n");
    KeptFile file(path.c_str(), KeptFile::Use::append);
    ASSERT_TRUE(file.write("one\r\n", 5));
    ASSERT_TRUE(file.write("two\r\n", 5));
    EXPECT_EQ(read_file(path), "old\r\none\r\ntwo\r\n");
}

// An operator moves the file away or deletes it while the server writes.
TEST_F(KeptFileTest, FileTakenAwayComesBackWithinASecond)
{
    struct Case {
        const char* name;
        bool renamed;
        KeptFile::Use use;
    };
    const Case cases[] = {
        {"renamed log", true, KeptFile::Use::append},
        {"deleted log", false, KeptFile::Use::append},
        {"renamed line", true, KeptFile::Use::overwrite},
        {"deleted line", false, KeptFile::Use::overwrite},
    };
    const fs::path moved = directory / "moved";
    for (const Case& c : cases) {
        fs::remove(path);
        fs::remove(moved);
        KeptFile file(path.c_str(), c.use);
        ASSERT_TRUE(file.write("1\n", 2)) << c.name;
        if (c.renamed)
            fs::rename(path, moved);
        else
            fs::remove(path);
        clock.now += KeptFile::RECHECK_MICROSECONDS / 2;
        ASSERT_TRUE(file.write("2\n", 2)) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name << ": the path is looked at once a second, not per write";
        clock.now += KeptFile::RECHECK_MICROSECONDS / 2;
        ASSERT_TRUE(file.write("3\n", 2)) << c.name;
        EXPECT_EQ(read_file(path), "3\n") << c.name;
        if (c.renamed) {
            EXPECT_EQ(read_file(moved), c.use == KeptFile::Use::append ? "1\n2\n" : "2\n") << c.name;
        }
    }
}

// An operator cuts or lengthens the overwritten file while it is kept: cut
// to nothing, the next write must neither crash on the pages gone from
// under it nor leave the file short; otherwise the file is set right by
// the first write after the path is looked at again.
TEST_F(KeptFileTest, OverwrittenFileChangedFromOutsideIsSetRight)
{
    struct Case {
        const char* name;
        const char* left; // what the operator leaves in the file
        bool at_once;     // right at the very next write
    };
    const Case cases[] = {
        {"cut to nothing", "", true},
        {"cut short", "Comm", false},
        {"lengthened", "Command: one\nand something added\n", false},
    };
    const std::string text = "Command: two\n";
    for (const Case& c : cases) {
        fs::remove(path);
        KeptFile file(path.c_str(), KeptFile::Use::overwrite);
        ASSERT_TRUE(file.write("Command: one\n", 13)) << c.name;
        write_file(path, c.left);
        ASSERT_TRUE(file.write(text.data(), text.size())) << c.name;
        if (c.at_once) {
            EXPECT_EQ(read_file(path), text) << c.name;
        }
        clock.now += KeptFile::RECHECK_MICROSECONDS;
        ASSERT_TRUE(file.write(text.data(), text.size())) << c.name;
        EXPECT_EQ(read_file(path), text) << c.name;
        const std::string shorter = "Command: 3\n";
        ASSERT_TRUE(file.write(shorter.data(), shorter.size())) << c.name;
        EXPECT_EQ(read_file(path), shorter) << c.name;
    }
}

// The kept file's guard against a cut under its mapping must not swallow
// a bus error of any other kind.
TEST_F(KeptFileTest, OtherBusErrorsStillStopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path other = directory / "other";
    const auto fault_elsewhere = [&] {
        write_file(other, "");
        const int fd = open(other.c_str(), O_RDWR);
        auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        page[0] = 'x'; // past the end of an empty file
    };
#if UNDER_ADDRESS_SANITIZER
    // There the earlier action is the sanitizer's: it reports the fault and
    // stops the program its own way.
    const auto stopped = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
    const char* report = "BUS";
#else
    const auto stopped = testing::KilledBySignal(SIGBUS);
    const char* report = "";
#endif
    const std::function<void()> faults[] = {[] { raise(SIGBUS); }, fault_elsewhere};
    for (const auto& fault : faults) {
        EXPECT_EXIT(
            {
                KeptFile file(path.c_str(), KeptFile::Use::overwrite);
                file.write("x\n", 2);
                fault();
            },
            stopped, report);
    }
}

TEST_F(KeptFileTest, FileThatCannotBeOpenedIsTriedAgainAtTheNextWrite)
{
    const fs::path inner = directory / "later" / "kept";
    KeptFile file(inner.c_str(), KeptFile::Use::append);
    EXPECT_FALSE(file.write("lost\n", 5));
    fs::create_directories(inner.parent_path());
    EXPECT_TRUE(file.write("kept\n", 5));
    EXPECT_EQ(read_file(inner), "kept\n");
}

} // namespace
