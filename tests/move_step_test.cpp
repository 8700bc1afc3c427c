// A step through an exit: the refusals before the move, the lines the
// watchers on both sides read, the sneak roll, tiredness, the followers and
// the walk that survives one of them dying, and the run command's paths.
#include "act_move.h"

#include "affects.h"
#include "arguments.h"
#include "comm.h"
#include "fight.h"
#include "fight_blows.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "tracks.h"
#include "util.h"

#include "script_value.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the script handlers saw, and what one does when its mover arrives.
struct Hooks {
    std::vector<std::string> exits;  // "name way"
    std::vector<std::string> greets; // "name way"
    // When set, watch_exit answers 1 and the step is stopped before it starts.
    bool refuse_exit = false;
    // Called after the arrival is recorded, and skipped while empty. It may change the world, even
    // remove a character who is still waiting to follow.
    std::function<void(CHAR_DATA*)> on_greet;
};
// The handlers are plain functions, so this pointer is their way to the running test's record.
// They use it without a check: it is valid from the fixture's constructor to its destructor.
Hooks* hooks = nullptr;

// A std::string must not be built from a null pointer, so a missing name becomes an empty one.
std::string name_of(CHAR_DATA* ch)
{
    return ch->name ? ch->name : "";
}

// The mover's own handlers see its steps: self and mover are one.
ScriptValue watch_exit(const Vector<ScriptValue>& args)
{
    // args[0] is the one whose handler runs and args[1] the one who moves. Bystanders have the
    // same handlers, so without this test one step would be recorded once for each of them.
    if (args[0].GetChar() != args[1].GetChar())
        return ScriptValue(0);
    hooks->exits.push_back(name_of(args[1].GetChar()) + " " + args[2].GetString());
    return ScriptValue(hooks->refuse_exit ? 1 : 0);
}

ScriptValue watch_greet(const Vector<ScriptValue>& args)
{
    if (args[0].GetChar() != args[1].GetChar())
        return ScriptValue(0);
    hooks->greets.push_back(name_of(args[1].GetChar()) + " " + args[2].GetString());
    if (hooks->on_greet)
        hooks->on_greet(args[1].GetChar());
    return ScriptValue(0);
}

class MoveStepTest : public ::testing::Test {
protected:
    MoveStepTest()
    {
        ivan = w.ivan;
        maria = w.maria;
        // Olga watches the market, east of the square where Ivan and Maria stand.
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.market);
        for (CHAR_DATA* ch : {ivan, maria, olga}) {
            cap.attach(ch);
            // The whole option set is replaced, so other options are off until a test adds one.
            // The texts expected below rely on the same settings for all three players.
            ch->pcdata->config = CONFIG_RUSCMD;
        }

        hooks = &seen;
        // Every mover hears its own departures and arrivals.
        for (Event** events : {&ivan->events, &maria->events, &olga->events, &w.wolf_proto->events,
                               &w.horse_proto->events, &w.shopkeeper_proto->events}) {
            *events = NEW_RECORD Event(0);
            (*events)->AddEventCallback("EXIT", 100, "", watch_exit);
            (*events)->AddEventCallback("GREET", 100, "", watch_greet);
        }
    }
    ~MoveStepTest() override
    {
        // These globals outlive the fixture. The handlers' pointer is cleared first, since the
        // record it leads to is a member that is about to be destroyed.
        hooks = nullptr;
        ordering_master = nullptr;
        mansion_area = nullptr;
        random_set_override(0);
    }

    // A dagger set as a trap in the room by Kira, a ninja online in the
    // altar, for the victims; hidden or already found.
    OBJ_DATA* step_trap(ROOM_INDEX_DATA* room, const char* victims, bool hidden)
    {
        // Kira and the dagger's prototype are made on the first call and reused later, so one test
        // can set several traps. Tests without traps do not have her in their world.
        if (!trap_setter) {
            trap_setter = w.add_player("Kira", "Кир|а|ы|е|у|ой|е", SEX_FEMALE, 45, w.altar);
            trap_setter->act |= ACT_NINJA;
            trap_setter->pcdata->learned[gsn_weapon_trap] = 100;
            trap_setter->pcdata->pk_status = 1;
            trap_dagger = w.add_obj_proto(w.city, 3020, ITEM_WEAPON, "кинжал dagger", "кинжал||а|у||ом|е");
            trap_dagger->value[0] = 2;
            trap_dagger->value[1] = 50;
        }
        OBJ_DATA* obj = w.add_object(trap_dagger, room);
        // The object needs its trap flag and the room, further down, its own. The hidden bit
        // decides who springs the trap: a plain step sets off hidden ones, while a run sets off
        // those already found too.
        obj->extra_flags |= ITEM_TRAP | (hidden ? ITEM_HIDDEN : 0);
        replace_string(obj->owner, "Kira");
        obj->killer = victims;
        room->room_flags |= ROOM_HAS_TRAPS;
        return obj;
    }
    // Ivan of the setter's size, whom she may attack.
    void ivan_in_reach()
    {
        ivan->level = 45;
        ivan->pcdata->pk_status = 1;
        // Enough health to outlive a blow from the trap, so the tests can go on asking where he is
        // and what he does next.
        ivan->hit = ivan->max_hit = 100000;
    }

    // Sets the master and nothing else: no charm and no place as a pet. The mobile is put into the
    // room its master is in at the time of the call, so the master must already be in place.
    CHAR_DATA* mobile_following(MOB_INDEX_DATA* proto, CHAR_DATA* master)
    {
        CHAR_DATA* mob = w.add_mobile(proto, master->in_room);
        mob->master = master;
        return mob;
    }

    void clear_output()
    {
        for (CHAR_DATA* ch : {ivan, maria, olga})
            cap.take(ch);
    }

    TinyWorld w;
    OutputCapture cap;
    Hooks seen;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* olga = nullptr;
    CHAR_DATA* trap_setter = nullptr;
    OBJ_INDEX_DATA* trap_dagger = nullptr;
};

// ---------------------------------------------------------------------------
// Refusals before the move

TEST_F(MoveStepTest, ABadDoorIsLoggedAndNothingHappens)
{
    // The valid doors are 0 to 5, so these are the nearest wrong numbers on both sides. The empty
    // list of exits checked after the loop shows that the number is refused before the exit event
    // is raised.
    for (int door : {-1, 6}) {
        LogCapture log;
        Do_move(ivan, door, 1, nullptr);
        clear_the_way(ivan, door);
        const std::string line = "Do_move: bad door " + std::to_string(door) + ".";
        EXPECT_NE(log.text().find(line), std::string::npos) << door;
        EXPECT_EQ(ivan->in_room, w.square);
        EXPECT_EQ(cap.take(ivan), "");
    }
    EXPECT_TRUE(seen.exits.empty());
}

TEST_F(MoveStepTest, WithoutAnExitTheMoverOrTheOrderGiverIsTold)
{
    Do_move(ivan, 3, 1, nullptr);
    EXPECT_EQ(cap.take(ivan), "Увы, ты не можешь двигаться туда.\r\n");
    EXPECT_EQ(ivan->in_room, w.square);
    // The exit event comes first and sees the way.
    EXPECT_EQ(seen.exits, std::vector<std::string>{"Ivan west"});

    ordering_master = maria;
    Do_move(ivan, 3, 1, nullptr);
    EXPECT_EQ(cap.take(ivan), "");
    EXPECT_EQ(cap.take(maria), "Увы, ты не можешь двигаться туда.\r\n");
    ordering_master = nullptr;

    // With ordering_master cleared again, the last argument names the reader. Olga gets the text
    // although she stands in another room.
    Do_move(ivan, 3, 1, olga);
    EXPECT_EQ(cap.take(olga), "Увы, ты не можешь двигаться туда.\r\n");
}

TEST_F(MoveStepTest, TheShellAndTheExitEventStopTheStepSilently)
{
    ivan->comm |= COMM_SHELL;
    Do_move(ivan, 1, 1, nullptr);
    EXPECT_TRUE(seen.exits.empty()) << "no event from inside the shell";
    ivan->comm &= ~COMM_SHELL;

    // With the shell lifted the event is heard and its answer of 1 stops the step. The list holds
    // one entry after two calls, so the first call did not add to it.
    seen.refuse_exit = true;
    Do_move(ivan, 1, 1, nullptr);
    EXPECT_EQ(seen.exits, std::vector<std::string>{"Ivan east"});
    EXPECT_EQ(ivan->in_room, w.square);
    EXPECT_EQ(cap.take(ivan), "");
    EXPECT_EQ(cap.take(olga), "");
}

TEST_F(MoveStepTest, WhoHidesClosedHomesIsNotLedIntoThem)
{
    // The forest stands in for the homes; the glade lies east of the market.
    mansion_area = w.forest;
    // The glade lies in the forest, which counts as the homes here, so Ivan has to start from the
    // market to have a home behind his east exit.
    ivan->put_in_room(w.market, false);
    ivan->pcdata->config |= CONFIG_IGNOREMANSIONS;
    clear_output();

    Do_move(ivan, 1, 1, nullptr);
    EXPECT_EQ(cap.take(ivan), "Увы, ты не можешь двигаться туда.\r\n");
    EXPECT_EQ(ivan->in_room, w.market);
    EXPECT_EQ(cap.take(olga), "");

    // The option stays on: owning the house is enough to be let in.
    w.glade->owner_text = "Ivan";
    Do_move(ivan, 1, 1, nullptr);
    EXPECT_EQ(ivan->in_room, w.glade);
}

struct DoorCase {
    const char* name;
    bool mobile;
    // Given to whoever moves. For a player it also decides whether a closed door lets him through,
    // while for a mobile it does not.
    int level;
    bool pass_door;
    bool nopass;
    // The mount matters because a mounted mover passes only if the mount can pass as well.
    int mount; // 0 none, 1 without pass door, 2 with it
    bool passes;
};

std::ostream& operator<<(std::ostream& out, const DoorCase& c)
{
    return out << c.name;
}

class ClosedDoorTest : public MoveStepTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(ClosedDoorTest, PassDoorLeadsThroughWhereTheDoorAllows)
{
    const DoorCase& c = GetParam();
    // Outdoors, so that nobody on a mount is too big for it.
    ROOM_INDEX_DATA* hall = w.add_room(w.city, 3040, "Двор");
    hall->sector = SECT_CITY;
    EXIT_DATA* door = w.add_exit(w.square, 3, hall, EX_ISDOOR | EX_CLOSED | (c.nopass ? EX_NOPASS : 0),
                                 "двер|ь|и|и|ь|ью|и");
    ASSERT_TRUE(door);
    CHAR_DATA* mover = ivan;
    if (c.mobile) {
        mover = w.add_mobile(w.wolf_proto, w.square);
        mover->level = c.level;
    } else {
        ivan->level = c.level;
    }
    // The bit is set before mounting and once more after it, so the mounted rows really test a
    // rider with pass door.
    if (c.pass_door)
        mover->affected_by |= AFF_PASS_DOOR;
    if (c.mount) {
        CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
        if (c.mount == 2)
            horse->affected_by |= AFF_PASS_DOOR;
        link_rider(mover, horse);
        if (c.pass_door)
            mover->affected_by |= AFF_PASS_DOOR; // kept through mounting
    }

    // Ivan is named as the reader, so the refusal can be read from his output even when the mover
    // is a wolf.
    Do_move(mover, 3, 1, ivan);
    if (c.passes) {
        EXPECT_EQ(mover->in_room, hall);
    } else {
        EXPECT_EQ(mover->in_room, w.square);
        EXPECT_EQ(cap.take(ivan), "Дверь - тут закрыто.\r\n");
    }
}

// The level rows mark the border: a player of level 102 stops and one of 103 passes, even against
// EX_NOPASS. Pass door works from level 10 but yields to EX_NOPASS, and with a mount both must
// have it.
const DoorCase door_cases[] = {
    {"mortal", false, 10, false, false, 0, false},
    {"mortal_with_pass_door", false, 10, true, false, 0, true},
    {"pass_door_against_nopass", false, 10, true, true, 0, false},
    {"pass_door_on_a_mount_without", false, 10, true, false, 1, false},
    {"pass_door_on_a_mount_with_it", false, 10, true, false, 2, true},
    {"immortal_below_103", false, 102, false, false, 0, false},
    {"trust_103", false, 103, false, false, 0, true},
    {"trust_103_against_nopass", false, 103, false, true, 0, true},
    {"mobile_of_level_103", true, 103, false, false, 0, false},
    {"mobile_with_pass_door", true, 10, true, false, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Doors, ClosedDoorTest, ::testing::ValuesIn(door_cases),
                         [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What the watchers read

struct StepLineCase {
    const char* name;
    // Makes the mover ready and returns it. It is called after the square has its sector, and
    // whatever it writes to the players is thrown away before the step.
    std::function<CHAR_DATA*(TinyWorld&)> mover; // set up in the square
    int sector;                                  // of the square, the room left
    const char* leave;
    const char* arrive;
};

std::ostream& operator<<(std::ostream& out, const StepLineCase& c)
{
    return out << c.name;
}

CHAR_DATA* riding_ivan(TinyWorld& w, bool flying_mount)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(w.ivan, horse);
    // The flag goes on the horse and not on Ivan. The riding_a_flying_mount row shows the effect:
    // he still swims away but arrives flying.
    if (flying_mount)
        horse->affected_by |= AFF_FLYING;
    return w.ivan;
}

class WatchedStepTest : public MoveStepTest, public ::testing::WithParamInterface<StepLineCase> {};

TEST_P(WatchedStepTest, TheRoomLeftAndTheRoomEnteredReadTheirLines)
{
    const StepLineCase& c = GetParam();
    w.square->sector = c.sector;
    CHAR_DATA* mover = c.mover(w);
    clear_output();

    Do_move(mover, 1, 1, nullptr);
    ASSERT_EQ(mover->in_room, w.market);
    // The line about leaving is read by whichever of the two players stays behind: Ivan if Maria
    // moves, Maria otherwise.
    EXPECT_EQ(cap.take(mover == maria ? ivan : maria), c.leave);
    EXPECT_EQ(cap.take(olga), c.arrive);
}

// A row changes the sector of the square and leaves the market alone, so the verbs of arrival
// follow the room left: who swims out also swims in. Flight wins over water for a mover on foot,
// and the race's own verbs take the place of the usual walking ones.
const StepLineCase step_line_cases[] = {
    {"walking", [](TinyWorld& w) { return w.ivan; }, SECT_CITY, "Иван уходит на восток.\r\n",
     "Иван приходит.\r\n"},
    {"walking_woman", [](TinyWorld& w) { return w.maria; }, SECT_CITY, "Мария уходит на восток.\r\n",
     "Мария приходит.\r\n"},
    {"flying",
     [](TinyWorld& w) {
         w.ivan->affected_by |= AFF_FLYING;
         return w.ivan;
     },
     SECT_CITY, "Иван улетает на восток.\r\n", "Иван прилетает.\r\n"},
    {"flying_out_of_water",
     [](TinyWorld& w) {
         w.ivan->affected_by |= AFF_FLYING;
         return w.ivan;
     },
     SECT_WATER_SWIM, "Иван улетает на восток.\r\n", "Иван прилетает.\r\n"},
    {"swimming", [](TinyWorld& w) { return w.ivan; }, SECT_WATER_SWIM, "Иван уплывает на восток.\r\n",
     "Иван приплывает.\r\n"},
    {"out_of_deep_water", [](TinyWorld& w) { return w.ivan; }, SECT_WATER_NOSWIM, "Иван уплывает на восток.\r\n",
     "Иван приплывает.\r\n"},
    {"riding", [](TinyWorld& w) { return riding_ivan(w, false); }, SECT_CITY, "Иван уезжает на восток.\r\n",
     "Иван приезжает на лошади.\r\n"},
    {"riding_out_of_shallow_water", [](TinyWorld& w) { return riding_ivan(w, false); }, SECT_WATER_SWIM,
     "Иван уплывает на восток.\r\n", "Иван приплывает на лошади.\r\n"},
    {"riding_out_of_deep_water", [](TinyWorld& w) { return riding_ivan(w, false); }, SECT_WATER_NOSWIM,
     "Иван уплывает на восток.\r\n", "Иван приплывает, сидя на лошади.\r\n"},
    {"riding_a_flying_mount", [](TinyWorld& w) { return riding_ivan(w, true); }, SECT_WATER_NOSWIM,
     "Иван уплывает на восток.\r\n", "Иван прилетает на лошади.\r\n"},
    {"race_verbs",
     [](TinyWorld& w) {
         // The old strings are released before their pointers are overwritten, and the new ones
         // are copies made by dup_string, so the race record can release them in the same way.
         release_string(w.wolf_race->walk_in);
         release_string(w.wolf_race->walk_out);
         w.wolf_race->walk_in = dup_string("прибегает");
         w.wolf_race->walk_out = dup_string("убегает");
         return w.add_mobile(w.wolf_proto, w.square);
     },
     SECT_CITY, "Волчица убегает на восток.\r\n", "Волчица прибегает.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, WatchedStepTest, ::testing::ValuesIn(step_line_cases),
                         [](const ::testing::TestParamInfo<StepLineCase>& info) { return std::string(info.param.name); });

TEST_F(MoveStepTest, TheMoverLooksAndTheEventsSeeTheWay)
{
    Do_move(ivan, 1, 1, nullptr);
    EXPECT_NE(cap.take(ivan).find("Рынок"), std::string::npos) << "the automatic look";
    EXPECT_EQ(seen.exits, std::vector<std::string>{"Ivan east"});
    EXPECT_EQ(seen.greets, std::vector<std::string>{"Ivan east"});
    // The direction holds for the length of the step. Left set, it would make a later move without
    // an exit pass for a walk, with a different effect on sneaking.
    EXPECT_EQ(current_direction, -1);
}

TEST_F(MoveStepTest, AStepSpringsOnlyTheHiddenTraps)
{
    // A fixed roll of 1 keeps chance out of the result, so the hidden flag is what separates the
    // two traps.
    random_set_override(1);
    ivan_in_reach();
    OBJ_DATA* found = step_trap(w.market, "Ivan", false);
    Do_move(ivan, 1, 1, nullptr);
    EXPECT_EQ(ivan->in_room, w.market);
    EXPECT_TRUE(found->extra_flags & ITEM_TRAP) << "a trap already found waits";

    // Laid in the square after Ivan has left it, so his coming back is what springs it.
    OBJ_DATA* hidden = step_trap(w.square, "Ivan", true);
    Do_move(ivan, 3, 1, nullptr);
    EXPECT_FALSE(hidden->extra_flags & ITEM_TRAP) << "a hidden one is sprung";
}

TEST_F(MoveStepTest, AWizardInvisibleImmortalPassesUnseen)
{
    ivan->level = 105;
    // The watchers are of far lower level than 102, so neither the room left nor the room entered
    // reads a line.
    ivan->pcdata->invis_level = 102;
    Do_move(ivan, 1, 1, nullptr);
    EXPECT_EQ(ivan->in_room, w.market);
    EXPECT_EQ(cap.take(maria), "");
    EXPECT_EQ(cap.take(olga), "");
}

// Rating 1 and intelligence 13 make one sneak's chance to learn 50 per
// mille when the step slows learning fivefold: a roll of 50 learns, a sixfold
// slowing would not.
void sneak_learns_at_fifty(CHAR_DATA* ch)
{
    // This writes to the shared skill table, so a test takes a SkillTableSnapshot before calling
    // it.
    for (int& rating : skill_table[gsn_sneak].ratings)
        rating = 1;
    ch->perm_stat[STAT_INT] = 13;
}

TEST_F(MoveStepTest, ALearnedSneakIsARollOfTheSkill)
{
    SkillTableSnapshot snapshot;
    sneak_learns_at_fifty(ivan);
    ivan->level = 60;
    ivan->pcdata->learned[gsn_sneak] = 50;
    // AFFECT_FROM_SKILL marks the sneak as one's own, which is the kind that is rolled. The entry
    // in the list and the bit in affected_by are set separately, because adding the group here
    // does not stand in for the bit.
    ivan->affected.add_group(JOIN_STRONGER, gsn_sneak, AFFECT_FROM_SKILL, -1, 10, {{APPLY_AFFECT_BITS, AFF_SNEAK}});
    ivan->affected_by |= AFF_SNEAK;
    // The rolls below depend on a skill of exactly 50, so the test stops here if a bonus or a
    // limit has changed it.
    ASSERT_EQ(get_skill(ivan, gsn_sneak), 50);

    struct Roll {
        int roll;
        bool unseen;
        int learned; // a failure at a roll of 51 teaches nothing
    };
    // The roll succeeds up to and including the skill: 50 passes unseen and teaches, which makes
    // 51, while 51 is seen on both sides and leaves 50.
    for (Roll r : {Roll{50, true, 51}, Roll{51, false, 50}, Roll{1, true, 51}}) {
        ivan->put_in_room(w.square, false);
        // A success raises the skill, so it is set back before the next roll. Otherwise the second
        // round would compare 51 with a skill of 51 and pass.
        ivan->pcdata->learned[gsn_sneak] = 50;
        clear_output();
        random_set_override(r.roll);
        Do_move(ivan, 1, 1, nullptr);
        ASSERT_EQ(ivan->in_room, w.market);
        EXPECT_EQ(cap.take(maria).empty(), r.unseen) << r.roll;
        EXPECT_EQ(cap.take(olga).empty(), r.unseen) << r.roll;
        EXPECT_EQ(ivan->pcdata->learned[gsn_sneak], r.learned) << r.roll;
    }
}

TEST_F(MoveStepTest, ASneakNotLearnedAlwaysHolds)
{
    SkillTableSnapshot snapshot;
    sneak_learns_at_fifty(ivan);
    ivan->level = 60;
    // The skill is learned just as in the test above, so a roll would be possible. What differs is
    // the source of the affect, a spell with a duration instead of a skill.
    ivan->pcdata->learned[gsn_sneak] = 50;
    // Given by a spell: no roll, no learning.
    ivan->affected.add_group(JOIN_STRONGER, gsn_sneak, AFFECT_FROM_SPELL, 100, 10, {{APPLY_AFFECT_BITS, AFF_SNEAK}});
    ivan->affected_by |= AFF_SNEAK;
    // A roll of 100 would fail any sneak; one of 1 would teach a rolled one.
    for (int roll : {100, 1}) {
        ivan->put_in_room(w.square, false);
        clear_output();
        random_set_override(roll);
        Do_move(ivan, 1, 1, nullptr);
        EXPECT_EQ(ivan->in_room, w.market);
        EXPECT_EQ(cap.take(maria), "") << roll;
        EXPECT_EQ(cap.take(olga), "") << roll;
        EXPECT_EQ(ivan->pcdata->learned[gsn_sneak], 50) << roll;
    }
}

TEST_F(MoveStepTest, TheThirdTiredStepHurts)
{
    const int tiredness = skill_number("tiredness");
    ASSERT_GT(tiredness, 0);
    // The group has two parts: the loss of strength, and an APPLY_INTEGER entry of 0 that counts
    // the steps. Two steps bring the counter to 2, and the third hurts and sets it back to 0.
    ivan->affected.add_group(JOIN_STRONGER, tiredness, AFFECT_FROM_SPELL, 1000, 20,
                             {{APPLY_STR, -2}, {APPLY_INTEGER, 0}});
    ivan->affected_by |= AFF_TIREDNESS;
    // Reads the counter out of the affect list. It gives -1 when the entry is gone, which cannot
    // be confused with a counter set back to 0.
    auto counter = [&] {
        for (const AFFECT& af : ivan->affected)
            if (af.type == tiredness && af.apply == APPLY_INTEGER)
                return af.modifier;
        return -1;
    };

    const char* pain = "Внезапная боль схватила тебя, голова пошла кругом.\r\n";
    Do_move(ivan, 1, 1, nullptr);
    Do_move(ivan, 3, 1, nullptr);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(cap.take(ivan).find(pain), std::string::npos);
    EXPECT_EQ(ivan->daze, 0);

    clear_output();
    Do_move(ivan, 1, 1, nullptr);
    ASSERT_EQ(ivan->in_room, w.market);
    EXPECT_NE(cap.take(ivan).find(pain), std::string::npos);
    // The pain comes after the arrival, so Olga in the market sees both lines, in this order.
    EXPECT_EQ(cap.take(olga), "Иван приходит.\r\nИван внезапно схватился за голову.\r\n");
    EXPECT_EQ(counter(), 0);
    EXPECT_GE(ivan->wait, 24);
    EXPECT_GE(ivan->daze, 48);
    for (const AFFECT& af : ivan->affected) {
        if (af.apply == APPLY_STR) {
            EXPECT_EQ(af.modifier, -2) << "the weakness stays";
        }
    }
}

// ---------------------------------------------------------------------------
// Followers

TEST_F(MoveStepTest, FollowersWhoStandOrAreMadeToStandComeAlong)
{
    maria->master = ivan; // standing
    // The three wolves differ in position and charm. Sitting without a charm, one stays; sitting
    // with it, one is made to stand and comes; asleep, the charm does not help.
    CHAR_DATA* sitter = mobile_following(w.wolf_proto, ivan);
    sitter->position = POS_SITTING;
    CHAR_DATA* charmed = mobile_following(w.wolf_proto, ivan);
    charmed->position = POS_SITTING;
    charmed->affected_by |= AFF_CHARM;
    CHAR_DATA* sleeper = mobile_following(w.wolf_proto, ivan);
    sleeper->position = POS_SLEEPING;
    sleeper->affected_by |= AFF_CHARM | AFF_SLEEP;
    CHAR_DATA* stranger = w.add_mobile(w.wolf_proto, w.square);

    Do_move(ivan, 1, 1, nullptr);
    EXPECT_EQ(maria->in_room, w.market);
    EXPECT_NE(cap.take(maria).find("Ты следуешь за ним.\r\n"), std::string::npos);
    EXPECT_EQ(sitter->in_room, w.square);
    EXPECT_EQ(charmed->in_room, w.market);
    EXPECT_EQ(charmed->position, POS_STANDING);
    EXPECT_EQ(sleeper->in_room, w.square);
    EXPECT_EQ(sleeper->position, POS_SLEEPING);
    EXPECT_EQ(stranger->in_room, w.square);
    // Each follower raises its own events.
    EXPECT_EQ(seen.greets.size(), 3u);
}

TEST_F(MoveStepTest, AFollowerKilledDuringTheWalkDoesNotBreakIt)
{
    // The square lists the later arrivals first: second, first, Maria.
    maria->master = ivan;
    // The second wolf goes first and its arrival removes the first, which is next in the square. A
    // walk that had saved a pointer to the next person would now hold a removed character and
    // might not reach Maria.
    CHAR_DATA* first = mobile_following(w.wolf_proto, ivan);
    CHAR_DATA* second = mobile_following(w.wolf_proto, ivan);
    CHAR_DATA* victim = first;
    // The first follower to arrive has its handler kill the next one still
    // waiting in the square.
    seen.on_greet = [second, &victim](CHAR_DATA* ch) {
        // Clearing victim makes the handler act once. It is captured by reference, so the handler
        // is good for as long as this test's locals live.
        if (ch == second && victim) {
            remove_char_from_world(victim);
            victim = nullptr;
        }
    };

    Do_move(ivan, 1, 1, nullptr);
    EXPECT_EQ(second->in_room, w.market);
    EXPECT_FALSE(first->valid);
    EXPECT_EQ(maria->in_room, w.market) << "the walk went on past the dead";
    EXPECT_EQ(w.square->people, nullptr);
}

TEST_F(MoveStepTest, AMoverKilledByATrapLeavesItsFollowersBehind)
{
    random_set_override(1);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->hit = 1;
    CHAR_DATA* horse = mobile_following(w.horse_proto, wolf);
    // The trap is hidden, as a step would pass over one already found. It kills the wolf, left
    // with 1 hit point, after it has left the square and before its arrival is announced, so there
    // is no greeting and the horse is not called after it.
    step_trap(w.market, "%wolf", true);
    ScopedValue<int> sure(forced_outcome, 1);
    Do_move(wolf, 1, 1, nullptr);
    EXPECT_FALSE(wolf->valid);
    EXPECT_EQ(horse->in_room, w.square);
    EXPECT_TRUE(seen.greets.empty());
}

struct StepFollowCase {
    const char* name;
    std::function<void(TinyWorld&, CHAR_DATA* follower)> setup; // the mover is Ivan
    bool follows;
};

std::ostream& operator<<(std::ostream& out, const StepFollowCase& c)
{
    return out << c.name;
}

class FollowsMoverTest : public MoveStepTest, public ::testing::WithParamInterface<StepFollowCase> {};

TEST_P(FollowsMoverTest, WhoGoesAlong)
{
    const StepFollowCase& c = GetParam();
    CHAR_DATA* follower = w.add_mobile(w.horse_proto, w.square);
    c.setup(w, follower);
    // The question is put directly, without a step, so a row shows the answer for one follower and
    // not the result of a whole walk.
    EXPECT_EQ(follows_mover(follower, ivan), c.follows);
}

// Having the mover as master or as opponent is enough to go along, and the other rows take that
// away again. The two pet rows differ in the owner's form alone, and the two resting rows in the
// charm alone.
const StepFollowCase step_follow_cases[] = {
    {"master", [](TinyWorld& w, CHAR_DATA* f) { f->master = w.ivan; }, true},
    {"opponent", [](TinyWorld& w, CHAR_DATA* f) { f->fighting = w.ivan; }, true},
    {"neither", [](TinyWorld& w, CHAR_DATA* f) { f->master = w.maria; }, false},
    {"carries_a_rider",
     [](TinyWorld& w, CHAR_DATA* f) {
         f->master = w.ivan;
         link_rider(w.maria, f);
     },
     false},
    {"masquerading",
     [](TinyWorld& w, CHAR_DATA* f) {
         f->master = w.ivan;
         f->affected_by |= AFF_MASQUERADE;
     },
     false},
    {"pet_of_a_shape_shifted_owner",
     [](TinyWorld& w, CHAR_DATA* f) {
         w.ivan->set_pet(f);
         w.ivan->form = w.wolf_proto;
     },
     false},
    {"pet_of_an_owner_in_own_shape", [](TinyWorld& w, CHAR_DATA* f) { w.ivan->set_pet(f); }, true},
    {"resting", [](TinyWorld& w, CHAR_DATA* f) {
         f->master = w.ivan;
         f->position = POS_RESTING;
     },
     false},
    {"charmed_resting_stands_up",
     [](TinyWorld& w, CHAR_DATA* f) {
         f->master = w.ivan;
         f->position = POS_RESTING;
         f->affected_by |= AFF_CHARM;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Rules, FollowsMoverTest, ::testing::ValuesIn(step_follow_cases),
                         [](const ::testing::TestParamInfo<StepFollowCase>& info) { return std::string(info.param.name); });

TEST_F(MoveStepTest, NobodyFollowsHimself)
{
    // As his own master he would meet the condition for a follower, so the mover has to be ruled
    // out separately.
    ivan->master = ivan;
    EXPECT_FALSE(follows_mover(ivan, ivan));
}

TEST_F(MoveStepTest, AMountIsLedByItsRider)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(ivan, horse);
    // The horse is passed in, but the step is made by its rider. The one recorded exit is Ivan's,
    // so the horse did not start a step of its own.
    move_with_rider(horse, 1);
    EXPECT_EQ(ivan->in_room, w.market);
    EXPECT_EQ(seen.exits, std::vector<std::string>{"Ivan east"});
}

// ---------------------------------------------------------------------------
// Running

struct RunCase {
    const char* name;
    std::string argument;
    const char* reply;
    const char* walk; // null: no walk
};

std::ostream& operator<<(std::ostream& out, const RunCase& c)
{
    return out << c.name;
}

class RunTest : public MoveStepTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, ThePathBecomesTheWalk)
{
    const RunCase& c = GetParam();
    // The commands take a writable char*, so the text is passed through a helper that hands them a
    // copy instead of the row's own string.
    run_with_copy(ivan, do_run, c.argument.c_str());
    EXPECT_EQ(cap.take(ivan), c.reply);
    if (c.walk) {
        ASSERT_NE(ivan->desc->walk_text, nullptr);
        EXPECT_EQ(std::string(ivan->desc->walk_text), c.walk);
        // The command stores the path and does not walk it: the point still stands at the first
        // letter.
        EXPECT_EQ(ivan->desc->walk_point, ivan->desc->walk_text);
    } else {
        EXPECT_EQ(ivan->desc->walk_text, nullptr);
    }
}

const char* const running = "Ты начинаешь бежать...\r\n";
// The path given is longer than what is kept, 1023 of its 2000 letters. The row holds a pointer
// into kept_path, so both strings must live at namespace scope and be defined above the table.
const std::string long_path(2000, 'n');
const std::string kept_path(1023, 'n');

// Blanks are dropped and capitals lowered, so "N E  2S" becomes "ne2s". A count with no letter
// after it is cut, "3n25" to "3n". Of two bad letters, as in "nyex", the last is named, and
// opening or unlocking alone does not make a path.
const RunCase run_cases[] = {
    {"counts_and_letters", "3n2e", running, "3n2e"},
    {"words_joined_and_lowered", "N E  2S", running, "ne2s"},
    {"cyrillic_letters", "2с3вюзнх", running, "2с3вюзнх"},
    {"doors_opened_and_unlocked", "oelnкзоз", running, "oelnкзоз"},
    {"trailing_count_cut", "3n25", running, "3n"},
    {"bad_letter", "nxe", "x - неверное направление.\r\n", nullptr},
    {"last_bad_letter_named", "nyex", "x - неверное направление.\r\n", nullptr},
    {"no_direction", "lo", "Hи одного направления так и не введено.\r\n", nullptr},
    {"only_digits", "42", "Hи одного направления так и не введено.\r\n", nullptr},
    {"empty", "", "Куда бежать?\r\n", nullptr},
    {"blanks", "   ", "Куда бежать?\r\n", nullptr},
    {"length_bound", long_path, running, kept_path.c_str()},
};

INSTANTIATE_TEST_SUITE_P(Paths, RunTest, ::testing::ValuesIn(run_cases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(MoveStepTest, TheTiredCannotRun)
{
    ivan->affected_by |= AFF_TIREDNESS;
    run_with_copy(ivan, do_run, "3n");
    EXPECT_EQ(cap.take(ivan), "Ты еле переставляешь ноги.\r\n");
    EXPECT_EQ(ivan->desc->walk_text, nullptr);
}

TEST_F(MoveStepTest, ARunStepWalksAndABlockedOneEndsTheRun)
{
    random_set_override(1);
    ivan_in_reach();
    OBJ_DATA* found = step_trap(w.market, "Ivan", false);
    // The stored path is what marks Ivan as running. The steps below are made by hand through
    // move_direction, so the letters of the path are not what moves him.
    run_with_copy(ivan, do_run, "ew");
    ASSERT_NE(ivan->desc->walk_text, nullptr);

    move_direction(ivan, 1);
    EXPECT_EQ(ivan->in_room, w.market);
    EXPECT_NE(ivan->desc->walk_text, nullptr) << "the run goes on";
    EXPECT_FALSE(found->extra_flags & ITEM_TRAP) << "every trap acts on a runner";

    // A step that costs time keeps the run even where it goes nowhere.
    ivan->wait = 2;
    move_direction(ivan, 0);
    EXPECT_EQ(ivan->in_room, w.market);
    EXPECT_NE(ivan->desc->walk_text, nullptr);

    // With no wait left, a step that goes nowhere ends the run. Both pointers have to be cleared,
    // since walk_point leads into walk_text.
    ivan->wait = 0;
    move_direction(ivan, 0);
    EXPECT_EQ(ivan->in_room, w.market);
    EXPECT_EQ(ivan->desc->walk_text, nullptr);
    EXPECT_EQ(ivan->desc->walk_point, nullptr);
}

TEST_F(MoveStepTest, TheDirectionCommandsStepTheirWay)
{
    using Handler = bool (*)(CHAR_DATA*, char*);
    // The order has to match the numbers of the doors, because the same index picks the expected
    // name from direction_names.
    const Handler handlers[MAX_DIRECTIONS] = {do_north, do_east, do_south, do_west, do_up, do_down};
    for (int door = 0; door < MAX_DIRECTIONS; ++door) {
        // Ivan wanders as the commands run, and some of them may meet no exit. That does not
        // matter, as the exit event is raised before the exit is looked for.
        seen.exits.clear();
        EXPECT_FALSE(run_with_copy(ivan, handlers[door], ""));
        EXPECT_EQ(seen.exits, std::vector<std::string>{std::string("Ivan ") + direction_names[door]});
    }
}

TEST_F(MoveStepTest, TheDirectionWordsOfBothLanguagesStep)
{
    struct Word {
        const char* line;
        ROOM_INDEX_DATA* arrival;
    };
    // The words form one walk, so their order matters: a step starts where the one before it
    // ended. From the square the walk goes east and back, north and back, then east and back
    // again.
    const Word words[] = {{"east", w.market}, {"запад", w.square}, {"север", w.temple}, {"south", w.square},
                          {"восток", w.market}, {"west", w.square}};
    for (const Word& word : words) {
        // interpret is given a writable buffer, so the constant text is copied into a string
        // first.
        std::string line = word.line;
        interpret(ivan, line.data(), false);
        EXPECT_EQ(ivan->in_room, word.arrival) << word.line;
    }
}

} // namespace
