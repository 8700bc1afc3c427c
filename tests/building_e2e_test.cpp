// Player homes with the real program over TCP on the shipped world: the
// homes off the shepherds' lane are bound at boot, their owner sets his
// home point before his door and a stranger cannot.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

TEST_F(WorldOverTcp, AnOwnerSetsHisHomePointBeforeHisDoor)
{
    for (const NewCharacter& c : {ALEX, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    // The shepherds' lane, with Alex's door to the north.
    for (const NewCharacter& c : {ALEX, VERA})
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", "3063"));
    auto alex = come_back(ALEX);
    auto vera = come_back(VERA);

    expect_said(command(*alex, "homerecall set"),
                "Точка установлена.\r\nПеренос точки в другое место будет стоить 100 квестовых очков.");
    expect_said(command(*alex, "домвозврат установить"), "У тебя уже установлена точка возврата здесь.");
    expect_said(command(*vera, "homerecall set"), "Ты не можешь установить точку возврата здесь.");
    expect_said(command(*vera, "homerecall"), "Сейчас не указано, какой особняк ты считаешь своим домом.");

    EXPECT_EQ(server_.console().find("without HOME_DATA"), std::string::npos) << server_.console();
    EXPECT_EQ(server_.console().find("Found home conflict"), std::string::npos) << server_.console();
}

} // namespace
