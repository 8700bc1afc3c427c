// Random magic loot and the clan skills with the real program over TCP on
// the shipped world: the bandit leader leaves a magic object that no bag
// takes, and the clan skill list and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

// Long enough for a hero to finish the bandits of the dead end.
constexpr int LOOT_FIGHT_MS = 120000;

class LootAndClanSkillsOverTcp : public WorldOverTcp {};

TEST_F(LootAndClanSkillsOverTcp, TheBanditLeaderLeavesLootThatNoBagTakes)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(ALEX.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "30"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "HMV ", " 3000 3000 100 100 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "HMVP", "3000 100 100"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Room", "Affect 0 -1 30 18 60 0 'bless'"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Room", "Affect 0 -1 30 19 40 0 'bless'"));
    ASSERT_NO_FATAL_FAILURE(add_block(ALEX.name, "#O\nVnum 3024\nEnd\n\n"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Room", "3074"));
    auto alex = come_back(ALEX);

    expect_said(command(*alex, "kill leader"), "Ты атакуешь");
    // A grade of 19 makes the drop certain; the entry's level 1 draws the
    // level-1 ring, amulet or jacket of the pool.
    std::string fight = alex->expect("перед тобой.", LOOT_FIGHT_MS);
    fight += alex->expect(GAME_PROMPT);
    expect_said(fight, "падает перед тобой.");

    const std::string inventory = [&] {
        command(*alex, "get all");
        return plain(command(*alex, "inventory"));
    }();
    const struct {
        const char* noun;
        const char* keyword;
    } bases[] = {{"кольцо", "lootring"}, {"амулет", "lootamulet"}, {"куртка", "lootarmour"}};
    const char* keyword = nullptr;
    for (const auto& base : bases)
        if (inventory.find(utf8(base.noun)) != std::string::npos)
            keyword = base.keyword;
    ASSERT_NE(keyword, nullptr) << inventory;
    expect_said(command(*alex, std::string("put ") + keyword + " bag"), "Эту вещь нельзя спрятать в контейнер.");
}

TEST_F(LootAndClanSkillsOverTcp, OnlyClanMembersSeeTheirSkillsAndPayForThem)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Levl", "20\nClan Hunters~\nClanS 3"));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);

    expect_said(command(*alex, "clanskill"), "Эта возможность доступна только клановым игрокам.");
    const std::string list = plain(command(*boris, "clanskill"));
    expect_said(list, "Список навыков клана Hunters");
    expect_said(list, "распятие");
    expect_said(list, "Позволяет распять труп противника из вражеского клана");
    EXPECT_EQ(list.find(utf8("облако")), std::string::npos) << list;
    expect_said(command(*boris, "clanskill облако"), "Вашему клану этот навык недоступен.");
    expect_said(command(*boris, "clanskill crucify"), "Клановые навыки недоступны, пока не хватает очков могущества.");
}

} // namespace
