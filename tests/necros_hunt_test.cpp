// Hunting servants: the search of the neighbouring rooms by rank, following
// tracks, the pauses, wandering, the reports when the quarry is found, and
// which exits a hunt may take.
#include "necros.h"
#include "necros_ai.h"

#include "comm.h"
#include "fight_death.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "service_standins.h"
#include "tracks.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Morgul, master of the hunters, in the market; his output captured. The
// city's temple, square and market lie in a row; the forest's glade lies
// east of the market, in another area.
class ServantHuntTest : public ::testing::Test {
protected:
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 45, w.market);
    OutputCapture cap;
    const int saved_override_ = random_override();
    const int64_t saved_time_ = current_time;

    ServantHuntTest()
    {
        cap.attach_playing(necro);
        random_set_override(1);
        current_time = 5000;
    }
    ~ServantHuntTest() override
    {
        random_set_override(saved_override_);
        current_time = saved_time_;
        remove_undead_servants();
    }

    // A servant with reports on, in the detailed style, hunting the quarry.
    CHAR_DATA* hunter(int rank, ROOM_INDEX_DATA* room, CHAR_DATA* quarry)
    {
        CHAR_DATA* servant = make_undead_servant(w, necro, rank, "Kost", room);
        servant->undead->modes |= UNDEAD_HUNTING | UNDEAD_REPORTS;
        UNDEAD_ORDER order;
        order.kind = UNDEAD_ORDER_HUNT;
        order.first = "волчица";
        order.target_id = unsigned(instance_id(quarry));
        servant->undead->orders.push_back(order);
        return servant;
    }

    std::string hunt(CHAR_DATA* servant)
    {
        cap.take(necro);
        undead_hunt(servant);
        return cap.take(necro);
    }
};

TEST_F(ServantHuntTest, OnlyHigherRanksLookIntoTheNeighbouringRooms)
{
    // The quarry is next door (the square); the temple's other exit leads up
    // to the altar, where the wanderer goes.
    struct Row {
        int rank;
        ROOM_INDEX_DATA* TinyWorld::*arrives;
        bool found;
    };
    const Row rows[] = {
        {2, &TinyWorld::altar, false},
        {3, &TinyWorld::altar, false},
        {4, &TinyWorld::square, true},
        {9, &TinyWorld::square, true},
    };
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rank);
        CHAR_DATA* servant = hunter(row.rank, w.temple, wolf);
        const std::string out = hunt(servant);
        EXPECT_EQ(servant->in_room, w.*row.arrives);
        EXPECT_GE(servant->wait, 3);
        const UNDEAD_ORDER& order = servant->undead->orders[0];
        if (row.found) {
            EXPECT_EQ(order.phase, UNDEAD_PHASE_LATER);
            EXPECT_EQ(order.moment, 0);
            EXPECT_NE(out.find("Обнаружена цель"), std::string::npos) << out;
            EXPECT_NE(out.find("Я вижу её прямо здесь!"), std::string::npos) << out;
        } else {
            EXPECT_EQ(order.phase, UNDEAD_PHASE_WELL);
            EXPECT_EQ(out.find("Обнаружена"), std::string::npos) << out;
        }
        remove_undead_servants();
    }
}

TEST_F(ServantHuntTest, StandingByTheQuarryReportsOnce)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.temple);
    CHAR_DATA* servant = hunter(4, w.temple, wolf);
    EXPECT_NE(hunt(servant).find("Обнаружена цель"), std::string::npos);
    EXPECT_EQ(hunt(servant), "") << "no report while it waits by the quarry";
    EXPECT_EQ(servant->in_room, w.temple) << "nor does it wander off";
}

TEST_F(ServantHuntTest, FoundReportForms)
{
    struct Row {
        const char* name;
        uint32_t style;
        bool invisible;
        bool here; // else next door, behind an exit it may not take
        const char* expected;
    };
    const Row rows[] = {
        {"seen here", 0, false, true, "Обнаружена цель (волчица[100%])! Я вижу её прямо здесь!"},
        {"smelled next door", UNDEAD_REPORT_NORMAL, true, false, "Обнаружена цель (волчица)! Я чую её совсем рядом!"},
        {"short, seen", UNDEAD_REPORT_SHORT, false, true, "[Д] Kost [ЦЕЛЬ] волчица[100%] ["},
        {"short, smelled", UNDEAD_REPORT_SHORT, true, false, "[Д] Kost [ЦЕЛЬ] волчица  ["},
    };
    // The colours are gone by the time the master reads it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, row.here ? w.market : w.glade);
        if (row.invisible)
            wolf->affected_by |= AFF_INVISIBLE;
        CHAR_DATA* servant = hunter(5, w.market, wolf);
        // Reports are off: the find is told all the same.
        servant->undead->modes = (servant->undead->modes & ~UNDEAD_REPORTS) | row.style;
        const std::string out = hunt(servant);
        EXPECT_NE(out.find(row.expected), std::string::npos) << out;
        EXPECT_EQ(servant->in_room, w.market);
        EXPECT_EQ(servant->undead->modes & UNDEAD_REPORTS, 0u) << "the report mode is left as it was";
        if (row.style == UNDEAD_REPORT_SHORT) {
            EXPECT_EQ(out.find("Я "), std::string::npos) << out;
        }
        remove_undead_servants();
        remove_char_from_world(wolf);
    }
}

TEST_F(ServantHuntTest, TracksAreFollowedAndMarked)
{
    // The wolf went from the square east into the market and on; the
    // hunter (not rank 4: that one looks no further than next door) finds
    // its trail in the square.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    leave_track(wolf, 1);
    wolf->put_in_room(w.thicket, true);
    CHAR_DATA* servant = hunter(5, w.square, wolf);
    const std::string out = hunt(servant);
    EXPECT_EQ(servant->in_room, w.market);
    EXPECT_TRUE(w.square->track->entries[0].smell & TRACK_HUNTED);
    EXPECT_EQ(servant->undead->orders[0].phase, UNDEAD_PHASE_RETRY);
    EXPECT_GE(servant->wait, 3);
    EXPECT_NE(out.find("Взял след (волчица)!"), std::string::npos) << out;

    // A used mark is not taken twice: back in the square it only wanders.
    servant->put_in_room(w.square, true);
    servant->wait = 0;
    random_set_override(2);
    hunt(servant);
    EXPECT_EQ(servant->in_room, w.market) << "wandered through the square's second exit";
    EXPECT_EQ(servant->undead->orders[0].phase, UNDEAD_PHASE_WELL) << "the trail was lost";
}

TEST_F(ServantHuntTest, ReadingATrackTakesARollByRank)
{
    // A rank-5 hunter reads a track on a roll up to 92; rank 4 never reads
    // tracks at all.
    struct Row {
        int rank;
        int roll;
        bool follows;
    };
    for (const Row& row : {Row{5, 92, true}, Row{5, 93, false}, Row{9, 100, true}, Row{4, 1, false}}) {
        SCOPED_TRACE(testing::Message() << row.rank << " rolls " << row.roll);
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.temple);
        leave_track(wolf, 2);
        wolf->put_in_room(w.thicket, true);
        CHAR_DATA* servant = hunter(row.rank, w.temple, wolf);
        random_set_override(row.roll);
        hunt(servant);
        EXPECT_EQ((w.temple->track->entries[0].smell & TRACK_HUNTED) != 0, row.follows);
        EXPECT_EQ(servant->in_room == w.square, row.follows);
        remove_undead_servants();
        remove_char_from_world(wolf);
    }
}

TEST_F(ServantHuntTest, ATrailIntoAnotherAreaIsReportedAndPausesTheHunt)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.market);
    leave_track(wolf, 1);
    wolf->put_in_room(w.thicket, true);
    necro->put_in_room(w.square, true);
    CHAR_DATA* servant = hunter(5, w.market, wolf);
    UNDEAD_ORDER other;
    other.kind = UNDEAD_ORDER_HUNT;
    other.first = "кто-то";
    servant->undead->orders.push_back(other);

    const std::string out = hunt(servant);
    EXPECT_NE(out.find("Взял"), std::string::npos) << out;
    EXPECT_NE(out.find("Следы цели (волчица) ведут в арию '"), std::string::npos) << out;
    for (const UNDEAD_ORDER& order : servant->undead->orders) {
        EXPECT_EQ(order.phase, UNDEAD_PHASE_LATER);
        EXPECT_EQ(order.moment, current_time + 10);
    }

    // Paused: nothing happens before the moment, the search starts again
    // after it.
    ROOM_INDEX_DATA* const rests_in = servant->in_room;
    EXPECT_EQ(hunt(servant), "");
    EXPECT_EQ(servant->in_room, rests_in);
    current_time += 10;
    hunt(servant);
    EXPECT_EQ(servant->undead->orders[1].phase, UNDEAD_PHASE_WELL);
}

TEST_F(ServantHuntTest, SometimesAllHuntOrdersRest)
{
    // The draw of one in 32 comes out at 0: it pauses instead of wandering.
    random_set_override(-1);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.thicket);
    CHAR_DATA* servant = hunter(2, w.temple, wolf);
    hunt(servant);
    EXPECT_EQ(servant->in_room, w.temple);
    EXPECT_EQ(servant->undead->orders[0].phase, UNDEAD_PHASE_LATER);
    EXPECT_EQ(servant->undead->orders[0].moment, current_time + 10);
}

TEST_F(ServantHuntTest, AServantWithoutExitsSaysItIsStuck)
{
    ROOM_INDEX_DATA* cell = w.add_room(w.city, 3070, "Камера");
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.thicket);
    CHAR_DATA* servant = hunter(2, cell, wolf);
    const std::string out = hunt(servant);
    EXPECT_NE(out.find("Похоже, я застрял."), std::string::npos) << out;
    EXPECT_EQ(servant->undead->orders[0].moment, current_time + 60);
    EXPECT_GE(servant->wait, 3);
}

TEST_F(ServantHuntTest, TrailExitRule)
{
    AREA_DATA* homes = w.add_area("Homes", "Дома", 7000, 7099);
    ROOM_INDEX_DATA* hall = w.add_room(homes, 7000, "Холл");
    ROOM_INDEX_DATA* own = w.add_room(homes, 7001, "Дом Моргула");
    ROOM_INDEX_DATA* foreign = w.add_room(homes, 7002, "Чужой дом");
    own->owner_text = "Morgul";
    foreign->owner_text = "Ivan";
    AREA_DATA* const saved_mansions = mansion_area;
    mansion_area = homes;

    CHAR_DATA* servant = make_undead_servant(w, necro, 5, "Kost", w.market);
    EXIT_DATA nowhere;
    struct Row {
        const char* name;
        ROOM_INDEX_DATA* master_room;
        ROOM_INDEX_DATA* to;
        bool allowed;
    };
    const Row rows[] = {
        {"leads nowhere", w.market, nullptr, true},
        {"within the master's area", w.market, w.temple, true},
        {"into another area", w.market, w.glade, false},
        {"the homes, from outside", w.market, own, false},
        {"the master's own home", hall, own, true},
        {"another's home", hall, foreign, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        necro->put_in_room(row.master_room, true);
        nowhere.to_room = row.to;
        EXPECT_EQ(trail_exit_allowed(servant, &nowhere), row.allowed);
    }
    EXPECT_TRUE(trail_exit_allowed(servant, nullptr));
    nowhere.to_room = w.temple;
    servant->master = nullptr;
    EXPECT_FALSE(trail_exit_allowed(servant, &nowhere)) << "no master, no area to keep to";
    servant->master = necro;
    nowhere.to_room = nullptr;
    mansion_area = saved_mansions;
}

} // namespace
