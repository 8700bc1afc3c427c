// Portals and the config command with the real program on the shipped
// world, over TCP: the stone circle west of the temple street holds a
// lasting arch to the hollow, a one-use funnel and sealed gates; a leader
// takes his follower through both, and a player's settings survive quitting.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter DIMA{"Dima", "Дима", "Secr3t", ""};

const char* const CIRCLE = "3300";
const char* const CIRCLE_NAME = "Круг стоячих камней";
const char* const DESCENT = "3100";
const char* const DESCENT_NAME = "Спуск в лог";
const char* const GLADE_NAME = "Поляна за кругом";

class PortalsOverTcp : public WorldOverTcp {
protected:
    // Everybody reads the lines without colour (act letter T).
    void make_in(const NewCharacter& c, const char* room)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    }
};

// Alex leads and Boris follows; Vera watches the circle and Dima the descent
// into the hollow where the arch leads.
TEST_F(PortalsOverTcp, ALeaderTakesHisFollowerThroughTheArchAndTheFunnel)
{
    ASSERT_NO_FATAL_FAILURE(make_in(ALEX, CIRCLE));
    ASSERT_NO_FATAL_FAILURE(make_in(BORIS, CIRCLE));
    ASSERT_NO_FATAL_FAILURE(make_in(VERA, CIRCLE));
    ASSERT_NO_FATAL_FAILURE(make_in(DIMA, DESCENT));
    auto vera = come_back(VERA);
    auto dima = come_back(DIMA);
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    expect_said(command(*alex, "enter"), "Нет, нельзя это сделать.");
    expect_said(command(*alex, "enter нечто"), "Ты не видишь этого тут.");
    expect_said(command(*alex, "войти врата"), "Тут закрыто.");
    expect_said(command(*boris, "follow alex"), "Ты теперь следуешь за ");
    vera->drain(200);
    dima->drain(200);

    alex->say("enter арка");
    EXPECT_NO_THROW(alex->expect("Ты входишь в каменную арку."));
    EXPECT_NO_THROW(alex->expect(DESCENT_NAME));
    EXPECT_NO_THROW(boris->expect("Ты следуешь за Алексом."));
    EXPECT_NO_THROW(boris->expect(DESCENT_NAME));
    EXPECT_NO_THROW(vera->expect("Алекс входит в каменную арку."));
    EXPECT_NO_THROW(vera->expect("Борис входит в каменную арку."));
    EXPECT_NO_THROW(dima->expect("Алекс прибывает."));
    EXPECT_NO_THROW(dima->expect("Борис прибывает."));
    expect_said(command(*vera, "look"), "Каменная арка возвышается посреди круга");

    // Back to the circle on foot, by the stable and the altar.
    for (const char* step : {"north", "north", "west", "north", "north", "west"})
        command(*alex, step);
    expect_said(command(*alex, "look"), CIRCLE_NAME);
    boris->drain(500);
    EXPECT_NE(plain(command(*vera, "look")).find(utf8("Борис")), std::string::npos);
    vera->drain(200);

    alex->say("enter воронка");
    EXPECT_NO_THROW(alex->expect("Ты входишь в мерцающую воронку и оказываешься где-то..."));
    EXPECT_NO_THROW(alex->expect(GLADE_NAME));
    EXPECT_NO_THROW(alex->expect("Борис прибывает через мерцающую воронку."));
    EXPECT_NO_THROW(alex->expect("Мерцающая воронка исчезает."));
    EXPECT_NO_THROW(boris->expect("Ты следуешь за Алексом."));
    EXPECT_NO_THROW(boris->expect(GLADE_NAME));
    EXPECT_NO_THROW(vera->expect("Алекс входит в мерцающую воронку."));
    EXPECT_NO_THROW(vera->expect("Борис входит в мерцающую воронку."));
    EXPECT_NO_THROW(vera->expect("Мерцающая воронка исчезает."));
    const std::string circle = plain(command(*vera, "look"));
    EXPECT_EQ(circle.find(utf8("Мерцающая воронка")), std::string::npos) << visible(circle);
}

TEST_F(PortalsOverTcp, ConfigListsSwitchesAndKeepsTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(make_in(VERA, CIRCLE));
    auto vera = come_back(VERA);

    const std::string list = plain(command(*vera, "config"));
    for (const char* heading : {"Автоматически выполняемые команды", "Ограничения внешних воздействий",
                                "Anti-spamming и общение", "Разное"})
        EXPECT_NE(list.find(utf8(heading)), std::string::npos) << heading << "\n" << visible(list);
    for (const char* immortal : {"внум", "техформат", "Священный огонь", "видимвканалах", "игнортраст"})
        EXPECT_EQ(list.find(utf8(immortal)), std::string::npos) << immortal;
    expect_said(command(*vera, "config holylight"), "holylight - нет такой опции.");

    expect_said(command(*vera, "config призывать вкл"),
                "Теперь другие игроки могут призвать тебя.\r\nВнимание: тебя могут призвать не туда и не тогда, "
                "когда ты этого ожидаешь.");
    expect_said(command(*vera, "nosummon"), "Теперь другие игроки не смогут призвать тебя.");
    const std::string autoaffect = command(*vera, "config auto");
    expect_said(autoaffect, "воздействия");
    expect_said(autoaffect, "Формат команды:");
    expect_said(command(*vera, "config выходы карта"), "Выходы из комнаты выводятся в виде карты.");
    expect_said(command(*vera, "config флаги коротко"), "Выводятся только первые буквы флагов или точки.");
    expect_said(command(*vera, "config флаги"), "МИНИМАЛЬНО");
    const std::string language = command(*vera, "config язык");
    expect_said(language, "например:");
    expect_said(language, "режим двух языков");
    // An unknown word of the mansions option says nothing at all.
    vera->say("config особняки чтото");
    const std::string nothing = plain(vera->drain(500));
    EXPECT_EQ(nothing.find(utf8("особняки")), std::string::npos) << visible(nothing);
    EXPECT_EQ(nothing.find(utf8("Теперь")), std::string::npos) << visible(nothing);

    const std::string before = plain(command(*vera, "config"));
    vera->say("quit");
    vera->expect_closed();
    vera = come_back(VERA);
    const std::string after = plain(command(*vera, "config"));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(line_has(after, {"выходы", "КАРТА"})) << visible(after);
    EXPECT_TRUE(line_has(after, {"флаги", "КОРОТК"})) << visible(after);
    EXPECT_TRUE(line_has(after, {"призывать", "НЕТ"})) << visible(after);
}

} // namespace
