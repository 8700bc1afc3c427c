/*
 * Exercises account records against real files in a scratch tree: the round trip through disk,
 * hashed secrets, address rules and the list of characters an account holds. AccountTest owns the
 * folders, and AccountMultisTest adds a small world in which Anna and Boris share a saved account,
 * so that a test can compare memory, account file and player files after a change. Loading uses
 * the relative path ../ipsec/, which has to lead from the working directory to the same folder as
 * accounts_. Tests that depend on elapsed time fix current_time first, and expected complaints are
 * read from a LogCapture created before the call.
 */
#include "login.h"
#include "affects.h"
#include "comm.h"
#include "mem.h"
#include "paths.h"
#include "util.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "std/scoped_value.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

uint32_t ip(const char* text)
{
    return parse_ip_address(text);
}

// Account and player folders of the scratch tree, with their files removed
// afterwards.
class AccountTest : public ::testing::Test {
protected:
    // Only the player folder is created here and removed as a whole. The account folder stays, and
    // just the files named in the destructor are deleted from it.
    AccountTest() : accounts_(scratch_directory() / "ipsec"), players_(scratch_directory() / "player")
    {
        fs::create_directories(players_);
    }
    ~AccountTest() override
    {
        // A test that saves under a name not listed here has to remove the file itself, as the
        // renaming test does with Anya.ips.
        for (const char* name : {"Boris.ips", "Anna.ips", "Olga.ips", "Zed.ips"})
            fs::remove(accounts_ / name);
        fs::remove_all(players_);
    }

    std::string account_file(const char* name) { return read_file(accounts_ / (std::string(name) + ".ips")); }
    void write_account(const char* name, const std::string& text)
    {
        write_file(accounts_ / (std::string(name) + ".ips"), text);
    }
    // With false as the last argument a missing file is a failure; MissingAndEmptyFiles shows the
    // other setting.
    bool load(LOGIN_DATA& a, const char* name)
    {
        char path[1024];
        make_path(path, "../ipsec/", name, ".ips", true);
        return a.load(name, path, false);
    }

    fs::path accounts_;
    fs::path players_;
};

// One object writes, a second reads and is compared field by field. The file lists the multis as
// 1, 2, 3 and reading yields 3, 2, 1, so a further save and load brings 1 to the front again.
TEST_F(AccountTest, SaveAndLoadGiveTheSameRecordWithTheMultisReversed)
{
    LOGIN_DATA a;
    a.name = "Boris";
    a.id = 77;
    ASSERT_TRUE(a.set_password("Secret77"));
    ASSERT_TRUE(a.set_email("boris@example.org"));
    ASSERT_TRUE(a.set_restore_info("Кличка кота?", "Мурзик"));
    a.last_dns = "old.example.org";
    a.last_ip = ip("10.0.0.1");
    // An empty host is written as its key and a blank with nothing after it, and has to come back
    // as "" instead of failing as a key without a value.
    a.this_dns = "";
    a.this_ip = ip("192.168.1.5");
    // A negative time shows that times are read as signed numbers.
    a.last_time = -5;
    a.this_time = 1700000000;
    a.out_time = 1700000100;
    a.quit_time = 1700000200;
    a.death_time = 1700000300;
    a.last_vote = 1700000400;
    a.victim = 12;
    a.played = 3600;
    // Only the second rule is set. The comparison over ACCESS_RULES further down then shows that a
    // rule keeps its index through the file, not just its values.
    a.min_ip[1] = ip("10.0.0.0");
    a.max_ip[1] = ip("10.0.0.255");
    for (int id : {1, 2, 3}) {
        LoginMulti m;
        m.id = id;
        m.eng = m.eng0 = "Name" + String(std::to_string(id).c_str());
        m.rus = m.rus0 = "Имя";
        a.multis.push_back(m);
    }
    ASSERT_TRUE(a.save());

    const std::string text = account_file("Boris");
    // Position 0 means the file starts this way: header, version, id, then the password already
    // hashed, with the $y$ that crypt() puts before a yescrypt hash.
    EXPECT_EQ(0u, text.find("#LOGIN\nVer 54\nId 77\nPass $y$"));
    EXPECT_NE(std::string::npos, text.find("\nThisDNS \nThisIP 192.168.1.5\nThisTime 1700000000\n"));
    EXPECT_NE(std::string::npos, text.find("\nMinIP 10.0.0.0\nMaxIP 10.0.0.255\n"));
    EXPECT_NE(std::string::npos, text.find("\n\n#MULTIS\nMId 1\nEng0 Name1\n"));
    EXPECT_EQ(std::string::npos, text.find("Secret77"));
    // The tail of the answer is searched for because it would turn up both in the text as typed
    // and in a copy with a lower-case first letter.
    EXPECT_EQ(std::string::npos, text.find("рзик"));
    struct stat st;
    ASSERT_EQ(0, stat((accounts_ / "Boris.ips").c_str(), &st));
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone, as
    // the file holds password hashes.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    LOGIN_DATA b;
    ASSERT_TRUE(load(b, "Boris"));
    EXPECT_EQ(b.id, 77);
    EXPECT_TRUE(b.check_password("Secret77"));
    // The restore answer matches in another case, Cyrillic included, while the password has to be
    // identical.
    EXPECT_TRUE(b.check_restore_answer("МУРЗИК"));
    EXPECT_STREQ(b.email.c_str(), "boris@example.org");
    EXPECT_STREQ(b.restore_question.c_str(), "Кличка кота?");
    EXPECT_STREQ(b.last_dns.c_str(), "old.example.org");
    EXPECT_STREQ(b.this_dns.c_str(), "");
    EXPECT_EQ(b.last_ip, a.last_ip);
    EXPECT_EQ(b.this_ip, a.this_ip);
    EXPECT_EQ(b.last_time, -5);
    EXPECT_EQ(b.this_time, a.this_time);
    EXPECT_EQ(b.out_time, a.out_time);
    EXPECT_EQ(b.quit_time, a.quit_time);
    EXPECT_EQ(b.death_time, a.death_time);
    EXPECT_EQ(b.last_vote, a.last_vote);
    EXPECT_EQ(b.victim, 12);
    EXPECT_EQ(b.played, 3600);
    for (int i = 0; i < LOGIN_DATA::ACCESS_RULES; ++i) {
        EXPECT_EQ(b.min_ip[i], a.min_ip[i]) << i;
        EXPECT_EQ(b.max_ip[i], a.max_ip[i]) << i;
    }
    // Asserted, not merely expected, because the next lines index the list and must not run on a
    // shorter one.
    ASSERT_EQ(3, b.count_multis());
    EXPECT_EQ(3, b.multis[0].id);
    EXPECT_EQ(1, b.multis[2].id);
    EXPECT_STREQ(b.multis[0].eng.c_str(), "Name3");
    // The lookup ignores case and answers with the same character's name in the other language.
    EXPECT_STREQ(b.paired_name("name2").c_str(), "Имя");

    // Saved again, the file differs only in the order of the multis.
    ASSERT_TRUE(b.save());
    LOGIN_DATA c;
    ASSERT_TRUE(load(c, "Boris"));
    EXPECT_EQ(1, c.multis[0].id);
}

// A nameless account never takes some fixed name and never overwrites
// another account's file.
TEST_F(AccountTest, ANamelessAccountIsRefused)
{
    LogCapture log;
    LOGIN_DATA a;
    EXPECT_FALSE(a.set_password("Secret77"));
    EXPECT_FALSE(a.set_email("x@example.org"));
    EXPECT_FALSE(a.set_restore_info("q", "a"));
    EXPECT_FALSE(a.save());
    EXPECT_STREQ(a.name.c_str(), "");
    EXPECT_STREQ(a.password.c_str(), "");
    EXPECT_NE(std::string::npos, log.text().find("Unknown 'name' in set_password()"));
    EXPECT_NE(std::string::npos, log.text().find("(null) login name"));
    // An empty name would lead to a file called just ".ips", so its absence shows that save()
    // stopped before writing.
    EXPECT_FALSE(fs::exists(accounts_ / ".ips"));
}

// Older files kept the secrets in clear text: they verify only for the
// identical text, are hashed as read and never written back in clear.
TEST_F(AccountTest, LegacyClearTextSecretsAreHashedAsRead)
{
    // The record has no Ver line, unlike the files save() writes, and its three secrets stand
    // unhashed.
    write_account("Anna", "#LOGIN\nId 5\nPass Secret77\nRestAnswer Мурзик\nRestPassword Ab.cd,EF12\n\n#HISTORY\n#\n");
    LogCapture log;
    LOGIN_DATA a;
    ASSERT_TRUE(load(a, "Anna"));
    EXPECT_EQ(0u, std::string(a.password.c_str()).find("$y$"));
    EXPECT_TRUE(a.check_password("Secret77"));
    // Three near misses: another case, a prefix of the password and an empty line. A comparison
    // that ignored case or looked only at the typed length would let one of them through.
    EXPECT_FALSE(a.check_password("secret77"));
    EXPECT_FALSE(a.check_password("Secret7"));
    EXPECT_FALSE(a.check_password(""));
    EXPECT_TRUE(a.check_restore_answer("мурЗИК"));
    EXPECT_TRUE(a.check_restore_code("Ab.cd,EF12"));
    EXPECT_FALSE(a.check_restore_code("ab.cd,EF12"));
    ASSERT_TRUE(a.save());
    const std::string text = account_file("Anna");
    // The lower-case answer is searched for as well: answers match without regard to case, so a
    // folded form could be what leaked into the file.
    for (const char* secret : {"Secret77", "Мурзик", "мурзик", "Ab.cd,EF12"})
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
    // Messages about rejected lines quote them, so the log is searched for the password too.
    EXPECT_EQ(std::string::npos, log.text().find("Secret77"));
}

// An empty stored password lets nobody in, not even with an empty line.
TEST_F(AccountTest, AnEmptyPasswordMatchesNothing)
{
    LOGIN_DATA a;
    a.name = "Anna";
    EXPECT_FALSE(a.check_password(""));
    EXPECT_FALSE(a.check_password("x"));
}

TEST_F(AccountTest, RestoreCodesComeFromTheAlphabetAndOnlyTheirHashIsKept)
{
    LOGIN_DATA a;
    a.name = "Anna";
    const std::string code = a.new_restore_code().c_str();
    ASSERT_EQ(10u, code.size());
    // The set has 2 + 26 + 26 + 10 = 64 characters; npos means that no character of the code lies
    // outside it.
    EXPECT_EQ(std::string::npos,
              code.find_first_not_of(".,ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    EXPECT_EQ(std::string::npos, std::string(a.restore_code.c_str()).find(code));
    EXPECT_TRUE(a.check_restore_code(code.c_str()));
    const std::string other = a.new_restore_code().c_str();
    // A new code replaces the old one. The second condition covers the rare draw in which both
    // codes are equal and the old one rightly still matches.
    EXPECT_FALSE(a.check_restore_code(code.c_str()) && code != other);
    // Setting the question and answer to empty texts also drops the restore code that was pending.
    a.set_restore_info("", "");
    EXPECT_STREQ(a.restore_code.c_str(), "");
}

// One account body and what reading has to make of it. log_line is a fragment the log must
// contain; an empty one skips that check.
struct ReadCase {
    const char* label;
    std::string body; // after "#LOGIN\n"
    bool ok;
    const char* log_line;
};

// gtest finds this by argument-dependent lookup and prints the label where it would otherwise dump
// the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.label;
}

class AccountReadTest : public AccountTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(AccountReadTest, LinesAndTheirErrors)
{
    const ReadCase& c = GetParam();
    write_account("Olga", "#LOGIN\n" + c.body);
    LogCapture log;
    LOGIN_DATA a;
    EXPECT_EQ(c.ok, load(a, "Olga"));
    if (c.log_line[0]) {
        EXPECT_NE(std::string::npos, log.text().find(c.log_line)) << log.text();
    }
    // Whatever the specific complaint, a refused file must also be named in the general error
    // message.
    if (!c.ok) {
        EXPECT_NE(std::string::npos, log.text().find("Error loading Olga.ips")) << log.text();
    }
}

// Two rows load: a repeated MId is only logged, and a key followed by a blank has an empty value,
// whereas a key alone (NoBlank) is an error. 5000000000 is above 4294967295, so it fits neither a
// signed nor an unsigned 32-bit time. NulByte passes its length, 5 + 1 + 1 = 7, because a string
// built from the bare literal would end at the zero byte.
const ReadCase read_cases[] = {
    {"LongLine", "Email " + std::string(600, 'x') + "\n", false, "Fail loading Olga.ips file: ptr == NULL"},
    {"NoBlank", "Email\n", false, "Unspecified param in Olga.ips file: Email"},
    {"UnknownKey", "Colour red\n", false, "Unsupported param in Olga.ips file: Colour red"},
    {"UnknownHeader", "#SKILLS\n", false, "Unsupported param in Olga.ips file: #SKILLS"},
    {"BadTime", "LastTime soon\n", false, "Invalid 'LastTime' param value in Olga.ips file: soon"},
    {"TimeOutside32Bits", "ThisTime 5000000000\n", false, "Invalid 'ThisTime' param value in Olga.ips file"},
    {"BadAddress", "MinIP 10.0.0\n", false, "Invalid 'MinIP' param value in Olga.ips file: 10.0.0"},
    {"FifthRule", [] {
         // Five pairs, one more than the four rules the refusal report lists, so the last MinIP
         // finds no place.
         std::string s;
         for (int i = 0; i < 5; ++i)
             s += "MinIP 1.1.1.1\nMaxIP 1.1.1.2\n";
         return s;
     }(),
     false, "Too many 'MinIP's in Olga.ips file."},
    {"MultiNameBeforeMId", "Eng Bob\n", false, "Unsupported param in Olga.ips file: Eng Bob"},
    {"DuplicateMulti", "MId 4\nEng Bob\nMId 4\nEng Rob\n", true, "Duplicate multis: Bob"},
    {"EmptyValue", "Email \nRestQuestion \n", true, ""},
    {"NulByte", std::string("Id 1\n\0\n", 7), false, "Fail loading Olga.ips file: ptr == NULL"},
};

// The label becomes part of the test name, so it has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Account, AccountReadTest, ::testing::ValuesIn(read_cases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

TEST_F(AccountTest, ReadingKeepsWhatCameBeforeAnError)
{
    write_account("Olga", "#LOGIN\nId 9\nMinIP 1.0.0.0\nMaxIP 1.0.0.9\nMinIP 2.0.0.0\nMinIP 3.0.0.0\nMaxIP 3.0.0.9\n"
                          "MId 4\nEng Bob\nMId 4\nRus Боб\nVict x\nPlyd 5\n");
    LOGIN_DATA a;
    EXPECT_FALSE(load(a, "Olga"));
    EXPECT_EQ(9, a.id);
    EXPECT_EQ(ip("3.0.0.0"), a.min_ip[1]) << "a third MinIP overwrites rule 2's lower bound";
    EXPECT_EQ(ip("3.0.0.9"), a.max_ip[1]);
    ASSERT_EQ(1, a.count_multis());
    EXPECT_STREQ(a.multis[0].rus.c_str(), "Боб");
    EXPECT_EQ(0, a.played);
}

TEST_F(AccountTest, MissingAndEmptyFiles)
{
    LOGIN_DATA a;
    // The last argument excuses a file that does not exist, not one without content: the empty
    // file below fails even with true.
    EXPECT_TRUE(a.load("Zed", "../ipsec/Zed.ips", true));
    EXPECT_FALSE(a.load("Zed", "../ipsec/Zed.ips", false));
    write_account("Zed", "");
    EXPECT_FALSE(a.load("Zed", "../ipsec/Zed.ips", true));
    // An old file that holds only an address history.
    write_account("Zed", "10.0.0.1\n255.255.255.0\nhost.example.org\n1\n2\n3\n0\n#\n");
    EXPECT_TRUE(a.load("Zed", "../ipsec/Zed.ips", false));
    ASSERT_EQ(a.history.count(), 1);
    EXPECT_STREQ(a.history.records[0].host.c_str(), "host.example.org");
}

TEST(AccountRules, IpAllowed)
{
    LOGIN_DATA a;
    a.min_ip[0] = ip("10.0.0.0");
    a.max_ip[0] = ip("10.0.0.255");
    a.min_ip[1] = a.max_ip[1] = ip("192.168.1.5");
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {{"10.0.0.77", true}, {"192.168.1.5", true}, {"192.168.1.6", false},
                 {"10.0.1.0", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, a.ip_allowed(ip(c.address))) << c.address;
    a.allow_subnet(ip("172.16.4.9"));
    EXPECT_TRUE(a.ip_allowed(ip("172.16.4.255")));
    EXPECT_FALSE(a.ip_allowed(ip("10.0.0.77")));
    a.allow_address(ip("172.16.4.9"));
    EXPECT_FALSE(a.ip_allowed(ip("172.16.4.8")));
    // With no rule set an address that no earlier rule covered gets in: an empty rule set means no
    // restriction, not no access.
    a.reset_access_rules();
    EXPECT_TRUE(a.ip_allowed(ip("1.2.3.4")));
}

TEST(AccountRules, RepairAddressesSplitsHostTexts)
{
    LOGIN_DATA a;
    // A host text with an address in brackets is split: the part before the bracket stays as the
    // host, trailing blank removed, and the address moves to last_ip.
    a.last_dns = "host.example.org (10.1.2.3) ";
    // With nothing before the bracket the host becomes empty, and this_ip ends as 0, neither the
    // old 7 nor the bracketed 10.9.9.9.
    a.this_dns = " (10.9.9.9) x";
    a.this_ip = 7;
    a.repair_addresses(nullptr);
    EXPECT_STREQ(a.last_dns.c_str(), "host.example.org");
    EXPECT_EQ(ip("10.1.2.3"), a.last_ip);
    EXPECT_STREQ(a.this_dns.c_str(), "");
    EXPECT_EQ(0u, a.this_ip);

    LOGIN_DATA b;
    b.repair_addresses(nullptr);
    EXPECT_STREQ(b.last_dns.c_str(), "0.0.0.0");
    EXPECT_STREQ(b.this_dns.c_str(), "0.0.0.0");
}

// A player file's head: the name line, the version line, then the lines.
std::string player_head(const std::string& lines, size_t size = 512)
{
    std::string text = "#PLAYER\nName Boris~\n" + lines;
    // resize() pads or cuts, so the file has exactly the given size. The default of 512 is enough
    // for load_by_char(), while the row with 511 bytes is turned away.
    text.resize(size, 'x');
    return text;
}

TEST_F(AccountTest, FindingTheAccountOfACharacter)
{
    LOGIN_DATA boris;
    boris.name = "Boris";
    boris.id = 3;
    boris.set_password("Secret77");
    ASSERT_TRUE(boris.save());

    // The results as the rows show them: 0 for no player file, 1 for a player file that leads to
    // no account, 2 for a name that is refused, 3 for an account loaded. The "login" row asks for
    // "anna" and still finds the file Anna. A Login value of "../x" ends like an unknown account.
    const struct {
        const char* label;
        const char* name;
        std::string file; // of player/Anna, "" for none
        int result;
    } cases[] = {
        {"no such player", "Anna", "", 0},
        {"bad name", "A1", "", 2},
        {"empty name", "", "", 2},
        {"511 bytes", "Anna", player_head("Login Boris~\nDesc x~\n", 511), 1},
        {"login", "anna", player_head("Login Boris~\nDesc x~\n"), 3},
        {"missing account", "Anna", player_head("Login Nobody~\nDesc x~\n"), 1},
        {"bad account name", "Anna", player_head("Login ../x~\nDesc x~\n"), 1},
        {"no end of header", "Anna", player_head("Sex 1\n"), 1},
    };
    for (const auto& c : cases) {
        // Without this a row that has no file would read the one left by the row before.
        fs::remove(players_ / "Anna");
        if (!c.file.empty())
            write_file(players_ / "Anna", c.file);
        LOGIN_DATA a;
        EXPECT_EQ(c.result, a.load_by_char(c.name)) << c.label;
        if (c.result == 3) {
            EXPECT_TRUE(a.check_password("Secret77")) << c.label;
        }
    }
}

// An old player file that still holds the password and the rules yields an
// account named after the character.
TEST_F(AccountTest, AnOldPlayerFileGivesItsAccount)
{
    // There is no Login line, so the account is built from the player's own lines. The closing '~'
    // is not part of a value, and the two address pairs fill rules 0 and 1 in the order of the
    // file.
    write_file(players_ / "Anna", player_head("Pass Secret77~\nMinIP 10.0.0.0~\nMaxIP 10.0.0.255~\n"
                                              "MinIP 1.2.3.4~\nMaxIP 1.2.3.4~\nDesc long~\n"));
    LOGIN_DATA a;
    ASSERT_EQ(3, a.load_by_char("Anna"));
    EXPECT_STREQ(a.name.c_str(), "Anna");
    EXPECT_TRUE(a.check_password("Secret77"));
    EXPECT_EQ(ip("10.0.0.0"), a.min_ip[0]);
    EXPECT_EQ(ip("10.0.0.255"), a.max_ip[0]);
    EXPECT_EQ(ip("1.2.3.4"), a.min_ip[1]);
    EXPECT_EQ(ip("1.2.3.4"), a.max_ip[1]);
}

TEST(AccountMultis, AddFindAndTheStandInsTheyReplace)
{
    TinyWorld w;
    LOGIN_DATA& a = w.ivan->pcdata->login;
    // Adding the same character twice must leave a single entry.
    a.add_multi(w.ivan);
    a.add_multi(w.ivan);
    ASSERT_EQ(1, a.count_multis());
    EXPECT_STREQ(a.multis[0].eng.c_str(), "Ivan");
    EXPECT_EQ(a.multis[0].eng0, a.multis[0].eng);
    EXPECT_TRUE(account_has_multi(w.ivan, w.ivan->id));
    EXPECT_FALSE(account_has_multi(w.ivan, w.maria->id));
    EXPECT_TRUE(a.any_multi_playing());
    LogCapture log;
    // multi_of() expects the character to belong to the account, so a stranger gives null and a
    // message; account_has_multi() just answers false.
    EXPECT_EQ(nullptr, a.multi_of(w.maria));
    EXPECT_NE(std::string::npos, log.text().find("Multis Maria not found in account"));
    LoginMulti other;
    other.id = 99;
    // id_from_first_multi() looks at the front of the list, so the entry is inserted at index 0
    // and its 99 becomes the account's id.
    a.multis.insert(0, other);
    a.id_from_first_multi();
    EXPECT_EQ(99, a.id);
}

} // namespace

namespace {

// Anna's account holds Anna and Boris, each with a player file naming it.
class AccountMultisTest : public AccountTest {
protected:
    AccountMultisTest()
    {
        anna = w.add_player("Anna", "", SEX_FEMALE, 5, nullptr);
        boris = w.add_player("Boris", "", SEX_MALE, 5, nullptr);
        account.name = "Anna";
        // The account bears Anna's name and id. The removal and renaming tests rely on this to
        // tell the namesake from the other character.
        account.id = int(anna->id);
        account.add_multi(anna);
        account.add_multi(boris);
        // Fatal assertions work by returning a value from the function, which a constructor cannot
        // do, so this is an EXPECT.
        EXPECT_TRUE(account.save());
        // Relinking may change the Login line and nothing else, which the tests check by comparing
        // these short files whole.
        for (const char* name : {"Anna", "Boris"})
            write_file(players_ / name, std::string("#PLAYER\nName ") + name + "~\nLogin Anna~\nId 1\nEnd\n");
    }

    TinyWorld w;
    CHAR_DATA* anna;
    CHAR_DATA* boris;
    LOGIN_DATA account;
};

TEST_F(AccountMultisTest, RemovingTheNamesakeRenamesTheAccountAndRelinksItsPlayers)
{
    // The account passes to Boris, the one left: it takes his name and id, its file moves from
    // Anna.ips to Boris.ips, and both his player file and the login record he holds in memory
    // follow.
    ASSERT_TRUE(account.remove_multi(anna));
    EXPECT_STREQ(account.name.c_str(), "Boris");
    EXPECT_EQ(int(boris->id), account.id);
    EXPECT_FALSE(fs::exists(accounts_ / "Anna.ips"));
    ASSERT_TRUE(fs::exists(accounts_ / "Boris.ips"));
    EXPECT_EQ(read_file(players_ / "Boris"), "#PLAYER\nName Boris~\nLogin Boris~\nId 1\nEnd\n");
    EXPECT_STREQ(boris->pcdata->login.name.c_str(), "Boris");

    // With the last character gone nobody is left to take the account over, so its file is
    // deleted. The object keeps the name Boris, as the next message shows.
    ASSERT_TRUE(account.remove_multi(boris));
    EXPECT_FALSE(fs::exists(accounts_ / "Boris.ips"));
    LogCapture log;
    EXPECT_FALSE(account.remove_multi(boris));
    EXPECT_NE(std::string::npos, log.text().find("Multis Boris not found in account Boris."));
}

TEST_F(AccountMultisTest, RemovingAnotherCharacterOnlySaves)
{
    ASSERT_TRUE(account.remove_multi(boris));
    EXPECT_STREQ(account.name.c_str(), "Anna");
    // Read back from disk, because the removal has to be saved without a separate save() call.
    LOGIN_DATA back;
    ASSERT_TRUE(load(back, "Anna"));
    ASSERT_EQ(1, back.count_multis());
    EXPECT_EQ(int(anna->id), back.multis[0].id);
}

TEST_F(AccountMultisTest, RelinkingNeedsTheLoginTagNearTheStart)
{
    LogCapture log;
    // The file does contain the tag, but 120 characters push it beyond the part that is searched.
    write_file(players_ / "Boris", std::string(120, '#') + "\nLogin Anna~\n");
    // Changes the name in memory only; relink_all() then has to carry it into the player files.
    account.name = "Olga";
    EXPECT_FALSE(account.relink_all());
    EXPECT_NE(std::string::npos, log.text().find("Tag 'Login ' not found in file"));
    // Anna's file is rewritten although the call returns false because of Boris's; a failure does
    // not undo the files already done.
    EXPECT_EQ(read_file(players_ / "Anna"), "#PLAYER\nName Anna~\nLogin Olga~\nId 1\nEnd\n");
    // Here the tag is found, but the file ends before its line does.
    write_file(players_ / "Boris", "#PLAYER\nLogin Anna");
    EXPECT_FALSE(account.relink_all());
    EXPECT_NE(std::string::npos, log.text().find("End of tag 'Login ' not found in file"));
    EXPECT_FALSE(fs::exists(accounts_ / "Anna.ips")) << "the leftover of Anna's old account";
}

TEST_F(AccountMultisTest, RenamingACharacter)
{
    // The character gets the new name first, and rename_multi() then brings the account's entry
    // into line. The account is not named after Boris, so it stays Anna.
    replace_string(boris->name, "Borya");
    ASSERT_TRUE(account.rename_multi(boris));
    EXPECT_STREQ(account.find_multi(int(boris->id))->eng.c_str(), "Borya");
    EXPECT_STREQ(account.name.c_str(), "Anna");

    // The account named after the character follows it, id kept.
    fs::rename(players_ / "Anna", players_ / "Anya");
    // Moving the player file and renaming the character both come before the call, since
    // rename_multi() relinks the file under the new name.
    replace_string(anna->name, "Anya");
    ASSERT_TRUE(account.rename_multi(anna));
    EXPECT_STREQ(account.name.c_str(), "Anya");
    EXPECT_EQ(int(anna->id), account.id);
    EXPECT_TRUE(fs::exists(accounts_ / "Anya.ips"));
    EXPECT_FALSE(fs::exists(accounts_ / "Anna.ips"));
    // The Name line still says Anna: renaming the account's entry rewrites the Login line alone.
    EXPECT_EQ(read_file(players_ / "Anya"), "#PLAYER\nName Anna~\nLogin Anya~\nId 1\nEnd\n");
    fs::remove(accounts_ / "Anya.ips");
}

} // namespace

namespace {

TEST_F(AccountMultisTest, HandOverMovesEverythingIntoThePlayer)
{
    LOGIN_DATA loaded;
    ASSERT_TRUE(load(loaded, "Anna"));
    CHAR_DATA* fresh = w.add_player("Boris", "", SEX_MALE, 1, nullptr);
    // Without an id only the name can tie this player to an entry of the account; the id then
    // comes from that entry.
    fresh->id = 0;
    loaded.hand_over(fresh);
    EXPECT_EQ(boris->id, fresh->id);
    EXPECT_STREQ(fresh->pcdata->login.name.c_str(), "Anna");
    EXPECT_EQ(2, fresh->pcdata->login.count_multis());
    // The record is moved, not copied: the source is left without a name and without multis.
    EXPECT_STREQ(loaded.name.c_str(), "");
    EXPECT_EQ(0, loaded.count_multis());
}

TEST_F(AccountMultisTest, AbsorbingAnotherAccount)
{
    CHAR_DATA* olga = w.add_player("Olga", "", SEX_FEMALE, 5, nullptr);
    olga->pcdata->login.name = "Olga";
    olga->pcdata->login.id = int(olga->id);
    // Anna's account has played 0 so far, so the merged record has to show 99999.
    olga->pcdata->login.played = 99999;
    olga->pcdata->login.add_multi(olga);
    ASSERT_TRUE(olga->pcdata->login.save());
    write_file(players_ / "Olga", "#PLAYER\nName Olga~\nLogin Olga~\nEnd\n");

    // Anna's two characters and Olga make 3. Olga's account file goes, and her login record in
    // memory and her player file now name Anna's account.
    ASSERT_TRUE(account.absorb_account(olga));
    EXPECT_EQ(3, account.count_multis());
    EXPECT_EQ(99999, account.played);
    EXPECT_FALSE(fs::exists(accounts_ / "Olga.ips"));
    EXPECT_STREQ(olga->pcdata->login.name.c_str(), "Anna");
    EXPECT_EQ(account.id, olga->pcdata->login.id);
    EXPECT_EQ(read_file(players_ / "Olga"), "#PLAYER\nName Olga~\nLogin Anna~\nEnd\n");
    LOGIN_DATA back;
    ASSERT_TRUE(load(back, "Anna"));
    EXPECT_EQ(3, back.count_multis());
}

TEST_F(AccountMultisTest, ExitAndDeathBookkeeping)
{
    ScopedValue<int64_t> fixed_time(current_time, 1700000000);
    // The session began at 1699999940, so leaving at 1700000000 adds 60 seconds to the 0 played
    // before.
    account.this_time = current_time - 60;
    anna->pcdata->pk_group = 1;
    ASSERT_TRUE(account.note_exit(anna));
    EXPECT_EQ(current_time, account.out_time);
    EXPECT_EQ(60, account.played);
    account.note_death(anna);
    // No save() comes between, so loading the record shows that note_death() writes the file
    // itself.
    LOGIN_DATA back;
    ASSERT_TRUE(load(back, "Anna"));
    EXPECT_EQ(current_time, back.death_time);
    EXPECT_EQ(int(anna->id), back.victim);
    EXPECT_EQ(60, back.played);
    account.note_death(boris); // no PK group: nothing recorded
    EXPECT_EQ(int(anna->id), account.victim);
}

} // namespace

namespace {

TEST_F(AccountMultisTest, ConnectingShiftsTheAddressesAndSaves)
{
    ScopedValue<int64_t> fixed_time(current_time, 1700000000);
    DESCRIPTOR_DATA d;
    replace_string(d.host, "host.example.org");
    replace_string(d.ip, "10.1.2.3");
    d.character = anna;
    // These three describe the earlier visit. Connecting has to move them into last_ip, last_dns
    // and last_time before the new connection takes their place.
    account.this_ip = parse_ip_address("10.0.0.1");
    account.this_dns = "old.example.org";
    account.this_time = 1600000000;
    // Two affects that differ in their source: connecting must end the one from a rune and leave
    // the one from a spell.
    char_add_affect(anna, JOIN_STRONGER, 5, AFFECT_FROM_RUNE, 10, 10, {{APPLY_STR, 1}});
    char_add_affect(anna, JOIN_STRONGER, 6, AFFECT_FROM_SPELL, 10, 10, {{APPLY_DEX, 1}});
    LogCapture log;
    ASSERT_TRUE(account.note_connect(&d, false));
    EXPECT_EQ(-1, anna->affected.find(5)) << "rune affects end with the session";
    EXPECT_NE(-1, anna->affected.find(6));
    EXPECT_EQ(parse_ip_address("10.0.0.1"), account.last_ip);
    EXPECT_EQ(parse_ip_address("10.1.2.3"), account.this_ip);
    EXPECT_STREQ(account.last_dns.c_str(), "old.example.org");
    EXPECT_STREQ(account.this_dns.c_str(), "host.example.org");
    EXPECT_EQ(1600000000, account.last_time);
    EXPECT_EQ(current_time, account.this_time);
    EXPECT_NE(std::string::npos, log.text().find("Anna@host.example.org:10.1.2.3 has connected."));
    LOGIN_DATA back;
    ASSERT_TRUE(load(back, "Anna"));
    EXPECT_EQ(current_time, back.this_time);

    // Were this treated as a new visit, the addresses would shift again and last_ip would become
    // 10.1.2.3.
    ASSERT_TRUE(account.note_connect(&d, true));
    EXPECT_EQ(parse_ip_address("10.0.0.1"), account.last_ip) << "a reconnection changes nothing";
    EXPECT_NE(std::string::npos, log.text().find("Anna@host.example.org:10.1.2.3 reconnected."));

    // With three numbers this is not a full address, and the connection is refused.
    replace_string(d.ip, "10.1.2");
    EXPECT_FALSE(account.note_connect(&d, false));
    // The character belongs to the world, so the local descriptor lets go of her before it is
    // destroyed.
    d.character = nullptr;
}

} // namespace

namespace {

// An account that never connected has no earlier address: its first visit
// becomes the previous one, so the next login names it.
TEST_F(AccountMultisTest, TheFirstConnectionIsThePreviousVisitOfTheNext)
{
    DESCRIPTOR_DATA d;
    replace_string(d.host, "host.example.org");
    replace_string(d.ip, "10.1.2.3");
    d.character = anna;
    account.this_ip = 0;
    account.this_dns = "";
    account.last_dns = "";
    ASSERT_TRUE(account.note_connect(&d, false));
    // There is no earlier visit to shift, and a plain shift would leave last_dns empty and last_ip
    // 0; the new connection therefore fills both sides.
    EXPECT_STREQ(account.last_dns.c_str(), "host.example.org");
    EXPECT_EQ(parse_ip_address("10.1.2.3"), account.last_ip);
    EXPECT_STREQ(account.this_dns.c_str(), "host.example.org");
    d.character = nullptr;
}

TEST_F(AccountMultisTest, RefusalReportNamesTheConnectionAndTheRules)
{
    DESCRIPTOR_DATA d;
    // Neither host nor character is set, so the report shows the address in place of the host and
    // "new char" in place of a name.
    replace_string(d.ip, "5.6.7.8");
    account.this_dns = "home.example.org";
    account.this_ip = parse_ip_address("1.2.3.4");
    account.allow_address(parse_ip_address("1.2.3.4"));
    // The report numbers the rules from 1, although the arrays start at 0. allow_address() gave
    // the first one equal ends, and the unused ones print as zero addresses.
    const std::string rules = "Allowed addresses:\r\n1: 1.2.3.4..1.2.3.4\r\n2: 0.0.0.0..0.0.0.0\r\n"
                              "3: 0.0.0.0..0.0.0.0\r\n4: 0.0.0.0..0.0.0.0\r\n";

    LogCapture log;
    account.report_refusal(&d, "IP security RANGE defence at NANNY_GET_NAME");
    EXPECT_NE(std::string::npos, log.text().find("IP security RANGE defence at NANNY_GET_NAME for new char "
                                                 "(from 5.6.7.8:5.6.7.8). Old login was home.example.org:1.2.3.4\r\n" +
                                                 rules))
        << "an unknown host shows the address";

    replace_string(d.host, "away.example.net");
    // With a character attached the report names her instead of "new char".
    d.character = anna;
    account.report_refusal(&d, "Refused");
    EXPECT_NE(std::string::npos,
              log.text().find("Refused for Anna (from away.example.net:5.6.7.8). Old login was home.example.org:1.2.3.4"));
    d.character = nullptr;
}

TEST_F(AccountMultisTest, WaitingRoomDecision)
{
    ScopedValue<int64_t> fixed_time(current_time, 1700000000);
    ROOM_INDEX_DATA* street = w.square;
    ROOM_INDEX_DATA* prison = w.add_room(w.city, 3090, "Prison");
    prison->room_flags = ROOM_PRISON;
    ROOM_INDEX_DATA* labyrinth = w.add_room(w.city, 3091, "Labyrinth");
    labyrinth->room_flags = ROOM_LABYRINTH;

    // death_ago and quit_ago count seconds back from current_time, so -50 puts the death at
    // 1700000050, in the future.
    struct Case {
        const char* what;
        int pk_group;
        int level;
        int64_t death_ago;
        bool own_death;
        int64_t quit_ago;
        ROOM_INDEX_DATA* saved_room;
        bool waits;
    };
    // Two things make a character wait: a recent death of another character of the account, or a
    // quit more than 300 seconds ago from an ordinary room; 301 waits, exactly 300 does not. The
    // rows for the PK group, the immortal, the prison and the labyrinth carry both reasons at
    // once, a death 10 seconds ago and a quit 1000 seconds ago, so only their exemption can
    // explain the false.
    const Case cases[] = {
        {"not in a PK group", 0, 20, 10, false, 1000, street, false},
        {"an immortal", 1, 102, 10, false, 1000, street, false},
        {"someone else's death just now", 1, 20, 10, false, 0, street, true},
        {"a death recorded in the future", 1, 20, -50, false, 0, street, true},
        {"its own death just now", 1, 20, 10, true, 0, street, false},
        {"a death 300 seconds ago, quit just now", 1, 20, 300, false, 0, street, false},
        {"quit long ago from an unsafe room", 1, 20, 1000, false, 301, street, true},
        {"quit exactly 300 seconds ago", 1, 20, 1000, false, 300, street, false},
        {"saved in a prison", 1, 20, 10, false, 1000, prison, false},
        {"saved in a labyrinth", 1, 20, 10, false, 1000, labyrinth, false},
    };
    for (const Case& c : cases) {
        // Adds the row's description to a failure message, since the rows share one EXPECT.
        SCOPED_TRACE(c.what);
        anna->pcdata->pk_group = c.pk_group;
        anna->level = c.level;
        anna->saved_room = c.saved_room;
        account.death_time = current_time - c.death_ago;
        // victim holds the id of the character who died; Boris serves as the other character of
        // the same account.
        account.victim = c.own_death ? int(anna->id) : int(boris->id);
        account.quit_time = current_time - c.quit_ago;
        EXPECT_EQ(c.waits, account.must_wait(anna));
    }
    anna->saved_room = nullptr;
    anna->pcdata->pk_group = 0;
}

} // namespace
