// Doors of exits, portals and containers: the five commands with their
// refusals, both sides of a door, the keys that fit, keyless homes and the
// picking roll.
#include "doors.h"

#include "events.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the door commands as a player would and compares the exact text seen and the bits left
// behind. A DoorWorld is built anew for each test; the table cases then go through one path:
// setup, draining of old output, command, comparison of both captures, optional check of state.
// The key finder, the free passage at homes and the picking arithmetic are called directly with
// their own small tables. Forced dice, the skill table, the recorded events and mansion_area live
// outside the world, so whatever changes them has to put them back or start them afresh.
constexpr int KEY_VNUM = 3040;
constexpr int CHEST_KEY_VNUM = 3043;
constexpr int PORTAL_KEY_VNUM = 3045;

// Exit bits as the area files give them.
constexpr int64_t DOOR_CLOSED = EX_ISDOOR | EX_CLOSED;
constexpr int64_t DOOR_LOCKED = EX_ISDOOR | EX_CLOSED | EX_LOCKED;
// Written as a number and or-ed into exit_info by the test of the picking refusals; the tables of
// the other commands do not use it.
constexpr int64_t DOOR_PICKPROOF = 0x20;

// Container and portal bits (value 1).
constexpr int CONTAINER_CLOSEABLE = 0x1;
constexpr int CONTAINER_CLOSED = 0x4;
constexpr int CONTAINER_LOCKED = 0x8;
constexpr int PORTAL_CLOSEABLE = 0x1;
constexpr int PORTAL_CLOSED = 0x2;
// The two layouts overlap in value 1: 0x4 means locked on a portal but closed on a container. A
// case therefore has to take its bits from the family of the object it changes, or it sets up
// another state than its name says.
constexpr int PORTAL_LOCKED = 0x4;
constexpr int PORTAL_NOCLOSE = 0x400;
constexpr int PORTAL_NOLOCK = 0x800;

// Shared by all tests of the process, hence the clear() in the DoorWorld constructor. Without it
// the check for exactly one event would also count events of earlier tests.
std::vector<std::string> events_seen;

// Notes one entry per call, the number of arguments it got, and returns 1. The LOCK and UNLOCK
// cases expect that answer to stop the command: no text to anyone and the lock bit left as it was.
ScriptValue swallow_event(const Vector<ScriptValue>& args)
{
    events_seen.push_back(std::to_string(args.size()));
    return ScriptValue(1);
}

// Ivan in the hall; east a two-way door ("дверь") to the yard, where Maria
// stands; north a one-way wicket ("калитка") into the shed, whose own
// closed door south leads to the yard instead. Both doors take the key
// 3040. In the hall a locked chest (key 3043) and a closed portal (key
// 3045). Rooms have the lock ids 11 (hall), 12 (yard), 13 (shed).
struct DoorWorld {
    // The member initialisers below call this object to make rooms, exits and prototypes, and
    // members are built in the order of declaration. It must stay above them, and the rooms above
    // the exits that join them.
    TinyWorld w;
    OutputCapture cap;
    ROOM_INDEX_DATA* hall = w.add_room(w.city, 3030, "Зал");
    ROOM_INDEX_DATA* yard = w.add_room(w.city, 3031, "Двор");
    ROOM_INDEX_DATA* shed = w.add_room(w.city, 3032, "Сарай");
    // Each side of a door is an exit of its own with its own bits. Direction 1 from the hall and
    // direction 3 from the yard lead to each other, so a command on one is expected to change
    // both.
    EXIT_DATA* east = w.add_exit(hall, 1, yard, DOOR_CLOSED, "двер|ь|и|и|ь|ью|и");
    EXIT_DATA* west = w.add_exit(yard, 3, hall, DOOR_CLOSED, "двер|ь|и|и|ь|ью|и");
    EXIT_DATA* north = w.add_exit(hall, 0, shed, DOOR_CLOSED, "калитк|а|и|е|у|ой|е");
    // Direction 2 is opposite to the hall's 0, but this exit leads to the yard and not back to the
    // hall. It is thus no other side of the wicket, and opening the wicket must leave it closed.
    EXIT_DATA* shed_south = w.add_exit(shed, 2, yard, DOOR_CLOSED, "двер|ь|и|и|ь|ью|и");
    OBJ_INDEX_DATA* key_proto = w.add_obj_proto(w.city, KEY_VNUM, ITEM_KEY, "ключ key", "ключ||а|у||ом|е");
    OBJ_INDEX_DATA* chest_key_proto =
        w.add_obj_proto(w.city, CHEST_KEY_VNUM, ITEM_KEY, "ключик key", "ключик||а|у||ом|е");
    OBJ_INDEX_DATA* portal_key_proto =
        w.add_obj_proto(w.city, PORTAL_KEY_VNUM, ITEM_KEY, "ключище key", "ключищ|е|а|у|е|ем|е");
    OBJ_INDEX_DATA* chest_proto = w.add_obj_proto(w.city, 3042, ITEM_CONTAINER, "сундук chest", "сундук||а|у||ом|е");
    OBJ_INDEX_DATA* portal_proto = w.add_obj_proto(w.city, 3044, ITEM_PORTAL, "портал portal", "портал||а|у||ом|е");
    OBJ_DATA* chest = nullptr;
    OBJ_DATA* portal = nullptr;

    DoorWorld()
    {
        events_seen.clear();
        // Seen lying on the floor, so that a name finds it there.
        set_text(portal_proto->long_descr, "Портал мерцает тут.");
        // Door keys are matched by these ids and not by the room vnums: a key with the values 11
        // and 12 belongs to the door between hall and yard.
        hall->uid = 11;
        yard->uid = 12;
        shed->uid = 13;
        for (EXIT_DATA* exit : {east, west, north, shed_south})
            exit->key = KEY_VNUM;
        chest = w.add_object(chest_proto, hall);
        // The chest starts closed and locked, 0x1 + 0x4 + 0x8 = 13, so the unlock cases need no
        // setup of the lock. Cases about an open or unlocked chest overwrite the whole value.
        chest->value[1] = CONTAINER_CLOSEABLE | CONTAINER_CLOSED | CONTAINER_LOCKED;
        chest->value[2] = CHEST_KEY_VNUM;
        chest->container_id = 77;
        portal = w.add_object(portal_proto, hall);
        // Unlike the chest, the portal starts closed but not locked, 0x1 + 0x2 = 3. Cases that
        // need the lock add PORTAL_LOCKED, and the lock command can be tried on it straight away.
        portal->value[1] = PORTAL_CLOSEABLE | PORTAL_CLOSED;
        portal->value[4] = PORTAL_KEY_VNUM;
        w.ivan->put_in_room(hall, false);
        w.maria->put_in_room(yard, false);
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }

    // Returns the new object, so that a case can alter the very key it hands over, as the one with
    // the key of level 11 does.
    OBJ_DATA* give(OBJ_INDEX_DATA* proto) { return w.give_object(proto, w.ivan); }
};

struct DoorCase {
    const char* name;
    // Null means that the world is used as built. Otherwise it runs after Maria has been placed
    // and before the captures are drained, so text it causes is not compared.
    std::function<void(DoorWorld&)> setup;
    bool (*command)(CHAR_DATA*, char*);
    const char* argument;
    // Both texts are compared whole, line ends included. An empty string is a demand for silence
    // and not a case left unchecked.
    const char* to_ivan;
    const char* to_maria;
    // Looks at the state left by the command; null when the two texts say enough.
    std::function<void(DoorWorld&)> check;
};

// GoogleTest finds this overload by the type of the parameter and prints the name of the case in
// its messages instead of the raw bytes of the struct.
void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }

// The doors are built closed, so adding the one bit gives a door both closed and locked. Both
// exits are set because a door locked on one side only would be another situation.
void lock_both(DoorWorld& d)
{
    d.east->exit_info |= EX_LOCKED;
    d.west->exit_info |= EX_LOCKED;
}

// Clears only the closed bit on both sides; EX_ISDOOR stays, so the exits still count as doors for
// the commands.
void open_both(DoorWorld& d)
{
    d.east->exit_info &= ~EX_CLOSED;
    d.west->exit_info &= ~EX_CLOSED;
}

// One row per behaviour: name, setup, command, argument, text to Ivan, text to Maria, check. The
// names become part of the test names and must be unique within the table. A refusal without a
// check rests on its message alone.
const DoorCase door_cases[] = {
    // open
    {"open_nothing", nullptr, do_open, "", "Открыть что?\r\n", "", nullptr},
    {"open_no_door_there", nullptr, do_open, "west", "С этой стороны нет дверей.\r\n", "", nullptr},
    {"open_an_open_door", open_both, do_open, "east", "Эта дверь не закрыта.\r\n", "", nullptr},
    {"open_a_locked_door", lock_both, do_open, "east", "Эта дверь заперта.\r\n", "", nullptr},
    {"open_both_sides", nullptr, do_open, "east", "Ты открываешь дверь.\r\n",
     "Ты видишь, что дверь кто-то открыл.\r\n",
     [](DoorWorld& d) {
         EXPECT_FALSE(d.east->exit_info & EX_CLOSED);
         EXPECT_FALSE(d.west->exit_info & EX_CLOSED);
     }},
    {"open_one_way_door_this_side_only", nullptr, do_open, "north", "Ты открываешь калитку.\r\n", "",
     [](DoorWorld& d) {
         EXPECT_FALSE(d.north->exit_info & EX_CLOSED);
         // The shed's door was closed at the start and has to stay so: a command that changed the
         // exit in the opposite direction without looking where it leads would open it.
         EXPECT_TRUE(d.shed_south->exit_info & EX_CLOSED);
     }},
    // "дверь" is the first door in direction order, though the east door is
    // the one named so.
    {"door_word_takes_the_first_door", nullptr, do_open, "дверь", "Ты открываешь калитку.\r\n", "",
     [](DoorWorld& d) { EXPECT_TRUE(d.east->exit_info & EX_CLOSED); }},
    {"keyword_in_the_accusative", nullptr, do_open, "калитку", "Ты открываешь калитку.\r\n", "", nullptr},
    {"keyword_in_the_nominative", nullptr, do_open, "калитка", "Ты открываешь калитку.\r\n", "", nullptr},
    {"only_the_first_word_counts", nullptr, do_open, "калитку стол", "Ты открываешь калитку.\r\n", "", nullptr},
    {"open_what_is_not_here", nullptr, do_open, "шкаф", "Открыть шкаф? Где это?\r\n", "", nullptr},
    // close
    {"close_nothing", nullptr, do_close, "", "Закрыть что?\r\n", "", nullptr},
    {"close_a_closed_door", nullptr, do_close, "east", "Эта дверь не открыта.\r\n", "", nullptr},
    {"close_both_sides", open_both, do_close, "east", "Ты закрываешь дверь.\r\n", "Кто-то закрыл дверь.\r\n",
     [](DoorWorld& d) { EXPECT_TRUE(d.west->exit_info & EX_CLOSED); }},
    // lock
    {"lock_nothing", nullptr, do_lock, "", "Запереть что?\r\n", "", nullptr},
    {"lock_an_open_door", open_both, do_lock, "east", "Эта дверь не закрыта.\r\n", "", nullptr},
    {"lock_a_locked_door", lock_both, do_lock, "east", "Эта дверь заперта.\r\n", "", nullptr},
    {"lock_without_a_lock", [](DoorWorld& d) { d.east->key = 0; }, do_lock, "east",
     "На этой двери не видно замка.\r\n", "", nullptr},
    {"lock_without_the_key", nullptr, do_lock, "east", "У тебя нет ключа от этой двери.\r\n", "",
     [](DoorWorld& d) { EXPECT_FALSE(d.east->exit_info & EX_LOCKED); }},
    {"lock_both_sides_with_the_key", [](DoorWorld& d) { d.give(d.key_proto); }, do_lock, "east",
     "Ты запираешь дверь.\r\n", "",
     [](DoorWorld& d) {
         EXPECT_TRUE(d.east->exit_info & EX_LOCKED);
         EXPECT_TRUE(d.west->exit_info & EX_LOCKED);
     }},
    {"a_key_above_the_level",
     [](DoorWorld& d) { d.give(d.key_proto)->level = 11; }, do_lock, "east",
     "Твой уровень слишком мал, чтобы воспользоваться этим ключом.\r\n", "", nullptr},
    {"trust_102_needs_no_key", [](DoorWorld& d) { d.w.ivan->trust = 102; }, do_lock, "east",
     "Ты запираешь дверь.\r\n", "", nullptr},
    {"the_lock_event_swallows_it",
     [](DoorWorld& d) {
         // The fitting key is handed over first, so that nothing but the event can stop the
         // command. Without the key the lock bit would stay clear anyway and the case would prove
         // nothing.
         d.give(d.key_proto);
         add_native_event(d.hall->events, EVENTS_ROOM, "LOCK", swallow_event);
     },
     do_lock, "east", "", "",
     [](DoorWorld& d) {
         // The handler ran exactly once. The check of the bit alone could not tell a swallowed
         // command from one refused before the event was raised.
         EXPECT_EQ(events_seen.size(), 1u);
         EXPECT_FALSE(d.east->exit_info & EX_LOCKED);
     }},
    // unlock
    {"unlock_nothing", nullptr, do_unlock, "", "Отпереть что?\r\n", "", nullptr},
    {"unlock_an_unlocked_door", nullptr, do_unlock, "east", "Эта дверь не заперта.\r\n", "", nullptr},
    {"unlock_both_sides",
     [](DoorWorld& d) {
         // The world starts with the door unlocked, so it is locked here on both sides; the check
         // on the far side would otherwise hold before the command ran.
         lock_both(d);
         d.give(d.key_proto);
     },
     do_unlock, "east", "Ты отпираешь дверь.\r\n", "",
     [](DoorWorld& d) { EXPECT_FALSE(d.west->exit_info & EX_LOCKED); }},
    {"the_unlock_event_swallows_it",
     [](DoorWorld& d) {
         lock_both(d);
         d.give(d.key_proto);
         add_native_event(d.hall->events, EVENTS_ROOM, "UNLOCK", swallow_event);
     },
     do_unlock, "east", "", "", [](DoorWorld& d) { EXPECT_TRUE(d.east->exit_info & EX_LOCKED); }},
    // containers
    {"open_a_locked_chest", nullptr, do_open, "сундук", "Тут заперто.\r\n", "", nullptr},
    {"open_an_open_chest", [](DoorWorld& d) { d.chest->value[1] = CONTAINER_CLOSEABLE; }, do_open, "сундук",
     "Тут уже открыто.\r\n", "", nullptr},
    {"open_a_chest_that_does_not_close", [](DoorWorld& d) { d.chest->value[1] = CONTAINER_CLOSED; }, do_open,
     "сундук", "Ты не можешь этого сделать.\r\n", "", nullptr},
    {"unlock_the_chest_without_its_key", nullptr, do_unlock, "сундук", "У тебя нет ключа.\r\n", "", nullptr},
    {"unlock_the_chest", [](DoorWorld& d) { d.give(d.chest_key_proto); }, do_unlock, "сундук",
     "Ты отпираешь сундук.\r\n", "Иван отпирает сундук.\r\n",
     [](DoorWorld& d) { EXPECT_EQ(d.chest->value[1], CONTAINER_CLOSEABLE | CONTAINER_CLOSED); }},
    {"lock_an_open_chest", [](DoorWorld& d) { d.chest->value[1] = CONTAINER_CLOSEABLE; }, do_lock, "сундук",
     "Тут не закрыто.\r\n", "", nullptr},
    {"lock_a_chest_without_a_lock",
     [](DoorWorld& d) {
         // Closed but not locked, so the refusals for an open and for an already locked chest do
         // not come first. The zero key in value 2 is then what makes it a chest with no lock.
         d.chest->value[1] = CONTAINER_CLOSEABLE | CONTAINER_CLOSED;
         d.chest->value[2] = 0;
     },
     do_lock, "сундук", "Тут нет замка.\r\n", "", nullptr},
    {"lock_a_locked_chest", nullptr, do_lock, "сундук", "Тут уже заперто.\r\n", "", nullptr},
    {"close_a_closed_chest", nullptr, do_close, "сундук", "Тут закрыто.\r\n", "", nullptr},
    {"a_plain_object", [](DoorWorld& d) { d.give(d.w.torch_proto); }, do_open, "факел", "Это не контейнер.\r\n", "",
     nullptr},
    // portals
    {"open_a_portal_that_does_not_close", [](DoorWorld& d) { d.portal->value[1] = PORTAL_CLOSED; }, do_open,
     "портал", "Это не открывается.\r\n", "", nullptr},
    {"open_a_locked_portal", [](DoorWorld& d) { d.portal->value[1] |= PORTAL_LOCKED; }, do_open, "портал",
     "Тут заперто.\r\n", "", nullptr},
    {"close_a_noclose_portal", [](DoorWorld& d) { d.portal->value[1] = PORTAL_CLOSEABLE | PORTAL_NOCLOSE; },
     do_close, "портал", "Ты не можешь этого сделать.\r\n", "", nullptr},
    {"lock_a_nolock_portal", [](DoorWorld& d) { d.portal->value[1] |= PORTAL_NOLOCK; }, do_lock, "портал",
     "Тут нет замка.\r\n", "", nullptr},
    {"lock_a_portal_without_a_key_vnum", [](DoorWorld& d) { d.portal->value[4] = -1; }, do_lock, "портал",
     "Тут нет замка.\r\n", "", nullptr},
    // The room's form of the portal's lock text is kept as it always read.
    {"lock_the_portal", [](DoorWorld& d) { d.give(d.portal_key_proto); }, do_lock, "портал",
     "Ты запираешь портал.\r\n", "Иван запират портал.\r\n",
     [](DoorWorld& d) { EXPECT_TRUE(d.portal->value[1] & PORTAL_LOCKED); }},
    {"unlock_an_unlocked_portal", nullptr, do_unlock, "портал", "Тут не заперто.\r\n", "", nullptr},
};

class DoorTest : public ::testing::TestWithParam<DoorCase> {};

TEST_P(DoorTest, Commands)
{
    // The reference points into the parameter held by GoogleTest, while the world is a local of
    // the test. Changes made by one case therefore never reach the next.
    const DoorCase& c = GetParam();
    DoorWorld d;
    // Maria watches the hall for the object texts, the yard for the doors.
    if (c.command != nullptr && std::string(c.argument).find("сундук") != std::string::npos)
        d.w.maria->put_in_room(d.hall, false);
    if (c.command != nullptr && std::string(c.argument).find("портал") != std::string::npos)
        d.w.maria->put_in_room(d.hall, false);
    // Comes after Maria has been moved, so a setup finds everybody where the command will find
    // them. An empty std::function is false here; calling it would throw.
    if (c.setup)
        c.setup(d);
    // Building and setup may already have written to the captures. Draining both leaves only what
    // the command says for the comparison below.
    d.cap.take(d.w.ivan);
    d.cap.take(d.w.maria);
    // The commands take a char* and the table holds string constants, so each gets a writable
    // copy. The Cyrillic letters take two bytes each in UTF-8, and snprintf cuts whatever exceeds
    // the buffer.
    char argument[128];
    snprintf(argument, sizeof argument, "%s", c.argument);
    c.command(d.w.ivan, argument);
    EXPECT_EQ(d.cap.text(d.w.ivan), c.to_ivan);
    EXPECT_EQ(d.cap.text(d.w.maria), c.to_maria);
    if (c.check)
        c.check(d);
}

INSTANTIATE_TEST_SUITE_P(Doors, DoorTest, ::testing::ValuesIn(door_cases),
                         [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

// Opening an altar of the superclass trial starts it: the black one gives
// back a guild skill shared with another guild, the white one does not.
TEST(DoorAltars, OpeningAnAltarStartsTheTrial)
{
    DoorWorld d;
    // The vnum range 500500 to 500599 has to take in both altars, 500510 and 500511, whose
    // prototypes are added to this area below.
    AREA_DATA* labyrinth = d.w.add_area("Labyrinth", "Лабиринт", 500500, 500599);
    const struct {
        int vnum;
        int trains;
    } altars[] = {{500510, 18}, {500511, 0}};
    // Both altars are opened in the same world by the same Ivan, so every value that the trial
    // changes or reads is set again at the top of each round.
    for (const auto& a : altars) {
        SCOPED_TRACE(a.vnum);
        CHAR_DATA* ivan = d.w.ivan;
        ivan->level = 40;
        // The flag is set so that its loss can be seen: both altars are expected to clear it,
        // while only 500510 gives trains, 18 of them.
        ivan->act |= ACT_KNIGHT;
        ivan->train = 0;
        ivan->pcdata->learned[gsn_charge] = 75;
        // The previous round ended with Ivan in the altar room, as the last check of the round
        // demands. He must be brought back to the hall, where the next altar is placed.
        ivan->put_in_room(d.hall, false);
        OBJ_INDEX_DATA* proto = d.w.add_obj_proto(labyrinth, a.vnum, ITEM_CONTAINER, "алтарь altar", "алтар|ь|я|ю|ь|ем|е");
        OBJ_DATA* altar = d.w.add_object(proto, d.hall);
        altar->value[1] = CONTAINER_CLOSEABLE | CONTAINER_CLOSED;
        char argument[] = "алтарь";
        do_open(ivan, argument);
        EXPECT_EQ(ivan->act & ACT_KNIGHT, 0);
        EXPECT_EQ(ivan->train, a.trains);
        EXPECT_EQ(ivan->in_room, d.w.altar);
        // Out of the way of the next one.
        altar->item_type = ITEM_TRASH;
        set_text(altar->name, "камень");
    }
}

// ---------------------------------------------------------------------------
// find_key

struct FindKeyCase {
    const char* name;
    // Values 0 and 1 of the carried keys of the vnum (a plain object when
    // the first is -1), in the order carried.
    std::vector<std::pair<int, int>> carried;
    // What the lock is known by: for a door the id of the room beyond it, for a container its own
    // id. With Ivan in the hall, 12 stands for the door to the yard.
    int lock_id;
    // Chooses how values are compared. For a door the pair must be Ivan's room and lock_id in
    // either order: 11 and 12 fit lock 12, while 11 and 13 do not. For a container value 0 alone
    // counts, so 76 and 77 do not open lock 77.
    bool door;
    // The index follows the order of the table, which the test makes the order of carrying as
    // well. With the keys 11/13 and 12/11 and lock 12, the first is passed over and 1 is expected.
    int found; // index into carried, -1 none
};

void PrintTo(const FindKeyCase& c, std::ostream* os) { *os << c.name; }

// Ivan stands in the hall, lock id 11.
const FindKeyCase find_key_cases[] = {
    {"a_plain_object_of_the_vnum", {{-1, 0}}, 12, true, 0},
    {"a_key_fitting_every_lock", {{0, 0}}, 99, true, 0},
    {"a_key_between_the_two_rooms", {{11, 12}}, 12, true, 0},
    {"the_same_key_in_the_other_order", {{12, 11}}, 12, true, 0},
    {"a_key_of_another_door", {{11, 13}}, 12, true, -1},
    {"a_wrong_key_is_passed_over", {{11, 13}, {12, 11}}, 12, true, 1},
    {"a_container_key_by_its_first_value", {{77, 5}}, 77, false, 0},
    {"a_container_key_of_another_chest", {{76, 77}}, 77, false, -1},
};

class FindKeyTest : public ::testing::TestWithParam<FindKeyCase> {};

TEST_P(FindKeyTest, Fits)
{
    const FindKeyCase& c = GetParam();
    DoorWorld d;
    // An object of another vnum, given last and so first in the carried list. find_key has to step
    // over it in every case, including the one where Ivan has nothing else of the plain kind.
    OBJ_INDEX_DATA* plain = d.w.add_obj_proto(d.w.city, 3046, ITEM_TRASH, "палка stick", "палк|а|и|е|у|ой|е");
    std::vector<OBJ_DATA*> carried;
    // Carried lists put the newest first: give them in reverse.
    for (auto it = c.carried.rbegin(); it != c.carried.rend(); ++it) {
        OBJ_DATA* obj = d.give(d.key_proto);
        if (it->first < 0) {
            // Only this one object changes its type; it keeps the vnum of the key prototype. Such
            // an object is expected to fit by its vnum alone, its values left as the prototype
            // gave them.
            obj->item_type = ITEM_TRASH;
        } else {
            obj->value[0] = it->first;
            obj->value[1] = it->second;
        }
        // The loop runs backwards, so inserting at the front restores the table's order. For two
        // keys the second is given first, and carried[1] is still the second.
        carried.insert(carried.begin(), obj);
    }
    d.give(plain);
    OBJ_DATA* found = find_key(d.w.ivan, KEY_VNUM, c.lock_id, c.door);
    // Pointers are compared, so finding some other key of the right vnum is a failure too. The -1
    // is turned into null before it could be used as an index.
    EXPECT_EQ(found, c.found < 0 ? nullptr : carried[size_t(c.found)]);
}

INSTANTIATE_TEST_SUITE_P(Doors, FindKeyTest, ::testing::ValuesIn(find_key_cases),
                         [](const ::testing::TestParamInfo<FindKeyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Keyless homes

struct HomeKeyCase {
    const char* name;
    // When false, Ivan stands in the hall, outside the mansion area; here_owner is then put on the
    // hall.
    bool standing_in_mansions;
    const char* here_owner;   // of the character's room
    bool target_in_mansions;
    const char* target_owner;
    bool free;
};

void PrintTo(const HomeKeyCase& c, std::ostream* os) { *os << c.name; }

// Free passage needs an own home on one side and no stranger's home on the other. From Ivan's
// house the street is free but Petr's house is not; from the street only Ivan's house is free. A
// way between two ownerless rooms gives no privilege.
const HomeKeyCase home_key_cases[] = {
    {"inside_own_home_to_the_street", true, "Ivan", false, "", true},
    {"inside_own_home_to_a_strangers", true, "Ivan", true, "Petr", false},
    {"inside_a_strangers_home", true, "Petr", false, "", false},
    {"outside_into_own_home", false, "", true, "Ivan", true},
    {"outside_into_a_strangers_home", false, "", true, "Petr", false},
    {"outside_to_the_street", false, "", false, "", false},
};

class HomeKeyTest : public ::testing::TestWithParam<HomeKeyCase> {};

TEST_P(HomeKeyTest, Free)
{
    const HomeKeyCase& c = GetParam();
    DoorWorld d;
    // mansion_area is global and is about to point at an area made for this test. The old value is
    // kept and put back at the end; the check between is an EXPECT, which does not leave the
    // function, so the restoring line is reached.
    AREA_DATA* saved = mansion_area;
    AREA_DATA* mansions = d.w.add_area("Mansions", "Поместья", 400000, 400099);
    mansion_area = mansions;
    // Both mansion vnums lie within the 400000 to 400099 of the area above, and they differ, so
    // the two rooms of one case are never the same room.
    ROOM_INDEX_DATA* here = c.standing_in_mansions ? d.w.add_room(mansions, 400001, "Дом") : d.hall;
    ROOM_INDEX_DATA* target = c.target_in_mansions ? d.w.add_room(mansions, 400002, "Дом") : d.yard;
    here->owner_text = c.here_owner;
    target->owner_text = c.target_owner;
    d.w.ivan->put_in_room(here, false);
    EXPECT_EQ(home_key_free(d.w.ivan, target), c.free);
    mansion_area = saved;
}

INSTANTIATE_TEST_SUITE_P(Doors, HomeKeyTest, ::testing::ValuesIn(home_key_cases),
                         [](const ::testing::TestParamInfo<HomeKeyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// pick

class PickTest : public ::testing::Test {
protected:
    PickTest()
    {
        // Level 1 for every class, so that no refusal by level or class gets in the way. This
        // changes the global skill_table, which is why snapshot_ is taken first.
        for (int& level : skill_table[gsn_pick_lock].levels)
            level = 1;
        d.w.ivan->pcdata->learned[gsn_pick_lock] = 70;
        // The expected chances below are plain numbers, so the stats are pinned here and not left
        // to whatever the world gives Ivan.
        for (int stat = 0; stat < MAX_STATS; ++stat)
            d.w.ivan->perm_stat[stat] = 18;
        // Locks the door between hall and yard only. The north wicket stays closed but unlocked,
        // which the test of the refusals relies on.
        lock_both(d);
        d.cap.take(d.w.ivan);
    }
    ~PickTest() override { random_set_override(saved_override_); }

    std::string pick(const char* what)
    {
        char argument[64];
        snprintf(argument, sizeof argument, "%s", what);
        // Zeroed before each attempt, so the wait read afterwards is what this attempt charged and
        // not a rest of the one before.
        d.w.ivan->wait = 0;
        do_pick(d.w.ivan, argument);
        // Only the first line: learning may add its own.
        const std::string said = d.cap.take(d.w.ivan);
        // Keeps the text up to and including the first line end. When there is none, find gives
        // npos, and npos + 1 wraps to 0, so the result is an empty string.
        return said.substr(0, said.find('\n') + 1);
    }

    // Declared first on purpose of order: members are built before the constructor body runs, so
    // it exists before the skill levels are changed, and it is destroyed last, after the world.
    SkillTableSnapshot snapshot_;
    DoorWorld d;
    // Read while the members are built, before any test forces a number, and handed back by the
    // destructor even when a test fails halfway.
    const int saved_override_ = random_override();
};

// Every die shows the forced number: the chance is the skill + k + 3k
// and the random difficulty 2k + 90 (k at most 20).
TEST_F(PickTest, ChanceAndRandomDifficulty)
{
    random_set_override(10);
    // With every die at 10 the chance is 70 + 10 + 30 = 110, and the random difficulty is 2 * 10 +
    // 90 = 110 as well. The later test of the exact limit uses this tie.
    EXPECT_EQ(pick_chance(d.w.ivan), 70 + 10 + 30);
    EXPECT_EQ(random_lock_difficulty(), 110);
    random_set_override(1);
    EXPECT_EQ(random_lock_difficulty(), 92);
    // The forced 25 is above the die's top and counts as 20, which gives 2 * 20 + 90 = 130 and not
    // 140.
    random_set_override(25);
    EXPECT_EQ(random_lock_difficulty(), 130);
}

struct ChanceCase {
    const char* name;
    std::function<void(CHAR_DATA*)> setup;
    int chance; // with every die showing 1
};

void PrintTo(const ChanceCase& c, std::ostream* os) { *os << c.name; }

// The base is 70 + 1 + 3 = 74. A thief, present or former, adds 15; slow and haste each take 15. A
// curse leaves 4, which is not raised, but with slow on top it would be 4 - 15 = -11, and then 5
// is expected. Trust 102 gives 250 whatever the rest.
const ChanceCase chance_cases[] = {
    {"plain", nullptr, 70 + 4},
    {"a_thief_now", [](CHAR_DATA* ch) { ch->pcdata->char_class = CLASS_THIEF; }, 70 + 4 + 15},
    {"once_a_thief", [](CHAR_DATA* ch) { ch->pcdata->more_classes.push_back(CLASS_THIEF); }, 70 + 4 + 15},
    {"slowed", [](CHAR_DATA* ch) { ch->affected_by |= AFF_SLOW; }, 70 + 4 - 15},
    {"hasted", [](CHAR_DATA* ch) { ch->affected_by |= AFF_HASTE; }, 70 + 4 - 15},
    {"cursed", [](CHAR_DATA* ch) { ch->affected_by |= AFF_CURSE; }, 4},
    {"cursed_and_slow_below_zero",
     [](CHAR_DATA* ch) {
         ch->affected_by |= AFF_CURSE | AFF_SLOW;
     },
     5},
    {"trust_102", [](CHAR_DATA* ch) { ch->trust = 102; }, 250},
};

// Joins the picking fixture with a parameter, so each row gets Ivan with skill 70 and stats of 18
// before its setup changes him.
class PickChanceTest : public PickTest, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(PickChanceTest, Chance)
{
    const ChanceCase& c = GetParam();
    if (c.setup)
        c.setup(d.w.ivan);
    random_set_override(1);
    EXPECT_EQ(pick_chance(d.w.ivan), c.chance);
}

INSTANTIATE_TEST_SUITE_P(Doors, PickChanceTest, ::testing::ValuesIn(chance_cases),
                         [](const ::testing::TestParamInfo<ChanceCase>& info) { return std::string(info.param.name); });

TEST_F(PickTest, AMobileThiefByItsFlag)
{
    CHAR_DATA* mobile = d.w.add_mobile(d.w.wolf_proto, d.hall);
    random_set_override(1);
    // The mobile's own chance is measured and not written as a number, since its skill is not set
    // here. Only the 15 added by the flag is fixed, the same as for a player of the thief class.
    const int plain = pick_chance(mobile);
    mobile->act |= ACT_THIEF;
    EXPECT_EQ(pick_chance(mobile), plain + 15);
}

// A chance of 110 against the random difficulty: at k = 10 the skill of 70
// makes exactly 110 against 110; one point less fails.
TEST_F(PickTest, TheRandomDifficultyIsBeatenWhenAtMostTheChance)
{
    d.east->lock = 100;
    random_set_override(10);
    EXPECT_EQ(pick("east"), "Ты вскрываешь дверь.\r\n");
    // Picking started from the hall, so the yard's exit shows that the other side was unlocked
    // too.
    EXPECT_FALSE(d.west->exit_info & EX_LOCKED) << "both sides";

    // The successful attempt unlocked both sides; without this the second one would be refused as
    // not locked. The chance is now 69 + 40 = 109, and it fails although the exit's lock is 100,
    // so the number it met was the random 110.
    lock_both(d);
    d.w.ivan->pcdata->learned[gsn_pick_lock] = 69;
    EXPECT_EQ(pick("east"), "Неудачно.\r\n");
    EXPECT_TRUE(d.east->exit_info & EX_LOCKED);
    EXPECT_GE(d.w.ivan->wait, skill_table[gsn_pick_lock].beats) << "the wait is charged before the roll";
}

// Each step removes the cause of the previous refusal and leaves a later one standing, so the
// messages prove the order of the checks: no argument, not locked, no keyhole, a guard, a
// pickproof door.
TEST_F(PickTest, RefusalsInOrder)
{
    EXPECT_EQ(pick(""), "Вскрыть что?\r\n");
    EXPECT_EQ(pick("north"), "Эта дверь не заперта.\r\n");
    d.east->key = 0;
    EXPECT_EQ(pick("east"), "На этой двери не видно замка.\r\n");
    d.east->key = KEY_VNUM;
    // Set before the guard appears, so both reasons hold at once. The guard's message coming first
    // shows that he is checked before the door.
    d.east->exit_info |= DOOR_PICKPROOF;
    CHAR_DATA* guard = d.w.add_mobile(d.w.wolf_proto, d.hall);
    // The limit lies between five and six levels above the picker: at + 6 the guard prevents the
    // attempt, at + 5 he no longer counts and the pickproof door answers.
    guard->level = d.w.ivan->level + 6;
    EXPECT_EQ(pick("east"), "Волчица стоит слишком близко к замку.\r\n");
    guard->level = d.w.ivan->level + 5;
    EXPECT_EQ(pick("east"), "Похоже, эта дверь тебе не по зубам.\r\n");
    EXPECT_EQ(d.w.ivan->wait, 0) << "no wait before the roll is reached";
}

TEST_F(PickTest, WithoutTheSkill)
{
    // The door is locked and has a keyhole, and the skill is open at level 1, so the learned value
    // of 0 is the one reason left for a refusal.
    d.w.ivan->pcdata->learned[gsn_pick_lock] = 0;
    EXPECT_EQ(pick("east"), "Ты не умеешь вскрывать замки.\r\n");
}

TEST_F(PickTest, TheChestByItsOwnDifficulty)
{
    // For a container the difficulty is read from charges. With the die at 1 the chance is 74: it
    // fails against 200 and succeeds against 50.
    d.chest->charges = 200;
    random_set_override(1);
    EXPECT_EQ(pick("сундук"), "Неудачно.\r\n");
    d.chest->charges = 50;
    EXPECT_EQ(pick("сундук"), "Ты вскрываешь замок на сундуке.\r\n");
    EXPECT_FALSE(d.chest->value[1] & CONTAINER_LOCKED);
    // The same command after the success: the lock bit is gone, so the attempt is refused before
    // any roll.
    EXPECT_EQ(pick("сундук"), "Тут не заперто.\r\n");
}

} // namespace
