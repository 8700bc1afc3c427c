// The druid's `forest` command and the seed pouch: growing a forest by the
// room's seed and water, guarding, forgetting, healing and listing forests,
// finding, spending and charging seeds.
#include "druid.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "affects.h"
#include "comm.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "weather.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

using ForestHandler = bool (*)(CHAR_DATA*, char*);

const char NOT_A_FORESTER_TEXT[] = "Ты не умеешь управлять лесом.\r\n";

// Ivan is a druid (forester 100, intelligence 18 over his race's 13) with a
// seed pouch, standing in the temple with Maria watching. The temple's
// fountain holds water. Every percentage roll gives 1 unless a test pins
// another.
class ForestCommandTest : public ::testing::Test {
public:
    // The saved override is put back by the destructor. The override set below reaches beyond this
    // object, so without the restore a later test would start with a pinned roll.
    ForestCommandTest() : saved_override_(random_override())
    {
        druid = w.ivan;
        druid->level = 50;
        druid->act |= ACT_DRUID;
        druid->pcdata->learned[gsn_forester] = 100;
        druid->perm_stat[STAT_INT] = 18;
        druid->put_in_room(w.temple, false);
        w.maria->put_in_room(w.temple, false);
        cap.attach(druid);
        cap.attach(w.maria);
        pouch = w.give_object(w.add_obj_proto(w.city, OBJ_VNUM_SEED_CONTAINER, ITEM_CONTAINER, "мешочек pouch",
                                              "мешоч|ек|ка|ку|ек|ком|ке"),
                              druid);
        fountain_proto = w.add_obj_proto(w.city, 3070, ITEM_FOUNTAIN, "фонтан fountain", "фонтан||а|у||ом|е");
        // Liquid 0 is water. Tests that grow something in the temple lean on this fountain; those
        // about rain or a dry place move to a room of their own or change it.
        temple_fountain = add_fountain(w.temple, 0);
        random_set_override(1);
    }
    // The druid's list is emptied first, since the forests it points to are deleted right after
    // through their rooms. Only rooms of the city and forest areas are visited and only the
    // druid's list is cleared, so a test that plants elsewhere or for another owner must tidy that
    // up itself. The world `w` is still alive here, because members are destroyed after the
    // destructor's body.
    ~ForestCommandTest() override
    {
        random_set_override(saved_override_);
        druid->pcdata->forests.clear();
        for (AREA_DATA* area : {w.city, w.forest})
            for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
                delete room->forest;
                room->forest = nullptr;
            }
    }

    // One prototype per vnum is kept for the life of the fixture, so two seeds of one kind share
    // it, and a test can change the prototype before making objects from it. Indexing the map
    // inserts a null pointer on the first request, and the reference lets the assignment fill that
    // very slot.
    OBJ_INDEX_DATA* seed_proto(int vnum)
    {
        OBJ_INDEX_DATA*& proto = seed_protos_[vnum];
        if (!proto)
            proto = w.add_obj_proto(w.city, vnum, ITEM_TRASH, "семечко seed", "семечк|о|а|у|о|ом|е");
        return proto;
    }
    // A seed put first into the pouch (in front of those already there).
    OBJ_DATA* add_seed(int vnum, int charges, OBJ_DATA* into = nullptr)
    {
        // The seed passes through the druid's inventory on its way to the container, so `into` may
        // be another pouch than the fixture's own. Because each seed goes in front, a test that
        // adds several has them in the pouch in reverse order of the calls.
        OBJ_DATA* seed = w.give_object(seed_proto(vnum), druid);
        seed->charges = charges;
        seed->into_container(into ? into : pouch);
        return seed;
    }
    // `value[2]` is the liquid, 0 for water. With the default flags the fountain is a fixture of
    // the room; passing ITEM_TAKE makes one that can be picked up, which the growing rules do not
    // accept as water.
    OBJ_DATA* add_fountain(ROOM_INDEX_DATA* room, int liquid, int64_t wear_flags = 0)
    {
        OBJ_DATA* fountain = w.add_object(fountain_proto, room);
        fountain->wear_flags = wear_flags;
        fountain->value[2] = liquid;
        return fountain;
    }
    ROOM_INDEX_DATA* add_field(int vnum, const char* name = "Поле")
    {
        ROOM_INDEX_DATA* room = w.add_room(w.city, vnum, name);
        room->sector = SECT_FIELD;
        return room;
    }
    // Without this call the city has no climate, a state some cases need: it counts as cold when a
    // seed is chosen and as no rain when water is looked for.
    CLIMATE_DATA* give_city_climate(int temperature, int sky)
    {
        CLIMATE_DATA* climate = w.city->climate = new CLIMATE_DATA; // goes with the area
        climate->temperature = temperature;
        climate->sky = sky;
        return climate;
    }
    // A forest of the state in the room, in the owner's list when it has one.
    FOREST_DATA* plant(ROOM_INDEX_DATA* room, int state, CHAR_DATA* owner, float health)
    {
        FOREST_DATA* forest = owner ? new FOREST_DATA(room, owner) : new FOREST_DATA(room);
        forest->state = state;
        forest->health = health;
        if (owner)
            owner->pcdata->forests.push_back(forest);
        return forest;
    }
    // What the druid reads of the markup with his colour on.
    std::string coloured(const char* markup)
    {
        druid->act |= PLR_COLOUR;
        char out[4608];
        // The string is built from the returned length and not up to a terminator.
        const int n = colour_convert_for(out, sizeof out, markup, druid);
        return std::string(out, size_t(n));
    }
    bool run(ForestHandler handler, CHAR_DATA* ch = nullptr)
    {
        // The handlers take a writable `char*`, which a string literal is not, so the empty
        // argument lives in a local array.
        char none[] = "";
        return handler(ch ? ch : druid, none);
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* druid = nullptr;
    OBJ_DATA* pouch = nullptr;
    OBJ_INDEX_DATA* fountain_proto = nullptr;
    OBJ_DATA* temple_fountain = nullptr;

private:
    int saved_override_;
    std::map<int, OBJ_INDEX_DATA*> seed_protos_;
};

// ---------------------------------------------------------------------------
// The command and who may use it

struct ForestHandlerCase {
    const char* name;
    ForestHandler handler;
};

// Without a stream operator googletest prints a parameter as raw bytes; with it a failed case
// shows its name. The other case structs have one for the same reason.
std::ostream& operator<<(std::ostream& out, const ForestHandlerCase& c) { return out << c.name; }

class ForestNonForester : public ForestCommandTest, public ::testing::WithParamInterface<ForestHandlerCase> {};

// The druid has a charged seed and a forest of his own at hand, so each handler has something to
// work on. One that looked at the skill later would answer with another text or touch the seed,
// the forest or the wait.
TEST_P(ForestNonForester, IsRefusedBeforeAnythingElse)
{
    druid->pcdata->learned[gsn_forester] = 0;
    OBJ_DATA* seed = add_seed(550006, 2);
    FOREST_DATA* forest = plant(w.temple, FOREST_GROWING, druid, 30);

    EXPECT_FALSE(run(GetParam().handler));

    EXPECT_EQ(cap.take(druid), NOT_A_FORESTER_TEXT);
    EXPECT_EQ(cap.take(w.maria), "");
    EXPECT_EQ(seed->charges, 2);
    EXPECT_EQ(forest->owner, druid);
    EXPECT_EQ(forest->health, 30);
    EXPECT_EQ(druid->wait, 0);
}

const ForestHandlerCase forest_handler_cases[] = {
    {"Forest", do_forest},         {"Grow", do_forest_grow}, {"Guard", do_forest_guard},
    {"Forget", do_forest_forget}, {"Heal", do_forest_heal}, {"List", do_forest_list},
};

// The case name becomes part of the test's name, so it must be unique within its table and made of
// letters and digits only, as googletest demands. This holds for each table below as well.
INSTANTIATE_TEST_SUITE_P(Handlers, ForestNonForester, ::testing::ValuesIn(forest_handler_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForestCommandTest, WithoutKnownSubCommandTheForesterReadsTheList)
{
    const std::string list = coloured("Доступные команды: {C{Egrow{E{Pвырастить{P{x, "
                                      "{C{Eguard{E{Pохранять{P{x, {C{Eforget{E{Pзабыть{P{x, "
                                      "{C{Eheal{E{Pвылечить{P{x, {C{Elist{E{Pсписок{P{x.\r\n");
    // The bare command in either language and an unknown sub-command must all end in the same
    // text. Each line is copied to a buffer because `interpret` takes a writable one.
    for (const char* typed : {"forest", "лес", "forest dig"}) {
        char line[64];
        snprintf(line, sizeof line, "%s", typed);
        interpret(druid, line, false);
        EXPECT_EQ(cap.take(druid), list) << typed;
    }
}

// ---------------------------------------------------------------------------
// Growing

struct GrowRefusal {
    const char* name;
    void (*arrange)(ForestCommandTest& t);
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const GrowRefusal& c) { return out << c.name; }

class ForestGrowRefusal : public ForestCommandTest, public ::testing::WithParamInterface<GrowRefusal> {};

TEST_P(ForestGrowRefusal, ChangesNothing)
{
    // This is the seed that suits the temple as the fixture leaves it, so growing would succeed
    // here and the refusal comes from whatever `arrange` changes. It is added first because some
    // cases reach it as `pouch->contains`.
    OBJ_DATA* seed = add_seed(550006, 2);
    GetParam().arrange(*this);
    // The state to compare with is read after `arrange`, which may itself plant forests or empty
    // the seed. Taken earlier, those changes would look like the handler's work.
    FOREST_DATA* before = druid->in_room->forest;
    const unsigned held = druid->pcdata->forests.size();
    const int charges = seed->charges;

    EXPECT_FALSE(run(do_forest_grow));

    EXPECT_EQ(cap.take(druid), GetParam().text);
    EXPECT_EQ(cap.take(w.maria), "");
    EXPECT_EQ(druid->in_room->forest, before);
    EXPECT_EQ(druid->pcdata->forests.size(), held);
    EXPECT_TRUE(seed->valid);
    EXPECT_EQ(seed->charges, charges);
    EXPECT_EQ(druid->wait, 0);
}

const char CANNOT_GROW_HERE[] = "Ты не можешь вырастить лес тут.\r\n";
const char NOTHING_CAME_OF_IT[] = "У тебя ничего не получилось.\r\n";

// The expected text shows which check refused, so each case breaks one condition and leaves the
// others met. In SeedOfAnotherSector, for example, the pouch still holds a charged 550006, but a
// desert without climate asks for 550007, so the answer is that the seeds are missing and not that
// they are uncharged.
const GrowRefusal grow_refusals[] = {
    {"ForestAlreadyThere", [](ForestCommandTest& t) { t.plant(t.w.temple, FOREST_ABANDONED, nullptr, 50); },
     CANNOT_GROW_HERE},
    {"PrisonRoom", [](ForestCommandTest& t) { t.w.temple->room_flags |= ROOM_PRISON; }, CANNOT_GROW_HERE},
    {"ForestSector", [](ForestCommandTest& t) { t.w.temple->sector = SECT_FOREST; }, CANNOT_GROW_HERE},
    {"WaterSector", [](ForestCommandTest& t) { t.w.temple->sector = SECT_WATER_SWIM; }, CANNOT_GROW_HERE},
    {"AirSector", [](ForestCommandTest& t) { t.w.temple->sector = SECT_AIR; }, CANNOT_GROW_HERE},
    {"NoPouch", [](ForestCommandTest& t) { t.pouch->into_room(t.w.market); }, "У тебя нет нужных семян.\r\n"},
    {"SeedOfAnotherSector", [](ForestCommandTest& t) { t.w.temple->sector = SECT_DESERT; },
     "У тебя нет нужных семян.\r\n"},
    {"SeedUncharged", [](ForestCommandTest& t) { t.pouch->contains->charges = 0; },
     "У тебя есть подходящие семена, но они не заряжены магией.\r\n"},
    {"Resting", [](ForestCommandTest& t) { t.druid->position = POS_RESTING; }, NOTHING_CAME_OF_IT},
    {"Fighting", [](ForestCommandTest& t) { t.druid->position = POS_FIGHTING; }, NOTHING_CAME_OF_IT},
    {"Charmed", [](ForestCommandTest& t) { t.druid->affected_by |= AFF_CHARM; }, NOTHING_CAME_OF_IT},
    {"IntelligenceAtRaceBase", [](ForestCommandTest& t) { t.druid->perm_stat[STAT_INT] = 13; },
     "Твой разум этого не выдержит.\r\n"},
    // Each forest held takes a point of intelligence: 18 - 5 is the base.
    {"MindFullOfForests",
     [](ForestCommandTest& t) {
         const int vnums[] = {3080, 3081, 3082, 3083, 3084};
         for (int vnum : vnums)
             t.plant(t.w.add_room(t.w.city, vnum, "Роща"), FOREST_GUARDED, t.druid, 100);
     },
     "Твой разум этого не выдержит.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Grow, ForestGrowRefusal, ::testing::ValuesIn(grow_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForestCommandTest, GrowPlantsAGrowingForestInTheDruidsList)
{
    // A forest already in the list shows that the new one is added at the end. It also takes one
    // point of intelligence, which leaves 17 against the base of 13, still enough to grow another.
    FOREST_DATA* older = plant(add_field(3060), FOREST_GUARDED, druid, 100);
    OBJ_DATA* seed = add_seed(550006, 2);

    // The handler returns false on success as well as on refusal, so the return value does not
    // tell them apart. The outcome has to be read from the forest, the seed, the wait and the
    // messages.
    EXPECT_FALSE(run(do_forest_grow));

    FOREST_DATA* forest = w.temple->forest;
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(forest->room, w.temple);
    EXPECT_EQ(forest->state, FOREST_GROWING);
    EXPECT_EQ(forest->owner, druid);
    EXPECT_EQ(forest->health, 0);
    ASSERT_EQ(druid->pcdata->forests.size(), 2u);
    EXPECT_EQ(druid->pcdata->forests[0], older);
    EXPECT_EQ(druid->pcdata->forests[1], forest);
    EXPECT_EQ(seed->charges, 1);
    EXPECT_EQ(druid->wait, 24);
    EXPECT_EQ(cap.take(druid), "Ты заботливо кладёшь зёрнышко в землю, надеясь вырастить лес.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван заботливо кладёт зёрнышко в землю, надеясь вырастить лес.\r\n");
}

TEST_F(ForestCommandTest, GrowOnAFailedRollGivesWeedsAndSpendsTheSeed)
{
    OBJ_DATA* seed = add_seed(550006, 2);
    // 90 is the last roll the skill of 100 still wins.
    random_set_override(91);

    run(do_forest_grow);

    EXPECT_EQ(w.temple->forest, nullptr);
    EXPECT_TRUE(druid->pcdata->forests.empty());
    // A lost roll still costs a charge, 2 down to 1, unlike the refusals above, which leave the
    // seed as it was.
    EXPECT_EQ(seed->charges, 1);
    EXPECT_NE(cap.take(druid).find("Вырастают сорняки.\r\n"), std::string::npos);

    // The second try uses the remaining charge in the same room, which is possible because the
    // weeds left no forest there. The wait from the first try does not stop a direct call of the
    // handler.
    random_set_override(90);
    run(do_forest_grow);
    EXPECT_NE(w.temple->forest, nullptr);
}

// The new wait is the larger of 24 and what the druid already has. With 40 pending it stays 40; it
// is neither cut to 24 nor added up to 64.
TEST_F(ForestCommandTest, GrowKeepsTheLongerWait)
{
    add_seed(550006, 2);
    druid->wait = 40;
    run(do_forest_grow);
    EXPECT_EQ(druid->wait, 40);
}

// Water: a fountain of water in the room, or rain over an outdoor room of
// an area with a climate.
struct GrowWaterCase {
    const char* name;
    bool indoors;
    int sky; // -1: the area has no climate
    int fountain; // the fountain's liquid; -1 none, -2 one that can be taken
    bool grows;
};

std::ostream& operator<<(std::ostream& out, const GrowWaterCase& c) { return out << c.name; }

class ForestGrowWater : public ForestCommandTest, public ::testing::WithParamInterface<GrowWaterCase> {};

TEST_P(ForestGrowWater, DecidesWhetherAnythingGrows)
{
    const GrowWaterCase& c = GetParam();
    // The temple will not do here, since its water fountain would let every case grow.
    ROOM_INDEX_DATA* field = add_field(3058);
    if (c.indoors)
        field->room_flags |= ROOM_INDOORS;
    // At -5 degrees the field is cold, and an area without climate counts as cold too. Seed 550025
    // is therefore the right one in each case, and only the water makes the difference.
    if (c.sky >= 0)
        give_city_climate(-5, c.sky);
    if (c.fountain == -2)
        add_fountain(field, 0, ITEM_TAKE);
    else if (c.fountain >= 0)
        add_fountain(field, c.fountain);
    druid->put_in_room(field, false);
    // A single charge, so that spending it destroys the seed and `valid` shows that it was spent,
    // whether or not anything grew.
    OBJ_DATA* seed = add_seed(550025, 1);

    run(do_forest_grow);

    EXPECT_EQ(field->forest != nullptr, c.grows);
    EXPECT_EQ(druid->pcdata->forests.size(), c.grows ? 1u : 0u);
    // The last charge went either way.
    EXPECT_FALSE(seed->valid);
    const std::string told = cap.take(druid);
    // Comparing the two truth values checks both directions: the text must appear when nothing
    // grows and must be absent when the forest comes up.
    EXPECT_EQ(told.find("Из земли не показывается ни травинки.\r\n") != std::string::npos, !c.grows) << told;
    EXPECT_EQ(druid->wait, 24);
}

// Rain (3) waters an open field but a storm (4) does not, though a storm is enough for healing
// further down. A fixed fountain of water counts under a roof and in the open alike, again unlike
// healing, where the open air needs the sky.
const GrowWaterCase grow_water_cases[] = {
    {"FieldWithoutRain", false, 1, -1, false},
    {"FieldUnderClouds", false, 2, -1, false},
    {"FieldInRain", false, 3, -1, true},
    {"FieldInAStorm", false, 4, -1, false},
    {"FieldOfAnAreaWithoutClimate", false, -1, -1, false},
    {"RoofInRain", true, 3, -1, false},
    {"RoofWithWaterFountain", true, 1, 0, true},
    {"RoofWithFountainOfAnotherLiquid", true, 1, 1, false},
    {"RoofWithFountainThatCanBeTaken", true, 1, -2, false},
    {"FieldWithWaterFountain", false, 1, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Grow, ForestGrowWater, ::testing::ValuesIn(grow_water_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The seed a room needs, by sector and climate: the pouch holds every kind
// of seed and only the right one is spent.
struct GrowSeedCase {
    const char* name;
    int sector;
    int temperature; // below -40: the area has no climate
    int vnum;        // -1: nothing grows there
};

std::ostream& operator<<(std::ostream& out, const GrowSeedCase& c) { return out << c.name; }

class ForestGrowSeed : public ForestCommandTest, public ::testing::WithParamInterface<GrowSeedCase> {};

TEST_P(ForestGrowSeed, SpendsTheSeedOfTheSectorAndClimate)
{
    const GrowSeedCase& c = GetParam();
    w.temple->sector = c.sector;
    // The climate exists only from -40 degrees up, so -5 sets one and -100 leaves the city
    // without. Sky 1 gives no rain; the water comes from the temple's fountain.
    if (c.temperature >= -40)
        give_city_climate(c.temperature, 1);
    // The pouch holds eight kinds with five charges each, so a wrong choice shows twice: the right
    // seed keeps 5 and another drops to 4. No case asks for 550017, which must stay at 5
    // throughout.
    const int vnums[] = {550006, 550007, 550009, 550011, 550017, 550025, 550027, 550036};
    std::vector<OBJ_DATA*> seeds;
    for (int vnum : vnums)
        seeds.push_back(add_seed(vnum, 5));

    run(do_forest_grow);

    // For a sector where nothing grows the expected vnum is -1, which matches no seed, so each of
    // them must still have its 5 charges.
    for (OBJ_DATA* seed : seeds)
        EXPECT_EQ(seed->charges, seed->prototype->vnum == c.vnum ? 4 : 5) << seed->prototype->vnum;
    EXPECT_EQ(w.temple->forest != nullptr, c.vnum != -1);
}

// Zero degrees is still cold and 1 is already warm: the city at 0 asks for 550006 and the field at
// 1 for 550009. Inside, the temperature does not matter and 550006 serves both ways.
const GrowSeedCase grow_seed_cases[] = {
    {"InsideCold", SECT_INSIDE, -5, 550006},
    {"InsideWarm", SECT_INSIDE, 20, 550006},
    {"CityCold", SECT_CITY, -5, 550006},
    {"CityWarm", SECT_CITY, 20, 550011},
    {"CityAtZeroIsCold", SECT_CITY, 0, 550006},
    {"CityWithoutClimateIsCold", SECT_CITY, -100, 550006},
    {"FieldCold", SECT_FIELD, -5, 550025},
    {"FieldWarm", SECT_FIELD, 1, 550009},
    {"HillsCold", SECT_HILLS, -5, 550025},
    {"HillsWarm", SECT_HILLS, 20, 550009},
    {"MountainCold", SECT_MOUNTAIN, -5, 550025},
    {"MountainWarm", SECT_MOUNTAIN, 20, 550027},
    {"DesertCold", SECT_DESERT, -5, 550007},
    {"DesertWarm", SECT_DESERT, 20, 550036},
    {"Forest", SECT_FOREST, 20, -1},
    {"NoSwim", SECT_WATER_NOSWIM, 20, -1},
    {"Underwater", SECT_UNDERWATER, -5, -1},
};

INSTANTIATE_TEST_SUITE_P(Grow, ForestGrowSeed, ::testing::ValuesIn(grow_seed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForestCommandTest, ImmortalsGrowWithoutSeeds)
{
    druid->level = LEVEL_IMMORTAL;
    // With only one charge, spending it would destroy the seed, so `valid` and `charges` together
    // show that an immortal leaves a fitting seed alone even when he has it.
    OBJ_DATA* seed = add_seed(550006, 1);

    run(do_forest_grow);
    EXPECT_NE(w.temple->forest, nullptr);
    EXPECT_TRUE(seed->valid);
    EXPECT_EQ(seed->charges, 1);

    pouch->into_room(w.market);
    // The temple now holds a forest and would refuse a second one, so this try needs another room,
    // with a fountain of its own for water. The pouch is gone by now, which shows that it is not
    // needed either.
    ROOM_INDEX_DATA* hall = w.add_room(w.city, 3061, "Зал");
    add_fountain(hall, 0);
    druid->put_in_room(hall, false);
    run(do_forest_grow);
    EXPECT_NE(hall->forest, nullptr);
    EXPECT_EQ(druid->pcdata->forests.size(), 2u);
}

// ---------------------------------------------------------------------------
// Guarding and forgetting

struct GuardRefusal {
    const char* name;
    int state;    // -1: no forest
    bool own;
    int intelligence;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const GuardRefusal& c) { return out << c.name; }

class ForestGuardRefusal : public ForestCommandTest, public ::testing::WithParamInterface<GuardRefusal> {};

TEST_P(ForestGuardRefusal, LeavesTheForestAlone)
{
    const GuardRefusal& c = GetParam();
    druid->perm_stat[STAT_INT] = c.intelligence;
    FOREST_DATA* forest = c.state < 0 ? nullptr : plant(w.temple, c.state, c.own ? druid : nullptr, 60);

    run(do_forest_guard);

    EXPECT_EQ(cap.take(druid), c.text);
    EXPECT_EQ(druid->wait, 0);
    EXPECT_EQ(druid->pcdata->forests.size(), c.own ? 1u : 0u);
    // In the case without a forest only the text, the wait and the druid's empty list are left to
    // check.
    if (forest) {
        EXPECT_EQ(forest->state, c.state);
        EXPECT_EQ(forest->owner, c.own ? druid : nullptr);
    }
}

// An abandoned forest is the kind that can be taken over, so the last case uses one: there only
// the intelligence, equal to the race's base of 13, stands in the way. The wild and ruined forests
// are refused to a druid with 18, so their state alone decides.
const GuardRefusal guard_refusals[] = {
    {"NoForest", -1, false, 18, "Тут и леса нет, чтобы охранять.\r\n"},
    {"OwnForest", FOREST_GUARDED, true, 18, "Ты уже управляешь этим лесом.\r\n"},
    {"WildForest", FOREST_WILD, false, 18, "Твой разум не сможет управлять этим лесом.\r\n"},
    {"RuinedForest", FOREST_RUINED, false, 18, "Твой разум не сможет управлять этим лесом.\r\n"},
    {"IntelligenceAtRaceBase", FOREST_ABANDONED, false, 13, "Твой разум этого не выдержит.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Guard, ForestGuardRefusal, ::testing::ValuesIn(guard_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForestCommandTest, GuardTakesAnAbandonedForestOver)
{
    FOREST_DATA* forest = plant(w.temple, FOREST_ABANDONED, nullptr, 40);
    // Any age but 0 would do; it makes the reset visible. Guarding starts the age anew but keeps
    // the health at 40.
    forest->age = 77;

    run(do_forest_guard);

    EXPECT_EQ(forest->state, FOREST_GUARDED);
    EXPECT_EQ(forest->age, 0);
    EXPECT_EQ(forest->owner, druid);
    EXPECT_EQ(forest->health, 40);
    ASSERT_EQ(druid->pcdata->forests.size(), 1u);
    EXPECT_EQ(druid->pcdata->forests[0], forest);
    EXPECT_EQ(druid->wait, 24);
    EXPECT_NE(cap.take(w.maria).find("Яркий лучик солнца пробивается сквозь листву заливая всё своим теплом."),
              std::string::npos);
}

TEST_F(ForestCommandTest, GuardOnAFailedRollKeepsTheWait)
{
    FOREST_DATA* forest = plant(w.temple, FOREST_ABANDONED, nullptr, 40);
    random_set_override(91);

    run(do_forest_guard);

    EXPECT_EQ(forest->state, FOREST_ABANDONED);
    EXPECT_EQ(forest->owner, nullptr);
    EXPECT_TRUE(druid->pcdata->forests.empty());
    // A lost roll costs the same wait of 24 as a success, while the refusals above cost none. That
    // tells a failed attempt from one that was not allowed.
    EXPECT_EQ(druid->wait, 24);
    EXPECT_NE(cap.take(druid).find("Этот лес подкинул тебе непростую загадку.\r\n"), std::string::npos);
    EXPECT_EQ(cap.take(w.maria), "");
}

TEST_F(ForestCommandTest, ForgetRefusesWithoutAForestOfYourOwn)
{
    run(do_forest_forget);
    EXPECT_EQ(cap.take(druid), "Тут и леса нет, чтобы забывать.\r\n");

    // The forest stands where the druid does but is in Maria's list, so it is the ownership and
    // not the missing forest that refuses him.
    FOREST_DATA* theirs = plant(w.temple, FOREST_GUARDED, w.maria, 100);
    run(do_forest_forget);
    EXPECT_EQ(cap.take(druid), "Этот лес тебе не подвластен.\r\n");
    EXPECT_EQ(theirs->owner, w.maria);
    EXPECT_EQ(theirs->state, FOREST_GUARDED);
    // The destructor empties only the druid's list. Maria's has to be cleared here, or it would
    // still point to the forest after its room's copy of the pointer is deleted.
    w.maria->pcdata->forests.clear();
}

TEST_F(ForestCommandTest, ForgetAbandonsTheForestAndDropsItFromTheList)
{
    FOREST_DATA* first = plant(add_field(3060), FOREST_GUARDED, druid, 100);
    // The forest to forget is put between two others, so dropping it must close the gap and keep
    // the order of the rest. Its age goes from 12 to 0 and its health of 30 stays.
    FOREST_DATA* here = plant(w.temple, FOREST_GROWING, druid, 30);
    here->age = 12;
    FOREST_DATA* last = plant(add_field(3061), FOREST_GUARDED, druid, 100);

    run(do_forest_forget);

    EXPECT_EQ(here->state, FOREST_ABANDONED);
    EXPECT_EQ(here->age, 0);
    EXPECT_EQ(here->owner, nullptr);
    EXPECT_EQ(here->health, 30);
    ASSERT_EQ(druid->pcdata->forests.size(), 2u);
    EXPECT_EQ(druid->pcdata->forests[0], first);
    EXPECT_EQ(druid->pcdata->forests[1], last);
    EXPECT_EQ(cap.take(druid), "Лес медленно начинает увядать.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Лес медленно начинает увядать.\r\n");
}

// ---------------------------------------------------------------------------
// Healing

struct HealRefusal {
    const char* name;
    // Besides the fixture the function gets the forest already planted in the temple, so a case
    // can change its owner, state or health directly.
    void (*arrange)(ForestCommandTest& t, FOREST_DATA* forest);
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const HealRefusal& c) { return out << c.name; }

class ForestHealRefusal : public ForestCommandTest, public ::testing::WithParamInterface<HealRefusal> {};

// Every case starts from the druid's own growing forest under the temple's
// roof, beside the fountain, with a healing seed in the pouch.
TEST_P(ForestHealRefusal, ChangesNothing)
{
    // Under a roof the fountain is what waters the forest, so healing would succeed here before
    // `arrange` takes something away.
    w.temple->room_flags |= ROOM_INDOORS;
    FOREST_DATA* forest = plant(w.temple, FOREST_GROWING, druid, 30);
    OBJ_DATA* seed = add_seed(OBJ_VNUM_HEALING_SEED, 2);
    GetParam().arrange(*this, forest);
    // Health and charges are read after `arrange`, because AlreadyHealthy sets the health to 100
    // and HealingSeedUncharged sets the charges to 0.
    const float health = forest->health;
    const int charges = seed->charges;

    run(do_forest_heal);

    EXPECT_EQ(cap.take(druid), GetParam().text);
    EXPECT_EQ(cap.take(w.maria), "");
    EXPECT_EQ(forest->health, health);
    EXPECT_TRUE(seed->valid);
    EXPECT_EQ(seed->charges, charges);
    EXPECT_EQ(druid->wait, 0);
}

const HealRefusal heal_refusals[] = {
    {"NoForest",
     [](ForestCommandTest& t, FOREST_DATA*) {
         // Maria goes along to the new room. Left in the temple, she could not see what happens
         // around the druid, and the check that she reads nothing would prove little.
         ROOM_INDEX_DATA* hall = t.w.add_room(t.w.city, 3062, "Зал");
         t.druid->put_in_room(hall, false);
         t.w.maria->put_in_room(hall, false);
     },
     "Тут и леса нет, чтобы лечить.\r\n"},
    {"ForestOfAnother",
     [](ForestCommandTest& t, FOREST_DATA* forest) {
         // The list and the `owner` field are changed together, so that the druid's list does not
         // keep a forest he no longer owns. Maria's list is left without it, which spares clearing
         // it later.
         t.druid->pcdata->forests.clear();
         forest->owner = t.w.maria;
     },
     "Ты не знаешь, как вылечить этот лес.\r\n"},
    {"AbandonedForest",
     [](ForestCommandTest& t, FOREST_DATA* forest) {
         t.druid->pcdata->forests.clear();
         forest->state = FOREST_ABANDONED;
         forest->owner = nullptr;
     },
     "Ты не знаешь, как вылечить этот лес.\r\n"},
    {"RoofWithoutFountain",
     [](ForestCommandTest& t, FOREST_DATA*) { t.temple_fountain->value[2] = 3; },
     "Для лечения леса нужна вода.\r\n"},
    // Outdoors only the sky waters a forest: the fountain does not count.
    {"OutdoorsUnderAClearSky",
     [](ForestCommandTest& t, FOREST_DATA*) {
         t.w.temple->room_flags &= ~ROOM_INDOORS;
         t.give_city_climate(20, 1);
     },
     "Для лечения леса нужна вода.\r\n"},
    {"OutdoorsWithoutClimate", [](ForestCommandTest& t, FOREST_DATA*) { t.w.temple->room_flags &= ~ROOM_INDOORS; },
     "Для лечения леса нужна вода.\r\n"},
    {"AlreadyHealthy", [](ForestCommandTest&, FOREST_DATA* forest) { forest->health = 100; },
     "Твой лес уже полностью здоров.\r\n"},
    {"NoHealingSeed", [](ForestCommandTest& t, FOREST_DATA*) { t.pouch->contains->into_room(t.w.market); },
     "У тебя нет нужных семян.\r\n"},
    {"HealingSeedUncharged", [](ForestCommandTest& t, FOREST_DATA*) { t.pouch->contains->charges = 0; },
     "У тебя есть подходящие семена, но они не заряжены магией.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Heal, ForestHealRefusal, ::testing::ValuesIn(heal_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Growing accepts only rain from the sky, while healing accepts a storm too, so both 3 and 4
// appear among these cases.
struct HealWaterCase {
    const char* name;
    bool indoors;
    int sky;
};

std::ostream& operator<<(std::ostream& out, const HealWaterCase& c) { return out << c.name; }

class ForestHeal : public ForestCommandTest, public ::testing::WithParamInterface<HealWaterCase> {};

TEST_P(ForestHeal, RestoresAGrowingForestToFullHealth)
{
    const HealWaterCase& c = GetParam();
    if (c.indoors)
        w.temple->room_flags |= ROOM_INDOORS;
    // The climate is set for the roofed case too, with a sky that brings no rain, so there only
    // the fountain can supply the water.
    give_city_climate(20, c.sky);
    FOREST_DATA* forest = plant(w.temple, FOREST_GROWING, druid, 37.5f);
    OBJ_DATA* seed = add_seed(OBJ_VNUM_HEALING_SEED, 1);

    run(do_forest_heal);

    EXPECT_EQ(forest->health, 100);
    // Full health does not turn a growing forest into a guarded one; healing leaves the state as
    // it was.
    EXPECT_EQ(forest->state, FOREST_GROWING);
    EXPECT_FALSE(seed->valid);
    EXPECT_EQ(cap.take(druid), "Ты бросаешь семечко в землю, надеясь восстановить лес.\r\n"
                               "Лес полностью восстановился.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван бросает семечко в землю, надеясь восстановить лес.\r\n");
}

const HealWaterCase heal_water_cases[] = {
    {"RoofWithFountain", true, 1},
    {"OutdoorsInRain", false, 3},
    {"OutdoorsInAStorm", false, 4},
};

INSTANTIATE_TEST_SUITE_P(Water, ForestHeal, ::testing::ValuesIn(heal_water_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The charge is spent before luck decides the outcome for the forest: the seed goes from 2 to 1
// while the health stays at 50.
TEST_F(ForestCommandTest, HealOnAFailedRollLosesTheSeed)
{
    w.temple->room_flags |= ROOM_INDOORS;
    FOREST_DATA* forest = plant(w.temple, FOREST_GUARDED, druid, 50);
    OBJ_DATA* seed = add_seed(OBJ_VNUM_HEALING_SEED, 2);
    random_set_override(91);

    run(do_forest_heal);

    EXPECT_EQ(forest->health, 50);
    EXPECT_EQ(seed->charges, 1);
    EXPECT_NE(cap.take(w.maria).find("С одного из деревьев упал лист и закрыл семечко."), std::string::npos);
}

TEST_F(ForestCommandTest, ImmortalsHealWithoutSeeds)
{
    // The pouch is empty here, so for a mortal the healing would end with the missing seeds.
    druid->level = LEVEL_IMMORTAL;
    w.temple->room_flags |= ROOM_INDOORS;
    FOREST_DATA* forest = plant(w.temple, FOREST_GUARDED, druid, 50);

    run(do_forest_heal);

    EXPECT_EQ(forest->health, 100);
}

// ---------------------------------------------------------------------------
// The list

TEST_F(ForestCommandTest, ListWithoutForests)
{
    run(do_forest_list);
    EXPECT_EQ(cap.take(druid), "Ты не охраняешь ни одного леса.\r\n");
}

TEST_F(ForestCommandTest, ListColoursEachForestByItsHealth)
{
    // The values lie on both sides of each change of colour: `R` below 10, `y` from 10, `Y` from
    // 25, `g` from 50 and `G` from 75. The shown percentage is cut and not rounded, so 9.9 reads
    // 9, 24.5 reads 24 and 74.9 reads 74.
    const float healths[] = {0, 9.9f, 10, 24.5f, 25, 49, 50, 74.9f, 75, 100};
    for (size_t i = 0; i < std::size(healths); ++i) {
        char name[16];
        snprintf(name, sizeof name, "Роща %zu", i);
        // Each forest gets a room and vnum of its own. The first is still growing and the others
        // are guarded, and the list shows both kinds in the same way, in planting order.
        plant(w.add_room(w.city, 3080 + int(i), name), i == 0 ? FOREST_GROWING : FOREST_GUARDED, druid,
              healths[i]);
    }

    const std::string expected = coloured("Список охраняемых лесов:\r\n\r\n"
                                          "{WРоща 0{x ({R0%{x)\r\n"
                                          "{WРоща 1{x ({R9%{x)\r\n"
                                          "{WРоща 2{x ({y10%{x)\r\n"
                                          "{WРоща 3{x ({y24%{x)\r\n"
                                          "{WРоща 4{x ({Y25%{x)\r\n"
                                          "{WРоща 5{x ({Y49%{x)\r\n"
                                          "{WРоща 6{x ({g50%{x)\r\n"
                                          "{WРоща 7{x ({g74%{x)\r\n"
                                          "{WРоща 8{x ({G75%{x)\r\n"
                                          "{WРоща 9{x ({G100%{x)\r\n");
    run(do_forest_list);
    EXPECT_EQ(cap.take(druid), expected);
}

// ---------------------------------------------------------------------------
// Seeds

TEST_F(ForestCommandTest, FindSeedTakesTheFirstChargedSeedOfTheFirstPouch)
{
    // From the front the pouch ends up as 550009 with 3 charges, then 550025 with 0, 1 and 4. The
    // search must pass over the other kind and the empty seed to reach `second`, and once that is
    // empty too it must go on to `third`.
    OBJ_DATA* third = add_seed(550025, 4);
    OBJ_DATA* second = add_seed(550025, 1);
    add_seed(550025, 0);
    add_seed(550009, 3);

    EXPECT_EQ(find_seed(druid, 550025), second);
    EXPECT_EQ(cap.take(druid), "");
    second->charges = 0;
    EXPECT_EQ(find_seed(druid, 550025), third);
}

struct FindSeedRefusal {
    const char* name;
    int pouches;         // seed pouches carried, the second holding a charged seed
    int charges;         // of the seed in the first pouch; -1 none there
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const FindSeedRefusal& c) { return out << c.name; }

class FindSeedRefusalTest : public ForestCommandTest, public ::testing::WithParamInterface<FindSeedRefusal> {};

TEST_P(FindSeedRefusalTest, TellsWhy)
{
    const FindSeedRefusal& c = GetParam();
    if (c.pouches == 0)
        pouch->into_room(w.market);
    if (c.pouches == 2) {
        // Carried after the first: only the first pouch counts.
        OBJ_DATA* spare = w.give_object(pouch->prototype, druid);
        // A new object goes to the front of the inventory, so the spare pouch would come first.
        // Taking the old pouch out and putting it back restores it to the front, and the assertion
        // makes sure of that before the spare gets its charged seed.
        pouch->remove_from_carrier();
        pouch->into_inventory(druid);
        ASSERT_EQ(druid->carrying, pouch);
        add_seed(550025, 5, spare);
    }
    if (c.charges >= 0)
        add_seed(550025, c.charges);
    // A charged seed of another kind is in the pouch each time, so a search that looked only at
    // the charges would wrongly find something.
    add_seed(550009, 5);

    EXPECT_EQ(find_seed(druid, 550025), nullptr);
    EXPECT_EQ(cap.take(druid), c.text);
}

const char NO_SEEDS[] = "У тебя нет нужных семян.\r\n";
// An uncharged seed of the right kind has its own text, so the druid can tell it from having no
// such seed. A charged one in the second pouch counts as none at all.
const FindSeedRefusal find_seed_refusals[] = {
    {"NoPouch", 0, -1, NO_SEEDS},
    {"NoSeedOfTheKind", 1, -1, NO_SEEDS},
    {"OnlyInTheSecondPouch", 2, -1, NO_SEEDS},
    {"Uncharged", 1, 0, "У тебя есть подходящие семена, но они не заряжены магией.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(FindSeed, FindSeedRefusalTest, ::testing::ValuesIn(find_seed_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForestCommandTest, UseSeedDestroysTheSeedWithItsLastCharge)
{
    OBJ_DATA* seed = add_seed(550025, 2);
    use_seed(seed);
    EXPECT_TRUE(seed->valid);
    EXPECT_EQ(seed->charges, 1);
    use_seed(seed);
    // These tests count on the record of a destroyed object staying readable with `valid` cleared.
    // The empty pouch shows that the seed was also taken out of its container.
    EXPECT_FALSE(seed->valid);
    EXPECT_EQ(pouch->contains, nullptr);
}

// ---------------------------------------------------------------------------
// Charging

TEST_F(ForestCommandTest, ChargeSharesTheManaOverTheUnitsOfUnchargedSeeds)
{
    OBJ_INDEX_DATA* heap_proto = seed_proto(550009);
    // The prototype's weight is that of one unit. A counted heap holds its weight divided by this,
    // here 6 / 2 = 3 units, and takes three shares of the mana.
    heap_proto->weight = 2;
    heap_proto->extra_flags = ITEM_HEAP | ITEM_COUNTHEAP;
    OBJ_DATA* heap = w.give_object(heap_proto, druid);
    heap->weight = 6; // three seeds
    heap->into_container(pouch);
    OBJ_DATA* single = add_seed(550025, 0);
    // The dark flag, the timer and the invisibility are there to be removed: a charged seed glows
    // and hums, no longer runs out and is rid of the spell.
    single->extra_flags |= ITEM_DARK;
    single->timer = 9;
    obj_add_affect(single, JOIN_REFUSE_WEAKER, gsn_invisibility, AFFECT_FROM_SPELL, 30, 10,
                   {{APPLY_OBJECT_BITS, ITEM_INVIS}});
    // Makes sure that the spell really set the bit; otherwise its absence at the end would prove
    // nothing.
    ASSERT_TRUE(single->extra_flags & ITEM_INVIS);
    // This seed has charges and the hum flag, as a charged one does, so it must neither change nor
    // count as a unit. Counted, it would lower the share from 250 to 200.
    OBJ_DATA* charged = add_seed(550027, 7);
    charged->extra_flags |= ITEM_HUM;
    druid->mana = 1000;

    charge_seeds(druid);

    // 1000 mana over 4 units: 250 each.
    EXPECT_EQ(single->charges, 125);
    EXPECT_EQ(heap->charges, 375);
    EXPECT_EQ(charged->charges, 7);
    EXPECT_EQ(druid->mana, 0);
    for (OBJ_DATA* seed : {single, heap}) {
        EXPECT_EQ(seed->extra_flags & (ITEM_GLOW | ITEM_HUM | ITEM_MAGIC | ITEM_NOGET),
                  ITEM_GLOW | ITEM_HUM | ITEM_MAGIC | ITEM_NOGET);
        EXPECT_FALSE(seed->extra_flags & ITEM_DARK);
        EXPECT_EQ(seed->timer, 0);
    }
    EXPECT_FALSE(single->extra_flags & ITEM_INVIS);
    EXPECT_TRUE(single->affected.empty());
    // The single seed was added after the heap, so it lies further forward and is named first.
    // Only the druid reads of the humming; Maria sees just the whirlwind.
    EXPECT_EQ(cap.take(druid), "Внезапно поднялся сильный вихрь, целый ураган. Он подхватил тебя и вознёс над "
                               "верхушками деревьев!\r\n"
                               // Still invisible when it starts to hum.
                               "Что-то гудит и наполняется магией.\r\n"
                               "Семечко гудит и наполняется магией.\r\n"
                               "Вихрь, постепенно затихая, опустил тебя на землю.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Внезапно поднялся сильный вихрь, целый ураган. Он подхватил Ивана и вознёс над "
                                 "верхушками деревьев!\r\n"
                                 "Вихрь, постепенно затихая, опустил Ивана на землю.\r\n");
}

struct ChargeShareCase {
    const char* name;
    int mana;
    int seeds;
    int charges;   // of each seed charged
    int charged;   // seeds charged before the walk stopped
    int mana_left;
};

std::ostream& operator<<(std::ostream& out, const ChargeShareCase& c) { return out << c.name; }

class ChargeShare : public ForestCommandTest, public ::testing::WithParamInterface<ChargeShareCase> {};

TEST_P(ChargeShare, IsBoundedAndStopsWhenTheManaIsGone)
{
    const ChargeShareCase& c = GetParam();
    std::vector<OBJ_DATA*> seeds;
    // Inserting at the front copies the order in the pouch, so `seeds[0]` is the one the walk
    // reaches first. The vnums differ so that the charged seeds do not join into one.
    for (int i = 0; i < c.seeds; ++i)
        seeds.insert(seeds.begin(), add_seed(550006 + i, 0));
    druid->mana = c.mana;

    charge_seeds(druid);

    for (int i = 0; i < c.seeds; ++i) {
        EXPECT_EQ(seeds[i]->charges, i < c.charged ? c.charges : 0) << i;
        // The hum flag must end exactly where the charging does, so seeds the walk did not reach
        // remain uncharged and can be charged another time.
        EXPECT_EQ((seeds[i]->extra_flags & ITEM_HUM) != 0, i < c.charged) << i;
    }
    EXPECT_EQ(druid->mana, c.mana_left);
}

// The share is mana / seeds, kept between 1 and 400: 5000 / 2 is cut to 400, which gives 200
// charges each and leaves 4200. 2 / 5 is 0, raised to 1, so two seeds are charged before the mana
// is gone. With no mana the first seed is still charged and the mana drops to -1, as the walk
// stops only after a seed. 301 / 3 is 100, giving 50 charges each and leaving 1.
const ChargeShareCase charge_share_cases[] = {
    {"AtMost400", 5000, 2, 200, 2, 4200},
    {"AtLeast1", 2, 5, 1, 2, 0},
    {"NoManaStillChargesOne", 0, 3, 1, 1, -1},
    {"HalfOfTheShare", 301, 3, 50, 3, 1},
};

INSTANTIATE_TEST_SUITE_P(Charge, ChargeShare, ::testing::ValuesIn(charge_share_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForestCommandTest, ChargedSeedsJoinTheirKind)
{
    // The old seed, already charged, lies behind the fresh one and still takes it in. The fresh
    // seed is one unit despite its weight of 3, so it gets the whole 100 mana as 50 charges: 5 +
    // 50 = 55, and the weights add up to 13.
    OBJ_DATA* old = add_seed(550025, 5);
    old->extra_flags |= ITEM_HUM;
    old->weight = 10;
    OBJ_DATA* fresh = add_seed(550025, 0);
    fresh->weight = 3;
    druid->mana = 100;

    charge_seeds(druid);

    EXPECT_FALSE(fresh->valid);
    EXPECT_EQ(old->charges, 55);
    EXPECT_EQ(old->weight, 13);
    EXPECT_EQ(pouch->contains, old);
    EXPECT_EQ(old->next_content, nullptr);
    EXPECT_EQ(druid->mana, 0);
}

// Two uncharged seeds of one kind end as one seed holding both charges,
// whichever the walk reaches first.
TEST_F(ForestCommandTest, UnchargedSeedsOfOneKindGatherWithoutLosingCharges)
{
    // Added first, this seed ends up behind `first`. Each gets 200 / 2 = 100 mana, or 50 charges,
    // and the one in front survives with 100 charges and the weight 3 + 4 = 7.
    OBJ_DATA* second = add_seed(550025, 0);
    second->weight = 4;
    OBJ_DATA* first = add_seed(550025, 0);
    first->weight = 3;
    druid->mana = 200;

    charge_seeds(druid);

    ASSERT_TRUE(first->valid);
    EXPECT_FALSE(second->valid);
    EXPECT_EQ(first->charges, 100);
    EXPECT_EQ(first->weight, 7);
    EXPECT_EQ(pouch->contains, first);
    EXPECT_EQ(first->next_content, nullptr);
    EXPECT_EQ(druid->mana, 0);
}

// The first call finds an empty pouch and the second finds none, and neither may spend mana. Both
// outputs are read together at the end; the stem searched for there occurs in each seed's humming
// message, so its absence means that no seed was charged.
TEST_F(ForestCommandTest, ChargeWithoutPouchOrSeedsIsOnlyTheWhirlwind)
{
    druid->mana = 100;
    charge_seeds(druid);
    pouch->into_room(w.market);
    charge_seeds(druid);
    EXPECT_EQ(druid->mana, 100);
    const std::string told = cap.take(druid);
    EXPECT_EQ(told.find("гуд"), std::string::npos) << told;
}

} // namespace
