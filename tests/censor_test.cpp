// The censor: which texts it refuses, how long it punishes, when its record
// forgets, and censor.xml.
#include "censor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <string>

#include "comm.h"
#include "mem.h"
#include "paths.h"
#include "penalty.h"
#include "tables.h"

#include "support/files.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t CENSOR_NOW = 1700000000;
constexpr int64_t DAY = 86400;

// The censor reached through get_censor() outlives a test, so the fixture empties it on both sides
// and starts with one known word.
class CensorTest : public ::testing::Test {
protected:
    CensorTest() : saved_time_(current_time)
    {
        current_time = CENSOR_NOW;
        get_censor().clear();
        get_censor().insert_word("дурак");
        cap.attach(w.ivan);
    }
    // The error_code overload of remove does not throw, so a test that wrote no record file ends
    // quietly; an exception leaving a destructor would end the program.
    ~CensorTest() override
    {
        get_censor().clear();
        std::error_code ignored;
        fs::remove(censor_path(), ignored);
        current_time = saved_time_;
    }

    static fs::path censor_path() { return fs::path(mud.path[PATH_DATA_DIR]) / mud.path[PATH_CENSOR_FILE]; }

    SavingScope saving_{false};
    TinyWorld w;
    OutputCapture cap;
    int64_t saved_time_;
};

struct CheckCase {
    const char* name;
    const char* text;
    int trust;
    bool refused;
};

// Matching is by whole word between blanks, whatever the case. In the second row the comma clings
// to the word, so the text passes for the same reason as "дурак!" does. Trust 102 lets a speaker
// pass with a word that is refused at trust 0.
const CheckCase check_cases[] = {
    {"the word alone", "дурак", 0, true},
    {"among others", "ты   дурак, а я нет", 0, false},
    {"between blanks", "ну ты дурак и всё", 0, true},
    {"followed by a mark is another word", "дурак!", 0, false},
    {"in capitals", "ДУРАК", 0, true},
    {"a longer word", "дураки", 0, false},
    {"an immortal", "дурак", 102, false},
};

TEST_F(CensorTest, WhichTextsAreRefused)
{
    for (const CheckCase& c : check_cases) {
        // Without this the penalty from an earlier refused row would still be there, and the
        // second expectation would fail on the next row that should pass.
        lift_penalties(w.ivan);
        w.ivan->trust = c.trust;
        EXPECT_EQ(get_censor().check_text(w.ivan, c.text, PENALTY_NOSAY), c.refused) << c.name;
        EXPECT_EQ(has_penalty(w.ivan, PENALTY_NOSAY), c.refused) << c.name;
    }
}

TEST_F(CensorTest, SomeAreRefusedWithoutPunishment)
{
    // A mobile has no player part to hold a penalty, yet its text is refused.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    EXPECT_TRUE(get_censor().check_text(wolf, "дурак", PENALTY_NOSAY));
    EXPECT_TRUE(get_censor().check_text(w.ivan, "дурак", CENSOR_NO_PENALTY));
    EXPECT_EQ(w.ivan->pcdata->penalties, nullptr);
    // Neither refusal punished anybody, so no rule was recorded and no file written.
    EXPECT_EQ(get_censor().rules().size(), 0u);
    EXPECT_FALSE(fs::exists(censor_path()));
}

struct DurationCase {
    int points;
    int days;
};

// Up to 15 points give one day, 16 to 30 give two, and from 31 it is three; rows sit on both sides
// of each limit. With 16 points the end is CENSOR_NOW + 2 * 86400, and the punishment itself adds
// a point, making 17.
TEST_F(CensorTest, PunishmentsLengthenWithThePoints)
{
    for (const DurationCase c : {DurationCase{0, 1}, {15, 1}, {16, 2}, {30, 2}, {31, 3}, {200, 3}}) {
        lift_penalties(w.ivan);
        w.ivan->pcdata->penalty_points = c.points;
        ASSERT_TRUE(get_censor().check_text(w.ivan, "дурак", PENALTY_NOEMOTE)) << c.points;
        ASSERT_NE(w.ivan->pcdata->penalties, nullptr);
        EXPECT_EQ(w.ivan->pcdata->penalties->end, CENSOR_NOW + c.days * DAY) << c.points;
        // Lifting a penalty leaves the censor's rules in place, so they pile up over the loop and
        // the newest is the last.
        EXPECT_EQ(get_censor().rules()[get_censor().rules().size() - 1].duration, c.days) << c.points;
        EXPECT_EQ(w.ivan->pcdata->penalty_points, c.points + 1) << c.points;
    }
}

// The speaker already silenced for longer is not punished again, and his
// text passes.
TEST_F(CensorTest, ALongerPenaltyLetsTheTextThrough)
{
    // Ten days outlast the one to three days the censor hands out, so this penalty must stay as it
    // is.
    add_penalty(w.ivan, nullptr, CENSOR_NOW + 10 * DAY, PENALTY_NOSAY, nullptr, false);
    EXPECT_FALSE(get_censor().check_text(w.ivan, "дурак", PENALTY_NOSAY));
    EXPECT_EQ(w.ivan->pcdata->penalties->end, CENSOR_NOW + 10 * DAY);
    EXPECT_EQ(get_censor().rules().size(), 0u);
}

// The record is written whenever it changes and reads back the same; a rule
// goes after its days have passed.
TEST_F(CensorTest, TheRecordIsKeptAndExpires)
{
    // The phrase holds characters that are markup in XML, so the reload below also shows that they
    // are escaped and restored.
    ASSERT_TRUE(get_censor().check_text(w.ivan, "ну дурак <&> \"ты\"", PENALTY_NOSAY));
    ASSERT_EQ(get_censor().rules().size(), 1u);
    const CensorRule rule = get_censor().rules()[0];
    EXPECT_STREQ(rule.name.c_str(), "Ивана");
    EXPECT_STREQ(rule.type.c_str(), "nosay");
    EXPECT_EQ(rule.time_set, CENSOR_NOW);
    EXPECT_STREQ(w.ivan->pcdata->penalties->reason, "ну дурак <&> \"ты\"");
    ASSERT_TRUE(fs::exists(censor_path()));

    get_censor().clear();
    get_censor().load();
    ASSERT_EQ(get_censor().words().size(), 1u);
    EXPECT_STREQ(get_censor().words()[0].c_str(), "дурак");
    ASSERT_EQ(get_censor().rules().size(), 1u);
    const CensorRule& back = get_censor().rules()[0];
    EXPECT_EQ(back.name, rule.name);
    EXPECT_EQ(back.phrase, rule.phrase);
    EXPECT_EQ(back.type, rule.type);
    EXPECT_EQ(back.time_set, rule.time_set);
    EXPECT_EQ(back.duration, rule.duration);

    // The rule lasts one day: at exactly 86400 seconds after time_set it is still kept, and one
    // second later it goes.
    current_time = CENSOR_NOW + DAY;
    get_censor().expire_rules();
    EXPECT_EQ(get_censor().rules().size(), 1u) << "kept until its time has passed";
    current_time = CENSOR_NOW + DAY + 1;
    get_censor().expire_rules();
    EXPECT_EQ(get_censor().rules().size(), 0u);
    get_censor().load();
    EXPECT_EQ(get_censor().rules().size(), 0u) << "the file was written without it";
}

// Words from a hand-edited file are found whatever their case or order.
TEST_F(CensorTest, AHandEditedFileStillWorks)
{
    write_file(censor_path(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                              "<censorship><word>Свинья</word><word>ЖАБА</word><word>жаба</word>"
                              "<word>aбв</word></censorship>\n");
    // Loading replaces the fixture's "дурак" instead of adding to it. Four words become three:
    // they are put in lower case, "ЖАБА" and "жаба" merge, and the list comes out sorted.
    get_censor().load();
    ASSERT_EQ(get_censor().words().size(), 3u);
    EXPECT_STREQ(get_censor().words()[0].c_str(), "aбв");
    EXPECT_STREQ(get_censor().words()[1].c_str(), "жаба");
    EXPECT_STREQ(get_censor().words()[2].c_str(), "свинья");
    EXPECT_TRUE(get_censor().check_text(w.ivan, "ты свинья", CENSOR_NO_PENALTY));
    EXPECT_TRUE(get_censor().check_text(w.ivan, "Жаба", CENSOR_NO_PENALTY));
}

struct CountCase {
    int count;
    const char* words_total; // null: past the first page
    const char* rules_total;
};

TEST_F(CensorTest, ListsCountInRussian)
{
    // Russian takes one form after 1, another after 2 and a third after 5. 11 takes the third
    // although it ends in 1, while 21 goes back to the first.
    const CountCase cases[] = {
        {1, "\r\nВсего 1 слово.\r\n", "\r\nВсего поставлено 1 наказание.\r\n"},
        {2, "\r\nВсего 2 слова.\r\n", "\r\nВсего поставлено 2 наказания.\r\n"},
        {5, "\r\nВсего 5 слов.\r\n", "\r\nВсего поставлено 5 наказаний.\r\n"},
        {11, "\r\nВсего 11 слов.\r\n", "\r\nВсего поставлено 11 наказаний.\r\n"},
        {21, nullptr, "\r\nВсего поставлено 21 наказание.\r\n"},
    };
    for (const CountCase& c : cases) {
        get_censor().clear();
        for (int i = 0; i < c.count; ++i) {
            get_censor().insert_word(("w" + std::to_string(100 + i)).c_str());
            // Each penalty is lifted before the next is imposed; the recorded rules stay, so their
            // number follows the count.
            lift_penalties(w.ivan);
            get_censor().impose(w.ivan, "w", PENALTY_NOSAY);
        }
        get_censor().list_words(w.ivan);
        std::string text = cap.take(w.ivan);
        if (c.words_total) {
            EXPECT_EQ(text.substr(text.size() - strlen(c.words_total)), c.words_total) << c.count;
        }
        get_censor().list_rules(w.ivan);
        text = cap.take(w.ivan);
        EXPECT_EQ(text.substr(text.size() - strlen(c.rules_total)), c.rules_total) << c.count;
    }
}

} // namespace
