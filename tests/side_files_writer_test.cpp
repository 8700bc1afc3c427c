// The race, help and clan files written back: what each writer leaves out,
// and that a loaded file saved twice gives the same bytes.
#include "newolc.h"

#include "character.h"
#include "comm.h"
#include "mem.h"
#include "paths.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string clan_path()
{
    return std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_CLAN_FILE];
}

// Restores the version-keeping flag of the command line.
struct WriterKeepVersions {
    explicit WriterKeepVersions(bool keep) : saved(server_options.keep_versions) { server_options.keep_versions = keep; }
    ~WriterKeepVersions() { server_options.keep_versions = saved; }
    bool saved;
};

class SideFileWriters : public testing::Test {
protected:
    void SetUp() override
    {
        // Only the races of the file under test are on the list.
        saved_races = race_list;
        race_list.clear();
        saved_clan_first = clan_first;
        saved_clan_last = clan_last;
        clan_first = clan_last = nullptr;
        hall = new HOME_DATA(w.altar);
        w.temple->set_home(hall);
    }

    void TearDown() override
    {
        forget_loaded();
        race_list = saved_races;
        default_race = w.human;
        w.altar->set_home(nullptr);
        w.temple->set_home(nullptr);
        clan_first = saved_clan_first;
        clan_last = saved_clan_last;
    }

    // Drops what the loaders read, so that the next load starts afresh.
    void forget_loaded()
    {
        while (race_list.size())
            delete race_list[race_list.size() - 1];
        while (help_first)
            delete help_first;
        while (clan_first)
            delete clan_first;
        help_greeting = "";
        strcpy(help_file_version, "Version $Id: $");
        strcpy(race_file_version, "Version $Id: $");
    }

    // The file loaded, written, loaded again and written again: both
    // writes give the same bytes. The first write is returned.
    std::string round_trip(const std::string& path, const std::string& text, bool (*load)(), void (*save)())
    {
        write_file(path, text);
        LogCapture log;
        EXPECT_TRUE(load()) << log.text();
        save();
        const std::string first = read_file(path);
        forget_loaded();
        EXPECT_TRUE(load()) << log.text();
        save();
        EXPECT_EQ(read_file(path), first);
        EXPECT_EQ(log.text().find("[ BUG ]"), std::string::npos) << log.text();
        return first;
    }

    TinyWorld w;
    HOME_DATA* hall = nullptr;
    Vector<RACE_DATA*> saved_races;
    CLAN_DATA* saved_clan_first = nullptr;
    CLAN_DATA* saved_clan_last = nullptr;
};

// A player race with every key away from its default, an animal race with
// the mobile keys, and a plain race that needs no key at all.
const char* const race_file =
    "#RACES\r\n"
    "ver Version 12 of the races\r\n"
    "\r\n"
    "#RACE elf\r\n"
    "rname эльф||а|у|а|ом|е\r\n"
    "flag2 pc antievil\r\n"
    "res charm\r\n"
    "vuln iron\r\n"
    "form edible sentient biped mammal\r\n"
    "part head arms legs\r\n"
    "size small\r\n"
    "hittype punch\r\n"
    "whoname Elf\r\n"
    "rwhoname Эльф\r\n"
    "notclasses warrior\r\n"
    "spokenlanguage elvish\r\n"
    "skill armor\r\n"
    "cp 5\r\n"
    "minint 15\r\n"
    "maxcon 15\r\n"
    "\r\n"
    "#RACE wolf\r\n"
    "rname волк||а|у|а|ом|е\r\n"
    "flag sentinel aggressive\r\n"
    "off fast dodge\r\n"
    "imm steal\r\n"
    "incoming прибегает\r\n"
    "outgoing убегает\r\n"
    "hate human\r\n"
    "like elf\r\n"
    "spell bless\r\n"
    "resists 0 0 10 -20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5\r\n"
    "hp 10\r\n"
    "dr% -5\r\n"
    "ac4 -3\r\n"
    "\r\n"
    "#RACE blob\r\n"
    "\r\n"
    "#END\r\n";

TEST_F(SideFileWriters, RaceFileRoundTrip)
{
    const std::string saved = round_trip(mud.path[PATH_RACE_FILE], race_file, load_races, save_race_file);
    // Defaults stay out: medium size, the walking words, statistics 13..18,
    // the npc bit the reader drops.
    const size_t blob = saved.find("#RACE blob\r\n");
    ASSERT_NE(blob, std::string::npos) << saved;
    EXPECT_EQ(saved.substr(blob), "#RACE blob\r\n\r\n#END\r\n");
    EXPECT_EQ(saved.find("size medium"), std::string::npos);
    EXPECT_EQ(saved.find("minstr"), std::string::npos);
    EXPECT_EQ(saved.find("maxstr"), std::string::npos);
    EXPECT_NE(saved.find("ver Version 12 of the races\r\n\r\n#RACE elf\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("minint 15\r\n"), std::string::npos);
    EXPECT_NE(saved.find("maxcon 15\r\n"), std::string::npos);
    EXPECT_NE(saved.find("imm steal\r\n"), std::string::npos);
    EXPECT_NE(saved.find("hp +10\r\n"), std::string::npos);
    EXPECT_NE(saved.find("dr% -5\r\n"), std::string::npos);
    EXPECT_NE(saved.find("resists 0 0 10 -20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5\r\n"), std::string::npos);
    // The reader gives a fast race "haste"; saved, it stays once.
    RACE_DATA* wolf = race_list[1];
    ASSERT_STREQ(wolf->name, "wolf");
    EXPECT_EQ(wolf->resist[3], 10);
    EXPECT_EQ(wolf->resist[22], 5);
}

TEST_F(SideFileWriters, HelpFileRoundTrip)
{
    const std::string saved = round_trip(mud.path[PATH_HELP_FILE],
                                         "#HELPS\r\nver 1.7\r\n\r\n"
                                         "#HELP\r\nlevel 0\r\nname greeting\r\ntext\r\n.\r\n   Welcome!\r\n~\r\n\r\n"
                                         "#HELP\r\nlevel 102\r\nname imotd wizhelp\r\ntext\r\nOnly for you.\r\n~\r\n\r\n"
                                         "#HELP\r\nname EMPTY\r\n\r\n"
                                         "#END\r\n",
                                         load_helps, save_help_file);
    EXPECT_EQ(saved, "#HELPS\r\nver 1.7\r\n\r\n"
                     "#HELP\r\nname greeting\r\ntext\r\n.\r\n   Welcome!\r\n~\r\n\r\n"
                     "#HELP\r\nlevel 102\r\nname imotd wizhelp\r\ntext\r\nOnly for you.\r\n~\r\n\r\n"
                     "#HELP\r\nname empty\r\n\r\n"
                     "#END\r\n");
}

TEST_F(SideFileWriters, ClanFileRoundTrip)
{
    const std::string saved = round_trip(
        clan_path(),
        "#CLANS\r\n\r\n"
        "#CLAN\r\nName Wolves\r\nWhoname {PВолки{P{EWolves{E\r\nDescription The pack\r\n"
        "AltarHall 3054\r\nRecallHall 3001\r\nClanbankGold 500\r\n"
        "CrucifixLongDescr A cross stands here.\r\nCrucifixDescription\r\nOld wood.\r\nVery old.\r\n~\r\n"
        "StatusName0 pup\r\nStatusNameF0 she-pup\r\nSocialName1 howl|выть\r\nSocial1 $n воет.\r\n"
        "Diplomacy 1700000000 1 Owls 0 0 0\r\n\r\n"
        "#CLAN\r\nName Owls\r\nWhoname Owls\r\nAltarHall 3054\r\nRecallHall 3001\r\n\r\n"
        "#END\r\n",
        load_clans, save_clan_file);
    // The halls are written even in their usual rooms: the reader needs them.
    EXPECT_NE(saved.find("#CLAN\r\nName Owls\r\nWhoname Owls\r\nAltarHall 3054\r\nRecallHall 3001\r\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("CrucifixDescription\r\nOld wood.\r\nVery old.\r\n~\r\n"), std::string::npos);
    EXPECT_NE(saved.find("StatusNameN0 pup\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Diplomacy 1700000000 1 Owls 0 0 0\r\n"), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 15), "0 0 0\r\n\r\n#END\r\n");
}

TEST_F(SideFileWriters, UnkeptVersions)
{
    WriterKeepVersions unkept(false);
    strcpy(help_file_version, "Version 42");
    strcpy(race_file_version, "Version 43");
    save_help_file();
    save_race_file();
    EXPECT_EQ(read_file(mud.path[PATH_HELP_FILE]), "#HELPS\r\nver Version $Id: $\r\n\r\n#END\r\n");
    EXPECT_EQ(read_file(mud.path[PATH_RACE_FILE]).substr(0, 31), "#RACES\r\nver Version $Id: $\r\n\r\n#");
}

TEST_F(SideFileWriters, ReadOnlyFolderKeepsTheOldFile)
{
    write_file(clan_path(), "old clans\r\n");
    // The debug log lives in the same folder: it must be there already.
    log_bug("before the folder is locked");
    LogCapture log;
    {
        ReadOnlyFolder locked(mud.path[PATH_DATA_DIR]);
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        save_clan_file();
    }
    EXPECT_TRUE(has_bug(log.text(), "[ FATAL ] " + clan_path() + " were not saved successfully.")) << log.text();
    EXPECT_EQ(read_file(clan_path()), "old clans\r\n");
}

} // namespace
