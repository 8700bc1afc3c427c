// Thorns that strike back at whoever hits their bearer, the thorn spells,
// strong thorns that lengthen them and bark.
#include "druid.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "affects.h"
#include "character.h"
#include "druid_spells.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

constexpr int THORNS_NO_ROLL = 0;
const char THORNS_PRICK_TEXT[] = "о колючки!";

// Ivan (level 10) is a druid with a seed pouch in the square; a wolf (level
// 10, dexterity 20, no armour) stands beside him and is the attacker. All
// outputs are captured.
class ThornsTest : public ::testing::Test {
protected:
    // The override in force is read before the body runs, so the destructor can put back that
    // value rather than assume there was none.
    ThornsTest() : saved_override_(random_override())
    {
        druid = w.ivan;
        druid->act |= ACT_DRUID;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->level = 10;
        wolf->perm_stat[STAT_DEX] = 20;
        // Armour lowers the chance of a prick, so it starts at zero and a test that cares sets its
        // own.
        for (int& a : wolf->armor)
            a = 0;
        // prick_threshold may prick the wolf up to a hundred times in a row; with so many hit
        // points it outlives the search, and a death cannot end it early.
        wolf->max_hit = wolf->hit = 10000;
        for (CHAR_DATA* ch : {druid, w.maria, wolf})
            out.attach(ch);
        pouch = w.give_seed_pouch(druid);
    }
    // forced_outcome and area_attack_count are globals that some tests set and leave set. Clearing
    // them here keeps a marker from halving the chances in the next test, even after a failed
    // assertion.
    ~ThornsTest() override
    {
        random_set_override(saved_override_);
        forced_outcome = 0;
        area_attack_count = 0;
    }

    // Text without the terminal's colour sequences.
    std::string heard(CHAR_DATA* ch)
    {
        // Taking the text also empties the capture, so a second call returns just what was said
        // since the first. The exact comparisons below depend on that.
        std::string text = out.take(ch);
        // A colour sequence runs from the escape character to the next 'm'. For ESC[31m at
        // position 0 the 'm' is at 4, so five characters go. The search resumes at the same
        // position because the rest has moved left; a sequence with no 'm' cuts off the whole
        // tail.
        for (size_t at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at)) {
            const size_t end = text.find('m', at);
            text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
        return text;
    }

    // Puts the thorns on without a cast, so no seed or spell message gets in the way and the level
    // is free to choose. That level matters: it is weighed against the attacker's, so thorns of
    // level 0 against the level 10 wolf take ten off the chance.
    void give_thorns(CHAR_DATA* ch, int skill, int level)
    {
        char_add_affect(ch, JOIN_REFUSE_WEAKER, skill, AFFECT_FROM_SPELL, 10, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_THORNS)}});
    }

    // The class is added to the prototype's number, so weapons of different classes never share a
    // prototype. The class is also written into the object's own value[0], and the tests hand the
    // object to thorns_strike_back themselves.
    OBJ_DATA* weapon_of_class(int weapon_class)
    {
        OBJ_DATA* obj = w.give_object(w.add_obj_proto(w.city, 3100 + weapon_class, ITEM_WEAPON, "оружие weapon",
                                                      "оружи|е|я|ю|е|ем|и"),
                                      wolf);
        obj->value[0] = weapon_class;
        return obj;
    }

    // The first forced roll that no longer pricks the wolf: the chance plus
    // the thorns' level less the wolf's. 101 when every roll pricks.
    int prick_threshold(OBJ_DATA* weapon, bool full_blow)
    {
        // Rolls are tried upwards, which finds the limit because a low roll pricks and a high one
        // does not. With a chance of 40 and ten levels against the thorns, rolls 1 to 29 prick and
        // 30 is returned.
        for (int roll = 1; roll <= 100; ++roll) {
            random_set_override(roll);
            thorns_strike_back(wolf, druid, weapon, full_blow);
            // Reading the druid's text on each round also drains it; otherwise the prick of an
            // earlier roll would be found again and the search would run on to 101.
            const bool pricked = heard(druid).find(THORNS_PRICK_TEXT) != std::string::npos;
            // The forced roll is lifted before the early return, so no caller is left with a fixed
            // random number.
            random_set_override(THORNS_NO_ROLL);
            if (!pricked)
                return roll;
        }
        return 101;
    }

    // Returns null when the character has no such affect. The pointer leads into the character's
    // live list, so a test that needs an old value copies the number before casting, and looks the
    // record up afresh afterwards.
    const AFFECT* affect_of(CHAR_DATA* ch, int skill)
    {
        const int at = ch->affected.find(skill);
        return at < 0 ? nullptr : &ch->affected[unsigned(at)];
    }

    // The modifier of the character's record of the skill at the location.
    int modifier_at(CHAR_DATA* ch, int skill, int apply)
    {
        // One skill may leave several records, one for each location it changes, so both the type
        // and the location must match. The first match wins.
        for (const AFFECT& af : ch->affected)
            if (af.type == skill && af.apply == apply)
                return af.modifier;
        // This marks the test as failed but does not stop it, so the caller goes on with 0 and its
        // own comparison may fail as well.
        ADD_FAILURE() << "no record at location " << apply;
        return 0;
    }

    OBJ_DATA* add_seed(int vnum, int charges) { return w.add_seed(pouch, vnum, charges); }

    // Runs the two halves of a cast in order with one shared context. False means that precheck
    // refused and perform was not run; true means only that perform ran, not that it changed
    // something. The template takes a concrete spell object as well as a CastFunctor from a table.
    template <typename Spell>
    bool cast(const Spell& spell, int skill, int level, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        CastContext context(skill, level, druid, victim, source);
        if (!spell.precheck(skill, level, druid, victim, nullptr, source, nullptr, context))
            return false;
        spell.perform(skill, level, druid, victim, nullptr, source, nullptr, context);
        return true;
    }

    // Declared before the capture, so the world is built first and destroyed last, and the
    // characters outlive the capture attached to them.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* druid = nullptr;
    CHAR_DATA* wolf = nullptr;
    OBJ_DATA* pouch = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The chance of a prick

struct ThornsChanceCase {
    const char* name;
    int weapon_class; // -1 bare hands
    bool full_blow;
    int dexterity;
    int armour;
    int special; // the special-attack marker
    int area;    // the area-attack counter
    // The chance before the difference in levels is applied; it may be above 100.
    int chance;
};

// Lets a failure show the case by its name instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const ThornsChanceCase& c) { return os << c.name; }

class ThornsChance : public ThornsTest, public ::testing::WithParamInterface<ThornsChanceCase> {};

// The chance is not readable from outside, so the test measures it: it sets up one case and lets
// prick_threshold find the roll at which the pricks stop.
TEST_P(ThornsChance, FollowsTheWeaponTheBlowAndTheAttacker)
{
    const ThornsChanceCase& c = GetParam();
    // Immune to poison, the wolf is only pricked, never changed.
    wolf->imm_flags |= IMM_POISON;
    wolf->perm_stat[STAT_DEX] = c.dexterity;
    wolf->armor[0] = c.armour;
    forced_outcome = c.special;
    area_attack_count = c.area;
    // Thorns ten levels below the wolf bring a chance above 100 into reach.
    give_thorns(druid, gsn_toxic_thorns, wolf->level - 10);
    OBJ_DATA* weapon = c.weapon_class < 0 ? nullptr : weapon_of_class(c.weapon_class);
    // The ten levels between thorns and wolf come off last. The full bare-handed blow gives 105 -
    // 10 = 95. A special attack gives 105 / 2 = 52 and then 42; halving after the subtraction
    // would give 47 and fail.
    EXPECT_EQ(prick_threshold(weapon, c.full_blow), c.chance - 10);
}

// Rows differ in few fields so that they can be compared. Bare hands fall from 105 to 80 as
// dexterity rises from 20 to 25, and armour of 105 takes another ten off. A dagger falls from 60
// to 20 when the blow glances. The last two rows halve the first one, with integer division.
INSTANTIATE_TEST_SUITE_P(
    ByWeapon, ThornsChance,
    ::testing::Values(ThornsChanceCase{"BareHandedFullBlow", -1, true, 20, 0, 0, 0, 105},
                      ThornsChanceCase{"BareHandedGlancing", -1, false, 20, 0, 0, 0, 14 + 25 + 10},
                      ThornsChanceCase{"Exotic", 0, true, 25, 0, 0, 0, 50},
                      ThornsChanceCase{"Sword", 1, true, 25, 0, 0, 0, 40},
                      ThornsChanceCase{"Dagger", 2, true, 25, 0, 0, 0, 60},
                      ThornsChanceCase{"DaggerGlancing", 2, false, 25, 0, 0, 0, 20},
                      ThornsChanceCase{"Mace", 4, true, 25, 0, 0, 0, 50},
                      ThornsChanceCase{"Axe", 5, true, 25, 0, 0, 0, 40},
                      ThornsChanceCase{"HighDexterity", -1, true, 25, 0, 0, 0, 80},
                      ThornsChanceCase{"ArmourByLevel", -1, true, 25, 105, 0, 0, 80 - 10},
                      ThornsChanceCase{"SpecialAttackHalves", -1, true, 20, 0, 1, 0, 105 / 2},
                      ThornsChanceCase{"AreaAttackHalves", -1, true, 20, 0, 0, 1, 105 / 2}),
    [](const ::testing::TestParamInfo<ThornsChanceCase>& info) { return std::string(info.param.name); });

TEST_F(ThornsTest, BowsAndShieldsNeverMeetTheThorns)
{
    // Thorns of level 100 against a level 10 wolf, met with a roll of 1, would prick with another
    // weapon. The silence therefore comes from the weapon class alone.
    give_thorns(druid, gsn_sharp_thorns, 100);
    for (int weapon_class : {WEAPON_CLASS_BOW, WEAPON_CLASS_SHIELD}) {
        SCOPED_TRACE(weapon_class);
        random_set_override(1);
        const int hit = wolf->hit;
        // True means that the attack goes on, though the thorns did nothing.
        EXPECT_TRUE(thorns_strike_back(wolf, druid, weapon_of_class(weapon_class), true));
        EXPECT_EQ(heard(druid).find(THORNS_PRICK_TEXT), std::string::npos);
        EXPECT_EQ(wolf->hit, hit);
    }
}

TEST_F(ThornsTest, AGripOnTheBearerAlwaysMeetsTheThorns)
{
    wolf->imm_flags |= IMM_POISON;
    // With equal levels nothing is added or taken away, so the threshold found is the chance
    // itself.
    give_thorns(druid, gsn_toxic_thorns, wolf->level);
    // The grip takes both this opponent and the flag set on the next line.
    wolf->fighting = druid;
    wolf->comm |= COMM_CRUSHAGGR;
    // Dexterity, the special attack and the glancing blow count for nothing.
    wolf->perm_stat[STAT_DEX] = 3;
    forced_outcome = 1;
    // A threshold of 100 means that rolls 1 to 99 prick. Had the special attack still halved the
    // chance, the answer would be 50.
    EXPECT_EQ(prick_threshold(nullptr, false), 100);
    // The link is undone so that the world is not torn down with a character still in a fight.
    wolf->fighting = nullptr;
}

// The blows the multiattack stance deals the other opponents count as an
// area attack, which the thorns answer at half the chance.
TEST_F(ThornsTest, BlowsOfTheMultiattackStanceCountAsAnAreaAttack)
{
    CHAR_DATA* target = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* other = w.add_mobile(w.wolf_proto, w.square);
    wolf->comm |= COMM_MULTIATTACK;
    wolf->fighting = target;
    // The second wolf attacks the first, which makes it one of the other opponents that the stance
    // also strikes.
    other->fighting = wolf;
    for (CHAR_DATA* ch : {target, other})
        ch->max_hit = ch->hit = 10000;
    DamageWatch watch;
    std::map<CHAR_DATA*, int> counted;
    // The counter has to be read while the blow lands, because it is back at zero by the time
    // mob_hit returns.
    watch.on_blow = [&](const DealtDamage& blow) { counted[blow.victim] = area_attack_count; };
    watch.watch(target);
    watch.watch(other);
    random_set_override(100);
    mob_hit(wolf, target, -1);
    random_set_override(THORNS_NO_ROLL);
    // Both entries must exist before they are read. Indexing the map would create a missing one
    // with the value 0, and the check on the target would pass without a blow.
    ASSERT_TRUE(counted.count(target) && counted.count(other));
    EXPECT_EQ(counted[target], 0);
    EXPECT_EQ(counted[other], 1);
    // The counter must be put back after the round, or later single blows would be taken for area
    // attacks and answered at half the chance.
    EXPECT_EQ(area_attack_count, 0);
    for (CHAR_DATA* ch : {wolf, target, other})
        ch->fighting = nullptr;
}

TEST_F(ThornsTest, AnAttackerElsewhereIsNotPricked)
{
    give_thorns(druid, gsn_sharp_thorns, 100);
    wolf->put_in_room(w.market, false);
    random_set_override(1);
    // False tells the caller to stop the attack, the same answer as for an attacker killed by the
    // thorns. The level and the roll would make a prick certain if the two shared a room.
    EXPECT_FALSE(thorns_strike_back(wolf, druid, nullptr, true));
    EXPECT_EQ(heard(wolf).find(THORNS_PRICK_TEXT), std::string::npos);
}

// ---------------------------------------------------------------------------
// What each kind of thorns does

struct ThornsPrickCase {
    const char* name;
    // A pointer, so the skill number is read when the test runs and not when the table of cases is
    // built.
    const int* thorns;
    int64_t immunity;
    const int* ailment; // the affect the prick leaves; null: damage
    // Text the attacker must see; an empty one is not looked for.
    const char* felt;
};

std::ostream& operator<<(std::ostream& os, const ThornsPrickCase& c) { return os << c.name; }

class ThornsPrick : public ThornsTest, public ::testing::WithParamInterface<ThornsPrickCase> {};

TEST_P(ThornsPrick, HurtsUnlessTheAttackerIsImmune)
{
    const ThornsPrickCase& c = GetParam();
    for (bool immune : {false, true}) {
        SCOPED_TRACE(immune ? "immune" : "not immune");
        // A fresh attacker for each pass keeps the wound or ailment of the first one from being
        // counted against the immune one.
        CHAR_DATA* attacker = w.add_mobile(w.wolf_proto, w.square);
        out.attach(attacker);
        attacker->level = 10;
        attacker->max_hit = attacker->hit = 10000;
        if (immune)
            attacker->imm_flags |= c.immunity;
        give_thorns(druid, *c.thorns, 40);
        random_set_override(1);
        EXPECT_TRUE(thorns_strike_back(attacker, druid, nullptr, true));
        random_set_override(THORNS_NO_ROLL);
        // The bearer sees the cut in both passes: immunity takes away what the prick does, not the
        // prick itself.
        EXPECT_NE(heard(druid).find("Волчица порезалась о колючки!"), std::string::npos);
        const std::string felt = heard(attacker);
        if (c.felt[0]) {
            // Comparing with !immune checks both directions: the text must come without the
            // immunity and must be missing with it.
            EXPECT_EQ(felt.find(c.felt) != std::string::npos, !immune);
        }
        if (c.ailment) {
            EXPECT_EQ(affect_of(attacker, *c.ailment) != nullptr, !immune);
        } else {
            EXPECT_EQ(attacker->hit < 10000, !immune);
        }
        // The thorns go before the next pass puts on new ones, and recalc brings the druid's
        // derived flags back in line with the shortened list.
        druid->affected.remove_type(*c.thorns);
        druid->recalc();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByKind, ThornsPrick,
    ::testing::Values(ThornsPrickCase{"Toxic", &gsn_toxic_thorns, IMM_POISON, &gsn_poison,
                                "Ты чувствуешь как по твоим венам течёт яд."},
                      ThornsPrickCase{"Splinter", &gsn_splinter_thorns, IMM_NEGATIVE, &gsn_splinters,
                                "Ты чувствуешь как занозы вонзаются тебе под кожу."},
                      ThornsPrickCase{"Sharp", &gsn_sharp_thorns, IMM_PIERCE, nullptr, ""}),
    [](const ::testing::TestParamInfo<ThornsPrickCase>& info) { return std::string(info.param.name); });

TEST_F(ThornsTest, PoisonStopsGrowingAtHalfTheAttackersStrength)
{
    // Half of 20 is 10, the strength penalty at which the poison stops growing.
    wolf->perm_stat[STAT_STR] = 20;
    give_thorns(druid, gsn_toxic_thorns, 40);
    struct Case {
        const char* name;
        int poison_level; // 0 none; the strength penalty is 1 + level / 30
        bool poisoned;
    };
    // Level 30 costs 1 + 30 / 30 = 2 strength, well short of ten, so a prick still poisons. Level
    // 270 costs 1 + 270 / 30 = 10, exactly half, so the limit itself already stops it.
    const Case cases[] = {
        {"not poisoned yet", 0, true},
        {"a weak poison grows", 30, true},
        {"minus ten of twenty is enough", 270, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prick of the case before leaves poison behind, which would spoil the penalty chosen
        // for this one.
        wolf->affected.remove_type(gsn_poison);
        if (c.poison_level)
            char_add_affect(wolf, JOIN_AVERAGE, gsn_poison, AFFECT_FROM_SPELL, 10, c.poison_level,
                            {{APPLY_AFFECT_BITS, int64_t(AFF_POISON)}, {APPLY_STR, -(1 + c.poison_level / 30)}});
        random_set_override(1);
        thorns_strike_back(wolf, druid, nullptr, true);
        random_set_override(THORNS_NO_ROLL);
        EXPECT_EQ(heard(wolf).find("течёт яд") != std::string::npos, c.poisoned);
    }
}

TEST_F(ThornsTest, SharpThornsReturnTheGripSixfoldOutsideTheSpecialAttack)
{
    CHAR_DATA* knight = wolf;
    // Below level 10 a mobile has no resistance of its own.
    knight->level = 9;
    give_thorns(druid, gsn_sharp_thorns, 40);
    knight->fighting = druid;
    knight->comm |= COMM_CRUSHAGGR;
    DamageWatch watch;
    watch.watch(knight);
    // The roll stays forced over both the reference blow and the real one, so that chance cannot
    // make the two records differ.
    random_set_override(1);
    // What the pipeline makes of a blow of 150 by these thorns.
    damage_by_skill(druid, knight, 150, gsn_sharp_thorns, DAMAGE_MESSAGES);
    ASSERT_EQ(watch.blows_to(knight).size(), 1u);
    // Copied, because the watch is cleared before the second blow. That blow is later compared
    // with this whole record, not just with its damage.
    const DealtDamage sixfold = watch.blows_to(knight)[0];
    EXPECT_EQ(sixfold.source, "sharp thorns");
    watch.clear();
    int marker_during = -1;
    // Records the special-attack marker at the moment the damage is dealt. The marker is set to 1
    // beforehand, has to read 0 here, and has to be 1 again after the call.
    watch.on_blow = [&](const DealtDamage&) { marker_during = forced_outcome; };
    forced_outcome = 1;
    // The last argument is the damage of the grip: 25 x 6 = 150, the strength of the reference
    // blow above.
    EXPECT_TRUE(thorns_strike_back(knight, druid, nullptr, true, 25));
    random_set_override(THORNS_NO_ROLL);
    EXPECT_EQ(forced_outcome, 1);
    EXPECT_EQ(marker_during, 0);
    ASSERT_EQ(watch.blows_to(knight).size(), 1u);
    EXPECT_EQ(watch.blows_to(knight)[0], sixfold);
    knight->fighting = nullptr;
}

TEST_F(ThornsTest, AnAttackerKilledByTheThornsStopsHisAttack)
{
    w.add_limbo();
    // Thorns this strong hurt for 77 on a roll of 99.
    give_thorns(druid, gsn_sharp_thorns, 1000);
    struct Case {
        const char* name;
        int hit;
        bool goes_on;
    };
    // The damage of 77 is more than the 50 hit points of the second attacker and far less than the
    // 10000 of the first, so only the second dies and has his attack stopped.
    const Case cases[] = {{"survives", 10000, true}, {"dies", 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* attacker = w.add_mobile(w.wolf_proto, w.square);
        attacker->level = 10;
        attacker->max_hit = attacker->hit = c.hit;
        // Even a roll of 99 pricks, as thorns of level 1000 stand far above a level 10 attacker.
        random_set_override(99);
        EXPECT_EQ(thorns_strike_back(attacker, druid, nullptr, true), c.goes_on);
        random_set_override(THORNS_NO_ROLL);
    }
}

// ---------------------------------------------------------------------------
// The spells

TEST_F(ThornsTest, EveryThornsSpellGrowsOnceThenSaysAlready)
{
    struct Case {
        const char* name;
        const CastFunctor* spell;
        int skill;
        // The whole line the caster reads when the thorns grow on Maria; it is compared exactly,
        // line end included.
        const char* grown;
    };
    const Case cases[] = {
        {"toxic", &Class_spell_toxic_thorns::object, gsn_toxic_thorns,
         "Мария покрывается тонкими прозрачными колючками. На кончиках колючек выступают маслянистые капли "
         "яда.\r\n"},
        {"splinter", &Class_spell_splinter_thorns::object, gsn_splinter_thorns,
         "Мария покрывается острыми ломкими колючками. Кого-то сегодня будут мучать занозы...\r\n"},
        {"sharp", &Class_spell_sharp_thorns::object, gsn_sharp_thorns, "Мария становится похожей на ежиху.\r\n"},
        {"hard", &Class_spell_hard_thorns::object, gsn_hard_thorns,
         "Мария покрывается бронёй из переплетающихся твёрдых шипов.\r\n"},
    };
    // Seeds are not the point here: an immortal casts without them.
    druid->trust = 102;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(cast(*c.spell, c.skill, 30, w.maria));
        EXPECT_EQ(heard(druid), c.grown);
        ASSERT_NE(affect_of(w.maria, c.skill), nullptr);
        // The skill table gives the duration in ticks while the affect counts pulses, hence the
        // factor.
        EXPECT_EQ(affect_of(w.maria, c.skill)->duration, skill_table[c.skill].duration * PULSES_PER_TICK);
        // Hard thorns are the exception: they do not set the thorns bit on their bearer.
        EXPECT_EQ((w.maria->affected_by & AFF_THORNS) != 0, c.skill != gsn_hard_thorns);
        // The result is ignored, since the refusal shows in the message and not necessarily in
        // what cast returns.
        cast(*c.spell, c.skill, 30, w.maria);
        EXPECT_EQ(heard(druid), "Уже.\r\n");
        // A potion's cast keeps quiet.
        cast(*c.spell, c.skill, 30, w.maria, AFFECT_FROM_POTION);
        EXPECT_EQ(heard(druid), "");
        // Each kind is taken off again so that the next one grows on a bare character.
        w.maria->affected.remove_type(c.skill);
        w.maria->recalc();
    }
}

TEST_F(ThornsTest, StrongThornsNeedThornsToStrengthen)
{
    // An immortal needs no seeds, so the refusal below can only be about the missing thorns.
    druid->trust = 102;
    EXPECT_FALSE(cast(Class_spell_strong_thorns::object, gsn_strong_thorns, 40, druid));
    EXPECT_EQ(heard(druid), "Нет колючек - нечего усиливать.\r\n");
}

TEST_F(ThornsTest, StrongThornsLengthenWeakerThornsAndEveryHardThorns)
{
    druid->trust = 102;
    // What a level 40 cast adds to the duration, in pulses.
    const int ticks = 120 * PULSES_PER_TICK;
    // Three strengths around the cast: toxic at 30 is weaker and is raised, sharp at 60 is
    // stronger and is left alone, and hard at 70 is changed although it is stronger.
    give_thorns(druid, gsn_toxic_thorns, 30);
    give_thorns(druid, gsn_sharp_thorns, 60);
    char_add_affect(druid, JOIN_REFUSE_WEAKER, gsn_hard_thorns, AFFECT_FROM_SPELL, 10, 70, {{APPLY_AC, 70}});
    const int toxic = affect_of(druid, gsn_toxic_thorns)->duration;
    const int sharp = affect_of(druid, gsn_sharp_thorns)->duration;
    const int hard = affect_of(druid, gsn_hard_thorns)->duration;
    const int armour = druid->armor[0];

    EXPECT_TRUE(cast(Class_spell_strong_thorns::object, gsn_strong_thorns, 40, druid));
    EXPECT_EQ(heard(druid), "Твои колючки становятся длиннее и острее.\r\n");
    EXPECT_EQ(heard(w.maria), "Колючки на теле Ивана удлинняются и заостряются.\r\n");
    EXPECT_EQ(affect_of(druid, gsn_toxic_thorns)->level, 50);
    EXPECT_EQ(affect_of(druid, gsn_toxic_thorns)->duration, toxic + ticks);
    EXPECT_EQ(affect_of(druid, gsn_sharp_thorns)->level, 60);
    EXPECT_EQ(affect_of(druid, gsn_sharp_thorns)->duration, sharp);
    // The new level is set and not merely raised: the cast at 40 brings toxic thorns up from 30 to
    // 50 and hard thorns down from 70 to 50.
    EXPECT_EQ(affect_of(druid, gsn_hard_thorns)->level, 50);
    EXPECT_EQ(affect_of(druid, gsn_hard_thorns)->duration, hard + ticks);
    EXPECT_EQ(modifier_at(druid, gsn_hard_thorns, APPLY_AC), 300);
    // The record's modifier went from 70 to 300, so the armour itself must have moved by 230. This
    // fails if the record changes but the character is not recalculated.
    EXPECT_EQ(druid->armor[0], armour + 300 - 70) << "recalculated";
}

TEST_F(ThornsTest, StrongThornsLeaveStrongerThornsAlone)
{
    druid->trust = 102;
    give_thorns(druid, gsn_toxic_thorns, 60);
    const int duration = affect_of(druid, gsn_toxic_thorns)->duration;
    // The cast still counts as performed: thorns that are too strong are found out in perform, not
    // refused by precheck.
    EXPECT_TRUE(cast(Class_spell_strong_thorns::object, gsn_strong_thorns, 40, druid));
    EXPECT_EQ(heard(druid), "Ничего не изменилось.\r\n");
    EXPECT_EQ(affect_of(druid, gsn_toxic_thorns)->level, 60);
    EXPECT_EQ(affect_of(druid, gsn_toxic_thorns)->duration, duration);
}

struct BarkWisdomCase {
    int wisdom;
    // The armour and healing expected from a level 40 cast.
    int armour;
    int healing;
};

std::ostream& operator<<(std::ostream& os, const BarkWisdomCase& c) { return os << "wisdom " << c.wisdom; }

class BarkByWisdom : public ThornsTest, public ::testing::WithParamInterface<BarkWisdomCase> {};

TEST_P(BarkByWisdom, ArmoursAndHealsMoreForTheWise)
{
    const BarkWisdomCase& c = GetParam();
    druid->trust = 102;
    // The wisdom that counts is that of the one who receives the bark; the druid's stays as it
    // was.
    wolf->perm_stat[STAT_WIS] = c.wisdom;
    EXPECT_TRUE(cast(Class_spell_bark::object, gsn_bark, 40, wolf));
    EXPECT_EQ(heard(druid), "Ты достаешь жёлудь и сильно сжимаешь его в кулаке.\r\nВолчица покрывается твёрдой корой.\r\n");
    EXPECT_TRUE(wolf->affected_by & AFF_BARK);
    // At wisdom 22 the armour is (1 + 1 + 0) x 8 + 10 = 26 and the healing 3 x 5 = 15. At 23 the
    // armour grows to 34 and the healing stays at 15, because the two have different thresholds.
    EXPECT_EQ(modifier_at(wolf, gsn_bark, APPLY_AC), c.armour);
    EXPECT_EQ(modifier_at(wolf, gsn_bark, APPLY_HEAL_BONUS), c.healing);
    EXPECT_EQ(modifier_at(wolf, gsn_bark, 121), 20);
    for (int location : {172, 158, 162})
        EXPECT_EQ(modifier_at(wolf, gsn_bark, location), 20) << location;
    EXPECT_EQ(modifier_at(wolf, gsn_bark, 20), 4);

    // The acorn line comes again before the refusal, so a repeated cast gets past its opening
    // before it finds the bark.
    cast(Class_spell_bark::object, gsn_bark, 40, wolf);
    EXPECT_EQ(heard(druid), "Ты достаешь жёлудь и сильно сжимаешь его в кулаке.\r\nВолчица уже покрыта корой.\r\n");
}

// Level 40: armour (1 + [W > 20] + [W > 22]) x 8 + 10, healing
// ((W > 21 ? 3 : 2) + [W > 23]) x 5.
INSTANTIATE_TEST_SUITE_P(Levels, BarkByWisdom,
                         ::testing::Values(BarkWisdomCase{20, 18, 10}, BarkWisdomCase{21, 26, 10}, BarkWisdomCase{22, 26, 15},
                                           BarkWisdomCase{23, 34, 15}, BarkWisdomCase{24, 34, 20}),
                         [](const ::testing::TestParamInfo<BarkWisdomCase>& info) {
                             // gtest allows no spaces in a test name, so the text of operator<<
                             // cannot be reused here.
                             return "Wisdom" + std::to_string(info.param.wisdom);
                         });

// Each spell asks for a charged seed of its own and spends one charge.
TEST_F(ThornsTest, EverySpellSpendsItsOwnSeed)
{
    struct Case {
        const char* name;
        const CastFunctor* spell;
        int skill;
        int seed;
    };
    const Case cases[] = {
        {"toxic thorns", &Class_spell_toxic_thorns::object, gsn_toxic_thorns, 550001},
        {"splinter thorns", &Class_spell_splinter_thorns::object, gsn_splinter_thorns, 550040},
        {"sharp thorns", &Class_spell_sharp_thorns::object, gsn_sharp_thorns, 550043},
        {"hard thorns", &Class_spell_hard_thorns::object, gsn_hard_thorns, 550050},
        {"strong thorns", &Class_spell_strong_thorns::object, gsn_strong_thorns, 550051},
        {"bark", &Class_spell_bark::object, gsn_bark, 550021},
    };
    // Strong thorns are refused without thorns to strengthen; this weak set makes sure that they
    // never fail for that reason.
    give_thorns(druid, gsn_splinter_thorns, 1);
    // A seed of another spell does not serve.
    OBJ_DATA* other = add_seed(550099, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // By the later cases the pouch also holds the seeds of the spells before, each with a
        // charge left, so the refusal shows that those do not serve either.
        EXPECT_FALSE(cast(*c.spell, c.skill, 30, druid));
        EXPECT_EQ(heard(druid), "У тебя нет нужных семян.\r\n");
        OBJ_DATA* seed = add_seed(c.seed, 2);
        EXPECT_TRUE(cast(*c.spell, c.skill, 30, druid));
        EXPECT_EQ(seed->charges, 1);
        // What a script or an object casts needs no seed.
        EXPECT_TRUE(cast(*c.spell, c.skill, 30, druid, AFFECT_FROM_POTION));
        EXPECT_EQ(seed->charges, 1);
        // Empties the capture, so the next case can compare the refusal exactly.
        heard(druid);
    }
    EXPECT_EQ(other->charges, 5);
}

} // namespace
