// Mobile features: attaching them by name, running the first ten, the
// prototypes' set-ups, the questors' uniqueness, what viewers are shown and
// what servants and casters answer.
#include "mob_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adventure.h"
#include "mem.h"
#include "random.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// What a feature that makes its mobile stay put gives its prototype: a
// mobile that never wanders.
constexpr int64_t FEATURES_STAY_PUT = ACT_IS_NPC | 0x2;

// Records each run of a counting feature by its number.
std::vector<int> feature_runs;

// Leaves a trace instead of acting, so a test can read which features ran and in what order. A
// list holds only pointers to these objects, so they must live as long as it is run.
class CountingFeature : public FEATURE {
public:
    explicit CountingFeature(int number) : number_(number) {}
    // The method is const, so the run is recorded in the shared vector and not in the feature. The
    // constructor of the fixture empties that vector.
    void act(CHAR_DATA*) const override { feature_runs.push_back(number_); }

private:
    int number_;
};

// Gives the names in the order of the list with a space between them, which lets a whole list be
// compared as one string.
std::string feature_list_names(const FEATURES& list)
{
    char text[512];
    list.to_text(text, sizeof text);
    return text;
}

class MobFeaturesTest : public ::testing::Test {
protected:
    // Remembers the forced draw in effect before the test. The destructor puts it back, so a test
    // may force draws without tidying up.
    MobFeaturesTest() : saved_override_(random_override())
    {
        feature_runs.clear();
        random_set_override(0);
    }
    ~MobFeaturesTest() override
    {
        random_set_override(saved_override_);
        // Some tests push features that are local to the test body and are gone by now. The list
        // is emptied before the world is destroyed, so the prototype keeps no pointers to them.
        w.wolf_proto->specials.list.clear();
    }

    // A new prototype of its own, so that each set-up starts from nothing.
    MOB_INDEX_DATA* fresh_prototype()
    {
        MOB_INDEX_DATA* proto = w.add_mob_proto(w.city, next_vnum_++, "статуя statue", "стату|я|и|е|ю|ей|е");
        // With the flags at zero, whatever stands in act after the set-up was put there by the
        // feature, and tests can compare it exactly.
        proto->act = 0;
        return proto;
    }

    TinyWorld w;
    LogCapture log;

private:
    int saved_override_;
    int next_vnum_ = 3060;
};

// ---------------------------------------------------------------------------
// Attaching by name

TEST_F(MobFeaturesTest, AddTakesTheFirstRowBeginningWithTheNameAndRefusesWithItsReason)
{
    // The names are added in turn to one empty list. The expected list shows that the earlier ones
    // were accepted, and the refusal concerns the last.
    struct Case {
        const char* what;
        std::vector<const char*> names;
        const char* listed;
        const char* bug; // the last name's refusal, or null
    };
    // An empty name would be a prefix of every row, so it has to be refused on its own account and
    // not matched with the first. The repeated questor shows that presence is looked at before the
    // rule of one questor, since the two refusals carry different messages.
    const Case cases[] = {
        {"a prefix attaches the first row in table order", {"spec_cast"}, "spec_cast_adept", nullptr},
        {"letter case does not matter", {"SPEC_Cast_M"}, "spec_cast_mage", nullptr},
        {"unknown", {"spec_nothing"}, "", "FEATURES::add: Feature 'spec_nothing' is unknown"},
        {"an empty name names nothing", {""}, "", "FEATURES::add: Feature '' is unknown"},
        {"already present, under a shorter name",
         {"spec_guard", "spec_gu"},
         "spec_guard",
         "FEATURES::add: Feature 'spec_gu' already present"},
        {"a second questor keeps the first",
         {"spec_kill_questor", "spec_heal_questor"},
         "spec_kill_questor",
         "FEATURES::add: Duplicate questor features"},
        {"the same questor again is already present, not a second one",
         {"spec_guard", "spec_steal_questor", "spec_steal_questor"},
         "spec_guard spec_steal_questor",
         "FEATURES::add: Feature 'spec_steal_questor' already present"},
        {"a questor beside other trades",
         {"spec_repairman", "spec_mine_questor", "spec_thief"},
         "spec_repairman spec_mine_questor spec_thief",
         nullptr},
    };
    for (const Case& c : cases) {
        // A capture for each case keeps a refusal logged by an earlier one from satisfying this
        // one.
        LogCapture case_log;
        FEATURES list;
        bool last = false;
        for (const char* name : c.names)
            last = list.add(name);
        EXPECT_EQ(feature_list_names(list), c.listed) << c.what;
        // The result and the log must agree: add returns false in just those cases that also log a
        // reason.
        EXPECT_EQ(last, c.bug == nullptr) << c.what;
        if (c.bug)
            EXPECT_TRUE(has_bug(case_log.text(), c.bug)) << c.what << "\n" << case_log.text();
        else
            EXPECT_EQ(case_log.text().find("[ BUG ]"), std::string::npos) << c.what << "\n" << case_log.text();
    }
}

// The limit is on running, not on keeping: the eleventh feature is stored with a complaint in the
// log, but no shuffle can bring it into the run.
TEST_F(MobFeaturesTest, AnEleventhFeatureIsKeptButOnlyTheFirstTenRun)
{
    std::vector<CountingFeature> counters;
    // All the counters are made before the first address is taken, because a growing vector moves
    // its elements and would leave the list with stale pointers.
    for (int i = 0; i < 11; ++i)
        counters.emplace_back(i);
    FEATURES list;
    for (int i = 0; i < 10; ++i)
        list.push(&counters[size_t(i)]);
    // Ten features are still within the limit, so the complaint must come with the eleventh push
    // and not before.
    EXPECT_EQ(log.text().find("Too many features"), std::string::npos);
    list.push(&counters[10]);
    EXPECT_TRUE(has_bug(log.text(), "Too many features"));
    EXPECT_EQ(list.size(), 11);

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // Every draw forced to its lowest, then to its highest: the swaps of
    // all positions but the last give two known orders.
    struct Case {
        const char* what;
        int draw;
        std::vector<int> order;
    };
    // With the lowest draw, positions 0 to 8 are swapped with the first in turn: 1 0 2, then 2 0
    // 1, and so on until 8 leads, while 9 is never moved. With the highest, held to position 9,
    // the first swap brings 9 to the front, and each later one drops the number carried at the end
    // into its place, leaving 8 last.
    const Case cases[] = {
        {"each position swapped with the first", -1, {8, 0, 1, 2, 3, 4, 5, 6, 7, 9}},
        {"each position swapped with the tenth", 1000, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        feature_runs.clear();
        random_set_override(c.draw);
        list.act(wolf);
        EXPECT_EQ(feature_runs, c.order) << c.what;
    }

    // Unforced, each of the first ten still runs once and the eleventh never.
    random_set_override(0);
    for (int round = 0; round < 20; ++round) {
        feature_runs.clear();
        list.act(wolf);
        std::vector<int> ran(feature_runs);
        // Sorting takes the random order away. Equality then shows that none of the ten was missed
        // or run twice and that number 10 stayed out.
        std::sort(ran.begin(), ran.end());
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

// Without a servant record only the prototype's list runs. With one, the record's own list
// follows, and the unsorted comparison fixes that order.
TEST_F(MobFeaturesTest, TheMobileRunsItsPrototypesFeaturesThenItsOwn)
{
    CountingFeature first(1);
    CountingFeature own(2);
    w.wolf_proto->specials.push(&first);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    UNDEAD_DATA servant;
    servant.servant = wolf;
    servant.features.push(&own);

    wolf->run_features();
    EXPECT_EQ(feature_runs, std::vector<int>{1}) << "a mobile without a servant record has no list of its own";
    feature_runs.clear();
    wolf->undead = &servant;
    wolf->run_features();
    // The record is a local of this test and is destroyed before the world, so the wolf must let
    // go of it first.
    wolf->undead = nullptr;
    EXPECT_EQ(feature_runs, (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------
// Set-ups

TEST_F(MobFeaturesTest, SetUpsMarkThePrototypeAndOpenTheQuestorsShops)
{
    struct Case {
        const char* feature;
        int64_t act;
        std::vector<int> shop; // the first three trades; empty: no shop
    };
    // A questor does not get a shop merely by being one, as those for killing and mining show. The
    // cleric and adept casters get the cleric flag and the mage its own, while the undead caster
    // and the guard change nothing. Zeros in a shop's list are unused trades.
    const Case cases[] = {
        {"spec_questmaster", FEATURES_STAY_PUT, {}},
        {"spec_identify", FEATURES_STAY_PUT, {}},
        {"spec_tailor", FEATURES_STAY_PUT, {}},
        {"spec_kill_questor", FEATURES_STAY_PUT, {}},
        {"spec_mine_questor", FEATURES_STAY_PUT, {}},
        {"spec_cast_adept", ACT_CLERIC, {}},
        {"spec_cast_cleric", ACT_CLERIC, {}},
        {"spec_cast_mage", ACT_MAGE, {}},
        {"spec_cast_undead", 0, {}},
        {"spec_guard", 0, {}},
        {"spec_enchant_questor", FEATURES_STAY_PUT, {ITEM_ARMOR, ITEM_WEAPON, ITEM_TAIL_WEAPON}},
        {"spec_alchemy_questor", FEATURES_STAY_PUT, {ITEM_PILL, ITEM_POTION, 0}},
        {"spec_necromancy_questor", FEATURES_STAY_PUT, {ITEM_CORPSE_NPC, 0, 0}},
    };
    for (const Case& c : cases) {
        MOB_INDEX_DATA* proto = fresh_prototype();
        ASSERT_TRUE(proto->specials.add(c.feature)) << c.feature;
        proto->specials.setup_all(proto);
        EXPECT_EQ(proto->act, c.act) << c.feature;
        if (c.shop.empty()) {
            EXPECT_EQ(proto->shop, nullptr) << c.feature;
            continue;
        }
        ASSERT_NE(proto->shop, nullptr) << c.feature;
        const SHOP_DATA& shop = *proto->shop;
        EXPECT_EQ(shop.keeper, proto->vnum) << c.feature;
        // The first three trades are compared with the case and the next two must be empty, so a
        // trade added by mistake would be noticed.
        EXPECT_EQ(std::vector<int>(shop.buy_type, shop.buy_type + 3), c.shop) << c.feature;
        EXPECT_EQ(shop.buy_type[3], 0) << c.feature;
        EXPECT_EQ(shop.buy_type[4], 0) << c.feature;
        EXPECT_EQ(shop.profit_buy, 150) << c.feature;
        EXPECT_EQ(shop.profit_sell, 25) << c.feature;
        EXPECT_EQ(shop.open_hour, 10) << c.feature;
        EXPECT_EQ(shop.close_hour, 20) << c.feature;
    }
}

// Running the set-up again must be harmless, and a shop that is already there wins over the one
// the questor would open.
TEST_F(MobFeaturesTest, AQuestorsShopIsMadeOnceAndAnAreasShopIsKept)
{
    MOB_INDEX_DATA* proto = fresh_prototype();
    proto->specials.add("spec_alchemy_questor");
    proto->specials.setup_all(proto);
    SHOP_DATA* made = proto->shop;
    // Differs from the 150 that a new shop gets, so a second set-up that rebuilt or refilled the
    // shop would be caught even if the pointer stayed the same.
    proto->shop->profit_buy = 120;
    proto->specials.setup_all(proto);
    EXPECT_EQ(proto->shop, made);
    EXPECT_EQ(proto->shop->profit_buy, 120);

    SHOP_DATA* own = w.shopkeeper_proto->shop;
    ASSERT_NE(own, nullptr);
    // The values are copied out, because own points to the very shop the set-up might overwrite.
    const std::vector<int> trades(own->buy_type, own->buy_type + SHOP_DATA::MAX_TRADE);
    const int profit_buy = own->profit_buy;
    const int profit_sell = own->profit_sell;
    w.shopkeeper_proto->specials.add("spec_enchant_questor");
    w.shopkeeper_proto->specials.setup_all(w.shopkeeper_proto);
    EXPECT_EQ(w.shopkeeper_proto->shop, own);
    EXPECT_EQ(std::vector<int>(own->buy_type, own->buy_type + SHOP_DATA::MAX_TRADE), trades);
    EXPECT_EQ(own->profit_buy, profit_buy);
    EXPECT_EQ(own->profit_sell, profit_sell);
    // The fixture's destructor clears only the wolf's list, so the shopkeeper's is emptied here.
    w.shopkeeper_proto->specials.list.clear();
}

// ---------------------------------------------------------------------------
// Questors

TEST_F(MobFeaturesTest, AQuestorMakesItsPrototypeUniqueWithALogLine)
{
    struct Case {
        const char* what;
        int reset_limit;
        bool charmed;
        bool servant;
        int limit_after;
        bool logged;
    };
    // Only a limit above 1 is brought down to 1 and logged. A limit of 0 stays 0, so a mobile that
    // is not reset does not begin to be. Charmed wolves and raised servants leave the prototype
    // alone even at 3.
    const Case cases[] = {
        {"several in the world", 3, false, false, 1, true},
        {"two", 2, false, false, 1, true},
        {"already unique", 1, false, false, 1, false},
        {"never reset", 0, false, false, 0, false},
        {"charmed", 3, true, false, 3, false},
        {"a raised servant", 3, false, true, 3, false},
    };
    w.wolf_proto->specials.add("spec_search_questor");
    const std::string line = "Non-unique mobile " + std::to_string(w.wolf_proto->vnum) +
                             " as questor. Reset limit changed to 1.";
    for (const Case& c : cases) {
        LogCapture case_log;
        // The limit belongs to the shared prototype, so the previous case may have lowered it and
        // it has to be set each time.
        w.wolf_proto->max_count = c.reset_limit;
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
        UNDEAD_DATA servant;
        if (c.charmed)
            wolf->affected_by |= AFF_CHARM;
        if (c.servant) {
            servant.servant = wolf;
            wolf->undead = &servant;
        }
        wolf->run_features();
        // The record ends with this round of the loop while the wolf stays in the world. Clearing
        // a pointer that was never set does no harm.
        wolf->undead = nullptr;
        EXPECT_EQ(w.wolf_proto->max_count, c.limit_after) << c.what;
        // Checks both directions: the line must be there when the limit changed and absent when it
        // did not.
        EXPECT_EQ(has_bug(case_log.text(), line), c.logged) << c.what << "\n" << case_log.text();
    }
}

// ---------------------------------------------------------------------------
// What viewers are shown

TEST_F(MobFeaturesTest, MortalsReadTheDescriptionsImmortalsTheNames)
{
    FEATURES list;
    list.add("spec_janitor");
    list.add("spec_kill_questor");
    OutputCapture cap;
    // With colour on, the codes in the immortal's line arrive as the escape sequences the last
    // case expects.
    w.ivan->act |= PLR_COLOUR;
    cap.attach(w.ivan);
    struct Case {
        const char* what;
        int trust;
        std::string shown;
    };
    // The border lies between trust 101 and 102. Below it each feature is described on a line of
    // its own; from there on the internal names share a single line.
    const Case cases[] = {
        {"a mortal", 0, "Профессия: дворник.\r\nКвестор: убийство.\r\n"},
        {"a hero is still a mortal", 101, "Профессия: дворник.\r\nКвестор: убийство.\r\n"},
        // The names bright white ({W), then back to plain white ({w).
        {"an immortal", 102, "Special features: \x1B[1;37m spec_janitor spec_kill_questor\x1B[0;37m\r\n"},
    };
    for (const Case& c : cases) {
        w.ivan->trust = c.trust;
        // Throws away whatever Ivan was sent before, since the text is compared as a whole.
        cap.take(w.ivan);
        list.show(w.ivan);
        EXPECT_EQ(cap.take(w.ivan), c.shown) << c.what;
    }
    w.ivan->trust = 0;
}

// ---------------------------------------------------------------------------
// What mobiles answer

TEST_F(MobFeaturesTest, ARaisedServantKeepsNoServiceOrQuestorFeature)
{
    struct Case {
        const char* feature;
        bool servant_has;
        int kind; // of a living mobile
    };
    // Guarding and identifying outlast death, the other trades listed do not. The questors lose
    // both the feature and their kind, so the kind given here is checked only while the wolf
    // lives.
    const Case cases[] = {
        {"spec_guard", true, QUESTOR_NONE},
        {"spec_identify", true, QUESTOR_NONE},
        {"spec_questmaster", false, QUESTOR_NONE},
        {"spec_executioner", false, QUESTOR_NONE},
        {"spec_repairman", false, QUESTOR_NONE},
        {"spec_heal_questor", false, 3},
        {"spec_mine_questor", false, 8},
    };
    for (const Case& c : cases) {
        // The list must be empty first, because the feature of this case is then read back from
        // position 0.
        w.wolf_proto->specials.list.clear();
        w.wolf_proto->specials.add(c.feature);
        const FEATURE* feature = w.wolf_proto->specials[0];
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
        EXPECT_TRUE(wolf->has_feature(feature)) << c.feature;
        EXPECT_EQ(wolf->questor_kind(), c.kind) << c.feature;
        EXPECT_EQ(wolf->is_questor(), c.kind != QUESTOR_NONE) << c.feature;
        UNDEAD_DATA servant;
        servant.servant = wolf;
        wolf->undead = &servant;
        EXPECT_EQ(wolf->has_feature(feature), c.servant_has) << c.feature;
        EXPECT_EQ(wolf->questor_kind(), QUESTOR_NONE) << c.feature;
        EXPECT_FALSE(wolf->is_questor()) << c.feature;
        wolf->undead = nullptr;
    }
    EXPECT_FALSE(w.ivan->has_feature(&feature_guard)) << "players have no features";
    EXPECT_EQ(w.ivan->questor_kind(), QUESTOR_NONE);
}

TEST_F(MobFeaturesTest, BreathersAndCastersHoldTheirBlowsBackOnlyAbove100Mana)
{
    struct Case {
        const char* what;
        std::vector<const FEATURE*> features;
        int mana;
        int suppression;
    };
    // The figures do not add up: a breath gives 40 and a caster 50, and together they give 50 in
    // either order. The mana must exceed 100, so 101 holds the blows back and 100 does not.
    const Case cases[] = {
        {"breath and caster, full", {&feature_breath_fire, &feature_cast_mage}, 101, 50},
        {"caster and breath, full", {&feature_cast_cleric, &feature_breath_any}, 500, 50},
        {"breath and caster at 100", {&feature_breath_fire, &feature_cast_mage}, 100, 0},
        {"a breather alone", {&feature_breath_gas}, 101, 40},
        {"a breather at 100", {&feature_breath_gas}, 100, 0},
        {"a judge casts too", {&feature_cast_judge}, 101, 50},
        {"a guard fights with its blows", {&feature_guard}, 1000, 0},
        {"no features", {}, 1000, 0},
    };
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    for (const Case& c : cases) {
        FEATURES list;
        for (const FEATURE* feature : c.features)
            list.push(feature);
        wolf->mana = c.mana;
        EXPECT_EQ(list.max_suppression(wolf), c.suppression) << c.what;
    }
}

// The caller gets a null either way, and the message tells the two reasons apart: nobody of the
// trade is here, or the one who is here is busy fighting.
TEST_F(MobFeaturesTest, FindingAFeatureMobileTellsWhyThereIsNone)
{
    OutputCapture cap;
    cap.attach(w.ivan);
    // Added to the prototype, so both wolves made later have the trade, and only the servant
    // record sets them apart.
    w.wolf_proto->specials.add("spec_blacksmith");
    ROOM_INDEX_DATA* room = w.ivan->in_room;

    EXPECT_EQ(find_feature_mobile(w.ivan, &feature_blacksmith), nullptr);
    EXPECT_EQ(cap.take(w.ivan), "Ты не можешь сделать это тут.\r\n") << "nobody of the trade";

    // Newcomers stand first in the room: the servant is asked before the smith.
    CHAR_DATA* smith = w.add_mobile(w.wolf_proto, room);
    CHAR_DATA* servant = w.add_mobile(w.wolf_proto, room);
    UNDEAD_DATA record;
    record.servant = servant;
    servant->undead = &record;
    // The checks below prove that the servant is passed over only if it is met first, so this
    // order is made sure of here.
    ASSERT_EQ(room->people, servant);

    // Sets only the smith's own pointer, which is enough to make it count as busy; Maria is not
    // drawn into a fight.
    smith->fighting = w.maria;
    EXPECT_EQ(find_feature_mobile(w.ivan, &feature_blacksmith), nullptr);
    smith->fighting = nullptr;
    EXPECT_EQ(cap.take(w.ivan), "Подожди, волчица сейчас занята.\r\n");

    EXPECT_EQ(find_feature_mobile(w.ivan, &feature_blacksmith), smith) << "the servant is passed over";
    EXPECT_EQ(cap.take(w.ivan), "");

    // Now the busy one is the servant, standing ahead of a free smith. It must neither be chosen
    // nor end the search.
    servant->fighting = w.maria;
    EXPECT_EQ(find_feature_mobile(w.ivan, &feature_blacksmith), smith) << "a busy servant is no busy smith";
    servant->fighting = nullptr;
    // The record is destroyed when the test body ends, before the world, so the servant must not
    // keep pointing to it.
    servant->undead = nullptr;
}

} // namespace
