// Ordering undead servants: the orders table, the obedience rules, queued
// orders, the mode switches, renaming and taking over, the report styles,
// the thought that reaches them through `ntell`, and the status page.
#include "necros_orders.h"

#include <cstring>
#include <ostream>
#include <string>

#include "affects.h"
#include "comm.h"
#include "fight_death.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/affect_record.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

namespace {

// Ivan (level 50, wisdom 25) is an evil necromancer with every contact
// skill at 100, standing in the square. Servants are corpses of wolves made
// by the test, his unless told otherwise. Every percentage roll gives 1
// unless a test pins another.
class UndeadOrdersTest : public ::testing::Test {
public:
    // The roll override outlives a single test, so its old value is read in the initialiser list,
    // before the body pins it to 1. Pinning first would save 1 and leak it into later tests.
    UndeadOrdersTest() : saved_override_(random_override())
    {
        necro = w.ivan;
        necro->level = 50;
        necro->act |= ACT_NECROMANCER;
        necro->alignment = -1000; // the contact skills are for evil ones
        // Wisdom is the budget that a master's servants are paid from, so 25 leaves room for a
        // pair of servants in the tests that raise two, such as two ghouls at 9 apiece.
        necro->perm_stat[STAT_WIS] = 25;
        for (int sn : {gsn_mind_contact, gsn_vast_contact, gsn_far_contact})
            necro->pcdata->learned[sn] = 100;
        // Both possible masters are captured because the takeover test also reads what the old
        // master is told.
        cap.attach(necro);
        cap.attach(w.maria);
        random_set_override(1);
    }
    // The restore sits in the destructor so that it also runs when a failed ASSERT leaves a test
    // body early.
    ~UndeadOrdersTest() override { random_set_override(saved_override_); }

    // A servant of the rank that only obeys (no assist), its level given.
    CHAR_DATA* raise(int rank, CHAR_DATA* master, ROOM_INDEX_DATA* room = nullptr, int level = 40)
    {
        // A null room means the square, where the necromancer stands, so such a servant is in
        // reach without far contact.
        CHAR_DATA* servant = make_undead_servant(w, master, rank, "", room ? room : w.square);
        servant->level = level;
        // This assigns rather than adds, so a test that needs more bits must OR them in after the
        // call. Without a master the servant has no mode at all.
        servant->undead->modes = master ? UNDEAD_OBEYS : 0;
        return servant;
    }
    // The servant's reply as the master reads it.
    std::string order(CHAR_DATA* servant, const char* text, CHAR_DATA* master = nullptr)
    {
        master = master ? master : necro;
        // Drops whatever the master was sent earlier, so the text returned below belongs to this
        // order alone. The master must be attached to the capture, which the fixture does only for
        // Ivan and Maria.
        cap.take(master);
        // Goes straight to the order handling and bypasses ntell, so neither contact skills nor
        // the wait that ntell sets play a part in tests that use this helper.
        order_undead(master, servant, text);
        return cap.take(master);
    }
    // Builds the complete line, colour-free and with its line ending, so a comparison with it also
    // proves that nothing else was sent.
    static std::string says(const std::string& reply) { return "Труп волка говорит тебе '" + reply + "'\r\n"; }

    // The world is declared before the capture so that it is destroyed after it: the attached
    // characters still exist while the capture is torn down.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* necro = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The table

TEST(UndeadOrderTable, HoldsItsRowsInOrderWithSynonymsAlike)
{
    // Counts up to the first row without an English name, which is the terminator. The match with
    // UNDEAD_ORDER_ROWS is an ASSERT because the code below indexes the table by that constant.
    int rows = 0;
    while (undead_order_table[rows].name.english)
        ++rows;
    ASSERT_EQ(rows, UNDEAD_ORDER_ROWS);
    EXPECT_STREQ(undead_order_table[0].name.english, "do");
    EXPECT_STREQ(undead_order_table[UNDEAD_ORDER_ROWS - 1].name.russian, "подбирать");
    EXPECT_EQ(undead_order_table[UNDEAD_ORDER_ROWS].name.russian, nullptr);

    for (int i = 0; i < UNDEAD_ORDER_ROWS; ++i) {
        const UNDEAD_ORDER_ROW& row = undead_order_table[i];
        SCOPED_TRACE(row.name.english);
        // A row may carry out its order by a handler, by switching a mode bit or by queuing a kind
        // of order. With none of the three the word would be recognised and then have no effect.
        EXPECT_TRUE(row.handler || row.mode || row.kind) << "every order does something";
        if (i > 0) {
            EXPECT_LE(undead_order_table[i - 1].min_rank, row.min_rank) << "cleverer orders come later";
        }
        // The flag ties a row to the one right after it, so synonyms must stay adjacent when rows
        // are added or moved.
        if (!row.synonym_next)
            continue;
        // On the last real row this would read the terminator, which is still inside the table.
        const UNDEAD_ORDER_ROW& other = undead_order_table[i + 1];
        EXPECT_EQ(row.min_rank, other.min_rank);
        EXPECT_EQ(row.mode, other.mode);
        EXPECT_EQ(row.kind, other.kind);
        EXPECT_EQ(row.handler, other.handler);
        // Walks the four reply fields through pointers to members. A null reply and an empty one
        // are treated as equal here, since EXPECT_STREQ alone would tell them apart.
        for (auto reply : {&UNDEAD_ORDER_ROW::on_reply, &UNDEAD_ORDER_ROW::off_reply,
                           &UNDEAD_ORDER_ROW::missing_first, &UNDEAD_ORDER_ROW::missing_second})
            EXPECT_STREQ(row.*reply ? row.*reply : "", other.*reply ? other.*reply : "");
    }
}

// ---------------------------------------------------------------------------
// Obedience and the refusals before an order is carried out

struct OrderObedienceCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and use only
    // letters, digits and underscores.
    const char* name;
    int rank;
    // Added to the master's level of 50, so 8 gives a servant of level 58 and -1 one of level 49.
    int level_above_master;
    // Replaces the modes that raise() set, which lets a case leave the servant without full
    // obedience.
    uint32_t modes;
    int wisdom;
    bool obeys;
};

// Lets a failure message show the case by name instead of as a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const OrderObedienceCase& c)
{
    return os << c.name;
}

class UndeadObedienceTest : public UndeadOrdersTest, public ::testing::WithParamInterface<OrderObedienceCase> {};

// Uses "cancel" as the probe: on an empty queue an obedient servant answers it with nothing, so an
// empty reply means obedience and the rude one means refusal.
TEST_P(UndeadObedienceTest, RefusesBeyondItsMastersReach)
{
    const OrderObedienceCase& c = GetParam();
    necro->perm_stat[STAT_WIS] = c.wisdom;
    CHAR_DATA* servant = raise(c.rank, necro, nullptr, necro->level + c.level_above_master);
    servant->undead->modes = c.modes;

    const std::string reply = order(servant, "cancel");

    EXPECT_EQ(reply, c.obeys ? "" : says("Да пошёл ты лесом..."));
}

// The cases pin both limits at their edges. The level cases fit "master's level + 8 - rank": a
// skeleton (0) may be 8 above, a ghoul (3) 5 above, a lich (9) must be at least 1 below. For
// wisdom, a lich alone needs 11 and is refused at 10, while a ghost manages with 8. The 0x1 case
// shows that this bit by itself does not make a servant obey.
INSTANTIATE_TEST_SUITE_P(
    Ranks, UndeadObedienceTest,
    ::testing::Values(OrderObedienceCase{"skeleton_eight_above", 0, 8, UNDEAD_OBEYS, 25, true},
                      OrderObedienceCase{"skeleton_nine_above", 0, 9, UNDEAD_OBEYS, 25, false},
                      OrderObedienceCase{"lich_level_with_master", 9, 0, UNDEAD_OBEYS, 25, false},
                      OrderObedienceCase{"lich_one_below", 9, -1, UNDEAD_OBEYS, 25, true},
                      OrderObedienceCase{"lich_nine_above", 9, 9, UNDEAD_OBEYS, 25, false},
                      OrderObedienceCase{"ghoul_five_above", 3, 5, UNDEAD_OBEYS, 25, true},
                      OrderObedienceCase{"ghoul_six_above", 3, 6, UNDEAD_OBEYS, 25, false},
                      OrderObedienceCase{"one_mode_bit_only", 3, 0, 0x1, 25, false},
                      OrderObedienceCase{"lich_costs_eleven", 9, -1, UNDEAD_OBEYS, 11, true},
                      OrderObedienceCase{"lich_beyond_wisdom", 9, -1, UNDEAD_OBEYS, 10, false},
                      OrderObedienceCase{"ghost_costs_eight", 2, 0, UNDEAD_OBEYS, 8, true}),
    [](const ::testing::TestParamInfo<OrderObedienceCase>& info) { return std::string(info.param.name); });

TEST_F(UndeadOrdersTest, WisdomMustCoverEveryServantOfTheMaster)
{
    // A skeleton costs 8, so 16 pays for exactly two. The third brings the bill to 24, and then
    // even the first one raised refuses: the whole retinue is summed, not just the servant being
    // addressed.
    necro->perm_stat[STAT_WIS] = 16;
    CHAR_DATA* first = raise(0, necro);
    raise(0, necro);
    EXPECT_EQ(order(first, "cancel"), "") << "two skeletons cost 16";
    // Maria's skeleton stands in the same square, so this shows that the sum goes by master and
    // not by room.
    raise(0, w.maria);
    EXPECT_EQ(order(first, "cancel"), "") << "another master's servant costs him nothing";
    raise(0, necro);
    EXPECT_EQ(order(first, "cancel"), says("Да пошёл ты лесом..."));
}

TEST_F(UndeadOrdersTest, RefusesWhatItCannotDo)
{
    CHAR_DATA* skeleton = raise(0, necro);
    // The two share the master's wisdom of 25. If their joint cost went beyond it, the obedience
    // refusal would come instead of the replies expected below.
    CHAR_DATA* wraith = raise(6, necro);
    struct {
        CHAR_DATA* servant;
        const char* text;
        const char* reply;
    } cases[] = {
        {skeleton, "", "Не понимаю, чего Вы от меня хотите, Мастер?"},
        {skeleton, "sing", "Не понимаю, чего Вы от меня хотите, Мастер?"},
        {skeleton, "kill Maria", "Простите, Мастер, я слишком глуп для этого."},
        {skeleton, "get", "Простите, Мастер, я слишком глуп для этого."},
        {skeleton, "do", "Что сделать, Мастер?"},
        {skeleton, "имя", "Так каково моё новое имя, Мастер?"},
        {wraith, "kill", "Не понял, кого надо убить?"},
        {wraith, "steal Maria", "Не понял, что надо украсть?"},
        {wraith, "steal", "Не понял, кого надо обокрасть?"},
        {wraith, "trip", "Простите, Мастер, я не умею этого делать."},
        {wraith, "spells", "Простите, Мастер, я не знаю защитных заклинаний."},
    };
    // The cases separate several refusals: an unknown or empty word, a rank too low for the order,
    // a missing first or second argument, and an ability the servant lacks although its rank
    // allows the order. The same two servants serve throughout, so a refusal that left an order in
    // the queue would show up at once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(order(c.servant, c.text), says(c.reply));
        EXPECT_EQ(c.servant->undead->orders.size(), 0u);
    }
}

TEST_F(UndeadOrdersTest, AServantThatCannotActAnswersForItself)
{
    CHAR_DATA* servant = raise(3, necro);
    // The answer is a plain line about the servant, not its speech, and it comes before the mode
    // is touched, so the assist bit must stay clear.
    servant->position = POS_STUNNED;
    EXPECT_EQ(order(servant, "assist"), "Труп волка не готов к исполнению приказов.\r\n");
    EXPECT_EQ(servant->undead->modes & UNDEAD_ASSIST, 0u);
}

// ---------------------------------------------------------------------------
// Queued orders

TEST_F(UndeadOrdersTest, ASkeletonKeepsOneOrder)
{
    CHAR_DATA* skeleton = raise(0, necro);
    EXPECT_EQ(order(skeleton, "do dance"), says("Да, Мастер."));
    // The Russian synonym with another argument is used to show that the limit is on the queue,
    // which for rank 0 holds one order, and not on a repeated word.
    EXPECT_EQ(order(skeleton, "делать sing loudly"), says("Простите, Мастер, я не могу запомнить столько приказов."));
    ASSERT_EQ(skeleton->undead->orders.size(), 1u);
    EXPECT_EQ(skeleton->undead->orders[0].kind, UNDEAD_ORDER_DO);
    EXPECT_STREQ(skeleton->undead->orders[0].first.c_str(), "dance");
    // A "do" order keeps its text in first and aims at nobody, so its target id stays 0.
    EXPECT_EQ(skeleton->undead->orders[0].target_id, 0u);
}

TEST_F(UndeadOrdersTest, TheSameKillTwiceIsCancelled)
{
    // A recognisable id, so the check below proves that the name was resolved to this very
    // character when the order was given, not merely stored as text.
    w.maria->id = 4242;
    CHAR_DATA* ghoul = raise(3, necro);
    EXPECT_EQ(order(ghoul, "kill Maria"), says("С удовольствием, Мастер."));
    ASSERT_EQ(ghoul->undead->orders.size(), 1u);
    EXPECT_EQ(ghoul->undead->orders[0].target_id, 4242u) << "the one named in the master's room";

    // Repeating a kill works as a switch: the matching entry is taken out and nothing is added,
    // hence the different reply and the empty queue.
    EXPECT_EQ(order(ghoul, "kill Maria"), says("Ну раз Вы этого хотите, Мастер..."));
    EXPECT_EQ(ghoul->undead->orders.size(), 0u);

    // Unlike kill, "do" never cancels its twin, because doing the same thing twice is a sensible
    // request. Both entries stay.
    order(ghoul, "do dance");
    order(ghoul, "do dance");
    EXPECT_EQ(ghoul->undead->orders.size(), 2u) << "a second \"do\" is another order";
}

TEST_F(UndeadOrdersTest, AFullQueueRefusesAndCancelStillWorks)
{
    CHAR_DATA* ghoul = raise(3, necro);
    // The names differ on purpose, since a repeated kill would cancel the earlier one instead of
    // filling the queue. Three kills and the "do" below make four, which is all that a ghoul can
    // remember.
    for (const char* text : {"kill one", "kill two", "kill four"})
        EXPECT_EQ(order(ghoul, text), says("С удовольствием, Мастер."));
    EXPECT_EQ(order(ghoul, "do three"), says("Да, Мастер."));
    EXPECT_EQ(order(ghoul, "kill five"), says("Простите, Мастер, я не могу запомнить столько приказов."));
    EXPECT_EQ(ghoul->undead->orders.size(), 4u);
    // The search for a matching order has to come before the check for room. In the other order a
    // full queue would answer that it cannot remember more, and the kill could not be withdrawn.
    EXPECT_EQ(order(ghoul, "kill two"), says("Ну раз Вы этого хотите, Мастер...")) << "cancelling needs no room";
    // A bare cancel empties the remaining three entries in one go and says nothing.
    EXPECT_EQ(order(ghoul, "отменить"), "");
    EXPECT_EQ(ghoul->undead->orders.size(), 0u);
}

TEST_F(UndeadOrdersTest, AHuntNeedsAScentAndAnAlertServant)
{
    CHAR_DATA* ghost = raise(2, necro);
    EXPECT_EQ(order(ghost, "hunt Nobody"), says("Не чувствую запаха никого похожего..."));
    // Maria can be found, as the accepted order further down shows, so this refusal comes from the
    // servant's position alone.
    ghost->position = POS_SITTING;
    EXPECT_EQ(order(ghost, "искать Maria"), says("Я слишком расслаблен."));
    // Checked after both refusals: neither may leave a queue entry or the hunting bit behind, or
    // the servant would count as hunting with no quarry.
    EXPECT_EQ(ghost->undead->orders.size(), 0u);
    EXPECT_EQ(ghost->undead->modes & UNDEAD_HUNTING, 0u);

    ghost->position = POS_STANDING;
    EXPECT_EQ(order(ghost, "hunt Maria"), says("Хорошо, я буду искать, Мастер."));
    ASSERT_EQ(ghost->undead->orders.size(), 1u);
    // Asks instance_id for the expected value rather than fixing a number, as the id here is
    // whatever the world holds for Maria.
    EXPECT_EQ(ghost->undead->orders[0].target_id, unsigned(instance_id(w.maria)));
}

TEST_F(UndeadOrdersTest, TheHuntingMarkFollowsTheQueue)
{
    CHAR_DATA* ghost = raise(2, necro);
    UNDEAD_ORDER hunt;
    hunt.kind = UNDEAD_ORDER_HUNT;
    hunt.first = "Maria";
    // The entry and its bit are set by hand, together, to start from the state that a successful
    // hunt order leaves behind without going through the search for a scent.
    ghost->undead->orders.push_back(hunt);
    ghost->undead->modes |= UNDEAD_HUNTING;

    // An order of another kind makes the servant look at its queue again. The hunt is still in it,
    // so the bit must survive.
    order(ghost, "do dance");
    EXPECT_NE(ghost->undead->modes & UNDEAD_HUNTING, 0u);
    // Another word for the same hunt finds the queued entry and withdraws it. With no hunt left
    // the bit has to drop too.
    EXPECT_EQ(order(ghost, "find Maria"), says("Хорошо, Мастер, поиск прекращаю."));
    EXPECT_EQ(ghost->undead->modes & UNDEAD_HUNTING, 0u);
}

// ---------------------------------------------------------------------------
// Mode switches

struct OrderModeCase {
    const char* name;
    const char* text;
    // Whether the assist bit is set before the order; after is the state expected once it has been
    // obeyed.
    bool before;
    bool after;
};

std::ostream& operator<<(std::ostream& os, const OrderModeCase& c)
{
    return os << c.name;
}

class UndeadModeTest : public UndeadOrdersTest, public ::testing::WithParamInterface<OrderModeCase> {};

TEST_P(UndeadModeTest, AssistSwitchesAsTold)
{
    const OrderModeCase& c = GetParam();
    CHAR_DATA* ghoul = raise(3, necro);
    // Only the "on" start needs work, because raise() leaves the assist bit clear.
    if (c.before)
        ghoul->undead->modes |= UNDEAD_ASSIST;

    const std::string reply = order(ghoul, c.text);

    EXPECT_EQ((ghoul->undead->modes & UNDEAD_ASSIST) != 0, c.after);
    // The reply tells the resulting state, not the change, so "assist -on" to a servant already
    // assisting gets the same answer as a real switch.
    EXPECT_EQ(reply, says(c.after ? "Да, Мастер, я буду нападать на твоих врагов."
                                  : "Да, Мастер, я не буду нападать без команды."));
    EXPECT_EQ(ghoul->undead->modes & ~UNDEAD_ASSIST, UNDEAD_OBEYS) << "no other bit moves";
}

// A switch word sets the bit outright, a bare order flips it, and any other word leaves it as it
// was. Thus "assist maybe" keeps it on, and "assist on", lacking the dash, keeps it off. The cases
// also cover synonyms and the abbreviation "as".
INSTANTIATE_TEST_SUITE_P(Words, UndeadModeTest,
                         ::testing::Values(OrderModeCase{"on", "assist -on", false, true},
                                           OrderModeCase{"on_kept", "assist -on", true, true},
                                           OrderModeCase{"off", "assist -off", true, false},
                                           OrderModeCase{"russian_on", "ассист включить", false, true},
                                           OrderModeCase{"russian_off", "помогать выключить", true, false},
                                           OrderModeCase{"toggle_on", "help", false, true},
                                           OrderModeCase{"toggle_off", "as", true, false},
                                           OrderModeCase{"other_word_keeps_on", "assist maybe", true, true},
                                           OrderModeCase{"other_word_keeps_off", "assist on", false, false}),
                         [](const ::testing::TestParamInfo<OrderModeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(UndeadOrdersTest, WimpyAndSpellsSwitchTheirOwnWay)
{
    CHAR_DATA* mummy = raise(7, necro);
    // The escape bit is there for wimpy to clear. The cleric bit gives the servant spells to keep
    // up; a servant with no such bits answers that it knows no protective ones.
    mummy->undead->modes |= UNDEAD_ESCAPE | UNDEAD_CLERIC_SPELLS;
    EXPECT_EQ(order(mummy, "wimpy"), says("Хорошо, Мастер, я буду спасаться, когда станет тяжело."));
    EXPECT_EQ(mummy->undead->modes & (UNDEAD_WIMPY | UNDEAD_ESCAPE), UNDEAD_WIMPY) << "it stops escaping";
    EXPECT_EQ(order(mummy, "wimpy -off"), says("Понял, сражаться до последнего."));
    EXPECT_EQ(mummy->undead->modes & UNDEAD_WIMPY, 0u);

    EXPECT_EQ(order(mummy, "spells -on"), says("Хорошо, я буду поддерживать на себе защитные заклинания."));
    // Turning spells on must also mark the upkeep as due, so two bits are expected from one order.
    EXPECT_EQ(mummy->undead->modes & (UNDEAD_SPELLS | UNDEAD_SPELL_UPKEEP_DUE),
              UNDEAD_SPELLS | UNDEAD_SPELL_UPKEEP_DUE);
    EXPECT_EQ(order(mummy, "spells"), says("Понял, Мастер,- экономить ману."));
    EXPECT_EQ(mummy->undead->modes & UNDEAD_SPELLS, 0u);
}

TEST_F(UndeadOrdersTest, FollowingAndStaying)
{
    CHAR_DATA* ghoul = raise(3, necro);
    // Resting, so that the later order to follow has to bring the servant to its feet first.
    ghoul->position = POS_RESTING;
    EXPECT_EQ(order(ghoul, "follow -off"), says("Да, Мастер, я останусь здесь."));
    // The flag is the reverse of the order: "follow -off" sets stays, and following clears it.
    EXPECT_TRUE(ghoul->undead->stays);
    // Two lines are expected in this order, the servant standing up and then its answer.
    EXPECT_EQ(order(ghoul, "follow"), "Труп волка встаёт.\r\n" + says("Да, Мастер, я готов сопровождать вас."));
    EXPECT_FALSE(ghoul->undead->stays);
    EXPECT_EQ(ghoul->position, POS_STANDING) << "it gets up to go along";

    // The ride is recorded on both sides, and the test sets both. A servant being ridden cannot be
    // told to stay, and the refusal differs when the rider is the master and when it is someone
    // else.
    ghoul->rider = necro;
    necro->mount = ghoul;
    EXPECT_EQ(order(ghoul, "следовать выключить"), says("Простите, Мастер, но ведь Вы на мне едете?!"));
    EXPECT_FALSE(ghoul->undead->stays);
    ghoul->rider = w.maria;
    necro->mount = nullptr;
    EXPECT_EQ(order(ghoul, "follow -off"), says("Не могу, на мне едут."));
    ghoul->rider = nullptr;
}

TEST_F(UndeadOrdersTest, AffectsShowTheServantsOwnToTheMaster)
{
    CHAR_DATA* ghoul = raise(3, necro);
    ghoul->affected.push(make_affect(gsn_armor, AFFECT_FROM_SPELL, 480, 12, APPLY_AC, -20));
    // Gives the master a different affect, so that a list taken from the wrong character could not
    // pass for the servant's.
    necro->affected.push(make_affect(gsn_sanctuary, AFFECT_FROM_SPELL, 300, 30, APPLY_NONE, 0));
    // The returned text as the master reads it: colour codes gone, lines
    // ending in "\r\n".
    auto as_sent = [](const String& text) {
        std::string sent;
        for (const char* p = text.c_str(); *p; ++p) {
            // Skips a brace together with the character after it, and turns each newline into two
            // characters: "{Gok\n" becomes "ok\r\n". A brace at the very end has nothing to pair
            // with and is kept.
            if (*p == '{' && p[1])
                ++p;
            else
                sent += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
        }
        return sent;
    };

    const std::string list = order(ghoul, "affects");
    // Compares with the output of show() itself, so a change in the list's layout does not break
    // this test. The search for "-20" below guards against both sides being equally empty.
    EXPECT_EQ(list, as_sent(ghoul->affected.show(necro, AFFECT_SHOW_RETURN)));
    EXPECT_NE(list, as_sent(necro->affected.show(necro, AFFECT_SHOW_RETURN))) << "not the master's own";
    EXPECT_NE(list.find("-20"), std::string::npos);
    EXPECT_EQ(order(ghoul, "эффекты таблицей"),
              as_sent(ghoul->affected.show(necro, AFFECT_SHOW_TABLE | AFFECT_SHOW_RETURN)));
}

// ---------------------------------------------------------------------------
// Names

TEST_F(UndeadOrdersTest, ANameHoldsTwoToTwelveLettersOrDigits)
{
    CHAR_DATA* skeleton = raise(0, necro);
    struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Bo", true},
        {"Kostyan12", true},
        {"Абвгдежзийкл", true},
        {"яЯ", true},
        {"B", false},
        {"Абвгдежзийклм", false},
        {"Ёжик", false},
        {"ёж", false},
        {"bad_name", false},
        {"two words", false},
        {"№5", false},
    };
    // Cyrillic names are measured in letters: the twelve from А to л pass, and one more is
    // refused. Ё and ё are refused because they lie outside the run from А to я. "two words" shows
    // that the whole rest of the line is judged, since "two" alone would have been long enough.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so a refused name is seen to leave "Old" in place and not the name
        // accepted just before.
        skeleton->undead->name = "Old";
        EXPECT_EQ(order(skeleton, (std::string("rename ") + c.name).c_str()),
                  says(c.valid ? "Да, Мастер." : "Имя может состоять из 2-12 букв и цифр."));
        EXPECT_STREQ(skeleton->undead->name.c_str(), c.valid ? c.name : "Old");
    }
}

TEST_F(UndeadOrdersTest, ATrueNameHandsTheServantOverWhenTheNewMasterCanHoldIt)
{
    CHAR_DATA* servant = raise(3, w.maria);
    servant->undead->modes |= UNDEAD_OBEYS;
    servant->undead->name = "Grim";
    w.maria->level = 50;

    // A ghoul costs 9, so 8 is one short. The refusal must change nothing: neither the master nor
    // the name.
    necro->perm_stat[STAT_WIS] = 8;
    EXPECT_EQ(order(servant, "name Mine"), says("Отвали..."));
    EXPECT_EQ(servant->master, w.maria);
    EXPECT_STREQ(servant->undead->name.c_str(), "Grim");

    necro->perm_stat[STAT_WIS] = 9;
    // Something for the takeover to clear. An order from Maria must not be carried out once the
    // servant belongs to Ivan.
    UNDEAD_ORDER kill;
    kill.kind = UNDEAD_ORDER_KILL;
    servant->undead->orders.push_back(kill);
    // Empties Maria's capture so that the farewell line is the only text compared further down.
    cap.take(w.maria);
    EXPECT_EQ(order(servant, "name Mine"), says("Да, Мастер."));
    EXPECT_EQ(servant->master, necro);
    EXPECT_STREQ(servant->undead->name.c_str(), "Mine");
    EXPECT_EQ(cap.take(w.maria), "Ты больше не чувствуешь разум трупа волка.\r\n");
    EXPECT_EQ(servant->undead->orders.size(), 0u) << "it forgets the old master's orders";
    // The group has to move along with the master; both sides are checked because a servant left
    // in the old group would still count as Maria's ally.
    EXPECT_TRUE(in_same_group(servant, necro));
    EXPECT_FALSE(in_same_group(servant, w.maria));
}

// ---------------------------------------------------------------------------
// Reports

TEST_F(UndeadOrdersTest, ReportWordsPickTheStyle)
{
    CHAR_DATA* ghost = raise(2, necro);
    constexpr uint32_t STYLES = UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT;
    struct {
        const char* text;
        const char* reply;
        // Detailed reports have no bit of their own: they are what remains when neither the normal
        // nor the short bit is set, so "report long" leaves only UNDEAD_REPORTS.
        uint32_t modes; // of the reports and styles, afterwards
    } cases[] = {
        {"report", "Ясно, Мастер, буду докладывать обо всех действиях.", UNDEAD_REPORTS},
        {"report", "Понятно, не отвлекать вас.", 0},
        {"report -on", "Ясно, Мастер, буду докладывать обо всех действиях.", UNDEAD_REPORTS},
        {"докладывать краткий", "Ясно, докладывать покороче.", UNDEAD_REPORTS | UNDEAD_REPORT_SHORT},
        {"report usual", "Ясно, докладывать как обычно.", UNDEAD_REPORTS | UNDEAD_REPORT_NORMAL},
        {"report brief", "Ясно, докладывать покороче.", UNDEAD_REPORTS | UNDEAD_REPORT_SHORT},
        {"report long", "Ясно, докладывать как можно подробнее.", UNDEAD_REPORTS},
        {"report средний", "Ясно, докладывать как обычно.", UNDEAD_REPORTS | UNDEAD_REPORT_NORMAL},
        {"report loud", "Я не знаю такого режим докладов.", UNDEAD_REPORTS | UNDEAD_REPORT_NORMAL},
        {"report выключить", "Понятно, не отвлекать вас.", UNDEAD_REPORT_NORMAL},
    };
    // The rows run in sequence on one servant, so each expected value builds on the row before and
    // they cannot be reordered freely. The unknown style "loud" keeps the normal one set earlier,
    // and switching reports off then clears only their own bit, leaving the style for next time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(order(ghost, c.text), says(c.reply));
        EXPECT_EQ(ghost->undead->modes & (UNDEAD_REPORTS | STYLES), c.modes);
    }
}

// ---------------------------------------------------------------------------
// ntell

TEST_F(UndeadOrdersTest, NobodyHearsWithoutServants)
{
    necro->wait = 0;
    // An array and not a literal, because do_ntell takes a writable string.
    char text[] = "all assist";
    do_ntell(necro, text);
    EXPECT_EQ(cap.take(necro), "Никто не услышал твой мысленный голос.\r\n");
    // Calling to a group costs 12 even when nobody hears. The wait was zeroed first so that the
    // figure can only come from this call.
    EXPECT_EQ(necro->wait, 12);
}

TEST_F(UndeadOrdersTest, NtellRefusalsComeFirst)
{
    struct {
        const char* text;
        const char* answer;
    } cases[] = {
        {"", "К кому обратиться?\r\n"},
        {"Nobody assist", "Никто не услышал твой мысленный голос.\r\n"},
    };
    for (const auto& c : cases) {
        std::string line = c.text;
        // data() gives a writable, terminated buffer, also for the empty line.
        do_ntell(necro, line.data());
        EXPECT_EQ(cap.take(necro), c.answer);
    }
    // Vast contact stays at 0 from here on, which fixes the order of the checks: the sleep refusal
    // and the missing mind contact below both have to come before the complaint about groups.
    necro->pcdata->learned[gsn_vast_contact] = 0;
    char room[] = "рядом assist";
    do_ntell(necro, room);
    EXPECT_EQ(cap.take(necro), "Ты не умеешь мысленно настраиваться на группу мертвецов.\r\n");

    necro->affected_by |= AFF_SLEEP;
    char sleeping[] = "all assist";
    do_ntell(necro, sleeping);
    EXPECT_EQ(cap.take(necro), "Тебя усыпили, в таком состоянии ты не можешь приказывать.\r\n");
    necro->affected_by &= ~AFF_SLEEP;

    necro->pcdata->learned[gsn_mind_contact] = 0;
    char untaught[] = "all assist";
    do_ntell(necro, untaught);
    EXPECT_EQ(cap.take(necro), "Ты не умеешь мысленно говорить с Неупокоенными.\r\n");
}

TEST_F(UndeadOrdersTest, AllReachesLaterServantsPastOneNoLongerValid)
{
    CHAR_DATA* later = raise(3, necro);
    CHAR_DATA* gone = raise(3, necro); // the newest stands first in the list
    // Makes sure that the invalid servant really is met first; otherwise the test would pass
    // without ever stepping over it.
    ASSERT_EQ(undead_list->servant, gone);
    gone->valid = false;
    necro->wait = 0;

    char text[] = "всем assist -on";
    do_ntell(necro, text);
    // Made valid again right after the call, so that nothing later in the test or its teardown
    // works with a servant marked as gone.
    gone->valid = true;

    EXPECT_NE(later->undead->modes & UNDEAD_ASSIST, 0u);
    EXPECT_EQ(gone->undead->modes & UNDEAD_ASSIST, 0u);
    EXPECT_EQ(necro->wait, 12);
}

TEST_F(UndeadOrdersTest, NtellReachesByNameOrByRoom)
{
    CHAR_DATA* here = raise(3, necro);
    CHAR_DATA* away = raise(3, necro, w.market);
    away->undead->name = "Far";
    necro->wait = 0;

    char room_text[] = "room assist -on";
    do_ntell(necro, room_text);
    // The room word picks by the master's own room, so the servant in the market is left out
    // although far contact could reach it.
    EXPECT_NE(here->undead->modes & UNDEAD_ASSIST, 0u);
    EXPECT_EQ(away->undead->modes & UNDEAD_ASSIST, 0u);

    necro->wait = 0;
    // The name is typed in lower case while the servant is called "Far", so matching ignores case.
    char name_text[] = "-far assist -on";
    do_ntell(necro, name_text);
    EXPECT_NE(away->undead->modes & UNDEAD_ASSIST, 0u) << "far contact reaches the market";
    // Speaking to one servant by name costs 4, against 12 for a group.
    EXPECT_EQ(necro->wait, 4);
}

TEST_F(UndeadOrdersTest, FarContactStopsAtClosedRoomsAndFailedRolls)
{
    CHAR_DATA* away = raise(3, necro, w.market);
    struct {
        const char* name;
        int64_t master_room_flags;
        int64_t servant_room_flags;
        int far_contact;
        int roll;
        bool heard;
    } cases[] = {
        {"open", 0, 0, 100, 1, true},
        {"no_far_contact", 0, 0, 0, 1, false},
        {"roll_above_skill", 0, 0, 50, 51, false},
        {"master_in_safe_room", ROOM_SAFE, 0, 100, 1, false},
        {"servant_in_labyrinth", 0, ROOM_LABYRINTH, 100, 1, false},
        {"servant_in_gray_walls", 0, ROOM_GRAY_WALL, 100, 1, false},
    };
    // Each row spoils one condition of the open case. In the roll case 51 is above the far skill
    // of 50 but below the mind skill of 100, so the failure can only be far contact's. "cancel" on
    // an empty queue changes nothing, which keeps the rows independent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.square->room_flags = c.master_room_flags;
        w.market->room_flags = c.servant_room_flags;
        random_set_override(c.roll);
        EXPECT_EQ(order_one_undead(necro, away, 100, c.far_contact, "cancel"), c.heard);
    }
    // Rooms and roll go back to the state that is known to work, so the refusal below is down to
    // the area's numbers alone.
    w.square->room_flags = w.market->room_flags = 0;
    random_set_override(1);

    w.city->min_vnum = 300000;
    EXPECT_FALSE(order_one_undead(necro, away, 100, 100, "cancel")) << "nor out of the closed areas";
    w.city->min_vnum = 3000;
}

TEST_F(UndeadOrdersTest, AFrightenedServantHearsButDoesNothing)
{
    CHAR_DATA* ghoul = raise(3, necro);
    ghoul->affected_by |= AFF_UNDEAD_FEAR;
    // The result says whether the order was heard, not whether it was obeyed, so fear gives true
    // with the mode unchanged. Far contact of 0 does no harm because both stand in the same room.
    EXPECT_TRUE(order_one_undead(necro, ghoul, 100, 0, "assist -on"));
    EXPECT_EQ(ghoul->undead->modes & UNDEAD_ASSIST, 0u);

    ghoul->affected_by &= ~AFF_UNDEAD_FEAR;
    // A roll succeeds up to and including the skill: against 60, 61 fails and 60 passes.
    random_set_override(61);
    EXPECT_FALSE(order_one_undead(necro, ghoul, 60, 0, "assist -on")) << "the mind-contact roll failed";
    random_set_override(60);
    EXPECT_TRUE(order_one_undead(necro, ghoul, 60, 0, "assist -on"));
    EXPECT_NE(ghoul->undead->modes & UNDEAD_ASSIST, 0u);
}

// ---------------------------------------------------------------------------
// The status page

TEST_F(UndeadOrdersTest, StatusWithoutOrdersListsWhatTheRankMayBeOrdered)
{
    CHAR_DATA* ghoul = raise(3, necro);
    ghoul->undead->name = "Grim";
    ghoul->undead->modes |= UNDEAD_ASSIST | UNDEAD_REPORTS | UNDEAD_REPORT_SHORT;

    // The rank is printed one higher than it is stored, so 3 shows as 4. Synonyms are joined by an
    // equals sign, and the list holds only what this rank may be told. Settings out of a ghoul's
    // reach, such as wimpy and looting, have no line here but do appear on the lich's page.
    EXPECT_EQ(order(ghoul, "status"),
              "Параметры неупокоенного:\r\n"
              "Ранг: 4 (ghoul)\r\n"
              "Имя:  Grim\r\n"
              "Следует за хозяином: Да.\r\n"
              "Пытается скрыться:   Нет.\r\n"
              "Помогает в бою:      Да.\r\n"
              "Режим рапортов:      Краткий (Вкл).\r\n"
              "Пассивный режим:     Выкл.\r\n"
              "Режим спецатаки:     Выкл.\r\n"
              "Заклинания мага:     Нет.\r\n"
              "Заклинания жреца:    Нет.\r\n"
              "Приказов нет. Возможные приказы для данного ранга:,\r\n"
              "делать, статус = состояние, сброс, отменить, следовать, переименовать = имя,\r\n"
              "эффекты, бежать = убежать, охотиться = искать, докладывать, ассист = помогать,\r\n"
              "убить, спецатака, пассивно\r\n");
}

TEST_F(UndeadOrdersTest, StatusWithOrdersShowsTheQueue)
{
    CHAR_DATA* lich = raise(9, necro, nullptr, 45);
    lich->undead->stays = true;
    // The clock is a global, so it is saved here and put back at the end of the test.
    const int64_t saved_time = current_time;
    current_time = 1000;
    UNDEAD_ORDER kill;
    kill.kind = UNDEAD_ORDER_KILL;
    kill.first = "Maria";
    kill.target_id = 77;
    kill.phase = UNDEAD_PHASE_RETRY;
    // What moment means depends on the phase. For a retry it is a counter, and 4 shows as a
    // patience of 11, which fits a limit of 15. For a later attempt it is a point in time: 1030
    // against a clock of 1000 shows as 30 seconds.
    kill.moment = 4;
    UNDEAD_ORDER hunt;
    hunt.kind = UNDEAD_ORDER_HUNT;
    hunt.first = "wolf";
    hunt.phase = UNDEAD_PHASE_LATER;
    hunt.moment = 1030;
    UNDEAD_ORDER steal;
    steal.kind = UNDEAD_ORDER_STEAL;
    steal.first = "Maria";
    steal.second = "sword";
    // An order given up on has no details, so that column stays blank.
    steal.phase = UNDEAD_PHASE_GIVEN_UP;
    for (const UNDEAD_ORDER& o : {kill, hunt, steal})
        lich->undead->orders.push_back(o);

    const std::string page =
        "Параметры неупокоенного:\r\n"
        "Ранг: 10 (lich)\r\n"
        "Имя:  \r\n"
        "Следует за хозяином: Нет.\r\n"
        "Пытается скрыться:   Нет.\r\n"
        "Помогает в бою:      Нет.\r\n"
        "Режим рапортов:      Подробный (Выкл).\r\n"
        "Пассивный режим:     Выкл.\r\n"
        "Режим спецатаки:     Выкл.\r\n"
        "Режим заклинаний:    Выкл.\r\n"
        "Осторожность:        Выкл.\r\n"
        "Подбор вещей:        Выкл.\r\n"
        "Заклинания мага:     Нет.\r\n"
        "Заклинания жреца:    Нет.\r\n";
    // The parameters are the first argument, a space and the second, so an order with one argument
    // ends in a space before the line break.
    EXPECT_EQ(order(lich, "state"), page +
                                        "Приказ  |Отношение          |Подробности    |Параметры\r\n"
                                        "kill    |попробую ещё       |терпение: 11   |Maria \r\n"
                                        "hunt    |позже попробую ещё |через 30 сек.  |wolf \r\n"
                                        "steal   |бесполезно         |               |Maria sword\r\n");

    // An immortal's trust adds the Id column. Orders whose target was never set show 0 there.
    necro->trust = LEVEL_IMMORTAL;
    // Called directly, so no order is involved. The capture was emptied by order() above, and only
    // this second page is read.
    undead_show_status(necro, lich);
    EXPECT_EQ(cap.take(necro), page +
                                   "Приказ  |Отношение          |Подробности    |Id        |Параметры\r\n"
                                   "kill    |попробую ещё       |терпение: 11   |77        |Maria \r\n"
                                   "hunt    |позже попробую ещё |через 30 сек.  |0         |wolf \r\n"
                                   "steal   |бесполезно         |               |0         |Maria sword\r\n");
    current_time = saved_time;
}

} // namespace
