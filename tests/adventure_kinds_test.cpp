// The kill, steal, charm and necromancy errands: what they pay, how hard
// their targets are, how the player recognises them, their lines in the
// quest list, and what handing in, killing, stealing and taming do.
#include "adventure.h"
#include "adventure_kinds.h"

#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "fread.h"
#include "mem.h"
#include "objects.h"
#include "random.h"

#include "support/output_capture.h"
#include "support/scratch_file.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>

namespace {

// ---------------------------------------------------------------------------
// Phrase tables

TEST(AdventureKindsPhrases, TablesKeepTheirSizesEndsAndCaseLetters)
{
    int count = 0;
    const QuestPhraseTable* tables = quest_phrase_tables(count);
    // The number of phrase tables is fixed here, and the assertion stops the test at once because
    // both loops below index tables[0] to tables[count - 1]. Adding or removing a table means
    // changing this figure together with the list of eight-row names.
    ASSERT_EQ(count, 26);
    for (int t = 0; t < count; ++t) {
        const QuestPhraseTable& table = tables[t];
        SCOPED_TRACE(table.name);
        // strcmp returns 0 on a match, so each negated call is true for its own name. These four
        // tables hold eight rows and the others four, so a row index valid for K7, such as 7,
        // would run past the end of K4.
        const bool long_table = !strcmp(table.name, "K7") || !strcmp(table.name, "S8") ||
                                !strcmp(table.name, "C5") || !strcmp(table.name, "N4");
        EXPECT_EQ(table.count, long_table ? 8 : 4);
        for (int i = 0; i < table.count; ++i) {
            const std::string row = table.rows[i];
            // An empty row has to stop the test here, because the checks below read row[0] and
            // row[1].
            ASSERT_FALSE(row.empty());
            if (table.where) {
                // A case letter, a blank, and one place for the area's name.
                EXPECT_NE(std::string("RPD").find(row[0]), std::string::npos) << row;
                EXPECT_EQ(row[1], ' ') << row;
                // The first and last position of the mark agree both when it occurs once and when
                // it is absent. The next expectation rules out absence, so together they prove
                // exactly one place for the area's name.
                EXPECT_EQ(row.find("%s"), row.rfind("%s")) << row;
                EXPECT_NE(row.find("'{Y%s{w'"), std::string::npos) << row;
            } else {
                // Rows of the other tables carry no area name, so a percent sign in one would be a
                // stray format mark.
                EXPECT_EQ(row.find('%'), std::string::npos) << row;
            }
        }
    }
    // The ends of a few tables, byte for byte.
    struct End {
        const char* table;
        int row;
        const char* text;
    };
    const End ends[] = {
        {"K1", 0, "- Кое-кто крайне... крайне недоволен кое-кем."},
        {"K4", 0, "R Это где-то в районе '{Y%s{w'."},
        {"K7", 7, "Говорят, $Cv{G замочили? И ты, говорят, был$a где-то поблизости..."},
        {"S8", 0, "Прекрасно, прекрасно...(рассматривает $ov)Это стоит награды."},
        {"S8", 3, "А вот и долгожданн$fое|ый|ая|ые| $oi!(ухмыляется). Спасибо тебе!"},
        {"C5", 0, "Ха-ха-ха! $N {Gпопал$Gось|ся|ась||!{w"},
        {"N2", 3, "D Труп шляется по '{Y%s{w'."},
        {"N4", 7, "В натуре."},
        {"N5", 3, "help dbb"},
    };
    for (const End& end : ends) {
        // The search goes by name, so the order of the tables may change without breaking the
        // sample rows. A name that is not found leaves the pointer null, and the assertion after
        // the loop ends the test before the pointer is used.
        const QuestPhraseTable* table = nullptr;
        for (int t = 0; t < count; ++t)
            if (!strcmp(tables[t].name, end.table))
                table = &tables[t];
        ASSERT_NE(table, nullptr) << end.table;
        EXPECT_STREQ(table->rows[end.row], end.text) << end.table << " " << end.row;
    }
}

// ---------------------------------------------------------------------------
// Pay, with every roll forced: number_range gives the forced value clamped
// into its range, random_percent the value itself.

class ForcedRolls {
public:
    // The member initialiser runs before the body, so saved_ holds the override that was in force
    // before this object set its own. That lets guards nest, and each one puts back what it found.
    explicit ForcedRolls(int value) : saved_(random_override()) { random_set_override(value); }
    ~ForcedRolls() { random_set_override(saved_); }
    // A copy would restore the saved override a second time when it is destroyed, possibly while
    // the first guard is still meant to hold, so copying is ruled out.
    ForcedRolls(const ForcedRolls&) = delete;
    ForcedRolls& operator=(const ForcedRolls&) = delete;

private:
    int saved_;
};

// Picks which pay function the parameterised test calls, and with it how the four plain numbers of
// a PayCase are read.
enum class PayKind { Kill, Steal, Charm, Necromancy };

struct PayCase {
    const char* name;
    PayKind kind;
    // One value serves every roll of a case. In the kill rows 1 lands on the low ends, giving 10
    // gold, and 100 on the high ends, giving 30. A middle value such as 29 passes through
    // unclamped.
    int roll;
    // kill, necromancy: rating, timer; steal: flags, carrier level, player
    // level, bloodless; charm: flags, c.
    int a, b, c, d;
    QuestPay expected;
};

// Lets googletest print a failing parameter by its row name. The test names themselves come from
// the lambda passed with each table, not from here.
std::ostream& operator<<(std::ostream& os, const PayCase& c)
{
    return os << c.name;
}

class AdventureKindsPay : public ::testing::TestWithParam<PayCase> {};

TEST_P(AdventureKindsPay, FollowsTheFormula)
{
    const PayCase& c = GetParam();
    // Must stand before the switch, since the pay functions roll while they compute. The override
    // lasts until the test body ends and is then put back.
    ForcedRolls rolls(c.roll);
    QuestPay pay;
    switch (c.kind) {
    case PayKind::Kill: pay = kill_pay(c.a); break;
    case PayKind::Steal: pay = steal_pay(c.a, c.b, c.c, c.d != 0); break;
    case PayKind::Charm: pay = charm_pay(c.a, c.b); break;
    case PayKind::Necromancy: pay = necromancy_pay(c.a, c.b); break;
    }
    // The four parts are compared one by one, so a failure tells which part of the formula moved.
    EXPECT_EQ(pay.qp, c.expected.qp);
    EXPECT_EQ(pay.gold, c.expected.gold);
    EXPECT_EQ(pay.practices, c.expected.practices);
    EXPECT_EQ(pay.experience, c.expected.experience);
}

// In kill_practices_top, 390 / 13 gives b = 30 and a chance of 60, so a roll of 29 earns
// practices, clamped to 12. With roll 100 the chance of 30 fails and practices are 0. Charm quest
// points fit a roll held to 20 through 40, plus c / 5, plus 5 for a bow or minus 5 for a greeting:
// charm_plain is 30 + 70 / 5 = 44. Necromancy gold adds ten for each tick left: 10 + 10 x 10 =
// 110.
INSTANTIATE_TEST_SUITE_P(
    Table, AdventureKindsPay,
    ::testing::Values(
        // b = rating / 13 = 20: the practice chance is (b - 10) x 3 = 30.
        PayCase{"kill_low_rolls", PayKind::Kill, 1, 260, 0, 0, 0, {1 + 20 + 9, 10, 1, 90}},
        PayCase{"kill_high_rolls", PayKind::Kill, 100, 260, 0, 0, 0, {20 + 20 + 9, 30, 0, 100}},
        // A rating below 13 still counts as b = 1, and never gives practices.
        PayCase{"kill_small_rating", PayKind::Kill, 1, 12, 0, 0, 0, {1 + 1 + 9, 10, 0, 52}},
        PayCase{"kill_practices_top", PayKind::Kill, 29, 390, 0, 0, 0, {29 + 30 + 9, 29, 12, 110}},
        // Bow: f = 6; a carrier ten levels up doubles, no blood doubles again.
        PayCase{"steal_bow_high_carrier_bloodless", PayKind::Steal, 10, QUEST_BY_BOW, 20, 10, 1,
                {(6 + 10) * 4, (6 + 5) * 4, 7, 80}},
        // Greet: f = -6, m = 1; the practice chance f + 10m = 4.
        PayCase{"steal_greet_low_carrier_bloody", PayKind::Steal, 100, QUEST_BY_GREET, 19, 10, 0,
                {(-6 + 18), (-6 + 5), 0, 100}},
        PayCase{"steal_plain_carrier_at_ten_up", PayKind::Steal, 1, 0, 20, 10, 0, {9 * 2, 2 * 2, 2, 80}},
        PayCase{"charm_bow", PayKind::Charm, 1, QUEST_BY_BOW, 100, 0, 0, {5 + 20 + 20, 25, 1, 130}},
        PayCase{"charm_greet", PayKind::Charm, 100, QUEST_BY_GREET, 0, 0, 0, {-5 + 40, 55, 0, 80}},
        PayCase{"charm_plain", PayKind::Charm, 30, 0, 70, 0, 0, {30 + 14, 30, 6, 115}},
        PayCase{"necromancy_no_time_left", PayKind::Necromancy, 1, 260, 0, 0, 0, {30, 10, 1, 105}},
        PayCase{"necromancy_ten_ticks_left", PayKind::Necromancy, 1, 260, 10, 0, 0, {30, 110, 1, 105}},
        PayCase{"necromancy_high_rolls", PayKind::Necromancy, 100, 260, 3, 0, 0, {49, 30 + 30, 0, 105}}),
    [](const ::testing::TestParamInfo<PayCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The world of the errands: a witch questor in the square with Ivan, the
// wolf in the forest, a limbo area for the corpse.

constexpr int WITCH_VNUM = 3050;

// Base of every fixture below that needs characters. Googletest builds a fresh object for each
// test, so tests may change levels, flags and rooms freely. Only the globals have to be put back,
// and the destructor or the test itself does that.
class AdventureKindsWorld : public ::testing::Test {
public:
    AdventureKindsWorld()
    {
        // A fixed seed makes the rolls that a test does not force repeat from run to run.
        random_seed(2024, 61);
        saved_time_ = current_time;
        // Quest start times, ages and the player file text all derive from this clock, so a fixed
        // moment keeps the expected results stable. The old value was saved on the line before.
        current_time = 1'700'000'000;
        // The last argument is a stem followed by six case endings split by bars. The stem "ведьм"
        // with the first ending gives "ведьма", with the second "ведьмы" and with the third
        // "ведьме", the forms that the expected messages below contain.
        witch_proto = w.add_mob_proto(w.city, WITCH_VNUM, "ведьма witch", "ведьм|а|ы|е|у|ой|е");
        witch_proto->sex = SEX_FEMALE;
        witch_proto->specials.add("spec_kill_questor");
        witch = w.add_mobile(witch_proto, w.square);
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        // An empty ending leaves the stem as it is, so the nominative here is plain "Лимб" and the
        // genitive "Лимба".
        limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        corpse_proto = w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_NPC, ITEM_CORPSE_NPC, "труп corpse",
                                       "труп||а|у||ом|е волчицы");
        // Both players are captured because the recognition cases speak to Maria when they need a
        // female player. The other tests read Ivan's text.
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    // The quest lists hold raw pointers, so the quests are deleted here. The body of a destructor
    // runs before the members are destroyed, so the characters in w still exist, and clearing each
    // list keeps dangling pointers from the teardown of w. A quest that was never put in a list
    // must be deleted by its own test.
    ~AdventureKindsWorld() override
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            for (QUEST_DATA* quest : ch->pcdata->quests)
                delete quest;
            ch->pcdata->quests.clear();
        }
        current_time = saved_time_;
    }

    // A quest of the kind from the witch, in Ivan's list, started now.
    template <typename Quest>
    Quest* give(int target)
    {
        Quest* quest = NEW_RECORD Quest;
        // Derives the stored kind from the C++ type, so the two cannot disagree in a test. The
        // last branch takes every type not named above it, so a further quest type needs its own
        // comparison or it would be marked as necromancy.
        quest->kind = std::is_same_v<Quest, QUEST_KILL_DATA>    ? QUEST_KILL
                      : std::is_same_v<Quest, QUEST_STEAL_DATA> ? QUEST_STEAL
                      : std::is_same_v<Quest, QUEST_CHARM_DATA> ? QUEST_CHARM
                                                                : QUEST_NECROMANCY;
        quest->questor = WITCH_VNUM;
        // The target is a prototype number, not a single mobile. A kill quest needs target_id set
        // as well, which its tests do after this call.
        quest->target = target;
        quest->start = current_time;
        // The list takes ownership, and the fixture's destructor frees the quest. Repeated calls
        // pile up quests, which several tests use to compare two of them side by side.
        w.ivan->pcdata->quests.push_back(quest);
        return quest;
    }

    // A corpse of the mobile, as the death code leaves it, in Ivan's hands.
    OBJ_DATA* corpse_of(CHAR_DATA* mob, int timer)
    {
        OBJ_DATA* corpse = w.give_object(corpse_proto, w.ivan);
        // The two values identify the victim in two ways: by prototype here and by the single
        // mobile on the next line. The mobile itself is left in the world, so one wolf can supply
        // several corpses within a test.
        corpse->value[1] = mob->prototype->vnum;
        corpse->value[2] = instance_id(mob);
        corpse->timer = timer;
        return corpse;
    }

    // Members are built in the order of declaration and destroyed in reverse. The world therefore
    // exists before the capture and outlives it, and the capture never holds characters that are
    // already gone.
    TinyWorld w;
    OutputCapture cap;
    MOB_INDEX_DATA* witch_proto = nullptr;
    CHAR_DATA* witch = nullptr;
    CHAR_DATA* wolf = nullptr;
    AREA_DATA* limbo = nullptr;
    OBJ_INDEX_DATA* corpse_proto = nullptr;

private:
    int64_t saved_time_ = 0;
};

// ---------------------------------------------------------------------------
// Kill

TEST_F(AdventureKindsWorld, KillCountsOnlyTheOwnersKillOfThatOneMobile)
{
    // A second mobile of the same prototype differs from the first only by its instance id, which
    // is exactly what the kill quest has to tell apart.
    CHAR_DATA* other_wolf = w.add_mobile(w.wolf_proto, w.thicket);
    ASSERT_NE(instance_id(wolf), instance_id(other_wolf));

    auto* quest = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    EXPECT_FALSE(quest->on_kill(w.ivan, w.ivan, other_wolf)) << "another of the same prototype";
    EXPECT_EQ(quest->flags, 0);
    // The arguments are the owner, the killer and the victim. True is returned only for the
    // owner's own kill of the marked mobile, and QUEST_KILLED records it for the later hand-in.
    EXPECT_TRUE(quest->on_kill(w.ivan, w.ivan, wolf));
    EXPECT_EQ(quest->flags, QUEST_KILLED);

    // The same wolf dies again, this time by Maria's hand. The quest can no longer be fulfilled,
    // so it closes as complete and failed at once, and the call returns false.
    auto* spoiled = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    spoiled->target_id = instance_id(wolf);
    EXPECT_FALSE(spoiled->on_kill(w.ivan, w.maria, wolf));
    EXPECT_EQ(spoiled->flags, QUEST_COMPLETE | QUEST_FAILED);
}

// Losing the target before it was killed leaves nothing to hunt, so the quest fails. Once
// QUEST_KILLED is set the same event must change nothing, since a killed mobile also leaves the
// world and its corpse has yet to be handed in.
TEST_F(AdventureKindsWorld, KillTargetLeavingTheWorldUnkilledSpoilsTheQuest)
{
    auto* alive = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    alive->target_id = instance_id(wolf);
    auto* done = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    done->target_id = instance_id(wolf);
    done->flags = QUEST_KILLED;
    for (QUEST_DATA* quest : {static_cast<QUEST_DATA*>(alive), static_cast<QUEST_DATA*>(done)})
        quest->on_char_extracted(wolf);
    EXPECT_EQ(alive->flags, QUEST_COMPLETE | QUEST_FAILED);
    EXPECT_EQ(done->flags, QUEST_KILLED);
}

// Follows the full course: on_kill marks the quest, the corpse goes to the witch, and the quest
// pays and closes. With the roll forced to 1 and a rating of 260 the gold is 10, as in the
// kill_low_rolls row.
TEST_F(AdventureKindsWorld, KillHandInPaysWithTheQuestorsThanks)
{
    ForcedRolls rolls(1);
    auto* quest = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    quest->rating = 260;
    // Without this step QUEST_KILLED would be missing and the hand-in would spoil the quest
    // instead of paying.
    quest->on_kill(w.ivan, w.ivan, wolf);
    OBJ_DATA* corpse = corpse_of(wolf, 5);
    const int gold = w.ivan->gold;
    const int wolves = w.wolf_proto->count;

    EXPECT_EQ(quest->on_give(w.ivan, corpse, witch), 1);
    EXPECT_EQ(quest->flags, QUEST_COMPLETE | QUEST_KILLED);
    EXPECT_FALSE(corpse->valid);
    EXPECT_EQ(w.wolf_proto->count, wolves) << "the likeness for the message is gone again";
    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Ведьма говорит тебе '"), 0u) << text;
    // A dollar sign left in the text would mean that one of the codes in the phrase row was not
    // replaced by a name or an ending.
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nЗа успешно выполненное задание ты получаешь награду:\r\n"), std::string::npos) << text;
    EXPECT_EQ(w.ivan->gold, gold + 10);
}

// The corpse is the right one but on_kill never ran, so the quest is not marked as killed. The
// answer is -1: the corpse is used up, the quest closes as failed and no gold is paid.
TEST_F(AdventureKindsWorld, KillHandInOfSomeoneElsesWorkSpoils)
{
    auto* quest = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    OBJ_DATA* corpse = corpse_of(wolf, 5);
    const int gold = w.ivan->gold;
    EXPECT_EQ(quest->on_give(w.ivan, corpse, witch), -1);
    EXPECT_EQ(quest->flags, QUEST_COMPLETE | QUEST_FAILED);
    EXPECT_FALSE(corpse->valid);
    EXPECT_EQ(w.ivan->gold, gold);
    EXPECT_EQ(cap.take(w.ivan).find("Ведьма говорит тебе '"), 0u);
}

// An answer of 0 means the quest does not concern itself with this gift, so the object stays whole
// and the flags do not move. Each of the three tries breaks one condition: the mobile's id, the
// kind of object, or the receiver.
TEST_F(AdventureKindsWorld, KillIgnoresOtherProofAndOtherReceivers)
{
    auto* quest = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    quest->target_id = instance_id(wolf);
    quest->flags = QUEST_KILLED;
    CHAR_DATA* other_wolf = w.add_mobile(w.wolf_proto, w.thicket);
    OBJ_DATA* wrong = corpse_of(other_wolf, 5);
    EXPECT_EQ(quest->on_give(w.ivan, wrong, witch), 0);
    EXPECT_TRUE(wrong->valid);

    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    torch->value[2] = instance_id(wolf); // the id, but no remains
    EXPECT_EQ(quest->on_give(w.ivan, torch, witch), 0);

    OBJ_DATA* right = corpse_of(wolf, 5);
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    EXPECT_EQ(quest->on_give(w.ivan, right, keeper), 0) << "not the questor of the quest";
    EXPECT_TRUE(right->valid);
    EXPECT_EQ(quest->flags, QUEST_KILLED);
}

// ---------------------------------------------------------------------------
// Steal

enum class Smell { None, Death, Steal };

// One way of getting the thing and the whole outcome expected for it: the return value, the final
// flags, whether the object still exists and whether gold was paid.
struct StealCase {
    const char* name;
    Smell smell;
    bool stolen_by_owner;
    int answer;
    int flags;
    bool object_left;
    bool paid;
};

std::ostream& operator<<(std::ostream& os, const StealCase& c)
{
    return os << c.name;
}

// The parameter is mixed in through WithParamInterface because the world fixture already derives
// from ::testing::Test. Using TestWithParam beside it would bring in that base twice.
class AdventureKindsSteal : public AdventureKindsWorld, public ::testing::WithParamInterface<StealCase> {};

TEST_P(AdventureKindsSteal, HandInJudgesHowTheThingWasGot)
{
    const StealCase& c = GetParam();
    auto* quest = give<QUEST_STEAL_DATA>(w.wolf_proto->vnum);
    quest->object = w.torch_proto->vnum;
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    if (c.smell == Smell::Death)
        torch->extra_flags |= ITEM_DEATH_SMELL;
    if (c.smell == Smell::Steal)
        torch->extra_flags |= ITEM_STEAL_SMELL;
    // Only this call sets QUEST_STEALED on the quest. Leaving it out while the object still smells
    // of theft gives the case of a thing stolen by another player.
    if (c.stolen_by_owner)
        quest->on_obj_taken(w.ivan, torch, wolf);
    const int gold = w.ivan->gold;

    EXPECT_EQ(quest->on_give(w.ivan, torch, witch), c.answer);
    EXPECT_EQ(quest->flags, c.flags);
    EXPECT_EQ(torch->valid, c.object_left);
    // The rolls are not forced here, so the test asks only whether gold was gained and leaves the
    // amount to the pay table.
    EXPECT_EQ(w.ivan->gold > gold, c.paid);
    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Ведьма "), 0u) << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    if (c.smell == Smell::None) {
        EXPECT_NE(text.find("Ты то?! Добыл это ЧЕСТНО? Смешно-с!"), std::string::npos) << text;
    }
}

// A thing from a corpse fails even with QUEST_STEALED set, so the death smell outweighs the theft.
// The object vanishes in the two cases with the theft smell, paid or not, and stays with the
// player in the other two.
INSTANTIATE_TEST_SUITE_P(
    Table, AdventureKindsSteal,
    ::testing::Values(
        StealCase{"taken_from_a_corpse", Smell::Death, true, -1, QUEST_COMPLETE | QUEST_FAILED | QUEST_STEALED, true,
                  false},
        StealCase{"stolen_by_the_owner", Smell::Steal, true, 1, QUEST_COMPLETE | QUEST_STEALED, false, true},
        StealCase{"stolen_by_someone_else", Smell::Steal, false, -1, QUEST_COMPLETE | QUEST_FAILED, false, false},
        StealCase{"bought_or_found", Smell::None, false, -1, QUEST_COMPLETE | QUEST_FAILED, true, false}),
    [](const ::testing::TestParamInfo<StealCase>& info) { return std::string(info.param.name); });

// The quest knows its object by prototype number. A bag taken from the same wolf leaves the flags
// at 0, and the torch then sets QUEST_STEALED.
TEST_F(AdventureKindsWorld, StealTakingMarksOnlyTheWantedThing)
{
    auto* quest = give<QUEST_STEAL_DATA>(w.wolf_proto->vnum);
    quest->object = w.torch_proto->vnum;
    quest->on_obj_taken(w.ivan, w.give_object(w.bag_proto, w.ivan), wolf);
    EXPECT_EQ(quest->flags, 0);
    quest->on_obj_taken(w.ivan, w.give_object(w.torch_proto, w.ivan), wolf);
    EXPECT_EQ(quest->flags, QUEST_STEALED);
}

TEST_F(AdventureKindsWorld, StealItemIsALoadedUnwornThingOfValue)
{
    // A thing counts as the carrier's own only when its prototype's maker is the carrier's
    // prototype. The sword belongs to the shopkeeper, so it must be passed over although it has a
    // price and is not worn.
    w.torch_proto->maker = w.wolf_proto;
    w.bag_proto->maker = w.wolf_proto;
    w.sword_proto->maker = w.shopkeeper_proto;
    // Each unfit object fails for a single reason: this one is worn, the next costs nothing, then
    // comes a foreign maker, then ITEM_NODROP. The last two meet every condition, and 5 and 10
    // show that the size of the price does not matter.
    OBJ_DATA* worn = w.give_object(w.torch_proto, wolf);
    worn->cost = 10;
    worn->wear_loc = WEAR_LIGHT;
    OBJ_DATA* cheap = w.give_object(w.bag_proto, wolf);
    cheap->cost = 0;
    OBJ_DATA* foreign = w.give_object(w.sword_proto, wolf);
    foreign->cost = 10;
    OBJ_DATA* kept = w.give_object(w.torch_proto, wolf);
    kept->cost = 10;
    kept->extra_flags |= ITEM_NODROP;
    OBJ_DATA* wanted = w.give_object(w.bag_proto, wolf);
    wanted->cost = 10;
    OBJ_DATA* second = w.give_object(w.torch_proto, wolf);
    second->cost = 5;

    // The search starts at the object it is given and follows next_content, so passing the
    // successor of the last find resumes it. Two finds and then null prove that exactly two of the
    // six objects qualify. Either order is accepted, so the test does not depend on how the
    // carrying list is ordered.
    OBJ_DATA* first = find_steal_item(wolf, wolf->carrying);
    ASSERT_TRUE(first == wanted || first == second);
    OBJ_DATA* next = find_steal_item(wolf, first->next_content);
    EXPECT_TRUE(next == wanted || next == second);
    EXPECT_NE(next, first);
    EXPECT_EQ(find_steal_item(wolf, next->next_content), nullptr);
}

// ---------------------------------------------------------------------------
// Difficulty: each row adds its part to a plain mobile's measure.

struct DifficultyCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the tables capture nothing. Each
    // gets the measured mobile, the player and the questor, and changes whichever one its row is
    // about.
    void (*change)(CHAR_DATA* mob, CHAR_DATA* player, CHAR_DATA* questor);
    int added;
};

std::ostream& operator<<(std::ostream& os, const DifficultyCase& c)
{
    return os << c.name;
}

class AdventureKindsStealDifficulty : public AdventureKindsWorld,
                                      public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(AdventureKindsStealDifficulty, AddsItsPart)
{
    // One level below the player is a point where the level adds nothing, so the plain measure is
    // 0 and each row shows its part alone.
    wolf->level = w.ivan->level - 1;
    const int plain = steal_difficulty(w.ivan, wolf);
    EXPECT_EQ(plain, 0);
    // The change must come after the plain measure is taken, since it alters the live characters
    // that both calls read.
    GetParam().change(wolf, w.ivan, witch);
    EXPECT_EQ(steal_difficulty(w.ivan, wolf), plain + GetParam().added);
}

// Some rows mark edges. Seeing invisible adds 25 only together with seeing hidden and 0 alone. An
// aggressive mobile adds 50 at eight levels below the player and nothing at nine. Twenty levels
// above the player adds just 4, and an equal level adds 0.
INSTANTIATE_TEST_SUITE_P(
    Table, AdventureKindsStealDifficulty,
    ::testing::Values(
        DifficultyCase{"sees_invisible_and_hidden",
                       [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) {
                           m->affected_by |= int64_t(AFF_DETECT_INVIS | AFF_DETECT_HIDDEN);
                       },
                       25},
        DifficultyCase{"sees_only_invisible",
                       [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) { m->affected_by |= int64_t(AFF_DETECT_INVIS); }, 0},
        DifficultyCase{"hasted", [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) { m->affected_by |= int64_t(AFF_HASTE); },
                       10},
        DifficultyCase{"aggressive_near_level",
                       [](CHAR_DATA* m, CHAR_DATA* p, CHAR_DATA*) {
                           m->act |= ACT_AGGRESSIVE;
                           m->level = p->level - 8;
                       },
                       50},
        DifficultyCase{"aggressive_far_below",
                       [](CHAR_DATA* m, CHAR_DATA* p, CHAR_DATA*) {
                           m->act |= ACT_AGGRESSIVE;
                           m->level = p->level - 9;
                       },
                       0},
        DifficultyCase{"immune_to_charm", [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) { m->imm_flags |= IMM_CHARM; }, 15},
        DifficultyCase{"twenty_levels_up", [](CHAR_DATA* m, CHAR_DATA* p, CHAR_DATA*) { m->level = p->level + 20; },
                       4},
        DifficultyCase{"same_level", [](CHAR_DATA* m, CHAR_DATA* p, CHAR_DATA*) { m->level = p->level; }, 0}),
    [](const ::testing::TestParamInfo<DifficultyCase>& info) { return std::string(info.param.name); });

class AdventureKindsCharmDifficulty : public AdventureKindsWorld,
                                      public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(AdventureKindsCharmDifficulty, AddsItsPart)
{
    // Unlike the theft measure, the plain value here is not required to be 0. The test compares
    // differences only, so the base may change without touching the table.
    const int plain = charm_difficulty(w.ivan, witch, wolf);
    GetParam().change(wolf, w.ivan, witch);
    EXPECT_EQ(charm_difficulty(w.ivan, witch, wolf), plain + GetParam().added);
}

// Thirty points of resistance add 60, two for each point, and a player five levels lower adds 20.
// The same room flag adds 100 in the wolf's room or in the witch's; the wolf stands in the glade
// and the witch in the square, so the two rows reach different rooms.
INSTANTIATE_TEST_SUITE_P(
    Table, AdventureKindsCharmDifficulty,
    ::testing::Values(
        DifficultyCase{"aggressive", [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) { m->act |= ACT_AGGRESSIVE; }, 50},
        DifficultyCase{"charm_resistance_up_30",
                       [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) { m->resist[18] += 30; }, 60},
        DifficultyCase{"its_room_without_recall",
                       [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) { m->in_room->room_flags |= int64_t(1) << 13; }, 100},
        DifficultyCase{"its_area_without_gates",
                       [](CHAR_DATA* m, CHAR_DATA*, CHAR_DATA*) { m->in_room->area->flags |= int64_t(1) << 28; },
                       100},
        DifficultyCase{"questors_room_without_recall",
                       [](CHAR_DATA*, CHAR_DATA*, CHAR_DATA* q) { q->in_room->room_flags |= int64_t(1) << 13; }, 100},
        DifficultyCase{"player_five_levels_down", [](CHAR_DATA*, CHAR_DATA* p, CHAR_DATA*) { p->level -= 5; }, 20}),
    [](const ::testing::TestParamInfo<DifficultyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Charm

TEST_F(AdventureKindsWorld, CharmEndsWhenTheTamedPetGreetsTheQuestor)
{
    ForcedRolls rolls(1);
    auto* quest = give<QUEST_CHARM_DATA>(w.wolf_proto->vnum);
    // Having a master is not enough by itself. The calls that follow each leave one condition
    // unmet, first the charm flag, then the right questor, then the right prototype, and the flags
    // must stay at 0 each time.
    wolf->master = w.ivan;

    quest->on_pet_brought(wolf, witch);
    EXPECT_EQ(quest->flags, 0) << "not charmed";
    wolf->affected_by |= int64_t(AFF_CHARM);
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    quest->on_pet_brought(wolf, keeper);
    EXPECT_EQ(quest->flags, 0) << "another questor";
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    horse->affected_by |= int64_t(AFF_CHARM);
    horse->master = w.ivan;
    quest->on_pet_brought(horse, witch);
    EXPECT_EQ(quest->flags, 0) << "another prototype";
    // Detaches the horse, so that from here on the wolf is the one pet that has Ivan as its
    // master.
    horse->master = nullptr;

    const int gold = w.ivan->gold;
    // The same call as the first one, but now every condition holds. The quest ends as complete
    // without QUEST_FAILED although the wolf leaves the world in the process.
    quest->on_pet_brought(wolf, witch);
    EXPECT_EQ(quest->flags, QUEST_COMPLETE);
    EXPECT_FALSE(wolf->valid) << "the questor keeps the pet";
    // The forced roll of 1 is raised to the low end of the gold range, 25, the same sum as in the
    // charm_bow row.
    EXPECT_EQ(w.ivan->gold, gold + 25);
    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Ведьма говорит тебе '"), 0u) << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Necromancy

TEST_F(AdventureKindsWorld, NecromancyCountsAnyMobileOfThePrototypeKilledByTheOwner)
{
    // This quest goes by prototype and has no single target id. Maria's kill does not spoil it, as
    // it would a kill quest, because another wolf will do. The owner's kill sets the flag, yet
    // on_kill still returns false.
    auto* quest = give<QUEST_NECROMANCY_DATA>(w.wolf_proto->vnum);
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    EXPECT_FALSE(quest->on_kill(w.ivan, w.ivan, keeper));
    EXPECT_FALSE(quest->on_kill(w.ivan, w.maria, wolf));
    EXPECT_EQ(quest->flags, 0);
    EXPECT_FALSE(quest->on_kill(w.ivan, w.ivan, wolf)) << "the kill is never taken over";
    EXPECT_EQ(quest->flags, QUEST_KILLED);
}

// Two hand-ins differ only in the corpse's timer, 0 and 10. With the rolls forced alike the other
// parts of the pay cancel out, and the difference of 100 is ten ticks at ten gold each.
TEST_F(AdventureKindsWorld, NecromancyFreshCorpsePaysTenGoldATick)
{
    ForcedRolls rolls(1);
    int paid[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* quest = give<QUEST_NECROMANCY_DATA>(w.wolf_proto->vnum);
        quest->flags = QUEST_KILLED;
        quest->rating = 260;
        OBJ_DATA* corpse = corpse_of(wolf, i == 0 ? 0 : 10);
        const int gold = w.ivan->gold;
        EXPECT_EQ(quest->on_give(w.ivan, corpse, witch), 1);
        EXPECT_EQ(quest->flags, QUEST_COMPLETE | QUEST_KILLED);
        // This corpse survives the hand-in, unlike that of a kill quest. The check is an assertion
        // because the lines below go on to read the corpse.
        ASSERT_TRUE(corpse->valid) << "the corpse goes to the questor";
        // The new cost is the sum of the player's level and the rating, times 50. For a player of
        // level 10 that would be 270 x 50 = 13500.
        EXPECT_EQ(corpse->cost, (w.ivan->level + 260) * 50);
        paid[i] = w.ivan->gold - gold;
        // Paid for: a second hand-in of it is refused before any quest.
        EXPECT_EQ(witch_proto->vnum, quest->questor);
        // The answer is -1, so the same corpse cannot earn a second reward, whichever quest the
        // player may hold.
        EXPECT_EQ(quest->check_questor(w.ivan, corpse, witch), -1);
    }
    EXPECT_EQ(paid[1] - paid[0], 100);
}

TEST_F(AdventureKindsWorld, NecromancyCorpseOlderThanTheQuestSmells)
{
    ForcedRolls rolls(1);
    auto* quest = give<QUEST_NECROMANCY_DATA>(w.wolf_proto->vnum);
    quest->flags = QUEST_KILLED;
    quest->rating = 260;
    OBJ_DATA* corpse = corpse_of(wolf, 0);
    // Dates the corpse two hours, 7200 seconds, before the quest began. The hand-in still succeeds
    // with 1, but the pay shrinks.
    corpse->first_owned = quest->start - 7200;
    const int gold = w.ivan->gold;
    EXPECT_EQ(quest->on_give(w.ivan, corpse, witch), 1);
    const std::string text = cap.take(w.ivan);
    EXPECT_NE(text.find("Ведьма принюхивается и говорит: 'А трупик уже того... с душком...'"), std::string::npos)
        << text;
    // With no ticks left the full sum would be 10 gold. Dividing by 3 in integers leaves 3.
    EXPECT_EQ(w.ivan->gold, gold + 10 / 3) << "two hours stale: a third";
}

// Here the owner never made the kill, so the hand-in gives -1 and the quest fails. The corpse is
// returned to the player, whereas a kill quest uses it up.
TEST_F(AdventureKindsWorld, NecromancyCorpseOfAVictimNotKilledByTheOwnerSpoils)
{
    auto* quest = give<QUEST_NECROMANCY_DATA>(w.wolf_proto->vnum);
    OBJ_DATA* corpse = corpse_of(wolf, 3);
    EXPECT_EQ(quest->on_give(w.ivan, corpse, witch), -1);
    EXPECT_EQ(quest->flags, QUEST_COMPLETE | QUEST_FAILED);
    EXPECT_TRUE(corpse->valid) << "it stays with the player";
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    torch->value[1] = w.wolf_proto->vnum;
    // The first quest is already closed, so a new one is needed to test the torch. It carries the
    // wolf's prototype number in value[1], but its object type is wrong and the answer is 0.
    auto* other = give<QUEST_NECROMANCY_DATA>(w.wolf_proto->vnum);
    EXPECT_EQ(other->on_give(w.ivan, torch, witch), 0) << "no corpse";
}

// ---------------------------------------------------------------------------
// Recognition

struct RecognitionCase {
    const char* name;
    // Counts from 0, while the row names count from 1: char_1 is variant 0 and char_4 is variant
    // 3.
    int variant;
    int questor_sex;
    int player_sex;
    bool object; // the torch (male), else the wolf (female)
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const RecognitionCase& c)
{
    return os << c.name;
}

class AdventureKindsRecognition : public AdventureKindsWorld,
                                  public ::testing::WithParamInterface<RecognitionCase> {};

TEST_P(AdventureKindsRecognition, SpeaksInTheRightGenders)
{
    const RecognitionCase& c = GetParam();
    // The sex is set on the prototype because the recognition functions receive only the questor's
    // prototype number and have no mobile to ask.
    witch_proto->sex = c.questor_sex;
    CHAR_DATA* player = c.player_sex == SEX_FEMALE ? w.maria : w.ivan;
    if (c.object)
        recognize_obj(player, WITCH_VNUM, w.give_object(w.torch_proto, player), c.variant);
    else
        recognize_char(player, WITCH_VNUM, wolf, c.variant);
    EXPECT_EQ(cap.take(player), c.expected);
}

// Three genders are at work. The questor's picks "говорила", "говорил" or "говорило", the target's
// picks "похожа" or "похож", and the player's picks "нашла" or "нашел". The second variant speaks
// of a "морда" or a "штуковина", both feminine, so its "о ней" stays the same even for the male
// torch.
INSTANTIATE_TEST_SUITE_P(
    Table, AdventureKindsRecognition,
    ::testing::Values(
        RecognitionCase{"char_1_female_told_by_female", 0, SEX_FEMALE, SEX_MALE, false,
                        "Ба! Да это же - та самая волчица, о которой говорила ведьма!\r\n"},
        RecognitionCase{"char_2_muzzle_told_by_male", 1, SEX_MALE, SEX_MALE, false,
                        "Эта морда кажется тебе знакомой... Не о ней ли говорил ведьма?\r\n"},
        RecognitionCase{"char_3_accusative", 2, SEX_NEUTRAL, SEX_MALE, false,
                        "Очень похожа на волчицу, о которой говорило ведьма.\r\n"},
        RecognitionCase{"char_4_by_a_man", 3, SEX_FEMALE, SEX_MALE, false,
                        "Кажется, ты нашел ту, кого искал по описанию ведьмы.\r\n"},
        RecognitionCase{"char_4_by_a_woman", 3, SEX_FEMALE, SEX_FEMALE, false,
                        "Кажется, ты нашла ту, кого искала по описанию ведьмы.\r\n"},
        RecognitionCase{"obj_1_male", 0, SEX_FEMALE, SEX_MALE, true,
                        "Ба! Да это же - тот самый факел, о котором говорила ведьма!\r\n"},
        RecognitionCase{"obj_2", 1, SEX_MALE, SEX_MALE, true,
                        "Эта штуковина кажется тебе знакомой... Не о ней ли говорил ведьма?\r\n"},
        RecognitionCase{"obj_3_male", 2, SEX_FEMALE, SEX_MALE, true,
                        "Очень похож на факел, о котором говорила ведьма.\r\n"},
        RecognitionCase{"obj_4_by_a_woman", 3, SEX_FEMALE, SEX_FEMALE, true,
                        "Кажется, ты нашла, что искала по описанию ведьмы.\r\n"}),
    [](const ::testing::TestParamInfo<RecognitionCase>& info) { return std::string(info.param.name); });

TEST_F(AdventureKindsWorld, RecognitionNeedsTheQuestorsPrototypeAndTheTarget)
{
    // The fixture makes no questor with this number, so there is no name to put into the sentence
    // and the player must see nothing.
    recognize_char(w.ivan, 3999, wolf, 0);
    EXPECT_EQ(cap.take(w.ivan), "");

    auto* kill = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    kill->target_id = instance_id(wolf);
    CHAR_DATA* other_wolf = w.add_mobile(w.wolf_proto, w.glade);
    // Same prototype, other instance id: silence is required, or the player would be led to the
    // wrong wolf.
    kill->on_look_char(w.ivan, other_wolf);
    EXPECT_EQ(cap.take(w.ivan), "") << "the kill quest knows its one mobile";
    kill->on_look_char(w.ivan, wolf);
    EXPECT_NE(cap.take(w.ivan), "");

    auto* steal = give<QUEST_STEAL_DATA>(w.wolf_proto->vnum);
    steal->object = w.torch_proto->vnum;
    // A theft quest goes by the carrier's prototype, so here the second wolf is recognised too.
    // The hint adds a question about the wanted thing, with the pronoun following the wolf's sex.
    steal->on_look_char(w.ivan, other_wolf);
    EXPECT_NE(cap.take(w.ivan).find("Интересно, нет ли у неё нужной тебе вещи?"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Offers

TEST_F(AdventureKindsWorld, KillOfferWhispersTheTargetAndItsAreaInTheRowsCase)
{
    wolf->home_vnum = w.glade->vnum;
    // A value other than 0, so that the check after the offer proves the offer reset it.
    wolf->top_attacker_level = 30;
    // A level at which the wolf is worth something for a greeting.
    for (wolf->level = 1; wolf->level < 60 && base_experience(w.ivan, wolf) < 1; ++wolf->level) {
    }
    ASSERT_GE(base_experience(w.ivan, wolf), 1);
    ASSERT_LE(base_experience(w.ivan, wolf), 200);

    // The quest starts outside any list. A successful offer puts this same pointer into Ivan's
    // list, which then owns it. A refused offer leaves the target at 0 and the caller must delete
    // the quest, as happens with the second one below.
    QUEST_DATA* quest = quest_create(QUEST_KILL);
    quest->offer(w.ivan, witch, SOCIAL_GREET);
    ASSERT_EQ(quest->target, w.wolf_proto->vnum);
    auto* kill = static_cast<QUEST_KILL_DATA*>(quest);
    EXPECT_EQ(kill->target_id, instance_id(wolf));
    EXPECT_EQ(kill->rating, base_experience(w.ivan, wolf));
    EXPECT_EQ(kill->questor, WITCH_VNUM);
    ASSERT_EQ(w.ivan->pcdata->quests.size(), 1u);
    EXPECT_EQ(w.ivan->pcdata->quests[0], quest);
    EXPECT_EQ(wolf->top_attacker_level, 0);
    EXPECT_GE(w.ivan->wait, 12);

    const std::string text = cap.take(w.ivan);
    EXPECT_EQ(text.find("Ведьма говорит тебе очень тихо: - "), 0u) << text;
    const bool genitive = text.find("в районе 'Леса'.") != std::string::npos;
    const bool prepositional = text.find(" в 'Лесу'.") != std::string::npos;
    // The phrase row is chosen at random, and its leading letter decides the case of the area's
    // name. Comparing the two truth values for inequality demands exactly one form, the genitive
    // "Леса" or the prepositional "Лесу".
    EXPECT_TRUE(genitive != prepositional) << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;

    // The same questor does not send him after the same prototype twice.
    w.ivan->wait = 0;
    QUEST_DATA* again = quest_create(QUEST_KILL);
    again->offer(w.ivan, witch, SOCIAL_GREET);
    EXPECT_EQ(again->target, 0);
    delete again;
    EXPECT_EQ(cap.take(w.ivan),
              "Ведьма долго думает и говорит тебе 'Даже не знаю, что предложить... Может быть, зайдёшь попозже?'\r\n");
    EXPECT_GE(w.ivan->wait, 36);
}

struct LimitCase {
    const char* name;
    int kind;
    int active; // active quests of the kind from the witch already
    const char* refusal;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c)
{
    return os << c.name;
}

class AdventureKindsLimits : public AdventureKindsWorld, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(AdventureKindsLimits, RefuseWithoutAWait)
{
    const LimitCase& c = GetParam();
    // Fills the list up to the limit. The kind is known only at run time here, so quest_create is
    // used instead of the fixture's give, and distinct invented targets keep the quests apart. The
    // fixture frees them with the rest of the list.
    for (int i = 0; i < c.active; ++i) {
        QUEST_DATA* held = quest_create(c.kind);
        held->questor = WITCH_VNUM;
        held->target = 9000 + i;
        held->start = current_time;
        w.ivan->pcdata->quests.push_back(held);
    }
    QUEST_DATA* quest = quest_create(c.kind);
    quest->offer(w.ivan, witch, SOCIAL_BOW);
    EXPECT_EQ(quest->target, 0);
    delete quest;
    EXPECT_EQ(cap.take(w.ivan), c.refusal);
    // A refusal because of the limit costs no waiting time, while a questor who finds no target
    // makes the player wait at least 36.
    EXPECT_EQ(w.ivan->wait, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AdventureKindsLimits,
    ::testing::Values(
        LimitCase{"kill_two_active", QUEST_KILL, 2, "Ведьма кланяется тебе и говорит: 'У меня нет ничего для тебя.'\r\n"},
        LimitCase{"steal_four_active", QUEST_STEAL, 4,
                  "Ведьма улыбается тебе и говорит: 'Спасибо тебе, надеюсь когда-нибудь мы сможем быть полезны друг "
                  "другу.'\r\n"},
        LimitCase{"charm_three_active", QUEST_CHARM, 3,
                  "Ведьма улыбается тебе и говорит: 'Заказов на рабов или питомцев не поступало.'\r\n"},
        LimitCase{"necromancy_two_active", QUEST_NECROMANCY, 2,
                  "Ведьма пожимает плечами и говорит: 'Пока ничего мне от тебя не надо.'\r\n"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The player file

TEST_F(AdventureKindsWorld, EachKindKeepsItsFieldsThroughThePlayerFile)
{
    // The epoch is a global that gets written into the block, so each test that changes it keeps
    // the old value and restores it on its last line.
    const int64_t saved_epoch = quest_epoch;
    quest_epoch = current_time - 100;
    auto* kill = give<QUEST_KILL_DATA>(5000);
    kill->target_id = 123456;
    kill->rating = 260;
    kill->flags = QUEST_KILLED | QUEST_BY_BOW;
    auto* steal = give<QUEST_STEAL_DATA>(5001);
    steal->object = 3013;
    steal->flags = QUEST_STEALED;
    steal->start = current_time - 50;
    auto* charm = give<QUEST_CHARM_DATA>(5002);
    charm->flags = QUEST_COMPLETE;
    auto* necro = give<QUEST_NECROMANCY_DATA>(5003);
    // A negative rating checks that the sign survives both writing and reading.
    necro->rating = -7;

    FileText file;
    quest_block_write(file.fp(), w.ivan->pcdata->quests);
    const std::string S = std::to_string(current_time);
    // The head gives the number of quests and the epoch. Each line then holds kind, flags, start,
    // questor and target, followed by the fields of its own kind. The flags 1026 are 1024 + 2, the
    // two flags set on the kill quest. Kinds are stored as the numbers 0, 1, 2 and 6, so
    // renumbering them would change the meaning of saved files.
    EXPECT_EQ(file.all(), "QB 4 " + std::to_string(quest_epoch) + "\n" +
                              "QX 0 1026 " + S + " 3050 5000 123456 260\n" +
                              "QX 1 4 " + std::to_string(current_time - 50) + " 3050 5001 3013\n" +
                              "QX 2 1 " + S + " 3050 5002\n" +
                              "QX 6 0 " + S + " 3050 5003 -7\n" + "QE\n");

    QuestList read;
    // The reader expects the opening word to be consumed already, so the test takes "QB" off
    // first.
    ASSERT_STREQ(fread_word_or_end(file.fp()), "QB");
    quest_block_read(file.fp(), read);
    // The count must be checked before the loop, which indexes four entries in both lists.
    ASSERT_EQ(read.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const QUEST_DATA* was = w.ivan->pcdata->quests[i];
        EXPECT_EQ(read[i]->kind, was->kind);
        EXPECT_EQ(read[i]->flags, was->flags);
        EXPECT_EQ(read[i]->start, was->start);
        EXPECT_EQ(read[i]->questor, was->questor);
        EXPECT_EQ(read[i]->target, was->target);
    }
    EXPECT_EQ(static_cast<QUEST_KILL_DATA*>(read[0])->target_id, 123456);
    EXPECT_EQ(static_cast<QUEST_KILL_DATA*>(read[0])->rating, 260);
    EXPECT_EQ(static_cast<QUEST_STEAL_DATA*>(read[1])->object, 3013);
    EXPECT_EQ(static_cast<QUEST_NECROMANCY_DATA*>(read[3])->rating, -7);
    // The reader has to stop right after "QE". A leftover word would be misread by whatever loads
    // the rest of a player file.
    EXPECT_EQ(fread_word_or_end(file.fp()), nullptr);
    // The quests that were read belong to this local list, not to a character, so the fixture's
    // destructor does not reach them.
    quest_list_clear(read);
    quest_epoch = saved_epoch;
}

// The text starts after "QB", where the reader begins. The line has a single value of its own, 99,
// which becomes target_id. The rating must then become 0 at the end of the line rather than take
// in the closing "QE".
TEST_F(AdventureKindsWorld, AShortKillLineReadsItsMissingFieldsAsZero)
{
    const int64_t saved_epoch = quest_epoch;
    quest_epoch = 1234;
    FileText file(" 1 1234\nQX 0 2 1700000000 3050 5000 99\nQE\n");
    QuestList read;
    quest_block_read(file.fp(), read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(static_cast<QUEST_KILL_DATA*>(read[0])->target_id, 99);
    EXPECT_EQ(static_cast<QUEST_KILL_DATA*>(read[0])->rating, 0);
    quest_list_clear(read);
    quest_epoch = saved_epoch;
}

// ---------------------------------------------------------------------------
// The quest list and the immortal view

TEST_F(AdventureKindsWorld, ListLinesNameQuestorAndTargetInTheirCases)
{
    // A neuter questor is needed to show "готово" next to the witch's "готова".
    w.add_mob_proto(w.city, 3051, "чудище monster", "чудищ|е|а|у|е|ем|е")->sex = SEX_NEUTRAL;
    struct Row {
        QUEST_DATA* quest;
        const char* expected;
    };
    auto* kill = give<QUEST_KILL_DATA>(w.wolf_proto->vnum);
    auto* kill_male = give<QUEST_KILL_DATA>(w.shopkeeper_proto->vnum);
    // Overrides the witch that give put in, so one row can be told by another questor.
    kill_male->questor = 3051;
    auto* steal = give<QUEST_STEAL_DATA>(w.wolf_proto->vnum);
    // The arrows are plural and the bag is feminine, which covers "которые ... принадлежат" and
    // "которая ... принадлежит".
    steal->object = w.arrows_proto->vnum;
    // The fixture's shopkeeper declines as "торговец||а|у|...".
    auto* steal_female = give<QUEST_STEAL_DATA>(w.shopkeeper_proto->vnum);
    steal_female->object = w.bag_proto->vnum;
    auto* charm = give<QUEST_CHARM_DATA>(w.wolf_proto->vnum);
    auto* necro = give<QUEST_NECROMANCY_DATA>(w.wolf_proto->vnum);
    // This target has no prototype in the fixture's world, and the expected line is empty rather
    // than one with a blank name.
    auto* gone = give<QUEST_CHARM_DATA>(3999);
    const Row rows[] = {
        {kill, "Ведьма{w готова заплатить за голову некой волчицы{w.\r\n"},
        {kill_male, "Чудище{w готово заплатить за голову некого торговеца{w.\r\n"},
        {steal, "Ведьма{w готова хорошо заплатить за стрелы{w, которые принадлежат волчице{w.\r\n"},
        {steal_female, "Ведьма{w готова хорошо заплатить за сумку{w, которая принадлежит торговецу{w.\r\n"},
        {charm, "Ведьма{w хотела бы приручить волчицу{w.\r\n"},
        {necro, "Ведьме{w для обрядов нужен труп волчицы{w.\r\n"},
        {gone, ""},
    };
    for (const Row& row : rows) {
        // A fresh string for every row keeps the text of one quest out of the comparison for the
        // next.
        String line;
        row.quest->describe(line);
        EXPECT_STREQ(line.c_str(), row.expected);
    }
}

// The immortal's view prints bare numbers, so it works for the target 5000 without any prototype
// behind it. Time is the age of the quest, the current time minus its start, and an empty set of
// flags reads "none".
TEST_F(AdventureKindsWorld, StatLinesShowTheFieldsAndFlagNames)
{
    WiznetListener immortal(0);
    auto* kill = give<QUEST_KILL_DATA>(5000);
    kill->target_id = 77;
    kill->rating = 260;
    kill->flags = QUEST_COMPLETE | QUEST_KILLED;
    kill->start = current_time - 5;
    kill->stat(immortal.ch);
    EXPECT_EQ(immortal.take(), "Quest Type: Kill      Flags: complete, killed\r\n  Time:  5   Questor: 3050"
                               "    Victim: 5000   (id = 77  ) Rating: 260\r\n");
    auto* steal = give<QUEST_STEAL_DATA>(5000);
    steal->object = 3013;
    steal->stat(immortal.ch);
    EXPECT_EQ(immortal.take(), "Quest Type: Steal     Flags: none\r\n  Time:  0   Questor: 3050    Victim: 5000 "
                               "   Object: 3013\r\n");
}

} // namespace
