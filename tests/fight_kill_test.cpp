// Starting, switching and leaving fights with kill, and a mobile that
// attacks whoever comes into its room.
#include "handlers.h"

#include "act_move.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "update.h"
#include "util.h"
#include "std/scoped_value.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Do_move takes the direction as a number; from the square this one leads to the market, which the
// aggression test asserts after the move.
constexpr int EAST = 1;
// The least wait an attack must put on the typist. The checks use it as a lower bound, so a longer
// wait passes too.
constexpr int KILL_LAG = 12;
constexpr int64_t MOB_SENTINEL = 0x2;

// Ivan (autoassist on) and Maria with connections in the square, two
// she-wolves, a horse and a shopkeeper beside them.
class KillTest : public ::testing::Test {
public:
    // Members are built in the order they are declared, so the override is read once the world
    // exists and before the body seeds the generator. The destructor puts this value back, so a
    // test leaves no override of its own to the next one.
    KillTest() : saved_override_(random_override())
    {
        // Fixed seeds make the random choices repeat from run to run, which matters most where
        // kill without a name has to pick a foe.
        random_seed(4242, 2424);
        // The she-wolf comes first, so that "wolf" names the other one.
        she_wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        horse = w.add_mobile(w.horse_proto, w.square);
        keeper = w.add_mobile(w.shopkeeper_proto, w.square);
        // Set beforehand so that the retreat cases can tell a cleared flag from one that was left
        // alone.
        w.ivan->pcdata->config |= CONFIG_AUTOASSIST;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            cap.attach(ch);
    }
    ~KillTest() override { random_set_override(saved_override_); }

    // The command gets a writable copy, since the cases pass string literals. Anything past 255
    // characters would be cut off.
    void kill(CHAR_DATA* ch, const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_kill(ch, line);
    }

    // Ivan fights the wolf and the wolf fights back.
    void ivan_fights_wolf()
    {
        // Only Ivan's attack is ordered; the second assertion proves that the wolf answered it. A
        // failed ASSERT returns from this helper alone, so callers that must stop wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        begin_fighting(w.ivan, wolf);
        ASSERT_EQ(w.ivan->fighting, wolf);
        ASSERT_EQ(wolf->fighting, w.ivan);
    }

    // Blind Ivan, fighting the wolf, without the aim.
    void blind_ivan()
    {
        // The fight starts while Ivan still sees, so blindness bears only on the command typed
        // afterwards.
        ivan_fights_wolf();
        w.ivan->affected_by |= int64_t(AFF_BLIND);
        w.ivan->pcdata->learned[gsn_target] = 0;
    }

    // Declared before the capture and so destroyed after it: the characters outlive the object
    // attached to them.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* wolf = nullptr;
    CHAR_DATA* she_wolf = nullptr;
    CHAR_DATA* horse = nullptr;
    CHAR_DATA* keeper = nullptr;

private:
    int saved_override_;
};

// One typed command and all that must follow from it. The characters exist only once the fixture
// is built, so a row reaches them through functions that take the fixture and cannot store
// pointers.
struct KillCase {
    const char* name;
    std::function<void(KillTest&)> setup;
    bool by_maria; // else Ivan types it
    const char* argument;
    const char* said; // all the typist reads
    // Whom the typist fights afterwards.
    std::function<CHAR_DATA*(KillTest&)> opponent;
    // Runs last, when the typist's text has already been taken. What Maria heard as a bystander is
    // still in the capture and can be read here.
    std::function<void(KillTest&)> check;
};
// Found by GoogleTest through its argument type, so a failure names the row and does not dump its
// bytes.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillCaseTest : public KillTest, public ::testing::WithParamInterface<KillCase> {};

CHAR_DATA* nobody(KillTest&) { return nullptr; }
CHAR_DATA* the_wolf(KillTest& t) { return t.wolf; }
CHAR_DATA* the_horse(KillTest& t) { return t.horse; }
void nothing_else(KillTest&) {}

// The first field becomes part of the test name, so it must be unique and made of ASCII letters
// and digits.
const KillCase kill_cases[] = {
    {"NoNameWhileAtPeace", nothing_else, false, "", "Кого убить?\r\n", nobody,
     [](KillTest&) { EXPECT_EQ(attack_outcome, 3); }},
    {"NobodyOfThatName", nothing_else, false, "troll", "Таких тут не найдено.\r\n", nobody, nothing_else},
    {"OneselfHurts", nothing_else, true, "maria", "Ты бьёшь сама себя. БОЛЬНО!\r\n", nobody, nothing_else},
    {"StartsAFight", nothing_else, false, "wolf", "Ты атакуешь волчицу!\r\n", the_wolf,
     [](KillTest& t) {
         // The wolf fights back within the command itself; no combat round is played here.
         EXPECT_EQ(t.wolf->fighting, t.w.ivan);
         EXPECT_EQ(t.w.ivan->position, POS_FIGHTING);
         EXPECT_GE(t.w.ivan->wait, KILL_LAG);
         EXPECT_EQ(attack_outcome, 0);
         EXPECT_EQ(t.cap.take(t.w.maria), "Иван атакует волчицу!\r\n");
     }},
    {"TheSameFoeAgain", [](KillTest& t) { t.ivan_fights_wolf(); }, false, "wolf", "Ты уже дерёшься с ней!\r\n",
     the_wolf, [](KillTest& t) { EXPECT_EQ(t.w.ivan->wait, 0); }},
    {"TurnsOnAnotherFoe", [](KillTest& t) { t.ivan_fights_wolf(); }, false, "horse",
     "Ты атакуешь лошадь!\r\n", the_horse,
     [](KillTest& t) {
         EXPECT_EQ(t.horse->fighting, t.w.ivan);
         EXPECT_GE(t.w.ivan->wait, KILL_LAG);
         EXPECT_EQ(t.cap.take(t.w.maria), "Иван атакует лошадь!\r\n");
     }},
    {"RetreatAtPeace", nothing_else, false, "-stop", "Ты и так не воюешь!\r\n", nobody, nothing_else},
    {"RetreatWhileAttacked", [](KillTest& t) { t.ivan_fights_wolf(); }, false, "-stop",
     "Нельзя, тебя атакуют!\r\n", the_wolf,
     [](KillTest& t) { EXPECT_TRUE(t.w.ivan->pcdata->config & CONFIG_AUTOASSIST); }},
    {"RetreatWhenNobodyPresses",
     [](KillTest& t) {
         // Turning the wolf to the horse leaves Ivan with an opponent while the wolf no longer
         // fights him. That is the difference from the refused retreat above, where the wolf still
         // presses him.
         t.ivan_fights_wolf();
         switch_opponent(t.wolf, t.horse);
         ASSERT_EQ(t.wolf->fighting, t.horse);
     },
     false, "-стоп", "Ты отступаешь.\r\nТы больше не помогаешь своей группе в бою автоматически.\r\n", nobody,
     [](KillTest& t) {
         // A retreat that succeeds also switches autoassist off; the refused one has to keep it.
         EXPECT_FALSE(t.w.ivan->pcdata->config & CONFIG_AUTOASSIST);
         EXPECT_EQ(t.cap.take(t.w.maria), "Иван отступает.\r\n");
     }},
    {"RetreatNeedsTheWholeWord", [](KillTest& t) { t.ivan_fights_wolf(); }, false, "-st",
     "Таких тут не найдено.\r\n", the_wolf, nothing_else},
    {"BlindWithoutTheAim", [](KillTest& t) { t.blind_ivan(); }, false, "horse",
     "Непонятно, кто... где...\r\n", the_wolf, [](KillTest& t) { EXPECT_GE(t.w.ivan->wait, KILL_LAG); }},
};

TEST_P(KillCaseTest, AnswersAndFights)
{
    const KillCase& c = GetParam();
    // Stops the case if an assertion inside the setup failed, since the command would then run on
    // a wrong scene.
    ASSERT_NO_FATAL_FAILURE(c.setup(*this));
    CHAR_DATA* typist = c.by_maria ? w.maria : w.ivan;
    // Both captures are emptied because the setup may have started a fight; otherwise its messages
    // would mix with the exact texts compared below.
    cap.take(w.ivan);
    cap.take(w.maria);
    kill(typist, c.argument);
    EXPECT_EQ(cap.take(typist), c.said);
    EXPECT_EQ(typist->fighting, c.opponent(*this));
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Kill, KillCaseTest, ::testing::ValuesIn(kill_cases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return info.param.name; });

// Without a name a fighter picks among those who fight him and his foe;
// never a bystander.
TEST_F(KillTest, NoNamePicksAmongTheFoes)
{
    ASSERT_NO_FATAL_FAILURE(ivan_fights_wolf());
    begin_fighting(she_wolf, w.ivan);
    ASSERT_EQ(she_wolf->fighting, w.ivan);

    std::set<CHAR_DATA*> picked;
    // One command shows only one choice, so the opponents are gathered in a set over many tries.
    // Both foes must turn up, and a single bystander among them would fail the comparison.
    for (int i = 0; i < 40; ++i) {
        kill(w.ivan, "");
        picked.insert(w.ivan->fighting);
        EXPECT_NE(cap.take(w.ivan).find("Ты атакуешь "), std::string::npos);
    }
    EXPECT_EQ(picked, (std::set<CHAR_DATA*>{wolf, she_wolf}));
    EXPECT_EQ(horse->fighting, nullptr);
    EXPECT_EQ(keeper->fighting, nullptr);
    EXPECT_EQ(w.maria->fighting, nullptr);
}

// A follower whose master fights stays in the fight; only the master who
// ordered the retreat hears why.
TEST_F(KillTest, FollowerStaysBesideItsFightingMaster)
{
    begin_fighting(w.ivan, horse);
    begin_fighting(wolf, horse);
    wolf->master = w.ivan;
    ASSERT_EQ(wolf->fighting, horse);
    {
        // The order lasts only for this block. The second, identical command runs without it, and
        // then Ivan must read nothing.
        ScopedValue<CHAR_DATA*> order(ordering_master, w.ivan);
        kill(wolf, "-stop");
    }
    EXPECT_EQ(cap.take(w.ivan), "Сначала сам прекрати бой!\r\n");
    kill(wolf, "-stop");
    EXPECT_EQ(cap.take(w.ivan), "");
    EXPECT_EQ(wolf->fighting, horse);
    wolf->master = nullptr;
}

// ---------------------------------------------------------------------------
// Aggression

TEST_F(KillTest, AnAggressiveMobileStrikesWhoComesIn)
{
    // Every blow lands, so that each attack reaches the damage.
    ScopedValue<int> lands(forced_outcome, 1);
    CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.market);
    mob->act |= ACT_AGGRESSIVE | MOB_SENTINEL;
    mob->level = 30;
    CHAR_DATA* petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 20, w.square);
    // Enough hit points to live through the blows, so that Petr is still there to be checked.
    petr->max_hit = petr->hit = 30000;
    DamageWatch watch;
    watch.watch(petr);
    // A reference, not a copy: the loops below see each blow as soon as it is recorded.
    const std::vector<DealtDamage>& blows = watch.blows();

    // While Petr is still in the square, the mobile next door must not reach him.
    for (int pulse = 0; pulse < 32; ++pulse)
        AggrUpdate();
    EXPECT_TRUE(blows.empty());

    Do_move(petr, EAST, 0, nullptr);
    ASSERT_EQ(petr->in_room, w.market);
    // The strike need not come on the first pulse; the loop ends with the first damage or after 64
    // pulses.
    for (int pulse = 0; pulse < 64 && blows.empty(); ++pulse)
        AggrUpdate();
    // Without this an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(blows.empty());
    for (const DealtDamage& b : blows) {
        EXPECT_EQ(b.attacker, mob);
        EXPECT_EQ(b.victim, petr);
    }
}

} // namespace
