/*
 * Wraps the SQLite C API so that failures surface as exceptions. A Statement compiles its SQL on
 * construction; values are bound before stepping, step is repeated until it returns false, and
 * reset readies the statement for another pass. The prepared and done flags guard that order, so
 * stepping past the end throws instead of silently starting the query again. Database::run goes
 * through the whole cycle for one command.
 */
#include "sqlite.h"

#include <sqlite3.h>

#include <cstdarg>

namespace SQLite {

namespace {

const char* const UNPREPARED = "Statement unprepared!";
const char* const ALREADY_DONE = "Statement already done!";

} // namespace

Exception::Exception(sqlite3* database) : std::runtime_error(sqlite3_errmsg(database)), code_(sqlite3_errcode(database))
{
}

Exception::Exception(const char* message, int code) : std::runtime_error(message ? message : ""), code_(code) {}

// ---------------------------------------------------------------------------

Statement::Statement(Database& database, const char* sql) : sql_(sql), database_(database.handle())
{
    prepare();
}

Statement::~Statement()
{
    if (prepared_)
        sqlite3_finalize(handle_);
    prepared_ = done_ = has_row_ = false;
}

void Statement::prepare()
{
    done_ = has_row_ = false;
    if (prepared_) {
        sqlite3_finalize(handle_);
        // Cleared before compiling, so if that throws, the old handle is not finalized a second
        // time.
        handle_ = nullptr;
        prepared_ = false;
    }
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(database_, sql_.c_str(), int(sql_.length()), &handle_, &tail) != SQLITE_OK)
        throw Exception(database_);
    prepared_ = true;
    tail_ = tail;
}

void Statement::bind_text(int index, const char* text)
{
    if (!prepared_)
        throw Exception(UNPREPARED);
    // SQL of only blanks or comments prepares to no statement at all.
    if (!handle_)
        throw Exception(sqlite3_errstr(SQLITE_RANGE), SQLITE_RANGE);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go at once. A null
    // text binds SQL NULL.
    if (sqlite3_bind_text(handle_, index, text, -1, SQLITE_TRANSIENT) != SQLITE_OK)
        throw Exception(database_);
}

bool Statement::step()
{
    if (!prepared_)
        throw Exception(UNPREPARED);
    if (done_)
        throw Exception(ALREADY_DONE);
    // Blank SQL has no handle and counts as finished on its first step.
    int result = handle_ ? sqlite3_step(handle_) : SQLITE_DONE;
    if (result == SQLITE_DONE) {
        done_ = true;
        has_row_ = false;
        return false;
    }
    if (result == SQLITE_ROW) {
        has_row_ = true;
        return true;
    }
    has_row_ = false;
    throw Exception(database_);
}

void Statement::reset()
{
    done_ = has_row_ = false;
    if (!prepared_)
        throw Exception(UNPREPARED);
    if (handle_ && sqlite3_reset(handle_) != SQLITE_OK)
        throw Exception(database_);
}

// ---------------------------------------------------------------------------

Statement Database::prepare(const char* sql)
{
    return Statement(*this, sql);
}

void Database::run(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = sqlite3_vmprintf(format, args);
    va_end(args);
    if (!text)
        throw Exception(sqlite3_errstr(SQLITE_NOMEM), SQLITE_NOMEM);
    // Copied and freed before the statement runs, so an exception from it does not leak the
    // buffer.
    String sql(text);
    sqlite3_free(text);
    Statement statement(*this, sql.c_str());
    statement.step();
    statement.reset();
}

} // namespace SQLite
