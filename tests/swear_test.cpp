// The swear-word list in its SQLite file.
#include "swear.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "sqlite.h"

#include "support/test_environment.h"

namespace fs = std::filesystem;

namespace {

class SwearTest : public ::testing::Test {
protected:
    SwearTest() { fs::remove(path_); }
    ~SwearTest() override
    {
        dictionary.close();
        fs::remove(path_);
    }

    const fs::path path_ = scratch_directory() / "swear_test.db";
    SwearDictionary dictionary;
};

// Words come back after a reopen in their order, typed as they were:
// quotes and ';' are only characters.
TEST_F(SwearTest, WordsAreKeptLiterally)
{
    ASSERT_TRUE(dictionary.open(path_.c_str()));
    const char* const words[] = {"'); DROP TABLE swear; --", "a \"b\" c", "Ругань"};
    for (const char* word : words)
        dictionary.add(word);
    dictionary.add("Ругань");
    dictionary.close();

    ASSERT_TRUE(dictionary.open(path_.c_str()));
    ASSERT_EQ(dictionary.words().size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_STREQ(dictionary.words()[i].c_str(), words[i]);
    EXPECT_TRUE(dictionary.contains("Ругань"));
    EXPECT_FALSE(dictionary.contains("ругань"));
}

// A word the table refuses stays out of the list, and the transaction does
// not stay open for the next word.
TEST_F(SwearTest, AFailedStoreIsRolledBack)
{
    ASSERT_TRUE(dictionary.open(path_.c_str()));
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "INSERT INTO swear (word) VALUES ('x');", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    EXPECT_THROW(dictionary.add("x"), SQLite::Exception);
    EXPECT_FALSE(dictionary.contains("x"));
    dictionary.add("y");
    EXPECT_TRUE(dictionary.contains("y"));
    dictionary.close();

    ASSERT_TRUE(dictionary.open(path_.c_str()));
    ASSERT_EQ(dictionary.words().size(), 2u);
    EXPECT_STREQ(dictionary.words()[0].c_str(), "x");
    EXPECT_STREQ(dictionary.words()[1].c_str(), "y");
}

TEST_F(SwearTest, AnUnusableFileIsReported)
{
    fs::create_directories(path_);
    EXPECT_FALSE(dictionary.open(path_.c_str()));
    EXPECT_FALSE(dictionary.is_open());
    EXPECT_THROW(dictionary.add("x"), SQLite::Exception);
    EXPECT_TRUE(dictionary.words().empty());
    fs::remove(path_);
}

} // namespace
