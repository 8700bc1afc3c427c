// The trades of mobiles: the carrion eater, the janitor, the executioner,
// the city guard, the pickpocket and the robber, each run once as the
// mobile update would.
#include "mob_features.h"

#include "character.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "script_value.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Walks the table up to the row whose name is null. An unknown name marks the test failed without
// stopping it, and the thief's feature comes back only because a reference must refer to
// something.
const FEATURE& job_feature(const char* name)
{
    for (const FEATURE_ROW* row = feature_table; row->name; ++row)
        if (!strcmp(row->name, name))
            return *row->feature;
    ADD_FAILURE() << "no feature " << name;
    return feature_thief;
}

bool holds_text(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The first seed after which the draws come out as asked. Both halves of
// the state vary: successive draws hang together too closely otherwise.
uint32_t seed_where(const std::function<bool()>& draws)
{
    // The product wraps in 32 bits, so seed 1 gives 2654435761 and seed 2 gives 1013904226 for the
    // first half, while the second half simply counts up.
    for (uint32_t seed = 1; seed < 200000; ++seed) {
        random_seed(seed * 2654435761u, seed);
        if (draws()) {
            // The predicate has used up the draws it looked at, so the generator is set back to
            // the same state and the code under test meets them from the start. That holds only if
            // the predicate draws in the order and with the ranges of that code, and if nothing
            // draws in between.
            random_seed(seed * 2654435761u, seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives the draws";
    return 0;
}

// The tiny world with output on: Ivan and Maria in the square hear
// everything, channels included, and no blow fells them.
class JobsTest : public ::testing::Test {
public:
    // Members are initialised in the order of their declaration, so the state and the override are
    // saved after the world and the capture have been built, and before the body changes them.
    JobsTest()
        : saved_state_(mud_state)
        , saved_override_(random_override())
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        // Zero means no forced value: number_range then follows the seeded generator, which the
        // tests built on seed_where rely on.
        random_set_override(0);
        random_seed(46, 64);
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            sturdy(ch);
            // Empty purses let the tests compare exact sums after setting only the money they
            // need.
            ch->gold = ch->silver = 0;
            cap.attach_playing(ch);
        }
        worker_proto = w.add_mob_proto(w.city, 3070, "работник worker", "работник||а|у|а|ом|е");
    }
    ~JobsTest() override
    {
        // The servant record is destroyed before the world, being declared after it, so mobiles
        // still pointing at it must let go here. When raise was not called the record is null, and
        // the loop changes nothing.
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            if (ch->undead == servant_record.get())
                ch->undead = nullptr;
        random_set_override(saved_override_);
        mud_state = saved_state_;
    }

    // Static and public, so that the captureless lambdas of the case tables can call it as well.
    static void sturdy(CHAR_DATA* ch) { ch->max_hit = ch->hit = 30000; }

    // A mobile of the city, at home in the square.
    CHAR_DATA* worker(int level, ROOM_INDEX_DATA* room = nullptr)
    {
        // Without a room the mobile goes to the square. What the tests measure afterwards, wait
        // and money, is set to zero below, so that a later value comes from the feature; wait, for
        // one, is expected to be exactly 12 or 0.
        CHAR_DATA* mob = w.add_mobile(worker_proto, room ? room : w.square);
        mob->level = level;
        mob->off_flags = 0;
        mob->wait = 0;
        mob->gold = mob->silver = 0;
        sturdy(mob);
        return mob;
    }

    // A damned player in the square, without a connection.
    CHAR_DATA* outlaw(const char* name, const char* rus_name)
    {
        CHAR_DATA* ch = w.add_player(name, rus_name, SEX_MALE, 10, w.square);
        sturdy(ch);
        // The list goes by the player's id. It is also what sets an outlaw apart from the guard
        // tests' brawler, who is otherwise made the same way.
        damned_list_add(ch->id);
        return ch;
    }

    // The record is made at the first call and shared by the mobiles raised in one test. The
    // fixture owns it and the mobile only points to it.
    void raise(CHAR_DATA* mob)
    {
        if (!servant_record)
            servant_record.reset(new (__FILE__, __LINE__) UNDEAD_DATA);
        mob->undead = servant_record.get();
    }

    // Declared first, so it is built before the capture and destroyed after it and after the
    // servant record. It is public because the case tables reach the square, Ivan and the
    // prototypes through it.
    TinyWorld w;
    OutputCapture cap;
    MOB_INDEX_DATA* worker_proto = nullptr;
    std::unique_ptr<UNDEAD_DATA> servant_record;

private:
    int64_t saved_state_;
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The carrion eater

struct FidoCase {
    const char* name;
    int item_type;
    // Goes into value[0] of the corpse. In the cases below a mobile's corpse is eaten with -1
    // there and left alone with 0.
    int first_value;
    bool law;
    bool filled;  // something lies in the corpse
    // Makes the mobile unfit before it acts; null leaves it as worker made it.
    void (*spoil)(CHAR_DATA* fido);
    bool eaten;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const FidoCase& c, std::ostream* os) { *os << c.name; }

// A mobile's corpse is eaten even when something lies in it, a player's only when it is empty and
// the room is under the law. The sleeping and the blind eater get a corpse that would otherwise be
// eaten, so their state alone decides.
const FidoCase fido_cases[] = {
    {"mobile_corpse", ITEM_CORPSE_NPC, -1, false, true, nullptr, true},
    {"mobile_corpse_marked", ITEM_CORPSE_NPC, 0, false, false, nullptr, false},
    {"empty_player_corpse_under_law", ITEM_CORPSE_PC, 0, true, false, nullptr, true},
    {"empty_player_corpse_outside_law", ITEM_CORPSE_PC, 0, false, false, nullptr, false},
    {"full_player_corpse_under_law", ITEM_CORPSE_PC, 0, true, true, nullptr, false},
    {"asleep", ITEM_CORPSE_NPC, -1, false, false, [](CHAR_DATA* fido) { fido->position = POS_SLEEPING; }, false},
    {"blind", ITEM_CORPSE_NPC, -1, false, false, [](CHAR_DATA* fido) { fido->affected_by |= AFF_BLIND; }, false},
};

class FidoTest : public JobsTest, public ::testing::WithParamInterface<FidoCase> {};

TEST_P(FidoTest, EatsOnlyTheCorpsesItMay)
{
    const FidoCase& c = GetParam();
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3060, c.item_type, "труп corpse", "труп||а|у||ом|е");
    OBJ_DATA* corpse = w.add_object(proto, w.square);
    corpse->value[0] = c.first_value;
    OBJ_DATA* ring = nullptr;
    if (c.filled) {
        // Called a ring here but made from the torch prototype; any object would do to make the
        // corpse a full one.
        ring = create_object(w.torch_proto, 0, false);
        ring->into_container(corpse);
    }
    if (c.law)
        w.square->room_flags |= ROOM_LAW;
    CHAR_DATA* fido = worker(5);
    if (c.spoil)
        c.spoil(fido);

    job_feature("spec_fido").act(fido);

    EXPECT_EQ(!corpse->valid, c.eaten);
    EXPECT_EQ(holds_text(cap.take(w.ivan), "с жадностью пожирает труп."), c.eaten);
    EXPECT_EQ(fido->wait, c.eaten ? 12 : 0);
    if (ring) {
        // An object inside a container has no room of its own, so in_room stays null while the
        // corpse is whole and becomes the square once the corpse is gone.
        EXPECT_EQ(ring->in_room, c.eaten ? w.square : nullptr) << "what the dead carried stays on the floor";
    }
}

// The case's name becomes the end of the test's name, so names must differ within a table and keep
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Corpses, FidoTest, ::testing::ValuesIn(fido_cases),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The janitor

ScriptValue refuse_janitor(const Vector<ScriptValue>&) { return ScriptValue(1); }

struct JanitorCase {
    const char* name;
    int item_type;
    // Matters for things that are neither trash nor drink containers: a light at 9 is picked up
    // and one at 10 is left, while trash and drinks go even at 500.
    int cost;
    bool takeable;
    // The object gets a GET handler that returns 1, which keeps it on the floor although it is
    // trash and may be taken.
    bool refused_by_script;
    bool taken;
};

void PrintTo(const JanitorCase& c, std::ostream* os) { *os << c.name; }

const JanitorCase janitor_cases[] = {
    {"dear_trash", ITEM_TRASH, 500, true, false, true},
    {"dear_drink", ITEM_DRINK_CON, 500, true, false, true},
    {"cheap_light", ITEM_LIGHT, 9, true, false, true},
    {"light_worth_ten", ITEM_LIGHT, 10, true, false, false},
    {"fixed_trash", ITEM_TRASH, 0, false, false, false},
    {"trash_whose_script_refuses", ITEM_TRASH, 0, true, true, false},
};

class JanitorTest : public JobsTest, public ::testing::WithParamInterface<JanitorCase> {};

TEST_P(JanitorTest, PicksUpRubbishOnly)
{
    const JanitorCase& c = GetParam();
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3061, c.item_type, "вещь thing", "вещ|ь|и|и|ь|ью|и");
    OBJ_DATA* obj = w.add_object(proto, w.square);
    obj->cost = c.cost;
    // Overwrites all the wear flags, so that taking hangs on this single bit.
    obj->wear_flags = c.takeable ? ITEM_TAKE : 0;
    if (c.refused_by_script)
        add_native_event(obj->events, EVENTS_OBJECT, "GET", refuse_janitor);
    CHAR_DATA* janitor = worker(5);

    feature_janitor.act(janitor);

    EXPECT_EQ(obj->carried_by, c.taken ? janitor : nullptr);
    EXPECT_EQ(holds_text(cap.take(w.ivan), "подбирает мусор."), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Objects, JanitorTest, ::testing::ValuesIn(janitor_cases),
    [](const auto& info) { return std::string(info.param.name); });

// The newest object lies first, so the janitor meets guarded, then second, then first. A refusal
// must not end its search, or the guarded thing would keep it from the rest of the floor for good;
// a success must end it, so one object goes per call.
TEST_F(JobsTest, JanitorTakesOneObjectPerUpdatePassingOverARefusal)
{
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3061, ITEM_TRASH, "мусор trash", "мусор||а|у||ом|е");
    proto->wear_flags = ITEM_TAKE;
    OBJ_DATA* first = w.add_object(proto, w.square);
    OBJ_DATA* second = w.add_object(proto, w.square);
    OBJ_DATA* guarded = w.add_object(proto, w.square); // first on the floor
    // The handler hangs on this one object and not on the prototype, so the other two can still be
    // taken.
    add_native_event(guarded->events, EVENTS_OBJECT, "GET", refuse_janitor);
    CHAR_DATA* janitor = worker(5);

    feature_janitor.act(janitor);
    EXPECT_EQ(guarded->in_room, w.square);
    EXPECT_EQ(second->carried_by, janitor);
    EXPECT_EQ(first->in_room, w.square);

    feature_janitor.act(janitor);
    EXPECT_EQ(first->carried_by, janitor);
    EXPECT_EQ(guarded->in_room, w.square);
}

struct JobIdleCase {
    const char* name;
    // Gets the whole fixture and not just the mobile, since some cases raise the mobile, bring in
    // other characters or change the room.
    void (*spoil)(JobsTest& t, CHAR_DATA* mob);
};

void PrintTo(const JobIdleCase& c, std::ostream* os) { *os << c.name; }

const JobIdleCase janitor_idle_cases[] = {
    {"asleep", [](JobsTest&, CHAR_DATA* mob) { mob->position = POS_SLEEPING; }},
    {"charmed", [](JobsTest&, CHAR_DATA* mob) { mob->affected_by |= AFF_CHARM; }},
    {"raised_undead", [](JobsTest& t, CHAR_DATA* mob) { t.raise(mob); }},
};

class JanitorIdleTest : public JobsTest, public ::testing::WithParamInterface<JobIdleCase> {};

// The trash is of the kind the janitor takes in the tests above, so only the spoiled state can
// keep it on the floor.
TEST_P(JanitorIdleTest, LeavesTheRubbish)
{
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3061, ITEM_TRASH, "мусор trash", "мусор||а|у||ом|е");
    proto->wear_flags = ITEM_TAKE;
    OBJ_DATA* trash = w.add_object(proto, w.square);
    CHAR_DATA* janitor = worker(5);
    GetParam().spoil(*this, janitor);
    feature_janitor.act(janitor);
    EXPECT_EQ(trash->in_room, w.square);
}

INSTANTIATE_TEST_SUITE_P(States, JanitorIdleTest, ::testing::ValuesIn(janitor_idle_cases),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The executioner

TEST_F(JobsTest, ExecutionerShoutsTheKillersNameAndAttacks)
{
    // No step here damns anybody: Maria is on the list already when the test begins, which is why
    // the idle cases below have to clear it.
    CHAR_DATA* executioner = worker(30);
    feature_executioner.act(executioner);
    const std::string heard = cap.take(w.ivan);
    EXPECT_TRUE(holds_text(heard, "Maria")) << heard;
    EXPECT_TRUE(holds_text(heard, " - убийца!  ПУСТЬ ВОСТОРЖЕСТВУЕТ СПРАВЕДЛИВОСТЬ!  ЖАЖДУ КРОООВИ!!!")) << heard;
    EXPECT_EQ(executioner->fighting, w.maria);
}

const JobIdleCase executioner_idle_cases[] = {
    {"asleep", [](JobsTest&, CHAR_DATA* mob) { mob->position = POS_SLEEPING; }},
    {"fighting", [](JobsTest& t, CHAR_DATA* mob) { FIGHTS::engage_pair(mob, t.worker(5)); }},
    {"killer_not_playing",
        [](JobsTest& t, CHAR_DATA*) {
            // Maria must come off the list first, or the executioner would go for her. Petr is
            // then the one damned player, and he has no connection.
            damned_list_clear();
            t.outlaw("Petr", "Пётр||а|у|а|ом|е");
        }},
    {"nobody_damned", [](JobsTest&, CHAR_DATA*) { damned_list_clear(); }},
};

class ExecutionerIdleTest : public JobsTest, public ::testing::WithParamInterface<JobIdleCase> {};

TEST_P(ExecutionerIdleTest, NeitherShoutsNorAttacks)
{
    CHAR_DATA* executioner = worker(30);
    GetParam().spoil(*this, executioner);
    // Read after the spoiling, because in the fighting case the executioner already has a foe and
    // must keep that same one.
    CHAR_DATA* before = executioner->fighting;
    feature_executioner.act(executioner);
    EXPECT_FALSE(holds_text(cap.take(w.ivan), "убийца!"));
    EXPECT_EQ(executioner->fighting, before);
}

INSTANTIATE_TEST_SUITE_P(States, ExecutionerIdleTest, ::testing::ValuesIn(executioner_idle_cases),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The city guard

const char* const GUARD_BRAWL_CRY = "СПАСАЙ БЕЗЗАЩИТНЫХ!!  БАНЗАЙ!!";
// The two cries tell which reason moved the guard: this one goes with a damned player, the other
// with a brawl between players.
const char* const GUARD_OUTLAW_CRY = "Вон из города, нарушитель законов!";

class CityGuardTest : public JobsTest {
protected:
    CHAR_DATA* brawler(const char* name, const char* rus_name)
    {
        CHAR_DATA* ch = w.add_player(name, rus_name, SEX_MALE, 10, w.square);
        sturdy(ch);
        return ch;
    }
};

// Anton and Fedor each began a fight, being the first argument of engage_pair. The guard goes down
// the room's list and a later starter replaces an earlier one, so Anton wins. Maria, who is
// damned, stands there too, and the cry shows that the brawl comes before her.
TEST_F(CityGuardTest, AttacksTheLastStarterFound)
{
    // The room lists the newest first: Fedor, Egor, Boris, Anton.
    CHAR_DATA* anton = brawler("Anton", "Антон||а|у|а|ом|е");
    CHAR_DATA* boris = brawler("Boris", "Борис||а|у|а|ом|е");
    CHAR_DATA* egor = brawler("Egor", "Егор||а|у|а|ом|е");
    CHAR_DATA* fedor = brawler("Fedor", "Фёдор||а|у|а|ом|е");
    ASSERT_NE(FIGHTS::engage_pair(anton, boris), nullptr);
    ASSERT_NE(FIGHTS::engage_pair(fedor, egor), nullptr);
    // The result rests on the order of the room's list, so that order is checked before the guard
    // arrives.
    ASSERT_EQ(w.square->people, fedor);
    CHAR_DATA* guard = worker(30);

    feature_guard.act(guard);

    EXPECT_EQ(guard->fighting, anton) << "Fedor's fight is found first, Anton's last";
    EXPECT_TRUE(holds_text(cap.take(w.ivan), GUARD_BRAWL_CRY));
}

TEST_F(CityGuardTest, WithoutAStarterPicksABrawler)
{
    CHAR_DATA* anton = brawler("Anton", "Антон||а|у|а|ом|е");
    CHAR_DATA* boris = brawler("Boris", "Борис||а|у|а|ом|е");
    FIGHT_DATA* fight = FIGHTS::engage_pair(anton, boris);
    ASSERT_NE(fight, nullptr);
    // With the starter gone neither fighter is to blame, and the test accepts an attack on either
    // of them.
    fight->starter = nullptr;
    CHAR_DATA* guard = worker(30);

    feature_guard.act(guard);

    EXPECT_TRUE(guard->fighting == anton || guard->fighting == boris);
    EXPECT_TRUE(holds_text(cap.take(w.ivan), GUARD_BRAWL_CRY));
}

// Ivan's fight with the wolf would bring the brawl cry if it counted as a brawl. The guard turns
// to the damned instead, and again the last one found is taken: Petr is passed first, then Maria.
TEST_F(CityGuardTest, ThePlayerFightingAMobileIsNoBrawlButAKillerIs)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    sturdy(wolf);
    ASSERT_NE(FIGHTS::engage_pair(w.ivan, wolf), nullptr);
    CHAR_DATA* petr = outlaw("Petr", "Пётр||а|у|а|ом|е"); // listed before Maria
    CHAR_DATA* guard = worker(30);

    feature_guard.act(guard);
    EXPECT_EQ(guard->fighting, w.maria) << "the last damned player it sees";
    EXPECT_TRUE(holds_text(cap.take(w.ivan), GUARD_OUTLAW_CRY));

    // The guard has to be out of its first fight before it can choose anew. With Maria invisible,
    // Petr is the last damned player it can see.
    cease_fighting(guard);
    w.maria->affected_by |= AFF_INVISIBLE;
    feature_guard.act(guard);
    EXPECT_EQ(guard->fighting, petr);
}

struct CityGuardIdleCase {
    const char* name;
    void (*spoil)(TinyWorld& w, CHAR_DATA* guard);
};

void PrintTo(const CityGuardIdleCase& c, std::ostream* os) { *os << c.name; }

const CityGuardIdleCase guard_idle_cases[] = {
    {"charmed", [](TinyWorld&, CHAR_DATA* guard) { guard->affected_by |= AFF_CHARM; }},
    {"away_from_home",
        [](TinyWorld& w, CHAR_DATA* guard) {
            // Maria moves along with the guard, so the killer is still before its eyes and only
            // the distance from home holds it back.
            for (CHAR_DATA* ch : {guard, w.maria}) {
                ch->remove_from_room(false);
                ch->put_in_room(w.glade, false);
            }
        }},
    {"asleep", [](TinyWorld&, CHAR_DATA* guard) { guard->position = POS_SLEEPING; }},
    {"safe_room", [](TinyWorld& w, CHAR_DATA*) { w.square->room_flags |= ROOM_SAFE; }},
    {"killer_unseen", [](TinyWorld& w, CHAR_DATA*) { w.maria->affected_by |= AFF_INVISIBLE; }},
};

class CityGuardIdleTest : public CityGuardTest, public ::testing::WithParamInterface<CityGuardIdleCase> {};

// Maria is damned and in the guard's room in every case, and a guard of the same level attacks her
// in the test above, so the spoiled condition is what spares her.
TEST_P(CityGuardIdleTest, LetsTheKillerBe)
{
    CHAR_DATA* guard = worker(30);
    GetParam().spoil(w, guard);
    feature_guard.act(guard);
    EXPECT_EQ(guard->fighting, nullptr);
    EXPECT_EQ(w.maria->fighting, nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, CityGuardIdleTest, ::testing::ValuesIn(guard_idle_cases),
    [](const auto& info) { return std::string(info.param.name); });

// Stands apart from the table because its cases get only the world and the guard, while raise
// belongs to the fixture.
TEST_F(CityGuardTest, ARaisedServantKeepsNoWatch)
{
    CHAR_DATA* guard = worker(30);
    raise(guard);
    feature_guard.act(guard);
    EXPECT_EQ(guard->fighting, nullptr);
}

// ---------------------------------------------------------------------------
// The pickpocket: a level-10 thief in the square with Ivan; Maria, an
// immortal for the occasion, only watches.

class ThiefTest : public JobsTest {
protected:
    ThiefTest()
    {
        // Takes Maria out of the thief's choice, which leaves Ivan as the victim and her capture
        // as a record of what an onlooker hears.
        w.maria->level = 102;
        thief = worker(10);
    }

    // A seed under which Ivan passes the one-in-32 roll.
    static uint32_t noticed_roll() { return seed_where([] { return random_bits(5) == 0; }); }

    CHAR_DATA* thief = nullptr;
};

// The draws come in this order: the one-in-32 roll, the chance of being noticed, the first draw
// and the percentage. Half of level 10 is 5, and a first draw of 3 is below it, so the second draw
// is used: an 8 would move 1000 * 8 / 100 = 80 gold.
TEST_F(ThiefTest, AFirstDrawBelowHalfTheLevelStealsTheSecondDrawsPercentage)
{
    w.ivan->gold = 1000;
    int second = 0;
    seed_where([&] {
        if (random_bits(5) != 0 || number_range(0, 10) == 0 || number_range(1, 20) != 3)
            return false;
        second = number_range(1, 20);
        // A percentage of 3 would look like the first draw used again, and 5 like the fallback to
        // half the level, so both are ruled out to keep the sums telling.
        return second != 3 && second != 5;
    });

    feature_thief.act(thief);

    EXPECT_EQ(thief->gold, 1000 * second / 100);
    EXPECT_EQ(w.ivan->gold, 1000 - 1000 * second / 100);
    EXPECT_EQ(cap.take(w.maria), "") << "a theft nobody noticed";
}

struct TheftCase {
    const char* name;
    int forced;  // every number_range draw
    int gold, silver;
    int stolen_gold, stolen_silver;
};

void PrintTo(const TheftCase& c, std::ostream* os) { *os << c.name; }

// For the level-10 thief 5% of 1000 is 50. Of a million it would be 50000, but the gold stops at
// 1000 and the silver at 2500, which is the level squared times 10 and times 25.
const TheftCase theft_cases[] = {
    // 7 is not below 5: half the level, 5%.
    {"half_the_level", 7, 1000, 1000, 50, 50},
    {"capped_at_level_squared", 20, 1000000, 1000000, 1000, 2500},
    {"penniless", 7, 0, 0, 0, 0},
};

class TheftTest : public ThiefTest, public ::testing::WithParamInterface<TheftCase> {};

TEST_P(TheftTest, StealsItsShare)
{
    const TheftCase& c = GetParam();
    w.ivan->gold = c.gold;
    w.ivan->silver = c.silver;
    // The seed settles the one-in-32 roll, and the override set next settles the number_range
    // draws that follow it. Both 7 and 20 are non-zero, so the theft goes unnoticed, and neither
    // is below 5, so the share is 5%.
    noticed_roll();
    random_set_override(c.forced);

    feature_thief.act(thief);

    EXPECT_EQ(thief->gold, c.stolen_gold);
    EXPECT_EQ(thief->silver, c.stolen_silver);
    EXPECT_EQ(w.ivan->gold, c.gold - c.stolen_gold);
    EXPECT_EQ(w.ivan->silver, c.silver - c.stolen_silver);
}

INSTANTIATE_TEST_SUITE_P(Amounts, TheftTest, ::testing::ValuesIn(theft_cases),
    [](const auto& info) { return std::string(info.param.name); });

// A zero in the draw from 0 to 10 gives the thief away to a waking victim, and nothing is taken.
// For a sleeper the same zero does not count, and the theft goes on.
TEST_F(ThiefTest, AnAwakeVictimMayNoticeASleepingOneNever)
{
    w.ivan->gold = 1000;
    noticed_roll();
    random_set_override(-1); // number_range (0, 10) is 0
    feature_thief.act(thief);
    EXPECT_EQ(w.ivan->gold, 1000);
    EXPECT_TRUE(holds_text(cap.take(w.ivan), "чуть не залез к тебе в кошелёк!"));
    EXPECT_TRUE(holds_text(cap.take(w.maria), "пытается обокрасть Ивана!"));

    w.ivan->position = POS_SLEEPING;
    // The first attempt has moved the generator on, so the roll must be set up again. The override
    // still stands: both later draws are 1, 1 is below 5, and 1% of 1000 leaves 990.
    noticed_roll();
    feature_thief.act(thief);
    EXPECT_EQ(w.ivan->gold, 990) << "the lowest draws: 1%";
    EXPECT_EQ(cap.take(w.maria), "");
}

const JobIdleCase thief_idle_cases[] = {
    {"roll_missed", [](JobsTest&, CHAR_DATA*) { seed_where([] { return random_bits(5) != 0; }); }},
    {"sitting", [](JobsTest&, CHAR_DATA* mob) { mob->position = POS_RESTING; }},
    {"charmed", [](JobsTest&, CHAR_DATA* mob) { mob->affected_by |= AFF_CHARM; }},
    {"raised_undead", [](JobsTest& t, CHAR_DATA* mob) { t.raise(mob); }},
    {"safe_room", [](JobsTest& t, CHAR_DATA*) { t.w.square->room_flags |= ROOM_SAFE; }},
    {"victim_unseen", [](JobsTest& t, CHAR_DATA*) { t.w.ivan->affected_by |= AFF_INVISIBLE; }},
    {"victim_fighting",
        [](JobsTest& t, CHAR_DATA*) {
            CHAR_DATA* wolf = t.w.add_mobile(t.w.wolf_proto, t.w.ivan->in_room);
            JobsTest::sturdy(wolf);
            FIGHTS::engage_pair(t.w.ivan, wolf);
        }},
};

class ThiefIdleTest : public ThiefTest, public ::testing::WithParamInterface<JobIdleCase> {};

TEST_P(ThiefIdleTest, StealsNothing)
{
    w.ivan->gold = 1000;
    noticed_roll();
    // Must come after noticed_roll, since the roll_missed case replaces the seed with one that
    // fails the roll.
    GetParam().spoil(*this, thief);
    feature_thief.act(thief);
    EXPECT_EQ(w.ivan->gold, 1000);
    EXPECT_EQ(thief->gold, 0);
}

INSTANTIATE_TEST_SUITE_P(States, ThiefIdleTest, ::testing::ValuesIn(thief_idle_cases),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The robber

struct PurseCase {
    const char* name;
    unsigned bits; // the two random bits of its round
    int gold;
    // Zero and -1 differ: at zero the purse is cut, with its messages and its wait, though no gold
    // moves; at -1 nothing of the kind happens.
    int cut; // gold that changes hands; -1: no cut at all
    bool flees;
};

void PrintTo(const PurseCase& c, std::ostream* os) { *os << c.name; }

// Of the four values of two bits, 0 cuts, 1 flees, and 2 and 3 do nothing. The cut is a tenth
// rounded down, so 105 gives 10 and 5 gives 0. An empty purse turns a cut into flight.
const PurseCase purse_cases[] = {
    {"cut", 0, 105, 10, false},
    {"cut_a_poor_purse", 0, 5, 0, false},
    {"no_gold_to_cut", 0, 0, -1, true},
    {"flees_instead", 1, 105, -1, true},
    {"waits", 2, 105, -1, false},
    {"waits_too", 3, 105, -1, false},
};

class PurseTest : public JobsTest, public ::testing::WithParamInterface<PurseCase> {};

TEST_P(PurseTest, CutsThePurseOnlyOnItsDraw)
{
    const PurseCase& c = GetParam();
    CHAR_DATA* robber = worker(10);
    ASSERT_NE(FIGHTS::engage_pair(robber, w.ivan), nullptr);
    // Drops what the start of the fight printed, so that the checks below see the robber's own
    // round.
    cap.take(w.ivan);
    cap.take(w.maria);
    w.ivan->gold = c.gold;
    // Seeded last, right before the act, so that the setup cannot use up the draw.
    seed_where([&] { return random_bits(2) == c.bits; });

    job_feature("spec_nasty").act(robber);

    const bool cut = c.cut >= 0;
    EXPECT_EQ(w.ivan->gold, c.gold - std::max(c.cut, 0));
    EXPECT_EQ(robber->gold, std::max(c.cut, 0));
    EXPECT_EQ(robber->in_room != w.square, c.flees);
    // The wait is checked only for a robber that stayed: 12 after a cut, even one that brought no
    // gold, and 0 after merely waiting.
    if (!c.flees) {
        EXPECT_EQ(robber->wait, cut ? 12 : 0);
    }
    EXPECT_EQ(holds_text(cap.take(w.ivan), "разодрал твой кошелёк, и золото рассыпалось!"), cut);
    EXPECT_EQ(holds_text(cap.take(w.maria), "Ивану разрезали кошелёк!"), cut);
}

INSTANTIATE_TEST_SUITE_P(Draws, PurseTest, ::testing::ValuesIn(purse_cases),
    [](const auto& info) { return std::string(info.param.name); });

// Without the aggressive flag the robber leaves both players alone. With it a level-11 robber
// passes over Ivan, one below, and attacks Maria, one above.
TEST_F(JobsTest, AggressiveRobberGoesForAPlayerALittleAboveIt)
{
    CHAR_DATA* robber = worker(11); // Ivan (10) is below it, Maria (12) above
    job_feature("spec_nasty").act(robber);
    EXPECT_EQ(robber->fighting, nullptr) << "only the aggressive attack";

    robber->act |= ACT_AGGRESSIVE;
    job_feature("spec_nasty").act(robber);
    EXPECT_EQ(robber->fighting, w.maria);

    CHAR_DATA* elder = worker(12);
    elder->act |= ACT_AGGRESSIVE;
    // For the level-12 elder Maria is now too far above and Ivan, at 10, is still below, so nobody
    // is left to attack.
    w.maria->level = 22; // ten above
    job_feature("spec_nasty").act(elder);
    EXPECT_EQ(elder->fighting, nullptr);
}

} // namespace
