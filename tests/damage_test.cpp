// The damage pipeline: what the modifiers make of a blow, who cannot die,
// the pain texts, the rider thrown, the price of a player's death, and the
// level multiplier and daze.
#include "fight_damage.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "events.h"
#include "fight.h"
#include "fight_blows.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "riding.h"
#include "script_value.h"
#include "skills.h"
#include "update.h"

#include "std/scoped_value.h"
#include "murder.h"
#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tcp_dialogue.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

// Drives deal_damage with two players of a small world and checks the hit points lost, the value
// returned, the texts captured and the state left behind. The fixture takes chance, armour,
// resistance and the level multiplier out of the sum, so that a plain blow of 100 costs exactly
// 100 and a different loss comes from what the test changed. Tables of cases feed the
// parameterised tests, whose setup functions alter the fixture's public characters before the
// blow. The level multiplier and set_daze are then checked by direct calls.
constexpr uint64_t SANCTUARY = 0x80;
constexpr uint64_t PROTECT_EVIL = 0x2000;
constexpr uint64_t PROTECT_GOOD = 0x4000;
// The cast comes before the shift because bit 47 does not fit a 32-bit int, and shifting one that
// far is undefined.
constexpr uint64_t DOUBLE = uint64_t(1) << 47;
constexpr int64_t SUSPICIOUS = 0x200000000;
constexpr int SLASH_BLOW = PLAIN_BLOW + 3;

// Ivan (level 1, so that his level multiplies by 1) strikes Maria, who
// has hit points to spare, no armour and no resistance, in the square.
class DamageTest : public testing::Test {
public:
    DamageTest() : saved_override_(random_override())
    {
        // Members are built before this body runs, so the world is made under the old override and
        // only the test itself gets the fixed roll of 0.
        random_set_override(0);
        attacker = w.ivan;
        victim = w.maria;
        attacker->level = 1;
        victim->level = 1;
        for (CHAR_DATA* ch : {attacker, victim}) {
            // The largest single loss expected in these tests is 44754 (the capped 30000 tuned at
            // level 70), so 100000 points keep the victim alive unless a test lowers them.
            ch->max_hit = ch->hit = 100000;
            for (int& a : ch->armor)
                a = 0;
            for (int& r : ch->resist)
                r = 0;
        }
        cap.attach(attacker);
        cap.attach(victim);
    }
    ~DamageTest() override
    {
        // The override and the Murder singleton outlive the fixture, so both are put back here;
        // otherwise one test's rolls and records would reach the next.
        random_set_override(saved_override_);
        Murder::instance().clear();
    }

    // The hit points the victim lost to one blow.
    int blow(int dam, int sn = SLASH_BLOW, int kind = DAM_SLASH, int flags = DAMAGE_NO_ENGAGE)
    {
        // The loss is measured on whatever the victim member points to, so a test can redirect the
        // helper by reassigning it. A caller that passes its own flags replaces the default and
        // has to name DAMAGE_NO_ENGAGE again.
        const int before = victim->hit;
        deal_damage(attacker, victim, dam, sn, kind, flags, 0);
        return before - victim->hit;
    }

    // Declared first, so it is taken before the world is built and destroyed after the world is
    // gone.
    SkillTableSnapshot skills_;
    int saved_override_;
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* attacker = nullptr;
    CHAR_DATA* victim = nullptr;
};

// ---------------------------------------------------------------------------
// Modifiers

struct ModifierCase {
    const char* name;
    std::function<void(DamageTest&)> setup;
    int dam;
    int kind;
    // Extra flags only: the test adds DAMAGE_NO_ENGAGE to every row.
    int flags;
    // The exact loss expected. A row with 0 also expects deal_damage to return false.
    int lost;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ModifierCase& c, std::ostream* os) { *os << c.name; }

// Rows without preparation need a real function, since calling an empty std::function throws.
void damage_setup_none(DamageTest&) {}

// The gap is the victim's level minus the attacker's, who stays at 1. Up to 10 the blow is whole,
// then each level takes 9 percent: a gap of 11 leaves 100 - 9 = 91 and a gap of 20 leaves 100 - 90
// = 10, which is also the floor. Reductions stop at one point, so 5 at a tenth still costs 1,
// while immunity gives a true 0. The level 30 rows raise both fighters to keep the gap at zero.
const ModifierCase modifier_cases[] = {
    {"Plain", damage_setup_none, 100, DAM_SLASH, 0, 100},
    {"SanctuaryHalves", [](DamageTest& t) { t.victim->affected_by |= SANCTUARY; }, 100, DAM_SLASH, 0, 50},
    {"SanctuaryHalvesFire", [](DamageTest& t) { t.victim->affected_by |= SANCTUARY; }, 100, DAM_FIRE, 0, 50},
    {"SanctuaryLeavesHarm", [](DamageTest& t) { t.victim->affected_by |= SANCTUARY; }, 100, DAM_HARM, 0, 100},
    {"SanctuaryLeavesOnePoint", [](DamageTest& t) { t.victim->affected_by |= SANCTUARY; }, 1, DAM_SLASH, 0, 1},
    {"RawIgnoresSanctuary", [](DamageTest& t) { t.victim->affected_by |= SANCTUARY; }, 100, DAM_SLASH, DAMAGE_RAW,
     100},
    {"LevelThirtyMultipliesByOneAndAHalf", [](DamageTest& t) { t.attacker->level = t.victim->level = 30; }, 100,
     DAM_SLASH, 0, 150},
    {"RawIgnoresTheLevel", [](DamageTest& t) { t.attacker->level = t.victim->level = 30; }, 100, DAM_SLASH,
     DAMAGE_RAW, 100},
    {"DrunkAttacker", [](DamageTest& t) { t.attacker->pcdata->condition[COND_DRUNK] = 21; }, 100, DAM_SLASH, 0, 90},
    {"ProtectEvilAgainstEvil",
     [](DamageTest& t) {
         // Both alignments sit exactly on their limits, 350 and -350, which shows that the limits
         // themselves count. A quarter of the blow is taken off.
         t.victim->affected_by |= PROTECT_EVIL;
         t.victim->alignment = 350;
         t.attacker->alignment = -350;
     },
     100, DAM_SLASH, 0, 75},
    {"ProtectEvilAgainstTheNotQuiteEvil",
     [](DamageTest& t) {
         // One point short of -350 the attacker no longer counts as evil, and the full 100 lands.
         t.victim->affected_by |= PROTECT_EVIL;
         t.victim->alignment = 350;
         t.attacker->alignment = -349;
     },
     100, DAM_SLASH, 0, 100},
    {"ProtectEvilOfAnEvilVictim",
     [](DamageTest& t) {
         // The attacker is as evil as can be here, but the victim at 349 is one point short of
         // good, so the protection does nothing.
         t.victim->affected_by |= PROTECT_EVIL;
         t.victim->alignment = 349;
         t.attacker->alignment = -1000;
     },
     100, DAM_SLASH, 0, 100},
    {"ProtectGoodAgainstGood",
     [](DamageTest& t) {
         // The mirror image of the first case: an evil victim at -350 is protected from a good
         // attacker at 350.
         t.victim->affected_by |= PROTECT_GOOD;
         t.victim->alignment = -350;
         t.attacker->alignment = 350;
     },
     100, DAM_SLASH, 0, 75},
    {"HalfResistance", [](DamageTest& t) { t.victim->resist[DAM_SLASH] = 50; }, 100, DAM_SLASH, 0, 50},
    {"ResistanceLeavesOnePoint", [](DamageTest& t) { t.victim->resist[DAM_SLASH] = 99; }, 10, DAM_SLASH, 0, 1},
    {"FullResistanceIsImmunity", [](DamageTest& t) { t.victim->resist[DAM_SLASH] = 100; }, 100, DAM_SLASH, 0, 0},
    {"ImmunityFlag", [](DamageTest& t) { t.victim->imm_flags |= IMM_WEAPON; }, 100, DAM_SLASH, 0, 0},
    {"ImmunityEvenToRawDamage", [](DamageTest& t) { t.victim->resist[DAM_FIRE] = 100; }, 100, DAM_FIRE, DAMAGE_RAW,
     0},
    {"GapOfTenFull", [](DamageTest& t) { t.victim->level = 11; }, 100, DAM_SLASH, 0, 100},
    {"GapOfElevenNinetyOnePercent", [](DamageTest& t) { t.victim->level = 12; }, 100, DAM_SLASH, 0, 91},
    {"GapOfTwentyATenth", [](DamageTest& t) { t.victim->level = 21; }, 100, DAM_SLASH, 0, 10},
    {"GapOfTwentyOneATenth", [](DamageTest& t) { t.victim->level = 22; }, 100, DAM_SLASH, 0, 10},
    {"GapLeavesOnePoint", [](DamageTest& t) { t.victim->level = 40; }, 5, DAM_SLASH, 0, 1},
    {"CappedAtThirtyThousand", damage_setup_none, 50000, DAM_SLASH, 0, 30000},
};

class ModifierTest : public DamageTest, public testing::WithParamInterface<ModifierCase> {};

TEST_P(ModifierTest, TheVictimLoses)
{
    const ModifierCase& c = GetParam();
    c.setup(*this);
    const int before = victim->hit;
    // Called directly and not through blow(), because the returned value is checked as well as the
    // loss.
    const bool dealt = deal_damage(attacker, victim, c.dam, SLASH_BLOW, c.kind, c.flags | DAMAGE_NO_ENGAGE, 0);
    EXPECT_EQ(before - victim->hit, c.lost);
    EXPECT_EQ(dealt, c.lost > 0) << "no damage is no success";
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, ModifierTest, testing::ValuesIn(modifier_cases),
                         [](const testing::TestParamInfo<ModifierCase>& info) { return info.param.name; });

// The skill's tuning: F40 + (F101 - F40) x (level - 40) / 61, after the cap,
// with the superclass pair while a special attack or vorpal blow is under
// way.
TEST_F(DamageTest, TuningFollowsTheAttackersLevelAfterTheCap)
{
    // This points into the global skill table, so the four writes below change it for every
    // reader, not for a copy.
    double* f = skill_table[gsn_kick].tuning;
    f[TUNING_40] = 1.0;
    f[TUNING_101] = 2.0;
    // Equal values at both ends make the factor 3 at every level, so a loss of 300 can only come
    // from the superclass pair.
    f[TUNING_SUPER_40] = 3.0;
    f[TUNING_SUPER_101] = 3.0;
    // Level 70 lies 30 levels above 40, which gives a factor of 1 + 30/61, about 1.492: 100
    // becomes 149. A blow of 40000 is cut to 30000 first and then becomes 44754, so the result may
    // exceed the cap.
    attacker->level = victim->level = 70;

    struct Case {
        const char* name;
        int dam;
        int forced;
        bool vorpal;
        int lost;
    };
    const Case cases[] = {
        {"level 70", 100, 0, false, int(std::lround(100 * (1 + 30.0 / 61)))},
        {"capped first", 40000, 0, false, int(std::lround(30000 * (1 + 30.0 / 61)))},
        {"forced outcome", 100, 1, false, 300},
        {"vorpal blow", 100, 0, true, 300},
    };
    for (const Case& c : cases) {
        // Both values are scoped to one pass of the loop, so a forced outcome does not leak into
        // the vorpal row.
        ScopedValue<int> forced(forced_outcome, c.forced);
        ScopedValue<bool> vorpal(vorpal_mode, c.vorpal);
        // DAMAGE_RAW keeps the general level multiplier out; at level 70 it would add its own
        // factor of 1.2 to the tuning.
        EXPECT_EQ(blow(c.dam, gsn_kick, DAM_BASH, DAMAGE_NO_ENGAGE | DAMAGE_RAW), c.lost) << c.name;
    }
    EXPECT_EQ(blow(100, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE | DAMAGE_RAW), 100) << "plain blows are not tuned";
}

TEST_F(DamageTest, NoDamageToTheDeadTheDyingOrNobody)
{
    // A null victim has to go straight to deal_damage, as blow() reads the victim's hit points
    // before and after.
    EXPECT_FALSE(deal_damage(attacker, nullptr, 10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE, 0));
    for (int position : {POS_DEAD, POS_MORTAL}) {
        victim->position = position;
        EXPECT_EQ(blow(10), 0) << position;
    }
}

TEST_F(DamageTest, TheDoubleTakesABlowOnARollOf66)
{
    victim->affected_by |= DOUBLE;
    // The texts of the double are checked with this setting on for both fighters.
    victim->pcdata->config |= CONFIG_FIGHTSPAM;
    attacker->pcdata->config |= CONFIG_FIGHTSPAM;
    random_set_override(65);
    EXPECT_EQ(blow(10), 10);
    random_set_override(66);
    EXPECT_FALSE(deal_damage(attacker, victim, 10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE, 0));
    // Only the first blow, on the roll of 65, has cost anything: 10 points in all.
    EXPECT_EQ(victim->hit, victim->max_hit - 10);
    // The capture has not been emptied since the blow that landed, so the text is searched for and
    // not compared as a whole.
    EXPECT_NE(plain(cap.take(victim)).find("Иван попадает по твоему двойнику."), std::string::npos);
    EXPECT_NE(plain(cap.take(attacker)).find("Ты попадаешь по двойнику Марии."), std::string::npos);
    // The roll is still held at 66 here, so it is DAMAGE_SECONDARY alone that lets this blow
    // through.
    EXPECT_EQ(blow(10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE | DAMAGE_SECONDARY), 10)
        << "a weapon's effect is not fooled";
}

TEST_F(DamageTest, TheDamageEventMaySwallowTheBlow)
{
    Event* events = NEW_RECORD Event(EVENTS_MOBILE);
    victim->events = events;
    // A callback that returns 1 stops the blow: no hit points are lost and deal_damage reports
    // false.
    events->AddEventCallback("DAMAGE", 100, "", [](const Vector<ScriptValue>&) { return ScriptValue(1); });
    EXPECT_FALSE(deal_damage(attacker, victim, 10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE, 0));
    EXPECT_EQ(victim->hit, victim->max_hit);
    // The mobile or player must let go of the events before they are released, or the pointer
    // would dangle while the world is torn down.
    victim->events = nullptr;
    Event::Release(events);
}

// ---------------------------------------------------------------------------
// Who cannot die

struct ProtectionCase {
    const char* name;
    std::function<void(DamageTest&)> setup;
};

void PrintTo(const ProtectionCase& c, std::ostream* os) { *os << c.name; }

// The room rows flag the room the victim stands in, which the fixture makes the square; the test
// clears both flags there at its end.
const ProtectionCase protection_cases[] = {
    {"SafeRoom", [](DamageTest& t) { t.victim->in_room->room_flags |= ROOM_SAFE; }},
    {"Prison", [](DamageTest& t) { t.victim->in_room->room_flags |= ROOM_PRISON; }},
    {"Immortal",
     [](DamageTest& t) {
         t.attacker->level = LEVEL_IMMORTAL; // no level gap to soften the blow
         t.victim->level = LEVEL_IMMORTAL;
         t.victim->trust = LEVEL_IMMORTAL;
     }},
};

class ProtectionTest : public DamageTest, public testing::WithParamInterface<ProtectionCase> {};

TEST_P(ProtectionTest, KeepsOneHitPointAndEndsTheFight)
{
    GetParam().setup(*this);
    begin_fighting(attacker, victim);
    // Without a fight under way, the check for a null opponent after the blow would prove nothing.
    ASSERT_EQ(victim->fighting, attacker);
    victim->hit = 5;

    // Five hit points less ten would be -5, but the victim is held at 1. The answer is false
    // although 4 points were lost, unlike a blow that really kills.
    EXPECT_FALSE(deal_damage(attacker, victim, 10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE | DAMAGE_RAW, 0));
    EXPECT_EQ(victim->hit, 1);
    EXPECT_NE(victim->position, POS_DEAD);
    EXPECT_EQ(victim->fighting, nullptr);
    w.square->room_flags &= ~(ROOM_SAFE | ROOM_PRISON);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProtectionTest, testing::ValuesIn(protection_cases),
                         [](const testing::TestParamInfo<ProtectionCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Pain and falls

TEST_F(DamageTest, PainTextsAtTheirThresholds)
{
    // Shown when a single blow takes more than a quarter of the maximum: 26 of 100 earns it and 25
    // does not.
    const char* const hurts = "Это было действительно БОЛЬНО!\r\n";
    // Shown when the blow carries the victim from 25 or more to below 25: 30 - 6 = 24 earns it, 30
    // - 5 = 25 does not, and neither does 24 - 5, as that line was crossed earlier.
    const char* const bleeds = "Ты ИСТЕКАЕШЬ КРОВЬЮ!\r\n";
    // Shown on crossing from 12 or more to below 12, as in 20 - 9 = 11. A blow that crosses both
    // lines at once gives only the bleeding text: 26 - 20 = 6.
    const char* const dying = "КАРАУЛ!!! ТЫ СЕЙЧАС ПРОТЯНЕШЬ НОГИ!!!\r\n";
    struct Case {
        int before;
        int dam;
        std::string expected;
    };
    // A maximum of 100: a quarter is 25, half of that 12.
    const Case cases[] = {
        {100, 25, ""},
        {100, 26, hurts},
        {30, 5, ""},
        {30, 6, bleeds},
        {25, 1, bleeds},
        {24, 5, ""},
        {20, 8, ""},
        {20, 9, dying},
        {12, 1, dying},
        {11, 5, ""},
        {40, 30, std::string(hurts) + bleeds},
        {26, 20, bleeds},
    };
    victim->max_hit = 100;
    for (const Case& c : cases) {
        victim->hit = c.before;
        // Empties the capture, so that the comparison below sees the text of this blow alone.
        cap.take(victim);
        EXPECT_EQ(blow(c.dam, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE | DAMAGE_RAW), c.dam);
        EXPECT_EQ(plain(cap.take(victim)), c.expected) << c.before << " - " << c.dam;
    }
}

TEST_F(DamageTest, AMountThatFallsThrowsItsRider)
{
    CHAR_DATA* horse = w.add_mobile(w.wolf_proto, w.square);
    link_rider(attacker, horse);
    ASSERT_EQ(attacker->mount, horse);
    // From here blow() strikes the horse, with its own rider as the attacker.
    victim = horse;

    blow(10);
    EXPECT_EQ(attacker->mount, horse) << "a mount on its feet keeps its rider";

    // The position is set by hand, so that a blow of one point is enough to bring on the fall.
    horse->position = POS_STUNNED;
    cap.take(attacker);
    blow(1);
    EXPECT_EQ(attacker->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(plain(cap.take(attacker)), "Ты падаешь с волчицы!\r\n");
    EXPECT_EQ(attacker->daze, 24);
    EXPECT_EQ(attacker->wait, 24);
}

// ---------------------------------------------------------------------------
// A player's death

struct DeathCase {
    const char* name;
    // A function and not a pointer, because the table exists before any fixture does; the killer
    // is picked or created once the test's world stands.
    std::function<CHAR_DATA*(DamageTest&)> killer;
    // Group 1 spares the player the loss when another player kills him, but not when a mobile
    // does.
    int pk_group;
    bool loses;
};

void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

const DeathCase death_cases[] = {
    {"KilledByAMobile", [](DamageTest& t) { return t.w.add_mobile(t.w.wolf_proto, t.w.square); }, 0, true},
    {"Suicide", [](DamageTest& t) { return t.victim; }, 0, false},
    {"KilledByAPlayer", [](DamageTest& t) { return t.attacker; }, 0, true},
    {"PkGroupOneKilledByAPlayer", [](DamageTest& t) { return t.attacker; }, 1, false},
    {"PkGroupOneKilledByAMobile", [](DamageTest& t) { return t.w.add_mobile(t.w.wolf_proto, t.w.square); }, 1,
     true},
};

class DyingPlayerTest : public DamageTest, public testing::WithParamInterface<DeathCase> {};

TEST_P(DyingPlayerTest, APlayerLosesTwoThirdsOfItsLevelsProgress)
{
    const DeathCase& c = GetParam();
    CHAR_DATA* killer = c.killer(*this);
    victim->level = 10;
    victim->pcdata->pk_group = c.pk_group;
    // The level must be set before this, since the cost is asked for the victim as he stands.
    // Widening to 64 bits before multiplying keeps the product from overflowing an int.
    const int64_t base = int64_t(level_exp_cost(victim, -1)) * 10;
    // Of the 300 points above the level's base, two thirds (200) are lost and 100 remain.
    victim->exp = base + 300;
    victim->hit = 5;

    EXPECT_TRUE(deal_damage(killer, victim, 10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE | DAMAGE_RAW, 0));
    EXPECT_EQ(victim->exp, c.loses ? base + 100 : base + 300);
}

INSTANTIATE_TEST_SUITE_P(Rows, DyingPlayerTest, testing::ValuesIn(death_cases),
                         [](const testing::TestParamInfo<DeathCase>& info) { return info.param.name; });

TEST_F(DamageTest, FromLevel101TheDeadPayTwentyQuestPoints)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->level = victim->level = LEVEL_HERO; // no level gap to soften the blow
    // With 30 points the dead player pays 20 and keeps 10. With 19 he cannot pay in full, so
    // nothing is taken and no text is sent.
    for (int points : {30, 19}) {
        victim->pcdata->quest_points = points;
        // The first pass ends in death, so hit points and position are restored before the second.
        victim->hit = 5;
        victim->position = POS_STANDING;
        cap.take(victim);
        EXPECT_TRUE(deal_damage(wolf, victim, 10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE | DAMAGE_RAW, 0));
        const bool pays = points >= 20;
        EXPECT_EQ(victim->pcdata->quest_points, pays ? points - 20 : points);
        EXPECT_EQ(plain(cap.take(victim)).find("Ты теряешь 20 квест-очков.\r\n") != std::string::npos, pays);
    }
}

// The callback captures nothing and passes on what it heard through this variable, which the test
// clears before use.
CHAR_DATA* heard_killer = nullptr;

TEST_F(DamageTest, TheDeadHearTheirKillerAndTheBlowCounts)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    Event* events = NEW_RECORD Event(EVENTS_MOBILE);
    wolf->events = events;
    heard_killer = nullptr;
    events->AddEventCallback("DEATH", 100, "", [](const Vector<ScriptValue>& args) {
        // The killer arrives as the second argument of the DEATH event.
        heard_killer = args[1].GetChar();
        return ScriptValue(1); // the script takes the death over
    });
    wolf->hit = 5;
    victim = wolf;

    // The blow counts as a success even though the script has taken over the death, and the victim
    // is still marked dead.
    EXPECT_TRUE(deal_damage(attacker, wolf, 10, SLASH_BLOW, DAM_SLASH, DAMAGE_NO_ENGAGE | DAMAGE_RAW, 0));
    EXPECT_EQ(wolf->position, POS_DEAD);
    EXPECT_EQ(heard_killer, attacker);
    wolf->events = nullptr;
    Event::Release(events);
}

// ---------------------------------------------------------------------------
// The level multiplier and daze

TEST(DamageLevelMultiplier, PiecewiseLinear)
{
    // The corners are 1.0 at level 1, 1.5 at 30, 1.1 at 46, 1.2 at 70 and 1.5 at 101, flat beyond
    // both ends. The other rows test the lines between: level 38 is halfway from 30 to 46, so (1.5
    // + 1.1) / 2 = 1.3.
    const struct {
        int level;
        double factor;
    } cases[] = {
        {-5, 1.0}, {0, 1.0},  {1, 1.0},  {15, 1.0 + 0.5 * 14 / 29}, {30, 1.5},  {38, 1.3},
        {46, 1.1}, {58, 1.15}, {70, 1.2}, {101, 1.5},               {150, 1.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(damage_level_multiplier(c.level), c.factor, 1e-9) << c.level;
}

TEST_F(DamageTest, DazeOnlyRisesAndEndsSuspicion)
{
    victim->comm |= SUSPICIOUS;
    victim->daze = 10;
    // The return value is the daze asked for, not the one in force: 5 comes back while the longer
    // 10 stays. The suspicion flag goes even though the daze did not rise.
    EXPECT_EQ(set_daze(victim, 5), 5);
    EXPECT_EQ(victim->daze, 10);
    EXPECT_FALSE(victim->comm & SUSPICIOUS);
    EXPECT_EQ(set_daze(victim, 24), 24);
    EXPECT_EQ(victim->daze, 24);
}

} // namespace
