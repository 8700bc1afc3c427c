// Rules that read the world's own data, with the real program on the shipped
// world over TCP: the prompt lists a protective spell the player carries; the
// belfry's chained hound falls on a beast-spited player with bared teeth; and
// nobody can be summoned into the belfry, while the bell-ringer's house below
// lets the same caster call the same player.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "flags.h"
#include "mem.h"
#include "support/files.h"
#include "support/world_over_tcp.h"

namespace world_rules_e2e {

const NewCharacter WRE_CASTER{"Miron", "Мирон", "Secr3t", "", "mage"};
const NewCharacter WRE_HUNTED{"Gleb", "Глеб", "Secr3t", ""};
const NewCharacter WRE_CALLED{"Boris", "Борис", "Secr3t", ""};

const char* const WRE_BELL_HOUSE = "3064";
const char* const WRE_BELFRY_NAME = "Колокольня";
const char* const WRE_BELL_CHAMBER = "790001";
const char* const WRE_FAILED = "У тебя ничего не получилось.";
const char* const WRE_ARRIVED = "Борис внезапно появляется.";
// Others may summon a player (setting bit 0x10), saved as the letter of
// bit 4 of the "Config" line.
constexpr char WRE_SUMMON_LETTER = 'E';

class WorldRulesOverTcp : public WorldOverTcp {
protected:
    // A player who waits in the room and lets others summon him.
    void make_called(const char* room) { make_waiting(WRE_CALLED, room, WRE_SUMMON_LETTER); }
};

// Armour is among the affects the prompt lists; before the cast the list is
// empty.
TEST_F(WorldRulesOverTcp, ThePromptListsArmourOnceItIsCast)
{
    ASSERT_NO_FATAL_FAILURE(make_reborn_caster(WRE_CASTER, SQUARE, 1000, {"armor"}));
    ASSERT_NO_FATAL_FAILURE(add_line_before(WRE_CASTER.name, "Room", "Prom <%hhp A<%A>>~"));
    auto miron = come_back(WRE_CASTER);

    const std::string before = answer_until(*miron, "look", {"A<"});
    EXPECT_TRUE(plain_holds(before, "A<>")) << visible(before);

    std::string cast;
    for (int attempt = 0; attempt < 4 && !plain_holds(cast, "A<armor>") && !plain_holds(cast, "A<броня>"); ++attempt)
        cast = answer_until(*miron, "cast armor", {"A<armor>", "A<броня>"});
    EXPECT_TRUE(plain_holds(cast, "Ты чувствуешь, как что-то защищает тебя.")) << visible(cast);
    EXPECT_TRUE(plain_holds(cast, "A<armor>") || plain_holds(cast, "A<броня>")) << visible(cast);
}

// A player under the beast's curse, far beyond the hound's plain
// aggression, goes into the belfry: the hound bares its teeth and attacks.
TEST_F(WorldRulesOverTcp, TheBelfryHoundSnarlsAtTheBeastSpited)
{
    const std::string& name = WRE_HUNTED.name;
    ASSERT_NO_FATAL_FAILURE(make(WRE_HUNTED));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "Levl", "20"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "HMV ", " 900 900 100 100 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "HMVP", "900 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(name, "Room", WRE_BELL_HOUSE));
    char bits[FLAG_LETTERS_SIZE];
    flag_letters(bits, AFF_BEASTSPITE);
    ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Room", std::string("Affect 0 4000 10 2000 0 ") + bits + " 'beastspite'"));
    auto gleb = come_back(WRE_HUNTED);

    const std::string climbed = answer_until(*gleb, "north", {WRE_BELFRY_NAME});
    ASSERT_TRUE(plain_holds(climbed, WRE_BELFRY_NAME)) << visible(climbed);
    const std::string attacked = climbed + read_until_one_of(*gleb, {", оскалив зубы, атакует"});
    EXPECT_TRUE(plain_holds(attacked, "Цепной пёс, оскалив зубы, атакует")) << visible(attacked);
}

// The same caster calls the same player: refused in the bell chamber, heard
// in the bell-ringer's house below.
TEST_F(WorldRulesOverTcp, NobodyIsSummonedIntoTheBelfry)
{
    ASSERT_NO_FATAL_FAILURE(make_reborn_caster(WRE_CASTER, WRE_BELL_CHAMBER, 1000, {"summon"}));
    ASSERT_NO_FATAL_FAILURE(make_called(SQUARE));
    auto boris = come_back(WRE_CALLED);
    auto miron = come_back(WRE_CASTER);

    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string refused = answer_until(*miron, "cast summon boris", {WRE_FAILED, WRE_ARRIVED});
        EXPECT_TRUE(plain_holds(refused, WRE_FAILED)) << visible(refused);
        EXPECT_FALSE(plain_holds(refused, WRE_ARRIVED)) << visible(refused);
    }
    expect_said(command(*boris, "look"), SQUARE_NAME);

    expect_said(command(*miron, "down"), WRE_BELFRY_NAME);
    expect_said(command(*miron, "south"), "Дом звонаря");
    std::string called;
    for (int attempt = 0; attempt < 4 && !plain_holds(called, WRE_ARRIVED); ++attempt)
        called = answer_until(*miron, "cast summon boris", {WRE_ARRIVED, WRE_FAILED});
    EXPECT_TRUE(plain_holds(called, WRE_ARRIVED)) << visible(called);
    expect_said(read_until_one_of(*boris, {"Мирон призвал тебя!"}), "Мирон призвал тебя!");
}

} // namespace world_rules_e2e
