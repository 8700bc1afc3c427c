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
    // During a fight the rounds print their blows and prompts between the
    // commands: the answer is awaited rather than the next prompt.
    static std::string answered(TcpDialogue& d, const std::string& line, const std::string& cp1251)
    {
        try {
            return d.answer(line, cp1251);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
            return "";
        }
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
    // Hit points enough to outlast the vagrant's blows while the test goes on.
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "HMV ", " 400 400 100 100 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "HMVP", "400 100 100"));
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
    answered(*alex, "убить бродягу", "Ты уже дерёшься с ним!");

    answered(*alex, "look", "Бродяга тут, сражается с ТОБОЙ!");
    // Both lines of the watcher's look come in one piece, before its prompt.
    std::string watched = answered(*boris, "look", YARD_NAME);
    watched += boris->expect(GAME_PROMPT);
    expect_said(watched, "Алекс тут, сражается с бродягой.");
    expect_said(watched, "Бродяга тут, сражается с Алексом.");

    answered(*alex, "quit", "Некуда бежать! Ты сражаешься.");
    answered(*alex, "west", "Бродяга не даёт тебе удрать!");
    answered(*alex, "kill -stop", "Нельзя, тебя атакуют!");
    // Still in the yard, still fighting.
    answered(*alex, "look", YARD_NAME);
    std::string still = answered(*boris, "look", YARD_NAME);
    still += boris->expect(GAME_PROMPT);
    expect_said(still, "Алекс тут, сражается с бродягой.");

    // Who does not fight cannot retreat.
    answered(*boris, "kill -стоп", "Ты и так не воюешь!");
}

} // namespace
