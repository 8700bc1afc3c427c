// The questmaster's shop with the real program on the shipped world, over
// TCP: a player with 600 quest points reads the list, buys trains until his
// points run short, an inscribed potion and an oath, and the oath outlives
// quitting.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// The value is kept as text because it is written straight into a line of the player's file.
const char* const QSE_SHOP_ROOM = "3700";

// The helper holds ASSERT macros, which return from the function they stand in, so it must be
// void. A failure there ends only the helper, which is why the test wraps each call in
// ASSERT_NO_FATAL_FAILURE.
class QuestShopOverTcp : public WorldOverTcp {
protected:
    // The key's line set to the value, or added when the file has none.
    void put_line(const std::string& name, const std::string& key, const std::string& value)
    {
        // The line break before the key and the blank after it make this match a whole key at the
        // start of a line, not a key that merely contains this one.
        if (read_file(player_file(name)).find("\n" + key + " ") != std::string::npos)
            ASSERT_NO_FATAL_FAILURE(set_line(name, key, value));
        else
            ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Levl", key + " " + value));
    }
};

TEST_F(QuestShopOverTcp, APlayerBuysWithHisQuestPointsAndTakesAnOath)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    // The file is edited between making the player and his next login, so the game loads the room,
    // points and ethos from it. Ethos 2 is neutral, so the list should offer lawful and chaotic
    // but not neutral.
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Room", QSE_SHOP_ROOM));
    ASSERT_NO_FATAL_FAILURE(put_line(ALEX.name, "QuestPnts", "600"));
    ASSERT_NO_FATAL_FAILURE(put_line(ALEX.name, "Ethos", "2"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Incr", "1"));
    auto alex = come_back(ALEX);

    std::string list = command(*alex, "quest list");
    expect_said(list, "Ты просишь у распорядителя наград список квестовых покупок.");
    expect_said(list, "Ты можешь купить:");
    expect_said(list, "  500qp...........3 тренировки (trains, тренировки)");
    expect_said(list, "    0qp...........Смена этоса на Lawful (lawful, законопослушный)");
    expect_said(list, "    0qp...........Смена этоса на Chaotic (chaotic, хаотический)");
    EXPECT_FALSE(plain_holds(list, "Neutral")) << visible(list);
    EXPECT_FALSE(plain_holds(list, "(pk)")) << "a peaceful player has no PK row\n" << visible(list);
    expect_said(list, "<покупка>");

    expect_said(command(*alex, "quest buy trains"), "даёт тебе 3 тренировки.");
    // 600 - 500 leaves 100, too few for a second set at 500. The blank after the number keeps 1000
    // from matching.
    expect_said(command(*alex, "quest points"), "У тебя 100 ");
    const std::string refused = command(*alex, "quest buy trains");
    expect_said(refused, "Распорядитель наград произносит 'Извини, Алекс, но у тебя слишком мало квестовых очков, "
                         "чтобы купить это.'");

    expect_said(command(*alex, "quest buy protection"), "даёт тебе");
    expect_said(command(*alex, "look protection"), "На нём нанесена надпись с именем владельца - Alex.");
    expect_said(command(*alex, "quest buy zzz"), "Этого нет в списке покупок.");
    expect_said(command(*alex, "quest buy"), "<покупка>");

    expect_said(command(*alex, "quest buy lawful"), "отныне строго следовать законам.");
    alex->say("quit");
    alex->expect_closed();
    // The file is read only after the connection has closed, so that quitting has saved it. The
    // points add up as 600 - 500 - 50 for the potion - 0 for the first oath = 50.
    EXPECT_EQ(saved_number(ALEX.name, "Ethos"), 1);
    EXPECT_GT(saved_number(ALEX.name, "LastBuy"), 0);
    EXPECT_EQ(saved_number(ALEX.name, "QuestPnts"), 50);

    alex = come_back(ALEX);
    list = command(*alex, "quest list");
    expect_said(list, "Ты можешь купить:");
    EXPECT_FALSE(plain_holds(list, "Смена этоса")) << "not within three days\n" << visible(list);
}

} // namespace
