/*
 * Checks lookup by vnum, the making of mobiles and objects from prototypes, and the copying of one
 * instance onto another. The tests work on a TinyWorld that the fixture builds afresh: most change
 * a prototype, create instances from it and compare the values with the prototype's or with the
 * level tables. Random choices are either forced to one word, for an exact result, or run over
 * fixed seeds, to check a range. A forced word must be dropped before seeds can matter.
 */
#include "db.h"

#include "affects.h"
#include "level_stats.h"
#include "mem.h"
#include "objects.h"
#include "random.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class InstanceTest : public ::testing::Test {
public:
    // A failed ASSERT leaves the test body early, but the fixture is still destroyed, so dropping
    // the forced word here keeps it from steering the random choices of the next test.
    ~InstanceTest() override { random_set_override(0); }

    // Each call takes a fresh vnum: 3060, then 3061 and so on. The prototype is in the old format,
    // whose cost may be reworked at creation; a test of the new format sets the flag back itself.
    OBJ_INDEX_DATA* old_proto(int item_type, int cost = 1000)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3060 + serial++, item_type, "вещь thing", "вещ|ь|и|и|ь|ью|и");
        proto->new_format = false;
        proto->cost = cost;
        return proto;
    }

    TinyWorld w;
    int serial = 0;
};

TEST_F(InstanceTest, RoomLookupsByVnum)
{
    AREA_DATA* area = w.add_area("Low", "Низ||а|у||ом|е", 0, 2000);
    ROOM_INDEX_DATA* zero = w.add_room(area, 0, "Ноль");
    ROOM_INDEX_DATA* far = w.add_room(area, 1024, "Даль");
    // Vnums 0 and 1024 fall into one bucket, so finding room 0 means stepping past room 1024
    // through next, not just taking the head of the chain.
    EXPECT_EQ(room_index_bucket(0), far) << "1024 shares bucket 0 and went in front";
    EXPECT_EQ(far->next, zero);
    EXPECT_EQ(get_room_index(0), zero);
    EXPECT_EQ(get_room_index(1024), far);

    LogCapture log;
    // A negative vnum gives null without a word in the log even when the room is required, while
    // 2048 is logged when required. Neither throws, unlike the mobile and object lookups.
    EXPECT_EQ(get_room_index(-5, true), nullptr);
    EXPECT_EQ(get_room_index(2048, false), nullptr);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(get_room_index(2048, true), nullptr);
    EXPECT_NE(log.text().find("get_room_index: room 2048 not found."), std::string::npos) << log.text();
}

TEST_F(InstanceTest, MissingPrototypesThrowOnlyWhenRequired)
{
    LogCapture log;
    EXPECT_EQ(get_mob_index(99999, false), nullptr);
    EXPECT_EQ(get_obj_index(99999, false), nullptr);
    EXPECT_EQ(get_mob_index(-1, false), nullptr);
    EXPECT_EQ(log.text(), "");
    EXPECT_THROW(get_mob_index(99999, true), MissingPrototype);
    EXPECT_THROW(get_obj_index(99998, true), MissingPrototype);
    const std::string text = log.text();
    EXPECT_NE(text.find("Get_mob_index: bad vnum 99999."), std::string::npos) << text;
    EXPECT_NE(text.find("get_obj_index: object 99998 not found."), std::string::npos) << text;
    EXPECT_EQ(get_mob_index(5000, true), w.wolf_proto);
}

TEST_F(InstanceTest, WealthIsSplitIntoGoldAndSilver)
{
    // With a wealth of 100 the total runs from 50 to 150. The word 1 gives the low end, 0 gold and
    // 50 silver; the word 1000 gives the high end, 1 * 100 + 50 = 150.
    w.wolf_proto->wealth = 100;
    struct {
        int override_word, gold, silver;
    } const forced[] = {{1, 0, 50}, {1000, 1, 50}};
    for (const auto& c : forced) {
        random_set_override(c.override_word);
        CHAR_DATA* mob = create_mobile(w.wolf_proto);
        EXPECT_EQ(mob->gold, c.gold) << c.override_word;
        EXPECT_EQ(mob->silver, c.silver) << c.override_word;
    }
    random_set_override(0);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        random_seed(seed, 7);
        CHAR_DATA* mob = create_mobile(w.wolf_proto);
        const int money = mob->gold * 100 + mob->silver;
        ASSERT_GE(money, 50);
        ASSERT_LE(money, 150);
        // Gold takes between half and the whole of what the money allows, in integer division: 150
        // permits 150 / 200 = 0 up to 150 / 100 = 1 gold, and a total under 100 stays in silver.
        ASSERT_GE(mob->gold, money / 200);
        ASSERT_LE(mob->gold, money / 100);
    }
    w.wolf_proto->wealth = 0;
    CHAR_DATA* poor = create_mobile(w.wolf_proto);
    EXPECT_EQ(poor->gold + poor->silver, 0);
}

TEST_F(InstanceTest, RandomSexAndAttackType)
{
    MOB_INDEX_DATA* proto = w.wolf_proto;
    // Sex 4 and attack type 0 are not copied but ask for a random choice at creation, unlike the
    // fixed values set at the end of the test.
    proto->sex = 4;
    proto->attack_type = 0;
    random_set_override(2);
    CHAR_DATA* mob = create_mobile(proto);
    EXPECT_EQ(mob->true_sex, 2);
    EXPECT_EQ(mob->attack_type, 7);
    random_set_override(1);
    mob = create_mobile(proto);
    EXPECT_EQ(mob->sex, 1);
    EXPECT_EQ(mob->attack_type, 3);
    random_set_override(0);

    bool seen[3] = {};
    for (uint32_t seed = 1; seed <= 64; ++seed) {
        random_seed(seed, 3);
        mob = create_mobile(proto);
        // This has to stop the test, not just report, because the next line uses sex as an index
        // into three elements.
        ASSERT_TRUE(mob->sex == 1 || mob->sex == 2) << mob->sex;
        seen[mob->sex] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2]);

    proto->sex = SEX_FEMALE;
    proto->attack_type = 5;
    mob = create_mobile(proto);
    EXPECT_EQ(mob->sex, SEX_FEMALE);
    EXPECT_EQ(mob->attack_type, 5);
}

TEST_F(InstanceTest, MobileTakesLevelStatisticsAndFullPoints)
{
    MOB_INDEX_DATA* proto = w.shopkeeper_proto; // level 10, medium
    proto->percent_add.hp = 100;
    CHAR_DATA* mob = create_mobile(proto);
    EXPECT_EQ(mob->perm_hit, 2 * level_hit_points(10));
    EXPECT_EQ(mob->max_hit, mob->perm_hit);
    EXPECT_EQ(mob->hit, mob->max_hit);
    EXPECT_EQ(mob->mana, level_mana(10));
    EXPECT_EQ(mob->perm_stat[STAT_STR], 12);
    EXPECT_EQ(mob->armor[0], level_armor_class(10, 0));
    EXPECT_EQ(mob->hitroll, level_hitroll(10));
    EXPECT_EQ(mob->damroll, level_damroll(10));
    EXPECT_EQ(mob, char_list);
}

TEST_F(InstanceTest, MobileKeepsItsWeaponAndHitRollThroughRecalc)
{
    CHAR_DATA* mob = w.add_mobile(w.shopkeeper_proto, w.square);
    OBJ_DATA* sword = create_object(w.sword_proto, -1, false);
    sword->weight = 100; // more than strength 3 could hold
    AFFECT bonus;
    bonus.duration = -1;
    bonus.apply = APPLY_HITROLL;
    bonus.modifier = 2;
    sword->affected.push(bonus);
    sword->into_inventory(mob);
    sword->set_wear_loc(WEAR_WIELD);
    // recalc must arrive at the level's hitroll plus the sword's 2. Losing the mobile's own base
    // would leave 2, and counting the sword twice would add 4. The sword is wielded first so that
    // its weight and its bonus both take part.
    mob->recalc();
    EXPECT_EQ(sword->carried_by, mob);
    EXPECT_EQ(sword->wear_loc, WEAR_WIELD);
    EXPECT_EQ(mob->hitroll, level_hitroll(10) + 2);
}

TEST_F(InstanceTest, HoldingRoomWhenThereIsOne)
{
    CHAR_DATA* roomless = create_mobile(w.wolf_proto);
    EXPECT_EQ(roomless->in_room, nullptr) << "no room 1 in this world";

    AREA_DATA* limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
    ROOM_INDEX_DATA* holding = w.add_room(limbo, ROOM_VNUM_LIMBO, "Лимб");
    CHAR_DATA* held = create_mobile(w.wolf_proto);
    EXPECT_EQ(held->in_room, holding);
}

TEST_F(InstanceTest, NullPrototypeGivesNoObject)
{
    LogCapture log;
    EXPECT_EQ(create_object(nullptr, 5, false), nullptr);
    EXPECT_NE(log.text().find("Create_object: NULL pObjIndex."), std::string::npos);
}

TEST_F(InstanceTest, OldFormatCostFollowsTheLevel)
{
    OBJ_INDEX_DATA* proto = old_proto(ITEM_TREASURE, 77);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        random_seed(seed, 11);
        OBJ_DATA* obj = create_object(proto, 10, false);
        // At level 10 the cost lies between the cubes of 9 and 11, 729 to 1331. The prototype's 77
        // is far outside, so a cost merely copied would be caught.
        ASSERT_GE(obj->cost, 9 * 9 * 9);
        ASSERT_LE(obj->cost, 11 * 11 * 11);
        EXPECT_EQ(obj->level, 10);
    }
    OBJ_DATA* unlevelled = create_object(proto, -1, false);
    EXPECT_EQ(unlevelled->cost, 77);
    EXPECT_EQ(unlevelled->level, 0);

    // In the new format the level argument is ignored: the object takes 33 from the prototype, not
    // the 10 passed, and keeps the cost of 77.
    proto->new_format = true;
    proto->level = 33;
    OBJ_DATA* modern = create_object(proto, 10, false);
    EXPECT_EQ(modern->cost, 77);
    EXPECT_EQ(modern->level, 33);
}

struct TypeCase {
    const char* name;
    int type;
    bool new_format;
    int values[5];
    int cost;
    int expected_values[5];
    bool bad;
};

void PrintTo(const TypeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The prototype costs 1000 in each row, so 2000 is the old wand's doubling and 200 the old trash's
// fifth. Old money has value 0 replaced by the cost, 7 becoming 1000, and the light's 999 turns
// into -1. A bad type is logged but still created, with cost and values untouched.
const TypeCase type_cases[] = {
    {"LightForever", ITEM_LIGHT, true, {0, 0, 999, 0, 0}, 1000, {0, 0, -1, 0, 0}, false},
    {"OldWandCostsDouble", ITEM_WAND, false, {5, 3, 0, 0, 0}, 2000, {5, 3, 0, 0, 0}, false},
    {"OldMoneyIsItsCost", ITEM_MONEY, false, {7, 0, 0, 0, 0}, 1000, {1000, 0, 0, 0, 0}, false},
    {"JukeboxCleared", ITEM_JUKEBOX, true, {1, 2, 3, 4, 5}, 1000, {-1, -1, -1, -1, -1}, false},
    {"OldTrashCostsAFifth", ITEM_TRASH, false, {0, 0, 0, 0, 0}, 200, {0, 0, 0, 0, 0}, false},
    {"NewTrashKeepsItsCost", ITEM_TRASH, true, {0, 0, 0, 0, 0}, 1000, {0, 0, 0, 0, 0}, false},
    {"OldGemKeepsItsCost", 32, false, {0, 0, 0, 0, 0}, 1000, {0, 0, 0, 0, 0}, false},
    {"Staff", 4, false, {0, 0, 0, 0, 0}, 1000, {0, 0, 0, 0, 0}, true},
    {"Protect", 27, true, {0, 0, 0, 0, 0}, 1000, {0, 0, 0, 0, 0}, true},
    {"TypeZero", 0, true, {0, 0, 0, 0, 0}, 1000, {0, 0, 0, 0, 0}, true},
    {"TypeAboveRange", 41, true, {0, 0, 0, 0, 0}, 1000, {0, 0, 0, 0, 0}, true},
};

class ObjectTypeTest : public InstanceTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ObjectTypeTest, ValuesAndCostAtLevelMinusOne)
{
    const TypeCase& c = GetParam();
    OBJ_INDEX_DATA* proto = old_proto(c.type);
    proto->new_format = c.new_format;
    for (int i = 0; i < 5; ++i)
        proto->value[i] = c.values[i];
    LogCapture log;
    OBJ_DATA* obj = create_object(proto, -1, false);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->cost, c.cost);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(obj->value[i], c.expected_values[i]) << "value " << i;
    const std::string bad = "Read_object: vnum " + std::to_string(proto->vnum) + " bad type.";
    EXPECT_EQ(log.text().find(bad) != std::string::npos, c.bad) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Types, ObjectTypeTest, ::testing::ValuesIn(type_cases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST_F(InstanceTest, OldMagicItemsWithALevelAreFuzzed)
{
    OBJ_INDEX_DATA* wand = old_proto(ITEM_WAND);
    wand->value[0] = 20;
    wand->value[1] = 4;
    OBJ_INDEX_DATA* potion = old_proto(ITEM_POTION);
    potion->value[0] = 20;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        random_seed(seed, 5);
        OBJ_DATA* charged = create_object(wand, 10, false);
        // Charges may move by 1 around the prototype's 4, and the potion's value 0 by 2 around 20.
        // The charges field must match the fuzzed value, not the prototype's. The wand's cost is
        // double the cube, so 1458 to 2662.
        ASSERT_GE(charged->value[1], 3);
        ASSERT_LE(charged->value[1], 5);
        ASSERT_EQ(charged->charges, charged->value[1]);
        ASSERT_GE(charged->cost, 2 * 9 * 9 * 9);
        ASSERT_LE(charged->cost, 2 * 11 * 11 * 11);
        OBJ_DATA* drink = create_object(potion, 10, false);
        ASSERT_GE(drink->value[0], 18);
        ASSERT_LE(drink->value[0], 22);
    }
}

TEST_F(InstanceTest, WeaponsAndArmourFollowTheirLevelAndPercent)
{
    OBJ_INDEX_DATA* bow = old_proto(ITEM_WEAPON);
    bow->value[0] = 9;
    bow->weapon_percent = 10;
    OBJ_DATA* obj = create_object(bow, 20, false);
    EXPECT_EQ(obj->value[1], object_power_by_level(20, true) * 110 / 100);

    OBJ_INDEX_DATA* plate = old_proto(ITEM_ARMOR);
    plate->new_format = true;
    plate->level = 30;
    plate->armor_percent[3] = -50;
    // The 5 passed here has no effect, as the new format takes the prototype's level 30. Each
    // armour value has its own percentage: -50 halves value 3, while value 0 stays whole.
    obj = create_object(plate, 5, false);
    EXPECT_EQ(obj->value[0], armor_value_by_level(0, 30));
    EXPECT_EQ(obj->value[3], armor_value_by_level(3, 30) / 2);
}

TEST_F(InstanceTest, ObjectCopiesThePrototypeButNotItsResetFlag)
{
    OBJ_INDEX_DATA* proto = old_proto(ITEM_TREASURE);
    proto->extra_flags = ITEM_NO_RESETS | ITEM_GLOW;
    proto->weight = 35;
    proto->affected.push(AFFECT());
    const int before = proto->count;
    OBJ_DATA* obj = create_object(proto, -1, true);
    EXPECT_EQ(obj->extra_flags, ITEM_GLOW);
    EXPECT_EQ(obj->weight, 35);
    EXPECT_EQ(obj->wear_loc, WEAR_NONE);
    EXPECT_EQ(obj->affected.size(), 1u);
    EXPECT_EQ(proto->count, before + 1);
    EXPECT_EQ(object_list, obj);
    EXPECT_STREQ(obj->name, "вещь thing");
    EXPECT_NE(obj->name, proto->name) << "its own copy";
}

std::vector<std::string> keywords_of(const EXTRA_DESCR_DATA* list)
{
    std::vector<std::string> words;
    for (; list; list = list->next)
        words.push_back(list->keyword);
    return words;
}

TEST_F(InstanceTest, DuplicatedObjectGetsEachExtraDescriptionInFront)
{
    OBJ_DATA* source = create_object(w.torch_proto, -1, false);
    OBJ_DATA* target = create_object(w.torch_proto, -1, false);
    // Each record is pushed in front, so making "second" before "first" leaves the source reading
    // first, second. A new record already holds a keyword, which is released before it is
    // replaced.
    for (const char* word : {"second", "first"}) {
        EXTRA_DESCR_DATA* ed = NEW_RECORD EXTRA_DESCR_DATA;
        release_string(ed->keyword);
        ed->keyword = dup_string(word);
        ed->next = source->extra_descr;
        source->extra_descr = ed;
    }
    EXTRA_DESCR_DATA* own = NEW_RECORD EXTRA_DESCR_DATA;
    release_string(own->keyword);
    own->keyword = dup_string("own");
    target->extra_descr = own;
    source->value[2] = 5;
    source->timer = 9;
    release_string(source->short_descr);
    source->short_descr = dup_string("копия");

    // A copy walks the source from first to second and puts each description in front of the
    // target's list, which turns the pair round. Two copies give the pair twice, ahead of the
    // target's own. The calls with a null on either side must change nothing.
    duplicate_object(source, target);
    duplicate_object(source, target);
    duplicate_object(nullptr, target);
    duplicate_object(source, nullptr);
    const std::vector<std::string> expected = {"second", "first", "second", "first", "own"};
    EXPECT_EQ(keywords_of(target->extra_descr), expected);
    EXPECT_EQ(target->value[2], 5);
    EXPECT_EQ(target->timer, 9);
    EXPECT_STREQ(target->short_descr, "копия");
    EXPECT_NE(target->short_descr, source->short_descr);
}

TEST_F(InstanceTest, DuplicatedMobileTakesTheSourcesValuesButNotOntoAPlayer)
{
    CHAR_DATA* source = create_mobile(w.wolf_proto);
    CHAR_DATA* target = create_mobile(w.wolf_proto);
    source->level = 42;
    source->perm_hitroll = 17;
    source->gold = 3;
    source->perm_stat[STAT_DEX] = 20;
    source->max_hit = 999;
    release_string(source->long_descr);
    source->long_descr = dup_string("Призрак волчицы здесь.");

    // A player on either side makes the call do nothing. Both refusals are tried before the real
    // copy, while the target still has the wolf's own level to compare with.
    duplicate_mobile(source, w.ivan);
    EXPECT_EQ(w.ivan->level, 10);
    duplicate_mobile(w.ivan, target);
    EXPECT_EQ(target->level, w.wolf_proto->level) << "a player is no source";

    duplicate_mobile(source, target);
    EXPECT_EQ(target->level, 42);
    EXPECT_EQ(target->perm_hitroll, 17);
    EXPECT_EQ(target->gold, 3);
    EXPECT_EQ(target->perm_stat[STAT_DEX], 20);
    EXPECT_EQ(target->max_hit, 999);
    EXPECT_STREQ(target->long_descr, "Призрак волчицы здесь.");
}

} // namespace
