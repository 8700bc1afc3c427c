// The dungeon adventure and the sphere tournament announced, joined and
// shown with the real program over TCP, on the shipped world.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter DE_GOD{"Veles", "Велес", "Secr3t", ""};
const NewCharacter DE_HERO{"Ratmir", "Ратмир", "Secr3t", ""};
const NewCharacter DE_FRIEND{"Lada", "Лада", "Secr3t", ""};

class DungeonOverTcp : public WorldOverTcp {
protected:
    // The level is changed after the character is made and before come_back opens its session, so
    // the game meets the player at the wanted level. A fatal failure leaves only this helper,
    // which is why the tests wrap their calls to it too.
    void make_player(const NewCharacter& c, const char* level)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", level));
    }
};

TEST_F(DungeonOverTcp, AnAdventureIsAnnouncedJoinedAndShown)
{
    ASSERT_NO_FATAL_FAILURE(make_player(DE_GOD, "110"));
    ASSERT_NO_FATAL_FAILURE(make_player(DE_HERO, "42"));
    ASSERT_NO_FATAL_FAILURE(make_player(DE_FRIEND, "44"));
    // All three sessions are open before the announcement, so that nobody misses it.
    auto hero = come_back(DE_HERO);
    auto god = come_back(DE_GOD);
    auto lada = come_back(DE_FRIEND);

    // The hero comes first: had his command worked, there would already be a game.
    expect_said(command(*hero, "game dungeon start 40 46 3"), "Нет такой команды.");
    expect_said(command(*god, "game dungeon start 40 46 3"), "Новый квест создан.");
    // The announcement is no answer to a command of the hero's, so his connection is read until it
    // turns up.
    const std::string announced =
        read_until_one_of(*hero, {"Объявляется задание 3-й степени сложности для 40 - 46 уровней."});
    expect_said(announced, "[ПРИКЛЮЧЕНИЕ]: Объявляется задание 3-й степени сложности для 40 - 46 уровней.");

    expect_said(answer_until(*hero, "game join 1", {"Ты присоединяешься к заданию."}), "Ты присоединяешься к заданию.");
    // Her own answer is not checked here; what counts is that the hero, who joined earlier, is
    // told.
    command(*lada, "game join 1");
    expect_said(read_until_one_of(*hero, {"К заданию присоединяется"}), "К заданию присоединяется");

    const std::string info = answer_until(*hero, "game info", {"Всего 2 игрока."});
    for (const char* line : {"Задание 3-й степени сложности.", "тика до начала задания.", "Участники:", "0%",
                             "Всего 2 игрока."})
        expect_said(info, line);

    // Giving up before the start is not final, so the same player can join once more.
    expect_said(answer_until(*hero, "game cancel", {"Ты отказываешься от выполнения задания."}),
                "Ты отказываешься от выполнения задания.");
    expect_said(answer_until(*hero, "game join 1", {"Ты присоединяешься к заданию."}), "Ты присоединяешься к заданию.");
}

TEST_F(DungeonOverTcp, ATournamentIsAnnouncedAndJoined)
{
    ASSERT_NO_FATAL_FAILURE(make_player(DE_GOD, "110"));
    ASSERT_NO_FATAL_FAILURE(make_player(DE_HERO, "15"));
    auto hero = come_back(DE_HERO);
    auto god = come_back(DE_GOD);

    expect_said(command(*hero, "game sphere start 10 20"), "Неизвестный параметр.");
    expect_said(command(*god, "game sphere start 10 20"), "Турнир для 10-20 уровней создан.");
    expect_said(read_until_one_of(*hero, {"Объявляется турнир для 10 - 20 уровней."}),
                "[СФЕРА]: Объявляется турнир для 10 - 20 уровней.");
    // A wrong element lists the possible ones and does not count as joining, so the next attempt
    // still succeeds.
    expect_said(answer_until(*hero, "game join 1 water", {"Возможные параметры"}),
                "Возможные параметры: ");
    expect_said(answer_until(*hero, "game join 1 agnis", {"Ты присоединяешься к противостоянию стихий."}),
                "Ты присоединяешься к противостоянию стихий.");
}

} // namespace
