// Flora: the seasons and years in which plants bear, how their yields
// change day by day, the plants a room gets at boot, what the room's list
// shows to whom, and picking a fruit.
#include "flora.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "comm.h"
#include "db.h"
#include "druid.h"
#include "game.h"
#include "handlers.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "weather.h"

#include "support/holding_game.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace flora_tests {

// Returns the first row whose keywords begin with the given text, searching the climates in index
// order. rfind with position 0 matches only at the very start, so a word further along the
// keywords does not count. The result is nullptr when nothing fits, which is why the season tests
// assert the pointer before using it.
const PlantKind* flora_kind(const char* english)
{
    for (int climate = 0; climate < FLORA_CLIMATES; ++climate) {
        const FloraTable& table = flora_table(climate);
        for (int i = 0; i < table.count; ++i)
            if (std::string(table.kinds[i].keywords).rfind(english, 0) == 0)
                return &table.kinds[i];
    }
    return nullptr;
}

// Pins the size and total weight of each climate's table, so adding, dropping or reweighting a row
// means changing the two arrays here as well.
TEST(FloraTables, SizesAndWeightsOfTheThreeClimates)
{
    const int counts[FLORA_CLIMATES] = {19, 18, 17};
    const int weights[FLORA_CLIMATES] = {113, 69, 87};
    for (int climate = 0; climate < FLORA_CLIMATES; ++climate) {
        const FloraTable& table = flora_table(climate);
        EXPECT_EQ(table.count, counts[climate]);
        EXPECT_EQ(table.total_weight, weights[climate]);
        for (int i = 0; i < table.count; ++i) {
            const PlantKind& kind = table.kinds[i];
            SCOPED_TRACE(kind.keywords);
            EXPECT_GE(kind.first_month, 0);
            // Months run from 0 to 16, the same seventeen that the season test walks through.
            EXPECT_LE(kind.first_month, 16);
            EXPECT_GE(kind.cycle, 1);
            // A Russian name must carry its case endings, split off by bars as in
            // "Рощ|а|и|е|у|ей|е"; a name without a bar could not be declined in messages.
            EXPECT_EQ(std::string(kind.name).find('|') != std::string::npos, true);
        }
    }
    EXPECT_STREQ(flora_table(FLORA_WARM).kinds[0].room_line, "Ядовитый плющ стелется тут.");
    EXPECT_EQ(flora_table(FLORA_COLD).kinds[16].fruit_vnum, 550057);
    // The next four lines sit on both sides of the two limits. With 30 as the first number, 15 is
    // still warm and 14 is temperate; with 10, -20 is still temperate and -21 is cold.
    EXPECT_EQ(flora_climate(30, 15), FLORA_WARM);
    EXPECT_EQ(flora_climate(30, 14), FLORA_TEMPERATE);
    EXPECT_EQ(flora_climate(10, -20), FLORA_TEMPERATE);
    EXPECT_EQ(flora_climate(10, -21), FLORA_COLD);
}

TEST(FloraSeasons, BananaAlwaysAndBaobabAcrossTheYearsEnd)
{
    const PlantKind* banana = flora_kind("banana");
    const PlantKind* baobab = flora_kind("baobab");
    ASSERT_NE(banana, nullptr);
    ASSERT_NE(baobab, nullptr);
    for (int month = 0; month < 17; ++month) {
        SCOPED_TRACE(month);
        EXPECT_TRUE(in_season(*banana, month));
        // The baobab's season runs over the end of the year: months 15 and 16, then 0 to 3. A
        // plain test of first <= month <= last would never hold for it.
        const bool baobab_ripe = month >= 15 || month <= 3;
        EXPECT_EQ(in_season(*baobab, month), baobab_ripe);
    }
    // Months 7 and 11 are the neighbours just outside the season, so an error of one at either end
    // shows.
    const PlantKind* mulberry = flora_kind("mulberry"); // months 8, 9 and 10
    ASSERT_NE(mulberry, nullptr);
    EXPECT_FALSE(in_season(*mulberry, 7));
    EXPECT_TRUE(in_season(*mulberry, 8));
    EXPECT_TRUE(in_season(*mulberry, 10));
    EXPECT_FALSE(in_season(*mulberry, 11));
}

TEST(FloraYears, ACycleOfFiveBearsFiveYearsInSeven)
{
    // Only the kind and the year offset are set: plant_active is asked about years alone, with no
    // room, month or yield in play.
    Plant plant;
    plant.kind = flora_kind("poison ivy");
    ASSERT_EQ(plant.kind->cycle, 5);
    for (int offset : {0, 3}) {
        plant.year_offset = offset;
        for (int year = 0; year < 12; ++year) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", year " << year);
            // Years since the plant's own start, within a span of twelve. Adding 12 keeps the
            // number from going negative: offset 3 in year 0 gives d = 9, and 9 % 7 = 2 is below
            // 5, so the plant is active. Over the span, d = 5 and 6 are the resting years.
            const int d = (year - offset + 12) % 12;
            EXPECT_EQ(plant_active(plant, year), d % 7 < 5);
        }
    }
}

// A game that holds its one player, as a running game does.
struct FloraHoldingGame : HoldingGame {
    using HoldingGame::HoldingGame;
    // Only the held player counts as taking part, so another character in the same room is judged
    // as being outside the game.
    bool is_participant(CHAR_DATA* ch) override { return ch == held; }
};

// A temperate, humid area (6000..6099) of forest rooms, with its own
// climate; the world's month and year pinned, every draw forced.
class FloraWorld : public ::testing::Test {
public:
    // The weather and the draw override are globals shared with other tests. They are saved before
    // the body changes them, and the destructor puts them back.
    FloraWorld() : saved_weather_(weather_info), saved_override_(random_override())
    {
        grove = w.add_area("Grove", "Рощ|а|и|е|у|ей|е", 6000, 6099);
        climate.has_weather = true;
        // Well above the 249 that the dry row of a later test uses to stop all growth.
        climate.humidity = 300;
        climate.summer = 20;
        climate.winter = -5;
        // The area only points at the fixture's own climate, so a test can alter the climate and
        // run Flora::init() again to see the effect.
        grove->climate = &climate;
        for (int i = 0; i < 5; ++i) {
            ROOM_INDEX_DATA* room = w.add_room(grove, 6000 + i, "Роща");
            room->sector = SECT_FOREST;
            rooms.push_back(room);
        }
        // Month 9 lies inside the mulberry's season of 8 to 10 and outside the cedar's of 13 to
        // 16. With year 0, a plant of offset 0 is at d = 0 and therefore active.
        weather_info.month = 9;
        weather_info.year = 0;
        random_set_override(50);
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            out.attach(ch);
            // With this option off, the list leaves out the bracketed English keyword, and the
            // tests can compare plain lines.
            ch->pcdata->config &= ~CONFIG_OBJSHOWNAME;
        }
    }
    // Plants go first, while the rooms they hang in still exist. The climate pointer must be
    // cleared too: members die in reverse order, so the climate is gone before the world that
    // holds the area.
    ~FloraWorld() override
    {
        Flora::clear();
        grove->climate = nullptr;
        weather_info = saved_weather_;
        random_set_override(saved_override_);
    }

    // The room's plants in order: kind and year offset.
    static std::vector<std::pair<const PlantKind*, int>> plants_of(ROOM_INDEX_DATA* room)
    {
        // Kinds are compared by address, since each points at a row of a static table. The plants'
        // own addresses are left out because a new boot may create new objects.
        std::vector<std::pair<const PlantKind*, int>> found;
        for (Plant* plant = room->plants; plant; plant = plant->next_in_room)
            found.emplace_back(plant->kind, plant->year_offset);
        return found;
    }

    // A single plant of the kind in the room, before any other.
    Plant* plant(ROOM_INDEX_DATA* room, const char* kind_name, int year_offset = 0)
    {
        // The plant is entered in both chains, the one of all plants through next and the one of
        // the room through next_in_room. on_time can then reach it, and so can the room's list.
        // Nothing here frees it; the destructor's Flora::clear() deals with the chains.
        auto* p = new Plant;
        p->kind = flora_kind(kind_name);
        p->room = room;
        p->year_offset = year_offset;
        p->next = Flora::instance().plants;
        Flora::instance().plants = p;
        // Added at the head, so the plant put in last is listed first.
        p->next_in_room = room->plants;
        room->plants = p;
        return p;
    }

    std::string list_for(CHAR_DATA* ch)
    {
        // Throws away what the character has heard so far, so the returned text is the list alone.
        out.take(ch);
        FloraRoom::list(ch);
        return out.take(ch);
    }

    TinyWorld w;
    OutputCapture out;
    CLIMATE_DATA climate;
    AREA_DATA* grove = nullptr;
    std::vector<ROOM_INDEX_DATA*> rooms;

private:
    WEATHER saved_weather_;
    int saved_override_;
};

TEST_F(FloraWorld, TwoBootsGiveEveryRoomTheSamePlants)
{
    rooms[1]->room_flags |= 0x10000000000; // bio: no plants
    // A second room without plants, this time because of its sector, while rooms 0, 3 and 4 stay
    // forest.
    rooms[2]->sector = SECT_FIELD;
    Flora::init();
    std::vector<std::vector<std::pair<const PlantKind*, int>>> first;
    for (ROOM_INDEX_DATA* room : rooms)
        first.push_back(plants_of(room));
    EXPECT_FALSE(first[0].empty());
    EXPECT_LE(first[0].size(), 9u);
    EXPECT_TRUE(first[1].empty());
    EXPECT_TRUE(first[2].empty());
    for (const auto& [kind, offset] : first[0]) {
        // Offsets cover the twelve-year span that plant_active works in.
        EXPECT_GE(offset, 0);
        EXPECT_LE(offset, 11);
        bool temperate = false;
        // The fixture's climate is temperate, so each kind must be a row of that table; again the
        // address decides.
        for (int i = 0; i < flora_table(FLORA_TEMPERATE).count; ++i)
            temperate = temperate || kind == &flora_table(FLORA_TEMPERATE).kinds[i];
        EXPECT_TRUE(temperate) << kind->keywords;
    }
    // Another boot with other draws of the main generator.
    random_set_override(90);
    // The forced draw is now 90 instead of 50, yet the plants must be the same. This boot runs on
    // top of the first without a clear in between, so it must replace the plants: a second set
    // added to the first would fail the comparison.
    Flora::init();
    for (size_t i = 0; i < rooms.size(); ++i)
        EXPECT_EQ(plants_of(rooms[i]), first[i]) << rooms[i]->vnum;
}

TEST_F(FloraWorld, DryOrWeatherlessAreasGetNoPlants)
{
    struct Row {
        const char* name;
        std::function<void(FloraWorld&)> setup;
    };
    // Each row spoils one condition of a fixture that otherwise grows plants.
    const Row rows[] = {
        {"dry", [](FloraWorld& t) { t.climate.humidity = 249; }},
        {"no weather", [](FloraWorld& t) { t.climate.has_weather = false; }},
        {"under the ground", [](FloraWorld& t) { t.grove->flags |= AREA_BELOW; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.setup(*this);
        Flora::init();
        EXPECT_EQ(rooms[0]->plants, nullptr);
        // Undoes what any of the rows may have changed, so the next one is tested with a single
        // condition broken.
        climate.humidity = 300;
        climate.has_weather = true;
        grove->flags &= ~AREA_BELOW;
    }
    // With everything restored the plants come back, which shows that the rows' changes were what
    // stopped them.
    Flora::init();
    EXPECT_NE(rooms[0]->plants, nullptr);

    // The limbo area grows nothing, whatever its climate.
    AREA_DATA* limbo = w.add_limbo();
    limbo->climate = &climate;
    ROOM_INDEX_DATA* void_room = get_room_index(ROOM_VNUM_IDLE);
    void_room->sector = SECT_FOREST;
    Flora::init();
    EXPECT_EQ(void_room->plants, nullptr);
    // Detached for the same reason as the grove's: the world outlives the fixture's climate.
    limbo->climate = nullptr;
}

TEST_F(FloraWorld, YieldsGrowInSeasonAndWitherOutsideIt)
{
    Plant* mulberry = plant(rooms[0], "mulberry"); // base 10, months 8..10
    Plant* cedar = plant(rooms[0], "cedar");       // months 13..16
    cedar->yield = 2;
    // Forced draws of 80: growth 80 * (10 - 4) / 100 = 4, swing 30 * 10 / 50 = 6.
    mulberry->yield = 4;
    // At month 9 the mulberry goes from 4 by 4 and 6 to 14, above its base of 10, so the base is
    // no ceiling. The cedar, out of season, drops from 2 to 1 in spite of the high draw.
    random_set_override(80);
    Flora::instance().on_time(TIME_DAY);
    EXPECT_EQ(mulberry->yield, 14);
    EXPECT_EQ(cedar->yield, 1);
    // Low draws may take more than it has: never below 0.
    random_set_override(1);
    // From an empty tree the growth is 1 * (10 - 0) / 100 = 0 in whole numbers, so nothing offsets
    // the downward swing.
    mulberry->yield = 0;
    Flora::instance().on_time(TIME_DAY);
    EXPECT_EQ(mulberry->yield, 0);
    EXPECT_EQ(cedar->yield, 0);
    Flora::instance().on_time(TIME_DAY);
    EXPECT_EQ(cedar->yield, 0);
    Flora::instance().on_time(TIME_HOUR);
    EXPECT_EQ(mulberry->yield, 0) << "only days count";
}

TEST_F(FloraWorld, TheListShowsEachOnlyWhatHeMaySee)
{
    // Each plant goes to the head of the room's chain, so the expected lists read backwards from
    // here: mulberry, beech, cherry, poplar.
    plant(rooms[0], "poplar", 0);      // magic, active in year 0
    plant(rooms[0], "cherry", 5);      // cycle 5: year 0 is its d = 7: active
    plant(rooms[0], "beech", 0)->year_offset = 9; // cycle 8: d = 3 active
    Plant* resting = plant(rooms[0], "mulberry", 0);
    resting->year_offset = 5; // cycle 7, period 12: d = 7, inactive
    CHAR_DATA* druid = w.add_player("Dubrava", "Дубрав|а|ы|е|у|ой|е", SEX_FEMALE, 12, rooms[0]);
    druid->act |= ACT_DRUID;
    out.attach(druid);
    CHAR_DATA* god = w.add_player("Godric", "Годрик||а|у|а|ом|е", SEX_MALE, 110, rooms[0]);
    god->trust = 110;
    out.attach(god);
    w.ivan->put_in_room(rooms[0], false);
    // The fixture cleared this option for Ivan and Maria only; the two players added here need it
    // as well.
    for (CHAR_DATA* ch : {w.ivan, druid, god})
        ch->pcdata->config &= ~CONFIG_OBJSHOWNAME;

    const std::string beech = "  Гладкоствольный бук растёт тут.\r\n";
    const std::string cherry = "  Дикая вишня растёт тут.\r\n";
    const std::string poplar = "  Высокий тополь шумит тут.\r\n";
    EXPECT_EQ(list_for(w.ivan), beech + cherry);
    EXPECT_EQ(list_for(druid), beech + cherry + poplar);
    // An immortal also sees the resting plant, marked as inactive, where the others get no line
    // for it.
    EXPECT_EQ(list_for(god), "  Шелковица растёт тут. [inactive]\r\n" + beech + cherry + poplar);
    w.ivan->pcdata->config |= CONFIG_OBJSHOWNAME;
    EXPECT_EQ(list_for(w.ivan), "  Гладкоствольный бук растёт тут. [beech]\r\n  Дикая вишня растёт тут. [cherry]\r\n");
    w.ivan->pcdata->config &= ~CONFIG_OBJSHOWNAME;

    auto* game = new FloraHoldingGame(druid);
    GameManager::instance().add(game);
    EXPECT_EQ(list_for(druid), beech + cherry) << "no magic plants in a running game";
    // find_plant follows the list's rule on magic plants, so a druid in a running game cannot
    // reach by name what she is not shown.
    EXPECT_EQ(FloraRoom::find_plant(druid, "тополь"), nullptr);
    GameManager::instance().remove(game);
    EXPECT_NE(FloraRoom::find_plant(druid, "тополь"), nullptr);
    EXPECT_EQ(FloraRoom::find_plant(w.ivan, "тополь"), nullptr);
    EXPECT_EQ(FloraRoom::find_plant(god, "шелковица"), nullptr) << "inactive: not found even for immortals";
    Plant* found = FloraRoom::find_plant(w.ivan, "вишня");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, flora_kind("cherry"));

    w.ivan->put_in_room(rooms[1], false);
    EXPECT_EQ(list_for(w.ivan), "Тут ничего не растёт.\r\n");
    // The forest lives on the stack, so the room's pointer to it is reset before the test ends. A
    // state one below FOREST_WILD is enough to refuse the list.
    FOREST_DATA magic(rooms[1]);
    magic.state = FOREST_WILD - 1;
    rooms[1]->forest = &magic;
    EXPECT_EQ(list_for(w.ivan), "В магическом лесу невозможно добыть семена или плоды.\r\n");
    rooms[1]->forest = nullptr;
    for (CHAR_DATA* ch : {druid, god})
        ch->remove_from_room(false);
}

TEST_F(FloraWorld, PickingGivesTheFruitUnlessItCannotBeTaken)
{
    OBJ_INDEX_DATA* mulberries =
        w.add_obj_proto(w.city, 550004, ITEM_FOOD, "ягода berry", "ягод|а|ы|е|у|ой|е шелковицы");
    // Without this flag the fruit cannot be picked, as the second half of the test shows by taking
    // it away.
    mulberries->wear_flags |= ITEM_TAKE;
    Plant* tree = plant(rooms[0], "mulberry");
    tree->yield = 2;
    w.ivan->put_in_room(rooms[0], false);
    w.maria->put_in_room(rooms[0], false);
    ASSERT_TRUE(tree->is_ripe());

    OBJ_DATA* fruit = tree->pick(w.ivan);
    ASSERT_NE(fruit, nullptr) << out.take(w.ivan);
    EXPECT_EQ(fruit->carried_by, w.ivan);
    EXPECT_EQ(tree->yield, 1);
    EXPECT_EQ(out.take(w.ivan), "Ты срываешь ягоду шелковицы с шелковицы.\r\n");
    EXPECT_EQ(out.take(w.maria), "Иван срывает ягоду шелковицы с шелковицы.\r\n");

    mulberries->wear_flags &= ~ITEM_TAKE;
    // The number of fruits in existence before the refused attempt. An equal count afterwards
    // shows that none was left behind in the world.
    const int fruits = mulberries->count;
    EXPECT_EQ(tree->pick(w.ivan), nullptr);
    EXPECT_EQ(tree->yield, 1) << "the yield is kept";
    EXPECT_EQ(mulberries->count, fruits) << "the refused fruit is gone";
    EXPECT_EQ(out.take(w.ivan), "Ты не можешь взять ягоду шелковицы.\r\n");

    // From here on ripeness is broken one condition at a time: no yield, then a wrong month, then
    // a fruit without a prototype.
    tree->yield = 0;
    EXPECT_FALSE(tree->is_ripe());
    tree->yield = 3;
    weather_info.month = 12;
    EXPECT_FALSE(tree->is_ripe()) << "out of season";
    weather_info.month = 9;
    Plant* cherry = plant(rooms[0], "cherry");
    cherry->yield = 3;
    EXPECT_FALSE(cherry->is_ripe()) << "the world has no cherries";
}

} // namespace flora_tests
