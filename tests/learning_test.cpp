/*
 * Exercises the rules for learning, buying and training skills directly on a small in-memory
 * world, without a server or a socket. A test sets the player's counters and rows of the global
 * skill table, calls a rule function or a command, and compares the changed state and often the
 * exact text sent to the player. The skill table and the forced random draw outlive a test, so the
 * fixture puts them back. Many tests walk a table of cases on one fixture, so what a row changes
 * must be reset before the next row. Output gathers until it is taken, so one answer has to be
 * taken before the next is compared.
 */
#include "learning.h"

#include "handlers.h"
#include "magic_costs.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "superclass.h"
#include "update.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ivan as a level-10 mage with intelligence 18 and no sessions, in the
// square with a teacher who practises, trains and teaches; every draw
// forced, the table put back afterwards.
class LearningTest : public ::testing::Test {
public:
    // The old override is read here, before a test body can force its own draw, so the destructor
    // can hand it back.
    LearningTest() : saved_override_(random_override())
    {
        ch = w.ivan;
        set_player_class(ch, CLASS_MAGE);
        ch->perm_stat[STAT_INT] = 18;
        ch->practice = ch->train = 0;
        ch->pcdata->creation_points = 40;
        // With every skill unknown, a test depends only on the percentages it sets itself, and
        // lists such as "practice" show nothing extra.
        for (int& learned : ch->pcdata->learned)
            learned = 0;
        out.attach(ch);
        teacher = w.add_mobile(w.shopkeeper_proto, w.square);
        // Three separate permissions on one mobile: tests clear a single flag to see the matching
        // command refuse while the mobile still stands in the room.
        teacher->act |= ACT_PRACTICE | ACT_TRAIN | ACT_GAIN;
    }
    // Without this a roll forced by one test would go on deciding the draws of the tests after it.
    ~LearningTest() override { random_set_override(saved_override_); }

    // Runs a command as the player and returns what it told him. The command takes a writable
    // char*, so the literal is copied into a string first. Its bool result is dropped: these tests
    // judge by the text and the state.
    std::string run(bool (*command)(CHAR_DATA*, char*), const char* argument)
    {
        std::string text = argument;
        command(ch, text.data());
        return out.take(ch);
    }

    // Declared before the world, so it is built first and destroyed last: the table is put back
    // after the world is gone.
    SkillTableSnapshot snapshot_;
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* ch = nullptr;
    CHAR_DATA* teacher = nullptr;
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Learning by use

struct ChanceCase {
    const char* what;
    int intelligence;
    int rating;
    // A divisor that slows learning: the row with 8 expects 106 where the chance is at its eighth
    // part.
    int multiplier;
    int per_mille;
};

// The chance is counted in thousandths. The first row fits a learning value of 40 for intelligence
// 18: 40 * 10 / (2 * 1) = 200. The rating and the multiplier both divide.
TEST_F(LearningTest, LearningChanceFollowsIntelligenceRatingAndMultiplier)
{
    const ChanceCase cases[] = {
        {"intelligence 18, rating 2", 18, 2, 1, 200},
        {"intelligence 25, rating 1, slowed eightfold", 25, 1, 8, 106},
        {"intelligence 3, rating 3", 3, 3, 1, 26},
    };
    for (const ChanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All class columns get the same rating, so the result does not hang on which column the
        // player's class reads.
        for (int& rating : skill_table[gsn_dodge].ratings)
            rating = c.rating;
        skill_table[gsn_dodge].levels[CLASS_MAGE] = 1;
        ch->perm_stat[STAT_INT] = c.intelligence;
        ch->pcdata->learned[gsn_dodge] = 50;
        EXPECT_EQ(learn_by_use_chance(ch, gsn_dodge, c.multiplier), c.per_mille);
    }
}

struct UseCase {
    const char* what;
    int learned;
    bool success;
    // One value forced on the draws of the call, so it serves as the roll against a threshold and
    // as the size of a gain or loss alike.
    int roll;
    uint64_t high_flags;
    // Percentage expected after the call. For a spent skill it is the old value less the draw plus
    // the 1 gained: 50 - 1 + 1 = 50, and 50 - 2 + 1 = 49.
    int after;
    std::string told;
};

TEST_F(LearningTest, LearningByUseRaisesTheSkillOnALuckyDraw)
{
    // A success adds 1, while a failure adds the draw itself: 50 with a roll of 3 becomes 53. At
    // 99 only one point is missing, yet the threshold is 5, so 4 passes and 5 does not. Skills at
    // 0 and at 100 stay as they are.
    const UseCase cases[] = {
        {"at 99 a success needs a roll below 5", 99, true, 4, 0, 100,
         "Ты улучшаешь своё умение уклонения.\r\nТы теперь в совершенстве знаешь уклонение!\r\n"},
        {"a roll of 5 is not below 5", 99, true, 5, 0, 99, ""},
        {"a failure teaches by the draw", 50, false, 3, 0, 53,
         "Осознав свои ошибки, ты становишься более искусным в уклонении.\r\n"},
        {"a failure's threshold is a draw as well", 50, false, 40, 0, 50, ""},
        {"a spent skill drops by 1 and rises again", 50, true, 1, SKILL_SPENT_BY_USE, 50,
         "Ты улучшаешь своё умение уклонения.\r\n"},
        {"a spent skill drops by 2 and rises by 1", 50, true, 2, SKILL_SPENT_BY_USE, 49,
         "Ты улучшаешь своё умение уклонения.\r\n"},
        {"a failure spends nothing", 50, false, 40, SKILL_SPENT_BY_USE, 50, ""},
        {"an unknown skill is not learned", 0, true, 1, 0, 0, ""},
        {"a perfect skill stays", 100, true, 1, 0, 100, ""},
    };
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Level 1 in all columns keeps the level check out of the way, so a row fails or passes by
        // its roll alone.
        for (int& level : skill_table[gsn_dodge].levels)
            level = 1;
        // Assigned whole, not or-ed in, so the spent mark of one row does not reach the next.
        skill_table[gsn_dodge].high_flags = c.high_flags;
        ch->pcdata->learned[gsn_dodge] = c.learned;
        random_set_override(c.roll);
        learn_by_use(ch, gsn_dodge, c.success, 1);
        EXPECT_EQ(ch->pcdata->learned[gsn_dodge], c.after);
        EXPECT_EQ(out.take(ch), c.told);
    }
}

TEST_F(LearningTest, NothingIsLearnedInPrisonInANoImprovementAreaOrAway)
{
    struct Case {
        const char* what;
        // A lambda without captures fits this plain pointer and gets the fixture as an argument.
        // It works through a LearningTest reference, so the members it touches must be public: a
        // derived test class may not reach protected ones that way.
        void (*set)(LearningTest&);
    };
    const Case cases[] = {
        {"prison", [](LearningTest& t) { t.w.square->room_flags |= ROOM_PRISON; }},
        {"no_improveskill area", [](LearningTest& t) { t.w.city->flags |= AREA_NO_IMPROVESKILL; }},
        {"afk", [](LearningTest& t) { t.ch->comm |= COMM_AFK; }},
        {"below the skill's level", [](LearningTest& t) { t.ch->level = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Level 5 lies between the two player levels used: at 10 the skill is open, and the last
        // row drops the player to 1 to fall below it.
        for (int& level : skill_table[gsn_dodge].levels)
            level = 5;
        // Has to come before the row's own change, which in the last case lowers the level again.
        ch->level = 10;
        ch->pcdata->learned[gsn_dodge] = 50;
        // A roll of 1 on a success would raise the skill, so an unchanged 50 shows that the row's
        // condition stopped it.
        random_set_override(1);
        c.set(*this);
        learn_by_use(ch, gsn_dodge, true, 1);
        EXPECT_EQ(ch->pcdata->learned[gsn_dodge], 50);
        // The three marks are cleared by hand so that the next row is blocked by its own reason
        // and not by the previous one.
        w.square->room_flags &= ~ROOM_PRISON;
        w.city->flags &= ~AREA_NO_IMPROVESKILL;
        ch->comm &= ~COMM_AFK;
    }
}

// ---------------------------------------------------------------------------
// Class values, experience and limits

TEST_F(LearningTest, ClassValueTakesTheLowestUsableColumnOfTheClasses)
{
    struct Case {
        const char* what;
        int columns[4];
        int main_class;
        std::vector<int> more;
        int value;
    };
    // The columns stand in class order, mage first and cleric second, so a cleric reads 7 from {5,
    // 7, 9, 11}. A negative value is no price and loses to a real one, except for -2 in the first
    // column: it is returned even to a thief whose own column holds 3.
    const Case cases[] = {
        {"the main class alone", {5, 7, 9, 11}, CLASS_CLERIC, {}, 7},
        {"a lower column of another class wins", {5, 7, 9, 11}, CLASS_CLERIC, {CLASS_MAGE}, 5},
        {"a value beats -1", {-1, 7, -1, -1}, CLASS_MAGE, {CLASS_CLERIC}, 7},
        {"-1 stays without another class", {-1, 7, -1, -1}, CLASS_MAGE, {}, -1},
        {"a first column below -1 is everybody's", {-2, 7, 3, 3}, CLASS_THIEF, {}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_player_class(ch, c.main_class);
        // The list of further classes lives on the shared player and would otherwise grow from row
        // to row.
        ch->pcdata->more_classes.clear();
        for (int more : c.more)
            ch->pcdata->more_classes.push_back(more);
        EXPECT_EQ(class_column_value(ch, c.columns), c.value);
    }
}

TEST_F(LearningTest, ExperienceToTheNextLevelFollowsTheCreationPoints)
{
    struct Case {
        const char* what;
        int level;
        int points;
        int incarnations;
        int64_t exp;
        int64_t needed;
    };
    // A level costs 1000 per incarnation plus 50 for each creation point above 40, and the total
    // for the next level is that price times its number. With 45 points: 1000 + 5 * 50 = 1250, and
    // level 2 needs 2 * 1250 = 2500. At level 5 with 40 points: 6 * 1000 - 5500 = 500.
    const Case cases[] = {
        {"40 points at level 1", 1, 40, 1, 0, 2000},
        {"45 points at level 1", 1, 45, 1, 0, 2500},
        {"three classes count 1000 each", 1, 50, 3, 0, 2 * (3 * 1000 + 10 * 50)},
        {"what was earned is taken off", 5, 40, 1, 5500, 500},
        {"nothing above level 100", 101, 40, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch->level = c.level;
        ch->pcdata->creation_points = c.points;
        ch->pcdata->incarnations = c.incarnations;
        ch->exp = c.exp;
        EXPECT_EQ(exp_to_next_level(ch), c.needed);
    }
    // A mobile has no next level to earn, so the answer is 0 whatever its level.
    CHAR_DATA* mobile = w.add_mobile(w.wolf_proto, w.glade);
    EXPECT_EQ(exp_to_next_level(mobile), 0);
}

TEST_F(LearningTest, CreationPointsKeepWhatTheLevelStillNeeds)
{
    ch->level = 5;
    ch->pcdata->incarnations = 1;
    ch->pcdata->creation_points = 50;
    // At 50 points a level costs 1500, so level 6 stands at 9000 and the player is 700 short of
    // it.
    ch->exp = 6 * 1500 - 700;
    add_creation_points(ch, 4);
    EXPECT_EQ(ch->pcdata->creation_points, 54);
    // Dearer levels would raise the remainder; it stays 700 because the experience is shifted
    // along with the points.
    EXPECT_EQ(exp_to_next_level(ch), 700);
    // A character without experience yet keeps none.
    ch->exp = 0;
    add_creation_points(ch, -4);
    EXPECT_EQ(ch->exp, 0);
}

TEST_F(LearningTest, TrainableLimitsFollowLevelAndSuperclass)
{
    struct Case {
        int level;
        bool superclass;
        int limit;
    };
    // The superclass halves the limit from level 40 on: 2600 becomes 1300, and at 50, 3400 becomes
    // 1700. At 39 it does not yet count, as 2560 goes on from the 2480 of level 38. By level 101
    // the gap is wider than half, 9600 against 3600.
    const Case cases[] = {
        {0, false, 20},    {1, false, 700},   {5, true, 800},     {10, false, 900},  {38, false, 2480},
        {39, true, 2560},  {40, true, 1300},  {40, false, 2600},  {50, true, 1700},  {50, false, 3400},
        {78, false, 5940}, {89, false, 7120}, {94, true, 3410},   {100, true, 3580}, {101, false, 9600},
        {101, true, 3600}, {105, true, 30000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trainable_limit(c.level, c.superclass), c.limit) << c.level << " " << c.superclass;
    ch->level = 50;
    // The methods pick the superclass column from the player's act flags, so setting the knight's
    // mark below halves the answer. The mana limit lies 500 above that for health, for the player
    // and the mobile alike, and the mobile's own level plays no part.
    EXPECT_EQ(ch->hit_limit(), 3400);
    EXPECT_EQ(ch->mana_limit(), 3900);
    ch->act |= ACT_KNIGHT;
    EXPECT_EQ(ch->hit_limit(), 1700);
    EXPECT_EQ(teacher->hit_limit(), 1000000);
    EXPECT_EQ(teacher->mana_limit(), 1000500);
}

TEST_F(LearningTest, SpellCostsFollowTheCasterLevel)
{
    // A player's price depends on the level of the cast: 14 at 30 and 1 at level 1. The mobile
    // pays the whole 50 even at level 1.
    skill_table[gsn_armor].min_mana = 50;
    ch->level = 40;
    EXPECT_EQ(ch->cast_level(), 40);
    set_player_class(ch, CLASS_WARRIOR);
    EXPECT_EQ(ch->cast_level(), 30);
    EXPECT_EQ(spell_mana_cost(ch, gsn_armor, 30), 14);
    EXPECT_EQ(spell_mana_cost(ch, gsn_armor, 1), 1);
    EXPECT_EQ(spell_mana_cost(teacher, gsn_armor, 1), 50);
    EXPECT_EQ(spell_duration(2, 30, ch), 4);
    // Brought to the player's level, so the longer duration, 6 against 4, comes from the caster
    // being a mobile.
    teacher->level = 40;
    EXPECT_EQ(spell_duration(2, 30, teacher), 6);
    EXPECT_EQ(spell_duration(2, 13, teacher), 3);
}

// ---------------------------------------------------------------------------
// Buying skills and groups

TEST_F(LearningTest, GainRefusesInItsOrder)
{
    struct Case {
        const char* what;
        const char* name;
        void (*set)(LearningTest&);
        const char* told;
    };
    // The rows follow the order of the checks. Trains stay at 0 up to "too few trains", which
    // shows that the refusals above it come before the price. The two rows after it hold 20 trains
    // to get past the price and reach the later checks.
    const Case cases[] = {
        {"known", "dodge", [](LearningTest& t) { t.ch->pcdata->learned[gsn_dodge] = 1; }, "Ты уже знаешь это."},
        {"a group's members all known (before anything else)", "zur basics",
         [](LearningTest& t) {
             // The same group is refused as fixed in the next row; with its three members known,
             // "already known" wins.
             for (int sn : {gsn_recall, gsn_literacy, gsn_lore})
                 t.ch->pcdata->learned[sn] = 1;
         },
         "Ты уже знаешь это."},
        {"a fixed group", "zur basics", nullptr, "Эту группу умений нельзя получить целиком."},
        {"a fixed skill", "dodge", [](LearningTest&) { skill_table[gsn_dodge].flags |= SKILL_NO_GAIN; },
         "Это заклинание/умение даётся только вместе со всей группой."},
        {"a partly known group", "arcane",
         [](LearningTest& t) {
             // Group numbers are negative, so the sign is turned to index the group table. Members
             // are pointers to skill numbers, hence the extra dereference.
             const SKILL_GROUP_ENTRY& arcane = skill_group_table[-gsn_group_arcane];
             t.ch->pcdata->learned[*arcane.members[0]] = 1;
         },
         "Группа уже частично изучена, добавляй умения по отдельности."},
        {"nobody learns it", "dodge", [](LearningTest&) { skill_table[gsn_dodge].ratings[0] = RATING_NOBODY; },
         "Этому нельзя научиться."},
        {"not for the class", "dodge", [](LearningTest&) { skill_table[gsn_dodge].ratings[0] = -1; },
         "Твой класс не может этому научиться."},
        {"too few trains", "dodge", nullptr, "У тебя слишком мало тренировок."},
        {"a horse and a centaur's skill", "dodge",
         [](LearningTest& t) {
             t.ch->train = 20;
             t.ch->act |= ACT_RIDING;
             skill_table[gsn_dodge].flags |= SKILL_CENTAUR;
         },
         "Лошадь хочет ездить на лошади?! Ха-Ха-Ха!"},
        {"the wrong alignment", "dodge",
         [](LearningTest& t) {
             t.ch->train = 20;
             t.ch->alignment = -1000;
             skill_table[gsn_dodge].flags |= SKILL_NOT_EVIL;
         },
         "Тебе недоступно это умение."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the table back at the end of each pass. Otherwise the no-gain flag set for "a fixed
        // skill" would stay on dodge and answer for all the later dodge rows.
        SkillTableSnapshot rows;
        for (int& learned : ch->pcdata->learned)
            learned = 0;
        ch->train = 0;
        ch->alignment = 0;
        ch->act &= ~ACT_RIDING;
        // Rows that need nothing beyond the reset state carry a null pointer here.
        if (c.set)
            c.set(*this);
        EXPECT_FALSE(gain_skill_or_group(ch, c.name, teacher));
        EXPECT_EQ(out.take(ch), std::string("# Торговец говорит тебе '") + c.told + "'\r\n");
    }
    // Without a teacher the refusal is printed plainly.
    ch->train = 0;
    // The last row left an evil alignment and 20 trains behind; they are reset so that the lack of
    // trains is the reason again.
    ch->alignment = 0;
    ch->act &= ~ACT_RIDING;
    EXPECT_FALSE(gain_skill_or_group(ch, "dodge", nullptr));
    EXPECT_EQ(out.take(ch), "У тебя слишком мало тренировок.\r\n");
}

TEST_F(LearningTest, GainBuysWithTrainsAndAcrossClassesRaisesTheLevelCost)
{
    ch->train = 10;
    ch->level = 1;
    EXPECT_TRUE(gain_skill_or_group(ch, "dodge", teacher));
    EXPECT_EQ(out.take(ch), "Торговец обучает тебя искусству уклонения.\r\n");
    EXPECT_EQ(ch->pcdata->learned[gsn_dodge], 1);
    // Dodge costs this mage 8 trains: 10 - 8 = 2. His own class may learn it, so the creation
    // points stay at 40.
    EXPECT_EQ(ch->train, 2);
    EXPECT_EQ(ch->pcdata->creation_points, 40);

    // Bought across classes, the price is added to the creation points.
    skill_table[gsn_parry].ratings[CLASS_MAGE] = -1;
    // As a plain warrior he buys parry through his main class, so the closed mage column does not
    // matter and the points do not rise.
    set_player_class(ch, CLASS_WARRIOR);
    ch->train = 10;
    EXPECT_TRUE(gain_skill_or_group(ch, "parry", teacher));
    set_player_class(ch, CLASS_MAGE);
    EXPECT_EQ(ch->pcdata->creation_points, 40);
    // Closed to the mage and open only through the added warrior class, the skill costs 3 trains
    // and also 3 creation points: 10 - 3 = 7 and 40 + 3 = 43.
    skill_table[gsn_enhanced_damage].ratings[CLASS_MAGE] = -1;
    ch->pcdata->more_classes.push_back(CLASS_WARRIOR);
    ch->train = 10;
    EXPECT_TRUE(gain_skill_or_group(ch, "enhanced damage", teacher));
    EXPECT_EQ(ch->train, 7);
    EXPECT_EQ(ch->pcdata->creation_points, 43);
}

TEST_F(LearningTest, GroupStateDecidesWhetherAGroupMayBeChosen)
{
    // Static because the row in the global group table keeps pointers to these numbers after the
    // test body has returned.
    static int fixed_a, fixed_b, open_c;
    fixed_a = gsn_dodge;
    fixed_b = gsn_parry;
    open_c = gsn_kick;
    SKILL_GROUP_ENTRY& group = skill_group_table[SKILL_GROUP_COUNT - 1];
    group = SKILL_GROUP_ENTRY{};
    group.name = "scratch";
    group.members[0] = &fixed_a;
    group.members[1] = &fixed_b;
    // A group is named by its table index with the sign turned, which tells it from a skill
    // number.
    const int number = -(SKILL_GROUP_COUNT - 1);
    // The no-gain flag makes these two members fixed; the kick added later is left without it and
    // counts as gainable.
    skill_table[gsn_dodge].flags |= SKILL_NO_GAIN;
    skill_table[gsn_parry].flags |= SKILL_NO_GAIN;
    int* learned = ch->pcdata->learned;

    EXPECT_EQ(group_choice_state(number, learned), GROUP_FIXED_UNKNOWN);
    EXPECT_TRUE(may_choose(number, learned));
    learned[gsn_dodge] = 5;
    // The state is a set of bits: with one fixed member known and one not, both bits are on, and
    // the group may still be chosen for the missing one.
    EXPECT_EQ(group_choice_state(number, learned), GROUP_FIXED_UNKNOWN | GROUP_FIXED_KNOWN);
    EXPECT_TRUE(may_choose(number, learned));
    learned[gsn_parry] = 5;
    // Nothing in the group is left to learn, so choosing it is refused.
    EXPECT_FALSE(may_choose(number, learned));

    group.members[2] = &open_c;
    learned[gsn_kick] = 5;
    EXPECT_EQ(group_choice_state(number, learned) & GROUP_GAINABLE_KNOWN, GROUP_GAINABLE_KNOWN);
    EXPECT_FALSE(may_choose(number, learned));
    // With the kick forgotten the group again holds something new, so it may be chosen although
    // both fixed members are known.
    learned[gsn_kick] = 0;
    EXPECT_TRUE(may_choose(number, learned));
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(LearningTest, PracticeStopsAtSeventyFive)
{
    skill_table[gsn_dodge].levels[CLASS_MAGE] = 1;
    skill_table[gsn_dodge].ratings[CLASS_MAGE] = 1;
    ch->pcdata->learned[gsn_dodge] = 70;
    // The fixture gives no sessions, so the request is refused even though 70% leaves room to
    // practise.
    EXPECT_EQ(run(do_practice, "dodge"), "У тебя не осталось сессий практики.\r\n");
    ch->practice = 2;
    // At rating 1 one session adds 40 for intelligence 18, so 70 would become 110 and is held at
    // 75.
    EXPECT_EQ(run(do_practice, "dodge"), "Ты теперь знаешь уклонение на 75%.\r\n");
    EXPECT_EQ(ch->pcdata->learned[gsn_dodge], 75);
    EXPECT_EQ(ch->practice, 1);
    EXPECT_EQ(run(do_practice, "dodge"), "Ты уже в совершенстве владеешь уклонением.\r\n");
    // The refusal at the ceiling costs no session.
    EXPECT_EQ(ch->practice, 1);

    ch->pcdata->learned[gsn_dodge] = 10;
    ch->practice = 5;
    // The rating divides the gain: 40 / 8 = 5, so 10% becomes 15%. Short of the ceiling the longer
    // message is told. The skill is found by its Russian name as well as by the English one.
    skill_table[gsn_dodge].ratings[CLASS_MAGE] = 8;
    EXPECT_EQ(run(do_practice, "уклонение"),
              "Ты практикуешься в уклонении.\r\nСейчас ты знаешь уклонение на 15%.\r\n");
    EXPECT_EQ(run(do_practice, "нетакого"), "Нет такого умения или заклинания.\r\n");

    teacher->act &= ~ACT_PRACTICE;
    EXPECT_EQ(run(do_practice, "dodge"), "Тебе не с кем практиковаться здесь.\r\n");
}

TEST_F(LearningTest, PracticeListIsSortedAndFilledColumnByColumn)
{
    // Opens all three skills to the level-10 mage, so that the list holds exactly these.
    for (int sn : {gsn_dodge, gsn_parry, gsn_kick})
        skill_table[sn].levels[CLASS_MAGE] = 1;
    ch->pcdata->learned[gsn_dodge] = 100; // уклонение
    ch->pcdata->learned[gsn_parry] = 80;  // парирование
    ch->pcdata->learned[gsn_kick] = 10;   // пинок
    ch->practice = 1;
    char line1[128], line2[128];
    // Sorted by Russian name, the three fill the first column downwards and then the second, so
    // the first line holds the first and third names and the second line the middle one. The width
    // of 24 counts bytes, which suits an encoding with one byte a letter.
    snprintf(line1, sizeof line1, "%-24s %s    %-24s %s    \r\n", "парирование", " 80%", "уклонение", "100%");
    snprintf(line2, sizeof line2, "%-24s %s    \r\n", "пинок", " 10%");
    EXPECT_EQ(run(do_practice, ""), std::string(line1) + line2 +
                                        "У тебя 1 сессия практики.\r\nТы знаешь в совершенстве 1 умение.\r\n");
}

TEST_F(LearningTest, GainConvertsAndBuysCreationPoints)
{
    struct Case {
        const char* what;
        const char* argument;
        int practice, train, points;
        int practice_after, train_after, points_after;
        const char* told;
    };
    // Ten practices make one train: 25 give 2 trains and leave 5. With fewer than ten practices a
    // bare "convert" goes the other way: 2 trains and 5 practices make 25. The number 4294967297
    // is 2^32 + 1 and would wrap to 1 in 32 bits, a request the player could pay, so it has to be
    // refused before that. A creation point costs two trains and the points stop at 40.
    const Case cases[] = {
        {"all whole tens", "convert", 25, 0, 40, 5, 2, 40, "Торговец переводит практики в тренировки.\r\n"},
        {"trains back into practices", "convert", 5, 2, 40, 25, 0, 40,
         "Торговец переводит все имеющие тренировки в практики.\r\n"},
        {"nothing to convert", "convert", 5, 0, 40, 5, 0, 40,
         "# Торговец говорит тебе 'У тебя не хватает практик и тренировок для преобразования!'\r\n"},
        {"named practices", "convert prac 20", 25, 0, 40, 5, 2, 40,
         "Торговец переводит десятки практик в тренировки.\r\n"},
        {"fewer than ten practices", "convert prac 9", 25, 0, 40, 25, 0, 40,
         "Недостаточно практик для конвертации в тренировки!\r\n"},
        {"more practices than held", "convert prac 30", 25, 0, 40, 25, 0, 40,
         "Недостаточно практик для конвертации в тренировки!\r\n"},
        {"named trains", "convert train 1", 0, 2, 40, 10, 1, 40, "Торговец переводит тренировки в практики.\r\n"},
        {"more trains than held", "convert train 3", 0, 2, 40, 0, 2, 40,
         "Недостаточно тренировок для конвертации в практики!\r\n"},
        {"a negative number", "convert prac -20", 25, 0, 40, 25, 0, 40,
         "Непонятно cколько и чего именно надо преобразовать!\r\n"},
        {"an overflowing number", "convert train 4294967297", 0, 2, 40, 0, 2, 40,
         "Непонятно cколько и чего именно надо преобразовать!\r\n"},
        {"no number", "convert prac ten", 25, 0, 40, 25, 0, 40,
         "Непонятно cколько и чего именно надо преобразовать!\r\n"},
        {"points with exactly two trains", "points", 0, 2, 45, 0, 0, 44,
         "Торговец делится с Вами своей мудростью, рассказывает о разных полезных приёмах.\r\n"
         "Вы чувствуете, что Ваши способности к обучению улучшаются.\r\n"},
        {"points with one train", "points", 0, 1, 45, 0, 1, 45, "У тебя недостаточно тренировок\r\n"},
        {"points at the minimum", "points", 0, 2, 40, 0, 2, 40, "Твои Creation Points уже на минимуме\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three counters are set in every row, so nothing carries over from the row before.
        ch->practice = c.practice;
        ch->train = c.train;
        ch->pcdata->creation_points = c.points;
        EXPECT_EQ(run(do_gain, c.argument), c.told);
        EXPECT_EQ(ch->practice, c.practice_after);
        EXPECT_EQ(ch->train, c.train_after);
        EXPECT_EQ(ch->pcdata->creation_points, c.points_after);
    }
    EXPECT_EQ(run(do_gain, ""), "Изучить что?\r\n");
    teacher->act &= ~ACT_GAIN;
    EXPECT_EQ(run(do_gain, "convert"), "Здесь некому тебя учить.\r\n");
}

TEST_F(LearningTest, SkillsAndSpellsCheckTheirLevels)
{
    struct Case {
        bool (*command)(CHAR_DATA*, char*);
        const char* argument;
        const char* told;
    };
    // Three kinds of refusal: text that is no usable number, a level outside 1 to 101, and a range
    // whose start is above its end. A minus sign and a number too large count as no number, not as
    // a level out of range.
    const Case cases[] = {
        {do_skills, "5 3", "Экспериментируем?\r\n"},
        {do_spells, "0", "Уровни должны быть от 1 до 101.\r\n"},
        {do_spells, "1 102", "Уровни должны быть от 1 до 101.\r\n"},
        {do_skills, "x", "Аргументы должны быть представлены числами или иметь значение all.\r\n"},
        {do_skills, "-5", "Аргументы должны быть представлены числами или иметь значение all.\r\n"},
        {do_skills, "99999999999", "Аргументы должны быть представлены числами или иметь значение all.\r\n"},
        {do_skills, "all", "Ни одного умения не найдено.\r\n"},
        {do_spells, "", "Ни одного заклинания не найдено.\r\n"},
    };
    // Runs while nothing is learned, which the two "none found" rows rely on; the skills are given
    // only after it.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.command, c.argument), c.told) << c.argument;

    skill_table[gsn_armor].levels[CLASS_MAGE] = 1;
    skill_table[gsn_armor].min_mana = 5;
    ch->pcdata->learned[gsn_armor] = 40;
    // Level 20 is above the player's 10, so "skills all" lists dodge as unavailable and without
    // its percentage.
    skill_table[gsn_dodge].levels[CLASS_MAGE] = 20;
    ch->pcdata->learned[gsn_dodge] = 1;
    EXPECT_EQ(run(do_spells, ""), "\r\nLevel  1: броня               40%,   1 mana\r\n");
    EXPECT_EQ(run(do_skills, "all"), "\r\nLevel 20: уклонение           недоступно   \r\n");
}

TEST_F(LearningTest, TrainStopsAtTheLimits)
{
    ch->level = 10; // a limit of 900
    // Five points below the limit, so the train can raise health only to 900 and not past it.
    ch->perm_hit = ch->max_hit = ch->hit = 895;
    ch->train = 3;
    EXPECT_EQ(run(do_train, "hp"), "Твоя жизненная стойкость увеличивается!\r\n");
    EXPECT_EQ(ch->perm_hit, 900);
    EXPECT_EQ(ch->max_hit, 900);
    EXPECT_EQ(run(do_train, "hp"), "Ты не можешь стать ещё выносливее.\r\n");
    // One of the three trains was spent; the refusal at the limit took none.
    EXPECT_EQ(ch->train, 2);

    // The ceiling is asked for, not written out. At it the train is refused, and one point below
    // it the same stat can be trained. The English keyword is matched in the spelling used here.
    ch->perm_stat[STAT_STR] = stat_limit(ch, STAT_STR);
    EXPECT_EQ(run(do_train, "strenght"), "Параметр сила уже на максимуме.\r\n");
    ch->perm_stat[STAT_STR] -= 1;
    EXPECT_EQ(run(do_train, "сила"), "У тебя увеличивается сила!\r\n");
    ch->train = 0;
    EXPECT_EQ(run(do_train, "mana"), "У тебя больше нет сессий тренировки.\r\n");

    teacher->act &= ~ACT_TRAIN;
    EXPECT_EQ(run(do_train, ""), "Тут ты не можешь этого сделать.\r\n");
}

} // namespace

namespace {

// The card as a client without colour sees it, one string a line.
std::vector<std::string> visible_card_lines(const std::string& text)
{
    // Colour sequences and carriage returns are left out, so the size of a line equals the number
    // of characters seen, given one byte a letter.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            // Skips from the escape to the closing 'm'; the loop's own step then passes the 'm'.
            // The bound check ends the scan if the text stops inside a sequence.
            while (i < text.size() && text[i] != 'm')
                ++i;
            continue;
        }
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += text[i];
    }
    // Keeps a last line that has no newline, while a text ending in one gains no empty line, which
    // would fail the width check.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

// Every line of a card, its frame, separators, prices and notes, has the
// frame's width, no cell is closed twice, and the heads stand over their
// columns.
TEST_F(LearningTest, SkillCardLinesShareTheFrameWidth)
{
    ch->pcdata->learned[gsn_magic_missile] = 60;
    for (const char* name : {"magic missile", "dagger", "mage basics"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = visible_card_lines(run(do_showskill, name));
        // Fatal on purpose: front() below must not be called on an empty list.
        ASSERT_GT(lines.size(), 5u);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.size(), lines.front().size()) << line;
            EXPECT_EQ(line.find("||"), std::string::npos) << line;
        }
        // The loop compares lines with one another; this fixes the width itself, so a card
        // uniformly too wide or too narrow fails too.
        EXPECT_EQ(lines.front().size(), 82u);
        // The column heads stand over the price cells.
        const auto bars = [](const std::string& line) {
            // Positions of the cell borders; two lines have matching columns when these lists are
            // equal.
            std::vector<size_t> at;
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] == '|')
                    at.push_back(i);
            return at;
        };
        // Stops one line early, since a head line is compared with the line below it. The line is
        // known as a head by the padded name of the mage's column.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find("маг        |") != std::string::npos)
                EXPECT_EQ(bars(lines[i]), bars(lines[i + 1])) << lines[i] << "\n" << lines[i + 1];
    }
}
