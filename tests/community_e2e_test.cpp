// Private conversations, the auction and the bank with the real program
// over TCP.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Plays whole scenes with several players connected to the real server at once: one types a
// command and the others are checked for the line it brings them. Each test first creates its
// characters, then edits their saved files to give them age, flags, gold, objects or level, and
// only then brings them back into the game. That order matters, as the edits need a saved file and
// the players must be loaded from the edited one.
class CommunityOverTcp : public WorldOverTcp {
protected:
    // The text up to the end of the line that holds the word.
    static std::string line_with(TcpDialogue& d, const std::string& word)
    {
        // Works in two steps because the word may arrive before the rest of its line. Reading on
        // to the line end also keeps that remainder from being mistaken for the answer to the next
        // command.
        std::string text = d.expect(word);
        return text + d.expect("\n");
    }
    // Nineteen game years of play, and the one-character shortcuts on
    // (setting bit 56, letter 0xE4).
    void make_adult(const NewCharacter& c)
    {
        // The new line goes in before the Gold line, so the saved file must already exist and
        // contain one.
        ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Gold", "Plyd 1800000"));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Config", '\xE4', true));
    }
};

// Alex and Boris are adults, Boris joins every conversation he is invited
// to; Vera is seventeen.
TEST_F(CommunityOverTcp, ConversationsFromOpeningToEnd)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(VERA.name, "Config", '\xE4', true));
    ASSERT_NO_FATAL_FAILURE(make_adult(ALEX));
    ASSERT_NO_FATAL_FAILURE(make_adult(BORIS));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(BORIS.name, "Config", 'I', true));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);
    // Clears away the output of the entry, so that later waits do not match text from before the
    // scene.
    for (auto* d : {alex.get(), boris.get(), vera.get()})
        d->drain(300);

    command(*alex, "= free Погода");
    // Vera has joined nothing and still gets the announcement of a free conversation.
    expect_said(line_with(*vera, "Погода"), "# (Alex) Alex хочет поговорить на тему: 'Погода'");
    command(*boris, "= join alex");
    expect_said(line_with(*alex, "разговору"), "# (Alex) Boris присоединился к разговору.");
    // A single '=' introduces a subcommand, while a doubled one speaks the text to the
    // conversation.
    command(*boris, "== привет");
    expect_said(line_with(*alex, "привет"), "# (Alex) Boris: привет");
    // The count of 1 leaves out Alex, who leads the conversation; the list shown next counts 2.
    expect_said(command(*alex, "=state"), "Список участвующих в разговоре (1): Boris.");
    expect_said(command(*alex, "=list"), "Alex         free   (  2) ведёшь    : Погода");
    expect_said(command(*alex, "=rep 5"), "# (Alex) Boris: привет");

    command(*alex, "= limit");
    expect_said(line_with(*boris, "режиме"), "Разговор теперь идёт в ограниченном режиме.");
    // Vera could hear the free conversation being announced, but joining the limited one is
    // refused because of her age.
    expect_said(command(*vera, "= join alex"), "Этой командой могут пользоваться только совершеннолетние.\r\n");
    command(*alex, "= stop");
    expect_said(line_with(*boris, "окончен"), "# (Alex) Разговор окончен.");

    // A secret conversation is unlisted until the invitation, and Boris
    // enters at once.
    command(*alex, "= secret Тайна");
    // The command is completed before the search, so the absence of the topic is judged on the
    // full list.
    EXPECT_EQ(plain(command(*boris, "= list")).find("Тайна"), std::string::npos);
    command(*alex, "= invite boris");
    expect_said(line_with(*boris, "разговору"), "# (Alex) Boris присоединился к разговору.");
    expect_said(command(*boris, "= list"), "участвуешь: Тайна");
}

TEST_F(CommunityOverTcp, AuctionAndBank)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA, GLEB})
        ASSERT_NO_FATAL_FAILURE(make(c));
    // Alex needs two objects: one goes on sale, and the other is for the second sale, which must
    // be refused.
    ASSERT_NO_FATAL_FAILURE(add_block(ALEX.name, "#O\nVnum 3015\nEnd\n\n"));
    ASSERT_NO_FATAL_FAILURE(add_block(ALEX.name, "#O\nVnum 3016\nEnd\n\n"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Gold", "500"));
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "Gold", "500"));
    // The level is raised for the bank command, which Gleb uses at the end to see the accounts.
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "110"));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);
    auto gleb = come_back(GLEB);
    for (auto* d : {alex.get(), boris.get(), vera.get(), gleb.get()})
        d->drain(300);

    command(*alex, "auction sell sword 100 Отличный меч");
    expect_said(line_with(*vera, "Поступил"), "АУКЦИОН: Поступил новый лот - меч (уровень 1).");
    // The lot opened at 100, so a bet of 100 is too low and 101 is the smallest that passes. Both
    // bidders hold 500, enough for the bets of 101 and 120.
    expect_said(command(*boris, "auction bet 1 100"), "Нужно сделать ставку выше текущей хотя бы на 1 золотую монету.\r\n");
    expect_said(command(*boris, "auction bet 1 101"), "АУКЦИОН: Ставка в 101 золотую монету на меч принята.");
    // The seller is told of the bet as well. Reading the line here also takes it out of the way of
    // Alex's later answers.
    expect_said(line_with(*alex, "принята"), "АУКЦИОН: Ставка в 101 золотую монету на меч принята.");
    command(*vera, "auction bet 1 120");
    // The outbid player sees the lot number in brackets, which the line for his own bet did not
    // show.
    expect_said(line_with(*boris, "принята"), "АУКЦИОН [1]: Ставка в 120 золотых монет на меч принята.");
    const std::string list = command(*boris, "auction list");
    EXPECT_TRUE(line_has(list, {"1", "Alex", "меч", "120", "0/"})) << visible(list);
    expect_said(command(*boris, "auction info 1"), "Текущая ставка на этот лот - 120 золотых монет.");
    expect_said(command(*alex, "auction sell ring"), "Hо ты уже продаёшь одну вещь!\r\n");
    // The refusal depends on the lot still being open, so this must come before anything that
    // would end the sale.
    expect_said(command(*alex, "quit"),
                "Ты что-то продаёшь на аукционе. Если ты выйдешь из игры, то не сможешь потом\r\n"
                "получить деньги за вещь.\r\n");

    const std::string bank = command(*gleb, "bank");
    expect_said(bank, "Банковская информация.\r\nОбщий баланс:      ");
    expect_said(bank, "Список активных счетов\r\n+---------------------+-----------+\r\n");
    expect_said(bank, "| Subtotal            |");
    // Every player saved so far has his account in its letter file.
    EXPECT_NE(read_file(server_.directory() / "bank" / "B.dat").find("Boris 0\n"), std::string::npos);
}

} // namespace
