// Murder records: what is recorded, the file written and read back, the
// expiry after two days, the keeper writing his board, and the board's
// text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "comm.h"
#include "mem.h"
#include "murder.h"
#include "paths.h"
#include "weather.h"

#include "std/scoped_value.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// The fixture puts current_time at this second, so ages and stored times come out exact. BoardText
// also starts its calendar search from here.
constexpr int64_t KILL_TIME = 1'760'000'000;

bool murder_text_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Murder::instance() is one shared object, so records and files would pass from one test to the
// next. The fixture empties both before and after each test.
class Murders : public testing::Test {
protected:
    // The members are built before this body runs, so the world and the record list already exist
    // here. Leftover files go first, or a test that checks for a missing file could see one from
    // an earlier run. Ivan gets a clan with a known name, which the file test looks for in the
    // text.
    Murders()
    {
        murders.clear();
        remove_files();
        set_text(w.clan->name, "Guardians");
        w.ivan->pcdata->clan = w.clan;
    }
    // This body runs before the members are destroyed. Records keep clan pointers, so they are
    // cleared while the clans of w still exist, and Ivan is taken out of his clan while he does.
    ~Murders() override
    {
        w.ivan->pcdata->clan = nullptr;
        murders.clear();
        remove_files();
    }

    static fs::path file() { return fs::path(mud.path[PATH_DATA_DIR]) / mud.path[PATH_MURDERS_FILE]; }
    // The error_code overload keeps a file that is not there from throwing, which matters because
    // the destructor calls this too. The ".damaged" copy is left by load() when it cannot read the
    // file.
    static void remove_files()
    {
        std::error_code ignored;
        fs::remove(file(), ignored);
        fs::remove(file().string() + ".damaged", ignored);
    }

    // Declared ahead of w, so current_time is already KILL_TIME when the world is built, and the
    // world is destroyed before this member is.
    ScopedValue<int64_t> clock_{current_time, KILL_TIME};
    TinyWorld w;
    Murder& murders = Murder::instance();
};

TEST_F(Murders, OnlyAPlayerKillingAnotherIsRecorded)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    const struct {
        const char* name;
        CHAR_DATA* killer;
        CHAR_DATA* victim;
    } refused[] = {
        {"no killer", nullptr, w.maria},
        {"no victim", w.ivan, nullptr},
        {"a mobile kills", wolf, w.maria},
        {"a mobile dies", w.ivan, wolf},
        {"a self-kill", w.ivan, w.ivan},
    };
    // An add that is refused returns 0. Accepted kills are numbered from 1, so 0 can't be mistaken
    // for a record.
    for (const auto& c : refused)
        EXPECT_EQ(murders.add(c.killer, c.victim, 0), 0) << c.name;
    EXPECT_TRUE(murders.records().empty());
    // The constructor removed the file, so finding one here would mean that a refused kill had
    // still caused a save.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Murders, KillsAndDuelsGoToTheFileAndComeBackNumberedAfresh)
{
    // Set before the kill, because the record keeps the victim's group as victim_pk, which is
    // compared after the load.
    w.maria->pcdata->pk_group = 2;
    EXPECT_EQ(murders.add(w.ivan, w.maria, 0), 1);
    // The duel happens 60 seconds after the kill, so the two records can be told apart by time as
    // well as by the duel flag.
    current_time += 60;
    EXPECT_EQ(murders.add(w.maria, w.ivan, 1), 2);
    const std::string text = read_file(file());
    // Equal first and last positions rule out a second duel attribute. That the duel itself is
    // kept is checked after the load.
    EXPECT_EQ(text.find("duel=\"true\""), text.rfind("duel=\"true\"")) << text;
    EXPECT_TRUE(murder_text_holds(text, "<murder>")) << "a kill carries no duel attribute\n" << text;
    EXPECT_TRUE(murder_text_holds(text, "clan=\"Guardians\"")) << text;
    EXPECT_TRUE(murder_text_holds(text, "<room>3002</room>")) << text;

    murders.add(w.ivan, w.maria, 0);
    // Three records are in memory and three in the file. The count of 3 below shows that load()
    // replaces the list; appending would give 6.
    murders.load();
    ASSERT_EQ(murders.records().size(), 3u);
    // The numbers follow the order in the file: the first kill is 1 again and the duel 2.
    MURDER_DATA* kill = murders.find(1);
    MURDER_DATA* duel = murders.find(2);
    ASSERT_TRUE(kill && duel);
    EXPECT_EQ(kill->duel, 0);
    EXPECT_EQ(duel->duel, 1);
    // The file holds the clan's name, and loading turns it back into the same clan pointer. Maria
    // has no clan, so hers comes back null.
    EXPECT_EQ(kill->killer_clan, w.clan);
    EXPECT_EQ(kill->victim_clan, nullptr);
    EXPECT_EQ(kill->victim_pk, 2);
    EXPECT_EQ(kill->victim_sex, SEX_FEMALE);
    EXPECT_EQ(kill->killer_level, 10);
    EXPECT_EQ(kill->victim_id, int(w.maria->id));
    EXPECT_EQ(kill->room, 3002);
    EXPECT_EQ(duel->time, KILL_TIME + 60);
    EXPECT_TRUE(murder_text_holds(kill->killer_name.c_str(), "Иван")) << kill->killer_name.c_str();
    // An unknown number gives null. Number 4 is free until the add on the next line takes it.
    EXPECT_EQ(murders.find(4), nullptr);
    EXPECT_EQ(murders.add(w.ivan, w.maria, 0), 4) << "the count goes on from the records read";
}

TEST_F(Murders, ARecordTwoDaysOldGoesAtTheNextTick)
{
    murders.add(w.ivan, w.maria, 0);
    // The second kill is 10 seconds younger, which leaves a moment when the first has expired and
    // the second has not.
    current_time += 10;
    murders.add(w.maria, w.ivan, 0);
    // The first record is now one second short of the limit and the second eleven seconds short,
    // so both stay.
    current_time = KILL_TIME + MURDER_KEEP_SECONDS - 1;
    murders.update();
    EXPECT_EQ(murders.records().size(), 2u);
    // Now the first is one second past the limit, while the second still has nine seconds to go.
    current_time = KILL_TIME + MURDER_KEEP_SECONDS + 1;
    murders.update();
    ASSERT_EQ(murders.records().size(), 1u);
    // Expiry doesn't renumber: the survivor keeps number 2 although it is now first in the list.
    EXPECT_EQ(murders.records()[0]->number, 2);
    const std::string text = read_file(file());
    EXPECT_EQ(text.find("<murder>"), text.rfind("<murder>")) << "the file was rewritten\n" << text;
}

TEST_F(Murders, AnUnreadableFileIsKeptAsideBeforeTheNextSave)
{
    {
        // The inner scope closes the stream, so the text is on disk before load() reads it.
        // Neither element is closed, which makes the XML unreadable.
        std::ofstream damaged(file());
        damaged << "<murders><murder>";
    }
    LogCapture log;
    murders.load();
    EXPECT_TRUE(murders.records().empty());
    EXPECT_TRUE(murder_text_holds(log.text(), "unreadable")) << log.text();
    // The copy holds the damaged text byte for byte, so nothing is lost when the next save writes
    // a new file.
    EXPECT_EQ(read_file(fs::path(file().string() + ".damaged")), "<murders><murder>");
    murders.add(w.ivan, w.maria, 0);
    // This add saves a fresh file, and the copy set aside must come through unchanged.
    EXPECT_EQ(read_file(fs::path(file().string() + ".damaged")), "<murders><murder>");
}

TEST_F(Murders, TheKeeperWritesOnlyOnHisBoardAndOnlyAfterAKill)
{
    // The prototypes must exist before load() is called, since that call attaches the tick handler
    // to the mobile with MURDER_KEEPER_VNUM.
    MOB_INDEX_DATA* keeper_proto = w.add_mob_proto(w.city, MURDER_KEEPER_VNUM, "keeper", "хранител|ь|я|ю|я|ем|е");
    OBJ_INDEX_DATA* board_proto = w.add_obj_proto(w.city, MURDER_BOARD_VNUM, 12, "board", "доск|а|и|е|у|ой|е");
    murders.load();
    ASSERT_TRUE(keeper_proto->events) << "the keeper's handler is attached";
    CHAR_DATA* keeper = w.add_mobile(keeper_proto, w.market);
    OutputCapture out;
    CHAR_DATA* reader = w.add_player("Reader", "Читател|ь|я|ю|я|ем|е", SEX_MALE, 10, w.market);
    out.attach(reader);

    // Running the TICK event directly stands in for waiting for a real tick.
    keeper->events->RunChar("TICK", keeper);
    EXPECT_EQ(out.take(reader), "") << "no board: nothing written";

    // The earlier tick found no board and did not use up the pending text: the first tick with a
    // board writes it, even though nobody has been killed yet.
    OBJ_DATA* board = w.add_object(board_proto, w.market);
    keeper->events->RunChar("TICK", keeper);
    EXPECT_TRUE(murder_text_holds(out.take(reader), "пишет что-то на доске."));
    EXPECT_STREQ(board->description.c_str(), "В мире царит закон и порядок.");

    // A marker text. If the handler rewrote the board without a new kill, "changed" would be gone.
    board->set_descr(String("changed"));
    keeper->events->RunChar("TICK", keeper);
    EXPECT_EQ(out.take(reader), "") << "nothing new";
    EXPECT_STREQ(board->description.c_str(), "changed");

    // A new kill makes the board out of date, so the next tick writes again, this time with a list
    // that starts at 1.
    murders.add(w.ivan, w.maria, 0);
    keeper->events->RunChar("TICK", keeper);
    EXPECT_TRUE(murder_text_holds(out.take(reader), "пишет что-то на доске."));
    EXPECT_TRUE(murder_text_holds(board->description.c_str(), "Список последних убийств:\r\n\r\n 1) ")) << board->description.c_str();
}

// ---------------------------------------------------------------------------
// The board's text

struct BoardCase {
    const char* name;
    int day; // zero-based day of the month
    // Rank 0 gives no title. The sex picks the form of the title, as with "граф" and "графиню" for
    // rank 5, and the killer's sex also picks the verb: "убил", "убила" or "убило".
    int killer_rank, killer_sex, victim_rank, victim_sex;
    bool duel;
    // Only a part of the line, so a row can check just the piece it is about.
    const char* line;
};

void PrintTo(const BoardCase& c, std::ostream* os)
{
    *os << c.name;
}

// The board prints day + 1, and the ending follows the number: 2 and 22 take "ой", 3 takes "ий",
// 12 and 13 take "ый", and 2 also turns "в" into "во". The day names repeat after seven days, so
// day 21 (21 % 7 = 0) has the same name as day 0, "Луны".
const BoardCase board_cases[] = {
    {"TwentySecond", 21, 0, SEX_MALE, 0, SEX_MALE, false, " 1) {cИван убил {c Ивана в 22-ой день Луны"},
    {"Twelfth", 11, 0, SEX_MALE, 0, SEX_MALE, false, " 1) {cИван убил {c Ивана в 12-ый день Свободы"},
    {"Third", 2, 0, SEX_MALE, 0, SEX_MALE, false, " 1) {cИван убил {c Ивана в 3-ий день Лжи"},
    {"NinthToTwentieth", 12, 0, SEX_MALE, 0, SEX_MALE, false, " в 13-ый день Великих Богов"},
    {"SecondDay", 1, 0, SEX_MALE, 0, SEX_MALE, false, " во 2-ой день Быка"},
    {"Titles", 0, 5, SEX_MALE, 5, SEX_FEMALE, false, " 1) {cграф Иван убил {cграфиню Ивана в 1-ый день Луны"},
    {"FemaleKiller", 0, 1, SEX_FEMALE, 9, SEX_MALE, false, " 1) {cледи Иван убила {cБессмертного Ивана в "},
    {"NeutralKiller", 0, 0, 0, 0, SEX_MALE, false, "Иван убило {c"},
    {"Duel", 0, 0, SEX_MALE, 0, SEX_MALE, true, "Ивана на дуэли в 1-ый"},
};

// No world is needed, because board_text is static and works only on the records handed to it.
class BoardText : public testing::TestWithParam<BoardCase> {};

TEST_P(BoardText, Line)
{
    const BoardCase& c = GetParam();
    // The first moment of a day 0 of the calendar, then the day wanted.
    int64_t start = KILL_TIME;
    // Starting at -1 makes the body run at least once. The step is added before the test, so start
    // ends 60 seconds after the first sample that fell on day 0.
    for (int day = -1, month = 0; day != 0; start += 60)
        calendar_day_at(world_climate, start, &day, &month);
    MURDER_DATA record;
    // The stem is followed by its six case endings. Killer and victim share a name, so the ending
    // alone tells them apart: "Иван" kills "Ивана".
    record.killer_name = "Иван||а|у|а|ом|е";
    record.victim_name = "Иван||а|у|а|ом|е";
    record.killer_rank = c.killer_rank;
    record.killer_sex = c.killer_sex;
    record.victim_rank = c.victim_rank;
    record.victim_sex = c.victim_sex;
    record.duel = c.duel;
    // A calendar day lasts 24 * 60 = 1440 seconds, so day 21 lies 21 * 1440 = 30240 seconds after
    // start.
    record.time = start + int64_t(c.day) * 24 * 60;
    int day = 0, month = 0;
    calendar_day_at(world_climate, record.time, &day, &month);
    // Stops the case if the time landed on another day, since the expected line would then mean
    // nothing.
    ASSERT_EQ(day, c.day);
    Vector<MURDER_DATA*> records;
    records.push_back(&record);
    String text;
    Murder::board_text(text, records, nullptr);
    EXPECT_TRUE(murder_text_holds(text.c_str(), "Список последних убийств:\r\n\r\n")) << text.c_str();
    EXPECT_TRUE(murder_text_holds(text.c_str(), c.line)) << text.c_str();
    // The month depends on where the search stopped, so its name is looked up rather than written
    // into the table.
    EXPECT_TRUE(murder_text_holds(text.c_str(), std::string(" месяца ") + month_name(month) + ".\r\n")) << text.c_str();
}

INSTANTIATE_TEST_SUITE_P(Murders, BoardText, testing::ValuesIn(board_cases),
                         [](const testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });

TEST(MurderBoard, AnEmptyListKeepsTheLaw)
{
    String text;
    Murder::board_text(text, Vector<MURDER_DATA*>(), nullptr);
    EXPECT_STREQ(text.c_str(), "В мире царит закон и порядок.");
}

} // namespace
