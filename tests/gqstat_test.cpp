// The table of the best global-quest players and its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "mem.h"
#include "paths.h"

#include "support/files.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// Checks the table of global-quest winners in memory, in its XML file and as shown to a player.
// The table is one shared instance, so the fixture deletes the file and loads again before and
// after a test, which leaves the table empty for the next one. Tests fill it through put or
// record_player and read it back through the compact text of ids. Records stand in ascending order
// of wins, so front is the weakest and back the best, while show prints them from the best down.
class GqStatTest : public ::testing::Test {
protected:
    GqStatTest()
    {
        fs::remove(path());
        table().load();
    }
    ~GqStatTest() override
    {
        fs::remove(path());
        table().load();
    }

    static fs::path path() { return fs::path(mud.path[PATH_DATA_DIR]) / mud.path[PATH_GQ_STAT_FILE]; }
    static GqStatTable& table() { return GqStatTable::instance(); }
    // Joins the records in table order as id:wins pairs with a space after each, so one string
    // comparison covers both content and order.
    static std::string ids()
    {
        std::string text;
        for (const GqStat& record : table().records())
            text += std::to_string(record.id) + ":" + std::to_string(record.win) + " ";
        return text;
    }
    // 25 players with 1..25 wins.
    static void fill()
    {
        // The id doubles as the number of wins, so player 1 is the weakest and player 25 the best.
        for (int id = 1; id <= 25; ++id)
            table().put(id, ("P" + std::to_string(id)).c_str(), id, 30);
    }

    TinyWorld w;
};

TEST_F(GqStatTest, TheTableKeepsTheBest)
{
    fill();
    ASSERT_EQ(table().records().size(), 25u);
    // With 3 wins the newcomer beats player 1, who drops out, and lands right after player 3, who
    // has as many.
    table().put(100, "New", 3, 4);
    EXPECT_EQ(table().records().size(), 25u);
    EXPECT_EQ(table().records().front().id, 2) << "the weakest went";
    EXPECT_EQ(ids().substr(0, 14), "2:2 3:3 100:3 ") << "behind the equal wins";

    // A player already there moves, his old record gone.
    table().put(100, "New", 30, 40);
    // 30 wins beat the 25 of the best, so the record is now the last one.
    EXPECT_EQ(table().records().back().id, 100);
    EXPECT_EQ(table().records().size(), 25u);
    EXPECT_EQ(ids().find("100:3 "), std::string::npos);
}

TEST_F(GqStatTest, APlayerIsRecordedOnlyWhenHeBelongs)
{
    fill();
    w.ivan->id = 77;
    w.ivan->pcdata->stats[6] = 0; // wins
    w.ivan->pcdata->stats[5] = 2; // taken part
    table().record_player(w.ivan);
    // fill changes only memory and the fixture deleted the file, so a file here could come only
    // from record_player.
    EXPECT_FALSE(fs::exists(path())) << "fewer wins than the weakest: nothing written";
    EXPECT_EQ(ids().find("77:"), std::string::npos);

    // 26 wins put Ivan above all 25, push out player 1 and make record_player write the file
    // without a separate save.
    w.ivan->pcdata->stats[6] = 26;
    table().record_player(w.ivan);
    EXPECT_TRUE(fs::exists(path()));
    EXPECT_EQ(table().records().back().id, 77);
    EXPECT_EQ(table().records().front().id, 2);

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    table().record_player(wolf);
    EXPECT_EQ(table().records().size(), 25u);
}

TEST_F(GqStatTest, TheFileReadsBackAsWritten)
{
    // The names carry colour codes, Cyrillic letters and XML signs. ids shows no names, so they
    // are checked by saving again after the load and comparing the two files.
    table().put(1, "{E{WRatibor{x{E{P{WРатибор{x{P", 5, 10);
    table().put(2, "Zlata & <Co>", 9, 12);
    table().put(3, "Miron", 5, 0);
    ASSERT_TRUE(table().save());
    const std::string written = read_file(path());
    table().load();
    EXPECT_EQ(ids(), "1:5 3:5 2:9 ");
    ASSERT_TRUE(table().save());
    EXPECT_EQ(read_file(path()), written);
    EXPECT_NE(written.find("<player>\n    <name>Miron</name>\n    <id>3</id>\n    <all>0</all>\n    <win>5</win>"),
              std::string::npos)
        << written;

    struct Case {
        const char* label;
        const char* text; // null: no file
        const char* expected;
    };
    // A missing file or a foreign root gives an empty table. In the last case the player without
    // id and win reads as 0:0 and sorts ahead of 4:7 although he comes later in the file.
    const Case cases[] = {
        {"no file", nullptr, ""},
        {"another root", "<?xml version=\"1.0\"?>\n<rating><player><id>4</id><win>1</win></player></rating>\n", ""},
        {"fields in any order, missing ones 0",
         "<?xml version=\"1.0\"?>\n<gqstat><player><win>7</win><id>4</id></player><other/>"
         "<player><name>X</name></player></gqstat>\n",
         "0:0 4:7 "},
    };
    for (const Case& c : cases) {
        // Removing the file first makes the null case a truly missing one.
        fs::remove(path());
        if (c.text)
            write_file(path(), c.text);
        table().load();
        EXPECT_EQ(ids(), c.expected) << c.label;
    }
}

TEST_F(GqStatTest, TheBestComeFirstAndTheLatestAmongEquals)
{
    table().put(1, "Ratibor", 5, 10);
    table().put(2, "Zlata", 9, 12);
    table().put(3, "Miron", 5, 0);
    OutputCapture cap;
    cap.attach(w.ivan);
    table().show(w.ivan);
    const std::string shown = cap.take(w.ivan);
    // The percentage is wins over quests taken part in: 9 of 12 gives 75. Miron has 5 wins and 0
    // taken part and shows 500, as if divided by 1. He was put after Ratibor with equal wins, so
    // he is printed before him.
    EXPECT_EQ(shown, " Лучшие 25 участников заданий Богов:\r\n"
                     ".--------------------------------------.\r\n"
                     "| #|     Имя      |   Число(%) побед   |\r\n"
                     "|--+--------------+--------------------|\r\n"
                     "| 1|     Zlata    |        9 ( 75%)    |\r\n"
                     "| 2|     Miron    |        5 (500%)    |\r\n"
                     "| 3|    Ratibor   |        5 ( 50%)    |\r\n"
                     ".--------------------------------------.\r\n");
}

} // namespace
