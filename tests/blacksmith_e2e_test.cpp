// The smith and the identifier of the shipped world, over TCP: the
// workshop behind the smithy, a player with a sword of level 40, 300 quest
// points and 200 gold.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter BSE_KUZMA{"Kuzma", "Кузьма", "Secr3t", ""};
// Kept as text because set_line() takes the value of the line as a string.
const char* const BSE_WORKSHOP = "3211";

class BlacksmithOverTcp : public WorldOverTcp {
protected:
    // Kuzma of level 10 in the workshop, lines without colour, with the
    // sword, the quest points and the gold.
    void bse_prepare()
    {
        // The character has to exist before his lines can be changed by name. The macro stops this
        // helper when a step fails, since a fatal failure inside a called function only leaves
        // that function.
        ASSERT_NO_FATAL_FAILURE(make(BSE_KUZMA));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(BSE_KUZMA.name, "Act ", 'T', false));
        // The value carries a line break, so one call sets the level and adds a QuestPnts line
        // below it.
        ASSERT_NO_FATAL_FAILURE(set_line(BSE_KUZMA.name, "Levl", "10\nQuestPnts 300"));
        ASSERT_NO_FATAL_FAILURE(set_line(BSE_KUZMA.name, "Gold", "200"));
        ASSERT_NO_FATAL_FAILURE(set_line(BSE_KUZMA.name, "Room", BSE_WORKSHOP));
        // The old belongings go first, so that "меч" can only mean the sword added next.
        ASSERT_NO_FATAL_FAILURE(drop_objects(BSE_KUZMA.name));
        ASSERT_NO_FATAL_FAILURE(add_block(BSE_KUZMA.name, "#O\nVnum 3015\nLev 40\nEnd\n\n"));
    }
};

TEST_F(BlacksmithOverTcp, TheSmithSharpensTheSwordAndTheAppraiserNamesItsValues)
{
    // All changes come before come_back(), so that he enters the game with them.
    ASSERT_NO_FATAL_FAILURE(bse_prepare());
    auto kuzma = come_back(BSE_KUZMA);

    expect_said(command(*kuzma, "blacksmith"), "Кто-то шепчет 'Посмотри на трон'.");
    const std::string list = command(*kuzma, "blacksmith list");
    expect_said(list, "Оружейник говорит тебе 'Я могу сделать для тебя следующее:'");
    expect_said(list, "    sharp                       Заточить (sharp) оружие уровень предмета * 5 qp, уровень +2");
    expect_said(list, "     vamp                  Вернуть оружию флаг vampiric    0 qp");
    expect_said(list, "Hабери 'blacksmith <команда> <объект>' для нужного тебе действия.");
    expect_said(list, "только игроки (PK) (скидка в 2 раза) и (-PK-) (скидка в 5 раз).");
    expect_said(command(*kuzma, "blacksmith discount list"), "Тебе скидка не положена.");
    // Option words are case-sensitive, and the refusal costs nothing: the score below still starts
    // from 300.
    expect_said(command(*kuzma, "blacksmith SHARP меч"), "Я не умею это делать.");

    // Level 40 * 5 is 200 quest points, which leaves 100 of the 300.
    const std::string sharpened = command(*kuzma, "blacksmith sharp меч");
    expect_said(sharpened, "Ты даёшь меч оружейнику.");
    expect_said(sharpened, "Оружейник, держа оружие в руке, проводит пальцем по лезвию.");
    expect_said(sharpened, "Лезвие меча на мгновение раскаляется докрасна.");
    expect_said(sharpened, "Оружейник возвращает тебе меч.");
    expect_said(sharpened, "Оружейник говорит тебе 'Теперь твоё оружие будет острым, как бритва.'");
    EXPECT_TRUE(line_has(command(*kuzma, "score"), {"Квест-очки", "100"}));
    EXPECT_NE(server_.console().find("QP_spent: Kuzma blacksmith sharp меч (200 QP)"), std::string::npos)
        << server_.console();

    const std::string identified = command(*kuzma, "identify меч");
    expect_said(identified, "Ты даёшь меч оценщику, он задумывается и произносит:");
    // Sharpening added 2 to the level of 40.
    expect_said(identified, "уровень: 42");
    expect_said(identified, "Флаги оружия: острое");
    expect_said(identified, "Оценщик возвращает тебе меч и берёт с тебя 20 золотых монет.");
    // The identifier took 20 of the 200 gold; the smith took none.
    expect_said(command(*kuzma, "worth"), "У тебя 180 золотых");

    kuzma->say("west");
    kuzma->expect("Кузница");
    // Reads away the rest of the room's text, so that it does not mix with the next reply.
    kuzma->drain(300);
    // The smith does not serve from the next room. Without a right to a discount that refusal
    // comes first, so the second reply is the same as in the workshop.
    expect_said(command(*kuzma, "blacksmith list"), "Ты не можешь сделать это тут.");
    expect_said(command(*kuzma, "blacksmith discount list"), "Тебе скидка не положена.");
}

} // namespace
