// Druid forests: growing, burning, wilting and removal run by run of the
// forest service, the harm done to forests, their random events and the
// release of a druid's forests whichever way he leaves.
#include "druid.h"

#include "db.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The growth test expects these four texts on runs 10, 20, 30 and 40, in this order. They are
// compared whole, line endings included, so a change to the wording in the service has to be made
// here as well.
const char* const FOREST_STAGE_ONE =
    "Из земли появляются первые побеги, увеличивающиеся прямо на твоих глазах. Земля вокруг покрывается травой.\r\n";
const char* const FOREST_STAGE_TWO = "Побеги вырастают в молодые, хрупкие деревца. Вокруг появляются кустарники.\r\n";
const char* const FOREST_STAGE_THREE =
    "Деревца становятся высокими, мощными деревьями. Вьющиеся растения оплетают стволы.\r\n";
const char* const FOREST_STAGE_FOUR = "Ветви деревьев мирно покачиваются на ветру. Лес успокаивает тебя.\r\n";

// For checks that pin a part of what was heard. An empty part is found in every text, so a test
// that expects silence has to compare with "" instead.
bool forest_text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan is a druid (forester at 100) standing in a field of an area of its
// own; Maria, an immortal, watches from wherever a test puts her. The
// random override is 200: no random forest event unless a test asks.
class ForestLifeTest : public ::testing::Test {
protected:
    // The override is read before the body sets its own value, and the destructor puts it back, so
    // the 200 used here does not leak into tests that run later in the same process.
    ForestLifeTest() : saved_override_(random_override())
    {
        fields = w.add_area("Fields", "Пол|е|я|ю|е|ем|е", 7100, 7199);
        field = w.add_room(fields, 7100, "Поле");
        field->sector = SECT_FIELD;
        druid = w.ivan;
        druid->act |= ACT_DRUID;
        druid->level = 50;
        druid->pcdata->learned[gsn_forester] = 100;
        druid->put_in_room(field, false);
        watcher = w.maria;
        // At this level and trust the watcher is no candidate for the forest's random events, so
        // she can stand in the same room as a pure listener.
        watcher->level = watcher->trust = 110;
        seeds = w.add_area("Seeds", "Семен|а|ий|ам|а|ами|ах", 550000, 550099);
        // The events drop these three on the floor and the tests count them by vnum, so one shared
        // name does no harm.
        for (int vnum : {OBJ_VNUM_CONE_ONE, OBJ_VNUM_CONE_TWO, OBJ_VNUM_FOREST_MUSHROOM})
            w.add_obj_proto(seeds, vnum, ITEM_TRASH, "шишка", "шишк|а|и|е|у|ой|е");
        random_set_override(200);
        // From here on the output of both is collected. Taking it also empties it, which is why
        // tests take once before the step they measure.
        cap.attach(druid);
        cap.attach(watcher);
    }
    ~ForestLifeTest() override { random_set_override(saved_override_); }

    // Links forest and owner both ways: the constructor stores the owner, but the entry in the
    // owner's list has to be added here. With one side missing, the release and limit checks would
    // have nothing to find. The new forest starts out growing with health 0.
    FOREST_DATA* plant(ROOM_INDEX_DATA* room, CHAR_DATA* owner)
    {
        FOREST_DATA* forest = new FOREST_DATA(room, owner);
        owner->pcdata->forests.push_back(forest);
        return forest;
    }
    // Skips the forty runs of growth by setting the outcome directly. The room's sector is not
    // touched, so it stays what the test left it.
    FOREST_DATA* guarded(ROOM_INDEX_DATA* room, CHAR_DATA* owner)
    {
        FOREST_DATA* forest = plant(room, owner);
        forest->state = FOREST_GUARDED;
        forest->health = 100;
        return forest;
    }

    // Time in these tests is the number of forest_update calls, not a clock; burning, wilting and
    // replanting are all measured in such runs.
    static void runs(int n)
    {
        for (int i = 0; i < n; ++i)
            forest_update();
    }

    // Compares addresses without looking into the forests, so the answer depends on the list alone
    // and not on the forest's own owner field.
    bool owns(CHAR_DATA* ch, FOREST_DATA* forest) const
    {
        for (FOREST_DATA* f : ch->pcdata->forests)
            if (f == forest)
                return true;
        return false;
    }

    // The order of these two matters: cap is declared after w and so is destroyed first, while the
    // characters it was attached to still exist.
    TinyWorld w;
    OutputCapture cap;
    AREA_DATA* fields = nullptr;
    AREA_DATA* seeds = nullptr;
    ROOM_INDEX_DATA* field = nullptr;
    CHAR_DATA* druid = nullptr;
    CHAR_DATA* watcher = nullptr;

private:
    int saved_override_;
};

// Growth adds 2.5 health a run: 39 runs give 97.5 and the fortieth gives 100, which turns the
// forest guarded.
TEST_F(ForestLifeTest, GrowsToGuardedInFortyRunsWithItsOwnerThere)
{
    ASSERT_GT(get_skill(druid, gsn_forester), 0);
    FOREST_DATA* forest = plant(field, druid);
    // Drops whatever the set-up made the druid hear, so the first entry recorded below comes from
    // the service.
    cap.take(druid);

    std::vector<std::string> heard;
    for (int run = 1; run <= 40; ++run) {
        forest_update();
        const std::string text = cap.take(druid);
        // The run number goes in front of the text, so the comparison pins both the words and the
        // moment. An extra message on any other run would add an entry and fail the test.
        if (!text.empty())
            heard.push_back(std::to_string(run) + ":" + text);
        // One run before the end nothing has switched yet: the state is still growing and the
        // ground is still a field. Sector and state change together on run 40.
        if (run == 39) {
            EXPECT_EQ(forest->state, FOREST_GROWING);
            EXPECT_FLOAT_EQ(forest->health, 97.5f);
            EXPECT_EQ(field->sector, SECT_FIELD);
        }
    }
    const std::vector<std::string> stages = {
        "10:" + std::string(FOREST_STAGE_ONE), "20:" + std::string(FOREST_STAGE_TWO),
        "30:" + std::string(FOREST_STAGE_THREE), "40:" + std::string(FOREST_STAGE_FOUR)};
    EXPECT_EQ(heard, stages);
    EXPECT_EQ(forest->state, FOREST_GUARDED);
    // The age restarts with the new state, so the time spent growing does not count towards later
    // stages of the forest's life.
    EXPECT_EQ(forest->age, 0);
    EXPECT_FLOAT_EQ(forest->health, 100);
    EXPECT_EQ(field->sector, SECT_FOREST);
    // The former ground is remembered here and given back when the forest is removed; losing it
    // would leave the room a forest for good.
    EXPECT_EQ(forest->saved_sector, SECT_FIELD);
    EXPECT_TRUE(owns(druid, forest));

    forest_room_line(field->forest, druid);
    EXPECT_EQ(cap.take(druid), "Ухоженный магический лес растёт тут.\r\n");
}

// It is health, not age, that ends the growth: a forest set to 100 on its first run becomes
// guarded at once. The stage texts go by age, so none is heard.
TEST_F(ForestLifeTest, HealthAtFullMakesAGrowingForestGuardedOnTheNextRun)
{
    FOREST_DATA* forest = plant(field, druid);
    forest->health = 100;
    forest_update();
    EXPECT_EQ(forest->state, FOREST_GUARDED);
    EXPECT_FLOAT_EQ(forest->health, 100);
    EXPECT_EQ(cap.take(druid), "") << "no new stage";
}

// A growing forest needs its owner in the room and not fighting. If he is missing in any of the
// three ways, one run ruins it, cuts the link on both sides and leaves the ground as it was.
TEST_F(ForestLifeTest, GrowingForestIsRuinedWithoutItsOwner)
{
    struct Case {
        const char* name;
        enum { AWAY, FIGHTING, NO_OWNER } apart;
    };
    const Case cases[] = {{"away", Case::AWAY}, {"fighting", Case::FIGHTING}, {"no owner", Case::NO_OWNER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have moved the druid to the square, so both characters are placed
        // anew each time.
        druid->put_in_room(field, false);
        watcher->put_in_room(field, false);
        FOREST_DATA* forest = plant(field, druid);
        forest->health = 30;
        if (c.apart == Case::AWAY) {
            druid->put_in_room(w.square, false);
        } else if (c.apart == Case::FIGHTING) {
            druid->fighting = w.maria;
        } else {
            // Both ends of the link are cleared by hand. Clearing just one would leave either a
            // list entry for an ownerless forest or an owner who does not list it.
            druid->pcdata->forests.clear();
            forest->owner = nullptr;
        }
        // Moving the druid can itself be heard in the room; what was collected so far is dropped
        // so that the service's message stands alone.
        cap.take(watcher);

        forest_update();
        // The fight ends before the next case, which would otherwise start with a druid still
        // fighting.
        druid->fighting = nullptr;
        EXPECT_EQ(forest->state, FOREST_RUINED);
        EXPECT_EQ(forest->owner, nullptr);
        EXPECT_EQ(forest->age, 0);
        EXPECT_FLOAT_EQ(forest->health, 30) << "ruin keeps the health";
        EXPECT_FALSE(owns(druid, forest));
        EXPECT_EQ(cap.take(watcher), "Магический лес исчезает, не успев вырасти.\r\n");
        EXPECT_EQ(field->sector, SECT_FIELD);
        // Clears the room for the next case's forest. The pointer must not be used after this
        // call.
        forest_remove(forest, nullptr);
    }
}

// The excess is twice the number of forests less the intelligence, and that many are dropped from
// the front of the list, where the oldest stand.
TEST_F(ForestLifeTest, LimitAbandonsTheOldestBeyondWhatIntelligenceHolds)
{
    std::vector<FOREST_DATA*> planted;
    for (int i = 0; i < 10; ++i)
        planted.push_back(plant(w.add_room(fields, 7110 + i, "Роща"), druid));

    // Ten forests and 16 + 2 intelligence: 20 - 18 = 2 too many.
    druid->perm_stat[STAT_INT] = 16;
    // Permanent and modified intelligence are added up. With the 16 alone the excess would be 20 -
    // 16 = 4 and six forests would be left instead of eight.
    druid->mod_stat[STAT_INT] = 2;
    check_forest_limit(druid);
    // Stops the test here if the count is wrong, since the next line indexes the list.
    ASSERT_EQ(druid->pcdata->forests.size(), 8u);
    EXPECT_EQ(druid->pcdata->forests[0], planted[2]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(planted[i]->state, FOREST_ABANDONED) << i;
        EXPECT_EQ(planted[i]->owner, nullptr) << i;
    }
    EXPECT_EQ(planted[2]->owner, druid);

    // The recalculation asks the same: 16 - 15 = 1 too many.
    druid->perm_stat[STAT_INT] = 15;
    druid->mod_stat[STAT_INT] = 0;
    druid->recalc();
    // Seven forests ask for 14, which 15 intelligence covers, so by the same sum another
    // recalculation would drop none.
    EXPECT_EQ(druid->pcdata->forests.size(), 7u);
    EXPECT_EQ(planted[2]->state, FOREST_ABANDONED);

    // A player who is no forester keeps none.
    druid->pcdata->learned[gsn_forester] = 0;
    check_forest_limit(druid);
    EXPECT_TRUE(druid->pcdata->forests.empty());
    for (FOREST_DATA* forest : planted)
        EXPECT_EQ(forest->owner, nullptr);
}

// An ignition lights the forest for seven runs. The harm is 5 / 2 = 2.5 at once and 2 / 2 = 1 for
// each run after it: 100 - 2.5 - 7 = 90.5.
TEST_F(ForestLifeTest, OneIgnitionBurnsForSevenRuns)
{
    FOREST_DATA* forest = new FOREST_DATA(w.glade);
    watcher->put_in_room(w.glade, false);
    // The attacker matters: the same damage with a null attacker counts as fire but leaves nothing
    // burning.
    forest_damage(forest, w.maria, 5, FOREST_FIRE);
    EXPECT_EQ(cap.take(watcher), "Одно из деревьев загорается.\r\n");
    EXPECT_FLOAT_EQ(forest->health, 97.5f) << "a wild forest takes half";
    EXPECT_EQ(forest->burning, 1);

    for (int run = 1; run <= 7; ++run) {
        forest_update();
        EXPECT_EQ(cap.take(watcher), run == 7 ? "Пожар затихает.\r\n" : "") << run;
        EXPECT_EQ(forest->burning, run < 7 ? 1 : 0) << run;
    }
    // A fire age of -1 marks a forest that is not burning.
    EXPECT_EQ(forest->fire_age, -1);
    // Eight is the ignition itself plus the seven runs of burning, as each adds one to the count.
    EXPECT_FLOAT_EQ(forest->fire_count, 8);
    EXPECT_FLOAT_EQ(forest->health, 97.5f - 7) << "2 a run, halved";
    runs(3);
    EXPECT_FLOAT_EQ(forest->health, 90.5f) << "out is out";

    // A new ignition while it burns restarts the count without a word.
    forest_damage(forest, w.maria, 2, FOREST_FIRE);
    runs(4);
    cap.take(watcher);
    // The second ignition comes after four runs. Six more runs still burn and the seventh ends it,
    // so this fire lasts 4 + 7 = 11 runs in all.
    forest_damage(forest, w.maria, 2, FOREST_FIRE);
    EXPECT_EQ(cap.take(watcher), "");
    runs(6);
    EXPECT_EQ(forest->burning, 1);
    runs(1);
    EXPECT_EQ(forest->burning, 0);
}

// The state divides the damage: by 2 for growing and wild, by 3 for guarded, by 1 for abandoned.
// From 60 an amount of 6 leaves 57, 58 or 54. Forests already ruined or burnt, unknown kinds, and
// amounts of 0 or above 100 change neither health nor counters.
TEST_F(ForestLifeTest, DamageByStateKindAndAmount)
{
    struct Case {
        const char* name;
        int state;
        int kind;
        float amount;
        float health_after; // from 60
        float cuts;
        float fires;
    };
    const Case cases[] = {
        {"growing halves", FOREST_GROWING, FOREST_CUT, 6, 57, 1, 0},
        {"guarded thirds", FOREST_GUARDED, FOREST_CUT, 6, 58, 1, 0},
        {"abandoned whole", FOREST_ABANDONED, FOREST_FIRE, 6, 54, 0, 1},
        {"wild halves", FOREST_WILD, FOREST_FIRE, 6, 57, 0, 1},
        {"ruined untouched", FOREST_RUINED, FOREST_CUT, 6, 60, 0, 0},
        {"burnt wild untouched", FOREST_BURNT_WILD, FOREST_FIRE, 6, 60, 0, 0},
        {"whirlpool kind 4", FOREST_WILD, 4, 2, 60, 0, 0},
        {"kind -1", FOREST_WILD, -1, 2, 60, 0, 0},
        {"no amount", FOREST_WILD, FOREST_CUT, 0, 60, 0, 0},
        {"over 100", FOREST_WILD, FOREST_CUT, 100.5f, 60, 0, 0},
        {"exactly 100", FOREST_ABANDONED, FOREST_CUT, 100, 60, 1, 0}, // ruined at -40
    };
    watcher->put_in_room(w.glade, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOREST_DATA* forest = new FOREST_DATA(w.glade);
        forest->state = c.state;
        forest->health = 60;
        forest_damage(forest, nullptr, c.amount, c.kind);
        // A forest that runs out of health can be removed from its room, as a growing one is, so
        // the fields are read after the room is known to hold it still.
        ASSERT_EQ(w.glade->forest, forest);
        // The amount of exactly 100 is still accepted and takes 60 to -40: health is not cut off
        // at zero. This case is judged here, so its health_after in the table is not read.
        if (c.amount == 100) {
            EXPECT_FLOAT_EQ(forest->health, -40);
            EXPECT_EQ(forest->state, FOREST_RUINED);
        } else {
            EXPECT_FLOAT_EQ(forest->health, c.health_after);
            EXPECT_EQ(forest->state, c.state);
        }
        EXPECT_FLOAT_EQ(forest->cut_count, c.cuts);
        EXPECT_FLOAT_EQ(forest->fire_count, c.fires);
        EXPECT_EQ(forest->burning, 0) << "no attacker, no fire";
        // A counted cut gives the room a text, while fire damage that lights nothing is silent,
        // and so is every refused call.
        EXPECT_EQ(cap.take(watcher).empty(), c.cuts == 0) << "cutting is heard";
        forest_remove(forest, nullptr);
    }
    forest_damage(nullptr, w.maria, 5, FOREST_FIRE); // nothing to harm
}

// What remains depends on the state: a growing forest vanishes, an owned or abandoned one stays as
// a ruin on forest ground, and a wild one becomes burnt with desert under it.
TEST_F(ForestLifeTest, WhatIsLeftWhenHealthRunsOut)
{
    struct Case {
        const char* name;
        int state;
        int kind;
        const char* room_text;
        const char* owner_text;
        bool removed;
        int state_after;
        int sector_after;
    };
    const Case cases[] = {
        {"growing", FOREST_GROWING, FOREST_CUT,
         "Ветки летят во все стороны.\r\nНе успевая вырасти полностью, лес разрушается.\r\n", "", true, 0,
         SECT_FIELD},
        {"guarded burnt", FOREST_GUARDED, FOREST_FIRE, "От магического леса остаётся лишь пепелище.\r\n",
         "Твой лес разрушен!\r\n", false, FOREST_RUINED, SECT_FOREST},
        {"abandoned cut", FOREST_ABANDONED, FOREST_CUT,
         "Ветки летят во все стороны.\r\nОт магического леса остаются только голые пни.\r\n", "", false,
         FOREST_RUINED, SECT_FOREST},
        {"wild burnt", FOREST_WILD, FOREST_FIRE, "От пышного леса остаётся лишь пепелище.\r\n", "", false,
         FOREST_BURNT_WILD, SECT_DESERT},
    };
    // The owner stands elsewhere, so what he hears is the message meant for him personally; the
    // room's text goes to the watcher.
    druid->put_in_room(w.square, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watcher->put_in_room(field, false);
        // Growing forests have not changed the ground yet, so the field is the right start for
        // them; the other states already stand on forest.
        field->sector = c.state == FOREST_GROWING ? SECT_FIELD : SECT_FOREST;
        FOREST_DATA* forest = c.state == FOREST_WILD ? new FOREST_DATA(field) : plant(field, druid);
        forest->state = c.state;
        forest->saved_sector = SECT_FIELD;
        forest->health = 1;
        // At health 1 an amount of 12 is enough in every state: even the guarded third is 12 / 3 =
        // 4.
        forest_damage(forest, nullptr, 12, c.kind);
        EXPECT_EQ(cap.take(watcher), c.room_text);
        EXPECT_EQ(cap.take(druid), c.owner_text);
        EXPECT_TRUE(druid->pcdata->forests.empty());
        EXPECT_EQ(field->sector, c.sector_after);
        // The forest is gone in this case, so the checks that read it must be skipped.
        if (c.removed) {
            EXPECT_EQ(field->forest, nullptr);
            continue;
        }
        ASSERT_EQ(field->forest, forest);
        EXPECT_EQ(forest->state, c.state_after);
        EXPECT_EQ(forest->owner, nullptr);
        // What a burnt wild forest gives back is the forest it was.
        const int saved = c.state == FOREST_WILD ? SECT_FOREST : SECT_FIELD;
        // For the wild forest the field set above is overwritten at its ruin by the sector the
        // room then had, the forest. An owned one keeps the sector remembered before it grew.
        EXPECT_EQ(forest->saved_sector, saved);
        forest_remove(forest, nullptr);
        EXPECT_EQ(field->sector, saved);
    }

    // Still standing: the owner hears of the harm.
    FOREST_DATA* forest = guarded(field, druid);
    // A third of 3 is 1, which leaves 99: the forest stands, and its owner is told from another
    // room.
    forest_damage(forest, nullptr, 3, FOREST_CUT);
    EXPECT_EQ(cap.take(druid), "Твой лес разрушается!\r\n");
}

// When the owner takes part in player killing, an attacker must do so too and be within his level
// range: 47 against 50 passes, 30 does not. When the owner is outside it, the attacker's level and
// status are not held against him.
TEST_F(ForestLifeTest, GuardedForestOfAPlayerKillerIsHisPeersAlone)
{
    struct Case {
        const char* name;
        int owner_pk;
        int attacker_pk;
        int attacker_level;
        bool burns;
    };
    const Case cases[] = {
        {"attacker outside player killing", 1, 0, 50, false},
        {"attacker out of level range", 1, 1, 30, false},
        {"attacker a peer", 1, 1, 47, true},
        {"owner outside player killing", 0, 0, 10, true},
    };
    CHAR_DATA* attacker = w.maria;
    watcher->put_in_room(w.square, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOREST_DATA* forest = guarded(field, druid);
        druid->pcdata->pk_status = c.owner_pk;
        attacker->pcdata->pk_status = c.attacker_pk;
        attacker->level = c.attacker_level;
        // The fixture gave her a trust of 110; it is cleared so that her level in the table is
        // what counts.
        attacker->trust = 0;
        forest_damage(forest, attacker, 6, FOREST_FIRE);
        EXPECT_EQ(forest->burning, c.burns ? 1 : 0);
        // A permitted attack costs 6 / 3 = 2. A refused one neither harms the forest nor lights
        // it.
        EXPECT_FLOAT_EQ(forest->health, c.burns ? 98 : 100);
        forest_remove(forest, nullptr);
    }

    // The fire already burning hurts it all the same.
    druid->pcdata->pk_status = 1;
    attacker->pcdata->pk_status = 0;
    FOREST_DATA* forest = guarded(field, druid);
    // Set directly, so no ignition is counted and the fire count after one run is 1. The run's
    // harm of 2 is cut to a third for a guarded forest, and the owner's status plays no part in
    // it.
    forest->burning = 1;
    forest_update();
    EXPECT_FLOAT_EQ(forest->health, 100 - 2.0f / 3);
    EXPECT_FLOAT_EQ(forest->fire_count, 1);
}

// An abandoned forest lasts 120 runs and a ruined one 300, both counted from age 0. Removal gives
// the room its old sector back.
TEST_F(ForestLifeTest, WiltedAndRuinedForestsGoInTime)
{
    struct Case {
        int state;
        int runs;
        const char* text;
    };
    const Case cases[] = {
        {FOREST_ABANDONED, 120, "Магический лес полностью увядает.\r\n"},
        {FOREST_RUINED, 300, "Магический лес полностью исчезает.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        field->sector = SECT_FOREST;
        FOREST_DATA* forest = new FOREST_DATA(field, nullptr);
        forest->state = c.state;
        forest->saved_sector = SECT_FIELD;
        // Stops one run short, so the checks show both that the forest does not go early and that
        // the wait is silent.
        runs(c.runs - 1);
        ASSERT_EQ(field->forest, forest);
        EXPECT_EQ(cap.take(druid), "");
        forest_update();
        EXPECT_EQ(field->forest, nullptr);
        EXPECT_EQ(field->sector, SECT_FIELD);
        EXPECT_EQ(cap.take(druid), c.text);
    }
}

TEST_F(ForestLifeTest, ForestSpiritReplantsABurntWildForest)
{
    FOREST_DATA* forest = new FOREST_DATA(w.glade);
    watcher->put_in_room(w.glade, false);
    // Ruins it directly, without damage, so health is not what leads to the burnt state here.
    forest_ruin(forest, nullptr);
    EXPECT_EQ(forest->state, FOREST_BURNT_WILD);
    EXPECT_EQ(w.glade->sector, SECT_DESERT);
    EXPECT_EQ(forest->saved_sector, SECT_FOREST);

    std::vector<int> heard_at;
    std::string heard;
    for (int run = 1; run <= 600; ++run) {
        forest_update();
        const std::string text = cap.take(watcher);
        if (!text.empty()) {
            heard_at.push_back(run);
            heard += text;
        }
    }
    // The first 593 runs are silent, then three messages come three runs apart, and the last one
    // coincides with the forest standing again.
    EXPECT_EQ(heard_at, (std::vector<int>{594, 597, 600}));
    // The three messages are joined into one text: their order is pinned, but not which lines
    // belong to which run.
    EXPECT_EQ(heard, "Маленький лешачок сердито осматривает пепелище и, ворча на драконов-\"фулюганов\",\r\n"
                     "ловко рассаживает саженцы из принесённой корзины, раза в два большей его самого.\r\n"
                     "Аккуратно пристроив последнее деревцо, он достаёт из корзинки небольшую фляжку\r\n"
                     "и начинает поливать только что посаженный лесок, бурча под нос что-то неразборчивое\r\n"
                     "про дварфов, топоры и их общих предков.\r\n"
                     "Деревья вырастают прямо на глазах, вслед за ними поднимается густой кустарник,\r\n"
                     "за которым уже не видно ни корзины, ни её ворчливого хозяина.\r\n");
    EXPECT_EQ(forest->state, FOREST_WILD);
    EXPECT_EQ(forest->age, 0);
    EXPECT_FLOAT_EQ(forest->health, 100);
    EXPECT_EQ(w.glade->sector, SECT_FOREST);
}

// For a ruin the line depends on how cuts and fires compare. Four to two names the axes and two to
// four the fire, but three to two still reads as both, so a bare majority is not enough. A wild
// forest has no line unless it burns.
TEST_F(ForestLifeTest, RoomLineByStateAndHarm)
{
    struct Case {
        const char* name;
        int state;
        float cuts;
        float fires;
        bool burning;
        const char* line;
    };
    const Case cases[] = {
        {"growing", FOREST_GROWING, 0, 0, false, "Небольшой магический лес растёт тут.\r\n"},
        {"guarded", FOREST_GUARDED, 0, 0, false, "Ухоженный магический лес растёт тут.\r\n"},
        {"abandoned", FOREST_ABANDONED, 0, 0, false, "Заброшенный магический лес медленно увядает.\r\n"},
        {"ruined by axes", FOREST_RUINED, 4, 2, false, "Поломанные ветви и щепки лежат повсюду.\r\n"},
        {"burnt down", FOREST_BURNT_WILD, 2, 4, false, "Пепелище, оставшееся от леса, медленно догорает.\r\n"},
        {"ruined by both", FOREST_RUINED, 3, 2, false, "Кое-где лежат обгоревшие ветки и щепки.\r\n"},
        {"wild", FOREST_WILD, 0, 0, false, ""},
        {"wild on fire", FOREST_WILD, 0, 0, true, "Лесной пожар полыхает тут.\r\n"},
    };
    for (const Case& c : cases) {
        FOREST_DATA* forest = new FOREST_DATA(field, nullptr);
        forest->state = c.state;
        forest->cut_count = c.cuts;
        forest->fire_count = c.fires;
        forest->burning = c.burning;
        forest_room_line(forest, druid);
        EXPECT_EQ(cap.take(druid), c.line) << c.name;
        forest_remove(forest, nullptr);
    }
}

// The message reaches a listener who is awake, resting included, and not blind; both conditions
// are tried one at a time.
TEST_F(ForestLifeTest, RoomHearsOnlyWhoIsAwakeAndSees)
{
    FOREST_DATA* forest = new FOREST_DATA(field);
    watcher->put_in_room(field, false);
    struct Case {
        const char* name;
        int position;
        uint64_t affects;
        bool hears;
    };
    const Case cases[] = {
        {"standing", POS_STANDING, 0, true},
        {"resting", POS_RESTING, 0, true},
        {"sleeping", POS_SLEEPING, 0, false},
        {"blind", POS_STANDING, AFF_BLIND, false},
    };
    for (const Case& c : cases) {
        druid->position = c.position;
        druid->affected_by = c.affects;
        forest_tell_room(forest, "Шелест.\r\n");
        EXPECT_EQ(cap.take(druid), c.hears ? "Шелест.\r\n" : "") << c.name;
    }
    druid->position = POS_STANDING;
    druid->affected_by = 0;
}

// The events of a wild forest over the glade, with Ivan the only candidate.
class ForestEventsTest : public ForestLifeTest {
protected:
    // The base fixture has already put the druid in the field, so he is moved to the glade here.
    // His hits are set to a known full value, so that any harm shows as less than 240.
    ForestEventsTest()
    {
        forest = new FOREST_DATA(w.glade);
        druid->put_in_room(w.glade, false);
        watcher->put_in_room(w.glade, false);
        druid->max_hit = druid->hit = 240;
    }

    // The event drawn as c (the victim is the only candidate either way).
    void event(int c)
    {
        // The one fixed value answers the draws of the event, then 200 comes back so that later
        // runs bring no event by themselves.
        random_set_override(c);
        forest_random_event(forest);
        random_set_override(200);
    }

    // Objects of the vnums on the glade's floor with the timer.
    int floor_count(std::initializer_list<int> vnums, int timer) const
    {
        // The timer is part of the match because it tells the outcomes apart: things dropped for a
        // stranger carry 5, gifts to a friend of the forest carry 0.
        int n = 0;
        for (OBJ_DATA* obj = w.glade->contents; obj; obj = obj->next_content)
            for (int vnum : vnums)
                if (obj->prototype && obj->prototype->vnum == vnum && obj->timer == timer)
                    ++n;
        return n;
    }

    FOREST_DATA* forest = nullptr;
};

TEST_F(ForestEventsTest, NoEventWithoutAnAwakeMortalPlayer)
{
    w.glade->room_flags |= ROOM_SAFE; // the event drawn is a crack heard
    w.add_mobile(w.wolf_proto, w.glade);
    druid->position = POS_SLEEPING;
    // Set for the whole test rather than through event(), because here forest_update itself has to
    // decide whether an event happens.
    random_set_override(1);
    runs(3);
    EXPECT_EQ(cap.take(watcher), "") << "a mobile and a sleeper only";

    druid->position = POS_STANDING;
    // His level stays 50, so it is the trust that rules him out; once it is 0 again, the very next
    // run picks him.
    druid->trust = 105;
    runs(1);
    EXPECT_EQ(cap.take(watcher), "") << "an immortal is no candidate";

    druid->trust = 0;
    runs(1);
    EXPECT_TRUE(forest_text_has(cap.take(watcher), "Громкий треск раздаётся из глубины леса."));
}

TEST_F(ForestEventsTest, SquirrelThrowsACone)
{
    const auto cones = {OBJ_VNUM_CONE_ONE, OBJ_VNUM_CONE_TWO};
    event(3);
    EXPECT_EQ(floor_count(cones, 5), 1);
    // The cone's damage is not pinned, just that there is some.
    EXPECT_LT(druid->hit, 240);
    EXPECT_TRUE(forest_text_has(cap.take(druid), "Вдруг по ветвям проскочила белка и кинула в тебя шишкой."));
    EXPECT_TRUE(forest_text_has(cap.take(watcher), "кинула шишкой в Ивана."));

    // A friend of the forest gets the cone to keep.
    druid->affected_by |= AFF_WILD_FUSION;
    // Back to full first, so that an unchanged 240 proves the gift did not hurt.
    druid->hit = 240;
    event(3);
    EXPECT_EQ(druid->hit, 240);
    EXPECT_EQ(floor_count(cones, 0), 1);
    EXPECT_TRUE(forest_text_has(cap.take(druid), "Вдруг по ветвям проскочила белка и кинула тебе шишку."));
    EXPECT_TRUE(forest_text_has(cap.take(watcher), "кинула шишку Ивану."));

    // Sheltered rooms only hear the forest.
    w.glade->room_flags |= ROOM_SAFE;
    event(3);
    // Two is the thrown cone plus the given one, both still lying there: the sheltered room adds
    // no third.
    EXPECT_EQ(floor_count(cones, 5) + floor_count(cones, 0), 2);
    EXPECT_TRUE(forest_text_has(cap.take(druid), "Громкий треск"));
}

// The same draw takes a coin or brings one, depending on the affect. With no gold nothing happens
// and nothing is said, so the purse does not go below zero.
TEST_F(ForestEventsTest, MagpieTakesAndBringsCoins)
{
    struct Case {
        const char* name;
        bool friend_of_forest;
        int gold;
        int gold_after;
        const char* text;
    };
    const Case cases[] = {
        {"takes one", false, 5, 4, "Стрекочущая сорока выхватывает у "},
        {"nothing to take", false, 0, 0, ""},
        {"brings one to a friend", true, 0, 1, "Стрекочущая сорока приносит "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        druid->gold = c.gold;
        // Assigned rather than added, so the friend's affect does not carry over between cases.
        druid->affected_by = c.friend_of_forest ? AFF_WILD_FUSION : 0;
        event(65);
        EXPECT_EQ(druid->gold, c.gold_after);
        const std::string text = cap.take(druid);
        // Searching for an empty text would succeed whatever was heard, so the silent case is
        // compared exactly.
        if (*c.text)
            EXPECT_TRUE(forest_text_has(text, c.text)) << text;
        else
            EXPECT_EQ(text, "");
    }
}

TEST_F(ForestEventsTest, BushesCatchWornClothes)
{
    event(20);
    EXPECT_EQ(cap.take(druid), "") << "nothing worn";

    OBJ_DATA* cloak = w.give_object(w.torch_proto, druid);
    // The bushes look at where a thing is worn, so a torch marked as worn on the body will do for
    // clothes.
    cloak->wear_loc = WEAR_BODY;
    cloak->condition = 50;
    event(20);
    // A stranger's clothes lose 10: 50 becomes 40. For a friend 40 goes straight up to 100, and
    // from there the next event adds 10, to 110.
    EXPECT_EQ(cloak->condition, 40);
    EXPECT_TRUE(forest_text_has(cap.take(druid), "эти чёртовы кусты зацепились за твою одежду!"));

    druid->affected_by |= AFF_WILD_FUSION;
    event(20);
    EXPECT_EQ(cloak->condition, 100);
    event(20);
    EXPECT_EQ(cloak->condition, 110);
}

TEST_F(ForestEventsTest, MushroomKeepsForAFriend)
{
    event(56);
    EXPECT_TRUE(forest_text_has(cap.take(druid), "Весёлая сыроежка задорно выглянула из-под упавшего листа."));
    // A stranger's mushroom has a timer of 5 and a friend's has 0. The first still lies there at
    // the second check, and the timer keeps it out of that count.
    EXPECT_EQ(floor_count({OBJ_VNUM_FOREST_MUSHROOM}, 5), 1);
    druid->affected_by |= AFF_WILD_FUSION;
    event(56);
    EXPECT_EQ(floor_count({OBJ_VNUM_FOREST_MUSHROOM}, 0), 1);
}

// Every way a druid's record leaves the world leaves his forests abandoned,
// never pointing at a record that is gone.
TEST_F(ForestLifeTest, DruidLeavingByAnyWayAbandonsHisForests)
{
    CHAR_DATA* other = w.add_player("Leshy", "Леш|ий|его|ему|его|им|ем", SEX_MALE, 40, field);
    FOREST_DATA* one = plant(field, other);
    FOREST_DATA* two = guarded(w.glade, other);
    // The record must not be used after this; the forests are examined through the pointers kept
    // above.
    remove_char_from_world(other);
    for (FOREST_DATA* forest : {one, two}) {
        EXPECT_EQ(forest->state, FOREST_ABANDONED);
        EXPECT_EQ(forest->owner, nullptr);
    }
    forest_remove(one, nullptr);
    forest_remove(two, nullptr);

    // A record freed without being placed anywhere.
    CHAR_DATA* loaded = char_pool().take(__FILE__, __LINE__);
    // The list of forests lives in the player data, so this has to come before planting.
    new_pc_data(loaded);
    loaded->act &= ~ACT_IS_NPC;
    FOREST_DATA* three = plant(w.thicket, loaded);
    // Giving the record back to the pool is enough to release its forests; it was never put in a
    // room or taken out of the world.
    char_pool().discard(loaded);
    EXPECT_EQ(three->state, FOREST_ABANDONED);
    EXPECT_EQ(three->owner, nullptr);

    // Quitting twice or dying after a release finds nothing left.
    release_forests(druid);
    release_forests(druid);
    EXPECT_TRUE(druid->pcdata->forests.empty());
}

TEST_F(ForestLifeTest, FreedRoomTakesItsForestOutOfTheDruidsList)
{
    ROOM_INDEX_DATA* clone = w.add_room(fields, 7150, "Копия");
    plant(clone, druid);
    FOREST_DATA* kept = plant(field, druid);
    // The forest goes with its room, and the druid's list must lose the entry too, or it would
    // hold a dangling pointer. The forest in the other room keeps its place.
    delete clone;
    ASSERT_EQ(druid->pcdata->forests.size(), 1u);
    EXPECT_EQ(druid->pcdata->forests[0], kept);
}

} // namespace
