// Clan diplomacy with the real program over TCP: players prepared as clan
// members declare, are refused, offer peace, and an immortal reads the
// matrix of the shipped clans.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

bool clan_tcp_holds(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

class ClansOverTcp : public WorldOverTcp {
protected:
    // The character joins the clan at the rank in his saved file.
    void join(const std::string& name, const std::string& clan, int rank)
    {
        set_line(name, "Levl", "10\nClan " + clan + "~\nClanS " + std::to_string(rank));
    }

    std::string clan_file() const { return read_file(server_.directory() / "data" / "clan.txt"); }

    // The clan's block of the clan file.
    std::string clan_block(const std::string& name) const
    {
        const std::string text = clan_file();
        const size_t start = text.find("Name " + name + "\r\n");
        if (start == std::string::npos)
            return "";
        const size_t end = text.find("#CLAN", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
};

TEST_F(ClansOverTcp, OfficersDeclareAndImmortalsSeeTheMatrix)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "110"));
    ASSERT_NO_FATAL_FAILURE(join(BORIS.name, "Hunters", 8));
    ASSERT_NO_FATAL_FAILURE(join(VERA.name, "Wanderers", 5));

    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);

    // War on a clan at peace: both sides at war, the week begins for both.
    std::string answer = command(*boris, "clanwork diplomacy war Keepers");
    EXPECT_TRUE(clan_tcp_holds(answer, "Ok.\r\n")) << visible(answer);
    EXPECT_NE(clan_block("Hunters").find(" -1 Keepers "), std::string::npos) << clan_file();
    EXPECT_NE(clan_block("Keepers").find(" -1 Hunters "), std::string::npos) << clan_file();
    answer = command(*boris, "кланком дипломатия нейтралитет Хранители");
    EXPECT_TRUE(clan_tcp_holds(answer, "Дипломатия по отношению к этому клану была изменена меньше чем неделю назад.\r\n"))
        << visible(answer);

    // The Wanderers have no rank names of their own.
    answer = command(*vera, "clanwork diplomacy war Hunters");
    EXPECT_TRUE(clan_tcp_holds(answer, "Эта возможность доступна только в клановом звании не ниже deputy.\r\n"))
        << visible(answer);

    // Peace offered where there is war: an offer on both sides.
    answer = command(*boris, "clanwork diplomacy peace Wanderers");
    EXPECT_TRUE(clan_tcp_holds(answer, "Ok.\r\n")) << visible(answer);
    answer = command(*boris, "clanwork diplomacy show");
    EXPECT_TRUE(clan_tcp_holds(answer, "Клановая дипломатия")) << visible(answer);
    EXPECT_TRUE(clan_tcp_holds(answer, "Вы предложили")) << visible(answer);
    answer = command(*vera, "clanwork diplomacy show");
    EXPECT_TRUE(clan_tcp_holds(answer, "Вам предложен")) << visible(answer);
    EXPECT_FALSE(clan_tcp_holds(answer, "Вы предложили")) << visible(answer);

    auto alex = come_back(ALEX);
    answer = command(*alex, "diplomacy");
    EXPECT_TRUE(clan_tcp_holds(answer, "Клановая дипломатия\r\n\r\n"
                              "*------------*----*----*----*\r\n"
                              "|            | 01 | 02 | 03 |\r\n"
                              "*------------*----*----*----*\r\n"
                              "|Hunters     | P  | W  | W  |\r\n"
                              "*------------*----*----*----*\r\n"
                              "|Keepers     | W  | P  | N  |\r\n"
                              "*------------*----*----*----*\r\n"
                              "|Wanderers   | W  | N  | P  |\r\n"
                              "*------------*----*----*----*\r\n"))
        << visible(answer);
}

} // namespace
