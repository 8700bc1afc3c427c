// The mines and the flora with the real program on the shipped world, over
// TCP. In the mines' smelter a smith holding the hammer turns ten units of
// iron ore into three ingots, and through the worker ten units of copper ore
// into two, the worker keeping his tenth; with empty hands a log cannot be
// sawn, and in the dark of the old adit nothing is worked at all. In the
// forest rooms of Alder Hollow a druid lists the plants and gathers from
// each of them: a ripe one gives its fruit while a companion watches, one
// out of season has none, and nothing is picked out of its season.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "comm.h"
#include "flora.h"
#include "weather.h"

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter MFE_SMITH{"Kuzma", "Кузьма", "Secr3t", "", "warrior"};
const NewCharacter MFE_DRUID{"Lesana", "Лесана", "Secr3t", "", "mage"};
const NewCharacter MFE_FRIEND{"Oleg", "Олег", "Secr3t", "", "warrior"};

const char* const MFE_SMELTER = "300081";
// An unlit room of the mines.
const char* const MFE_ADIT = "300083";
constexpr char MFE_DRUID_LETTER = 'n';
// The bottom of the hollow, a forest room; the alder thicket and the pool
// lie west of it, one beyond the other.
const char* const MFE_BOTTOM = "3101";
const char* const MFE_WAY[] = {"", "west", "west"};

class MinesFloraOverTcp : public WorldOverTcp {};

// The month of the game calendar now, as the server reckons it from the
// clock; the process's own calendar and clock are left as they were.
int mfe_month_now()
{
    const WEATHER kept_weather = weather_info;
    const int64_t kept_time = current_time;
    current_time = int64_t(time(nullptr));
    start_game_clock();
    const int month = weather_info.month;
    weather_info = kept_weather;
    current_time = kept_time;
    return month;
}

TEST_F(MinesFloraOverTcp, OreIsSmeltedAloneAndThroughTheWorkerWhoKeepsHisTenth)
{
    ASSERT_NO_FATAL_FAILURE(make(MFE_SMITH));
    ASSERT_NO_FATAL_FAILURE(set_line(MFE_SMITH.name, "Levl", "20"));
    ASSERT_NO_FATAL_FAILURE(set_line(MFE_SMITH.name, "Room", MFE_SMELTER));
    ASSERT_NO_FATAL_FAILURE(know_at_best(MFE_SMITH.name, "blacksmith"));
    // Only the hammer in the hand; ten units of iron ore, ten of copper ore
    // and a log.
    ASSERT_NO_FATAL_FAILURE(drop_objects(MFE_SMITH.name));
    ASSERT_NO_FATAL_FAILURE(add_block(MFE_SMITH.name, "#O\nVnum 300081\nWear 17\nEnd\n\n#O\nVnum 300008\nEnd\n\n"
                                                      "#O\nVnum 300005\nEnd\n\n#O\nVnum 300060\nEnd\n\n"));
    auto smith = come_back(MFE_SMITH);

    expect_said(command(*smith, "treat iron"), "Ты переплавляешь руду в слитки.");
    const std::string alone = command(*smith, "inventory");
    expect_said(alone, "железный слиток");
    expect_said(command(*smith, "treat copper smith"), "Каждый десятый слиток я беру себе в уплату за работу.");
    command(*smith, "save");
    const std::string saved = read_file(player_file(MFE_SMITH.name));
    // Three iron ingots of his own and two copper ones from the worker.
    EXPECT_NE(saved.find("Vnum 300018\nLT"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Vnum 300015\nLT"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Wt 3\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Wt 2\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Vnum 300008\n"), std::string::npos) << "the ore is used up";
    EXPECT_EQ(saved.find("Vnum 300005\n"), std::string::npos);

    command(*smith, "remove молоток");
    expect_said(command(*smith, "treat timber"), "Твои зубы недостаточно велики для этого. Возьми в руки пилу.");
}

TEST_F(MinesFloraOverTcp, NothingIsTreatedInTheDarkOfTheOldAdit)
{
    ASSERT_NO_FATAL_FAILURE(make(MFE_SMITH));
    ASSERT_NO_FATAL_FAILURE(set_line(MFE_SMITH.name, "Room", MFE_ADIT));
    ASSERT_NO_FATAL_FAILURE(know_at_best(MFE_SMITH.name, "blacksmith"));
    ASSERT_NO_FATAL_FAILURE(drop_objects(MFE_SMITH.name));
    ASSERT_NO_FATAL_FAILURE(add_block(MFE_SMITH.name, "#O\nVnum 300081\nWear 17\nEnd\n\n#O\nVnum 300008\nEnd\n\n"));
    auto smith = come_back(MFE_SMITH);
    expect_said(command(*smith, "treat iron"), "Не получится: ничего не видно.");
}

TEST_F(MinesFloraOverTcp, ADruidListsThePlantsOfTheHollowAndGathersWhatIsRipe)
{
    ASSERT_NO_FATAL_FAILURE(make(MFE_DRUID));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(MFE_DRUID.name, "Act ", MFE_DRUID_LETTER, true));
    ASSERT_NO_FATAL_FAILURE(set_line(MFE_DRUID.name, "Levl", "40"));
    ASSERT_NO_FATAL_FAILURE(set_line(MFE_DRUID.name, "Room", MFE_BOTTOM));
    ASSERT_NO_FATAL_FAILURE(know_at_best(MFE_DRUID.name, "gather"));
    ASSERT_NO_FATAL_FAILURE(make(MFE_FRIEND));
    ASSERT_NO_FATAL_FAILURE(set_line(MFE_FRIEND.name, "Room", MFE_BOTTOM));
    auto druid = come_back(MFE_DRUID);
    auto friend_ = come_back(MFE_FRIEND);

    const int month = mfe_month_now();
    int picked = 0;
    int bare = 0;
    int listed = 0;
    for (const char* step : MFE_WAY) {
        SCOPED_TRACE(step);
        if (*step) {
            command(*friend_, step);
            command(*druid, step);
        }
        // Every plant's line ends so, and the world's own noises may come
        // before the list.
        std::string list = answer_until(*druid, "gather", {"тут.", "Тут ничего не растёт."});
        list = plain(list + druid->drain(300));
        // Each plant line names its kind's first keyword in brackets.
        const FloraTable& temperate = flora_table(FLORA_TEMPERATE);
        for (int i = 0; i < temperate.count; ++i) {
            const PlantKind& kind = temperate.kinds[i];
            const std::string line = utf8(std::string("  ") + kind.room_line);
            if (list.find(line) == std::string::npos)
                continue;
            ++listed;
            const std::string word = std::string(kind.keywords).substr(0, std::string(kind.keywords).find(' '));
            friend_->drain(100);
            const std::string said =
                plain(answer_until(*druid, "gather " + word, {"Ты срываешь", "Похоже, что на "}));
            // A month turns every fourteen hours: the test may straddle one.
            const bool before = in_season(kind, month);
            const bool after = in_season(kind, mfe_month_now());
            if (said.find(utf8("Ты срываешь")) != std::string::npos) {
                EXPECT_TRUE(before || after) << kind.keywords << " picked out of season";
                ++picked;
                const std::string seen = plain(friend_->expect(" срывает "));
                EXPECT_NE(seen.find(utf8("Лесана срывает")), std::string::npos) << seen;
            } else {
                ++bare;
                EXPECT_NE(said.find(utf8("Похоже, что на ")), std::string::npos) << visible(said);
                EXPECT_NE(said.find(utf8(" нет плодов.")), std::string::npos) << visible(said);
            }
        }
    }
    EXPECT_GT(listed, 0) << "the hollow's forest carries plants";
    EXPECT_EQ(picked + bare, listed);
}

} // namespace
