// The mines: which rooms may hold veins and how the areas count them, the
// veins the mines service opens and collapses, the cave-ins of shafts and of
// the mines area itself, the crumbling rubble at resets, and treating raw
// materials by oneself or through a worker.
#include "mines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "newolc.h"
#include "objects.h"
#include "random.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

namespace mines_tests {

// The clock stands still at this value, so a time such as MT_NOW - 299 is exactly 299 seconds ago
// whenever the test runs.
constexpr int MT_NOW = 1'000'000'000;
// As a countdown this is far beyond what the few runs of a test can use up, which switches that
// event off.
constexpr int MT_FOREVER = 1'000'000'000;
constexpr int MT_DOWN = 5;
// Bit 40, so it needs a 64-bit constant and 64-bit room flags.
constexpr int64_t MT_ROOM_BIO = 0x10000000000;
constexpr const char* MT_NEARBY = "Земля дрожит. Доносится грохот обвала.\r\n";
// What the buried read first, their colour dropped.
constexpr const char* MT_INSIDE = "На тебя обрушился потолок! Твой труп уже никто не сможет отыскать...\r\n";

// Keeps the mines' globals, the forced draw and the clock as they were.
class MinesGlobals {
public:
    MinesGlobals()
        : saved_override_(random_override()), saved_time_(current_time), saved_countdown_(mine_cave_in_countdown),
          saved_counter_(mine_reset_counter)
    {
        // The ore table is copied whole, since only_ore_due rewrites the countdown of every ore in
        // it.
        std::copy(std::begin(mine_ores), std::end(mine_ores), saved_ores_);
        // Set in the body, after the initializer list has kept the real time.
        current_time = MT_NOW;
    }
    ~MinesGlobals()
    {
        random_set_override(saved_override_);
        current_time = saved_time_;
        mine_cave_in_countdown = saved_countdown_;
        mine_reset_counter = saved_counter_;
        std::copy(std::begin(saved_ores_), std::end(saved_ores_), mine_ores);
    }

private:
    int saved_override_;
    int64_t saved_time_;
    int saved_countdown_;
    int saved_counter_;
    MineOre saved_ores_[MINE_ORE_COUNT];
};

// The reference leads into the global table itself, so a countdown set through it is the one
// PulseMine reads. An unknown name throws, and the test fails instead of working on some other
// ore.
MineOre& mt_ore(const char* name)
{
    for (MineOre& ore : mine_ores)
        if (std::string(ore.name) == name)
            return ore;
    throw std::string(name);
}

// The tiny world with a mines area of four rooms (300000..300003) and a
// mountain area of four mountain rooms (7000..7003) without ways down.
class MinesWorld : public ::testing::Test {
public:
    MinesWorld()
    {
        mines = w.add_area("Mines", "Рудник|и|ов|ам|и|ами|ах", MINES_AREA_VNUM, MINES_AREA_VNUM + 199);
        for (int i = 0; i < 4; ++i)
            mine_rooms.push_back(w.add_room(mines, MINES_AREA_VNUM + i, "Штрек"));
        // The dead of the cave-ins wake at death's door.
        AREA_DATA* limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        // The tests of buried miners accept any room of 5..20 as the place of waking, so the whole
        // range has to exist.
        for (int vnum = 5; vnum <= 20; ++vnum)
            w.add_room(limbo, vnum, "У врат смерти");
        hills = w.add_area("Hills", "Гор|ы|||ы|ами|ах", 7000, 7099);
        for (int i = 0; i < 4; ++i) {
            ROOM_INDEX_DATA* room = w.add_room(hills, 7000 + i, "Склон");
            // The sector is what makes these rooms candidates for veins; with SECT_HILLS instead,
            // the same room is refused.
            room->sector = SECT_MOUNTAIN;
            slopes.push_back(room);
        }
    }

    // A shaft from the slope down to the mines room.
    void dig(ROOM_INDEX_DATA* slope, ROOM_INDEX_DATA* shaft)
    {
        // Dug both ways: direction 5 leads down and 4 back up. When the shaft collapses, the
        // slope's exit down has to go with it.
        w.add_exit(slope, MT_DOWN, shaft);
        w.add_exit(shaft, 4, slope);
    }

    // Only the ore named looks at its veins at the next run; nothing caves in.
    void only_ore_due(const char* name)
    {
        // Every countdown is pushed away first and the named one is then brought back to one
        // pulse, so a single PulseMine acts on that ore alone.
        for (MineOre& ore : mine_ores)
            ore.countdown = MT_FOREVER;
        mt_ore(name).countdown = MINE_PULSE_SECONDS;
        mine_cave_in_countdown = MT_FOREVER;
    }

    // Declared first, so it keeps the globals before the world is built and puts them back only
    // after the world is gone.
    MinesGlobals globals;
    TinyWorld w;
    OutputCapture out;
    AREA_DATA* mines = nullptr;
    AREA_DATA* hills = nullptr;
    std::vector<ROOM_INDEX_DATA*> mine_rooms;
    std::vector<ROOM_INDEX_DATA*> slopes;
};

struct CandidateCase {
    const char* name;
    // Alters the first slope before the check; an empty function leaves it a mountain room without
    // a way down.
    std::function<void(MinesWorld&, ROOM_INDEX_DATA*)> setup;
    bool candidate;
    // True when the room below must be reported as mine_rooms[0], false when it must be reported
    // as null.
    bool has_shaft;
};

// Lets the test framework print a case by its name instead of by its bytes.
std::ostream& operator<<(std::ostream& o, const CandidateCase& c)
{
    return o << c.name;
}

// The case functions receive a MinesWorld& and cast it down to this class. That holds because the
// parameterized test passes itself, and it is built on this fixture.
class MineCandidates : public MinesWorld, public ::testing::WithParamInterface<CandidateCase> {
public:
    void dig_for(ROOM_INDEX_DATA* slope, int index) { dig(slope, mine_rooms[size_t(index)]); }
    ROOM_INDEX_DATA* glade() { return w.glade; }
};

TEST_P(MineCandidates, AMountainRoomWithoutAWayDownOrAShaftIntoTheMines)
{
    ROOM_INDEX_DATA* room = slopes[0];
    GetParam().setup(*this, room);
    // Starts as a real but wrong room, so a null afterwards shows that the function writes its out
    // parameter even when it refuses the room.
    ROOM_INDEX_DATA* below = w.temple;
    EXPECT_EQ(is_mine_candidate_room(room, &below), GetParam().candidate);
    EXPECT_EQ(below, GetParam().has_shaft ? mine_rooms[0] : nullptr);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rooms, MineCandidates,
    ::testing::Values(
        CandidateCase{"mountain_without_a_way_down", [](MinesWorld&, ROOM_INDEX_DATA*) {}, true, false},
        CandidateCase{"shaft_into_the_mines",
                      [](MinesWorld& t, ROOM_INDEX_DATA* r) { static_cast<MineCandidates&>(t).dig_for(r, 0); },
                      true, true},
        CandidateCase{"way_down_elsewhere",
                      [](MinesWorld& t, ROOM_INDEX_DATA* r) {
                          auto& c = static_cast<MineCandidates&>(t);
                          c.dig_for(r, 0);
                          // The exit down stays, but now ends in the forest. A way down that does
                          // not lead into the mines disqualifies the slope, and no shaft is
                          // reported.
                          exit_by_direction(r, MT_DOWN)->retarget(c.glade());
                      },
                      false, false},
        CandidateCase{"bio_room", [](MinesWorld&, ROOM_INDEX_DATA* r) { r->room_flags |= MT_ROOM_BIO; }, false,
                      false},
        CandidateCase{"hills_are_no_mountain", [](MinesWorld&, ROOM_INDEX_DATA* r) { r->sector = SECT_HILLS; },
                      false, false}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.name); });

TEST_F(MinesWorld, BootCountsCandidatesPerAreaAndMarksTheShaftsAlreadyDug)
{
    // One mountain room in the forest gives that area a count of 1, while the city, left
    // unchanged, counts 0.
    w.glade->sector = SECT_MOUNTAIN;
    AREA_DATA* gods = w.add_area("Gods", "Бог|и|ов|ам|ов|ами|ах", 8000, 8099);
    gods->flags |= 0x80;
    w.add_room(gods, 8000, "Пик")->sector = SECT_MOUNTAIN;
    // Only the lower room is given the kind. The 7 expected of slopes[2] further down therefore
    // has to come up through the shaft.
    mine_rooms[1]->ore_kind = 7;
    dig(slopes[2], mine_rooms[1]);
    mines_init();
    // All four slopes count, slopes[2] too: a shaft into the mines marks it depleted but leaves it
    // a candidate.
    EXPECT_EQ(area_mine_candidate_count(hills), 4);
    EXPECT_EQ(area_mine_candidate_count(w.forest), 1);
    EXPECT_EQ(area_mine_candidate_count(gods), 0) << "gods-only areas count none";
    EXPECT_EQ(area_mine_candidate_count(w.city), 0);
    EXPECT_TRUE(slopes[2]->room_flags & ROOM_DEPLETED);
    EXPECT_EQ(room_ore_kind(slopes[2]), 7) << "the kind of the room below";
    EXPECT_FALSE(slopes[1]->room_flags & ROOM_DEPLETED);
    EXPECT_EQ(find_mines_area(), mines);
    // Every ore has a kind of its own, and none of them reads as no ore.
    for (int i = 0; i < MINE_ORE_COUNT; ++i) {
        EXPECT_NE(mine_ores[i].kind, 0) << mine_ores[i].name;
        // Comparing each ore with those before it covers every pair once. Kinds must differ, or
        // the lookup by kind could not lead back to each ore's own entry.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(mine_ores[i].kind, mine_ores[j].kind) << mine_ores[i].name << " " << mine_ores[j].name;
        EXPECT_EQ(mine_ore_by_kind(mine_ores[i].kind), &mine_ores[i]);
    }
}

TEST_F(MinesWorld, AVeinOpensWhileFewerThanTheLargestNumberAreActive)
{
    mines_init();
    MineOre& iron = mt_ore("iron");
    only_ore_due("iron");
    random_set_override(2); // the third candidate of the draw
    PulseMine();
    EXPECT_EQ(room_ore_kind(slopes[2]), iron.kind);
    // The forced 2 is still in effect when the countdown is drawn anew, and the result is the
    // lower bound, half the period.
    EXPECT_EQ(iron.countdown, iron.period / 2) << "drawn again from half the period";
    for (ROOM_INDEX_DATA* other : {slopes[0], slopes[1], slopes[3]})
        EXPECT_EQ(room_ore_kind(other), 0);

    // Five iron veins are the most: with five active, none opens.
    w.glade->sector = SECT_MOUNTAIN;
    w.thicket->sector = SECT_MOUNTAIN;
    // Two forest rooms have become mountains since the first count, so the candidates have to be
    // counted again.
    mines_init();
    // Four slopes and the glade make the five active veins. The thicket is the one mountain room
    // left without ore, and so the place where a sixth would show.
    for (ROOM_INDEX_DATA* room : {slopes[0], slopes[1], slopes[2], slopes[3], w.glade})
        room->ore_kind = iron.kind;
    only_ore_due("iron");
    random_set_override(1); // the thicket, the second of its area
    PulseMine();
    EXPECT_EQ(room_ore_kind(w.thicket), 0);
}

TEST_F(MinesWorld, WorkedVeinsCollapseOnceTheyAreAsManyAsTheLargestNumber)
{
    // With a limit of two, two worked veins are enough to collapse, and the two active ones beside
    // them leave no room for a new vein.
    MineOre& garnet = mt_ore("garnet"); // two veins at most
    dig(slopes[0], mine_rooms[0]);
    dig(slopes[1], mine_rooms[1]);
    mines_init();
    // Set after mines_init, straight on the rooms: all four slopes carry garnet, and the flags
    // below then divide them into worked and active ones.
    for (ROOM_INDEX_DATA* slope : slopes)
        slope->ore_kind = garnet.kind;
    // Two worked veins (dug out, their shafts too), two active ones.
    for (ROOM_INDEX_DATA* room : {slopes[0], slopes[1], mine_rooms[0], mine_rooms[1]})
        room->room_flags |= ROOM_DEPLETED;
    CHAR_DATA* miner = w.add_player("Miner", "Шахтёр||а|у|а|ом|е", SEX_MALE, 10, mine_rooms[0]);
    OBJ_DATA* pick = w.give_object(w.torch_proto, miner);
    // Stands in a mines room that is not a shaft, to hear the collapse from outside it.
    CHAR_DATA* watcher = w.add_player("Watcher", "Сторож||а|у|а|ом|е", SEX_MALE, 10, mine_rooms[3]);
    out.attach(miner);
    out.attach(watcher);
    // The vnums are read now because the collapse deletes both rooms, after which the pointers in
    // mine_rooms may no longer be followed.
    const int shaft_a = mine_rooms[0]->vnum;
    const int shaft_b = mine_rooms[1]->vnum;
    only_ore_due("garnet");
    PulseMine();

    EXPECT_EQ(get_room_index(shaft_a), nullptr);
    EXPECT_EQ(get_room_index(shaft_b), nullptr);
    // No ore, no depleted flag and no way down: the slope is back to the state in which it is a
    // candidate for a new vein.
    for (ROOM_INDEX_DATA* slope : {slopes[0], slopes[1]}) {
        EXPECT_EQ(room_ore_kind(slope), 0);
        EXPECT_FALSE(slope->room_flags & ROOM_DEPLETED);
        EXPECT_EQ(exit_by_direction(slope, MT_DOWN), nullptr);
    }
    EXPECT_EQ(room_ore_kind(slopes[2]), garnet.kind) << "active veins stay";
    // Compared as a whole: two shafts have fallen, yet the line may stand there only once.
    EXPECT_EQ(out.take(watcher), MT_NEARBY) << "only the first collapse shakes the mines";
    // rfind with position 0 is a test for the beginning: the burial has to be read first, and
    // whatever waking adds may follow it.
    EXPECT_EQ(out.take(miner).rfind(MT_INSIDE, 0), 0u);
    ASSERT_NE(miner->in_room, nullptr);
    EXPECT_TRUE(miner->in_room->vnum >= 5 && miner->in_room->vnum <= 20) << "buried, he wakes at death's door";
    EXPECT_EQ(pick->carried_by, miner) << "the dead keep what they carry";
}

TEST_F(MinesWorld, TheLongCaveInBuriesShaftsUnderRoomsWithoutOre)
{
    dig(slopes[0], mine_rooms[0]);
    dig(slopes[1], mine_rooms[1]);
    mines_init();
    // Only the second slope gets a vein, so of two equal shafts just the first lies under a room
    // without ore.
    slopes[1]->ore_kind = mt_ore("gold").kind;
    for (MineOre& ore : mine_ores)
        ore.countdown = MT_FOREVER;
    CHAR_DATA* miner = w.add_player("Miner", "Шахтёр||а|у|а|ом|е", SEX_MALE, 10, mine_rooms[0]);
    OBJ_DATA* pick = w.give_object(w.torch_proto, miner);
    out.attach(miner);
    const int empty_shaft = mine_rooms[0]->vnum;

    // This countdown runs out later than an ore's. From one pulse left, the first run only uses it
    // up and the shaft still stands; the second run brings the cave-in and starts a full period
    // again.
    mine_cave_in_countdown = MINE_PULSE_SECONDS; // still due at this run
    PulseMine();
    ASSERT_NE(get_room_index(empty_shaft), nullptr);
    PulseMine();
    EXPECT_EQ(mine_cave_in_countdown, MINE_CAVE_IN_PERIOD);
    EXPECT_EQ(get_room_index(empty_shaft), nullptr);
    EXPECT_FALSE(slopes[0]->room_flags & ROOM_DEPLETED);
    EXPECT_NE(get_room_index(mine_rooms[1]->vnum), nullptr) << "a vein keeps its shaft";
    // The mark that mines_init set for the dug shaft stays as long as the shaft does.
    EXPECT_TRUE(slopes[1]->room_flags & ROOM_DEPLETED);
    EXPECT_EQ(out.take(miner).rfind(MT_INSIDE, 0), 0u);
    ASSERT_NE(miner->in_room, nullptr);
    EXPECT_TRUE(miner->in_room->vnum >= 5 && miner->in_room->vnum <= 20) << "buried, he wakes at death's door";
    EXPECT_EQ(pick->carried_by, miner);
}

// A mines area of ten rooms in a row, 300000 the first, each leading east to
// the next; an awake player in the last room.
class RandomCaveIn : public MinesWorld {
public:
    // The base fixture has already made rooms 0 to 3, so six more bring the area to ten, the
    // smallest size at which these tests see a cave-in.
    RandomCaveIn()
    {
        for (int i = 4; i < 10; ++i)
            mine_rooms.push_back(w.add_room(mines, MINES_AREA_VNUM + i, "Штрек"));
        // Writing the bound as i + 1 < size() ends the loop at the last pair and keeps clear of
        // subtracting from an unsigned size. Exits 1 and 3 join the neighbours both ways.
        for (size_t i = 0; i + 1 < mine_rooms.size(); ++i) {
            w.add_exit(mine_rooms[i], 1, mine_rooms[i + 1]);
            w.add_exit(mine_rooms[i + 1], 3, mine_rooms[i]);
        }
        // The listener stands at the far end, so the loss of the first room does not bury him and
        // he hears it as a distant noise.
        listener = w.add_player("Listener", "Слушател|ь|я|ю|я|ем|е", SEX_MALE, 10, mine_rooms.back());
        out.attach_playing(listener);
    }
    CHAR_DATA* listener = nullptr;
};

TEST_F(RandomCaveIn, DrawsDecideBetweenFallenStonesAndALostRoom)
{
    // The draw is forced for the whole call. exit_lost is compared only where the room survives
    // and had exits to begin with, so in the other rows its value plays no part.
    struct Row {
        const char* name;
        int draw;
        bool exitless;
        bool room_lost;
        bool exit_lost;
        const char* heard;
    };
    // The draws fall into three bands: 7 does nothing, 3 and 6 cost an exit, 1 and 2 the room. A 4
    // belongs to the middle band, but with no exit left to fall it takes the room as well.
    const Row rows[] = {
        {"no cave-in above six", 7, false, false, false, ""},
        {"three to six: an exit falls", 3, false, false, true, "Где-то обрушились камни.\r\n"},
        {"six: an exit falls", 6, false, false, true, "Где-то обрушились камни.\r\n"},
        {"two: the room goes", 2, false, true, false, MT_NEARBY},
        {"one: the room goes", 1, false, true, false, MT_NEARBY},
        {"no exit to fall: the room goes", 4, true, true, false, MT_NEARBY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RandomCaveIn* self = this;
        // The rows share one world, so the first room and its exit east are looked up afresh and
        // mended where an earlier row destroyed them.
        ROOM_INDEX_DATA* first = get_room_index(MINES_AREA_VNUM);
        if (!first) // a row before took it: the next one of the row takes its place
            first = self->w.add_room(mines, MINES_AREA_VNUM, "Штрек");
        if (!exit_by_direction(first, 1) && !row.exitless)
            w.add_exit(first, 1, get_room_index(MINES_AREA_VNUM + 1));
        // The loop variable is a reference to the slot itself. Each slot is nulled after the
        // delete, or the cave-in would find pointers to exits that no longer exist.
        if (row.exitless)
            for (EXIT_DATA*& exit : first->exit) {
                delete exit;
                exit = nullptr;
            }
        random_set_override(row.draw);
        mine_random_cave_in();
        ROOM_INDEX_DATA* after = get_room_index(MINES_AREA_VNUM);
        EXPECT_EQ(after == nullptr, row.room_lost);
        // Without the room there is no exit to look at, and in the exitless row the missing exit
        // would prove nothing.
        if (after && !row.exitless) {
            EXPECT_EQ(exit_by_direction(after, 1) == nullptr, row.exit_lost);
        }
        EXPECT_EQ(out.take(listener), row.heard);
    }
}

TEST_F(RandomCaveIn, NineRoomsOrFewerNeverCaveIn)
{
    ROOM_INDEX_DATA* last = mine_rooms.back();
    // The listener has to leave before his room is deleted. That leaves nine rooms, one fewer than
    // in the test above.
    listener->put_in_room(mine_rooms[0], false);
    delete last;
    // With ten rooms this draw takes the first room, so its survival here comes from the number of
    // rooms and not from the draw.
    random_set_override(1);
    mine_random_cave_in();
    EXPECT_NE(get_room_index(MINES_AREA_VNUM), nullptr);
    EXPECT_NE(exit_by_direction(get_room_index(MINES_AREA_VNUM), 1), nullptr);
    EXPECT_EQ(out.take(listener), "");
}

// The rubble of the mines falls apart at the first reset of its room and
// at every fourth after, one count for all rooms; its contents stay.
TEST_F(MinesWorld, RubbleCrumblesAtOneResetInFour)
{
    OBJ_INDEX_DATA* rubble_proto =
        w.add_obj_proto(mines, MINE_CRUMBLING_VNUM, ITEM_CONTAINER, "груда rubble", "груд|а|ы|е|у|ой|е камней");
    ROOM_INDEX_DATA* rooms[2] = {mine_rooms[0], mine_rooms[1]};
    // Starting at 0 makes the very first reset a crumbling one, as the table below expects at
    // index 0, then 4, then 8.
    mine_reset_counter = 0;
    const bool crumbles[] = {true, false, false, false, true, false, false, false, true};
    for (size_t i = 0; i < std::size(crumbles); ++i) {
        SCOPED_TRACE(i);
        // The two rooms take turns. Index 4 is only the third reset of the first room, so rubble
        // crumbling there shows that the count is shared between rooms.
        ROOM_INDEX_DATA* room = rooms[i % 2];
        // Rubble that outlived an earlier reset is used again; a new heap is added only where the
        // last one crumbled, so a room holds one at a time.
        OBJ_DATA* rubble = nullptr;
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
            if (obj->prototype == rubble_proto)
                rubble = obj;
        if (!rubble)
            rubble = w.add_object(rubble_proto, room);
        OBJ_DATA* ore = create_object(w.torch_proto, 0, false);
        ore->into_container(rubble);
        reset_room(room);
        // The old pointer is only compared with what lies in the room and never followed, since
        // the rubble may have been destroyed by the reset.
        bool still_there = false;
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
            still_there = still_there || obj == rubble;
        EXPECT_EQ(!still_there, crumbles[i]);
        if (crumbles[i]) {
            EXPECT_EQ(ore->in_room, room) << "the contents fall out";
        }
    }

    // A player in the room keeps it whole, and the count stands still.
    CHAR_DATA* visitor = w.add_player("Visitor", "Гост|ь|я|ю|я|ем|е", SEX_MALE, 10, rooms[0]);
    OBJ_DATA* kept = w.add_object(rubble_proto, rooms[0]);
    // Read just before the hook and compared after it: a reset with a player present does not use
    // up one of the four turns.
    const int counter = mine_reset_counter;
    mine_reset_hook(rooms[0]);
    EXPECT_EQ(kept->in_room, rooms[0]);
    EXPECT_EQ(mine_reset_counter, counter);
    visitor->remove_from_room(false);
}

// ---------------------------------------------------------------------------
// Treating

constexpr int MT_ORE = 300008;
constexpr int MT_INGOT = 300018;
constexpr int MT_CRYSTAL = 300025;
constexpr int MT_CUT = 300035;
constexpr int MT_CLAY = 300040;
constexpr int MT_BRICKS = 300050;
constexpr int MT_LOG = 300060;
constexpr int MT_BOARDS = 300070;

// Ivan in the square, the town's lit room, with a forge, a worker who has
// all four crafts, and the raw materials and products of the mines.
class TreatTest : public ::testing::Test {
public:
    TreatTest()
    {
        mines = w.add_area("Mines", "Рудник|и|ов|ам|и|ами|ах", MINES_AREA_VNUM, MINES_AREA_VNUM + 199);
        // The amount goes into the weight, for that is how materials and products are counted
        // here: ten units in a piece of ore, one in an ingot.
        auto proto = [&](int vnum, int type, const char* keys, const char* name, int amount, int cost) {
            OBJ_INDEX_DATA* p = w.add_obj_proto(mines, vnum, type, keys, name);
            p->weight = amount;
            p->cost = cost;
            return p;
        };
        proto(MT_ORE, ITEM_TRASH, "руда ore", "железн|ая|ой|ой|ую|ой|ой руд|а|ы|е|у|ой|е", 10, 1);
        ingot = proto(MT_INGOT, ITEM_TREASURE, "слиток ingot", "железн|ый|ого|ому|ый|ым|ом слит|ок|ка|ку|ок|ком|ке", 1, 3);
        proto(MT_CRYSTAL, ITEM_GEM, "кристалл crystal", "кристалл||а|у||ом|е", 1, 1);
        proto(MT_CUT, ITEM_GEM, "камень stone", "камен|ь|я|ю|ь|ем|е", 1, 40);
        proto(MT_CLAY, ITEM_TRASH, "глина clay", "глин|а|ы|е|у|ой|е", 10, 1);
        proto(MT_BRICKS, ITEM_TRASH, "кирпичи bricks", "кирпич|и|ей|ам|и|ами|ах", 1, 2);
        proto(MT_LOG, ITEM_TRASH, "бревно log", "бревн|о|а|у|о|ом|е", 10, 1);
        proto(MT_BOARDS, ITEM_TRASH, "доски boards", "дос|ки|ок|кам|ки|ками|ках", 1, 1);
        forge_proto = proto(300080, ITEM_FURNITURE, "горн forge", "горн||а|у||ом|е", 100, 0);
        hammer_proto = proto(300081, ITEM_TRASH, "молоток hammer", "молот|ок|ка|ку|ок|ком|ке", 3, 1);
        saw_proto = proto(300082, ITEM_TRASH, "пила saw", "пил|а|ы|е|у|ой|е", 3, 1);
        stick = proto(300099, ITEM_TRASH, "палка stick", "палк|а|и|е|у|ой|е", 3, 1);
        random_set_override(100); // tools never wear
        // His crafts are words among his keywords. The test of a worker without the craft merely
        // cuts the name down to the first two words.
        worker_proto = w.add_mob_proto(mines, 300000, "мастер worker smith carpenter jeweller builder",
                                       "мастер||а|у|а|ом|е");
        worker_proto->level = 20;
        worker = w.add_mobile(worker_proto, w.square);
        worker->level = 20;
        forge = w.add_object(forge_proto, w.square);
        // Ivan knows all four crafts, so a refusal has to come from tools, surroundings or
        // material unless a test takes a craft away.
        for (int sn : {gsn_blacksmith, gsn_jewelry, gsn_building, gsn_carpentry})
            w.ivan->pcdata->learned[sn] = 50;
        out.attach(w.ivan);
        out.attach(w.maria);
    }

    // The weight is set on this one object and overrides the prototype's amount, so a row can ask
    // for a single log where the prototype has ten units.
    OBJ_DATA* carry(int vnum, int amount)
    {
        OBJ_DATA* obj = w.give_object(get_obj_index(vnum), w.ivan);
        obj->weight = amount;
        return obj;
    }
    // The wear location is set directly and not through a wear command, so a test can put any two
    // things into Ivan's hands.
    OBJ_DATA* hold(OBJ_INDEX_DATA* proto, int location = WEAR_HOLD)
    {
        OBJ_DATA* obj = w.give_object(proto, w.ivan);
        obj->set_wear_loc(location);
        return obj;
    }
    // Pending output is dropped first, so the text returned belongs to this call. do_treat gets a
    // copy it may write to.
    std::string treat(const char* argument)
    {
        out.take(w.ivan);
        std::string line = argument;
        do_treat(w.ivan, line.data());
        return out.take(w.ivan);
    }
    void drop_everything()
    {
        // Always takes the head of the list, because destroying an object also takes it out of the
        // list; a saved next pointer is not needed.
        while (w.ivan->carrying)
            destroy_object(w.ivan->carrying);
    }
    // The one object of the prototype Ivan carries, or null.
    OBJ_DATA* carried(int vnum)
    {
        for (OBJ_DATA* obj = w.ivan->carrying; obj; obj = obj->next_content)
            if (obj->prototype && obj->prototype->vnum == vnum)
                return obj;
        return nullptr;
    }

    // Comes before the world and keeps the random override before the constructor body forces it
    // to 100, so that force ends with the test.
    MinesGlobals globals;
    SavingScope saving{false};
    TinyWorld w;
    OutputCapture out;
    AREA_DATA* mines = nullptr;
    OBJ_INDEX_DATA* ingot = nullptr;
    OBJ_INDEX_DATA* forge_proto = nullptr;
    OBJ_INDEX_DATA* hammer_proto = nullptr;
    OBJ_INDEX_DATA* saw_proto = nullptr;
    OBJ_INDEX_DATA* stick = nullptr;
    MOB_INDEX_DATA* worker_proto = nullptr;
    CHAR_DATA* worker = nullptr;
    OBJ_DATA* forge = nullptr;
};

TEST_F(TreatTest, TheProductIsWhatWasteAndTheFeeLeave)
{
    struct Row {
        const char* name;
        int material;
        int amount;
        bool tool;
        const char* argument;
        int product;
        int result; // 0: refused
        const char* said;
    };
    // Traced for ten units of ore: alone, 10 less the waste of 7 leaves 3 ingots. Through the
    // worker a tenth, 1, goes first, and 9 less 7 leaves 2. A single log loses its only unit as
    // waste, so the treatment is refused instead of yielding an empty product.
    const Row rows[] = {
        {"ten ore alone: waste seven", MT_ORE, 10, true, "руда", MT_INGOT, 3,
         "Ты переплавляешь руду в слитки.\r\n"},
        {"ten ore through a worker: fee one, waste seven", MT_ORE, 10, true, "руда worker", MT_INGOT, 2,
         "Мастер переплавляет руду в слитки.\r\n"
         "# Мастер говорит тебе 'Каждый десятый слиток я беру себе в уплату за работу.'\r\n"},
        {"one crystal alone wastes nothing", MT_CRYSTAL, 1, true, "crystal", MT_CUT, 1,
         "Ты ограняешь кристаллы.\r\n"},
        {"one log through a worker is too little", MT_LOG, 1, true, "log worker", MT_BOARDS, 0,
         "# Мастер говорит тебе 'У вас слишком мало этого материала.'\r\n"},
        {"one log alone: a waste of one leaves nothing", MT_LOG, 1, true, "log", MT_BOARDS, 0,
         "У тебя слишком мало этого материала.\r\n"},
        {"ten clay beside the forge: five bricks", MT_CLAY, 10, false, "clay", MT_BRICKS, 5,
         "Ты обжигаешь глину на кирпичи.\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* material = carry(row.material, row.amount);
        OBJ_DATA* tool = nullptr;
        // A saw for the log and a hammer for the rest. The clay row holds no tool: the forge in
        // the square is all it needs.
        if (row.tool)
            tool = hold(row.material == MT_LOG ? saw_proto : hammer_proto);
        EXPECT_EQ(treat(row.argument), row.said);
        OBJ_DATA* product = carried(row.product);
        if (row.result) {
            ASSERT_NE(product, nullptr);
            EXPECT_EQ(product->weight, row.result);
            EXPECT_EQ(carried(row.material), nullptr) << "the material is used up";
            destroy_object(product);
        } else {
            // A refusal must cost nothing: the very same object is still carried. It is destroyed
            // here so that the next row does not find it.
            EXPECT_EQ(product, nullptr);
            EXPECT_EQ(carried(row.material), material);
            destroy_object(material);
        }
        if (tool)
            destroy_object(tool);
    }
}

TEST_F(TreatTest, TheCostFollowsThePrototypesAmount)
{
    struct Row {
        const char* name;
        // The three ingots are divided by this in whole numbers, and the quotient is multiplied by
        // the cost: 3 / 1 * 7 is 21, but 3 / 2 * 7 is 7, where multiplying first would give 10.
        // Zero is taken as 1, which also avoids dividing by it.
        int proto_amount;
        int proto_cost;
        int cost;
    };
    // Three ingots each time; the division comes before the cost.
    const Row rows[] = {
        {"one to a unit", 1, 7, 21},
        {"two to a unit: one whole unit", 2, 7, 7},
        {"an amount of 0 counts as one", 0, 7, 21},
    };
    // One hammer serves all rows, since the forced draw of 100 keeps it from wearing out.
    hold(hammer_proto);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ingot->weight = row.proto_amount;
        ingot->cost = row.proto_cost;
        carry(MT_ORE, 10);
        treat("ore");
        OBJ_DATA* product = carried(MT_INGOT);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->cost, row.cost);
        destroy_object(product);
    }
}

TEST_F(TreatTest, ToolsMustBeHeldAloneAndNamedSo)
{
    struct Row {
        const char* name;
        int material;
        std::function<void(TreatTest&)> setup;
        const char* said;
    };
    // Hammer work on ore and on crystals uses the same prototype, yet the messages call it by
    // different words, so both are spelled out in full.
    const Row rows[] = {
        {"nothing held for the log", MT_LOG, [](TreatTest&) {},
         "Твои зубы недостаточно велики для этого. Возьми в руки пилу.\r\n"},
        {"a stick for the ore", MT_ORE, [](TreatTest& t) { t.hold(t.stick); },
         "Твоя голова недостаточно прочна для этого. Возьми в руки молот.\r\n"},
        {"nothing held for the crystal", MT_CRYSTAL, [](TreatTest&) {},
         "Твоя голова недостаточно прочна для этого. Возьми в руки молоток.\r\n"},
        {"a saw beside the hammer", MT_ORE,
         [](TreatTest& t) {
             // The right tool is there, but the other hand is not empty, and that alone is enough
             // for a refusal.
             t.hold(t.hammer_proto, WEAR_WIELD);
             t.hold(t.saw_proto);
         },
         "Обе руки должны быть свободны для молота.\r\n"},
        {"a shield", MT_LOG,
         [](TreatTest& t) {
             t.hold(t.saw_proto);
             t.hold(t.stick, WEAR_SHIELD);
         },
         "Обе руки должны быть свободны для пилы.\r\n"},
        {"two held for the crystal", MT_CRYSTAL,
         [](TreatTest& t) {
             t.hold(t.hammer_proto, WEAR_SECONDARY);
             t.hold(t.stick);
         },
         "Обе руки должны быть свободны для молотка.\r\n"},
        {"a forge is needed for ore", MT_ORE,
         [](TreatTest& t) {
             // Detached, the forge still exists and the fixture keeps its pointer, so the end of
             // the loop can put it back.
             t.forge->detach_from_room();
             t.hold(t.hammer_proto);
         },
         "Не получится: тут нет того, что нужно.\r\n"},
        {"no oven for the clay", MT_CLAY, [](TreatTest& t) { t.forge->detach_from_room(); },
         "На чём бы обжечь глину? Поищи-ка печь или горн.\r\n"},
        {"a forge that is no heat source", MT_CLAY, [](TreatTest& t) { t.forge->item_type = ITEM_TRASH; },
         "Горн не получится толком нагреть.\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* material = carry(row.material, 10);
        row.setup(*this);
        // Named by its English keyword, which has to match the material the row put into the
        // inventory.
        EXPECT_EQ(treat(row.material == MT_ORE ? "ore" : row.material == MT_LOG ? "log"
                                                                                : row.material == MT_CLAY ? "clay"
                                                                                                          : "crystal"),
                  row.said);
        EXPECT_EQ(carried(row.material), material) << "nothing was treated";
        drop_everything();
        // The forge outlives the row, so both its place and its type are set back; otherwise the
        // later rows would be refused for the wrong reason.
        if (!forge->in_room)
            forge->into_room(w.square);
        forge->item_type = ITEM_FURNITURE;
    }
}

TEST_F(TreatTest, TheWorkerAndTheMaterialMustBeFitForIt)
{
    struct Row {
        const char* name;
        const char* argument;
        std::function<void(TreatTest&)> setup;
        // What Ivan and Maria read is kept apart to tell speech from a private word: the worker
        // asks an unseen player aloud, and Maria hears it, while his other answers reach Ivan
        // alone.
        const char* ivan_reads;
        const char* maria_reads;
    };
    // Each row spoils one condition of a treatment that would otherwise succeed or names a wrong
    // target. A fight 299 seconds ago is still too recent for the worker.
    const Row rows[] = {
        {"no material named", "", [](TreatTest&) {}, "Формат: treat <что обработать> [<кого попросить>]\r\n", ""},
        {"not carried", "слиток", [](TreatTest&) {}, "У тебя нет этого в инвентаре.\r\n", ""},
        {"not a raw material", "stick", [](TreatTest& t) { t.carry(300099, 10); },
         "Ты не можешь это переработать.\r\n", ""},
        {"himself", "ore ivan", [](TreatTest&) {},
         "Командуешь сам собой? Хм, интересный способ убивать время.\r\n", ""},
        {"another player", "ore maria", [](TreatTest&) {}, "Попроси его сделать это.\r\n", ""},
        {"fighting", "ore worker", [](TreatTest& t) { t.worker->fighting = t.w.maria; },
         "После драки - может быть...\r\n", ""},
        {"fought a while ago", "ore worker", [](TreatTest& t) { t.worker->last_fight_time = MT_NOW - 299; },
         "Мастеру нужно отдохнуть.\r\n", ""},
        {"resting", "ore worker", [](TreatTest& t) { t.worker->position = POS_RESTING; },
         "Мастеру нужно отдохнуть.\r\n", ""},
        {"cannot see the player", "ore worker", [](TreatTest& t) { t.w.ivan->affected_by |= AFF_INVISIBLE; },
         "# Мастер произносит 'Невидимка, покажись?'\r\n", "# Мастер произносит 'Невидимка, покажись?'\r\n"},
        {"cannot see the material", "ore worker",
         [](TreatTest& t) {
             t.carried(MT_ORE)->extra_flags |= ITEM_INVIS;
             // Ivan must see the invisible ore himself, so that the refusal comes from the worker,
             // who cannot.
             t.w.ivan->affected_by |= AFF_DETECT_INVIS;
         },
         "# Мастер говорит тебе 'Не вижу, о чём вы?'\r\n", ""},
        {"lacks the craft", "ore worker", [](TreatTest& t) { set_text(t.worker->name, "мастер worker"); },
         "# Мастер говорит тебе 'Я ничего не могу с этим сделать.'\r\n", ""},
        {"a player without the craft", "ore", [](TreatTest& t) { t.w.ivan->pcdata->learned[gsn_blacksmith] = 0; },
         "Ты ничего не можешь с этим сделать.\r\n", ""},
        {"blind", "ore", [](TreatTest& t) { t.w.ivan->affected_by |= AFF_BLIND; },
         "Не получится: ничего не видно.\r\n", ""},
        {"in the dark", "ore", [](TreatTest& t) { t.w.square->room_flags |= ROOM_DARK; },
         "Не получится: ничего не видно.\r\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* ore = carry(MT_ORE, 10);
        hold(hammer_proto);
        row.setup(*this);
        // Drops whatever the setup may have shown Maria, so that only the treatment's own text is
        // compared.
        out.take(w.maria);
        EXPECT_EQ(treat(row.argument), row.ivan_reads);
        EXPECT_EQ(out.take(w.maria), row.maria_reads);
        // The same ore must still be there: no refusal may use up or replace the material.
        EXPECT_EQ(carried(MT_ORE), ore);
        drop_everything();
        // From here on everything a setup may have changed is put back by hand, because all rows
        // share one worker, one Ivan and one square. A new row that alters something else needs
        // its own line here.
        worker->fighting = nullptr;
        worker->last_fight_time = -1;
        worker->position = POS_STANDING;
        set_text(worker->name, "мастер worker smith carpenter jeweller builder");
        w.ivan->affected_by &= ~(AFF_INVISIBLE | AFF_BLIND | AFF_DETECT_INVIS);
        w.square->room_flags &= ~ROOM_DARK;
        w.ivan->pcdata->learned[gsn_blacksmith] = 50;
    }
}

} // namespace mines_tests
