// Clan commands with the real program over TCP on the shipped world: a
// leader, an officer and members of the Hunters run their clan, a clanless
// player applies and is accepted, an immortal works on the clan from
// outside; and the murder-board keeper writes his board at the tick.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter CCE_PAVEL{"Denis", "Денис", "Secr3t", ""};
const NewCharacter CCE_OLGA{"Timur", "Тимур", "Secr3t", ""};

class ClanCommandsOverTcp : public WorldOverTcp {
protected:
    void join(const std::string& name, int level, const std::string& clan, int rank)
    {
        set_line(name, "Levl", std::to_string(level) + "\nClan " + clan + "~\nClanS " + std::to_string(rank));
    }
    std::string clan_file() const { return read_file(server_.directory() / "data" / "clan.txt"); }
};

TEST_F(ClanCommandsOverTcp, ALeaderAndHisOfficerRunTheClan)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA, GLEB, CCE_PAVEL, CCE_OLGA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(join(ALEX.name, 30, "Hunters", 10));
    ASSERT_NO_FATAL_FAILURE(join(BORIS.name, 20, "Hunters", 8));
    ASSERT_NO_FATAL_FAILURE(join(VERA.name, 10, "Hunters", 3));
    ASSERT_NO_FATAL_FAILURE(join(GLEB.name, 10, "Hunters", 0));
    ASSERT_NO_FATAL_FAILURE(set_line(CCE_PAVEL.name, "Levl", "10"));
    ASSERT_NO_FATAL_FAILURE(set_line(CCE_OLGA.name, "Levl", "110"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Room", "QuestPnts 120"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Gold", "500"));
    // Vera waits by the murder board.
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "Room", "3082"));

    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);
    auto gleb = come_back(GLEB);

    std::string said = command(*boris, "clanwork list bylevel byname");
    expect_said(said, "Всего 4 игрока.");
    const size_t gleb_at = said.find(utf8("Глеб")), vera_at = said.find(utf8("Вера"));
    const size_t boris_at = said.find(utf8("Борис")), alex_at = said.find(utf8("Алекс"));
    EXPECT_TRUE(gleb_at < vera_at && vera_at < boris_at && boris_at < alex_at) << visible(said);
    said = command(*boris, "clanwork list byrank a");
    expect_said(said, "Всего 1 игрок.");
    expect_said(said, "Алекс");

    // Up to his own rank, but not past an equal.
    said = command(*boris, "clanwork raise Vera 9");
    expect_said(said, "теперь");
    expect_said(vera->expect("Ты теперь"), "Ты теперь");
    expect_said(command(*boris, "clanwork raise Vera 2"), "У тебя ничего не вышло.");
    said = command(*boris, "clanwork remove Gleb");
    expect_said(said, "Ты исключаешь");
    expect_said(gleb->expect("Тебя исключили из клана"), "Тебя исключили из клана");

    expect_said(command(*alex, "clanwork status 1 Новичок Новенькая"), "Название должности установлено в:");
    expect_said(command(*alex, "clanwork desc Охотники не прощают обид."), "Ok.");
    expect_said(command(*alex, "clanbank add 49 qp"), "В клановый банк может быть добавлено не меньше 50 квестовых очков.");
    expect_said(command(*alex, "clanbank add 50 qp"), "Ты добавляешь 50 quest points в клановый банк, у тебя остаётся 70.");
    expect_said(command(*alex, "clanbank add 100 gold"), "Ты добавляешь ");
    expect_said(command(*alex, "clanbank show"), "В данный момент на счету клана Hunters 50 quest points и 100 gold.");
    expect_said(command(*alex, "clanwork social add поклон [c1] кланяется."),
                "Со счёта клана снято 50 квестовых очков");
    expect_said(command(*alex, "clanwork social поклон"), "кланяется.");
    EXPECT_NE(clan_file().find("Description Охотники не прощают обид."), std::string::npos) << clan_file();

    auto pavel = come_back(CCE_PAVEL);
    expect_said(command(*pavel, "petition Hunters"), "Ты подаёшь прошение клану на членство в нём.");
    expect_said(command(*boris, "clanwork petition list"), "Denis");
    expect_said(command(*boris, "clanwork petition accept Denis"), "Ты принимаешь");
    expect_said(pavel->expect("в клан"), "Ты принят в клан");

    auto olga = come_back(CCE_OLGA);
    said = command(*olga, "clanwork Hunters");
    expect_said(said, "список");
    EXPECT_EQ(plain(said).find(utf8("исключить")), std::string::npos) << visible(said);
    expect_said(command(*olga, "clanwork Hunters list"), "Всего 4 игрока.");
    expect_said(command(*olga, "clanlist"), "Hunters");
    expect_said(command(*olga, "guild Gleb Hunters 11"), "теперь leader клана");
    expect_said(command(*olga, "clanbank get Hunters 10 gold"), "Вы сняли ");
    expect_said(command(*olga, "clanbank show Hunters"), "В данный момент на счету клана Hunters 0 quest points и 90 gold.");

    // The first tick after boot writes the board.
    vera->expect("пишет что-то на", 150000);
    expect_said(command(*vera, "look доска"), "В мире царит закон и порядок.");
}

} // namespace
