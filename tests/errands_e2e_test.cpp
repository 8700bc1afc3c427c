// The errand questors and the global quest with the real program on the
// shipped world, over TCP: a newcomer in the errand office greets the
// healer, the alchemist, the seer and the prospector; an immortal announces
// a global quest, two players join it, and it is stopped.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

// The room's vnum is kept as text because set_line takes the value of a saved line as a string.
const char* const ERRANDS_OFFICE = "4500";

class ErrandsOverTcp : public WorldOverTcp {
protected:
    // Sends one command and returns the reply put through plain, ready for a substring search. The
    // patience of 20000 is set before the command goes out and stays on the dialogue afterwards.
    static std::string said(TcpDialogue& d, const std::string& line)
    {
        d.set_patience(20000);
        return plain(command(d, line));
    }
    // Waits for a line sent without a command (an announcement); a text
    // that does not come in time fails the test.
    static void heard(TcpDialogue& d, const std::string& cp1251) { d.expect(cp1251, 20000); }
};

// The Room line is changed between make and come_back, so the character comes into play already
// standing in the office. The fatal-failure wrappers end the test if a preparation step fails,
// since the later dialogue would be meaningless.
TEST_F(ErrandsOverTcp, ANewcomerIsOfferedErrandsInTheOffice)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Room", ERRANDS_OFFICE));
    auto alex = come_back(ALEX);

    const std::string heal = said(*alex, "greet healer");
    EXPECT_NE(heal.find(utf8("Старый лекарь говорит тебе очень тихо: - ")), std::string::npos) << visible(heal);
    // The greeting is what hands out the errand, and the separate quest command then shows that it
    // was recorded and not just spoken.
    const std::string list = said(*alex, "quest");
    EXPECT_NE(list.find(utf8("Старый лекарь просит вылечить ")), std::string::npos) << visible(list);

    const std::string alchemy = said(*alex, "greet alchemist");
    EXPECT_NE(alchemy.find(utf8("Алхимик говорит тебе очень тихо: - ")), std::string::npos) << visible(alchemy);
    // By now the healer's errand has been taken and not finished, so this also checks that a
    // second questor still gives one to the same character.
    const std::string after = said(*alex, "quest");
    EXPECT_NE(after.find(utf8("Алхимику требуются реактивы: ")), std::string::npos) << visible(after);
    // The tail of the line reports how much has been handed over, which must be 0 for an errand
    // just taken.
    EXPECT_NE(after.find(utf8(", уже отдано: 0).")), std::string::npos) << visible(after);

    // The stony slope above the mines is a room to dig in.
    const std::string mining = said(*alex, "greet prospector");
    // Unlike the healer and the alchemist, the prospector's expected line has no words about
    // speaking very quietly, so the patterns are not interchangeable.
    EXPECT_NE(mining.find(utf8("Рудознатец говорит тебе: - ")), std::string::npos) << visible(mining);
    EXPECT_NE(mining.find(utf8(" в районе '")), std::string::npos) << visible(mining);

    const std::string search = said(*alex, "greet seer");
    // Three pieces of one reply are checked separately: what the seer speaks of, the start of the
    // vision and its end. The text between them may vary without breaking the test.
    EXPECT_NE(search.find(utf8(" Я говорю о ")), std::string::npos) << visible(search);
    EXPECT_NE(search.find(utf8("Внезапно ты видишь какую-то серую массу")), std::string::npos) << visible(search);
    EXPECT_NE(search.find(utf8(".. Видения внезапно исчезают.")), std::string::npos) << visible(search);
}

TEST_F(ErrandsOverTcp, TheEnchanterWantsTheShepherdsThingsEnchanted)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Room", ERRANDS_OFFICE));
    // The level is raised to 25 before the login, a step the newcomer's test does not take. Like
    // the room, it has to be in place before come_back.
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "25"));
    auto alex = come_back(ALEX);
    const std::string offer = said(*alex, "greet enchanter");
    EXPECT_NE(offer.find(utf8("Чародей говорит тебе очень тихо: - ")), std::string::npos) << visible(offer);
    EXPECT_NE(offer.find(utf8("пастух")), std::string::npos) << visible(offer);
    const std::string list = said(*alex, "quest");
    // The pattern stops in the middle of a word, so whatever ending the adjective takes for the
    // wanted item still matches.
    EXPECT_NE(list.find(utf8("Чародей ищет хорош")), std::string::npos) << visible(list);
}

TEST_F(ErrandsOverTcp, AnImmortalAnnouncesAGlobalQuestAndStopsIt)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    ASSERT_NO_FATAL_FAILURE(make(VERA));
    // Level 110 is what gives Boris the immortal's commands used below, and it must be written
    // before he comes back into the game.
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Levl", "110"));
    auto alex = come_back(ALEX);
    auto vera = come_back(VERA);
    auto boris = come_back(BORIS);

    expect_said(said(*boris, "game global start 1 10 3"), "Новый квест создан.");
    // The announcement reaches Alex without a command of his own, so it is awaited with heard.
    // Waiting here also makes sure the quest is known to him before he tries to join.
    heard(*alex, "Объявляется задание для ");
    expect_said(said(*alex, "game join 1"), "Ты присоединяешься к заданию.");
    expect_said(said(*vera, "game join 1"), "Ты присоединяешься к заданию.");
    // Vera's joining is checked from the other side too: Alex, who sent nothing, must be told of
    // it.
    heard(*alex, "Vera присоединяется к заданию.");
    const std::string list = said(*alex, "game list");
    // The 3 is the last number of the start command. The pattern ends inside the word for mobiles,
    // leaving its case ending free.
    EXPECT_NE(list.find(utf8("Надо убить 3 моб")), std::string::npos) << visible(list);
    const std::string info = said(*alex, "game info");
    EXPECT_NE(info.find(utf8("Участники:")), std::string::npos) << visible(info);
    EXPECT_NE(info.find("Alex"), std::string::npos) << visible(info);
    EXPECT_NE(info.find("Vera"), std::string::npos) << visible(info);

    // The targets form names each target's vnum in brackets.
    const std::string status = said(*boris, "game 1 status");
    expect_said(status, "Квестовые мобы:");
    const size_t open = status.find('(');
    // This must stop the test: with npos the sum open + 1 wraps to 0, and the number would be read
    // from the start of the reply instead of after the bracket.
    ASSERT_NE(open, std::string::npos) << visible(status);
    // stoi reads the digits after the bracket and stops at the first other character, so text
    // beginning "3001) wolf" would give 3001. Turning it back into a string leaves a bare vnum for
    // the next command.
    const std::string vnum = std::to_string(std::stoi(status.substr(open + 1)));
    // The reply is dropped on purpose, as the result is checked through the announcement Alex
    // receives and through his quest list.
    said(*boris, "game 1 hide " + vnum + " here -1");
    heard(*alex, "Одна из целей квеста спрятана. Участники смогут посмотреть подсказку после начала.");
    const std::string hidden = said(*alex, "game list");
    EXPECT_NE(hidden.find(utf8(", одна из целей квеста спрятана")), std::string::npos) << visible(hidden);

    expect_said(said(*vera, "game cancel"), "Ты отказываешься от участия в задании.");
    const std::string stopped = said(*boris, "game stop 1");
    expect_said(stopped, "Задание остановлено Бессмертными.");
    // Vera has left, so Alex is the one participant at the stop, and the cancellation text must be
    // missing. The second run below stops with both still joined and expects that text.
    EXPECT_EQ(stopped.find(utf8("Задание отменено.")), std::string::npos) << visible(stopped);

    // The same numbers are used again after the stop, and the new quest is once more joined as 1.
    expect_said(said(*boris, "game global start 1 10 3"), "Новый квест создан.");
    expect_said(said(*alex, "game join 1"), "Ты присоединяешься к заданию.");
    expect_said(said(*vera, "game join 1"), "Ты присоединяешься к заданию.");
    // A vnum of -1 stands where the first run gave a real target, and the command must answer that
    // no unique mobile was found.
    expect_said(said(*boris, "game 1 hide -1 here -1"), "Уникальных мобов не найдено.");
    const std::string cancelled = said(*boris, "game stop 1");
    expect_said(cancelled, "Задание остановлено Бессмертными.");
    expect_said(cancelled, "Задание отменено.");
}

} // namespace
