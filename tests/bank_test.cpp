// Bank accounts in letter files: the total, lookups, saving into shared
// files, clamped withdrawals, the immortal list and the player file.
#include "bank.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "save.h"
#include "save_files.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// The folder the letter files live in, below the scratch directory. The code under test names the
// same files relative to its working directory, as "../bank/I.dat".
fs::path bank_dir()
{
    return scratch_directory() / "bank";
}

// Replaces the whole file. Binary mode keeps "\n" and "\r\n" as the test spells them, and the
// temporary stream is closed at the end of the statement, so the bytes are on disk before the bank
// reads them.
void write_bank_file(const std::string& letter, const std::string& text)
{
    std::ofstream(bank_dir() / (letter + ".dat"), std::ios::binary) << text;
}

// The exact bytes of a letter file. A missing file gives an empty string, just like an empty one.
std::string bank_file(const std::string& letter)
{
    std::ifstream in(bank_dir() / (letter + ".dat"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The character read from the text of a saved player file.
void read_player(CHAR_DATA* ch, const char* text)
{
    FILE* fp = tmpfile();
    fputs(text, fp);
    // Between writing and reading the same stream C requires a repositioning; this one also goes
    // back to the first byte.
    rewind(fp);
    // The version has to stand before the read, and goes back to -1 afterwards so that no later
    // test inherits it.
    player_file_version = PLAYER_FILE_VERSION;
    Fread_char(ch, fp, 1);
    player_file_version = -1;
    fclose(fp);
}

// Each test gets its own Bank, apart from the shared one behind get_bank(), and starts with an
// empty folder.
class BankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the loop: directory_iterator throws when the folder does not exist.
        fs::create_directories(bank_dir());
        for (const auto& entry : fs::directory_iterator(bank_dir()))
            fs::remove(entry.path());
    }
    Bank bank;
};

TEST_F(BankTest, TotalSumsLatinAndCyrillicFiles)
{
    write_bank_file("A", "Alex 100\nAnna 20\n");
    write_bank_file("Z", "Zed 3\r\n");
    write_bank_file("\xC1", "\xC1\xEE\xF0\xE8\xF1 1000\n"); // Борис
    // In this one-byte encoding Ё lies outside the unbroken run of the other capitals, so it needs
    // a case of its own.
    write_bank_file("\xA8", "\xA8\xE6 4\n");                // Ёж
    write_bank_file("x", "xander 50000\n");                 // not a letter file: upper case only
    bank.load_total();
    // 100 + 20 + 3 + 1000 + 4; the 50000 of "xander" stays out.
    EXPECT_EQ(1127, bank.total);
}

TEST_F(BankTest, FindOrCreateFromMemoryFileOrNew)
{
    // "Ivan" is the beginning of "Ivanov", so a lookup that compared only the prefix would mix up
    // the two lines.
    write_bank_file("I", "Ivan 70\nIvanov 5\n");
    BankAccount* ivan = bank.find_or_create("Ivan");
    ASSERT_NE(nullptr, ivan);
    EXPECT_EQ(70, ivan->balance);
    // The second lookup gives the same object, not a second reading of the file; callers may hold
    // on to the pointer.
    EXPECT_EQ(ivan, bank.find_or_create("Ivan"));
    // Names compare exactly: "ivan" is another account.
    BankAccount* lower = bank.find_or_create("ivan");
    EXPECT_NE(ivan, lower);
    EXPECT_EQ(0, lower->balance);
    EXPECT_EQ(5, bank.find_or_create("Ivanov")->balance);
    BankAccount* fresh = bank.find_or_create("Igor");
    EXPECT_EQ(0, fresh->balance);
    ASSERT_EQ(4u, bank.accounts.size());
    // Strictly rising neighbours prove both the byte order and that no name occurs twice: Igor,
    // Ivan, Ivanov, ivan.
    for (size_t i = 1; i < bank.accounts.size(); ++i)
        EXPECT_LT(strcmp(bank.accounts[i - 1]->name.c_str(), bank.accounts[i]->name.c_str()), 0);
}

TEST_F(BankTest, SavingKeepsTheOtherLinesInPlace)
{
    // The lines are unsorted on purpose: changing a known name must leave them so, and only adding
    // a new one sorts the file.
    write_bank_file("M", "Mike 10\nMaria 20\nMax 30\n");
    BankAccount* maria = bank.find_or_create("Maria");
    maria->add(5);
    maria->save();
    EXPECT_EQ("Mike 10\nMaria 25\nMax 30\n", bank_file("M"));
    // A new name is appended and the file sorted by bytes.
    BankAccount* mark = bank.find_or_create("Mark");
    mark->add(1);
    mark->save();
    EXPECT_EQ("Maria 25\nMark 1\nMax 30\nMike 10\n", bank_file("M"));
    // The first letter file of a name is made on its first save.
    bank.find_or_create("Oleg")->save();
    EXPECT_EQ("Oleg 0\n", bank_file("O"));
}

TEST_F(BankTest, WithdrawalIsCutAtTheBalance)
{
    BankAccount* account = bank.create_account("Ivan");
    EXPECT_EQ(30, account->add(30));
    EXPECT_EQ(30, bank.total);
    // add() returns the change really made: -100 against a balance of 30 takes 30, and the bank's
    // total falls by the same 30.
    EXPECT_EQ(-30, account->add(-100));
    EXPECT_EQ(0, account->balance);
    EXPECT_EQ(0, bank.total);
}

TEST_F(BankTest, BalanceAboveThirtyTwoBitsSurvivesTheFile)
{
    // The cast comes before the shift because 1 << 31 does not fit a 32-bit int. The value is 3 *
    // 2147483648 + 7 = 6442450951.
    const int64_t big = (int64_t(1) << 31) * 3 + 7;
    BankAccount* account = bank.create_account("Rich");
    account->add(big);
    account->save();
    EXPECT_EQ("Rich 6442450951\n", bank_file("R"));
    // A second bank has no accounts in memory, so the balance can only come from the file.
    Bank other;
    EXPECT_EQ(big, other.find_or_create("Rich")->balance);
    other.load_total();
    EXPECT_EQ(big, other.total);
}

TEST_F(BankTest, DamagedAndNegativeLines)
{
    // One good line, one whose second word is no number, one negative balance and one name without
    // a balance. Only Dan's 10 counts towards the total.
    write_bank_file("D", "Dan 10\nbroken line here\nDora -5\nDina\n");
    LogCapture log;
    bank.load_total();
    EXPECT_EQ(10, bank.total);
    // A negative balance is read as 0, while the line in the file keeps its -5 until Dora herself
    // is saved.
    EXPECT_EQ(0, bank.find_or_create("Dora")->balance);
    BankAccount* dan = bank.find_or_create("Dan");
    dan->add(1);
    dan->save();
    // Only the saved account's line changes.
    EXPECT_EQ("Dan 11\nbroken line here\nDora -5\nDina\n", bank_file("D"));
    EXPECT_NE(std::string::npos, log.text().find("broken line here"));
    EXPECT_NE(std::string::npos, log.text().find("Dora"));
}

TEST_F(BankTest, NamesOutsideTheAlphabetsFormNoFile)
{
    // The file is named after the first character, so a dot, a slash or no character at all must
    // give no name.
    EXPECT_EQ("", bank_file_name(".hidden"));
    EXPECT_EQ("", bank_file_name("/etc"));
    EXPECT_EQ("", bank_file_name(""));
    // A small first letter is raised, so "ivan" and "Ivan" share the file I.dat.
    EXPECT_EQ("../bank/I.dat", bank_file_name("ivan"));
    EXPECT_EQ("../bank/\xC8.dat", bank_file_name("\xE8\xE2\xE0\xED")); // иван
    LogCapture log;
    BankAccount* odd = bank.create_account(".hidden");
    odd->add(9);
    odd->save();
    EXPECT_TRUE(fs::is_empty(bank_dir()));
    // The save wrote nothing, yet the account stays usable in memory.
    EXPECT_EQ(9, bank.find_or_create(".hidden")->balance);
    EXPECT_NE(std::string::npos, log.text().find(".hidden"));
}

TEST_F(BankTest, MissingFolderLosesOnlyTheWrites)
{
    const fs::path away = scratch_directory() / "bank-away";
    // Moving the folder aside makes both saves fail; it has to be back before the final lookup and
    // before other tests use it.
    fs::rename(bank_dir(), away);
    BankAccount* account = bank.create_account("Ivan");
    account->add(40);
    LogCapture log;
    account->save();
    account->save();
    const std::string text = log.text();
    fs::rename(away, bank_dir());
    size_t count = 0;
    for (size_t at = text.find(BANK_NO_FOLDER_TEXT); at != std::string::npos;
         at = text.find(BANK_NO_FOLDER_TEXT, at + 1))
        ++count;
    // One message for each failed save: the second is not suppressed as a repeat.
    EXPECT_EQ(2u, count);
    EXPECT_EQ(40, bank.find_or_create("Ivan")->balance);
    EXPECT_EQ(40, bank.total);
}

// The list shows the accounts looked up since start-up only.
TEST_F(BankTest, ListShowsAccountsInMemory)
{
    TinyWorld world;
    OutputCapture out;
    out.attach(world.ivan);
    write_bank_file("P", "Petr 500\nPavel 7\n");
    // The total takes in Pavel's 7 from the file, though he is never looked up and so never
    // listed.
    bank.load_total();
    bank.find_or_create("Petr");
    bank.find_or_create("Olga")->add(3);
    bank.find_or_create("Oleg");
    struct Case {
        const char* name;
        int64_t minimum;
        const char* pattern;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
        int64_t subtotal;
    };
    const Case cases[] = {
        {"every balance of one or more", 1, nullptr, {"Olga", "Petr"}, {"Pavel", "Oleg"}, 503},
        {"a minimum", 100, nullptr, {"Petr"}, {"Olga"}, 500},
        {"a pattern", 1, "ol", {"Olga"}, {"Petr", "Oleg"}, 3},
    };
    // With a minimum of 1 the list sums Petr's 500 and Olga's 3 to 503, and Oleg's 0 falls below
    // it. The pattern "ol" ignores case and would match Oleg too, but his balance still keeps him
    // out.
    for (const Case& c : cases) {
        bank.list(world.ivan, c.minimum, c.pattern);
        const std::string text = out.take(world.ivan);
        for (const std::string& name : c.shown)
            EXPECT_NE(std::string::npos, text.find("| " + name)) << c.name << "\n" << text;
        for (const std::string& name : c.hidden)
            EXPECT_EQ(std::string::npos, text.find("| " + name)) << c.name << "\n" << text;
        char subtotal[64];
        // The subtotal is right-aligned in ten columns. The cast matches %lld whatever type
        // int64_t is on the platform.
        snprintf(subtotal, sizeof subtotal, "| Subtotal            |%10lld |", static_cast<long long>(c.subtotal));
        EXPECT_NE(std::string::npos, text.find(subtotal)) << c.name << "\n" << text;
    }
    // 500 + 7 + 3: listing changes nothing.
    EXPECT_EQ(510, bank.total);
}

TEST(BankCommandTest, ShowsTheTotalAndTheList)
{
    TinyWorld world;
    OutputCapture out;
    out.attach(world.ivan);
    world.ivan->level = 110;
    do_bank(world.ivan, const_cast<char*>(""));
    const std::string text = out.take(world.ivan);
    // Position 0 means that nothing is printed ahead of the heading.
    EXPECT_EQ(0u, text.find("Банковская информация.\r\nОбщий баланс:      "));
    EXPECT_NE(std::string::npos, text.find("Список активных счетов\r\n+---------------------+-----------+\r\n"));
}

// The player's account follows his file: the old line sets it, and a save
// of the player writes it.
TEST(BankPlayerTest, PlayerFileAndAccount)
{
    TinyWorld world;
    for (const auto& entry : fs::directory_iterator(bank_dir()))
        fs::remove(entry.path());
    CHAR_DATA* ivan = world.ivan;
    BankRef* ref = bank_ref(ivan);
    // The shared bank may still hold a balance from an earlier test, so it is withdrawn first and
    // the account starts at exactly 12.
    ref->add(-ref->balance());
    ref->add(12);
    const int64_t total = get_bank()->total;
    {
        LogCapture log;
        // A count of 0 is reported and the line ignored, so the 12 stays.
        read_player(ivan, "Name Ivan~\nBankData 0 5 5\nEnd\n");
        EXPECT_TRUE(has_bug(log.text(), "Fread_char: error in MAX_ACCOUNT or Bank Data=0. "));
        EXPECT_EQ(12, ref->balance());
    }
    {
        // The amounts 100, 20 and 3 make 123. They replace the 12 instead of adding to it, so the
        // total grows by 111.
        read_player(ivan, "Name Ivan~\nBankData 3 100 1 20 2 3 3\nEnd\n");
        EXPECT_EQ(123, ref->balance());
        EXPECT_EQ(total + 111, get_bank()->total);
    }
    // The player's save needs this folder; the same save also writes the account into its letter
    // file.
    fs::create_directories(scratch_directory() / "player");
    ASSERT_TRUE(ivan->save());
    EXPECT_EQ("Ivan 123\n", bank_file("I"));
}

} // namespace
