// Groups: pet subgroups, leaders leaving, groups dissolving, orders to
// followers that still wait, sharing money and the group talk. After every
// step no group may be left with one member or a dangling parent link.
#include "group.h"

#include "db.h"
#include "fight.h"
#include "handlers.h"
#include "movement.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Ivan, Maria and Olga in the square with connections; two wolves beside
// them.
class GroupTest : public ::testing::Test {
public:
    GroupTest()
    {
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 11, w.square);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        she_wolf = w.add_mobile(w.wolf_proto, w.square);
        // Playing connections: the group table's collapsed lines come out
        // only to those.
        for (CHAR_DATA* ch : {w.ivan, w.maria, olga})
            cap.attach_playing(ch);
    }
    // Some scenarios force the random draw. Resetting it here, and not at the end of a scenario,
    // keeps it from leaking into later tests even when an ASSERT leaves the steps early.
    ~GroupTest() override { random_set_override(0); }

    // Runs a command and then checks the groups' rules.
    void run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument)
    {
        // Commands take a writable line, so the constant argument is copied first; anything beyond
        // 255 characters would be cut.
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        command(ch, line);
        EXPECT_STREQ(group_invariant_fault(), "") << "after '" << argument << "'";
    }
    // For steps that change groups without going through run(), such as set_pet, dismiss_pet or
    // remove_char_from_world.
    void checked() { EXPECT_STREQ(group_invariant_fault(), ""); }

    // Maria leads the others, each following her first.
    void maria_leads(std::initializer_list<CHAR_DATA*> members)
    {
        // Following has to come before grouping: do_group refuses someone who neither follows the
        // leader nor is in the group, as the grouping_refusals scenario shows.
        for (CHAR_DATA* ch : members) {
            run(do_follow, ch, "maria");
            run(do_group, w.maria, ch->name);
        }
        // Clears the captures of all three players, members or not, so that a scenario can compare
        // whole texts from here on.
        for (CHAR_DATA* ch : {w.ivan, w.maria, olga})
            cap.take(ch);
    }

    // Must stay above the capture: members are destroyed in reverse order, so the capture goes
    // while its characters still exist.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* olga = nullptr;
    CHAR_DATA* wolf = nullptr;
    CHAR_DATA* she_wolf = nullptr;
};

struct Scenario {
    // Becomes part of the test's name, so it may hold just letters, digits and underscores and
    // must be unique in its table.
    const char* name;
    std::function<void(GroupTest&, TinyWorld&, CHAR_DATA* olga, CHAR_DATA* wolf)> steps;
};

// Without this googletest would print the parameter as raw bytes in its messages.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class GroupScenarioTest : public GroupTest, public ::testing::WithParamInterface<Scenario> {};

// Every row runs in a fixture of its own, so each starts with the same world, no groups and empty
// captures. The steps may therefore leave the groups in any state that keeps the rules.
const Scenario scenarios[] = {
    {"player_with_pet_joins_as_pet_subgroup",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA*, CHAR_DATA* wolf) {
         // The pet comes before the grouping, so Ivan already heads a group of his own creatures
         // when Maria takes him in. That group has to be hung whole under hers, with Ivan still
         // leading it.
         w.ivan->set_pet(wolf);
         t.checked();
         t.maria_leads({w.ivan});
         GROUP* group = group_find(w.maria);
         ASSERT_NE(group, nullptr);
         EXPECT_EQ(group->leader, w.maria);
         EXPECT_FALSE(group->is_pets());
         ASSERT_EQ(group->subgroups.size(), 1u);
         GROUP* pets = group->subgroups[0];
         EXPECT_TRUE(pets->is_pets());
         EXPECT_EQ(pets->leader, w.ivan);
         EXPECT_EQ(pets->parent, group);
         // A search from inside the pet subgroup climbs to the outermost group, so the wolf, Ivan
         // and Maria all share one answer.
         EXPECT_EQ(group_find(wolf), group);
         EXPECT_EQ(group_find(w.ivan), group);
         // Asked both ways round, because the answer must not depend on which of the two sits in
         // the subgroup.
         EXPECT_TRUE(in_same_group(wolf, w.maria));
         EXPECT_TRUE(in_same_group(w.maria, wolf));
         EXPECT_TRUE(in_same_group(w.ivan, w.maria));
     }},
    {"leader_of_three_leaves_first_drawn",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA* olga, CHAR_DATA*) {
         t.maria_leads({w.ivan, olga});
         random_set_override(-1); // the lowest draw
         t.run(do_group, w.maria, "-quit");
         GROUP* group = group_find(w.ivan);
         ASSERT_NE(group, nullptr);
         // Two members remain when Maria goes. The lowest draw makes Ivan their new leader, and
         // the group lives on without her.
         EXPECT_EQ(group->leader, w.ivan);
         EXPECT_TRUE(in_same_group(w.ivan, olga));
         EXPECT_FALSE(in_same_group(w.ivan, w.maria));
         EXPECT_EQ(group_find(w.maria), nullptr);
         // Maria is the one who quits, yet she reads that each of the others leaves her group.
         EXPECT_EQ(t.cap.take(w.maria), "Иван покидает твою группу.\r\nОльга покидает твою группу.\r\n");
     }},
    {"leader_of_three_leaves_last_drawn",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA* olga, CHAR_DATA*) {
         t.maria_leads({w.ivan, olga});
         // Forces the draw to the other end, so the choice falls on Olga this time.
         random_set_override(1);
         t.run(do_group, w.maria, "-quit");
         GROUP* group = group_find(olga);
         ASSERT_NE(group, nullptr);
         EXPECT_EQ(group->leader, olga);
         // Naming a new leader in the group is not enough: the leader pointer of the remaining
         // member must move to her too.
         EXPECT_EQ(w.ivan->leader, olga);
     }},
    {"two_become_none",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA*, CHAR_DATA*) {
         t.maria_leads({w.ivan});
         t.run(do_group, w.ivan, "-quit");
         EXPECT_EQ(group_find(w.ivan), nullptr);
         EXPECT_EQ(group_find(w.maria), nullptr);
         // With Ivan gone Maria would be a group of one, which the rules forbid. The group is
         // taken off the list and the leader pointers of its members are cleared.
         EXPECT_TRUE(get_group_list().empty());
         EXPECT_EQ(w.ivan->leader, nullptr);
         EXPECT_EQ(t.cap.take(w.ivan), "Ты покидаешь группу Марии.\r\n");
         EXPECT_EQ(t.cap.take(w.maria), "Иван покидает твою группу.\r\n");
     }},
    {"member_leaving_keeps_his_pet_subgroup",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA*, CHAR_DATA* wolf) {
         w.ivan->set_pet(wolf);
         t.maria_leads({w.ivan});
         t.run(do_group, w.ivan, "-quit");
         EXPECT_EQ(group_find(w.maria), nullptr);
         // Ivan leaves together with his wolf. Their subgroup is cut from Maria's group and stands
         // alone with no parent, while Maria, left single, has no group any more.
         GROUP* pets = group_find(w.ivan);
         ASSERT_NE(pets, nullptr);
         EXPECT_TRUE(pets->is_pets());
         EXPECT_EQ(pets->parent, nullptr);
         EXPECT_TRUE(in_same_group(w.ivan, wolf));
         // Only his own creatures are left to him.
         t.cap.take(w.ivan);
         t.run(do_group, w.ivan, "-quit");
         // "-quit" does not part an owner from his creatures; he is told to dismiss them instead,
         // and the pet group stays.
         EXPECT_EQ(t.cap.take(w.ivan),
                   "Чтобы избавиться от своих подчинённых, напиши прогнать всех.\r\n");
     }},
    {"lost_pet_returns_owner_to_the_group",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA*, CHAR_DATA* wolf) {
         // Here the leader herself owns the pet, so she belongs to the main group through a pet
         // subgroup until the wolf is dismissed.
         w.maria->set_pet(wolf);
         t.maria_leads({w.ivan});
         dismiss_pet(w.maria);
         t.checked();
         GROUP* group = group_find(w.maria);
         ASSERT_NE(group, nullptr);
         EXPECT_TRUE(group->subgroups.empty());
         // With the subgroup list empty, this shows that Maria has moved back into the main group
         // itself. Losing the pet must neither drop her from it nor leave an empty subgroup
         // behind.
         EXPECT_TRUE(group->holds(w.maria, false));
         EXPECT_TRUE(group->holds(w.ivan, false));
         // One entry in the list means the emptied pet group has not stayed on as a group of its
         // own.
         EXPECT_EQ(get_group_list().size(), 1u);
     }},
    {"member_leaving_the_world",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA* olga, CHAR_DATA* wolf) {
         olga->set_pet(wolf);
         t.maria_leads({w.ivan, olga});
         remove_char_from_world(olga);
         t.checked();
         // The flag is read after the wolf has gone, so this check needs the record to remain
         // readable after removal.
         EXPECT_FALSE(wolf->valid); // the pet went with her
         GROUP* group = group_find(w.maria);
         ASSERT_NE(group, nullptr);
         // Olga and the wolf are both out, leaving Maria and Ivan: still enough for a group.
         // Taking Ivan away as well leaves one person, so the group must dissolve.
         EXPECT_EQ(group->collect_members().size(), 2u);
         remove_char_from_world(w.ivan);
         t.checked();
         EXPECT_TRUE(get_group_list().empty());
     }},
    {"grouping_refusals",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA* olga, CHAR_DATA* wolf) {
         // Three refusals in a row, read in one go below: herself, someone who does not follow
         // her, and a creature that is not hers.
         t.run(do_group, w.maria, "maria");
         t.run(do_group, w.maria, "ivan");
         t.run(do_group, w.maria, "wolf");
         EXPECT_EQ(t.cap.take(w.maria), "Это как?\r\nИван не следует за тобой и не в твоей группе.\r\n"
                                        "Волчица не принадлежит тебе.\r\n");
         t.maria_leads({w.ivan});
         // Ivan is a member now but does not lead, so he may not bring in others.
         t.run(do_group, w.ivan, "olga");
         EXPECT_EQ(t.cap.take(w.ivan), "Ты - не лидер группы.\r\n");
         EXPECT_FALSE(in_same_group(olga, w.ivan));
         (void)wolf;
     }},
    {"leader_drops_a_member",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA* olga, CHAR_DATA*) {
         t.maria_leads({w.ivan, olga});
         // Naming someone who is already a member puts him out instead of adding him. He stops
         // following as well, while Olga and Maria are still two and keep the group.
         t.run(do_group, w.maria, "ivan");
         EXPECT_EQ(w.ivan->master, nullptr);
         EXPECT_FALSE(in_same_group(w.ivan, w.maria));
         EXPECT_TRUE(in_same_group(olga, w.maria));
         EXPECT_EQ(t.cap.take(w.maria), "Ты исключаешь Ивана из своей группы.\r\n");
         EXPECT_EQ(t.cap.take(w.ivan), "Мария исключает тебя из её группы.\r\n");
     }},
    {"member_changes_groups",
     [](GroupTest& t, TinyWorld& w, CHAR_DATA* olga, CHAR_DATA*) {
         t.maria_leads({w.ivan});
         // Ivan turns to another leader without quitting first. By the time Olga groups him he
         // must be out of Maria's group, or he would belong to two at once; hers then has one
         // member left and dissolves.
         t.run(do_follow, w.ivan, "olga");
         t.run(do_group, olga, "ivan");
         EXPECT_FALSE(in_same_group(w.ivan, w.maria));
         EXPECT_TRUE(in_same_group(w.ivan, olga));
         EXPECT_EQ(group_find(w.maria), nullptr);
         // The order is part of the check: the end of the following is told before the end of the
         // membership.
         EXPECT_EQ(t.cap.take(w.maria), "Иван более не следует за тобой.\r\nИван больше не в твоей группе.\r\n");
     }},
};

TEST_P(GroupScenarioTest, KeepsGroupsWhole)
{
    GetParam().steps(*this, w, olga, wolf);
    // An ASSERT that fails inside the steps returns from the steps alone, so the rules are still
    // checked here.
    checked();
}

// The last argument names each test after its row instead of its index, for example
// Groups/GroupScenarioTest.KeepsGroupsWhole/two_become_none.
INSTANTIATE_TEST_SUITE_P(Groups, GroupScenarioTest, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Orders

class OrderTest : public GroupTest {
protected:
    // Gives Ivan two kinds of subordinate: the wolf as his pet, and the she-wolf as a charmed
    // follower linked by hand with the flag, the following and the group membership. An order to
    // all must reach both.
    OrderTest()
    {
        w.ivan->set_pet(wolf);
        she_wolf->affected_by |= AFF_CHARM;
        Add_follower(she_wolf, w.ivan);
        group_add_member(w.ivan, she_wolf);
        // Both start sitting, so that "stand" has an effect a test can see.
        wolf->position = she_wolf->position = POS_SITTING;
        for (CHAR_DATA* ch : {w.ivan, w.maria, olga})
            cap.take(ch);
    }
};

TEST_F(OrderTest, AllWaitForTheSlowestWhenOneStillWaits)
{
    // One creature still waiting holds up the whole order. The wolf, who was free, is made to wait
    // the same 6, nobody stands up, and neither Ivan nor the room hears anything.
    she_wolf->wait = 6;
    run(do_order, w.ivan, "all stand");
    EXPECT_EQ(wolf->wait, 6);
    EXPECT_EQ(she_wolf->wait, 6);
    // Ivan pays a shorter wait, 5, for an order put off; one that is carried out costs him 12, as
    // the next test shows.
    EXPECT_EQ(w.ivan->wait, 5);
    EXPECT_EQ(wolf->position, POS_SITTING);
    EXPECT_EQ(cap.text(w.ivan), "");
    EXPECT_EQ(cap.text(w.maria), "");
}

TEST_F(OrderTest, AllObeyAndTheRoomHears)
{
    run(do_order, w.ivan, "-all stand");
    EXPECT_EQ(wolf->position, POS_STANDING);
    EXPECT_EQ(she_wolf->position, POS_STANDING);
    EXPECT_EQ(w.ivan->wait, 12);
    // Compared as a prefix, since whatever the wolves' own standing up shows to Maria may come
    // after it.
    EXPECT_EQ(cap.text(w.maria).rfind("Иван командует всем 'stand'.\r\n", 0), 0u) << cap.text(w.maria);
    EXPECT_NE(cap.text(w.ivan).find("Ok.\r\n"), std::string::npos);
}

struct OrderRefusal {
    const char* name;
    const char* argument;
    const char* to_ivan;
};

void PrintTo(const OrderRefusal& c, std::ostream* os) { *os << c.name; }

class OrderRefusalTest : public OrderTest, public ::testing::WithParamInterface<OrderRefusal> {};

// In the first row the wolf is named but no command follows; in the others the command is there
// but the person is wrong.
const OrderRefusal order_refusals[] = {
    {"nothing_to_do", "wolf", "Команда (order) кому и что сделать?\r\n"},
    {"oneself", "ivan stand", "Ну-ну...\r\n"},
    {"not_a_follower", "maria stand", "Сделай это сам!\r\n"},
};

TEST_P(OrderRefusalTest, OrdersNothing)
{
    run(do_order, w.ivan, GetParam().argument);
    EXPECT_EQ(cap.text(w.ivan), GetParam().to_ivan);
    // A refused order costs no time.
    EXPECT_EQ(w.ivan->wait, 0);
    EXPECT_EQ(wolf->position, POS_SITTING);
}

INSTANTIATE_TEST_SUITE_P(Orders, OrderRefusalTest, ::testing::ValuesIn(order_refusals),
                         [](const ::testing::TestParamInfo<OrderRefusal>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(OrderTest, OrderedCommandRunsOnBehalfOfTheMasterAndRestoresIt)
{
    // A writable array, because interpret_ordered is handed a line it may change.
    char line[] = "stand";
    EXPECT_TRUE(interpret_ordered(w.ivan, wolf, line));
    EXPECT_EQ(wolf->position, POS_STANDING);
    // The master stands behind the creature just while the order runs. Afterwards the wolf must
    // answer for itself, or its later deeds would still be laid to Ivan.
    EXPECT_EQ(responsible_char(wolf), wolf);
}

// ---------------------------------------------------------------------------
// Sharing money

struct SplitCase {
    const char* name;
    // May be null. It runs after the group is made and Ivan has his 7 coins, so it can undo part
    // of that.
    std::function<void(TinyWorld&, CHAR_DATA* olga)> setup;
    const char* argument;
    const char* to_ivan;
    int ivan_silver, maria_silver, olga_silver;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class MoneySplitTest : public GroupTest, public ::testing::WithParamInterface<SplitCase> {};

// Each sharer gets the whole part of the division and Ivan keeps the rest: 7 among three is 2 each
// and 3 for him; with Olga outside the room, 7 among two is 3 and 4. With autosilver Olga still
// counts as a sharer, so Ivan keeps 3 although her silver stays 0. Two coins among three would
// give nobody anything, hence the "cheap trick" refusal. Refused rows leave all 7 with Ivan.
const SplitCase split_cases[] = {
    {"seven_among_three", nullptr, "7", "Ты делишь 7 серебряных монет. Тебе досталось 3 серебряные монеты.\r\n", 3,
     2, 2},
    {"autosilver_takes_no_silver_share",
     [](TinyWorld&, CHAR_DATA* olga) { olga->pcdata->config |= CONFIG_AUTOSILVER; }, "7",
     "Ты делишь 7 серебряных монет. Тебе досталось 3 серебряные монеты.\r\n", 3, 2, 0},
    {"outside_the_room_shares_nothing", [](TinyWorld& w, CHAR_DATA* olga) { olga->remove_from_room(false); (void)w; },
     "7", "Ты делишь 7 серебряных монет. Тебе досталось 4 серебряные монеты.\r\n", 4, 3, 0},
    {"silver_named", nullptr, "7*silver", "Ты делишь 7 серебряных монет. Тебе досталось 3 серебряные монеты.\r\n",
     3, 2, 2},
    {"negative", nullptr, "-7", "Твоей группе это не нравится.\r\n", 7, 0, 0},
    {"zero", nullptr, "0", "Ты делишь ноль монет, почему-то никто ничего не получил.\r\n", 7, 0, 0},
    {"more_than_carried", nullptr, "8", "У тебя нет такого количества денег.\r\n", 7, 0, 0},
    {"cheap_trick", nullptr, "2", "Дешёвый трюк.\r\n", 7, 0, 0},
    {"alone",
     [](TinyWorld& w, CHAR_DATA* olga) {
         // Both have to leave: with one of them still there Ivan would have someone to share with.
         group_leave_all(w.maria, nullptr, nullptr, nullptr);
         group_leave_all(olga, nullptr, nullptr, nullptr);
     },
     "7", "Все они твои.\r\n", 7, 0, 0},
    {"nothing_named", nullptr, "", "Поделить сколько?\r\n", 7, 0, 0},
};

TEST_P(MoneySplitTest, SharesAmongTheGroupInTheRoom)
{
    const SplitCase& c = GetParam();
    // Ivan leads this time: Maria and Olga follow him.
    for (CHAR_DATA* ch : {w.maria, olga}) {
        run(do_follow, ch, "ivan");
        run(do_group, w.ivan, ch->name);
    }
    // Exactly the amount the rows divide, so "7" spends his last coin and "8" is already too much.
    w.ivan->silver = 7;
    if (c.setup)
        c.setup(w, olga);
    for (CHAR_DATA* ch : {w.ivan, w.maria, olga})
        cap.take(ch);
    run(do_split, w.ivan, c.argument);
    EXPECT_EQ(cap.text(w.ivan), c.to_ivan);
    EXPECT_EQ(w.ivan->silver, c.ivan_silver);
    EXPECT_EQ(w.maria->silver, c.maria_silver);
    EXPECT_EQ(olga->silver, c.olga_silver);
    if (c.maria_silver) {
        // Maria is told her share when she gets one. The rows give her 2 or 3, so two spellings
        // are enough.
        EXPECT_EQ(cap.text(w.maria), "Иван делит 7 серебряных монет. Тебе досталось " +
                                         std::string(c.maria_silver == 2 ? "2 серебряные монеты" : "3 серебряные монеты") +
                                         ".\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Split, MoneySplitTest, ::testing::ValuesIn(split_cases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Splitting and merging heaps

struct HeapCase {
    const char* name;
    bool counted;     // a heap counted in units of 1.0 weight
    bool in_bag;      // the heap lies in a bag Ivan carries
    const char* argument;
    const char* to_ivan;
    std::vector<int> weights; // the heaps where it lay, the new piece first, in tenths
};

void PrintTo(const HeapCase& c, std::ostream* os) { *os << c.name; }

class HeapSplitTest : public GroupTest, public ::testing::WithParamInterface<HeapCase> {};

// Amounts are typed in whole units and weights are kept in tenths: "2" cuts a heap of 50 into 20
// and 30, "1.5" into 15 and 35. For a counted heap one piece weighs 10, so 50 is five pieces.
// Asking for the whole heap or more is refused, since nothing would be left over. Without a number
// the command merges instead of splitting. Refused rows keep the single heap of 50.
const HeapCase heap_cases[] = {
    {"by_weight", false, false, "arrows 2", "Ты разделяешь стрелы на две кучки весом 2.0 и 3.0.\r\n", {20, 30}},
    {"by_count", true, false, "arrows 2", "Ты разделяешь стрелы на две кучки 2 и 3.\r\n", {20, 30}},
    {"from_a_bag", false, true, "arrows from bag 1.5", "Ты разделяешь стрелы на две кучки весом 1.5 и 3.5.\r\n",
     {15, 35}},
    {"nothing_left_over", false, false, "arrows 5", "Невозможно отделить 5.0 веса от 5.0.\r\n", {50}},
    {"nothing_left_over_counted", true, false, "arrows 7", "Невозможно отделить 7 от 5.\r\n", {50}},
    {"negative", false, false, "arrows -1", "Неправильное количество.\r\n", {50}},
    {"not_a_number", false, false, "arrows two", "Неправильное количество.\r\n", {50}},
    {"merging_alone", false, false, "arrows", "Тут больше нет точно таких же стрел.\r\n", {50}},
    {"no_such_thing", false, false, "bread 1", "Ни у тебя, ни в комнате ничего такого нет.\r\n", {50}},
    {"not_in_the_bag", false, false, "arrows from bag 1", "В этом контейнере ничего такого нет.\r\n", {50}},
    {"no_container", false, false, "arrows from chest 1", "Отделить от чего?\r\n", {50}},
    {"not_a_heap", false, false, "torch 1", "Это нельзя разделить на части.\r\n", {50}},
};

// Keeps the order of the list, so comparing the result also checks that the new piece lies in
// front of the old one. Heaps inside containers are not looked into.
std::vector<int> heap_weights(OBJ_DATA* first, OBJ_INDEX_DATA* proto)
{
    std::vector<int> weights;
    for (OBJ_DATA* obj = first; obj; obj = obj->next_content)
        if (obj->prototype == proto)
            weights.push_back(obj->weight);
    return weights;
}

TEST_P(HeapSplitTest, DividesOneHeapInTwo)
{
    const HeapCase& c = GetParam();
    // Ten tenths make one piece of a counted heap; with the flag below set, the command reckons in
    // pieces and its message gives numbers instead of weights.
    w.arrows_proto->weight = c.counted ? 10 : 0;
    if (c.counted)
        w.arrows_proto->extra_flags |= ITEM_COUNTHEAP;
    // Bag and torch are given in every row, because some rows name them: the torch as a thing that
    // is no heap, the bag as a container without arrows.
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* arrows = create_object(w.arrows_proto, -1, false);
    // Weight and cost are set before the heap is put in its place, and the carried weight is read
    // after that, so the comparison at the end covers the full heap.
    arrows->weight = 50;
    arrows->cost = 100;
    if (c.in_bag)
        arrows->into_container(bag);
    else
        arrows->into_inventory(w.ivan);
    const int carried_before = w.ivan->carry_weight;
    cap.take(w.ivan);

    run(do_split, w.ivan, c.argument);
    EXPECT_EQ(cap.text(w.ivan), c.to_ivan);
    // The pieces are looked for where the heap lay: splitting in a bag must not move either of
    // them out into Ivan's hands.
    OBJ_DATA* place = c.in_bag ? bag->contains : w.ivan->carrying;
    EXPECT_EQ(heap_weights(place, w.arrows_proto), c.weights);
    EXPECT_EQ(w.ivan->carry_weight, carried_before) << "the pieces weigh what the heap did";
    int cost = 0;
    for (OBJ_DATA* obj = place; obj; obj = obj->next_content)
        if (obj->prototype == w.arrows_proto)
            cost += obj->cost;
    // Summed over whatever heaps are there, so it holds for refused rows with one heap as well as
    // for two pieces.
    EXPECT_EQ(cost, 100) << "the cost is shared, not made";
}

INSTANTIATE_TEST_SUITE_P(Heaps, HeapSplitTest, ::testing::ValuesIn(heap_cases),
                         [](const ::testing::TestParamInfo<HeapCase>& info) { return std::string(info.param.name); });

TEST_F(GroupTest, SplitHeapsMergeBackIntoOne)
{
    OBJ_DATA* arrows = create_object(w.arrows_proto, -1, false);
    arrows->weight = 50;
    arrows->into_inventory(w.ivan);
    run(do_split, w.ivan, "arrows 2");
    cap.take(w.ivan);
    cap.take(w.maria);
    // The same command without a number puts equal heaps together again, here 20 and 30 back to
    // 50. The captures were emptied just before, so the texts below come from the merging alone.
    run(do_split, w.ivan, "arrows");
    EXPECT_EQ(cap.text(w.ivan), "Ты складываешь стрелы в одну кучу.\r\n");
    EXPECT_EQ(cap.text(w.maria), "Иван складывает стрелы в одну кучу.\r\n");
    EXPECT_EQ(heap_weights(w.ivan->carrying, w.arrows_proto), std::vector<int>{50});
}

// ---------------------------------------------------------------------------
// Group talk

TEST_F(GroupTest, GroupTalkReachesTheGroupOnly)
{
    w.ivan->set_pet(wolf);
    maria_leads({w.ivan});
    // Sleep does not keep a member from hearing the group talk.
    w.maria->position = POS_SLEEPING;
    // "$n" must arrive as typed, not be replaced by a name.
    run(do_gtell, w.ivan, "привет $n");
    EXPECT_EQ(cap.text(w.ivan), "# Ты говоришь группе 'привет $n'\r\n");
    EXPECT_EQ(cap.text(w.maria), "# Иван говорит группе 'привет $n'\r\n");
    EXPECT_EQ(cap.text(olga), "");

    run(do_gtell, olga, "кто тут");
    // text() leaves the capture as it was, so finding the old line alone proves that Olga, who is
    // in no group with her, did not reach Maria.
    EXPECT_EQ(cap.text(w.maria), "# Иван говорит группе 'привет $n'\r\n");
}

TEST_F(GroupTest, GroupShowListsTheLeadersGroup)
{
    w.ivan->set_pet(wolf);
    maria_leads({w.ivan});
    // Someone without a group still gets a table, headed by her own name.
    run(do_group, olga, "");
    const std::string alone = cap.take(olga);
    EXPECT_EQ(alone.rfind("Группа Ольги:\r\n", 0), 0u) << alone;
    EXPECT_NE(alone.find("Ольга"), std::string::npos);

    // Ivan is a member and not the leader, yet the heading names Maria: a member is shown the
    // whole group he belongs to.
    run(do_group, w.ivan, "");
    const std::string shown = cap.take(w.ivan);
    EXPECT_EQ(shown.rfind("Группа Марии:\r\n", 0), 0u) << shown;
    // The pet subgroup first: its owner, then the wolf indented; the leader
    // after them.
    const size_t pet = shown.find("   [ 10 Пет] волчица");
    const size_t owner = shown.find("[ 10    ] Иван");
    const size_t leader = shown.find("[ 12 ");
    EXPECT_NE(pet, std::string::npos) << shown;
    // The first "\r\n" ends the heading, so two characters further the first row begins, and it
    // must be Ivan's.
    EXPECT_EQ(owner, shown.find("\r\n") + 2) << shown;
    EXPECT_LT(owner, pet) << shown;
    EXPECT_LT(pet, leader) << shown;
}

} // namespace

// ---------------------------------------------------------------------------
// Guarding

struct GuardCase {
    const char* name;
    // May be null. It runs after the fixture has made guarding possible, and each row spoils one
    // condition.
    std::function<void(TinyWorld&, CHAR_DATA* olga)> setup;
    const char* argument;
    const char* to_ivan;
    bool guards_maria; // afterwards
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class GuardTest : public GroupTest, public ::testing::WithParamInterface<GuardCase> {
public:
    // Meets the conditions for guarding by hand: Ivan knows the skill and Maria follows him. Only
    // her master pointer is set, so there is no group here.
    GuardTest()
    {
        w.ivan->pcdata->learned[gsn_guarding] = 75;
        w.maria->master = w.ivan;
    }
};

const GuardCase guard_cases[] = {
    {"without_the_skill", [](TinyWorld& w, CHAR_DATA*) { w.ivan->pcdata->learned[gsn_guarding] = 0; }, "maria",
     "Охpанять? Это что такое?\r\n", false},
    {"nobody_named", nullptr, "", "Кого охpанять?\r\n", false},
    {"oneself_guarding_nobody", nullptr, "ivan", "Ты и так себя охpаняешь. Веpно?\r\n", false},
    {"not_a_follower", [](TinyWorld& w, CHAR_DATA*) { w.maria->master = nullptr; }, "maria",
     "Мария не следует за тобой.\r\n", false},
    {"guarded_by_another",
     [](TinyWorld& w, CHAR_DATA* olga) {
         // The link has two ends, guarding on the guard and guarded_by in the player data of the
         // guarded; a row that fakes a guard sets both.
         olga->guarding = w.maria;
         w.maria->pcdata->guarded_by = olga;
     },
     "maria", "Марию уже охpаняет кто-то дpугой.\r\n", false},
    {"guarded_by_her",
     [](TinyWorld& w, CHAR_DATA*) {
         w.maria->guarding = w.ivan;
         w.ivan->pcdata->guarded_by = w.maria;
     },
     "maria", "Hо ведь Мария охpаняет тебя!\r\n", false},
    {"in_a_fight", [](TinyWorld& w, CHAR_DATA* olga) { w.ivan->fighting = olga; }, "maria",
     "Подожди. пусть сначала окончится битва.\r\n", false},
    {"guards", nullptr, "maria", "Ты тёпеpь охpаняешь Марию.\r\n", true},
};

TEST_P(GuardTest, LinksGuardAndGuarded)
{
    const GuardCase& c = GetParam();
    if (c.setup)
        c.setup(w, olga);
    run(do_guard, w.ivan, c.argument);
    // One row put Ivan in a fight that Olga has no part in; it is ended before the fixture is
    // taken down.
    w.ivan->fighting = nullptr;
    EXPECT_EQ(cap.text(w.ivan), c.to_ivan);
    // Compared as a bool, so a refused row fails if either end of the link was set.
    EXPECT_EQ(w.ivan->guarding == w.maria, c.guards_maria);
    EXPECT_EQ(w.maria->pcdata->guarded_by == w.ivan, c.guards_maria);
    if (c.guards_maria) {
        EXPECT_EQ(cap.text(w.maria), "Иван тёпеpь будет охpанять тебя от вpагов.\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Guard, GuardTest, ::testing::ValuesIn(guard_cases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(GroupTest, GuardingEndsOnOneselfAndWithTheGuard)
{
    w.ivan->pcdata->learned[gsn_guarding] = 75;
    w.maria->master = w.ivan;
    run(do_guard, w.ivan, "maria");
    // Naming oneself ends a guard that is on and must clear both ends; with nobody guarded the
    // same words bring just a remark, as in the table above.
    run(do_guard, w.ivan, "ivan");
    EXPECT_EQ(w.ivan->guarding, nullptr);
    EXPECT_EQ(w.maria->pcdata->guarded_by, nullptr);
    EXPECT_NE(cap.text(w.ivan).find("Ты больше не охpаняешь Марию.\r\n"), std::string::npos) << cap.text(w.ivan);

    // A guard leaving the world leaves no link behind him.
    run(do_guard, w.ivan, "maria");
    // Checked first, because the last line would also pass if the link had never been made.
    ASSERT_EQ(w.maria->pcdata->guarded_by, w.ivan);
    remove_char_from_world(w.ivan);
    EXPECT_EQ(w.maria->pcdata->guarded_by, nullptr);
}

// ---------------------------------------------------------------------------
// Pets and quitting

TEST_F(GroupTest, AbandonedPetGrievesAndStaysOutOfTheGroup)
{
    w.maria->set_pet(wolf);
    abandon_pet(w.maria);
    EXPECT_EQ(w.maria->pet, nullptr);
    EXPECT_EQ(wolf->master, nullptr);
    EXPECT_FALSE(in_same_group(wolf, w.maria));
    // Owner and pet were the whole group, so parting them leaves nothing to keep in the list.
    EXPECT_TRUE(get_group_list().empty());
    // The wolf's description in the room is rewritten, and the word for the owner is feminine
    // because Maria is.
    EXPECT_STREQ(wolf->long_descr, "Волчица горюет, брошенная своей хозяйкой...{x");
    checked();
}

TEST_F(GroupTest, QuittingDropsWhatIsLostAndMeltsWhatMelts)
{
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    ASSERT_TRUE(torch && bag);
    // Neither stays over a quit; the bag melts.
    torch->extra_flags |= ITEM_NOTSAVE;
    bag->extra_flags |= ITEM_NOTSAVE | ITEM_MELT_DROP;
    drop_for_quit(w.ivan);
    // Neither may remain with Ivan, but the torch has to be found in the room while the bag is no
    // longer a valid object.
    EXPECT_EQ(w.ivan->carrying, nullptr);
    EXPECT_EQ(torch->in_room, w.square);
    EXPECT_FALSE(bag->valid);
    const std::string seen = cap.text(w.maria);
    EXPECT_NE(seen.find("Иван роняет факел.\r\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("испаряется в дымке.\r\n"), std::string::npos) << seen;
}
