// The blademaster's tricks: choosing weapon, trick and victim, the
// victim's growing familiarity with a trick, and what each trick does on
// success and on failure.
#include "handlers.h"
#include "knight.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "affects.h"
#include "fight.h"
#include "fight_blows.h"
#include "group.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "wear.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

// Drives do_trick and trick_familiarity in a small world where random_set_override pins the dice,
// then checks the text, hit points, affects, lag and moves that result. The TrickTest fixture
// supplies a knight, a wolf, output captures and a blow watcher, and its members are public so
// that the table rows can reach them. Two parameterised suites derive from it: one runs commands
// that must be refused, the other runs each trick with a given weapon, skill and roll. Single
// tests follow for rules that need a scene of their own. A test arms the knight, usually starts
// the fight, and only then gives the command, since both weapon and default victim are read from
// that state.
constexpr int TRICK_EXOTIC = 0;
constexpr int TRICK_SWORD = 1;
constexpr int TRICK_SPEAR = 3;
constexpr int TRICK_WHIP = 7;
constexpr int TRICK_BOW = 9;

// Addresses are stored, not values, so each skill number is read when a test runs. The seventh and
// tenth entries match the numbers 7 and 10 that ByNumberTheGroupsOrder types.
const int* const all_tricks[] = {&gsn_catchlight, &gsn_circle_attack, &gsn_circle_trip, &gsn_dive,
                                 &gsn_thunder_strike, &gsn_sting_stab, &gsn_deadly_blow, &gsn_strange_attack,
                                 &gsn_savage_hit, &gsn_noose};

// Ivan, a level-50 knight who knows every trick at 100, faces a she-wolf
// with hit points to spare in the lit square; Maria watches. Every roll is
// forced.
class TrickTest : public ::testing::Test {
public:
    TrickTest() : saved_override_(random_override())
    {
        knight = w.ivan;
        knight->level = 50;
        knight->act |= ACT_KNIGHT;
        set_player_class(knight, CLASS_WARRIOR);
        for (const int* sn : all_tricks)
            knight->pcdata->learned[*sn] = 100;
        for (int sn : {gsn_sword, gsn_spear, gsn_whip, gsn_bow, gsn_dagger})
            knight->pcdata->learned[sn] = 100;
        // A trick costs 2 moves, so from 100 the outcome tests expect 98, and the refusal rows set
        // 1 to make the knight too tired.
        knight->move = knight->max_move = 100;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        // Enough hit points that a fifth of them, 6000, still outlasts the blows of one trick.
        wolf->perm_hit = wolf->max_hit = wolf->hit = 30000;
        watch.watch(wolf);
        for (CHAR_DATA* ch : {knight, w.maria})
            cap.attach(ch);
        // Set last, so the world and its characters are built under whatever override was there
        // before. A roll of 1 is the most favourable one; tests that need a failure raise it
        // afterwards.
        random_set_override(1);
    }
    // The override is shared by the whole process and would leak into later tests. This body runs
    // before the members are destroyed, so the world is torn down with the earlier setting back in
    // place.
    ~TrickTest() override { random_set_override(saved_override_); }

    // A weapon of the class, of bronze (a metal), worn in the slot.
    OBJ_DATA* arm(int weapon_class, int slot = WEAR_WIELD)
    {
        // Each call takes a fresh vnum, so a test can arm both hands without the two prototypes
        // colliding.
        OBJ_INDEX_DATA* proto =
            w.add_obj_proto(w.city, next_vnum_++, ITEM_WEAPON, "оружие weapon", "оружи|е|я|ю|е|ем|и");
        proto->value[0] = weapon_class;
        proto->value[3] = 3;
        set_text(proto->material, "bronze");
        OBJ_DATA* obj = w.give_object(proto, knight);
        // Set on the object and not on the prototype, so a test can change it through the returned
        // pointer, as the damage comparison does with 2000.
        obj->value[1] = 100;
        equip_char(obj, slot);
        // Catches a refused equip here; otherwise the test would fail later with the puzzling
        // question about which weapon to use.
        EXPECT_EQ(worn_object(knight, slot), obj);
        return obj;
    }

    void trick(const char* argument)
    {
        // The command gets a writable copy in place of the string literal. Arguments past 255
        // characters would be cut.
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_trick(knight, line);
    }

    // Checks that the globals which shape a blow are back at their neutral values once the command
    // ends. They outlive the command, so a value left behind would carry over into the next
    // ordinary blow.
    void expect_blow_state_normal()
    {
        EXPECT_EQ(forced_outcome, 0);
        EXPECT_EQ(forced_factor, 1.0);
        EXPECT_EQ(defence_factor, 1.0);
    }

    TinyWorld w;
    OutputCapture cap;
    DamageWatch watch;
    CHAR_DATA* knight = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
    int next_vnum_ = 3030;
};

// ---------------------------------------------------------------------------
// Familiarity

TEST_F(TrickTest, EachUseOnTheSameVictimHalvesTheChance)
{
    // The n-th use passes with a roll of skill / 2^(n-1) and fails one above.
    constexpr int skill = 80;
    // With skill 80 the limits are 80, 40, 20 and 10 for uses one to four, so the rolls 80, 40, 20
    // and 10 pass while 81, 41, 21 and 11 fail.
    for (int use = 1; use <= 4; ++use) {
        for (bool above : {false, true}) {
            // Each pair of use and roll starts with a victim that has no memory of the trick;
            // without this the level would pile up across the loops.
            wolf->affected.remove_type(gsn_noose);
            random_set_override(1);
            // Builds up the earlier uses. The call under test is the one after this loop, so it
            // meets a memory of level use - 1.
            for (int earlier = 1; earlier < use; ++earlier)
                trick_familiarity(wolf, gsn_noose, skill);
            const int limit = skill >> (use - 1);
            random_set_override(above ? limit + 1 : limit);
            EXPECT_EQ(trick_familiarity(wolf, gsn_noose, skill), !above) << "use " << use << " roll " << limit + above;
            const int index = wolf->affected.find(gsn_noose);
            ASSERT_GE(index, 0);
            // Checked for failing rolls too: a use that fails still teaches the victim, so the
            // level equals the number of uses either way.
            EXPECT_EQ(wolf->affected[unsigned(index)].level, use);
        }
    }
}

TEST_F(TrickTest, FamiliarityGrowsToSixLevelsAndFourMinutes)
{
    trick_familiarity(wolf, gsn_dive, 100);
    // The record is looked up again after every call, because a pointer into the victim's affects
    // need not survive a change to them.
    const AFFECT* memory = &wolf->affected[unsigned(wolf->affected.find(gsn_dive))];
    EXPECT_EQ(memory->duration, 15 * PULSES_PER_SECOND);
    EXPECT_EQ(memory->apply, APPLY_INTEGER);
    EXPECT_EQ(memory->modifier, 1);
    trick_familiarity(wolf, gsn_dive, 100);
    memory = &wolf->affected[unsigned(wolf->affected.find(gsn_dive))];
    // The second use adds 18 seconds to the first 15, so the memory stands at 33 seconds: a repeat
    // lengthens it and does not restart it.
    EXPECT_EQ(memory->duration, (15 + 18) * PULSES_PER_SECOND);
    // Twenty more calls make 22, far past the sixth, so both limits are reached: level 6 and 240
    // seconds.
    for (int i = 0; i < 20; ++i)
        trick_familiarity(wolf, gsn_dive, 100);
    memory = &wolf->affected[unsigned(wolf->affected.find(gsn_dive))];
    EXPECT_EQ(memory->level, 6);
    EXPECT_EQ(memory->duration, 240 * PULSES_PER_SECOND);
    // Past six levels the chance stays at a 64th.
    random_set_override(2);
    // The memory is at level 6 before this call, and 100 >> 6 is 1. So a roll of 2 fails, and the
    // roll of 1 below still passes: the chance never falls to nothing for a skill of 100.
    EXPECT_FALSE(trick_familiarity(wolf, gsn_dive, 100));
    random_set_override(1);
    EXPECT_TRUE(trick_familiarity(wolf, gsn_dive, 100));
    // Another trick is a new one to the victim.
    random_set_override(100);
    // The highest roll passes, which it can do only at the full, unhalved skill of 100: the memory
    // is kept per trick.
    EXPECT_TRUE(trick_familiarity(wolf, gsn_noose, 100));
}

TEST_F(TrickTest, CrackedArmourIsNeverCutShortByTheMemory)
{
    // The armour a thunder strike cracked is an affect of the same skill.
    char_add_affect(wolf, JOIN_STRONGER, gsn_thunder_strike, AFFECT_FROM_SKILL, 30, 50, {{APPLY_AC, -50}});
    random_set_override(2);
    // On a first use any roll up to 100 would pass. That 2 fails shows the armour affect is itself
    // counted as familiarity with the trick.
    EXPECT_FALSE(trick_familiarity(wolf, gsn_thunder_strike, 100));
    const AFFECT& cracked = wolf->affected[unsigned(wolf->affected.find(gsn_thunder_strike))];
    // Familiarity lasts at most 240 seconds and carries a modifier of 1. Neither may overwrite the
    // record of the cracked armour, whose length of 30 ticks and penalty of -50 stay as they were.
    EXPECT_EQ(cracked.duration, 30 * PULSES_PER_TICK);
    EXPECT_EQ(cracked.modifier, -50);
}

// ---------------------------------------------------------------------------
// Refusals, in the order the command checks them

struct RefusalCase {
    const char* name;
    // Runs on the finished fixture just before the command, so it can undo what the constructor
    // granted.
    std::function<void(TrickTest&)> setup;
    const char* argument;
    // The whole text Ivan reads, not only its first line; a refusal followed by anything else
    // fails.
    const char* said;
};
// GoogleTest finds this by argument lookup and prints the row's name for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class TrickRefusalTest : public TrickTest, public ::testing::WithParamInterface<RefusalCase> {};

void knight_unarmed(TrickTest&) {}
void knight_with_sword(TrickTest& t) { t.arm(TRICK_SWORD); }
// With a fight under way a command may leave the victim out, which lets a row get past the check
// for an opponent and reach the one for moves.
void knight_fights_with_sword(TrickTest& t)
{
    t.arm(TRICK_SWORD);
    begin_fighting(t.knight, t.wolf);
}

// A row passes the checks before the one it tests. An unarmed knight who types "kick wolf" is
// asked for a weapon and not told that the trick is unknown, which proves that the weapon is
// looked at first. The trick comes next, then the victim, then the moves.
const RefusalCase trick_refusal_cases[] = {
    {"NothingWielded", knight_unarmed, "", "Какое оружие применить?\r\n"},
    {"NothingWieldedBeforeAnUnknownTrick", knight_unarmed, "kick wolf", "Какое оружие применить?\r\n"},
    {"ArmourInTheWieldSlot",
     [](TrickTest& t) {
         // The vnum lies clear of those arm() hands out from 3030 up.
         OBJ_INDEX_DATA* proto = t.w.add_obj_proto(t.w.city, 3060, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е");
         equip_char(t.w.give_object(proto, t.knight), WEAR_WIELD);
     },
     "deadly wolf", "Какое оружие применить?\r\n"},
    {"EmptySecondHand", knight_with_sword, "second deadly wolf", "Какое оружие применить?\r\n"},
    // A bare "2" is the second hand's word, so it cannot number a trick.
    {"TwoNamesTheSecondHand", knight_with_sword, "2 wolf", "Какое оружие применить?\r\n"},
    {"DashTwoNamesTheSecondHand", knight_with_sword, "-2 wolf", "Какое оружие применить?\r\n"},
    {"EmptyTail", knight_with_sword, "tail deadly wolf", "Какое оружие применить?\r\n"},
    {"NoTrickNamed", knight_with_sword, "", "Какой приём применить?\r\n"},
    {"OnlyTheWeaponNamed", knight_with_sword, "first", "Какой приём применить?\r\n"},
    {"NumberPastTheGroup", knight_with_sword, "11 wolf", "Ты не знаешь такого приёма.\r\n"},
    {"NumberFarPastTheGroup", knight_with_sword, "100 wolf", "Ты не знаешь такого приёма.\r\n"},
    {"NumberOutsideTheRange", knight_with_sword, "first 101 wolf", "Ты не знаешь такого приёма.\r\n"},
    {"NotATrick", knight_with_sword, "kick wolf", "Ты не знаешь такого приёма.\r\n"},
    {"NoSuchSkill", knight_with_sword, "juggle wolf", "Ты не знаешь такого приёма.\r\n"},
    {"TrickNotLearned",
     [](TrickTest& t) {
         t.arm(TRICK_SWORD);
         // Takes back the 100 the fixture gave, for this trick alone.
         t.knight->pcdata->learned[gsn_noose] = 0;
     },
     "noose wolf", "Ты не знаешь такого приёма.\r\n"},
    {"TrickOfAnotherSuperclass",
     [](TrickTest& t) {
         t.arm(TRICK_SWORD);
         // The trick is still learned at 100 and the class is unchanged, so the refusal can come
         // only from the missing knight flag.
         t.knight->act &= ~ACT_KNIGHT;
     },
     "noose wolf", "Ты не знаешь такого приёма.\r\n"},
    {"Oneself", knight_with_sword, "noose ivan", "Не ху лю гань.\r\n"},
    {"NobodyOfThatName", knight_with_sword, "noose troll", "Таких тут не найдено.\r\n"},
    {"NoOpponent", knight_with_sword, "noose", "Против кого применить приём?\r\n"},
    {"TiredWithAVictim",
     [](TrickTest& t) {
         knight_fights_with_sword(t);
         // One move short of the price of 2. The fight supplies the victim, so tiredness is the
         // only reason left to refuse.
         t.knight->move = 1;
     },
     "noose", "У тебя не хватает сил сделать это.\r\n"},
    // The sweeping tricks need nobody to aim at.
    {"TiredSweepWithoutOpponent",
     [](TrickTest& t) {
         t.arm(TRICK_SWORD);
         t.knight->move = 1;
     },
     "circle", "У тебя не хватает сил сделать это.\r\n"},
};

TEST_P(TrickRefusalTest, SaysWhyAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    c.setup(*this);
    // Read after setup, since the tired rows lower it.
    const int moves = knight->move;
    // Throws away whatever setup made Ivan read, so the comparison below sees the command's text
    // alone.
    cap.take(knight);
    trick(c.argument);
    EXPECT_EQ(cap.take(knight), c.said);
    EXPECT_EQ(knight->move, moves);
    EXPECT_EQ(knight->wait, 0);
    EXPECT_TRUE(watch.blows().empty());
    // A refused trick must not teach the victim anything: the memory would halve the chance of the
    // next, proper use.
    EXPECT_EQ(wolf->affected.find(gsn_noose), -1);
    // Maria's text is not cleared after setup, so this covers both: she must have read nothing
    // from the start of the fight or from the refused command.
    EXPECT_EQ(cap.take(w.maria), "");
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Trick, TrickRefusalTest, ::testing::ValuesIn(trick_refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The tricks

struct TrickCase {
    const char* name;
    int weapon_class;
    const char* argument;
    int skill; // of the trick used
    // Pins the trick's own roll and those made inside its blows alike, so a row cannot have the
    // trick succeed on one number and a blow miss on another.
    int roll;  // every roll
    const char* to_knight; // the first line Ivan reads
    const char* to_watcher; // the first line Maria reads
    bool hurts; // whether the wolf lost hit points
    // Runs after the shared checks, with the captured text still in place, for effects that only
    // this trick has.
    std::function<void(TrickTest&)> check;
};
void PrintTo(const TrickCase& c, std::ostream* os) { *os << c.name; }

class TrickOutcomeTest : public TrickTest, public ::testing::WithParamInterface<TrickCase> {};

void nothing_more_to_check(TrickTest&) {}

// Looks a record up by skill and apply together. One skill can hold two records on a victim, the
// memory with APPLY_INTEGER and the trick's effect, such as APPLY_AC, so a search by skill alone
// could return the wrong one. Returns null when there is none; the pointer holds only until the
// affects change.
const AFFECT* affect_record_of(CHAR_DATA* ch, int sn, int apply)
{
    for (const AFFECT& af : ch->affected)
        if (af.type == sn && af.apply == apply)
            return &af;
    return nullptr;
}

// Keeps the line break, as the expected strings have it: "a\r\nb\r\n" gives "a\r\n". Text without
// a break comes back whole. The lines after the first come from the blows and effects, and the
// rows look for those separately.
std::string trick_first_line(const std::string& text)
{
    const size_t end = text.find("\r\n");
    return end == std::string::npos ? text : text.substr(0, end + 2);
}

// Skill 50 with a roll of 60 is the failed trick; skill 100 with a roll of 1 passes, so a miss in
// such a row comes from the weapon or from the dark. The dive rows sit on both sides of a
// threshold: 60 and 61 both pass at skill 100, but only 60 brings the second round.
const TrickCase trick_cases[] = {
    {"CatchlightBlinds", TRICK_SWORD, "catchlight wolf", 100, 1, "Волчица ослеплена бликом от твоего оружия!\r\n",
     "Волчица ослеплена ярким бликом от оружия Ивана!\r\n", false,
     [](TrickTest& t) { EXPECT_TRUE(t.wolf->affected_by & AFF_BLIND); }},
    {"CatchlightFails", TRICK_SWORD, "catchlight wolf", 50, 60, "Ты пытаешься ослепить волчицу бликом от оружия!\r\n",
     "Иван пытается ослепить волчицу бликом от оружия!\r\n", false,
     [](TrickTest& t) { EXPECT_FALSE(t.wolf->affected_by & AFF_BLIND); }},
    {"CatchlightInTheDark", TRICK_SWORD, "catchlight", 100, 1, "Ты пытаешься ослепить кого-то бликом от оружия!\r\n",
     "Кто-то пытается ослепить кого-то бликом от оружия!\r\n", false,
     [](TrickTest& t) { EXPECT_FALSE(t.wolf->affected_by & AFF_BLIND); }},
    {"CircleAttackStrikes", TRICK_SPEAR, "circle", 100, 1, "Ты наносишь круговой удар!\r\n",
     "Иван наносит круговой удар!\r\n", true, nothing_more_to_check},
    {"CircleAttackMisses", TRICK_SPEAR, "circle", 50, 60, "Ты наносишь круговой удар!\r\n",
     "Иван наносит круговой удар!\r\n", false, nothing_more_to_check},
    {"CircleTripFells", TRICK_SPEAR, "'circle trip'", 100, 1, "Ты наносишь круговой удар по ногам!\r\n",
     "Иван наносит круговой удар по ногам!\r\n", true,
     [](TrickTest& t) {
         // Searched for in the whole text, because the fall is told after the opening line.
         EXPECT_NE(t.cap.text(t.knight).find("Ты подсекаешь волчицу, и она падает!\r\n"), std::string::npos);
         EXPECT_NE(t.cap.text(t.w.maria).find("Иван подсекает волчицу - и она падает.\r\n"), std::string::npos);
         EXPECT_EQ(t.wolf->daze, 24);
     }},
    {"CircleTripWithASwordMisses", TRICK_SWORD, "'circle trip'", 100, 1, "Ты наносишь круговой удар по ногам!\r\n",
     "Иван наносит круговой удар по ногам!\r\n", false, [](TrickTest& t) { EXPECT_EQ(t.wolf->daze, 0); }},
    {"DeadlyBlowOnTheWeak", TRICK_SWORD, "deadly wolf", 100, 1, "Ты обрушиваешь смертельный удар на волчицу!\r\n",
     "Иван обрушивает смертельный удар на волчицу!\r\n", true, nothing_more_to_check},
    {"DeadlyBlowFails", TRICK_SWORD, "deadly wolf", 50, 60, "Ты обрушиваешь смертельный удар на волчицу! Мимо.\r\n",
     "Иван обрушивает смертельный удар на волчицу! Мимо.\r\n", false, nothing_more_to_check},
    // One plain blow a round: a second round on a roll up to 60.
    {"DiveBehindTheVictim", TRICK_SWORD, "dive wolf", 100, 60,
     "Ты делаешь несколько обманных движений... и оказываешься за спиной врага!\r\n",
     "Иван делает несколько обманных движений... и оказывается за спиной врага!\r\n", true,
     [](TrickTest& t) { EXPECT_EQ(t.watch.blows_to(t.wolf).size(), 2u); }},
    {"DiveGivesOneRoundAbove60", TRICK_SWORD, "dive wolf", 100, 61,
     "Ты делаешь несколько обманных движений... и оказываешься за спиной врага!\r\n",
     "Иван делает несколько обманных движений... и оказывается за спиной врага!\r\n", true,
     [](TrickTest& t) { EXPECT_EQ(t.watch.blows_to(t.wolf).size(), 1u); }},
    {"DiveFails", TRICK_SWORD, "dive wolf", 50, 60, "Ты делаешь несколько обманных движений... без толку!\r\n",
     "Иван делает несколько обманных движений... без толку!\r\n", false, nothing_more_to_check},
    {"NooseWithAWhip", TRICK_WHIP, "noose wolf", 100, 1, "Ты обвиваешь горло волчицы хлыстом!\r\n",
     "Иван обвивает горло волчицы хлыстом!\r\n", false,
     [](TrickTest& t) { EXPECT_EQ(t.wolf->daze, 24); }},
    {"NooseWithASword", TRICK_SWORD, "noose wolf", 100, 1,
     "Ты пытаешься накинуть петлю волчице на шею, но неудачно.\r\n",
     "Иван пытается накинуть петлю волчице на шею, но неудачно.\r\n", false,
     [](TrickTest& t) { EXPECT_EQ(t.wolf->daze, 0); }},
    {"SavageHit", TRICK_SWORD, "savage wolf", 100, 1, "Ты с громким воплем обрушиваешь удар на волчицу!\r\n",
     "Иван с громким воплем обрушивает удар на волчицу!\r\n", true, nothing_more_to_check},
    {"SavageHitWithABow", TRICK_BOW, "savage wolf", 100, 1,
     "Ты с громким воплем обрушиваешь удар на волчицу! Мимо.\r\n",
     "Иван с громким воплем обрушивает удар на волчицу! Мимо.\r\n", false, nothing_more_to_check},
    {"StingStab", TRICK_SWORD, "sting wolf", 100, 1, "Ты обманываешь противника и наносишь быстрый удар!\r\n",
     "Иван делает неуловимое движение и наносит молниеносный удар!\r\n", true,
     [](TrickTest& t) { EXPECT_EQ(t.wolf->daze, 48); }},
    {"StingStabWithAWhip", TRICK_WHIP, "sting wolf", 100, 1,
     "Ты пытаешься обмануть противника, но хитрый приём не получается.\r\n",
     "Иван делает несколько быстрых выпадов, но не слишком удачно.\r\n", false, nothing_more_to_check},
    {"StrangeAttackWithAnExoticWeapon", TRICK_EXOTIC, "strange wolf", 100, 1,
     "Ты вытворяешь какие-то дурацкие кренделя... и внезапно попадаешь по волчице!\r\n",
     "Иван вытворяет какие-то дурацкие кренделя... и внезапно попадает по волчице!\r\n", true,
     [](TrickTest& t) { EXPECT_EQ(t.wolf->wait, 0); }},
    {"StrangeAttackWithASword", TRICK_SWORD, "strange wolf", 100, 1, "Ты вытворяешь какие-то дурацкие кренделя.\r\n",
     "Иван вытворяет какие-то дурацкие кренделя.\r\n", false, nothing_more_to_check},
    {"ThunderStrikeCracksArmour", TRICK_SWORD, "thunder wolf", 100, 1, "Ты наносишь сокрушительный удар!\r\n",
     "Иван наносит сокрушительный удар!\r\n", true,
     [](TrickTest& t) {
         EXPECT_NE(t.cap.text(t.knight).find("Доспехи волчицы хрустят! Твои удары легче находят бреши в броне!\r\n"),
                   std::string::npos);
         EXPECT_NE(t.cap.text(t.w.maria).find("Доспехи волчицы хрустят!\r\n"), std::string::npos);
         // Asks for the APPLY_AC record, since the familiarity left by the same strike is stored
         // under the same skill.
         const AFFECT* cracked = affect_record_of(t.wolf, gsn_thunder_strike, APPLY_AC);
         ASSERT_NE(cracked, nullptr);
         EXPECT_EQ(cracked->modifier, -50);
         // The affect carries the knight's level, 50.
         EXPECT_EQ(cracked->level, 50);
     }},
    {"ThunderStrikeWithAWhipMisses", TRICK_WHIP, "thunder wolf", 100, 1, "Ты наносишь сокрушительный удар!\r\n",
     "Иван наносит сокрушительный удар!\r\n", false,
     [](TrickTest& t) { EXPECT_EQ(affect_record_of(t.wolf, gsn_thunder_strike, APPLY_AC), nullptr); }},
};

TEST_P(TrickOutcomeTest, TellsAndStrikes)
{
    const TrickCase& c = GetParam();
    arm(c.weapon_class);
    // Overrides the 100 from the fixture. All ten are set, so a row need not say which skill it
    // uses.
    for (const int* sn : all_tricks)
        knight->pcdata->learned[*sn] = c.skill;
    // The capture is not emptied after this, so the first line compared below must already be the
    // trick's own: starting the fight has to be silent.
    begin_fighting(knight, wolf);
    // A non-zero lag to begin with. The strange attack row expects it to drop to 0, which would
    // prove nothing if it started there.
    wolf->wait = 7;
    for (int& armour : wolf->armor)
        armour = 100;
    for (int& armour : wolf->perm_armor)
        armour = 100;
    // At a fifth of its hit points the wolf is open to the deadly blow.
    wolf->hit = wolf->max_hit / 5;
    // The darkness goes by the row's name, so renaming that row would leave the square lit. The
    // row gives no victim and relies on the fight begun above.
    if (std::string(c.name) == "CatchlightInTheDark")
        w.square->room_flags |= ROOM_DARK;
    const int hit = wolf->hit;
    // Set after the fight has begun, so the row's roll governs the command and not the
    // preparation.
    random_set_override(c.roll);
    trick(c.argument);
    EXPECT_EQ(trick_first_line(cap.text(knight)), c.to_knight);
    EXPECT_EQ(trick_first_line(cap.text(w.maria)), c.to_watcher);
    EXPECT_EQ(wolf->hit < hit, c.hurts);
    expect_blow_state_normal();
    // The price is the same for success and failure: 2 moves and a lag of 18.
    EXPECT_EQ(knight->move, 98);
    EXPECT_EQ(knight->wait, 18);
    c.check(*this);
    w.square->room_flags &= ~ROOM_DARK;
}

INSTANTIATE_TEST_SUITE_P(Trick, TrickOutcomeTest, ::testing::ValuesIn(trick_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Single rules

TEST_F(TrickTest, DeadlyBlowMissesAVictimAboveAFifthOfItsHitPoints)
{
    arm(TRICK_SWORD);
    begin_fighting(knight, wolf);
    wolf->perm_hit = wolf->max_hit = 1000;
    // Just over the limit: a fifth of 1000 is 200, so at 210 the blow must miss although the roll
    // of 1 passes.
    wolf->hit = 210;
    trick("deadly wolf");
    EXPECT_EQ(trick_first_line(cap.text(knight)), "Ты обрушиваешь смертельный удар на волчицу! Мимо.\r\n");
    EXPECT_EQ(wolf->hit, 210);
    // The roll itself succeeded: the victim remembers the trick.
    EXPECT_GE(wolf->affected.find(gsn_deadly_blow), 0);
}

TEST_F(TrickTest, DeadlyBlowStrikesFiveTimesHarder)
{
    arm(TRICK_SWORD)->value[1] = 2000;
    begin_fighting(knight, wolf);
    wolf->hit = wolf->max_hit = 30000;
    // The savage hit serves as the yardstick, as it is struck with the same weapon by the same
    // knight under the same roll, so only the two factors differ.
    trick("savage wolf");
    const int savage = 30000 - wolf->hit;
    // Lowered only now: the deadly blow needs a weakened victim, the savage hit does not.
    wolf->hit = wolf->max_hit / 5;
    const int before = wolf->hit;
    // Clears the lag left by the first trick, so both start from the same state.
    knight->wait = 0;
    trick("deadly wolf");
    const int deadly = before - wolf->hit;
    // A missed savage hit would make the ratio below a division by zero.
    ASSERT_GT(savage, 0);
    // Five against three and a half is about 1.43. The tolerance leaves room for damage being
    // counted in whole points.
    EXPECT_NEAR(double(deadly) / savage, 5.0 / 3.5, 0.05);
}

TEST_F(TrickTest, ByNumberTheGroupsOrder)
{
    arm(TRICK_SWORD);
    begin_fighting(knight, wolf);
    // 7 is the deadly blow; the weapon word comes first when a number follows.
    trick("first 7 wolf");
    EXPECT_EQ(trick_first_line(cap.take(knight)), "Ты обрушиваешь смертельный удар на волчицу! Мимо.\r\n");
    // At full hit points the blow misses, so the memory is the further proof that number 7 reached
    // the deadly blow.
    EXPECT_GE(wolf->affected.find(gsn_deadly_blow), 0);
    // "-1" is another word for the first weapon and 10 the last trick of the group. No victim is
    // named, so the opponent is used, and the sword makes the noose fail.
    trick("-1 10");
    EXPECT_EQ(trick_first_line(cap.take(knight)), "Ты пытаешься накинуть петлю волчице на шею, но неудачно.\r\n");
}

TEST_F(TrickTest, TheSecondWeaponDoesTheTrick)
{
    arm(TRICK_SWORD);
    arm(TRICK_WHIP, WEAR_SECONDARY);
    begin_fighting(knight, wolf);
    trick("second noose");
    // With the sword the noose would fail, so the success line shows that the whip in the other
    // hand was used.
    EXPECT_EQ(trick_first_line(cap.take(knight)), "Ты обвиваешь горло волчицы хлыстом!\r\n");
}

TEST_F(TrickTest, SweepReachesEveryFoeButTheGroup)
{
    arm(TRICK_SPEAR);
    CHAR_DATA* second = w.add_mobile(w.wolf_proto, w.square);
    // Made as sturdy as the first wolf, so it survives the sweep and can be examined afterwards.
    second->perm_hit = second->max_hit = second->hit = 30000;
    watch.watch(second);
    // A wolf of Ivan's own group stays out of the sweep.
    CHAR_DATA* ally = w.add_mobile(w.wolf_proto, w.square);
    group_add_member(knight, ally);
    begin_fighting(knight, wolf);
    trick("circle");
    EXPECT_GE(wolf->affected.find(gsn_circle_attack), 0);
    EXPECT_GE(second->affected.find(gsn_circle_attack), 0);
    EXPECT_EQ(ally->affected.find(gsn_circle_attack), -1);
    EXPECT_EQ(knight->affected.find(gsn_circle_attack), -1);
    // One entry means that the sweep struck this wolf once, and that nobody but the knight did.
    EXPECT_EQ(watch.strikers_of(second), std::vector<CHAR_DATA*>{knight});
    // It was not in the fight before; being swept is what draws it in.
    EXPECT_EQ(second->fighting, knight);
    expect_blow_state_normal();
}

TEST_F(TrickTest, TheEngagementMayStopATrick)
{
    arm(TRICK_SWORD);
    // No fight is begun beforehand, so the trick has to open one itself, and the room's flag
    // forbids that.
    w.square->room_flags |= ROOM_SAFE;
    trick("deadly wolf");
    w.square->room_flags &= ~ROOM_SAFE;
    // Stopped before anything is spent: the victim learns nothing and the knight keeps all his
    // moves.
    EXPECT_EQ(wolf->affected.find(gsn_deadly_blow), -1);
    EXPECT_EQ(knight->move, 100);
    EXPECT_TRUE(watch.blows().empty());
}

} // namespace
