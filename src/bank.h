// Players' bank accounts: one per character name, kept in letter files
// under ../bank/ and loaded on demand; the bank keeps a running total.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "std/string.h"

struct CHAR_DATA;
struct Bank;

// Where the letter files live, relative to the working directory.
constexpr const char* BANK_DIR = "../bank/";
// Logged on every save that finds no folder to write into.
constexpr const char* BANK_NO_FOLDER_TEXT = "You may be did not created 'bank' directory";

struct BankAccount {
    BankAccount(Bank* bank, const char* name, int64_t balance) : name(name), balance(balance), bank(bank) {}
    String name;
    int64_t balance = 0; // never below 0
    Bank* bank = nullptr;

    // Applies the amount, cut so that the balance stays at 0 or above;
    // returns what was applied. The bank's total follows.
    int64_t add(int64_t amount);
    void save();
};

struct Bank {
    Bank() = default;
    ~Bank();
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    int64_t total = 0;
    // Sorted by name, byte-wise and case-sensitive.
    std::vector<BankAccount*> accounts;

    // The total of every letter file there is, Latin and Cyrillic.
    void load_total();
    BankAccount* find_or_create(const char* name);
    // From the name's letter file; null when the file or the line is missing.
    BankAccount* load_account(const char* name);
    BankAccount* create_account(const char* name);
    // Rewrites the letter file with the account's line in its place (a new
    // name is appended and the file sorted); other lines stay as they are.
    void save_account(BankAccount* account);
    // The accounts in memory with at least the minimum whose names match
    // the pattern (lower case; null: every name), framed, paged.
    void list(CHAR_DATA* viewer, int64_t minimum, const char* pattern);

private:
    void insert(BankAccount* account);
};

// The letter file of the name ("../bank/A.dat"), or "" when its first
// character is no letter of either alphabet.
std::string bank_file_name(const char* name);

// The process's bank, made and totalled on first use.
Bank* get_bank();

// A player's way to his account, looked up by his name on first use and
// kept.
struct BankRef {
    BankAccount* cached = nullptr;
    char* const* name = nullptr; // the player's name field

    BankAccount* account();
    int64_t balance();
    int64_t add(int64_t amount);
};

// The player's reference, bound to his name (null for a mobile).
BankRef* bank_ref(CHAR_DATA* ch);
// The first banker of the character's room; null after telling him to go
// to a bank.
CHAR_DATA* find_banker(CHAR_DATA* ch);
// After a player's file is saved his account is saved.
void save_bank_account(CHAR_DATA* ch);
