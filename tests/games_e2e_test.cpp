// The game command and the labyrinth with the real program over TCP on the
// shipped world.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Shared ground for tests that talk to the running server. A character is made first, its saved
// lines are edited while it is away, and only then does it come back, so it enters the world with
// the edited values.
class GamesOverTcp : public WorldOverTcp {
protected:
    // A level-40 character (or the level given) standing by the old well
    // above the labyrinth.
    void make_at_well(const NewCharacter& c, const char* level)
    {
        // An ASSERT that fails inside a helper leaves only that helper. The wrapper passes the
        // stop on, and callers wrap make_at_well in the same way.
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", level));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", "3077"));
    }
};

TEST_F(GamesOverTcp, TheGameCommandWithoutGames)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    // Boris is raised before he comes back, because his longer list of commands is compared with
    // the one Alex gets.
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Levl", "110"));
    auto alex = come_back(ALEX);

    std::string answer = command(*alex, "game");
    expect_said(answer, "Возможные команды: статистика, список, присоединиться, информация, говорить, отменить.\r\n");
    answer = command(*alex, "game list");
    expect_said(answer, "Список игр.\r\n"
                        "+----+--------------+--------+---------+------------------------------\r\n"
                        "|  N |      Тип     | Игроки |  Уровни | Информация\r\n"
                        "+----+--------------+--------+---------+------------------------------\r\n"
                        "\r\n"
                        "Всего:  0 игр. \r\n");
    expect_said(command(*alex, "game join"), "Введите номер игры, к которой хотите присоединиться.\r\n");
    expect_said(command(*alex, "game join abc"), "Нет такой игры.\r\n");
    expect_said(command(*alex, "game join 1"), "Нет такой игры.\r\n");
    expect_said(command(*alex, "game talk привет"), "Тебе не с кем поговорить.\r\n");

    auto boris = come_back(BORIS);
    // The Russian name of the same command. Where the list for Alex ends after "отменить", this
    // one goes on with six more words.
    answer = command(*boris, "игра");
    expect_said(answer, "отменить, остановить, статус, приключение, глобал, гремлины, сфера.\r\n");
}

class GameStatisticsOverTcp : public GamesOverTcp {
protected:
    void SetUp() override
    {
        // Written before the base SetUp runs, so the statistics are in place for whatever it
        // starts. The players stand in rising order of wins, the reverse of what the table must
        // show, so printing them in file order would fail.
        write_file(server_.directory() / "data" / "gqstat.xml",
                   "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<gqstat>\n"
                   "  <player><name>Miron</name><id>3</id><all>0</all><win>2</win></player>\n"
                   "  <player><name>Ratibor</name><id>1</id><all>10</all><win>5</win></player>\n"
                   "  <player><name>Zlata</name><id>2</id><all>12</all><win>9</win></player>\n"
                   "</gqstat>\n");
        WorldOverTcp::SetUp();
    }
};

TEST_F(GameStatisticsOverTcp, TheBestPlayersMostWinsFirst)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    auto alex = come_back(ALEX);
    const std::string answer = plain(command(*alex, "game statistics"));
    expect_said(answer, " Лучшие 25 участников заданий Богов:\r\n"
                        ".--------------------------------------.\r\n"
                        "| #|     Имя      |   Число(%) побед   |\r\n"
                        "|--+--------------+--------------------|\r\n");
    const size_t zlata = answer.find("Zlata");
    const size_t ratibor = answer.find("Ratibor");
    const size_t miron = answer.find("Miron");
    // Only the last position needs this check. npos is the largest size_t, so a missing Zlata or
    // Ratibor already fails a comparison below, while a missing Miron would pass.
    ASSERT_NE(miron, std::string::npos) << visible(answer);
    EXPECT_LT(zlata, ratibor);
    EXPECT_LT(ratibor, miron);
    // The percentage is wins over games played: 9 of 12 gives 75. Miron has 2 wins and 0 games,
    // and the expected 200% is what a divisor of 1 gives, so the zero must not reach the division.
    EXPECT_TRUE(line_has(answer, {"1|", "Zlata", "9 ( 75%)"})) << visible(answer);
    EXPECT_TRUE(line_has(answer, {"3|", "Miron", "2 (200%)"})) << visible(answer);
}

TEST_F(GamesOverTcp, APlayerWalksTheLabyrinthAndFindsHisCopyAgain)
{
    ASSERT_NO_FATAL_FAILURE(make_at_well(ALEX, "40"));
    auto alex = come_back(ALEX);

    std::string answer = command(*alex, "down");
    expect_said(answer, "Ты входишь на первый уровень Лабиринта.");
    expect_said(answer, "Винтовая лестница");
    command(*alex, "north");
    expect_said(command(*alex, "north"), "Первый ярус: зал хранителя");
    answer = command(*alex, "east");
    expect_said(answer, "Ты попадаешь на следующий уровень Лабиринта.");
    expect_said(answer, "Второй ярус: порог");
    // Going back must lead into the hall he left, with its keeper, and the step east after it puts
    // him on the second level for the rest of the test.
    answer = command(*alex, "west");
    expect_said(answer, "Ты возвращаешься на предыдующий уровень Лабиринта.");
    expect_said(answer, "Первый ярус: зал хранителя");
    expect_said(answer, "Хранитель лестницы молча смотрит на тебя из ниши.");
    expect_said(command(*alex, "east"), "Второй ярус: порог");

    // Whatever he leaves in his copy is there when he comes back to it.
    command(*alex, "drop all");
    // Taken after the drop, so this text includes what lies on the floor; the same look is
    // compared with it after the return.
    answer = command(*alex, "look");
    alex->say("quit");
    // Waits until the server has closed the connection, so the saved file is read only after the
    // quit has been dealt with.
    alex->expect_closed();
    EXPECT_EQ(saved_number(ALEX.name, "Room"), 500008);

    alex = come_back(ALEX);
    const std::string again = command(*alex, "look");
    expect_said(again, "Второй ярус: порог");
    // The two texts must be equal as a whole. A fresh copy of the room would have the same name
    // but not the things he dropped.
    EXPECT_EQ(plain(again), plain(answer)) << "the same copy, with what he left";
    expect_said(command(*alex, "west"), "Первый ярус: зал хранителя");
}

TEST_F(GamesOverTcp, BelowTheLevelTheLabyrinthIsClosed)
{
    // One level below the 40 with which the walk above succeeds, so this pins the exact boundary.
    ASSERT_NO_FATAL_FAILURE(make_at_well(ALEX, "39"));
    auto alex = come_back(ALEX);
    const std::string answer = command(*alex, "down");
    expect_said(answer, "Извини, но сейчас этот уровень недоступен.");
    expect_said(command(*alex, "look"), "Старый колодец");
    alex->say("quit");
    alex->expect_closed();
    const std::string log = read_file(server_.directory() / "data" / "debug.log");
    // The log is read after the connection has closed. It names the room that could not be copied
    // and the character, which ties the refusal the player saw to the failed copy.
    EXPECT_NE(log.find("move_char: cannot create clone for room 500000, char Alex."), std::string::npos) << log;
}

} // namespace
