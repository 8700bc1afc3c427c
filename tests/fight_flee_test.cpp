// Fleeing out of a fight (plain, leaving the tail, jumping), the flight at
// wimpy, the exits a fleeing character may take, and rescuing.
#include "handlers.h"

#include "act_move.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_commands.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "stats.h"
#include "update.h"
#include "std/scoped_value.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Serves both as a door number for add_exit and as an index into ways, which share one numbering.
constexpr int NORTH = 0;
constexpr int FLEE_PENALTY = 10;

// A yard (3060) with a way out in each of the six directions (3061..3066);
// Ivan, a warrior who may learn the jump (once a ninja) and the rescue, and
// a wolf there. Maria watches from the yard.
class FleeTest : public ::testing::Test {
public:
    // The skill table is global, so the lowered level for the jump is held by a ScopedValue member
    // and lasts as long as the fixture. No roll is forced here: a test that needs a certain roll
    // sets the override itself.
    FleeTest()
        : saved_override_(random_override()), jump_level_(skill_table[gsn_flee_jump].levels[0], 1)
    {
        // Fixed seeds make the unforced rolls repeatable, which matters to
        // DazedFlightPassesOneExitInNine, where 900 flights are counted against a band.
        random_seed(777, 13);
        yard = w.add_room(w.city, 3060, "Двор");
        // Door 0 leads to room 3061 and door 5 to 3066. The side rooms get no exits of their own,
        // and NowhereToRun depends on that.
        for (int door = 0; door < 6; ++door) {
            ways[door] = w.add_room(w.city, 3061 + door, "Закоулок");
            w.add_exit(yard, door, ways[door]);
        }
        ivan = w.ivan;
        maria = w.maria;
        transfer_char(ivan, yard, true);
        transfer_char(maria, yard, true);
        ivan->pcdata->char_class = CLASS_WARRIOR;
        ivan->exp = level_exp_cost(ivan, -1) * (ivan->level + 1) - 1000;
        wolf = w.add_mobile(w.wolf_proto, yard);
        for (CHAR_DATA* ch : {ivan, maria})
            cap.attach(ch);
    }
    ~FleeTest() override { random_set_override(saved_override_); }

    void flee(CHAR_DATA* ch, const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_flee(ch, line);
    }

    // A failed ASSERT returns from this helper alone, not from the test that called it. Callers
    // therefore wrap it in ASSERT_NO_FATAL_FAILURE or ask HasFatalFailure afterwards. It also
    // checks that starting the fight sets both sides against each other.
    void ivan_fights_wolf()
    {
        begin_fighting(ivan, wolf);
        ASSERT_EQ(ivan->fighting, wolf);
        ASSERT_EQ(wolf->fighting, ivan);
    }

    TinyWorld w;
    OutputCapture cap;
    ROOM_INDEX_DATA* yard = nullptr;
    ROOM_INDEX_DATA* ways[6] = {};
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
    ScopedValue<int> jump_level_;
};

// ---------------------------------------------------------------------------
// Refusals, in the order they are checked

struct FleeRefusal {
    const char* name;
    // Starts the fight itself where the row needs one, so a row can also describe a character at
    // peace.
    std::function<void(FleeTest&)> setup;
    const char* argument;
    const char* said;
};
void PrintTo(const FleeRefusal& c, std::ostream* os) { *os << c.name; }

class FleeRefusalTest : public FleeTest, public ::testing::WithParamInterface<FleeRefusal> {};

void fighting_wolf(FleeTest& t) { t.ivan_fights_wolf(); }

const FleeRefusal flee_refusals[] = {
    {"InTheShell",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         t.ivan->comm |= COMM_SHELL;
     },
     "north", "Из панциря покажись?\r\n"},
    {"AtPeace", [](FleeTest& t) { t.ivan->position = POS_FIGHTING; }, "north", "Ты не воюешь в данный момент.\r\n"},
    {"NoSuchWay", fighting_wolf, "sideways", "Куда бежать?!\r\n"},
    {"NoSuchManner", fighting_wolf, "north crawl", "Как бежать?!\r\n"},
    {"NoJumpToFallBackOn", fighting_wolf, "north", "Ты не способен выбрать направление бегства!\r\n"},
    {"JumpNamedWithoutTheSkill", fighting_wolf, "север прыжок", "Ты не способен выбрать направление бегства!\r\n"},
    {"TailOfATaillessRace", fighting_wolf, "north tail", "Ты ищешь у себя хвост, но находишь только задницу.\r\n"},
    {"TailAlreadyLost",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         // The flag goes on the race record while the part is taken from Ivan's own body. The two
         // together mean a tail that was lost, as opposed to a race that has none, and the answers
         // differ.
         t.w.human->flags |= RACE_TAIL;
         t.ivan->parts &= ~PART_TAIL;
     },
     "north", "У тебя ещё не отрос новый хвост!\r\n"},
    {"TaillessNinjaWouldJump",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         t.w.human->flags |= RACE_TAIL;
         t.ivan->parts &= ~PART_TAIL;
         // This flag is the one difference from the row above. It makes a plain flight fall back
         // on the jump instead of the tail, and as the jump is at 0 here, the refusal is about
         // choosing the way and not about the missing tail.
         t.ivan->act |= ACT_NINJA;
     },
     "north", "Ты не способен выбрать направление бегства!\r\n"},
};

TEST_P(FleeRefusalTest, StaysWithoutLag)
{
    const FleeRefusal& c = GetParam();
    // With the jump at 0 the rows that would fall back on it are refused. A learned jump would let
    // Ivan try it and perhaps leave the yard.
    ivan->pcdata->learned[gsn_flee_jump] = 0;
    ASSERT_NO_FATAL_FAILURE(c.setup(*this));
    cap.take(ivan);
    flee(ivan, c.argument);
    EXPECT_EQ(cap.take(ivan), c.said);
    EXPECT_EQ(ivan->in_room, yard);
    EXPECT_EQ(ivan->wait, 0);
    // Holds for the AtPeace row, which puts Ivan in the fighting position without a foe. The
    // refusal must also bring that stale position back to standing.
    if (!ivan->fighting) {
        EXPECT_EQ(ivan->position, POS_STANDING);
    }
}

INSTANTIATE_TEST_SUITE_P(Flee, FleeRefusalTest, ::testing::ValuesIn(flee_refusals),
                         [](const ::testing::TestParamInfo<FleeRefusal>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The ways of getting out

TEST_F(FleeTest, JumpMasterLeavesAndPaysTenPoints)
{
    ASSERT_NO_FATAL_FAILURE(ivan_fights_wolf());
    // With this flag a direction alone is enough to choose the jump; the command does not have to
    // name it.
    ivan->act |= ACT_NINJA;
    ivan->pcdata->learned[gsn_flee_jump] = 100;
    const int64_t exp = ivan->exp;
    random_set_override(1);
    cap.take(ivan);
    cap.take(maria);

    flee(ivan, "north");

    EXPECT_EQ(ivan->in_room, ways[NORTH]);
    // The penalty is compared exactly, so any other change of experience on the way out would fail
    // the test too.
    EXPECT_EQ(ivan->exp, exp - FLEE_PENALTY);
    EXPECT_EQ(ivan->fighting, nullptr);
    EXPECT_EQ(wolf->fighting, nullptr);
    const std::string told = cap.take(ivan);
    EXPECT_EQ(told.find("Ты делаешь гигантский прыжок, уходя из-под ударов!\r\n"), 0u) << told;
    EXPECT_NE(told.find("Ты спасаешься бегством!\r\n"), std::string::npos) << told;
    // Maria's output is compared whole: the onlookers see the jump first, then the flight with its
    // direction, and nothing else.
    EXPECT_EQ(cap.take(maria), "Иван делает гигантский прыжок, уходя из-под ударов!\r\nИван сбежал на север!\r\n");
}

// The jump reads the skill as if undazed and then halves it for the daze.
TEST_F(FleeTest, DazedJumpIsHalfTheSkill)
{
    struct Case {
        int roll;
        bool leaves;
    };
    // A skill of 50 halved gives 25. A roll of 25 still succeeds and 26 fails, so the pair pins
    // both the halving and the fact that a roll equal to the chance passes.
    for (const Case& c : {Case{25, true}, Case{26, false}}) {
        SCOPED_TRACE(c.roll);
        // The first case ends outside the yard, so Ivan is brought back before the fight is set up
        // again.
        transfer_char(ivan, yard, true);
        ASSERT_NO_FATAL_FAILURE(ivan_fights_wolf());
        ivan->act |= ACT_NINJA;
        ivan->pcdata->learned[gsn_flee_jump] = 50;
        ivan->daze = 30;
        // Cleared so that the 12 checked below can come from the stumble alone.
        ivan->wait = 0;
        random_set_override(c.roll);
        cap.take(ivan);
        flee(ivan, "north");
        EXPECT_EQ(ivan->in_room != yard, c.leaves);
        if (!c.leaves) {
            EXPECT_EQ(cap.take(ivan).find("Ты пытаешься сделать гигантский прыжок, но спотыкаешься!\r\n"), 0u);
            EXPECT_EQ(ivan->wait, 12);
        }
    }
}

TEST_F(FleeTest, TailStaysWithTheOpponent)
{
    // The tail left behind becomes an object of its own, which the loop at the end looks for, so
    // the body part prototypes have to exist before the flight.
    w.add_body_part_protos(w.city);
    OBJ_INDEX_DATA* spike_proto = w.add_obj_proto(w.city, 3070, ITEM_TAIL_WEAPON, "spike шип", "шип||а|у||ом|е");
    spike_proto->wear_flags = ITEM_WEAR_TAIL;
    w.human->flags |= RACE_TAIL;
    // Ivan was made before his race got the tail, so the part is added to his body as well as the
    // flag to the race.
    ivan->parts |= PART_TAIL;
    OBJ_DATA* spike = w.give_object(spike_proto, ivan);
    equip_char(spike, WEAR_TAIL);
    // A precondition: if the spike were not worn on the tail, finding it with the wolf later would
    // prove nothing about the flight.
    ASSERT_EQ(spike->wear_loc, WEAR_TAIL);
    ASSERT_NO_FATAL_FAILURE(ivan_fights_wolf());
    cap.take(ivan);

    flee(ivan, "north");

    EXPECT_EQ(cap.take(ivan).find("Ты решил пожертвовать хвостом, но спастись!\r\n"), 0u);
    EXPECT_EQ(ivan->in_room, ways[NORTH]) << "the daze of the lost tail does not hold the one flight back";
    EXPECT_FALSE(ivan->parts & PART_TAIL);
    EXPECT_GT(ivan->daze, 0);
    EXPECT_EQ(spike->carried_by, wolf);
    bool tail_given = false;
    // The wolf receives the spike as well as the tail, so the whole list is walked and the tail is
    // told apart by its vnum of 39. The check on prototype guards against objects that have none.
    for (OBJ_DATA* obj = wolf->carrying; obj; obj = obj->next_content)
        tail_given |= obj->prototype && obj->prototype->vnum == 39;
    EXPECT_TRUE(tail_given);
}

// Dazed and without anesthesia, each of the six tries gets past its exit
// with probability 1/9: about half of the flights fail.
TEST_F(FleeTest, DazedFlightPassesOneExitInNine)
{
    // With a chance of 0.507, about 456 of 900 flights succeed and the standard deviation is about
    // 15. The bounds below come to 396 and 522, some four deviations away on either side, so
    // chance hardly reaches them while a wrong probability does.
    constexpr int RUNS = 900;
    int escaped = 0;
    for (int run = 0; run < RUNS; ++run) {
        transfer_char(ivan, yard, true);
        ASSERT_NO_FATAL_FAILURE(ivan_fights_wolf());
        ivan->daze = 100;
        ivan->wait = 0;
        // Movement points are refilled so that flights in earlier runs cannot tire Ivan and lower
        // the count for another reason than the daze.
        ivan->move = ivan->max_move;
        flee(ivan, "");
        escaped += ivan->in_room != yard;
    }
    cap.take(ivan);
    // 1 - (8/9)^6 = 0.507
    EXPECT_GT(escaped, RUNS * 44 / 100);
    EXPECT_LT(escaped, RUNS * 58 / 100);

    // The daze stays at 100 and the anesthesia is the change. Twenty flights in a row must now
    // succeed, which at the former chance of about one half would happen roughly once in 800000
    // tries.
    ivan->affected_by |= int64_t(AFF_ANESTHESIA);
    for (int run = 0; run < 20; ++run) {
        transfer_char(ivan, yard, true);
        ASSERT_NO_FATAL_FAILURE(ivan_fights_wolf());
        ivan->daze = 100;
        ivan->move = ivan->max_move;
        flee(ivan, "");
        EXPECT_NE(ivan->in_room, yard) << "anesthesia lets the dazed through";
    }
}

TEST_F(FleeTest, NowhereToRun)
{
    // All three move to a side room without exits. Maria comes along because the test also reads
    // what an onlooker is told.
    transfer_char(ivan, ways[NORTH], true);
    transfer_char(maria, ways[NORTH], true);
    transfer_char(wolf, ways[NORTH], true);
    ASSERT_NO_FATAL_FAILURE(ivan_fights_wolf());
    cap.take(ivan);
    cap.take(maria);
    flee(ivan, "");
    EXPECT_EQ(cap.take(ivan), "КОШМАР! Тебе некуда бежать!!!\r\n");
    EXPECT_EQ(cap.take(maria), "Иван пытается сбежать, но у него не получается!\r\n");
    // A failed flight costs lag even though there was no way to take, and the fight goes on.
    EXPECT_EQ(ivan->wait, 12);
    EXPECT_EQ(ivan->fighting, wolf);
}

// ---------------------------------------------------------------------------
// Wimpy

struct WimpyCase {
    const char* name;
    // Sets the fight up and returns the one whose wimpy is asked.
    std::function<CHAR_DATA*(FleeTest&)> setup;
    // Becomes the random override after the setup has run, so it decides the rolls of check_wimpy
    // and not those of the set-up.
    int roll;
    bool flees;
};
void PrintTo(const WimpyCase& c, std::ostream* os) { *os << c.name; }

class WimpyTest : public FleeTest, public ::testing::WithParamInterface<WimpyCase> {};

// With max_hit at 100, a wimpy of 20 marks the same line whether it is read as hit points or as a
// percentage. The rows show that 19 flees and 20 stays, so the comparison is strict.
CHAR_DATA* hurt_ivan(FleeTest& t, int hit)
{
    t.ivan_fights_wolf();
    t.ivan->max_hit = 100;
    t.ivan->hit = hit;
    t.ivan->wimpy = 20;
    return t.ivan;
}

// The wolf against another wolf, both without masters.
CHAR_DATA* wolf_among_beasts(FleeTest& t)
{
    CHAR_DATA* other = t.w.add_mobile(t.w.wolf_proto, t.yard);
    begin_fighting(t.wolf, other);
    return t.wolf;
}

// The paired rows mark the edges of the rolls: a beast among beasts flees on 6 and stays on 7, a
// sentient one flees on 29 and stays on 30. Rows that do not depend on the roll use 1, the value
// most favourable to flight, so staying there must have another cause.
const WimpyCase wimpy_cases[] = {
    {"PlayerBelowWimpy", [](FleeTest& t) { return hurt_ivan(t, 19); }, 1, true},
    {"PlayerAtWimpy", [](FleeTest& t) { return hurt_ivan(t, 20); }, 1, false},
    {"PlayerWithoutHits", [](FleeTest& t) { return hurt_ivan(t, 0); }, 1, false},
    {"PlayerLagged",
     [](FleeTest& t) {
         CHAR_DATA* ch = hurt_ivan(t, 5);
         ch->wait = 1;
         return ch;
     },
     1, false},
    {"PlayerHeldDown",
     [](FleeTest& t) {
         CHAR_DATA* ch = hurt_ivan(t, 5);
         ch->comm |= COMM_CRUSHVICT;
         return ch;
     },
     1, false},
    {"PlayerAtPeace",
     [](FleeTest& t) {
         // The same numbers as in hurt_ivan but without a fight, so low hit points alone must not
         // send him running.
         t.ivan->max_hit = 100;
         t.ivan->hit = 5;
         t.ivan->wimpy = 20;
         return t.ivan;
     },
     1, false},
    {"MobileWithNegativeWimpy",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         // The wolf's hit points are left as they are: a negative wimpy makes it flee without
         // being hurt.
         t.wolf->wimpy = -1;
         return t.wolf;
     },
     1, true},
    {"WimpyMobileBelowAFifth",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         t.wolf->act |= ACT_WIMPY;
         t.wolf->max_hit = 100;
         // A fifth of 100 is 20, so 19 flees here and the next row stays at exactly 20.
         t.wolf->hit = 19;
         return t.wolf;
     },
     1, true},
    {"WimpyMobileAtAFifth",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         t.wolf->act |= ACT_WIMPY;
         t.wolf->max_hit = 100;
         t.wolf->hit = 20;
         return t.wolf;
     },
     1, false},
    {"CharmedWithMasterAway",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         // Maria has to leave the yard, because the master's absence is what this row is about. A
         // master standing by holds a follower back, as the next row shows.
         transfer_char(t.maria, t.w.square, true);
         t.wolf->master = t.maria;
         t.wolf->affected_by |= int64_t(AFF_CHARM);
         return t.wolf;
     },
     1, true},
    {"FollowerBesideItsMaster",
     [](FleeTest& t) {
         CHAR_DATA* ch = wolf_among_beasts(t);
         // The same wolves with no master flee on a roll up to 6, and this row rolls 1, so the
         // master in the room is what keeps the wolf here.
         ch->master = t.maria;
         return ch;
     },
     1, false},
    {"BeastAgainstAPlayer",
     [](FleeTest& t) {
         t.ivan_fights_wolf();
         return t.wolf;
     },
     1, false},
    {"BeastAmongBeastsRolls6", wolf_among_beasts, 6, true},
    {"BeastAmongBeastsRolls7", wolf_among_beasts, 7, false},
    {"ThinkerAmongBeastsRolls29",
     [](FleeTest& t) {
         CHAR_DATA* ch = wolf_among_beasts(t);
         ch->form_flags |= FORM_SENTIENT;
         return ch;
     },
     29, true},
    {"ThinkerAmongBeastsRolls30",
     [](FleeTest& t) {
         CHAR_DATA* ch = wolf_among_beasts(t);
         ch->form_flags |= FORM_SENTIENT;
         return ch;
     },
     30, false},
    {"AggressiveThinkerRolls29",
     [](FleeTest& t) {
         CHAR_DATA* ch = wolf_among_beasts(t);
         ch->form_flags |= FORM_SENTIENT;
         // A sentient wolf flees on 29 in an earlier row. The aggressive flag is the difference
         // that makes the same roll too high.
         ch->act |= ACT_AGGRESSIVE;
         return ch;
     },
     29, false},
};

TEST_P(WimpyTest, FleesWhenItShould)
{
    const WimpyCase& c = GetParam();
    CHAR_DATA* ch = c.setup(*this);
    // The setup returns a character, so its result is kept and a failure inside it is looked up
    // afterwards.
    ASSERT_FALSE(HasFatalFailure());
    // Read before the call, because the lagged row brings its own lag, which the check on wait
    // further down must leave out.
    const bool holds_the_lag = ch->wait > 0;
    random_set_override(c.roll);
    CHAR_DATA* giver = maria;
    // Stands for an order being given at that moment. check_wimpy has to leave ordering_master as
    // it found it, also when the character really runs off.
    ScopedValue<CHAR_DATA*> order(ordering_master, giver);

    EXPECT_EQ(check_wimpy(ch), c.flees);

    EXPECT_EQ(ch->in_room != yard, c.flees);
    EXPECT_EQ(ordering_master, giver);
    if (!holds_the_lag) {
        EXPECT_EQ(ch->wait, 0) << "no lag after the flight at wimpy";
    }
    // Some rows write master directly, without the follower functions, so it is cleared the same
    // way before the world is taken down.
    ch->master = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Wimpy, WimpyTest, ::testing::ValuesIn(wimpy_cases),
                         [](const ::testing::TestParamInfo<WimpyCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Exits a fleeing character may take

struct FleeExitCase {
    const char* name;
    bool mobile; // the wolf flees, else Ivan
    int64_t exit_flags;
    // Added to the room the exit leads to, not to the one the character stands in.
    int64_t room_flags;
    std::function<void(FleeTest&)> setup;
    bool usable;
};
void PrintTo(const FleeExitCase& c, std::ostream* os) { *os << c.name; }

class FleeExitTest : public FleeTest, public ::testing::WithParamInterface<FleeExitCase> {};

void no_change(FleeTest&) {}
// Changes the human race record, so it has an effect on Ivan in these rows and none on the wolf or
// the horse.
void ethereal(FleeTest& t) { t.w.human->flags |= RACE_ETHEREAL_BONUS; }

const FleeExitCase exit_cases[] = {
    {"OpenWay", false, 0, 0, no_change, true},
    {"ClosedDoor", false, EX_CLOSED, 0, no_change, false},
    {"ClosedDoorForTheEthereal", false, EX_CLOSED, 0, ethereal, true},
    {"NoPassDoorForTheEthereal", false, EX_CLOSED | EX_NOPASS, 0, ethereal, false},
    {"ClosedDoorForAnEtherealRider", false, EX_CLOSED, 0,
     [](FleeTest& t) {
         // An ethereal Ivan on foot passes the same closed door two rows above. The horse under
         // him does not share his race, and with it the door stops them both.
         ethereal(t);
         link_rider(t.ivan, t.w.add_mobile(t.w.horse_proto, t.ivan->in_room));
     },
     false},
    {"PlayerIntoSafety", false, 0, ROOM_SAFE, no_change, true},
    {"ExcitedPlayerIntoSafety", false, 0, ROOM_SAFE,
     [](FleeTest& t) { t.ivan->pcdata->strong_adrenaline_end = current_time + 600; }, false},
    {"MobileIntoSafety", true, 0, ROOM_SAFE, no_change, false},
    {"MobileIntoPlayersOnly", true, 0, ROOM_PC_ONLY, no_change, false},
    {"MasterlessMobileIntoNoMobiles", true, 0, ROOM_NO_MOB, no_change, false},
    {"FollowerIntoNoMobiles", true, 0, ROOM_NO_MOB, [](FleeTest& t) { t.wolf->master = t.maria; }, true},
};

TEST_P(FleeExitTest, Judged)
{
    const FleeExitCase& c = GetParam();
    // Two fresh rooms joined by a single exit keep the six ways of the yard out of the judgement.
    ROOM_INDEX_DATA* from = w.add_room(w.city, 3080, "Крыльцо");
    ROOM_INDEX_DATA* to = w.add_room(w.city, 3081, "Сени");
    to->room_flags |= c.room_flags;
    EXIT_DATA* exit = w.add_exit(from, NORTH, to, c.exit_flags);
    CHAR_DATA* ch = c.mobile ? wolf : ivan;
    // The move comes before the setup, since the rider's row puts the horse in whatever room Ivan
    // is in.
    transfer_char(ch, from, true);
    ASSERT_NO_FATAL_FAILURE(c.setup(*this));

    // The exit is judged without a flight, so neither a fight nor a roll is needed.
    EXPECT_EQ(flee_exit_usable(ch, exit), c.usable);

    unlink_rider(ch, false);
    ch->master = nullptr;
}

INSTANTIATE_TEST_SUITE_P(FleeExit, FleeExitTest, ::testing::ValuesIn(exit_cases),
                         [](const ::testing::TestParamInfo<FleeExitCase>& info) { return info.param.name; });

// Covers three exits that lead nowhere new: a null pointer, an exit without a room behind it, and
// one that returns to the room it starts from. A flight through the last would leave the character
// beside the foe.
TEST_F(FleeTest, NoWayIsNoExit)
{
    EXIT_DATA* nowhere = w.add_exit(ways[NORTH], NORTH, nullptr);
    EXIT_DATA* loop = w.add_exit(ways[NORTH], NORTH + 1, ways[NORTH]);
    transfer_char(ivan, ways[NORTH], true);
    EXPECT_FALSE(flee_exit_usable(ivan, nullptr));
    EXPECT_FALSE(flee_exit_usable(ivan, nowhere));
    EXPECT_FALSE(flee_exit_usable(ivan, loop));
}

// ---------------------------------------------------------------------------
// Rescue

// Maria rescues Ivan from the wolf; she learned the rescue.
class RescueTest : public FleeTest {
public:
    RescueTest()
    {
        maria->pcdata->char_class = CLASS_WARRIOR;
        maria->pcdata->learned[gsn_rescue] = 100;
    }

    void rescue(CHAR_DATA* ch, const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_rescue(ch, line);
    }
};

struct RescueRefusal {
    const char* name;
    std::function<void(RescueTest&)> setup;
    const char* argument;
    const char* said;
    int outcome;
};
void PrintTo(const RescueRefusal& c, std::ostream* os) { *os << c.name; }

class RescueRefusalTest : public RescueTest, public ::testing::WithParamInterface<RescueRefusal> {};

// The group is what entitles Maria to step in. Without it the same fight is refused, as the
// StrangerFromAMobile row shows.
void grouped_ivan_fights_wolf(RescueTest& t)
{
    group_add_member(t.ivan, t.maria);
    t.ivan_fights_wolf();
}

const RescueRefusal rescue_refusals[] = {
    {"NoName", grouped_ivan_fights_wolf, "", "Спасти (rescue) кого?\r\n", 3},
    {"Herself", grouped_ivan_fights_wolf, "maria", "Как насчёт того, чтобы просто убежать?\r\n", 2},
    {"HerMount",
     [](RescueTest& t) {
         grouped_ivan_fights_wolf(t);
         // Ivan's fight goes on as in the other rows, but the name given is the horse's, so the
         // refusal concerns the mount.
         link_rider(t.maria, t.w.add_mobile(t.w.horse_proto, t.yard));
     },
     "horse", "Нельзя спасать того, на ком едешь.\r\n", 2},
    {"AnEnemy", [](RescueTest& t) { begin_fighting(t.maria, t.ivan); }, "ivan", "Это же враг!\r\n", 2},
    {"NoFight", [](RescueTest& t) { group_add_member(t.ivan, t.maria); }, "ivan",
     "Чего спасать, если и драки-то нет?\r\n", 2},
    {"LockedInAGrip",
     [](RescueTest& t) {
         grouped_ivan_fights_wolf(t);
         // A grip is marked on both sides, one flag on the holder and another on the held. Here
         // the wolf is the only foe and is itself in the grip, so nobody is left to take over.
         t.ivan->comm |= COMM_CRUSHAGGR;
         t.wolf->comm |= COMM_CRUSHVICT;
     },
     "ivan", "Не мешай им обниматься.\r\n", 2},
    {"StrangerFromAMobile", [](RescueTest& t) { t.ivan_fights_wolf(); }, "ivan", "Вороватое убийство не разрешено.\r\n",
     2},
};

TEST_P(RescueRefusalTest, ChangesNothing)
{
    const RescueRefusal& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.setup(*this));
    // In some rows the wolf fights nobody, so the earlier value, possibly null, is kept for
    // comparison instead of expecting Ivan.
    CHAR_DATA* before = wolf->fighting;
    cap.take(maria);
    rescue(maria, c.argument);
    EXPECT_EQ(cap.take(maria), c.said);
    EXPECT_EQ(attack_outcome, c.outcome);
    EXPECT_EQ(wolf->fighting, before);
    EXPECT_EQ(maria->wait, 0);
    // The clean-up is the same for all rows and undoes the links and flags that a few of them set.
    unlink_rider(maria, false);
    ivan->comm &= ~COMM_CRUSHAGGR;
    wolf->comm &= ~COMM_CRUSHVICT;
}

INSTANTIATE_TEST_SUITE_P(Rescue, RescueRefusalTest, ::testing::ValuesIn(rescue_refusals),
                         [](const ::testing::TestParamInfo<RescueRefusal>& info) { return info.param.name; });

TEST_F(RescueTest, TakesTheFoeOver)
{
    ASSERT_NO_FATAL_FAILURE(grouped_ivan_fights_wolf(*this));
    // Without autoassist Ivan drops out once the wolf turns to Maria. With it he would stay in,
    // which the next test checks.
    ivan->pcdata->config &= ~CONFIG_AUTOASSIST;
    random_set_override(1);
    cap.take(maria);
    cap.take(ivan);

    rescue(maria, "ivan");

    EXPECT_EQ(cap.take(maria), "Ты спасаешь Ивана!\r\n");
    EXPECT_EQ(cap.take(ivan), "Мария спасает тебя!\r\n");
    EXPECT_EQ(attack_outcome, 0);
    EXPECT_EQ(wolf->fighting, maria);
    EXPECT_EQ(ivan->fighting, nullptr) << "nobody else attacks him";
    // The lag is compared with the value from the skill table and as a lower bound, so changing
    // the table or adding lag from the fight does not break the test.
    EXPECT_GE(maria->wait, skill_table[gsn_rescue].beats);
}

TEST_F(RescueTest, AnAutoassistingPlayerFightsOn)
{
    ASSERT_NO_FATAL_FAILURE(grouped_ivan_fights_wolf(*this));
    ivan->pcdata->config |= CONFIG_AUTOASSIST;
    random_set_override(1);
    rescue(maria, "ivan");
    EXPECT_EQ(wolf->fighting, maria);
    // The wolf has turned to Maria, yet Ivan still strikes at it: a rescue changes whom the foe
    // attacks, and autoassist keeps the rescued one in the fight.
    EXPECT_EQ(ivan->fighting, wolf);
}

// A grip binds only the two in it: another attacker can still be taken over.
TEST_F(RescueTest, AnotherAttackerOfTheGrippedIsTakenOver)
{
    ASSERT_NO_FATAL_FAILURE(grouped_ivan_fights_wolf(*this));
    CHAR_DATA* she_wolf = w.add_mobile(w.wolf_proto, yard);
    // Ivan keeps fighting the first wolf, his partner in the grip, while the she-wolf attacks him
    // from outside it. She is the one Maria can draw away.
    begin_fighting(she_wolf, ivan);
    ivan->comm |= COMM_CRUSHAGGR;
    random_set_override(1);
    rescue(maria, "ivan");
    EXPECT_EQ(attack_outcome, 0);
    EXPECT_EQ(she_wolf->fighting, maria);
    EXPECT_EQ(wolf->fighting, ivan);
    ivan->comm &= ~COMM_CRUSHAGGR;
}

TEST_F(RescueTest, FailsBelowTheRoll)
{
    ASSERT_NO_FATAL_FAILURE(grouped_ivan_fights_wolf(*this));
    maria->pcdata->learned[gsn_rescue] = 50;
    // One above the skill of 50, the lowest roll that fails. The outcome is then 1, an attempt
    // that missed, and not the 2 of a refusal.
    random_set_override(51);
    cap.take(ivan);
    rescue(maria, "ivan");
    EXPECT_EQ(cap.take(maria), "Тебе не удалось спасти Ивана.\r\n\r\n");
    EXPECT_EQ(cap.take(ivan), "Марии не удалось спасти тебя.\r\n");
    EXPECT_EQ(attack_outcome, 1);
    EXPECT_EQ(wolf->fighting, ivan);
}

} // namespace
