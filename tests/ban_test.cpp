// Ban rules against connections, and the forbidden names file.
#include "ban.h"

#include "comm.h"
#include "db.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "paths.h"
#include "russian.h"
#include "util.h"
#include "wiznet.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Ban rules

constexpr int64_t BAN_NOW = 1800000000;

// In file order; the list runs the other way, so the last line is rule 1.
const char* const BAN_FILE = "10\\.1\\.2\\.3 105 D 1700000000 0\n"
                             "10\\.1\\.2 105 8 1700000000 0\n"
                             "( 105 D 1700000000 0\n"
                             "old\\.example\\.net 105 D 1700000000 1700001000\n"
                             "'bob' 105 C 1700000000 0 the rest of the line is a remark\r\n"
                             "evil\\.net 108 CD 3000000000 0\n"
                             "иван 110 E 1 0\n";

// Loads the seven rules of BAN_FILE afresh for each test under a fixed clock, and checks at the
// end that every rule record was freed.
class BanRules : public testing::Test {
protected:
    void SetUp() override
    {
        // Rules left from elsewhere go first, so that the count taken next is a clean base for the
        // checks of allocs.
        clear_rules();
        rules_ = memory_class(MC_BAN_DATA).allocs;
        saved_time_ = current_time;
        // Set before any check is made: at 1800000000 the rule that ends at 1700001000 is expired,
        // while an end of 0 means no end.
        current_time = BAN_NOW;
        write_file(ban_path(), BAN_FILE);
        load_bans();
        // Drops what loading may have announced, so that a test sees just the notices of its own
        // checks.
        banned_.take();
    }

    void TearDown() override
    {
        current_time = saved_time_;
        for (DESCRIPTOR_DATA* d : connections_)
            connection_pool().discard(d);
        // The connections still point at their characters, so they are discarded and collected
        // before the characters are deleted.
        connection_pool().collect();
        for (CHAR_DATA* ch : characters_)
            delete ch;
        clear_rules();
        // Catches a rule that was unlinked but not freed, or freed twice.
        EXPECT_EQ(memory_class(MC_BAN_DATA).allocs, rules_);
        fs::remove(ban_path());
    }

    // The lines the banned channel brought since the last call.
    std::vector<std::string> ban_notices()
    {
        std::vector<std::string> lines;
        const std::string text = banned_.take();
        // Cuts the text at each line end. For "a\r\nb" the first line ends at 1 and the next
        // starts at 3; no further line end is found, so end becomes 4 and start 6, which stops the
        // loop.
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static std::string ban_path() { return std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_BAN_FILE]; }

    static void clear_rules()
    {
        // Ends because ban_remove unlinks the head it is given, so ban_list moves on with each
        // turn.
        while (ban_list)
            ban_remove(ban_list);
    }

    // Lists the patterns from the head, which is also the order the rule numbers in the notices
    // follow.
    static std::vector<std::string> patterns()
    {
        std::vector<std::string> list;
        for (BAN_DATA* rule = ban_list; rule; rule = rule->next)
            list.emplace_back(rule->pattern.c_str());
        return list;
    }

    // Builds a connection as check_ban sees it and keeps it for TearDown. With a null name there
    // is no character, and the notices then say "(name not loaded yet)".
    DESCRIPTOR_DATA* connection(const char* name, const char* host, const char* ip)
    {
        DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
        d->host = dup_string(host);
        d->ip = dup_string(ip);
        if (name) {
            auto* ch = new CHAR_DATA;
            // The name a new character starts with is released before it is replaced, since the
            // pointer to it is lost on the next line.
            release_string(ch->name);
            ch->name = dup_string(name);
            d->character = ch;
            characters_.push_back(ch);
        }
        connections_.push_back(d);
        return d;
    }

    int rules_ = 0;
    int64_t saved_time_ = 0;
    std::vector<DESCRIPTOR_DATA*> connections_;
    std::vector<CHAR_DATA*> characters_;
    WiznetListener banned_{WIZ_BANNED};
};

TEST_F(BanRules, FileIsReadIntoAReversedList)
{
    // The quotes around bob are gone, and the remark after its times has not become a rule.
    EXPECT_EQ(patterns(), (std::vector<std::string>{"иван", "evil\\.net", "bob", "old\\.example\\.net", "(",
                                                    "10\\.1\\.2", "10\\.1\\.2\\.3"}));
    const BAN_DATA* evil = ban_list->next;
    EXPECT_EQ(evil->level, 108);
    // The letters of the target field add up: C gives BAN_NEWBIE, as for bob below, and D adds
    // BAN_ALL.
    EXPECT_EQ(evil->target, BAN_NEWBIE | BAN_ALL);
    // Times are 32-bit in the file.
    EXPECT_EQ(evil->from, int64_t(int32_t(3000000000u)));
    const BAN_DATA* bob = evil->next;
    EXPECT_EQ(bob->target, BAN_NEWBIE);
    EXPECT_EQ(bob->from, 1700000000);
    EXPECT_EQ(bob->to, 0);
    EXPECT_EQ(bob->next->to, 1700001000);
    EXPECT_EQ(ban_list->target, BAN_PERMIT);
    EXPECT_EQ(memory_class(MC_BAN_DATA).allocs, rules_ + 7);
}

TEST_F(BanRules, MissingFileMeansNoRules)
{
    // SetUp has already loaded seven rules, so the list is emptied to show that a missing file
    // adds none. It is no error either, and nothing is logged.
    clear_rules();
    fs::remove(ban_path());
    LogCapture log;
    load_bans();
    EXPECT_EQ(ban_list, nullptr);
    EXPECT_EQ(log.text(), "");
}

struct BanCase {
    const char* name;
    const char* character; // null: no character yet
    const char* host;
    const char* ip;
    int64_t target;
    const char* notice; // the last notice; null when not banned
};

// GoogleTest finds this by its name and argument types, and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const BanCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes SetUp from BanRules, so each case starts with all seven rules, the expired one included.
class BanCheck : public BanRules, public testing::WithParamInterface<BanCase> {};

// Questions for "all" walk past the expired rule 4 first, so the rules
// behind it are numbered one less.
const BanCase ban_cases[] = {
    {"EscapedFullAddress", nullptr, "dial.example.org", "10.1.2.3", BAN_ALL,
     "(name not loaded yet)@dial.example.org is banned by rule 6"},
    {"AddressPrefixIsNoMatch", nullptr, "dial.example.org", "10.1.2.30", BAN_ALL, nullptr},
    {"LowerCasePatternMatchesName", "Bob", "dial.example.org", "10.9.9.9", BAN_NEWBIE,
     "Bob@dial.example.org is banned by rule 3"},
    {"NameRuleOnlyForItsOwnTarget", "Bob", "dial.example.org", "10.9.9.9", BAN_ALL, nullptr},
    {"NameMatchesOnlyWhole", "Bobby", "dial.example.org", "10.9.9.9", BAN_NEWBIE, nullptr},
    {"TwoTargetsNeverMatchAll", nullptr, "evil.net", "10.9.9.9", BAN_ALL, nullptr},
    {"TwoTargetsNeverMatchNewbie", nullptr, "evil.net", "10.9.9.9", BAN_NEWBIE, nullptr},
    {"CyrillicNameFoldsCase", "Иван", "dial.example.org", "10.9.9.9", BAN_PERMIT,
     "Иван@dial.example.org is banned by rule 1"},
    {"ExpiredHostRuleNoLongerBans", nullptr, "old.example.net", "10.9.9.9", BAN_ALL,
     "Ban rule 4 (old\\.example\\.net) expired"},
};

TEST_P(BanCheck, Answers)
{
    const BanCase& c = GetParam();
    DESCRIPTOR_DATA* d = connection(c.character, c.host, c.ip);
    // A notice does not always mean a ban: the expired rule announces itself, but the connection
    // is let in.
    const bool expected = c.notice && !strstr(c.notice, "expired");
    EXPECT_EQ(check_ban(d, c.target), expected);
    const std::vector<std::string> notices = ban_notices();
    if (c.notice) {
        ASSERT_FALSE(notices.empty());
        // The last notice is compared because the expiry of rule 4 may be announced before the ban
        // itself.
        EXPECT_EQ(notices.back(), c.notice);
    } else {
        // Here a notice of an expired rule is allowed, but none that speaks of a ban.
        for (const std::string& notice : notices)
            EXPECT_EQ(notice.find("banned"), std::string::npos) << notice;
    }
}

// The case names become parts of test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rules, BanCheck, testing::ValuesIn(ban_cases),
                         [](const testing::TestParamInfo<BanCase>& info) { return std::string(info.param.name); });

TEST_F(BanRules, ExpiredRuleIsDroppedOnceAndABadPatternOnlyDisablesItself)
{
    DESCRIPTOR_DATA* d = connection(nullptr, "dial.example.org", "10.1.2.3");
    LogCapture log;
    EXPECT_TRUE(check_ban(d, BAN_ALL));
    // The address rule is seventh in the list as loaded. Rule 4 is dropped on the way to it, so it
    // is announced as rule 6.
    EXPECT_EQ(ban_notices(), (std::vector<std::string>{"Ban rule 4 (old\\.example\\.net) expired",
                                                 "(name not loaded yet)@dial.example.org is banned by rule 6"}));
    // The pattern "(" has no closing bracket. It is logged and passed over, and the walk goes on
    // to the address rule behind it.
    EXPECT_NE(log.text().find("Error in check_ban: regex filter mask has wrong!"), std::string::npos);
    // One of the seven records is gone, so the expired rule was freed and not just skipped.
    EXPECT_EQ(memory_class(MC_BAN_DATA).allocs, rules_ + 6);

    // Rules that never expire stay; the expired one is not announced again.
    EXPECT_TRUE(check_ban(d, BAN_ALL));
    EXPECT_EQ(ban_notices(), (std::vector<std::string>{"(name not loaded yet)@dial.example.org is banned by rule 6"}));
    EXPECT_EQ(patterns(),
              (std::vector<std::string>{"иван", "evil\\.net", "bob", "(", "10\\.1\\.2", "10\\.1\\.2\\.3"}));
}

// A rule whose nesting once made the matcher run for ever on an address
// answers at once; a pattern the engine refuses (a back reference) is
// logged once with its line and matches nothing; Cyrillic ranges fold case.
TEST_F(BanRules, RunawayAndRefusedPatternsAnswerAtOnce)
{
    // The rules from SetUp are removed, or their own notices and the broken "(" would mix with
    // those of this file.
    clear_rules();
    write_file(ban_path(), "(.*)*(.*)*(.*)*(.*)*(.*)*x 105 D 1 0\n"
                           "(a)\\1 105 D 1 0\n"
                           "[а-яё]+ 105 C 1 0\n");
    LogCapture log;
    load_bans();
    DESCRIPTOR_DATA* d = connection(nullptr, "localhost", "127.0.0.1");
    EXPECT_FALSE(check_ban(d, BAN_ALL));
    // The same question again, so that the log can show whether the refused pattern is reported a
    // second time.
    EXPECT_FALSE(check_ban(d, BAN_ALL));
    const std::string refused = "Ban rule '(a)\\1' (" + ban_path() + " line 2) cannot be used: ";
    const std::string text = log.text();
    const size_t first = text.find(refused);
    EXPECT_NE(first, std::string::npos) << text;
    // The search starts one character after the first hit, so it finds nothing if the message
    // stands in the log once.
    EXPECT_EQ(text.find(refused, first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("Error in check_ban: regex filter mask has wrong!"), std::string::npos);

    // The name is in Latin letters, so the Cyrillic range must not match it.
    EXPECT_FALSE(check_ban(connection("Boris", "localhost", "127.0.0.1"), BAN_NEWBIE));
    // Я and Ё lie where Latin-1 has no case pairs.
    EXPECT_TRUE(check_ban(connection("ЯША", "localhost", "127.0.0.1"), BAN_NEWBIE));
    // The letter ё lies outside the range from а to я, which is why the pattern lists it apart.
    // The capital form must match too.
    EXPECT_TRUE(check_ban(connection("ЁЖ", "localhost", "127.0.0.1"), BAN_NEWBIE));
}

TEST_F(BanRules, RemovingARuleNotInTheListStillFreesIt)
{
    // This record is allocated like a real rule but is not linked into ban_list.
    auto* stray = new (__FILE__, __LINE__) BAN_DATA("stray");
    LogCapture log;
    ban_remove(stray);
    EXPECT_NE(log.text().find("SLLIST_DEL: Previous item not found. Parameters: BAN_DATA, ban_list, this, ban_list, next"),
              std::string::npos);
    // The stray is freed although unlinking it failed, and the seven rules in the list are
    // untouched.
    EXPECT_EQ(memory_class(MC_BAN_DATA).allocs, rules_ + 7);

    ban_remove(ban_list->next->next); // "bob" from the middle
    EXPECT_EQ(patterns(), (std::vector<std::string>{"иван", "evil\\.net", "old\\.example\\.net", "(", "10\\.1\\.2",
                                                    "10\\.1\\.2\\.3"}));
}

// ---------------------------------------------------------------------------
// Forbidden names file

class BadnamesFile : public testing::Test {
protected:
    // The list is a global, so it is emptied before the records are counted.
    void SetUp() override
    {
        clear_badnames();
        records_ = memory_class(MC_BADNAME_DATA).allocs;
    }

    void TearDown() override
    {
        // FailedWriteKeepsTheOldFile points the data folder elsewhere. It is set back first, so
        // that path() below names the usual file again.
        set_path(PATH_DATA_DIR, "../data/");
        clear_badnames();
        EXPECT_EQ(memory_class(MC_BADNAME_DATA).allocs, records_);
        fs::remove(path());
    }

    // Built anew on each call, so it follows set_path when a test changes the folder.
    static std::string path() { return std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_BADNAMES_FILE]; }

    static std::vector<std::string> list()
    {
        std::vector<std::string> names;
        for (BADNAME_DATA* p = badname_list; p; p = p->next)
            names.emplace_back(p->name);
        return names;
    }

    int records_ = 0;
};

struct BadnamesCase {
    const char* name;
    const char* file;
    std::vector<std::string> names;
};

void PrintTo(const BadnamesCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadnamesRead : public BadnamesFile, public testing::WithParamInterface<BadnamesCase> {};

// The "#" ends the list and what follows it is not read, but a file without it still gives its
// names. Quotes keep a name with a blank together, and letter case is left alone.
const BadnamesCase badnames_cases[] = {
    {"AsWritten", "Ivan\nPetr\n#", {"Ivan", "Petr"}},
    {"LetterCaseKept", "ivan\nПЁТР\n#", {"ivan", "ПЁТР"}},
    {"CarriageReturns", "Ivan\r\nPetr\r\n#\r\n", {"Ivan", "Petr"}},
    {"Empty", "", {}},
    {"OnlyTheEnd", "#", {}},
    {"QuotedNameWithBlank", "'Ivan Petrov'\nPetr\n#", {"Ivan Petrov", "Petr"}},
    {"EndMarkerMissing", "Ivan\nPetr", {"Ivan", "Petr"}},
    {"NothingAfterTheEnd", "Ivan\n#\nPetr\n", {"Ivan"}},
};

TEST_P(BadnamesRead, Names)
{
    write_file(path(), GetParam().file);
    load_badnames();
    EXPECT_EQ(list(), GetParam().names);
    // One record for each name: the end marker and an empty file must not leave a record behind.
    EXPECT_EQ(memory_class(MC_BADNAME_DATA).allocs, records_ + int(GetParam().names.size()));
}

INSTANTIATE_TEST_SUITE_P(Files, BadnamesRead, testing::ValuesIn(badnames_cases),
                         [](const testing::TestParamInfo<BadnamesCase>& info) { return std::string(info.param.name); });

TEST_F(BadnamesFile, WrittenBackByteForByte)
{
    write_file(path(), "Ivan\nPetr\n#");
    load_badnames();
    ASSERT_TRUE(save_badnames());
    // The writer puts one name on a line and then "#" with no line end after it, so the text
    // matches to the last byte.
    EXPECT_EQ(read_file(path()), "Ivan\nPetr\n#");

    // With an empty list the file is still written and holds just the end marker.
    clear_badnames();
    ASSERT_TRUE(save_badnames());
    EXPECT_EQ(read_file(path()), "#");
}

// The shipped list: names a player could type, in the order the sorting
// leaves them, read whole and written back as they stand.
TEST_F(BadnamesFile, TheShippedListIsReadWholeAndWrittenBackAsItStands)
{
    // The shipped file is read from the source tree but copied to the test's own path, so saving
    // does not touch the original.
    const std::string shipped = read_file(fs::path(ZUR_SOURCE_DIR) / "world" / "data" / "badnames.txt");
    write_file(path(), shipped);
    load_badnames();
    const std::vector<std::string> names = list();
    // Without a lower bound the checks below would also pass on a list that was not read at all.
    ASSERT_GE(names.size(), 10u);
    // A negative answer means that a player could not type such a name, and forbidding it would
    // have no use.
    for (const std::string& name : names)
        EXPECT_GE(check_name_alphabet(name.c_str()), 0) << name;
    // The shipped file must already be in sorted order. If a name is added in the wrong place, the
    // next comparison fails.
    sort_badnames();
    EXPECT_EQ(list(), names);
    ASSERT_TRUE(save_badnames());
    EXPECT_EQ(read_file(path()), shipped);
}

TEST_F(BadnamesFile, LoadingAgainReplacesTheList)
{
    write_file(path(), "Ivan\n#");
    load_badnames();
    write_file(path(), "Petr\n#");
    load_badnames();
    // Ivan from the first file must be gone; the second load does not add to the list.
    EXPECT_EQ(list(), std::vector<std::string>{"Petr"});
}

TEST_F(BadnamesFile, MissingFileLeavesTheListEmpty)
{
    // A name is put in first to show that the old list is dropped even when the file cannot be
    // opened. Unlike a missing ban file, this one is logged.
    add_badname("Ivan");
    fs::remove(path());
    LogCapture log;
    load_badnames();
    EXPECT_EQ(badname_list, nullptr);
    EXPECT_NE(log.text().find("load_badnames: can't open file " + path() + "!"), std::string::npos) << log.text();
}

TEST_F(BadnamesFile, FailedWriteKeepsTheOldFile)
{
    fs::create_directories("../badnames_locked");
    set_path(PATH_DATA_DIR, "../badnames_locked/");
    // The old file is written while the folder still accepts it, with other contents than the list
    // in memory.
    write_file(path(), "Ivan\n#");
    add_badname("Petr");
    LogCapture log;
    // Declared outside the block because the result is checked after the lock on the folder has
    // ended.
    bool saved;
    {
        ReadOnlyFolder locked("../badnames_locked");
        // Permissions may not hold the test back, for example when it runs as root. Then the write
        // would succeed, so the test is skipped.
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        saved = save_badnames();
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(log.text().find("Cannot open file ../badnames_locked/badnames.txt!"), std::string::npos) << log.text();
    EXPECT_EQ(read_file(path()), "Ivan\n#");
    // The old file must be the sole entry, so a failed save leaves no half-written file beside it.
    EXPECT_EQ(entries("../badnames_locked"), std::vector<std::string>{"badnames.txt"});
    fs::remove_all("../badnames_locked");
}

} // namespace
