// One blow through the damage pipeline: what it deals by weapon,
// hands, shield, position and skill; which defences stop it; when it falls
// on the victim's mount; and the weapon class and attack tables.
#include "fight_blows.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "act.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "wear.h"

#include "fight_damage.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

// What a blow of the amount takes after the damage pipeline's level factor
// of a level-10 attacker; nothing else in the fixture changes it.
int after_level(double amount)
{
    // The product is cut to a whole number once, at the end, so a fractional amount such as 16.5
    // keeps its half until the factor has been applied.
    return int(amount * damage_level_multiplier(10));
}

// Ivan (level 10, a warrior with every weapon skill at 100) strikes Maria
// (level 12, hit points to spare) in the square. Weapons deal an average of
// 10; the random override decides every roll. The damage that reaches
// Maria is watched.
class BlowTest : public ::testing::Test {
protected:
    // The override in force is saved before roll(15) replaces it, so the destructor can put it
    // back. The world is already built by then, because w is declared before override_.
    BlowTest() : override_(random_override())
    {
        attacker = w.ivan;
        victim = w.maria;
        // A large reserve lets one test strike several times without the victim dying or changing
        // position from loss of hit points. DamageTable also subtracts from this exact figure.
        victim->max_hit = victim->hit = 30000;
        watch.watch(victim);
        for (CHAR_DATA* ch : {attacker, victim}) {
            set_player_class(ch, CLASS_WARRIOR);
            ch->perm_stat[STAT_STR] = 14; // the combat base: no strength bonus
            ch->hitroll = 10;
        }
        // Only the attacker's weapon skills are raised. The victim's defence skills stay as the
        // world made them, and a test that needs a defence sets it itself.
        for (int sn : {gsn_sword, gsn_dagger, gsn_axe, gsn_flail, gsn_whip, gsn_hand_to_hand})
            attacker->pcdata->learned[sn] = 100;
        // Already each other's opponents, so that no blow changes her
        // position and each goes through without asking again.
        victim->fighting = attacker;
        attacker->fighting = victim;
        roll(15); // no variation, no sharp doubling, no miss
    }
    // This body runs before the members are destroyed, so both characters still exist when their
    // fight is unlinked. Restoring the override keeps a fixed roll from leaking into the next
    // test.
    ~BlowTest() override
    {
        victim->fighting = nullptr;
        attacker->fighting = nullptr;
        random_set_override(override_);
    }

    // One number answers every roll of a blow, so a value picked for one effect also settles the
    // others. The weapon's base shifts by 2% for each step away from 15: 13 gives -4%, 12 gives
    // -6% and 1 gives -28%.
    void roll(int r) { random_set_override(r); }

    // A weapon of the class made for ch and worn in the slot.
    OBJ_DATA* arm(CHAR_DATA* ch, int weapon_class, int slot, int flags = 0)
    {
        // Each prototype takes a fresh vnum, so the attacker's and the victim's weapons in one
        // test stay separate. The values are filled in before give_object makes an object from the
        // prototype.
        OBJ_INDEX_DATA* proto =
            w.add_obj_proto(w.city, next_vnum++, ITEM_WEAPON, "оружие weapon", "оружи|е|я|ю|е|ем|и");
        // The class is the row number in weapon_class_info: 1 is a sword, 2 a dagger, 6 a flail, 7
        // a whip.
        proto->value[0] = weapon_class;
        // The attack type is likewise a row number, in attack_table; it decides the blow's
        // reported source and the kind of damage that is resisted.
        proto->value[3] = 3; // slash
        proto->value[4] = flags;
        OBJ_DATA* obj = w.give_object(proto, ch);
        // This has to follow give_object, which would otherwise leave the average for the object's
        // level. The 100 yields the base of 10 that the expected amounts start from.
        obj->value[1] = 100; // a new object gets the average of its level
        equip_char(obj, slot);
        // A weapon that failed to reach its slot would turn the blow into a bare-handed one, 4
        // instead of 10. EXPECT is used because ASSERT needs a function returning void.
        EXPECT_EQ(worn_object(ch, slot), obj) << "worn";
        return obj;
    }
    // On the attacker a shield takes away part of the two-handed bonus; on the victim it goes with
    // the shield block skill. It draws from the same vnum counter as arm, so the two can be
    // combined in a test.
    OBJ_DATA* shield(CHAR_DATA* ch)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, next_vnum++, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е");
        proto->wear_flags = ITEM_TAKE | ITEM_WEAR_SHIELD;
        OBJ_DATA* obj = w.give_object(proto, ch);
        equip_char(obj, WEAR_SHIELD);
        return obj;
    }

    // Declared first, the world outlives the watch and everything else that refers to its
    // characters.
    TinyWorld w;
    int override_;
    DamageWatch watch;
    // A reference to the live list, not a copy: it grows with each blow and empties on
    // watch.clear(). It must stay below watch, which has to be constructed before it is bound.
    const std::vector<DealtDamage>& recorded = watch.blows();
    CHAR_DATA* attacker = nullptr;
    CHAR_DATA* victim = nullptr;
    int next_vnum = 3030;
};

// The tables below rest on these zeros and on strength 14. If a default of the world changes, this
// test fails alongside them and points to the cause: a bonus would shift the amounts, and a parry
// skill could stop blows at roll 15.
TEST_F(BlowTest, FixtureHasNoHiddenBonuses)
{
    EXPECT_EQ(current_stat(attacker, STAT_STR), 14);
    EXPECT_EQ(get_skill(victim, gsn_parry), 0);
    EXPECT_EQ(get_skill(attacker, gsn_enhanced_damage), 0);
    EXPECT_EQ(attacker->damroll, 0);
}

// ---------------------------------------------------------------------------
// Damage multipliers

struct DamageCase {
    const char* name;
    // An index into weapon_class_info; a negative value leaves the wield slot empty.
    int weapon_class; // -1 bare-handed
    int weapon_flags;
    // Given to both fighters, so it selects the two-handed bonus without creating a difference in
    // height.
    int size;
    bool with_shield;
    int victim_position;
    bool backstab;
    int roll;
    // The amount before the level factor, which the test applies through after_level. It may hold
    // a fraction.
    double expected;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DamageCase& c)
{
    return out << c.name;
}

// With two hands, going without a shield adds 7 (18 to 25, 10 to 17) and being large adds 8 (10 to
// 18, 17 to 25); size 5 earns no more than size 3. Asleep is (10 + 1) * 2 = 22 and resting (10 +
// 1) * 1.5 = 16.5, while sitting gets 10 * 1.5 without the extra tenth. Varied bases come out as
// whole numbers, 9.4 as 9 and 9.6 as 10.
const DamageCase damage_cases[] = {
    {"PlainSword", 1, 0, 2, false, POS_STANDING, false, 15, 10},
    {"TwoHandsLargeNoShield", 1, WEAPON_TWO_HANDS, 3, false, POS_STANDING, false, 15, 25},
    {"TwoHandsLargeWithShield", 1, WEAPON_TWO_HANDS, 3, true, POS_STANDING, false, 15, 18},
    {"TwoHandsGiantNoShield", 1, WEAPON_TWO_HANDS, 5, false, POS_STANDING, false, 15, 25},
    {"TwoHandsMediumNoShield", 1, WEAPON_TWO_HANDS, 2, false, POS_STANDING, false, 15, 17},
    {"TwoHandsMediumWithShield", 1, WEAPON_TWO_HANDS, 2, true, POS_STANDING, false, 15, 10},
    // A lying victim is within reach: a tenth of the base more.
    {"VictimAsleep", 1, 0, 2, false, POS_SLEEPING, false, 15, 22},
    {"VictimResting", 1, 0, 2, false, POS_RESTING, false, 15, 16.5},
    {"VictimSitting", 1, 0, 2, false, POS_SITTING, false, 15, 15},
    {"VictimFighting", 1, 0, 2, false, POS_FIGHTING, false, 15, 10},
    {"BackstabDagger", 2, 0, 2, false, POS_STANDING, true, 15, 30},
    {"BackstabSword", 1, 0, 2, false, POS_STANDING, true, 15, 20},
    {"BackstabFlail", 6, 0, 2, false, POS_STANDING, true, 15, 15},
    // Level 10 bare hands: 125 / 40 + 1 = 4.
    {"BackstabBareHanded", -1, 0, 2, false, POS_STANDING, true, 15, 8},
    {"BareHanded", -1, 0, 2, false, POS_STANDING, false, 15, 4},
    // Roll 12 varies the weapon by -6% (9.4) and doubles it: 2b + 24% of b.
    {"SharpOnRoll12", 1, WEAPON_SHARP, 2, false, POS_STANDING, false, 12, 21},
    // Roll 13 varies it by -4% (9.6) and leaves it single.
    {"SharpMissesOnRoll13", 1, WEAPON_SHARP, 2, false, POS_STANDING, false, 13, 10},
    {"NotSharpOnRoll12", 1, 0, 2, false, POS_STANDING, false, 12, 9},
};

// WithParamInterface is mixed in rather than TestWithParam because BlowTest already derives from
// testing::Test, and a second Test base would be ambiguous.
class DamageTable : public BlowTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTable, DealsTheMultipliedBase)
{
    const DamageCase& c = GetParam();
    if (c.weapon_class >= 0)
        arm(attacker, c.weapon_class, WEAR_WIELD, c.weapon_flags);
    if (c.with_shield)
        shield(attacker);
    attacker->size = c.size; // after wearing, which takes the race's size
    victim->size = c.size;   // of a height, so that reach adds nothing standing
    victim->position = c.victim_position;
    // Set last, so the objects above are made and worn under the fixture's roll of 15 and only the
    // blow sees the case's roll.
    roll(c.roll);

    // The third argument names the skill behind the blow, with -1 for an ordinary one. For a
    // backstab the weapon class supplies the factor: dagger 10 * 3.0 = 30, flail 10 * 1.5 = 15.
    EXPECT_TRUE(single_hit(attacker, victim, c.backstab ? gsn_backstab : -1, WEAR_WIELD, 0));
    // ASSERT, since the lines below index the first element and must not run on an empty list.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].victim, victim);
    EXPECT_EQ(recorded[0].amount, after_level(c.expected));
    // Checks the hit points apart from the record: the loss must equal that single blow, with
    // nothing else taken on the way.
    EXPECT_EQ(victim->hit, 30000 - after_level(c.expected));
}

// The lambda turns each case's name into the test's suffix, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Blows, DamageTable, ::testing::ValuesIn(damage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlowTest, PlainBlowStrikesByItsAttackTypeAndKind)
{
    arm(attacker, 1, WEAR_WIELD);
    ASSERT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    ASSERT_EQ(recorded.size(), 1u);
    // The source is the name in row 3 of attack_table, the number arm put into the weapon.
    EXPECT_EQ(recorded[0].source, "slash");

    // Only a full resistance to slashing turns the slash away.
    victim->resist[DAM_PIERCE] = 100;
    ASSERT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    victim->resist[DAM_SLASH] = 100;
    // A fully resisted blow returns false and is not recorded, so the count below stays at the two
    // blows that landed before it.
    EXPECT_FALSE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    EXPECT_EQ(recorded.size(), 2u);
}

// A null on either side is accepted and answered with false, as is a blow at oneself.
TEST_F(BlowTest, NoBlowAtOneselfOrNobody)
{
    EXPECT_FALSE(single_hit(attacker, attacker, -1, WEAR_WIELD, 0));
    EXPECT_FALSE(single_hit(attacker, nullptr, -1, WEAR_WIELD, 0));
    EXPECT_FALSE(single_hit(nullptr, victim, -1, WEAR_WIELD, 0));
    EXPECT_TRUE(recorded.empty());
}

TEST_F(BlowTest, ForcedOutcomes)
{
    arm(attacker, 1, WEAR_WIELD);
    {
        // forced_outcome is a global: -1 forces a miss, 1 a hit. ScopedValue restores it at the
        // closing brace, so the second half starts from the ordinary setting.
        ScopedValue<int> miss(forced_outcome, -1);
        EXPECT_FALSE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    }
    EXPECT_TRUE(recorded.empty()) << "a forced miss deals nothing";
    EXPECT_EQ(victim->hit, 30000);

    // A forced hit skips the parry that would stop the blow.
    victim->pcdata->learned[gsn_parry] = 100;
    arm(victim, 1, WEAR_WIELD);
    // A low roll favours the parry as well: 15 is already enough for a parry skill of 100, so only
    // the forced outcome can let this blow through.
    roll(1); // would miss on the hit roll too
    {
        ScopedValue<int> hit(forced_outcome, 1);
        ScopedValue<double> factor(forced_factor, 2.0);
        EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    }
    ASSERT_EQ(recorded.size(), 1u);
    // 10 less 28% is 7.2, taken as 7 before forced_factor doubles it to 14.
    EXPECT_EQ(recorded[0].amount, after_level(14)) << "the base varied by -28%, doubled";
}

// ---------------------------------------------------------------------------
// Weapon effects after a blow that dealt damage

struct EffectCase {
    const char* name;
    int flag;
    // The index into the victim's resist array for the effect, separate from the kind of the
    // weapon's own blow.
    int kind;
    int amount; // the top of its range for a level 0 weapon
    const char* to_victim;
};

std::ostream& operator<<(std::ostream& out, const EffectCase& c)
{
    return out << c.name;
}

const EffectCase effect_cases[] = {
    {"Vampiric", WEAPON_VAMPIRIC, 9, 1, "Ты чувствуешь, как твоя жизнь уходит куда-то."},
    {"Flaming", WEAPON_FLAMING, 4, 1, "Пламя обжигает тебя."},
    {"Frost", WEAPON_FROST, 5, 2, "Холод сковывает тебя."},
    {"Shocking", WEAPON_SHOCKING, 6, 2, "Ты поражена электрическим ударом."},
    {"Corrosive", WEAPON_CORROSIVE, 7, 2, "Едкие брызги жгут тебя."},
};

class EffectTable : public BlowTest, public ::testing::WithParamInterface<EffectCase> {};

// The weapon's blow and its effect pass through the pipeline as two separate entries, the blow
// first, so recorded[1] is the effect.
TEST_P(EffectTable, StrikesOnceMoreWithItsKind)
{
    const EffectCase& c = GetParam();
    OutputCapture cap;
    cap.attach(victim);
    arm(attacker, 1, WEAR_WIELD, c.flag);

    EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].victim, victim);
    EXPECT_EQ(recorded[1].amount, after_level(c.amount));
    EXPECT_NE(cap.text(victim).find(c.to_victim), std::string::npos) << cap.text(victim);

    // A victim that fully resists the effect's kind still reads it but takes
    // only the blow.
    victim->resist[c.kind] = 100;
    // Drops the first strike's two entries, so the count below covers only the second. That blow
    // still lands because a slash is kind 3, which none of the effect rows uses.
    watch.clear();
    EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    EXPECT_EQ(recorded.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Blows, EffectTable, ::testing::ValuesIn(effect_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Immunity is a flag, apart from the numeric resistance in EffectTable. It cancels the fire only;
// the slash still lands, hence one entry.
TEST_F(BlowTest, NoEffectAgainstAnImmuneVictim)
{
    victim->imm_flags |= IMM_FIRE;
    arm(attacker, 1, WEAR_WIELD, WEAPON_FLAMING);
    EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    EXPECT_EQ(recorded.size(), 1u);
}

// ---------------------------------------------------------------------------
// Defences

struct DefenceCase {
    const char* name;
    int weapon_class;
    // Each row raises just one of the three skills and leaves the others at 0, so a stopped blow
    // can be credited to that defence alone.
    int parry;
    int dodge;
    int shield_block;
    // The roll must be strictly below the limit. A dodge against a sword has the limit 25, so 20
    // dodges and 25 does not; against a whip it is 29.4, so 29 dodges and 30 does not.
    int roll;
    bool stopped;
};

std::ostream& operator<<(std::ostream& out, const DefenceCase& c)
{
    return out << c.name;
}

// Maria (13, when warriors learn to dodge) against Ivan (10): a parry with
// 100 needs a roll below 3 + 40; a shield block with 100 below 3 + 31.2; a
// dodge with 60 below 3 + 22, against a flail or whip below 3 + 26.4.
const DefenceCase defence_cases[] = {
    {"SwordParried", 1, 100, 0, 0, 15, true},
    {"FlailNeverParried", 6, 100, 0, 0, 15, false},
    {"WhipNeverParried", 7, 100, 0, 0, 15, false},
    {"SwordBlocked", 1, 0, 0, 100, 15, true},
    {"FlailNeverBlocked", 6, 0, 0, 100, 15, false},
    {"WhipNeverBlocked", 7, 0, 0, 100, 15, false},
    {"SwordDodgedOnLowRoll", 1, 0, 60, 0, 20, true},
    {"SwordNotDodgedOnRoll25", 1, 0, 60, 0, 25, false},
    {"FlailDodgedOnRoll29", 6, 0, 60, 0, 29, true},
    {"WhipDodgedOnRoll29", 7, 0, 60, 0, 29, true},
    {"WhipNotDodgedOnRoll30", 7, 0, 60, 0, 30, false},
};

class DefenceTable : public BlowTest, public ::testing::WithParamInterface<DefenceCase> {};

TEST_P(DefenceTable, StopsTheBlowOrNot)
{
    const DefenceCase& c = GetParam();
    victim->level = 13;
    arm(attacker, c.weapon_class, WEAR_WIELD);
    // The victim holds both a weapon and a shield in every row, so the rows differ only in skill,
    // attacking weapon and roll, not in equipment.
    arm(victim, 1, WEAR_WIELD);
    shield(victim);
    victim->pcdata->learned[gsn_parry] = c.parry;
    victim->pcdata->learned[gsn_dodge] = c.dodge;
    victim->pcdata->learned[gsn_shield_block] = c.shield_block;
    roll(c.roll);

    EXPECT_EQ(single_hit(attacker, victim, -1, WEAR_WIELD, 0), !c.stopped);
    EXPECT_EQ(recorded.size(), c.stopped ? 0u : 1u) << "a stopped blow shows nothing through the damage door";
}

INSTANTIATE_TEST_SUITE_P(Blows, DefenceTable, ::testing::ValuesIn(defence_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Position is the only thing that changes between the two blows. The second, parried at the same
// roll and skill, shows that the first got through because the victim was lying down.
TEST_F(BlowTest, NoDefenceAgainstALyingVictim)
{
    arm(attacker, 1, WEAR_WIELD);
    arm(victim, 1, WEAR_WIELD);
    victim->pcdata->learned[gsn_parry] = 100;
    victim->position = POS_RESTING;
    EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    victim->position = POS_STANDING;
    EXPECT_FALSE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
}

TEST_F(BlowTest, ParryMessagesShowTheFightsFirstDefenceToEveryone)
{
    OutputCapture cap;
    cap.attach(attacker);
    cap.attach(victim);
    arm(attacker, 1, WEAR_WIELD);
    arm(victim, 1, WEAR_WIELD);
    victim->pcdata->learned[gsn_parry] = 100;
    // Both fighters carry the flag, as at the start of a fight. Once it is gone, clear_fight_start
    // answers TO_FIGHTSPAM, and a message sent with that may be filtered.
    attacker->comm |= COMM_FIRSTHIT;
    victim->comm |= COMM_FIRSTHIT;

    EXPECT_FALSE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    // The texts also check the grammar: the attacker's name appears in the genitive here and the
    // victim's in the nominative below.
    EXPECT_NE(cap.text(victim).find("Ты парируешь атаку Ивана."), std::string::npos) << cap.text(victim);
    EXPECT_NE(cap.text(attacker).find("Мария парирует твою атаку."), std::string::npos) << cap.text(attacker);
    EXPECT_FALSE(attacker->comm & COMM_FIRSTHIT);
    EXPECT_FALSE(victim->comm & COMM_FIRSTHIT);
}

// The first call uses up the flag and returns 0, which adds no filter; the second finds it cleared
// and returns TO_FIGHTSPAM. Calling it twice for one message would therefore lose the opening
// exemption.
TEST_F(BlowTest, ClearFightStartFiltersAfterTheFirstMessage)
{
    attacker->comm |= COMM_FIRSTHIT;
    victim->comm |= COMM_FIRSTHIT;
    EXPECT_EQ(clear_fight_start(attacker, victim), 0);
    EXPECT_FALSE(victim->comm & COMM_FIRSTHIT);
    EXPECT_EQ(clear_fight_start(attacker, victim), TO_FIGHTSPAM);
}

// ---------------------------------------------------------------------------
// The mount takes the blow

class MountHit : public BlowTest {
protected:
    // Runs after the BlowTest constructor, so attacker, victim and the roll of 15 are already in
    // place. The rider link is set on both sides, and horse->fighting is what makes the mount a
    // possible target.
    MountHit()
    {
        horse = w.add_mobile(w.horse_proto, w.square);
        victim->mount = horse;
        horse->rider = victim;
        horse->fighting = attacker;
        for (int& armour : horse->armor)
            armour = 0; // nothing turns the blow aside
        horse->max_hit = horse->hit = 30000;
        // Rider and mount now share one record, so the tests tell who was struck by the entry's
        // victim field.
        watch.watch(horse);
        arm(attacker, 1, WEAR_WIELD);
    }
    // Runs before the BlowTest destructor and while the world still owns the horse, so its links
    // are cut before any of the three characters goes away.
    ~MountHit() override
    {
        victim->mount = nullptr;
        horse->rider = nullptr;
        horse->fighting = nullptr;
    }
    CHAR_DATA* horse = nullptr;
};

// 14 is the highest roll that still falls on the mount; Roll15HitsTheRider holds the other side of
// the limit.
TEST_F(MountHit, RollBelow15FallsOnTheMount)
{
    OutputCapture cap;
    cap.attach(attacker);
    roll(14);
    EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].victim, horse);
    EXPECT_NE(cap.text(attacker).find("под твой удар!"), std::string::npos) << cap.text(attacker);
    EXPECT_FALSE(mount_hit_mode) << "the mode ends with the blow";
}

TEST_F(MountHit, Roll15HitsTheRider)
{
    roll(15);
    EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].victim, victim);
}

TEST_F(MountHit, OnlyAMountThatFightsTheAttacker)
{
    // Riding stays linked both ways and the roll would pick the mount, so the missing opponent
    // alone sends the blow to the rider.
    horse->fighting = nullptr;
    roll(14);
    EXPECT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].victim, victim);
}

// ---------------------------------------------------------------------------
// Tables

struct WeaponClassRow {
    const char* name;
    const char* rus_name;
    // 0 marks a class without a default object.
    int vnum;
    // The address of the skill variable, not its number. The test can thus check that the row
    // refers to that very variable and read its value when it runs. Null means no skill.
    int* skill;
    double backstab;
};

// The order is the class number stored in weapons, so rows must not be moved. Surplus rows would
// not compile, while a forgotten one would leave a null name and fail the comparison. Sword and
// sabre share one skill.
const WeaponClassRow expected_classes[WEAPON_CLASS_COUNT] = {
    {"exotic", "экзотический", 0, nullptr, 2.0},
    {"sword", "меч", 200019, &gsn_sword, 2.0},
    {"dagger", "кинжал", 200018, &gsn_dagger, 3.0},
    {"spear", "копьё", 200020, &gsn_spear, 1.8},
    {"mace", "булава", 200017, &gsn_mace, 2.0},
    {"axe", "топор", 200022, &gsn_axe, 2.0},
    {"flail", "цеп", 200023, &gsn_flail, 1.5},
    {"whip", "хлыст", 200024, &gsn_whip, 1.5},
    {"polearm", "алебарда", 200025, &gsn_polearm, 1.8},
    {"bow", "лук", 0, &gsn_bow, 0.0},
    {"staff", "посох", 200021, &gsn_staves, 1.2},
    {"shield", "щит", 0, &gsn_shield_hit, 0.0},
    {"sabre", "кривой меч", 0, &gsn_sword, 2.0},
};

TEST(WeaponClassTable, EveryRowAsGiven)
{
    for (int i = 0; i < WEAPON_CLASS_COUNT; ++i) {
        SCOPED_TRACE(i);
        const WEAPON_CLASS_TYPE& row = weapon_class_info[i];
        const WeaponClassRow& want = expected_classes[i];
        EXPECT_STREQ(row.name, want.name);
        EXPECT_STREQ(row.rus_name, want.rus_name);
        EXPECT_EQ(row.default_vnum, want.vnum);
        EXPECT_EQ(row.skill, want.skill);
        EXPECT_DOUBLE_EQ(row.backstab_factor, want.backstab);
        EXPECT_EQ(weapon_class_skill(i), want.skill ? *want.skill : 0);
    }
    // The loop would also pass if gsn_staves itself were 0, so this checks that a real skill
    // number comes back.
    EXPECT_NE(weapon_class_skill(10), 0) << "the staff is governed by staves";
    // The rows listed run from 0 to 12. A class just past the end or below zero yields 0, the same
    // answer as a class without a skill.
    EXPECT_EQ(weapon_class_skill(13), 0);
    EXPECT_EQ(weapon_class_skill(-1), 0);
}

struct AttackRow {
    const char* name;
    // A stem followed by six case endings, split by bars: "удар||а|у||ом|е" gives удар, удара,
    // удару, удар, ударом, ударе. After a space, a further word may begin with a stem and endings
    // of its own.
    const char* noun;
    // The kind of damage, which selects the victim's resistance; -1 for the row without an attack.
    int kind;
    bool natural;
    // The grammatical gender of the noun: 0 neuter (пламя), 1 masculine (удар), 2 feminine
    // (магия).
    int gender;
};

// The position is the attack number kept in a weapon's value[3], such as 3 for slash and 43 for
// reply. A row inserted in the middle would shift the attacks of all weapons numbered after it.
const AttackRow expected_attacks[ATTACK_TYPE_COUNT] = {
    {"none", "удар||а|у||ом|е", -1, false, 1},
    {"slice", "скользящ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 3, false, 1},
    {"stab", "выпад||а|у||ом|е", 2, false, 1},
    {"slash", "рассекающ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 3, false, 1},
    {"whip", "хлёстк|ий|ого|ому|ий|им|ом удар||а|у||ом|е", 3, false, 1},
    {"claw", "удар||а|у||ом|е когтями", 3, true, 1},
    {"blast", "разрушительн|ый|ого|ому|ый|ым|ом удар||а|у||ом|е", 1, false, 1},
    {"pound", "тяжёл|ый|ого|ому|ый|ым|ом удар||а|у||ом|е", 1, false, 1},
    {"crush", "дробящ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 1, false, 1},
    {"grep", "удушающ|ий|его|ему|ий|им|ем захват||а|у||ом|е", 1, true, 1},
    {"bite", "укус||а|у||ом|е", 2, true, 1},
    {"pierce", "колющ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 2, false, 1},
    {"suction", "всасыван|ие|ия|ию|ие|ием|ии", 1, true, 0},
    {"beating", "молотящ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 1, false, 1},
    {"digestion", "едк|ий|ого|ому|ий|им|ом плев|ок|ка|ку|ок|ком|ке", 7, true, 1},
    {"charge", "прям|ой|ого|ому|ой|ым|ом удар||а|у||ом|е", 1, false, 1},
    {"slap", "шлеп|ок|ка|ку|ок|ком|ке", 1, false, 1},
    {"punch", "удар||а|у||ом|е кулаком", 1, false, 1},
    {"wrath", "гнев||а|у||ом|е", 11, true, 1},
    {"magic", "маги|я|и|и|ю|ей|и", 11, true, 2},
    {"divine", "свят|ая|ой|ой|ую|ой|ой энерги|я|и|и|ю|ей|и", 10, true, 2},
    {"cleave", "раскалывающ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 3, false, 1},
    {"scratch", "царапающ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 2, true, 1},
    {"peck", "укол||а|у||ом|е клювом", 2, true, 1},
    {"peckb", "удар||а|у||ом|е клювом", 1, true, 1},
    {"chop", "рубящ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 3, false, 1},
    {"sting", "жалящ|ий|его|ему|ий|им|ем удар||а|у||ом|е", 2, true, 1},
    {"smash", "удар||а|у||ом|е изо всех сил", 1, false, 1},
    {"shbite", "шокирующ|ий|его|ему|ий|им|ем укус||а|у||ом|е", 6, true, 1},
    {"flbite", "опаляющ|ий|его|ему|ий|им|ем укус||а|у||ом|е", 4, true, 1},
    {"frbite", "леденящ|ий|его|ему|ий|им|ем укус||а|у||ом|е", 5, true, 1},
    {"acbite", "окисляющ|ий|его|ему|ий|им|ем укус||а|у||ом|е", 7, true, 1},
    {"chomp", "мощн|ый|ого|ому|ый|ым|ом удар||а|у||ом|е", 2, false, 1},
    {"drain", "высасывани|е|я|ю|е|ем|и жизненной силы", 9, true, 0},
    {"thrust", "умел|ый|ого|ому|ый|ым|ом выпад||а|у||ом|е", 2, false, 1},
    {"slime", "плев|ок|ка|ку|ок|ком|ке слизью", 7, true, 1},
    {"shock", "электрическ|ий|ого|ому|ий|им|ом удар||а|у||ом|е", 6, true, 1},
    {"thwack", "удар||а|у||ом|е с размаху", 1, false, 1},
    {"flame", "плам|я|ени|ени|я|енем|ени", 4, false, 0},
    {"chill", "мороз||а|у||ом|е", 5, false, 1},
    {"bash", "туп|ой|ого|ому|ой|ым|ом удар||а|у||ом|е", 1, false, 1},
    {"hit", "удар||а|у||ом|е", 1, false, 1},
    {"shield", "удар||а|у||ом|е щитом", 2, false, 1},
    {"reply", "ответн|ый|ого|ому|ый|ым|ом удар||а|у||ом|е", 23, false, 1},
};

// EXPECT_STREQ compares bytes, so the Russian text must have the same encoding here and in the
// table. The checks don't stop the loop, and the trace adds the row number to each failure.
TEST(AttackTable, EveryRowByteForByte)
{
    for (int i = 0; i < ATTACK_TYPE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const ATTACK_TYPE& row = attack_table[i];
        const AttackRow& want = expected_attacks[i];
        EXPECT_STREQ(row.name, want.name);
        EXPECT_STREQ(row.noun, want.noun);
        EXPECT_EQ(row.damage_kind, want.kind);
        EXPECT_EQ(row.natural, want.natural);
        EXPECT_EQ(row.gender, want.gender);
    }
}

// Kind 23 has no resistance of its own: nothing resists a reply.
TEST_F(BlowTest, ReplyKindMeetsNoResistance)
{
    // Some magic resistance is given to show that kind 23 does not fall back on it: the lookup
    // still returns 0 and the blow deals its full 10.
    victim->resist[DAM_MAGIC] = 40;
    EXPECT_EQ(victim->resistance(23, true, true), 0);
    // Changes the attack on the worn object itself rather than its prototype, which still says
    // slash.
    arm(attacker, 1, WEAR_WIELD)->value[3] = 43;
    ASSERT_TRUE(single_hit(attacker, victim, -1, WEAR_WIELD, 0));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].amount, after_level(10));
    EXPECT_EQ(recorded[0].source, "reply");
}

} // namespace
