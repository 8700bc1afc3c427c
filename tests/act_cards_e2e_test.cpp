// Poker in the casino of the shipped world, with the real program over TCP.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "support/world_over_tcp.h"

namespace {

// Kept as text because it is written as the value of a line in the saved character.
constexpr const char* CARDS_GREEN_ROOM = "90005";

class CardsOverTcp : public WorldOverTcp {
protected:
    // The character has to exist before its saved lines can be changed. A fatal assertion leaves
    // only the function it stands in, so callers wrap this one in ASSERT_NO_FATAL_FAILURE again to
    // stop the test.
    void player_at_table(const NewCharacter& c)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", CARDS_GREEN_ROOM));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Gold", "1000"));
    }
    // What the client heard, colours taken out, up to and including the
    // line (cp1251); the rest waits for the next call.
    std::string hear(TcpDialogue& d, const std::string& cp1251)
    {
        // The first call for a client creates an empty record. Records are found by the address of
        // the dialogue, so the dialogue must live as long as the test listens to it.
        Heard& heard = heard_[&d];
        const std::string wanted = utf8(cp1251);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
        for (;;) {
            // Colours are taken out of the whole text, so that a code cut
            // between two reads is still recognised.
            const std::string text = plain(heard.raw);
            // The search starts where the last call stopped, so a line heard once cannot satisfy a
            // second wait.
            const size_t at = text.find(wanted, heard.used);
            if (at != std::string::npos) {
                // With 10 bytes used and a line of 5 found at 25, this returns 20 bytes and moves
                // the mark to 30.
                std::string said = text.substr(heard.used, at + wanted.size() - heard.used);
                heard.used = at + wanted.size();
                return said;
            }
            // The time is checked after the search, so bytes from the last read are still looked
            // at before giving up. The failure is not fatal: the mark stays where it was and the
            // test goes on.
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << wanted << " not heard in\n" << text.substr(heard.used);
                return text;
            }
            heard.raw += d.next_bytes(100);
        }
    }

    struct Heard {
        std::string raw;
        // Counts bytes of the text without colours, not of raw. It stays valid because raw only
        // grows at its end.
        size_t used = 0;
    };
    std::map<TcpDialogue*, Heard> heard_;
};

TEST_F(CardsOverTcp, AHandFromTheStakeToTheShowdownAndAQuitterLeavesTheTable)
{
    ASSERT_NO_FATAL_FAILURE(player_at_table(ALEX));
    ASSERT_NO_FATAL_FAILURE(player_at_table(BORIS));
    ASSERT_NO_FATAL_FAILURE(player_at_table(VERA));
    ASSERT_NO_FATAL_FAILURE(player_at_table(GLEB));
    // The value carries a line break, so one call writes two lines of the save. The raised level
    // lets Gleb use list and set.
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "102\nTru  110"));
    // All saves are edited before the first client returns to the game.
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);
    auto gleb = come_back(GLEB);

    expect_said(command(*alex, "cards info"), "Здесь никто не играет.");
    expect_said(command(*alex, "cards start 10 100"),
                "Ты начинаешь игру в покер с начальной ставкой 10 монет и максимальной ставкой 100 монет.");
    hear(*boris, "Алекс начинает игру в покер с начальной ставкой 10 монет");
    hear(*vera, "Алекс начинает игру в покер");

    expect_said(command(*boris, "cards ask"), "Твоё прошение присоединиться к игре в покер отправлено.");
    hear(*alex, "Борис подал прошение участвовать в Вашей игре.");
    command(*alex, "cards accept Boris");
    hear(*boris, "Ты принят в игру.");
    expect_said(command(*vera, "cards bet"), "Для начала тебе надо присоединиться.");
    std::string info = command(*vera, "cards info");
    expect_said(info, "За столом идёт игра в покер с начальной ставкой 10 монет");
    expect_said(info, "Карты ещё не сданы.");

    command(*alex, "cards bet");
    // Boris pays last, so the deal comes in the answer to his own command, while Alex gets it
    // unasked and has to be listened to.
    const std::string dealt = command(*boris, "cards bet");
    expect_said(dealt, "Все участники сделали начальную ставку - раздаём карты.");
    expect_said(dealt, "Твои карты:");
    expect_said(dealt, "Лучшая комбинация:");
    hear(*alex, "Все участники сделали начальную ставку - раздаём карты.");
    // The piece returned ends with the best combination, so finding the cards inside it shows that
    // Alex was dealt a hand of his own.
    expect_said(hear(*alex, "Лучшая комбинация:"), "Твои карты:");
    expect_said(command(*vera, "cards info"), "Карты сданы, игроки меняют карты.");
    const std::string listed = command(*gleb, "cards list");
    expect_said(listed, "Сейчас проводятся такие игры:");
    expect_said(listed, "Зелёный зал Казино");

    command(*alex, "cards change 1,2");
    hear(*boris, "Алекс поменял 2 карты.");
    const std::string bidding = command(*boris, "cards change none");
    expect_said(bidding, "Все участники поменяли карты - начинаем торговлю.");
    expect_said(bidding, "Слово за тобой!");
    // One more than the opening stake of 10.
    expect_said(bidding, "Поставь как минимум 11 монет.");
    hear(*alex, "Все участники поменяли карты - начинаем торговлю.");
    hear(*alex, "Слово за Борисом!");
    expect_said(command(*vera, "cards info"), "Идёт торговля. Слово за Борисом.");

    // Alex holds three queens, Boris a pair of twos.
    expect_said(command(*gleb, "cards set Alex 40,41,42,3,7"), "Карты Алекса:");
    expect_said(command(*gleb, "cards set Boris 1,2,13,17,25"), "Карты Бориса:");

    // Boris offers to open the cards at 20. Alex answering with exactly 20 agrees, which ends the
    // hand: 10 + 10 + 20 + 20 makes the 60 he wins.
    command(*boris, "cards bet 20 open");
    hear(*alex, "Борис предлагает открыть карты.");
    hear(*alex, "Поставь 20 монет, если хочешь открыть карты, и болee 20, чтобы продолжить торговлю.");
    expect_said(command(*alex, "cards bet 20"), "Ты получаешь 60 монет в качестве выигрыша.");
    const std::string shown = hear(*boris, "Сделай начальную ставку для начала нового тура.");
    expect_said(shown, "Тур завершён.");
    expect_said(shown, "Карты Алекса:");
    expect_said(shown, "Выигрышной комбинацией обладает Алекс.");
    expect_said(shown, "0 монет отчислено в фонд Казино.");
    expect_said(shown, "Алекс получает 60 монет в качестве выигрыша.");

    // The next hand: Boris leaves the game in its middle and loses his stake.
    command(*alex, "cards bet");
    expect_said(command(*boris, "cards bet"), "Твои карты:");
    // This leaves the game itself, not just the table, and must still free the seat and end the
    // hand for Alex.
    boris->say("quit");
    boris->expect_closed();
    hear(*alex, "Борис покидает игру.");
    hear(*alex, "Ты получаешь 20 монет в качестве выигрыша.");
    // The table outlives the hand with Alex alone at it, waiting for new stakes.
    expect_said(command(*alex, "cards info"), "Карты ещё не сданы.");
    command(*alex, "cards quit");
    expect_said(command(*gleb, "cards list"), "Сейчас никакие карточные игры не проводяться.");
    alex->say("quit");
    // The saves are read only after both connections have closed.
    alex->expect_closed();
    // Alex ends with 1040 and Boris with 960. In the second hand just the two opening stakes were
    // paid, and Alex gets both.
    EXPECT_EQ(saved_number(ALEX.name, "Gold"), 1000 - 10 - 20 + 60 - 10 + 20);
    EXPECT_EQ(saved_number(BORIS.name, "Gold"), 1000 - 10 - 20 - 10);
}

TEST_F(CardsOverTcp, CardsArePlayedOnlyInTheCasino)
{
    // The room line of the save is left alone here, so Alex enters the world outside the casino.
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    auto alex = come_back(ALEX);
    expect_said(command(*alex, "cards start"), "Если хочешь играть в карты, иди в Казино.");
}

} // namespace
