/*
 * Checks the random draws, the dice and the small integer arithmetic beside them. The generator's
 * state and the override are shared by all draws, so the fixture resets both before each test.
 * From that known state the first 32-bit output is a fixed number, and the tests use it as a
 * probe: if it still comes next, the calls before it took no step. Other tests force the draws
 * through the override, or draw many times and check the bounds.
 */
#include "random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Each test starts from a known state with no override.
class RandomTest : public testing::Test {
protected:
    void SetUp() override
    {
        random_seed(0, 0);
        // An override of 0 means none: the draws come from the generator again.
        random_set_override(0);
    }
    // Clears a forced value so that it cannot leak into later tests in the same program.
    void TearDown() override { random_set_override(0); }
};

} // namespace

TEST_F(RandomTest, FirstOutputAfterZeroSeed)
{
    EXPECT_EQ(random_bits(32), 0x361962E9u);
    random_seed(0, 0);
    // 0xE9 is the low byte of 0x361962E9: a request for fewer bits keeps the lowest ones.
    EXPECT_EQ(random_bits(8), 0xE9u);
}

TEST_F(RandomTest, EmptyRangesTakeNoStep)
{
    // A range with one value or with its ends reversed gives its low end.
    EXPECT_EQ(number_range(5, 5), 5);
    EXPECT_EQ(number_range(7, 3), 7);
    EXPECT_EQ(random_bits(32), 0x361962E9u);
}

TEST_F(RandomTest, DrawsStayInRangeAndReachEveryValue)
{
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int n = number_range(-3, 3);
        ASSERT_GE(n, -3);
        ASSERT_LE(n, 3);
        seen.insert(n);
    }
    // -3..3 holds seven values. The fixed seed makes the draws the same on each run, so this
    // cannot fail by bad luck.
    EXPECT_EQ(seen.size(), 7u);
    for (int i = 0; i < 2000; ++i) {
        int p = random_percent();
        ASSERT_GE(p, 1);
        ASSERT_LE(p, 100);
        int door = random_door();
        ASSERT_GE(door, 0);
        ASSERT_LE(door, 5);
        ASSERT_GE(random_fuzz(1), 1);
    }
    // The span holds 2^32 values, one more than 32 bits can count. Any int passes the comparison;
    // the point is that the call returns.
    EXPECT_EQ(number_range(INT32_MIN, INT32_MAX) >= INT32_MIN, true);
}

TEST_F(RandomTest, OverrideForcesTheDrawsThatHonourIt)
{
    // A forced value is clamped to the range asked for: 50 gives 10 in 1..10 and 60 in 60..70. The
    // percent is clamped to 0..100, so -1 gives 0, which a real draw does not. The door takes the
    // low three bits modulo 6: 50 & 7 is 2, and -1 & 7 is 7, which becomes 1.
    struct Case {
        int r;
        int low, high;
        int range;
        int percent;
        int door;
    } cases[] = {
        {50, 1, 10, 10, 50, 2},
        {50, 60, 70, 60, 50, 2},
        {-1, 1, 10, 1, 0, 1},
        {150, 1, 10, 10, 100, (150 & 7) % 6},
        {6, 1, 10, 6, 6, 0}, // low bits 6 and 7 name no exit: mapped into 0..5
        {7, 1, 10, 7, 7, 1},
        {13, 1, 100, 13, 13, 5},
    };
    for (const Case& c : cases) {
        random_set_override(c.r);
        EXPECT_EQ(number_range(c.low, c.high), c.range) << c.r;
        EXPECT_EQ(random_percent(), c.percent) << c.r;
        EXPECT_EQ(random_door(), c.door) << c.r;
    }
}

TEST_F(RandomTest, BitsAndFuzzIgnoreTheOverride)
{
    random_set_override(50);
    EXPECT_EQ(random_bits(32), 0x361962E9u);
    // 0x361962E9 & 3 is 1: the second output decides; fuzz stays within one.
    int fuzz = random_fuzz(10);
    EXPECT_GE(fuzz, 9);
    EXPECT_LE(fuzz, 11);
}

TEST_F(RandomTest, SpreadUnderOverride)
{
    random_set_override(512); // sum of three is 1536: exactly base * factor
    EXPECT_EQ(random_spread(10, 1.0), 10);
    EXPECT_EQ(random_spread(10, 2.5), 25);
    EXPECT_EQ(random_spread(1, 1.0), 1);
    random_set_override(1); // tiny sum: below 2 becomes 1
    // Three draws of 1 make 3, and 10 * 3 / 1536 is about 0.02.
    EXPECT_EQ(random_spread(10, 1.0), 1);
}

TEST_F(RandomTest, GaussEndsUnderEveryOverride)
{
    // A forced draw repeats itself, so redrawing until a value fits might never end; the check is
    // reached only if the call returns. The result must lie strictly between 0 and twice the mean.
    for (int r : {1, 37, 50, 100, 1000, -5}) {
        random_set_override(r);
        double value = random_gauss(20.0, 0.1);
        EXPECT_TRUE(value > 0 && value < 40) << r << " " << value;
    }
    random_set_override(0);
    for (int i = 0; i < 4000; ++i) {
        double value = random_gauss(100.0, 0.1);
        ASSERT_TRUE(value > 0 && value < 200) << value;
    }
}

TEST_F(RandomTest, DiceRules)
{
    // Dice without sides give 0, one-sided dice give their count, and a count of zero or less
    // gives 0.
    EXPECT_EQ(roll_dice(3, 0), 0);
    EXPECT_EQ(roll_dice(7, 1), 7);
    EXPECT_EQ(roll_dice(0, 6), 0);
    EXPECT_EQ(roll_dice(-2, 6), 0);

    // Ten dice are five dice counted twice.
    int five = 0;
    // These draws start from the seeded state only because the four rolls above took no step.
    // After reseeding, roll_dice meets the same five draws.
    for (int i = 0; i < 5; ++i)
        five += number_range(1, 6);
    random_seed(0, 0);
    EXPECT_EQ(roll_dice(10, 6), five * 2);

    EXPECT_EQ(dice_average(2, 6, 3), 10);
    // The average of 2.5 is cut down to 2.
    EXPECT_EQ(dice_average(1, 4, 0), 2);
}

TEST_F(RandomTest, VaryStaysWithinThirtyPercentAndBounds)
{
    for (int i = 0; i < 500; ++i) {
        int v = random_vary(0, 100, 1000);
        ASSERT_GE(v, 70);
        ASSERT_LE(v, 130);
        // The upper bound is below the base value of 100, so it must cut the result even when the
        // variation alone would go higher.
        ASSERT_LE(random_vary(0, 100, 90), 90);
    }
}

TEST(SmallArithmetic, InterpolationAndRotation)
{
    EXPECT_EQ(interpolate_linear(5, 0, 10, 0, 100), 50);
    EXPECT_EQ(interpolate_linear(3, 0, 10, 7, 7), 7);
    EXPECT_EQ(interpolate_linear(3, 4, 4, 1, 9), 1); // empty x range: no division

    struct Entry {
        int degrees, cosine;
    } entries[] = {{0, 1000}, {90, 0}, {180, -1000}, {300, 499}, {60, 500}, {-60, 500}, {359, 999}};
    // Cosines are in thousandths. -60 gives 500 like 60, not 499 like 300, so a negative angle is
    // not the same as that angle plus 360.
    for (const Entry& e : entries)
        EXPECT_EQ(cosine_table(e.degrees), e.cosine) << e.degrees;

    int x = 1000, y = 0;
    rotate_point(&x, &y, 90);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1000);
    // The point is changed in place, so this turn starts from (0, 1000), the result of the first.
    rotate_point(&x, &y, 180);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -1000);
}
