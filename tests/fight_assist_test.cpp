// Joining fights through the assist service, how much a mobile cares for a
// fighter, and a mobile's change of opponent.
#include "fight_commands.h"

#include "events.h"
#include "fight.h"
#include "group.h"
#include "mem.h"
#include "mob_features.h"
#include "movement.h"
#include "random.h"
#include "riding.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Only has to lie far from the wolf's own alignment. With it a boar no longer matches by
// alignment, and its score drops from 6 to the 5 of its race.
constexpr int ASSIST_GOOD = 1000;

// Ivan and Maria in the square with connections; the she-wolf prototype
// and a boar of the same (wolf) race but another prototype.
class AssistTest : public ::testing::Test {
public:
    // The override in force is read before the body runs, so the destructor can put it back
    // whatever a test forces in between.
    AssistTest() : saved_override_(random_override())
    {
        // A fixed seed makes the rolls that no test forces come out the same in each run.
        random_seed(777, 313);
        boar_proto = w.add_mob_proto(w.forest, 5001, "кабан boar", "кабан||а|у|а|ом|е");
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            cap.attach(ch);
    }
    // The forced roll is state outside the fixture; left changed, it would decide rolls in the
    // tests that run afterwards.
    ~AssistTest() override { random_set_override(saved_override_); }

    // The flags replace those the mobile was made with, so by default it has no assist behaviour
    // at all. A new mobile goes to the front of its room and of the character list, so the order
    // of these calls decides the order in which a walk meets them.
    CHAR_DATA* wolf(int64_t off_flags = 0, ROOM_INDEX_DATA* room = nullptr)
    {
        CHAR_DATA* mob = w.add_mobile(w.wolf_proto, room ? room : w.square);
        mob->off_flags = off_flags;
        return mob;
    }
    CHAR_DATA* boar(int64_t off_flags = 0, ROOM_INDEX_DATA* room = nullptr)
    {
        CHAR_DATA* mob = w.add_mobile(boar_proto, room ? room : w.square);
        mob->off_flags = off_flags;
        return mob;
    }

    TinyWorld w;
    OutputCapture cap;
    MOB_INDEX_DATA* boar_proto = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// assist_reason

struct ReasonCase {
    const char* name;
    // Become the off_flags of the judge, not of the one judged.
    int64_t flags;
    // Prepares the judge and returns the one judged.
    std::function<CHAR_DATA*(AssistTest&, CHAR_DATA* judge)> judged;
    // The score: 8 own prototype, 7 guard, 6 alignment, 5 race, 4 player, 1 when only
    // OFF_ASSIST_ALL speaks for him, 0 for no reason to help.
    int expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class AssistReasonTest : public AssistTest, public ::testing::WithParamInterface<ReasonCase> {};

// The judge is made by wolf() too, so the two share a prototype and with it a race.
CHAR_DATA* reason_fellow(AssistTest& t, CHAR_DATA*) { return t.wolf(); }
// Shares neither prototype nor race with the judge, and the alignment is moved away as well, so
// that no rule above the fallback can match by accident.
CHAR_DATA* reason_other_race(AssistTest& t, CHAR_DATA*)
{
    CHAR_DATA* keeper = t.w.add_mobile(t.w.shopkeeper_proto, t.w.square);
    keeper->set_alignment(ASSIST_GOOD);
    return keeper;
}
CHAR_DATA* reason_guard(AssistTest& t, CHAR_DATA* judge)
{
    // The feature goes on the prototype before the mobile is made from it. The rest of the setup
    // is that of the plain shopkeeper, so a score of 7 can come only from the guard rule.
    t.w.shopkeeper_proto->specials.add("spec_guard");
    CHAR_DATA* guard = reason_other_race(t, judge);
    return guard;
}
// Leaves race as the one thing in common with the judge: the prototype differs from the start and
// the alignment is moved away here.
CHAR_DATA* reason_good_boar(AssistTest& t, CHAR_DATA*)
{
    CHAR_DATA* mob = t.boar();
    mob->set_alignment(ASSIST_GOOD);
    return mob;
}
CHAR_DATA* reason_good_ivan(AssistTest& t, CHAR_DATA*)
{
    // A neutral Ivan would match the wolf by alignment, and under OFF_ASSIST_ALL that match would
    // hide the fallback score of 1.
    t.w.ivan->set_alignment(ASSIST_GOOD);
    return t.w.ivan;
}
// Ivan at level 10 judged by a mobile attacking at the level given.
std::function<CHAR_DATA*(AssistTest&, CHAR_DATA*)> reason_ivan_below(int attacker_level, bool remembered)
{
    // Captures by value, because the lambda is kept in the table long after the two parameters are
    // gone.
    return [=](AssistTest& t, CHAR_DATA* judge) {
        // The field is narrow, so a level in the table must not exceed 127.
        judge->attacker_level = int8_t(attacker_level);
        if (remembered)
            set_text(judge->remember, "Ivan");
        return t.w.ivan;
    };
}

// Each pair of neighbouring rows differs in one flag or one trait, so that a changed score points
// to a single rule. Rows with several flags also fix the precedence: a guard under
// OFF_ASSIST_GUARD and OFF_ASSIST_ALL scores 7, not 1.
const ReasonCase reason_cases[] = {
    {"OwnPrototype", OFF_ASSIST_VNUM, reason_fellow, 8},
    {"OwnPrototypeThroughAssistAll", OFF_ASSIST_ALL, reason_fellow, 8},
    {"OwnPrototypeWithoutTheFlagCountsAsRace", OFF_ASSIST_RACE, reason_fellow, 5},
    {"GuardFeature", OFF_ASSIST_GUARD | OFF_ASSIST_ALL, reason_guard, 7},
    {"AssistAllDoesNotCountAsGuard", OFF_ASSIST_ALL, reason_guard, 1},
    {"SameAlignment", OFF_ASSIST_ALIGN, [](AssistTest& t, CHAR_DATA*) { return t.boar(); }, 6},
    {"OtherAlignmentSameRace", OFF_ASSIST_ALIGN | OFF_ASSIST_RACE, reason_good_boar, 5},
    {"OtherAlignmentThroughAssistAllStillRace", OFF_ASSIST_ALL, reason_good_boar, 5},
    {"Player", OFF_ASSIST_PLAYERS, reason_good_ivan, 4},
    {"AssistAllDoesNotCountAsPlayers", OFF_ASSIST_ALL, reason_good_ivan, 1},
    {"NoFlags", 0, reason_fellow, 0},
    {"NothingInCommon", OFF_ASSIST_ALIGN | OFF_ASSIST_RACE | OFF_ASSIST_VNUM, reason_other_race, 0},
    // Level 10 with the margin 4 reaches an attacker of level 14, not 15.
    {"WithinTheMargin", OFF_ASSIST_PLAYERS, reason_ivan_below(14, false), 4},
    {"TooWeakToMatter", OFF_ASSIST_PLAYERS | OFF_ASSIST_ALL, reason_ivan_below(15, false), 0},
    {"TooWeakButRemembered", OFF_ASSIST_PLAYERS, reason_ivan_below(30, true), 4},
};

TEST_P(AssistReasonTest, ScoresTheFirstMatchingRule)
{
    const ReasonCase& c = GetParam();
    CHAR_DATA* judge = wolf(c.flags);
    // The judge has to exist first, since some setups write the attacker's level and the
    // remembered name into it.
    CHAR_DATA* judged = c.judged(*this, judge);
    EXPECT_EQ(assist_reason(judge, judged), c.expected);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, AssistReasonTest, ::testing::ValuesIn(reason_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The assist service

// Whether the helper joined, and against whom.
void expect_joined(CHAR_DATA* helper, CHAR_DATA* target)
{
    // A null target is a valid expectation too: it means that the helper stayed out of the fight.
    EXPECT_EQ(helper->fighting, target);
}

TEST_F(AssistTest, AFellowOfTheSamePrototypeJoinsAgainstThePlayerWithACry)
{
    CHAR_DATA* fighter = wolf(OFF_ASSIST_VNUM);
    CHAR_DATA* helper = wolf(OFF_ASSIST_VNUM);
    // Shows that a resting helper is roused: the position has to be POS_FIGHTING afterwards.
    helper->position = POS_RESTING;
    // The helper scores its fellow at 8 and Ivan at 0, so it sides with the fellow and attacks
    // Ivan.
    begin_fighting(w.ivan, fighter);
    cap.take(w.ivan);

    assist_update();

    expect_joined(helper, w.ivan);
    EXPECT_EQ(helper->position, POS_FIGHTING);
    // A search rather than an exact comparison, since Maria may also have read other lines of the
    // same fight.
    EXPECT_NE(cap.take(w.maria).find("вскрикивает и нападает!"), std::string::npos);
    // The mark belongs to a single run of the service and must be off the room once assist_update
    // returns.
    EXPECT_EQ(w.square->room_flags & ROOM_ASSIST_MARK, 0);
}

// A fight in the square and a helper mobile watching it: who, if anyone,
// the helper attacks.
struct AssistJoinCase {
    const char* name;
    // Given to the helper alone; mobiles that a case adds with wolf() or boar() get no flags and
    // so do not assist anyone themselves.
    int64_t helper_flags;
    // Starts the fights and returns whom the helper should attack (null:
    // nobody).
    std::function<CHAR_DATA*(AssistTest&)> fights;
};
void PrintTo(const AssistJoinCase& c, std::ostream* os) { *os << c.name; }

class AssistJoinTest : public AssistTest, public ::testing::WithParamInterface<AssistJoinCase> {};

// Each fight is weighed by the scores of its two sides, and the helper attacks the side it cares
// for less. The cases add bars to that choice: own prototype, a foe already fighting a player or
// his creature, equal scores, blindness.
const AssistJoinCase assist_join_cases[] = {
    {"SidesWithItsFellowAgainstAnotherMobile", OFF_ASSIST_VNUM,
     [](AssistTest& t) {
         CHAR_DATA* other = t.boar();
         // The fellow scores 8 and the boar 0 under OFF_ASSIST_VNUM alone, so the boar is
         // attacked.
         begin_fighting(t.wolf(), other);
         return other;
     }},
    {"NeverAttacksItsOwnPrototype", OFF_ASSIST_VNUM | OFF_ASSIST_ALL,
     [](AssistTest& t) {
         // Both sides score 8. OFF_ASSIST_ALL would let the helper take a tie, so only the bar on
         // its own prototype keeps it out.
         begin_fighting(t.wolf(), t.wolf());
         return static_cast<CHAR_DATA*>(nullptr);
     }},
    {"NeverAgainstOneWhoFightsAPlayer", OFF_ASSIST_VNUM,
     [](AssistTest& t) {
         CHAR_DATA* other = t.boar();
         // Without this line the case would be the first one again, 8 against 0, and the helper
         // would attack the boar.
         begin_fighting(t.w.ivan, other);
         begin_fighting(t.wolf(), other);
         return static_cast<CHAR_DATA*>(nullptr);
     }},
    {"NeverAgainstOneWhoFightsAPlayersCreature", OFF_ASSIST_VNUM,
     [](AssistTest& t) {
         CHAR_DATA* other = t.boar();
         CHAR_DATA* pet = t.w.add_mobile(t.w.horse_proto, t.w.square);
         // Ownership is what makes the horse count as a player's creature, so it is set before the
         // horse starts to fight.
         t.w.ivan->set_pet(pet);
         begin_fighting(pet, other);
         begin_fighting(t.wolf(), other);
         return static_cast<CHAR_DATA*>(nullptr);
     }},
    // The wolf and Ivan are both neutral: the same score on each side.
    {"ATieIsSkipped", OFF_ASSIST_ALIGN,
     [](AssistTest& t) {
         // The boar and Ivan both score 6 by alignment, which leaves nothing to choose between
         // them.
         begin_fighting(t.w.ivan, t.boar());
         return static_cast<CHAR_DATA*>(nullptr);
     }},
    {"ATieIsTakenWithAssistAll", OFF_ASSIST_ALIGN | OFF_ASSIST_ALL,
     [](AssistTest& t) {
         // The same 6 against 6 as in the case before; the added OFF_ASSIST_ALL makes the helper
         // join, and it goes against the player.
         begin_fighting(t.w.ivan, t.boar());
         return t.w.ivan;
     }},
    {"HigherScoreWins", OFF_ASSIST_VNUM | OFF_ASSIST_RACE,
     [](AssistTest& t) {
         // Race alone would side with the boar against Ivan; the fellow
         // wolf fighting the shopkeeper counts for more.
         CHAR_DATA* keeper = t.w.add_mobile(t.w.shopkeeper_proto, t.w.square);
         begin_fighting(t.w.ivan, t.boar());
         // This fight gives 8 for the prototype against 5 for the boar's race in the other one,
         // although the other one began first.
         begin_fighting(t.wolf(), keeper);
         return keeper;
     }},
    {"NotBlind", OFF_ASSIST_VNUM,
     [](AssistTest& t) {
         begin_fighting(t.w.ivan, t.wolf());
         // The case is not handed the helper, so it is looked up as a wolf of this square without
         // an opponent. If it could see, it would side with its fellow, 8 against 0.
         for (CHAR_DATA* ch = t.w.square->people; ch; ch = ch->next_in_room)
             if (ch->prototype == t.w.wolf_proto && !ch->fighting)
                 ch->affected_by |= int64_t(AFF_BLIND);
         return static_cast<CHAR_DATA*>(nullptr);
     }},
};

TEST_P(AssistJoinTest, PicksItsSide)
{
    const AssistJoinCase& c = GetParam();
    // Made before the fights are set up, because a case may need to find the helper in the room.
    CHAR_DATA* helper = wolf(c.helper_flags);
    CHAR_DATA* expected = c.fights(*this);
    assist_update();
    expect_joined(helper, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AssistJoinTest, ::testing::ValuesIn(assist_join_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssistTest, ADarkRoomStopsAMobileWithoutInfravision)
{
    ROOM_INDEX_DATA* cave = w.add_dark_room(w.forest, 5002, "Пещера");
    CHAR_DATA* fighter = wolf(0, cave);
    CHAR_DATA* helper = wolf(OFF_ASSIST_VNUM, cave);
    CHAR_DATA* other = boar(0, cave);
    begin_fighting(fighter, other);

    // The fight stays the same over both runs, so the infravision given in between is the only
    // thing that can bring the helper in.
    assist_update();
    EXPECT_EQ(helper->fighting, nullptr);

    helper->affected_by |= int64_t(AFF_INFRARED);
    assist_update();
    EXPECT_EQ(helper->fighting, other);
}

TEST_F(AssistTest, ACharmedFollowerJoinsItsMastersFightOnHisBehalf)
{
    CHAR_DATA* pet = w.add_mobile(w.horse_proto, w.square);
    // The horse has no assist flags; the tie to its master is its only ground for joining.
    w.ivan->set_pet(pet);
    CHAR_DATA* enemy = wolf();
    begin_fighting(w.ivan, enemy);

    assist_update();

    expect_joined(pet, enemy);
    // The service acts in the master's name through this global. Left set, it would make later
    // attacks count as ordered, and attack_char records no attacker level for those.
    EXPECT_EQ(ordering_master, nullptr);
}

TEST_F(AssistTest, ARiderJoinsTheFightOfHisMount)
{
    // Switched off so that Ivan can join only on account of the horse.
    w.ivan->pcdata->config &= ~CONFIG_AUTOASSIST;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(w.ivan, horse);
    CHAR_DATA* enemy = wolf();
    // The enemy attacks the horse and not Ivan, who has no opponent of his own before the service
    // runs.
    begin_fighting(enemy, horse);

    assist_update();

    expect_joined(w.ivan, enemy);
}

TEST_F(AssistTest, AnAutoassistPlayerJoinsHisLeadersFight)
{
    group_add_member(w.ivan, w.maria);
    // Cleared explicitly, so that the first run shows that being in the group is not enough
    // without the setting.
    w.maria->pcdata->config &= ~CONFIG_AUTOASSIST;
    CHAR_DATA* enemy = wolf();
    begin_fighting(w.ivan, enemy);

    assist_update();
    EXPECT_EQ(w.maria->fighting, nullptr);

    w.maria->pcdata->config |= CONFIG_AUTOASSIST;
    assist_update();
    expect_joined(w.maria, enemy);
}

TEST_F(AssistTest, AnAutoassistPlayerLeavesHisLeadersFightElsewhereAlone)
{
    // A fight of strangers in the square brings the service to Maria.
    begin_fighting(wolf(), boar());
    group_add_member(w.ivan, w.maria);
    w.maria->pcdata->config |= CONFIG_AUTOASSIST;
    // Ivan moves before his fight begins. Group and setting are as in the test where Maria does
    // join; only the room of the fight differs.
    w.ivan->remove_from_room(false);
    w.ivan->put_in_room(w.market, false);
    CHAR_DATA* enemy = wolf(0, w.market);
    begin_fighting(w.ivan, enemy);

    assist_update();

    EXPECT_EQ(w.maria->fighting, nullptr);
    // Not even an attack from afar, which the mobile would hold against her.
    EXPECT_FALSE(enemy->remembers(w.maria));
    EXPECT_FALSE(w.maria->has_light_adrenaline());
}

// Removes the character named here when the attack event of its owner
// runs.
CHAR_DATA* assist_doomed = nullptr;
// Runs in the middle of assist_update, when the pet attacks. The pointer is cleared after the
// removal, so a second attack event does nothing and the test can see that the first one ran.
ScriptValue assist_remove_doomed(const Vector<ScriptValue>&)
{
    if (assist_doomed) {
        remove_char_from_world(assist_doomed);
        assist_doomed = nullptr;
    }
    return ScriptValue(0);
}

TEST_F(AssistTest, TheWalkGoesOnWhenAJoinersScriptRemovesTheNextCharacter)
{
    // The character list runs from the newest: pet, doomed boar, helper.
    CHAR_DATA* enemy = wolf();
    CHAR_DATA* helper = wolf(OFF_ASSIST_VNUM);
    assist_doomed = boar();
    CHAR_DATA* pet = w.add_mobile(w.horse_proto, w.square);
    w.ivan->set_pet(pet);
    // The test proves something only in this order: the one removed has to be exactly the next
    // step of the walk when the pet's event runs. A walk that had kept that pointer would go on
    // from a removed character.
    ASSERT_EQ(pet->next, assist_doomed);
    ASSERT_EQ(assist_doomed->next, helper);
    add_native_event(pet->events, EVENTS_MOBILE, "ATTACK", assist_remove_doomed);
    begin_fighting(w.ivan, enemy);

    assist_update();

    EXPECT_EQ(assist_doomed, nullptr);
    expect_joined(pet, enemy);
    // The helper stands behind the removed boar, so its joining shows that the walk went on to the
    // characters after the gap.
    expect_joined(helper, w.ivan);
}

// ---------------------------------------------------------------------------
// A mobile's change of opponent

TEST_F(AssistTest, CanSwitchOnlyWithAnotherEligibleCharacterInSight)
{
    CHAR_DATA* m = boar(OFF_SWITCH_TARGET);
    begin_fighting(m, w.ivan);
    EXPECT_FALSE(can_switch_target(m, w.ivan)) << "only the opponent";

    // Gives the boar a second character to choose, which turns the answer from no to yes. Each
    // check below then spoils a single condition and restores it, so that a refusal has one cause.
    begin_fighting(w.maria, m);
    EXPECT_TRUE(can_switch_target(m, w.ivan));

    m->off_flags = 0;
    EXPECT_FALSE(can_switch_target(m, w.ivan)) << "without the flag";
    m->off_flags = OFF_SWITCH_TARGET;

    m->master = w.maria;
    EXPECT_FALSE(can_switch_target(m, w.ivan)) << "with a master";
    m->master = nullptr;

    // With Maria unseen only the present opponent is left, as at the start of the test.
    w.maria->affected_by |= int64_t(AFF_INVISIBLE);
    EXPECT_FALSE(can_switch_target(m, w.ivan)) << "Maria unseen";
}

// The switching mobile (a boar) fights its opponent in the square; others
// fight it too. The forced roll makes every pick the last of its kind.
struct SwitchCase {
    const char* name;
    // Selects the rule under test: a sentient mobile ranks its targets by weakness, kind and
    // level, a plain one takes an attacker or a groupmate of its opponent.
    bool sentient;
    // Forced for each roll made during the switch. A value below 50 keeps the opponent, so the
    // cases that are to get further use 50 or more.
    int roll;
    // Sets the fight up and returns whom the boar should turn to (null: it
    // stays).
    std::function<CHAR_DATA*(AssistTest&, CHAR_DATA* m)> setup;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class MobSwitchTest : public AssistTest, public ::testing::WithParamInterface<SwitchCase> {};

// 19 of 100 is just under a fifth, the highest whole value that counts as weak; the helper below
// sets 20, which no longer does.
void weaken_to_a_fifth(CHAR_DATA* ch)
{
    ch->max_hit = 100;
    ch->hit = 19;
}
void keep_at_a_fifth(CHAR_DATA* ch)
{
    ch->max_hit = 100;
    ch->hit = 20;
}
CHAR_DATA* no_switch()
{
    return nullptr;
}

const SwitchCase switch_cases[] = {
    {"RollBelowFiftyKeepsTheOpponent", false, 49,
     [](AssistTest& t, CHAR_DATA* m) {
         // The same fight as in the next case; only the roll differs, 49 here and 50 there, which
         // fixes the threshold.
         begin_fighting(m, t.wolf());
         begin_fighting(t.w.ivan, m);
         return no_switch();
     }},
    {"PlainMobileTakesAnyAttacker", false, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         begin_fighting(m, t.wolf());
         begin_fighting(t.w.ivan, m);
         return t.w.ivan;
     }},
    {"PlainMobileTakesTheOpponentsGroup", false, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         // Maria does not attack the boar. She becomes a target only as a member of the group of
         // its opponent.
         group_add_member(t.w.ivan, t.w.maria);
         begin_fighting(m, t.w.ivan);
         return t.w.maria;
     }},
    {"PlainMobileHeldDownStays", false, 100,
     [](AssistTest& t, CHAR_DATA* m) {
         begin_fighting(m, t.wolf());
         begin_fighting(t.w.ivan, m);
         // The roll of 100 would let the switch through, so it is the hold that stops it.
         m->comm |= COMM_CRUSHVICT;
         return no_switch();
     }},
    {"WeakPlayerFirst", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         begin_fighting(m, t.wolf());
         begin_fighting(t.w.ivan, m);
         begin_fighting(t.w.maria, m);
         weaken_to_a_fifth(t.w.ivan);
         keep_at_a_fifth(t.w.maria);
         return t.w.ivan;
     }},
    {"NotFromOneWeakPlayerToAnother", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         // The opponent is already a weak player, so the other one, though just as weak, is no
         // reason to turn.
         begin_fighting(m, t.w.maria);
         begin_fighting(t.w.ivan, m);
         weaken_to_a_fifth(t.w.ivan);
         weaken_to_a_fifth(t.w.maria);
         return no_switch();
     }},
    // Maria stands before Ivan in the room; at the lowest level she stops
    // the walk before the k-th (Ivan).
    {"PlayersWhenTheOpponentIsAMobileTheLowestLevel", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         begin_fighting(m, t.wolf());
         begin_fighting(t.w.maria, m);
         begin_fighting(t.w.ivan, m);
         t.w.maria->level = 5;
         return t.w.maria;
     }},
    {"PlayersBelowTheOpponentPlayersLevel", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         // This case and the next swap the two players and rest on TinyWorld giving Ivan a lower
         // level than Maria: the boar turns from her to him but not back.
         begin_fighting(m, t.w.maria);
         begin_fighting(t.w.ivan, m);
         return t.w.ivan;
     }},
    {"NoPlayerBelowTheOpponentPlayersLevel", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         begin_fighting(m, t.w.ivan);
         begin_fighting(t.w.maria, m);
         return no_switch();
     }},
    {"WeakMobileWhenTheOpponentMobileIsHealthy", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         CHAR_DATA* opponent = t.wolf();
         CHAR_DATA* weak = t.wolf();
         begin_fighting(m, opponent);
         begin_fighting(weak, m);
         // The opponent at 20 of 100 counts as healthy and the other wolf at 19 as weak, one point
         // apart on either side of the limit.
         keep_at_a_fifth(opponent);
         weaken_to_a_fifth(weak);
         return weak;
     }},
    {"NoMobileWhenTheOpponentMobileIsWeak", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         CHAR_DATA* opponent = t.wolf();
         CHAR_DATA* other = t.wolf();
         begin_fighting(m, opponent);
         begin_fighting(other, m);
         // The reverse of the case before: a mobile that already has a weak opponent does not
         // leave it for a healthy one.
         weaken_to_a_fifth(opponent);
         keep_at_a_fifth(other);
         return no_switch();
     }},
    {"OtherMobileByLowestLevel", true, 50,
     [](AssistTest& t, CHAR_DATA* m) {
         CHAR_DATA* opponent = t.wolf();
         CHAR_DATA* high = t.wolf();
         CHAR_DATA* low = t.wolf();
         low->level = 3;
         high->level = 20;
         begin_fighting(m, opponent);
         begin_fighting(high, m);
         begin_fighting(low, m);
         // Nobody here is weak, so the choice falls through to the rule of the lowest level, 3
         // against 20.
         for (CHAR_DATA* ch : {opponent, low, high})
             keep_at_a_fifth(ch);
         // low is first in the room: the walk stops there though k = 2.
         return low;
     }},
};

TEST_P(MobSwitchTest, TurnsToTheRightOne)
{
    const SwitchCase& c = GetParam();
    CHAR_DATA* m = boar(OFF_SWITCH_TARGET);
    // Set or cleared outright, so that the form the boar's prototype comes with has no say in
    // which rule is tested.
    if (c.sentient)
        m->form_flags |= FORM_SENTIENT;
    else
        m->form_flags &= ~FORM_SENTIENT;
    CHAR_DATA* expected = c.setup(*this, m);
    CHAR_DATA* before = m->fighting;
    ASSERT_NE(before, nullptr);
    // Throws away what the setup of the fight printed; the texts below are compared whole.
    for (CHAR_DATA* ch : {w.ivan, w.maria})
        cap.take(ch);
    m->wait = 0;

    // Forced only around the switch, so the rolls made during the setup are not affected.
    random_set_override(c.roll);
    mob_switch_target(m);
    random_set_override(0);

    if (!expected) {
        EXPECT_EQ(m->fighting, before);
        // A mobile that stays pays nothing; one that turns gets a wait of 12, checked below.
        EXPECT_EQ(m->wait, 0);
        return;
    }
    EXPECT_EQ(m->fighting, expected);
    EXPECT_EQ(m->wait, 12);
    // The new target reads that he himself is attacked, and the other player reads the target's
    // name in the accusative. When the target is a wolf, both read the same line.
    for (CHAR_DATA* reader : {w.ivan, w.maria}) {
        const std::string said = cap.take(reader);
        if (reader == expected)
            EXPECT_EQ(said, "Кабан атакует тебя!\r\n");
        else if (expected == w.ivan)
            EXPECT_EQ(said, "Кабан атакует Ивана!\r\n");
        else if (expected == w.maria)
            EXPECT_EQ(said, "Кабан атакует Марию!\r\n");
        else
            EXPECT_EQ(said, "Кабан атакует волчицу!\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MobSwitchTest, ::testing::ValuesIn(switch_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
