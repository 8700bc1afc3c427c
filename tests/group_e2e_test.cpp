// A group over TCP with the real program on the shipped world: following,
// grouping, the group table, the group talk, sharing money and leaving.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

class GroupOverTcp : public WorldOverTcp {
protected:
    // The group table: its lines end in " tnl" (and hold the prompt's "hp"
    // themselves), one for each player of the group.
    static std::string table(TcpDialogue& d, int players)
    {
        d.drain(200);
        d.say("group");
        std::string text;
        for (int i = 0; i < players; ++i)
            text += d.expect(" tnl");
        return plain(text + d.drain(200));
    }
};

// Boris and Vera follow Alex, who groups both. The table shows the three;
// the group talk reaches both; Alex splits 7 silver coins: each of the
// others gets 2 and he keeps 3. Boris leaves with "group -quit" and is
// told so, and Alex reads it too.
TEST_F(GroupOverTcp, FollowGroupTalkSplitAndLeave)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA}) {
        ASSERT_NO_FATAL_FAILURE(make(c));
        // Lines without colour, as the test spells them.
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    }
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Silv", "7"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Silv", "0"));
    ASSERT_NO_FATAL_FAILURE(set_line(VERA.name, "Silv", "0"));
    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    auto vera = come_back(VERA);

    for (TcpDialogue* d : {boris.get(), vera.get()}) {
        const std::string follow = command(*d, "follow alex");
        EXPECT_NE(follow.find(utf8("Ты теперь следуешь за Алексом.")), std::string::npos) << visible(follow);
    }
    alex->drain(200);
    std::string grouped = command(*alex, "group boris");
    EXPECT_NE(grouped.find(utf8("Борис присоединился к твоей группе.")), std::string::npos) << visible(grouped);
    EXPECT_NO_THROW(boris->expect("Алекс включил тебя в свою группу."));
    grouped = command(*alex, "group vera");
    EXPECT_NE(grouped.find(utf8("Вера присоединил")), std::string::npos) << visible(grouped);

    const std::string shown = table(*boris, 3);
    EXPECT_NE(shown.find(utf8("Группа Алекса:")), std::string::npos) << visible(shown);
    for (const char* name : {"Алекс", "Борис", "Вера"})
        EXPECT_NE(shown.find(utf8(name)), std::string::npos) << visible(shown);
    EXPECT_NE(shown.find(" hp "), std::string::npos) << visible(shown);

    vera->drain(200);
    const std::string told = command(*alex, "gtell hold the line");
    EXPECT_NE(told.find(utf8("Ты говоришь группе 'hold the line'")), std::string::npos) << visible(told);
    EXPECT_NO_THROW(boris->expect("Алекс говорит группе 'hold the line'"));
    EXPECT_NO_THROW(vera->expect("Алекс говорит группе 'hold the line'"));

    const std::string split = command(*alex, "split 7");
    EXPECT_NE(split.find(utf8("Ты делишь 7 серебряных монет. Тебе досталось 3 серебряные монеты.")),
              std::string::npos)
        << visible(split);
    for (TcpDialogue* d : {boris.get(), vera.get()})
        EXPECT_NO_THROW(d->expect("Алекс делит 7 серебряных монет. Тебе досталось 2 серебряные монеты."));
    alex->drain(200);
    const std::string left = command(*boris, "group -quit");
    EXPECT_NE(left.find(utf8("Ты покидаешь группу Алекса.")), std::string::npos) << visible(left);
    EXPECT_NO_THROW(alex->expect("Борис покидает твою группу."));
    const std::string after = table(*alex, 2);
    EXPECT_EQ(after.find(utf8("Борис")), std::string::npos) << visible(after);
    EXPECT_NE(after.find(utf8("Вера")), std::string::npos) << visible(after);

    // The coins are where the split put them once the three have quit.
    for (auto [c, d, silver] : {std::tuple{ALEX, alex.get(), "3"}, std::tuple{BORIS, boris.get(), "2"},
                                std::tuple{VERA, vera.get(), "2"}}) {
        d->say("quit");
        EXPECT_NO_THROW(d->expect_closed());
        const std::string saved = read_file(player_file(c.name));
        EXPECT_NE(saved.find(std::string("\nSilv ") + silver + "\n"), std::string::npos) << c.name;
    }
}

} // namespace
