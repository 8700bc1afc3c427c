// The swear-word dictionary: a list of words the immortals keep in an
// SQLite table of its own, apart from the censor's words.
#pragma once

#include "std/string.h"
#include "std/vector.h"

struct sqlite3;

class SwearDictionary {
public:
    SwearDictionary() = default;
    ~SwearDictionary() { close(); }
    SwearDictionary(const SwearDictionary&) = delete;
    SwearDictionary& operator=(const SwearDictionary&) = delete;

    // Opens the database, creating it and its table when missing, and reads
    // the stored words. False (logged) when it cannot be used.
    bool open(const char* path);
    void close();
    bool is_open() const { return database_ != nullptr; }

    bool contains(const char* word) const;
    // Stores the word and then lists it. An SQLite::Exception leaves both
    // the table and the list without it.
    void add(const char* word);
    const Vector<String>& words() const { return words_; }

private:
    sqlite3* database_ = nullptr;
    Vector<String> words_;
};

SwearDictionary& swear_dictionary();
// The dictionary of the data folder, at boot.
void swear_dictionary_load();
