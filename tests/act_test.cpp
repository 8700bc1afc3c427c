/*
 * Checks how one act() message with $ codes becomes a separate text for each reader, and who gets
 * no text at all. The fixture puts six characters who differ in sight, position and away state
 * into one room; a test sends a message, and the captured output is compared reader by reader,
 * silence included. Reading a capture empties it, so what is left unread shows up in the next
 * comparison. Faulty input is judged by the captured log together with what was still sent. The
 * script argument check and the flag table come last and need no world.
 */
#include "act.h"
#include "flags.h"

#include "comm.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "util.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A fixed clock, so that the age of a fight action can be given in exact seconds.
constexpr int64_t ACT_NOW = 1700000000;

// One room (the square) with an actor (Ivan), a victim (Maria), an onlooker
// who sees, a blind one, a sleeping one and an AFK player, every one with a
// capturing connection. Colour is off, so codes are stripped on the way out.
class ActTest : public ::testing::Test {
public:
    // The output lock is cleared because under it nothing is sent and every comparison of text
    // would fail. In the declined names the stem comes first and the endings follow in the order
    // of the cases: in "Петр||а|у|а|ом|е" the nominative adds nothing and case 3 gives "Петру".
    ActTest() : saved_state_(mud_state), saved_time_(current_time)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        current_time = ACT_NOW;
        actor = w.ivan;
        victim = w.maria;
        seer = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 10, w.square);
        blind = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 10, w.square);
        blind->affected_by |= AFF_BLIND;
        sleeper = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 10, w.square);
        sleeper->position = POS_SLEEPING;
        away = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 10, w.square);
        away->comm |= COMM_AFK;
        for (CHAR_DATA* ch : everyone())
            cap.attach(ch);
    }
    // Both values are globals shared with the other tests of the program, so they go back even
    // when a test has failed.
    ~ActTest() override
    {
        mud_state = saved_state_;
        current_time = saved_time_;
    }

    // The order is a contract: take_all(), the expected lists and the table of names in the first
    // test all index by it.
    std::vector<CHAR_DATA*> everyone() const { return {actor, victim, seer, blind, sleeper, away}; }

    // What each of everyone() got, in that order, forgotten afterwards.
    std::vector<std::string> take_all()
    {
        std::vector<std::string> got;
        for (CHAR_DATA* ch : everyone())
            got.push_back(cap.take(ch));
        return got;
    }

    // Declared before the captures so that it outlives them: members are destroyed in reverse
    // order.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* actor = nullptr;
    CHAR_DATA* victim = nullptr;
    CHAR_DATA* seer = nullptr;
    CHAR_DATA* blind = nullptr;
    CHAR_DATA* sleeper = nullptr;
    CHAR_DATA* away = nullptr;

private:
    // Members are initialised in the order of declaration, so these hold the globals as they stand
    // once the world is built. The destructor body puts them back before the world is destroyed.
    int64_t saved_state_;
    int64_t saved_time_;
};

// ---------------------------------------------------------------------------
// Recipients, filters and expansion

TEST_F(ActTest, WhoReadsWhat)
{
    // The torch is carried by the actor, while the bag lies in the room for the onlookers to see
    // or, if blind, not to see.
    OBJ_DATA* torch = w.give_object(w.torch_proto, actor);
    OBJ_DATA* bag = w.add_object(w.bag_proto, w.square);
    const std::string none;
    // One row is one message with the exact output of all six readers. Texts with alternatives are
    // separated by bars: in "Хозя$Gин|ин|йка||" a male victim takes the second and a female one
    // the third, giving "Хозяин" and "Хозяйка". A victim the reader cannot see counts as male, so
    // the blind actor gets "Хозяин тут кто-то".
    struct Case {
        const char* what;
        CHAR_DATA* actor;
        // The two arguments are passed without a type, and the codes in the format decide how they
        // are read: $t takes the first as a text, $o as an object. Using both for one argument is
        // a conflict, and the message is dropped with a bug line.
        const void* first;
        // Serves the upper-case codes: a character for $N, $C and $E, an exit for $D. The same
        // pointer as the actor makes the message one to oneself, which the self, equal and
        // notequal rows depend on.
        const void* second;
        int flags;
        // A reader below this position is skipped: the sleeper gets nothing at POS_RESTING but
        // reads at POS_SLEEPING.
        int min_position;
        // A digit or letter after a code chooses the case: 4 in $o4 turns the bag into "сумку", 3
        // in $z3 gives "Петру", v in $C-Tv gives "Марию". The mark $^ waits for the next visible
        // letter, so in "вот $^ $E." it passes over the blank and raises "Она".
        const char* format;
        // actor, victim, seer, blind, sleeper, away
        std::vector<std::string> expected;
        const char* logged; // a bug line, or null
    } const cases[] = {
        {"a room message names the actor to those who see him", actor, nullptr, nullptr, TO_ROOM, POS_RESTING,
         "$n улыбается.",
         {none, "Иван улыбается.\r\n", "Иван улыбается.\r\n", "Кто-то улыбается.\r\n", none,
          "Иван улыбается.\r\n"},
         nullptr},
        {"a sleeping recipient reads when the minimum position allows", actor, nullptr, nullptr, TO_ROOM,
         POS_SLEEPING, "$n храпит.",
         {none, "Иван храпит.\r\n", "Иван храпит.\r\n", "Кто-то храпит.\r\n", "Иван храпит.\r\n",
          "Иван храпит.\r\n"},
         nullptr},
        {"notblind leaves the blind out", actor, nullptr, nullptr, TO_ROOM | TO_NOTBLIND, POS_RESTING,
         "$n машет рукой.",
         {none, "Иван машет рукой.\r\n", "Иван машет рукой.\r\n", none, none, "Иван машет рукой.\r\n"},
         nullptr},
        {"vis_c1 leaves out those who do not see the actor", actor, nullptr, nullptr, TO_ROOM | TO_VIS_C1,
         POS_RESTING, "$n кивает.",
         {none, "Иван кивает.\r\n", "Иван кивает.\r\n", none, none, "Иван кивает.\r\n"},
         nullptr},
        {"visalways_c1 shows the actor even to the blind", actor, nullptr, nullptr, TO_ROOM | TO_VISALWAYS_C1,
         POS_RESTING, "$n кричит.",
         {none, "Иван кричит.\r\n", "Иван кричит.\r\n", "Иван кричит.\r\n", none, "Иван кричит.\r\n"},
         nullptr},
        {"a male actor's ending", actor, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты догнал$a свою жертву!",
         {"Ты догнал свою жертву!\r\n", none, none, none, none, none}, nullptr},
        {"a female actor's ending", victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты догнал$a свою жертву!",
         {none, "Ты догнала свою жертву!\r\n", none, none, none, none}, nullptr},
        {"four alternatives by a female victim", actor, nullptr, victim, TO_CHAR, POS_RESTING,
         "Хозя$Gин|ин|йка|| тут $N.", {"Хозяйка тут Мария.\r\n", none, none, none, none, none}, nullptr},
        {"four alternatives by a male victim", actor, nullptr, seer, TO_CHAR, POS_RESTING,
         "Хозя$Gин|ин|йка|| тут $N.", {"Хозяин тут Петр.\r\n", none, none, none, none, none}, nullptr},
        {"an unseen victim counts as male", blind, nullptr, victim, TO_CHAR, POS_RESTING,
         "Хозя$Gин|ин|йка|| тут $N.", {none, none, none, "Хозяин тут кто-то.\r\n", none, none}, nullptr},
        {"a capital asked for inside the text", actor, nullptr, victim, TO_CHAR, POS_RESTING,
         "Вот: $^$C-Tv и $^$E.", {"Вот: Марию и Она.\r\n", none, none, none, none, none}, nullptr},
        {"the capital waits for the inserted text", actor, nullptr, victim, TO_CHAR, POS_RESTING,
         "вот $^ $E.", {"Вот  Она.\r\n", none, none, none, none, none}, nullptr},
        {"two alternatives: the actor's own and everybody else's", actor, nullptr, nullptr, TO_CHAR | TO_ROOM,
         POS_RESTING, "кто-то отпускае$yшь|т| верёвку.",
         {"Кто-то отпускаешь верёвку.\r\n", "Кто-то отпускает верёвку.\r\n", "Кто-то отпускает верёвку.\r\n",
          "Кто-то отпускает верёвку.\r\n", none, "Кто-то отпускает верёвку.\r\n"},
         nullptr},
        {"a dollar inside alternatives stands for a bar", actor, nullptr, nullptr, TO_CHAR, POS_RESTING,
         "знак $yа$|б|в|.", {"Знак а|б.\r\n", none, none, none, none, none}, nullptr},
        {"pronouns by the victim's gender", actor, nullptr, victim, TO_CHAR, POS_RESTING,
         "$E смотрит на тебя, ты смотришь на $S руки и даёшь $M хлеб.",
         {"Она смотрит на тебя, ты смотришь на её руки и даёшь ей хлеб.\r\n", none, none, none, none, none},
         nullptr},
        {"a text argument is expanded in its turn", actor, "$n машет тебе", victim, TO_VICT, POS_RESTING,
         "$t: привет!", {none, "Иван машет тебе: привет!\r\n", none, none, none, none}, nullptr},
        {"object name, case and gender ending", actor, torch, nullptr, TO_CHAR, POS_RESTING,
         "Ты зажигаешь $o4. $^$p загорел$b.", {"Ты зажигаешь факел. Факел загорел.\r\n", none, none, none, none, none},
         nullptr},
        {"an unseen object is something, and the preposition follows it", actor, bag, nullptr, TO_ROOM,
         POS_RESTING, "$n заглядывает в $o4.",
         {none, "Иван заглядывает в сумку.\r\n", "Иван заглядывает в сумку.\r\n",
          "Кто-то заглядывает во что-то.\r\n", none, "Иван заглядывает в сумку.\r\n"},
         nullptr},
        {"a bilingual text for a Russian reader", actor, "sword|меч||а|у||ом|е", nullptr, TO_CHAR, POS_RESTING,
         "Ты берёшь $lv.", {"Ты берёшь меч.\r\n", none, none, none, none, none}, nullptr},
        {"a declined text", actor, "Петр||а|у|а|ом|е", nullptr, TO_CHAR, POS_RESTING, "Ты даёшь это $z3.",
         {"Ты даёшь это Петру.\r\n", none, none, none, none, none}, nullptr},
        {"a door without keywords", actor, nullptr, w.square->exit[0], TO_CHAR, POS_RESTING, "Ты открываешь $Dv.",
         {"Ты открываешь дверь.\r\n", none, none, none, none, none}, nullptr},
        {"a doubled dollar is one", actor, nullptr, nullptr, TO_CHAR, POS_RESTING, "Это стоит 5$$.",
         {"Это стоит 5$.\r\n", none, none, none, none, none}, nullptr},
        {"a dollar that ends the format keeps what follows", actor, nullptr, nullptr, TO_CHAR, POS_RESTING,
         "цена 5$", {"Цена 5$\r\n", none, none, none, none, none}, nullptr},
        {"a dollar that ends a text keeps what follows", actor, "5$", nullptr, TO_CHAR, POS_RESTING,
         "Ты говоришь '$t'", {"Ты говоришь '5$'\r\n", none, none, none, none, none}, nullptr},
        {"the capital comes after the marks and codes", actor, nullptr, nullptr, TO_CHAR, POS_RESTING,
         "# {gпривет всем.", {"# Привет всем.\r\n", none, none, none, none, none}, nullptr},
        {"printf conversions come first", actor, nullptr, nullptr, TO_CHAR, POS_RESTING, "У тебя %d монет%s.",
         {"У тебя 7 монеты.\r\n", none, none, none, none, none}, nullptr},
        {"nolinefeed", actor, nullptr, nullptr, TO_CHAR | TO_NOLINEFEED, POS_RESTING, "без конца",
         {"Без конца", none, none, none, none, none}, nullptr},
        {"a text and an object for one argument conflict", actor, "слово", nullptr, TO_ALL, POS_DEAD, "$t и $o",
         {none, none, none, none, none, none}, "actf: types conflict for argument 1"},
        {"an unknown code drops the message", actor, nullptr, nullptr, TO_ALL, POS_DEAD, "$n делает $q.",
         {none, none, none, none, none, none}, "actf: unknown code $q"},
        {"self reaches the actor acting on himself", actor, nullptr, actor, TO_SELF | TO_CHAR, POS_RESTING,
         "Ты видишь $C-sv.", {"Ты видишь себя.\r\n", none, none, none, none, none}, nullptr},
        {"main alone does not reach an actor acting on himself", actor, nullptr, actor, TO_CHAR, POS_RESTING,
         "Ты видишь $C-sv.", {none, none, none, none, none, none}, nullptr},
        {"equal passes a message to oneself", actor, nullptr, actor, TO_SELF | TO_EQUAL, POS_RESTING,
         "Ты видишь $C-sv.", {"Ты видишь себя.\r\n", none, none, none, none, none}, nullptr},
        {"notequal stops a message to oneself", actor, nullptr, actor, TO_SELF | TO_NOTEQUAL, POS_RESTING,
         "Ты видишь $C-sv.", {none, none, none, none, none, none}, nullptr},
        {"equal stops a message to another", actor, nullptr, victim, TO_CHAR | TO_EQUAL, POS_RESTING,
         "Ты видишь $C-sv.", {none, none, none, none, none, none}, nullptr},
        {"immsonly", actor, nullptr, nullptr, TO_ROOM | TO_IMMSONLY, POS_DEAD, "$n колдует.",
         {none, none, none, none, none, none}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so a bug line from one row cannot satisfy another.
        LogCapture log;
        // The one row with real conversions needs arguments that the table cannot carry. The other
        // rows go in through "%s"; as the printf pass runs before the $ codes are expanded, their
        // codes still work.
        if (c.format == std::string("У тебя %d монет%s."))
            act(c.actor, c.first, c.second, c.flags, c.min_position, "У тебя %d монет%s.", 7, "ы");
        else
            act(c.actor, c.first, c.second, c.flags, c.min_position, "%s", c.format);
        // Takes the output of all six even when a row expects one reader, so a message sent to the
        // wrong one fails here.
        const std::vector<std::string> got = take_all();
        const char* const names[] = {"actor", "victim", "seer", "blind", "sleeper", "away"};
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.expected[i]) << names[i];
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        }
        // No row asks for TO_SAVEINBUF, so the AFK player reads directly like the others and his
        // replay buffer stays empty.
        EXPECT_EQ(away->pcdata->replay.length(), 0u);
    }
}

TEST_F(ActTest, ArgumentsAreNeverFormats)
{
    // A text argument that looks like conversions is printed as it is.
    act(actor, "%s%n%s", nullptr, TO_CHAR, POS_RESTING, "Ты говоришь '$t'");
    // The argument goes in after the printf pass. Were it formatted, %s and %n would reach for
    // arguments that were not passed.
    EXPECT_EQ(cap.take(actor), "Ты говоришь '%s%n%s'\r\n");
}

TEST_F(ActTest, VictimInAnotherRoomStillReadsAVictimMessage)
{
    // The victim is moved to the temple while the actor stays in the square, so a TO_VICT message
    // has to find its reader through the argument and not through the room.
    victim->remove_from_room(false);
    victim->put_in_room(w.temple, false);
    act(actor, nullptr, victim, TO_VICT, POS_RESTING, "$n шепчет тебе издалека.");
    EXPECT_EQ(cap.take(victim), "Иван шепчет тебе издалека.\r\n");
    // Reaching a reader elsewhere must not leave that reader in another room.
    EXPECT_EQ(victim->in_room, w.temple);
    for (CHAR_DATA* ch : {actor, seer, blind, away})
        EXPECT_EQ(cap.take(ch), "");

    // A room message from the temple does not pull the square in.
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n поёт.");
    for (CHAR_DATA* ch : everyone())
        EXPECT_EQ(cap.take(ch), "");
}

TEST_F(ActTest, AwayPlayersGetTheReplayBufferUpToItsLimit)
{
    act(actor, nullptr, nullptr, TO_ROOM | TO_SAVEINBUF, POS_RESTING, "$n зовёт тебя.");
    // With TO_SAVEINBUF the AFK player gets nothing on the connection; without it, as in the first
    // test, the text goes straight out.
    EXPECT_EQ(cap.take(away), "");
    // The buffer keeps the colour codes, while the onlooker below gets the same text stripped,
    // because colour is off on the connections.
    EXPECT_STREQ(away->pcdata->replay.c_str(), "{WИван{x зовёт тебя.{x\r\n");
    EXPECT_EQ(cap.take(seer), "Иван зовёт тебя.\r\n");

    // A text that would make the buffer reach the limit is dropped whole.
    const std::string message = "{WИван{x зовёт тебя.{x\r\n";
    // The message is 24 bytes long. A fill of the limit less 25 ends one byte below the limit and
    // is kept; a fill of the limit less 24 would end exactly on it and is dropped.
    for (size_t fill : {ACT_REPLAY_LIMIT - message.size() - 1, ACT_REPLAY_LIMIT - message.size()}) {
        away->pcdata->replay = std::string(fill, 'x').c_str();
        act(actor, nullptr, nullptr, TO_ROOM | TO_SAVEINBUF, POS_RESTING, "$n зовёт тебя.");
        const bool fits = fill + message.size() < ACT_REPLAY_LIMIT;
        EXPECT_EQ(away->pcdata->replay.length(), fits ? fill + message.size() : fill) << fill;
    }
    // A text that did not fit is not sent to the connection instead.
    EXPECT_EQ(cap.take(away), "");

    // Who counts as away.
    struct Case {
        const char* what;
        uint64_t config;
        // Walking means that the connection has a walk text; by itself it makes nobody away, only
        // together with the savetell setting.
        bool walking;
        // Counts only with savetell. An action 5 seconds old makes the reader away, one 60 seconds
        // old does not, and 0 lies far in the past.
        int64_t last_fight;
        bool away;
    } const cases[] = {
        {"present", 0, false, 0, false},
        {"catchtell", CONFIG_CATCHTELL, false, 0, true},
        {"savetell while walking", CONFIG_SAVETELL, true, 0, true},
        {"savetell just after a fight action", CONFIG_SAVETELL, false, ACT_NOW - 5, true},
        {"savetell long after a fight action", CONFIG_SAVETELL, false, ACT_NOW - 60, false},
        {"walking without savetell", 0, true, 0, false},
    };
    // A local buffer that the connection only points to, so walk_text has to be null again before
    // this test returns.
    char walk[] = "n";
    const uint64_t config = seer->pcdata->config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are cleared before the row's own is added, so the rows do not pile up on
        // each other.
        seer->pcdata->config = (config & ~(CONFIG_CATCHTELL | CONFIG_SAVETELL)) | c.config;
        seer->desc->walk_text = c.walking ? walk : nullptr;
        seer->pcdata->last_fight_action = c.last_fight;
        seer->pcdata->replay = "";
        act(actor, nullptr, nullptr, TO_ROOM | TO_SAVEINBUF, POS_RESTING, "$n зовёт.");
        // The text goes one way or the other: a present reader has it on the connection with an
        // empty buffer, an away reader has the reverse.
        EXPECT_EQ(cap.take(seer).empty(), c.away);
        EXPECT_EQ(seer->pcdata->replay.length() > 0, c.away);
    }
    seer->desc->walk_text = nullptr;

    // A player without a connection is away too.
    DESCRIPTOR_DATA* d = victim->desc;
    // The connection is removed for this one call and put back at once, so the fixture is torn
    // down with the links it made.
    victim->desc = nullptr;
    act(actor, nullptr, victim, TO_VICT | TO_SAVEINBUF, POS_RESTING, "$n зовёт тебя.");
    victim->desc = d;
    EXPECT_STREQ(victim->pcdata->replay.c_str(), "{WИван{x зовёт тебя.{x\r\n");
}

TEST_F(ActTest, LongLinesAreWrappedWithoutCountingColourCodes)
{
    // 200 visible characters: forty words of four letters, each in colour.
    std::string line;
    // Forty words of 4 letters, 39 blanks and the final mark make 160 + 39 + 1 = 200 visible
    // characters; the codes add 4 bytes to each word.
    for (int i = 0; i < 40; ++i)
        line += std::string(i ? " " : "") + "{Rслов{x";
    line += "!";
    // Guards the arithmetic below, which is wrong for any other visible length.
    ASSERT_EQ(strlen(strip_colour_codes(line.c_str())), 200u);
    act(actor, line.c_str(), nullptr, TO_CHAR | TO_FORMAT, POS_RESTING, "$t");
    std::string got = cap.take(actor);
    std::vector<std::string> lines;
    // Splits at the line ends and insists that the last line has one too; each step skips the two
    // bytes of the line end.
    for (size_t start = 0; start < got.size();) {
        size_t end = got.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(got.substr(start, end - start));
        start = end + 2;
    }
    // Had the colour codes been counted, the 360 bytes would have been broken into more lines than
    // the visible text needs.
    ASSERT_EQ(lines.size(), 3u) << got;
    size_t total = 0;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), size_t(ACT_WRAP_WIDTH)) << l;
        total += l.size();
    }
    EXPECT_EQ(total, 200u - 2); // two blanks became line ends

    // A word longer than the width is broken at the next blank.
    std::string word(100, 'ж');
    act(actor, (word + " хвост").c_str(), nullptr, TO_CHAR | TO_FORMAT, POS_RESTING, "$t");
    // The long word stays whole and is followed by the line end that took the place of its blank.
    // Its first letter still becomes a capital.
    EXPECT_EQ(cap.take(actor), "Ж" + word.substr(1) + "\r\nхвост\r\n");

    // Without the flag nothing is wrapped.
    act(actor, line.c_str(), nullptr, TO_CHAR, POS_RESTING, "$t");
    // The first line end stands at offset 200, right after the whole text.
    EXPECT_EQ(cap.take(actor).find("\r\n"), strlen(strip_colour_codes(line.c_str())));
}

TEST_F(ActTest, LongExpansionsAreCutSafely)
{
    // The printf pass keeps at most one buffer's worth.
    act(actor, nullptr, nullptr, TO_CHAR | TO_NOLINEFEED, POS_RESTING, "%s", std::string(6000, 'ж').c_str());
    // A buffer of that size holds one character less, for the terminator: one capital and the size
    // less 2 small letters. TO_NOLINEFEED keeps a line end out of the count.
    EXPECT_EQ(cap.take(actor), "Ж" + std::string(ACT_TYPED_SIZE - 2, 'ж'));

    // Each $t pushes the whole text again: far more than one message holds.
    std::string big(4000, 'ж');
    // The text names itself at its end, so each expansion adds 4,000 letters and then opens the
    // text again.
    std::string text = big + "$t";
    LogCapture log;
    act(actor, text.c_str(), nullptr, TO_CHAR | TO_NOLINEFEED, POS_RESTING, "$t$t$t$t$t");
    std::string got = cap.take(actor);
    // More than two full copies were written before the output was cut, so the nesting did go on
    // and was stopped by the size.
    EXPECT_GT(got.size(), 8000u);
    EXPECT_LT(got.size(), size_t(ACT_EXPANDED_SIZE));
    // The cut may not leave part of a code behind: nothing but the letter itself is allowed.
    EXPECT_EQ(got.find_first_not_of("жЖ"), std::string::npos);

    // A text that names itself ends instead of looping.
    act(actor, "$t$t", nullptr, TO_CHAR, POS_RESTING, "$t");
    // The text consists of nothing but references to itself, so no letter comes out and only the
    // line end is sent.
    EXPECT_EQ(cap.take(actor), "\r\n");
    EXPECT_NE(log.text().find("act_output: texts nested too deeply"), std::string::npos);

    // A cut in the middle of a colour code leaves no stray brace.
    std::string coded = "a";
    while (coded.size() < size_t(ACT_EXPANDED_SIZE))
        coded += "{R";
    // Calls act_output() directly because act() would shorten the text in its printf pass first:
    // that buffer holds fewer than the 6,000 letters tried above, while more than 8,000 fit here.
    // All the codes are stripped and a leftover brace would show after the "A".
    act_output(actor, actor, nullptr, nullptr, nullptr, nullptr, nullptr, coded.c_str(), TO_NOLINEFEED);
    EXPECT_EQ(cap.take(actor), "A");
}

TEST_F(ActTest, EnglishReadersAndScrambledTexts)
{
    // Without this setting a reader counts as English. It changes the bilingual argument, whose
    // first part is the English word, and the actor's name as well.
    seer->pcdata->config &= ~CONFIG_RUSCMD;
    act(actor, "sword|меч||а|у||ом|е", nullptr, TO_ROOM, POS_RESTING, "$n берёт $lv.");
    EXPECT_EQ(cap.take(seer), "Ivan берёт sword.\r\n");
    EXPECT_EQ(cap.take(victim), "Иван берёт меч.\r\n");

    // Every small look-alike letter drawn as its Latin twin.
    const int saved = random_override();
    // Scrambling rolls for the letters, so a pinned roll makes the result exact. The old override
    // is put back before the check.
    random_set_override(1);
    act(actor, "сорока", nullptr, TO_CHAR | TO_ENCODE, POS_RESTING, "Ты слышишь: $t");
    random_set_override(saved);
    // Latin c, o, p and a; "к" has no twin and "Т" is not small.
    EXPECT_EQ(cap.take(actor), std::string("Ты ") + "c" + "лышишь: " + "copo" + "к" + "a\r\n");
}

// Each reader's own language section starts with a capital.
TEST_F(ActTest, BothLanguageSectionsStartWithACapital)
{
    seer->pcdata->config &= ~CONFIG_RUSCMD;
    // The text between the {E marks is for English readers and that between the {P marks for
    // Russian ones. Each starts with a small letter, so the capital has to be set in the section
    // that the reader gets; in the Russian one it comes after the "# " mark.
    const char* social = "{Ethe wolf bows before you.{E{P# волчица кланяется тебе.{P";
    act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", social);
    act(seer, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", social);
    EXPECT_EQ(cap.take(victim), "# Волчица кланяется тебе.\r\n");
    EXPECT_EQ(cap.take(seer), "The wolf bows before you.\r\n");
}

TEST_F(ActTest, OutputLockSendsNothing)
{
    mud_state |= MUD_OUTPUTLOCK;
    // The replay flag is included because the lock must also keep the text out of the AFK player's
    // buffer, which is checked at the end.
    act(actor, nullptr, nullptr, TO_ALL | TO_SAVEINBUF, POS_DEAD, "$n уходит.");
    // The inner functions are called directly, since each of them has to respect the lock without
    // the help of act().
    act_output(seer, actor, nullptr, nullptr, nullptr, nullptr, nullptr, "$n уходит.", TO_VISALWAYS_ALL);
    show("$n уходит.", actor, nullptr, nullptr, nullptr, nullptr, nullptr, TO_ALL, POS_DEAD, nullptr, nullptr);
    for (const std::string& got : take_all())
        EXPECT_EQ(got, "");
    EXPECT_EQ(away->pcdata->replay.length(), 0u);
}

TEST_F(ActTest, SpamSettingsAndBlacklists)
{
    struct Case {
        const char* what;
        // With this flag on a message, only players who have the matching setting on receive it.
        int flag;
        uint64_t setting;
    } const cases[] = {
        {"fightspam", TO_FIGHTSPAM, CONFIG_FIGHTSPAM}, {"otherspam", TO_OTHERSPAM, CONFIG_OTHERSPAM},
        {"skillspam", TO_SKILLSPAM, CONFIG_SKILLSPAM}, {"spellspam", TO_SPELLSPAM, CONFIG_SPELLSPAM},
        {"addhelp", TO_ADDHELP, CONFIG_ADDHELP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two readers get opposite settings in the same room, so one message shows both
        // outcomes. The victim is also the target, which matters for otherspam alone.
        seer->pcdata->config |= c.setting;
        victim->pcdata->config &= ~c.setting;
        act(actor, nullptr, victim, TO_ROOM | c.flag, POS_RESTING, "$n бьёт $N.");
        EXPECT_EQ(cap.take(seer), "Иван бьёт Мария.\r\n");
        // otherspam spares the victim itself.
        EXPECT_EQ(cap.take(victim).empty(), c.flag != TO_OTHERSPAM);
    }

    // checktwit: a blacklisted actor is not heard, by English or Russian name.
    for (const char* list : {"Ivan", "кто-то иван другой"}) {
        SCOPED_TRACE(list);
        replace_string(seer->pcdata->blacklist, list);
        EXPECT_TRUE(is_blacklisted_by(actor, seer, nullptr));
        // The direction matters: the list belongs to the second argument, and being on it does not
        // make the other one ignored in return.
        EXPECT_FALSE(is_blacklisted_by(seer, actor, nullptr));
        act(actor, nullptr, nullptr, TO_ROOM | TO_CHECKTWIT, POS_RESTING, "$n говорит.");
        EXPECT_EQ(cap.take(seer), "");
        EXPECT_EQ(cap.take(victim), "Иван говорит.\r\n");
        // This setting turns the list off for its owner, so the blacklisted actor is heard again.
        // It is cleared at the end of the pass so that the next list starts by filtering.
        seer->pcdata->config |= CONFIG_IGNORETWIT;
        act(actor, nullptr, nullptr, TO_ROOM | TO_CHECKTWIT, POS_RESTING, "$n говорит.");
        EXPECT_EQ(cap.take(seer), "Иван говорит.\r\n");
        EXPECT_EQ(cap.take(victim), "Иван говорит.\r\n");
        seer->pcdata->config &= ~CONFIG_IGNORETWIT;
    }
    // Part of a word is not the name; immortals and mobiles are never ignored.
    replace_string(seer->pcdata->blacklist, "Ivanov");
    EXPECT_FALSE(is_blacklisted_by(actor, seer, nullptr));
    replace_string(seer->pcdata->blacklist, "Ivan");
    actor->level = LEVEL_IMMORTAL;
    EXPECT_FALSE(is_blacklisted_by(actor, seer, nullptr));
    // Back below the immortal level, because the last check needs the actor to be ignored again.
    actor->level = 10;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    replace_string(seer->pcdata->blacklist, "wolf волчица");
    // Both names of the wolf are on the list, so a match is refused only because the speaker is a
    // mobile.
    EXPECT_FALSE(is_blacklisted_by(wolf, seer, nullptr));

    // With a message the ignored one is told.
    replace_string(seer->pcdata->blacklist, "Ivan");
    EXPECT_TRUE(is_blacklisted_by(actor, seer, "$N не желает тебя слушать."));
    // The notice goes to the one who is ignored, and $N in it names the owner of the list, who is
    // told nothing.
    EXPECT_EQ(cap.take(actor), "Петр не желает тебя слушать.\r\n");
    EXPECT_EQ(cap.take(seer), "");
}

TEST_F(ActTest, MobilesReadOnlyThroughAConnection)
{
    // The wolf is in the room for both messages, but has a connection only for the second one.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    act(actor, nullptr, nullptr, TO_ROOM | TO_FIGHTSPAM, POS_RESTING, "$n рычит.");
    cap.attach(wolf);
    // A switched-in mobile skips the settings filters.
    act(actor, nullptr, nullptr, TO_ROOM | TO_FIGHTSPAM, POS_RESTING, "$n рычит.");
    // The name and the verb are looked for separately, so what stands around them does not matter.
    const std::string got = cap.take(wolf);
    EXPECT_NE(got.find("Иван"), std::string::npos) << got;
    EXPECT_NE(got.find(" рычит."), std::string::npos) << got;
}

TEST_F(ActTest, PrefixedAndPerRecipientTexts)
{
    act_prefixed(actor, nullptr, victim, TO_CHAR | TO_VICT, "$n обнимает $N.");
    // The capital falls on the name and not on the "# " put before it. Both readers get the same
    // wording, as one format serves them both.
    EXPECT_EQ(cap.take(actor), "# Иван обнимает Мария.\r\n");
    EXPECT_EQ(cap.take(victim), "# Иван обнимает Мария.\r\n");
    EXPECT_EQ(cap.take(seer), "");
    // An empty text sends nothing at all, not even the prefix.
    act_prefixed(actor, nullptr, victim, TO_CHAR, "");
    EXPECT_EQ(cap.take(actor), "");

    // The builder gives the victim its own text; null keeps the format.
    struct Context {
        CHAR_DATA* victim;
    } context{victim};
    // Called with each recipient in turn. The state comes in through the context pointer, so the
    // lambda captures nothing.
    ActBuilder builder = [](CHAR_DATA* r, void* ctx) -> const char* {
        return r == static_cast<Context*>(ctx)->victim ? "$n бьёт тебя на %d." : nullptr;
    };
    // The 5 is formatted only into the common text. The actor and the onlooker, for whom the
    // builder returns null, read "на 5", while the victim's own text keeps its %d as written.
    act_per_recipient(actor, nullptr, victim, TO_ALL, POS_RESTING, builder, &context, "$n бьёт $N на %d.", 5);
    EXPECT_EQ(cap.take(actor), "Иван бьёт Мария на 5.\r\n");
    // The builder's text is never a printf format.
    EXPECT_EQ(cap.take(victim), "Иван бьёт тебя на %d.\r\n");
    EXPECT_EQ(cap.take(seer), "Иван бьёт Мария на 5.\r\n");
}

TEST_F(ActTest, ReentryIsRefused)
{
    LogCapture log;
    // The inner act() runs while the outer one is still working on this recipient. It has to be
    // dropped with a bug line, and the outer message must still arrive unharmed.
    ActBuilder builder = [](CHAR_DATA* r, void*) -> const char* {
        act(r, nullptr, nullptr, TO_CHAR, POS_DEAD, "Вложенное сообщение.");
        return nullptr;
    };
    act_per_recipient(actor, nullptr, nullptr, TO_CHAR, POS_RESTING, builder, nullptr, "Снаружи.");
    EXPECT_EQ(cap.take(actor), "Снаружи.\r\n");
    EXPECT_NE(log.text().find("act: called again while formatting"), std::string::npos);
    // The guard is released afterwards.
    act(actor, nullptr, nullptr, TO_CHAR, POS_RESTING, "Потом.");
    // Were the guard left set after a refusal, this message and those after it would be refused
    // too.
    EXPECT_EQ(cap.take(actor), "Потом.\r\n");
}

TEST_F(ActTest, FormattingFaultsAreLogged)
{
    struct Case {
        const char* what;
        // The rows need calls of different shapes, so each one carries a function without captures
        // and gets the fixture as its argument.
        void (*run)(ActTest& t);
        const char* logged;
        const char* sent; // to the actor
    } const cases[] = {
        {"null format",
         [](ActTest& t) {
             const char* none = nullptr;
             act(t.actor, nullptr, nullptr, TO_CHAR, 0, none, 0);
         },
         "actf: Zero format", ""},
        {"no room", [](ActTest&) { act(nullptr, nullptr, nullptr, TO_ALL, 0, "Пусто."); },
         "show: Can not found act room", ""},
        {"show without a text",
         [](ActTest& t) {
             // show() is called directly, because act() reports a null format itself, under
             // another name, as the first row shows.
             show(nullptr, t.actor, nullptr, nullptr, nullptr, nullptr, nullptr, TO_CHAR, 0, nullptr, nullptr);
         },
         "show: Zero format", ""},
        {"a name code without its character",
         [](ActTest& t) { act(t.actor, nullptr, nullptr, TO_CHAR, 0, "$N здесь?"); },
         "act_parse_mob: ch is NULL", "??? здесь?\r\n"},
        {"an unknown code in a text argument is copied",
         [](ActTest& t) { act(t.actor, "цена $q", nullptr, TO_CHAR, 0, "$t"); },
         "act_output: unknown code $q in \"$t\"", "Цена $q\r\n"},
        {"an unknown case letter is the nominative",
         [](ActTest& t) { act(t.actor, "Петр||а|у|а|ом|е", nullptr, TO_CHAR, 0, "$zx"); },
         "act_output: unknown case code: x", "Петр\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        c.run(*this);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_EQ(cap.take(actor), c.sent);
    }
}

// ---------------------------------------------------------------------------
// Script checks and the flag table

TEST(ActScriptCheck, FormatsAgainstArgumentTypes)
{
    // Type numbers as the check takes them, named in its messages as STRING, CHAR, OBJ and INT.
    // The table also uses 5, reported as ROOM, and 42, which is no known type and is reported as
    // "BUG!" instead of being looked up blindly.
    constexpr int S = 2, C = 3, O = 4, I = 1;
    struct Case {
        // Arguments 1 to 3 in order. In the refused rows $n looks at the first, the lower-case $p,
        // $t and $z at the second, and the upper-case $N, $O, $T and $L at the third.
        int types[3];
        // The codes allowed here are not quite those of act() itself: $Dv names a door in the
        // first test above but is refused in a script. The marks $$ and $^ need no argument, and
        // bars after $g or $y are taken as alternatives.
        const char* format;
        const char* logged; // null: accepted
    } const cases[] = {
        {{C, O, C}, "$n кладёт $p рядом с $N, $$ и $^.", nullptr},
        {{C, S, S}, "$c2 $t $T $l1 $Z4", nullptr},
        {{C, O, O}, "$g|он|она|| $P", nullptr},
        {{C, S, 0}, "знак $y$||б|", nullptr},
        {{I, 0, 0}, "$n", "act(): $n requires CHAR argument 1, passed INT"},
        {{C, S, 0}, "$p", "act(): $p requires OBJ argument 2, passed STRING"},
        {{C, O, 0}, "$t", "act(): $t requires STRING argument 2, passed OBJ"},
        {{C, O, 0}, "$z2", "act(): $z requires PADEGI_STRING argument 2, passed OBJ"},
        {{C, 0, O}, "$N", "act(): $N requires CHAR argument 3, passed OBJ"},
        {{C, 0, C}, "$O", "act(): $O requires OBJ argument 3, passed CHAR"},
        {{C, 0, C}, "$T", "act(): $T requires STRING argument 3, passed CHAR"},
        {{C, 0, 5}, "$L3", "act(): $L requires PADEGI_STRING argument 3, passed ROOM"},
        {{C, 0, 0}, "$q", "act(): use bad symbol $q"},
        {{C, 0, 0}, "$Dv", "act(): use bad symbol $D"},
        {{C, 0, 42}, "$N", "act(): $N requires CHAR argument 3, passed BUG!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        LogCapture log;
        // True is returned exactly for the rows that expect no bug line, so a refusal and its log
        // entry go together.
        EXPECT_EQ(check_act_arguments(c.types[0], c.types[1], c.types[2], c.format), c.logged == nullptr);
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        }
    }
}

TEST(ActFlagTable, NamesAndCombinedNames)
{
    const FLAG_TABLE& table = act_message_flag_table;
    // Stops the test on a mismatch, because row 35 is read directly below and must exist.
    ASSERT_EQ(table.row_count(), 36);
    EXPECT_STREQ(table.rows[0].name, "self");
    EXPECT_STREQ(table.rows[35].name, "ignore_morph");
    struct Case {
        // Some names stand for several bits: char is 0x9 and room is 0x6, which together make the
        // 0xF of all.
        const char* name;
        int value;
    } const cases[] = {
        {"char", 0x9}, {"room", 0x6}, {"both", 0xD}, {"all", 0xF}, {"visalways_all", TO_VISALWAYS_ALL},
        {"notvict", TO_OTHERS}, {"victim", TO_VICT}, {"notblind", TO_NOTBLIND}, {"visalways_c2", TO_VISALWAYS_C2},
        {"encode", TO_ENCODE}, {"ignore_morph", TO_IGNORE_MORPH}, {"notrigger", TO_NOTRIGGER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.value_by_name(c.name), c.value) << c.name;
    // The words of a list are joined bit by bit: 0x9 | 0x6 = 0xF, plus the bit of saveinbuf.
    EXPECT_EQ(table.list2flag("char room saveinbuf", 0, nullptr), uint64_t(0xF | TO_SAVEINBUF));
}

} // namespace
