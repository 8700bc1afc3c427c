/*
 * Drives the repeat, chase, commands and ? handlers as one player in a tiny world, checking the
 * text he gets and the state left behind. That state is mainly keep_line, which tells whether the
 * typed line stays to run again, the line itself in command, and the player's wait in pulses.
 * Commands nested in one another go through interpret; the other tests mostly call a handler
 * directly with a writable copy of the argument. Taking the captured output empties it, so each
 * check sees the text since the last one.
 */
#include "act_move.h"
#include "command_table.h"
#include "comm.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "mudstate.h"
#include "strutil.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ivan (level 10, reads Russian) in the square with a connection.
class InterpCommandsTest : public testing::Test {
public:
    InterpCommandsTest() : saved_state_(mud_state)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        ivan = w.ivan;
        d = cap.attach(ivan);
    }
    // mud_state and cmd_table are global and outlive the fixture. Rows are restored in the order
    // they were saved, so list_only may run once per test: a second run would save flags that the
    // first had already changed.
    ~InterpCommandsTest() override
    {
        for (auto& [row, flags] : saved_flags_)
            row->flags = flags;
        mud_state = saved_state_;
    }

    bool run(const char* text)
    {
        char line[1024];
        snprintf(line, sizeof line, "%s", text);
        return interpret(ivan, line, false);
    }

    // Only the named main rows stay listed; the rest are marked unlisted
    // for the test.
    void list_only(const std::vector<std::string>& names)
    {
        // The table ends at a row whose first name is null. Each row's flags are saved before the
        // mark is added, so a test may change more flags afterwards and still have them restored.
        for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row) {
            saved_flags_.emplace_back(row, row->flags);
            bool keep = false;
            for (const std::string& name : names)
                keep = keep || name == row->name[0];
            if (!keep)
                row->flags |= CMD_UNLISTED;
        }
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    DESCRIPTOR_DATA* d = nullptr;

private:
    int64_t saved_state_;
    std::vector<std::pair<COMMAND_DATA*, uint32_t>> saved_flags_;
};

// ---------------------------------------------------------------------------
// repeat

TEST_F(InterpCommandsTest, RepeatInsideRepeatEndsBoth)
{
    EXPECT_TRUE(run("repeat repeat socials"));
    EXPECT_EQ(cap.take(ivan), "repeat внутри repeat.\r\n");
    EXPECT_FALSE(d->keep_line);
    EXPECT_EQ(ivan->wait, 0);

    // The mark went with the nested repeat: the next repeat runs.
    EXPECT_TRUE(run("repeat socials zzz"));
    EXPECT_EQ(cap.take(ivan), "Поиск социальных команд, содержащих заданную строку:\r\n"
                              "Ни одной команды не найдено.\r\n");
    EXPECT_TRUE(d->keep_line);
}

TEST_F(InterpCommandsTest, RepeatKeepsTheLineWhileThePlayerIsThere)
{
    struct Case {
        const char* name;
        std::function<void(InterpCommandsTest&)> setup;
        const char* argument;
        std::string output;
        bool keep_line;
        int wait;
    };
    const std::string ran = "Поиск социальных команд, содержащих заданную строку:\r\n"
                            "Ни одной команды не найдено.\r\n";
    // A repeat that goes on leaves a wait of at least 2: from 0 it becomes 2, while 7 stays 7 and
    // does not grow to 9. The idle limit lies between 240, which goes on, and 241, which runs the
    // command this time but then ends the repeat.
    const Case cases[] = {
        {"runs again", [](InterpCommandsTest&) {}, "socials zzz", ran, true, 2},
        {"a longer wait stays", [](InterpCommandsTest& t) { t.ivan->wait = 7; }, "socials zzz", ran, true, 7},
        {"nothing to repeat", [](InterpCommandsTest&) {}, "  ", "Что повторять?\r\n", false, 0},
        {"input waiting", [](InterpCommandsTest& t) { strcpy(t.d->input, "look\n"); }, "socials zzz", "", false,
         0},
        {"idle too long", [](InterpCommandsTest& t) { t.ivan->timer = 241; }, "socials zzz", ran, false, 0},
        {"idle just long enough", [](InterpCommandsTest& t) { t.ivan->timer = 240; }, "socials zzz", ran, true, 2},
        // A row that keeps AFK mode ran; what it said does not matter ("*").
        {"away", [](InterpCommandsTest& t) { t.ivan->comm |= COMM_AFK; }, "time", "*", false, 0},
        {"no command", [](InterpCommandsTest&) {}, "xyzzy", "Чего?\r\n", false, 0},
        // 1001 bytes waiting in one pulse of wait is too much: the repeat ends
        // with a longer wait.
        {"output piles up",
         [&ran](InterpCommandsTest& t) { write_to_char(std::string(1001 - ran.size(), 'x').c_str(), t.ivan); },
         "socials zzz", std::string(1001 - ran.size(), 'x') + ran, false, 4},
        {"output within the wait",
         [](InterpCommandsTest& t) {
             // With three pulses to wait, 2900 bytes and the reply still pass, though 1001 bytes
             // were too much for one pulse: the allowance grows with the wait.
             t.ivan->wait = 3;
             write_to_char(std::string(2900, 'x').c_str(), t.ivan);
         },
         "socials zzz", std::string(2900, 'x') + ran, true, 3},
    };
    for (const Case& c : cases) {
        c.setup(*this);
        char argument[64];
        snprintf(argument, sizeof argument, "%s", c.argument);
        EXPECT_FALSE(do_repeat(ivan, argument)) << c.name;
        const std::string out = cap.take(ivan);
        if (c.output != "*") {
            EXPECT_EQ(out, c.output) << c.name;
        }
        EXPECT_EQ(d->keep_line, c.keep_line) << c.name;
        EXPECT_EQ(ivan->wait, c.wait) << c.name;
        // The rows share one player, so what a setup or a repeat changed is undone here. A timer
        // left at 241, for instance, would end the next row's repeat too.
        d->keep_line = false;
        d->input[0] = '\0';
        ivan->wait = ivan->timer = 0;
        ivan->comm &= ~COMM_AFK;
    }
}

TEST_F(InterpCommandsTest, RepeatWithoutConnectionDoesNothing)
{
    ivan->desc = nullptr;
    char argument[] = "socials zzz";
    EXPECT_FALSE(do_repeat(ivan, argument));
    ivan->desc = d;
    EXPECT_EQ(cap.take(ivan), "");
}

// ---------------------------------------------------------------------------
// chase

// Olga (a player) in the temple north of the square and a wolf two rooms
// east; Ivan reads full room descriptions on arrival, so the look of a step
// shows whether they were switched off for it.
class ChaseTest : public InterpCommandsTest {
public:
    ChaseTest()
    {
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.temple);
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        w.temple->description = temple_text;
        w.square->description = square_text;
        ivan->pcdata->config |= CONFIG_DESC;
    }

    void chase(const char* text)
    {
        // do_chase gets just the argument, but a chase that goes on rewrites the whole line in
        // command, so the helper fills both. For "Ольги look" the line is "chase Ольги look" and
        // the argument "Ольги look".
        strzcpy(d->command, sizeof d->command, (std::string("chase ") + text).c_str());
        char argument[1024];
        snprintf(argument, sizeof argument, "%s", text);
        EXPECT_FALSE(do_chase(ivan, argument));
    }

    static bool has(const std::string& out, const char* text) { return out.find(text) != std::string::npos; }

    static constexpr const char* temple_text = "Высокие своды храма теряются во мраке.\r\n";
    static constexpr const char* square_text = "Площадь вымощена серым камнем.\r\n";
    static constexpr const char* to_olga = "Увидев Ольгу на севере, ты бросаешься в погоню!\r\n";
    CHAR_DATA* olga = nullptr;
    CHAR_DATA* wolf = nullptr;
};

TEST_F(ChaseTest, RefusalsAndNobodyFound)
{
    const struct {
        const char* argument;
        const char* text;
    } cases[] = {
        {"", "Формат: chase <жертва> [<команда>]\r\n"},
        {"step", "Формат: chase <жертва> [<команда>]\r\n"},
        {"#0", "За кем погнаться?\r\n"},
        {"petr", "Нет тут таких.\r\n"},
        {"ivan", "Нет тут таких.\r\n"},
        {"#1", "Нет тут таких.\r\n"},
        // Two rooms away only with farsight.
        {"волчицы", "Нет тут таких.\r\n"},
    };
    for (const auto& c : cases) {
        chase(c.argument);
        EXPECT_EQ(cap.take(ivan), c.text) << c.argument;
        EXPECT_FALSE(d->keep_line) << c.argument;
        EXPECT_EQ(ivan->in_room, w.square) << c.argument;
        EXPECT_EQ(ivan->wait, 0) << c.argument;
    }

    ivan->desc = nullptr;
    chase("olga");
    ivan->desc = d;
    EXPECT_EQ(cap.take(ivan), "");
    EXPECT_EQ(ivan->in_room, w.square);
}

TEST_F(ChaseTest, CaughtUpRunsTheCommandOnce)
{
    // With the quarry in the same room there is no step to take: the chase reports the catch, runs
    // a trailing command once and ends. The second call names her in another of the cases given to
    // add_player.
    olga->put_in_room(w.square, false);
    chase("olga");
    EXPECT_EQ(cap.take(ivan), "Ты догнал свою жертву!\r\n");
    EXPECT_FALSE(d->keep_line);

    chase("Ольги socials zzz");
    EXPECT_EQ(cap.take(ivan), "Ты догнал свою жертву!\r\n"
                              "Поиск социальных команд, содержащих заданную строку:\r\n"
                              "Ни одной команды не найдено.\r\n");
    EXPECT_FALSE(d->keep_line);
    EXPECT_EQ(ivan->in_room, w.square);
}

TEST_F(ChaseTest, CaughtUpWithARunningPlayerKeepsChasing)
{
    olga->put_in_room(w.square, false);
    DESCRIPTOR_DATA* od = cap.attach(olga);
    char walk[] = "nnn";
    // With a walk still pending Olga counts as running, so the catch that ended the chase in the
    // test above now keeps the line.
    od->walk_text = od->walk_point = walk;
    chase("olga");
    EXPECT_EQ(cap.take(ivan), "Ты догнал свою жертву!\r\n");
    EXPECT_TRUE(d->keep_line);

    d->keep_line = false;
    chase("step olga");
    EXPECT_FALSE(d->keep_line) << "one step only";
    // walk dies with this function while the descriptor lives on, so its pointers are cleared
    // first. The EXPECTs above do not return early, so this line is reached after a failed check
    // too.
    od->walk_text = od->walk_point = nullptr;
}

TEST_F(ChaseTest, AStepTowardTheQuarryGoesOn)
{
    // The step's own wait is 2 from a standing start and does not shorten a longer one, so 5 stays
    // 5. The chase then adds its pulse: 5 + 1 = 6 here, against 2 + 1 = 3 when the wait began at
    // 0.
    ivan->wait = 5;
    chase("Ольги look");
    const std::string out = cap.take(ivan);
    EXPECT_EQ(out.rfind(to_olga, 0), 0U) << out;
    EXPECT_TRUE(has(out, "Храм")) << "the step looked at the temple: " << out;
    EXPECT_FALSE(has(out, temple_text)) << "the brief form during the step: " << out;
    EXPECT_EQ(ivan->in_room, w.temple);
    EXPECT_TRUE(d->keep_line);
    // The name has given way to the id and the trailing command is carried along, so the next run
    // follows this same player without matching a name again.
    EXPECT_EQ(std::string(d->command), "chase #" + std::to_string(olga->id) + " look");
    EXPECT_EQ(ivan->wait, 6) << "one pulse more than the step's own wait";

    // Full descriptions are back for the next step.
    move_direction(ivan, 2);
    EXPECT_EQ(ivan->in_room, w.square);
    EXPECT_TRUE(has(cap.take(ivan), square_text));
}

TEST_F(ChaseTest, TheChaseEnds)
{
    const std::string by_id = "#" + std::to_string(olga->id);
    // The chase line is printed before the step is tried, so it appears even when the step fails.
    // A chase that ends leaves the line as typed and adds no pulse of its own: the single step
    // costs 2, the failed one nothing.
    const struct {
        const char* name;
        std::string argument;
        int move; // the chaser's movement points
        const char* after; // what follows the chase line
        bool keep_line;
        std::string command; // the line afterwards
        int wait;
    } cases[] = {
        {"one step", "step olga", 100, "Храм\r\n", false, "chase step olga", 2},
        // Too tired to take the step: it fails and the chase with it.
        {"step failed", "olga", 0, "Тебе нужно отдохнуть.\r\n", false, "chase olga", 0},
        {"by id the line stays", by_id, 100, "Храм\r\n", true, "chase " + by_id, 3},
    };
    for (const auto& c : cases) {
        ivan->put_in_room(w.square, false);
        ivan->move = c.move;
        ivan->wait = 0;
        d->keep_line = false;
        chase(c.argument.c_str());
        const std::string out = cap.take(ivan);
        EXPECT_EQ(out.rfind(std::string(to_olga) + c.after, 0), 0U) << c.name << ": " << out;
        // move doubles as the sign of success: with 0 points Ivan must still be in the square.
        EXPECT_EQ(ivan->in_room, c.move ? w.temple : w.square) << c.name;
        EXPECT_EQ(d->keep_line, c.keep_line) << c.name;
        EXPECT_EQ(std::string(d->command), c.command) << c.name;
        EXPECT_EQ(ivan->wait, c.wait) << c.name;
    }
}

TEST_F(ChaseTest, FarsightSeesTwoRoomsButNotThroughClosedDoors)
{
    ivan->affected_by |= AFF_FARSIGHT;
    chase("волчицы");
    EXPECT_EQ(cap.take(ivan).rfind("Увидев волчицу в 2 шагах на восток, ты бросаешься в погоню!\r\n", 0), 0U);
    EXPECT_EQ(ivan->in_room, w.market) << "one step toward her";
    // A mobile has no id to chase by: its chase goes on by the name.
    EXPECT_EQ(std::string(d->command), "chase волчицы");
    EXPECT_TRUE(d->keep_line);

    ivan->put_in_room(w.square, false);
    // Olga is one room away and farsight is still on, so the closed door alone accounts for her
    // not being found.
    w.add_exit(w.square, 0, w.temple, EX_ISDOOR | EX_CLOSED, "дверь");
    chase("olga");
    EXPECT_EQ(cap.take(ivan), "Нет тут таких.\r\n");
    EXPECT_EQ(ivan->in_room, w.square);
}

TEST_F(ChaseTest, NoChaseInsideAChaseOrARepeat)
{
    olga->put_in_room(w.square, false);
    // Olga stands in the same room so that the outer chase catches her at once and goes on to its
    // trailing command, the inner chase, which refuses. Under repeat the refusal comes first,
    // before any catch is reported.
    EXPECT_TRUE(run("chase olga chase olga"));
    EXPECT_EQ(cap.take(ivan), "Ты догнал свою жертву!\r\nchase внутри chase.\r\n");

    EXPECT_TRUE(run("repeat chase olga"));
    EXPECT_EQ(cap.take(ivan), "chase внутри repeat.\r\n");
    EXPECT_FALSE(d->keep_line) << "the repeat ended too";
}

// ---------------------------------------------------------------------------
// commands

TEST_F(InterpCommandsTest, CommandsListsFiveToALineAndCounts)
{
    list_only({"north", "east", "south", "west", "up", "down", "look", "kill", "say", "tell"});
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    char none[] = "";
    do_commands(ivan, none);
    // Ten names: two full lines, then exactly one line end before the total.
    const std::string out = cap.take(ivan);
    // The total is searched for together with the line end before it, so names holds what precedes
    // that. It must close with one line end: a break added after an already full last line would
    // leave two.
    const size_t total = out.find("\r\nВсего найдено 10 команд.\r\n");
    ASSERT_NE(total, std::string::npos) << out;
    const std::string names = out.substr(0, total);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.substr(names.size() - 2), "\r\n");
    EXPECT_NE(names.substr(names.size() - 4, 2), "\r\n");
    EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 2);
    EXPECT_EQ(names.substr(0, 15), "north          ");
}

TEST_F(InterpCommandsTest, CommandsEndsAShortLastLine)
{
    list_only({"north", "east", "south", "west", "up", "down", "look"});
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    char none[] = "";
    do_commands(ivan, none);
    const std::string out = cap.take(ivan);
    // Seven names make one full line and one of two names. The short line has to be closed as
    // well, which again gives two line ends before the blank line and the total.
    const size_t total = out.find("\r\nВсего найдено 7 команд.\r\n");
    ASSERT_NE(total, std::string::npos) << out;
    EXPECT_EQ(out.substr(total - 2, 2), "\r\n");
    EXPECT_EQ(std::count(out.begin(), out.begin() + long(total), '\n'), 2);
}

TEST_F(InterpCommandsTest, CommandsFullFormShowsHelpLinesInTheReadersLanguage)
{
    list_only({"north", "kill", "advance"});
    // The full form is asked for in either language, and shortened words such as "f" and "подр" do
    // too. "fx" below is no beginning of "full", so it gives plain columns, each name filled up to
    // 15: five letters and ten spaces.
    const char* const full_words[] = {"full", "f", "ВСЕ", "подр", "complete", "?"};
    for (const char* word : full_words) {
        char argument[32];
        snprintf(argument, sizeof argument, "%s", word);
        do_commands(ivan, argument);
        const std::string out = cap.take(ivan);
        EXPECT_EQ(out.rfind("север        ", 0), 0u) << word << out;
        EXPECT_NE(out.find("убить"), std::string::npos) << word;
        // advance is above a mortal's trust and above 101.
        EXPECT_NE(out.find("\r\n\r\nВсего найдено 2 команды.\r\n"), std::string::npos) << word;
    }
    char other[] = "fx";
    do_commands(ivan, other);
    const std::string row = std::string("север") + std::string(10, ' ') + "убить" + std::string(10, ' ') + "\r\n";
    EXPECT_NE(cap.take(ivan).find(row), std::string::npos);
}

TEST_F(InterpCommandsTest, CommandsSkipsDisabledAndImmortalRows)
{
    list_only({"north", "kill", "advance"});
    for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
        if (!strcmp(row->name[0], "kill"))
            row->flags |= CMD_DISABLED;
    // Even at level 110 advance is not counted, and kill drops out by its mark, so north alone
    // remains and the total takes the singular form.
    ivan->level = 110;
    char none[] = "";
    do_commands(ivan, none);
    EXPECT_NE(cap.take(ivan).find("Всего найдено 1 команда."), std::string::npos);
}

// ---------------------------------------------------------------------------
// ?

TEST_F(InterpCommandsTest, QuestionMarkDescribesACommand)
{
    struct Case {
        const char* argument;
        bool russian;
        std::string output;
    };
    // The flag chooses both the name in the heading and the word for help, and the synonyms leave
    // out the name already in the heading. A shortened name is enough: "повт" finds "повторить".
    const Case cases[] = {
        {"", true, "Hет такой команды.\r\n"},
        {"xyzzy", false, "Hет такой команды.\r\n"},
        {"repeat", false,
         "repeat: Повторять команду раз за разом.\r\n"
         "Синонимы: повторить, повторять.\r\n"
         "Hабери 'help repeat' для получения подробной подсказки.\r\n"},
        {"повт", true,
         "повторить: Повторять команду раз за разом.\r\n"
         "Синонимы: повторять, repeat.\r\n"
         "Hабери 'справка повторить' для получения подробной подсказки.\r\n"},
        // No permission test: a mortal may read about an immortal command.
        {"advance", false, "advance: "},
        {"?", false, "Быстрый вызов - символ ?\r\n"},
    };
    for (const Case& c : cases) {
        if (c.russian)
            ivan->pcdata->config |= CONFIG_RUSCMD;
        else
            ivan->pcdata->config &= ~CONFIG_RUSCMD;
        char argument[32];
        snprintf(argument, sizeof argument, "%s", c.argument);
        EXPECT_FALSE(do_help_command(ivan, argument));
        const std::string out = cap.take(ivan);
        // The length of the expected text decides how it is compared. Under 40 bytes it is a
        // fragment to find anywhere in the reply, such as "advance: "; from 40 up it must be the
        // whole reply. Lengthening a row can therefore change its check.
        if (c.output.size() < 40) {
            EXPECT_NE(out.find(c.output), std::string::npos) << c.argument << ": " << out;
        } else {
            EXPECT_EQ(out, c.output) << c.argument;
        }
    }
}

} // namespace
