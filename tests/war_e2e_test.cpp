// A tournament with the real program over TCP: the organiser makes and
// tunes a template, pays and announces it, another player joins for the
// fee, and both read the sheet, the table and each other's talk.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

class TournamentOverTcp : public WorldOverTcp {};

TEST_F(TournamentOverTcp, OrganiserAnnouncesAndAPlayerJoins)
{
    for (const NewCharacter& c : {ALEX, BORIS})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Levl", "QuestPnts 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Gold", "500"));
    // Boris wants to hear of tournaments.
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(BORIS.name, "Act", 'E', true));

    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    expect_said(command(*alex, "tournament create"), "Шаблон турнира создан, его номер 1.");
    std::string answer = command(*alex, "tournament settings duration 30");
    expect_said(answer, "Длительность турнира теперь 30 тиков.");
    expect_said(answer, "Турнир теперь стоит на 5 qp дороже, общая стоимость 75.");
    answer = command(*alex, "tournament settings costgold 100");
    expect_said(answer, "Участие в этом турнире для всех будет стоить 100");

    alex->say("tournament start");
    const std::string invitation = boris->expect("турнире.");
    expect_said(invitation, "приглашает всех участвовать в турнире.");

    answer = command(*boris, "tournament join 1");
    expect_said(answer, "[TOUR]: Теперь ");
    expect_said(answer, "принимает участие в турнире!");

    answer = command(*boris, "tournament info 1");
    expect_said(answer, "Участников 1");
    expect_said(answer, "Идёт сбор участников, общее время турнира: 30");
    expect_said(answer, "Участвуют в туpниpе:");
    answer = command(*boris, "tournament show 1");
    expect_said(answer, "участников):");

    boris->say("tournament talk 50% и %s");
    expect_said(alex->expect("%s"), "]: 50% и %s");

    answer = command(*boris, "tournament frobnicate");
    expect_said(answer, "Hет такой команды.");
    expect_said(answer, "Допустимые команды: ");
    // The price was taken at the announcement.
    alex->say("quit");
    alex->expect_closed();
    EXPECT_EQ(saved_number(ALEX.name, "QuestPnts"), 25);
}

} // namespace
