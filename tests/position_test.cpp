// Taking a position: the message of waking, coming round and furniture, and
// standing up without an argument.
#include "script_value.h"
#include "position.h"

#include "handlers.h"
#include "mem.h"
#include "service_standins.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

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
