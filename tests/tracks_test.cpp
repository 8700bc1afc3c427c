// Marks walkers leave in rooms, their aging under wind and rain, reading
// and following them with `track`, and the hunters' search by name.
#include "tracks.h"

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "comm.h"
#include "fight.h"
#include "fight_death.h"
#include "forms.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "necros.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "weather.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

// The tests measure time from this fixed clock, so cases can sit exactly on a limit: a fight at
// TRACKS_NOW - 499 still gives a smell, while one at TRACKS_NOW - 500 gives none.
constexpr int64_t TRACKS_NOW = 1700000000;
// A bit of off_flags, given to the hound in the ordered-tracker test so that a mobile, which has
// no learned skills set here, can run do_track.
constexpr int64_t TRACKER_ABILITY = 0x4000000;
// A bit of comm. A mobile carrying it is passed over by the area stage of find_hunt_target.
constexpr int64_t HIDDEN_FROM_HUNT = 0x200000;

// A line of three field rooms west - middle - east in the forest area, with
// Ivan (a ninja, tracking 100, intelligence 25) in the middle, Maria beside him, a
// goblin prototype for walkers, and a climate of the area's own that is
// calm and clear. Percentage rolls give 50 unless a test pins another.
class TrackTest : public ::testing::Test {
public:
    // The globals and the forest's climate pointer are swapped through ScopedValue members, and
    // roll_ saves the current override before the body pins its own. Members are initialized in
    // the order they are declared, not in the order of this list, so w and calm_ exist before
    // climate_ takes their addresses.
    TrackTest()
        : time_(current_time, TRACKS_NOW), state_(mud_state, mud_state & ~MUD_ORDERED),
          master_(ordering_master, nullptr), climate_(w.forest->climate, &calm_), roll_(random_override())
    {
        // The forest's climate pointer leads to calm_, so a test that writes to w.forest->climate
        // changes this object. Sky 1 with no wind lets marks survive even a roll of 1, which would
        // wash them away in rain.
        calm_.sky = 1;
        calm_.wind_force = 0;
        west = field(5010, "Западное поле");
        middle = field(5011, "Среднее поле");
        east = field(5012, "Восточное поле");
        // Each pair is joined both ways: direction 1 leads east and 3 leads west. The expected
        // messages rely on these numbers, so a mark with direction 1 must read as "на восток".
        for (auto [from, to] : {std::pair(west, middle), std::pair(middle, east)}) {
            w.add_exit(from, 1, to);
            w.add_exit(to, 3, from);
        }
        goblin_proto = w.add_mob_proto(w.forest, 5020, "гоблин goblin", "гоблин||а|у|а|ом|е");
        goblin_proto->form_flags = 0;
        tracker = w.ivan;
        tracker->level = 50;
        tracker->act |= ACT_NINJA;
        tracker->pcdata->learned[gsn_track] = 100;
        tracker->perm_stat[STAT_INT] = 25;
        tracker->perm_stat[STAT_WIS] = 25;
        tracker->put_in_room(middle, false);
        w.maria->put_in_room(middle, false);
        // Both listeners are needed: track() returns what the tracker is told, while the
        // ordered-tracker test reads what Maria sees as a bystander.
        cap.attach(tracker);
        cap.attach(w.maria);
        random_set_override(50);
    }
    // The override is a plain global set by a function call, so it is put back by hand. Tests may
    // pin any roll they like without restoring it themselves.
    ~TrackTest() override { random_set_override(roll_); }

    ROOM_INDEX_DATA* field(int vnum, const char* name)
    {
        ROOM_INDEX_DATA* room = w.add_room(w.forest, vnum, name);
        room->sector = SECT_FIELD;
        return room;
    }
    // Form flags are cleared on the mobile as well as on the prototype, so a goblin is neither
    // sentient nor otherwise special in form until a test says so.
    CHAR_DATA* goblin(ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* mob = w.add_mobile(goblin_proto, room);
        mob->form_flags = 0;
        return mob;
    }
    // A mark of a walker in the room, as if it had just left that way.
    void mark(CHAR_DATA* walker, ROOM_INDEX_DATA* room, int direction)
    {
        // leave_track takes no room argument, so the walker has to stand in the room for the
        // moment of marking. Moving it back afterwards matters to the reading tests: a quarry
        // still in the room would be answered with "Да вот же он!" instead of its tracks.
        ROOM_INDEX_DATA* was = walker->in_room;
        walker->put_in_room(room, false);
        leave_track(walker, direction);
        if (was)
            walker->put_in_room(was, false);
    }
    // do_track wants a writable buffer, so the argument is copied into a string first. The
    // captured text is taken out on each call, which lets a test compare the second of two calls
    // without the first one's output.
    std::string track(const char* argument)
    {
        std::string line = argument;
        do_track(tracker, line.data());
        return cap.take(tracker);
    }

    TinyWorld w;
    OutputCapture cap;
    ROOM_INDEX_DATA* west = nullptr;
    ROOM_INDEX_DATA* middle = nullptr;
    ROOM_INDEX_DATA* east = nullptr;
    MOB_INDEX_DATA* goblin_proto = nullptr;
    CHAR_DATA* tracker = nullptr;

private:
    // calm_ has to stay declared above climate_, which holds its address: members are destroyed in
    // reverse order, so the climate pointer's guard goes before the object it points to.
    CLIMATE_DATA calm_;
    ScopedValue<int64_t> time_;
    ScopedValue<int64_t> state_;
    ScopedValue<CHAR_DATA*> master_;
    ScopedValue<CLIMATE_DATA*> climate_;
    int roll_;
};

// ---------------------------------------------------------------------------
// Leaving marks

TEST_F(TrackTest, FifthWalkerPushesOutTheOldestMark)
{
    // The walkers leave by 1, 3, 1, 3, 1. With four entries and the newest first, entry 0 holds
    // ids[4] with direction 1, entry 1 holds ids[3] with direction 3, and entry 3 holds ids[1].
    // The mark of ids[0] is gone.
    int ids[5];
    for (int i = 0; i < 5; ++i) {
        CHAR_DATA* walker = goblin(west);
        ids[i] = instance_id(walker);
        mark(walker, middle, i % 2 == 0 ? 1 : 3);
    }
    ASSERT_NE(middle->track, nullptr);
    for (int i = 0; i < TRACK_ENTRIES; ++i) {
        EXPECT_EQ(middle->track->entries[i].id, ids[4 - i]) << "entry " << i;
        EXPECT_EQ(middle->track->entries[i].direction, (4 - i) % 2 == 0 ? 1 : 3) << "entry " << i;
    }
}

TEST_F(TrackTest, MarkIntoAnEmptyFirstSlotDoesNotShift)
{
    // Entry 0 keeps id 0, which means an empty slot, while entries 1 to 3 hold ids 101 to 103 at
    // age 8. The new mark must fill the hole; a shift would move 101 into entry 2 and lose 103.
    middle->track = new TRACK_DATA();
    for (int i = 1; i < TRACK_ENTRIES; ++i)
        middle->track->entries[i] = {100 + i, 0, 8, int8_t(i)};
    CHAR_DATA* walker = goblin(west);
    mark(walker, middle, 1);
    EXPECT_EQ(middle->track->entries[0].id, instance_id(walker));
    EXPECT_EQ(middle->track->entries[0].age, 0);
    for (int i = 1; i < TRACK_ENTRIES; ++i)
        EXPECT_EQ(middle->track->entries[i].id, 100 + i) << "entry " << i;
}

TEST_F(TrackTest, ImmortalsAndServantsLeaveNoMark)
{
    // Level 102 makes the god an immortal, and a master makes the goblin a servant. Neither may
    // even cause the room's block to be allocated, hence the check for a null pointer rather than
    // for empty entries.
    CHAR_DATA* god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 102, west);
    mark(god, middle, 1);
    CHAR_DATA* pet = goblin(west);
    pet->master = w.maria;
    mark(pet, middle, 1);
    pet->master = nullptr;
    EXPECT_EQ(middle->track, nullptr);

    // An ordinary walker who leaves by no exit, direction -1, is still marked. Readers later
    // describe such a mark as a trail that breaks off.
    CHAR_DATA* walker = goblin(west);
    mark(walker, middle, -1);
    ASSERT_NE(middle->track, nullptr);
    EXPECT_EQ(middle->track->entries[0].direction, -1);
}

// A case's description as a test name: letters and digits, the rest '_'.
const auto track_case_name = [](const auto& info) {
    // GoogleTest requires the names within a suite to be unique, so two descriptions that differ
    // only in punctuation would clash: "the tracker's own mark" becomes the_tracker_s_own_mark.
    // The cast is needed because isalnum is undefined for negative char values.
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
};

// setup runs after the walker has mounted, if riding is set, and before the mark is left. smell is
// the exact set of bits expected, so an extra bit fails the case too.
struct TrackSmellCase {
    const char* name;
    std::function<void(TrackTest&, CHAR_DATA* walker, CHAR_DATA* mount)> setup;
    bool riding;
    uint32_t smell;
};

// Lets GoogleTest print the case by its description in failure messages instead of dumping the
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TrackSmellCase& c)
{
    return out << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TrackSmellTest : public TrackTest, public ::testing::WithParamInterface<TrackSmellCase> {};

TEST_P(TrackSmellTest, WalkerSmellIsMarked)
{
    const TrackSmellCase& c = GetParam();
    // The walker already stands in the middle room, so leave_track is called directly. The rider
    // is unlinked before the first assertion, because a fatal one returns at once and would leave
    // the pair linked.
    CHAR_DATA* walker = goblin(middle);
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, middle);
    if (c.riding)
        link_rider(walker, horse);
    c.setup(*this, walker, horse);
    leave_track(walker, 1);
    if (c.riding)
        unlink_rider(walker, false);
    ASSERT_NE(middle->track, nullptr);
    EXPECT_EQ(middle->track->entries[0].smell, c.smell);
}

INSTANTIATE_TEST_SUITE_P(
    Smells, TrackSmellTest,
    ::testing::Values(
        TrackSmellCase{"unhurt", [](TrackTest&, CHAR_DATA*, CHAR_DATA*) {}, false, 0},
        TrackSmellCase{"bleeding", [](TrackTest&, CHAR_DATA* ch, CHAR_DATA*) { ch->hit = ch->max_hit - 1; }, false,
                  TRACK_SMELL_BLOOD},
        TrackSmellCase{"bleeding where blood leaves no smell",
                  [](TrackTest& t, CHAR_DATA* ch, CHAR_DATA*) {
                      // Missing a single hit point is enough to bleed. The room's flag alone
                      // suppresses the smell, as the case before it has the same wound and expects
                      // blood.
                      ch->hit = ch->max_hit - 1;
                      t.middle->room_flags |= ROOM_CLEAR_BLOOD;
                  },
                  false, 0},
        TrackSmellCase{"poisoned", [](TrackTest&, CHAR_DATA* ch, CHAR_DATA*) { ch->affected_by |= AFF_POISON; }, false,
                  TRACK_SMELL_POISON},
        TrackSmellCase{"diseased", [](TrackTest&, CHAR_DATA* ch, CHAR_DATA*) { ch->affected_by |= AFF_PLAGUE; }, false,
                  TRACK_SMELL_DISEASE},
        TrackSmellCase{"fought a moment ago",
                  [](TrackTest&, CHAR_DATA* ch, CHAR_DATA*) { ch->last_fight_time = TRACKS_NOW - 499; }, false,
                  TRACK_SMELL_ADRENALINE},
        TrackSmellCase{"fought long ago",
                  [](TrackTest&, CHAR_DATA* ch, CHAR_DATA*) { ch->last_fight_time = TRACKS_NOW - 500; }, false, 0},
        TrackSmellCase{"a rider smelling of nothing takes its mount's",
                  [](TrackTest&, CHAR_DATA*, CHAR_DATA* mount) { mount->hit = mount->max_hit - 1; }, true,
                  TRACK_SMELL_BLOOD},
        TrackSmellCase{"a rider keeps its own smell",
                  [](TrackTest&, CHAR_DATA* ch, CHAR_DATA* mount) {
                      // The mount's smell is only a fallback: the rider's poison is marked alone
                      // and the mount's blood is not added to it.
                      ch->affected_by |= AFF_POISON;
                      mount->hit = mount->max_hit - 1;
                  },
                  true, TRACK_SMELL_POISON}),
    track_case_name);

// roll is the pinned percentage roll; age and stored_direction are what entry 0 must hold
// afterwards. An age of 0 with the direction unchanged is a plain mark.
struct TrackHareCase {
    const char* name;
    bool ninja;
    bool riding;
    int direction;
    int roll;
    int age;
    int stored_direction;
};

TEST_F(TrackTest, NinjaBlursHisMarkWithHareTrack)
{
    // At skill 100, a roll of 48 stores the mark at age 2 with its true direction, while 90 stores
    // age 3 and turns direction 1 into 5. The remaining cases keep the roll of 90, so only riding,
    // the missing ninja flag or direction -1 can explain their plain marks.
    const TrackHareCase cases[] = {
        {"a short doubling back ages the mark", true, false, 1, 48, 2, 1},
        {"a long one also turns it", true, false, 1, 90, 3, 5},
        {"riding leaves a plain mark", true, true, 1, 90, 0, 1},
        {"not a ninja", false, false, 1, 90, 0, 1},
        {"vanishing leaves a plain mark", true, false, -1, 90, 0, -1},
    };
    CHAR_DATA* ninja = w.maria;
    ninja->pcdata->learned[gsn_hare_track] = 100;
    ninja->level = 50;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, middle);
    // The block is kept from case to case. Checking entry 0 is enough because each new mark goes
    // in front, and the fifth case pushes out the first.
    for (const TrackHareCase& c : cases) {
        SCOPED_TRACE(c.name);
        ninja->act = c.ninja ? ninja->act | ACT_NINJA : ninja->act & ~ACT_NINJA;
        if (c.riding)
            link_rider(ninja, horse);
        random_set_override(c.roll);
        leave_track(ninja, c.direction);
        if (c.riding)
            unlink_rider(ninja, false);
        ASSERT_NE(middle->track, nullptr);
        EXPECT_EQ(middle->track->entries[0].age, c.age);
        EXPECT_EQ(middle->track->entries[0].direction, c.stored_direction);
    }
}

// ---------------------------------------------------------------------------
// Aging

TEST_F(TrackTest, WithoutWeatherMarksAgeToEightAndStay)
{
    // Ten runs take the mark of age 0 to 8 and leave two runs over to show that the age stops
    // there. The pinned roll of 1 would wash marks away in bad weather, so their survival is due
    // to the calm climate. The update also drops TRACK_HUNTED and keeps the blood smell.
    middle->track = new TRACK_DATA();
    const int ages[TRACK_ENTRIES] = {0, 3, 7, 8};
    for (int i = 0; i < TRACK_ENTRIES; ++i)
        middle->track->entries[i] = {10 + i, TRACK_HUNTED | TRACK_SMELL_BLOOD, ages[i], 1};
    random_set_override(1);
    for (int run = 0; run < 10; ++run)
        track_update();
    ASSERT_NE(middle->track, nullptr);
    for (int i = 0; i < TRACK_ENTRIES; ++i) {
        EXPECT_EQ(middle->track->entries[i].id, 10 + i) << "entry " << i;
        EXPECT_EQ(middle->track->entries[i].age, TRACK_MAX_AGE) << "entry " << i;
        EXPECT_EQ(middle->track->entries[i].smell, TRACK_SMELL_BLOOD) << "entry " << i;
    }
}

struct TrackWeatherCase {
    const char* name;
    int sky;
    int wind;
    int roll;
    bool washed;  // the block is gone
    bool faded;   // the entry at age 8 is emptied
};

TEST_F(TrackTest, WindAndRainWashAndFadeMarks)
{
    // The pairs bracket the limits: in rain a roll of 1 removes the whole block and 10 only
    // empties the oldest mark, while 40 does nothing even in a storm. With a sky of 1, wind 20
    // washes on a roll of 1 but wind 10 does not.
    const TrackWeatherCase cases[] = {
        {"rain washes the block away", 3, 0, 1, true, false},
        {"strong wind alone washes it", 1, 20, 1, true, false},
        {"rain on a higher roll only fades the oldest", 3, 0, 10, false, true},
        {"a storm on a high roll leaves everything", 4, 0, 40, false, false},
        {"a light wind does nothing", 1, 10, 1, false, false},
    };
    for (const TrackWeatherCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A washed case leaves a null pointer, which delete accepts, so each case can start with a
        // fresh block whatever the last one did.
        delete middle->track;
        middle->track = new TRACK_DATA();
        middle->track->entries[0] = {20, 0, 2, 1};
        middle->track->entries[1] = {21, 0, 8, 1};
        w.forest->climate->sky = c.sky;
        w.forest->climate->wind_force = c.wind;
        random_set_override(c.roll);
        track_update();
        if (c.washed) {
            EXPECT_EQ(middle->track, nullptr);
            continue;
        }
        ASSERT_NE(middle->track, nullptr);
        EXPECT_EQ(middle->track->entries[0].id, 20);
        EXPECT_EQ(middle->track->entries[0].age, 3);
        // An emptied entry is known by id 0. Entry 0, which started at age 2, must have aged to 3
        // and kept its id whether or not its neighbour faded.
        EXPECT_EQ(middle->track->entries[1].id, c.faded ? 0 : 21);
    }
}

TEST_F(TrackTest, ArrivalForgetsWhichMarksHuntersUsed)
{
    // The call must tolerate a room that has never been marked, whose track pointer is null.
    clear_track_marks(middle); // no block: nothing to do
    middle->track = new TRACK_DATA();
    // Only the TRACK_HUNTED bit may go: poison stays in entry 0, and entry 3, which had nothing
    // else, drops to zero. Using the first and last entries shows that the whole block is covered.
    middle->track->entries[0] = {30, TRACK_HUNTED | TRACK_SMELL_POISON, 1, 2};
    middle->track->entries[3] = {31, TRACK_HUNTED, 4, 0};
    clear_track_marks(middle);
    EXPECT_EQ(middle->track->entries[0].smell, TRACK_SMELL_POISON);
    EXPECT_EQ(middle->track->entries[3].smell, 0u);
    EXPECT_EQ(middle->track->entries[0].age, 1);
}

// ---------------------------------------------------------------------------
// Reading marks

struct TrackReadingCase {
    // setup arranges the world, argument is what the tracker types after the command, and text is
    // the complete expected output. The roll of 50 applies unless a case ends with its own number.
    const char* name;
    std::function<void(TrackTest&)> setup;
    const char* argument;
    const char* text;
    int roll = 50;
};

std::ostream& operator<<(std::ostream& out, const TrackReadingCase& c)
{
    return out << c.name;
}

class TrackReadingTest : public TrackTest, public ::testing::WithParamInterface<TrackReadingCase> {};

TEST_P(TrackReadingTest, TrackerReadsTheMarks)
{
    const TrackReadingCase& c = GetParam();
    // The roll is pinned after setup so that it governs the reading. Whatever is read, a tracker
    // who did not ask for auto mode must stay in the middle room.
    c.setup(*this);
    random_set_override(c.roll);
    EXPECT_EQ(track(c.argument), c.text);
    EXPECT_EQ(tracker->in_room, middle);
}

// A goblin that went east from the middle room, now in the east room.
CHAR_DATA* goblin_gone_east(TrackTest& t)
{
    // The goblin is created in the east room because mark() returns the walker to where it was, so
    // it ends up beyond the exit its track points to.
    CHAR_DATA* walker = t.goblin(t.east);
    t.mark(walker, t.middle, 1);
    return walker;
}

void tracker_may_fight_maria(TrackTest& t)
{
    // Equal levels and pk_status on both sides make Maria a permitted victim. Cases for a
    // forbidden one call this first and then clear only her pk_status, so that this alone decides.
    // She is moved east so that she is not standing beside the tracker.
    t.w.maria->pcdata->undamn();
    t.w.maria->level = 50;
    t.tracker->pcdata->pk_status = 1;
    t.w.maria->pcdata->pk_status = 1;
    t.w.maria->put_in_room(t.east, false);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TrackReadingTest,
    ::testing::Values(
        TrackReadingCase{"fresh marks seen", [](TrackTest& t) { goblin_gone_east(t); }, "",
                    "Ты замечаешь совсем свежие следы, ведущие на восток.\r\n"},
        TrackReadingCase{"a trail that breaks off",
                    [](TrackTest& t) { t.mark(t.goblin(t.east), t.middle, -1); }, "",
                    "Ты замечаешь совсем свежие следы, которые внезапно обрываются.\r\n"},
        TrackReadingCase{"every readable mark is told",
                    [](TrackTest& t) {
                        // The westward mark is left first, so the eastward one pushes it to entry
                        // 1, where it is aged to 7. Marks are told newest first, and the roll of 1
                        // lets even the nearly worn one be read.
                        t.mark(t.goblin(t.east), t.middle, 3);
                        goblin_gone_east(t);
                        t.middle->track->entries[1].age = 7;
                    },
                    "",
                    "Ты замечаешь совсем свежие следы, ведущие на восток.\r\n"
                    "Ты замечаешь почти стертые следы, ведущие на запад.\r\n",
                    1},
        TrackReadingCase{"a room without marks", [](TrackTest&) {}, "", "Ты не находишь тут следов.\r\n"},
        TrackReadingCase{"the tracker's own mark", [](TrackTest& t) { t.mark(t.tracker, t.middle, 1); }, "",
                    "Ты не находишь тут следов.\r\n"},
        TrackReadingCase{"a player the tracker may attack",
                    [](TrackTest& t) {
                        tracker_may_fight_maria(t);
                        t.mark(t.w.maria, t.middle, 1);
                    },
                    "", "Ты замечаешь совсем свежие следы другого игрока, ведущие на восток.\r\n"},
        TrackReadingCase{"a player the tracker may not attack is not counted",
                    [](TrackTest& t) {
                        // Tracks of a forbidden victim count as no tracks at all, not as unclear
                        // ones, so the message does not reveal that a player passed.
                        tracker_may_fight_maria(t);
                        t.w.maria->pcdata->pk_status = 0;
                        t.mark(t.w.maria, t.middle, 1);
                    },
                    "", "Ты не находишь тут следов.\r\n"},
        TrackReadingCase{"a failed roll leaves the marks unclear",
                    [](TrackTest& t) {
                        goblin_gone_east(t);
                        t.middle->track->entries[0].age = 3;
                    },
                    "", "Тут есть какие-то следы, но непонятно, чьи именно.\r\n", 100},
        TrackReadingCase{"indoors sight is poor",
                    [](TrackTest& t) {
                        // The mark is as fresh as in the first case and the roll is the same 50,
                        // so the indoor sector alone turns a clear reading into an unclear one.
                        goblin_gone_east(t);
                        t.middle->sector = SECT_INSIDE;
                    },
                    "", "Тут есть какие-то следы, но непонятно, чьи именно.\r\n"},
        TrackReadingCase{"a fish ignores the sector",
                    [](TrackTest& t) {
                        goblin_gone_east(t);
                        t.middle->sector = SECT_INSIDE;
                        t.tracker->form_flags |= FORM_FISH;
                    },
                    "", "Ты замечаешь совсем свежие следы, ведущие на восток.\r\n"},
        TrackReadingCase{"a blind tracker sees nothing",
                    [](TrackTest& t) {
                        goblin_gone_east(t);
                        t.tracker->affected_by |= AFF_BLIND;
                    },
                    "", "Ты не находишь тут следов.\r\n"},
        TrackReadingCase{"a named target is followed by smell",
                    [](TrackTest& t) {
                        // Following a named quarry depends on scent: the next case has the same
                        // track without AFF_SCENT and finds nothing. Where a mark carries both
                        // blood and poison, the message names the blood.
                        t.tracker->affected_by |= AFF_SCENT;
                        goblin_gone_east(t);
                        t.middle->track->entries[0].smell = TRACK_SMELL_BLOOD | TRACK_SMELL_POISON;
                    },
                    "гоблин", "Запах крови помогает тебе найти совсем свежие следы гоблина, ведущие на восток.\r\n"},
        TrackReadingCase{"a named target is not found by sight",
                    [](TrackTest& t) { goblin_gone_east(t); }, "гоблин", "Ты не находишь тут следов.\r\n"},
        TrackReadingCase{"a named target standing here",
                    [](TrackTest& t) { t.goblin(t.middle); }, "гоблин", "Да вот же он!\r\n"},
        TrackReadingCase{"nobody of the name", [](TrackTest&) {}, "орк", "У тебя кружится голова.\r\n"},
        TrackReadingCase{"a player the tracker may not attack as target",
                    [](TrackTest& t) {
                        tracker_may_fight_maria(t);
                        t.w.maria->pcdata->pk_status = 0;
                    },
                    "maria", "У тебя кружится голова.\r\n"},
        TrackReadingCase{"auto mode without a name", [](TrackTest&) {}, "-auto", "Чьи следы искать?\r\n"},
        TrackReadingCase{"not a tracker", [](TrackTest& t) { t.tracker->pcdata->learned[gsn_track] = 0; }, "",
                    "Ты - не следопыт.\r\n"}),
    track_case_name);

TEST_F(TrackTest, AutoModeFollowsTheTrailOneStepAtATime)
{
    // Scent is needed because auto mode names its quarry. One call makes one step, and keep_line
    // then holds the command line so that it can run again; the wait of at least 3 spaces out the
    // steps.
    tracker->affected_by |= AFF_SCENT;
    goblin_gone_east(*this);
    track("-auto гоблин");
    EXPECT_EQ(tracker->in_room, east);
    EXPECT_TRUE(tracker->desc->keep_line);
    EXPECT_GE(tracker->wait, 3);

    // Unclear marks keep the line for the next pass without a step.
    tracker->desc->keep_line = false;
    // Back in the middle room, a mark of age 8 and a roll of 100 make the reading fail. keep_line
    // is cleared beforehand, so finding it set proves that the failed pass asked for another try.
    tracker->put_in_room(middle, false);
    middle->track->entries[0].age = 8;
    random_set_override(100);
    EXPECT_EQ(track("-авто гоблин"), "Тут есть какие-то следы, но непонятно, чьи именно.\r\n");
    EXPECT_EQ(tracker->in_room, middle);
    EXPECT_TRUE(tracker->desc->keep_line);
}

TEST_F(TrackTest, AutoModeTakesNoStepInsideAnotherAutoStep)
{
    tracker->affected_by |= AFF_SCENT;
    goblin_gone_east(*this);
    // With replaying set, the command still reports the track but must neither move the tracker
    // nor set keep_line, or one automatic step would start another. The mark has no special smell,
    // so the text says only "Запах".
    tracker->desc->replaying = true;
    EXPECT_EQ(track("-run гоблин"), "Запах помогает тебе найти совсем свежие следы гоблина, ведущие на восток.\r\n");
    tracker->desc->replaying = false;
    EXPECT_EQ(tracker->in_room, middle);
    EXPECT_FALSE(tracker->desc->keep_line);
}

struct TrackOrderedCase {
    const char* name;
    bool sentient;
    int direction;
    const char* seen;
};

TEST_F(TrackTest, OrderedTrackerShowsTheWay)
{
    // Sentience chooses between pointing and growling. When the trail breaks off, the sentient one
    // spreads its hands and the beast looks at Ivan, who is the ordering master.
    const TrackOrderedCase cases[] = {
        {"a beast growls", false, 1, "Гоблин рычит, глядя на восток.\r\n"},
        {"a sentient one points", true, 1, "Гоблин указывает на восток.\r\n"},
        {"a sentient one at a broken trail", true, -1, "Гоблин разводит руками.\r\n"},
        {"a beast at a broken trail", false, -1, "Гоблин задумчиво смотрит на Ивана.\r\n"},
    };
    // All three settings belong to an ordered search: the hound's ability, the master who gave the
    // order and the MUD_ORDERED flag. The roll of 1 keeps the reading from failing.
    CHAR_DATA* hound = goblin(middle);
    hound->off_flags |= TRACKER_ABILITY;
    ordering_master = tracker;
    mud_state |= MUD_ORDERED;
    random_set_override(1);
    for (const TrackOrderedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer must be cleared after the delete, since leave_track would otherwise write
        // into freed memory. A new block also means that the hound finds only this case's mark.
        delete middle->track;
        middle->track = nullptr;
        mark(goblin(west), middle, c.direction);
        hound->form_flags = c.sentient ? FORM_SENTIENT : 0;
        std::string line;
        do_track(hound, line.data());
        EXPECT_EQ(cap.take(w.maria), c.seen);
    }
}

// ---------------------------------------------------------------------------
// The hunters' search

TEST_F(TrackTest, HuntTargetIsSoughtHereThenAmongMortalsThenInTheArea)
{
    // With no goblin in the hunter's room, the search reaches the temple; once one stands beside
    // him, it wins. "2.гоблин" shows that the count runs on from the room to the world without
    // counting the near one twice.
    CHAR_DATA* far = goblin(w.temple);
    EXPECT_EQ(find_hunt_target(tracker, "гоблин"), far);
    CHAR_DATA* near = goblin(middle);
    EXPECT_EQ(find_hunt_target(tracker, "гоблин"), near);
    EXPECT_EQ(find_hunt_target(tracker, "2.гоблин"), far);
    EXPECT_EQ(find_hunt_target(near, "гоблин"), far) << "the hunter is not its own quarry";

    // A god is hidden from the wider search but can be found in the hunter's own room.
    CHAR_DATA* god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 102, w.temple);
    EXPECT_EQ(find_hunt_target(tracker, "zeus"), nullptr);
    god->put_in_room(middle, false);
    EXPECT_EQ(find_hunt_target(tracker, "zeus"), god);

    // Beyond the mortals, the free mobiles of the hunter's area.
    MOB_INDEX_DATA* lord_proto = w.add_mob_proto(w.forest, 5021, "лорд lord", "лорд||а|у|а|ом|е");
    // A trust of 102 takes the lord out of the search among mortals, so only the area stage can
    // find him. Each condition is then broken alone and restored before the next: the hidden bit,
    // a master, and a room outside the forest area.
    CHAR_DATA* lord = w.add_mobile(lord_proto, east);
    lord->trust = 102;
    EXPECT_EQ(find_hunt_target(tracker, "лорд"), lord);
    lord->comm |= HIDDEN_FROM_HUNT;
    EXPECT_EQ(find_hunt_target(tracker, "лорд"), nullptr);
    lord->comm &= ~HIDDEN_FROM_HUNT;
    lord->master = w.maria;
    EXPECT_EQ(find_hunt_target(tracker, "лорд"), nullptr);
    lord->master = nullptr;
    lord->put_in_room(w.temple, false);
    EXPECT_EQ(find_hunt_target(tracker, "лорд"), nullptr) << "outside the hunter's area";
}

TEST_F(TrackTest, HuntWithTheFormViewOffFindsAShapeShifterByName)
{
    w.maria->put_in_room(east, false);
    // In wolf form Maria no longer answers to her own name in the plain search. The true-form
    // search finds her by turning the form view off, and it must leave the view on again, or later
    // name lookups would see through every shape.
    w.maria->form = w.wolf_proto;
    ASSERT_TRUE(w.maria->is_morphed());
    EXPECT_EQ(find_hunt_target(tracker, "maria"), nullptr);
    EXPECT_EQ(find_hunt_target_true_form(tracker, "maria"), w.maria);
    EXPECT_TRUE(form_view_get());
    w.maria->form = nullptr;
}

} // namespace
