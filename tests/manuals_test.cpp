// The kinds of manual and the spending of ancient knowledge.
#include "manuals.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mem.h"
#include "random.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The adjacent literals join into one string that is compared whole, so every space and \r\n has
// to match what the player is sent.
const char* const KNOWLEDGE_EMPTINESS_TEXT =
    " Ты внезапно ощущаешь пустоту внутри себя и понимаешь, что в мире что-то необратимо\r\n"
    "изменилось. Последний фрагмент одного из древних знаний покинул тебя, повинуясь\r\n"
    "проклятию, наложенному некогда богами на гордых и могучих, но всё-таки смертных\r\n"
    "обитателей этого мира...\r\n";

TEST(ManualTable, SeventeenRowsInOrderAndTheEmptyEnd)
{
    // Rows hold the addresses of the skill numbers, so a mismatch shows the wrong variable even if
    // two of them held the same number.
    const struct {
        int* skill;
        bool pk_only;
    } rows[] = {
        {&gsn_regeneration, false}, {&gsn_earthquake, true},     {&gsn_fear, false},
        {&gsn_magic_missile, true}, {&gsn_kick, true},           {&gsn_fast_healing, false},
        {&gsn_meditation, false},   {&gsn_dispel_magic, true},   {&gsn_call_lightning, true},
        {&gsn_energy_drain, true},  {&gsn_curse, true},          {&gsn_armor, true},
        {&gsn_shield, true},        {&gsn_stone_skin, true},     {&gsn_magic_cloud, true},
        {&gsn_health_mantle, true}, {&gsn_disarm, true},
    };
    // ASSERT ends the test at once on a wrong size, so the loop below cannot read past the end of
    // rows.
    ASSERT_EQ(manual_table_size, 17);
    ASSERT_EQ(std::size(rows), 17u);
    std::set<int> skills;
    for (int i = 0; i < manual_table_size; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manual_table[i].skill, rows[i].skill);
        EXPECT_EQ(manual_table[i].pk_only, rows[i].pk_only);
        EXPECT_STREQ(manual_table[i].short_name, "свит|ок|ка|ку|ок|ком|ке древней силы");
        // A row whose skill number was never filled in would still pass the pointer comparison;
        // the value behind the pointer must be positive too.
        EXPECT_GT(*manual_table[i].skill, 0);
        skills.insert(*manual_table[i].skill);
    }
    EXPECT_EQ(skills.size(), 17u) << "each skill once";
    // Index 17 lies one past manual_table_size: the closing row of null pointers is stored in the
    // table but not counted in its size.
    EXPECT_EQ(manual_table[17].skill, nullptr);
    EXPECT_EQ(manual_table[17].short_name, nullptr);
}

// Ivan, listening, with the option bonus; every draw forced.
class AncientKnowledgeTest : public ::testing::Test {
protected:
    // The forced roll is global and outlives the fixture, so the old value is kept before a test
    // changes it and put back by the destructor.
    AncientKnowledgeTest() : saved_override_(random_override())
    {
        ivan = w.ivan;
        out.attach(ivan);
        ivan->pcdata->config |= CONFIG_BONUS;
    }
    ~AncientKnowledgeTest() override { random_set_override(saved_override_); }

    // Returns a reference, so a test sets the knowledge and reads back what was spent through the
    // same call.
    int& knowledge(int sn) { return ivan->pcdata->ancient_knowledge[sn]; }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* ivan = nullptr;

private:
    int saved_override_;
};

// The rows sit on both sides of the limit: knowledge 1 helps up to a roll of 15, 10 up to 39 and
// 50 up to 75, so the limit rises ever more slowly than the knowledge.
TEST_F(AncientKnowledgeTest, TheRollFollowsTheKnowledge)
{
    struct Case {
        int knowledge;
        int roll;
        bool helps;
    } const cases[] = {
        {10, 39, true},  {10, 40, false}, {100, 100, true}, {50, 75, true},
        {50, 76, false}, {1, 15, true},   {1, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knowledge << " rolled " << c.roll);
        knowledge(gsn_kick) = c.knowledge;
        random_set_override(c.roll);
        EXPECT_EQ(use_ancient_knowledge(ivan, gsn_kick, true), c.helps);
        EXPECT_EQ(knowledge(gsn_kick) < c.knowledge, c.helps) << "spent only when it helps";
    }

    // Without the roll any knowledge helps.
    knowledge(gsn_kick) = 10;
    // A roll of 100 would fail at knowledge 10, where 40 already does, so success here proves that
    // the false argument skips the roll.
    random_set_override(100);
    EXPECT_TRUE(use_ancient_knowledge(ivan, gsn_kick, false));
}

TEST_F(AncientKnowledgeTest, SpendingTwoOrThreeUntilNothingIsLeft)
{
    knowledge(gsn_armor) = 10;
    random_set_override(1); // spends 2
    EXPECT_TRUE(use_ancient_knowledge(ivan, gsn_armor, true));
    EXPECT_EQ(knowledge(gsn_armor), 8);
    random_set_override(100); // spends 3
    EXPECT_TRUE(use_ancient_knowledge(ivan, gsn_armor, false));
    EXPECT_EQ(knowledge(gsn_armor), 5);
    EXPECT_EQ(out.take(ivan), "");

    // The last of it goes with the emptiness, told once.
    knowledge(gsn_armor) = 1;
    random_set_override(1);
    EXPECT_TRUE(use_ancient_knowledge(ivan, gsn_armor, true));
    EXPECT_EQ(knowledge(gsn_armor), 0);
    EXPECT_EQ(out.take(ivan), KNOWLEDGE_EMPTINESS_TEXT);
    EXPECT_FALSE(use_ancient_knowledge(ivan, gsn_armor, true));
    EXPECT_EQ(out.take(ivan), "");
}

TEST_F(AncientKnowledgeTest, NothingWithoutTheOptionOrForAMobile)
{
    // A roll of 1 succeeds even at knowledge 1, so the refusals below can come only from the
    // missing option. With a single point left, any spending would show at once as 0 and as the
    // emptiness text.
    random_set_override(1);
    knowledge(gsn_armor) = 1;
    ivan->pcdata->config &= ~CONFIG_BONUS;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(use_ancient_knowledge(ivan, gsn_armor, true));
    EXPECT_EQ(knowledge(gsn_armor), 1);
    EXPECT_EQ(out.take(ivan), "");

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_FALSE(use_ancient_knowledge(wolf, gsn_armor, false));
    EXPECT_FALSE(use_ancient_knowledge(nullptr, gsn_armor, false));
    // The option goes back on so that the skill number alone is the reason for refusal: 0, a
    // negative one, and MAX_SKILL.
    ivan->pcdata->config |= CONFIG_BONUS;
    for (int outside : {0, -1, MAX_SKILL})
        EXPECT_FALSE(use_ancient_knowledge(ivan, outside, false)) << outside;
}

} // namespace
