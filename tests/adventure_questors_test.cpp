// Questors: which mobiles give quests, the greetings, the quest command,
// gifts a questor does not want, and the reward every quest pays.
#include "adventure.h"

#include "comm.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "random.h"
#include "wiznet.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every test runs at this fixed moment, since the fixture writes it into the global current_time.
constexpr int64_t QUESTORS_NOW = 1700000000;
// The value one is widened before the shift, because shifting a 32-bit int by 54 would be
// undefined. The bit is tested in an object's extra_flags, where it makes check_questor answer -1.
constexpr int64_t QUESTORS_NOQUEST = int64_t(1) << 54;

// An empty part is found at position 0 and so matches any text; a case that leaves its expected
// text empty would pass unnoticed here.
bool questors_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A quest that shows a fixed line and counts how often it was ended.
class QuestorsProbeQuest : public QUEST_DATA {
public:
    // flags belongs to the base class, so it is assigned in the body; a member initializer can
    // name only this class's own members and its bases.
    explicit QuestorsProbeQuest(std::string line, int flags_ = 0) : line_(std::move(line)) { flags = flags_; }
    bool save(FILE*) const override { return true; }
    bool read(FILE*) override { return true; }
    // The text is appended, not assigned. A probe built with an empty line adds nothing, which is
    // how the tests imitate a quest whose questor or target no longer exists.
    void describe(String& out) const override { out += line_.c_str(); }
    void offer(CHAR_DATA*, CHAR_DATA*, int) override {}
    void stat(CHAR_DATA*) const override {}
    // Counting instead of setting a flag lets a test tell one ending from two.
    void on_end() override { ++ended; }
    int ended = 0;

private:
    std::string line_;
};

// The tiny world with Ivan and Maria watching, the clock and the random
// generator fixed; the wolf's prototype may be made a questor.
class QuestorsTest : public ::testing::Test {
public:
    // Members are initialized in declaration order, so the world and the capture already exist
    // when the override and the clock are saved. Saving has to come before the body, which
    // overwrites both globals.
    QuestorsTest() : saved_override_(random_override()), saved_time_(current_time)
    {
        random_seed(4242, 2424);
        // This is just the starting value; the reward and experience tests replace it with the
        // roll of their case before paying.
        random_set_override(0);
        current_time = QUESTORS_NOW;
        // Ivan acts and Maria watches, so a test can check the text for the actor and the text for
        // a bystander separately.
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    // The override and the clock are globals shared by all tests in the process, so they are put
    // back even when an expectation has failed.
    ~QuestorsTest() override
    {
        random_set_override(saved_override_);
        current_time = saved_time_;
    }

    // The record goes into the player's own quest list and the returned pointer is only for
    // looking at it. Tests may add several, and their order of adding gives the numbers, from 1,
    // that the quest command shows and accepts.
    QuestorsProbeQuest* add_quest(CHAR_DATA* ch, const std::string& line, int flags = 0)
    {
        auto* quest = NEW_RECORD QuestorsProbeQuest(line, flags);
        ch->pcdata->quests.push_back(quest);
        return quest;
    }
    // Runs do_quest and returns just what that call printed: the first take drops older output,
    // the second collects the new. The argument is copied into a writable buffer with its own
    // terminator, because the command takes a plain char pointer.
    std::string quest_command(CHAR_DATA* ch, const std::string& argument)
    {
        cap.take(ch);
        std::vector<char> text(argument.begin(), argument.end());
        text.push_back('\0');
        do_quest(ch, text.data());
        return cap.take(ch);
    }
    // The feature is put on the shared wolf prototype, not on one mobile, and before the mobile is
    // made. Calling this twice in a test would therefore pile features on the same prototype.
    CHAR_DATA* questor(const char* feature, ROOM_INDEX_DATA* room)
    {
        w.wolf_proto->specials.add(feature);
        return w.add_mobile(w.wolf_proto, room);
    }

    // The capture must stay declared after the world: members are destroyed in reverse order, so
    // it goes away while the characters it is attached to still exist.
    TinyWorld w;
    OutputCapture cap;

private:
    int saved_override_;
    int64_t saved_time_;
};

// ---------------------------------------------------------------------------
// Who is a questor

struct QuestorsKindCase {
    // Used as the suffix of the generated test name, so it has to be unique within its suite and
    // made of ASCII letters, digits or underscores.
    const char* name;
    std::vector<const char*> features;
    bool undead;
    int kind;
};
// GoogleTest finds this overload through the namespace of the type and prints the case by name in
// its messages; without it the struct would be shown as raw bytes.
void PrintTo(const QuestorsKindCase& c, std::ostream* os) { *os << c.name; }

class QuestorsKindTest : public QuestorsTest, public ::testing::WithParamInterface<QuestorsKindCase> {};

// Builds a wolf from the listed features and checks both questions about it, so that is_questor
// stays in step with questor_kind in every row.
TEST_P(QuestorsKindTest, TheFeatureDecidesTheKind)
{
    const QuestorsKindCase& c = GetParam();
    for (const char* feature : c.features)
        w.wolf_proto->specials.add(feature);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // Only the presence of the record matters here; its contents are left as constructed.
    UNDEAD_DATA* record = c.undead ? NEW_RECORD UNDEAD_DATA : nullptr;
    wolf->undead = record;
    EXPECT_EQ(wolf->questor_kind(), c.kind);
    EXPECT_EQ(wolf->is_questor(), c.kind != QUESTOR_NONE);
    // The link is cut before the record is freed, so the wolf does not reach the world's teardown
    // holding a dangling pointer.
    wolf->undead = nullptr;
    delete record;
}

// The row with spec_thief first shows that the search goes on past an unrelated feature. The last
// row has a valid questor feature and still expects none, so the undead record outweighs the
// feature.
INSTANTIATE_TEST_SUITE_P(Questors, QuestorsKindTest,
                         ::testing::Values(QuestorsKindCase{"NoFeatures", {}, false, QUESTOR_NONE},
                                           QuestorsKindCase{"KillQuestor", {"spec_kill_questor"}, false, QUEST_KILL},
                                           QuestorsKindCase{"MineQuestor", {"spec_mine_questor"}, false, QUEST_MINE},
                                           QuestorsKindCase{"AfterAnotherFeature",
                                                            {"spec_thief", "spec_charm_questor"},
                                                            false,
                                                            QUEST_CHARM},
                                           QuestorsKindCase{"QuestmasterGivesNoQuests",
                                                            {"spec_questmaster"},
                                                            false,
                                                            QUESTOR_NONE},
                                           QuestorsKindCase{"RaisedUndead", {"spec_kill_questor"}, true, QUESTOR_NONE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestorsTest, APlayerIsNoQuestor)
{
    EXPECT_EQ(w.ivan->questor_kind(), QUESTOR_NONE);
    EXPECT_FALSE(w.ivan->is_questor());
}

// ---------------------------------------------------------------------------
// The greetings

TEST_F(QuestorsTest, AGreetingWithoutATargetIsShownToTheRoom)
{
    // A writable array is needed even for no argument, since a string literal cannot be passed as
    // a char pointer.
    char none[] = "";
    do_bow(w.ivan, none);
    EXPECT_TRUE(questors_has(cap.take(w.ivan), "кланяешься присутствующим."));
    EXPECT_TRUE(questors_has(cap.take(w.maria), "кланяется присутствующим."));
}

// Both outputs are compared whole: Ivan gets the refusal and nothing else, and Maria must not see
// even a part of the greeting.
TEST_F(QuestorsTest, GreetingOneselfIsRefused)
{
    char self[] = "ivan";
    do_greet(w.ivan, self);
    EXPECT_EQ(cap.take(w.ivan), "# Да, да, ты очень уважаешь себя...\r\n");
    EXPECT_EQ(cap.take(w.maria), "");
}

TEST_F(QuestorsTest, APlayerElsewhereMayRefuseEmotesFromAfar)
{
    // Both conditions are set up together: Maria has left Ivan's room, and her own config carries
    // the flag. The refusal goes to the sender alone.
    w.maria->put_in_room(w.market, false);
    w.maria->pcdata->config |= CONFIG_NEAREMOTES;
    char maria[] = "maria";
    do_tip(w.ivan, maria);
    EXPECT_EQ(cap.take(w.ivan), "Адресат не хочет принимать эмоции на расстоянии.\r\n");
    EXPECT_EQ(cap.take(w.maria), "");
}

// The greeting itself still succeeds and is shown, but no quest may be added. The global
// quest_forced_target must also be null afterwards, or a later greeting could pick up a stale
// target.
TEST_F(QuestorsTest, AGreetedQuestorWhoCannotOfferLeavesNoQuest)
{
    questor("spec_kill_questor", w.square);
    char wolf[] = "wolf";
    do_curtsey(w.ivan, wolf);
    EXPECT_TRUE(questors_has(cap.take(w.ivan), "приседаешь перед"));
    EXPECT_EQ(w.ivan->pcdata->quests.size(), 0u);
    EXPECT_EQ(quest_forced_target, nullptr);
}

struct QuestorsForcedCase {
    const char* name;
    // Decides how a leading number in the argument is read: at 110 it is looked up as a vnum, at 0
    // it is taken as a name.
    int trust;
    const char* argument;
    const char* answer;
};
void PrintTo(const QuestorsForcedCase& c, std::ostream* os) { *os << c.name; }

class QuestorsForcedTest : public QuestorsTest, public ::testing::WithParamInterface<QuestorsForcedCase> {};

// A pet is never a quest target.
TEST_P(QuestorsForcedTest, AnImmortalsVnumIsCheckedBeforeTheSocial)
{
    const QuestorsForcedCase& c = GetParam();
    // A wolf questor stands in the room, so the name after the number has someone to match and
    // each failure comes from the number.
    questor("spec_kill_questor", w.square);
    CHAR_DATA* pet = w.add_mobile(w.shopkeeper_proto, w.square);
    pet->act |= ACT_PET;
    w.ivan->trust = c.trust;
    // The extra one copies the terminating zero as well, which the command needs to find the end
    // of its argument.
    std::vector<char> text(c.argument, c.argument + strlen(c.argument) + 1);
    do_greet(w.ivan, text.data());
    EXPECT_EQ(cap.take(w.ivan), c.answer);
    // Maria sees nothing, which proves that the command stopped before the social was played to
    // the room.
    EXPECT_EQ(cap.take(w.maria), "");
    EXPECT_EQ(quest_forced_target, nullptr);
    EXPECT_EQ(w.ivan->pcdata->quests.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Questors, QuestorsForcedTest,
    ::testing::Values(
        QuestorsForcedCase{"NoMobileOfTheVnum", 110, "99999 wolf", "Не найден моб с заданным vnum.\r\n"},
        QuestorsForcedCase{"AnUnsuitableMobile", 110, "3000 wolf", "Моб найден, но не годится для квеста.\r\n"},
        QuestorsForcedCase{"AMortalsNumberIsAName", 0, "99999 wolf", "Игрока с таким именем не найдено.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The quest command

struct QuestorsPointsCase {
    int points;
    const char* answer;
};
void PrintTo(const QuestorsPointsCase& c, std::ostream* os) { *os << c.points; }

class QuestorsPointsTest : public QuestorsTest, public ::testing::WithParamInterface<QuestorsPointsCase> {};

// The English and the Russian subcommand are run in turn on the same player and must give the same
// answer, so asking for the points may not change them.
TEST_P(QuestorsPointsTest, PointsTakeTheRussianPlural)
{
    w.ivan->pcdata->quest_points = GetParam().points;
    EXPECT_EQ(quest_command(w.ivan, "points"), GetParam().answer);
    EXPECT_EQ(quest_command(w.ivan, "очки"), GetParam().answer);
}

// The form depends on the last two digits, not just the last one: 1 and 21 take the singular, 3
// and 104 the form for few, while 0 and 11 take the form for many although 11 ends in 1.
INSTANTIATE_TEST_SUITE_P(Questors, QuestorsPointsTest,
                         ::testing::Values(QuestorsPointsCase{0, "У тебя 0 квест-очков.\r\n"},
                                           QuestorsPointsCase{1, "У тебя 1 квест-очко.\r\n"},
                                           QuestorsPointsCase{3, "У тебя 3 квест-очка.\r\n"},
                                           QuestorsPointsCase{11, "У тебя 11 квест-очков.\r\n"},
                                           QuestorsPointsCase{21, "У тебя 21 квест-очко.\r\n"},
                                           QuestorsPointsCase{104, "У тебя 104 квест-очка.\r\n"}),
                         [](const auto& info) { return std::to_string(info.param.points); });

// Finished quests are left out, whether completed, failed or cancelled, but they keep their
// places. The fourth quest is thus shown as 4, the same number that the delete subcommand expects.
// No argument and "info" give the same list.
TEST_F(QuestorsTest, TheListCountsHiddenQuests)
{
    add_quest(w.ivan, "первый\r\n", QUEST_COMPLETE);
    add_quest(w.ivan, "второй\r\n", QUEST_COMPLETE | QUEST_FAILED);
    add_quest(w.ivan, "третий\r\n", QUEST_COMPLETE | QUEST_CANCELLED);
    add_quest(w.ivan, "четвёртый\r\n");
    EXPECT_EQ(quest_command(w.ivan, ""), "Твои задания:\r\n4. четвёртый\r\n");
    EXPECT_EQ(quest_command(w.ivan, "info"), "Твои задания:\r\n4. четвёртый\r\n");
}

TEST_F(QuestorsTest, TheWholeListShowsEachState)
{
    add_quest(w.ivan, "первый\r\n", QUEST_COMPLETE);
    add_quest(w.ivan, "второй\r\n", QUEST_COMPLETE | QUEST_FAILED);
    // Cancelled and failed are set together here, and the expected line says cancelled, so that
    // state has to be tested first.
    add_quest(w.ivan, "третий\r\n", QUEST_COMPLETE | QUEST_CANCELLED | QUEST_FAILED);
    // With no text to show, the quest gets no line, yet it still uses up number 4: the next line
    // in the expected list is 5.
    add_quest(w.ivan, ""); // its questor is gone
    add_quest(w.ivan, "пятый\r\n");
    const std::string expected = "Твои задания:\r\n"
                                 "1. Выполнен: первый\r\n"
                                 "2. Испорчен: второй\r\n"
                                 "3. Отменён:  третий\r\n"
                                 "5. Активен:  пятый\r\n";
    EXPECT_EQ(quest_command(w.ivan, "-all"), expected);
    EXPECT_EQ(quest_command(w.ivan, "-все"), expected);
}

// The same text answers two situations: a list with no quests at all, and one where a finished
// quest and a quest without text leave no line to print. The heading must not appear alone.
TEST_F(QuestorsTest, NothingToShowHasItsOwnText)
{
    EXPECT_EQ(quest_command(w.ivan, ""), "У тебя сейчас нет никаких заданий.\r\n");
    add_quest(w.ivan, "первый\r\n", QUEST_COMPLETE);
    add_quest(w.ivan, ""); // its target is gone
    EXPECT_EQ(quest_command(w.ivan, ""), "У тебя сейчас нет никаких заданий.\r\n");
}

struct QuestorsDeleteCase {
    const char* name;
    const char* argument;
    const char* answer;
};
void PrintTo(const QuestorsDeleteCase& c, std::ostream* os) { *os << c.name; }

class QuestorsDeleteTest : public QuestorsTest, public ::testing::WithParamInterface<QuestorsDeleteCase> {};

// The list: 1 finished, 2 active.
TEST_P(QuestorsDeleteTest, DeletingAnswersByNumberAndState)
{
    QuestorsProbeQuest* finished = add_quest(w.ivan, "первый\r\n", QUEST_COMPLETE);
    QuestorsProbeQuest* active = add_quest(w.ivan, "второй\r\n");
    EXPECT_EQ(quest_command(w.ivan, GetParam().argument), GetParam().answer);
    // The expected outcome is derived from the answer text: this word occurs only in the two
    // success rows, so a new row with another success wording would be checked as a failure.
    const bool deleted = questors_has(GetParam().answer, "вычеркнут");
    // Deleting marks the quest and leaves its record in place, which is why the pointer can still
    // be read. A cancelled quest carries the complete flag too, so the plain list hides it.
    EXPECT_EQ(active->flags, deleted ? QUEST_COMPLETE | QUEST_CANCELLED : 0);
    EXPECT_EQ(active->ended, deleted ? 1 : 0);
    // The neighbour in the list must be untouched in every row, including the one that names it; a
    // finished quest is not ended a second time.
    EXPECT_EQ(finished->flags, QUEST_COMPLETE);
    EXPECT_EQ(finished->ended, 0);
}

// With two quests the valid numbers are 1 and 2, so 0, -1 and 3 probe both sides of the range. A
// missing number and a word get the same answer as a number out of range.
INSTANTIATE_TEST_SUITE_P(
    Questors, QuestorsDeleteTest,
    ::testing::Values(QuestorsDeleteCase{"Zero", "delete 0", "Надо указать правильный номер квеста.\r\n"},
                      QuestorsDeleteCase{"Negative", "delete -1", "Надо указать правильный номер квеста.\r\n"},
                      QuestorsDeleteCase{"PastTheEnd", "delete 3", "Надо указать правильный номер квеста.\r\n"},
                      QuestorsDeleteCase{"NoNumber", "delete", "Надо указать правильный номер квеста.\r\n"},
                      QuestorsDeleteCase{"AWord", "delete два", "Надо указать правильный номер квеста.\r\n"},
                      QuestorsDeleteCase{"Finished", "delete 1", "Квест уже закончен.\r\n"},
                      QuestorsDeleteCase{"Active", "delete 2", "Квест вычеркнут из списка.\r\n"},
                      QuestorsDeleteCase{"ActiveInRussian", "удалить 2", "Квест вычеркнут из списка.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestorsTest, RequestPointsToTheHelp)
{
    EXPECT_EQ(quest_command(w.ivan, "request"), "Квестовая система изменена. См. help quest\r\n");
}

// ---------------------------------------------------------------------------
// Handing things to a questor

class QuestorsGiftTest : public QuestorsTest {
public:
    // The base fixture is constructed first, so the world is ready when the questor and the flask
    // prototype are added to it.
    QuestorsGiftTest()
    {
        keeper = questor("spec_steal_questor", w.square);
        flask_proto = w.add_obj_proto(w.city, 3030, ITEM_DRINK_CON, "фляга flask", "фляг|а|и|е|у|ой|е");
        // This value is what makes the flask welcome to the questor; the refusal test changes it
        // to 0 on a single flask.
        flask_proto->value[2] = 3;
    }
    CHAR_DATA* keeper = nullptr;
    OBJ_INDEX_DATA* flask_proto = nullptr;
};

TEST_F(QuestorsGiftTest, TheQuestorAnswersOncePerCommandLine)
{
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    // questor_gift is called directly, not through a typed command, so the test has to advance the
    // line counter itself. Both gifts then share one counter value, and only the first may get a
    // spoken answer.
    ++dispatched_lines;
    EXPECT_FALSE(questor_gift(w.ivan, torch, keeper));
    EXPECT_FALSE(questor_gift(w.ivan, bag, keeper));
    const std::string heard = cap.take(w.maria);
    EXPECT_TRUE(questors_has(heard, "произносит"));
    // The first and the last occurrence being at the same place means there is exactly one. The
    // check before it is needed, because two failed searches would also compare equal.
    EXPECT_EQ(heard.find("произносит"), heard.rfind("произносит")) << heard;
    // Both stay at the questor's feet.
    EXPECT_EQ(torch->in_room, w.square);
    // Refusing to speak again does not change what happens to the gift: the second object is put
    // down just like the first.
    EXPECT_EQ(bag->in_room, w.square);
    EXPECT_EQ(torch->carried_by, nullptr);

    // Ivan's output from the first two gifts is dropped, so the speech found below can only come
    // from the third.
    cap.take(w.ivan);
    // The next line is answered again.
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    // A new counter value is what lets the questor speak again; without it the sword would be
    // dropped in silence.
    ++dispatched_lines;
    EXPECT_FALSE(questor_gift(w.ivan, sword, keeper));
    EXPECT_TRUE(questors_has(cap.take(w.ivan), "произносит"));
    EXPECT_EQ(sword->in_room, w.square);
}

TEST_F(QuestorsGiftTest, AFlaskOfTheRightDrinkIsWelcome)
{
    OBJ_DATA* flask = w.give_object(flask_proto, w.ivan);
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    ++dispatched_lines;
    EXPECT_TRUE(questor_gift(w.ivan, flask, keeper));
    // The accepted flask is used up. The test reads the flag through its old pointer, so the
    // record has to remain readable after the gift.
    EXPECT_FALSE(flask->valid);
    EXPECT_TRUE(questors_has(cap.take(w.ivan), "восклицает: 'О! Спасибо, Иван, твоё здоровье!'"));
    // The thanks was this line's answer.
    EXPECT_FALSE(questor_gift(w.ivan, torch, keeper));
    EXPECT_EQ(cap.take(w.ivan), "");
    EXPECT_EQ(torch->in_room, w.square);
}

TEST_F(QuestorsGiftTest, AnotherDrinkIsRefused)
{
    OBJ_DATA* flask = w.give_object(flask_proto, w.ivan);
    // Only this flask is changed, not its prototype, so everything else about the gift equals the
    // welcome case.
    flask->value[2] = 0;
    ++dispatched_lines;
    EXPECT_FALSE(questor_gift(w.ivan, flask, keeper));
    EXPECT_TRUE(flask->valid);
    EXPECT_EQ(flask->in_room, w.square);
}

struct QuestorsCheckCase {
    const char* name;
    bool questor_feature;
    bool same_questor;
    bool noquest;
    // Three answers are told apart: 1 when the object may be handed in, -1 when the right questor
    // turns it down with a remark, and 0, without a word, when the receiver has nothing to do with
    // the quest.
    int answer;
    const char* said;
};
void PrintTo(const QuestorsCheckCase& c, std::ostream* os) { *os << c.name; }

class QuestorsCheckTest : public QuestorsTest, public ::testing::WithParamInterface<QuestorsCheckCase> {};

TEST_P(QuestorsCheckTest, OnlyTheQuestsOwnQuestorTakesTheObject)
{
    const QuestorsCheckCase& c = GetParam();
    if (c.questor_feature)
        w.wolf_proto->specials.add("spec_kill_questor");
    CHAR_DATA* receiver = w.add_mobile(w.wolf_proto, w.square);
    QuestorsProbeQuest* quest = add_quest(w.ivan, "");
    // A quest remembers its questor by vnum, not by pointer. The first row matches on vnum but
    // lacks the feature and still gives 0, so both the vnum and the feature are required.
    quest->questor = c.same_questor ? w.wolf_proto->vnum : w.shopkeeper_proto->vnum;
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    if (c.noquest)
        torch->extra_flags |= QUESTORS_NOQUEST;
    // Anything printed while setting up is discarded, because the remark is compared whole and
    // three of the rows expect silence.
    cap.take(w.ivan);
    EXPECT_EQ(quest->check_questor(w.ivan, torch, receiver), c.answer);
    EXPECT_EQ(cap.take(w.ivan), c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Questors, QuestorsCheckTest,
    ::testing::Values(
        QuestorsCheckCase{"NotAQuestor", false, true, false, 0, ""},
        QuestorsCheckCase{"AnotherQuestor", true, false, false, 0, ""},
        QuestorsCheckCase{"PaidAlready", true, true, true, -1,
                          "Волчица говорит тебе 'Вещь неплоха, но награда за неё уже получена.'\r\n"},
        QuestorsCheckCase{"TheQuestor", true, true, false, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Rewards

struct QuestorsRewardCase {
    const char* name;
    int kind;
    // Written to stats[4] before the call. It affects both the growth of the points and the chance
    // of practices.
    int completed; // finished quests before this one
    int qp, gold, practices, experience;
    // Given in seconds. The rows fit a divisor of one plus the full hours: 7200 gives 3, so 300
    // gold becomes 100, and 36000 gives 11, so 110 becomes 10. One second more, 36001, leaves one
    // point and one gold. Practices are not paid in either stale row that offers them.
    int64_t staleness;
    // For practices the roll must not exceed the player's chance: with no finished quests 70 still
    // pays and 71 does not, while after 7000 quests 1 pays and 2 does not.
    int roll; // the forced percentage roll
    const char* line;
    int qp_paid, gold_paid, practices_paid;
    const char* log_part;
};
void PrintTo(const QuestorsRewardCase& c, std::ostream* os) { *os << c.name; }

class QuestorsRewardTest : public QuestorsTest, public ::testing::WithParamInterface<QuestorsRewardCase> {};

// Pays one reward and checks it in four places: the player's text, the player's totals, the
// immortal notice and the log. The listener and the log capture must both exist before the call,
// or they would miss its output.
TEST_P(QuestorsRewardTest, TheRewardFollowsItsRules)
{
    const QuestorsRewardCase& c = GetParam();
    WiznetListener listener(WIZ_QUESTS);
    PC_DATA* pc = w.ivan->pcdata;
    pc->stats[4] = c.completed;
    // The balances start above zero, so a reward that replaced them instead of adding to them
    // would be caught.
    w.ivan->gold = 1000;
    w.ivan->practice = 2;
    pc->quest_points = 5;
    random_set_override(c.roll);
    LogCapture log;
    quest_reward(c.kind, w.ivan, c.qp, c.gold, c.practices, c.experience, c.staleness);

    const std::string told = cap.take(w.ivan);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the beginning of the text.
    EXPECT_EQ(told.rfind("\r\nЗа успешно выполненное задание ты получаешь награду:\r\n", 0), 0u) << told;
    EXPECT_TRUE(questors_has(told, c.line)) << told;
    EXPECT_EQ(pc->quest_points, 5 + c.qp_paid);
    EXPECT_EQ(w.ivan->gold, 1000 + c.gold_paid);
    EXPECT_EQ(w.ivan->practice, 2 + c.practices_paid);
    // The count goes up by one in every row, even where just a token reward is paid.
    EXPECT_EQ(pc->stats[4], c.completed + 1);
    const std::string notice = listener.take();
    EXPECT_TRUE(questors_has(notice, "[SIMPLE QUEST]: Ivan, ")) << notice;
    EXPECT_TRUE(questors_has(notice, c.log_part)) << notice;
    EXPECT_TRUE(questors_has(log.text(), c.log_part)) << log.text();
    // Gold and practices are named in the notice only when something is paid. Practices that were
    // offered but missed on the roll leave no trace there.
    EXPECT_EQ(questors_has(notice, ", gold:"), c.gold_paid > 0) << notice;
    EXPECT_EQ(questors_has(notice, ", prac:"), c.practices_paid > 0) << notice;
    EXPECT_FALSE(questors_has(notice, ", exp:")) << notice;
}

// Points grow by 35 percent and are cut to whole numbers: 100 gives 135 and 10 gives 13. In the
// veteran rows the growth is a quarter, so 40 gives 50 and 10 gives 12. The result is then held to
// at least 1 and at most 70, or 999 for enchanting. The log shows the paid amount with the amount
// before the cap in brackets, as in 70(135). Gold stops at 200 and practices at 15.
INSTANTIATE_TEST_SUITE_P(
    Questors, QuestorsRewardTest,
    ::testing::Values(
        QuestorsRewardCase{"ShownAtMostSeventy", QUEST_KILL, 10, 100, 0, 0, 0, 0, 1,
                           "\r\n70 квестовых очков.\r\n", 70, 0, 0,
                           "10 level, type: kill, qp: 70(135)"},
        QuestorsRewardCase{"EnchantIsShownInFull", QUEST_ENCHANT, 10, 100, 0, 0, 0, 0, 1,
                           "\r\n135 квестовых очков.\r\n", 135, 0, 0, "type: enchant, qp: 135(135)"},
        QuestorsRewardCase{"EnchantAtMost999", QUEST_ENCHANT, 0, 900, 0, 0, 0, 0, 1,
                           "\r\n999 квестовых очков.\r\n", 999, 0, 0, "qp: 999(1215)"},
        QuestorsRewardCase{"AtLeastOnePoint", QUEST_STEAL, 0, 0, 0, 0, 0, 0, 1,
                           "\r\n1 квестовое очко.\r\n", 1, 0, 0, "type: steal, qp: 1(1)"},
        QuestorsRewardCase{"VeteransGrowLess", QUEST_KILL, 4000, 40, 0, 0, 0, 0, 1,
                           "\r\n50 квестовых очков.\r\n", 50, 0, 0, "qp: 50(50)"},
        QuestorsRewardCase{"GoldAndPracticesCapped", QUEST_KILL, 0, 10, 500, 20, 0, 0, 70,
                           "\r\n13 квестовых очков, 200 золотых, 15 практик.\r\n", 13, 200, 15,
                           "qp: 13(13), gold: 200, prac: 15(20)"},
        QuestorsRewardCase{"NewcomerMissesPracticesAbove70", QUEST_KILL, 0, 10, 1, 3, 0, 0, 71,
                           "\r\n13 квестовых очков, 1 золотой.\r\n", 13, 1, 0, "qp: 13(13), gold: 1"},
        QuestorsRewardCase{"VeteranGetsPracticesAtOnePercent", QUEST_KILL, 7000, 10, 0, 1, 0, 0, 1,
                           "\r\n12 квестовых очков, 1 практику.\r\n", 12, 0, 1, "prac: 1(1)"},
        QuestorsRewardCase{"VeteranMissesPracticesAtTwo", QUEST_KILL, 7000, 10, 0, 1, 0, 0, 2,
                           "\r\n12 квестовых очков.\r\n", 12, 0, 0, "qp: 12(12)"},
        QuestorsRewardCase{"TwoHoursStaleDividesByThree", QUEST_KILL, 0, 90, 300, 5, 0, 7200, 1,
                           "\r\n40 квестовых очков, 100 золотых.\r\n", 40, 100, 0, "qp: 40(40), gold: 100"},
        QuestorsRewardCase{"AlmostTenHoursStale", QUEST_KILL, 0, 110, 110, 0, 0, 36000, 1,
                           "\r\n13 квестовых очков, 10 золотых.\r\n", 13, 10, 0, "qp: 13(13), gold: 10"},
        QuestorsRewardCase{"VeryStaleLeavesTokens", QUEST_KILL, 0, 100, 100, 5, 0, 36001, 1,
                           "\r\n1 квестовое очко, 1 золотой.\r\n", 1, 1, 0, "qp: 1(1), gold: 1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuestorsExperienceCase {
    const char* name;
    int level;
    // The divisor for experience. Three classes turn 78 into 26, and 0 is treated as 1, which also
    // avoids a division by zero.
    int incarnations;
    int experience;
    int64_t staleness;
    int roll;
    int gained;
    const char* log_part;
};
void PrintTo(const QuestorsExperienceCase& c, std::ostream* os) { *os << c.name; }

class QuestorsExperienceTest : public QuestorsTest,
                               public ::testing::WithParamInterface<QuestorsExperienceCase> {};

// Experience is checked in the log and in the player's text. The other rewards are kept to a
// single point, so they do not get in the way.
TEST_P(QuestorsExperienceTest, ExperienceShrinksWithLevelAndClasses)
{
    const QuestorsExperienceCase& c = GetParam();
    w.ivan->level = c.level;
    w.ivan->pcdata->incarnations = c.incarnations;
    random_set_override(c.roll);
    LogCapture log;
    quest_reward(QUEST_KILL, w.ivan, 1, 0, 0, c.experience, c.staleness);
    EXPECT_TRUE(questors_has(log.text(), c.log_part)) << log.text();
    const std::string told = cap.take(w.ivan);
    if (c.gained) {
        // Only the stem of the word is searched for, because its ending changes with the number.
        // The line for quest points has an adjective between number and noun, so it cannot match
        // by accident.
        EXPECT_TRUE(questors_has(told, std::to_string(c.gained) + " очк")) << told;
    }
    // When nothing is gained, the experience entry has to be missing from the log altogether, not
    // shown as zero.
    EXPECT_EQ(questors_has(log.text(), ", exp:"), c.gained > 0) << log.text();
}

// Each division drops the remainder, so the order of steps matters when recomputing a row:
// staleness divides the offered amount first, then the level reduces it, and the number in
// brackets is the amount after staleness, 100 and not 300.
INSTANTIATE_TEST_SUITE_P(
    Questors, QuestorsExperienceTest,
    ::testing::Values(
        // m = 100 - 10 * 100 / 200 + 10 = 105; 105 * 3 / 4 = 78
        QuestorsExperienceCase{"OneClass", 10, 1, 100, 0, 1, 78, ", exp: 78(100)"},
        QuestorsExperienceCase{"NoClassCountCountsAsOne", 10, 0, 100, 0, 1, 78, ", exp: 78(100)"},
        QuestorsExperienceCase{"ThreeClasses", 10, 3, 100, 0, 1, 26, ", exp: 26(100)"},
        // m = 1000 - 60 * 1000 / 200 + 10 = 710; 710 * 3 / 4 = 532
        QuestorsExperienceCase{"HigherLevelGetsLess", 60, 1, 1000, 0, 1, 532, ", exp: 532(1000)"},
        // 300 / 3 = 100, then as the first row
        QuestorsExperienceCase{"StaleDivides", 10, 1, 300, 7200, 1, 78, ", exp: 78(100)"},
        QuestorsExperienceCase{"None", 10, 1, 0, 0, 1, 0, "qp: 1(1)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
