/*
 * Runs typed lines through alias handling and checks both the command argument that results and
 * the text the player sees. The fixture attaches an output capture to a player and puts a recorder
 * in place of the command handlers, except those of alias and unalias, which run for real. Lines
 * go in by two routes: one passes through substitute_alias and yields the recorded argument, the
 * other calls interpret directly and yields the captured output. Both act on the same player, so
 * aliases defined by the second route are what the first one expands. The handler table and
 * mud_state are global and are put back when the fixture dies.
 */
#include "handlers.h"
#include "interp.h"

#include "command_table.h"
#include "comm.h"
#include "mem.h"
#include "mudstate.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The line the interpreter got last, through a handler put in place of
// every row's that records the row and its argument.
std::string last_run;

// Appends instead of assigning, so a line that ran two commands would show both arguments joined.
bool record_line(CHAR_DATA*, char* argument)
{
    last_run += argument;
    return false;
}

class AliasTest : public ::testing::Test {
public:
    AliasTest() : saved_state_(mud_state)
    {
        mud_state &= ~(MUD_OUTPUTLOCK | MUD_LOG_ALL);
        ivan = w.ivan;
        d = cap.attach(ivan);
        // The table ends at a row whose first name is null. Rows without a handler stay as they
        // are, since giving them one would change how they behave.
        for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
            if (row->do_fun && strcmp(row->name[0], "alias") != 0 && strcmp(row->name[0], "unalias") != 0) {
                saved_.push_back({row, row->do_fun});
                row->do_fun = record_line;
            }
    }
    ~AliasTest() override
    {
        // The table outlives the fixture; without this, later tests would still reach the
        // recorder.
        for (auto& [row, handler] : saved_)
            row->do_fun = handler;
        mud_state = saved_state_;
        last_run.clear();
    }

    // Sends a line as typed; the argument of the recorded command that ran.
    std::string type(const char* text)
    {
        // Longer text is cut to this size by snprintf. An empty result can mean that no recorded
        // command ran or that one ran without an argument.
        char line[DESCRIPTOR_DATA::COMMAND_SIZE];
        snprintf(line, sizeof line, "%s", text);
        last_run.clear();
        substitute_alias(d, line);
        return last_run;
    }

    std::string say(const char* command)
    {
        char line[4608];
        snprintf(line, sizeof line, "%s", command);
        interpret(ivan, line, false);
        return cap.take(ivan);
    }

    // Declared before the capture and so destroyed after it, which keeps the player alive while
    // the capture goes.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    DESCRIPTOR_DATA* d = nullptr;

private:
    std::vector<std::pair<COMMAND_DATA*, DO_FUN>> saved_;
    int64_t saved_state_;
};

TEST_F(AliasTest, AnAliasReplacesTheFirstWordOnce)
{
    EXPECT_EQ(say("alias k kill orc"), "k определено как 'kill orc'.\r\n");
    EXPECT_EQ(say("alias K look"), "k переопределено как 'look'.\r\n");
    EXPECT_EQ(say("alias k kill orc"), "k переопределено как 'kill orc'.\r\n");
    EXPECT_EQ(say("alias kk k elf"), "kk определено как 'k elf'.\r\n");

    struct Case {
        const char* typed;
        const char* argument; // of the command that ran
    };
    // With k standing for "kill orc", "k elf" becomes "kill orc elf" and the recorder gets "orc
    // elf".
    const Case cases[] = {
        {"k", "orc"},
        {"k elf", "orc elf"},
        {"  k   elf", "orc elf"},
        {"kk", "elf"},   // the body is not expanded again: "k elf" runs kill with "elf"
        {"K elf", "elf"}, // expansion is case-sensitive: K is kill's own prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(type(c.typed), c.argument) << c.typed;
    cap.take(ivan);

    EXPECT_EQ(say("alias"), "Список alias:\r\n    k:  kill orc\r\n    kk:  k elf\r\n");
    EXPECT_EQ(say("alias K"), "k alias для 'kill orc'.\r\n");
    EXPECT_EQ(say("alias nothing"), "Такой alias не определён.\r\n");
}

TEST_F(AliasTest, RefusedNamesAndBodies)
{
    // The rows share one player and run in order: the last row lists what the row before it
    // stored. A null answer means the reply is not compared.
    const std::pair<const char*, const char*> cases[] = {
        {"alias alias look", "Это слово нельзя использовать для alias.\r\n"},
        {"alias ал look", "Это слово нельзя использовать для alias.\r\n"},
        {"alias unal look", "Это слово нельзя использовать для alias.\r\n"},
        {"alias 'x' look", "Слова с кавычками нельзя использовать для alias.\r\n"},
        {"alias x\"y look", "Слова с кавычками нельзя использовать для alias.\r\n"},
        {"alias x say \"hello", "Все кавычки, указанные в теле alias, должны быть закрыты!\r\n"},
        {"alias x say 'it\"s'", nullptr},
        {"alias", "Список alias:\r\n    x:  say 'it\"s'\r\n"},
    };
    EXPECT_EQ(say("alias"), "Ни один alias не определён.\r\n");
    for (const auto& [line, answer] : cases) {
        const std::string got = say(line);
        if (answer) {
            EXPECT_EQ(got, answer) << line;
        }
    }
}

TEST_F(AliasTest, FiftySlotsAndUnalias)
{
    char line[64];
    for (int i = 0; i < MAX_ALIAS; ++i) {
        snprintf(line, sizeof line, "alias w%d look %d", i, i);
        say(line);
    }
    EXPECT_EQ(say("alias extra look"), "Извините, вы достигли предела по количеству alias.\r\n");
    // Redefining works on a full table because it reuses the slot of w7.
    EXPECT_EQ(say("alias W7 look seven"), "w7 переопределено как 'look seven'.\r\n");

    EXPECT_EQ(say("unalias"), "Какой alias удалить?\r\n");
    EXPECT_EQ(say("unalias W0"), "Такой alias не найден.\r\n"); // case-sensitive
    EXPECT_EQ(say("unalias w0"), "Alias удалён.\r\n");
    // Removing slot 0 moves the later entries down by one, so w7 is now in slot 6 and the last
    // slot is free.
    EXPECT_STREQ(ivan->pcdata->alias[0], "w1");
    EXPECT_STREQ(ivan->pcdata->alias_sub[6], "look seven");
    EXPECT_STREQ(ivan->pcdata->alias[MAX_ALIAS - 1], "");
    EXPECT_EQ(say("alias extra look"), "extra определено как 'look'.\r\n");
    EXPECT_STREQ(ivan->pcdata->alias[MAX_ALIAS - 1], "extra");
}

TEST_F(AliasTest, ProtectedCommandsAreNeverExpanded)
{
    // A player cannot name an alias after them, but older files may hold one.
    ivan->pcdata->alias[0] = dup_string("unalias");
    ivan->pcdata->alias_sub[0] = dup_string("look");
    say("alias");
    // Had the line been expanded to "look x", the recorder would have returned "x".
    EXPECT_EQ(type("unalias x"), "");
    EXPECT_EQ(cap.take(ivan), "Такой alias не найден.\r\n");
}

TEST_F(AliasTest, PrefixGoesInFrontOfEveryLineButPrefix)
{
    ivan->prefix = dup_string("say");
    EXPECT_EQ(type("hello"), "hello");
    cap.take(ivan);
    // Lines of the prefix command itself go on unchanged (and are no
    // command for a mortal).
    EXPECT_EQ(type("prefix none"), "");
    EXPECT_EQ(type("PREFIX"), "");
    EXPECT_EQ(cap.take(ivan), "Чего?\r\nЧего?\r\n");

    // Three letters of prefix, a blank and 1020 letters make 1024 characters, which still pass;
    // one more and nothing runs.
    std::string fits(1020, 'a');
    EXPECT_EQ(type(fits.c_str()), fits);
    std::string long_line(1021, 'a');
    EXPECT_EQ(type(long_line.c_str()), "");
    EXPECT_EQ(cap.take(ivan).substr(0, 38), "Line too long, prefix not processed.\r\n");
}

TEST_F(AliasTest, OverlongExpansionIsCut)
{
    std::string body = "say " + std::string(1000, 'b');
    say(("alias z " + body).c_str());
    const std::string got = type(("z " + std::string(100, 'c')).c_str());
    // The full expansion is 1004 + 1 + 100 = 1105 characters. Cut to 1023, it leaves the command
    // 1019: the 1000 b's, the blank and 18 c's.
    EXPECT_EQ(got.size(), 1023u - strlen("say "));
    EXPECT_NE(cap.take(ivan).find("Alias substitution too long. Truncated.\r\n"), std::string::npos);
}

TEST_F(AliasTest, SwitchedPlayersKeepTheirOwnAliases)
{
    say("alias g look sword");
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->desc = d;
    d->own_character = ivan;
    d->character = wolf;
    wolf->trust = 110;
    // The descriptor's character is the wolf here, so the alias must be found through
    // own_character.
    EXPECT_EQ(type("g"), "sword");
    d->character = ivan;
    d->own_character = nullptr;
    wolf->desc = nullptr;
}

} // namespace
