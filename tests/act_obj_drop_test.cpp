// Dropping objects and coins to the floor and putting them into bags, home
// safes and the dump.
#include "act_obj.h"

#include "events.h"
#include "fight.h"
#include "find.h"
#include "handlers.h"
#include "mem.h"
#include "newolc_containers.h"
#include "objects.h"
#include "script_value.h"
#include "service_standins.h"
#include "std/scoped_value.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the native script handlers of these tests saw.
std::vector<ScriptValue> dropput_seen;

// Handler that keeps the arguments of its latest call and answers 1. On an object's DROP or PUT
// event that answer stops the action; on the room's DROP event it changes nothing. The arguments
// go to a file-level vector because a plain function has no fixture to write to.
ScriptValue dropput_swallow(const Vector<ScriptValue>& args)
{
    dropput_seen.clear();
    for (unsigned i = 0; i < args.size(); ++i)
        dropput_seen.push_back(args[i]);
    return ScriptValue(1);
}

// Ivan in the square with a torch and a bag; a home safe, the dump (the
// world's 3010 prototype made a container) and a seed basket on the floor.
class DropPutTest : public ::testing::Test {
public:
    // The tests assign both globals: one put case sets mansion_area and the order test sets
    // ordering_master. The guards take them here so that the changes end with the test.
    DropPutTest() : mansion_(mansion_area), order_(ordering_master)
    {
        dropput_seen.clear();
        for (int vnum = OBJ_VNUM_SILVER_ONE; vnum <= OBJ_VNUM_COINS; ++vnum)
            w.add_obj_proto(w.city, vnum, ITEM_MONEY, "монеты coins", "монет|ы||ам|ы|ами|ах");

        // Seen lying on the floor, so that a declined name finds them there.
        set_text(w.bag_proto->long_descr, "Сумка лежит тут.");
        // The prototypes are completed before objects are made from them further down. Later cases
        // lower one of these two numbers to make the bag refuse: value[0] to 1 when arrows are
        // already inside, or value[3] to 0.
        w.bag_proto->value[0] = 1000;
        w.bag_proto->value[3] = 500;
        OBJ_INDEX_DATA* dump_proto = w.coins_proto;
        dump_proto->item_type = ITEM_CONTAINER;
        dump_proto->gender = SEX_FEMALE;
        set_text(dump_proto->name, "свалка dump");
        set_text(dump_proto->short_descr, "свалк|а|и|е|у|ой|е");
        set_text(dump_proto->long_descr, "Тут свалка.");
        dump_proto->value[0] = dump_proto->value[3] = 100000;
        OBJ_INDEX_DATA* safe_proto = w.add_obj_proto(w.city, 3020, ITEM_CONTAINER, "сейф safe", "сейф||а|у||ом|е");
        safe_proto->value[0] = safe_proto->value[3] = 1000;
        // Its contents count as read, so nothing looks for its file.
        safe_proto->value[1] = CONT_LOADED;
        OBJ_INDEX_DATA* basket_proto =
            w.add_obj_proto(w.city, OBJ_VNUM_SEED_CONTAINER, ITEM_CONTAINER, "лукошко basket", "лукошк|о|а|у|о|ом|е");
        basket_proto->value[0] = basket_proto->value[3] = 1000;

        torch = w.give_object(w.torch_proto, w.ivan);
        // A known worth to compare with: the dump must bring it to 0, and a refused put must leave
        // it at 100.
        torch->cost = 100;
        bag = w.give_object(w.bag_proto, w.ivan);
        safe = w.add_object(safe_proto, w.square);
        safe->container_id = 99;
        dump = w.add_object(dump_proto, w.square);
        basket = w.add_object(basket_proto, w.square);
        // The chair is the target that can be found but is no container, for the "факел стул"
        // case.
        w.add_object(w.chair_proto, w.square);
        // Cleared so that the coin tests can tell that the command itself set the flag.
        w.ivan->comm &= ~COMM_WILLSAVE;
        cap.attach_playing(w.ivan);
        // Maria stands by as the onlooker, and her capture shows what the rest of the room is
        // told.
        cap.attach_playing(w.maria);
    }

    std::string run(bool (*command)(CHAR_DATA*, char*), const char* argument)
    {
        std::string text = argument;
        command(w.ivan, text.data());
        return cap.take(w.ivan);
    }

    // Collects the coin heaps of a content list in list order. It takes the first object and
    // follows next_content, so it serves both a room's contents and a container's; an empty list
    // gives an empty vector.
    static std::vector<OBJ_DATA*> money_in(OBJ_DATA* first)
    {
        std::vector<OBJ_DATA*> found;
        for (OBJ_DATA* obj = first; obj; obj = obj->next_content)
            if (obj->item_type == ITEM_MONEY)
                found.push_back(obj);
        return found;
    }

    TinyWorld w;
    OutputCapture cap;
    ScopedValue<AREA_DATA*> mansion_;
    ScopedValue<CHAR_DATA*> order_;
    OBJ_DATA* torch = nullptr;
    OBJ_DATA* bag = nullptr;
    OBJ_DATA* safe = nullptr;
    OBJ_DATA* dump = nullptr;
    OBJ_DATA* basket = nullptr;
};

// ---------------------------------------------------------------------------
// Coins

TEST_F(DropPutTest, DroppedCoinsAndEveryHeapOnTheFloorBecomeOneHeap)
{
    // create_money takes gold first and silver second, while a heap keeps gold in value[1] and
    // silver in value[0]. With 5 gold, 7 silver and 3 silver lying here, dropping 10 gold must
    // leave one heap of 15 gold and 10 silver.
    create_money(5, 7)->into_room(w.square);
    create_money(0, 3)->into_room(w.square);
    w.ivan->gold = 20;

    EXPECT_EQ(run(do_drop, "10*gold"), "Ты бросаешь 10 золотых монет.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван бросает несколько монет.\r\n");
    const std::vector<OBJ_DATA*> heaps = money_in(w.square->contents);
    // An ASSERT, since the lines below index heaps[0] and would read past the end of an empty
    // vector.
    ASSERT_EQ(heaps.size(), 1u);
    EXPECT_EQ(heaps[0]->value[1], 15);
    EXPECT_EQ(heaps[0]->value[0], 10);
    EXPECT_EQ(w.ivan->gold, 10);
    EXPECT_TRUE(w.ivan->comm & COMM_WILLSAVE);
}

TEST_F(DropPutTest, CoinsPutIntoASafeJoinItsCoinsAndMarkItChanged)
{
    create_money(2, 0)->into_container(safe);
    create_money(0, 4)->into_container(safe);
    // The change mark sits on the prototype's value[1], not on the object, so it is cleared there
    // first. The coins then add up to 2 gold and 4 + 5 = 9 silver in a single heap.
    safe->prototype->value[1] &= ~CONT_WILLSAVE;
    w.ivan->silver = 30;

    EXPECT_EQ(run(do_put, "5*silver в сейф"), "Ты кладёшь 5 серебряных монет в сейф.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван кладёт несколько монет в сейф.\r\n");
    const std::vector<OBJ_DATA*> heaps = money_in(safe->contains);
    ASSERT_EQ(heaps.size(), 1u);
    EXPECT_EQ(heaps[0]->value[1], 2);
    EXPECT_EQ(heaps[0]->value[0], 9);
    EXPECT_EQ(w.ivan->silver, 25);
    EXPECT_TRUE(w.ivan->comm & COMM_WILLSAVE);
    EXPECT_TRUE(safe->prototype->value[1] & CONT_WILLSAVE);
}

struct DropPutCoinCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and must be unique within its table.
    const char* name;
    bool (*command)(CHAR_DATA*, char*);
    const char* argument;
    int gold, silver; // carried before
    const char* reply;
    int gold_left, silver_left;
};

class DropPutCoinTest : public DropPutTest, public ::testing::WithParamInterface<DropPutCoinCase> {};

TEST_P(DropPutCoinTest, AmountsAreCheckedAgainstThePurse)
{
    const DropPutCoinCase& c = GetParam();
    w.ivan->gold = c.gold;
    w.ivan->silver = c.silver;
    // Capacity is lowered on both the prototype and the bag already made from it. At 10 the bag
    // still takes 30 silver coins but refuses 1000 gold ones.
    w.bag_proto->value[0] = bag->value[0] = 10;
    EXPECT_EQ(run(c.command, c.argument), c.reply);
    EXPECT_EQ(w.ivan->gold, c.gold_left);
    EXPECT_EQ(w.ivan->silver, c.silver_left);
}

const char* const DROPPUT_CANNOT = "Прости, но ты не можешь этого сделать.\r\n";

// In the refused rows the last two numbers repeat the purse carried before, which proves that
// nothing was taken. "all*silver" with no silver gets the same answer that coin_amounts_valid
// gives for a sum of zero.
const DropPutCoinCase dropput_coin_cases[] = {
    {"all_of_none", do_drop, "all*silver", 20, 0, DROPPUT_CANNOT, 20, 0},
    {"more_gold_than_carried", do_drop, "50*gold", 20, 0, "Ты не несёшь столько золота!\r\n", 20, 0},
    {"more_silver_than_carried", do_drop, "8*silver", 0, 5, "Ты не несёшь столько серебра!\r\n", 0, 5},
    {"all_gold", do_drop, "all*gold", 20, 5, "Ты бросаешь 20 золотых монет.\r\n", 0, 5},
    {"put_more_than_carried", do_put, "50*gold сумку", 20, 0, "Ты не несёшь столько золота!\r\n", 20, 0},
    {"put_all_silver", do_put, "all*silver сумку", 1, 30, "Ты кладёшь 30 серебряных монет в сумку.\r\n", 1, 0},
    {"put_beyond_capacity", do_put, "all*gold сумку", 1000, 0, "Не входит.\r\n", 1000, 0},
    {"seed_basket", do_put, "5*silver лукошко", 0, 10, "Сюда можно класть только семена.\r\n", 0, 10},
};

INSTANTIATE_TEST_SUITE_P(Coins, DropPutCoinTest, ::testing::ValuesIn(dropput_coin_cases),
                         [](const ::testing::TestParamInfo<DropPutCoinCase>& info) { return info.param.name; });

// The target words never form them, but the same check serves give.
TEST_F(DropPutTest, NegativeOrNoCoinsAreRefused)
{
    // The purse covers both positive fives, so the refusal comes from the negative amount and not
    // from a lack of coins. One good amount does not make up for a bad one.
    w.ivan->gold = w.ivan->silver = 50;
    for (auto [gold, silver] : {std::pair{-1, 5}, std::pair{5, -1}, std::pair{0, 0}}) {
        EXPECT_FALSE(coin_amounts_valid(w.ivan, gold, silver));
        EXPECT_EQ(cap.take(w.ivan), DROPPUT_CANNOT) << gold << " " << silver;
    }
}

// ---------------------------------------------------------------------------
// Dropping objects

TEST_F(DropPutTest, DropAllKeepsNostealObjectsWhichGoByName)
{
    torch->extra_flags |= ITEM_NOSTEAL;
    // A second torch of the same prototype, worn as a light. It shows that a name picks the
    // carried torch and passes over the worn one, and that "all" then reports nothing carried
    // although this one is still held.
    OBJ_DATA* lit = w.give_object(w.torch_proto, w.ivan);
    equip_char(lit, WEAR_LIGHT);
    ASSERT_EQ(lit->wear_loc, WEAR_LIGHT);
    EXPECT_EQ(run(do_drop, "all"), "Ты бросаешь сумку.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван бросает сумку.\r\n");
    EXPECT_EQ(bag->in_room, w.square);
    EXPECT_EQ(torch->carried_by, w.ivan);

    EXPECT_EQ(run(do_drop, "факел"), "Ты бросаешь факел.\r\n");
    EXPECT_EQ(torch->in_room, w.square);
    EXPECT_EQ(lit->carried_by, w.ivan) << "what is worn stays";
    EXPECT_EQ(run(do_drop, "all"), "Ты ничего не несёшь.\r\n");
    EXPECT_EQ(run(do_drop, "меч"), "Ты не несёшь ничего такого.\r\n");
    EXPECT_EQ(run(do_drop, ""), "Выкинуть что?\r\n");
}

TEST_F(DropPutTest, APartOfAHeapFallsAndARefusedPartGoesBack)
{
    w.arrows_proto->extra_flags |= ITEM_DIVISIBLE;
    OBJ_DATA* arrows = w.give_object(w.arrows_proto, w.ivan);
    // Two arrows out of a weight of 50 leave 30 and fall as a heap of 20, so one arrow counts for
    // 10.
    arrows->weight = 50;

    run(do_drop, "2*стрелы");
    ASSERT_EQ(arrows->carried_by, w.ivan);
    EXPECT_EQ(arrows->weight, 30);
    // Reads the head of the room's list, so the test depends on the newest arrival being placed
    // first.
    OBJ_DATA* fallen = w.square->contents;
    ASSERT_EQ(fallen->prototype, w.arrows_proto);
    EXPECT_EQ(fallen->weight, 20);

    // The refusal must undo the split. The weight has to be 30 again and the loop below must count
    // one arrows object, or the refused part would be left as a second heap or lost.
    arrows->extra_flags |= ITEM_NODROP;
    EXPECT_EQ(run(do_drop, "2*стрелы"), "Ты не можешь избавиться от этой вещи.\r\n");
    EXPECT_EQ(arrows->weight, 30);
    int carried_arrows = 0;
    for (OBJ_DATA* obj = w.ivan->carrying; obj; obj = obj->next_content)
        carried_arrows += obj->prototype == w.arrows_proto;
    EXPECT_EQ(carried_arrows, 1);
}

TEST_F(DropPutTest, TheObjectsDropEventKeepsItUnlessTheDropIsForced)
{
    // The object's handler gets two arguments, with the character second. Its answer of 1 keeps
    // the torch in hand, and the command prints nothing of its own in that case.
    add_native_event(torch->events, EVENTS_OBJECT, "DROP", dropput_swallow);
    EXPECT_EQ(run(do_drop, "факел"), "");
    EXPECT_EQ(torch->carried_by, w.ivan);
    ASSERT_EQ(dropput_seen.size(), 2u);
    EXPECT_EQ(dropput_seen[1].GetPointer(), w.ivan);

    // The handler is still attached, so it is DROP_FORCED that gets the torch to the floor, and
    // DROP_SILENT that keeps the output empty.
    torch->drop(DROP_FORCED | DROP_SILENT);
    EXPECT_EQ(torch->in_room, w.square);
    EXPECT_EQ(cap.take(w.ivan), "");
}

TEST_F(DropPutTest, TheRoomsDropEventWatchesButCannotRefuse)
{
    // The same handler as in the object's test, with the same answer of 1, but here the torch
    // falls all the same. The room's event passes room, character and object in that order.
    add_native_event(w.square->events, EVENTS_ROOM, "DROP", dropput_swallow);
    run(do_drop, "факел");
    EXPECT_EQ(torch->in_room, w.square);
    ASSERT_EQ(dropput_seen.size(), 3u);
    EXPECT_EQ(dropput_seen[0].GetPointer(), w.square);
    EXPECT_EQ(dropput_seen[1].GetPointer(), w.ivan);
    EXPECT_EQ(dropput_seen[2].GetPointer(), torch);
}

TEST_F(DropPutTest, AMeltingContainerVanishesAndItsContentsComeBack)
{
    // The torch goes in first so that something is inside when the bag melts. It must return to
    // Ivan's hands instead of vanishing with the bag or staying on the floor.
    torch->into_container(bag);
    bag->extra_flags |= ITEM_MELT_DROP;
    EXPECT_EQ(run(do_drop, "сумку"), "Ты бросаешь сумку.\r\nСумка испаряется в дымке.\r\n");
    EXPECT_FALSE(bag->valid);
    EXPECT_EQ(torch->carried_by, w.ivan);
    for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
        EXPECT_NE(obj->prototype, w.bag_proto);
}

TEST_F(DropPutTest, DroppingOnOrderCountsAsTheOrderGiverTakingIt)
{
    run(do_drop, "сумку");
    EXPECT_FALSE(bag->extra_flags & ITEM_STEAL_SMELL);
    // The bag was dropped without this and stayed unmarked. With Maria as the order giver the
    // torch gets ITEM_STEAL_SMELL, though Ivan is still the one who drops it.
    ordering_master = w.maria;
    run(do_drop, "факел");
    EXPECT_TRUE(torch->extra_flags & ITEM_STEAL_SMELL);
}

// ---------------------------------------------------------------------------
// Putting objects

struct DropPutCase {
    const char* name;
    // Changes the scene before the command runs; null leaves the fixture as built. The fixture
    // comes in as a pointer because these plain functions cannot capture it, and they reach its
    // world through the public member w.
    void (*prepare)(DropPutTest* t, OBJ_DATA* torch, OBJ_DATA* bag);
    const char* argument;
    const char* reply;
    bool goes_in; // the torch ends inside a container
};

class DropPutIntoTest : public DropPutTest, public ::testing::WithParamInterface<DropPutCase> {};

TEST_P(DropPutIntoTest, RefusesInOrderOrPutsTheTorchIn)
{
    const DropPutCase& c = GetParam();
    if (c.prepare)
        c.prepare(this, torch, bag);
    EXPECT_EQ(run(do_put, c.argument), c.reply);
    // The torch must end in exactly one place. One case destroys it beforehand, so the check that
    // Ivan still carries it is made only while it is valid.
    if (c.goes_in) {
        EXPECT_NE(torch->in_obj, nullptr);
    } else if (torch->valid) {
        EXPECT_EQ(torch->carried_by, w.ivan);
        EXPECT_EQ(torch->in_obj, nullptr);
    }
}

// The owner is the very player who does the putting. A bag refuses even him, while the safe and
// the dump accept the torch.
void dropput_set_owner(OBJ_DATA* obj)
{
    replace_string(obj->owner, "Ivan");
}

const char* const DROPPUT_ONLY_SAFE = "Эту вещь можно положить только в домашний сейф или выбросить на свалке.\r\n";

// Rows with the same preparation differ in the target, which shows where a rule stops: a nodrop
// torch is refused by the bag but goes into the dump, and into the same bag once that counts as
// part of a home.
const DropPutCase dropput_put_cases[] = {
    {"no_words", nullptr, "", "Положить что?\r\n", false},
    {"no_container", nullptr, "факел", "Положить во что?\r\n", false},
    {"only_the_preposition", nullptr, "факел в", "Положить во что?\r\n", false},
    {"unknown_container", nullptr, "факел ящик", "Тут нет такого контейнера.\r\n", false},
    {"not_a_container", nullptr, "факел стул", "Это не контейнер.\r\n", false},
    {"above_the_level", [](DropPutTest*, OBJ_DATA*, OBJ_DATA* bag) { bag->level = 20; }, "факел в сумку",
     "Ты сможешь класть туда предметы только с 20 уровня.\r\n", false},
    {"nodrop", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { torch->extra_flags |= ITEM_NODROP; }, "факел сумку",
     "Ты не можешь избавиться от этой вещи.\r\n", false},
    {"nodrop_into_the_dump", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { torch->extra_flags |= ITEM_NODROP; },
     "факел свалку", "Ты кладёшь факел в свалку.\r\n", true},
    {"nodrop_into_a_home",
     [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA* bag) {
         torch->extra_flags |= ITEM_NODROP;
         // Naming the bag's own area as the mansion area is enough to make it a home container;
         // the bag itself is not changed.
         mansion_area = bag->prototype->area;
     },
     "факел сумку", "Ты кладёшь факел в сумку.\r\n", true},
    {"noput", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { torch->extra_flags |= ITEM_NOPUT; }, "факел сумку",
     "Эту вещь нельзя спрятать в контейнер.\r\n", false},
    {"limited", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { torch->prototype->limit = 5; }, "факел сейф",
     "Уникальные вещи нельзя прятать.\r\n", false},
    {"container_into_a_bag", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { torch->item_type = ITEM_CONTAINER; },
     "факел сумку", DROPPUT_ONLY_SAFE, false},
    {"owned_into_a_bag", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { dropput_set_owner(torch); }, "факел в сумку",
     DROPPUT_ONLY_SAFE, false},
    {"owned_into_the_safe", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { dropput_set_owner(torch); }, "факел в сейф",
     "Ты кладёшь факел в сейф.\r\n", true},
    {"owned_into_the_dump", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { dropput_set_owner(torch); },
     "факел в свалку", "Ты кладёшь факел в свалку.\r\n", true},
    {"seed_basket", nullptr, "факел лукошко", "Сюда можно класть только семена.\r\n", false},
    {"seed_into_the_basket", [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA*) { torch->item_type = ITEM_SEED; },
     "факел лукошко", "Ты кладёшь факел в лукошко.\r\n", true},
    {"bag_full",
     [](DropPutTest* t, OBJ_DATA*, OBJ_DATA* bag) {
         // The arrows are made without a room and go straight into the bag. The limit of 1 is set
         // afterwards and on this bag alone, so the filling itself does not run into it.
         t->w.add_object(t->w.arrows_proto, nullptr)->into_container(bag);
         bag->value[0] = 1;
     },
     "факел сумку", "Не входит.\r\n", false},
    {"too_big_for_the_bag", [](DropPutTest*, OBJ_DATA*, OBJ_DATA* bag) { bag->value[3] = 0; }, "факел сумку",
     "Не входит.\r\n", false},
    {"nothing_at_all",
     [](DropPutTest*, OBJ_DATA* torch, OBJ_DATA* bag) {
         destroy_object(torch);
         // Ivan must carry nothing, yet the bag must remain in reach as the target, so it moves to
         // the floor. The argument reads carried_by before the move takes the bag away from him.
         bag->into_room(bag->carried_by->in_room);
     },
     "all сумку", "У тебя ничего нет.\r\n", false},
    {"nothing_like_it", nullptr, "меч сумку", "У тебя нет ничего похожего.\r\n", false},
    {"not_into_itself", nullptr, "сумку в сумку", "У тебя нет ничего похожего.\r\n", false},
};

INSTANTIATE_TEST_SUITE_P(Put, DropPutIntoTest, ::testing::ValuesIn(dropput_put_cases),
                         [](const ::testing::TestParamInfo<DropPutCase>& info) { return info.param.name; });

TEST_F(DropPutTest, TheDumpLetsThingsRotAndTakesTheirWorth)
{
    EXPECT_EQ(run(do_put, "факел свалку"), "Ты кладёшь факел в свалку.\r\n");
    EXPECT_EQ(torch->in_obj, dump);
    // The rotting time is checked as a range, with both 100 and 200 allowed. The torch started
    // with timer 0 and cost 100, so both changes come from the put.
    EXPECT_GE(torch->timer, 100);
    EXPECT_LE(torch->timer, 200);
    EXPECT_EQ(torch->cost, 0);
}

// A refused put leaves the object as it was, even on its way to the dump.
TEST_F(DropPutTest, ThePutEventOfTheContainerKeepsTheObjectOut)
{
    // The handler sits on the container, not on the torch, and receives three arguments with the
    // object last. Timer 0 and cost 100 afterwards show that the dump's effects wait until the
    // event has let the object in.
    add_native_event(dump->events, EVENTS_OBJECT, "PUT", dropput_swallow);
    EXPECT_EQ(run(do_put, "факел свалку"), "");
    EXPECT_EQ(torch->carried_by, w.ivan);
    EXPECT_EQ(torch->timer, 0);
    EXPECT_EQ(torch->cost, 100);
    ASSERT_EQ(dropput_seen.size(), 3u);
    EXPECT_EQ(dropput_seen[2].GetPointer(), torch);
}

// ---------------------------------------------------------------------------
// The prototypes' own texts

struct DropPutMessageCase {
    const char* name;
    bool (*command)(CHAR_DATA*, char*);
    const char* argument;
    int torch_message;      // OBJ_MSG_*, or -1
    const char* torch_text; // "" given empty
    int bag_message;
    const char* bag_text;
    const char* reply;
};

class DropPutMessageTest : public DropPutTest, public ::testing::WithParamInterface<DropPutMessageCase> {};

// Gives a prototype its own text for one message; -1 leaves it alone and must be caught before it
// is used as an index. An empty text also sets bit number "which" in silent_messages, since an
// empty string by itself would look the same as no text given.
void dropput_set_message(OBJ_INDEX_DATA* proto, int which, const char* text)
{
    if (which < 0)
        return;
    set_text(proto->messages[which], text);
    if (!*text)
        proto->silent_messages |= 1u << which;
}

TEST_P(DropPutMessageTest, AGivenTextReplacesTheDefaultAndAnEmptyOneSilences)
{
    const DropPutMessageCase& c = GetParam();
    dropput_set_message(w.torch_proto, c.torch_message, c.torch_text);
    dropput_set_message(w.bag_proto, c.bag_message, c.bag_text);
    // The refusal text is reached only when the torch cannot be dropped, so those rows need the
    // flag as well as the message.
    if (c.torch_message == OBJ_MSG_NODROP)
        torch->extra_flags |= ITEM_NODROP;
    EXPECT_EQ(run(c.command, c.argument), c.reply);
}

// The put rows show the order of choice: the container's OBJ_MSG_PUTTO wins over the object's
// OBJ_MSG_PUT, which wins over the default. An empty container text still wins, so the last row
// prints nothing although the torch has a text of its own.
const DropPutMessageCase dropput_message_cases[] = {
    {"drop_default", do_drop, "факел", -1, "", -1, "", "Ты бросаешь факел.\r\n"},
    {"drop_own", do_drop, "факел", OBJ_MSG_DROP, "$c-Ti роняе$yшь|т| $o-h4.", -1, "", "Ты роняешь факел.\r\n"},
    {"drop_empty", do_drop, "факел", OBJ_MSG_DROP, "", -1, "", ""},
    {"nodrop_own", do_drop, "факел", OBJ_MSG_NODROP, "Ты не хочешь расставаться с $o5.", -1, "",
     "Ты не хочешь расставаться с факелом.\r\n"},
    {"nodrop_empty", do_drop, "факел", OBJ_MSG_NODROP, "", -1, "", ""},
    {"put_default", do_put, "факел сумку", -1, "", -1, "", "Ты кладёшь факел в сумку.\r\n"},
    {"put_objects_own", do_put, "факел сумку", OBJ_MSG_PUT, "$c-Ti пряче$yшь|т| $o-h4 в $O4.", -1, "",
     "Ты прячешь факел в сумку.\r\n"},
    {"put_containers_first", do_put, "факел сумку", OBJ_MSG_PUT, "$c-Ti пряче$yшь|т| $o-h4 в $O4.", OBJ_MSG_PUTTO,
     "$c-Ti опускае$yшь|т| $o-h4 на дно $O2.", "Ты опускаешь факел на дно сумки.\r\n"},
    {"put_container_empty", do_put, "факел сумку", OBJ_MSG_PUT, "$c-Ti пряче$yшь|т| $o-h4 в $O4.", OBJ_MSG_PUTTO, "",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Messages, DropPutMessageTest, ::testing::ValuesIn(dropput_message_cases),
                         [](const ::testing::TestParamInfo<DropPutMessageCase>& info) { return info.param.name; });

} // namespace
