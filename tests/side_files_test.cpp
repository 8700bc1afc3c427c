// The race, help and clan files through their boot loaders.
#include "newolc.h"

#include "character.h"
#include "flags.h"
#include "help.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The loaders fill lists that belong to the whole program, so this fixture works by difference:
// SetUp notes how long race_list is, loaded() and loaded_count() look only past that mark, and
// TearDown deletes what lies beyond it together with the help and clan lists.
class SideFiles : public testing::Test {
protected:
    // The races a test loaded, in file order.
    RACE_DATA* loaded(unsigned i) const
    {
        return first_loaded + i < race_list.size() ? race_list[first_loaded + i] : nullptr;
    }
    unsigned loaded_count() const { return race_list.size() - first_loaded; }

    void SetUp() override { first_loaded = race_list.size(); }

    // DuplicateRaceNames also calls this by hand between two loads, so it has to work more than
    // once in a test: on empty lists the loops do nothing, and first_loaded keeps its value.
    void TearDown() override
    {
        // Nothing in the loop shortens the list itself: it ends because deleting a race takes it
        // off race_list. The help and clan loops below count on the same from their records.
        while (race_list.size() > first_loaded)
            delete race_list[race_list.size() - 1];
        while (help_first)
            delete help_first;
        while (clan_first)
            delete clan_first;
        help_greeting = "";
        strcpy(help_file_version, "Version $Id: $");
        strcpy(race_file_version, "Version $Id: $");
    }

    // Races made by a fixture before the test stay.
    unsigned first_loaded = 0;

    // Reads races.lst holding the header and the given blocks.
    bool races(const std::string& blocks)
    {
        // The blocks go between header and "#END" as they are, so a non-empty string must end with
        // its own line break. The frame has "\r\n" ends while many blocks use a bare "\n"; the
        // reader takes both in one file.
        write_file(mud.path[PATH_RACE_FILE], "#RACES\r\nver Version 7\r\n\r\n" + blocks + "#END\r\n");
        return load_races();
    }
};

// The race flag "pc" lives in the race flag table.
bool race_flags_known()
{
    return race_flag_table.row_count() > 0;
}

// A minimum of 20 above a maximum of 18 is refused when the block ends. The "pc" flag and the
// whoname matter: without the flag the same pair is accepted, as the wolf in
// RaceFileFillsTheRaceList shows, and without the whoname the load fails with another message.
TEST_F(SideFiles, RaceStatisticsOutOfOrderAbort)
{
    if (!race_flags_known())
        GTEST_SKIP() << "the race flag table has no rows yet";
    LogCapture log;
    EXPECT_FALSE(races("#RACE elf\nflag2 pc\nwhoname Elf\nminstr 20\nmaxstr 18\n"));
    EXPECT_TRUE(has_bug(log.text(), "FIN::finit_block: error in race statistics.")) << log.text();
    EXPECT_EQ(loaded_count(), 0u) << "the open race is dropped with the file";
}

TEST_F(SideFiles, PlayerRaceNeedsWhoName)
{
    if (!race_flags_known())
        GTEST_SKIP() << "the race flag table has no rows yet";
    LogCapture log;
    EXPECT_FALSE(races("#RACE elf\nflag2 pc\n"));
    EXPECT_TRUE(has_bug(log.text(), "FIN::finit_block: 'whoname' tag not found.")) << log.text();
}

TEST_F(SideFiles, RaceFileFillsTheRaceList)
{
    LogCapture log;
    // The 22 resist values go to slots 1 to 22, so slot 0 stays 0, slot 1 gets 1 and the closing
    // -22 is found under DAM_MAGIC. The text after ";" on the "hr%" line is not part of the value.
    ASSERT_TRUE(races("#RACE human\r\nrname человек\r\nhp 10\r\nhr% -5 ; comment\r\n"
                      "resists 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 -22\r\n"
                      "incoming вбегает\r\n\r\n"
                      "#RACE wolf\nwhoname Wolf\nminstr 20\nmaxstr 18\n\n"
                      "#RACE unique\n\n"))
        << log.text();
    EXPECT_STREQ(race_file_version, "Version 7");

    RACE_DATA* human = loaded(0);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(default_race, human);
    EXPECT_STREQ(human->rus_name, "человек");
    EXPECT_STREQ(human->walk_in, "вбегает");
    EXPECT_STREQ(human->walk_out, "уходит");
    EXPECT_EQ(human->hp, 10);
    EXPECT_EQ(human->hitroll_pct, -5);
    EXPECT_EQ(human->resist[0], 0);
    EXPECT_EQ(human->resist[1], 1);
    EXPECT_EQ(human->resist[DAM_MAGIC], -22);

    // Without the race flag "pc" the player part goes, with its checks.
    RACE_DATA* wolf = loaded(1);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->pc_race, nullptr);
    EXPECT_EQ(wolf->number, 1);
    EXPECT_EQ(unique_race, loaded(2));
    EXPECT_EQ(loaded_count(), 3u);
    EXPECT_EQ(race_by_name("wol", false), wolf) << "the lookups find what the reader loaded";
}

// Each name misses in its own way: "Human" by its capital letter, "humanoid" by its longer tail.
// The match is therefore of the whole name and heeds case, unlike the duplicate check, which takes
// "TROLL" for "troll".
TEST_F(SideFiles, OnlyHumanBecomesTheDefaultRace)
{
    ASSERT_TRUE(races("#RACE Human\n#RACE humanoid\n"));
    EXPECT_EQ(default_race, nullptr);
}

TEST_F(SideFiles, DuplicateRaceNames)
{
    {
        LogCapture log;
        EXPECT_FALSE(races("#RACE troll\n#RACE TROLL\n"));
        EXPECT_TRUE(has_bug(log.text(), "FIN::init_block: duplicate race name 'TROLL' (allowed only non-pc race "
                                        "after npc race)."))
            << log.text();
    }
    // Drops whatever the refused file left behind, so that its "troll" cannot count as a duplicate
    // in the next load.
    TearDown();
    // The comparison is of whole names, not prefixes.
    EXPECT_TRUE(races("#RACE troll\n#RACE trollkin\n"));
    TearDown();
    if (!race_flags_known())
        return;
    // The order is what makes the second "troll" allowed: a player race first, then a race without
    // the flag under the same name. The orc between them shows that the shared number comes from
    // the twin and not from the record just before.
    ASSERT_TRUE(races("#RACE troll\nflag2 pc\nwhoname Troll\n#RACE orc\n#RACE troll\n"));
    EXPECT_EQ(loaded(2)->number, loaded(0)->number) << "the non-player twin takes the player race's number";
}

TEST_F(SideFiles, FastRaceGetsHasteOnce)
{
    const int haste = skill_index(nullptr, "haste", false);
    ASSERT_GT(haste, 0);
    // Haste has two sources here: the reader adds it for "off fast", and the "spell" line names it
    // again. A count of 1 shows that the second does not double the first.
    ASSERT_TRUE(races("#RACE sprite\noff fast\nspell haste\n"));
    int count = 0;
    for (int i = 0; i < loaded(0)->spells.size(); ++i)
        count += loaded(0)->spells[i] == haste;
    EXPECT_EQ(count, 1);
}

TEST_F(SideFiles, BadRaceValuesAbort)
{
    LogCapture log;
    // Three values stand where 22 belong, so the reader goes on over the line end and stops at the
    // "#" of "#END", the character named in the message.
    EXPECT_FALSE(races("#RACE elf\nresists 1 2 3\n"));
    EXPECT_TRUE(has_bug(log.text(), "FIN::get_int: bad format (# is not digit).")) << log.text();
    EXPECT_FALSE(races("#RACE elf\ncp 10001\n"));
    EXPECT_TRUE(has_bug(log.text(), "FIN::get_val: number 10001 is out of bounds 0..10000")) << log.text();
}

TEST_F(SideFiles, HelpGreeting)
{
    write_file(mud.path[PATH_HELP_FILE], "#HELPS\nver Helps 2\n\n#HELP\nlevel 5\nname GREETING\ntext\n"
                                         "Добро пожаловать!\n~\n\n#HELP\nname Кто WHO\ntext Список~\n#END\n");
    LogCapture log;
    ASSERT_TRUE(load_helps()) << log.text();
    EXPECT_STREQ(help_file_version, "Helps 2");
    ASSERT_NE(help_first, nullptr);
    EXPECT_STREQ(help_first->keyword, "greeting");
    EXPECT_EQ(help_first->level, 5);
    // The loader turns "\n" into "\r\n" and drops the line break after "text" and the closing "~".
    EXPECT_STREQ(help_greeting.c_str(), "Добро пожаловать!\r\n");
    ASSERT_EQ(help_first->next, help_last);
    EXPECT_STREQ(help_last->keyword, "кто who");

    write_file(mud.path[PATH_HELP_FILE], "#HELPS\n#HELP\nlevel 1\n#END\n");
    EXPECT_FALSE(load_helps());
    EXPECT_TRUE(has_bug(log.text(), "FIN::finit_block: 'name' tag not found.")) << log.text();
}

// Every help topic the login names, from the "?" of a creation step to the
// texts it shows unasked, is in the shipped file; the ones a player is told
// to read in the game are there for mortals too.
TEST_F(SideFiles, TheShippedHelpsHoldEveryTopicTheLoginNames)
{
    write_file(mud.path[PATH_HELP_FILE], read_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / "helps.txt"));
    LogCapture log;
    ASSERT_TRUE(load_helps()) << log.text();
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    const struct {
        const char* topic;
        bool mortals_only;
    } topics[] = {
        {"name selected", false},
        {"__get_name", false},
        {"__get_language", false},
        {"__get_password", false},
        {"__get_old_password", false},
        {"__get_race", false},
        {"__get_class", false},
        {"__get_alignment", false},
        {"__get_ethos", false},
        {"__get_default_choice_rus", false},
        {"__get_default_choice_eng", false},
        {"__get_group_help", false},
        {"premise", false},
        {"__pick_weapon", false},
        {"multis", true},
        {"rules", true},
        {"imotd", false},
        {"rus_motd", false},
        {"eng_motd", false},
        {"newbie_info", false},
        {"remort_info", false},
    };
    for (const auto& t : topics) {
        help_to_descriptor(w.ivan->desc, t.topic, t.mortals_only);
        // take() also empties the capture, so each topic is judged by its own output.
        const std::string shown = out.take(w.ivan);
        EXPECT_EQ(shown.find("Справок по этой теме не найдено."), std::string::npos) << t.topic;
        // The search above would pass on empty output as well; the least length catches a topic
        // that shows nothing.
        EXPECT_GT(shown.size(), 20u) << t.topic;
    }
}

// Adds a tiny world whose altar (room 3054) and temple (room 3001) share one home, because the
// clan reader refuses halls that lie in different homes or in none.
class ClanFile : public SideFiles {
protected:
    void SetUp() override
    {
        // The tiny world is a member and so is built before SetUp runs; its races are inside the
        // mark taken here and outlive the base TearDown.
        SideFiles::SetUp();
        // Only the clans of the file under test are on the list.
        clan_first = clan_last = nullptr;
        hall = new HOME_DATA(w.altar);
        w.temple->set_home(hall);
    }
    void TearDown() override
    {
        SideFiles::TearDown();
        w.altar->set_home(nullptr);
        w.temple->set_home(nullptr);
    }

    bool clans(const std::string& blocks)
    {
        write_file(std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_CLAN_FILE], "#CLANS\n\n" + blocks + "#END\n");
        return load_clans();
    }

    TinyWorld w;
    HOME_DATA* hall = nullptr;
};

TEST_F(ClanFile, RankNamesAndHalls)
{
    LogCapture log;
    // A plain StatusName fills the forms that have no name of their own: "hunter" shows up in
    // forms 1 and 2 of rank 3. StatusNameF4 names form 1 of rank 4, so the plain StatusName4 after
    // it leaves "she-wolf" there and gives "wolf" to form 2.
    ASSERT_TRUE(clans("#CLAN\nName Wolves\nWhoname {PВолки{P{EWolves{E\nAltarHall 3054\nRecallHall 3001\n"
                      "StatusName3 hunter\nStatusNameF4 she-wolf\nStatusName4 wolf\nSocialName2 howl|выть\n"
                      "Diplomacy 1700000000 1 Bears -1 0 Owls 0 0 0\nStatKill 12\nIndependent\n\n"
                      "#CLAN\nName Owls\nWhoname Owls\nAltarHall 3054\nRecallHall 3001\nDiplomacy\n"
                      "StatusName0 owlet\n"))
        << log.text();
    CLAN_DATA* clan = clan_first;
    ASSERT_NE(clan, nullptr);
    EXPECT_STREQ(clan->rank_names[1][3], "hunter");
    EXPECT_STREQ(clan->rank_names[2][3], "hunter");
    EXPECT_STREQ(clan->rank_names[1][4], "she-wolf");
    EXPECT_STREQ(clan->rank_names[2][4], "wolf");
    EXPECT_STREQ(clan->social_names[2], "howl|выть");
    EXPECT_EQ(clan->altar_room, w.altar);
    EXPECT_EQ(clan->recall_room, w.temple);
    EXPECT_EQ(clan->hall_home, hall);

    String line;
    clan->diplomacy.write(line);
    EXPECT_STREQ(line.c_str(), "Diplomacy 1700000000 1 Bears -1 0 Owls 0 0 0\r\n");
    EXPECT_EQ(clan->diplomacy.owner, clan);

    // An empty list leaves the next line to its own key.
    CLAN_DATA* owls = clan->next;
    ASSERT_NE(owls, nullptr);
    EXPECT_EQ(owls->diplomacy.entries.size(), 0u);
    EXPECT_STREQ(owls->rank_names[0][0], "owlet");
}

TEST_F(ClanFile, Refusals)
{
    struct Case {
        const char* block;
        const char* bug;
    };
    // Each block breaks a rule. Room 3999 does not exist, while 3002 does but has no part in the
    // home shared by 3054 and 3001. The last two fail while a value is being read, before the
    // checks at the block's end, so they can do without whoname and halls.
    const Case cases[] = {
        {"#CLAN\nWhoname W\nAltarHall 3054\nRecallHall 3001\n", "FIN::finit_block: 'whoname/name' tag not found."},
        {"#CLAN\nName W\nWhoname W\nRecallHall 3001\n", "FIN::finit_block: 'AltarHall' tag not found."},
        {"#CLAN\nName W\nWhoname W\nAltarHall 3054\n", "FIN::finit_block: 'RecallHall' tag not found."},
        {"#CLAN\nName W\nWhoname W\nAltarHall 3999\nRecallHall 3001\n",
         "FIN::finit_block: Clan Altar room not found for clan W."},
        {"#CLAN\nName W\nWhoname W\nAltarHall 3054\nRecallHall 3999\n",
         "FIN::finit_block: Clan Recall room not found for clan W.."},
        {"#CLAN\nName W\nWhoname W\nAltarHall 3054\nRecallHall 3002\n",
         "FIN::finit_block: Clan Recall or Altar room in different or unnamed homes for clan W."},
        {"#CLAN\nName W\nClanbankGold -1\n", "FIN::get_val: number -1 is out of bounds 0..9223372036854775807"},
        {"#CLAN\nName W\nDiplomacy 17 1\n", "FIN::get_diplomacy: bad diplomacy entry in ' 17 1'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        LogCapture log;
        EXPECT_FALSE(clans(c.block));
        EXPECT_TRUE(has_bug(log.text(), c.bug)) << log.text();
        // The refused clan must be gone again, or the next case would start with it on the list.
        EXPECT_EQ(clan_first, nullptr);
    }
}

TEST_F(ClanFile, ABankBeyondThirtyTwoBitsComesBack)
{
    // Both amounts lie outside a signed 32-bit number: 5000000000 by far, 2147483648 by one. The 1
    // added below shows that the saved 2147483649 comes from the record and not from the old text.
    ASSERT_TRUE(clans("#CLAN\nName Wolves\nWhoname Wolves\nAltarHall 3054\nRecallHall 3001\n"
                      "ClanbankGold 5000000000\nClanbankQP 2147483648\n"));
    ASSERT_NE(clan_first, nullptr);
    EXPECT_EQ(clan_first->bank_gold, 5'000'000'000);
    clan_first->bank_qp += 1;
    save_clan_file();
    const std::string text = read_file(std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_CLAN_FILE]);
    EXPECT_NE(text.find("ClanbankGold 5000000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ClanbankQP 2147483649\r\n"), std::string::npos) << text;
}

TEST_F(ClanFile, NoClansIsAccepted)
{
    // Refusals leave the list empty too; the return value is what tells an empty file from a bad
    // one.
    EXPECT_TRUE(clans(""));
    EXPECT_EQ(clan_first, nullptr);
}

} // namespace
