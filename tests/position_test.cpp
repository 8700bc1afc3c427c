// Taking a position: the message of waking, coming round and furniture, and
// standing up without an argument.
#include "script_value.h"
#include "position.h"
#include "labirint_trial.h"

#include "handlers.h"
#include "mem.h"
#include "events.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ivan and Maria in the square, both with a connection.
class PositionTest : public ::testing::Test {
protected:
    PositionTest()
    {
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }

    TinyWorld w;
    OutputCapture cap;
};

struct PositionMessageCase {
    const char* name;
    int position;   // Ivan's before the message
    int64_t form;   // Ivan's form flags
    int furniture;  // furniture flags, -1 for none
    const char* to_ivan;
    const char* to_maria;
};

void PrintTo(const PositionMessageCase& c, std::ostream* os) { *os << c.name; }

// The verbs of sitting: at 0x8, on 0x10.
const PositionMessageCase message_cases[] = {
    {"plain", POS_RESTING, 0, -1, "Ты садишься.\r\n", "Иван садится.\r\n"},
    {"waking", POS_SLEEPING, 0, -1, "Ты просыпаешься и садишься.\r\n", "Иван просыпается и садится.\r\n"},
    {"coming_round", POS_STUNNED, 0, -1, "Ты приходишь в себя и садишься.\r\n",
     "Иван приходит в себя и садится.\r\n"},
    {"undead_does_not_wake", POS_SLEEPING, FORM_UNDEAD, -1, "Ты садишься.\r\n", "Иван садится.\r\n"},
    {"construct_does_not_come_round", POS_STUNNED, FORM_CONSTRUCT, -1, "Ты садишься.\r\n", "Иван садится.\r\n"},
    {"mist_does_not_wake", POS_SLEEPING, FORM_MIST, -1, "Ты садишься.\r\n", "Иван садится.\r\n"},
    {"at_furniture", POS_STANDING, 0, 0x8 | 0x10, "Ты садишься за стул.\r\n", "Иван садится за стул.\r\n"},
    {"on_furniture", POS_STANDING, 0, 0x10 | 0x20, "Ты садишься на стул.\r\n", "Иван садится на стул.\r\n"},
    {"in_furniture", POS_STANDING, 0, 0x20, "Ты садишься в стул.\r\n", "Иван садится в стул.\r\n"},
    {"other_position_bits_do_not_count", POS_STANDING, 0, 0x1 | 0x2, "Ты садишься в стул.\r\n",
     "Иван садится в стул.\r\n"},
    {"waking_onto_furniture", POS_SLEEPING, 0, 0x10, "Ты просыпаешься и садишься на стул.\r\n",
     "Иван просыпается и садится на стул.\r\n"},
};

class PositionMessageTest : public PositionTest, public ::testing::WithParamInterface<PositionMessageCase> {};

TEST_P(PositionMessageTest, PrefixAndPreposition)
{
    const PositionMessageCase& c = GetParam();
    w.ivan->position = c.position;
    w.ivan->form_flags = c.form;
    OBJ_DATA* chair = nullptr;
    if (c.furniture >= 0) {
        chair = w.add_object(w.chair_proto, w.square);
        chair->value[2] = c.furniture;
    }
    position_message(w.ivan, chair, 0x8, "садишься", "садится");
    EXPECT_EQ(cap.text(w.ivan), c.to_ivan);
    EXPECT_EQ(cap.text(w.maria), c.to_maria);
}

INSTANTIATE_TEST_SUITE_P(Position, PositionMessageTest, ::testing::ValuesIn(message_cases),
                         [](const ::testing::TestParamInfo<PositionMessageCase>& info) { return std::string(info.param.name); });

TEST_F(PositionTest, ASleepingRoomDoesNotHearIt)
{
    w.maria->position = POS_SLEEPING;
    position_message(w.ivan, nullptr, 0x8, "садишься", "садится");
    EXPECT_EQ(cap.text(w.ivan), "Ты садишься.\r\n");
    EXPECT_EQ(cap.text(w.maria), "");
}

// ---------------------------------------------------------------------------
// stand

struct StandCase {
    const char* name;
    std::function<void(TinyWorld&, OBJ_DATA* chair, CHAR_DATA* horse)> setup;
    const char* argument;
    const char* to_ivan;  // what Ivan reads first
    const char* to_maria;
    int position;         // Ivan's afterwards
    bool on_chair;        // Ivan's seat afterwards
    bool looks;           // the room follows
};

void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }

void sit_on(TinyWorld& w, OBJ_DATA* chair, int position)
{
    w.ivan->position = position;
    w.ivan->on = chair;
}

const StandCase stand_cases[] = {
    {"from_a_chair", [](TinyWorld& w, OBJ_DATA* chair, CHAR_DATA*) { sit_on(w, chair, POS_SITTING); }, "",
     "Ты встаёшь.\r\n", "Иван встаёт.\r\n", POS_STANDING, false, false},
    {"from_resting", [](TinyWorld& w, OBJ_DATA*, CHAR_DATA*) { w.ivan->position = POS_RESTING; }, "",
     "Ты встаёшь.\r\n", "Иван встаёт.\r\n", POS_STANDING, false, false},
    {"waking", [](TinyWorld& w, OBJ_DATA* chair, CHAR_DATA*) { sit_on(w, chair, POS_SLEEPING); }, "",
     "Ты просыпаешься и встаёшь.\r\n", "Иван просыпается и встаёт.\r\n", POS_STANDING, false, true},
    {"coming_round_on_a_horse",
     [](TinyWorld& w, OBJ_DATA*, CHAR_DATA* horse) {
         w.ivan->position = POS_STUNNED;
         w.ivan->mount = horse;
         horse->rider = w.ivan;
     },
     "", "Ты приходишь в себя и встаёшь.\r\n", "Иван приходит в себя и встаёт.\r\n", POS_STANDING, false, true},
    {"under_a_sleep_spell",
     [](TinyWorld& w, OBJ_DATA* chair, CHAR_DATA*) {
         sit_on(w, chair, POS_SLEEPING);
         w.ivan->affected_by |= AFF_SLEEP;
     },
     "", "Ты не можешь проснуться!\r\n", "", POS_SLEEPING, true, false},
    {"mounted",
     [](TinyWorld& w, OBJ_DATA*, CHAR_DATA* horse) {
         w.ivan->position = POS_SITTING;
         w.ivan->mount = horse;
         horse->rider = w.ivan;
     },
     "", "Чтобы слезть с животного используй команду 'dismount'.\r\n", "", POS_SITTING, false, false},
    {"fighting", [](TinyWorld& w, OBJ_DATA*, CHAR_DATA*) { w.ivan->position = POS_FIGHTING; }, "",
     "Ты уже сражаешься!\r\n", "", POS_FIGHTING, false, false},
    {"already_standing", nullptr, "", "Ты уже стоишь.\r\n", "", POS_STANDING, false, false},
    {"stepping_off_a_chair", [](TinyWorld& w, OBJ_DATA* chair, CHAR_DATA*) { sit_on(w, chair, POS_STANDING); },
     "", "Ты встаёшь.\r\n", "Иван встаёт.\r\n", POS_STANDING, false, false},
    {"mortally_wounded", [](TinyWorld& w, OBJ_DATA*, CHAR_DATA*) { w.ivan->position = POS_MORTAL; }, "", "", "",
     POS_MORTAL, false, false},
    {"no_standing_room_on_a_chair",
     [](TinyWorld& w, OBJ_DATA* chair, CHAR_DATA*) { sit_on(w, chair, POS_SITTING); }, "стул",
     "Тут негде встать.\r\n", "", POS_SITTING, true, false},
};

class StandTest : public PositionTest, public ::testing::WithParamInterface<StandCase> {
protected:
    ~StandTest() override
    {
        w.ivan->mount = nullptr;
        if (horse)
            horse->rider = nullptr;
    }
    CHAR_DATA* horse = nullptr;
};

TEST_P(StandTest, WithoutArgument)
{
    const StandCase& c = GetParam();
    OBJ_DATA* chair = w.add_object(w.chair_proto, w.square);
    horse = w.add_mobile(w.horse_proto, w.square);
    if (c.setup)
        c.setup(w, chair, horse);
    char argument[64];
    snprintf(argument, sizeof argument, "%s", c.argument);
    EXPECT_FALSE(do_stand(w.ivan, argument));

    const std::string out = cap.text(w.ivan);
    EXPECT_EQ(out.substr(0, std::string(c.to_ivan).size()), c.to_ivan);
    if (c.looks) {
        EXPECT_NE(out.find("Площадь"), std::string::npos) << out;
    } else {
        EXPECT_EQ(out, c.to_ivan);
    }
    EXPECT_EQ(cap.text(w.maria), c.to_maria);
    EXPECT_EQ(w.ivan->position, c.position);
    EXPECT_EQ(w.ivan->on, c.on_chair ? chair : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Position, StandTest, ::testing::ValuesIn(stand_cases),
                         [](const ::testing::TestParamInfo<StandCase>& info) { return std::string(info.param.name); });

TEST_F(PositionTest, LeavingTheSeatMayBeSwallowed)
{
    OBJ_DATA* chair = w.add_object(w.chair_proto, w.square);
    w.ivan->position = POS_SITTING;
    w.ivan->on = chair;
    static std::string raised;
    raised.clear();
    chair->events = NEW_RECORD Event(1);
    chair->events->AddEventCallback("FROMOBJ", 100, "", [](const Vector<ScriptValue>& args) {
        OBJ_DATA* obj = static_cast<OBJ_DATA*>(args[0].GetPointer());
        CHAR_DATA* ch = args[1].GetChar();
        raised = std::string("FROMOBJ ") + (obj ? obj->name : "-") + " " + (ch ? ch->name : "-");
        return ScriptValue(1);
    });
    char empty[] = "";
    do_stand(w.ivan, empty);

    EXPECT_EQ(raised, "FROMOBJ стул chair Ivan");
    EXPECT_EQ(w.ivan->position, POS_SITTING);
    EXPECT_EQ(w.ivan->on, chair);
    EXPECT_EQ(cap.text(w.ivan), "");
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// rest, sit, sleep and stand on furniture

// The chair lies in the square: capacity 1, sit and rest on it unless a
// case changes its flags.
struct SeatCase {
    const char* name;
    std::function<void(TinyWorld&, OBJ_DATA* chair)> setup;
    bool (*command)(CHAR_DATA*, char*);
    const char* argument;
    const char* to_ivan;
    const char* to_maria; // nullptr: not looked at
    int position;         // Ivan's afterwards
    bool on_chair;        // Ivan's seat afterwards
};

void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.name; }

void flags(OBJ_DATA* chair, int bits) { chair->value[2] = bits; }

const SeatCase seat_cases[] = {
    {"rest_on_the_floor", nullptr, do_rest, "", "Ты садишься отдыхать.\r\n", "Иван садится отдыхать.\r\n",
     POS_RESTING, false},
    {"sit_on_the_chair", nullptr, do_sit, "стул", "Ты садишься на стул.\r\n", "Иван садится на стул.\r\n",
     POS_SITTING, true},
    {"on_is_skipped_before_a_name", nullptr, do_sit, "на стул", "Ты садишься на стул.\r\n", nullptr, POS_SITTING,
     true},
    {"on_alone_is_a_name", nullptr, do_sit, "на", "Ты не видишь этого тут.\r\n", "", POS_STANDING, false},
    {"sit_at_the_table", [](TinyWorld&, OBJ_DATA* chair) { flags(chair, 0x8); }, do_sit, "стул",
     "Ты садишься за стул.\r\n", nullptr, POS_SITTING, true},
    {"sit_in_it", [](TinyWorld&, OBJ_DATA* chair) { flags(chair, 0x20); }, do_sit, "стул",
     "Ты садишься в стул.\r\n", nullptr, POS_SITTING, true},
    {"sit_where_nothing_is", nullptr, do_sit, "шкаф", "Ты не видишь этого тут.\r\n", "", POS_STANDING, false},
    {"sit_on_a_bed_only_for_sleeping", [](TinyWorld&, OBJ_DATA* chair) { flags(chair, 0x800); }, do_sit, "стул",
     "Ты не можешь тут сидеть.\r\n", "", POS_STANDING, false},
    {"rest_on_a_chair_only_for_sitting", [](TinyWorld&, OBJ_DATA* chair) { flags(chair, 0x10); }, do_rest,
     "стул", "Ты не можешь отдохнуть тут.\r\n", "", POS_STANDING, false},
    // Only the seat changes.
    {"sit_while_resting",
     [](TinyWorld& w, OBJ_DATA*) { w.ivan->position = POS_RESTING; }, do_sit, "стул",
     "Ты уже отдыхаешь.\r\n", "", POS_RESTING, true},
    {"rest_while_sitting", [](TinyWorld& w, OBJ_DATA*) { w.ivan->position = POS_SITTING; }, do_rest, "",
     "Ты уже сидишь.\r\n", "", POS_SITTING, false},
    {"rest_while_asleep", [](TinyWorld& w, OBJ_DATA*) { w.ivan->position = POS_SLEEPING; }, do_rest, "",
     "Ты просыпаешься и садишься отдыхать.\r\n", "Иван просыпается и садится отдыхать.\r\n", POS_RESTING, false},
    {"rest_under_a_sleep_spell",
     [](TinyWorld& w, OBJ_DATA*) {
         w.ivan->position = POS_SLEEPING;
         w.ivan->affected_by |= AFF_SLEEP;
     },
     do_rest, "", "Ты не можешь проснуться!\r\n", "", POS_SLEEPING, false},
    {"rest_while_fighting", [](TinyWorld& w, OBJ_DATA*) { w.ivan->position = POS_FIGHTING; }, do_rest, "",
     "Ты сражаешься!\r\n", "", POS_FIGHTING, false},
    {"sit_while_fighting", [](TinyWorld& w, OBJ_DATA*) { w.ivan->position = POS_FIGHTING; }, do_sit, "",
     "Может ты закончишь битву для начала?\r\n", "", POS_FIGHTING, false},
    {"the_chair_is_taken",
     [](TinyWorld& w, OBJ_DATA* chair) {
         w.maria->on = chair;
         w.maria->position = POS_SITTING;
     },
     do_sit, "стул", "Тут нет места.\r\n", "", POS_STANDING, false},
    {"one_standing_at_it_takes_no_place",
     [](TinyWorld& w, OBJ_DATA* chair) {
         w.maria->on = chair;
         w.maria->position = POS_STANDING;
     },
     do_sit, "стул", "Ты садишься на стул.\r\n", nullptr, POS_SITTING, true},
    {"the_own_seat_is_no_other_piece",
     [](TinyWorld& w, OBJ_DATA* chair) {
         w.ivan->on = chair;
         w.ivan->position = POS_SITTING;
     },
     do_rest, "стул", "Ты уже сидишь.\r\n", "", POS_SITTING, true},
    // sleep
    {"fall_asleep_on_the_floor", nullptr, do_sleep, "", "Ты засыпаешь.\r\n", "Иван засыпает.\r\n", POS_SLEEPING,
     false},
    {"an_undead_lies_down", [](TinyWorld& w, OBJ_DATA*) { w.ivan->form_flags |= FORM_UNDEAD; }, do_sleep, "",
     "Ты ложишься.\r\n", "Иван ложится и замирает.\r\n", POS_SLEEPING, false},
    {"sleep_in_a_bed", [](TinyWorld&, OBJ_DATA* chair) { flags(chair, 0x800); }, do_sleep, "стул",
     "Ты ложишься спать в стул.\r\n", "Иван ложится спать в стул.\r\n", POS_SLEEPING, true},
    {"a_construct_lies_on_a_bed",
     [](TinyWorld& w, OBJ_DATA* chair) {
         flags(chair, 0x400);
         w.ivan->form_flags |= FORM_CONSTRUCT;
     },
     do_sleep, "стул", "Ты ложишься на стул.\r\n", nullptr, POS_SLEEPING, true},
    {"sleep_on_a_chair", nullptr, do_sleep, "стул", "Ты не можешь спать тут!\r\n", "", POS_STANDING, false},
    {"sleep_on_the_seat_kept", [](TinyWorld& w, OBJ_DATA* chair) {
         flags(chair, 0x80 | 0x400);
         w.ivan->on = chair;
         w.ivan->position = POS_RESTING;
     },
     do_sleep, "", "Ты ложишься спать на стул.\r\n", nullptr, POS_SLEEPING, true},
    {"sleep_while_asleep", [](TinyWorld& w, OBJ_DATA*) { w.ivan->position = POS_SLEEPING; }, do_sleep, "",
     "Ты спишь.\r\n", "", POS_SLEEPING, false},
    {"sleep_while_fighting", [](TinyWorld& w, OBJ_DATA*) { w.ivan->position = POS_FIGHTING; }, do_sleep, "",
     "Ты сейчас воюешь!\r\n", "", POS_FIGHTING, false},
    {"sleep_dazed", [](TinyWorld& w, OBJ_DATA*) { w.ivan->daze = 2; }, do_sleep, "", "Что-то не спится...\r\n", "",
     POS_STANDING, false},
    // stand
    {"stand_at_it", [](TinyWorld& w, OBJ_DATA* chair) {
         flags(chair, 0x1);
         w.ivan->position = POS_SITTING;
     },
     do_stand, "стул", "Ты встаёшь за стул.\r\n", nullptr, POS_STANDING, true},
    {"stand_on_a_chair_for_sitting", nullptr, do_stand, "стул", "Тут негде встать.\r\n", "", POS_STANDING, false},
    {"stand_on_nothing", nullptr, do_stand, "шкаф", "Тут нет ничего такого.\r\n", "", POS_STANDING, false},
    {"stand_on_it_while_fighting", [](TinyWorld& w, OBJ_DATA* chair) {
         flags(chair, 0x2);
         w.ivan->position = POS_FIGHTING;
     },
     do_stand, "стул", "Может сначала закончить битву?\r\n", "", POS_FIGHTING, false},
};

class SeatTest : public PositionTest, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(SeatTest, Furniture)
{
    const SeatCase& c = GetParam();
    OBJ_DATA* chair = w.add_object(w.chair_proto, w.square);
    chair->value[0] = 1;
    if (c.setup)
        c.setup(w, chair);
    char argument[64];
    snprintf(argument, sizeof argument, "%s", c.argument);
    c.command(w.ivan, argument);
    EXPECT_EQ(cap.text(w.ivan), c.to_ivan);
    if (c.to_maria) {
        EXPECT_EQ(cap.text(w.maria), c.to_maria);
    }
    EXPECT_EQ(w.ivan->position, c.position);
    EXPECT_EQ(w.ivan->on, c.on_chair ? chair : nullptr);
    w.maria->on = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Position, SeatTest, ::testing::ValuesIn(seat_cases),
                         [](const ::testing::TestParamInfo<SeatCase>& info) { return std::string(info.param.name); });

// The events of the furniture: FROMOBJ on the seat left first, then ONOBJ
// with the position word, then USE; each may keep the character where it is.
struct SeatEventCase {
    const char* name;
    const char* swallowing; // the event that answers true
    std::vector<std::string> raised;
    int position;
};

void PrintTo(const SeatEventCase& c, std::ostream* os) { *os << c.name; }

const SeatEventCase seat_event_cases[] = {
    {"none_swallows", "", {"FROMOBJ", "ONOBJ rest", "USE"}, POS_RESTING},
    {"leaving_the_seat_swallowed", "FROMOBJ", {"FROMOBJ"}, POS_STANDING},
    {"taking_the_seat_swallowed", "ONOBJ", {"FROMOBJ", "ONOBJ rest"}, POS_STANDING},
    {"using_it_swallowed", "USE", {"FROMOBJ", "ONOBJ rest", "USE"}, POS_STANDING},
};

class SeatEventTest : public PositionTest, public ::testing::WithParamInterface<SeatEventCase> {};

std::vector<std::string> raised_events;
std::string swallowing_event;

ScriptValue record_event(const char* event, const Vector<ScriptValue>& args)
{
    std::string line = event;
    if (args.size() > 2 && std::string(event) == "ONOBJ")
        line += std::string(" ") + args[2].GetString();
    raised_events.push_back(line);
    return ScriptValue(swallowing_event == event ? 1 : 0);
}

TEST_P(SeatEventTest, Events)
{
    const SeatEventCase& c = GetParam();
    raised_events.clear();
    swallowing_event = c.swallowing;
    OBJ_DATA* old_seat = w.add_object(w.chair_proto, w.square);
    OBJ_DATA* chair = w.add_object(w.chair_proto, w.square);
    old_seat->value[2] = 0x2; // stand on it
    chair->value[0] = 1;
    set_text(old_seat->name, "табурет");
    w.ivan->on = old_seat;
    add_native_event(old_seat->events, EVENTS_OBJECT, "FROMOBJ",
                     [](const Vector<ScriptValue>& args) { return record_event("FROMOBJ", args); });
    add_native_event(chair->events, EVENTS_OBJECT, "ONOBJ",
                     [](const Vector<ScriptValue>& args) { return record_event("ONOBJ", args); });
    add_native_event(chair->events, EVENTS_OBJECT, "USE",
                     [](const Vector<ScriptValue>& args) { return record_event("USE", args); });
    char argument[] = "стул";
    do_rest(w.ivan, argument);
    EXPECT_EQ(raised_events, c.raised);
    EXPECT_EQ(w.ivan->position, c.position);
}

INSTANTIATE_TEST_SUITE_P(Position, SeatEventTest, ::testing::ValuesIn(seat_event_cases),
                         [](const ::testing::TestParamInfo<SeatEventCase>& info) { return std::string(info.param.name); });

// Each pair of rooms begins the dream of its superclass bit: a knight who
// learned enough of each guild's skills dreams in all of them but his own.
TEST_F(PositionTest, TheDreamRooms)
{
    const std::pair<int, int64_t> rooms[] = {
        {1484, 0x20},  {7780, 0x20},  {2071, 0x40},   {8760, 0x40},  {4178, 0x100},  {6176, 0x100},
        {5349, 0x10},  {60089, 0x10}, {7917, 0x8},    {8000, 0x8},   {8872, 0x80},   {24373, 0x80},
        {16498, 0x4},  {22055, 0x4},  {60090, 0x200}, {71112, 0x200},
    };
    w.ivan->level = 40;
    w.ivan->act |= ACT_KNIGHT;
    for (int sn = 1; sn < MAX_SKILL; ++sn)
        if (skill_table[sn].name && (skill_table[sn].flags & SKILL_SUPERCLASS))
            w.ivan->pcdata->learned[sn] = 50;
    for (const auto& [vnum, bit] : rooms) {
        SCOPED_TRACE(vnum);
        w.ivan->put_in_room(w.add_room(w.city, vnum, "Сон"), false);
        w.ivan->position = POS_STANDING;
        char empty[] = "";
        do_sleep(w.ivan, empty);
        DREAM_DATA* dream = w.ivan->pcdata->dream;
        if (bit == 0x10) {
            EXPECT_EQ(dream, nullptr) << "his own guild";
            continue;
        }
        ASSERT_NE(dream, nullptr);
        EXPECT_EQ(dream_table[dream->record].superclass_bits, bit);
        EXPECT_EQ(dream->room, w.ivan->in_room);
    }
    w.ivan->put_in_room(w.square, false);
    w.ivan->position = POS_STANDING;
    char empty[] = "";
    do_sleep(w.ivan, empty);
    EXPECT_EQ(w.ivan->pcdata->dream, nullptr) << "the square has no dream; falling asleep again ends the old one";
}

// ---------------------------------------------------------------------------
// wake

TEST_F(PositionTest, WakingAnotherIsANudge)
{
    w.maria->position = POS_SLEEPING;
    char name[] = "Maria";
    do_wake(w.ivan, name);
    EXPECT_EQ(cap.take(w.maria), "Иван будит тебя.\r\n");
    EXPECT_EQ(cap.take(w.ivan), "Ты будишь Марию.\r\n");
    EXPECT_EQ(w.maria->position, POS_SLEEPING) << "the sleeper decides";

    w.maria->affected_by |= AFF_SLEEP;
    do_wake(w.ivan, name);
    EXPECT_EQ(cap.take(w.ivan), "Ты не можешь разбудить Марию!\r\n");
    EXPECT_EQ(cap.take(w.maria), "");

    w.ivan->position = POS_SLEEPING;
    do_wake(w.ivan, name);
    EXPECT_EQ(cap.take(w.ivan), "Ты спишь! Как ты можешь разбудить кого-то?\r\n");
}

TEST_F(PositionTest, WakingWithoutANameStandsUp)
{
    w.ivan->position = POS_SLEEPING;
    char empty[] = "";
    do_wake(w.ivan, empty);
    EXPECT_EQ(w.ivan->position, POS_STANDING);
    EXPECT_EQ(cap.take(w.ivan).rfind("Ты просыпаешься и встаёшь.\r\n", 0), 0u);
}

} // namespace
