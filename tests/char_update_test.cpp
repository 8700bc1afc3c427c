// The per-tick character update: bleeding, lights, conditions, idle players
// in limbo and out of the game, the waiting room, tells; experience, levels
// and the full update.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "comm.h"
#include "db.h"
#include "mem.h"
#include "movement.h"
#include "nanny.h"
#include "objects.h"
#include "paths.h"
#include "random.h"
#include "service_standins.h"
#include "services.h"
#include "update.h"
#include "wiznet.h"

#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

namespace {

constexpr int64_t UPDATE_NOW = 1700000000;

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The tiny world with a limbo area (room 2) and a waiting area (room 90),
// the clock and the random generator fixed, saving off.
class CharUpdateTest : public ::testing::Test {
protected:
    // The initialiser list saves the globals before the body replaces them. Seed and override are
    // both set, so each run of a test draws the same numbers.
    CharUpdateTest()
        : saved_time_(current_time), saved_override_(random_override()), saved_limbo_(limbo_area),
          saved_waiting_(waiting_area), saved_bonus_(bonus_exp_countdown)
    {
        current_time = UPDATE_NOW;
        random_seed(12345, 67890);
        random_set_override(0);
        limbo_area = w.add_area("Limbo", "Лимб|о|а|у|о|ом|е", 1, 49);
        limbo = w.add_room(limbo_area, 2, "В пустоте");
        waiting_area = w.add_area("Waiting", "Преддвери|е|я|ю|е|ем|и", 90, 99);
        waiting = w.add_room(waiting_area, 90, "Преддверие");
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    // The limbo and waiting areas were made by w, which is destroyed after this body; leaving the
    // global pointers on them would hand dead areas to later tests.
    ~CharUpdateTest() override
    {
        current_time = saved_time_;
        random_set_override(saved_override_);
        limbo_area = saved_limbo_;
        waiting_area = saved_waiting_;
        bonus_exp_countdown = saved_bonus_;
    }

    CHAR_DATA* wolf(ROOM_INDEX_DATA* room) { return w.add_mobile(w.wolf_proto, room); }
    // The character loses its captured connection.
    static void unplug(CHAR_DATA* ch)
    {
        // Both ends of the link are cleared, so neither the connection nor the character still
        // points to the other. The connection itself is not deleted here.
        if (ch->desc)
            ch->desc->character = nullptr;
        ch->desc = nullptr;
    }

    SavingScope saving_{false};
    TinyWorld w;
    OutputCapture cap;
    LogCapture log;
    ROOM_INDEX_DATA* limbo = nullptr;
    ROOM_INDEX_DATA* waiting = nullptr;

private:
    int64_t saved_time_;
    int saved_override_;
    AREA_DATA* saved_limbo_;
    AREA_DATA* saved_waiting_;
    int saved_bonus_;
};

// ---------------------------------------------------------------------------
// Idle players

struct IdleCase {
    const char* name;
    int level;
    bool connected;
    int timer;
    const char* ends; // "square", "limbo" or "gone"
};
std::ostream& operator<<(std::ostream& out, const IdleCase& c) { return out << c.name; }

class IdleTest : public CharUpdateTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleTest, TheIdleTimerDecidesWhereThePlayerEnds)
{
    const IdleCase& c = GetParam();
    CHAR_DATA* ivan = w.ivan;
    ivan->level = c.level;
    ivan->timer = c.timer;
    if (!c.connected)
        unplug(ivan);

    char_update();

    const std::string ends = c.ends;
    if (ends == "gone") {
        EXPECT_FALSE(ivan->valid);
        return;
    }
    ASSERT_TRUE(ivan->valid);
    EXPECT_EQ(ends == "limbo" ? limbo : w.square, ivan->in_room);
    // kept_room holds the room to come back to, and stays null for one who has not left it.
    EXPECT_EQ(ends == "limbo" ? w.square : nullptr, ivan->kept_room);
}

// Limbo begins at 2400 and the end at 4800, and each limit has a row just below it. A mortal at
// 4799 still goes to limbo in one call. At 4800 an immortal with a link stays in the square, while
// one without it quits like a mortal.
const IdleCase idle_cases[] = {
    {"MortalAt2399StaysPut", 10, true, 2399, "square"},
    {"MortalAt2400GoesToLimbo", 10, true, 2400, "limbo"},
    {"MortalAt4799StaysInLimbo", 10, true, 4799, "limbo"},
    {"MortalAt4800WithoutLinkQuits", 10, false, 4800, "gone"},
    {"ImmortalAt4800WithLinkStays", 102, true, 4800, "square"},
    {"ImmortalAt4800WithoutLinkQuits", 102, false, 4800, "gone"},
};
INSTANTIATE_TEST_SUITE_P(Timers, IdleTest, ::testing::ValuesIn(idle_cases),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

// The wait update raises the timer every pulse; ten ticks of no input take
// the player to limbo and twenty out of the game.
TEST_F(CharUpdateTest, AnIdleMortalGoesToLimboAfter2400PulsesAndQuitsAfter4800)
{
    CHAR_DATA* ivan = w.ivan;
    unplug(ivan);
    int limbo_tick = 0;
    int quit_tick = 0;
    // 25 leaves room beyond the 20 ticks expected, and the loop stops at the quit, so that the
    // character is not touched afterwards.
    for (int tick = 1; tick <= 25 && !quit_tick; tick++) {
        // Stands in for the 240 pulses between two ticks: 10 * 240 = 2400 and 20 * 240 = 4800.
        ivan->timer += 240;
        char_update();
        if (!ivan->valid)
            quit_tick = tick;
        else if (!limbo_tick && ivan->in_room == limbo)
            limbo_tick = tick;
    }
    EXPECT_EQ(10, limbo_tick);
    EXPECT_EQ(20, quit_tick);
}

TEST_F(CharUpdateTest, GoingToLimboIsSeenAndTheTickSkipsTheLimboRoom)
{
    w.ivan->timer = 2400;
    w.ivan->position = POS_INCAP;
    // The first tick takes six of these ten points and moves him to limbo; the second must find 4
    // and leave 4, although he is incapacitated again.
    w.ivan->hit = 10;
    char_update();
    EXPECT_EQ(limbo, w.ivan->in_room);
    EXPECT_TRUE(has(cap.take(w.ivan), "Ты растворяешься в пустоте.\r\n"));
    EXPECT_TRUE(has(cap.take(w.maria), "Иван растворяется в пустоте."));

    // In limbo it no longer bleeds.
    w.ivan->position = POS_INCAP;
    char_update();
    EXPECT_EQ(4, w.ivan->hit);
}

TEST_F(CharUpdateTest, AConnectedMortalSaysGoodbyeAndQuits)
{
    FakeSockets fake;
    LoginDialogue link(fake);
    link.use_plain_codepage();
    DESCRIPTOR_DATA* d = link.connection();
    d->had_input = true;
    // Ivan leaves the captured connection before he is tied to the new one, in both directions;
    // otherwise the old connection would still name him as its character.
    unplug(w.ivan);
    d->character = w.ivan;
    w.ivan->desc = d;
    link.nanny()->retire();
    w.ivan->timer = 4800;

    char_update();

    EXPECT_FALSE(w.ivan->valid);
    EXPECT_TRUE(sent_contains(link.take(), "До встречи!\r\n"));
    EXPECT_TRUE(link.closed());
}

TEST_F(CharUpdateTest, ReturnFromLimboBringsPetAndCharmedFollowersBack)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* pet = wolf(w.square);
    // The pet is known by ivan->pet and its master, the charmed wolf by AFF_CHARM and its master,
    // and the third wolf by its master alone. That last one must stay in the square.
    ivan->pet = pet;
    pet->master = ivan;
    CHAR_DATA* charmed = wolf(w.square);
    charmed->master = ivan;
    charmed->affected_by |= int64_t(AFF_CHARM);
    CHAR_DATA* free_follower = wolf(w.square);
    free_follower->master = ivan;

    move_to_limbo(ivan);
    for (CHAR_DATA* ch : {ivan, pet, charmed}) {
        EXPECT_EQ(limbo, ch->in_room);
        EXPECT_EQ(w.square, ch->kept_room);
    }
    EXPECT_EQ(w.square, free_follower->in_room);
    cap.take(w.maria);

    // A nonzero timer, to show that the return sets it back to 0; otherwise the next tick would
    // count the old idle time.
    ivan->timer = 100;
    return_from_limbo(ivan);
    for (CHAR_DATA* ch : {ivan, pet, charmed}) {
        EXPECT_EQ(w.square, ch->in_room);
        EXPECT_EQ(nullptr, ch->kept_room);
    }
    EXPECT_EQ(0, ivan->timer);
    EXPECT_TRUE(has(cap.take(w.maria), "Иван вернулся из небытия."));

    // Nobody leaves the world by a return without a connection.
    move_to_limbo(ivan);
    // The connection is just set aside, not closed, and put back below because the capture still
    // holds it.
    DESCRIPTOR_DATA* d = ivan->desc;
    ivan->desc = nullptr;
    return_from_limbo(ivan);
    EXPECT_EQ(limbo, ivan->in_room);
    ivan->desc = d;
    // Links between the characters are cut before the world is torn down, so that no one is left
    // pointing at a character already gone.
    pet->master = charmed->master = free_follower->master = nullptr;
    ivan->pet = nullptr;
}

// ---------------------------------------------------------------------------
// Bleeding

struct BleedCase {
    const char* name;
    int position;
    int hit;
    int hit_after;
    bool killed;
};
std::ostream& operator<<(std::ostream& out, const BleedCase& c) { return out << c.name; }

class BleedTest : public CharUpdateTest, public ::testing::WithParamInterface<BleedCase> {};

TEST_P(BleedTest, TheHelplessLoseSixHitPoints)
{
    const BleedCase& c = GetParam();
    CHAR_DATA* victim = wolf(w.glade);
    victim->position = c.position;
    victim->hit = c.hit;
    char_update();
    EXPECT_EQ(c.hit_after, victim->hit);
    // A dead mobile has left the world; its record stays readable until
    // the pulse ends.
    EXPECT_EQ(c.killed, !victim->valid);
}

// The loss is six each time. Reaching 0 is already death: 6 - 6 = 0 kills, as do 3 - 6 = -3 and 0
// - 6 = -6. The stunned bleed just when they have no hit points left, so 5 stays 5.
const BleedCase bleed_cases[] = {
    {"IncapacitatedBleeds", POS_INCAP, 10, 4, false},
    {"IncapacitatedDies", POS_INCAP, 3, -3, true},
    {"MortallyWoundedDies", POS_MORTAL, 6, 0, true},
    {"StunnedWithHitPointsKeepsThem", POS_STUNNED, 5, 5, false},
    {"StunnedAtZeroDies", POS_STUNNED, 0, -6, true},
    {"StandingIsUntouched", POS_STANDING, 20, 20, false},
};
INSTANTIATE_TEST_SUITE_P(Positions, BleedTest, ::testing::ValuesIn(bleed_cases),
                         [](const ::testing::TestParamInfo<BleedCase>& info) { return std::string(info.param.name); });

// A sleeping member of a tailed race grows its tail on a random tick; a
// magic sleep holds it back.
TEST_F(CharUpdateTest, ASleepingTailedCreatureGrowsATail)
{
    // The flag is put on the race, so both wolves have it; they differ in the magic sleep.
    w.wolf_race->flags |= RACE_TAIL;
    CHAR_DATA* grower = wolf(w.square);
    CHAR_DATA* spellbound = wolf(w.glade);
    for (CHAR_DATA* ch : {grower, spellbound}) {
        ch->parts &= ~PART_TAIL;
        ch->position = POS_SLEEPING;
    }
    spellbound->affected_by |= int64_t(AFF_SLEEP);
    // The tick at which the tail grows depends on the random draws, hence a loop with a limit of
    // 30. Both wolves go through the same ticks, so the other one's missing tail is down to its
    // spell.
    for (int tick = 0; tick < 30 && !(grower->parts & PART_TAIL); tick++)
        char_update();
    EXPECT_TRUE(grower->parts & PART_TAIL);
    EXPECT_EQ(POS_RESTING, grower->position);
    EXPECT_TRUE(has(cap.take(w.ivan), "просыпается и чешет хвост."));
    EXPECT_FALSE(spellbound->parts & PART_TAIL);
    EXPECT_EQ(POS_SLEEPING, spellbound->position);
}

// ---------------------------------------------------------------------------
// Lights

struct LightCase {
    const char* name;
    int level;
    int timer;
    // -100 is a marker of the table, not a timer. -1 could not serve, because it is the real value
    // of a light that does not burn down.
    int timer_after; // -100: destroyed
    const char* to_player;
    const char* to_room;
};
std::ostream& operator<<(std::ostream& out, const LightCase& c) { return out << c.name; }

class LightTest : public CharUpdateTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightTest, TheHeldLightBurnsDown)
{
    const LightCase& c = GetParam();
    w.ivan->level = c.level;
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    torch->value[2] = c.timer;
    // Wearing the torch adds to the room's light, so the count is taken after this and must drop
    // by one when the torch burns out.
    equip_char(torch, WEAR_LIGHT);
    const int light_before = w.square->light;
    // What equipping printed is dropped, because the texts below are compared whole.
    cap.take(w.ivan);
    cap.take(w.maria);

    char_update();

    const std::string mine = cap.take(w.ivan);
    const std::string theirs = cap.take(w.maria);
    if (c.timer_after == -100) {
        EXPECT_FALSE(torch->valid);
        EXPECT_EQ(light_before - 1, w.square->light);
    } else {
        EXPECT_EQ(c.timer_after, torch->value[2]);
        EXPECT_EQ(light_before, w.square->light);
    }
    EXPECT_EQ(std::string(c.to_player), mine);
    EXPECT_EQ(std::string(c.to_room), theirs);
}

// 1 drops to nothing and the torch is destroyed, with a line for the room as well. 6 drops to 5
// and flickers to the holder alone; 7 drops to 6 without a word. -1 is left as it is, and so is 1
// when the holder is an immortal.
const LightCase light_cases[] = {
    {"TimerOneBurnsOut", 10, 1, -100, "Факел мерцает и исчезает.\r\n", "Факел исчезает.\r\n"},
    {"TimerSixFlickers", 10, 6, 5, "Факел мерцает.\r\n", ""},
    {"TimerSevenBurnsQuietly", 10, 7, 6, "", ""},
    {"EternalLightKeeps", 10, -1, -1, "", ""},
    {"ImmortalsLightKeeps", 102, 1, 1, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Timers, LightTest, ::testing::ValuesIn(light_cases),
                         [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Conditions

struct ConditionCase {
    const char* name;
    int level;
    int condition;
    int before;
    int amount;
    int after;
    bool sobered;
};
std::ostream& operator<<(std::ostream& out, const ConditionCase& c) { return out << c.name; }

class ConditionTest : public CharUpdateTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionTest, ConditionsChangeWithinTheirBounds)
{
    const ConditionCase& c = GetParam();
    w.ivan->level = c.level;
    w.ivan->pcdata->condition[c.condition] = c.before;
    change_condition(w.ivan, c.condition, c.amount);
    EXPECT_EQ(c.after, w.ivan->pcdata->condition[c.condition]);
    EXPECT_EQ(c.sobered, has(cap.take(w.ivan), "Ты протрезвел."));
}

// Becoming sober is told on coming down to 20: 21 - 1 = 20 prints the line, 25 - 1 = 24 does not,
// nor does staying at 0. Drunkenness and fullness stop at 0, where thirst and hunger go on below
// it. The last row would reach 2147483700, past the largest int, and is held at 2147483647.
const ConditionCase condition_cases[] = {
    {"DrunkStillDrunk", 10, COND_DRUNK, 25, -1, 24, false},
    {"DrunkSobersAt20", 10, COND_DRUNK, 21, -1, 20, true},
    {"SoberStaysAtZero", 10, COND_DRUNK, 0, -1, 0, false},
    {"FullStopsAtZero", 10, COND_FULL, 5, -10, 0, false},
    {"ThirstGoesNegative", 10, COND_THIRST, 0, -1, -1, false},
    {"HungerGoesNegative", 10, COND_HUNGER, -5, -1, -6, false},
    {"ImmortalUntouched", 102, COND_HUNGER, 10, -1, 10, false},
    {"NoOverflow", 10, COND_HUNGER, 2147483600, 100, 2147483647, false},
};
INSTANTIATE_TEST_SUITE_P(Changes, ConditionTest, ::testing::ValuesIn(condition_cases),
                         [](const ::testing::TestParamInfo<ConditionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CharUpdateTest, MobilesHaveNoConditions)
{
    CHAR_DATA* mob = wolf(w.glade);
    change_condition(mob, COND_HUNGER, -1); // no player part: nothing to touch
    EXPECT_EQ(nullptr, mob->pcdata);
}

TEST_F(CharUpdateTest, TheDrunkShowThemselves)
{
    w.ivan->pcdata->condition[COND_DRUNK] = 25;
    // Fixing the draws makes it certain that the drunk does something and that it is a hiccup;
    // otherwise the line would depend on chance.
    random_set_override(5);
    char_update();
    EXPECT_TRUE(has(cap.take(w.ivan), "Ты икаешь.")) << cap.text(w.ivan);
    EXPECT_TRUE(has(cap.take(w.maria), "Иван икает."));
}

// ---------------------------------------------------------------------------
// Tells, the waiting room

struct TellCase {
    const char* name;
    const char* replay;
    bool afk;
    bool reminded;
};
std::ostream& operator<<(std::ostream& out, const TellCase& c) { return out << c.name; }

class TellTest : public CharUpdateTest, public ::testing::WithParamInterface<TellCase> {};

TEST_P(TellTest, SavedTellsAreMentioned)
{
    const TellCase& c = GetParam();
    w.ivan->pcdata->config &= ~CONFIG_AUTOREPLAY;
    w.ivan->pcdata->replay = c.replay;
    if (c.afk)
        w.ivan->comm |= COMM_AFK;
    char_update();
    EXPECT_EQ(c.reminded, has(cap.take(w.ivan), "У тебя есть непрочитанные сообщения (tells).\r\n"));
}

// One condition changes per row against the first: nothing saved, or AFK set. Either one is enough
// to hold the reminder back.
const TellCase tell_cases[] = {
    {"SavedTellsAreMentioned", "Мария: привет\r\n", false, true},
    {"NothingSaved", "", false, false},
    {"NotWhileAfk", "Мария: привет\r\n", true, false},
};
INSTANTIATE_TEST_SUITE_P(Reminders, TellTest, ::testing::ValuesIn(tell_cases),
                         [](const ::testing::TestParamInfo<TellCase>& info) { return std::string(info.param.name); });

TEST_F(CharUpdateTest, NewcomersLeaveTheWaitingRoomAfterTwoMinutes)
{
    char_to_room(w.ivan, waiting);
    w.ivan->saved_room = w.temple;
    // Exactly 120 seconds after logging in he stays; at 121 he leaves.
    w.ivan->pcdata->login.this_time = UPDATE_NOW - 120;
    char_update();
    EXPECT_EQ(waiting, w.ivan->in_room);

    w.ivan->pcdata->login.this_time = UPDATE_NOW - 121;
    char_update();
    EXPECT_EQ(w.temple, w.ivan->in_room);
}

TEST_F(CharUpdateTest, TheTickIsAnnounced)
{
    // Two listeners, so that the tick is shown to go out under WIZ_TICKS and not under WIZ_LEVELS.
    WiznetListener ticks(WIZ_TICKS);
    WiznetListener levels(WIZ_LEVELS);
    char_update();
    EXPECT_EQ("TICK!\r\n", ticks.take());
    EXPECT_EQ("", levels.take());
}

// ---------------------------------------------------------------------------
// The full update

TEST_F(CharUpdateTest, FullUpdateCountsDownBonusAndPlayerMinutes)
{
    bonus_exp_countdown = 2;
    w.city->player_minutes = 10;
    w.forest->player_minutes = 3999999;
    // Ivan stays in the city and Maria goes to the forest, so each area has one player and gains
    // one minute: 10 to 11, and 3999999 to 4000000.
    char_to_room(w.maria, w.glade);
    full_update();
    EXPECT_EQ(1, bonus_exp_countdown);
    EXPECT_EQ(11, w.city->player_minutes);
    EXPECT_EQ(4000000, w.forest->player_minutes);

    // The second round shows both limits: a finished countdown stays at 0 instead of going
    // negative, and player_minutes does not pass 4000000.
    bonus_exp_countdown = 0;
    full_update();
    EXPECT_EQ(0, bonus_exp_countdown);
    EXPECT_EQ(4000000, w.forest->player_minutes);
}

// ---------------------------------------------------------------------------
// Experience

struct UpdateCostCase {
    const char* name;
    bool mobile;
    int creation_points;
    int incarnations;
    // -1 means that the character's own creation points are used; another value is taken in their
    // place.
    int points_asked;
    int cost;
};
std::ostream& operator<<(std::ostream& out, const UpdateCostCase& c) { return out << c.name; }

class CostTest : public CharUpdateTest, public ::testing::WithParamInterface<UpdateCostCase> {};

TEST_P(CostTest, ExperiencePerLevel)
{
    const UpdateCostCase& c = GetParam();
    CHAR_DATA* ch = c.mobile ? wolf(w.glade) : w.ivan;
    if (!c.mobile) {
        ch->pcdata->creation_points = c.creation_points;
        ch->pcdata->incarnations = c.incarnations;
    }
    EXPECT_EQ(c.cost, level_exp_cost(ch, c.points_asked));
}

// Points above 40 cost 50 each: 55 gives 1000 + 15 * 50 = 1750, and the asked 60 gives 1000 + 20 *
// 50 = 2000 although Ivan has 55. A second incarnation adds 1000, making 2750; 0 and 1 add
// nothing.
const UpdateCostCase update_cost_cases[] = {
    {"Mobile", true, 0, 0, -1, 1000},
    {"FortyPointsAreFree", false, 40, 0, -1, 1000},
    {"PointsAboveForty", false, 55, 1, -1, 1750},
    {"Reborn", false, 55, 2, -1, 2750},
    {"PointsGiven", false, 55, 0, 60, 2000},
};
INSTANTIATE_TEST_SUITE_P(Costs, CostTest, ::testing::ValuesIn(update_cost_cases),
                         [](const ::testing::TestParamInfo<UpdateCostCase>& info) { return std::string(info.param.name); });

// Ivan's level costs 1000 experience (40 creation points or fewer, no
// rebirth): level 10 ends at 11000.
struct ExpCase {
    const char* name;
    int level;
    int64_t exp;
    int amount;
    const char* message; // "-": the default text
    bool getexp;
    int64_t exp_after;
    int level_after;
    // What add_experience returns: the experience still needed for the next level, or 0 when
    // nothing was given.
    int missing;
    const char* text; // a part of what Ivan reads
};
std::ostream& operator<<(std::ostream& out, const ExpCase& c) { return out << c.name; }

class ExperienceTest : public CharUpdateTest, public ::testing::WithParamInterface<ExpCase> {};

TEST_P(ExperienceTest, ExperienceMovesTowardsTheNextLevel)
{
    const ExpCase& c = GetParam();
    CHAR_DATA* ivan = w.ivan;
    ivan->level = c.level;
    ivan->exp = c.exp;
    if (c.getexp)
        ivan->pcdata->config |= CONFIG_GETEXP;
    else
        ivan->pcdata->config &= ~CONFIG_GETEXP;
    // Null asks for the default text; an empty string is something else, a request for silence.
    const char* message = std::strcmp(c.message, "-") == 0 ? nullptr : c.message;

    EXPECT_EQ(c.missing, add_experience(ivan, c.amount, message));
    EXPECT_EQ(c.exp_after, ivan->exp);
    EXPECT_EQ(c.level_after, ivan->level);
    const std::string text = cap.take(ivan);
    // Any text contains the empty string, so an expected silence needs its own exact comparison.
    if (*c.text)
        EXPECT_TRUE(has(text, c.text)) << text;
    else
        EXPECT_EQ("", text);
}

// Level L ends at (L + 1) * 1000 here. From 10900 a gain of 500 gives 11400, level 11 and 600
// missing; without CONFIG_GETEXP it stops at 10999. The loss 1500 - 2000 is held at 1000, yet the
// text names the full 2000. 12500 passes two limits at once. In a caller's message %d and %s are
// filled in whatever their order, %% gives one sign, and other codes such as %n stay as plain
// text.
const ExpCase exp_cases[] = {
    {"GainShortOfTheLevel", 10, 10000, 500, "-", true, 10500, 10, 500, "Ты получаешь 500 очков опыта.\r\n"},
    {"OnePoint", 10, 10000, 21, "-", true, 10021, 10, 979, "Ты получаешь 21 очко опыта.\r\n"},
    {"FewPoints", 10, 10000, 3, "-", true, 10003, 10, 997, "Ты получаешь 3 очка опыта.\r\n"},
    {"LossNeverBelowOneLevel", 10, 1500, -2000, "-", true, 1000, 10, 10000, "Ты теряешь 2000 очков опыта.\r\n"},
    {"OwnMessage", 10, 10000, -2, "Штраф: %d %s, 100%%.\r\n", true, 9998, 10, 1002, "Штраф: 2 очка, 100%.\r\n"},
    {"OwnMessageIsNoFormat", 10, 10000, 5, "%s%n%x %d", true, 10005, 10, 995, "очков%n%x 5"},
    {"EmptyMessageIsSilent", 10, 10000, 5, "", true, 10005, 10, 995, ""},
    {"WithoutGetexpStopsOneShort", 10, 10900, 500, "-", false, 10999, 10, 1, "Ты получаешь 500"},
    {"GetexpLevelsUp", 10, 10900, 500, "-", true, 11400, 11, 600, "Ты поднялся на следующий уровень!!"},
    {"SeveralLevelsAtOnce", 10, 10000, 2500, "-", true, 12500, 12, 500, "Ты поднялся на следующий уровень!!"},
    {"HundredToSuperhero", 100, 100999, 1, "-", true, 101000, 101, 1000, "Ты достиг уровня SUPERHERO!!"},
    {"SuperheroGetsNothing", 101, 101000, 500, "-", true, 101000, 101, 0, ""},
    {"NothingForZero", 10, 10000, 0, "-", true, 10000, 10, 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Amounts, ExperienceTest, ::testing::ValuesIn(exp_cases),
                         [](const ::testing::TestParamInfo<ExpCase>& info) { return std::string(info.param.name); });

TEST_F(CharUpdateTest, LevelsAreAnnouncedToEveryone)
{
    WiznetListener levels(WIZ_LEVELS);
    WiznetListener ticks(WIZ_TICKS);
    // Without it 10999 would stay the ceiling and no level would be gained.
    w.ivan->pcdata->config |= CONFIG_GETEXP;
    w.ivan->exp = 10999;
    add_experience(w.ivan, 1, "");
    EXPECT_TRUE(has(cap.take(w.maria), "Иван достигает следующей ступени!"));
    EXPECT_EQ("Иван получил 11 уровень.\r\n", levels.take());
    EXPECT_EQ("", ticks.take());

    w.ivan->level = 100;
    w.ivan->exp = 100999;
    add_experience(w.ivan, 1, "");
    EXPECT_TRUE(has(cap.take(w.maria), "Иван теперь SUPERHERO!"));
    EXPECT_EQ("Иван получил 101 уровень.\r\n", levels.take());
}

TEST_F(CharUpdateTest, ExperienceStandsStillInAGamesClonedArea)
{
    // The flag goes on the city because Ivan stands in it; the area he is in decides.
    w.city->flags |= AREA_NO_RESET;
    w.ivan->exp = 10000;
    EXPECT_EQ(0, add_experience(w.ivan, 500, nullptr));
    EXPECT_EQ(10000, w.ivan->exp);
    EXPECT_EQ("", cap.take(w.ivan));
}

// ---------------------------------------------------------------------------
// Level gains

struct Gains {
    int hit, mana, perm_hit, perm_mana, practice, train;
};
Gains gains_of(const CHAR_DATA* ch)
{
    return {ch->max_hit, ch->max_mana, ch->perm_hit, ch->perm_mana, ch->practice, ch->train};
}

TEST_F(CharUpdateTest, ALevelGivesHitPointsManaPracticesAndATrain)
{
    // Both characters below get the same draws, so that their gains can be compared exactly.
    random_set_override(4);
    CHAR_DATA* ivan = w.ivan;
    ivan->level = 11;
    const Gains before = gains_of(ivan);
    advance_level(ivan, false);
    const Gains after = gains_of(ivan);
    const int hit = after.hit - before.hit;
    const int mana = after.mana - before.mana;
    EXPECT_GE(hit, 3);
    EXPECT_GE(mana, 3);
    EXPECT_EQ(hit, after.perm_hit - before.perm_hit);
    EXPECT_EQ(mana, after.perm_mana - before.perm_mana);
    EXPECT_EQ(1, after.train - before.train);
    const int practices = after.practice - before.practice;
    char expected[200];
    // The numbers come from the measured gains, so the text is held to what was really given.
    snprintf(expected, sizeof expected, "Ты получаешь: %d ", hit);
    const std::string text = cap.take(ivan);
    EXPECT_TRUE(has(text, expected)) << text;
    snprintf(expected, sizeof expected, "%d маны (mana), %d ", mana, practices);
    EXPECT_TRUE(has(text, expected)) << text;
    EXPECT_TRUE(has(text, " и одну тренировку.\r\n")) << text;

    // The same level for a woman: one hit point less, two mana more.
    CHAR_DATA* maria = w.maria;
    maria->level = 11;
    for (int i = 0; i < MAX_STATS; i++)
        maria->perm_stat[i] = ivan->perm_stat[i];
    const Gains hers = gains_of(maria);
    // true keeps the gains from being printed, hence the empty text below.
    advance_level(maria, true);
    EXPECT_EQ(hit - 1, maria->max_hit - hers.hit);
    EXPECT_EQ(mana + 2, maria->max_mana - hers.mana);
    EXPECT_EQ("", cap.take(maria));
}

TEST_F(CharUpdateTest, HighLevelsTrainOnlyEveryFifthLevel)
{
    // advance_level goes by the level it finds: 81 brings no training session, and 85, a multiple
    // of five, brings one.
    w.ivan->level = 81;
    int train = w.ivan->train;
    advance_level(w.ivan, false);
    EXPECT_EQ(train, w.ivan->train);
    const std::string text = cap.take(w.ivan);
    EXPECT_FALSE(has(text, "тренировку")) << text;

    w.ivan->level = 85;
    train = w.ivan->train;
    advance_level(w.ivan, false);
    EXPECT_EQ(train + 1, w.ivan->train);
}

TEST_F(CharUpdateTest, AFullRemortGetsNoPracticesOrTrainsAboveLevelTen)
{
    // This bit makes the difference: the text then ends right after the mana, with nothing about
    // practices or training.
    w.ivan->act |= 0x20000000;
    w.ivan->level = 11;
    const Gains before = gains_of(w.ivan);
    advance_level(w.ivan, false);
    EXPECT_EQ(before.practice, w.ivan->practice);
    EXPECT_EQ(before.train, w.ivan->train);
    EXPECT_TRUE(has(cap.take(w.ivan), "маны (mana).\r\n"));
}

TEST_F(CharUpdateTest, AWeakPetIsNoticedAndRaised)
{
    CHAR_DATA* pet = wolf(w.square);
    pet->level = 5;
    w.ivan->pet = pet;
    pet->master = w.ivan;
    // The text of the gains is turned off by true, but the remark about the pet still comes.
    advance_level(w.ivan, true);
    EXPECT_EQ("Тебе пора подыскать питомца посильнее.\r\n", cap.take(w.ivan));
    EXPECT_EQ(w.ivan->level, pet->level);

    // The pet now has its master's level, so a second call finds nothing to remark on.
    advance_level(w.ivan, true);
    EXPECT_EQ("", cap.take(w.ivan));
    pet->master = nullptr;
    w.ivan->pet = nullptr;
}

} // namespace
