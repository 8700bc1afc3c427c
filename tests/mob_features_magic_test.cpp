// Breathing, casting and attacking features: whom a fighting caster aims
// at, which table rows it reaches, what the adept offers newbies, and the
// frame the attack features share.
#include "mob_features_magic.h"

#include "affects.h"
#include "fight.h"
#include "magic.h"
#include "mem.h"
#include "mob_features.h"
#include "mob_features_classes.h"
#include "necros.h"
#include "random.h"
#include "skills.h"
#include "std/scoped_value.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The first seed whose first three random bits are the value.
uint32_t seed_for_magic_bits(unsigned value)
{
    // The search has no upper bound, so the value must lie between 0 and 7. For anything larger no
    // seed would match and the loop would never end.
    for (uint32_t seed = 1;; ++seed) {
        random_seed(seed, 0);
        // The comparison uses up the three bits, so a caller must seed again with the returned
        // number before the code under test can draw the same value.
        if (random_bits(3) == value)
            return seed;
    }
}

// These attack features are plain objects of the test file, so a test calls act on them directly
// and attaches nothing to the wolf's prototype.
const FEATURE_chill magic_test_chill;
const FEATURE_poison magic_test_poison;
const FEATURE_weaken magic_test_weaken;
const FEATURE_necromagic magic_test_necromagic;

// A she-wolf fighting Ivan in the square, Maria looking on; every spell is
// watched, so nothing a feature casts has an effect of its own.
class MagicFeatureTest : public ::testing::Test {
public:
    MagicFeatureTest() : silent_(cast_is_silent, false)
    {
        // Zero means that no draw is forced. That is also why tests wanting the lowest result
        // force -1 instead of 0.
        random_set_override(0);
        ivan = w.ivan;
        maria = w.maria;
        for (CHAR_DATA* ch : {ivan, maria})
            out.attach(ch);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        // The adept test compares the mana with this same figure afterwards, to show that the help
        // it gives costs the wolf nothing.
        wolf->mana = wolf->max_mana = 5000;
        fight(wolf, ivan);
    }
    // This body runs before the members are destroyed, so the wolf still exists when its pointer
    // to the record is cleared. Clearing first keeps the world's teardown from meeting a deleted
    // record; deleting a null servant does nothing.
    ~MagicFeatureTest() override
    {
        random_set_override(0);
        wolf->undead = nullptr;
        delete servant;
    }

    // Sets the fight up from both sides, so each becomes the other's opponent. Tests that want an
    // extra attacker without a second opponent for the wolf call begin_fighting once instead.
    static void fight(CHAR_DATA* a, CHAR_DATA* b)
    {
        begin_fighting(a, b);
        begin_fighting(b, a);
    }
    // Makes the wolf a raised servant with the given modes. The record is allocated on the first
    // call and used again later, so a test may set wolf->undead to null between cases without
    // losing it: the servant member still owns it.
    void make_servant(uint32_t modes)
    {
        if (!servant)
            servant = new (__FILE__, __LINE__) UNDEAD_DATA;
        servant->servant = wolf;
        servant->modes = modes;
        wolf->undead = servant;
    }
    // The skills the casting procedure was asked to check, in order.
    std::vector<int> checked() const
    {
        // Each check adds one entry, so comparing the result with a one-element list also shows
        // that no second spell was tried.
        std::vector<int> skills;
        for (const SpellCall& call : spells.prechecks)
            skills.push_back(call.skill);
        return skills;
    }

    TinyWorld w;
    OutputCapture out;
    SpellWatch spells;
    // Owned by the fixture and null until make_servant is first called. The wolf only borrows it
    // through its undead pointer.
    UNDEAD_DATA* servant = nullptr;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    // Declared after the other members, so it is constructed last and destroyed first, while the
    // world and the watchers still exist.
    ScopedValue<bool> silent_;
};

// ---------------------------------------------------------------------------
// Table casters

TEST_F(MagicFeatureTest, TableCasterDrawsAmongTheRowsItsLevelReaches)
{
    // One cast by the wolf at a given level with a forced draw, and the spell expected to be
    // checked against Ivan.
    struct Case {
        const char* what;
        const FEATURE* feature;
        int level;
        int draw; // forced number_range: -1 the lowest row, 99 the highest reached
        const char* spell; // null: nothing cast
    };
    // The draw picks a row counted from zero among those the level reaches. A cleric of level 12
    // reaches four, rows 0 to 3: a draw of -1 is held to row 0, blindness, 1 gives earthquake, 2
    // gives dispel evil, and 99 is held to row 3, change sex. Level 0 separates the tables: the
    // mage has a row there and the cleric has none.
    const Case cases[] = {
        {"cleric 12, lowest draw", &feature_cast_cleric, 12, -1, "blindness"},
        {"cleric 12, draw 1", &feature_cast_cleric, 12, 1, "earthquake"},
        {"cleric 12, draw 2", &feature_cast_cleric, 12, 2, "dispel evil"},
        {"cleric 12 reaches four rows", &feature_cast_cleric, 12, 99, "change sex"},
        {"cleric 16 reaches the four dispels", &feature_cast_cleric, 16, 99, "dispel magic"},
        {"cleric 65 reaches every row", &feature_cast_cleric, 65, 99, "harm"},
        {"cleric 0 reaches none", &feature_cast_cleric, 0, 99, nullptr},
        {"mage 0 has its first row", &feature_cast_mage, 0, 99, "blindness"},
        {"mage 12", &feature_cast_mage, 12, 99, "change sex"},
        {"mage 20 ends in acid", &feature_cast_mage, 20, 99, "acid blast"},
        {"undead 14", &feature_cast_undead, 14, 99, "poison"},
        {"undead 57", &feature_cast_undead, 57, 99, "dispel good"},
        {"undead 58", &feature_cast_undead, 58, 99, "harm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        // A waiting mobile does not cast, so a wait left by the previous case would make this one
        // come out empty.
        wolf->wait = 0;
        wolf->level = c.level;
        random_set_override(c.draw);
        c.feature->act(wolf);

        // With no row in reach the caster must stop before the check, not merely fail it.
        if (!c.spell) {
            EXPECT_TRUE(spells.prechecks.empty());
            continue;
        }
        // This has to be an ASSERT, because the next line reads the first element.
        ASSERT_EQ(spells.prechecks.size(), 1u);
        const SpellCall& call = spells.prechecks[0];
        EXPECT_EQ(call.skill, skill_number(c.spell));
        EXPECT_EQ(call.victim, ivan);
        // Table casters cast at cast_level() and as an ordinary spell. The attack features further
        // down use the plain level and a source of their own.
        EXPECT_EQ(call.level, wolf->cast_level());
        EXPECT_EQ(call.source, AFFECT_FROM_SPELL);
    }
}

// The count ends at the first row the level cannot reach, even when a later row would be low
// enough, so the order of a table matters.
TEST_F(MagicFeatureTest, TableCountStopsAtTheFirstRowAboveTheLevel)
{
    // At level 10 the rows for 0 and 5 count and the row for 30 ends the count at two, so the
    // forced highest draw gives curse. If the count merely skipped rows that were too high, the
    // row for 6 would be reached and weaken chosen.
    const CASTER_SPELL table[] = {{0, "blindness"}, {5, "curse"}, {30, "harm"}, {6, "weaken"}};
    wolf->level = 10;
    random_set_override(99);

    cast_from_table(wolf, table);

    EXPECT_EQ(checked(), std::vector<int>{skill_number("curse")});
}

// Guards what the row count depends on: a row out of order would hide the lower rows behind it.
// Equal levels side by side are allowed.
TEST_F(MagicFeatureTest, ShippedTablesNameOnlyKnownSpellsInRisingLevels)
{
    LogCapture log;
    // The braced list compiles only if the three tables have one type, so the single bound of 16
    // serves them all.
    for (const auto* table : {&cleric_caster_spells, &mage_caster_spells, &undead_caster_spells}) {
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE((*table)[i].spell);
            // feature_spell answers 0 for a name it does not know, so a misspelt row shows up here
            // as well as in the log.
            EXPECT_GT(feature_spell((*table)[i].spell), 0);
            if (i > 0) {
                EXPECT_LE((*table)[i - 1].level, (*table)[i].level);
            }
        }
    }
    EXPECT_EQ(log.text().find("feature_spell"), std::string::npos);
}

TEST_F(MagicFeatureTest, UnknownSpellNameIsLoggedOnce)
{
    // Static storage gives both calls the same address and keeps the text alive after the test
    // returns.
    static const char unknown[] = "no such spell at all";
    LogCapture log;

    EXPECT_EQ(feature_spell(unknown), 0);
    EXPECT_EQ(feature_spell(unknown), 0);

    const std::string text = log.text();
    const std::string line = "feature_spell: no spell 'no such spell at all'";
    ASSERT_NE(text.find(line), std::string::npos);
    // The second search starts one character past the first match, so finding nothing proves that
    // the repeated call logged nothing, although it still returned 0.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
}

// ---------------------------------------------------------------------------
// Casting at opponents

TEST_F(MagicFeatureTest, CastAtOpponentRefusesMobilesNotFreeToCast)
{
    // Each arrange function spoils one condition of a wolf that could otherwise cast. It takes the
    // fixture as its argument because the lambdas capture nothing.
    struct Case {
        const char* what;
        std::function<void(MagicFeatureTest&)> arrange;
        bool casts;
    };
    // The raised undead is refused even with UNDEAD_SPECIAL set, the mode that lets a servant use
    // the chill attack in a later test.
    const Case cases[] = {
        {"fighting and free", [](MagicFeatureTest&) {}, true},
        {"not fighting", [](MagicFeatureTest& t) { t.wolf->position = POS_STANDING; }, false},
        {"waiting", [](MagicFeatureTest& t) { t.wolf->wait = 1; }, false},
        {"charmed", [](MagicFeatureTest& t) { t.wolf->master = t.maria; }, false},
        {"raised undead", [](MagicFeatureTest& t) { t.make_servant(UNDEAD_SPECIAL); }, false},
    };
    const int fireball = skill_number("fireball");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        // Undoes whatever the previous case arranged, so that each refusal has a single cause. The
        // servant record itself stays with the fixture.
        wolf->position = POS_FIGHTING;
        wolf->wait = 0;
        wolf->master = nullptr;
        wolf->undead = nullptr;
        c.arrange(*this);

        cast_at_opponent(wolf, fireball);

        EXPECT_EQ(checked(), c.casts ? std::vector<int>{fireball} : std::vector<int>{});
    }
}

// Four people stand near the wolf, and each tests one part of the rule. Ivan is its opponent
// though unseen, Maria is seen attacking it, Olga attacks it unseen, and Petr fights somebody
// else. Only the first two may be chosen.
TEST_F(MagicFeatureTest, CastAtOpponentChoosesAmongItsOpponentAndThoseItSeesFightingIt)
{
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
    CHAR_DATA* petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, w.square);
    CHAR_DATA* other_wolf = w.add_mobile(w.wolf_proto, w.square);
    // One-sided calls: Maria and Olga attack the wolf while its own opponent stays Ivan.
    begin_fighting(maria, wolf);
    begin_fighting(olga, wolf);
    olga->affected_by |= int64_t(AFF_INVISIBLE);
    // Petr is visible and fighting in the same room, so only the fact that he fights another wolf
    // keeps him out.
    fight(petr, other_wolf);
    // The opponent itself needs not be seen.
    ivan->affected_by |= int64_t(AFF_INVISIBLE);

    // Collecting the victims in a set leaves the order of the candidates open. The draws run from
    // the lowest to far past two candidates, so a wrongly admitted Olga or Petr would turn up as a
    // third member.
    std::set<CHAR_DATA*> chosen;
    for (int draw : {-1, 1, 2, 3, 4, 5, 99}) {
        spells.clear();
        wolf->wait = 0;
        random_set_override(draw);
        cast_at_opponent(wolf, skill_number("fireball"));
        ASSERT_EQ(spells.prechecks.size(), 1u);
        chosen.insert(spells.prechecks[0].victim);
    }

    EXPECT_EQ(chosen, (std::set<CHAR_DATA*>{ivan, maria}));
}

// ---------------------------------------------------------------------------
// Breathers

TEST_F(MagicFeatureTest, BreathAnyTurnsThreeRandomBitsIntoABreath)
{
    // Indexed by the value of the bits. Fire and gas have one value of eight each, while
    // lightning, frost and acid have two, so those three come up twice as often.
    const char* breaths[8] = {"fire breath",  "lightning breath", "lightning breath", "frost breath",
                              "frost breath", "acid breath",      "acid breath",      "gas breath"};
    for (unsigned bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        spells.clear();
        wolf->wait = 0;
        // The helper has already used up the bits it compared, so the generator is seeded afresh
        // and the feature's first draw yields exactly this value.
        random_seed(seed_for_magic_bits(bits), 0);

        feature_breath_any.act(wolf);

        EXPECT_EQ(checked(), std::vector<int>{skill_number(breaths[bits])});
    }
}

// These features make no choice of spell, so one run each is enough, and the comparison also rules
// out a second spell in the same run.
TEST_F(MagicFeatureTest, FixedBreathsAndTheJudgeCastTheirOwnSpell)
{
    struct Case {
        const FEATURE* feature;
        const char* spell;
    };
    const Case cases[] = {
        {&feature_breath_acid, "acid breath"},           {&feature_breath_fire, "fire breath"},
        {&feature_breath_frost, "frost breath"},         {&feature_breath_gas, "gas breath"},
        {&feature_breath_lightning, "lightning breath"}, {&feature_cast_judge, "high explosive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        spells.clear();
        wolf->wait = 0;
        c.feature->act(wolf);
        EXPECT_EQ(checked(), std::vector<int>{skill_number(c.spell)});
    }
}

// ---------------------------------------------------------------------------
// The adept

class AdeptFeatureTest : public MagicFeatureTest {
public:
    // The base constructor has already started the fight, so it is ended here and both sides are
    // stood up again. Maria is put above the adept's limit of level 15, which leaves Ivan as the
    // one it may help.
    AdeptFeatureTest()
    {
        cease_fighting(wolf);
        wolf->position = ivan->position = POS_STANDING;
        maria->level = 16;
        restore_ivan();
    }
    // Ivan at level 10 lacks nothing the adept gives.
    void restore_ivan()
    {
        ivan->affected.clear();
        // The affects change no figures, so their mere presence is what tells the adept that a
        // gift is not needed.
        for (const char* spell : {"bless", "armor", "giant strength"})
            char_add_affect(ivan, JOIN_STRONGER, skill_number(spell), AFFECT_FROM_SPELL, 10, 10, {{APPLY_NONE, 0}});
        ivan->level = 10;
        ivan->hit = ivan->max_hit;
        ivan->move = ivan->max_move;
    }
    // The skill is poison whatever bits are given. A case that gives the plague bit and expects
    // cure disease therefore shows that the adept goes by the bits, and the origin decides whether
    // they count as curable.
    void give_bits(uint64_t bits, int origin)
    {
        char_add_affect(ivan, JOIN_STRONGER, skill_number("poison"), origin, 10, 10,
                        {{APPLY_AFFECT_BITS, int64_t(bits)}});
    }
    // The affect is taken straight out of the list, so recalc has to follow to bring Ivan's
    // figures in line with what is left.
    void lift(const char* spell)
    {
        ivan->affected.remove_type(skill_number(spell));
        ivan->recalc();
    }
};

// The adept gives one spell a turn, taking the needs in a fixed order: cures first, then wounds,
// blessing, armour, strength and finally tired legs.
TEST_F(AdeptFeatureTest, OffersEachNewbieTheFirstHelpHeNeeds)
{
    struct Case {
        const char* what;
        std::function<void(AdeptFeatureTest&)> arrange;
        const char* spell; // null: nothing offered
    };
    // The cases named "before" give Ivan two troubles at once, and the expected spell shows which
    // goes first. Bits from a spell or from AFFECT_FROM_BIO are treated, those from equipment are
    // not. Refresh starts below half the moves: with a maximum of 100, 49 would earn it and 50
    // would not.
    const Case cases[] = {
        {"nothing lacking", [](AdeptFeatureTest&) {}, nullptr},
        {"plague", [](AdeptFeatureTest& t) { t.give_bits(AFF_PLAGUE, AFFECT_FROM_SPELL); }, "cure disease"},
        {"plague of a lasting origin",
         [](AdeptFeatureTest& t) { t.give_bits(AFF_PLAGUE, AFFECT_FROM_EQUIPMENT); }, nullptr},
        {"poison before blindness",
         [](AdeptFeatureTest& t) { t.give_bits(AFF_POISON | AFF_BLIND, AFFECT_FROM_SPELL); }, "cure poison"},
        {"blindness before the curse",
         [](AdeptFeatureTest& t) { t.give_bits(AFF_BLIND | AFF_CURSE, AFFECT_FROM_BIO); }, "cure blindness"},
        {"curse before wounds",
         [](AdeptFeatureTest& t) {
             t.give_bits(AFF_CURSE, AFFECT_FROM_SPELL);
             t.ivan->hit = 1;
         },
         "remove curse"},
        {"wounds before blessing",
         [](AdeptFeatureTest& t) {
             // A single missing hit point is enough for cure light, even while the blessing is
             // lacking too.
             t.ivan->hit = t.ivan->max_hit - 1;
             t.lift("bless");
         },
         "cure light"},
        {"no blessing", [](AdeptFeatureTest& t) { t.lift("bless"); }, "bless"},
        {"no armour", [](AdeptFeatureTest& t) { t.lift("armor"); }, "armor"},
        {"weakened, tired",
         [](AdeptFeatureTest& t) {
             // Lacking giant strength is no reason by itself, as a later case shows. Strength must
             // also have been lowered, and by something curable. The single move left would call
             // for refresh, so strength is seen to go first.
             t.lift("giant strength");
             char_add_affect(t.ivan, JOIN_STRONGER, skill_number("weaken"), AFFECT_FROM_SPELL, 10, 10,
                             {{APPLY_STR, -2}});
             t.ivan->move = 1;
         },
         "giant strength"},
        {"weakened for good, tired",
         [](AdeptFeatureTest& t) {
             t.lift("giant strength");
             // The same loss of strength from a rune is lasting, so the adept passes over giant
             // strength and goes on to refresh.
             char_add_affect(t.ivan, JOIN_STRONGER, skill_number("weaken"), AFFECT_FROM_RUNE, 10, 10,
                             {{APPLY_STR, -2}});
             t.ivan->move = 1;
         },
         "refresh"},
        {"not strengthened, rested", [](AdeptFeatureTest& t) { t.lift("giant strength"); }, nullptr},
        {"tired", [](AdeptFeatureTest& t) { t.ivan->move = t.ivan->max_move / 2 - 1; }, "refresh"},
        {"half the moves left", [](AdeptFeatureTest& t) { t.ivan->move = t.ivan->max_move / 2; }, nullptr},
        {"above level 15",
         [](AdeptFeatureTest& t) {
             // One move left would earn refresh at level 10, so nothing but the level stops the
             // adept here.
             t.ivan->level = 16;
             t.ivan->move = 1;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdeptFeatureTest& t = *this;
        // The wolf's wait is not reset in this loop, so the later cases also depend on the adept's
        // help leaving it none.
        restore_ivan();
        out.take(maria);
        c.arrange(t);
        t.spells.clear();

        feature_cast_adept.act(t.wolf);

        if (!c.spell) {
            EXPECT_TRUE(t.spells.prechecks.empty());
            continue;
        }
        // The bodies are spells actually carried out, and prechecked tells that the casting check
        // came before. Both are looked at, since the adept must not skip the check.
        ASSERT_EQ(t.spells.bodies.size(), 1u);
        const SpellCall& call = t.spells.bodies[0];
        EXPECT_EQ(call.skill, skill_number(c.spell));
        EXPECT_EQ(call.victim, t.ivan);
        EXPECT_TRUE(call.prechecked);
        EXPECT_EQ(call.level, t.wolf->cast_level());
        EXPECT_EQ(call.source, AFFECT_FROM_SPELL);
        EXPECT_EQ(t.wolf->mana, 5000);
        EXPECT_NE(t.out.take(t.maria).find("Волчица бормочет '"), std::string::npos);
    }
}

TEST_F(AdeptFeatureTest, RestsWhenAsleepBusyOrServing)
{
    struct Case {
        const char* what;
        std::function<void(AdeptFeatureTest&)> arrange;
    };
    const Case cases[] = {
        {"asleep", [](AdeptFeatureTest& t) { t.wolf->position = POS_SLEEPING; }},
        {"waiting", [](AdeptFeatureTest& t) { t.wolf->wait = 2; }},
        {"charmed", [](AdeptFeatureTest& t) { t.wolf->master = t.maria; }},
        {"raised undead", [](AdeptFeatureTest& t) { t.make_servant(0); }},
    };
    // Gives the adept something to offer in all four cases; without it an empty result would prove
    // nothing.
    lift("bless");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        wolf->position = POS_STANDING;
        wolf->wait = 0;
        wolf->master = nullptr;
        wolf->undead = nullptr;
        c.arrange(*this);

        feature_cast_adept.act(wolf);

        EXPECT_TRUE(spells.prechecks.empty());
    }
}

// ---------------------------------------------------------------------------
// Attack features

TEST_F(MagicFeatureTest, AttackFeaturesStrikeOnAQuarterRollAndRestAfterwards)
{
    struct Case {
        const char* what;
        const FEATURE* feature;
        // Zero is a real value here, a servant with no modes, so "not a servant" needs a number of
        // its own.
        int servant_modes; // -1: not a servant
        int wait;
        int roll;
        bool strikes;
        int wait_after;
    };
    // A free wolf waits 12 after a chill. A servant with special attacks may chill while waiting,
    // and its wait of 5 is neither checked nor changed. Poison respects the wait even for a
    // servant, and a rested servant is left at 0 after poisoning.
    const Case cases[] = {
        {"roll 25 strikes", &magic_test_chill, -1, 0, 25, true, 12},
        {"roll 26 skips", &magic_test_chill, -1, 0, 26, false, 0},
        {"a longer wait is kept", &magic_test_chill, -1, 0, 1, true, 12},
        {"waiting", &magic_test_chill, -1, 3, 1, false, 3},
        {"servant without special attacks", &magic_test_chill, 0, 0, 1, false, 0},
        {"servant with special attacks, waiting", &magic_test_chill, int(UNDEAD_SPECIAL), 5, 1, true, 5},
        {"poison waits even as a servant", &magic_test_poison, int(UNDEAD_SPECIAL), 5, 1, false, 5},
        {"poisonous servant, rested", &magic_test_poison, int(UNDEAD_SPECIAL), 0, 1, true, 0},
        {"poison, roll 26", &magic_test_poison, -1, 0, 26, false, 0},
    };
    const int chill = skill_number("chill touch");
    const int poison = skill_number("poison");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        out.take(maria);
        // Cleared for every case, because make_servant in an earlier one would otherwise leave the
        // wolf a servant.
        wolf->undead = nullptr;
        if (c.servant_modes >= 0)
            make_servant(uint32_t(c.servant_modes));
        wolf->wait = c.wait;
        random_set_override(c.roll);

        c.feature->act(wolf);

        const int spell = c.feature == &magic_test_poison ? poison : chill;
        if (c.strikes) {
            ASSERT_EQ(spells.bodies.size(), 1u);
            const SpellCall& call = spells.bodies[0];
            EXPECT_EQ(call.skill, spell);
            EXPECT_EQ(call.victim, ivan);
            EXPECT_EQ(call.level, wolf->level);
            EXPECT_EQ(call.source, AFFECT_FROM_FEATURE);
            EXPECT_TRUE(call.prechecked);
            const char* seen = spell == chill ? "От волчицы повеяло могильным холодом." : "Волчица кусает Ивана!";
            EXPECT_NE(out.text(maria).find(seen), std::string::npos);
        } else {
            // A skipped turn must be invisible: no check is made and a bystander reads nothing.
            EXPECT_TRUE(spells.prechecks.empty());
            EXPECT_EQ(out.text(maria), "");
        }
        EXPECT_EQ(wolf->wait, c.wait_after);
    }
}

// A roll of 1 would strike, so only the missing fight or the missing opponent can hold the chill
// back. One check at the end covers both calls.
TEST_F(MagicFeatureTest, AttackFeaturesNeedAnOpponentInTheRoom)
{
    random_set_override(1);
    wolf->position = POS_STANDING;
    magic_test_chill.act(wolf);
    wolf->position = POS_FIGHTING;
    // Only Ivan's room pointer is changed, not the rooms' lists of people, so it has to be put
    // back before the world is used again.
    ivan->in_room = w.market;
    magic_test_chill.act(wolf);
    ivan->in_room = w.square;

    EXPECT_TRUE(spells.prechecks.empty());
}

TEST_F(MagicFeatureTest, PoisonStingsWhenPoisonousOrStingingElseBites)
{
    struct Case {
        const char* what;
        int64_t form;
        int attack_type;
        const char* seen;
    };
    // Either sign is enough by itself for a sting: the first case has the form without the attack
    // type, the second the attack type without the form. The last has neither and falls back to a
    // bite.
    const Case cases[] = {
        {"poisonous form", FORM_POISON, 0, "Волчица жалит Ивана!"},
        {"stinging attack", 0, 26, "Волчица жалит Ивана!"},
        {"neither", FORM_ANIMAL, 5, "Волчица кусает Ивана!"},
    };
    random_set_override(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wolf->wait = 0;
        wolf->form_flags = c.form;
        wolf->attack_type = c.attack_type;

        magic_test_poison.act(wolf);

        EXPECT_NE(out.take(maria).find(c.seen), std::string::npos);
    }
}

// The drain depends on the state of the victim after the spell, not on the spell having been cast.
TEST_F(MagicFeatureTest, WeakenDrainsStrengthOnlyWhenTheOpponentWasWeakened)
{
    random_set_override(1);
    for (bool takes : {false, true}) {
        SCOPED_TRACE(takes);
        spells.clear();
        out.take(ivan);
        out.take(maria);
        wolf->wait = 0;
        // Watched spells do nothing by themselves, so this hook sets the weakened bit that the
        // feature looks for afterwards. It refers to the round's own variable and is therefore
        // installed anew in each round.
        spells.on_body = [&](const SpellCall& call, CastContext&) {
            if (takes && call.skill == skill_number("weaken"))
                call.victim->affected_by |= int64_t(AFF_WEAKEN);
        };

        magic_test_weaken.act(wolf);

        ASSERT_FALSE(spells.bodies.empty());
        EXPECT_EQ(spells.bodies[0].skill, skill_number("weaken"));
        const std::string seen = out.take(maria);
        const std::string felt = out.take(ivan);
        EXPECT_NE(seen.find("Волчица произносит заклятье жутким загробным голосом."), std::string::npos);
        if (!takes) {
            EXPECT_EQ(spells.bodies.size(), 1u);
            EXPECT_EQ(seen.find("высасывает"), std::string::npos);
            continue;
        }
        // The stolen strength is a second spell cast on the wolf itself, so it must come after
        // weaken and name the wolf as its victim.
        ASSERT_EQ(spells.bodies.size(), 2u);
        EXPECT_EQ(spells.bodies[1].skill, skill_number("giant strength"));
        EXPECT_EQ(spells.bodies[1].victim, wolf);
        EXPECT_NE(seen.find("Волчица высасывает силы Ивана!"), std::string::npos);
        EXPECT_NE(felt.find("Волчица высасывает твою силу!"), std::string::npos);
        ivan->affected_by &= ~int64_t(AFF_WEAKEN);
    }
}

TEST_F(MagicFeatureTest, NecromagicChoosesBySpellBitsAlignmentAndLevel)
{
    struct Case {
        unsigned bits;
        int alignment;
        int level;
        const char* spell;
    };
    // Bits 1 and 4 depend on the victim's alignment: from 350 up they give demonfire and dispel
    // good, below it slow. Bits 7 depend on the wolf's level: cause serious up to 44, cause
    // critical from 45 to 69, harm from 70. The numbers on both sides of each limit are tried.
    const Case cases[] = {
        {0, 0, 10, "energy drain"}, {1, 349, 10, "slow"},          {1, 350, 10, "demonfire"},
        {2, 0, 10, "weaken"},       {3, 0, 10, "curse"},           {4, -1000, 10, "slow"},
        {4, 350, 10, "dispel good"}, {5, 0, 10, "mana drain"},     {6, 0, 10, "blindness"},
        {7, 0, 44, "cause serious"}, {7, 0, 45, "cause critical"}, {7, 0, 69, "cause critical"},
        {7, 0, 70, "harm"},
    };
    // Forces the quarter roll to strike. It leaves random_bits alone; otherwise the seed search
    // below could not find all eight values.
    random_set_override(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spell) + " " + std::to_string(c.bits));
        spells.clear();
        wolf->wait = 0;
        wolf->level = c.level;
        ivan->alignment = c.alignment;
        random_seed(seed_for_magic_bits(c.bits), 0);

        magic_test_necromagic.act(wolf);

        EXPECT_EQ(checked(), std::vector<int>{skill_number(c.spell)});
    }
}

} // namespace
