// Information, travel and making spells with the real program on the
// shipped world, over TCP. A mage of level 30 reborn once as a cleric
// identifies the steel blade of the laboratory behind the school (the report
// compared byte for byte with a golden file); in the meadow north of the
// town he makes a spring and food and bids the wind bring better weather
// while a newcomer watches, then recalls to the temple, where a second
// recall finds him already home; in the laboratory he opens a portal to the
// newcomer with a warp stone in his hand, after trying without one; raised
// to the level of the spell he crosses to the greenhouse with a word of
// transportation.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace travel_spells_e2e {

const NewCharacter TSE_CASTER{"Miron", "Мирон", "Secr3t", "", "mage"};
const NewCharacter TSE_WATCHER{"Boris", "Борис", "Secr3t", ""};

const char* const TSE_LABORATORY = "3083";
const char* const TSE_MEADOW = "3058";
const char* const TSE_TEMPLE_NAME = "Храм Мидгаарда";
const char* const TSE_GREENHOUSE_NAME = "Оранжерея";
// The level from which a mage crosses to an area by its name.
const char* const TSE_TRANSPORTATION_LEVEL = "35";
// Others may gate to a player (the setting bit 0x80000000000), saved as the
// letter of bit 43 of the "Config" line.
constexpr char TSE_GATE_LETTER = 'r';

const char* const TSE_REPORT_START = "Объект '";
const char* const TSE_FAILED = "У тебя ничего не получилось.";

const std::filesystem::path tse_golden_dir = std::filesystem::path(ZUR_SOURCE_DIR) / "tests" / "data" / "identify";

class TravelSpellsOverTcp : public WorldOverTcp {
protected:
    // The caster test character, carrying nothing, every spell of these
    // scenes at its best and mana for many casts.
    void make_caster(const char* room)
    {
        ASSERT_NO_FATAL_FAILURE(make_reborn_caster(TSE_CASTER, room, 1000,
                                                   {"identify", "create spring", "create food", "control weather",
                                                    "word of recall", "portal", "word of transportation"}));
        ASSERT_NO_FATAL_FAILURE(drop_objects(TSE_CASTER.name));
    }

    // The newcomer, in the room, with the gate setting on (as new players
    // have it).
    void make_watcher(const char* room) { make_waiting(TSE_WATCHER, room, TSE_GATE_LETTER); }
};

// The identify report on the blade lying in the laboratory: what the server
// sends from "Объект '" up to the prompt.
TEST_F(TravelSpellsOverTcp, IdentifyReportsTheLaboratoryBladeAsTheGoldenFileHasIt)
{
    ASSERT_NO_FATAL_FAILURE(make_caster(TSE_LABORATORY));
    auto miron = come_back(TSE_CASTER);
    expect_said(command(*miron, "look"), "Стальной клинок лежит на наковальне.");

    miron->drain(200);
    miron->say("cast identify sword");
    std::string got = read_until_one_of(*miron, {TSE_REPORT_START});
    const size_t start = got.find(utf8(TSE_REPORT_START));
    ASSERT_NE(start, std::string::npos) << visible(got);
    got = got.substr(start);
    if (got.find(GAME_PROMPT) == std::string::npos)
        got += miron->expect(GAME_PROMPT);
    const size_t prompt = got.rfind('\n', got.find(GAME_PROMPT));
    ASSERT_NE(prompt, std::string::npos) << visible(got);
    const std::string report = got.substr(0, prompt + 1);

    const std::string golden = read_file(tse_golden_dir / "steel_blade.txt");
    if (report != golden) {
        const std::filesystem::path kept = std::filesystem::temp_directory_path() / "steel_blade.txt.received";
        write_file(kept, report);
        ADD_FAILURE() << "the report differs (received in " << kept << "):\n" << visible(report);
    }
}

// In the meadow, with a newcomer watching: a spring, food, better weather;
// then the word of recall to the temple, and once more from there.
TEST_F(TravelSpellsOverTcp, InTheMeadowTheCasterMakesSpringAndFoodSteersTheWindAndRecalls)
{
    ASSERT_NO_FATAL_FAILURE(make_caster(TSE_MEADOW));
    ASSERT_NO_FATAL_FAILURE(make_watcher(TSE_MEADOW));
    auto boris = come_back(TSE_WATCHER);
    auto miron = come_back(TSE_CASTER);

    const char* const spring = "Родник струится из земли.";
    boris->drain(200);
    expect_said(answer_until(*miron, "cast 'create spring'", {spring}), spring);
    expect_said(read_until_one_of(*boris, {spring}), spring);
    // One spring in four runs with another liquid and says so in the room.
    const char* const water_spring = "Родник бьёт здесь из-под земли.";
    const char* const magic_spring = "Ты видишь волшебный родник.";
    const std::string meadow = answer_until(*miron, "look", {water_spring, magic_spring});
    EXPECT_TRUE(plain_holds(meadow, water_spring) || plain_holds(meadow, magic_spring)) << visible(meadow);

    // One time in four the food is some other food of the world, of which
    // the world has many kinds.
    boris->drain(200);
    const char* const made = "Перед тобой вдруг появляется ";
    const std::string food = answer_until(*miron, "cast 'create food'", {made, TSE_FAILED});
    EXPECT_TRUE(plain_holds(food, made)) << visible(food);
    const std::string seen = read_until_one_of(*boris, {"вдруг появляется"});
    EXPECT_TRUE(line_has(seen, {"Перед Мирон", "вдруг появляется"})) << visible(seen);

    const char* const steered = "Ветер подчиняется тебе. Скоро он изменит погоду.";
    expect_said(answer_until(*miron, "cast 'control weather' better", {steered}), steered);

    boris->drain(200);
    expect_said(answer_until(*miron, "cast 'word of recall'", {TSE_TEMPLE_NAME, TSE_FAILED}), TSE_TEMPLE_NAME);
    expect_said(read_until_one_of(*boris, {"Мирон исчезает."}), "Мирон исчезает.");

    const char* const home = "Ты уже там, куда хочешь попасть.";
    expect_said(answer_until(*miron, "cast 'word of recall'", {home}), home);
    expect_said(answer_until(*miron, "look", {TSE_TEMPLE_NAME}), TSE_TEMPLE_NAME);
}

// Without a warp stone the portal lacks its component; with one held it
// opens in the laboratory, leading to the newcomer in the meadow.
TEST_F(TravelSpellsOverTcp, APortalToTheNewcomerOpensOnlyWithAWarpStoneHeld)
{
    ASSERT_NO_FATAL_FAILURE(make_caster(TSE_LABORATORY));
    ASSERT_NO_FATAL_FAILURE(make_watcher(TSE_MEADOW));
    auto boris = come_back(TSE_WATCHER);
    auto miron = come_back(TSE_CASTER);

    const char* const component = "Тебе не хватает одного необходимого для данного заклинания компонента.";
    expect_said(answer_until(*miron, "cast portal boris", {component, TSE_FAILED}), component);

    expect_said(command(*miron, "get warpstone"), "Ты берёшь камень перемещения.");
    expect_said(command(*miron, "hold warpstone"), "камень перемещения");
    const char* const risen = "Сияющий портал поднимается перед тобой.";
    const std::string opened = answer_until(*miron, "cast portal boris", {risen, TSE_FAILED, component});
    expect_said(opened, "Ты освобождаешь энергию, заключённую в камне перемещения.");
    expect_said(opened, risen);
    expect_said(command(*miron, "look"), "Сияющий портал висит здесь над землёй.");
    const std::string held = plain(command(*miron, "equipment"));
    EXPECT_EQ(held.find(utf8("камень перемещения")), std::string::npos) << visible(held);
}

// A mage of the spell's level names the greenhouse and lands there.
TEST_F(TravelSpellsOverTcp, WordOfTransportationCarriesTheCasterIntoTheNamedArea)
{
    ASSERT_NO_FATAL_FAILURE(make_caster(TSE_MEADOW));
    ASSERT_NO_FATAL_FAILURE(set_line(TSE_CASTER.name, "Levl", TSE_TRANSPORTATION_LEVEL));
    auto miron = come_back(TSE_CASTER);

    const std::string crossed =
        answer_until(*miron, "cast 'word of transportation' greenhouse", {TSE_GREENHOUSE_NAME, TSE_FAILED});
    expect_said(crossed, TSE_GREENHOUSE_NAME);
    const char* const basin = "Маленький фонтанчик журчит среди грядок.";
    expect_said(answer_until(*miron, "look", {basin}), basin);
}

} // namespace travel_spells_e2e
