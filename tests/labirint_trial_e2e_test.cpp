// The roads into a guild with the real program on the shipped world, over
// TCP: a wizard opens the black altar, loses his guild for trains and walks
// the labyrinth to the wizards' end room; a knight who learned the wizards'
// skills falls asleep in their dream cell and wakes up a wizard.
#include <gtest/gtest.h>

#include <string>

#include "mem.h"
#include "skills.h"

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

constexpr int LTE_DREAM_MS = 60000;

class GuildRoadsOverTcp : public WorldOverTcp {
protected:
    // A level-40 character of the superclass (its letter in the "Act" line)
    // standing in the room.
    void make_guild_member(const NewCharacter& c, char superclass_letter, const char* room)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", superclass_letter, true));
    }
    // The number of the key's line; 0 when the file leaves it out.
    long long number_or_zero(const std::string& name, const std::string& key)
    {
        return read_file(player_file(name)).find("\n" + key + " ") == std::string::npos ? 0
                                                                                        : saved_number(name, key);
    }
    // Every guild skill of the superclass bits learned at the percentage;
    // their summed price.
    int learn_guild(const std::string& name, uint64_t bits)
    {
        int price = 0;
        for (int sn = 1; sn < MAX_SKILL; ++sn) {
            const SKILL_ENTRY& row = skill_table[sn];
            if (!row.name || !(row.flags & SKILL_SUPERCLASS) || (row.high_flags & SKILL_SUPERCLASS_MARKERS) != bits)
                continue;
            add_line_before(name, "Sk", std::string("Sk 80 '") + row.name + "'");
            price += row.ratings[0];
        }
        return price;
    }
};

TEST_F(GuildRoadsOverTcp, AWizardLeavesHisGuildAtTheAltarAndWinsItBackInTheLabyrinth)
{
    // Bit 37 of the act flags, the wizards' mark, is the letter 'l'.
    ASSERT_NO_FATAL_FAILURE(make_guild_member(BORIS, 'l', "3701"));
    const int price = learn_guild(BORIS.name, SKILL_WIZARD);
    const long long trains = number_or_zero(BORIS.name, "Trai");
    auto boris = come_back(BORIS);
    expect_said(command(*boris, "score"), "+W");

    expect_said(command(*boris, "open black"), "Клубы чёрного дыма вырываются из Алтаря и накрывают тебя.");
    expect_said(command(*boris, "look"), "У алтаря");
    EXPECT_FALSE(plain_holds(command(*boris, "score"), "+W"));
    boris->say("save");
    boris->drain(500);
    EXPECT_EQ(number_or_zero(BORIS.name, "Trai"), trains + price) << "the whole price of his guild's skills";
    EXPECT_EQ(read_file(player_file(BORIS.name)).find("'concentration'"), std::string::npos) << "forgotten";

    for (const char* step : {"east", "east", "east", "south", "down", "north", "north", "east", "north", "north",
                             "north"})
        command(*boris, step);
    expect_said(command(*boris, "look"), "Перекрёсток гильдий");
    const std::string end = command(*boris, "east");
    expect_said(end, "Поздравляем! Ты прошел Испытание Лабиринтом Истины успешно. Теперь ты получаешь звание "
                     "'Колдун'.");
    expect_said(end, "Башня колдунов");
    expect_said(command(*boris, "score"), "+W");
}

TEST_F(GuildRoadsOverTcp, AKnightDreamsHimselfAWizard)
{
    // Bit 36, the knights' mark, is the letter 'k'.
    ASSERT_NO_FATAL_FAILURE(make_guild_member(GLEB, 'k', "7780"));
    ASSERT_GE(learn_guild(GLEB.name, SKILL_WIZARD), 300);
    auto gleb = come_back(GLEB);

    std::string dream = command(*gleb, "sleep");
    expect_said(dream, "Ты засыпаешь.");
    for (const char* line : {"В темноте вспыхивает крошечная искра и начинает кружиться.",
                             "Стихии послушно ждут твоего слова.",
                             "Перед тобой раскрывается огромная книга, её страницы шелестят сами.",
                             "И ты произносишь слово, от которого дрожит сама земля.",
                             "Ты вспомнил всё и от радости проснулся.", "Келья сновидений"})
        dream += gleb->expect(line, LTE_DREAM_MS);
    expect_said(command(*gleb, "score"), "+W");
    gleb->say("quit");
    gleb->expect_closed();
    EXPECT_GT(saved_number(GLEB.name, "LastDream"), 0);
}

} // namespace
