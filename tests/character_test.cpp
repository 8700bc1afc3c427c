/*
 * Exercises the rules of a character on a small built world: attack rolls, hunger and thirst,
 * adrenaline, age, alignment, groups, pets, the damned list and worn equipment. Tests set fields
 * directly, call one rule, then read back the fields and the text that the output capture
 * collected for an attached character. The rules also read globals, such as the clock, the forced
 * random roll and the area pointers. The fixture fixes and restores the first two, while tests
 * that set area pointers must clear them themselves. Many cases sit on either side of a limit, so
 * a change of one in a comparison shows up.
 */
#include "character.h"

#include "comm.h"
#include "effects.h"
#include "forms.h"
#include "db.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A fixed moment lets time limits be checked to the second. It is large enough that subtracting
// hundreds of seconds stays far from -1, the value that stands for no fight.
constexpr int64_t CHARACTER_NOW = 1700000000;

// The tiny world with the clock, the random override and the thorn switch
// fixed, and all three put back afterwards.
class CharacterTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so the world and the capture are
    // built before the clock is saved and fixed. Anything stamped while the world is being built
    // carries the earlier clock.
    CharacterTest() : saved_time_(current_time), saved_override_(random_override())
    {
        current_time = CHARACTER_NOW;
        random_set_override(0);
        resolving_thorns = false;
    }
    ~CharacterTest() override
    {
        // The destructor body runs before the members are destroyed, so the world is taken down
        // with the outside clock and roll already back in place.
        current_time = saved_time_;
        random_set_override(saved_override_);
        resolving_thorns = false;
    }

    // Declared before the capture, and so destroyed after it: the characters still exist while the
    // capture goes away.
    TinyWorld w;
    OutputCapture cap;

private:
    int64_t saved_time_;
    int saved_override_;
};

// For players only, since it writes through pcdata. Drunkenness and fullness are left as they
// were.
void set_conditions(CHAR_DATA* ch, int thirst, int hunger)
{
    ch->pcdata->condition[COND_THIRST] = thirst;
    ch->pcdata->condition[COND_HUNGER] = hunger;
}

// Builds a bare record without applying it to anyone. The other fields, the bitvector among them,
// keep whatever a new AFFECT holds.
AFFECT affect(int type, int origin, int duration, int apply, int modifier)
{
    AFFECT af;
    af.type = type;
    af.origin = origin;
    af.duration = duration;
    af.apply = apply;
    af.modifier = modifier;
    // A mark rather than a meaningful level: the hunger tests recognise an untouched record by the
    // 7 still being there.
    af.level = 7;
    return af;
}

// ---------------------------------------------------------------------------
// Attack rolls

// Ivan attacks Maria in the square; both see each other by dark vision, so
// that darkness never decides.
struct AttackCase {
    const char* what;
    // Fed to the random override, so the case decides the roll and nothing is left to chance.
    int roll;
    int hitroll;
    int armour;
    int skill_kind; // 0 plain, 1 bow, 2 throwing, 3 backstab
    bool attacker_blind;
    bool attacker_fighting;
    bool victim_fighting;
    bool victim_sleeping;
    bool bow_bonus_race;
    bool thorns;
    // The expected answer is a miss, not a hit: true means that the blow fails.
    bool misses;
};

// Checks the formula through pairs of rolls just below and just at a limit. A limit computed one
// too high or too low, or a < turned into <=, fails one of each pair.
TEST_F(CharacterTest, AttackMissesFollowsTheRollAndTheHitFormula)
{
    // With b the armour and e the effective hitroll, h = b + 4 * e, and the attack misses when the
    // roll is below 111 * b / h in whole numbers. For b = 100 and e = 5, h is 120 and 11100 / 120
    // gives 92, so 91 misses. Rolls below 5 miss and rolls from 95 hit whatever the formula says.
    const AttackCase cases[] = {
        // The roll decides alone at its ends.
        {"roll 95 against huge armour", 95, 0, 1000000, 0, false, false, false, false, false, false, false},
        {"roll 94 against huge armour", 94, 0, 1000000, 0, false, false, false, false, false, false, true},
        {"roll 4 with huge hitroll", 4, 1000000, 0, 0, false, false, false, false, false, false, true},
        {"roll 5 with huge hitroll", 5, 1000000, 0, 0, false, false, false, false, false, false, false},
        // b = 100, e = 25: h = 200, the attack misses below 111 * 100 / 200 = 55.
        {"mid roll 54 misses", 54, 25, 100, 0, false, false, false, false, false, false, true},
        {"mid roll 55 hits", 55, 25, 100, 0, false, false, false, false, false, false, false},
        // Backstab adds 20 to the roll: 35 + 20 = 55.
        {"backstab lifts 35 to 55", 35, 25, 100, 3, false, false, false, false, false, false, false},
        // A sleeping victim has a third of its armour: b = 33, h = 133, 27.
        {"sleeping victim", 27, 25, 100, 0, false, false, false, true, false, false, false},
        // e = 30: sighted h = 220, 50; blind e = 20, h = 180, 61.
        {"sighted attacker hits at 55", 55, 30, 100, 0, false, false, false, false, false, false, false},
        {"blind attacker misses at 55", 55, 30, 100, 0, true, false, false, false, false, false, true},
        // Thorns: e = 20 * 11 / 4 = 55, h = 320, 34.
        {"thorn strike-back hits at 34", 34, 20, 100, 0, false, false, false, false, false, true, false},
        {"plain blow misses at 34", 34, 20, 100, 0, false, false, false, false, false, false, true},
        // Bow, e = 5: nobody fights and one room, 5 * 8 = 40, h = 260, 42.
        {"bow, nobody fights, hits at 42", 42, 5, 100, 1, false, false, false, false, false, false, false},
        {"bow, nobody fights, misses at 41", 41, 5, 100, 1, false, false, false, false, false, false, true},
        // The bow bonus of the race: 44, h = 276, 40.
        {"bow bonus race hits at 41", 41, 5, 100, 1, false, false, false, false, true, false, false},
        // Victim fighting: 5 * 4 = 20, h = 180, 61; both fighting: 10, h = 140, 79.
        {"bow, victim fights, misses at 60", 60, 5, 100, 1, false, false, true, false, false, false, true},
        {"bow, victim fights, hits at 61", 61, 5, 100, 1, false, false, true, false, false, false, false},
        {"bow, both fight, misses at 78", 78, 5, 100, 1, false, true, true, false, false, false, true},
        // Throwing doubles too, but the bow bonus of the race is not its own.
        {"throwing, nobody fights", 42, 5, 100, 2, false, false, false, false, true, false, false},
        {"throwing ignores the bow bonus", 41, 5, 100, 2, false, false, false, false, true, false, true},
        // Without the skill there is no doubling: e = 5, h = 120, 92.
        {"plain blow with the same hitroll", 91, 5, 100, 0, false, false, false, false, false, false, true},
        // Nothing at all to compare: the attack misses.
        {"no armour and no hitroll", 50, 0, 0, 0, false, false, false, false, false, false, true},
    };

    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    // Somebody for either side to be fighting. The bow cases only need a fighting pointer that
    // isn't null and isn't the other party of the attack.
    CHAR_DATA* bystander = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 5, w.square);
    for (const AttackCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each field that a case can vary is assigned anew, not added to, so no case inherits
        // blindness, a fight or a sleeping position from the one before it.
        ivan->hitroll = c.hitroll;
        ivan->hitroll_bonus = 0;
        ivan->affected_by = int64_t(AFF_DARK_VISION) | (c.attacker_blind ? int64_t(AFF_BLIND) : 0);
        ivan->fighting = c.attacker_fighting ? bystander : nullptr;
        // The bonus belongs to the race and not to Ivan, so the flag is set on the shared race
        // record and must be cleared again for the cases without it.
        w.human->flags = c.bow_bonus_race ? RACE_BOW_BONUS : 0;
        maria->affected_by = int64_t(AFF_DARK_VISION);
        maria->armor[0] = c.armour;
        maria->fighting = c.victim_fighting ? bystander : nullptr;
        maria->position = c.victim_sleeping ? POS_SLEEPING : POS_STANDING;
        resolving_thorns = c.thorns;
        random_set_override(c.roll);
        // -1 stands for a plain blow without a skill, which gets neither the doubling of bow and
        // throwing nor the backstab bonus.
        int skill = c.skill_kind == 1 ? gsn_bow : c.skill_kind == 2 ? gsn_throwing : c.skill_kind == 3 ? gsn_backstab : -1;
        // The last argument is the kind of damage; kind 1 reads armor[0], the one entry that the
        // loop sets.
        EXPECT_EQ(ivan->attack_misses(maria, skill, 1), c.misses);
    }
    // The fights were set by hand on one side only, so they are taken back by hand before the
    // world is destroyed.
    ivan->fighting = maria->fighting = nullptr;
}

// The roll of 54 tells the two armour values apart: armour 100 with hitroll 25 misses below 55,
// while armour 0 brings the limit down to 0 and the blow lands.
TEST_F(CharacterTest, AttackMissesReadsTheArmourOfTheKind)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    ivan->affected_by = maria->affected_by = int64_t(AFF_DARK_VISION);
    ivan->hitroll = 25;
    // Kinds 1..3 read their own armour; every other kind the fourth.
    const int armour[4] = {0, 100, 0, 100};
    std::copy(armour, armour + 4, maria->armor);
    random_set_override(54);
    EXPECT_FALSE(ivan->attack_misses(maria, -1, 1));
    EXPECT_TRUE(ivan->attack_misses(maria, -1, 2));
    EXPECT_FALSE(ivan->attack_misses(maria, -1, 3));
    EXPECT_TRUE(ivan->attack_misses(maria, -1, 4));
    // A kind outside 1..4 must fall back to the fourth entry and not index past the array.
    EXPECT_TRUE(ivan->attack_misses(maria, -1, 7));
    // Negative armour counts as none.
    maria->armor[1] = -500;
    // If -500 entered the formula as it stands, h would be -400 and the limit 138, and the blow
    // would miss. Counted as 0 it gives a limit of 0, so the blow lands.
    EXPECT_FALSE(ivan->attack_misses(maria, -1, 2));
}

// The roll of 78 lies between the two limits: with the full hitroll of 100, h is 500 and the limit
// 22, so the blow hits. With the capped one the limit is 79 and it misses.
TEST_F(CharacterTest, AttackMissesCapsTheHitrollOfPetsAndCharmedMobiles)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* maria = w.maria;
    wolf->affected_by = maria->affected_by = int64_t(AFF_DARK_VISION);
    wolf->level = 5;
    wolf->hitroll = 100; // capped at 10: h = 140, misses below 79
    maria->armor[0] = 100;
    random_set_override(78);

    EXPECT_FALSE(wolf->attack_misses(maria, -1, 1)) << "a free mobile keeps its hitroll";
    // Having a master isn't enough for the cap. It takes the charm flag, or being the master's own
    // pet.
    wolf->master = w.ivan;
    EXPECT_FALSE(wolf->attack_misses(maria, -1, 1)) << "a plain follower keeps its hitroll";
    wolf->affected_by |= int64_t(AFF_CHARM);
    EXPECT_TRUE(wolf->attack_misses(maria, -1, 1)) << "charmed";
    // The flag is widened before it is inverted, so the mask covers all 64 bits and clears the
    // charm bit alone.
    wolf->affected_by &= ~int64_t(AFF_CHARM);
    w.ivan->pet = wolf;
    EXPECT_TRUE(wolf->attack_misses(maria, -1, 1)) << "pet";
    // Both links are undone by hand, since they were set without set_pet and nothing else would
    // keep the two sides in step.
    w.ivan->pet = nullptr;
    wolf->master = nullptr;
}

// ---------------------------------------------------------------------------
// Hunger and thirst

TEST_F(CharacterTest, HungerPenaltyStrengthMessagesAndDeath)
{
    struct Case {
        int thirst;
        int hunger;
        // The sum of two shares: 5 for each point of thirst below -36 and 1 for each point of
        // hunger below -24. For -40 and -30 that is 4 * 5 + 6 = 26; for 10 and -456 it is 0 + 432.
        int strength;
        // Plain thirst and hunger are told at 0 and still at -35 and -23, and fall silent at -36
        // and -24, where the strength is still 0. Below that the weakness line replaces them,
        // naming in these cases the larger share as the cause.
        const char* text;
        // Each condition has its own limit, passed at -61 for thirst and -457 for hunger. The
        // total strength doesn't decide: 125 from thirst kills while 432 from hunger doesn't.
        bool dies;
    };
    // Each case starts without a weakness, so each weakness line follows.
    const Case cases[] = {
        {20, 30, 0, "", false},
        {0, 0, 0, "Ты хочешь пить.\r\nТы хочешь есть.\r\n", false},
        {-35, -23, 0, "Ты хочешь пить.\r\nТы хочешь есть.\r\n", false},
        {-36, -24, 0, "", false},
        {-37, 5, 5, "Ты чувствуешь слабость от жажды.\r\n", false},
        {5, -25, 1, "Ты чувствуешь слабость от голода.\r\n", false},
        {-40, -30, 26, "Ты чувствуешь слабость от жажды.\r\n", false},
        {-60, 10, 120, "Ты чувствуешь, что умираешь от жажды.\r\n", false},
        {-61, 10, 125, "Ты чувствуешь, что умираешь от жажды.\r\n", true},
        {10, -456, 432, "Ты чувствуешь, что умираешь от голода.\r\n", false},
        {10, -457, 433, "Ты чувствуешь, что умираешь от голода.\r\n", true},
    };
    CHAR_DATA* ivan = w.ivan;
    cap.attach(ivan);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "thirst " << c.thirst << ", hunger " << c.hunger);
        ivan->affected.release();
        set_conditions(ivan, c.thirst, c.hunger);
        EXPECT_EQ(hunger_weakness_strength(ivan), c.strength);
        // The call returns whether the limit is passed, and the same Ivan goes on to the next
        // case. The death itself is checked through tick_conditions.
        EXPECT_EQ(ivan->hunger_penalty(), c.dies);
        EXPECT_EQ(cap.take(ivan), c.text);
    }

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // A mobile has no conditions to suffer from, so the penalty must return before it reaches for
    // player data.
    EXPECT_FALSE(wolf->hunger_penalty());
}

// The weakness taking effect, at the strength the penalty asks for: a
// permanent weakening of hunger's own origin.
TEST_F(CharacterTest, HungerPenaltyTellsHowTheWeaknessTookEffect)
{
    struct Case {
        int thirst;
        int hunger;
        int strength;
        const char* text;
    } const cases[] = {
        {-40, -30, 26, "Ты чувствуешь слабость от жажды.\r\n"},
        {-55, 10, 95, "Ты чувствуешь, что умираешь от жажды.\r\n"},
        {-40, -385, 381, "Ты чувствуешь, что умираешь от голода.\r\n"},
        {5, -30, 6, "Ты чувствуешь слабость от голода.\r\n"},
    };
    cap.attach(w.ivan);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "thirst " << c.thirst << ", hunger " << c.hunger);
        // A weakness left from the previous case would keep the new one from taking effect, and
        // neither the line nor the new strength would appear.
        w.ivan->affected.release();
        set_conditions(w.ivan, c.thirst, c.hunger);
        EXPECT_FALSE(w.ivan->hunger_penalty());
        EXPECT_EQ(cap.take(w.ivan), c.text);
        const AFFECT_LIST& list = w.ivan->affected;
        // Stops the test here if the count is wrong, because the checks below index both records.
        ASSERT_EQ(list.size(), 2u);
        for (const AFFECT& af : list) {
            EXPECT_EQ(af.type, gsn_weaken);
            EXPECT_EQ(af.origin, AFFECT_FROM_BIO);
            EXPECT_EQ(af.level, c.strength);
            // A negative duration marks the weakness as permanent. update_hunger_affect later
            // relies on this to find it.
            EXPECT_LT(af.duration, 0);
        }
        EXPECT_EQ(list[0].bitvector, AFF_WEAKEN);
        EXPECT_EQ(list[1].apply, APPLY_STR);
        // A tenth of the strength, but at least 1: 95 takes 9 points, 381 takes 38, and 6 still
        // takes 1.
        EXPECT_EQ(list[1].modifier, -std::max(1, c.strength / 10));
    }

    // The same weakness again takes no effect and tells nothing.
    EXPECT_FALSE(w.ivan->hunger_penalty());
    // The line is tied to the weakness taking effect, not to the call, so a player who stays
    // hungry isn't told the same thing over and over.
    EXPECT_EQ(cap.take(w.ivan), "");
    EXPECT_EQ(w.ivan->affected.size(), 2u);
}

class HungerAffectTest : public CharacterTest {
protected:
    // Returns the list itself and not a copy, so that adding and swapping records changes what
    // update_hunger_affect sees.
    AFFECT_LIST& list() { return w.ivan->affected; }
    // Puts the record straight at the end, so a test's indexes follow the order of its calls, and
    // no weakening is applied to Ivan's strength.
    void add(const AFFECT& af) { list().push_back(af); }
};

// A weakness is a group of neighbouring records with the same skill and origin: the first carries
// the strength as its level, the next the loss of strength.
TEST_F(HungerAffectTest, SetsStrengthAndTheModifierOfItsOwnGroup)
{
    set_conditions(w.ivan, -40, -30); // p = 26
    add(affect(gsn_weaken, AFFECT_FROM_BIO, -1, 2000, 0));
    add(affect(gsn_weaken, AFFECT_FROM_BIO, -1, STAT_STR + 1, -1));
    w.ivan->update_hunger_affect();
    EXPECT_EQ(list()[0].level, 26);
    EXPECT_EQ(list()[0].duration, -1);
    // The update has a scale of its own: 26 gives -5 here, while the weakness that hunger_penalty
    // first lays at strength 26 starts with -2.
    EXPECT_EQ(list()[1].modifier, -5);

    // A small strength still weakens by one.
    set_conditions(w.ivan, 10, -26); // p = 2
    w.ivan->update_hunger_affect();
    EXPECT_EQ(list()[0].level, 2);
    EXPECT_EQ(list()[1].modifier, -1);
}

// The update changes the record after the head of the group, so it must first check that there is
// one and that it has the same skill and origin. The three stages try no neighbour, a neighbour of
// another skill, and one of the same skill but another origin.
TEST_F(HungerAffectTest, NeverTouchesAnotherGroupOrReadsPastTheList)
{
    set_conditions(w.ivan, -40, -30);
    // The weakness group is the last record.
    add(affect(gsn_armor, 0x2, 100, 17, -20));
    add(affect(gsn_weaken, AFFECT_FROM_BIO, -1, 2000, 0));
    w.ivan->update_hunger_affect();
    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[1].level, 26);
    EXPECT_EQ(list()[0].modifier, -20);

    // Another skill's record follows it.
    add(affect(gsn_armor, 0x2, 100, 17, -20));
    w.ivan->update_hunger_affect();
    EXPECT_EQ(list()[2].modifier, -20);
    EXPECT_EQ(list()[0].modifier, -20);

    // A weakness from a spell follows it: same skill, other origin.
    list().push_back(affect(gsn_weaken, 0x2, 100, STAT_STR + 1, -3));
    // After the swap the spell's weakness stands directly behind that of hunger. A check of the
    // skill alone would take it for part of the group and turn its -3 into -5.
    std::swap(list()[2], list()[3]);
    w.ivan->update_hunger_affect();
    EXPECT_EQ(list()[2].modifier, -3);
}

// Once nothing is lacking, the permanent duration becomes a finite one and the level drops to 1.
// The loss of strength stays as it was while the weakness fades.
TEST_F(HungerAffectTest, WithoutHungerTheWeaknessStartsToFade)
{
    set_conditions(w.ivan, 10, 10);
    add(affect(gsn_weaken, AFFECT_FROM_BIO, -1, 2000, 0));
    add(affect(gsn_weaken, AFFECT_FROM_BIO, -1, STAT_STR + 1, -5));
    w.ivan->update_hunger_affect();
    EXPECT_EQ(list()[0].duration, 960);
    EXPECT_EQ(list()[0].level, 1);
    EXPECT_EQ(list()[1].modifier, -5);
}

// All three conditions are needed: the weakening skill, the origin of hunger and a negative
// duration. Each group here fails one, the first on origin and the second on duration, so nothing
// may change although hunger asks for strength 26.
TEST_F(HungerAffectTest, OnlyThePermanentWeaknessOfHunger)
{
    set_conditions(w.ivan, -40, -30);
    add(affect(gsn_weaken, 0x2, -1, 2000, 0));             // from a spell
    add(affect(gsn_weaken, AFFECT_FROM_BIO, 50, 2000, 0)); // already fading
    add(affect(gsn_weaken, AFFECT_FROM_BIO, 50, STAT_STR + 1, -2));
    w.ivan->update_hunger_affect();
    for (const AFFECT& af : list())
        EXPECT_EQ(af.level, 7);
    EXPECT_EQ(list()[2].modifier, -2);
}

TEST_F(CharacterTest, TickConditionsPausesWhereTimeStands)
{
    CHAR_DATA* ivan = w.ivan;
    // Resets all four conditions before each tick, so the checks see the change of a single tick
    // and not a running total.
    auto tick = [&](int thirst) {
        ivan->pcdata->condition[COND_DRUNK] = 5;
        ivan->pcdata->condition[COND_FULL] = 30;
        set_conditions(ivan, thirst, 40);
        return ivan->tick_conditions();
    };

    EXPECT_FALSE(tick(20));
    EXPECT_EQ(ivan->pcdata->condition[COND_DRUNK], 4);
    // Fullness wears off ten points a tick, while the other three lose one.
    EXPECT_EQ(ivan->pcdata->condition[COND_FULL], 20);
    EXPECT_EQ(ivan->pcdata->condition[COND_THIRST], 19);
    EXPECT_EQ(ivan->pcdata->condition[COND_HUNGER], 39);

    // Asleep, away, out of reality, in prison: only drink and food wear off.
    struct Pause {
        const char* what;
        int position;
        int64_t comm;
        int64_t room_flags;
    };
    const Pause pauses[] = {
        {"asleep", POS_SLEEPING, 0, 0},
        {"afk", POS_STANDING, COMM_AFK, 0},
        {"non-existence", POS_STANDING, 0, ROOM_NON_EXISTENCE},
        {"prison", POS_STANDING, 0, ROOM_PRISON},
    };
    for (const Pause& p : pauses) {
        SCOPED_TRACE(p.what);
        ivan->position = p.position;
        ivan->comm = p.comm;
        w.square->room_flags = p.room_flags;
        // A thirst of -61 is already past the limit of death, so a tick that still applied the
        // penalty would return true here. False shows that the pause comes before it.
        EXPECT_FALSE(tick(-61));
        EXPECT_EQ(ivan->pcdata->condition[COND_DRUNK], 4);
        EXPECT_EQ(ivan->pcdata->condition[COND_THIRST], -61);
    }
    // The pauses must be lifted first, or the last room flag would hold back the death checked
    // below.
    ivan->position = POS_STANDING;
    ivan->comm = 0;
    w.square->room_flags = 0;

    // One step further into thirst is death: Ivan comes back (to the temple,
    // having no death rooms here) quenched, with one hit point.
    EXPECT_TRUE(tick(-60));
    EXPECT_EQ(ivan->pcdata->condition[COND_THIRST], 12);
    EXPECT_EQ(ivan->in_room, w.temple);
    EXPECT_EQ(ivan->hit, 1);
}

// The upper limits are strict, which is why a character with freshly reset conditions is neither
// quenched nor sated. Thirst and hunger are felt at 0.
TEST_F(CharacterTest, ConditionTestsAreForPlayersOnly)
{
    CHAR_DATA* ivan = w.ivan;
    // Points into Ivan's own record, so the values written here and those that reset_conditions
    // sets are the same ones.
    int* cond = ivan->pcdata->condition;
    cond[COND_DRUNK] = 21;
    cond[COND_FULL] = 41;
    cond[COND_THIRST] = 13;
    cond[COND_HUNGER] = 25;
    EXPECT_TRUE(ivan->is_drunk());
    EXPECT_TRUE(ivan->is_full());
    EXPECT_TRUE(ivan->quenched());
    EXPECT_TRUE(ivan->sated());
    EXPECT_FALSE(ivan->is_thirsty());
    EXPECT_FALSE(ivan->is_hungry());

    ivan->reset_conditions();
    EXPECT_FALSE(ivan->is_drunk());
    EXPECT_FALSE(ivan->is_full());
    EXPECT_FALSE(ivan->quenched()) << "12 is not above 12";
    EXPECT_FALSE(ivan->sated()) << "24 is not above 24";
    cond[COND_THIRST] = 0;
    cond[COND_HUNGER] = 0;
    EXPECT_TRUE(ivan->is_thirsty());
    EXPECT_TRUE(ivan->is_hungry());

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The wolf has no player data, so these tests must answer false without looking there.
    EXPECT_FALSE(wolf->is_thirsty());
    EXPECT_FALSE(wolf->is_hungry());
}

// ---------------------------------------------------------------------------
// Adrenaline

TEST_F(CharacterTest, StrongAdrenalineLastsByPkGroup)
{
    const struct {
        int group;
        // The group looked at is that of the one who gets the adrenaline, not the opponent's. A
        // group outside 0..3 falls back to 300 seconds.
        int seconds;
    } cases[] = {{3, 180}, {2, 300}, {1, 420}, {0, 420}, {-1, 300}, {7, 300}};
    CHAR_DATA* maria = w.maria;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        maria->pcdata->pk_group = c.group;
        maria->start_adrenaline(w.ivan);
        EXPECT_EQ(maria->pcdata->strong_adrenaline_end, CHARACTER_NOW + c.seconds);
        EXPECT_EQ(maria->last_fight_time, CHARACTER_NOW);
    }
    // These checks rest on the last case of the loop, group 7, whose adrenaline ends 300 seconds
    // on. The end itself no longer counts as running.
    EXPECT_TRUE(maria->has_adrenaline());
    current_time = CHARACTER_NOW + 299;
    EXPECT_TRUE(maria->has_adrenaline());
    current_time = CHARACTER_NOW + 300;
    EXPECT_FALSE(maria->has_adrenaline());
}

// Two separate marks are set: the time of the last fight, for any opponent, and the end of strong
// adrenaline, for another player only. In a safe room neither is touched, and both keep -1, their
// value for none.
TEST_F(CharacterTest, StartAdrenalineOutsideSafetyAndAgainstPlayersOnly)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);

    w.square->room_flags = ROOM_SAFE;
    ivan->start_adrenaline(w.maria);
    EXPECT_EQ(ivan->last_fight_time, -1);
    EXPECT_EQ(ivan->pcdata->strong_adrenaline_end, -1);
    w.square->room_flags = 0;

    ivan->start_adrenaline(wolf);
    EXPECT_EQ(ivan->last_fight_time, CHARACTER_NOW);
    EXPECT_EQ(ivan->pcdata->strong_adrenaline_end, -1) << "a mobile opponent";
    ivan->start_adrenaline(ivan);
    EXPECT_EQ(ivan->pcdata->strong_adrenaline_end, -1) << "an attack on itself";

    // A mobile can hold only the time of the last fight, so the part that needs player data has to
    // be skipped for it.
    wolf->start_adrenaline(ivan);
    EXPECT_EQ(wolf->last_fight_time, CHARACTER_NOW);

    // Cleared twice: first while only the fight time is set, then again after a strong end is
    // given.
    ivan->clear_adrenaline();
    ivan->pcdata->strong_adrenaline_end = CHARACTER_NOW + 100;
    ivan->clear_adrenaline();
    EXPECT_EQ(ivan->last_fight_time, -1);
    EXPECT_EQ(ivan->pcdata->strong_adrenaline_end, -1);
}

// Light adrenaline covers ages up to 299 seconds and stops at 300.
TEST_F(CharacterTest, AdrenalineTests)
{
    CHAR_DATA* ivan = w.ivan;
    EXPECT_FALSE(ivan->fought_within(300)) << "never fought";
    ivan->last_fight_time = CHARACTER_NOW - 299;
    EXPECT_TRUE(ivan->has_light_adrenaline());
    ivan->last_fight_time = CHARACTER_NOW - 300;
    EXPECT_FALSE(ivan->has_light_adrenaline());

    EXPECT_FALSE(ivan->has_adrenaline());
    // By now the last fight is too old to count and no strong adrenaline runs, so sleep or charm
    // alone must make the answer true. For a mobile it doesn't.
    ivan->affected_by = int64_t(AFF_SLEEP);
    EXPECT_TRUE(ivan->has_adrenaline());
    ivan->affected_by = int64_t(AFF_CHARM);
    EXPECT_TRUE(ivan->has_adrenaline());

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->affected_by = int64_t(AFF_CHARM);
    EXPECT_FALSE(wolf->has_adrenaline());
}

// The two kinds end differently. Strong adrenaline is cleared when its end is reached, so it can't
// be told twice. The fight time stays, and the message depends on falling into a window of four
// seconds.
TEST_F(CharacterTest, PlayerCalmsDownOnce)
{
    CHAR_DATA* ivan = w.ivan;
    cap.attach(ivan);
    const std::string calm = "Ты успокаиваешься.\r\n";

    // Strong adrenaline running: nothing.
    ivan->pcdata->strong_adrenaline_end = CHARACTER_NOW + 10;
    ivan->adrenaline_update();
    EXPECT_EQ(cap.take(ivan), "");
    // Run out: cleared, and told.
    ivan->pcdata->strong_adrenaline_end = CHARACTER_NOW;
    ivan->adrenaline_update();
    EXPECT_EQ(ivan->pcdata->strong_adrenaline_end, -1);
    EXPECT_EQ(cap.take(ivan), calm);

    // After a light fight: told in the one update 300..303 seconds later.
    for (int back : {299, 300, 303, 304, 600}) {
        SCOPED_TRACE(back);
        ivan->last_fight_time = CHARACTER_NOW - back;
        ivan->adrenaline_update();
        EXPECT_EQ(cap.take(ivan), back == 300 || back == 303 ? calm : "");
    }
}

// The names are remembered in one string and forgotten from its end. Fury is dropped as soon as
// 300 seconds have passed, whatever the coin says about the names.
TEST_F(CharacterTest, MobileForgetsOneEnemyAtATime)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The field owns its string, so the old one is released before a new copy takes its place.
    release_string(wolf->remember);
    wolf->remember = dup_string("Ivan Maria");
    wolf->comm |= COMM_FURIOUS;

    wolf->last_fight_time = CHARACTER_NOW - 299;
    wolf->adrenaline_update();
    EXPECT_STREQ(wolf->remember, "Ivan Maria");
    EXPECT_TRUE(wolf->comm & COMM_FURIOUS);

    wolf->last_fight_time = CHARACTER_NOW - 300;
    random_set_override(51); // the coin says keep
    wolf->adrenaline_update();
    EXPECT_STREQ(wolf->remember, "Ivan Maria");
    EXPECT_FALSE(wolf->comm & COMM_FURIOUS);
    // While a name is left, the fight time is set to now, so the next chance to forget comes
    // another 300 seconds later, even when the coin kept everybody.
    EXPECT_EQ(wolf->last_fight_time, CHARACTER_NOW);

    wolf->last_fight_time = CHARACTER_NOW - 300;
    random_set_override(50);
    wolf->adrenaline_update();
    // A roll of 50 still forgets and 51 keeps. Maria goes first, being the last in the list.
    EXPECT_STREQ(wolf->remember, "Ivan");
    EXPECT_EQ(wolf->last_fight_time, CHARACTER_NOW) << "still remembers someone";
    EXPECT_TRUE(wolf->remembers(w.ivan));
    EXPECT_FALSE(wolf->remembers(w.maria));

    wolf->last_fight_time = CHARACTER_NOW - 300;
    wolf->adrenaline_update();
    EXPECT_STREQ(wolf->remember, "");
    // With nobody left to remember, the wait isn't started again and the old time stays.
    EXPECT_EQ(wolf->last_fight_time, CHARACTER_NOW - 300);
    EXPECT_FALSE(wolf->remembers(w.ivan));
}

// ---------------------------------------------------------------------------
// Age, alignment, language and status

TEST_F(CharacterTest, AgeAndPlayedHours)
{
    CHAR_DATA* ivan = w.ivan;
    PC_DATA* pc = ivan->pcdata;
    pc->logon = CHARACTER_NOW;
    pc->played = 0;
    EXPECT_EQ(ivan->age_years(), 17);
    EXPECT_EQ(ivan->played_hours(), 0);
    // 864000 seconds are 240 hours of play, which make one year on top of the starting 17.
    pc->played = 864000;
    EXPECT_EQ(ivan->age_years(), 18);
    EXPECT_EQ(ivan->played_hours(), 240);
    // This session counts too.
    pc->played = 864000 - 3600;
    current_time = CHARACTER_NOW + 3599;
    EXPECT_EQ(ivan->age_years(), 17);
    current_time = CHARACTER_NOW + 3600;
    EXPECT_EQ(ivan->age_years(), 18);

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // A mobile has no time of play, and both calls answer with the fixed 99.
    EXPECT_EQ(wolf->age_years(), 99);
    EXPECT_EQ(wolf->played_hours(), 99);
}

// Logon is set to now, so the session adds nothing and the stored time alone decides.
TEST_F(CharacterTest, NewbieUntilThreeHundredHoursAndTheSecondIncarnation)
{
    CHAR_DATA* ivan = w.ivan;
    PC_DATA* pc = ivan->pcdata;
    pc->logon = CHARACTER_NOW;
    // One second short of 300 hours, the last moment at which a player is still a newbie by time.
    pc->played = 299 * 3600 + 3599;
    pc->incarnations = 1;
    EXPECT_TRUE(ivan->is_newbie());
    EXPECT_TRUE(ivan->counts_as_newbie());
    pc->played = 300 * 3600;
    EXPECT_FALSE(ivan->is_newbie());
    EXPECT_FALSE(ivan->counts_as_newbie());
    ivan->comm |= COMM_HELPER;
    EXPECT_TRUE(ivan->counts_as_newbie()) << "helpers stay with the newbies";
    ivan->comm &= ~COMM_HELPER;
    // The time is put back to 0, so that only the second incarnation can be the reason for the
    // answer.
    pc->played = 0;
    pc->incarnations = 2;
    EXPECT_FALSE(ivan->is_newbie());

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_FALSE(wolf->is_newbie());
    EXPECT_FALSE(wolf->counts_as_newbie());
    // The helper flag alone is enough, and it is looked at for mobiles too.
    wolf->comm |= COMM_HELPER;
    EXPECT_TRUE(wolf->counts_as_newbie());
}

// There are three sides, split at 350 and -350, with both borders belonging to the outer sides. So
// 349 and 350 differ by one point and by side, while -349 and 349 are both in the middle.
TEST_F(CharacterTest, AlignmentSides)
{
    const struct {
        int a;
        int b;
        bool same;
    } cases[] = {
        {350, 350, true}, {349, 350, false}, {-349, -350, false}, {0, 349, true},
        {-350, -1000, true}, {-349, 349, true}, {1000, -1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        w.ivan->alignment = c.a;
        w.maria->alignment = c.b;
        EXPECT_EQ(w.ivan->same_alignment(w.maria), c.same);
        EXPECT_EQ(w.maria->same_alignment(w.ivan), c.same);
    }

    // Values beyond 1000 either way are cut to the limit, not refused; those inside pass
    // unchanged.
    w.ivan->set_alignment(1001);
    EXPECT_EQ(w.ivan->alignment, 1000);
    w.ivan->set_alignment(-5000);
    EXPECT_EQ(w.ivan->alignment, -1000);
    w.ivan->set_alignment(-7);
    EXPECT_EQ(w.ivan->alignment, -7);
}

// Values outside 0..2 are pulled to the nearest end, so the result can be used as an index of
// three forms.
TEST_F(CharacterTest, GenderIsTheSexWithinItsRange)
{
    const int cases[][2] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}};
    for (const auto& c : cases) {
        w.ivan->sex = c[0];
        EXPECT_EQ(w.ivan->gender(), c[1]) << c[0];
    }
}

// The choice of language belongs to a player. For a mobile it is looked up through the connection
// and its own_character, and wherever that chain ends without a player the answer is Russian.
TEST_F(CharacterTest, RussianFollowsThePlayerBehindTheBody)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_TRUE(is_russian(ivan));
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    EXPECT_FALSE(is_russian(ivan));

    EXPECT_TRUE(is_russian(wolf)) << "no connection";
    DESCRIPTOR_DATA* d = cap.attach(wolf);
    EXPECT_TRUE(is_russian(wolf)) << "a connection without a player";
    d->own_character = ivan; // Ivan switched into the wolf
    EXPECT_FALSE(is_russian(wolf));
    ivan->pcdata->config |= CONFIG_RUSCMD;
    EXPECT_TRUE(is_russian(wolf));
    CHAR_DATA* other_wolf = w.add_mobile(w.wolf_proto, w.square);
    // Ivan's setting is switched off first, so a true answer below can't come from him.
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    d->own_character = other_wolf;
    EXPECT_TRUE(is_russian(wolf)) << "the one behind it is a mobile";
    // The link was set by hand, so the connection is let go without a character behind it.
    d->own_character = nullptr;
}

TEST_F(CharacterTest, PlacesOfTheWorld)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    EXPECT_TRUE(ivan->in_reality());
    w.square->room_flags = ROOM_NON_EXISTENCE;
    EXPECT_FALSE(ivan->in_reality());
    w.square->room_flags = 0;

    EXPECT_FALSE(wolf->in_arena());
    EXPECT_FALSE(wolf->in_labyrinth());
    // One area plays both parts, so a single instance flag can be seen to matter for each of them.
    arena_template_area = w.forest;
    labyrinth_area = w.forest;
    EXPECT_FALSE(wolf->in_arena()) << "not an instance";
    EXPECT_FALSE(wolf->in_labyrinth());
    w.forest->flags |= AREA_INSTANCE;
    EXPECT_TRUE(wolf->in_arena());
    EXPECT_TRUE(wolf->in_labyrinth());
    ivan->put_in_room(w.glade, false);
    EXPECT_FALSE(ivan->in_arena()) << "a player is in the arena only through a challenge";
    EXPECT_TRUE(ivan->in_labyrinth());
    // These are globals that outlive the world of this test. Left set, they would point at an area
    // that is gone.
    arena_template_area = labyrinth_area = nullptr;
}

// The facet number alone isn't enough: without the class flag the same number 2 is answered with
// false.
TEST_F(CharacterTest, FacetsBelongToSuperclassPlayers)
{
    CHAR_DATA* ivan = w.ivan;
    ivan->pcdata->facet = 2;
    EXPECT_FALSE(ivan->has_facet(2, false));
    ivan->act |= ACT_PALADIN;
    EXPECT_TRUE(ivan->has_facet(2, false));
    EXPECT_TRUE(ivan->has_facet(2, true));
    EXPECT_FALSE(ivan->has_facet(1, false));
}

TEST_F(CharacterTest, AffectedAndMorphed)
{
    CHAR_DATA* ivan = w.ivan;
    EXPECT_FALSE(ivan->is_affected(gsn_weaken));
    ivan->affected.push_back(affect(gsn_armor, 0x2, 10, 17, -10));
    ivan->affected.push_back(affect(gsn_weaken, 0x2, 10, 1, -1));
    EXPECT_TRUE(ivan->is_affected(gsn_weaken));
    EXPECT_FALSE(ivan->is_affected(gsn_bow));

    EXPECT_FALSE(ivan->is_morphed());
    ivan->form = w.wolf_proto;
    EXPECT_TRUE(ivan->is_morphed());
    // Returns the earlier setting, which form_view_set puts back. The setting isn't kept in Ivan,
    // so leaving it changed would reach later checks.
    bool view = form_view_swap(false);
    EXPECT_FALSE(ivan->is_morphed()) << "seen as himself";
    form_view_set(view);
    ivan->form = w.shopkeeper_proto; // a human form
    EXPECT_FALSE(ivan->is_morphed());
    // The form was borrowed from a prototype without any change of shape, so it is simply taken
    // back.
    ivan->form = nullptr;
}

// ---------------------------------------------------------------------------
// Groups, pets and owned mobiles

TEST_F(CharacterTest, GroupsFighting)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    CHAR_DATA* petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 5, w.square);
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 5, w.square);
    // Leaders are set directly and membership follows from them alone. One who has no leader is
    // the leader of his own group.
    petr->leader = ivan;  // Ivan's group: Ivan, Petr
    olga->leader = maria; // Maria's group: Maria, Olga

    EXPECT_FALSE(ivan->groups_fighting(maria));
    ivan->fighting = maria;
    EXPECT_TRUE(maria->groups_fighting(ivan)) << "one fights the other";
    ivan->fighting = nullptr;
    petr->fighting = olga;
    EXPECT_TRUE(ivan->groups_fighting(maria)) << "their followers fight";
    EXPECT_TRUE(maria->groups_fighting(ivan));
    EXPECT_TRUE(petr->groups_fighting(olga));
    EXPECT_FALSE(ivan->groups_fighting(petr)) << "one group";
    petr->fighting = nullptr;
    // Olga changes sides before her fight with Petr, so Maria's group has nobody fighting and the
    // fight counts for neither pair of groups.
    olga->leader = ivan;
    olga->fighting = petr;
    EXPECT_FALSE(ivan->groups_fighting(maria)) << "a fight inside one group";
    olga->fighting = nullptr;
    EXPECT_EQ(petr->group_leader(), ivan);
    EXPECT_EQ(maria->group_leader(), maria);
}

// The first call makes the wolf a pet: it links both sides, sets the flag, lifts the level from 3
// to 10 and empties comm as a whole.
TEST_F(CharacterTest, SetPet)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->comm = COMM_FURIOUS;
    wolf->level = 3;
    ivan->set_pet(wolf);
    EXPECT_EQ(ivan->pet, wolf);
    EXPECT_EQ(wolf->master, ivan);
    EXPECT_EQ(wolf->level, 10);
    EXPECT_TRUE(wolf->act & ACT_PET);
    EXPECT_EQ(wolf->comm, 0);

    // Already the pet: only the level follows the owner.
    wolf->comm = COMM_FURIOUS;
    ivan->level = 11;
    ivan->set_pet(wolf);
    EXPECT_EQ(wolf->level, 11);
    // The setup isn't repeated for one who is already the pet, so a flag gained since then must
    // survive.
    EXPECT_EQ(wolf->comm, COMM_FURIOUS);

    ivan->set_pet(nullptr);
    EXPECT_EQ(ivan->pet, nullptr);
}

TEST_F(CharacterTest, OwnedMobilesAreCounted)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* image = ivan->spawn_owned_mobile(w.wolf_proto, w.glade);
    // The test can't go on without the mobile, since the next lines read through the pointer.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->owner, ivan);
    EXPECT_EQ(image->in_room, w.glade);
    EXPECT_EQ(ivan->owned_mobiles, 1);
    ivan->release_owned_mobile(image);
    EXPECT_EQ(image->owner, nullptr);
    EXPECT_EQ(ivan->owned_mobiles, 0);
    // The first release has already cleared the owner, so this one finds nothing to give back.
    // Counting down again would leave -1.
    ivan->release_owned_mobile(image);
    EXPECT_EQ(ivan->owned_mobiles, 0) << "never below 0";
}

// ---------------------------------------------------------------------------
// The damned list and the AFK message

TEST_F(CharacterTest, DamnedList)
{
    PC_DATA* ivan = w.ivan->pcdata;
    // Maria is on the list from the start, and serves to show at the end that taking Ivan off
    // leaves the other entries alone.
    EXPECT_TRUE(w.maria->pcdata->is_damned());
    EXPECT_FALSE(ivan->is_damned());
    ivan->damn();
    ivan->damn();
    EXPECT_TRUE(ivan->is_damned());
    const std::vector<unsigned>& ids = damned_list_ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), w.ivan->id), 1) << "listed once";
    ivan->undamn();
    EXPECT_FALSE(ivan->is_damned());
    // Taking off somebody who isn't listed must do nothing.
    ivan->undamn();
    EXPECT_TRUE(w.maria->pcdata->is_damned());
}

TEST_F(CharacterTest, AfkMessageIsACopy)
{
    PC_DATA* pc = w.ivan->pcdata;
    char text[] = "ушёл обедать";
    // The buffer is changed after the call. If only the pointer were kept, the change would show
    // in the message.
    pc->set_afk_message(text);
    text[0] = 'X';
    EXPECT_STREQ(pc->afk_message, "ушёл обедать");
    pc->set_afk_message("");
    // An empty text is stored as an empty string, not as a null pointer.
    EXPECT_STREQ(pc->afk_message, "");
}

// ---------------------------------------------------------------------------
// Equipment

class EquipmentTest : public CharacterTest {
protected:
    OBJ_DATA* wear(int location)
    {
        // Every object comes from the torch prototype, so the lines about taking things off name a
        // torch whatever the object stands for in a test.
        OBJ_DATA* obj = w.give_object(w.torch_proto, w.ivan);
        obj->set_wear_loc(location);
        return obj;
    }
    OBJ_DATA* weapon(int location, int weapon_flags)
    {
        OBJ_DATA* obj = wear(location);
        // The type is changed only after the object is worn, so putting it on goes through as for
        // a torch.
        obj->item_type = ITEM_WEAPON;
        obj->value[4] = weapon_flags;
        return obj;
    }
};

// A two-handed weapon in the main hand comes off together with the second one unless the skill
// allows it. With the skill the body's size decides about the second weapon: 3 holds both, 2
// doesn't. If the second weapon is the two-handed one, it alone goes.
TEST_F(EquipmentTest, TwoHandedWeapons)
{
    struct Case {
        const char* what;
        bool wield_two_handed;
        bool second_two_handed;
        bool hard_hand;
        int size;
        bool second_stays;
        bool wield_stays;
    };
    const Case cases[] = {
        {"two-handed with a second weapon and a shield", true, false, false, 3, false, false},
        {"hard hand and a large body hold it all", true, false, true, 3, true, true},
        {"hard hand but too small for two weapons", true, false, true, 2, false, true},
        {"a two-handed second weapon", false, true, false, 3, false, true},
        {"one-handed weapons", false, false, false, 2, true, true},
    };
    CHAR_DATA* ivan = w.ivan;
    cap.attach(ivan);
    ivan->level = 40; // hard hand opens at 40
    ivan->act |= ACT_KNIGHT; // and is the knights' own
    // Out of any room, so that taking a weapon off runs no further wear
    // checks of its own and only this rule is seen.
    ivan->leave_room();
    const std::string text = "У тебя не получается так носить двуручное оружие.\r\n";
    OBJ_DATA* wield = weapon(WEAR_WIELD, 0);
    OBJ_DATA* second = weapon(WEAR_SECONDARY, 0);
    OBJ_DATA* shield = wear(WEAR_SHIELD);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back whatever the previous case took off, so every case starts with both weapons
        // and the shield in place.
        if (wield->wear_loc == WEAR_NONE)
            wield->set_wear_loc(WEAR_WIELD);
        // The two-handed flag is the only one in play, so the whole field is overwritten.
        wield->value[4] = c.wield_two_handed ? 0x20 : 0;
        if (second->wear_loc == WEAR_NONE)
            second->set_wear_loc(WEAR_SECONDARY);
        second->value[4] = c.second_two_handed ? 0x20 : 0;
        ivan->pcdata->learned[gsn_hard_hand] = c.hard_hand ? 75 : 0;
        w.human->size = c.size; // recalculation takes the size from the race
        ivan->size = c.size;
        ivan->check_two_handed();
        EXPECT_EQ(second->wear_loc, c.second_stays ? WEAR_SECONDARY : WEAR_NONE);
        EXPECT_EQ(wield->wear_loc, c.wield_stays ? WEAR_WIELD : WEAR_NONE);
        EXPECT_EQ(shield->wear_loc, WEAR_SHIELD);
        // In the first case two weapons come off and still a single line is told.
        EXPECT_EQ(cap.take(ivan), c.second_stays && c.wield_stays ? "" : text) << "told once";
    }
}

// Each object breaks one rule, or none, so its place afterwards shows which rule was at work. The
// two facets differ here in the alignment flag: facet 1 drops what is barred to the good, facet 2
// what is barred to the neutral.
TEST_F(EquipmentTest, ExorcistAndInquisitorWear)
{
    CHAR_DATA* ivan = w.ivan;
    cap.attach(ivan);
    ivan->act |= ACT_PALADIN;
    ivan->pcdata->facet = 1;

    OBJ_DATA* vampiric = weapon(WEAR_WIELD, 0x4);
    OBJ_DATA* unholy = weapon(WEAR_SECONDARY, 0);
    unholy->value[3] = 33;
    OBJ_DATA* poisoned_tail = weapon(WEAR_TAIL, 0x80);
    // Replaces the weapon type set by the helper. The flags in value[4] must count for this type
    // as well.
    poisoned_tail->item_type = 40;
    OBJ_DATA* plain = weapon(7, 0x1);
    OBJ_DATA* antigood = wear(WEAR_LIGHT);
    antigood->extra_flags |= ITEM_ANTIGOOD;
    OBJ_DATA* antineutral = wear(WEAR_SHIELD);
    antineutral->extra_flags |= ITEM_ANTINEUTRAL;

    ivan->check_facet_equipment(true);
    EXPECT_EQ(vampiric->wear_loc, WEAR_NONE);
    EXPECT_EQ(unholy->wear_loc, WEAR_NONE);
    EXPECT_EQ(poisoned_tail->wear_loc, WEAR_NONE);
    EXPECT_EQ(plain->wear_loc, 7);
    EXPECT_EQ(antigood->wear_loc, WEAR_NONE);
    EXPECT_EQ(antineutral->wear_loc, WEAR_SHIELD);
    // Each object comes off aloud; the reason is told once.
    const std::string removed = "Ты снимаешь факел.\r\n";
    // Four objects come off: both hand weapons, the tail and the light. The reason follows after
    // the last of them.
    EXPECT_EQ(cap.take(ivan), removed + removed + removed + removed + "Эти вещи экзорцисту не к лицу.\r\n");
    ivan->check_facet_equipment(true);
    EXPECT_EQ(cap.take(ivan), "") << "nothing left to take off";

    ivan->pcdata->facet = 2;
    // Written straight into the field, so that putting the light back doesn't go through
    // set_wear_loc.
    antigood->wear_loc = WEAR_LIGHT;
    ivan->check_facet_equipment(false);
    EXPECT_EQ(antineutral->wear_loc, WEAR_NONE);
    EXPECT_EQ(antigood->wear_loc, WEAR_LIGHT);
    EXPECT_EQ(cap.take(ivan), removed + "Инквизиторы такое не носят.\r\n");
}

} // namespace
