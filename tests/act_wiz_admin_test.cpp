// The immortals' administration of players: levels and trust, granted
// commands, passwords that never reach a log, players loaded from their
// files and released, rewards and fines, and the immortal's own cloaks,
// poof texts, prefix and visible list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "act_comm.h"
#include "act_obj.h"
#include "affects.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "interp.h"
#include "login.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "russian.h"
#include "save.h"
#include "util.h"
#include "std/scoped_value.h"

#include "support/files.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

using Handler = bool (*)(CHAR_DATA*, char*);

// Fixture in which each test gets a small world of its own, with Zeus as the immortal under test
// and Ivan and Maria as his targets. The constructor lays out the save folders and copies the
// account files aside. Tests then call handlers through run, or put a player on disk with to_disk
// when a command must work from files alone. The destructor undoes the changes to the disk and to
// mud_state, so no test sees another's players or accounts.
class WizAdminTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the world and its players exist here.
    // The ipsec folder must exist beforehand: the loop below creates the other folders but only
    // reads that one.
    WizAdminTest()
    {
        for (const char* dir : {"player", "gods", "russian", "log/player"})
            fs::create_directories(scratch_directory() / dir);
        // The account files are read whole before any command can rewrite them, because setpass
        // and to_disk save accounts into this same folder.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            accounts_.emplace_back(entry.path(), read_file(entry.path()));
        god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 110, w.square);
        // Trust is set apart from the level so that tests can lower one and keep the other, as the
        // refusal rows do with trust 105 at level 110.
        god->trust = 110;
        out.attach(god);
        out.attach(w.ivan);
        prepare(god, 5101);
        prepare(w.ivan, 5102);
        prepare(w.maria, 5103);
    }
    // The body runs before the members are destroyed, so the files go while the world and the
    // saving scope still exist.
    ~WizAdminTest() override
    {
        // mud_state is global and the logging tests switch bits in it, so the value from before
        // the test is put back.
        mud_state = saved_state_;
        for (const char* dir : {"player", "gods", "russian", "log"})
            fs::remove_all(scratch_directory() / dir);
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            fs::remove(entry.path());
        // The folder has just been emptied, so accounts the test created are gone; this brings
        // back those that were there before it, with their old text.
        for (const auto& [path, text] : accounts_)
            write_file(path, text);
    }

    // Alone in an account of his own name.
    void prepare(CHAR_DATA* ch, int id)
    {
        // Gives the player the race and the login account that saving, loading and setpass work
        // on. The account takes the character's own name, which is why tests look for files such
        // as ipsec/Ivan.ips. Each caller passes a different id.
        ch->race = w.human;
        LOGIN_DATA& a = ch->pcdata->login;
        a.name = ch->name;
        a.id = id;
        a.add_multi(ch);
    }
    // Saved with his account, then out of the game: only his files remain.
    void to_disk(CHAR_DATA* ch)
    {
        // The order matters: character and account are written while the player still exists, and
        // only then does raw_quit take him out. The asserts return from this helper alone, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE. After it, a test should go by the player's
        // name and not use the old pointer.
        ASSERT_TRUE(save_character(ch));
        ASSERT_TRUE(ch->pcdata->login.save());
        OutputMute mute;
        ASSERT_TRUE(raw_quit(ch, QUIT_SILENT | QUIT_SAVE));
    }
    // Calls the handler directly, past the interpreter, and returns only what ch himself was sent
    // during the call. Text for others stays captured until a test takes it, which is how Ivan's
    // view of a command is checked afterwards.
    std::string run(Handler handler, CHAR_DATA* ch, const std::string& argument)
    {
        // Drops whatever ch was sent earlier, so that the answer can be compared as a whole.
        out.take(ch);
        // Handlers take a writable char*, so they get a private copy and the caller's string
        // cannot change.
        std::string line = argument;
        handler(ch, line.data());
        return out.take(ch);
    }
    // A folder that does not exist counts as empty, so before and after lists can be compared
    // without creating it first.
    static std::vector<std::string> files_in(const fs::path& dir)
    {
        return fs::exists(dir) ? entries(dir) : std::vector<std::string>{};
    }
    // Tells whether a command that loaded a player from disk also released him. Entries no longer
    // valid are skipped, since a player may have left the game and still be on the list.
    static bool loaded_player_in_world(const char* name)
    {
        for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
            if (ch->valid && !text_differs(ch->name, name))
                return true;
        return false;
    }

    // Declared first so that it holds mud_state as it was before the world and the other members
    // were built.
    int64_t saved_state_ = mud_state;
    // Stands before the world so that it is built earlier and destroyed later than the players.
    SavingScope saving_{true};
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* god = nullptr;
    // Path and full text of each account file found before the test.
    std::vector<std::pair<fs::path, std::string>> accounts_;
};

// ---------------------------------------------------------------------------
// Levels and trust

TEST_F(WizAdminTest, AdvanceSetsLevelTrustAndSuperclassAndTakesOffWhatIsTooHigh)
{
    // Each row starts from level 60 with the superclass bit set and a level 40 torch in hand, and
    // lists what must be left after the advance.
    struct Case {
        const char* name;
        int level;
        bool keeps_superclass;
        int trust;
        bool torch_stays_on;
    };
    // The first two rows sit on both sides of the limit at 40. At 40 the bit stays and the level
    // 40 torch still fits; at 39 the bit is cleared and the torch comes off. The 105 row shows
    // trust following an immortal level, where the mortal rows leave it at 0.
    const Case cases[] = {
        {"to 40 keeps the superclass", 40, true, 0, true},
        {"to 39 loses it", 39, false, 0, false},
        {"to 105 is trusted", 105, true, 105, true},
    };
    for (const Case& c : cases) {
        // Level and superclass are set afresh on each pass, because the previous row has changed
        // them.
        w.ivan->level = 60;
        w.ivan->act |= ACT_NECROMANCER;
        OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
        ASSERT_NE(torch, nullptr) << c.name;
        equip_char(torch, WEAR_LIGHT);
        ASSERT_EQ(torch->wear_loc, WEAR_LIGHT) << c.name;
        torch->level = 40;
        const std::string said = run(do_advance, god, "Ivan " + std::to_string(c.level));
        // Searched for and not compared whole, since the immortal may read other lines as well,
        // for instance about the torch.
        EXPECT_NE(said.find("Изменяем уровень на " + std::to_string(c.level) + ".\r\n"), std::string::npos)
            << c.name << ": " << said;
        EXPECT_NE(out.take(w.ivan).find("Ты теперь " + std::to_string(c.level) + " уровень.\r\n"), std::string::npos)
            << c.name;
        EXPECT_EQ(w.ivan->level, c.level) << c.name;
        EXPECT_EQ(w.ivan->trust, c.trust) << c.name;
        EXPECT_EQ((w.ivan->act & ACT_NECROMANCER) != 0, c.keeps_superclass) << c.name;
        EXPECT_EQ(torch->wear_loc != WEAR_NONE, c.torch_stays_on) << c.name << ": " << said;
        // Nothing in the test saves Ivan, so this file comes from advance itself.
        EXPECT_TRUE(fs::exists(scratch_directory() / "player" / "Ivan")) << c.name;
        // Frees the light slot, or the next pass could not equip its own torch. In the 39 row the
        // torch is already off.
        torch->take_off(DROP_FORCED | DROP_SILENT);
    }
}

// The rows share one world and run in order. Each sets the trust Zeus acts with, which separates
// the two limits: 111 is outside the range for anyone, while 106 is a valid level that only a
// trust of 105 forbids.
TEST_F(WizAdminTest, AdvanceAndTrustRefusals)
{
    struct Case {
        const char* name;
        Handler handler;
        int trust;
        const char* argument;
        const char* answer;
    };
    // The row that gives Ivan a trust of 105 comes just before the one that resets it, so the
    // check for 0 after the loop proves the reset worked. The last row shows advself bounded by
    // trust 105 although Zeus is level 110.
    const Case cases[] = {
        {"advance without a level", do_advance, 110, "Ivan", "Синтаксис: advance <char> <level>.\r\n"},
        {"advance by a word", do_advance, 110, "Ivan ten", "Синтаксис: advance <char> <level>.\r\n"},
        {"advance to 0", do_advance, 110, "Ivan 0", "Уровень должен быть от 1 до 110.\r\n"},
        {"advance to 111", do_advance, 110, "Ivan 111", "Уровень должен быть от 1 до 110.\r\n"},
        {"advance above own trust", do_advance, 105, "Ivan 106", "Ограничено твоим trust уровнем.\r\n"},
        {"trust without a level", do_trust, 110, "Ivan", "Syntax: trust <char> <level>.\r\n"},
        {"trust negative", do_trust, 110, "Ivan -1", "Level must be 0 (reset) or 1 to 110.\r\n"},
        {"trust 111", do_trust, 110, "Ivan 111", "Level must be 0 (reset) or 1 to 110.\r\n"},
        {"trust above own", do_trust, 105, "Ivan 106", "Limited to your trust.\r\n"},
        {"trust to own", do_trust, 105, "Ivan 105", ""},
        {"trust reset", do_trust, 110, "Ivan 0", ""},
        {"advself by a word", do_advself, 110, "x", "Syntax: advself <level>.\r\n"},
        {"advself above trust", do_advself, 105, "106", "Level must be 1 to 105.\r\n"},
    };
    for (const Case& c : cases) {
        god->trust = c.trust;
        w.ivan->level = 10;
        EXPECT_EQ(run(c.handler, god, c.argument), c.answer) << c.name;
    }
    EXPECT_EQ(w.ivan->trust, 0);
    EXPECT_EQ(w.ivan->level, 10);
}

// An implementor by level alone who lowers himself keeps his powers.
TEST_F(WizAdminTest, AdvselfKeepsTheTrustOfTheOldLevel)
{
    // With trust 0 his powers rest on level 110 alone. Going down to 50 must store 110 as trust;
    // otherwise the later step up to 60 would be above anything he still held.
    god->trust = 0;
    god->level = 110;
    EXPECT_EQ(run(do_advself, god, "50"), "Ты опускаешь себя на 50 уровень!\r\n");
    EXPECT_EQ(god->level, 50);
    EXPECT_EQ(god->trust, 110);
    EXPECT_EQ(run(do_advself, god, "60"), "Ты поднимаешь себя на 60 уровень!\r\n");
    // The second change starts from level 50, and the stored 110 must not be replaced by that
    // lower level.
    EXPECT_EQ(god->trust, 110);
}

// ---------------------------------------------------------------------------
// Granted commands

TEST_F(WizAdminTest, GrantTogglesImmortalCommandsAndStopsAtAMortalOne)
{
    // The list column is what Ivan holds after the row, and the next row starts from it.
    struct Case {
        const char* argument;
        const char* answer;
        const char* list;
    };
    // Words are handled left to right and each known immortal command is toggled. An unknown word
    // is reported and passed over, so goto after xyzzy is still added. A mortal command or grant
    // itself ends the run: transfer after say is not added, and goto after grant is not toggled
    // off.
    const Case cases[] = {
        {"Ivan", "Персонаж Ivan может исполнять следующие команды: [none]\r\n", ""},
        {"Ivan goto", "Команда goto добавлена в список допустимых.\r\n", "goto"},
        {"Ivan goto say transfer",
         "Команда goto удалена из списка допустимых.\r\nsay: not an immortal command.\r\n", ""},
        {"Ivan xyzzy goto", "xyzzy: command not found.\r\nКоманда goto добавлена в список допустимых.\r\n",
         "goto"},
        {"Ivan grant goto", "This command can't be granted!\r\n", "goto"},
        {"Ivan", "Персонаж Ivan может исполнять следующие команды: [goto]\r\n", "goto"},
        {"Nobody goto", "Таких здесь нет.\r\n", "goto"},
    };
    for (const Case& c : cases) {
        const std::string said = run(do_grant, god, c.argument);
        if (std::string(c.argument).rfind("Nobody", 0) != 0) {
            EXPECT_EQ(said, c.answer) << c.argument;
        }
        // Checked on every row, including the one naming Nobody, where Ivan's list must stay as it
        // was.
        EXPECT_STREQ(w.ivan->pcdata->granted, c.list) << c.argument;
    }
}

TEST_F(WizAdminTest, AFullGrantListTakesNoMore)
{
    // At 4604 characters there is no room for goto. The refusal must leave the list at exactly
    // that length, neither cut nor partly extended.
    set_text(w.ivan->pcdata->granted, std::string(4604, 'x'));
    EXPECT_EQ(run(do_grant, god, "Ivan goto"), "Список переполнен.\r\n");
    EXPECT_EQ(strlen(w.ivan->pcdata->granted), 4604u);
}

// ---------------------------------------------------------------------------
// Passwords

TEST_F(WizAdminTest, SetpassStoresAHashAndTheEmptyPasswordLocksTheAccount)
{
    EXPECT_EQ(run(do_setpass, god, "Ivan newpass"), "Password for Ivan set.\r\n");
    // The target is told as well, in words that do not repeat the password.
    EXPECT_EQ(out.take(w.ivan), "Password set.\r\n");
    EXPECT_TRUE(w.ivan->pcdata->login.check_password("newpass"));
    // The password just checked must work, yet the stored text differs from it, and the line after
    // this looks for it in the account file too.
    EXPECT_STRNE(w.ivan->pcdata->login.password.c_str(), "newpass");
    EXPECT_EQ(read_file(scratch_directory() / "ipsec" / "Ivan.ips").find("newpass"), std::string::npos);

    EXPECT_EQ(run(do_setpass, god, "Ivan"), "Empty password for Ivan set.\r\n");
    EXPECT_EQ(out.take(w.ivan), "Empty password set.\r\n");
    // After setpass without a password the earlier one must stop working, and pressing Enter must
    // not get in either.
    for (const char* typed : {"", "newpass"})
        EXPECT_FALSE(w.ivan->pcdata->login.check_password(typed)) << '"' << typed << '"';
    // Reads the account back from disk into a fresh object, so the lock is shown to survive a save
    // and load and not only to hold in memory.
    LOGIN_DATA reread;
    ASSERT_TRUE(reread.load("Ivan", (scratch_directory() / "ipsec" / "Ivan.ips").c_str(), false));
    EXPECT_FALSE(reread.check_password(""));
}

TEST_F(WizAdminTest, SetpassRefusals)
{
    // Makes Ivan equal to Zeus, which is already enough for a refusal; the target's trust has to
    // be lower.
    w.ivan->trust = 110;
    struct Case {
        const char* name;
        const char* argument;
        const char* answer;
    };
    // The name check ignores case, as zEUS is refused for Zeus. That row also gets past the trust
    // check that stops Ivan, because the target is Zeus himself.
    const Case cases[] = {
        {"no name", "", "Формат: setpass <char> <newpass>\r\n"},
        {"an equal trust", "Ivan abc", "Хренушки.\r\n"},
        {"his own name", "Zeus zEUS", "Новый пароль неприемлем.\r\n"},
        {"nobody", "Nobody abc", "Такой персонаж не найден.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(do_setpass, god, c.argument), c.answer) << c.name;
    // He may change his own password despite the equal trust. Being both giver and target, he
    // reads both messages.
    EXPECT_EQ(run(do_setpass, god, "Zeus mine"), "Password for Zeus set.\r\nPassword set.\r\n");
}

// The command has to load Maria from her files, change the account, save it and let her go. The
// name is typed in lower case and still finds her, and the answer gives it as Maria.
TEST_F(WizAdminTest, SetpassOfAnAbsentPlayerSavesHisAccountAndReleasesHim)
{
    ASSERT_NO_FATAL_FAILURE(to_disk(w.maria));
    EXPECT_EQ(run(do_setpass, god, "maria fresh"), "Password for Maria set.\r\n");
    EXPECT_FALSE(loaded_player_in_world("Maria"));
    // Her character is gone by now, so the new password can only be checked through the account
    // file.
    LOGIN_DATA reread;
    ASSERT_TRUE(reread.load("Maria", (scratch_directory() / "ipsec" / "Maria.ips").c_str(), false));
    EXPECT_TRUE(reread.check_password("fresh"));
}

// The password typed after setpass is in no log, crash line, last-command
// file or player log, whatever logging is on.
TEST_F(WizAdminTest, ThePasswordReachesNoLog)
{
    // Both the global and the personal logging are switched on, so that the command line would be
    // written wherever logging can reach.
    mud_state |= MUD_LOG_ALL;
    god->act |= PLR_LOG;
    LogCapture log;
    // A running count kept outside the test, so the value before the command is needed for
    // comparison.
    const unsigned long secrets_before = secret_commands_seen;
    std::string line = "setpass Ivan s3cret!";
    // Goes through interpret and not the handler, because the whole typed line has to pass the
    // code that records commands.
    interpret(god, line.data(), false);
    // Shows that the command really ran; without this the searches below would also succeed if
    // nothing had happened.
    EXPECT_TRUE(w.ivan->pcdata->login.check_password("s3cret!"));
    EXPECT_EQ(log.text().find("s3cret!"), std::string::npos) << log.text();
    EXPECT_EQ(std::string(crash_command_line).find("s3cret!"), std::string::npos);
    EXPECT_EQ(read_file(fs::current_path() / "last_command").find("s3cret!"), std::string::npos);
    // Walks the whole log tree, so a player log is covered whatever its file is called.
    for (const auto& entry : fs::recursive_directory_iterator(scratch_directory() / "log"))
        if (entry.is_regular_file()) {
            EXPECT_EQ(read_file(entry.path()).find("s3cret!"), std::string::npos) << entry.path();
        }
    // What a report of the whole line uses instead of the line.
    EXPECT_EQ(secret_commands_seen, secrets_before + 1);
    // Only the command word is kept, without the target's name or the password.
    EXPECT_STREQ(last_secret_command_words, "setpass");
}

// ---------------------------------------------------------------------------
// Names that would become paths

TEST_F(WizAdminTest, ANameWithOtherCharactersTouchesNoFile)
{
    // Maria's files must exist before the lists are taken, so that the row with a path to her file
    // names something real.
    ASSERT_NO_FATAL_FAILURE(to_disk(w.maria));
    // A decoy one level above the player and ipsec folders, just where ../Bob would lead from
    // either of them.
    write_file(scratch_directory() / "Bob", "not a player file\n");
    const auto players_before = files_in(scratch_directory() / "player");
    const auto accounts_before = files_in(scratch_directory() / "ipsec");
    struct Case {
        Handler handler;
        const char* argument;
        const char* answer;
    };
    // Each command answers as if there were no such player. In the last row the path would reach
    // Maria's real file, so the refusal must come from the characters in the name and not from a
    // missing file.
    const Case cases[] = {
        {do_playerload, "../Bob", "Такое имя в базе игроков не найдено.\r\n"},
        {do_setpass, "../Bob s3cret", "Такой персонаж не найден.\r\n"},
        {do_prize, "../Bob gold 100", "Такой персонаж не найден.\r\n"},
        {do_playerload, "../player/Maria", "Такое имя в базе игроков не найдено.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.handler, god, c.argument), c.answer) << c.argument;
    EXPECT_EQ(files_in(scratch_directory() / "player"), players_before);
    EXPECT_EQ(files_in(scratch_directory() / "ipsec"), accounts_before);
    // The decoy is compared by content, because the folder lists above would not show it being
    // overwritten.
    EXPECT_EQ(read_file(scratch_directory() / "Bob"), "not a player file\n");
    EXPECT_FALSE(loaded_player_in_world("Maria"));
    // Lies directly in the scratch folder, outside the folders the destructor clears, so the test
    // removes it itself.
    fs::remove(scratch_directory() / "Bob");
}

// ---------------------------------------------------------------------------
// Loading and releasing players, cutting connections

TEST_F(WizAdminTest, PlayerloadAndPlayerquit)
{
    ASSERT_NO_FATAL_FAILURE(to_disk(w.maria));
    EXPECT_EQ(run(do_playerload, god, ""), "Load whom?\r\n");
    EXPECT_EQ(run(do_playerload, god, "ivan"), "Этот игрок уже здесь, используй goto.\r\n");
    EXPECT_EQ(run(do_playerload, god, "Nobody"), "Такое имя в базе игроков не найдено.\r\n");
    // playerquit works only on players brought in by playerload; Ivan was placed in the world
    // another way.
    EXPECT_EQ(run(do_playerquit, god, "Ivan"), "Был загружен обычным способом, используйте force quit.\r\n");

    EXPECT_EQ(run(do_playerload, god, "maria"), "Игрок загружен в комнату 3002.\r\n");
    ASSERT_TRUE(loaded_player_in_world("Maria"));
    // Trust is lowered after the load, to show that 102 is enough to release a loaded player.
    god->trust = 102;
    EXPECT_EQ(run(do_playerquit, god, "Maria"), "Ok.\r\n");
    EXPECT_FALSE(loaded_player_in_world("Maria"));
}

// Her trust is in her saved file, so the command can compare it only once she is loaded. A refusal
// at that point must also take her out of the world, or she would be left standing there.
TEST_F(WizAdminTest, PlayerloadOfAHigherTrustTakesHimOutAgain)
{
    // Set before to_disk so that it is written with her. An equal trust of 110 is enough to be
    // refused.
    w.maria->trust = 110;
    ASSERT_NO_FATAL_FAILURE(to_disk(w.maria));
    EXPECT_EQ(run(do_playerload, god, "Maria"), "Фигушки.\r\n");
    EXPECT_FALSE(loaded_player_in_world("Maria"));
    EXPECT_EQ(run(do_playerquit, god, "Ivan"), "Был загружен обычным способом, используйте force quit.\r\n");
    w.ivan->trust = 110;
    // Ivan is still not a loaded player, yet the answer has changed, so trust is compared before
    // the way he came in.
    EXPECT_EQ(run(do_playerquit, god, "Ivan"), "Хренушки.\r\n");
}

TEST_F(WizAdminTest, DisconnectByNumberAndByName)
{
    FakeSockets sockets;
    // Puts a character behind a fake connection by linking the two both ways by hand. The returned
    // dialogue must be kept by the caller, as it is what tells afterwards whether the connection
    // was closed.
    auto playing = [&sockets](CHAR_DATA* ch) {
        auto link = std::make_unique<LoginDialogue>(sockets);
        DESCRIPTOR_DATA* d = link->connection();
        d->character = ch;
        ch->desc = d;
        link->nanny()->retire();
        return link;
    };
    auto first = playing(w.maria);
    const int number = first->connection()->socket;
    EXPECT_EQ(run(do_disconnect, god, ""), "Disconnect whom?\r\n");
    // Only one connection has been made here, so a number 100 higher matches none.
    EXPECT_EQ(run(do_disconnect, god, std::to_string(number + 100)), "Descriptor not found!\r\n");
    EXPECT_EQ(run(do_disconnect, god, std::to_string(number)), "У Марии прервалось соединение с сервером.\r\nOk.\r\n");
    EXPECT_EQ(w.maria->desc, nullptr);
    EXPECT_TRUE(first->closed());
    // The first disconnect cleared her link but left her in the world, so the name is found and
    // only the descriptor is lacking. The test by name therefore needs a second connection.
    EXPECT_EQ(run(do_disconnect, god, "Maria"), "Мария doesn't have a descriptor.\r\n");
    auto second = playing(w.maria);
    EXPECT_EQ(run(do_disconnect, god, "Maria"), "У Марии прервалось соединение с сервером.\r\nOk.\r\n");
    EXPECT_EQ(w.maria->desc, nullptr);
    EXPECT_TRUE(second->closed());
}

// ---------------------------------------------------------------------------
// Logging and affects

TEST_F(WizAdminTest, LogAllAndLogAPlayer)
{
    // Each call flips the bit, so it must start cleared for the first call to answer on.
    mud_state &= ~MUD_LOG_ALL;
    const struct {
        const char* argument;
        // Both switches are used in pairs, on and then off, which is why both bits are expected to
        // be 0 after the loop.
        const char* answer;
    } steps[] = {
        {"", "Log whom?\r\n"},       {"all", "Log ALL on.\r\n"}, {"all", "Log ALL off.\r\n"},
        {"Ivan", "LOG set.\r\n"},    {"Ivan", "LOG removed.\r\n"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(run(do_log, god, step.argument), step.answer) << step.argument;
    EXPECT_EQ(mud_state & MUD_LOG_ALL, 0);
    EXPECT_EQ(w.ivan->act & PLR_LOG, 0);
}

// ---------------------------------------------------------------------------
// Rewards and fines

TEST_F(WizAdminTest, PrizeKindsAndRanges)
{
    // Known starting amounts; each row below builds on what the previous one left.
    w.ivan->gold = 1000;
    w.ivan->practice = 5;
    w.ivan->pcdata->quest_points = 10;
    struct Case {
        const char* argument;
        const char* answer; // what the immortal reads starts so
        // The three amounts Ivan must hold after the row.
        int gold;
        int practice;
        int quest_points;
    };
    // Gold goes 1000 + 100 = 1100, then 1100 - 200 = 900, and stays there through the refused
    // 50001 and 0. Practice goes 5 + 3 = 8, and questpoints 10 - 10 = 0 and back to 10. A minus
    // sign makes a fine, and the limit applies to the size of the amount, so -101 practices are
    // refused just as too large a prize would be. The gold and questpoints kinds each have a
    // second name.
    const Case cases[] = {
        {"Ivan gold 100", "Ты даёшь Ивану в награду", 1100, 5, 10},
        {"Ivan деньги -200", "Ты штрафуешь Ивана на", 900, 5, 10},
        {"Ivan gold 50001", "Игроку можно дать или забрать от 1 до 50000 золота.\r\n", 900, 5, 10},
        {"Ivan gold 0", "Игроку можно дать или забрать от 1 до 50000 золота.\r\n", 900, 5, 10},
        {"Ivan practice 3", "Ты даёшь Ивану в награду", 900, 8, 10},
        {"Ivan practice -101", "Игроку можно дать или забрать от 1 до 100 практик.\r\n", 900, 8, 10},
        {"Ivan questpoints -10", "Ты штрафуешь Ивана на", 900, 8, 0},
        {"Ivan qp 10", "Ты даёшь Ивану в награду", 900, 8, 10},
        {"Ivan plushka 4", "Игроку можно дать от 1 до 3 плюшек.\r\n", 900, 8, 10},
        {"Ivan plushka 0", "Игроку можно дать от 1 до 3 плюшек.\r\n", 900, 8, 10},
        {"Ivan silver 10", "", 900, 8, 10},
        {"Ivan gold", "", 900, 8, 10},
    };
    for (const Case& c : cases) {
        const std::string said = run(do_prize, god, c.argument);
        EXPECT_EQ(said.rfind(c.answer, 0), 0u) << c.argument << ": " << said;
        EXPECT_EQ(w.ivan->gold, c.gold) << c.argument;
        EXPECT_EQ(w.ivan->practice, c.practice) << c.argument;
        // All three amounts are compared on each row, so a prize that lands in the wrong one shows
        // up too.
        EXPECT_EQ(w.ivan->pcdata->quest_points, c.quest_points) << c.argument;
    }
}

TEST_F(WizAdminTest, APrizeForAnAbsentPlayerIsSavedAndHeIsReleased)
{
    // Saved with 10 gold, so the 110 read back at the end is 10 + 100 and proves that the command
    // started from her file and wrote the sum back.
    w.maria->gold = 10;
    ASSERT_NO_FATAL_FAILURE(to_disk(w.maria));
    const std::string said = run(do_prize, god, "Maria gold 100");
    EXPECT_NE(said.find("в награду"), std::string::npos) << said;
    EXPECT_FALSE(loaded_player_in_world("Maria"));
    // A separate load from disk, since the command has already released its own copy of her.
    LoadedPlayer again;
    again.load("Maria");
    CHAR_DATA* maria = again.get(nullptr);
    ASSERT_NE(maria, nullptr);
    EXPECT_EQ(maria->gold, 110);
}

// ---------------------------------------------------------------------------
// The immortal's own settings

TEST_F(WizAdminTest, InvisAndIncognitoLevels)
{
    // Clears what Ivan was sent earlier, so the text taken after the loop belongs to these rows
    // only.
    out.take(w.ivan);
    struct Case {
        Handler handler;
        const char* argument;
        const char* answer;
        // Both levels are listed after each row, because the two cloaks are independent:
        // invisibility stays at 105 while incognito goes to 102 and back to 0.
        int invis;
        int incog;
    };
    // Without an argument the command toggles between 0 and 102. A number must lie from 2 to his
    // level of 110, so 1 and 111 are refused and change nothing, and a word gets the same answer.
    const Case cases[] = {
        {do_invis, "", "Ты медленно таешь в воздухе.\r\n", 102, 0},
        {do_invis, "", "Ты плавно появляешься из воздуха.\r\n", 0, 0},
        {do_invis, "1", "Invis level must be between 2 and your level.\r\n", 0, 0},
        {do_invis, "111", "Invis level must be between 2 and your level.\r\n", 0, 0},
        {do_invis, "105", "Ты медленно таешь в воздухе.\r\n", 105, 0},
        {do_incognito, "", "You cloak your presence.\r\n", 105, 102},
        {do_incognito, "", "You are no longer cloaked.\r\n", 105, 0},
        {do_incognito, "x", "Incog level must be between 2 and your level.\r\n", 105, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.handler, god, c.argument), c.answer) << c.argument;
        EXPECT_EQ(god->pcdata->invis_level, c.invis) << c.answer;
        EXPECT_EQ(god->pcdata->incog_level, c.incog) << c.answer;
    }
    // Ivan saw him fade the first time and never after: he was invisible.
    const std::string seen = out.take(w.ivan);
    EXPECT_NE(seen.find("медленно тает в воздухе."), std::string::npos) << seen;
    EXPECT_NE(seen.find("плавно появляется из воздуха."), std::string::npos) << seen;
}

TEST_F(WizAdminTest, PoofTextsPrefixAndVisibleList)
{
    struct Case {
        Handler handler;
        const char* argument;
        const char* answer;
    };
    // The rows depend on their order. A poof text must hold the name in its exact case, so zeus is
    // refused where Zeus is taken. The visible list ignores case on removal, refuses a name it
    // already has, and takes Russian as well as English subcommands. Maria is still on it when
    // Ivan is removed twice, so clean has something to empty.
    const Case cases[] = {
        {do_poofin, "appears", "You must include your name.\r\n"},
        {do_poofin, "Zeus appears", "Your poofin is now Zeus appears\r\n"},
        {do_poofin, "", "Your poofin is Zeus appears\r\n"},
        {do_poofout, "zeus leaves", "You must include your name.\r\n"},
        {do_poofout, "Zeus leaves", "Your poofout is now Zeus leaves\r\n"},
        {do_prefix, "", "You have no prefix to clear.\r\n"},
        {do_prefix, "say", "Prefix set to say.\r\n"},
        {do_prefix, "tell ivan", "Prefix changed to tell ivan.\r\n"},
        {do_prefix, "", "Prefix removed.\r\n"},
        {do_vislist, "", "Твой Visible List пустой.\r\n"},
        {do_vislist, "add Ivan", "Игрок Ivan добавлен в Visible List.\r\n"},
        {do_vislist, "добавить Ivan", "Он уже есть в твоём visiblelist!\r\n"},
        {do_vislist, "add Maria", "Игрок Maria добавлен в Visible List.\r\n"},
        {do_vislist, "show", "Твой Visible List: Ivan Maria\r\n"},
        {do_vislist, "remove ivan", "Игрок Ivan удалён из твоего Visible List.\r\n"},
        {do_vislist, "remove Ivan", "Ivan отсутствует в твоём Visible List!\r\n"},
        {do_vislist, "clean", "Visible List теперь пустой.\r\n"},
        {do_vislist, "показать", "Твой Visible List пустой.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.handler, god, c.argument), c.answer) << c.argument;
    // The refused texts must have left no trace: each field holds the one accepted line.
    EXPECT_STREQ(god->pcdata->bamfin, "Zeus appears");
    EXPECT_STREQ(god->pcdata->bamfout, "Zeus leaves");
    EXPECT_STREQ(god->prefix, "");
}

} // namespace
