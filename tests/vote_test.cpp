// Polls: who may vote, the refusals of a vote in their order, the count of
// answers, the results a voter sees, the sub-commands' guards and vote.txt.
#include "vote.h"

#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "paths.h"
#include "std/scoped_value.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The two parts are joined with no separator between them, so the directory entry has to end with
// its own.
std::string vote_file() { return std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_VOTE_FILE]; }

// Returns the bytes unchanged, line ends included, because the tests compare whole files. A file
// that cannot be opened gives an empty string and no error.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class VoteTest : public testing::Test {
public:
    // Members are initialised in the order they are declared, so the state and the time are saved
    // after the world is built and before this body changes them.
    VoteTest() : saved_state_(mud_state), saved_time_(current_time)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        // A round, known time: the file test compares the start and end stamps as literal numbers.
        current_time = 1'700'000'000;
        remove(vote_file().c_str());
        vote_data = VOTE_DATA();
        // Oleg may vote by his level of 40 alone. Zeus, with trust 110, runs the polls. Ivan is
        // attached as well, and the tests that need a second voter raise his level first.
        voter = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 40, w.square);
        god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 110, w.square);
        god->trust = 110;
        for (CHAR_DATA* ch : {voter, god, w.ivan})
            cap.attach_playing(ch);
    }
    // The poll and its file outlive a test unless they are cleared, so both are reset here as well
    // as in the constructor.
    ~VoteTest() override
    {
        remove(vote_file().c_str());
        vote_data = VOTE_DATA();
        current_time = saved_time_;
        mud_state = saved_state_;
    }

    // Old output is dropped first, so the result is the answer to this command alone. The copy
    // gives do_vote a writable, terminated buffer.
    std::string run(CHAR_DATA* ch, const std::string& argument)
    {
        cap.take(ch);
        std::string text = argument;
        do_vote(ch, text.data());
        return cap.take(ch);
    }
    // A running poll of two answers, started an hour ago.
    void running_poll(const char* text = "Куда пойдём?\n1: в лес\n2: в горы\n")
    {
        // The clock is set back for the start command alone, which gives a start of 1699996400
        // against a present of 1700000000. It is moved forward again before the check, so a failed
        // start does not leave the time wrong. The ASSERT leaves this helper, not the test that
        // called it.
        vote_data.reset();
        vote_data.text = text;
        current_time -= 3600;
        const std::string started = run(god, "start");
        current_time += 3600;
        ASSERT_TRUE(holds(started, "Объявляется новое голосование.\r\n")) << started;
    }

    SavingScope saving{false};
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* voter;
    CHAR_DATA* god;

private:
    int saved_state_;
    int64_t saved_time_;
};

TEST_F(VoteTest, Eligibility)
{
    // Petr starts at level 39 with one incarnation, short of each condition, and a row changes one
    // thing. Any one of them is enough: level 40, two incarnations, 100 quests or trust 102. The
    // 99 quests mark the near miss.
    struct Case {
        const char* name;
        void (*change)(CHAR_DATA*);
        bool eligible;
    } cases[] = {
        {"level 39, no remort, 99 quests", [](CHAR_DATA* ch) { ch->pcdata->stats[4] = 99; }, false},
        {"two incarnations", [](CHAR_DATA* ch) { ch->pcdata->incarnations = 2; }, true},
        {"level 40", [](CHAR_DATA* ch) { ch->level = 40; }, true},
        {"100 quests", [](CHAR_DATA* ch) { ch->pcdata->stats[4] = 100; }, true},
        {"trust 102", [](CHAR_DATA* ch) { ch->trust = 102; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each row, so that one row's change does not make the next one eligible.
        CHAR_DATA* ch = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 39, w.square);
        ch->pcdata->incarnations = 1;
        c.change(ch);
        EXPECT_EQ(c.eligible, vote_eligible(ch));
        if (!c.eligible) {
            cap.attach(ch);
            std::string text = "show";
            do_vote(ch, text.data());
            EXPECT_EQ("Чего?\r\n", cap.take(ch));
        }
    }
    EXPECT_FALSE(vote_eligible(w.add_mobile(w.wolf_proto, w.square)));
}

TEST_F(VoteTest, RefusalsInOrder)
{
    EXPECT_EQ("Сейчас нет голосования.\r\n", run(voter, "1"));
    running_poll();
    EXPECT_EQ("Ну... тебе то зачем?\r\n", run(god, "1"));
    {
        // The waiting area is replaced for this block alone. The voter is moved back to the square
        // before it ends, so the later refusals do not come from where he stands.
        AREA_DATA* threshold = w.add_area("threshold", "Преддверие", 90, 99);
        ROOM_INDEX_DATA* waiting = w.add_room(threshold, 90, "Waiting");
        ScopedValue<AREA_DATA*> newcomers(waiting_area, threshold);
        voter->put_in_room(waiting, false);
        EXPECT_EQ("Ты пока ещё в Преддверии.\r\n", run(voter, "1"));
        voter->put_in_room(w.square, false);
    }
    EXPECT_EQ("Надо указать номер варианта от 1 до 2.\r\n", run(voter, "3"));
    EXPECT_EQ("Надо указать номер варианта от 1 до 2.\r\n", run(voter, "0"));
    EXPECT_EQ("Принято. Спасибо за участие.\r\n", run(voter, "1"));
    EXPECT_EQ("Твоё мнение уже учтено.\r\n", run(voter, "1"));
    // Answer n is counted in counters[n - 1]. The second attempt was refused and must not have
    // raised the count.
    EXPECT_EQ(1, vote_data.counters[0]);
    run(god, "stop");
    // Ivan has not voted and is now eligible, so his refusal can come just from the poll being
    // over.
    w.ivan->level = 40;
    EXPECT_EQ("Голосование уже окончено.\r\n", run(w.ivan, "1"));
    // A vote in the second the poll started counts as cast.
    run(god, "start");
    // The clock has not moved, so the new start equals the voter's stamp, 1700000000; equal stamps
    // count as a vote in this poll.
    EXPECT_EQ("Твоё мнение уже учтено.\r\n", run(voter, "2"));
    // A later restart lets everybody vote again; the counters stay.
    run(god, "stop");
    // One second later the start is 1700000001, newer than his stamp, and he may vote again.
    current_time += 1;
    run(god, "start");
    EXPECT_EQ("Принято. Спасибо за участие.\r\n", run(voter, "2"));
    EXPECT_EQ(1, vote_data.counters[0]);
    EXPECT_EQ(1, vote_data.counters[1]);
}

TEST_F(VoteTest, AnswerCount)
{
    EXPECT_EQ(2, vote_count_answers("q\n1: a\n2: b\n4: d\n"));
    EXPECT_EQ(0, vote_count_answers("q\n2: b\n"));
    std::string eleven = "q\n";
    for (int i = 1; i <= 11; ++i)
        eleven += std::to_string(i) + ": x\n";
    EXPECT_EQ(11, vote_count_answers(eleven.c_str()));
    for (const char* text : {eleven.c_str(), "q\n1: only\n"}) {
        vote_data.reset();
        vote_data.text = text;
        EXPECT_EQ("В тексте голосования должно быть от 2 до 10 строк вида: '1: первый вариант ответа', "
                  "'2: второй вариант ответа',... \r\n",
                  run(god, "start"));
    }
}

TEST_F(VoteTest, ResultsAndWhoSeesThem)
{
    running_poll("Q\n1: в лес\n2: в горы\n3: домой\n");
    std::string shown = run(voter, "show");
    EXPECT_TRUE(holds(shown, "Чтобы проголосовать наберите: 'голос 1...3'")) << shown;
    EXPECT_TRUE(holds(shown, "Количество проголосовавших: 0.")) << shown;
    EXPECT_FALSE(holds(shown, "Результаты")) << shown;
    shown = run(god, "show");
    // With no votes at all the percentages are 0, so the division by the total has to be guarded.
    EXPECT_TRUE(holds(shown, "   0 (  0%) - Вариант в лес\r\n")) << shown;

    // Two counters are filled by hand and the voter adds the last vote, giving 2, 2 and 0 out of
    // 4, or 50, 50 and 0 percent.
    vote_data.counters[0] = 1;
    vote_data.counters[1] = 2;
    run(voter, "1"); // 2, 2, 0
    run(god, "stop");
    run(god, "visible");
    shown = run(voter, "show");
    EXPECT_TRUE(holds(shown, "Голосование закончено:")) << shown;
    EXPECT_TRUE(holds(shown, "   2 ( 50%) - Вариант в лес\r\n")) << shown;
    EXPECT_TRUE(holds(shown, "   2 ( 50%) - Вариант в горы\r\n")) << shown;
    EXPECT_TRUE(holds(shown, "   0 (  0%) - Вариант домой\r\n")) << shown;
    EXPECT_TRUE(holds(shown, "Количество проголосовавших: 4.")) << shown;
    // One third with integer division.
    vote_data.counters[2] = 2;
    // Now 2 of 6 votes: 200 / 6 is cut to 33, not rounded.
    EXPECT_TRUE(holds(run(voter, "show"), "   2 ( 33%) - Вариант в лес\r\n"));
    // Who neither voted nor skipped sees the count only.
    w.ivan->level = 40;
    // The poll is just as visible as it was for Oleg; what Ivan lacks is a vote or a skip of his
    // own, and the text tells him how to skip.
    shown = run(w.ivan, "show");
    EXPECT_FALSE(holds(shown, "Результаты")) << shown;
    EXPECT_TRUE(holds(shown, "vote cat") || holds(shown, "голос пропустить")) << shown;
}

TEST_F(VoteTest, SubCommandGuards)
{
    for (const char* sub : {"read", "show", "cat", "delete", "open", "close", "visible", "invisible", "log",
                            "nolog", "stop"})
        EXPECT_EQ("Сейчас нет голосования.\r\n", run(god, sub)) << sub;
    EXPECT_EQ("Голосование ещё не создано.\r\n", run(god, "start"));
    running_poll();
    struct Flag {
        const char* on;
        const char* off;
        int bit;
    } flags[] = {{"visible", "invisible", VOTE_VISIBLE}, {"open", "close", VOTE_OPEN}, {"log", "nolog", VOTE_LOG}};
    for (const Flag& f : flags) {
        // The flags are off in a new poll, so switching off comes first and must change nothing.
        // Each round ends with the flag off again, as the next one expects.
        EXPECT_EQ("Уже.\r\n", run(god, f.off)) << f.off;
        EXPECT_TRUE(holds(run(god, f.on), "Готово.\r\n")) << f.on;
        EXPECT_TRUE(vote_data.flags & f.bit);
        EXPECT_EQ("Уже.\r\n", run(god, f.on)) << f.on;
        EXPECT_EQ("Готово.\r\n", run(god, f.off)) << f.off;
    }
    EXPECT_EQ("Голосование уже запущено.\r\n", run(god, "start"));
    EXPECT_EQ("Сначала закончите предыдущее голосование.\r\n", run(god, "new"));
    EXPECT_EQ("Сначала остановите голосование.\r\n", run(god, "edit"));
    // Mortals neither see nor reach the immortal rows.
    const std::string usage = run(voter, "stop");
    EXPECT_EQ("Допустимые параметры: <номер>, читать, показать, пропустить.\r\n", usage);
    EXPECT_TRUE(holds(run(god, "zzz"), ", старт, стоп.\r\n"));

    // The file must exist before the deletion, or its absence afterwards would prove nothing.
    ASSERT_FALSE(read_file(vote_file()).empty());
    EXPECT_TRUE(holds(run(god, "delete"), "Готово.\r\n"));
    EXPECT_EQ(nullptr, fopen(vote_file().c_str(), "rb"));
    EXPECT_EQ(-1, vote_data.start);
}

TEST_F(VoteTest, FileRoundTripAndDamage)
{
    running_poll();
    run(voter, "2");
    run(god, "stop");
    const std::string saved = read_file(vote_file());
    // The first line holds start, end, flags and the number of answers, the second the ten
    // counters, and the text follows up to a closing tilde. The start is an hour before the end:
    // 1700000000 - 3600 = 1699996400.
    EXPECT_EQ("1699996400 1700000000 " + std::to_string(VOTE_CREATED) + " 2\n0 1 0 0 0 0 0 0 0 0 \n"
              "Куда пойдём?\n1: в лес\n2: в горы\n~\n",
              saved);
    // The poll in memory is blanked first, so the values checked next can have come from the file
    // alone. Saving them again must give the same bytes.
    vote_data = VOTE_DATA();
    vote_data.load();
    EXPECT_EQ(1700000000, vote_data.end);
    EXPECT_EQ(1, vote_data.counters[1]);
    EXPECT_EQ(2, vote_data.count);
    remove(vote_file().c_str());
    vote_data.save();
    EXPECT_EQ(saved, read_file(vote_file()));

    // Three kinds of damage: a letter where a number belongs, 12 answers where ten is the most,
    // and a text without its closing tilde.
    for (const char* damaged : {"1 2 x 2\n0 0 0 0 0 0 0 0 0 0 \nq~\n", "1 -1 16 12\n0 0 0 0 0 0 0 0 0 0 \nq~\n",
                                "1 -1 16 2\n0 0 0 0 0 0 0 0 0 0 \nno end\n"}) {
        SCOPED_TRACE(damaged);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before load_vote reads it.
        std::ofstream(vote_file(), std::ios::binary) << damaged;
        vote_data = VOTE_DATA();
        LogCapture log;
        load_vote();
        EXPECT_TRUE(holds(log.text(), vote_file())) << log.text();
        // A start of -1 means there is no poll, the same state as after a deletion. The damaged
        // file must stay as it was and not be overwritten by an empty poll.
        EXPECT_EQ(-1, vote_data.start);
        EXPECT_EQ(damaged, read_file(vote_file()));
    }
}

TEST_F(VoteTest, RemindersAtEntryAndUnread)
{
    running_poll();
    std::string text;
    cap.take(voter);
    vote_remind(voter);
    EXPECT_EQ("     Ты можешь проголосовать (справка голосовать)\r\n", cap.take(voter));
    vote_remind(god);
    EXPECT_EQ("", cap.take(god));
    // Skipping sets the voter's stamp just as a vote does, which silences the reminder.
    run(voter, "cat");
    vote_remind(voter);
    EXPECT_EQ("", cap.take(voter));
    // A stamp of an earlier poll is cleared at entry; the current one stays.
    vote_login_check(voter);
    EXPECT_EQ(current_time, voter->pcdata->login.last_vote);
    // Five seconds before the start the stamp belongs to an earlier poll, so the login check
    // resets it to 0.
    voter->pcdata->login.last_vote = vote_data.start - 5;
    vote_login_check(voter);
    EXPECT_EQ(0, voter->pcdata->login.last_vote);
}

} // namespace
