#include "platform/files.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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
        fs::remove_all(directory);
        fs::create_directories(directory);
        write_file(target, "old contents");
        fs::permissions(target, fs::perms(0640));
    }
    void TearDown() override { fs::remove_all(directory); }
};

TEST_F(ReplacementFileTest, CommitReplacesTheTargetAndKeepsItsPermissions)
{
    ReplacementFile file(target.c_str());
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(fs::path(file.path()).parent_path(), directory);
    EXPECT_EQ(fs::path(file.path()).filename().string()[0], '.') << "directory readers skip dot files";
    fputs("new contents", file.stream());

    EXPECT_EQ(read_file(target), "old contents") << "nothing changes before the commit";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_file(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(entries(directory), std::vector<std::string>{"old.txt"});
}

TEST_F(ReplacementFileTest, WriterThatOpensThePathItself)
{
    ReplacementFile file(target.c_str());
    ASSERT_TRUE(file.is_open());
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
        small.rlim_cur = 4096;
        auto old_handler = signal(SIGXFSZ, SIG_IGN);
        ReplacementFile file(target.c_str());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        std::string big(64 * 1024, 'x');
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
