// An undead servant's own turn: "do" orders one command a pulse, when a
// servant acts at all, crumbling without a master, stealth and flight by
// rank, caution, the protective spells it keeps up, and servants dying while
// the others take their turns.
#include "necros.h"
#include "necros_ai.h"

#include <string>
#include <vector>

#include "affects.h"
#include "db.h"
#include "events.h"
#include "fight_death.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "update.h"

#include "support/manual_clock.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

namespace {

// Every command given in the watched rooms, as the interpreter names it.
struct GivenCommand {
    // Kept as a bare address and only compared with a servant's own pointer, so the log must be
    // cleared or filtered per servant and not followed into a character that may be gone.
    CHAR_DATA* actor;
    std::string words;
    std::string argument;
};
// One log shared by all the watched rooms. The fixture empties it before and after each test, and
// tests that loop over cases empty it again where earlier commands would count.
std::vector<GivenCommand> turn_commands;
// Set by a test: who leaves the world when the watched actor gives a command.
CHAR_DATA* turn_watched_actor = nullptr;
// Works only together with turn_watched_actor, and only once: the spy resets it after the kill.
CHAR_DATA* turn_taken_along = nullptr;

// Runs as a room's COMMAND event: argument 1 is the actor, 2 the command's name, 3 the rest of the
// line. Returning 0 lets the command go ahead, which is why the servants in these tests still walk
// after being logged.
ScriptValue turn_command_spy(const Vector<ScriptValue>& args)
{
    CHAR_DATA* actor = args[1].GetChar();
    turn_commands.push_back({actor, args[2].GetString(), args[3].GetString()});
    // The command is already logged at this point, so a command that takes another servant along
    // still shows in commands_of. The kill happens inside the actor's own turn, before its step is
    // carried out.
    if (actor && actor == turn_watched_actor && turn_taken_along) {
        raw_kill(turn_taken_along, turn_taken_along, nullptr);
        turn_taken_along = nullptr;
    }
    return ScriptValue(0);
}

// Morgul (level 45) is a necromancer in the square, north of the temple and
// west of the market; his output is captured. The generator is seeded, so
// every run draws the same bits.
class UndeadTurnTest : public ::testing::Test {
protected:
    // Members are built in this order and the later ones lean on the earlier: necro needs the
    // world, and saved_override must be read before the constructor's body changes the override.
    ManualClock clock;
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 45, w.square);
    OutputCapture cap;
    const int saved_override = random_override();

    UndeadTurnTest()
    {
        cap.attach_playing(necro);
        random_set_override(0);
        random_seed(12345, 678);
        // A global of the game that outlives a test, so it is put back to the same start each
        // time.
        undead_countdown = 0;
        turn_commands.clear();
        // Only these four rooms log commands. A test that adds rooms of its own must judge by the
        // servant's place or its order queue, not by commands_of.
        for (ROOM_INDEX_DATA* room : {w.square, w.temple, w.market, w.glade})
            add_native_event(room->events, EVENTS_ROOM, "COMMAND", turn_command_spy);
    }
    ~UndeadTurnTest() override
    {
        // This body runs before the members are destroyed, so the servants are removed while the
        // world they stand in still exists. The file-wide pointers are cleared because they would
        // otherwise reach the next test.
        random_set_override(saved_override);
        turn_watched_actor = turn_taken_along = nullptr;
        remove_undead_servants();
        turn_commands.clear();
    }

    // A servant of the rank, Morgul's unless told otherwise, reporting in
    // detail.
    CHAR_DATA* raise(int rank, const char* name, ROOM_INDEX_DATA* room = nullptr, CHAR_DATA* master = nullptr)
    {
        CHAR_DATA* servant = make_undead_servant(w, master ? master : necro, rank, name, room ? room : w.square);
        // Needed by the tests that listen for "Готово." or "[Доклад]" in Morgul's output.
        servant->undead->modes |= UNDEAD_REPORTS;
        return servant;
    }
    CHAR_DATA* raise_masterless(int rank, const char* name)
    {
        // Goes to the helper directly, because raise() would turn a null master into Morgul.
        return make_undead_servant(w, nullptr, rank, name, w.square);
    }
    // One pulse as the loop runs it for these records.
    static void pulse()
    {
        // The lag is counted down first, then the servants act, so a servant whose last pulse of
        // lag runs out here can act in the same pulse. Tests that want a turn without this
        // countdown call undead_update() alone.
        wait_update();
        undead_update();
    }
    // The commands the character gave, "words argument" each.
    static std::vector<std::string> commands_of(CHAR_DATA* ch)
    {
        std::vector<std::string> list;
        // A command without an argument is listed without a trailing blank, so a plain "sneak"
        // compares equal to "sneak".
        for (const GivenCommand& c : turn_commands)
            if (c.actor == ch)
                list.push_back(c.argument.empty() ? c.words : c.words + " " + c.argument);
        return list;
    }
    static bool gave(CHAR_DATA* ch, const std::string& command)
    {
        // The whole text must match: "cast 'fly'" is not found by asking for "cast".
        for (const std::string& given : commands_of(ch))
            if (given == command)
                return true;
        return false;
    }
    // A "do" order queued as the order parser queues it, past the capacity
    // rule.
    static void queue_do(CHAR_DATA* servant, const char* text)
    {
        UNDEAD_ORDER order;
        order.kind = UNDEAD_ORDER_DO;
        order.first = text;
        servant->undead->orders.push_back(order);
    }
    static std::string queued_text(CHAR_DATA* servant)
    {
        const Vector<UNDEAD_ORDER>& orders = servant->undead->orders;
        // Shows the front order only, and gives "" both for an empty queue and for an order with
        // no text left. A test that must know the order is gone checks orders.empty() as well.
        return orders.size() ? orders[0].first.c_str() : "";
    }
};

// ---------------------------------------------------------------------------
// "do" orders

TEST_F(UndeadTurnTest, DoOrderRunsOneCommandAPulseAndLeavesTheQueueAfterTheLast)
{
    CHAR_DATA* servant = raise(0, "Кость");
    ASSERT_TRUE(order_undead(necro, servant, "do north,south,east"));
    struct Step {
        ROOM_INDEX_DATA* room;
        const char* left; // the order's text afterwards; "" gone
        bool done_heard;  // "Готово." comes only from another room
    };
    // Morgul stays in the square. North puts the servant in the temple with "south,east" left, and
    // he hears the report; south brings it back beside him, so no report; east takes it to the
    // market, heard again, with nothing left.
    const Step steps[] = {
        {w.temple, "south,east", true},
        {w.square, "east", false},
        {w.market, "", true},
    };
    for (const Step& step : steps) {
        servant->wait = 0; // the lag of the last step has passed
        // Drops whatever came before, so that the report found below belongs to this step alone.
        cap.take(necro);
        pulse();
        const std::string heard = cap.take(necro);
        EXPECT_EQ(servant->in_room, step.room) << step.left;
        EXPECT_EQ(queued_text(servant), step.left);
        EXPECT_EQ(heard.find("Труп волка говорит тебе 'Готово.'\r\n") != std::string::npos, step.done_heard)
            << step.left << ": " << heard;
    }
    EXPECT_TRUE(servant->undead->orders.empty());
    servant->wait = 0;
    // One more pulse after the queue has emptied proves that the last command is not repeated: the
    // servant stays in the market and the log holds exactly three commands.
    pulse();
    EXPECT_EQ(servant->in_room, w.market);
    EXPECT_EQ(commands_of(servant), (std::vector<std::string>{"north", "south", "east"}));
}

TEST_F(UndeadTurnTest, DoOrderTellsItsMasterWhatCameOfIt)
{
    struct Case {
        const char* name;
        int position;
        const char* order;
        const char* heard;
    };
    const Case cases[] = {
        {"walked off", POS_STANDING, "do north", "Труп волка говорит тебе 'Готово.'\r\n"},
        // The interpreter ran the step; the master hears the step's refusal
        // himself, and the servant stays by him.
        {"no way there", POS_STANDING, "do west", "Увы, ты не можешь двигаться туда.\r\n"},
        {"refused while sitting", POS_SITTING, "do north", "Труп волка говорит тебе 'Не получается!'\r\n"},
        {"asleep says nothing", POS_SLEEPING, "do north", ""},
    };
    for (const Case& c : cases) {
        CHAR_DATA* servant = raise(0, "Кость");
        servant->position = c.position;
        ASSERT_TRUE(order_undead(necro, servant, c.order)) << c.name;
        // Throws away the answer to giving the order; only what the turn itself says is judged.
        cap.take(necro);
        undead_update();
        const std::string heard = cap.take(necro);
        EXPECT_NE(heard.find(c.heard), std::string::npos) << c.name << ": " << heard;
        // Searching for "" succeeds in any text, so the check above proves nothing for the
        // sleeping servant. Silence has to be demanded separately.
        if (!*c.heard) {
            EXPECT_EQ(heard, "") << c.name;
        }
        EXPECT_TRUE(servant->undead->orders.empty()) << c.name;
        // Each case raises a servant of the same name for the same master, so the last one must be
        // gone before the next turn is run.
        remove_undead_servants();
    }
}

// ---------------------------------------------------------------------------
// When a servant acts

TEST_F(UndeadTurnTest, ActsOnlyWhenFitAndItsMasterIsAbout)
{
    ROOM_INDEX_DATA* low_room = w.add_room(w.city, 3, "Низкая комната");
    AREA_DATA* closed = w.add_area("Closed", "Закрытая", 80, 99);
    ROOM_INDEX_DATA* closed_room = w.add_room(closed, 91, "У врат");
    w.add_room(closed, 90, "Врата");
    ROOM_INDEX_DATA* storage = w.add_room(w.city, 4, "Склад");
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing and reach the two
        // characters only through their parameters.
        void (*spoil)(CHAR_DATA* master, CHAR_DATA* servant);
        ROOM_INDEX_DATA* room;
        bool acts;
    };
    // Apart from "fit", each case spoils one condition. The two idle cases pin the limit: at 240
    // the servant still acts, at 241 it does not.
    const Case cases[] = {
        {"fit", [](CHAR_DATA*, CHAR_DATA*) {}, nullptr, true},
        {"master idle 240 pulses", [](CHAR_DATA* m, CHAR_DATA*) { m->timer = 240; }, nullptr, true},
        {"master idle 241 pulses", [](CHAR_DATA* m, CHAR_DATA*) { m->timer = 241; }, nullptr, false},
        {"lagged", [](CHAR_DATA*, CHAR_DATA* s) { s->wait = 1; }, nullptr, false},
        {"stunned", [](CHAR_DATA*, CHAR_DATA* s) { s->position = POS_STUNNED; }, nullptr, false},
        {"held down", [](CHAR_DATA*, CHAR_DATA* s) { s->comm |= COMM_CRUSHVICT; }, nullptr, false},
        {"turned in fear", [](CHAR_DATA*, CHAR_DATA* s) { s->affected_by |= AFF_UNDEAD_FEAR; }, nullptr, false},
        {"master nowhere", [](CHAR_DATA* m, CHAR_DATA*) { m->remove_from_room(false); }, nullptr, false},
        {"room vnum 3", [](CHAR_DATA*, CHAR_DATA*) {}, low_room, false},
        {"the closed area", [](CHAR_DATA*, CHAR_DATA*) {}, closed_room, false},
        {"storage room", [](CHAR_DATA*, CHAR_DATA*) {}, storage, false},
    };
    for (const Case& c : cases) {
        CHAR_DATA* servant = raise(0, "Кость", c.room);
        // The order is given while everything is still in order, and spoiled only afterwards, so a
        // failure below concerns the turn and not the acceptance of the order.
        ASSERT_TRUE(order_undead(necro, servant, "do say Я здесь")) << c.name;
        c.spoil(necro, servant);
        undead_update();
        // The order leaves the queue only if the servant took its turn, so an emptied queue stands
        // for having acted. This also works in the added rooms, where commands are not logged.
        EXPECT_EQ(servant->undead->orders.empty(), c.acts) << c.name;
        remove_undead_servants();
        // Only the master outlives a case, and the cases touch only his timer and his room, so
        // these two are restored.
        necro->timer = 0;
        if (!necro->in_room)
            necro->put_in_room(w.square, false);
    }
}

TEST_F(UndeadTurnTest, MasterlessServantCrumblesAfterTenToThirtyTicks)
{
    for (int ticks : {10, 30}) {
        CHAR_DATA* servant = raise_masterless(3, "Прах");
        servant->undead->modes |= UNDEAD_ASSIST | UNDEAD_SPELLS | UNDEAD_MAGE_SPELLS;
        // An empty order, there only so that the queue has something to lose.
        servant->undead->orders.push_back(UNDEAD_ORDER{});
        // Fixes the draw at the number of ticks wanted, here the two ends of the range, and
        // returns to the seeded generator right after the one turn that draws it.
        random_set_override(ticks);
        undead_update();
        random_set_override(0);
        // The countdown is kept as a negative timer, in pulses: a draw of 10 gives minus ten
        // ticks' worth.
        EXPECT_EQ(servant->timer, -PULSES_PER_TICK * ticks) << ticks;
        EXPECT_EQ(servant->undead->modes & UNDEAD_OBEYS, 0u) << ticks;
        EXPECT_EQ(servant->undead->modes & UNDEAD_SPELLS, 0u) << ticks;
        EXPECT_TRUE(servant->undead->orders.empty()) << ticks;

        int pulses = 0;
        // The limit is one tick beyond the longest life, so the loop ends even if the servant
        // never crumbles. The record is still read after its death, when valid has turned false.
        while (servant->valid && pulses < PULSES_PER_TICK * 31) {
            pulse();
            ++pulses;
        }
        // One less than the full count, because a timer that stands at -1 already ends the servant
        // in that pulse.
        EXPECT_EQ(pulses, PULSES_PER_TICK * ticks - 1) << ticks;
        EXPECT_FALSE(servant->valid) << ticks;
        EXPECT_EQ(undead_list, nullptr) << ticks;
    }
}

// ---------------------------------------------------------------------------
// Stealth and flight

TEST_F(UndeadTurnTest, StealthNeedsRankOneAndFlightRankThree)
{
    struct Case {
        int rank;
        bool sneaks;
        bool flees;
    };
    const Case cases[] = {
        {0, false, false},
        {1, true, false},
        {2, true, false},
        {3, true, true},
    };
    for (const Case& c : cases) {
        CHAR_DATA* servant = raise(c.rank, "Тень");
        // Every rank is told to escape and is badly hurt, so that rank alone decides the outcome.
        servant->undead->modes |= UNDEAD_ESCAPE;
        servant->hit = servant->max_hit / 10;
        turn_commands.clear();
        bool left = false;
        // What a servant does in a pulse depends on random draws, so it gets 64 of them to show
        // each habit it has.
        for (int i = 0; i < 64 && servant->valid; ++i) {
            pulse();
            // Remembers having left at any time, since the servant may be back in the square when
            // the loop ends.
            left = left || servant->in_room != w.square;
        }
        EXPECT_EQ(gave(servant, "sneak"), c.sneaks) << c.rank;
        EXPECT_EQ(left, c.flees) << c.rank;
        EXPECT_EQ(servant->undead->retreat_mark, -1) << c.rank;
        if (!c.flees) {
            EXPECT_FALSE(gave(servant, "hide") || gave(servant, "sleep") || gave(servant, "stand")) << c.rank;
        }
        remove_undead_servants();
    }
}

TEST_F(UndeadTurnTest, AloneInItsAreaAFleeingServantSleepsItsWoundsOff)
{
    // No player in the forest: it rests instead of running.
    CHAR_DATA* servant = raise(3, "Тень", w.glade);
    servant->undead->modes |= UNDEAD_ESCAPE;
    // A single lost point is enough to send it to sleep.
    servant->hit = servant->max_hit - 1;
    EXPECT_TRUE(undead_retreat(servant));
    EXPECT_EQ(commands_of(servant), std::vector<std::string>{"sleep"});

    // Set by hand, so the next calls do not depend on what the sleep command did. Asleep and still
    // wounded, it has nothing to do and the call returns false; at full health it returns true and
    // stands up.
    servant->position = POS_SLEEPING;
    EXPECT_FALSE(undead_retreat(servant));
    servant->hit = servant->max_hit;
    EXPECT_TRUE(undead_retreat(servant));
    EXPECT_EQ(commands_of(servant), (std::vector<std::string>{"sleep", "stand"}));
    EXPECT_EQ(servant->in_room, w.glade);
}

TEST_F(UndeadTurnTest, FleeingServantKeepsOutOfHomesItsMasterMayNotEnter)
{
    AREA_DATA* homes = w.add_area("Homes", "Дома", 400000, 400099);
    ROOM_INDEX_DATA* home = w.add_room(homes, 400001, "Чужой дом");
    ROOM_INDEX_DATA* porch = w.add_room(w.city, 3060, "Крыльцо");
    // The only exit given to the porch, so a fleeing servant either enters the home or stays where
    // it is.
    w.add_exit(porch, 0, home);
    // A global, restored on the last line of the test. Only EXPECT checks stand in between, as a
    // fatal ASSERT would return early and leave it pointing into this test's world.
    AREA_DATA* saved_mansions = mansion_area;
    mansion_area = homes;
    struct Case {
        const char* name;
        uint64_t master_config;
        ROOM_INDEX_DATA* ends_in;
    };
    const Case cases[] = {
        {"stays out", 0, porch},
        {"the master visits homes", CONFIG_GUEST, home},
    };
    for (const Case& c : cases) {
        // Clears the flag before adding the case's own value, so no case inherits it from the one
        // before.
        necro->pcdata->config = (necro->pcdata->config & ~CONFIG_GUEST) | c.master_config;
        CHAR_DATA* servant = raise(3, "Тень", porch);
        servant->undead->modes |= UNDEAD_ESCAPE;
        servant->affected_by |= AFF_FAERIE_FIRE; // never hides instead
        undead_retreat(servant);
        EXPECT_EQ(servant->in_room, c.ends_in) << c.name;
        remove_undead_servants();
    }
    mansion_area = saved_mansions;
}

// ---------------------------------------------------------------------------
// Caution

TEST_F(UndeadTurnTest, WimpyServantSwitchesEscapeAndSaysSo)
{
    struct Case {
        const char* name;
        bool escaping;
        int hit; // of 100
        bool escaping_after;
        const char* heard;
    };
    // Of 100 points, escape goes on at 19 but not at 20, and off at 50 but not at 49. From 20 to
    // 49 a servant keeps the state it was in, so it does not flicker between the two.
    const Case cases[] = {
        {"badly hurt", false, 19, true, "[Доклад]: Я тяжело ранен и пытаюсь скрыться."},
        {"a fifth left", false, 20, false, ""},
        {"healed to half", true, 50, false, "[Доклад]: Я вылечился и готов вернуться в бой."},
        {"not yet half", true, 49, true, ""},
    };
    for (const Case& c : cases) {
        // A skeleton neither sneaks nor flees, so only the check speaks.
        CHAR_DATA* servant = raise(0, "Кость");
        servant->undead->modes |= UNDEAD_WIMPY | (c.escaping ? UNDEAD_ESCAPE : 0);
        // The mark must agree with the mode at the start: -1 while escaping, 0 otherwise. The same
        // pairing is checked after the turn.
        servant->undead->retreat_mark = c.escaping ? -1 : 0;
        servant->max_hit = 100;
        servant->hit = c.hit;
        cap.take(necro);
        undead_update();
        const std::string heard = cap.take(necro);
        EXPECT_EQ((servant->undead->modes & UNDEAD_ESCAPE) != 0, c.escaping_after) << c.name;
        EXPECT_EQ(servant->undead->retreat_mark, c.escaping_after ? -1 : 0) << c.name;
        if (*c.heard) {
            EXPECT_NE(heard.find(c.heard), std::string::npos) << c.name << ": " << heard;
        } else {
            EXPECT_EQ(heard, "") << c.name;
        }
        remove_undead_servants();
    }
}

// ---------------------------------------------------------------------------
// Protective spells

TEST_F(UndeadTurnTest, KeepsUpTheFirstProtectiveSpellItKnows)
{
    struct Case {
        const char* name;
        uint32_t knows;
        int level;
        int size;
        int mana;
        const char* casts; // "" none
    };
    // The first case is the baseline and the next two change one thing each: size 3 or level 30
    // takes the shield away and "fly" comes first instead.
    const Case cases[] = {
        {"shield at size 2", UNDEAD_MAGE_SPELLS, 40, 2, 200, "'protection shield'"},
        {"no shield at size 3", UNDEAD_MAGE_SPELLS, 40, 3, 200, "'fly'"},
        {"below the shield's level", UNDEAD_MAGE_SPELLS, 30, 2, 200, "'fly'"},
        {"cleric spells", UNDEAD_CLERIC_SPELLS, 40, 2, 200, "'sanctuary'"},
        {"no mana", UNDEAD_MAGE_SPELLS, 40, 2, 49, ""},
    };
    for (const Case& c : cases) {
        CHAR_DATA* servant = raise(6, "Маг");
        servant->undead->modes |= c.knows | UNDEAD_SPELLS | UNDEAD_SPELL_UPKEEP_DUE;
        servant->level = c.level;
        servant->size = c.size;
        servant->mana = servant->max_mana = c.mana;
        servant->affected_by |= AFF_SNEAK | AFF_HIDE; // nothing to do but the spells
        turn_commands.clear();
        undead_update();
        const std::vector<std::string> given = commands_of(servant);
        // Stops the test before given[0] is read from an empty list.
        ASSERT_FALSE(given.empty() && *c.casts) << c.name;
        if (*c.casts) {
            EXPECT_EQ(given[0], std::string("cast ") + c.casts) << c.name;
        } else {
            EXPECT_TRUE(given.empty()) << c.name;
        }
        remove_undead_servants();
    }
}

TEST_F(UndeadTurnTest, UpkeepEndsWhenEverySpellIsOn)
{
    CHAR_DATA* servant = raise(6, "Маг");
    // Knowing neither kind of spell, it has none to cast.
    servant->undead->modes |= UNDEAD_SPELLS | UNDEAD_SPELL_UPKEEP_DUE | UNDEAD_FOUGHT_AT_UPKEEP;
    servant->mana = 100;
    EXPECT_TRUE(undead_keep_spells(servant));
    // Both flags go once nothing is left to cast, so a finished upkeep is not taken up again on
    // their account.
    EXPECT_EQ(servant->undead->modes & (UNDEAD_SPELL_UPKEEP_DUE | UNDEAD_FOUGHT_AT_UPKEEP), 0u);
    EXPECT_TRUE(commands_of(servant).empty());
}

// ---------------------------------------------------------------------------
// Dying during the walk

TEST_F(UndeadTurnTest, AServantDyingInItsTurnLeavesTheOthersTheirs)
{
    // The list is newest first: the crumbling one goes before the walker.
    CHAR_DATA* walker = raise(0, "Ходок");
    ASSERT_TRUE(order_undead(necro, walker, "do north"));
    CHAR_DATA* crumbling = raise_masterless(0, "Прах");
    // The countdown's last value: the servant crumbles in the very next update.
    crumbling->timer = -1;
    undead_update();
    EXPECT_FALSE(crumbling->valid);
    EXPECT_EQ(walker->in_room, w.temple);
}

TEST_F(UndeadTurnTest, AServantTakingTheNextOneAlongLeavesTheWalkOnItsWay)
{
    // Walked in the order first, second, third; the first one's command
    // kills the second.
    CHAR_DATA* third = raise(0, "Третий");
    CHAR_DATA* second = raise(0, "Второй");
    CHAR_DATA* first = raise(0, "Первый");
    for (CHAR_DATA* servant : {first, second, third})
        queue_do(servant, "north");
    turn_watched_actor = first;
    turn_taken_along = second;
    // The first servant's "north" is logged, the spy kills the second, and the first still
    // finishes its step. The walk therefore cannot rely on a next servant noted before the turn
    // began; the third must still be reached.
    undead_update();
    EXPECT_EQ(first->in_room, w.temple);
    EXPECT_FALSE(second->valid);
    EXPECT_EQ(third->in_room, w.temple);
    EXPECT_TRUE(third->undead->orders.empty());
}

} // namespace
