// Fighting with the real program on the shipped world, over TCP, as a new
// player tries it: no fights in the stable, none with a teacher, a blow at
// oneself, a fight with the vagrant behind the stable that a watcher sees,
// and a fight that holds its fighter: no quitting, no walking away, no
// retreat while the foe presses.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const char* const STABLE = "Храмовая конюшня";
const char* const YARD_NAME = "Задний двор конюшни";
const char* const YARD = "3071";
const char* const SCHOOL = "3070";

class FightOverTcp : public WorldOverTcp {
protected:
    void TearDown() override
    {
        if (HasFailure())
            ADD_FAILURE() << "console:\n" << server_.console();
    }

    static void expect_said(const std::string& said, const std::string& cp1251)
    {
        EXPECT_NE(plain(said).find(utf8(cp1251)), std::string::npos) << utf8(cp1251) << " not in\n" << visible(said);
    }
};

TEST_F(FightOverTcp, ANewPlayerStartsAFightAndCannotLeaveIt)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA}) {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    }
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Room", YARD));
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "Room", SCHOOL));
    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);
    auto alex = come_back(ALEX);

    // Teachers are under the gods' protection.
    expect_said(command(*vera, "kill teacher"), "Боги этого не одобрят.");

    // Alex walks from the altar into the stable, where nobody fights.
    expect_said(command(*alex, "east"), STABLE);
    expect_said(command(*alex, "kill horse"), "Не в этой комнате.");
    expect_said(command(*alex, "east"), YARD_NAME);
    expect_said(command(*alex, "kill alex"), "Ты бьёшь сам себя. БОЛЬНО!");

    boris->drain(200);
    expect_said(command(*alex, "kill vagrant"), "Ты атакуешь бродягу!");
    EXPECT_NO_THROW(boris->expect("Алекс атакует бродягу!"));
    expect_said(command(*alex, "убить бродягу"), "Ты уже дерёшься с ним!");

    expect_said(command(*alex, "look"), "Бродяга тут, сражается с ТОБОЙ!");
    const std::string watched = command(*boris, "look");
    expect_said(watched, "Алекс тут, сражается с бродягой.");
    expect_said(watched, "Бродяга тут, сражается с Алексом.");

    expect_said(command(*alex, "quit"), "Некуда бежать! Ты сражаешься.");
    expect_said(command(*alex, "west"), "Бродяга не даёт тебе удрать!");
    expect_said(command(*alex, "kill -stop"), "Нельзя, тебя атакуют!");
    // Still in the yard, still fighting.
    expect_said(command(*alex, "look"), YARD_NAME);
    expect_said(command(*boris, "look"), "Алекс тут, сражается с бродягой.");

    // Who does not fight cannot retreat.
    expect_said(command(*boris, "kill -стоп"), "Ты и так не воюешь!");
}

} // namespace
