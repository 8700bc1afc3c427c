/*
 * Keeps a word list in memory with an SQLite table behind it, and gives commands to show and
 * extend it. Opening reads the table into the list and leaves the connection open for later
 * additions. Lookups and the listing use memory alone, while an addition reaches the list only
 * after the table has committed it.
 */
#include "swear.h"

#include <sqlite3.h>
#include <string>

#include "arguments.h"
#include "comm.h"
#include "grammar.h"
#include "handlers.h"
#include "paths.h"
#include "sqlite.h"
#include "util.h"

namespace {

constexpr const char* SWEAR_FILE = "swear.db";

// Undoes the open transaction unless it was committed.
class RollbackGuard {
public:
    explicit RollbackGuard(SQLite::Database& database) : database_(database) {}
    // Calls sqlite3_exec directly and ignores its result, because an exception thrown here while
    // another is unwinding would end the program.
    ~RollbackGuard()
    {
        if (!committed_)
            sqlite3_exec(database_.handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    RollbackGuard(const RollbackGuard&) = delete;
    RollbackGuard& operator=(const RollbackGuard&) = delete;
    void commit()
    {
        database_.exec("COMMIT;");
        // Set only after COMMIT has gone through; if exec throws, the destructor still rolls back.
        committed_ = true;
    }

private:
    SQLite::Database& database_;
    bool committed_ = false;
};

} // namespace

SwearDictionary& swear_dictionary()
{
    static SwearDictionary dictionary;
    return dictionary;
}

bool SwearDictionary::open(const char* path)
{
    close();
    words_.clear();
    // SQLite usually hands back a connection even when opening fails, and it has to be closed too;
    // it is null only when memory ran out.
    if (sqlite3_open_v2(path, &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        log_bug("SwearDictionary: cannot open %s: %s", path, database_ ? sqlite3_errmsg(database_) : "no memory");
        close();
        return false;
    }
    try {
        SQLite::Database database(database_);
        database.exec("CREATE TABLE IF NOT EXISTS swear (word TEXT UNIQUE);");
        // Row order keeps the words in the order they were added, so the numbers in do_swear_list
        // hold across a restart.
        SQLite::Statement select(database, "SELECT word FROM swear ORDER BY rowid;");
        while (select.step()) {
            const unsigned char* word = sqlite3_column_text(select.handle(), 0);
            words_.push_back(String(word ? reinterpret_cast<const char*>(word) : ""));
        }
    } catch (const SQLite::Exception& error) {
        log_bug("SwearDictionary: %s: %s", path, error.message());
        close();
        // Words read before the error are dropped as well, so a failed open leaves an empty list
        // and no connection.
        words_.clear();
        return false;
    }
    return true;
}

void SwearDictionary::close()
{
    if (database_)
        sqlite3_close(database_);
    database_ = nullptr;
}

bool SwearDictionary::contains(const char* word) const
{
    for (const String& known : words_)
        if (known == word)
            return true;
    return false;
}

void SwearDictionary::add(const char* word)
{
    if (contains(word))
        return;
    if (!database_)
        throw SQLite::Exception("the swear-word database is not open");
    SQLite::Database database(database_);
    SQLite::Statement insert(database, "INSERT INTO swear (word) VALUES (?);");
    database.exec("BEGIN;");
    RollbackGuard transaction(database);
    // Bound as a parameter, so quotes in the word are not read as SQL. SQLite numbers parameters
    // from 1.
    insert.bind_text(1, word);
    insert.step();
    // Ends the insert before COMMIT, so that no write statement is still pending then.
    insert.reset();
    transaction.commit();
    words_.push_back(String(word));
}

void swear_dictionary_load()
{
    // No separator is put in between, so the folder path must end with one.
    const std::string path = std::string(mud.path[PATH_DATA_DIR]) + SWEAR_FILE;
    swear_dictionary().open(path.c_str());
}

bool do_swear_list(CHAR_DATA* ch, char*)
{
    const Vector<String>& words = swear_dictionary().words();
    std::string text = "Список ругательств:\r\n\r\n";
    int number = 0;
    for (const String& word : words)
        text += std::to_string(++number) + ". " + literal_dollars(word.c_str()) + "\r\n";
    const int count = int(words.size());
    text += "\r\nВсего " + std::to_string(count) + " слов" + plural_form(count, "о", "а", "") + ".\r\n";
    write_paged_to_char(text.c_str(), ch);
    return false;
}

bool do_swear_add(CHAR_DATA* ch, char* argument)
{
    char word[1024];
    split_first_word(argument, word);
    if (!word[0])
        return false;
    SwearDictionary& dictionary = swear_dictionary();
    // Asked here for the sake of the message: add passes over a known word silently.
    if (dictionary.contains(word)) {
        write_to_char("Это слово уже присутствует в словаре.\r\n", ch);
        return false;
    }
    try {
        dictionary.add(word);
    } catch (const SQLite::Exception& error) {
        log_bug("do_swear_add: %s", error.message());
        write_to_char("Слово не удалось сохранить.\r\n", ch);
        return false;
    }
    write_to_char("Ok.\r\n", ch);
    return false;
}

bool do_swear_del(CHAR_DATA*, char*)
{
    return false;
}
