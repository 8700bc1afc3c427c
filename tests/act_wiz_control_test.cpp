// Server control by the highest immortals: the reboot words and countdown,
// stepping time, switching commands and spells off, and the tester list
// with the profiles it keeps on the test server, in a scratch tree of a
// main and a test server's folders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "act_comm.h"
#include "act_wiz.h"
#include "command_table.h"
#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_sidetables.h"
#include "paths.h"
#include "save.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "weather.h"

#include "support/fake_sockets.h"
#include "support/files.h"
#include "support/login_dialogue.h"
#include "support/tcp_dialogue.h"
#include "support/world_over_tcp.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

using Handler = bool (*)(CHAR_DATA*, char*);

// Shared base for the fixtures in this document: a small world with an immortal of level and trust
// 110 to give the orders and the mortal Ivan to receive them. Both are attached to the output
// capture, so a test can read what the command told either side.
class WizControlTest : public ::testing::Test {
protected:
    WizControlTest()
    {
        god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 110, w.square);
        god->trust = 110;
        out.attach(god);
        out.attach(w.ivan);
    }
    // Runs a handler as if the character had typed the argument and returns only what that call
    // printed: the first take drops older output. The argument is copied because handlers want a
    // writable char*, and the copy dies with the call. The handler's bool result is ignored.
    std::string run(Handler handler, CHAR_DATA* ch, const std::string& argument)
    {
        out.take(ch);
        std::string line = argument;
        handler(ch, line.data());
        return out.take(ch);
    }

    // Declared before the world, so these two are destroyed after it: whatever tearing the world
    // down does to the globals is covered too.
    ScopedValue<int> countdown_{reboot_countdown};
    ScopedValue<int64_t> state_{mud_state};
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* god = nullptr;
};

// ---------------------------------------------------------------------------
// Reboot

TEST_F(WizControlTest, RebootWordsInTheirOrder)
{
    const std::string usage = "Usage: reboot now\r\n"
                              "Usage: reboot <ticks to reboot>\r\n"
                              "Usage: reboot cancel\r\n"
                              "Usage: reboot status\r\n"
                              "Usage: reboot crash (carefully! only for specific tests!)\r\n"
                              "Usage: reboot hangup (carefully! only for specific tests!)\r\n";
    struct Case {
        const char* argument;
        std::string answer;
        int countdown; // after
    };
    // The rows share one countdown and depend on their order, each starting from what the row
    // above left. 125 ticks read as 2 hours 5 minutes (2 * 60 + 5), while 59 shows no hours part.
    // One letter is enough for cancel and status. An unknown word prints the usage and leaves the
    // 59 standing.
    const Case cases[] = {
        {"", usage, -1},
        {"status", "Автоматическая перезагрузка не активизированна.\r\n", -1},
        {"125", "MUD будет перезагружен через 125 ticks.\r\n", 125},
        {"status", "Перезагрузка через 2 часов 5 минут.\r\n", 125},
        {"c", "Перезагрузка отменена.\r\n", -1},
        {"59", "MUD будет перезагружен через 59 ticks.\r\n", 59},
        {"s", "Перезагрузка через 59 минут.\r\n", 59},
        {"crash", "", 59},
        {"hangup", "", 59},
        {"later", usage, 59},
    };
    // -1 stands for no reboot pending. It is set by hand because the first two rows expect it
    // whatever the global held before.
    reboot_countdown = -1;
    for (const Case& c : cases) {
        EXPECT_EQ(run(do_reboot, god, c.argument), c.answer) << c.argument;
        EXPECT_EQ(reboot_countdown, c.countdown) << c.argument;
    }
    // Setting, showing and cancelling a countdown must not raise the shutdown bit themselves.
    EXPECT_EQ(mud_state & MUD_SHUTDOWN, 0);
}

// The countdown calls it without a character: the players quit, every
// connection closes and the game loop ends.
TEST(WizRebootNowTest, FromTheCountdownItEndsTheGame)
{
    // The call under test raises MUD_SHUTDOWN in this global, so the earlier value is held here to
    // keep the bit from later tests.
    ScopedValue<int64_t> state(mud_state);
    SavingScope saving(false);
    TinyWorld w;
    FakeSockets sockets;
    LoginDialogue link(sockets);
    DESCRIPTOR_DATA* d = link.connection();
    // Character and descriptor must point at each other for Ivan to count as a connected player;
    // the login dialogue that served the link is then retired.
    d->character = w.ivan;
    w.ivan->desc = d;
    link.nanny()->retire();
    // A second link with no character assigned, to show that closing the connections does not go
    // by the player list alone.
    LoginDialogue still_logging_in(sockets);

    char now[] = "now";
    EXPECT_TRUE(do_reboot(nullptr, now));
    EXPECT_NE(mud_state & MUD_SHUTDOWN, 0);
    EXPECT_TRUE(link.closed());
    EXPECT_TRUE(still_logging_in.closed());
    // The records are still read after the players have quit; what shows their departure is the
    // cleared valid flag, together with the empty player list below.
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_FALSE(w.maria->valid);
    EXPECT_EQ(player_list, nullptr);
}

// ---------------------------------------------------------------------------
// Tick

TEST_F(WizControlTest, TickWords)
{
    const std::string usage = "tick all : update all\r\n"
                              "tick area : area update\r\n"
                              "tick char : char update\r\n"
                              "tick time : time update (1 hour)\r\n"
                              "tick day  : time update (1 day)\r\n"
                              "tick month: time update (1 month)\r\n"
                              "tick year : time update (1 year)\r\n";
    // The hours passing also change the world's sky, which the next tests see by.
    ScopedValue<WEATHER> clock(weather_info);
    // The sky is held along with the clock, because the day, month and year rows push many hours
    // through the update.
    ScopedValue<CLIMATE_DATA> sky(world_climate);
    struct Case {
        const char* argument;
        std::string answer;
        int hours; // the clock moves
    };
    // weather_info.hours is a running total, not the hour of the day, so steps can be compared by
    // subtraction: a month is 35 days * 24 = 840 hours and a year is 17 * 840 = 14280. A lone "a"
    // is taken as "all", so "area" needs at least "ar"; neither moves the clock.
    const Case cases[] = {
        {"", usage, 0},         {"xyzzy", usage, 0},
        {"a", "All updates.\r\n", 0}, {"ar", "Area updated.\r\n", 0},
        {"time", "Time updated.\r\n", 1}, {"d", "New day updated.\r\n", 24},
        {"mo", "New month updated.\r\n", 840}, {"y", "New year updated.\r\n", 14280},
    };
    for (const Case& c : cases) {
        // Read anew for each row, since the clock keeps what the earlier rows added.
        const int before = weather_info.hours;
        EXPECT_EQ(run(do_tick, god, c.argument), c.answer) << c.argument;
        EXPECT_EQ(weather_info.hours - before, c.hours) << c.argument;
    }
}

// ---------------------------------------------------------------------------
// Disable

class WizDisableTest : public WizControlTest {
protected:
    // Records the flags of every command row, of the subcommands one level down, and of every
    // skill. The command tables have no stored length: a row whose first name is null ends them.
    WizDisableTest()
    {
        for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row) {
            rows_.push_back({row, row->flags});
            if (row->subcommands)
                for (COMMAND_DATA* sub = row->subcommands; sub->name[0]; ++sub)
                    rows_.push_back({sub, sub->flags});
        }
        for (int sn = 0; sn < MAX_SKILL; ++sn)
            skill_flags_.push_back(skill_table[sn].flags);
    }
    // Puts the recorded flags back. The tables are shared by the whole process, and a destructor
    // also runs after a failed ASSERT, so a command switched off halfway through a test does not
    // stay off.
    ~WizDisableTest() override
    {
        for (const auto& [row, flags] : rows_)
            row->flags = flags;
        for (int sn = 0; sn < MAX_SKILL; ++sn)
            skill_table[sn].flags = skill_flags_[size_t(sn)];
    }
    // Exact match on a row's first name, with no abbreviations; null when nothing matches. It
    // serves the main table and a subcommand table alike.
    static COMMAND_DATA* row_named(COMMAND_DATA* table, const char* name)
    {
        for (COMMAND_DATA* row = table; row->name[0]; ++row)
            if (!strcmp(row->name[0], name))
                return row;
        return nullptr;
    }

    // Pointers into the live tables, each paired with the flags it had before the test.
    std::vector<std::pair<COMMAND_DATA*, uint32_t>> rows_;
    std::vector<uint64_t> skill_flags_;
};

TEST_F(WizDisableTest, AnUnknownWordIsReportedAndTheNextToggled)
{
    // The result is used as an index into skill_table below, so the test stops here unless the
    // spell was found.
    const int sn = skill_index(nullptr, "fireball", false);
    ASSERT_GT(sn, 0);
    // Words are handled from left to right, and an unknown one does not stop those after it.
    EXPECT_EQ(run(do_disable, god, "xyzzyq fireball"),
              "xyzzyq: нет такой команды или заклинания.\r\nfireball: заклинание запрещено.\r\n");
    EXPECT_NE(skill_table[sn].flags & SKILL_FORBIDDEN, 0u);
    EXPECT_EQ(run(do_disable, god, "fireball"), "fireball: заклинание разрешено.\r\n");
    EXPECT_EQ(skill_table[sn].flags & SKILL_FORBIDDEN, 0u);

    COMMAND_DATA* gossip = row_named(cmd_table, "gossip");
    ASSERT_NE(gossip, nullptr);
    // Refusing to disable "disable" ends the line: the third word is not reached. Had it been,
    // gossip would have been toggled a second time and its flag would be clear in the next check.
    EXPECT_EQ(run(do_disable, god, "gossip disable gossip"),
              "gossip: команда запрещена.\r\nКоманду 'disable' запретить нельзя.\r\n");
    EXPECT_NE(gossip->flags & CMD_DISABLED, 0u);
    EXPECT_EQ(run(do_disable, god, "gossip"), "gossip: команда разрешена.\r\n");
}

TEST_F(WizDisableTest, TheListShowsDisabledSubcommandsUnderTheirRow)
{
    COMMAND_DATA* gossip = row_named(cmd_table, "gossip");
    COMMAND_DATA* tester = row_named(cmd_table, "tester");
    ASSERT_NE(gossip, nullptr);
    ASSERT_NE(tester, nullptr);
    gossip->flags |= CMD_DISABLED;
    // Only the subcommand is switched off here; its parent row stays enabled, which is the case
    // the cyan name stands for.
    row_named(tester->subcommands, "sync")->flags |= CMD_DISABLED;
    skill_table[skill_index(nullptr, "fireball", false)].flags |= SKILL_FORBIDDEN;
    // Red for a disabled row, cyan for a row that only holds one.
    god->act |= PLR_COLOUR;
    const std::string red = "\x1b[1;31m", cyan = "\x1b[1;36m", white = "\x1b[0;37m";
    // The whole text is compared, so the order counts as well: gossip before tester as the rows
    // are listed, the subcommand indented by two spaces, the spells last.
    const std::string listed = run(do_disable, god, "-list");
    EXPECT_EQ(listed, "Запрещённые для исполнения команды:\r\n" + red + "gossip" + white + "\r\n" + cyan + "tester" +
                          white + ":\r\n  " + red + "sync" + white +
                          "\r\nЗапрещённые для исполнения заклинания:\r\nfireball\r\n");
    // With the parent disabled too, its name turns from cyan to red and the subcommand is still
    // listed beneath it.
    tester->flags |= CMD_DISABLED;
    EXPECT_NE(run(do_disable, god, "-list").find(red + "tester" + white + ":\r\n  " + red + "sync"),
              std::string::npos);
}

// ---------------------------------------------------------------------------
// The tester list and the test server's profiles

// main/area is the working directory; the test server's folders are
// ../../test/... from there.
class WizTesterTest : public WizControlTest {
protected:
    // Builds both servers' folders and moves into main/area, since the commands reach the files
    // through relative paths. Ivan gets the race, login name and id that his saved profile needs,
    // and the single grant "goto", so that anything added to the copy stands out. The tester list
    // starts empty.
    WizTesterTest()
    {
        for (const char* server : {"main", "test"})
            for (const char* dir : {"player", "gods", "russian", "ipsec"})
                fs::create_directories(tree_ / server / dir);
        fs::create_directories(tree_ / "main" / "area");
        fs::create_directories(tree_ / "main" / "data");
        fs::current_path(tree_ / "main" / "area");
        w.ivan->race = w.human;
        LOGIN_DATA& a = w.ivan->pcdata->login;
        a.name = "Ivan";
        a.id = 5201;
        a.add_multi(w.ivan);
        set_text(w.ivan->pcdata->granted, "goto");
        tester_names().clear();
        god->act |= PLR_COLOUR;
    }
    // Leaves the tree before deleting it, because the working directory lies inside it; some
    // systems refuse to remove such a directory, and later relative paths would lead nowhere. The
    // tester list is put back last.
    ~WizTesterTest() override
    {
        fs::current_path(cwd_);
        fs::remove_all(tree_);
        tester_names() = testers_;
    }
    fs::path test_file(const char* dir, const char* name) const { return tree_ / "test" / dir / name; }
    fs::path main_file(const char* dir, const char* name) const { return tree_ / "main" / dir / name; }
    // Finds the first line of a saved profile that begins with "WizComm", the one holding the
    // granted commands. An empty string means there is no such line.
    static std::string granted_line(const fs::path& player_file)
    {
        for (const std::string& line : lines_of(read_file(player_file)))
            if (line.rfind("WizComm", 0) == 0)
                return line;
        return "";
    }

    // The members below are initialised before the constructor body runs, so the working directory
    // and the tester list are recorded before that body changes them.
    const fs::path cwd_ = fs::current_path();
    const fs::path tree_ = scratch_directory() / "tester_tree";
    Vector<String> testers_ = tester_names();
    ScopedValue<uint64_t> side_tables_{side_table_state};
    // Starts as the main server, where testers are added; one test flips it later.
    ScopedValue<bool> test_server_{mud.test_server, false};
    SavingScope saving_{true};
};

TEST_F(WizTesterTest, AddCopiesTheProfileWithTestGrantedThereOnly)
{
    EXPECT_EQ(plain(run(do_tester_add, god, "Ivan")), "Иван стал тестером!\r\n");
    EXPECT_EQ(out.take(w.ivan), "Ты стал тестером!\r\n");
    EXPECT_NE(w.ivan->comm & COMM_BETA_TESTER, 0);
    ASSERT_EQ(tester_names().size(), 1u);
    EXPECT_NE(read_file(tree_ / "main" / "data" / "testerlist.txt").find("Ivan"), std::string::npos);
    // The copy gains "test" after the existing "goto", and the tilde closes the string in the
    // file. The checks below show that the grant reached neither the character in memory nor his
    // main profile.
    EXPECT_EQ(granted_line(test_file("player", "Ivan")), "WizComm goto test~");
    EXPECT_TRUE(fs::exists(test_file("ipsec", "Ivan.ips")));
    EXPECT_STREQ(w.ivan->pcdata->granted, "goto");
    EXPECT_EQ(granted_line(main_file("player", "Ivan")), "WizComm goto~");

    // Typed in lower case on purpose: the name must still match the listed "Ivan", and the list
    // must not grow.
    const std::string again = run(do_tester_add, god, "ivan");
    EXPECT_EQ(again, ansi("{WIvan{w уже является тестером. Для восстановления профиля используй {Ctester sync Ivan{w.\r\n"));
    EXPECT_EQ(tester_names().size(), 1u);

    EXPECT_EQ(run(do_tester_list, god, ""), ansi("Список тестеров ({Rкрасным{w выделены отсутствующие на тестовом):\r\nIvan\r\n"));
    EXPECT_EQ(run(do_tester_list, god, "test"), ansi("Список профилей на тестовом сервере ({Rкрасным{w выделены отсутствующие в списке тестеров):\r\nIvan\r\n"));

    // An existing profile is left alone; a missing one comes back.
    write_file(test_file("player", "Ivan"), "changed there\n");
    // Sync does not overwrite: with the profile present it prints only the closing line, so
    // changes made on the test server survive.
    EXPECT_EQ(run(do_tester_sync, god, "Ivan"), ansi("Готово.\r\n"));
    EXPECT_EQ(read_file(test_file("player", "Ivan")), "changed there\n");
    fs::remove(test_file("player", "Ivan"));
    // The name is still listed but its profile is gone, which is what red marks in this list.
    EXPECT_EQ(run(do_tester_list, god, ""), ansi("Список тестеров ({Rкрасным{w выделены отсутствующие на тестовом):\r\n{RIvan{w\r\n"));
    EXPECT_EQ(run(do_tester_sync, god, "-all"), ansi("Профиль игрока {WIvan{w скопирован на тестовый сервер.\r\nГотово.\r\n"));
    EXPECT_TRUE(fs::exists(test_file("player", "Ivan")));

    EXPECT_EQ(plain(run(do_tester_del, god, "Ivan")), "Иван перестал быть тестером!\r\n");
    EXPECT_EQ(w.ivan->comm & COMM_BETA_TESTER, 0);
    EXPECT_EQ(tester_names().size(), 0u);
    // Removal covers all four folders, not only the player file.
    for (const char* dir : {"player", "gods", "russian", "ipsec"})
        EXPECT_TRUE(entries(tree_ / "test" / dir).empty()) << dir;
    // A second removal finds no list entry and, on the main server, only says where a leftover
    // profile can be deleted.
    EXPECT_EQ(run(do_tester_del, god, "Ivan"), ansi("{WIvan{w отсутствует в списке тестеров. Чтобы удалить профиль на тестовом сервере используй эту "
              "команду на нём.\r\n"));
}

TEST_F(WizTesterTest, NamesAreCheckedBeforeAnyPath)
{
    // From test/player the name "../Bob" would lead to exactly this file, so its unchanged content
    // at the end shows that the name was not used as a path.
    write_file(tree_ / "test" / "Bob", "kept\n");
    struct Case {
        Handler handler;
        const char* argument;
        const char* answer;
    };
    // Add and del answer a malformed name with their format line, while sync reports it as not
    // found and still finishes. An empty sync asks for a name or for all.
    const Case cases[] = {
        {do_tester_add, "../Bob", "Формат: {Ctester add <полное_английское_имя_игрока>{w\r\n"},
        {do_tester_add, "", "Формат: {Ctester add <полное_английское_имя_игрока>{w\r\n"},
        {do_tester_del, "../Bob", "Формат: {Ctester del <полное_английское_имя_игрока>{w\r\n"},
        {do_tester_sync, "../Bob", "Игрок с именем ../Bob не найден.\r\nГотово.\r\n"},
        {do_tester_sync, "", "Укажите имя или {C{Eall{E{Pвсех{P{w для синхронизации всех тестеров.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.handler, god, c.argument), ansi(c.answer)) << c.argument;
    // A bad name in the list itself is passed over.
    tester_names().push_back(String("../Bob"));
    // The entry was pushed straight into the list, past the check in add, so sync has to examine
    // the names it reads from there as well.
    EXPECT_EQ(run(do_tester_sync, god, "-all"), ansi("Игрок с именем ../Bob не найден.\r\nГотово.\r\n"));
    EXPECT_EQ(read_file(tree_ / "test" / "Bob"), "kept\n");
    EXPECT_TRUE(entries(tree_ / "test" / "player").empty());
}

TEST_F(WizTesterTest, OnTheTestServer)
{
    // The list on the test server is made from the profiles on disk, so Ivan has to be saved
    // first.
    ASSERT_TRUE(save_character(w.ivan));
    // Only the flag changes. The working directory is still main/area, so "the current server"
    // means the main folders here.
    mud.test_server = true;
    EXPECT_EQ(run(do_tester_add, god, "Ivan"), ansi("Операции по добавлению тестеров необходимо производить на основном сервере.\r\n"));
    EXPECT_EQ(run(do_tester_list, god, ""), ansi("Профили игроков на текущем сервере:\r\n         Ivan \r\n"));
    // On the test server del removes the profile from the server's own folders, although Ivan was
    // never put on the tester list.
    EXPECT_EQ(run(do_tester_del, god, "Ivan"), ansi("Профиль персонажа удалён с сервера.\r\n"));
    EXPECT_FALSE(fs::exists(main_file("player", "Ivan")));
    EXPECT_EQ(run(do_tester_del, god, "Ivan"), ansi("Профиль тестера не обнаружен.\r\nПрофиль персонажа удалён с сервера.\r\n"));
}

TEST_F(WizTesterTest, ThePathsComeBackOnEveryExit)
{
    // Keeps the pointers themselves. EXPECT_EQ on char pointers compares addresses, so the very
    // same strings must come back, not just equal text.
    const char* before[] = {mud.path[PATH_PLAYER_DIR], mud.path[PATH_GODS_DIR], mud.path[PATH_RUSSIAN_DIR],
                            mud.path[PATH_ACCOUNT_DIR]};
    try {
        TestServerPaths paths;
        // From here the path table points at the test server's folders, relative to main/area; the
        // account folder is the one named ipsec.
        paths.engage();
        EXPECT_STREQ(mud.path[PATH_PLAYER_DIR], "../../test/player/");
        EXPECT_STREQ(mud.path[PATH_ACCOUNT_DIR], "../../test/ipsec/");
        // Leaves the scope without calling restore, so putting the paths back is up to the
        // object's destructor.
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    const char* after[] = {mud.path[PATH_PLAYER_DIR], mud.path[PATH_GODS_DIR], mud.path[PATH_RUSSIAN_DIR],
                           mud.path[PATH_ACCOUNT_DIR]};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    // Built with false, the object leaves the paths alone, and calling restore on it must change
    // nothing either.
    TestServerPaths off(false);
    EXPECT_EQ(mud.path[PATH_PLAYER_DIR], before[0]);
    off.restore();
    EXPECT_EQ(mud.path[PATH_PLAYER_DIR], before[0]);
}

} // namespace
