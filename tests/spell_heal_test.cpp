// The healing routine: the target's position and last fight, the healer's
// wisdom and bonus, the minimum, the cap, and what healer and target read.
#include "magic1.h"

#include <gtest/gtest.h>

#include <string>

#include "affects.h"
#include "comm.h"
#include "mem.h"
#include "random.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Ivan heals Maria; both in the square, without races that would cap their
// wisdom.
class SpellHealTest : public ::testing::Test {
protected:
    SpellHealTest() : saved_override_(random_override())
    {
        random_set_override(512);
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            ch->race = nullptr;
            out.attach(ch);
        }
        heal_set_wisdom(w.ivan, 16);
        w.maria->hit = 1;
        w.maria->max_hit = 1000;
    }
    ~SpellHealTest() override { random_set_override(saved_override_); }

    static void heal_set_wisdom(CHAR_DATA* ch, int wisdom)
    {
        ch->perm_stat[STAT_WIS] = wisdom;
        ch->mod_stat[STAT_WIS] = 0;
        ASSERT_EQ(current_stat(ch, STAT_WIS), wisdom);
    }

    TinyWorld w;
    OutputCapture out;

private:
    int saved_override_;
};

// The factor by position (fighting, standing, other) and by the last fight
// (adrenaline, lately, long ago), times the wisdom factor, truncated, and
// never below the minimum.
TEST_F(SpellHealTest, PositionLastFightAndWisdomScaleTheAmount)
{
    enum Fight { ADRENALINE, LATELY, LONG_AGO };
    const struct {
        const char* what;
        double amount;
        double minimum;
        int position;
        Fight fight;
        int wisdom;
        int healed;
    } cases[] = {
        {"cure light standing, long after a fight: (int)(0.8 x 5.3 x 2) = 8, raised", 2, 10, POS_STANDING, LONG_AGO, 16,
         10},
        {"heal on a resting target", 12, 4, POS_RESTING, LONG_AGO, 16, 79},                   // 0.8 x 8.3 x 12
        {"heal on a sleeping target lately in a fight", 12, 4, POS_SLEEPING, LATELY, 16, 63}, // 0.8 x 6.6
        {"fighting under adrenaline", 100, 4, POS_FIGHTING, ADRENALINE, 16, 80},              // 0.8 x 1.0
        {"fighting, lately", 100, 4, POS_FIGHTING, LATELY, 16, 120},                          // 0.8 x 1.5
        {"standing under adrenaline", 100, 4, POS_STANDING, ADRENALINE, 16, 240},             // 0.8 x 3.0
        {"a wise healer", 10, 4, POS_STANDING, LATELY, 24, 43},                               // 1.08 x 4.0 x 10
        {"an unwise healer stays at 0.8", 100, 4, POS_STANDING, LATELY, 10, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heal_set_wisdom(w.ivan, c.wisdom);
        w.maria->hit = 1;
        w.maria->position = c.position;
        w.maria->last_fight_time = c.fight == LONG_AGO ? -1 : current_time - 10;
        w.maria->pcdata->strong_adrenaline_end = c.fight == ADRENALINE ? current_time + 100 : 0;

        spell_heal(c.amount, c.minimum, w.ivan, w.maria, AFFECT_FROM_SPELL, "Тепло.\r\n");

        EXPECT_EQ(w.maria->hit - 1, c.healed);
    }
}

TEST_F(SpellHealTest, HealerBonusAndTheCap)
{
    w.ivan->heal_bonus = 7;
    spell_heal(2, 1, w.ivan, w.maria, AFFECT_FROM_SPELL, "Тепло.\r\n");
    EXPECT_EQ(w.maria->hit, 1 + 8 + 7) << "a player's heal bonus comes on top";

    w.maria->hit = 995;
    spell_heal(100, 4, w.ivan, w.maria, AFFECT_FROM_SPELL, "Тепло.\r\n");
    EXPECT_EQ(w.maria->hit, 1000);
}

TEST_F(SpellHealTest, TargetReadsTheTextAndTheHealerTheSuccess)
{
    spell_heal(2, 10, w.ivan, w.maria, AFFECT_FROM_SPELL, "Ты чувствуешь себя слегка лучше!\r\n");
    EXPECT_EQ(out.take(w.maria), "Ты чувствуешь себя слегка лучше!\r\n");
    EXPECT_EQ(out.take(w.ivan), "Заклинание удалось.\r\n");

    w.ivan->hit = 1;
    w.ivan->max_hit = 100;
    spell_heal(2, 10, w.ivan, w.ivan, AFFECT_FROM_SPELL, "Ты чувствуешь себя лучше.\r\n");
    EXPECT_EQ(out.take(w.ivan), "Ты чувствуешь себя лучше.\r\n");
}

// At full health the healer hears why nothing happened, unless an object
// or another silent source did the healing.
TEST_F(SpellHealTest, AtFullHealthTheHealerHearsWhy)
{
    const struct {
        const char* what;
        uint64_t ailments;
        int source;
        const char* told;
    } cases[] = {
        {"healthy", 0, AFFECT_FROM_SPELL, "Мария уже здорова, как корова.\r\n"},
        {"blind", AFF_BLIND, AFFECT_FROM_SPELL, "Марии это не помогло.\r\n"},
        {"poisoned", AFF_POISON, AFFECT_FROM_SPELL, "Марии это не помогло.\r\n"},
        {"healthy, from a potion", 0, AFFECT_FROM_POTION, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.maria->hit = w.maria->max_hit;
        w.maria->affected_by = int64_t(c.ailments);

        spell_heal(10, 4, w.ivan, w.maria, c.source, "Тепло.\r\n");

        EXPECT_EQ(out.take(w.ivan), c.told);
        EXPECT_EQ(out.take(w.maria), "");
        EXPECT_EQ(w.maria->hit, w.maria->max_hit);
    }
}

} // namespace
