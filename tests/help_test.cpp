// Help lookups: exact phrases among prefix matches, numbered picks, levels.
#include "handlers.h"
#include "help.h"
#include "mem.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the help commands inside the test process against a hand-made list of entries and compares
// the exact text a character receives. A scoped list object swaps the global help list for one
// built from these plain records and puts the old list back at the end. The fixture joins it with
// a tiny world and an output capture, and its helper sets the reader's trust, runs the command and
// takes what was shown. The order of the records matters, because numbered picks count matches in
// list order.
struct HelpTestEntry {
    // The trust a reader needs. In the cases below a negative level opens one below its absolute
    // value, so -5 is found by name from trust 4.
    int level;
    // Keywords are parted by spaces, and single quotes join several words into one keyword.
    const char* keywords;
    const char* text;
};

// Replaces the help list for the test's lifetime.
class HelpTestList {
public:
    // Remembers the current list, then appends the entries one by one so that the list keeps their
    // order.
    explicit HelpTestList(const std::vector<HelpTestEntry>& entries)
        : saved_first_(help_first), saved_last_(help_last)
    {
        help_first = help_last = nullptr;
        for (const HelpTestEntry& entry : entries) {
            HELP_DATA* help = NEW_RECORD HELP_DATA;
            // Whatever keyword the new record starts with is released before the copy replaces it.
            release_string(help->keyword);
            help->keyword = dup_string(entry.keywords);
            help->level = entry.level;
            help->text = entry.text;
            (help_last ? help_last->next : help_first) = help;
            // The first entry finds no tail and becomes the head; each later one is linked behind
            // the tail set here.
            help_last = help;
        }
    }
    // Frees only the records made here, then restores the saved ends. Lists may be nested as long
    // as the inner one is destroyed first.
    ~HelpTestList()
    {
        for (HELP_DATA* help = help_first; help;) {
            // Read before the delete, since the record is gone afterwards.
            HELP_DATA* next = help->next;
            help->next = nullptr;
            delete help;
            help = next;
        }
        help_first = saved_first_;
        help_last = saved_last_;
    }
    // A copy would free the same records a second time.
    HelpTestList(const HelpTestList&) = delete;
    HelpTestList& operator=(const HelpTestList&) = delete;

private:
    HELP_DATA* saved_first_;
    HELP_DATA* saved_last_;
};

// For "sword" at trust 1 the matches are the first three entries in this order; SWORDGOD stays out
// until trust 102.
const std::vector<HelpTestEntry> HELP_TEST_ENTRIES = {
    {0, "'SWORD FIGHTING' SWORDS", "Бой на мечах.\r\n"},
    {0, "SWORDSMITH", "Оружейник.\r\n"},
    {1, "SWORDSMAN", ".  Мечник.\r\n"},
    {-5, "SECRET", "Тайна.\r\n"},
    {102, "SWORDGOD", "Бог мечей.\r\n"},
    {0, "BLANK", ""},
    {0, "rus_summary", "Сводка.\r\n"},
    {0, "eng_summary", "Summary.\r\n"},
};

class HelpTest : public ::testing::Test {
public:
    HelpTest() : list(HELP_TEST_ENTRIES)
    {
        cap.attach(w.ivan);
        // With the flag cleared the replies use the English command word and the eng_ entries.
        w.ivan->pcdata->config &= ~CONFIG_RUSCMD;
    }

    // Sets level and trust together so that both give the same rank, and returns only the output
    // of this one call.
    std::string help(int trust, const char* argument)
    {
        w.ivan->level = trust;
        w.ivan->trust = trust;
        // The command takes a writable buffer, so the argument is copied first.
        std::string line = argument;
        do_help(w.ivan, line.data());
        return cap.take(w.ivan);
    }

    // Members are destroyed in reverse order: the capture first, then the help list, and the world
    // last.
    TinyWorld w;
    HelpTestList list;
    OutputCapture cap;
};

const char* const HELP_TEST_NO_ENTRY = "На слово %s подсказок нет.\r\n";

std::string help_test_none(const char* word)
{
    std::string text = HELP_TEST_NO_ENTRY;
    text.replace(text.find("%s"), 2, word);
    return text;
}

TEST_F(HelpTest, SearchesAsTheLevelsAndWordsAllow)
{
    struct Case {
        int trust;
        const char* argument;
        std::string shown;
    };
    const Case cases[] = {
        {1, "swords", "Бой на мечах.\r\n"},             // exact keyword among three prefix matches
        {1, "sword fighting", "Бой на мечах.\r\n"},     // a quoted phrase is one keyword
        {1, "SWORDSMITH", "Оружейник.\r\n"},            // case ignored
        {0, "swordsm", "Оружейник.\r\n"},               // the level-1 entry is hidden at trust 0
        {1, "2.sword", "Оружейник.\r\n"},               // the second match in list order
        {1, "3.sword", "  Мечник.\r\n"},                // the leading dot is not shown
        {1, "4.sword", help_test_none("sword")},
        {110, "swordsman", "Уровень доступа: 1.\r\n  Мечник.\r\n"},
        {110, "swordgod", "Уровень доступа: 102.\r\nБог мечей.\r\n"},
        {101, "swordgod", help_test_none("swordgod")},
        {3, "secret", help_test_none("secret")},        // level -5 needs trust 4
        {4, "secret", "Тайна.\r\n"},
        {0, "1.secret", "Тайна.\r\n"},                  // numbered searches count it as level 0
        {0, "blank", help_test_none("blank")},          // an entry without text
        {0, "nothing", help_test_none("nothing")},
        {0, ".", "На какую тему нужна подсказка?\r\n"},
        {0, "", "Summary.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help(c.trust, c.argument), c.shown) << c.trust << " " << c.argument;
}

// No keyword equals "sword", so the command lists the matches instead of choosing one.
TEST_F(HelpTest, SeveralMatchesWithoutOneExactAreListedWithNumbers)
{
    EXPECT_EQ(help(1, "sword"), "На данное слово найдены следующие подсказки:\r\n"
                                "help 1.sword --> 'SWORD FIGHTING' SWORDS\r\n"
                                "help 2.sword --> SWORDSMITH\r\n"
                                "help 3.sword --> SWORDSMAN\r\n"
                                "Можно вызывать помощь с номером - например: help 1.sword\r\n");

    w.ivan->pcdata->config |= CONFIG_RUSCMD;
    // SWORDSMITH is the first match for "swordsm", so SWORDSMAN gets number 2.
    EXPECT_NE(help(1, "swordsm").find("справка 2.swordsm --> SWORDSMAN\r\n"), std::string::npos);
    EXPECT_EQ(help(1, ""), "Сводка.\r\n");
}

TEST(HelpListTest, TheSearchStopsAtTheTwentyFirstMatch)
{
    std::vector<std::string> keywords;
    // All 25 keywords begin with the searched word and none equals it, so only the cap on the list
    // can end it.
    for (int i = 1; i <= 25; ++i)
        keywords.push_back("TOPIC" + std::to_string(i));
    std::vector<HelpTestEntry> entries;
    // The entries hold pointers into the strings, so they are filled only after the keyword vector
    // has stopped growing; a reallocation would leave them dangling.
    for (const std::string& keyword : keywords)
        entries.push_back({0, keyword.c_str(), "Тема.\r\n"});
    HelpTestList list(entries);
    TinyWorld w;
    OutputCapture cap;
    cap.attach(w.ivan);
    w.ivan->pcdata->config &= ~CONFIG_RUSCMD;
    std::string word = "topic";
    do_help(w.ivan, word.data());
    const std::string shown = cap.take(w.ivan);
    EXPECT_NE(shown.find("help 20.topic --> TOPIC20\r\nИ другие...\r\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("TOPIC21"), std::string::npos);
}

TEST_F(HelpTest, FixedTextsComeFromTheirEntries)
{
    // Hides the fixture's list until the end of this test, when the fixture's own entries return.
    HelpTestList fixed({{0, "rules", "Правила.\r\n"},
                        {0, "wizlist", "Бессмертные.\r\n"},
                        {0, "velm", "Спасибо.\r\n"},
                        {0, "eng_motd", "Motd.\r\n"},
                        {0, "rus_motd", "Мотд.\r\n"},
                        {102, "imotd", "Для бессмертных.\r\n"}});
    w.ivan->level = w.ivan->trust = 1;
    std::string none;
    do_rules(w.ivan, none.data());
    EXPECT_EQ(cap.take(w.ivan), "Правила.\r\n");
    do_wizlist(w.ivan, none.data());
    EXPECT_EQ(cap.take(w.ivan), "Бессмертные.\r\n");
    // The credits command shows the entry whose keyword is velm.
    do_credits(w.ivan, none.data());
    EXPECT_EQ(cap.take(w.ivan), "Спасибо.\r\n");
    do_motd(w.ivan, none.data());
    EXPECT_EQ(cap.take(w.ivan), "Motd.\r\n");
    w.ivan->pcdata->config |= CONFIG_RUSCMD;
    do_motd(w.ivan, none.data());
    EXPECT_EQ(cap.take(w.ivan), "Мотд.\r\n");
    // At trust 102 the access level precedes the text, and the server revision follows it after an
    // empty line.
    w.ivan->level = w.ivan->trust = 102;
    do_imotd(w.ivan, none.data());
    EXPECT_EQ(cap.take(w.ivan), "Уровень доступа: 102.\r\nДля бессмертных.\r\n\r\nРевизия сервера: 2900\r\n\r\n");
}

} // namespace
