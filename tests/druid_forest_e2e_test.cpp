// Druid forests with the real program on the shipped world, over TCP: a
// druid grows a forest in the greenhouse off the temple street beside its
// fountain, heals it, sees it guarded once the forest service has run and
// finds it in his list; on the dry meadow north of the street the seed
// sprouts nothing and is gone.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter FOREST_DRUID{"Lesya", "Леся", "Secr3t", "", "mage"};

// The act flag letter of the druids in the player file.
constexpr char DRUID_ACT_LETTER = 'n';

const char* const FOREST_GREENHOUSE = "550000";
const char* const FOREST_GREENHOUSE_NAME = "Оранжерея";
const char* const FOREST_MEADOW_NAME = "Северный луг";

// The seed pouch and what the druid carries in it: a spruce cone for a room
// under a roof, healing seeds, and both seeds a meadow may ask for (an
// acorn where it is warm, a birch catkin where it is cold), one charge
// each.
const char* const DRUID_POUCH = "#O\nVnum 6\nEnd\n\n"
                                "#O\nVnum 550006\nNest 1\nCharges 10\nEnd\n\n"
                                "#O\nVnum 550017\nNest 1\nCharges 10\nEnd\n\n"
                                "#O\nVnum 550009\nNest 1\nCharges 1\nEnd\n\n"
                                "#O\nVnum 550025\nNest 1\nCharges 1\nEnd\n\n";
const char* const FOREST_MEADOW_SEEDS[] = {"жёлудь", "берёзовая серёжка"};

size_t forest_text_count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

class DruidForestOverTcp : public WorldOverTcp {
protected:
    // Rain would water the meadow: the town's area of this run has no
    // weather, so its sky never turns to rain.
    void SetUp() override
    {
        const auto town = server_.directory() / "area" / "midgaard.are";
        std::string text = read_file(town);
        const std::string header_end = "vnum_max 3099\n";
        const size_t at = text.find(header_end);
        ASSERT_NE(at, std::string::npos) << text.substr(0, 300);
        text.insert(at + header_end.size(), "flag noweather\n");
        write_file(town, text);
        WorldOverTcp::SetUp();
    }

    // The meadow seeds the pouch holds, as "look in pouch" lists them.
    static size_t meadow_seeds_in(const std::string& pouch)
    {
        size_t count = 0;
        for (const char* seed : FOREST_MEADOW_SEEDS)
            count += forest_text_count(plain(pouch), utf8(seed));
        return count;
    }

    // Repeats the command while its roll fails (the failure's text, cp1251);
    // the last answer.
    static std::string until_it_works(TcpDialogue& d, const std::string& line, const std::string& failure)
    {
        std::string said;
        for (int tries = 0; tries < 8; ++tries) {
            said = command(d, line);
            if (plain(said).find(utf8(failure)) == std::string::npos)
                break;
        }
        return said;
    }
};

TEST_F(DruidForestOverTcp, GreenhouseForestGrowsHealsAndIsGuardedTheDryMeadowTakesTheSeed)
{
    ASSERT_NO_FATAL_FAILURE(make(FOREST_DRUID));
    // A druid of level 40 who knows the forest, clever enough for a forest
    // more.
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(FOREST_DRUID.name, "Act ", DRUID_ACT_LETTER, true));
    ASSERT_NO_FATAL_FAILURE(set_line(FOREST_DRUID.name, "Levl", "40"));
    ASSERT_NO_FATAL_FAILURE(set_line(FOREST_DRUID.name, "Attr", "13 18 13 13 13"));
    ASSERT_NO_FATAL_FAILURE(set_line(FOREST_DRUID.name, "Scro", "0"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(FOREST_DRUID.name, "Sk", "Sk 100 'forester'"));
    ASSERT_NO_FATAL_FAILURE(set_line(FOREST_DRUID.name, "Room", FOREST_GREENHOUSE));
    ASSERT_NO_FATAL_FAILURE(add_block(FOREST_DRUID.name, DRUID_POUCH));
    auto druid = come_back(FOREST_DRUID);

    const std::string greenhouse = plain(command(*druid, "look"));
    ASSERT_NE(greenhouse.find(utf8(FOREST_GREENHOUSE_NAME)), std::string::npos) << visible(greenhouse);
    ASSERT_NE(greenhouse.find(utf8("Маленький фонтанчик журчит среди грядок.")), std::string::npos)
        << visible(greenhouse);

    const std::string grown = until_it_works(*druid, "forest grow", "Вырастают сорняки.");
    expect_said(grown, "Ты заботливо кладёшь зёрнышко в землю, надеясь вырастить лес.");
    EXPECT_EQ(plain(grown).find(utf8("Вырастают сорняки.")), std::string::npos) << visible(grown);
    EXPECT_EQ(plain(grown).find(utf8("Из земли не показывается ни травинки.")), std::string::npos)
        << visible(grown);

    const std::string healed =
        until_it_works(*druid, "forest heal", "С одного из деревьев упал лист и закрыл семечко.");
    expect_said(healed, "Лес полностью восстановился.");

    // The next run of the service (every second) finds the forest whole
    // with its druid beside it.
    druid->drain(1500);
    const std::string look = command(*druid, "look");
    EXPECT_NE(look.find(utf8(ansi("Ухоженный магический {gлес{x растёт тут.\r\n"))), std::string::npos)
        << visible(look);
    const std::string list = command(*druid, "forest list");
    expect_said(list, "Список охраняемых лесов:");
    const std::string listed = ansi(std::string("{W") + FOREST_GREENHOUSE_NAME + "{x ({G100%{x)\r\n");
    EXPECT_NE(list.find(utf8(listed)), std::string::npos) << visible(list);

    // The meadow north of the street, under a sky without rain.
    expect_said(command(*druid, "west"), "Храмовая улица");
    expect_said(command(*druid, "north"), FOREST_MEADOW_NAME);
    const std::string before = command(*druid, "look in pouch");
    ASSERT_EQ(meadow_seeds_in(before), 2u) << visible(before);
    expect_said(command(*druid, "forest grow"), "Из земли не показывается ни травинки.");
    const std::string after = command(*druid, "look in pouch");
    EXPECT_EQ(meadow_seeds_in(after), 1u) << visible(after);
    EXPECT_EQ(plain(command(*druid, "look")).find(utf8("магический")), std::string::npos);
}

} // namespace
