#include "interp.h"

#include "command_table.h"
#include "comm.h"
#include "fight.h"
#include "mem.h"
#include "mudstate.h"
#include "paths.h"
#include "service_standins.h"
#include "skills.h"
#include "tables.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Every handler of the table, main rows and sub-rows, replaced by a recorder
// that remembers which row ran, for whom and with what argument.

struct Call {
    std::string command; // "kill", or "game statistics" for a sub-row
    CHAR_DATA* ch;
    std::string argument;
};

std::vector<Call> calls;
std::vector<std::pair<COMMAND_DATA*, std::string>> recorded_rows;
bool recorder_answer = false; // what the recorders ask for (logging)

template <size_t N>
bool recording_fun(CHAR_DATA* ch, char* argument)
{
    calls.push_back({recorded_rows[N].second, ch, argument});
    return recorder_answer;
}

template <size_t... I>
constexpr std::array<DO_FUN, sizeof...(I)> make_recorders(std::index_sequence<I...>)
{
    return {&recording_fun<I>...};
}

constexpr auto recorders = make_recorders(std::make_index_sequence<400>());

class RecordingTable {
public:
    RecordingTable() { replace(cmd_table, ""); }
    ~RecordingTable()
    {
        for (auto& [row, handler] : saved_)
            row->do_fun = handler;
        recorded_rows.clear();
        calls.clear();
        recorder_answer = false;
    }

private:
    void replace(COMMAND_DATA* table, const std::string& parent)
    {
        for (COMMAND_DATA* row = table; row->name[0]; ++row) {
            const std::string name = parent.empty() ? row->name[0] : parent + " " + row->name[0];
            if (row->do_fun) {
                saved_.emplace_back(row, row->do_fun);
                row->do_fun = recorders.at(recorded_rows.size());
                recorded_rows.emplace_back(row, name);
            }
            if (row->subcommands)
                replace(row->subcommands, name);
        }
    }

    std::vector<std::pair<COMMAND_DATA*, DO_FUN>> saved_;
};

COMMAND_DATA* row_named(const char* english)
{
    for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
        if (strcmp(row->name[0], english) == 0)
            return row;
    return nullptr;
}

// Ivan (level 10) and an immortal in the square, both with connections; the
// responsible character and penalties are reset afterwards.
class InterpTest : public ::testing::Test {
public:
    InterpTest() : saved_state_(mud_state)
    {
        mud_state &= ~(MUD_OUTPUTLOCK | MUD_LOG_ALL);
        ivan = w.ivan;
        ivan->pcdata->config |= CONFIG_SHORTCUT; // "'" and "," stand for say and emote
        immortal = w.add_player("Odin", "Один||а|у|а|ом|е", SEX_MALE, 103, w.square);
        cap.attach(ivan);
        cap.attach(immortal);
    }
    ~InterpTest() override
    {
        mud_state = saved_state_;
        ordering_master = nullptr;
    }

    bool run(CHAR_DATA* ch, const char* text)
    {
        char line[4608];
        snprintf(line, sizeof line, "%s", text);
        return interpret(ch, line, false);
    }

    // The command that ran last, or "" when none did.
    static std::string ran()
    {
        return calls.empty() ? "" : calls.back().command;
    }

    TinyWorld w;
    RecordingTable table;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* immortal = nullptr;

private:
    int64_t saved_state_;
};

TEST_F(InterpTest, TypedWordsFindTheirRows)
{
    struct Case {
        const char* line;
        bool immortal;
        const char* command; // "" when no command runs
        const char* argument;
    };
    const Case cases[] = {
        {"k orc", false, "kill", "orc"},
        {"ki orc", false, "kill", "orc"},
        {"kic orc", false, "kick", "orc"},
        {"у орка", false, "kill", "орка"},
        {"ср орка", false, "consider", "орка"},
        {"с", false, "north", ""},
        {"в", false, "east", ""},
        {"х", false, "up", ""},
        {"n", false, "north", ""},
        {"смо", false, "look", ""},
        // "бежать" names run before flee; a fighter flees with the others.
        {"бежать", false, "run", ""},
        {"сбежать", false, "flee", ""},
        {"убеж", false, "flee", ""},
        {"LOOK Sword", false, "look", "Sword"},
        {"'hello there", false, "say", "hello there"},
        {"  ,улыбается", false, "emote", "улыбается"},
        {"advance ivan 20", false, "", ""},
        {"advance ivan 20", true, "", ""}, // level 110 even for a level-103 immortal
        {"game st", false, "game statistics", ""},
        {"game st", true, "game stop", ""},
        {"game xyz", false, "game", "xyz"},
        {"tester list", true, "tester list", ""},
        {"ё", false, "", ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        run(c.immortal ? immortal : ivan, c.line);
        EXPECT_EQ(ran(), c.command) << c.line;
        if (!calls.empty()) {
            EXPECT_EQ(calls.back().argument, c.argument) << c.line;
        }
    }
}

TEST_F(InterpTest, UnknownWordsAnswerWhat)
{
    EXPECT_FALSE(run(ivan, "advance ivan 20"));
    EXPECT_EQ(cap.take(ivan), "Чего?\r\n");

    // Without the shortcut option an apostrophe is looked for among the
    // Russian names, finds nothing and is no command.
    ivan->pcdata->config &= ~CONFIG_SHORTCUT;
    EXPECT_FALSE(run(ivan, "'hello"));
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(cap.take(ivan), "Чего?\r\n");
}

TEST_F(InterpTest, LookupWithoutCharacterRefusesNothing)
{
    char text[] = "advance ivan 20";
    char typed[COMMAND_WORDS_SIZE];
    CommandLookup lookup(text, nullptr, false, typed);
    ASSERT_NE(lookup.found, nullptr);
    EXPECT_STREQ(lookup.found->name[0], "advance");
    EXPECT_STREQ(lookup.rest, "ivan 20");

    char russian[] = "игра стат";
    CommandLookup sub(russian, nullptr, false, typed);
    ASSERT_NE(sub.found, nullptr);
    EXPECT_STREQ(sub.english_words, "game statistics");
}

TEST_F(InterpTest, GrantedCommandsOpenImmortalRows)
{
    EXPECT_FALSE(command_allowed(ivan, row_named("wizhelp"), "wizhelp"));
    ivan->pcdata->granted = dup_string("wizhelp stat");
    EXPECT_TRUE(command_allowed(ivan, row_named("wizhelp"), "wizhelp"));
    EXPECT_FALSE(command_allowed(ivan, row_named("sstat"), "sstat"));
    // Granted names must be typed in full in the list.
    EXPECT_FALSE(command_allowed(ivan, row_named("owhere"), "owhere"));

    run(ivan, "wizhelp");
    EXPECT_EQ(ran(), "wizhelp");
}

TEST_F(InterpTest, MobilesUseMobileRowsBelowHeroLevel)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_TRUE(command_allowed(wolf, row_named("north"), "north"));
    EXPECT_FALSE(command_allowed(wolf, row_named("practice"), "practice")); // players only
    EXPECT_FALSE(command_allowed(wolf, row_named("goto"), "goto"));         // level 102
    wolf->trust = 102;
    EXPECT_TRUE(command_allowed(wolf, row_named("goto"), "goto"));
}

TEST_F(InterpTest, FrozenPlayersMayOnlyScoreAndQuit)
{
    impose_penalty(w.maria, PENALTY_FREEZE);
    impose_penalty(ivan, PENALTY_FREEZE);
    w.maria->desc = nullptr;
    cap.attach(w.maria);
    EXPECT_FALSE(run(w.maria, "look"));
    EXPECT_EQ(cap.take(w.maria), "Ты полностью заморожена!\r\n");
    EXPECT_FALSE(run(ivan, "north"));
    EXPECT_EQ(cap.take(ivan), "Ты полностью заморожен!\r\n");
    EXPECT_EQ(ran(), "");

    EXPECT_TRUE(run(ivan, "score"));
    EXPECT_EQ(ran(), "score");
    EXPECT_TRUE(run(ivan, "quit"));
    EXPECT_EQ(ran(), "quit");
}

TEST_F(InterpTest, PositionsRefuseWithTheirReasons)
{
    struct Case {
        int position;
        int sex;
        const char* message;
    };
    const Case cases[] = {
        {POS_DEAD, SEX_MALE, "Расслабься - ты МЁРТВ.\r\n"},
        {POS_DEAD, SEX_FEMALE, "Расслабься - ты МЁРТВА.\r\n"},
        {POS_DEAD, SEX_NEUTRAL, "Расслабься - ты МЁРТВО.\r\n"},
        {POS_MORTAL, SEX_MALE, "Ты чувствуешь себя слишком плохо для этого.\r\n"},
        {POS_INCAP, SEX_MALE, "Ты чувствуешь себя слишком плохо для этого.\r\n"},
        {POS_STUNNED, SEX_FEMALE, "Ты оглушёна. Так что лежи спокойно.\r\n"},
        {POS_SLEEPING, SEX_MALE, "Ты собираешься сделать это во сне?\r\n"},
        {POS_RESTING, SEX_MALE, "Для этого тебе придётся встать.\r\n"},
        {POS_SITTING, SEX_MALE, "Может лучше сначала встать?\r\n"},
        {POS_FIGHTING, SEX_MALE, "Hельзя! Ты всё ещё сражаешься!\r\n"},
    };
    for (const Case& c : cases) {
        ivan->position = c.position;
        ivan->sex = c.sex;
        EXPECT_FALSE(run(ivan, "run n")) << c.message; // needs standing
        EXPECT_EQ(cap.take(ivan), c.message);
    }
    EXPECT_EQ(ran(), "");
    ivan->position = POS_STANDING;
    ivan->sex = SEX_MALE;

    ivan->position = POS_FIGHTING;
    explain_position_concentrate(ivan);
    EXPECT_EQ(cap.take(ivan), "Ты не можешь расслабиться и сосредоточиться.\r\n");
    ivan->position = POS_STANDING;
}

TEST_F(InterpTest, StateChecksRefuseInOrder)
{
    struct Case {
        const char* line;
        void (*set)(CHAR_DATA*);
        const char* message;
    };
    const Case cases[] = {
        {"drop sword", [](CHAR_DATA* ch) { ch->affected_by |= AFF_MASQUERADE; },
         "Для этого тебе придётся покинуть укрытие.\r\n"},
        {"north", [](CHAR_DATA* ch) { ch->comm |= COMM_SHELL; }, "Невозможно: ты прячешься под панцирем!\r\n"},
        {"get sword", [](CHAR_DATA* ch) { ch->comm |= COMM_CRUSHVICT; }, "Не выйдет - тебя душат!!!\r\n"},
        {"inventory all", [](CHAR_DATA*) { row_named("inventory")->flags |= CMD_NO_ARGUMENT; },
         "Эта команда не может иметь аргументов.\r\n"},
        {"say {Pпривет", [](CHAR_DATA*) {}, "Обнаружена недопустимая комбинация с фигурной скобкой.\r\n"},
        {"say {Ehello", [](CHAR_DATA*) {}, "Обнаружена недопустимая комбинация с фигурной скобкой.\r\n"},
        {"say hello {", [](CHAR_DATA*) {}, "Обнаружена недопустимая комбинация с фигурной скобкой.\r\n"},
    };
    for (const Case& c : cases) {
        CHAR_DATA* ch = w.add_player("Tester", "Тестер||а|у|а|ом|е", SEX_MALE, 10, w.square);
        cap.attach(ch);
        c.set(ch);
        calls.clear();
        EXPECT_FALSE(run(ch, c.line)) << c.line;
        EXPECT_EQ(cap.take(ch), c.message) << c.line;
        EXPECT_EQ(ran(), "") << c.line;
    }
    row_named("inventory")->flags &= ~CMD_NO_ARGUMENT;
    EXPECT_TRUE(run(ivan, "inventory"));

    // Markup a mortal may use, and the language markers for immortals.
    EXPECT_TRUE(run(ivan, "say {Rкрасный{x и {{скобка"));
    EXPECT_EQ(calls.back().argument, "{Rкрасный{x и {{скобка");
    EXPECT_TRUE(run(immortal, "say {Phello{P"));
    EXPECT_EQ(ran(), "say");
}

TEST_F(InterpTest, OutsideRealityAndDisabledRows)
{
    ROOM_INDEX_DATA* room = ivan->in_room;
    ivan->remove_from_room(false);
    EXPECT_FALSE(run(ivan, "get sword"));
    EXPECT_EQ(cap.take(ivan), "Ты не можешь этого сделать вне реальности.\r\n");
    EXPECT_TRUE(run(ivan, "look")); // looking is allowed outside reality
    EXPECT_TRUE(run(immortal, "get sword"));
    EXPECT_TRUE(run(ivan, "north")); // movement is allowed outside reality
    EXPECT_EQ(ran(), "north");
    ivan->put_in_room(room, false);

    COMMAND_DATA* game = row_named("game");
    game->flags |= CMD_DISABLED;
    EXPECT_FALSE(run(ivan, "game list"));
    game->flags &= ~CMD_DISABLED;
    EXPECT_EQ(cap.take(ivan), "Эта команда в данный момент запрещена.\r\n");
    EXPECT_TRUE(run(ivan, "game list"));
    EXPECT_EQ(ran(), "game list");
}

TEST_F(InterpTest, FullNameRowsMustBeTypedInFull)
{
    EXPECT_FALSE(run(ivan, "delet"));
    EXPECT_EQ(ran(), "");
    const std::string said = cap.take(ivan);
    EXPECT_NE(said.find("Если ты имел в виду команду 'delete', напиши её полностью."), std::string::npos) << said;

    w.maria->desc = nullptr;
    cap.attach(w.maria);
    EXPECT_FALSE(run(w.maria, "стерет"));
    EXPECT_NE(cap.take(w.maria).find("Если ты имела в виду команду 'стереться'"), std::string::npos);

    EXPECT_TRUE(run(ivan, "quit"));
    EXPECT_EQ(ran(), "quit");
    EXPECT_TRUE(run(ivan, "конец"));
    EXPECT_EQ(ran(), "quit");
}

TEST_F(InterpTest, SubcommandsMissingListTheAllowedOnes)
{
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    immortal->pcdata->config &= ~CONFIG_RUSCMD;
    EXPECT_TRUE(run(immortal, "tester"));
    EXPECT_EQ(cap.take(immortal), "Неправильный аргумент.\r\nДопустимые аргументы: list, add, del, sync.\r\n");
    immortal->level = 102; // below the tester rows
    EXPECT_FALSE(run(immortal, "tester"));
    EXPECT_EQ(cap.take(immortal), "Чего?\r\n");
    immortal->level = 103;

    immortal->pcdata->config |= CONFIG_RUSCMD;
    EXPECT_TRUE(run(immortal, "tester bogus"));
    EXPECT_EQ(cap.take(immortal),
              "Неправильный аргумент.\r\nДопустимые аргументы: список, добавить, удалить, синхронизировать.\r\n");
}

TEST_F(InterpTest, ConfirmationsLastUntilTheNextCommand)
{
    ivan->pcdata->confirm = CONFIRM_DELETE;
    EXPECT_TRUE(run(ivan, "   "));
    EXPECT_EQ(ivan->pcdata->confirm, 0u);
    EXPECT_EQ(cap.take(ivan), "");

    // A command that asks for confirmation keeps its bit for the next line;
    // any command after that drops it.
    COMMAND_DATA* del = row_named("delete");
    DO_FUN saved = del->do_fun;
    del->do_fun = [](CHAR_DATA* ch, char*) {
        ch->pcdata->confirm |= CONFIRM_DELETE;
        return false;
    };
    EXPECT_TRUE(run(ivan, "delete"));
    EXPECT_EQ(ivan->pcdata->confirm, CONFIRM_DELETE);
    EXPECT_TRUE(run(ivan, "look"));
    EXPECT_EQ(ivan->pcdata->confirm, 0u);
    del->do_fun = saved;
}

TEST_F(InterpTest, HidingEndsUnlessTheRowKeepsCover)
{
    AFFECT hide{};
    hide.type = gsn_hide;
    ivan->affected.push_back(hide);
    ivan->affected_by |= AFF_HIDE;
    EXPECT_TRUE(run(ivan, "look")); // keeps cover
    EXPECT_TRUE(ivan->is_affected(gsn_hide));
    EXPECT_TRUE(run(ivan, "north"));
    EXPECT_FALSE(ivan->is_affected(gsn_hide));
}

TEST_F(InterpTest, OrdersReachOnlyRowsForServants)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->master = ivan;
    wolf->act |= ACT_PET;
    ordering_master = ivan;

    EXPECT_FALSE(run(wolf, "score")); // no pet_order
    EXPECT_EQ(ran(), "");
    EXPECT_FALSE(run(wolf, "north")); // pets follow rather than walk on order
    EXPECT_TRUE(run(wolf, "kill orc"));
    EXPECT_EQ(ran(), "kill");

    // An order it does not understand: the sentient servant answers its
    // master, a sleeping one says nothing.
    cap.take(ivan);
    EXPECT_TRUE(run(wolf, "dance"));
    EXPECT_EQ(cap.take(ivan), "Волчица, похоже, не понимает, как выполнить твой приказ.\r\n");
    wolf->form_flags |= FORM_SENTIENT;
    EXPECT_TRUE(run(wolf, "dance"));
    EXPECT_NE(cap.take(ivan).find("говорит тебе 'Хозяин, я не понимаю, чего ты хочешь.'"), std::string::npos);
    wolf->position = POS_SLEEPING;
    EXPECT_TRUE(run(wolf, "dance"));
    EXPECT_EQ(cap.take(ivan), "");
}

// ---------------------------------------------------------------------------
// Logging

class InterpLogTest : public InterpTest {
public:
    InterpLogTest()
    {
        directory_ = scratch_directory() / "interp-player-log";
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        saved_path_ = mud.path[PATH_PLAYER_LOG_DIR];
        path_ = directory_.string() + "/";
        mud.path[PATH_PLAYER_LOG_DIR] = path_.c_str();
    }
    ~InterpLogTest() override
    {
        mud.path[PATH_PLAYER_LOG_DIR] = saved_path_;
        std::filesystem::remove_all(directory_);
    }

    std::string player_log(const char* name) const
    {
        const auto file = directory_ / name;
        return std::filesystem::exists(file) ? read_file(file) : "";
    }

private:
    std::filesystem::path directory_;
    std::string path_;
    const char* saved_path_ = nullptr;
};

TEST_F(InterpLogTest, LogAllWritesOneLinePerCommand)
{
    run(ivan, "look sword");
    EXPECT_EQ(player_log("Ivan"), "");

    mud_state |= MUD_LOG_ALL;
    run(ivan, "look sword");
    const std::string logged = player_log("Ivan");
    EXPECT_NE(logged.find(" (3002) look sword\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.size(), strlen("2026/12/14 17:00:00 (3002) look sword\n"));

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    run(wolf, "north");
    EXPECT_EQ(player_log("NPC"), ""); // movement is never logged before it runs
    recorder_answer = true;
    run(wolf, "north");
    EXPECT_NE(player_log("NPC").find(" (3002) north <ARG hide>\n"), std::string::npos);
}

TEST_F(InterpLogTest, WhoIsLogged)
{
    run(ivan, "look");
    run(immortal, "wizhelp"); // above hero level
    ivan->act |= PLR_LOG;
    run(ivan, "score");
    EXPECT_NE(player_log("Odin").find(" wizhelp \n"), std::string::npos);
    const std::string ivan_log = player_log("Ivan");
    EXPECT_EQ(ivan_log.find("look"), std::string::npos);
    EXPECT_NE(ivan_log.find(" score \n"), std::string::npos);
}

TEST_F(InterpLogTest, SecretArgumentsNeverReachLogsOrFiles)
{
    mud_state |= MUD_LOG_ALL;
    recorder_answer = true; // every handler asks to be logged afterwards
    struct Case {
        CHAR_DATA* InterpTest::*who;
        const char* line;
        const char* words;
    };
    const Case cases[] = {
        {&InterpTest::ivan, "password oldpw newpw", "password"},
        {&InterpTest::ivan, "setemail oldpw me@example.org", "setemail"},
        {&InterpTest::ivan, "multis add Other secretpw", "multis"},
        {&InterpTest::ivan, "alt add Other secretpw", "alt"},
        {&InterpTest::ivan, "'secretpw", "say"},
        {&InterpTest::immortal, "setpass Ivan secretpw", "setpass"},
    };
    immortal->level = 110;
    for (const Case& c : cases) {
        CHAR_DATA* ch = this->*c.who;
        LogCapture log;
        std::string crash_line_seen;
        run(ch, c.line);
        ASSERT_EQ(ran(), c.words) << c.line;
        const std::string last_command = read_file(std::filesystem::current_path() / "last_command");
        const std::string player = player_log(ch->name);
        for (const std::string& text : {last_command, player, log.text()})
            EXPECT_EQ(text.find("secretpw"), std::string::npos) << c.line << ": " << text;
        EXPECT_EQ(last_command.find("oldpw"), std::string::npos);
        EXPECT_NE(last_command.find("argument: <ARG hide>"), std::string::npos) << last_command;
        EXPECT_NE(player.find(std::string(c.words) + " <ARG hide>\n"), std::string::npos) << player;
    }

    // The crash line while the handler runs.
    static std::string seen;
    COMMAND_DATA* setpass = row_named("setpass");
    DO_FUN saved = setpass->do_fun;
    setpass->do_fun = [](CHAR_DATA*, char*) {
        seen = crash_command_line;
        log_bug("inside setpass");
        return false;
    };
    LogCapture log;
    run(immortal, "setpass Ivan secretpw");
    setpass->do_fun = saved;
    EXPECT_EQ(seen, "LastCommand: Odin -> setpass <ARG hide>");
    EXPECT_EQ(log.text().find("secretpw"), std::string::npos) << log.text();
    EXPECT_EQ(crash_command_line[0], '\0');
}

TEST_F(InterpLogTest, LastCommandFileNamesTheCommand)
{
    run(ivan, "look sword");
    EXPECT_EQ(read_file(std::filesystem::current_path() / "last_command"),
              "Command: look, argument: sword, Executer: Ivan (in 3002)\n");
    // A shorter line leaves nothing of the longer one behind it.
    run(ivan, "look");
    EXPECT_EQ(read_file(std::filesystem::current_path() / "last_command"),
              "Command: look, argument: , Executer: Ivan (in 3002)\n");
    run(ivan, "look sword");
    // Orders leave it alone.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->act |= ACT_PET;
    wolf->master = ivan;
    ordering_master = ivan;
    run(wolf, "kill orc");
    ASSERT_EQ(ran(), "kill");
    EXPECT_EQ(read_file(std::filesystem::current_path() / "last_command"),
              "Command: look, argument: sword, Executer: Ivan (in 3002)\n");
}

} // namespace
