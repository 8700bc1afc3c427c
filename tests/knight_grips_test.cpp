// Wrestling holds and stomps, the round of a grip, endurance, the mounted
// charge and what a mount may attack.
#include "handlers.h"

#include "act_move.h"
#include "affects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "knight.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Index of the southern exit, passed to add_exit when ChargeTest lines up its three rooms.
constexpr int SOUTH = 2;
// ivan_holds_wolf gives the wolf this much daze by hand, and GripRoundTest takes the same number
// as the least daze that a round of the grip must leave on the held one.
constexpr int GRIP_DAZE = 12;

// A mobile's connection shows colours; the text without them.
std::string plain_text(std::string text)
{
    // Each pass cuts one colour code, from the escape character through the next 'm'. In
    // "\x1b[1;31mHi" the escape is at 0 and the 'm' at 6, so 7 characters go and "Hi" is left. The
    // loop counts on an 'm' closing each code.
    for (size_t at; (at = text.find('\x1b')) != std::string::npos;)
        text.erase(at, text.find('m', at) - at + 1);
    return text;
}

// Ivan, a knight, and Maria with connections in the square beside a
// she-wolf; rolls are forced per test.
class GripTest : public ::testing::Test {
public:
    // The override is global, so the value found at the start is kept here and put back by the
    // destructor; a roll forced in one test would otherwise carry over into the next.
    GripTest() : saved_override_(random_override())
    {
        // A fixed seed makes the draws that no override forces come out the same in each run.
        random_seed(4811, 1184);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        // Ivan alone gets the knight flag. Maria stays without it, which the refusal for a held
        // non-knight in CrushRefusalTest depends on.
        w.ivan->act |= ACT_KNIGHT;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            cap.attach(ch);
    }
    ~GripTest() override
    {
        random_set_override(saved_override_);
    }

    // The handler takes a plain char pointer, so a string literal cannot be passed to it directly.
    // The argument is copied into a local writable buffer first, cut at 255 characters.
    bool crush(CHAR_DATA* ch, const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        return do_crush(ch, line);
    }

    bool charge(CHAR_DATA* ch, const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        return do_charge(ch, line);
    }

    // Ivan holds the wolf down.
    void ivan_holds_wolf()
    {
        // A grip is spread over both characters: the fight between them, one flag on the holder,
        // another on the held one, and the held one's daze. Setting these by hand gives a finished
        // hold without the roll, the messages or the wait of do_crush.
        begin_fighting(w.ivan, wolf);
        w.ivan->comm |= COMM_CRUSHAGGR;
        wolf->comm |= COMM_CRUSHVICT;
        wolf->daze = GRIP_DAZE;
    }

    // The world is declared before the capture attached to its characters. Members are destroyed
    // in reverse order, so the capture goes first, while the characters are still there.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Letting go

TEST_F(GripTest, ReleaseHoldFreesTheHeldOneAndTellsWhenAsked)
{
    ivan_holds_wolf();
    // The second argument asks for messages and the third for a wait on the holder. Only messages
    // are wanted here, so Ivan's wait must still be 0 at the end.
    EXPECT_TRUE(release_hold(w.ivan, true, false));
    EXPECT_FALSE(w.ivan->comm & COMM_CRUSHAGGR);
    EXPECT_FALSE(wolf->comm & COMM_CRUSHVICT);
    EXPECT_EQ(wolf->daze, 0);
    // Letting go ends the grip but not the fight: the wolf remains Ivan's opponent.
    EXPECT_EQ(w.ivan->fighting, wolf);
    EXPECT_EQ(cap.take(w.ivan), "Ты отпускаешь волчицу.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван отпускает волчицу.\r\n");
    EXPECT_EQ(w.ivan->wait, 0);
    // Nothing held: nothing to release, nothing said.
    EXPECT_FALSE(release_hold(w.ivan, true, true));
    EXPECT_EQ(cap.take(w.ivan), "");
    // A wait was asked for this time, yet none is charged, because the call found no hold to
    // release.
    EXPECT_EQ(w.ivan->wait, 0);
}

// The holder ends with the larger of his own wait and the held one's wait plus 3, the latter
// capped at 36. A held wait of 10 gives 13, one of 50 gives 36 instead of 53, and an own wait of
// 20 outlasts the 13 from the held one.
TEST_F(GripTest, ReleaseHoldWaitFollowsTheHeldOnesWaitUpTo36)
{
    const struct {
        int held_wait;
        int own_wait;
        int expected;
    } cases[] = {{0, 0, 3}, {10, 0, 13}, {33, 0, 36}, {50, 0, 36}, {10, 20, 20}};
    for (const auto& c : cases) {
        // release_hold clears the flags and the daze, so the hold has to be built anew for each
        // row.
        ivan_holds_wolf();
        wolf->wait = c.held_wait;
        w.ivan->wait = c.own_wait;
        EXPECT_TRUE(release_hold(w.ivan, false, true));
        EXPECT_EQ(w.ivan->wait, c.expected) << "held wait " << c.held_wait << ", own " << c.own_wait;
    }
    // Messages were declined in each call, so nothing may have gathered over the whole loop.
    EXPECT_EQ(cap.take(w.ivan), "");
}

TEST_F(GripTest, SwitchingOpponentLetsTheHeldOneUp)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    ivan_holds_wolf();
    // The grip is tied to the direct opponent, so changing the opponent has to drop it. Otherwise
    // the wolf would stay flagged as held by someone who now fights the horse.
    switch_opponent(w.ivan, horse);
    EXPECT_EQ(w.ivan->fighting, horse);
    EXPECT_FALSE(w.ivan->comm & COMM_CRUSHAGGR);
    EXPECT_FALSE(wolf->comm & COMM_CRUSHVICT);
    EXPECT_EQ(wolf->daze, 0);
}

TEST_F(GripTest, HoldAllowsOnlyTheDirectOpponent)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    const std::string refusal = "Пока борешься, это можно делать только с твоим непосредственным противником.\r\n";
    // Without a grip flag on Ivan the horse is allowed although he is not fighting it; the same
    // question is answered differently once he holds the wolf.
    EXPECT_TRUE(hold_allows_target(w.ivan, horse));
    ivan_holds_wolf();
    EXPECT_TRUE(hold_allows_target(w.ivan, wolf));
    EXPECT_FALSE(hold_allows_target(w.ivan, horse));
    // One refusal for three questions: the two allowed targets must have produced no text.
    EXPECT_EQ(cap.take(w.ivan), refusal);
    // The held one is bound the same way.
    begin_fighting(w.maria, horse);
    w.maria->comm |= COMM_CRUSHVICT;
    // Only Maria carries a grip flag here, the horse has none. Her own flag and her current
    // opponent are enough to decide the answer.
    EXPECT_TRUE(hold_allows_target(w.maria, horse));
    EXPECT_FALSE(hold_allows_target(w.maria, wolf));
    EXPECT_EQ(cap.take(w.maria), refusal);
}

// ---------------------------------------------------------------------------
// Endurance

struct EnduranceCase {
    const char* name;
    bool knight;
    int position;
    // Learned percentage of the skill; 0 stands for a knight who never learned it.
    int endurance;
    int roll;
    int pulses;
    // Serves two checks: what daze_reduction returns, and the daze that inflict_daze leaves on a
    // character who had none.
    int expected;
};
// GoogleTest finds this by the parameter's type, so it must stay in the same namespace. Without it
// a failing case would be shown as a dump of the structure's bytes instead of its name.
void PrintTo(const EnduranceCase& c, std::ostream* os) { *os << c.name; }

class DazeReductionTest : public GripTest, public ::testing::WithParamInterface<EnduranceCase> {};

// The daze is halved, rounding down, when a knight is standing or fighting and the roll does not
// exceed his endurance. With a skill of 60 a roll of 60 turns 24 into 12 and a roll of 61 leaves
// 24. 25 becomes 12, 2 becomes 1, and 1 stays 1 rather than dropping to 0.
TEST_P(DazeReductionTest, HalvesOnlyForAStandingKnightWithEndurance)
{
    const EnduranceCase& c = GetParam();
    if (!c.knight)
        w.ivan->act &= ~ACT_KNIGHT;
    w.ivan->level = 60;
    w.ivan->position = c.position;
    w.ivan->pcdata->learned[gsn_endurance] = c.endurance;
    if (c.knight) {
        // Guards the table itself: if the skill could not be used at this level, the rows that
        // expect no halving would pass for the wrong reason. A non-knight is left out because his
        // skill value is not what his row is about.
        ASSERT_EQ(get_skill(w.ivan, gsn_endurance) > 0, c.endurance > 0) << "endurance must be usable";
    }
    // The forced roll stays in place for both calls below, so the helper and the function that
    // applies the daze face the same luck.
    random_set_override(c.roll);
    EXPECT_EQ(daze_reduction(w.ivan, c.pulses), c.expected);
    // Starting from zero lets the check read the amount that inflict_daze gave, with no older daze
    // mixed in.
    w.ivan->daze = 0;
    inflict_daze(w.ivan, c.pulses);
    EXPECT_EQ(w.ivan->daze, c.expected);
}

// Rows that expect no halving mostly spoil a single condition of a halving row. The last argument
// turns the row names into test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Endurance, DazeReductionTest,
                         ::testing::Values(EnduranceCase{"KnightRollAtSkill", true, POS_STANDING, 60, 60, 24, 12},
                                           EnduranceCase{"KnightFighting", true, POS_FIGHTING, 60, 1, 25, 12},
                                           EnduranceCase{"KnightRollAboveSkill", true, POS_STANDING, 60, 61, 24, 24},
                                           EnduranceCase{"KnightWithoutEndurance", true, POS_STANDING, 0, 1, 24, 24},
                                           EnduranceCase{"KnightSitting", true, POS_SITTING, 60, 1, 24, 24},
                                           EnduranceCase{"OnePulseStays", true, POS_STANDING, 60, 1, 1, 1},
                                           EnduranceCase{"TwoPulsesHalve", true, POS_STANDING, 60, 1, 2, 1},
                                           EnduranceCase{"NotAKnight", false, POS_STANDING, 60, 1, 24, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The round of a grip

struct GripRoundCase {
    const char* name;
    int level;
    int spread_roll; // 512: the spread gives its base exactly
    // The holder's strength comes first, the held one's second; the sizes below follow the same
    // order. Only the differences matter to the damage.
    int own_strength, held_strength;
    int own_size, held_size;
    int expected; // as crush_round hands it to the damage core
};
void PrintTo(const GripRoundCase& c, std::ostream* os) { *os << c.name; }

class GripRoundTest : public GripTest, public ::testing::WithParamInterface<GripRoundCase> {};

// At level 60 the base is 50 x 2.36 = 118. Strength 17 against 15 and size 3 against 2 add 5 x 2 +
// 30 = 40 percent, giving 165. Strength 10 against 20 and size 1 against 3 subtract 110 percent,
// which falls below zero and is raised to 10. The level-300 row passes 2000 even before its high
// spread roll and is cut there.
TEST_P(GripRoundTest, DamageStaysWithin10And2000AndTheHeldOneStaysDazed)
{
    const GripRoundCase& c = GetParam();
    CHAR_DATA* bear = w.add_mobile(w.wolf_proto, w.square);
    bear->level = c.level;
    bear->perm_stat[STAT_STR] = c.own_strength;
    bear->size = c.own_size;
    wolf->perm_stat[STAT_STR] = c.held_strength;
    wolf->size = c.held_size;
    // Enough hit points to outlive the largest blow of the table. A death would make crush_round
    // return true and fail the check on its result.
    wolf->max_hit = wolf->hit = 100000;
    begin_fighting(bear, wolf);
    bear->comm |= COMM_CRUSHAGGR;
    wolf->comm |= COMM_CRUSHVICT;
    // Cleared after the hold is set up, so the final check passes only if the round itself renews
    // the daze.
    wolf->daze = 0;
    DamageWatch watch;
    watch.watch(wolf);
    random_set_override(c.spread_roll);
    EXPECT_FALSE(crush_round(bear));
    ASSERT_EQ(watch.blows_to(wolf).size(), 1u);
    // The core raises every attacker's damage by its level.
    EXPECT_EQ(watch.blows_to(wolf)[0].amount, int(c.expected * damage_level_multiplier(c.level)));
    EXPECT_EQ(watch.blows_to(wolf)[0].source, "crush");
    EXPECT_GE(wolf->daze, GRIP_DAZE);
}

// base = spread(level - 10, 2.36); damage = base + base x (5 x strength
// difference + 30 x size difference) / 100.
INSTANTIATE_TEST_SUITE_P(Grip, GripRoundTest,
                         ::testing::Values(GripRoundCase{"EvenMatch", 60, 512, 15, 15, 2, 2, 118},
                                           GripRoundCase{"StrongerAndBigger", 60, 512, 17, 15, 3, 2, 165},
                                           GripRoundCase{"WeakerAndSmaller", 60, 512, 10, 20, 1, 3, 10},
                                           GripRoundCase{"NoviceHeldToTen", 11, 512, 15, 15, 2, 2, 10},
                                           GripRoundCase{"FarWeakerHeldToTen", 60, 512, 3, 25, 0, 5, 10},
                                           GripRoundCase{"GiantCappedAt2000", 300, 1023, 25, 3, 5, 0, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ivan carries the holder's flag but fights nobody, so there is no one to squeeze. The round
// clears the stale flag and reports no death.
TEST_F(GripTest, GripRoundWithoutOpponentLetsGo)
{
    w.ivan->comm |= COMM_CRUSHAGGR;
    EXPECT_FALSE(crush_round(w.ivan));
    EXPECT_FALSE(w.ivan->comm & COMM_CRUSHAGGR);
}

TEST_F(GripTest, GripRoundReportsTheHeldOnesDeath)
{
    ivan_holds_wolf();
    // A round deals at least 10 before the level multiplier, so a single hit point is certain to
    // go. The true result tells the caller that the held one died.
    wolf->hit = 1;
    random_set_override(512);
    w.ivan->level = 60;
    EXPECT_TRUE(crush_round(w.ivan));
}

// ---------------------------------------------------------------------------
// crush: refusals in their order

struct CrushRefusal {
    const char* name;
    // Prepares the broken rules before the command runs. It takes the base fixture, so the plain
    // functions below can be used as they are.
    std::function<void(GripTest&)> setup;
    const char* argument;
    const char* said;
};
void PrintTo(const CrushRefusal& c, std::ostream* os) { *os << c.name; }

class CrushRefusalTest : public GripTest, public ::testing::WithParamInterface<CrushRefusal> {};

TEST_P(CrushRefusalTest, RefusesInOrder)
{
    const CrushRefusal& c = GetParam();
    // Maria, no knight, knows the grip; each case breaks one rule and keeps
    // the later ones broken too, so the order shows.
    w.maria->pcdata->learned[gsn_crush] = 100;
    // Runs after the skill is learned, so a refusal comes from the prepared state and not from
    // missing training.
    c.setup(*this);
    crush(w.maria, c.argument);
    EXPECT_EQ(cap.take(w.maria), c.said);
    // A refused attempt costs no time. The refusals of a stomp differ: StompTest expects a wait of
    // 12 after those.
    EXPECT_EQ(w.maria->wait, 0);
}

// Innermost link of a chain in which each setup calls the one before it and adds a fault that is
// checked earlier. Because the later faults stay present, moving a check in do_crush changes which
// text Maria reads.
void water_room(GripTest& t)
{
    t.w.square->sector = SECT_WATER_SWIM;
}
// Only the flag is set, with no holder behind it: being marked as held is enough for the refusal.
void wolf_held(GripTest& t)
{
    water_room(t);
    t.wolf->comm |= COMM_CRUSHVICT;
}
void in_shell(GripTest& t)
{
    wolf_held(t);
    t.w.maria->comm |= COMM_SHELL;
}
// Two sizes above Maria is already too much for a hold; the sizes are compared with each other,
// not with a fixed limit.
void wolf_too_big(GripTest& t)
{
    in_shell(t);
    t.wolf->size = t.w.maria->size + 2;
}
void wolf_rides(GripTest& t)
{
    wolf_too_big(t);
    CHAR_DATA* horse = t.w.add_mobile(t.w.horse_proto, t.w.square);
    link_rider(t.wolf, horse);
}
// Maria's grip is on Ivan, so the wolf named in the command is a third party. Any word given while
// holding leads to the hint about ending the hold, before the target's faults are looked at.
void maria_holds(GripTest& t)
{
    wolf_rides(t);
    begin_fighting(t.w.maria, t.w.ivan);
    t.w.maria->comm |= COMM_CRUSHAGGR;
    t.w.ivan->comm |= COMM_CRUSHVICT;
}
// Here Maria is the one held, with the wolf as her opponent, and she names Ivan. The answer comes
// from her being held and not a knight.
void maria_held(GripTest& t)
{
    wolf_rides(t);
    begin_fighting(t.w.maria, t.wolf);
    t.w.maria->comm |= COMM_CRUSHVICT;
}

// The rows run from the first check to the last, so their setups climb back down the chain. The
// target's own faults start with the rider row; the rows above it are decided by Maria's grip and
// by the word she typed.
const CrushRefusal crush_refusals[] = {
    {"HeldNotAKnight", maria_held, "ivan", "Ты сдавленно пыхтишь: 'Ну подушила и хватит, дай и мне попробовать!'\r\n"},
    {"ArgumentWhileHolding", maria_holds, "wolf",
     "Если ты имеешь в виду прекратить борьбу, набери 'crush' без аргументов.\r\n"},
    {"Oneself", wolf_rides, "maria", "Ты хватаешь себя за горло и строишь страшную рожу.\r\n"},
    {"NoTargetAtPeace", wolf_rides, "", "Бороться с кем?\r\n"},
    {"NobodyOfThatName", wolf_rides, "troll", "Бороться с кем?\r\n"},
    {"ARider", wolf_rides, "wolf", "Ты не можешь повалить всадника.\r\n"},
    {"TooBig", wolf_too_big, "wolf", "Ты не сможешь бороться с волчицей. Она слишком большая.\r\n"},
    {"InTheShell", in_shell, "wolf", "Панцирь мешает.\r\n"},
    {"HeldBySomeoneElse", wolf_held, "wolf", "Её уже душат!\r\n"},
    {"InTheWater", water_room, "wolf",
     "Ты не можешь повалить никого на землю, пока сама не окажешься на земле.\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Crush, CrushRefusalTest, ::testing::ValuesIn(crush_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refusal for an argument while holding: with an empty argument the same
// command releases the grip through its messages, and the fight goes on.
TEST_F(GripTest, CrushWithoutArgumentWhileHoldingLetsGo)
{
    ivan_holds_wolf();
    crush(w.ivan, "");
    EXPECT_EQ(cap.take(w.ivan), "Ты отпускаешь волчицу.\r\n");
    EXPECT_FALSE(w.ivan->comm & COMM_CRUSHAGGR);
    EXPECT_FALSE(wolf->comm & COMM_CRUSHVICT);
    EXPECT_EQ(w.ivan->fighting, wolf);
}

// ---------------------------------------------------------------------------
// Wrestling

class WrestleTest : public GripTest {
public:
    // Equal sizes lead do_crush to wrestling instead of the stomp that StompTest gets with 4
    // against 1. Level 50 against 5 and a full skill leave room for success at a roll of 1.
    WrestleTest()
    {
        w.ivan->level = 50;
        w.ivan->pcdata->learned[gsn_crush] = 100;
        wolf->level = 5;
        w.ivan->size = wolf->size = 2;
    }

    void wield_sword()
    {
        sword = w.give_object(w.sword_proto, w.ivan);
        sword->value[0] = 1;
        sword->wear_at(WEAR_WIELD, true);
        // Drops the text printed by putting the sword on, so that the next take holds nothing but
        // the answer to crush.
        cap.take(w.ivan);
    }

    OBJ_DATA* sword = nullptr;
};

TEST_F(WrestleTest, SuccessHoldsTheTargetDown)
{
    // A usable skill is a precondition here; without this check a missing one would show up as a
    // puzzling difference in text.
    ASSERT_GT(get_skill(w.ivan, gsn_crush), 0);
    random_set_override(1);
    crush(w.ivan, "wolf");
    EXPECT_EQ(cap.take(w.ivan), "Ты ловко схватил волчицу и повалил!\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван ловко схватил волчицу и повалил!\r\n");
    EXPECT_TRUE(w.ivan->comm & COMM_CRUSHAGGR);
    EXPECT_TRUE(wolf->comm & COMM_CRUSHVICT);
    EXPECT_EQ(w.ivan->fighting, wolf);
    EXPECT_EQ(wolf->fighting, w.ivan);
    EXPECT_GE(w.ivan->wait, 24);
}

TEST_F(WrestleTest, SuccessTakesTheGripFromTheTargetAndTurnsIt)
{
    // The wolf holds a horse down; Ivan wrestles the wolf off it.
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    begin_fighting(wolf, horse);
    wolf->comm |= COMM_CRUSHAGGR;
    horse->comm |= COMM_CRUSHVICT;
    horse->daze = GRIP_DAZE;
    random_set_override(1);
    // Two random bits decide whether the wolf's fight gets in the way.
    random_seed(1, 1);
    // One try may be spoiled by those two bits even with the forced roll, so up to 64 are made
    // until the grip forms. The wait is cleared each time so that failed tries do not add up.
    for (int i = 0; i < 64 && !(w.ivan->comm & COMM_CRUSHAGGR); ++i) {
        w.ivan->wait = 0;
        crush(w.ivan, "wolf");
    }
    ASSERT_TRUE(w.ivan->comm & COMM_CRUSHAGGR) << cap.take(w.ivan);
    // The whole chain has to change hands: the wolf loses its own grip, the horse is freed
    // together with its daze, and the wolf turns to Ivan as the one now held.
    EXPECT_FALSE(wolf->comm & COMM_CRUSHAGGR);
    EXPECT_FALSE(horse->comm & COMM_CRUSHVICT);
    EXPECT_EQ(horse->daze, 0);
    EXPECT_EQ(wolf->fighting, w.ivan);
    EXPECT_TRUE(wolf->comm & COMM_CRUSHVICT);
}

TEST_F(WrestleTest, AWieldedSwordStaysAndIsUsed)
{
    wield_sword();
    ASSERT_EQ(sword->wear_loc, WEAR_WIELD);
    random_set_override(1);
    crush(w.ivan, "wolf");
    EXPECT_EQ(cap.take(w.ivan), "Ты обхватил волчицу и сдавил горло мечом!\r\n");
    // The same sword that helped a moment ago is refused once it cannot be removed. The first grip
    // is released beforehand, as crush with an argument would otherwise be answered as a word
    // given while holding.
    sword->extra_flags |= ITEM_NOREMOVE;
    release_hold(w.ivan, false, false);
    wolf->comm &= ~COMM_CRUSHVICT;
    crush(w.ivan, "wolf");
    EXPECT_EQ(cap.take(w.ivan), "С этим оружием нельзя бороться.\r\n");
}

// Against an equal the target breaks free, a bigger one throws Ivan back and dazes him for 24, and
// a smaller one slips away. With hopeless odds he takes a blow and the same daze whatever the
// sizes would have said.
TEST_F(WrestleTest, FailuresAgainstAStandingTargetBySize)
{
    const struct {
        int own_size;
        int target_size;
        bool hopeless; // odds of 20 or less
        const char* seen;
        const char* felt;
        int daze;
    } cases[] = {
        {2, 2, false, "Ты пытаешься повалить волчицу, но она вырывается.\r\n",
         "Иван пытается повалить тебя, но ты вырываешься.\r\n", 0},
        {2, 3, false, "Ты пытаешься повалить волчицу, но она отшвыривает тебя, как котёнка.\r\n",
         "Иван пытается повалить тебя, но ты отшвыриваешь его, как котёнка.\r\n", 24},
        {3, 2, false, "Ты пытаешься повалить волчицу, но она ускользает.\r\n",
         "Иван пытается повалить тебя, но ты уворачиваешься.\r\n", 0},
        // A blow somewhere, number_range 0..3 picking the last under the
        // forced roll.
        {2, 2, true, "Ты пытаешься бороться с волчицей, но получаешь по шее!\r\n",
         "Иван пытается бороться с тобой, но получает по шее!\r\n", 24},
    };
    // The wolf is a mobile but is attached too, since the text felt by the target is compared,
    // after plain_text has removed the colours.
    cap.attach(wolf);
    for (const auto& c : cases) {
        w.ivan->size = c.own_size;
        wolf->size = c.target_size;
        // Even strength and dexterity, or a far stronger and nimbler wolf.
        for (int stat : {STAT_STR, STAT_DEX})
            wolf->perm_stat[stat] = c.hopeless ? 25 : current_stat(w.ivan, stat);
        wolf->level = c.hopeless ? w.ivan->level : 5;
        w.ivan->wait = w.ivan->daze = 0;
        // A failed attempt can leave a fight behind. Each row must begin at peace, with Ivan's
        // wait and daze cleared and the wolf's old text thrown away.
        cease_fighting(w.ivan);
        cap.take(wolf);
        random_set_override(99);
        crush(w.ivan, "wolf");
        EXPECT_EQ(cap.take(w.ivan), c.seen) << c.own_size << " vs " << c.target_size;
        EXPECT_EQ(plain_text(cap.take(wolf)), c.felt);
        EXPECT_GE(w.ivan->wait, 24);
        EXPECT_EQ(w.ivan->daze, c.daze);
        EXPECT_FALSE(wolf->comm & COMM_CRUSHVICT);
    }
}

// ---------------------------------------------------------------------------
// Stomping

class StompTest : public GripTest {
public:
    // Size 4 against 1 is the gap that turns crush into a stomp. Ivan's level is well above the
    // wolf's, which gives him a chance; MissWhenTheRollIsAboveTheChance takes that away.
    StompTest()
    {
        w.ivan->level = 30;
        w.ivan->size = 4;
        wolf->size = 1;
        wolf->level = 5;
    }
};

TEST_F(StompTest, KillsAtOnce)
{
    random_set_override(1);
    crush(w.ivan, "wolf");
    // Compares only the beginning, because more text may follow the kill.
    EXPECT_EQ(cap.take(w.ivan).rfind("Ты раздавил волчицу ногой! Осталось лишь мокрое место...\r\n", 0), 0u);
    EXPECT_FALSE(wolf->valid);
    EXPECT_EQ(w.ivan->wait, 12);
}

TEST_F(StompTest, Refusals)
{
    // The setups are not undone, so the faults pile up: the shield is still there when the pony,
    // the flying stomper and the flying target are tried. Each new text therefore also shows that
    // its check comes before those of the earlier rows, and the trust check comes before them all.
    const struct {
        const char* name;
        std::function<void()> setup;
        const char* said;
    } cases[] = {
        {"ProtectionShield",
         [&] {
             char_add_affect(wolf, JOIN_STRONGER, gsn_protection_shield, AFFECT_FROM_SPELL, 5, 10, {{APPLY_AC, -10}});
         },
         "Ты пытаешься раздавить волчицу, но волшебный щит блокирует удар.\r\n"},
        // On a pony he stands no taller than the pony.
        {"OutOfReach",
         [&] {
             CHAR_DATA* pony = w.add_mobile(w.horse_proto, w.square);
             pony->size = 2;
             link_rider(w.ivan, pony);
         },
         "Волчица слишком высоко, чтобы раздавить её ногой.\r\n"},
        {"FlyingStomper", [&] { w.ivan->affected_by |= int64_t(AFF_FLYING); },
         "Ты безуспешно пытаешься раздавить волчицу всем своим весом... левитирующей пушинки.\r\n"},
        {"FlyingTarget", [&] { wolf->affected_by |= int64_t(AFF_FLYING); },
         "Ты бестолково машешь ногами: волчица - такая маленькая, да ещё и летает.\r\n"},
    };
    random_set_override(1);
    for (const auto& c : cases) {
        c.setup();
        w.ivan->wait = 0;
        crush(w.ivan, "wolf");
        EXPECT_EQ(cap.take(w.ivan), c.said) << c.name;
        EXPECT_TRUE(wolf->valid) << c.name;
        // A stomp that comes to nothing still costs the same 12 as one that kills.
        EXPECT_EQ(w.ivan->wait, 12) << c.name;
    }
    wolf->trust = 102;
    w.ivan->wait = 0;
    crush(w.ivan, "wolf");
    EXPECT_EQ(cap.take(w.ivan), "Нечего задирать ногу на кого попало. Поищи столб.\r\n");
}

TEST_F(StompTest, MissWhenTheRollIsAboveTheChance)
{
    // Level below the target's: chance 0.
    wolf->level = 40;
    // The lowest roll, which kills in KillsAtOnce, so the miss can only come from the target's
    // higher level.
    random_set_override(1);
    crush(w.ivan, "wolf");
    EXPECT_EQ(cap.take(w.ivan), "Ты пытаешься раздавить волчицу, но она ускользает.\r\n");
    EXPECT_TRUE(wolf->valid);
}

// ---------------------------------------------------------------------------
// Charging

class ChargeTest : public GripTest {
public:
    // The square, the lane and the gate lie in a straight line to the south, which gives a run-up
    // of two rooms. Lane and gate are city ground, because an indoor sector is refused as having
    // no space to gallop.
    ChargeTest()
    {
        lane = w.add_room(w.city, 3006, "Улица");
        gate = w.add_room(w.city, 3007, "Ворота");
        lane->sector = gate->sector = SECT_CITY;
        w.add_exit(w.square, SOUTH, lane);
        w.add_exit(lane, SOUTH, gate);
        horse = w.add_mobile(w.horse_proto, w.square);
        horse->size = 4;
        w.ivan->size = 2;
        w.ivan->level = 40;
        w.ivan->pcdata->learned[gsn_charge] = 100;
    }

    ROOM_INDEX_DATA* lane = nullptr;
    ROOM_INDEX_DATA* gate = nullptr;
    CHAR_DATA* horse = nullptr;
};

TEST_F(ChargeTest, RefusalsInOrder)
{
    ASSERT_GT(get_skill(w.ivan, gsn_charge), 0);
    // Each setup mends the fault of the row before and lets the next check speak: first the mount,
    // then open ground, then the weapon. The rows must keep this order.
    const struct {
        const char* name;
        std::function<void()> setup;
        const char* argument;
        const char* said;
    } cases[] = {
        {"NotRiding", [] {}, "s.wolf", "Этот удар может нанести только всадник или кентавр.\r\n"},
        {"Indoors",
         [&] {
             link_rider(w.ivan, horse);
             w.square->sector = SECT_INSIDE;
         },
         "s.wolf", "Тут негде разогнаться.\r\n"},
        {"NoSpear", [&] { w.square->sector = SECT_CITY; }, "s.wolf",
         "Этот удар можно выполнить только копьём или алебардой.\r\n"},
        {"NoDirection",
         [&] {
             OBJ_DATA* spear = w.give_object(w.sword_proto, w.ivan);
             spear->value[0] = 3;
             spear->wear_at(WEAR_WIELD, true);
             cap.take(w.ivan);
         },
         "wolf", "Не указано направление удара.\r\n"},
        {"TooClose", [] {}, "*.wolf",
         "Ты оглядываешься и обнаруживаешь волчицу прямо тут!\r\nТвоя жертва слишком близко.\r\n"},
    };
    for (const auto& c : cases) {
        c.setup();
        charge(w.ivan, c.argument);
        EXPECT_EQ(cap.take(w.ivan), c.said) << c.name;
        // A refused charge leaves Ivan where he was and costs him no wait.
        EXPECT_EQ(w.ivan->in_room, w.square) << c.name;
        EXPECT_EQ(w.ivan->wait, 0) << c.name;
    }
    // The skill is taken away last, with mount, ground and weapon already in order, so the answer
    // cannot be blamed on them.
    w.ivan->pcdata->learned[gsn_charge] = 0;
    charge(w.ivan, "s.wolf");
    EXPECT_EQ(cap.take(w.ivan), "Ты не умеешь делать это.\r\n");
}

TEST_F(ChargeTest, HitsATargetTwoRoomsAway)
{
    // A born charger: the ability bit stands for riding and skill.
    CHAR_DATA* centaur = w.add_mobile(w.wolf_proto, w.square);
    centaur->off_flags |= 0x8000000;
    centaur->affected_by |= int64_t(AFF_FARSIGHT);
    centaur->perm_stat[STAT_DEX] = 25;
    centaur->level = 30;
    // The wolf must survive the blow, as its remaining hit points and its new affect are read
    // afterwards.
    wolf->max_hit = wolf->hit = 5000;
    transfer_char(wolf, gate, true);
    // Maria watches the arrival at the gate while Ivan, left in the square, sees the departure.
    // The take that follows drops what she read on being moved.
    transfer_char(w.maria, gate, true);
    cap.take(w.maria);
    // 100 never misses the blow and is below the chance's square / 50.
    random_set_override(100);
    charge(centaur, "2s.wolf");
    EXPECT_EQ(centaur->in_room, gate);
    EXPECT_NE(cap.take(w.ivan).find("Волчица, разогнавшись, ускакала на юг!\r\n"), std::string::npos);
    EXPECT_LT(wolf->hit, 5000);
    // Besides the damage, a charge that lands leaves its own affect on the target.
    EXPECT_TRUE(wolf->is_affected(gsn_charge));
    EXPECT_EQ(cap.take(w.maria).rfind("Волчица прискакала откуда-то!\r\n", 0), 0u);
}

// ---------------------------------------------------------------------------
// What a mount may attack

TEST_F(GripTest, MountMayAttack)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    horse->size = 4;
    EXPECT_TRUE(mount_may_attack(horse, w.maria)) << "without a rider";
    // Ownership is set from both sides, the horse's master and Maria's pet, before she mounts. The
    // refusals below are addressed to her as the owner.
    horse->master = w.maria;
    w.maria->pet = horse;
    link_rider(w.maria, horse);
    // The rest of the test means nothing unless she is really in the saddle, so a failure to mount
    // stops it here.
    ASSERT_EQ(w.maria->mount, horse);
    {
        // The owner orders her horse to bash her.
        ScopedValue<CHAR_DATA*> order(ordering_master, w.maria);
        EXPECT_FALSE(mount_may_attack(horse, w.maria));
        EXPECT_EQ(cap.take(w.maria), "Ты хочешь, чтобы твоя лошадь тебя укусила?\r\n");
    }
    EXPECT_TRUE(mount_may_attack(horse, wolf)) << "at peace";
    begin_fighting(horse, wolf);
    EXPECT_TRUE(mount_may_attack(horse, wolf)) << "its opponent";
    CHAR_DATA* pony = w.add_mobile(w.horse_proto, w.square);
    // No order is in force, so the refusal is silent. The exact comparison further down would fail
    // if this call had printed anything to Maria.
    EXPECT_FALSE(mount_may_attack(horse, pony));
    {
        // ordering_master is global; the scoped value names Maria as the one giving the order and
        // puts the old value back at the closing brace.
        ScopedValue<CHAR_DATA*> order(ordering_master, w.maria);
        EXPECT_FALSE(mount_may_attack(horse, pony));
        EXPECT_EQ(cap.take(w.maria),
                  "Твоя лошадь может так напасть только на твоего\r\nнепосредственного противника или его лошадь.\r\n");
    }
}

} // namespace
