/*
 * Exercises a thin C++ wrapper over SQLite against a real in-memory database: statements are
 * prepared, bound, stepped and reset, and failures arrive as exceptions carrying a message and a
 * code. The fixture owns the raw connection and hands out short-lived Database wrappers around it,
 * so the tests share state only through that handle. A statement has to be reset before it is run
 * again, and once finished it refuses another step. The last test needs no database: it checks
 * printf-like formats against their argument types.
 */
#include "sqlite.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace {

// An in-memory database with a table t(name).
class SqliteTest : public testing::Test {
protected:
    // Opened and closed by the fixture, not by the wrappers: a temporary Database may vanish while
    // the connection stays in use.
    sqlite3* handle = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
        SQLite::Database(handle).exec("CREATE TABLE t(name TEXT)");
    }
    // SQLite refuses to close a connection that still has unfinalized statements. The Statement
    // objects are locals of the test bodies and are gone by now.
    void TearDown() override { sqlite3_close(handle); }

    SQLite::Database db() { return SQLite::Database(handle); }

    // Reads the table in rowid order, which here is the order of insertion. The text pointer is
    // valid only until the next step, so each name is copied at once; a NULL name is not handled.
    std::vector<std::string> names()
    {
        std::vector<std::string> result;
        SQLite::Statement select = db().prepare("SELECT name FROM t ORDER BY rowid");
        while (select.step())
            result.push_back(reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), 0)));
        return result;
    }
};

// Runs f, which must throw; gives the exception's message and code.
template <class F>
std::pair<std::string, int> thrown(F f)
{
    // Only the wrapper's exception is caught; any other type passes through to the test framework.
    try {
        f();
    } catch (const SQLite::Exception& e) {
        return {e.message(), e.code()};
    }
    ADD_FAILURE() << "nothing thrown";
    // Reached only after the failure is recorded; the empty pair merely satisfies the return type.
    return {"", 0};
}

TEST_F(SqliteTest, MisuseThrowsTheWrappersOwnErrors)
{
    SQLite::Statement select = db().prepare("SELECT name FROM t");
    // The table is empty, so the very first step finishes the statement and the next one is
    // misuse.
    EXPECT_FALSE(select.step());
    EXPECT_TRUE(select.done());
    // Code -1 marks the wrapper's own errors; SQLite's result codes are not negative.
    EXPECT_EQ(thrown([&] { select.step(); }), std::make_pair(std::string("Statement already done!"), -1));

    // A failed preparation leaves the statement unprepared.
    db().exec("DROP TABLE t");
    EXPECT_EQ(thrown([&] { select.prepare(); }), std::make_pair(std::string("no such table: t"), SQLITE_ERROR));
    const std::pair<std::string, int> unprepared("Statement unprepared!", -1);
    EXPECT_EQ(thrown([&] { select.step(); }), unprepared);
    EXPECT_EQ(thrown([&] { select.bind_text(1, "x"); }), unprepared);
    EXPECT_EQ(thrown([&] { select.reset(); }), unprepared);
}

TEST_F(SqliteTest, SqliteErrorsCarryItsMessageAndCode)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string message;
        int code;
    };
    // Each action runs later, inside thrown(). In the exec case %Q expands to 'a' with its quotes,
    // so the SQL ends before the closing bracket and SQLite calls the input incomplete.
    const Case cases[] = {
        {"syntax error in prepare", [&] { db().prepare("SELEC name FROM t"); }, "near \"SELEC\": syntax error",
         SQLITE_ERROR},
        {"syntax error in exec", [&] { db().exec("INSERT INTO t VALUES(%Q", "a"); }, "incomplete input", SQLITE_ERROR},
        {"bad parameter index", [&] { db().prepare("INSERT INTO t VALUES(?1)").bind_text(2, "a"); },
         "column index out of range", SQLITE_RANGE},
        {"constraint in step",
         [&] {
             db().exec("CREATE TABLE u(name TEXT UNIQUE)");
             db().exec("INSERT INTO u VALUES('a')");
             db().exec("INSERT INTO u VALUES('a')");
         },
         "UNIQUE constraint failed: u.name", SQLITE_CONSTRAINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown(c.run), std::make_pair(c.message, c.code));
    }
}

TEST_F(SqliteTest, BoundTextIsStoredUnchanged)
{
    // Values that would break if pasted into SQL or used as a format: quotes, a statement in
    // disguise, non-ASCII text, an empty string and percent signs.
    const std::vector<std::string> values = {"it's", "x'); DROP TABLE t; --", "Привет, \"мир\"", "", "%s %q"};
    SQLite::Statement insert = db().prepare("INSERT INTO t VALUES(?1)");
    for (const std::string& value : values) {
        insert.bind_text(1, value.c_str());
        EXPECT_FALSE(insert.step());
        // SQLite rejects a new binding on a statement that has been stepped and not reset.
        insert.reset();
    }
    EXPECT_EQ(names(), values);
}

TEST_F(SqliteTest, ResetAllowsSteppingAgain)
{
    // %Q adds the outer quotes and doubles the inner one.
    db().exec("INSERT INTO t VALUES(%Q)", "it's");
    SQLite::Statement select = db().prepare("SELECT name FROM t");
    // The second round proves that reset() clears both the position and the done state.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(select.step());
        EXPECT_TRUE(select.has_row());
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), 0)), "it's");
        EXPECT_FALSE(select.step());
        EXPECT_FALSE(select.has_row());
        select.reset();
        EXPECT_FALSE(select.done());
    }
}

TEST_F(SqliteTest, TransactionWrite)
{
    SQLite::Database database = db();
    database.exec("BEGIN");
    // Only the first statement is compiled; tail() points at what follows its semicolon.
    SQLite::Statement insert = database.prepare("INSERT INTO t VALUES(?1); trailing");
    EXPECT_STREQ(insert.tail(), " trailing");
    for (const char* name : {"Арагорн", "Боромир", "Гимли"}) {
        insert.bind_text(1, name);
        insert.step();
        insert.reset();
    }
    database.exec("COMMIT");
    EXPECT_EQ(names(), (std::vector<std::string>{"Арагорн", "Боромир", "Гимли"}));
    // Autocommit is off inside a transaction, so a nonzero value shows that COMMIT took effect.
    EXPECT_TRUE(sqlite3_get_autocommit(handle)) << "the transaction ended";

    // Row 3 goes by its rowid and row 1 by its name, leaving only row 2.
    database.exec("DELETE FROM %w WHERE rowid > %d OR name = %Q", "t", 2, "Арагорн");
    EXPECT_EQ(names(), std::vector<std::string>{"Боромир"});
}

TEST_F(SqliteTest, StatementOfNothingIsDoneAtOnce)
{
    SQLite::Statement nothing = db().prepare("  -- a comment only");
    // SQL without a statement compiles to nothing, so the first step reports no row and the second
    // is misuse.
    EXPECT_FALSE(nothing.step());
    EXPECT_EQ(thrown([&] { nothing.step(); }).first, "Statement already done!");
}

// Formats that compile (nullptr) and those that must not.
TEST(SqliteFormatTest, FormatsAreCheckedAgainstTheirArguments)
{
    using SQLite::format_problem;
    struct Case {
        // Only a label for the failure message; the format really checked is the one passed to
        // format_problem.
        const char* format;
        bool fits;
        const char* problem;
    };
    // The argument's width must match exactly: %d refuses int64_t and %lld refuses int, while
    // short and char pass for %u and %x because they are promoted to int.
    const Case cases[] = {
        {"BEGIN", true, format_problem<>("BEGIN")},
        {"%d %u %x with int, short, char", true, format_problem<int, short, char>("%d %u %x")},
        {"%lld %ld with int64_t", true, format_problem<int64_t, long>("%lld %ld")},
        {"%-5.2f %g with double, float", true, format_problem<double, float>("%-5.2f %g")},
        {"%Q %q %w with texts", true, format_problem<const char*, char*, const char*>("%Q '%q' \"%w\"")},
        {"%*.*d", true, format_problem<int, int, int>("%*.*d")},
        {"100%% with nothing", true, format_problem<>("100%%")},
        {"%s", false, format_problem<const char*>("%s")},
        {"%z", false, format_problem<char*>("%z")},
        {"%d with int64_t", false, format_problem<int64_t>("%d")},
        {"%lld with int", false, format_problem<int>("%lld")},
        {"%d with a text", false, format_problem<const char*>("%d")},
        {"%Q with an int", false, format_problem<int>("%Q")},
        {"%Q with a String", false, format_problem<String>("%Q")},
        {"%f with long double", false, format_problem<long double>("%f")},
        {"%d with nothing", false, format_problem<>("%d")},
        {"%d with two", false, format_problem<int, int>("%d")},
        {"a lone % at the end", false, format_problem<>("50%")},
        {"%n", false, format_problem<int*>("%n")},
    };
    // Only whether a problem is reported is checked; its wording is printed but not fixed.
    for (const Case& c : cases)
        EXPECT_EQ(c.problem == nullptr, c.fits) << c.format << ": " << (c.problem ? c.problem : "fits");
}

} // namespace
