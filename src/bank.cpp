// Players' bank accounts in letter files: "name balance" a line.
#include "bank.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "comm.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "platform/files.h"
#include "arguments.h"
#include "util.h"

namespace {

// Keeps players' gold in accounts that are read from letter files on first need and then stay in
// memory. A BankRef leads from a character to his account through the single Bank, which looks in
// memory, then in the file, and else opens an empty account. Adding gold changes only memory and
// the bank's total; a separate save rewrites the letter file. Names are compared byte by byte, and
// the accounts in memory are kept in that order for binary search.
bool name_before(const char* a, const char* b)
{
    return strcmp(a, b) < 0; // strcmp compares as unsigned bytes
}

// Latin letters and, in cp1251, the Cyrillic ones: 0xC0 and up, with Ё at 0xA8 and ё at 0xB8 apart
// from the rest. A name that starts otherwise has no file.
bool is_bank_letter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// One line of a letter file: a name and a balance, or text kept as it was.
struct BankLine {
    std::string text; // without its line end
    std::string name; // empty: the line does not read as an account
    int64_t balance = 0;
    // When set, save_account writes this account's name and balance in place of text.
    BankAccount* account = nullptr; // the saved account in this place
};

// A line reads as a name and a number and nothing more.
bool parse_bank_line(BankLine& line)
{
    // "Ivan 250" gives the name Ivan and 250; "Ivan" alone and "Ivan 250 x" are refused. Name and
    // balance are stored only after the last test, so a refused line keeps its empty name.
    const char* p = line.text.c_str();
    const char* name_end = p;
    while (*name_end && *name_end != ' ' && *name_end != '\t')
        ++name_end;
    if (name_end == p)
        return false;
    const char* number = name_end;
    while (*number == ' ' || *number == '\t')
        ++number;
    if (!*number)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll(number, &end, 10);
    // Refuses a field without digits and a number beyond 64 bits, which strtoll would otherwise
    // give back as its limit.
    if (end == number || errno == ERANGE)
        return false;
    // The file is read as binary, so a line end of two characters leaves a \r here.
    while (*end == ' ' || *end == '\t' || *end == '\r')
        ++end;
    if (*end)
        return false;
    line.name.assign(p, name_end - p);
    line.balance = value;
    return true;
}

// Every line of the file, line ends taken off; false when it cannot be read.
bool read_bank_lines(const std::string& path, std::vector<BankLine>& lines)
{
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    std::string current;
    // Tells a last line without a line end from a file that ends properly, which would otherwise
    // gain an empty line at each reading.
    bool any = false;
    // The int matters: as a char, the byte 0xFF, a letter in cp1251, could be taken for the end of
    // the file.
    for (int c; (c = fgetc(fp)) != EOF;) {
        any = true;
        if (c == '\n') {
            BankLine line;
            line.text = current;
            lines.push_back(line);
            current.clear();
            any = false;
        } else {
            current += char(c);
        }
    }
    if (any) {
        BankLine line;
        line.text = current;
        lines.push_back(line);
    }
    fclose(fp);
    for (BankLine& line : lines) {
        // Blank lines are no damage: they are not logged, and save_account writes them back.
        if (line.text.empty() || line.text == "\r")
            continue;
        if (!parse_bank_line(line)) {
            // The text stays, so a damaged line survives the next save of its file unchanged.
            line.name.clear();
            log_bug("Bank: damaged line in %s: %s", path.c_str(), line.text.c_str());
        } else if (line.balance < 0) {
            log_bug("Bank: negative balance of %s in %s taken as 0", line.name.c_str(), path.c_str());
            // Only the value in memory changes; the text in the file stays until this very account
            // is saved.
            line.balance = 0;
        }
    }
    return true;
}

} // namespace

// The first letter is made upper case, so "ivan" and "Ivan" share I.dat though they are two
// accounts. An empty result means that the name can have no file.
std::string bank_file_name(const char* name)
{
    if (!name || !is_bank_letter(static_cast<unsigned char>(name[0])))
        return "";
    return std::string(BANK_DIR) + upper_char(name[0]) + ".dat";
}

// A withdrawal stops at what is there: with a balance of 100, add(-150) takes 100, leaves 0 and
// returns -100. Callers must go by the returned amount, not the one they asked for. Nothing
// reaches the file until save.
int64_t BankAccount::add(int64_t amount)
{
    if (amount < -balance)
        amount = -balance;
    balance += amount;
    if (bank)
        bank->total += amount;
    return amount;
}

void BankAccount::save()
{
    if (bank)
        bank->save_account(this);
}

// The bank owns its accounts, so pointers to them, such as those cached in a BankRef, last only as
// long as it does.
Bank::~Bank()
{
    for (BankAccount* account : accounts)
        delete account;
}

// Sums the files without opening accounts. Only capitals are tried, because bank_file_name makes
// the letter upper case and small ones would count each file twice.
void Bank::load_total()
{
    total = 0;
    std::vector<unsigned char> letters;
    for (int c = 'A'; c <= 'Z'; ++c)
        letters.push_back(static_cast<unsigned char>(c));
    letters.push_back(0xA8); // Ё
    for (int c = 0xC0; c <= 0xDF; ++c)
        letters.push_back(static_cast<unsigned char>(c));
    for (unsigned char letter : letters) {
        const char name[] = {static_cast<char>(letter), '\0'};
        std::vector<BankLine> lines;
        if (!read_bank_lines(bank_file_name(name), lines))
            continue;
        for (const BankLine& line : lines)
            if (!line.name.empty())
                total += line.balance;
    }
}

// Keeps accounts sorted by name_before; find_or_create searches by halves and would miss accounts
// in any other order.
void Bank::insert(BankAccount* account)
{
    auto place = std::upper_bound(accounts.begin(), accounts.end(), account, [](BankAccount* a, BankAccount* b) {
        return name_before(a->name.c_str(), b->name.c_str());
    });
    accounts.insert(place, account);
}

// Looks in memory first, since an account there may hold changes that are not yet saved. A name
// found nowhere gets a new account, so even a mere balance query can open one.
BankAccount* Bank::find_or_create(const char* name)
{
    auto place = std::lower_bound(accounts.begin(), accounts.end(), name,
                                  [](BankAccount* a, const char* n) { return name_before(a->name.c_str(), n); });
    if (place != accounts.end() && !strcmp((*place)->name.c_str(), name))
        return *place;
    if (BankAccount* account = load_account(name))
        return account;
    return create_account(name);
}

BankAccount* Bank::load_account(const char* name)
{
    const std::string path = bank_file_name(name);
    std::vector<BankLine> lines;
    if (path.empty() || !read_bank_lines(path, lines))
        return nullptr;
    for (const BankLine& line : lines) {
        if (line.name == name) {
            // The total is left alone, as load_total has already counted this balance.
            auto* account = new BankAccount(this, name, line.balance);
            insert(account);
            return account;
        }
    }
    return nullptr;
}

// The account starts at 0 and exists only in memory until it is saved.
BankAccount* Bank::create_account(const char* name)
{
    auto* account = new BankAccount(this, name, 0);
    insert(account);
    return account;
}

// Reads the letter file again and changes only this account's line. Other accounts are written
// back as they stand in the file, even if memory holds newer balances; each is saved by its own
// call.
void Bank::save_account(BankAccount* account)
{
    const std::string path = bank_file_name(account->name.c_str());
    if (path.empty()) {
        log_bug("Bank: the account of '%s' forms no file name; kept in memory only", account->name.c_str());
        return;
    }
    std::vector<BankLine> lines;
    read_bank_lines(path, lines);
    bool found = false;
    for (BankLine& line : lines) {
        if (!found && line.name == account->name.c_str()) {
            line.account = account;
            found = true;
        }
    }
    // Only the first line of the name is its account; later ones go.
    std::erase_if(lines, [&](const BankLine& line) {
        return !line.account && !line.name.empty() && line.name == account->name.c_str();
    });
    // A new name is appended and the lines are sorted by name; damaged lines have none and go by
    // their text. A known name keeps its place, and nothing is sorted.
    if (!found) {
        BankLine line;
        line.name = account->name.c_str();
        line.account = account;
        lines.push_back(line);
        std::stable_sort(lines.begin(), lines.end(), [](const BankLine& a, const BankLine& b) {
            return name_before(a.name.empty() ? a.text.c_str() : a.name.c_str(),
                               b.name.empty() ? b.text.c_str() : b.name.c_str());
        });
    }
    ReplacementFile file(path.c_str());
    FILE* fp = file.stream();
    if (!fp) {
        log_bug("%s", BANK_NO_FOLDER_TEXT);
        return;
    }
    for (const BankLine& line : lines) {
        // Writes the form that parse_bank_line reads back; every other line goes out as it was
        // read.
        if (line.account)
            fprintf(fp, "%s %" PRId64 "\n", line.account->name.c_str(), line.account->balance);
        else
            fprintf(fp, "%s\n", line.text.c_str());
    }
    if (!file.commit())
        log_bug("Bank: cannot write %s: %s", path.c_str(), strerror(errno));
}

// Shows only accounts now in memory, not all those in the files, so the subtotal can be less than
// the bank's total. An account that holds exactly the minimum is shown.
void Bank::list(CHAR_DATA* viewer, int64_t minimum, const char* pattern)
{
    static const char* const border = "{G+{G---------------------{G+{G-----------{G+{x\r\n";
    std::string text = border;
    int64_t subtotal = 0;
    char line[256];
    for (BankAccount* account : accounts) {
        if (account->balance < minimum)
            continue;
        if (pattern) {
            char lower[256];
            snprintf(lower, sizeof lower, "%s", account->name.c_str());
            // Only the name is lowered here; the pattern must come in lower case, as do_bank
            // passes it.
            lower_string(lower);
            if (!keyword_matches(viewer, pattern, lower))
                continue;
        }
        snprintf(line, sizeof line, "{G|{W %-20s{G|{Y%10" PRId64 " {G|{x\r\n", account->name.c_str(),
                 account->balance);
        text += line;
        subtotal += account->balance;
    }
    text += border;
    snprintf(line, sizeof line, "{G|{D Subtotal            {G|{Y%10" PRId64 " {G|{x\r\n", subtotal);
    text += line;
    text += border;
    write_paged_to_char(literal_dollars(text.c_str()).c_str(), viewer);
}

// The first call makes the bank and reads all the letter files for the total; later calls return
// the same one.
Bank* get_bank()
{
    static Bank* bank = nullptr;
    if (!bank) {
        bank = new Bank;
        bank->load_total();
    }
    return bank;
}

// The account is looked up once and then kept, and after that the name is not read again. Without
// a name the result is null, which balance and add turn into 0.
BankAccount* BankRef::account()
{
    if (!cached && name && *name)
        cached = get_bank()->find_or_create(*name);
    return cached;
}

int64_t BankRef::balance()
{
    BankAccount* a = account();
    return a ? a->balance : 0;
}

int64_t BankRef::add(int64_t amount)
{
    BankAccount* a = account();
    return a ? a->add(amount) : 0;
}

// Sets the name pointer on each call, so a BankRef should be fetched through here before use.
// Characters without pcdata have no account.
BankRef* bank_ref(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return nullptr;
    ch->pcdata->bank.name = &ch->name;
    return &ch->pcdata->bank;
}

void save_bank_account(CHAR_DATA* ch)
{
    BankRef* ref = bank_ref(ch);
    if (BankAccount* account = ref ? ref->account() : nullptr)
        account->save();
}

// Without an argument, accounts below 1 are left out. A number is the least balance to show, so
// "0" brings in empty accounts too; any other word is a name pattern.
bool do_bank(CHAR_DATA* ch, char* argument)
{
    Bank* bank = get_bank();
    write_to_char("Банковская информация.\r\n", ch);
    print_to_char(ch, "Общий баланс:      {Y%" PRId64 "{x\r\n", bank->total);
    write_to_char("Список активных счетов\r\n", ch);
    char word[256];
    split_first_word(argument, word);
    if (!*word) {
        bank->list(ch, 1, nullptr);
    } else if (is_signed_number(word)) {
        bank->list(ch, strtoll(word, nullptr, 10), nullptr);
    } else {
        lower_string(word);
        bank->list(ch, 1, word);
    }
    return false;
}
