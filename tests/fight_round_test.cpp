// The fight registry and the combat round: who strikes whom in a round, how
// fights join, merge and split, the service that plays the rounds, and the
// repairs of stray fight state.
#include "fight.h"

#include "affects.h"
#include "events.h"
#include "fight_blows.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "services.h"
#include "skills.h"

#include "support/damage_watch.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/service_list.h"
#include "support/tcp_dialogue.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<CHAR_DATA*, CHAR_DATA*>;

// The attacker whose blow kills, and how the victim goes: a script of the
// victim takes it out of the world, or the blow takes its last hit points.
CHAR_DATA* killer = nullptr;
// The callback is a plain function and cannot see the fixture, so its settings are globals. The
// fixture's destructor resets them.
bool kill_extracts = false;

// Registered on the victim's DAMAGE event, with the attacker as the first argument and the victim
// as the second. Blows by anyone but the chosen killer pass through unchanged, and a victim
// already marked invalid is not killed again.
ScriptValue kill_on_blow(const Vector<ScriptValue>& args)
{
    CHAR_DATA* victim = args[1].GetChar();
    if (args[0].GetChar() == killer && victim && victim->valid) {
        // The two deaths differ in what the round finds afterwards: an extracted victim has left
        // the world in the middle of the blow, the other is still there with no hit points.
        if (kill_extracts)
            remove_char_from_world(victim);
        else
            victim->hit = 0;
    }
    return ScriptValue(0);
}

// Every (attacker, victim) pair that dealt damage, in the order of its first
// blow; the real blows may strike more than once.
std::vector<Pair> strike_pairs(const DamageWatch& watch)
{
    // A linear search keeps the order of first blows, which a set would lose. Blows A-V, A-V, B-V,
    // A-V give the pairs A-V, B-V.
    std::vector<Pair> pairs;
    for (const DealtDamage& blow : watch.blows()) {
        const Pair pair{blow.attacker, blow.victim};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
    }
    return pairs;
}

Vector<CHAR_DATA*> list_of(std::initializer_list<CHAR_DATA*> members)
{
    Vector<CHAR_DATA*> list;
    for (CHAR_DATA* ch : members)
        list.push_back(ch);
    return list;
}

// Copies the participants so that a whole list can be compared at once, order included. The fight
// must not be null.
std::vector<CHAR_DATA*> members(const FIGHT_DATA* fight)
{
    return std::vector<CHAR_DATA*>(fight->participants.begin(), fight->participants.end());
}

// Whether the text, its colours taken out, holds the line.
bool reads(const std::string& text, const std::string& line)
{
    // The text is searched, not compared whole, because a round also prints the blows around the
    // line.
    return plain(text).find(line) != std::string::npos;
}

// The victim is named in the line, so it fits only victims made from the wolf prototype, as
// mobile() makes them.
const char* const KEPT_OUT = "Тебе помешали атаковать волчицу.\r\n";

// A square full of fighters: every blow lands, nobody falls to one, and
// the damage each takes is watched.
class FightTest : public testing::Test {
public:
    FightTest()
    {
        random_seed(17, 42);
        cap.attach(w.ivan);
        cap.attach(w.maria);
        sturdy(w.ivan);
        sturdy(w.maria);
    }
    // The killer points into this test's world. Left set, it would dangle when the next test
    // registers its own blows.
    ~FightTest() override
    {
        killer = nullptr;
        kill_extracts = false;
    }
    // Raises the hit points and starts the watch together. A character that skips this call is
    // missing from the recorded blows unless it is watched some other way.
    void sturdy(CHAR_DATA* ch)
    {
        ch->max_hit = ch->hit = 30000;
        watch.watch(ch);
    }

    CHAR_DATA* player(const char* name, const char* rus_name)
    {
        CHAR_DATA* ch = w.add_player(name, rus_name, SEX_MALE, 10, w.square);
        cap.attach(ch);
        sturdy(ch);
        return ch;
    }
    // A wolf of the level, without skills of its own.
    CHAR_DATA* mobile(int level)
    {
        // Made from the same prototype at every level, so the mobiles share one name and their
        // messages cannot tell them apart; the tests tell them apart by pointer. Each is attached
        // to the capture, so what a mobile is told can be read as well.
        CHAR_DATA* ch = w.add_mobile(w.wolf_proto, w.square);
        ch->level = level;
        ch->off_flags = 0;
        cap.attach(ch);
        sturdy(ch);
        return ch;
    }
    // Sets the master but not the leader; a test that needs the pet in a group has to set that
    // itself.
    CHAR_DATA* pet(CHAR_DATA* master)
    {
        CHAR_DATA* ch = mobile(5);
        ch->act |= ACT_PET;
        ch->master = master;
        return ch;
    }
    std::vector<CHAR_DATA*> strikers_of(CHAR_DATA* victim) const { return watch.strikers_of(victim); }

    TinyWorld w;
    OutputCapture cap;
    DamageWatch watch;
    // Holds for the lifetime of the fixture. RepairTest lays another value over it for the length
    // of its own body.
    ScopedValue<int> every_blow_lands_{forced_outcome, 1};
};

// ---------------------------------------------------------------------------
// Who strikes a victim in a round

struct RoundOrderCase {
    const char* name;
    // The attackers of the victim, in the order they join the fight.
    std::function<std::vector<CHAR_DATA*>(FightTest&)> attackers;
    // Indexes into the attackers: those that may strike, and how many of
    // them do.
    std::vector<int> may_strike;
    // May be smaller than the list above: with five players allowed and three places, any three of
    // the five satisfy the row.
    int strike_count;
};

std::ostream& operator<<(std::ostream& out, const RoundOrderCase& row)
{
    return out << row.name;
}

class RoundOrderTest : public FightTest, public testing::WithParamInterface<RoundOrderCase> {};

// The indexes follow the order of joining. In the row of levels 10, 40, 20, 30 the weakest joins
// first and is the one left out, so coming early wins no place.
const RoundOrderCase round_order_cases[] = {
    {"PlayersBeforeMobiles",
     [](FightTest& t) {
         // The level 40 mobile joins first and the level 30 one sits among the players, yet
         // neither may strike: indexes 0 and 3 are missing from the allowed list.
         return std::vector<CHAR_DATA*>{t.mobile(40),
                                        t.w.ivan,
                                        t.player("Petr", "Пет|р|ра|ру|ра|ром|ре"),
                                        t.mobile(30),
                                        t.w.maria,
                                        t.player("Oleg", "Олег||а|у|а|ом|е"),
                                        t.player("Boris", "Борис||а|у|а|ом|е")};
     },
     {1, 2, 4, 5, 6}, 3},
    {"MobilesByLevelHighestFirst",
     [](FightTest& t) { return std::vector<CHAR_DATA*>{t.mobile(10), t.mobile(40), t.mobile(20), t.mobile(30)}; },
     {1, 2, 3}, 3},
    {"TwoOfThreePets",
     [](FightTest& t) { return std::vector<CHAR_DATA*>{t.pet(t.w.ivan), t.pet(t.w.maria), t.pet(t.w.ivan)}; },
     {0, 1, 2}, 2},
    {"PetsHaveTheirOwnPlaces",
     [](FightTest& t) {
         // Pets stand at indexes 0, 2 and 4, mobiles at 1 and 3. Both mobiles strike and so do two
         // of the three pets, which makes four: pets do not use up the places of the other
         // attackers.
         return std::vector<CHAR_DATA*>{t.pet(t.w.ivan), t.mobile(20), t.pet(t.w.ivan), t.mobile(30),
                                        t.pet(t.w.maria)};
     },
     {0, 1, 2, 3, 4}, 4},
};

TEST_P(RoundOrderTest, AtMostThreeAttackersAndTwoCompanionsStrikeTheRestAreKeptOut)
{
    const RoundOrderCase& row = GetParam();
    CHAR_DATA* victim = mobile(5);
    // Built once and kept, because each call of the row's function would add new characters to the
    // world.
    const std::vector<CHAR_DATA*> attackers = row.attackers(*this);
    // The attackers are one group, so that no blow steals another's kill.
    for (CHAR_DATA* ch : attackers)
        if (ch != w.ivan)
            ch->leader = w.ivan;
    for (CHAR_DATA* ch : attackers)
        begin_fighting(ch, victim);
    // The victim is a participant too, hence the one extra. If someone had failed to join, the
    // counts below would mean nothing.
    ASSERT_EQ(victim->fight->count(), int(attackers.size()) + 1);
    for (CHAR_DATA* ch : attackers)
        cap.take(ch);

    // Plays exactly one round by calling the registry directly, without the service and its
    // period.
    FIGHTS::instance().update();

    const std::vector<CHAR_DATA*> struck = strikers_of(victim);
    EXPECT_EQ(int(struck.size()), row.strike_count);
    for (int i = 0; i < int(attackers.size()); ++i) {
        CHAR_DATA* ch = attackers[size_t(i)];
        const bool strikes_now = std::find(struck.begin(), struck.end(), ch) != struck.end();
        const bool may = std::find(row.may_strike.begin(), row.may_strike.end(), i) != row.may_strike.end();
        // An allowed attacker may still be left out, so only a strike from one who is not allowed
        // counts as an error; the total was checked above.
        EXPECT_TRUE(may || !strikes_now) << "attacker " << i << " struck";
        const std::string text = cap.take(ch);
        // Both sides are booleans, so "not equal" means exactly one holds: an attacker either
        // strikes or reads that it was kept out, never both and never neither.
        EXPECT_NE(strikes_now, reads(text, KEPT_OUT)) << "attacker " << i << ": " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundOrderTest, testing::ValuesIn(round_order_cases),
                         [](const testing::TestParamInfo<RoundOrderCase>& info) { return info.param.name; });

TEST_F(FightTest, TheKeptOutAreNamedToTheVictimAndTheRoom)
{
    CHAR_DATA* victim = mobile(5);
    CHAR_DATA* petr = player("Petr", "Пет|р|ра|ру|ра|ром|ре");
    // Four attackers for three places, so one wolf has to be kept out. Petr takes no part and only
    // watches.
    CHAR_DATA* wolves[] = {mobile(40), mobile(30), mobile(20), mobile(10)};
    for (CHAR_DATA* ch : wolves)
        begin_fighting(ch, victim);
    cap.take(petr);
    FIGHTS::instance().update();
    const std::string told = cap.take(victim);
    // The same event is told in two forms: the victim reads "you", the bystander reads the
    // victim's name.
    EXPECT_TRUE(reads(told, "Волчице помешали атаковать тебя.\r\n")) << told;
    EXPECT_TRUE(reads(cap.take(petr), "Волчице помешали атаковать волчицу.\r\n"));
}

// A victim killed by the second of three attackers: the third does not
// strike, and the killer strikes nobody else in the round, even the one
// that fights it and becomes its opponent.
class DeathInRoundTest : public FightTest, public testing::WithParamInterface<bool> {};

TEST_P(DeathInRoundTest, TheKillerStrikesNobodyElseThisRound)
{
    // The parameter picks the manner of death; the course of the round has to be the same for
    // both.
    kill_extracts = GetParam();
    CHAR_DATA* victim = mobile(5);
    CHAR_DATA* first = mobile(30);
    CHAR_DATA* second = mobile(20);
    CHAR_DATA* third = mobile(10);
    CHAR_DATA* foe = mobile(25);
    begin_fighting(first, victim);
    begin_fighting(second, victim);
    begin_fighting(third, victim);
    // The foe fights the second attacker, who is busy with the victim. This gives the killer
    // someone to turn to once the victim is gone.
    begin_fighting(foe, second);
    // Pins the order of joining, since the sequence of strikes expected below depends on it.
    ASSERT_EQ(members(first->fight), (std::vector<CHAR_DATA*>{first, victim, second, third, foe}));
    // Set after the fights have begun, so that a blow struck while they start cannot kill early.
    killer = second;
    victim->events->AddEventCallback("DAMAGE", 100, "", kill_on_blow);

    FIGHTS::instance().update();

    // The victim strikes first, then the first and second attackers strike it, and the second one
    // kills. The third has no pair because its target is gone. The foe still strikes the killer,
    // but there is no pair from the killer back to the foe.
    EXPECT_EQ(strike_pairs(watch), (std::vector<Pair>{{victim, first}, {first, victim}, {second, victim}, {foe, second}}));
    // The new opponent is assigned within the round even though no blow at it follows until a
    // later one.
    EXPECT_EQ(second->fighting, foe) << "the one that fights it";
}

INSTANTIATE_TEST_SUITE_P(Deaths, DeathInRoundTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Extracted" : "Dead";
                         });

TEST_F(FightTest, TheServicePlaysARoundEveryTwelvePulsesTheFirstAfterNine)
{
    ServiceListScope services;
    register_services();
    // Switches off the other periodic services, so that damage seen during a tick can come only
    // from the fights. The service is recognised by its description, so renaming it would disable
    // it here as well.
    for (Service* service : get_service_list())
        if (service->period > 0 && strcmp(service->description, "Бои") != 0)
            service->enabled = false;
    ManualClock clock;
    CHAR_DATA* wolf = mobile(5);
    begin_fighting(w.ivan, wolf);

    std::vector<int> rounds;
    // Pulses count from one, and 45 is 9 + 3 * 12, so the loop ends exactly on the fourth round.
    for (int pulse = 1; pulse <= 45; ++pulse) {
        // Cleared before each tick, so that any blow found afterwards belongs to this pulse.
        watch.clear();
        tick_services();
        // The clock moves by hand after the tick, which keeps the test independent of real time.
        clock.now += 250'000;
        if (!watch.blows().empty())
            rounds.push_back(pulse);
    }
    EXPECT_EQ(rounds, (std::vector<int>{9, 21, 33, 45}));
}

// ---------------------------------------------------------------------------
// Joining, merging, splitting and leaving

TEST_F(FightTest, ValidateSplitsPairsWithoutALinkBetweenThem)
{
    CHAR_DATA* a = mobile(5);
    CHAR_DATA* b = mobile(5);
    CHAR_DATA* c = mobile(5);
    CHAR_DATA* d = mobile(5);
    // The fight is built directly and the opponents are assigned by hand, because begin_fighting
    // would hardly put two unrelated pairs into one fight. The starter is taken from the second
    // pair on purpose.
    FIGHT_DATA* fight = FIGHTS::add_fight(w.square, list_of({a, b, c, d}), c);
    a->fighting = b;
    b->fighting = a;
    c->fighting = d;
    d->fighting = c;

    fight->validate();

    // The pair with the starter keeps the original fight, although the other pair is listed first.
    EXPECT_EQ(members(fight), (std::vector<CHAR_DATA*>{c, d}));
    EXPECT_EQ(fight->starter, c);
    // Must hold before the members are read: the split-off pair needs a fight object of its own.
    ASSERT_NE(a->fight, fight);
    EXPECT_EQ(members(a->fight), (std::vector<CHAR_DATA*>{a, b}));
    // The starter stayed behind with the other pair, so the new fight has none.
    EXPECT_EQ(a->fight->starter, nullptr);
    EXPECT_EQ(b->fight, a->fight);
    EXPECT_EQ(c->fight, fight);
    EXPECT_EQ(d->fight, fight);
    const Vector<FIGHT_DATA*>& fights = FIGHTS::instance().fights;
    ASSERT_EQ(fights.size(), 2u);
    EXPECT_EQ(fights[1], a->fight) << "a fight split off is appended";
}

struct MergeCase {
    const char* name;
    bool fought_there; // someone of the newcomer's fight fights it
};

std::ostream& operator<<(std::ostream& out, const MergeCase& row)
{
    return out << row.name;
}

class MergeTest : public FightTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTest, AttackingIntoAnotherFightTakesAlongThoseWhoFightTheAttacker)
{
    CHAR_DATA* a = mobile(5);
    CHAR_DATA* b = mobile(5);
    CHAR_DATA* x = mobile(5);
    CHAR_DATA* y = mobile(5);
    CHAR_DATA* z = mobile(5);
    // Two separate fights in one room: a against b, and x against y.
    begin_fighting(a, b);
    begin_fighting(x, y);
    if (!GetParam().fought_there) {
        // y turns to z: nobody in that fight fights x any more.
        y->fighting = z;
        // The opponent of y is assigned first, so that this call only adds z and leaves y facing
        // it. y stays in the fight but no longer fights x.
        begin_fighting(z, y);
    }
    // Both pointers are taken before the switch, since it changes the fight of x. The old fight is
    // reached through y because x will have left it.
    FIGHT_DATA* joined = a->fight;
    FIGHT_DATA* left = y->fight;
    ASSERT_NE(joined, left);

    switch_opponent(x, a);

    EXPECT_EQ(x->fighting, a);
    EXPECT_EQ(x->fight, joined);
    if (GetParam().fought_there) {
        // y still fights x and so is carried along, appended after x behind those already there.
        EXPECT_EQ(members(joined), (std::vector<CHAR_DATA*>{a, b, x, y}));
        EXPECT_EQ(y->fight, joined);
        EXPECT_EQ(y->fighting, x);
        // The emptied fight stays in the registry until clean_up, so its pointer may still be read
        // here but not after that call.
        EXPECT_TRUE(left->participants.empty());
        FIGHTS::instance().clean_up();
        EXPECT_EQ(FIGHTS::instance().fights.size(), 1u) << "the emptied fight goes";
    } else {
        // Only x changes fights; y has z to fight and stays where it is.
        EXPECT_EQ(members(joined), (std::vector<CHAR_DATA*>{a, b, x}));
        EXPECT_EQ(members(left), (std::vector<CHAR_DATA*>{y, z}));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeTest,
                         testing::Values(MergeCase{"FoughtThere", true}, MergeCase{"NobodyFightsIt", false}),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// The horse is attacked by a wolf busy with a dog, and fights back.
class MountTest : public FightTest, public testing::WithParamInterface<bool> {};

TEST_P(MountTest, AMountFightingBackBringsItsRiderOrTakesTheRidersOpponent)
{
    const bool rider_fights = GetParam();
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(w.ivan, horse);
    CHAR_DATA* wolf = mobile(5);
    CHAR_DATA* dog = mobile(5);
    CHAR_DATA* other = mobile(5);
    // The wolf already has an opponent, so the horse's attack lands in a running fight.
    begin_fighting(wolf, dog);
    if (rider_fights) {
        // The sleeping horse stays out of its rider's fight.
        horse->position = POS_SLEEPING;
        // With the horse asleep the rider's fight starts without it, which the assertion confirms.
        // The horse is woken afterwards so that it can fight below.
        begin_fighting(w.ivan, other);
        ASSERT_EQ(horse->fighting, nullptr);
        horse->position = POS_STANDING;
    }

    begin_fighting(horse, wolf);

    // The horse is told to fight the wolf both times. If its rider is free, he is drawn in against
    // the wolf; if he already fights, the horse takes his opponent and the wolf is not its target.
    CHAR_DATA* opponent = rider_fights ? other : wolf;
    EXPECT_EQ(w.ivan->fighting, opponent);
    EXPECT_EQ(horse->fighting, opponent);
    // Rider, horse and opponent must share one fight, not merely point at each other.
    EXPECT_EQ(horse->fight, w.ivan->fight);
    EXPECT_EQ(horse->fight, opponent->fight);
}

INSTANTIATE_TEST_SUITE_P(Rider, MountTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "FightsAlready" : "Free";
                         });

TEST_F(FightTest, NobodyFightsHimself)
{
    CHAR_DATA* wolf = mobile(5);
    begin_fighting(wolf, wolf);
    // Tried through the lower entry point as well, which has to refuse by returning null.
    EXPECT_EQ(FIGHTS::engage_pair(wolf, wolf), nullptr);
    EXPECT_EQ(wolf->fight, nullptr);
    EXPECT_EQ(wolf->fighting, nullptr);
    // The refusal must not leave an empty fight behind in the registry.
    EXPECT_TRUE(FIGHTS::instance().fights.empty());
}

TEST_F(FightTest, LeavingTurnsTheOpponentToAnotherAttackerOrOutOfTheFight)
{
    CHAR_DATA* wolf = mobile(5);
    CHAR_DATA* dog = mobile(5);
    // Ivan comes first, so the wolf answers him. Maria then attacks the same wolf and the dog
    // attacks Maria, which leaves one attacker on the wolf after Ivan goes.
    begin_fighting(w.ivan, wolf);
    begin_fighting(w.maria, wolf);
    begin_fighting(dog, w.maria);
    ASSERT_EQ(wolf->fighting, w.ivan);

    cease_fighting(w.ivan);
    EXPECT_EQ(w.ivan->fight, nullptr);
    EXPECT_EQ(w.ivan->position, POS_STANDING);
    EXPECT_EQ(wolf->fighting, w.maria) << "the first who fights it";
    // Ivan's place closes up and the others keep their order.
    EXPECT_EQ(members(wolf->fight), (std::vector<CHAR_DATA*>{wolf, w.maria, dog}));

    // Maria was the only one fighting the wolf and the only target of the dog. Without her nobody
    // fights either of them, so both leave the fight as well.
    cease_fighting(w.maria);
    EXPECT_TRUE(wolf->fight == nullptr && dog->fight == nullptr) << "nobody fights them any more";
    EXPECT_TRUE(wolf->fighting == nullptr && dog->fighting == nullptr);
    EXPECT_EQ(wolf->position, POS_STANDING);
}

TEST_F(FightTest, PeaceIsRaisedOnLeavingAndFightForEveryPairThatFought)
{
    // Static, because callbacks without captures cannot reach a local variable. It outlives the
    // test body and is therefore cleared before use.
    static std::vector<std::string> heard;
    heard.clear();
    CHAR_DATA* wolf = mobile(5);
    // The test owns this object: it hangs it on the wolf by hand and has to take it off again at
    // the end.
    Event* events = NEW_RECORD Event(EVENTS_MOBILE);
    wolf->events = events;
    events->AddEventCallback("PEACE", 100, "", [](const Vector<ScriptValue>&) {
        heard.push_back("peace");
        return ScriptValue(0);
    });
    events->AddEventCallback("FIGHT", 100, "", [](const Vector<ScriptValue>&) {
        heard.push_back("fight");
        return ScriptValue(0);
    });
    events->AddEventCallback("HITPERCENT", 100, "50", [](const Vector<ScriptValue>&) {
        heard.push_back("hurt");
        return ScriptValue(0);
    });
    // A third of the hit points, 10000 of 30000, is about 33 percent and so below the 50 given to
    // the HITPERCENT callback.
    wolf->hit = wolf->max_hit / 3;
    begin_fighting(wolf, w.ivan);
    FIGHTS::instance().update();
    // Only presence is asked for, since the event may be raised more than once in a round; the
    // hurt event is counted exactly.
    EXPECT_NE(std::count(heard.begin(), heard.end(), "fight"), 0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "hurt"), 1) << "once, after its turn as a victim";
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "peace"), 0);
    // Drops the events of the round, so that the list below holds only what the leaving raised.
    heard.clear();
    cease_fighting(w.ivan);
    EXPECT_EQ(heard, (std::vector<std::string>{"peace"})) << "the wolf had nobody else to fight";
    // Detached before the delete, so that the wolf does not go into the teardown of the world with
    // a dangling pointer.
    wolf->events = nullptr;
    delete events;
}

TEST_F(FightTest, MovingAFightTakesItsMembersAndMountsAlongInSilence)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(w.ivan, horse);
    // A mount of one's own follows its rider: joining his fight steals no kill.
    horse->master = horse->leader = w.ivan;
    CHAR_DATA* wolf = mobile(5);
    begin_fighting(w.ivan, wolf);
    // Kept so that the end of the test can prove the same fight object moved, not a new one begun
    // elsewhere.
    FIGHT_DATA* fight = w.ivan->fight;
    ASSERT_EQ(horse->fight, fight) << "the mount joined its rider";
    cap.take(w.maria);

    // Maria stays in the square as the witness. Her capture was emptied just before, so a line
    // about anyone departing would show up in it.
    fight->move_to_room(w.glade);

    for (CHAR_DATA* ch : {w.ivan, horse, wolf})
        EXPECT_EQ(ch->in_room, w.glade);
    EXPECT_EQ(fight->room, w.glade);
    EXPECT_EQ(w.ivan->fighting, wolf);
    EXPECT_EQ(wolf->fight, fight);
    EXPECT_EQ(cap.take(w.maria), "");
}

// ---------------------------------------------------------------------------
// The repairs after the rounds

TEST_F(FightTest, TheUpdateWearsRoomSpellsDownByARoundWherePlayersAre)
{
    SUSTAINED_SPELL* watched = sustained_spell_add(w.square->sustained_spells, w.ivan, w.maria, gsn_armor, 30, nullptr);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    CHAR_DATA* cub = w.add_mobile(w.wolf_proto, w.glade);
    // The same spell and duration in a room that holds only mobiles, so the presence of a player
    // is what sets the two apart.
    SUSTAINED_SPELL* unwatched = sustained_spell_add(w.glade->sustained_spells, wolf, cub, gsn_armor, 30, nullptr);
    ASSERT_TRUE(watched && unwatched);

    // Nobody is fighting here: the wearing down of spells does not depend on a round having
    // fighters.
    FIGHTS::instance().update();

    // 30 - 3 = 27, so one update takes off one round's worth and no more.
    EXPECT_EQ(watched->duration, 27) << "a round is 3 seconds";
    EXPECT_EQ(unwatched->duration, 30) << "no player in the forest";
    // Both lists are emptied by hand while the characters given to the spells still exist.
    sustained_spells_clear(w.square->sustained_spells);
    sustained_spells_clear(w.glade->sustained_spells);
}

// A broken state made by the setup, and what a single update must turn it into. The position and
// the opponent are what the wolf has afterwards.
struct RepairCase {
    const char* name;
    std::function<void(TinyWorld&, CHAR_DATA* wolf)> setup;
    int position;
    bool keeps_opponent;
    const char* bug; // the line logged, or null
};

std::ostream& operator<<(std::ostream& out, const RepairCase& row)
{
    return out << row.name;
}

// Some rows are put right without a word, others also have to log a line. The last row is the
// control: a sound fight must come through the repairs untouched.
const RepairCase repair_cases[] = {
    {"DeadButAlive", [](TinyWorld&, CHAR_DATA* wolf) { wolf->position = POS_DEAD; }, POS_RESTING, false, nullptr},
    {"FightingWithoutOpponent", [](TinyWorld&, CHAR_DATA* wolf) { wolf->position = POS_FIGHTING; }, POS_STANDING,
     false, nullptr},
    {"ASleeperWithACrystalMindWakes",
     [](TinyWorld&, CHAR_DATA* wolf) {
         // Sleep comes from a real affect here, not just from the position, so the row shows that
         // the second affect is what wakes the wolf.
         char_add_affect(wolf, JOIN_STRONGER, gsn_sleep, AFFECT_FROM_SPELL, 5, 10,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_SLEEP)}});
         char_add_affect(wolf, JOIN_STRONGER, gsn_crystal_mind, AFFECT_FROM_SPELL, 5, 10,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_CRYSTAL_MIND)}});
         wolf->position = POS_SLEEPING;
     },
     POS_STANDING, false, nullptr},
    {"ASleeperWithoutOneSleepsOn",
     [](TinyWorld&, CHAR_DATA* wolf) {
         char_add_affect(wolf, JOIN_STRONGER, gsn_sleep, AFFECT_FROM_SPELL, 5, 10,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_SLEEP)}});
         wolf->position = POS_SLEEPING;
     },
     POS_SLEEPING, false, nullptr},
    {"AnOpponentWithoutAFight",
     [](TinyWorld& w, CHAR_DATA* wolf) {
         // The opponent is assigned directly, so the wolf has a target while its own fight pointer
         // stays null.
         wolf->fighting = w.ivan;
         wolf->position = POS_FIGHTING;
     },
     POS_STANDING, false, "FIGHTS::update() : 'wolf' is fighting but without a pointer to fight"},
    {"AnOpponentInAnotherFight",
     [](TinyWorld& w, CHAR_DATA* wolf) {
         // Two valid fights are started, then the wolf's opponent is pointed into the other one.
         // Both have a fight, but not the same one, and that alone makes the link invalid.
         CHAR_DATA* dog = w.add_mobile(w.wolf_proto, w.square);
         begin_fighting(wolf, dog);
         begin_fighting(w.ivan, w.maria);
         wolf->fighting = w.ivan;
     },
     POS_STANDING, false, "FIGHTS::update() : 'wolf' is fighting with an invalid char"},
    {"AFairFightStays",
     [](TinyWorld& w, CHAR_DATA* wolf) { begin_fighting(wolf, w.ivan); }, POS_FIGHTING, true, nullptr},
};

class RepairTest : public FightTest, public testing::WithParamInterface<RepairCase> {};

TEST_P(RepairTest, TheUpdateRepairsStrayState)
{
    const RepairCase& row = GetParam();
    // Added straight from the world and not through mobile(), so it keeps the prototype's own hit
    // points and is not watched.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The expected log lines quote this name, so it has to be set before the update.
    set_text(wolf->name, "wolf");
    // Overrides the fixture's forced hits for this test, so that what changes the wolf is the
    // repair and not damage from a blow.
    ScopedValue<int> no_blows(forced_outcome, -1);
    row.setup(w, wolf);
    // Created after the setup, so that only lines from here on are captured.
    LogCapture log;

    FIGHTS::instance().update();

    EXPECT_EQ(wolf->position, row.position);
    EXPECT_EQ(wolf->fighting != nullptr, row.keeps_opponent);
    const std::string logged = log.text();
    if (row.bug) {
        EXPECT_TRUE(has_bug(logged, row.bug)) << logged;
    } else {
        // Rows without an expected line reject any message from the update, not just the two known
        // ones.
        EXPECT_EQ(logged.find("FIGHTS::update()"), std::string::npos) << logged;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RepairTest, testing::ValuesIn(repair_cases),
                         [](const testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

} // namespace
