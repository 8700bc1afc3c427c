/*
 * Checks how hit points, mana, rolls and armor follow from a level, first as bare formulas, then
 * on a prototype, a mobile and an object. Two table-driven suites feed their rows through one test
 * body apiece, so a new case needs just a new row. The remaining tests build a TinyWorld, set
 * levels and prototype fields by hand, call the function under test and often compare with the
 * same formulas, whose values the first table pins down. The random override is global state, so
 * the raising fixture clears it when it ends.
 */
#include "level_stats.h"

#include "affects.h"
#include "db.h"
#include "mem.h"
#include "objects.h"
#include "random.h"

#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Type 0 stands for a modifier that belongs to the object itself. The raising tests pass another
// type to stand for a spell's, which a raise has to leave as it was.
AFFECT own_affect(int apply, int modifier, int type = 0)
{
    AFFECT af;
    af.type = type;
    af.duration = -1;
    af.apply = apply;
    af.modifier = modifier;
    return af;
}

struct FormulaCase {
    const char* name;
    int (*formula)(int);
    int level;
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name when a
// case fails; without it the struct would be shown as raw bytes.
void PrintTo(const FormulaCase& c, std::ostream* os)
{
    *os << c.name;
}

// Fixes the second argument so that level_armor_class fits the int(int) pointer of FormulaCase.
// Slots 0 and 3 scale differently: level 10 gives 60 in one and 36 in the other.
int armor_pierce(int l) { return level_armor_class(l, 0); }
int armor_exotic(int l) { return level_armor_class(l, 3); }

// The rows sit on the edges: low or negative levels that still give 1, and fractions. 32.5 becomes
// 33, 2.67 becomes 3 and 2.3 becomes 2, so results go to the nearest whole number and halves go
// up.
const FormulaCase formula_cases[] = {
    {"HitPointsAtZero", level_hit_points, 0, 3},
    {"HitPointsBelowTwoAreOne", level_hit_points, -1, 1},
    {"HitPointsAtTen", level_hit_points, 10, 223},
    {"ManaAtZero", level_mana, 0, 30},
    {"ManaRoundsHalfUp", level_mana, 5, 33}, // 32.5
    {"DamrollAtOne", level_damroll, 1, 1},
    {"DamrollRoundsUp", level_damroll, 3, 3}, // 2.67
    {"DamrollAtHundredAndOne", level_damroll, 101, 90},
    {"DamrollNegativeIsOne", level_damroll, -20, 1},
    {"HitrollAtOne", level_hitroll, 1, 2}, // 2.3
    {"HitrollAtZero", level_hitroll, 0, 1},
    {"HitrollAtFive", level_hitroll, 5, 12}, // 11.5
    {"ArmorPierce", armor_pierce, 10, 60},
    {"ArmorExotic", armor_exotic, 10, 36},
    {"ArmorExoticRounds", armor_exotic, 1, 4}, // 3.6
    {"ArmorAtZero", armor_pierce, 0, 1},
};

class LevelFormulaTest : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(LevelFormulaTest, GivesTheTableValue)
{
    const FormulaCase& c = GetParam();
    EXPECT_EQ(c.formula(c.level), c.expected);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edges, LevelFormulaTest, ::testing::ValuesIn(formula_cases),
                         [](const ::testing::TestParamInfo<FormulaCase>& info) { return std::string(info.param.name); });

// An offset is added to the level before the formula runs, not to the formula's result: 10 + 2
// gives the hit points of level 12. The offsets of -10 bring mana and hitroll to level 0, where
// the formula table has 30 and 1. Armor slots take their own offsets, so slot 0 stays at 60 for
// level 10 while slot 3 is worked out for level 15.
TEST(LevelStatsTest, PrototypeStatsAddTheLevelOffsets)
{
    TinyWorld w;
    MOB_INDEX_DATA* proto = w.wolf_proto;
    proto->level = 10;
    proto->level_add.hp = 2;
    proto->level_add.mana = -10;
    proto->level_add.damroll = 1;
    proto->level_add.hitroll = -10;
    proto->level_add.armor_class[3] = 5;
    set_proto_stats_from_level(proto);
    EXPECT_EQ(proto->hit, level_hit_points(12));
    EXPECT_EQ(proto->mana, 30);
    EXPECT_EQ(proto->damroll, level_damroll(11));
    EXPECT_EQ(proto->hitroll, 1);
    EXPECT_EQ(proto->armor[0], 60);
    EXPECT_EQ(proto->armor[3], level_armor_class(15, 3));
}

struct AdjustCase {
    const char* name;
    int level;
    int size;
    int64_t act;
    int64_t form;
    MOB_LEVEL_ADJUST pct;
    // Expected values after the size and class changes. The starting point is level / 8 + 11, held
    // at 25: level 200 would give 36, so it counts as 25, yet the large mobile of that row still
    // ends with 27 strength and 26 constitution, because size is applied after the cap.
    int stats[MAX_STATS]; // str, int, wis, dex, con
    int hit, mana, damroll, hitroll, armor0, armor3;
};

void PrintTo(const AdjustCase& c, std::ostream* os)
{
    *os << c.name;
}

// The values are signed changes in percent, not factors: on a base of 100, 50 gives 150, -50 gives
// 50 and -100 gives 0. Armor is set for slot 3 alone, so that row also shows slot 0 staying at
// 100.
MOB_LEVEL_ADJUST percents(int hp, int mana, int damroll, int hitroll, int armor3)
{
    MOB_LEVEL_ADJUST pct;
    pct.hp = hp;
    pct.mana = mana;
    pct.damroll = damroll;
    pct.hitroll = hitroll;
    pct.armor_class[3] = armor3;
    return pct;
}

// Every base value is 100, so the results read as percentages.
const AdjustCase adjust_cases[] = {
    {"PlainMedium", 0, 2, ACT_IS_NPC, 0, {}, {11, 11, 11, 11, 11}, 100, 100, 100, 100, 100, 100},
    {"StatsCapAt25", 200, 4, ACT_IS_NPC, 0, {}, {27, 25, 25, 25, 26}, 130, 100, 100, 100, 90, 90},
    {"TinyMageTruncatesConstitution", 8, 0, ACT_IS_NPC | ACT_MAGE, 0, {}, {9, 15, 12, 13, 11}, 48, 150, 80, 70,
     88, 88},
    {"Warrior", 16, 2, ACT_IS_NPC | ACT_WARRIOR, 0, {}, {16, 12, 13, 13, 15}, 115, 50, 115, 130, 110, 110},
    {"ThiefClericSentientAggressive", 0, 2, ACT_IS_NPC | ACT_THIEF | ACT_CLERIC | ACT_AGGRESSIVE, FORM_SENTIENT,
     {}, {12, 12, 13, 13, 11}, 109, 91, 81, 136, 95, 95},
    {"Percentages", 0, 2, ACT_IS_NPC, 0, percents(50, -50, 20, -100, 10), {11, 11, 11, 11, 11}, 150, 50, 120, 0,
     100, 110},
};

class MobAdjustmentTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(MobAdjustmentTest, SetsStatsAndScalesTheNumbers)
{
    const AdjustCase& c = GetParam();
    TinyWorld w;
    CHAR_DATA* mob = w.add_mobile(w.wolf_proto, nullptr);
    mob->level = c.level;
    mob->size = c.size;
    mob->act = c.act;
    mob->form_flags = c.form;
    // These come after add_mobile, so that whatever the prototype supplied is overwritten and the
    // scaling starts from a known base.
    mob->perm_hit = mob->perm_mana = mob->perm_damroll = mob->perm_hitroll = 100;
    for (int& armor : mob->perm_armor)
        armor = 100;
    apply_mob_adjustments(mob, c.pct);
    for (int i = 0; i < MAX_STATS; ++i)
        EXPECT_EQ(mob->perm_stat[i], c.stats[i]) << "stat " << i;
    EXPECT_EQ(mob->perm_hit, c.hit);
    EXPECT_EQ(mob->perm_mana, c.mana);
    EXPECT_EQ(mob->perm_damroll, c.damroll);
    EXPECT_EQ(mob->perm_hitroll, c.hitroll);
    EXPECT_EQ(mob->perm_armor[0], c.armor0);
    EXPECT_EQ(mob->perm_armor[3], c.armor3);
}

INSTANTIATE_TEST_SUITE_P(Table, MobAdjustmentTest, ::testing::ValuesIn(adjust_cases),
                         [](const ::testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

class RaiseLevelTest : public ::testing::Test {
public:
    // The override outlives the test that sets it, so it is cleared here even when an assertion
    // ends a test early.
    ~RaiseLevelTest() override { random_set_override(0); }

    // The running serial gives every object its own vnum and prototype, so a test can change
    // prototype fields for one object without touching another. The level goes on the object, not
    // on the prototype.
    OBJ_DATA* object_at(int item_type, int level)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3050 + serial++, item_type, "вещь thing", "вещ|ь|и|и|ь|ью|и");
        OBJ_DATA* obj = create_object(proto, -1, false);
        obj->level = level;
        return obj;
    }

    TinyWorld w;
    int serial = 0;
};

TEST_F(RaiseLevelTest, MobileEndsAtTheCapWithFullHitPointsAndItsMoney)
{
    MOB_INDEX_DATA* proto = w.wolf_proto;
    proto->level = 50;
    proto->wealth = 1000;
    CHAR_DATA* mob = w.add_mobile(proto, w.glade);
    mob->level = 105;
    // Nearly dead on purpose: the full hit points expected below can then come from nothing but
    // the raise.
    mob->hit = 1;
    OBJ_DATA* carried = object_at(ITEM_TRASH, 20);
    carried->into_inventory(mob);

    random_set_override(1000000);
    // 105 + 10 would be 115, so the mobile stops at 110. What it carries still takes the whole
    // step of 10, from 20 to 30, not the 5 levels the mobile really gained.
    raise_mobile_level(mob, 10);
    EXPECT_EQ(mob->level, 110);
    EXPECT_EQ(mob->perm_hit, level_hit_points(110));
    EXPECT_EQ(mob->hit, mob->perm_hit);
    EXPECT_EQ(mob->max_hit, mob->perm_hit);
    EXPECT_EQ(mob->mana, mob->max_mana);
    EXPECT_EQ(mob->perm_stat[STAT_STR], 110 / 8 + 11);
    EXPECT_EQ(carried->level, 30);
    // Wealth scales with the new level over the prototype's: 110 * 1000 / 50 = 2200 silver, held
    // as 22 gold and 0 silver.
    const int money = 110 * 1000 / 50;
    EXPECT_EQ(mob->gold, money / 100);
    EXPECT_EQ(mob->silver, money - mob->gold * 100);
}

TEST_F(RaiseLevelTest, MobileOfAnUnlevelledPrototypeOnlyRaisesWhatItCarries)
{
    // Level 0 leaves no base to scale from, since wealth is divided by the prototype's level. The
    // mobile stays at 7, but its object still goes from 20 to 25.
    w.wolf_proto->level = 0;
    CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.glade);
    mob->level = 7;
    OBJ_DATA* carried = object_at(ITEM_TRASH, 20);
    carried->into_inventory(mob);
    raise_mobile_level(mob, 5);
    EXPECT_EQ(mob->level, 7);
    EXPECT_EQ(carried->level, 25);

    w.ivan->level = 10;
    raise_mobile_level(w.ivan, 5);
    EXPECT_EQ(w.ivan->level, 10) << "players are left alone";
}

TEST_F(RaiseLevelTest, ObjectStopsAt101WithModifiersOfTheShorterStep)
{
    // Two equal objects are needed: one asks for 10 levels and is cut to 6 by the limit of 101,
    // the other asks for exactly 6. Matching modifiers prove that the shortened step is used in
    // the formulas.
    auto make = [this]() {
        OBJ_DATA* obj = object_at(ITEM_TRASH, 95);
        for (int apply : {APPLY_MANA, APPLY_HIT, APPLY_MOVE, APPLY_AC, APPLY_HITROLL, APPLY_DAMROLL, APPLY_SAVES})
            obj->affected.push(own_affect(apply, 0));
        obj->affected.push(own_affect(APPLY_AC, -5));
        obj->affected.push(own_affect(APPLY_HIT, 0, 7)); // a spell's
        return obj;
    };
    OBJ_DATA* far = make();
    OBJ_DATA* near = make();
    raise_object_level(far, 10);
    raise_object_level(near, 6);
    EXPECT_EQ(far->level, 101);
    EXPECT_EQ(near->level, 101);
    // Stops the test on a mismatch, because the loop below indexes both lists by the size of the
    // first.
    ASSERT_EQ(far->affected.size(), near->affected.size());
    for (unsigned i = 0; i < far->affected.size(); ++i)
        EXPECT_EQ(far->affected[i].modifier, near->affected[i].modifier) << "record " << i;

    // 6 x 0.025 x 196 + 3 = 32.4; 6 x 0.0357 x 196 - 6.42 = 35.56; 2 x 6 / 3.
    const int expected[] = {32, 35, 32, 4, 0, 0, 0, -5, 0};
    // The expected values follow the order of the pushes in make. The 196 in the sums is 95 + 101,
    // and fractions are cut, so 35.56 gives 35. The last two records, an armor penalty of -5 and
    // the spell's, stay unchanged.
    for (unsigned i = 0; i < far->affected.size(); ++i)
        EXPECT_EQ(far->affected[i].modifier, expected[i]) << "record " << i;
    EXPECT_TRUE(far->extra_flags & ITEM_AUTO);
}

TEST_F(RaiseLevelTest, LargerStepsMoveRollsAndDamage)
{
    OBJ_DATA* obj = object_at(ITEM_TRASH, 10);
    obj->affected.push(own_affect(APPLY_HITROLL, 1));
    obj->affected.push(own_affect(APPLY_HITROLL, -1));
    obj->affected.push(own_affect(APPLY_DAMROLL, -1));
    // Over 50 levels hitroll gains 5 and damroll gains 2. The two treat penalties differently: a
    // hitroll of -1 stays, while a damroll of -1 climbs to 1.
    raise_object_level(obj, 50);
    EXPECT_EQ(obj->affected[0].modifier, 6);
    EXPECT_EQ(obj->affected[1].modifier, -1) << "a penalty stays";
    EXPECT_EQ(obj->affected[2].modifier, 1);
}

TEST_F(RaiseLevelTest, ObjectValuesFollowTheNewLevel)
{
    OBJ_DATA* potion = object_at(ITEM_POTION, 10);
    potion->prototype->value[0] = 12;
    potion->value[0] = 40;
    raise_object_level(potion, 5);
    // 12 + 5 = 17; building on the object's own 40 would have given 45.
    EXPECT_EQ(potion->value[0], 17) << "from the prototype's spell level";

    OBJ_DATA* sword = object_at(ITEM_WEAPON, 10);
    sword->prototype->weapon_percent = 20;
    raise_object_level(sword, 10);
    // The percentage is a change on the power of the new level, 10 + 10 = 20, so 20 means 120 /
    // 100 of it.
    EXPECT_EQ(sword->value[1], object_power_by_level(20, false) * 120 / 100);

    OBJ_DATA* plain = object_at(ITEM_WEAPON, 10);
    plain->value[1] = 77;
    raise_object_level(plain, 10);
    EXPECT_EQ(plain->value[1], 77) << "no average percent: the damage is its own";

    OBJ_DATA* shield = object_at(ITEM_ARMOR, 10);
    shield->prototype->armor_percent[1] = -50;
    shield->value[0] = 0;
    shield->value[1] = 5;
    raise_object_level(shield, 10);
    EXPECT_EQ(shield->value[0], 0) << "an empty slot stays empty";
    // A percentage of -50 leaves half the armor of level 20, and the old 5 plays no part in the
    // result.
    EXPECT_EQ(shield->value[1], armor_value_by_level(1, 20) / 2);
}

TEST_F(RaiseLevelTest, ContainerRaisesItsContentsEvenOutsideTheRange)
{
    OBJ_DATA* bag = object_at(ITEM_CONTAINER, 0);
    OBJ_DATA* inside = object_at(ITEM_TRASH, 30);
    inside->into_container(bag);
    // A bag of level 0 is not raised or flagged, but the step is still handed on to its contents:
    // 30 + 4 = 34.
    raise_object_level(bag, 4);
    EXPECT_EQ(bag->level, 0);
    EXPECT_FALSE(bag->extra_flags & ITEM_AUTO);
    EXPECT_EQ(inside->level, 34);
}

} // namespace
