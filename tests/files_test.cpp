/*
 * Checks how a ReplacementFile puts a whole new file in the place of an old one: text goes to a
 * temporary beside the target, commit() moves it onto the target's name, and a handle that is
 * dropped or fails takes its temporary away. The fixture gives each test a directory of its own,
 * so listing it shows whether a temporary stayed behind. Later tests swap the global sync function
 * for a slow, counting one to see when the settler does the syncing, then cover the sweep for
 * leftovers and the copy and compare helpers.
 */
#include "platform/files.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty directory of its own under the data directory, holding old.txt.
class ReplacementFileTest : public testing::Test {
protected:
    fs::path directory = fs::path("../data") / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path target = directory / "old.txt";

    void SetUp() override
    {
        // Clears what a run that died before TearDown left; the tests compare the full directory
        // listing, so a stray file would fail them.
        fs::remove_all(directory);
        fs::create_directories(directory);
        write_file(target, "old contents");
        // With a umask of 022 a plainly created file gets 0644 and a private temporary usually has
        // 0600, so 0640 after a commit must come from the old file.
        fs::permissions(target, fs::perms(0640));
    }
    void TearDown() override { fs::remove_all(directory); }
};

TEST_F(ReplacementFileTest, CommitReplacesTheTargetAndKeepsItsPermissions)
{
    ReplacementFile file(target.c_str());
    ASSERT_TRUE(file.is_open());
    // rename() works only within one filesystem, so the temporary has to be beside its target.
    EXPECT_EQ(fs::path(file.path()).parent_path(), directory);
    EXPECT_EQ(fs::path(file.path()).filename().string()[0], '.') << "directory readers skip dot files";
    fputs("new contents", file.stream());

    EXPECT_EQ(read_file(target), "old contents") << "nothing changes before the commit";
    // The text may still be in the stdio buffer here, so commit() has to flush it before the name
    // changes hands.
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_file(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(entries(directory), std::vector<std::string>{"old.txt"});
}

TEST_F(ReplacementFileTest, WriterThatOpensThePathItself)
{
    ReplacementFile file(target.c_str());
    ASSERT_TRUE(file.is_open());
    // The file's own stream stays open and unused; commit() must keep bytes that came through
    // another handle.
    write_file(file.path(), "written by name");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_file(target), "written by name");
    EXPECT_EQ(entries(directory), std::vector<std::string>{"old.txt"});
}

TEST_F(ReplacementFileTest, NewTargetIsCreated)
{
    fs::path fresh = directory / "fresh.txt";
    ReplacementFile file(fresh.c_str());
    fputs("first", file.stream());
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_file(fresh), "first");
}

// Every way a replacement can fail leaves the old file and no temporary.
TEST_F(ReplacementFileTest, FailureLeavesTheOldFileAndNoTemporary)
{
    {
        SCOPED_TRACE("the writer gives up");
        // No commit follows: the destructor at the closing brace has to remove the temporary, so
        // the checks stand after the block.
        ReplacementFile file(target.c_str());
        fputs("half", file.stream());
    }
    EXPECT_EQ(read_file(target), "old contents");
    EXPECT_EQ(entries(directory), std::vector<std::string>{"old.txt"});

    {
        SCOPED_TRACE("a write fails (file size limit)");
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        // Lowering the soft limit alone lets an unprivileged process raise it again afterwards.
        small.rlim_cur = 4096;
        // Passing the limit raises SIGXFSZ, which kills the process by default; when it is
        // ignored, the write fails with an error instead.
        auto old_handler = signal(SIGXFSZ, SIG_IGN);
        ReplacementFile file(target.c_str());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        std::string big(64 * 1024, 'x');
        // 64 KiB against a limit of 4096 bytes must fail. The result of fwrite is not looked at,
        // so commit() has to report the error.
        fwrite(big.data(), 1, big.size(), file.stream());
        bool committed = file.commit();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(committed);
    }
    EXPECT_EQ(read_file(target), "old contents");
    EXPECT_EQ(entries(directory), std::vector<std::string>{"old.txt"});

    {
        SCOPED_TRACE("the rename fails (a directory is in the way)");
        // A file cannot be renamed onto a directory, so opening and writing succeed and the
        // failure first shows in commit().
        fs::create_directories(directory / "taken" / "inside");
        ReplacementFile file((directory / "taken").c_str());
        ASSERT_TRUE(file.is_open());
        fputs("text", file.stream());
        EXPECT_FALSE(file.commit());
        EXPECT_TRUE(fs::is_directory(directory / "taken" / "inside"));
        fs::remove_all(directory / "taken");
    }
    EXPECT_EQ(entries(directory), std::vector<std::string>{"old.txt"});

    {
        SCOPED_TRACE("the directory is missing");
        ReplacementFile file((directory / "missing" / "x.txt").c_str());
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(file.stream(), nullptr);
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(entries(directory), std::vector<std::string>{"old.txt"});
}

} // namespace

// What a killed write leaves, and only that, goes: the temporary names
// are made by the constructor, the other files only look alike.
// A disk that takes 100 ms for every sync, and counts what it synced.
std::atomic<int> synced_files{0};
std::atomic<int> synced_directories{0};

// Has the signature of sync_file_descriptor, so it can be installed there. The conditional picks
// one of the two counters and ++ raises it after the sleep, so a counted sync has finished its
// wait.
int slow_sync(int descriptor)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    struct stat info{};
    if (fstat(descriptor, &info) == 0)
        (S_ISDIR(info.st_mode) ? synced_directories : synced_files)++;
    return 0;
}

// With the settler running, five commits on a slow disk cost the caller far
// less than one sync, each new file is in place when its commit returns,
// and stopping waits until every file and its directory are synced. Once
// stopped, a commit syncs in place again.
TEST_F(ReplacementFileTest, SettlerKeepsSlowSyncsOffTheCaller)
{
    int (*saved)(int) = sync_file_descriptor;
    sync_file_descriptor = slow_sync;
    synced_files = synced_directories = 0;
    start_replacement_settler();

    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        const fs::path path = directory / ("file" + std::to_string(i) + ".txt");
        ReplacementFile file(path.c_str());
        fputs(("contents " + std::to_string(i)).c_str(), file.stream());
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(read_file(path), "contents " + std::to_string(i)) << "readers see it at once";
    }
    const auto spent = std::chrono::steady_clock::now() - started;
    // Syncing in place would take at least 5 x 100 ms = 500 ms for the files alone.
    EXPECT_LT(spent, std::chrono::milliseconds(100));

    stop_replacement_settler();
    EXPECT_EQ(synced_files, 5);
    // The five files share a directory, so one directory sync may serve them all.
    EXPECT_GE(synced_directories, 1);

    ReplacementFile late(target.c_str());
    fputs("late", late.stream());
    ASSERT_TRUE(late.commit());
    EXPECT_EQ(synced_files, 6) << "no settler: the commit syncs before it returns";
    sync_file_descriptor = saved;
}

TEST_F(ReplacementFileTest, UnfinishedReplacementsAreRemoved)
{
    ReplacementFile left(target.c_str());
    ASSERT_TRUE(left.is_open());
    const std::string leftover = left.path();
    // Each name misses the temporaries' form, a dot, a name, a dot and six letters or digits:
    // "Ivan.AbC123" has no leading dot, ".Ivan.txt" has a short tail, and ".Ivan.ab-c12" has a
    // dash in it.
    const char* const kept[] = {"Ivan", ".gitkeep", ".Ivan.txt", ".Ivan.damaged1", "Ivan.AbC123", ".Ivan.ab-c12"};
    for (const char* name : kept)
        write_file(directory / name, "x");
    fs::create_directory(directory / ".Olga.QWERTY");

    const std::vector<std::string> removed = remove_unfinished_replacements(directory.c_str());
    EXPECT_EQ(removed, std::vector<std::string>{leftover});
    EXPECT_FALSE(fs::exists(leftover));
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(directory / name)) << name;
    EXPECT_TRUE(fs::is_directory(directory / ".Olga.QWERTY")) << "only files are removed";
    EXPECT_EQ(read_file(target), "old contents");
    EXPECT_TRUE(remove_unfinished_replacements((directory / "none").c_str()).empty());
}

TEST_F(ReplacementFileTest, CopiesAndComparesWholeFiles)
{
    const std::string big(20000, 'b'); // longer than one buffer
    write_file(target, big);
    const fs::path copy = directory / "copy.txt";
    ASSERT_TRUE(copy_file(target.c_str(), copy.c_str()));
    EXPECT_EQ(read_file(copy), big);
    EXPECT_TRUE(same_file_bytes(target.c_str(), copy.c_str()));

    struct Case {
        const char* label;
        std::string other;
    };
    // The last case keeps the length at 20000 and changes the final byte, so neither a size check
    // nor a look at the first buffer can find the difference.
    const Case differing[] = {{"shorter", big.substr(1)}, {"longer", big + "b"}, {"last byte", big.substr(1) + "c"}};
    for (const Case& c : differing) {
        write_file(copy, c.other);
        EXPECT_FALSE(same_file_bytes(target.c_str(), copy.c_str())) << c.label;
    }
    EXPECT_FALSE(same_file_bytes(target.c_str(), (directory / "none").c_str()));
    EXPECT_FALSE(copy_file((directory / "none").c_str(), copy.c_str()));
    EXPECT_EQ(read_file(copy), differing[2].other) << "a failed copy leaves the target";
}
