/*
 * Checks how blows are dealt in a round, which skill a mobile may use in a fight, when a guard
 * takes an attack upon himself and what an attack records. The fixture sets Ivan against the wolf
 * with every roll forced and every blow landing, so the number of blows depends on weapons, skills
 * and affects alone. A test changes those, calls player_hit, multi_hit or attack_char, and reads
 * the blows that the damage watch collected. The tests of a mobile's skills compare a bit mask or
 * a skill number instead. Forced rolls and the forced outcome live outside the fixture, which
 * holds them only while a test runs.
 */
#include "fight_blows.h"

#include "fight.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "tables.h"
#include "wear.h"

#include "support/damage_watch.h"
#include "std/scoped_value.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The weapons made here tell the hand by their attack type: a stab from the
// second hand, a slash from the main one.
constexpr int MAIN_HAND_ATTACK = 3;
// Both constants are indexes into attack_table; wear() writes one of them into value[3] of what it
// makes.
constexpr int SECOND_HAND_ATTACK = 2;

// A recorded blow names its source but not the hand, so the hand is told from that name. This
// works for weapons made by wear(), not for bare fists, which carry no such mark.
bool from_second_hand(const DealtDamage& blow)
{
    return blow.source == attack_table[SECOND_HAND_ATTACK].name;
}

// Turns a skill number into its place in the candidate mask: skill 3 gives 8. The number must be
// below the width of unsigned.
unsigned bit(int skill)
{
    return 1u << skill;
}

// Ivan, a level 50 warrior, fights the she-wolf in the square. Every blow
// struck lands and is watched, nobody falls to one; every roll is forced (1
// unless a case says otherwise). Both sit, so that no parry or dodge stops
// a blow.
class BlowsTest : public testing::Test {
public:
    BlowsTest() : saved_override_(random_override())
    {
        // The lowest roll passes the chance checks of the skills used here, so a case has to raise
        // it to see a failure.
        random_set_override(1);
        fighter = w.ivan;
        set_player_class(fighter, CLASS_WARRIOR);
        fighter->level = 50;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        // Linked by hand in both directions, so a test that needs the two at peace has to clear
        // both pointers.
        fighter->fighting = wolf;
        wolf->fighting = fighter;
        fighter->position = wolf->position = POS_SITTING;
        // Maria is included because the guard tests aim an attack at her.
        for (CHAR_DATA* ch : {fighter, wolf, w.maria})
            sturdy(ch);
    }
    // Cases change the forced roll freely and do not reset it; it is put back here.
    ~BlowsTest() override { random_set_override(saved_override_); }

    // The large reserve keeps a long series of blows from ending the fight early. A mobile that a
    // test adds as a victim has to pass through here too, for its blows to be counted.
    void sturdy(CHAR_DATA* ch)
    {
        ch->max_hit = ch->hit = 30000;
        watch.watch(ch);
    }

    OBJ_DATA* wear(CHAR_DATA* ch, int item_type, int wear_loc, int weapon_class = 1, int flags = 0)
    {
        // A new prototype with a number of its own for each object, so two weapons in one test do
        // not share their data.
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, next_vnum_++, item_type, "blade", "клин||а|у||ом|е");
        OBJ_DATA* obj = w.give_object(proto, ch);
        obj->value[0] = weapon_class;
        // This is what from_second_hand() relies on later: the hand is fixed here by the place of
        // wear, before the object is put on.
        obj->value[3] = wear_loc == WEAR_SECONDARY ? SECOND_HAND_ATTACK : MAIN_HAND_ATTACK;
        obj->value[4] = flags;
        equip_char(obj, wear_loc);
        // If the object did not get to its place, the failure shows here and not later as a
        // puzzling number of blows.
        EXPECT_EQ(worn_object(ch, wear_loc), obj);
        return obj;
    }
    OBJ_DATA* wield(CHAR_DATA* ch, int wear_loc, int flags = 0) { return wear(ch, ITEM_WEAPON, wear_loc, 1, flags); }

    int count(bool second_hand) const
    {
        int n = 0;
        // The comparison adds 1 for a blow of the hand asked for. With blows from main, second and
        // main hand, count(false) is 2 and count(true) is 1.
        for (const DealtDamage& b : blows)
            n += from_second_hand(b) == second_hand;
        return n;
    }

    int saved_override_;
    int next_vnum_ = 3030;
    TinyWorld w;
    CHAR_DATA* fighter = nullptr;
    CHAR_DATA* wolf = nullptr;
    DamageWatch watch;
    // Bound to the watch's own list, so it follows each clear() and each new blow. Members are
    // initialised in order of declaration, so it has to stay below watch.
    const std::vector<DealtDamage>& blows = watch.blows();
    // Holds forced_outcome at 1 for as long as the fixture lives.
    ScopedValue<int> every_blow_lands_{forced_outcome, 1};
};

// ---------------------------------------------------------------------------
// A player's hands

struct HandsCase {
    const char* name;
    std::function<void(BlowsTest&)> setup;
    // The two numbers are checked separately only if a weapon is worn; with bare hands just their
    // sum counts.
    int main_blows;
    int second_blows;
};

class PlayerHandsTest : public BlowsTest, public testing::WithParamInterface<HandsCase> {};
void PrintTo(const HandsCase& c, std::ostream* os) { *os << c.name; }

void second_weapon_skill(CHAR_DATA* ch, int value)
{
    ch->pcdata->learned[gsn_second_weapon] = value;
}

const HandsCase hands_cases[] = {
    {"OnlySecondWeaponStrikesWithTheOffHandOnly",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_SECONDARY);
         // With the roll at 1 a skill of 75 passes. The two cases below fail it from either side,
         // with a skill of 0 and with a roll of 75.
         second_weapon_skill(t.fighter, 75);
     },
     0, 1},
    {"OnlySecondWeaponWithoutTheSkillStrikesNothing",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_SECONDARY);
         second_weapon_skill(t.fighter, 0);
     },
     0, 0},
    {"OnlySecondWeaponMissesItsRoll",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_SECONDARY);
         second_weapon_skill(t.fighter, 75);
         // The roll has to be below the skill, so 75 against 75 already misses.
         random_set_override(75);
     },
     0, 0},
    {"OnlySecondWeaponHastedStrikesTwiceWithIt",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_SECONDARY);
         second_weapon_skill(t.fighter, 75);
         // Haste repeats the blow of the second hand as well, although no main weapon is there to
         // strike.
         t.fighter->affected_by |= int64_t(AFF_HASTE);
     },
     0, 2},
    {"MainWeaponAloneGivesNoOffHandBlow",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_WIELD);
         // The skill would pass its roll, so the missing second blow is due to the hand having no
         // weapon while the main one has.
         second_weapon_skill(t.fighter, 75);
     },
     1, 0},
    {"HasteGivesASecondMainBlow",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_WIELD);
         t.fighter->affected_by |= int64_t(AFF_HASTE);
     },
     2, 0},
    {"BothWeapons",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_WIELD);
         t.wield(t.fighter, WEAR_SECONDARY);
         second_weapon_skill(t.fighter, 75);
     },
     1, 1},
    {"BareHandsStrikeWithBothFists",
     [](BlowsTest& t) { second_weapon_skill(t.fighter, 75); }, 1, 1},
    {"SomethingHeldKeepsTheOffHandBusy",
     [](BlowsTest& t) {
         // The light takes up the off hand, and of the two blows that bare hands would give only
         // one remains.
         t.wear(t.fighter, ITEM_LIGHT, WEAR_HOLD);
         second_weapon_skill(t.fighter, 75);
     },
     1, 0},
    {"ABowInTheMainHandStrikesNothingButTheTail",
     [](BlowsTest& t) {
         // Weapon class 9 makes it the bow. It silences the second weapon too, whose skill would
         // otherwise pass.
         t.wear(t.fighter, ITEM_WEAPON, WEAR_WIELD, 9);
         t.wield(t.fighter, WEAR_SECONDARY);
         second_weapon_skill(t.fighter, 75);
     },
     0, 0},
    {"SecondAttackRepeatsTheMainBlow",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_WIELD);
         // At 100 the skill passes the forced roll of 1 and adds one main blow, with no help from
         // haste.
         t.fighter->pcdata->learned[gsn_second_attack] = 100;
     },
     2, 0},
    {"SlowCutsTheSecondAttackToAQuarter",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_WIELD);
         t.fighter->pcdata->learned[gsn_second_attack] = 100;
         t.fighter->affected_by |= int64_t(AFF_SLOW);
         random_set_override(25); // 25 is not below 100 / 4
     },
     1, 0},
    {"HeldInAGripStrikesNothing",
     [](BlowsTest& t) {
         t.wield(t.fighter, WEAR_WIELD);
         // The weapon is ready and the roll is low, so the hold alone accounts for the zero.
         t.fighter->comm |= COMM_CRUSHVICT;
     },
     0, 0},
};

TEST_P(PlayerHandsTest, StrikesWithTheHandsTheRulesAllow)
{
    const HandsCase& c = GetParam();
    c.setup(*this);

    // Calls the player's branch directly; -1 stands for plain blows with no skill behind them.
    player_hit(fighter, wolf, -1);

    for (const DealtDamage& b : blows) {
        EXPECT_EQ(b.attacker, fighter);
        EXPECT_EQ(b.victim, wolf);
    }
    if (!worn_object(fighter, WEAR_WIELD) && !worn_object(fighter, WEAR_SECONDARY)) {
        // Bare fists strike alike: only their number shows.
        EXPECT_EQ(int(blows.size()), c.main_blows + c.second_blows);
        return;
    }
    EXPECT_EQ(count(false), c.main_blows);
    EXPECT_EQ(count(true), c.second_blows);
}

INSTANTIATE_TEST_SUITE_P(Hands, PlayerHandsTest, testing::ValuesIn(hands_cases),
                         [](const testing::TestParamInfo<HandsCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Skills that open with a blow end the round early

TEST_F(BlowsTest, ChargeStopsAfterTheFirstBlowAndBackstabAfterItsHasteRepeat)
{
    struct Case {
        const char* name;
        bool mobile;
        // A pointer, so that null can mean plain blows and the skill number is read only when the
        // case runs.
        int* sn;
        bool haste;
        int expected;
    };
    const Case cases[] = {
        {"player charge", false, &gsn_charge, true, 1},
        {"player backstab", false, &gsn_backstab, false, 1},
        {"player hasted backstab", false, &gsn_backstab, true, 2},
        {"player plain blows", false, nullptr, true, 5},
        {"mobile charge", true, &gsn_charge, true, 1},
        {"mobile hasted backstab", true, &gsn_backstab, true, 2},
    };
    // Weapons and skills stay the same for the whole table, which makes five plain blows possible;
    // a shorter round is then the work of the opening skill.
    wield(fighter, WEAR_WIELD);
    wield(fighter, WEAR_SECONDARY);
    fighter->pcdata->learned[gsn_second_weapon] = 75;
    fighter->pcdata->learned[gsn_second_attack] = 100;
    for (const Case& c : cases) {
        // The same pair fights in each case, so blows of the case before must be dropped first.
        watch.clear();
        CHAR_DATA* ch = c.mobile ? wolf : fighter;
        CHAR_DATA* victim = c.mobile ? fighter : wolf;
        // Replaces all affects of the attacker, so haste given in one case does not last into the
        // next one.
        ch->affected_by = c.haste ? int64_t(AFF_HASTE) : 0;
        multi_hit(ch, victim, c.sn ? *c.sn : -1);
        // Plain blows: two main and two off-hand under haste, one more main
        // blow from the second attack.
        EXPECT_EQ(int(blows.size()), c.expected) << c.name;
        for (const DealtDamage& b : blows) {
            // The repeat under haste has to carry the skill's name too, not that of the weapon.
            if (c.sn) {
                EXPECT_EQ(b.source, skill_table[*c.sn].name) << c.name;
            }
        }
    }
}

TEST_F(BlowsTest, TheFirstRoundEndsTheOpeningOnBothSides)
{
    // Only the fighter strikes, yet the flag has to go from both sides.
    fighter->comm |= COMM_FIRSTHIT;
    wolf->comm |= COMM_FIRSTHIT;
    multi_hit(fighter, wolf, -1);
    EXPECT_FALSE(fighter->comm & COMM_FIRSTHIT);
    EXPECT_FALSE(wolf->comm & COMM_FIRSTHIT);
}

TEST_F(BlowsTest, ARestingCharacterStrikesNothing)
{
    // Positions are ordered by number, and this is the one just below POS_RESTING. From the
    // fixture's POS_SITTING the same call does strike.
    fighter->position = POS_RESTING - 1;
    multi_hit(fighter, wolf, -1);
    EXPECT_TRUE(blows.empty());
}

// ---------------------------------------------------------------------------
// A mobile's offensive skill

struct CandidateCase {
    const char* name;
    int64_t off_flags;
    std::function<void(BlowsTest&, CHAR_DATA* mob, CHAR_DATA* victim)> setup;
    // A mask built with bit(); 0 means that no skill qualifies.
    unsigned expected;
};
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }

class MobSkillTest : public BlowsTest, public testing::WithParamInterface<CandidateCase> {};

// The test calls the setup without a check, and calling an empty std::function throws, so rows
// that need no setup name this one.
void no_candidate_setup(BlowsTest&, CHAR_DATA*, CHAR_DATA*) {}

// Refusals are mostly made from a setup that would qualify, with a single condition spoiled. The
// roll is 1 unless a row changes it, which matters only to the kick among the rows here.
const CandidateCase candidate_cases[] = {
    {"NoFlagsNoSkill", 0, no_candidate_setup, 0},
    {"Bash", OFF_BASH, no_candidate_setup, bit(MOB_SKILL_BASH)},
    {"NoBashInWater", OFF_BASH, [](BlowsTest&, CHAR_DATA*, CHAR_DATA* v) { v->in_room->sector = SECT_WATER_SWIM; },
     0},
    {"NoBashInTheAir", OFF_BASH, [](BlowsTest&, CHAR_DATA*, CHAR_DATA* v) { v->in_room->sector = SECT_AIR; }, 0},
    {"SentientBashesOneSizeLargerOnlyIfBiped", OFF_BASH,
     [](BlowsTest&, CHAR_DATA* m, CHAR_DATA* v) {
         m->form_flags |= FORM_SENTIENT;
         m->size = 2;
         v->size = 3;
         // The victim is one size larger, 3 against 2; for a sentient mobile the form then
         // decides. The next row differs only in this flag and allows the bash.
         v->form_flags &= ~FORM_BIPED;
     },
     0},
    {"SentientBashesABipedOneSizeLarger", OFF_BASH,
     [](BlowsTest&, CHAR_DATA* m, CHAR_DATA* v) {
         m->form_flags |= FORM_SENTIENT;
         m->size = 2;
         v->size = 3;
         v->form_flags |= FORM_BIPED;
     },
     bit(MOB_SKILL_BASH)},
    {"Berserk", OFF_BERSERK, no_candidate_setup, bit(MOB_SKILL_BERSERK)},
    {"NoBerserkWhenAlreadyBerserk", OFF_BERSERK,
     [](BlowsTest&, CHAR_DATA* m, CHAR_DATA*) { m->affected_by |= int64_t(AFF_BERSERK); }, 0},
    {"DisarmsABlindArmedOpponent", OFF_DISARM,
     [](BlowsTest& t, CHAR_DATA*, CHAR_DATA* v) {
         t.wield(v, WEAR_WIELD);
         v->affected_by |= int64_t(AFF_BLIND);
     },
     bit(MOB_SKILL_DISARM)},
    {"DisarmsFromTheGround", OFF_DISARM,
     [](BlowsTest& t, CHAR_DATA* m, CHAR_DATA* v) {
         // A weapon in the second hand is enough to count as armed. The victim can see here, so it
         // is the hold on the mobile itself that opens the disarm.
         t.wield(v, WEAR_SECONDARY);
         m->comm |= COMM_CRUSHVICT;
     },
     bit(MOB_SKILL_DISARM)},
    {"NoDisarmOfASeeingVictim", OFF_DISARM,
     [](BlowsTest& t, CHAR_DATA*, CHAR_DATA* v) { t.wield(v, WEAR_WIELD); }, 0},
    {"NoDisarmOfTheUnarmed", OFF_DISARM,
     [](BlowsTest&, CHAR_DATA*, CHAR_DATA* v) { v->affected_by |= int64_t(AFF_BLIND); }, 0},
    {"NoDisarmOfAnotherThanTheOpponent", OFF_DISARM,
     [](BlowsTest& t, CHAR_DATA* m, CHAR_DATA* v) {
         t.wield(v, WEAR_WIELD);
         v->affected_by |= int64_t(AFF_BLIND);
         // Armed and blind as in the first disarm row, but the mobile no longer fights this
         // victim.
         m->fighting = nullptr;
     },
     0},
    {"KickOnALowRoll", OFF_KICK, no_candidate_setup, bit(MOB_SKILL_KICK)},
    {"NoKickOnAHighRoll", OFF_KICK, [](BlowsTest&, CHAR_DATA*, CHAR_DATA*) { random_set_override(51); }, 0},
    {"DirtKick", OFF_DIRT_KICK, no_candidate_setup, bit(MOB_SKILL_DIRT_KICK)},
    {"NoDirtKickAtAnEyelessVictim", OFF_DIRT_KICK,
     [](BlowsTest&, CHAR_DATA*, CHAR_DATA* v) { v->parts &= ~PART_EYE; }, 0},
    {"NoDirtKickAtARider", OFF_DIRT_KICK,
     [](BlowsTest& t, CHAR_DATA*, CHAR_DATA* v) { v->mount = t.w.add_mobile(t.w.horse_proto, t.w.square); }, 0},
    {"CrushesTwoSizesSmaller", OFF_CRUSH,
     [](BlowsTest&, CHAR_DATA* m, CHAR_DATA* v) {
         // The mobile must be at least two sizes larger: 4 against 2 qualifies, 4 against 3 in the
         // next row does not.
         m->size = 4;
         v->size = 2;
     },
     bit(MOB_SKILL_CRUSH)},
    {"NoCrushOfOneSizeSmaller", OFF_CRUSH,
     [](BlowsTest&, CHAR_DATA* m, CHAR_DATA* v) {
         m->size = 4;
         v->size = 3;
     },
     0},
    {"NoCrushOfAFlyer", OFF_CRUSH,
     [](BlowsTest&, CHAR_DATA* m, CHAR_DATA* v) {
         m->size = 4;
         v->size = 2;
         // The sizes would allow the crush, so flight alone rules it out.
         v->affected_by |= int64_t(AFF_FLYING);
     },
     0},
    {"NoCrushByACharmedFollower", OFF_CRUSH,
     [](BlowsTest& t, CHAR_DATA* m, CHAR_DATA* v) {
         m->size = 4;
         v->size = 2;
         // Charm and master are set together, as a charmed follower has both; the sizes would
         // otherwise allow the crush.
         m->affected_by |= int64_t(AFF_CHARM);
         m->master = t.w.maria;
     },
     0},
    {"Trip", OFF_TRIP, no_candidate_setup, bit(MOB_SKILL_TRIP)},
    {"NoTripOfTheLegless", OFF_TRIP,
     [](BlowsTest&, CHAR_DATA*, CHAR_DATA* v) { v->parts &= ~(PART_LEGS | PART_FEET); }, 0},
    {"NoTripInAShell", OFF_TRIP, [](BlowsTest&, CHAR_DATA*, CHAR_DATA* v) { v->comm |= COMM_SHELL; }, 0},
    {"NoTripOfAFlyer", OFF_TRIP,
     [](BlowsTest&, CHAR_DATA*, CHAR_DATA* v) { v->affected_by |= int64_t(AFF_FLYING); }, 0},
    {"EveryQualifyingSkillAtOnce", OFF_BASH | OFF_BERSERK | OFF_KICK | OFF_TRIP, no_candidate_setup,
     bit(MOB_SKILL_BASH) | bit(MOB_SKILL_BERSERK) | bit(MOB_SKILL_KICK) | bit(MOB_SKILL_TRIP)},
};

TEST_P(MobSkillTest, QualifyingSkillsAgainstTheVictim)
{
    const CandidateCase& c = GetParam();
    wolf->off_flags = c.off_flags;
    // A common starting point: not sentient, so the rule about form and size stays out of the way,
    // and below a victim with humanoid parts. The case's setup comes after it and can override
    // each of these.
    wolf->form_flags &= ~FORM_SENTIENT;
    fighter->parts = PARTS_HUMANOID;
    c.setup(*this, wolf, fighter);
    // Asks only which skills qualify; none is chosen here. That choice is tested through
    // mob_offensive_skill below.
    EXPECT_EQ(mob_skill_candidates(wolf, fighter), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Candidates, MobSkillTest, testing::ValuesIn(candidate_cases),
                         [](const testing::TestParamInfo<CandidateCase>& info) { return info.param.name; });

TEST_F(BlowsTest, AMobileRunsOneQualifyingSkillUnlessHeldBack)
{
    struct Case {
        const char* name;
        int roll; // every roll, the choice among the candidates included
        std::function<void(CHAR_DATA*)> setup;
        // The number of the skill used, or -1 when the mobile uses none.
        int expected;
    };
    // The index counts from 0 and stops at the last candidate: with the roll at 60 only bash and
    // berserk are left, and the pick ends at index 1, berserk. The later rows use the roll of 1,
    // so a mobile not held back would answer berserk as in the first row.
    const Case cases[] = {
        // bash, berserk and kick qualify; the roll picks the index.
        {"roll 1 picks the second", 1, nullptr, MOB_SKILL_BERSERK},
        {"roll 2 picks the third", 2, nullptr, MOB_SKILL_KICK},
        // kick misses its half: the last of bash and berserk.
        {"roll 60 leaves two", 60, nullptr, MOB_SKILL_BERSERK},
        {"waiting", 1, [](CHAR_DATA* m) { m->wait = 1; }, -1},
        {"charmed", 1, [](CHAR_DATA* m) { m->affected_by |= int64_t(AFF_CHARM); }, -1},
        {"negative wimpy", 1, [](CHAR_DATA* m) { m->wimpy = -1; }, -1},
        {"wimpy and hurt", 1,
         [](CHAR_DATA* m) {
             m->act |= ACT_WIMPY;
             m->max_hit = 100;
             // 19 is below a fifth of 100 and holds the wimpy mobile back; at 20, in the next row,
             // it still uses its skill.
             m->hit = 19;
         },
         -1},
        {"wimpy but a fifth left", 1,
         [](CHAR_DATA* m) {
             m->act |= ACT_WIMPY;
             m->max_hit = 100;
             m->hit = 20;
         },
         MOB_SKILL_BERSERK},
    };
    for (const Case& c : cases) {
        // A new mobile for each case, since both the setup and the skill itself may leave waits or
        // affects behind.
        CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.square);
        mob->off_flags = OFF_BASH | OFF_BERSERK | OFF_KICK;
        mob->form_flags &= ~FORM_SENTIENT;
        mob->fighting = fighter;
        // A null entry in the table becomes an empty function, which must not be called.
        if (c.setup)
            c.setup(mob);
        random_set_override(c.roll);
        EXPECT_EQ(mob_offensive_skill(mob, fighter), c.expected) << c.name;
    }
}

TEST_F(BlowsTest, AnUndeadServantForbiddenItsSkillsUsesNone)
{
    wolf->off_flags = OFF_BERSERK;
    UNDEAD_DATA* undead = NEW_RECORD UNDEAD_DATA;
    undead->servant = wolf;
    wolf->undead = undead;
    // The refused call comes first on purpose. If the wolf had gone berserk before it, berserk
    // would no longer qualify and -1 would say nothing about the servant's mode.
    undead->modes = 0x20;
    EXPECT_EQ(mob_offensive_skill(wolf, fighter), -1);
    undead->modes = 0;
    EXPECT_EQ(mob_offensive_skill(wolf, fighter), MOB_SKILL_BERSERK);
    // The test made the record, so it unlinks it before deleting it; otherwise the wolf would keep
    // a dangling pointer when the world is taken down.
    wolf->undead = nullptr;
    delete undead;
}

// ---------------------------------------------------------------------------
// The guard who steps in

TEST_F(BlowsTest, AGuardThrowsHimselfBeforeTheVictim)
{
    CHAR_DATA* maria = w.maria;
    CHAR_DATA* guard = fighter;
    CHAR_DATA* witness = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 20, w.square);
    // The fixture made guard and attacker opponents; that is undone so that the wolf's attack on
    // Maria starts from peace.
    fighter->fighting = nullptr;
    wolf->fighting = nullptr;
    guard->level = 20;
    wolf->level = 10;
    guard->pcdata->learned[gsn_guarding] = 75;
    // The bond has two ends, one kept by the ward and one by the guard, and both are set.
    maria->pcdata->guarded_by = guard;
    guard->guarding = maria;
    OutputCapture out;
    out.attach(maria);
    out.attach(guard);
    out.attach(witness);

    // The chance is 75 - (20 - 10) * 1.5 = 60; the roll must be below it.
    struct Case {
        const char* name;
        int roll;
        std::function<void()> setup;
        // Whether guard_intercept returns the guard; otherwise the attack stays with Maria.
        bool intercepted;
    };
    // The last three rows use a roll of 1, far below the chance of 60, so only their setup can
    // prevent the guard from stepping in.
    const Case cases[] = {
        {"roll below the chance", 59, nullptr, true},
        {"roll at the chance", 60, nullptr, false},
        {"guard elsewhere", 1, [&] { guard->in_room = w.market; }, false},
        {"nobody guards", 1, [&] { maria->pcdata->guarded_by = nullptr; }, false},
        {"the guard attacks", 1, [&] { wolf = guard; }, false},
    };
    CHAR_DATA* const attacker = wolf;
    for (const Case& c : cases) {
        // One case points this member at the guard himself, so the real attacker is put back
        // before each setup.
        wolf = attacker;
        if (c.setup)
            c.setup();
        random_set_override(c.roll);
        CHAR_DATA* target = guard_intercept(maria, wolf);
        EXPECT_EQ(target, c.intercepted ? guard : maria) << c.name;
        // Taking the text also empties it, so each case is compared with its own lines only.
        const std::string to_guard = out.take(guard);
        const std::string to_victim = out.take(maria);
        const std::string to_room = out.take(witness);
        if (c.intercepted) {
            EXPECT_EQ(to_guard, "Ты увидел, что жизни Марии грозит опасность - и делаешь рывок вперёд, "
                                "отталкивая её в сторону!\r\n")
                << c.name;
            EXPECT_EQ(to_victim, "Иван выскакивает перед тобой!\r\n") << c.name;
            EXPECT_EQ(to_room, "Иван выскакивает вперёд, защищая Марию!\r\n") << c.name;
        } else {
            // When nobody steps in, none of the three may read anything.
            EXPECT_EQ(to_guard + to_victim + to_room, "") << c.name;
        }
        // The setup changed these fields directly, and they are restored the same way for the next
        // case.
        guard->in_room = w.square;
        maria->pcdata->guarded_by = guard;
    }
    wolf = attacker;
}

TEST_F(BlowsTest, TheGuardTakesTheBlowsOfAnAttack)
{
    CHAR_DATA* maria = w.maria;
    fighter->fighting = nullptr;
    wolf->fighting = nullptr;
    // By the formula of the test above, a guard of level 50 has at least 100 - 50 * 1.5 = 25 even
    // against an attacker of level 0, so the forced roll of 1 always lets him step in.
    fighter->pcdata->learned[gsn_guarding] = 100;
    maria->pcdata->guarded_by = fighter;
    fighter->guarding = maria;
    EXPECT_TRUE(attack_char(wolf, maria));
    // Stops the test if there are no blows, since the first one is read next.
    ASSERT_FALSE(blows.empty());
    EXPECT_EQ(blows[0].attacker, wolf);
    // The attack was aimed at Maria, yet the very first blow has to fall on the guard.
    EXPECT_EQ(blows[0].victim, fighter);
}

// ---------------------------------------------------------------------------
// attack_char

TEST_F(BlowsTest, MobilesFightingOnTheirOwnRecordTheHighestAttackerLevel)
{
    struct Case {
        const char* name;
        bool attacker_has_master;
        bool victim_has_master;
        bool ordered;
        // The value left in top_attacker_level, where -1 means that nothing was recorded. A master
        // on the victim's side blocks only the victim's record, while a master on the attacker's
        // side or an order blocks both.
        int attacker_record;
        int victim_record;
    };
    const Case cases[] = {
        {"both masterless", false, false, false, 110, 110},
        {"victim with a master", false, true, false, 110, -1},
        {"attacker with a master", true, false, false, -1, -1},
        {"on someone's order", false, false, true, -1, -1},
    };
    for (const Case& c : cases) {
        // A new pair for each case, because a record left from the case before would pass for a
        // new one.
        CHAR_DATA* attacker = w.add_mobile(w.wolf_proto, w.square);
        CHAR_DATA* victim = w.add_mobile(w.horse_proto, w.square);
        sturdy(victim);
        attacker->master = c.attacker_has_master ? w.maria : nullptr;
        victim->master = c.victim_has_master ? w.maria : nullptr;
        // This global tells attack_char that the attack was ordered; it is put back right after
        // the call so that it does not reach the next case.
        CHAR_DATA* saved_master = ordering_master;
        ordering_master = c.ordered ? w.maria : nullptr;
        watch.clear();
        EXPECT_TRUE(attack_char(attacker, victim)) << c.name;
        ordering_master = saved_master;
        EXPECT_EQ(attacker->top_attacker_level, c.attacker_record) << c.name;
        EXPECT_EQ(victim->top_attacker_level, c.victim_record) << c.name;
        ASSERT_FALSE(blows.empty()) << c.name;
        EXPECT_EQ(blows[0].attacker, attacker) << c.name;
        EXPECT_EQ(blows[0].victim, victim) << c.name;
        // The masters were set by plain assignment and are cleared the same way, so no mobile
        // still points to Maria afterwards.
        attacker->master = victim->master = nullptr;
    }
}

// Either side may be null: the call answers false and strikes nothing, so a caller can learn from
// the result that no attack took place.
TEST_F(BlowsTest, AnAttackWithoutBothSidesIsRefused)
{
    EXPECT_FALSE(attack_char(nullptr, fighter));
    EXPECT_FALSE(attack_char(wolf, nullptr));
    EXPECT_TRUE(blows.empty());
}

} // namespace
