// Giving and sending objects and coins: who accepts a gift, the refusals of
// a send, the coin rules, money totals beyond an int, script events that
// destroy the gift, quest refusals, pets and cursed objects.
#include "act_obj.h"

#include "adventure.h"
#include "arguments.h"
#include "clans.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "script_events.h"
#include "script_value.h"
#include "service_standins.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "util.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Ivan and Maria in the square with connections; Olga in the market.
class GiveTest : public ::testing::Test {
public:
    // Runs after the world and the capture are built, since both are members. Olga is put in the
    // market, apart from the two in the square, so a give to her finds nobody while a send can
    // reach her.
    GiveTest()
    {
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 11, w.market);
        for (OBJ_INDEX_DATA* proto : {w.torch_proto, w.bag_proto, w.arrows_proto, w.coins_proto})
            proto->wear_flags |= ITEM_TAKE;
        // Playing connections: lines held for collapsing come out only to those.
        for (CHAR_DATA* ch : {w.ivan, w.maria, olga})
            cap.attach_playing(ch);
    }

    // The give command as typed.
    void give(CHAR_DATA* ch, const char* argument)
    {
        // The command gets a writable local copy instead of the string literal; snprintf cuts it
        // at 255 characters and closes it with a zero.
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_give(ch, line);
    }
    // Calls give_or_send directly with its last argument true, which makes it a send, and passes
    // on whether anything went. The give helper above goes through the command and has no result,
    // so tests of a give look at purses, inventories and texts.
    bool send(CHAR_DATA* ch, const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        return give_or_send(ch, line, true);
    }
    // Empties the captured text of the three players. A character a test adds later is not covered
    // and needs its own take.
    void forget_output()
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria, olga})
            cap.take(ch);
    }
    // Declared before the capture, so it is built first and destroyed last: the capture goes while
    // the characters attached to it still exist.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* olga = nullptr;
};

// ---------------------------------------------------------------------------
// Consent

struct ConsentCase {
    // Also becomes the suffix of the generated test's name, so it must be unique in its table and
    // hold only letters, digits and underscores.
    const char* name;
    std::function<CHAR_DATA*(TinyWorld&)> setup; // returns the giver
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConsentCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConsentCase& c, std::ostream* os)
{
    *os << c.name;
}

class GiveConsentTest : public GiveTest, public ::testing::WithParamInterface<ConsentCase> {};

// Each setup runs after the test has cleared Maria's CONFIG_CAN_GIVE, so an accepted row owes its
// result to what its own setup changes. The stranger row changes nothing and shows the refusal the
// others start from.
const ConsentCase consent_cases[] = {
    {"stranger", [](TinyWorld& w) { return w.ivan; }, false},
    {"receiver_takes_from_anyone",
     [](TinyWorld& w) {
         // Puts back the flag the test has just cleared. This works only because the setup runs
         // after the clearing.
         w.maria->pcdata->config |= CONFIG_CAN_GIVE;
         return w.ivan;
     },
     true},
    {"same_group",
     [](TinyWorld& w) {
         // The test body undoes this grouping with group_forget once the checks are done.
         group_add_member(w.maria, w.ivan);
         return w.ivan;
     },
     true},
    {"same_clan",
     [](TinyWorld& w) {
         w.ivan->pcdata->clan = w.maria->pcdata->clan = w.clan;
         return w.ivan;
     },
     true},
    {"immortal_giver",
     [](TinyWorld& w) {
         // Only the trust is raised and the level stays as it was, so trust alone is enough to
         // pass the consent check.
         w.ivan->trust = LEVEL_IMMORTAL;
         return w.ivan;
     },
     true},
    {"receiver_asleep",
     [](TinyWorld& w) {
         // Maria's flag is still off here and Ivan is still a stranger to her; her sleep alone
         // turns the refusal into a gift.
         w.maria->position = POS_SLEEPING;
         return w.ivan;
     },
     true},
    {"charmed_group_member",
     [](TinyWorld& w) {
         group_add_member(w.maria, w.ivan);
         // The grouping is the same as in the same_group row, which is accepted. The charm flag
         // alone turns the answer to a refusal, so it has to be weighed before or above group
         // membership.
         w.ivan->affected_by |= AFF_CHARM;
         return w.ivan;
     },
     false},
    {"mobile_on_its_own", [](TinyWorld& w) { return w.add_mobile(w.wolf_proto, w.square); }, false},
};

TEST_P(GiveConsentTest, APlayerWhoTakesNoGiftsTakesThemFromHisOwnOnly)
{
    const ConsentCase& c = GetParam();
    // Has to come before the setup, because the receiver_takes_from_anyone row switches the flag
    // on again.
    w.maria->pcdata->config &= ~CONFIG_CAN_GIVE;
    CHAR_DATA* giver = c.setup(w);
    giver->silver = 10;
    // Read after the setup, so silver a setup might hand to Maria would not be mistaken for the
    // gift.
    const int before = w.maria->silver;
    // The players were attached by the fixture. A mobile giver has no connection yet and gets one
    // here, so that the checks below can treat it like the others.
    if (!giver->desc)
        cap.attach_playing(giver);
    forget_output();

    // The form is amount*coin and then the receiver. Out of 10 silver, 7 go to Maria and 3 stay;
    // on a refusal the giver still has all 10.
    give(giver, "7*silver maria");
    if (c.accepted) {
        EXPECT_EQ(w.maria->silver, before + 7);
        EXPECT_EQ(giver->silver, 3);
    } else {
        // The refusal line is compared for a player only. For a mobile giver the unmoved silver is
        // the whole proof.
        if (giver->is_pc()) {
            EXPECT_EQ(cap.text(giver), "Мария не желает принять твой подарок.\r\n");
        }
        EXPECT_EQ(w.maria->silver, before);
        EXPECT_EQ(giver->silver, 10);
    }
    // Runs for every row, grouped or not. The checks above are EXPECTs, which do not leave the
    // test on failure, so this line is reached even when one of them fails.
    group_forget(w.ivan);
}

INSTANTIATE_TEST_SUITE_P(Consent, GiveConsentTest, ::testing::ValuesIn(consent_cases),
                         [](const ::testing::TestParamInfo<ConsentCase>& info) {
                             return std::string(info.param.name);
                         });

// The wolf gives, but consent is judged by the character in ordering_master. The same wolf repeats
// the same command twice and only the master changes: Ivan shares Maria's group, Olga does not.
TEST_F(GiveTest, AMobileGivesOnBehalfOfWhoeverOrderedIt)
{
    w.maria->pcdata->config &= ~CONFIG_CAN_GIVE;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->silver = 10;
    group_add_member(w.maria, w.ivan);
    {
        // ScopedValue puts the old master back at the closing brace, so the global does not leak
        // into the second order or into later tests.
        ScopedValue<CHAR_DATA*> order(ordering_master, w.ivan);
        give(wolf, "4*silver maria");
    }
    EXPECT_EQ(w.maria->silver, 4) << "ordered by a member of her group";
    {
        ScopedValue<CHAR_DATA*> order(ordering_master, olga);
        give(wolf, "4*silver maria");
    }
    // Four silver from the first order are already there. Had the second been accepted she would
    // have 8, and the wolf's remaining 6 would have covered it.
    EXPECT_EQ(w.maria->silver, 4) << "ordered by a stranger";
    group_forget(w.ivan);
}

// ---------------------------------------------------------------------------
// Finding the receiver, and sending

TEST_F(GiveTest, MissingWordsAndAbsentReceivers)
{
    // Ivan carries nothing in any row, yet "torch olga" is answered with the missing receiver and
    // not with the missing torch: the receiver is looked up before the object. The word "to" is
    // skipped, so "torch to" reads like "torch" alone, and "torch to maria" gets as far as the
    // search for the torch.
    struct Case {
        const char* argument;
        bool send;
        const char* told;
    } cases[] = {
        {"", false, "Что дать?\r\n"},
        {"", true, "Что послать?\r\n"},
        {"torch", false, "Кому дать?\r\n"},
        {"torch to", false, "Кому дать?\r\n"},
        {"torch", true, "Кому послать?\r\n"},
        {"torch olga", false, "Тут таких нет.\r\n"},
        {"torch nobody", true, "Никого с таким именем не найдено.\r\n"},
        {"torch ivan", false, "Так не пойдёт.\r\n"},
        {"torch to maria", false, "У тебя нет ничего похожего.\r\n"},
        {"all maria", false, "У тебя ничего нет.\r\n"},
    };
    // With both players open to gifts, the lines compared below cannot come from the consent
    // check, even in the row where Ivan names himself.
    w.ivan->pcdata->config |= CONFIG_CAN_GIVE;
    w.maria->pcdata->config |= CONFIG_CAN_GIVE;
    for (const Case& c : cases) {
        // Each row compares the whole text, so what the row before left has to be emptied first.
        cap.take(w.ivan);
        if (c.send)
            send(w.ivan, c.argument);
        else
            give(w.ivan, c.argument);
        EXPECT_EQ(cap.text(w.ivan), c.told) << "'" << c.argument << "' send " << c.send;
    }
}

// The refusal comes before anything moves: the torch stays with Ivan, and the shopkeeper's
// inventory is still empty.
TEST_F(GiveTest, AShopkeeperBuysRatherThanTakesGifts)
{
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    give(w.ivan, "torch shopkeeper");
    EXPECT_EQ(cap.text(w.ivan), "Это - продавец. Чтобы продать что либо, используй команду sell.\r\n");
    EXPECT_EQ(torch->carried_by, w.ivan);
    EXPECT_EQ(keeper->carrying, nullptr);
}

struct SendCase {
    const char* name;
    // May be empty, for rows that need no preparation. Its second argument is the room the test
    // builds inside the area set as waiting_area.
    std::function<void(TinyWorld&, ROOM_INDEX_DATA* threshold)> setup;
    const char* argument;
    const char* told;
};

void PrintTo(const SendCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendRefusalTest : public GiveTest, public ::testing::WithParamInterface<SendCase> {};

// Sender and receiver are checked separately for the labyrinth and for the threshold, and each
// combination has its own line. A new refusal needs a row for each side if both can cause it.
const SendCase send_cases[] = {
    {"mobile", nullptr, "5*silver волчице", "Волчица не принимает посылок.\r\n"},
    {"receiver_takes_no_parcels", [](TinyWorld& w, ROOM_INDEX_DATA*) { w.maria->pcdata->config &= ~CONFIG_CAN_SEND; },
     "5*silver maria", "Мария не принимает посылок.\r\n"},
    {"receiver_in_labyrinth", [](TinyWorld& w, ROOM_INDEX_DATA*) { w.maria->put_in_room(w.glade, false); },
     "5*silver maria", "Мария сейчас не может принимать посылки.\r\n"},
    {"sender_in_labyrinth", [](TinyWorld& w, ROOM_INDEX_DATA*) { w.ivan->put_in_room(w.glade, false); },
     "5*silver maria", "Ты сейчас не можешь посылать посылки.\r\n"},
    {"sender_on_threshold", [](TinyWorld& w, ROOM_INDEX_DATA* t) { w.ivan->put_in_room(t, false); }, "5*silver maria",
     "Кто это? Где это?\r\n"},
    {"receiver_on_threshold", [](TinyWorld& w, ROOM_INDEX_DATA* t) { w.maria->put_in_room(t, false); },
     "5*silver maria", "Невозможно послать вещи за пределы реальности.\r\n"},
    {"to_oneself", nullptr, "5*silver ivan", "Так не пойдёт.\r\n"},
};

TEST_P(SendRefusalTest, NothingGoes)
{
    const SendCase& c = GetParam();
    AREA_DATA* threshold = w.add_area("threshold", "Преддверие", 90, 99);
    ROOM_INDEX_DATA* waiting = w.add_room(threshold, 90, "Waiting");
    // Both areas are globals, replaced for this test only. The scoped values are locals of the
    // test body, so they are restored before the fixture destroys the world that owns the areas.
    ScopedValue<AREA_DATA*> threshold_area(waiting_area, threshold);
    // The forest stands for a labyrinth instance.
    ScopedValue<AREA_DATA*> labyrinth(labyrinth_area, w.forest);
    w.forest->flags |= AREA_INSTANCE;
    // The receiver of the mobile row. It stands in the market, away from Ivan, so it is found
    // beyond his room and then refused for being a mobile.
    w.add_mobile(w.wolf_proto, w.market);
    if (c.setup)
        c.setup(w, waiting);
    // Ten silver cover the 5 that each row tries to send, so a shortage of coins can never be the
    // reason for the refusal.
    w.ivan->silver = 10;
    // Setups move characters between rooms, which may show Ivan something; only the answer to the
    // send is to be compared.
    cap.take(w.ivan);

    EXPECT_FALSE(send(w.ivan, c.argument));
    EXPECT_EQ(cap.text(w.ivan), c.told);
    EXPECT_EQ(w.ivan->silver, 10);
    EXPECT_EQ(w.maria->silver, 0);
}

INSTANTIATE_TEST_SUITE_P(Send, SendRefusalTest, ::testing::ValuesIn(send_cases),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// Three texts come from one send. The sender and the receiver read the exact sum, while Maria, who
// stands by in the square, only learns that some coins went. Of 3 gold, 2 reach Olga and 1 stays.
TEST_F(GiveTest, CoinsSentReachAPlayerElsewhere)
{
    w.ivan->gold = 3;
    EXPECT_TRUE(send(w.ivan, "2*gold olga"));
    EXPECT_EQ(olga->gold, 2);
    EXPECT_EQ(w.ivan->gold, 1);
    EXPECT_EQ(cap.text(w.ivan), "Ты посылаешь Ольге 2 золотые монеты.\r\n");
    EXPECT_EQ(cap.text(olga), "Иван посылает тебе 2 золотые монеты.\r\n");
    EXPECT_EQ(cap.text(w.maria), "Иван посылает Ольге немного монет.\r\n");
}

// ---------------------------------------------------------------------------
// Coins

struct GiftCoinCase {
    const char* name;
    int gold, silver; // given
    std::function<CHAR_DATA*(TinyWorld&)> receiver;
    const char* to_giver;
    // What should leave the giver and arrive at the receiver. Both are 0 for a refusal, and the
    // test takes the expected return value from their sum.
    int moved_gold, moved_silver;
};

void PrintTo(const GiftCoinCase& c, std::ostream* os)
{
    *os << c.name;
}

class GiveCoinsTest : public GiveTest, public ::testing::WithParamInterface<GiftCoinCase> {};

// A named function for the rows that use Maria unchanged; it fits the same std::function member as
// the lambdas that prepare a receiver.
CHAR_DATA* maria_of(TinyWorld& w)
{
    return w.maria;
}

// The test gives Ivan 10 gold and 20 silver, so 11 gold and 21 silver are each just one coin too
// many. A negative part refuses the whole gift, even when the other part could be paid.
// TargetSpec::ALL as the amount stands for all the gold carried, here 10.
const GiftCoinCase gift_coin_cases[] = {
    {"nothing", 0, 0, maria_of, "Прости, но ты не можешь этого сделать.\r\n", 0, 0},
    {"negative_gold", -1, 5, maria_of, "Прости, но ты не можешь этого сделать.\r\n", 0, 0},
    {"more_silver_than_carried", 0, 21, maria_of, "Ты не несёшь столько серебра!\r\n", 0, 0},
    {"more_gold_than_carried", 11, 0, maria_of, "Ты не несёшь столько золота!\r\n", 0, 0},
    {"gold_and_silver", 3, 5, maria_of, "Ты даёшь Марии 3 золотые и 5 серебряных монет.\r\n", 3, 5},
    {"all_gold", TargetSpec::ALL, 0, maria_of, "Ты даёшь Марии 10 золотых монет.\r\n", 10, 0},
    {"too_heavy_to_carry", 10, 0,
     [](TinyWorld& w) {
         // Maria already carries exactly her limit, so the added weight of 10 gold pushes her over
         // it.
         w.maria->carry_weight = carry_weight_limit(w.maria);
         return w.maria;
     },
     "Мария не в силах унести столько денег.\r\n", 0, 0},
    {"someone_elses_servant", 1, 0,
     [](TinyWorld& w) {
         CHAR_DATA* servant = w.add_mobile(w.wolf_proto, w.square);
         servant->undead = NEW_RECORD UNDEAD_DATA;
         return servant;
     },
     "Волчица не возьмёт у тебя деньги.\r\n", 0, 0},
    {"changer_below_its_least", 0, 20,
     [](TinyWorld& w) {
         CHAR_DATA* changer = w.add_mobile(w.wolf_proto, w.square);
         // Twenty silver are below the 105 the changer asks for, so it answers with its terms and
         // the coins stay with Ivan instead of being taken and changed.
         changer->act |= ACT_CHANGER;
         return changer;
     },
     "# Волчица говорит тебе 'Прошу прощения, но для обмена нужно хотя бы 105 серебряных монет или одна "
     "золотая.'\r\n",
     0, 0},
};

TEST_P(GiveCoinsTest, MovesTheCoinsOrTellsWhyNot)
{
    const GiftCoinCase& c = GetParam();
    w.ivan->gold = 10;
    w.ivan->silver = 20;
    w.maria->pcdata->config |= CONFIG_CAN_GIVE;
    CHAR_DATA* receiver = c.receiver(w);
    forget_output();

    // give_money must return true exactly when coins move: 3 gold and 5 silver sum to 8 and expect
    // true, a refused row sums to 0 and expects false.
    EXPECT_EQ(give_money(w.ivan, receiver, c.gold, c.silver, false), c.moved_gold + c.moved_silver > 0);
    EXPECT_EQ(cap.text(w.ivan), c.to_giver);
    EXPECT_EQ(w.ivan->gold, 10 - c.moved_gold);
    EXPECT_EQ(w.ivan->silver, 20 - c.moved_silver);
    EXPECT_EQ(receiver->gold, c.moved_gold);
    EXPECT_EQ(receiver->silver, c.moved_silver);
    // Two rows get here, gold_and_silver and all_gold, and the sums in the expected text are
    // written out for them. A new row that moves gold to Maria has to extend this text as well.
    if (receiver == w.maria && c.moved_gold) {
        EXPECT_NE(w.ivan->comm & COMM_WILLSAVE, 0) << "the giver is saved";
        EXPECT_EQ(cap.text(w.maria), std::string("Иван даёт тебе ") +
                                         (c.moved_silver ? "3 золотые и 5 серебряных" : "10 золотых") + " монет.\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Coins, GiveCoinsTest, ::testing::ValuesIn(gift_coin_cases),
                         [](const ::testing::TestParamInfo<GiftCoinCase>& info) {
                             return std::string(info.param.name);
                         });

// A bystander is told of the gift without its size: even a single gold coin is seen as some coins.
TEST_F(GiveTest, TheRoomSeesSomeCoinsChangeHands)
{
    CHAR_DATA* boris = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 10, w.square);
    // The fixture attaches only its own three players, so Boris needs his own connection before
    // his text can be read.
    cap.attach_playing(boris);
    w.maria->pcdata->config |= CONFIG_CAN_GIVE;
    w.ivan->gold = 1;
    give(w.ivan, "1*gold maria");
    EXPECT_EQ(cap.text(boris), "Иван даёт Марии немного монет.\r\n");
}

// BRIBE handlers of the tests record the amount they were offered.
int64_t offered_bribe = -1;
// When set, the handler returns 1, which makes give_money fail and leave the coins with the giver.
bool swallow_bribe = false;

// The handler is a plain function with no access to the fixture, which is why it talks to the
// tests through file-level variables. The amount arrives as the third argument, in silver: 5 gold
// are offered as 500.
ScriptValue record_bribe(const Vector<ScriptValue>& args)
{
    offered_bribe = args[2].GetInt();
    return ScriptValue(swallow_bribe ? 1 : 0);
}

class BribeTest : public GiveTest {
public:
    // The variables outlive a single test, so they are reset here. The start value -1 is no
    // possible offer and therefore means the handler was not called.
    BribeTest()
    {
        offered_bribe = -1;
        swallow_bribe = false;
        // Only an immortal carries 25 million gold: they weigh 5 million.
        w.maria->level = LEVEL_IMMORTAL;
        add_native_event(w.maria->events, EVENTS_MOBILE, "BRIBE", record_bribe);
    }
};

// 25000000 gold at 100 silver each, plus 7 silver, make 2500000007. An int ends at 2147483647, a
// little over 21.4 million gold, so the handler, the log line and the purses must all agree
// without wrapping or clamping.
TEST_F(BribeTest, MoneyBeyondTwentyOneMillionGoldIsCountedInFull)
{
    w.ivan->gold = 25000000;
    w.ivan->silver = 7;
    // Has to exist before the gift, as the log line is written during it.
    LogCapture log;
    ASSERT_TRUE(give_money(w.ivan, w.maria, 25000000, 7, false));
    EXPECT_EQ(offered_bribe, 2500000007);
    EXPECT_NE(log.text().find("Give 2500000007 coins from char Ivan [0] to char Maria [0]."), std::string::npos)
        << log.text();
    EXPECT_EQ(w.maria->gold, 25000000);
    EXPECT_EQ(w.maria->silver, 7);
}

// The first gift is swallowed, so Ivan keeps his 5 gold and can spend them on the send that
// follows. The handler would still swallow a bribe then, so the send succeeding shows that it is
// not consulted.
TEST_F(BribeTest, ASwallowedBribeMovesNothingAndASendAsksNone)
{
    swallow_bribe = true;
    w.ivan->gold = 5;
    EXPECT_FALSE(give_money(w.ivan, w.maria, 5, 0, false));
    EXPECT_EQ(offered_bribe, 500);
    EXPECT_EQ(w.ivan->gold, 5);
    EXPECT_EQ(w.maria->gold, 0);

    // Cleared of the 500 from the first gift, so that a value still at -1 proves the send skipped
    // the handler.
    offered_bribe = -1;
    EXPECT_TRUE(give_money(w.ivan, w.maria, 5, 0, true));
    EXPECT_EQ(offered_bribe, -1);
    EXPECT_EQ(w.maria->gold, 5);
}

// Giving from cover switches on the sight of a hidden actor for the length
// of the give only.
int64_t hiding_seen = -1;

// Runs in the middle of a give, so it reads mud_state while the switch is in force. Returning 0
// lets the coins pass.
ScriptValue note_sight(const Vector<ScriptValue>&)
{
    hiding_seen = mud_state & MUD_RACE_HIDING;
    return ScriptValue(0);
}

TEST_F(GiveTest, TheSightSwitchLastsForTheGiveOfAHiddenGiver)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    add_native_event(wolf->events, EVENTS_MOBILE, "BRIBE", note_sight);
    const struct {
        // The affect flag Ivan hides behind, and below it the value of the switch the handler
        // should see. The last row has no cover and expects 0.
        int64_t cover;
        int64_t seen;
    } cases[] = {{AFF_HIDE, MUD_RACE_HIDING}, {AFF_MASQUERADE, MUD_RACE_HIDING}, {0, 0}};
    for (const auto& c : cases) {
        // The silver coin of the row before went to the wolf, so Ivan gets a new one each time.
        // The next line assigns the flags instead of adding to them, which drops the previous
        // cover.
        w.ivan->silver = 1;
        w.ivan->affected_by = c.cover;
        // Neither of the expected values is -1, so a row cannot pass when the handler did not run,
        // not even the one that expects 0.
        hiding_seen = -1;
        give(w.ivan, "1*silver волчице");
        EXPECT_EQ(hiding_seen, c.seen) << c.cover;
        EXPECT_EQ(mud_state & MUD_RACE_HIDING, 0) << "put back afterwards";
    }
}

// ---------------------------------------------------------------------------
// Objects

// A money object of the tiny world's coin prototype.
OBJ_DATA* coins_object(TinyWorld& w, CHAR_DATA* carrier, int gold, int silver)
{
    // Silver goes into value[0] and gold into value[1], the reverse of this function's parameter
    // order. The cost set at the end is clamped to INT_MAX, so for huge sums it no longer tells
    // the real worth and the two values do.
    OBJ_DATA* coins = create_object(w.coins_proto, 0, false);
    coins->value[0] = silver;
    coins->value[1] = gold;
    coins->weight = 1;
    coins->cost = 0;
    coins->into_inventory(carrier);
    // Its worth, as money is made: had it been set before, the carrier's
    // purse would have swallowed the object at once.
    coins->cost = int(std::min<int64_t>(int64_t(gold) * 100 + silver, INT_MAX));
    return coins;
}

// The object holds 25000000 gold and 3 silver, 2500000003 in silver, while its cost is clamped to
// 2147483647. The log must show the full sum, so the total has to come from the stored coins and
// not from the cost.
TEST_F(GiveTest, AMoneyObjectBecomesCoinsCountedOnce)
{
    w.maria->pcdata->config |= CONFIG_CAN_GIVE;
    w.ivan->level = LEVEL_IMMORTAL;
    OBJ_DATA* coins = coins_object(w, w.ivan, 25000000, 3);
    // Makes sure the object was not turned into coins on entering Ivan's inventory; the rest of
    // the test would then be about something else.
    ASSERT_EQ(coins->carried_by, w.ivan);
    LogCapture log;
    EXPECT_TRUE(give_obj(w.ivan, coins, w.maria, false));
    EXPECT_NE(log.text().find("Give 2500000003 coins from char Ivan [0] to char Maria [0]."), std::string::npos)
        << log.text();
    EXPECT_EQ(w.maria->gold, 25000000);
    EXPECT_EQ(w.maria->silver, 3);
    EXPECT_FALSE(coins->valid) << "the coins are in the purse, not in the bag";
    EXPECT_EQ(w.maria->carrying, nullptr);
}

// A GIVE handler that destroys the gift.
ScriptValue destroy_the_gift(const Vector<ScriptValue>& args)
{
    // The gift is the first argument and is destroyed while the give is still working with it, so
    // the code that called the handler must not go on using the object as if it were carried.
    destroy_object(static_cast<OBJ_DATA*>(args[0].GetPointer()));
    return ScriptValue(0);
}

TEST_F(GiveTest, AGiftItsScriptDestroysEndsTheGive)
{
    w.maria->pcdata->config |= CONFIG_CAN_GIVE;
    // The object given last stands first in the inventory, so the bag is handed over before the
    // torch. The torch then meets its handler while the bag still waits behind it.
    OBJ_DATA* kept = w.give_object(w.bag_proto, w.ivan);
    OBJ_DATA* cursed = w.give_object(w.torch_proto, w.ivan);
    add_native_event(cursed->events, EVENTS_OBJECT, "GIVE", destroy_the_gift);
    ASSERT_EQ(w.ivan->carrying, cursed) << "the walk meets the doomed gift first";
    forget_output();

    give(w.ivan, "all maria");
    EXPECT_FALSE(cursed->valid);
    EXPECT_EQ(kept->carried_by, w.ivan) << "the walk ends with the vanished gift";
    EXPECT_EQ(w.maria->carrying, nullptr);
    // Nothing is reported either: Ivan gets no line saying that he gave the torch.
    EXPECT_EQ(cap.text(w.ivan), "");
}

// A quest of Ivan's that answers every gift to a mobile.
class GiftQuest : public QUEST_DATA {
public:
    bool save(FILE*) const override { return true; }
    bool read(FILE*) override { return true; }
    void describe(String&) const override {}
    void offer(CHAR_DATA*, CHAR_DATA*, int) override {}
    void stat(CHAR_DATA*) const override {}
    bool on_kill(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) override { return false; }
    // Returns whatever the test has set. With -1 the gift is refused and goes back to the giver;
    // with 1 it is kept by the receiver.
    int on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) override { return answer; }
    void on_look_char(CHAR_DATA*, CHAR_DATA*) override {}
    // Counts the calls, so a test can tell whether the gift was reported to the quest of the one
    // who ordered it.
    void on_obj_taken(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) override { ++taken; }
    void on_pet_brought(CHAR_DATA*, CHAR_DATA*) override {}
    void on_char_extracted(CHAR_DATA*) override {}
    void on_end() override {}

    int answer = -1;
    int taken = 0;
};

TEST_F(GiveTest, AQuestThatRefusesTheGiftLeavesItWithTheGiver)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    auto* quest = NEW_RECORD GiftQuest;
    quest->questor = 3000;
    quest->target = 5000;
    // The test keeps its own pointer to the quest, because it changes the answer between the two
    // gifts.
    w.ivan->pcdata->quests.push_back(quest);
    // Five arrows of weight 10 in one heap, offered two at a time.
    w.arrows_proto->weight = 10;
    OBJ_DATA* arrows = create_object(w.arrows_proto, -1, false);
    arrows->extra_flags |= ITEM_DIVISIBLE;
    // The heap's weight carries its number: 50 at 10 apiece are five arrows.
    arrows->weight = 50;
    arrows->into_inventory(w.ivan);

    // Two arrows are split off as a part of weight 20, offered and refused. They must rejoin the
    // 30 left behind, making 50 again, and no second heap may remain in Ivan's inventory.
    give(w.ivan, "2*стрелы волчице");
    EXPECT_EQ(wolf->carrying, nullptr);
    ASSERT_TRUE(arrows->valid);
    EXPECT_EQ(arrows->carried_by, w.ivan);
    EXPECT_EQ(arrows->weight, 50) << "the part offered went back to its heap";
    EXPECT_EQ(arrows->next_content, nullptr);

    // The same command with a willing quest: the part of 20 stays with the wolf and the heap keeps
    // 30.
    quest->answer = 1;
    give(w.ivan, "2*стрелы волчице");
    ASSERT_NE(wolf->carrying, nullptr);
    EXPECT_EQ(wolf->carrying->weight, 20);
    EXPECT_EQ(arrows->weight, 30);
    EXPECT_EQ(quest->taken, 0) << "nobody ordered the give";
}

// The servant hands over the torch, but the quest that hears of it belongs to Ivan, who is set as
// the ordering master. The servant itself has no quest, so the count of 1 can only come through
// the master.
TEST_F(GiveTest, AGiftMadeOnOrdersIsTakenByWhoeverOrderedIt)
{
    auto* quest = NEW_RECORD GiftQuest;
    quest->answer = 0;
    w.ivan->pcdata->quests.push_back(quest);
    w.maria->pcdata->config |= CONFIG_CAN_GIVE;
    CHAR_DATA* servant = w.add_mobile(w.wolf_proto, w.square);
    OBJ_DATA* torch = w.give_object(w.torch_proto, servant);
    {
        ScopedValue<CHAR_DATA*> order(ordering_master, w.ivan);
        give(servant, "torch maria");
    }
    EXPECT_EQ(torch->carried_by, w.maria);
    EXPECT_EQ(quest->taken, 1);
}

TEST_F(GiveTest, APetTakesFromItsOwnerOnly)
{
    CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
    pet->act |= ACT_PET;
    // The bond is set on both sides by hand, master on the pet and pet on the owner, and both are
    // cleared at the end of the test.
    pet->master = w.ivan;
    w.ivan->pet = pet;
    OBJ_DATA* from_owner = w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* from_stranger = w.give_object(w.torch_proto, w.maria);
    forget_output();

    // The stranger tries first and keeps her torch. Both torches come from one prototype, so the
    // giver is the only difference between the two attempts.
    give(w.maria, "torch волчице");
    EXPECT_EQ(from_stranger->carried_by, w.maria);
    EXPECT_EQ(cap.text(w.maria), "Волчица ничего у тебя не возьмёт.\r\n");

    // Ivan stands in the same square and may have seen part of Maria's attempt, while his own text
    // is compared as a whole.
    cap.take(w.ivan);
    give(w.ivan, "torch волчице");
    EXPECT_EQ(from_owner->carried_by, pet);
    EXPECT_EQ(cap.text(w.ivan), "Ты даёшь факел волчице.\r\n");
    pet->master = nullptr;
    w.ivan->pet = nullptr;
}

TEST_F(GiveTest, ACursedObjectChangesHandsOnlyWithAnImmortal)
{
    struct Case {
        const char* name;
        int giver_trust, receiver_trust;
        bool moves;
    } cases[] = {
        {"mortal_to_mortal", 0, 0, false},
        {"immortal_giver", LEVEL_IMMORTAL, 0, true},
        {"immortal_receiver", 0, LEVEL_IMMORTAL, true},
    };
    w.maria->pcdata->config |= CONFIG_CAN_GIVE;
    // Each row makes a new torch, and a refused one stays with Ivan. Passing the object itself to
    // give_obj, instead of typing its name, keeps such leftovers from being picked up. Both trusts
    // are assigned anew, so nothing carries over from the row before.
    for (const Case& c : cases) {
        OBJ_DATA* cursed = w.give_object(w.torch_proto, w.ivan);
        cursed->extra_flags |= ITEM_NODROP;
        w.ivan->trust = c.giver_trust;
        w.maria->trust = c.receiver_trust;
        EXPECT_EQ(give_obj(w.ivan, cursed, w.maria, false), c.moves) << c.name;
        EXPECT_EQ(cursed->carried_by, c.moves ? w.maria : w.ivan) << c.name;
    }
}

} // namespace
