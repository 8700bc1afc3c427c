// The queue walk of an undead servant: the command and report of every order
// kind, the phases with their patience and moments, and which targets it
// passes over.
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "comm.h"
#include "command_table.h"
#include "fight.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "mudstate.h"
#include "necros.h"
#include "necros_ai.h"
#include "random.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

namespace {

// The commands a servant's orders give; the test replaces their handlers by
// recorders.
const char* const queue_command_rows[] = {"kill", "steal", "trip", "bash", "dirt", "disarm", "backstab", "cast"};

struct QueueCommandSeen {
    std::string line;
    CHAR_DATA* responsible;
    bool ordered;
    int outcome_before;
};
std::vector<QueueCommandSeen> queue_commands_seen;
// What the recorded command leaves behind: the outcome code and the lag.
int queue_outcome_left = 0;
int queue_wait_left = 0;

template <size_t N>
bool record_queue_command(CHAR_DATA* ch, char* argument)
{
    queue_commands_seen.push_back({std::string(queue_command_rows[N]) + " " + argument, responsible_char(ch),
                                   (mud_state & MUD_ORDERED) != 0, attack_outcome});
    attack_outcome = queue_outcome_left;
    ch->wait = queue_wait_left;
    return false;
}

template <size_t... N>
constexpr DO_FUN queue_recorder_for(size_t row, std::index_sequence<N...>)
{
    DO_FUN recorders[] = {record_queue_command<N>...};
    return recorders[row];
}

constexpr int64_t QUEUE_NOW = 1'800'000'000;

// Morgul (a necromancer, reading Russian) waits in the temple; his lich
// "Кость" (level 30, reporting in the normal style) stands in the square
// beside a she-wolf, with Ivan and Maria. The combat commands only record
// what they were given.
class UndeadQueueTest : public ::testing::Test {
protected:
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 45, w.temple);
    CHAR_DATA* servant = make_undead_servant(w, necro, 9, "Кость", w.square);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    OutputCapture cap;

    UndeadQueueTest()
    {
        cap.attach_playing(necro);
        random_set_override(0);
        current_time = QUEUE_NOW;
        undead_countdown = 3;
        servant->level = 30;
        servant->hit = servant->max_hit = 100;
        wolf->hit = wolf->max_hit = 100;
        necro->pcdata->config |= CONFIG_RUSCMD;
        servant->undead->modes |= UNDEAD_REPORTS | UNDEAD_REPORT_NORMAL;
        for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
            for (size_t i = 0; i < std::size(queue_command_rows); ++i)
                if (row->do_fun && strcmp(row->name[0], queue_command_rows[i]) == 0) {
                    saved_handlers_.emplace_back(row, row->do_fun);
                    row->do_fun = queue_recorder_for(i, std::make_index_sequence<std::size(queue_command_rows)>());
                }
        queue_commands_seen.clear();
        queue_outcome_left = 0;
        queue_wait_left = 0;
    }
    ~UndeadQueueTest() override
    {
        for (auto& [row, handler] : saved_handlers_)
            row->do_fun = handler;
        random_set_override(saved_override_);
        current_time = saved_time_;
        undead_countdown = saved_countdown_;
        attack_outcome = 0;
        remove_undead_servants();
    }

    UNDEAD_ORDER& queue(int kind, const char* first, const char* second = "")
    {
        UNDEAD_ORDER order;
        order.kind = kind;
        order.first = first;
        order.second = second;
        servant->undead->orders.push_back(order);
        return servant->undead->orders[servant->undead->orders.size() - 1];
    }
    UNDEAD_ORDER& only_order() { return servant->undead->orders[0]; }

    // One walk; the command lines it gave.
    std::vector<std::string> walk()
    {
        queue_commands_seen.clear();
        undead_walk_queue(servant);
        std::vector<std::string> lines;
        for (const QueueCommandSeen& seen : queue_commands_seen)
            lines.push_back(seen.line);
        return lines;
    }
    // A character of the prototype in the square, first in the room.
    CHAR_DATA* another_wolf() { return w.add_mobile(w.wolf_proto, w.square); }

private:
    std::vector<std::pair<COMMAND_DATA*, DO_FUN>> saved_handlers_;
    const int saved_override_ = random_override();
    const int64_t saved_time_ = current_time;
    const int saved_countdown_ = undead_countdown;
};

using Lines = std::vector<std::string>;

TEST_F(UndeadQueueTest, EachKindGivesItsCommandAndReportsInBothStyles)
{
    // The she-wolf is the third character the lich sees (Maria, Ivan and the
    // wolf were put in the square before it, newest first).
    int seen_before = 0;
    for (CHAR_DATA* rch = w.square->people; rch && rch != wolf; rch = rch->next_in_room)
        seen_before += rch != servant;
    const std::string n = std::to_string(seen_before + 1);

    struct Case {
        const char* name;
        int kind;
        const char* first;
        const char* second;
        bool fighting;     // the lich fights the wolf
        bool hurt;         // whom it heals is at half its hit points
        std::string command;
        std::string normal; // the report after "[Доклад] Кость [Площадь]: "
        std::string brief;  // the report after "[Д] Кость "
    };
    const Case cases[] = {
        {"kill", UNDEAD_ORDER_KILL, "волчицу", "", false, false, "kill " + n, "Атакую! (kill волчица[100%]).",
         "[KILL] волчица[100%]"},
        {"steal", UNDEAD_ORDER_STEAL, "волчицу", "меч", false, false, "steal 'меч' " + n,
         "Ворую! (steal 'меч' волчица[100%])", "[STEAL] волчица[100%]"},
        {"trip", UNDEAD_ORDER_TRIP, "волчицу", "", false, false, "trip " + n, "Атакую! (trip волчица[100%]).",
         "[TRIP] волчица[100%]"},
        {"bash", UNDEAD_ORDER_BASH, "волчицу", "", false, false, "bash " + n, "Атакую! (bash волчица[100%]).",
         "[BASH] волчица[100%]"},
        {"dirt", UNDEAD_ORDER_DIRT, "волчицу", "", false, false, "dirt " + n, "Атакую! (dirt волчица[100%]).",
         "[DIRT] волчица[100%]"},
        {"backstab", UNDEAD_ORDER_BACKSTAB, "волчицу", "", false, false, "backstab " + n,
         "Атакую! (backstab волчица[100%]).", "[BACKSTAB] волчица[100%]"},
        // Not fighting, a disarm order starts the fight.
        {"disarm, not fighting", UNDEAD_ORDER_DISARM, "волчицу", "", false, false, "kill " + n,
         "Обезоруживаю! (disarm  волчица[100%]).", "[DISARM] волчица[100%]"},
        // Without a name the opponent is meant.
        {"trip the opponent", UNDEAD_ORDER_TRIP, "", "", true, false, "trip ", "Атакую! (trip волчица[100%]).",
         "[TRIP] волчица[100%]"},
        {"heal another", UNDEAD_ORDER_HEAL, "волчицу", "", false, true, "cast 'исцеление' " + n,
         "Лечу! (cast 'исцеление' волчица[50%]).", "[HEAL исцеление] волчица[50%]"},
        {"heal itself", UNDEAD_ORDER_HEAL, "", "", false, true, "cast 'исцеление'",
         "Лечусь! (cast 'исцеление'[50%]).", "[HEAL SELF исцеление] труп волка[50%]"},
    };
    struct Style {
        uint32_t bits;
        std::string before;
        std::string after;
        const std::string Case::*report;
    };
    const Style styles[] = {
        {UNDEAD_REPORT_NORMAL, "[Доклад] Кость [Площадь]: ", "\r\n", &Case::normal},
        {UNDEAD_REPORT_SHORT, "[Д] Кость ", " [Площадь]\r\n", &Case::brief},
    };
    for (const Style& style : styles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            servant->undead->orders.clear();
            servant->undead->modes = (servant->undead->modes & ~(UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT)) |
                                     style.bits;
            servant->fighting = c.fighting ? wolf : nullptr;
            wolf->hit = c.hurt ? wolf->max_hit / 2 : wolf->max_hit;
            servant->hit = c.hurt ? servant->max_hit / 2 : servant->max_hit;
            queue(c.kind, c.first, c.second);
            cap.take(necro);
            attack_outcome = 3; // left by some earlier attack

            ASSERT_EQ(walk(), Lines{c.command});
            const QueueCommandSeen& seen = queue_commands_seen[0];
            EXPECT_EQ(seen.responsible, necro);
            EXPECT_TRUE(seen.ordered);
            EXPECT_EQ(seen.outcome_before, 0);
            std::string heard = style.before + c.*style.report + style.after;
            if (c.kind == UNDEAD_ORDER_STEAL)
                heard += style.bits == UNDEAD_REPORT_SHORT ? "[Д] Кость [УКРАДЕНО!] [Площадь]\r\n"
                                                           : "[Доклад] Кость [Площадь]: Удача! Пытаюсь скрыться!\r\n";
            EXPECT_EQ(cap.take(necro), heard);
        }
    }
    servant->fighting = nullptr;
}

TEST_F(UndeadQueueTest, OrdersThatHaveNothingToDoGiveNoCommand)
{
    struct Case {
        const char* name;
        int kind;
        const char* first;
        bool fighting;
        bool hurt;
    };
    const Case cases[] = {
        {"kill while fighting", UNDEAD_ORDER_KILL, "волчицу", true, false},
        {"no opponent to trip", UNDEAD_ORDER_TRIP, "", false, false},
        {"steal while both fight", UNDEAD_ORDER_STEAL, "волчицу", true, false},
        {"disarm someone else than the opponent", UNDEAD_ORDER_DISARM, "Ивана", true, false},
        {"heal an unhurt target", UNDEAD_ORDER_HEAL, "волчицу", false, false},
        {"heal itself unhurt", UNDEAD_ORDER_HEAL, "", false, false},
        {"nobody of the name", UNDEAD_ORDER_KILL, "дракона", false, false},
        {"itself by name", UNDEAD_ORDER_KILL, "Кость", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        servant->undead->orders.clear();
        servant->fighting = c.fighting ? wolf : nullptr;
        wolf->fighting = c.fighting ? servant : nullptr;
        queue(c.kind, c.first);
        EXPECT_EQ(walk(), Lines{});
    }
    servant->fighting = wolf->fighting = nullptr;
}

TEST_F(UndeadQueueTest, DisarmInAFightTakesTheSlotTheCheckNames)
{
    servant->fighting = wolf;
    attack_outcome = 0;
    const char* slot = disarm_target_slot(servant, wolf);
    const int outcome = attack_outcome;
    UNDEAD_ORDER& order = queue(UNDEAD_ORDER_DISARM, "");
    if (slot) {
        EXPECT_EQ(walk(), Lines{std::string("disarm ") + slot});
    } else {
        // Nothing to take: the check's outcome decides when to try again.
        EXPECT_EQ(walk(), Lines{});
        EXPECT_EQ(order.phase, outcome);
    }
    servant->fighting = nullptr;
}

TEST_F(UndeadQueueTest, ThievesKeepTheLawWithPlayersOutsidePlayerKilling)
{
    w.square->room_flags |= ROOM_LAW;
    queue(UNDEAD_ORDER_STEAL, "Ивана", "меч");
    EXPECT_EQ(walk(), Lines{});
    w.ivan->pcdata->pk_status = 1;
    EXPECT_EQ(walk().size(), 1u);
    EXPECT_NE(servant->undead->modes & UNDEAD_ESCAPE, 0u);
    EXPECT_EQ(servant->undead->retreat_mark, -1);
}

TEST_F(UndeadQueueTest, FoundTargetIsKeptByIdAndNamedAsTheMasterSeesIt)
{
    UNDEAD_ORDER& order = queue(UNDEAD_ORDER_KILL, "волчицу");
    queue_outcome_left = 2;
    walk();
    EXPECT_EQ(order.target_id, unsigned(instance_id(wolf)));
    EXPECT_STREQ(order.first.c_str(), "волчица");

    // Another she-wolf arriving first in the room does not take its place.
    CHAR_DATA* other = another_wolf();
    ASSERT_EQ(w.square->people, other);
    current_time += 3;
    ASSERT_EQ(walk().size(), 1u);
    EXPECT_EQ(order.target_id, unsigned(instance_id(wolf)));
    EXPECT_NE(queue_commands_seen[0].line, "kill 1");
}

TEST_F(UndeadQueueTest, TheOrdinalNamesTheTargetToTheRealCommand)
{
    // The real kill command, so that it has to find the wolf by the number.
    for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
        if (strcmp(row->name[0], "kill") == 0)
            row->do_fun = do_kill;
    CHAR_DATA* first_wolf = another_wolf();
    ASSERT_EQ(w.square->people, first_wolf);
    UNDEAD_ORDER& order = queue(UNDEAD_ORDER_KILL, "волчица");
    order.target_id = unsigned(instance_id(wolf));
    undead_walk_queue(servant);
    EXPECT_EQ(servant->fighting, wolf);
    EXPECT_EQ(order.phase, UNDEAD_PHASE_WELL);
    cease_fighting(servant);
}

TEST_F(UndeadQueueTest, SneakingTargetsAreNoticedOnlyAtZeroOrAfterALook)
{
    wolf->affected_by |= AFF_SNEAK;
    struct Case {
        const char* name;
        int countdown;
        bool looked;
        bool acts;
    };
    const Case cases[] = {
        {"countdown running", 3, false, false},
        {"countdown at zero", 0, false, true},
        {"looked around", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        servant->undead->orders.clear();
        undead_countdown = c.countdown;
        servant->undead->modes = (servant->undead->modes & ~UNDEAD_LOOKED) | (c.looked ? UNDEAD_LOOKED : 0);
        queue(UNDEAD_ORDER_KILL, "волчицу");
        EXPECT_EQ(walk().size(), c.acts ? 1u : 0u);
    }
    // Without a name the opponent is attacked, sneaking or not.
    servant->undead->orders.clear();
    undead_countdown = 3;
    servant->undead->modes &= ~UNDEAD_LOOKED;
    servant->fighting = wolf;
    queue(UNDEAD_ORDER_BASH, "");
    EXPECT_EQ(walk(), Lines{"bash "});
    servant->fighting = nullptr;
}

TEST_F(UndeadQueueTest, OutcomeBecomesThePhaseAndPatienceRunsOut)
{
    UNDEAD_ORDER& order = queue(UNDEAD_ORDER_KILL, "волчицу");

    // Failed on its roll: trying again, the counter starting from nothing.
    queue_outcome_left = 1;
    ASSERT_EQ(walk().size(), 1u);
    EXPECT_EQ(order.phase, UNDEAD_PHASE_RETRY);
    EXPECT_EQ(order.moment, 0);

    // Each try adds one or two; it acts while the count stays below 16.
    int tries = 0;
    while (order.phase == UNDEAD_PHASE_RETRY && tries < 20) {
        const int64_t before = order.moment;
        const bool acted = walk().size() == 1;
        ++tries;
        if (order.phase == UNDEAD_PHASE_RETRY) {
            EXPECT_TRUE(acted);
            EXPECT_GE(order.moment - before, 1);
            EXPECT_LE(order.moment - before, 2);
            EXPECT_LT(order.moment, 16);
        } else {
            // At 16 or more: no act, a try again three seconds on.
            EXPECT_FALSE(acted);
            EXPECT_GE(before, 14);
        }
    }
    EXPECT_EQ(order.phase, UNDEAD_PHASE_LATER);
    EXPECT_EQ(order.moment, QUEUE_NOW + 3);
    EXPECT_GE(tries, 8);

    // Nothing before the moment; then trying again with a fresh counter.
    current_time = QUEUE_NOW + 2;
    EXPECT_EQ(walk(), Lines{});
    current_time = QUEUE_NOW + 3;
    queue_outcome_left = 1;
    EXPECT_EQ(walk().size(), 1u);
    EXPECT_EQ(order.phase, UNDEAD_PHASE_RETRY);
    EXPECT_EQ(order.moment, 0);

    // Refused: later, three seconds on; stopped: given up for good.
    queue_outcome_left = 2;
    walk();
    EXPECT_EQ(order.phase, UNDEAD_PHASE_LATER);
    EXPECT_EQ(order.moment, current_time + 3);
    current_time += 3;
    queue_outcome_left = 3;
    walk();
    EXPECT_EQ(order.phase, UNDEAD_PHASE_GIVEN_UP);
    EXPECT_EQ(order.moment, 0);
    current_time += 100;
    EXPECT_EQ(walk(), Lines{});

    // Success puts a retrying order back to all well.
    order.phase = UNDEAD_PHASE_RETRY;
    order.moment = 5;
    queue_outcome_left = 0;
    walk();
    EXPECT_EQ(order.phase, UNDEAD_PHASE_WELL);
    EXPECT_EQ(order.moment, 0);
}

TEST_F(UndeadQueueTest, WalkGoesInQueueOrderUntilALagStopsIt)
{
    // A hunt and a do order are left to their own steps; an order whose
    // target is not here is passed over.
    queue(UNDEAD_ORDER_HUNT, "Ивана");
    queue(UNDEAD_ORDER_DO, "north");
    queue(UNDEAD_ORDER_KILL, "дракона");
    queue(UNDEAD_ORDER_TRIP, "волчицу");
    queue(UNDEAD_ORDER_BASH, "волчицу");
    queue_wait_left = 0;
    Lines lines = walk();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("trip ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("bash ", 0), 0u);

    // Lag after the first command: the next target is still looked up, no
    // more is done.
    servant->undead->orders[4].target_id = 0;
    queue_wait_left = 4;
    lines = walk();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("trip ", 0), 0u);
    EXPECT_EQ(servant->undead->orders[4].target_id, unsigned(instance_id(wolf)));
    EXPECT_EQ(walk(), Lines{});
}

TEST_F(UndeadQueueTest, BelowFightingPositionOnlyHealing)
{
    servant->position = POS_RESTING;
    servant->hit = servant->max_hit / 2;
    queue(UNDEAD_ORDER_KILL, "волчицу");
    queue(UNDEAD_ORDER_HEAL, "");
    EXPECT_EQ(walk(), Lines{"cast 'исцеление'"});
}

TEST_F(UndeadQueueTest, HealingSpellFollowsTheLevelInTheMastersLanguage)
{
    struct Case {
        int level;
        bool russian;
        const char* command;
    };
    const Case cases[] = {
        {4, true, "cast 'лечение лёгких ран'"},   {5, true, "cast 'лечение серьёзных ран'"},
        {14, true, "cast 'лечение серьёзных ран'"}, {15, true, "cast 'лечение тяжёлых ран'"},
        {20, true, "cast 'лечение тяжёлых ран'"},  {21, true, "cast 'исцеление'"},
        {4, false, "cast 'cure light'"},            {21, false, "cast 'heal'"},
    };
    servant->hit = servant->max_hit - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        servant->undead->orders.clear();
        servant->level = c.level;
        if (c.russian)
            necro->pcdata->config |= CONFIG_RUSCMD;
        else
            necro->pcdata->config &= ~CONFIG_RUSCMD;
        queue(UNDEAD_ORDER_HEAL, "");
        EXPECT_EQ(walk(), Lines{c.command});
    }
}

TEST_F(UndeadQueueTest, AServantKilledByItsCommandEndsTheWalk)
{
    for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
        if (strcmp(row->name[0], "trip") == 0)
            row->do_fun = [](CHAR_DATA* ch, char*) {
                queue_commands_seen.push_back({"trip", nullptr, false, 0});
                raw_kill(ch, ch, nullptr);
                return false;
            };
    queue(UNDEAD_ORDER_TRIP, "волчицу");
    queue(UNDEAD_ORDER_BASH, "волчицу");
    undead_walk_queue(servant);
    ASSERT_EQ(queue_commands_seen.size(), 1u);
    EXPECT_FALSE(servant->valid);
}

} // namespace
