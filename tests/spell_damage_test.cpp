// The two finishers spells share: the damage step with its per-command
// power-of-elements outcome, and healing by position, fight and wisdom.
#include "wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "affects.h"
#include "comm.h"
#include "fight_damage.h"
#include "magic.h"
#include "magic1.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

constexpr int FINISH_NO_SAVE = 512; // percent rolls of 100: nobody saves
constexpr int FINISH_SAVE = -512;   // percent rolls of 0: everybody does

// In the glade two wolves of level 1 with 1000 hit points that resist
// nothing: one casts, the other is hit.
class SpellDamageTest : public ::testing::Test {
protected:
    // The forced draw is global. The value found here goes back in the destructor, so a test that
    // forces saves or failures does not change the draws of the next one.
    SpellDamageTest() : saved_override_(random_override())
    {
        caster = w.add_mobile(w.wolf_proto, w.glade);
        victim = w.add_mobile(w.wolf_proto, w.glade);
        // Resistances, flags, bonuses and saving throw are cleared, so the expected numbers come
        // from the base, the intelligence and whatever a row sets. Intelligence 13 gives the
        // factor 0.7.
        for (CHAR_DATA* ch : {caster, victim}) {
            ch->level = 1;
            ch->hit = ch->max_hit = ch->perm_hit = 1000;
            std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
            std::fill(std::begin(ch->spell_damage), std::end(ch->spell_damage), 0);
            ch->imm_flags = ch->res_flags = ch->vuln_flags = 0;
            ch->saving_throw = 0;
            ch->level_bonus = 0;
            ch->perm_stat[STAT_INT] = 13;
            ch->mod_stat[STAT_INT] = 0;
        }
        // The outcome of the power of elements outlives a call on purpose, so it is dropped before
        // and after each test; otherwise a mark from an earlier test would still be in force.
        power_of_elements_forget();
    }
    ~SpellDamageTest() override
    {
        random_set_override(saved_override_);
        power_of_elements_forget();
    }

    TinyWorld w;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* victim = nullptr;

private:
    int saved_override_;
};

TEST_F(SpellDamageTest, FinishesTheBaseByIntelligenceBonusAndSave)
{
    // The rows about room spells rest on earthquake being an area spell and fireball not being
    // one. A change in the skill table stops the test here instead of giving puzzling numbers.
    ASSERT_TRUE(skill_table[gsn_earthquake].target & TAR_AREA);
    ASSERT_FALSE(skill_table[gsn_fireball].target & TAR_AREA);
    struct Case {
        const char* what;
        int* skill;
        int base;
        int intelligence;
        // Added beside the intelligence share, not multiplied with it: 100 at 0.7 with a bonus of
        // 10 gives 80, not 77. Halving is integer division, so 11 becomes 5 (75 in all) and -5
        // becomes -2 (68).
        int bonus; // for the row's damage kind
        // A source of AFFECT_FROM_ROOM alone halves the bonus, but together with AFFECT_FROM_SPELL
        // it stays whole. An area skill halves it even for an ordinary cast.
        int source;
        int roll;
        // A save halves the finished number, bonus included: (70 + 10) / 2 = 40. Fractions are
        // dropped on the way, so 99 x 0.7 = 69.3 becomes 69 and then 34.
        int result;
    };
    // The factor is 0.7 up to intelligence 13 and grows by 0.03 a point in these rows: 16 gives
    // 0.79 and 25 gives 1.06. The product for 16 falls a hair below 79 in floating point and is
    // cut to 78.
    const Case cases[] = {
        {"a base of 0 passes untouched", &gsn_fireball, 0, 25, 10, AFFECT_FROM_SPELL, FINISH_SAVE, 0},
        {"a negative base passes untouched", &gsn_fireball, -7, 25, 10, AFFECT_FROM_SPELL, FINISH_SAVE, -7},
        {"intelligence 13: 0.7", &gsn_fireball, 100, 13, 0, AFFECT_FROM_SPELL, FINISH_NO_SAVE, 70},
        {"intelligence 3: the floor 0.7", &gsn_fireball, 100, 3, 0, AFFECT_FROM_SPELL, FINISH_NO_SAVE, 70},
        {"intelligence 16: 0.79 truncated", &gsn_fireball, 100, 16, 0, AFFECT_FROM_SPELL, FINISH_NO_SAVE, 78},
        {"intelligence 25: 1.06", &gsn_fireball, 100, 25, 0, AFFECT_FROM_SPELL, FINISH_NO_SAVE, 106},
        {"the bonus of the kind", &gsn_fireball, 100, 13, 10, AFFECT_FROM_SPELL, FINISH_NO_SAVE, 80},
        {"half the bonus for a sustained re-cast", &gsn_fireball, 100, 13, 11, AFFECT_FROM_ROOM, FINISH_NO_SAVE, 75},
        {"the whole bonus for a mixed source", &gsn_fireball, 100, 13, 11, AFFECT_FROM_ROOM | AFFECT_FROM_SPELL,
         FINISH_NO_SAVE, 81},
        {"half the bonus for a room spell", &gsn_earthquake, 100, 13, 11, AFFECT_FROM_SPELL, FINISH_NO_SAVE, 75},
        {"a negative bonus halves toward zero", &gsn_fireball, 100, 13, -5, AFFECT_FROM_ROOM, FINISH_NO_SAVE, 68},
        {"a save halves", &gsn_fireball, 100, 13, 10, AFFECT_FROM_SPELL, FINISH_SAVE, 40},
        {"a save halves toward zero", &gsn_fireball, 99, 13, 0, AFFECT_FROM_SPELL, FINISH_SAVE, 34},
        {"no save against a potion", &gsn_fireball, 100, 13, 0, AFFECT_FROM_POTION, FINISH_SAVE, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        caster->perm_stat[STAT_INT] = c.intelligence;
        // Makes sure the stat in effect is the one the row names, since the factor would otherwise
        // belong to another value.
        ASSERT_EQ(current_stat(caster, STAT_INT), c.intelligence);
        // Rows use skills of different damage kinds, so the whole array is cleared; a bonus from
        // an earlier row could otherwise remain under another kind.
        std::fill(std::begin(caster->spell_damage), std::end(caster->spell_damage), 0);
        caster->spell_damage[skill_table[*c.skill].damage_kind] = c.bonus;
        random_set_override(c.roll);
        EXPECT_EQ(spell_damage(caster, victim, *c.skill, 30, c.source, c.base, 3.03), c.result);
    }
}

// The command, staves and room spells roll the power of elements once per
// command; nothing else marks the command.
TEST_F(SpellDamageTest, CastsOfTheCommandStavesAndRoomsMarkTheCommand)
{
    struct Case {
        const char* what;
        int source;
        int base;
        bool marked;
    };
    // The last row shows that a base of 0 returns before the roll: the source would mark the
    // command, but there is nothing to raise.
    const Case cases[] = {
        {"the cast command", AFFECT_FROM_SPELL, 10, true},
        {"a staff", AFFECT_FROM_STAFF, 10, true},
        {"a room spell", AFFECT_FROM_ROOM, 10, true},
        {"a secondary cast", AFFECT_FROM_SECONDARY, 10, false},
        {"a wand", AFFECT_FROM_WAND, 10, false},
        {"a script", AFFECT_FROM_SCRIPT, 10, false},
        {"no damage to finish", AFFECT_FROM_SPELL, 0, false},
    };
    random_set_override(FINISH_NO_SAVE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mark stays until it is forgotten, so without this the rows that expect false would
        // see the one set by the row before.
        power_of_elements_forget();
        spell_damage(caster, victim, gsn_fireball, 30, c.source, c.base, 3.03);
        EXPECT_EQ(power_of_elements_computed, c.marked);
    }
}

// While the command is marked the damage core tunes with the superclass
// pair.
TEST_F(SpellDamageTest, AMarkedCommandTunesWithTheSuperclassPair)
{
    // The lines below write into the global skill_table, so the snapshot has to be taken before
    // the first of them.
    SkillTableSnapshot snapshot;
    double* tuning = skill_table[gsn_fireball].tuning;
    // Both values of a pair are made equal, so the result does not depend on which of the two
    // counts at the wolves' level 1.
    tuning[TUNING_40] = tuning[TUNING_101] = 1.0;
    tuning[TUNING_SUPER_40] = tuning[TUNING_SUPER_101] = 2.0;
    random_set_override(FINISH_NO_SAVE);

    // The unmarked round gives 10 x 1.0 = 10, the marked one 10 x 2.0 = 20. In the marked round
    // spell_damage is called just for its mark and its result is dropped.
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        power_of_elements_forget();
        if (marked)
            spell_damage(caster, victim, gsn_fireball, 30, AFFECT_FROM_SPELL, 10, 3.03);
        // Measured as a difference because the wounds of the first round are still there in the
        // second.
        const int before = victim->hit;
        ASSERT_TRUE(deal_damage(caster, victim, 10, gsn_fireball, DAM_FIRE, 0, 0));
        EXPECT_EQ(before - victim->hit, marked ? 20 : 10);
    }
}

// Ivan as a wizard of level 50 who knows fireball and the power of elements;
// the forced draw makes random_spread (30, 3.03) exactly 91.
class PowerOfElementsTest : public SpellDamageTest {
protected:
    // Runs after the base constructor, so the victim is already a wolf without resistances. The
    // caster is a player this time, because the learned skills are kept in pcdata.
    PowerOfElementsTest()
    {
        wizard = w.ivan;
        wizard->level = 50;
        wizard->act |= ACT_WIZARD;
        wizard->pcdata->char_class = CLASS_MAGE;
        wizard->race = nullptr;
        wizard->perm_stat[STAT_INT] = 13;
        wizard->mod_stat[STAT_INT] = 0;
        std::fill(std::begin(wizard->spell_damage), std::end(wizard->spell_damage), 0);
        wizard->pcdata->learned[gsn_fireball] = 100;
        wizard->pcdata->learned[gsn_power_of_elements] = 100;
        // This value also makes percent rolls come out as 100, so a skill of 100 succeeds and one
        // of 99 fails. The tests below switch the power on and off that way.
        random_set_override(FINISH_NO_SAVE);
    }

    // A cast by the command, on which the power of elements is rolled. The level 30 and the factor
    // 3.03 feed the spread that may replace the base.
    int fireball(int base) { return spell_damage(wizard, victim, gsn_fireball, 30, AFFECT_FROM_SPELL, base, 3.03); }

    CHAR_DATA* wizard = nullptr;
};

// Raised: 100 x 91 / 100 x 13 / 15 = 78, x 0.7 = 54. Plain: 10 x 0.7 = 7.
constexpr int POWER_RAISED = 54;
constexpr int POWER_PLAIN = 7;

TEST_F(PowerOfElementsTest, AWizardsPowerRaisesTheBase)
{
    // A learned value lowered on its way through get_skill would fail against the forced roll of
    // 100, and the raised results would be out of reach.
    ASSERT_EQ(get_skill(wizard, gsn_power_of_elements), 100);
    struct Case {
        const char* what;
        bool wizard;
        int power;
        bool own_way; // the player uses the extra properties of the spell
        int base;
        int result;
    };
    // The power sets a lower limit and adds nothing: it offers 78, so a base of 10 becomes 78 and
    // ends as 54, while a base of 200 stays and ends as 200 x 0.7 = 140.
    const Case cases[] = {
        {"a wizard with the power", true, 100, false, 10, POWER_RAISED},
        {"a higher base stays", true, 100, false, 200, 140},
        {"not a wizard", false, 100, false, 10, POWER_PLAIN},
        {"a failed roll", true, 99, false, 10, POWER_PLAIN},
        {"the spell cast his own way", true, 100, true, 10, POWER_PLAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        power_of_elements_forget();
        // The rows share one wizard, so the flag is set or cleared in both directions, and the
        // config and the knowledge below are written anew as well.
        wizard->act = c.wizard ? (wizard->act | ACT_WIZARD) : (wizard->act & ~ACT_WIZARD);
        wizard->pcdata->learned[gsn_power_of_elements] = c.power;
        wizard->pcdata->config = c.own_way ? (wizard->pcdata->config | CONFIG_BONUS) : 0;
        // Casting the spell his own way takes both the config bit and this knowledge, so the two
        // are switched together.
        wizard->pcdata->ancient_knowledge[gsn_fireball] = c.own_way ? 30 : 0;
        EXPECT_EQ(fireball(c.base), c.result);
        // The mark says that the outcome is settled, not that it was good: it is set for a failed
        // roll and for a caster who is not a wizard too.
        EXPECT_TRUE(power_of_elements_computed);
    }
}

// Changes the skill between two casts of one command. The second cast must repeat the first
// outcome, though a new roll would have gone the other way.
TEST_F(PowerOfElementsTest, OneRollServesTheWholeCommand)
{
    struct Case {
        const char* what;
        int first_power;
        int later_power;
        int first;
        int later;
    };
    const Case cases[] = {
        {"a success holds when the power is gone", 100, 0, POWER_RAISED, POWER_RAISED},
        {"a failure holds when the power comes", 99, 100, POWER_PLAIN, POWER_PLAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        power_of_elements_forget();
        wizard->pcdata->learned[gsn_power_of_elements] = c.first_power;
        EXPECT_EQ(fireball(10), c.first);
        wizard->pcdata->learned[gsn_power_of_elements] = c.later_power;
        EXPECT_EQ(fireball(10), c.later);
        // The next command rolls anew.
        power_of_elements_forget();
        // Once the mark is forgotten the present skill counts: the first row falls to 7 with a
        // power of 0, the second rises to 54 with 100.
        EXPECT_EQ(fireball(10), c.later_power >= 100 ? POWER_RAISED : POWER_PLAIN);
    }
}

// ---------------------------------------------------------------------------
// Healing

// Gleb heals Maria (100 of 1000 hit points) in the square.
class HealingFinisherTest : public ::testing::Test {
protected:
    HealingFinisherTest()
    {
        gleb = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 10, w.square);
        for (CHAR_DATA* ch : {gleb, w.maria})
            out.attach(ch);
        // With 900 points to gain, the rows show the computed amount; the one for 3000 is meant to
        // reach the maximum.
        w.maria->max_hit = w.maria->perm_hit = 1000;
        w.maria->hit = 100;
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* gleb = nullptr;
};

// Stands for two fields of the patient, last_fight_time and strong_adrenaline_end, which the
// switch in the test fills in.
enum class LastFight { never, recent, long_ago, adrenaline };

TEST_F(HealingFinisherTest, HealsByPositionFightAndWisdom)
{
    struct Case {
        const char* what;
        double amount;
        // The least a spell heals: cure light gives 2 x 5.3 x 0.8 = 8.48, which is raised to 10.
        double minimum;
        int position;
        LastFight fight;
        int wisdom;
        // Added after the factors: 127 + 7 = 134.
        int heal_bonus;
        int healed;
    };
    // The amount is multiplied by a factor for position and last fight, then by one for the
    // healer's wisdom, and the fraction is dropped. Standing long after a fight: 30 x 5.3 x 0.8 =
    // 127.2, so 127. Wisdom 20 gives 0.94 instead of 0.8: 149.46, so 149.
    const Case cases[] = {
        {"cure light at 10: 8 raised to 10", 0.2 * 10, 10, POS_STANDING, LastFight::never, 16, 0, 10},
        {"heal at 10 resting: 8.3", 0.6 * 10, 4, POS_RESTING, LastFight::long_ago, 16, 0, 39},
        {"fighting under adrenaline: 1.0", 30, 4, POS_FIGHTING, LastFight::adrenaline, 16, 0, 24},
        {"fighting after a recent fight: 1.5", 30, 4, POS_FIGHTING, LastFight::recent, 16, 0, 36},
        {"fighting long after: 2.0", 30, 4, POS_FIGHTING, LastFight::long_ago, 16, 0, 48},
        {"standing under adrenaline: 3.0", 30, 4, POS_STANDING, LastFight::adrenaline, 16, 0, 72},
        {"standing after a recent fight: 4.0", 30, 4, POS_STANDING, LastFight::recent, 16, 0, 96},
        {"standing long after: 5.3", 30, 4, POS_STANDING, LastFight::long_ago, 16, 0, 127},
        {"asleep under adrenaline: 5.7", 30, 4, POS_SLEEPING, LastFight::adrenaline, 16, 0, 136},
        {"resting after a recent fight: 6.6", 30, 4, POS_RESTING, LastFight::recent, 16, 0, 158},
        {"wisdom below 16 keeps 0.8", 30, 4, POS_STANDING, LastFight::never, 10, 0, 127},
        {"wisdom 20: 0.94", 30, 4, POS_STANDING, LastFight::never, 20, 0, 149},
        {"the healer's heal bonus", 30, 4, POS_STANDING, LastFight::never, 16, 7, 134},
        {"never more than the maximum", 3000, 4, POS_STANDING, LastFight::never, 16, 0, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* maria = w.maria;
        // The gain is counted from 100, so the healing of the previous row has to be undone first.
        maria->hit = 100;
        maria->position = c.position;
        maria->pcdata->strong_adrenaline_end = c.fight == LastFight::adrenaline ? current_time + 60 : -1;
        switch (c.fight) {
        case LastFight::never:
            maria->last_fight_time = -1;
            break;
        case LastFight::recent:
            // The two sides of the limit: 300 seconds ago still counts as recent, 301 as long ago.
            maria->last_fight_time = current_time - 300;
            break;
        case LastFight::long_ago:
            maria->last_fight_time = current_time - 301;
            break;
        case LastFight::adrenaline:
            // A fight at this very moment is recent as well, so these rows also show that
            // adrenaline comes first: standing heals by 3.0 and not by 4.0.
            maria->last_fight_time = current_time;
            break;
        }
        gleb->perm_stat[STAT_WIS] = c.wisdom;
        ASSERT_EQ(current_stat(gleb, STAT_WIS), c.wisdom);
        gleb->heal_bonus = c.heal_bonus;

        spell_heal(c.amount, c.minimum, gleb, maria, AFFECT_FROM_SPELL, "Тебе лучше.\r\n");
        EXPECT_EQ(maria->hit - 100, c.healed);
        EXPECT_EQ(out.take(maria), "Тебе лучше.\r\n");
        // The healer is told of success because he healed somebody else; the self-heal test below
        // covers the other case.
        EXPECT_EQ(out.take(gleb), "Заклинание удалось.\r\n");
    }
}

TEST_F(HealingFinisherTest, AHealthyTargetIsToldOfOnlyToOwnWillCasts)
{
    struct Case {
        const char* what;
        // Both ailing rows use the poison skill and differ in the bit, so it is the affect bit and
        // not the skill that decides between the two answers.
        int* ailment; // the skill of an affect that sets the bit
        uint64_t bit;
        int source;
        const char* told;
    };
    const Case cases[] = {
        {"healthy", nullptr, 0, AFFECT_FROM_SPELL, "Мария уже здорова, как корова.\r\n"},
        {"poisoned", &gsn_poison, AFF_POISON, AFFECT_FROM_SPELL, "Марии это не помогло.\r\n"},
        {"paralysed", &gsn_poison, AFF_PARALYSIS, AFFECT_FROM_SPELL, "Марии это не помогло.\r\n"},
        {"a potion says nothing", nullptr, 0, AFFECT_FROM_POTION, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the affect of the row before, so the potion row starts with a healthy Maria
        // again.
        w.maria->remove_affect_type(gsn_poison);
        if (c.ailment)
            char_add_affect(w.maria, JOIN_STRONGER, *c.ailment, AFFECT_FROM_SPELL, 5, 10,
                            {{APPLY_AFFECT_BITS, int64_t(c.bit)}});
        // Full hit points are what make the heal useless here, whatever the ailment.
        w.maria->hit = w.maria->max_hit;
        spell_heal(30, 4, gleb, w.maria, c.source, "Тебе лучше.\r\n");
        EXPECT_EQ(w.maria->hit, w.maria->max_hit);
        EXPECT_EQ(out.take(gleb), c.told);
        // The patient gets no text at all, not even the one passed to spell_heal, because nothing
        // was healed.
        EXPECT_EQ(out.take(w.maria), "");
    }
}

// A caster healing himself reads the spell's text but no word of success.
TEST_F(HealingFinisherTest, ASelfHealIsNotReportedAsASuccess)
{
    gleb->max_hit = gleb->perm_hit = 100;
    // Leaves room to heal; at full hit points the test would run into the answer for a healthy
    // target instead.
    gleb->hit = 1;
    spell_heal(2, 10, gleb, gleb, AFFECT_FROM_SPELL, "Ты чувствуешь себя лучше.\r\n");
    EXPECT_GT(gleb->hit, 1);
    // The comparison is with the whole captured text, so an added "Заклинание удалось." would fail
    // it.
    EXPECT_EQ(out.take(gleb), "Ты чувствуешь себя лучше.\r\n");
}

// The blackjack's stun ends with any healing, even of a healthy target.
TEST_F(HealingFinisherTest, HealingEndsTheBlackjackStun)
{
    // Wounded first, then at the full 1000 points: the stun has to go even when there is nothing
    // to heal.
    for (int hit : {100, 1000}) {
        SCOPED_TRACE(hit);
        w.maria->hit = hit;
        // An affect that changes nothing, found by its skill number alone, so its removal cannot
        // come from a change in stats or bits.
        char_add_affect(w.maria, JOIN_STRONGER, gsn_blackjack, AFFECT_FROM_SKILL, 5, 10, {{APPLY_NONE, 0}});
        ASSERT_TRUE(w.maria->is_affected(gsn_blackjack));
        spell_heal(30, 4, gleb, w.maria, AFFECT_FROM_SPELL, "Тебе лучше.\r\n");
        EXPECT_FALSE(w.maria->is_affected(gsn_blackjack));
        // Empties both captures between the rounds. The texts differ for a wounded and a healthy
        // target and are checked in the tests above.
        out.take(gleb);
        out.take(w.maria);
    }
}

} // namespace
