// Taming a wild animal through the group command, each condition that
// refuses it and the order they are asked in; anesthesia, the energy and
// mnemonic trances and the wild fusion with their seeds, positions and
// "already" texts.
#include "druid_spells.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "affects.h"
#include "effects.h"
#include "fight.h"
#include "group.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Seed kinds are known by number: this one serves taming, and the four in the scene's constructor
// serve one spell each.
constexpr int TAME_SEED = 550055;
// Serves as the druid's own level too. The refusal for an animal above the druid is built from it
// as 51, and the hitroll penalty of anesthesia is derived from it.
constexpr int SPELL_LEVEL = 50;
constexpr const char* NO_SEED = "У тебя нет нужных семян.\r\n";

// Ivan, a level 50 druid with every druid skill at 100, stands in the
// square with Maria and a wild she-wolf of level 5; his pouch holds a seed
// of three charges for taming and for each of the four spells. Every roll
// gives 1 unless a test pins another. Tables make one scene per row.
class TameScene {
public:
    // The override is read before the constructor pins it to 1, and the destructor puts it back.
    // Scenes built one after another in a loop therefore each start from the same value.
    TameScene() : saved_override_(random_override())
    {
        druid->level = SPELL_LEVEL;
        druid->act |= ACT_DRUID;
        for (int sn : {gsn_tame, gsn_anesthesia, gsn_energy_trance, gsn_mnemonic_trance, gsn_wild_fusion})
            druid->pcdata->learned[sn] = 100;
        pouch = w.give_seed_pouch(druid);
        // Kept by number, so a test can empty one seed and check that the others were left alone.
        for (int vnum : {TAME_SEED, 550053, 550037, 550052, 550054})
            seeds[vnum] = add_seed(vnum, 3);
        // Assigned, not added: the wolf is an animal and nothing else, so the refusal rows can
        // switch on one further form at a time.
        wolf->form_flags = FORM_ANIMAL;
        out.attach(druid);
        out.attach(w.maria);
        random_set_override(1);
    }
    ~TameScene() { random_set_override(saved_override_); }
    // A copy would restore the override a second time and keep pointers into the first scene's
    // world.
    TameScene(const TameScene&) = delete;
    TameScene& operator=(const TameScene&) = delete;

    OBJ_DATA* add_seed(int vnum, int charges) { return w.add_seed(pouch, vnum, charges); }
    // A fox following the druid in his group, as a tamed one does.
    CHAR_DATA* add_follower()
    {
        // The prototype is made once and shared, so four or five followers can be added without
        // registering its number again.
        if (!fox_proto)
            fox_proto = w.add_mob_proto(w.forest, 5090, "лиса fox", "лис|а|ы|е|у|ой|е");
        CHAR_DATA* follower = w.add_mobile(fox_proto, w.square);
        // The fox first gets its master and then joins his group, so it counts both as a follower
        // and as a member.
        Add_follower(follower, druid);
        group_add_member(druid, follower);
        return follower;
    }
    void group(CHAR_DATA* ch, const char* argument)
    {
        // The command gets a writable buffer of its own instead of a string literal. snprintf cuts
        // anything over 63 characters.
        char line[64];
        snprintf(line, sizeof line, "%s", argument);
        do_group(ch, line);
    }
    // The spell cast of the druid's own will: pre-check and body.
    bool cast(int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        // The druid is the caster in every cast; source alone says whether it counts as his own
        // spell or as that of an object such as a potion or scroll.
        CastContext context(skill, SPELL_LEVEL, druid, victim, source);
        return context.invoke(INVOKE_PRECHECK);
    }
    // Either sign is enough. The charm bit also catches a wolf tamed by somebody else, whose
    // master would not be the druid.
    bool tamed() const { return wolf->master == druid || (uint64_t(wolf->affected_by) & AFF_CHARM); }

    // Must stay the first member: the initializers of druid and wolf below take their characters
    // from it.
    TinyWorld w;
    CHAR_DATA* druid = w.ivan;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    OBJ_DATA* pouch = nullptr;
    MOB_INDEX_DATA* fox_proto = nullptr;
    std::map<int, OBJ_DATA*> seeds;
    OutputCapture out;

private:
    int saved_override_;
};

// Joins the scene to a gtest fixture for tests with a single scene. Tests that walk a table build
// a TameScene per row instead, so no row sees what an earlier one left.
class DruidTameTest : public ::testing::Test, public TameScene {};

// ---------------------------------------------------------------------------
// Taming

TEST_F(DruidTameTest, GroupingAWildAnimalTamesItIntoTheGroup)
{
    // Makes sure the learned value reaches the roll unchanged; the limit of 90 on the next line
    // rests on it.
    ASSERT_EQ(get_skill(druid, gsn_tame), 100);
    random_set_override(90); // the highest roll the skill of 100 lets through
    group(druid, "wolf");

    EXPECT_EQ(wolf->master, druid);
    // Master and leader are separate links: the first makes the wolf a follower, the second a
    // member of the group. Taming has to set both.
    EXPECT_EQ(wolf->leader, druid);
    EXPECT_TRUE(in_same_group(druid, wolf));
    EXPECT_STREQ(group_invariant_fault(), "");
    const int charm = wolf->affected.find(gsn_charm_person);
    ASSERT_GE(charm, 0);
    // The affect is of the charm person kind, but its origin is a skill, which tells a tamed
    // animal from one charmed by a spell.
    EXPECT_EQ(wolf->affected[unsigned(charm)].origin, AFFECT_FROM_SKILL);
    EXPECT_LT(wolf->affected[unsigned(charm)].duration, 0) << "tamed for good";
    // The wolf's own level of 5, not the druid's 50.
    EXPECT_EQ(wolf->affected[unsigned(charm)].level, wolf->level);
    EXPECT_TRUE(uint64_t(wolf->affected_by) & AFF_CHARM);
    EXPECT_EQ(seeds[TAME_SEED]->charges, 2);
    // Searched for and not compared whole, so other lines printed while the wolf joins do not
    // matter.
    EXPECT_NE(out.take(w.maria).find("Иван укротил волчицу."), std::string::npos);
    EXPECT_NE(out.take(druid).find("Ты укротил волчицу."), std::string::npos);
}

TEST_F(DruidTameTest, OnlyTheDruidMarkLetsTheGroupCommandTame)
{
    // The bit the command once asked is another flag of a player's act word.
    w.maria->act |= 0x80;
    // Without the druid mark the command treats the wolf like any stranger and refuses to group
    // it.
    group(w.maria, "wolf");
    EXPECT_EQ(out.take(w.maria), "Волчица не принадлежит тебе.\r\n");
    // Maria would be the master had she tamed it, so the half of tamed() that looks at the charm
    // bit is the one that counts here.
    EXPECT_FALSE(tamed());
}

TEST(DruidTame, FourFollowersOrNoSeedForAnImmortalStillTame)
{
    struct Row {
        const char* name;
        std::function<void(TameScene&)> setup;
        // What the seed must hold afterwards: three less one when it is spent, or the zero set by
        // the immortal's row, which shows that nothing is taken below zero.
        int charges_left;
    };
    const Row rows[] = {
        {"four mobiles already follow", [](TameScene& t) {
             // Four is the most that still lets a wolf in, as the fifth; the refusal table has the
             // row with five.
             for (int i = 0; i < 4; ++i)
                 t.add_follower();
         }, 2},
        {"an immortal needs no seed", [](TameScene& t) {
             // Trust is raised and the level left at 50, so the exemption comes from trust alone.
             t.druid->trust = LEVEL_IMMORTAL;
             t.seeds[TAME_SEED]->charges = 0;
         }, 0},
    };
    for (const Row& row : rows) {
        TameScene t;
        row.setup(t);
        // Calls the taming itself, without the group command in front of it.
        tame_animal(t.druid, t.wolf);
        EXPECT_EQ(t.wolf->master, t.druid) << row.name;
        EXPECT_TRUE(in_same_group(t.druid, t.wolf)) << row.name;
        EXPECT_EQ(t.seeds[TAME_SEED]->charges, row.charges_left) << row.name;
    }
}

// Each condition of taming, in the order they are asked; each breaks one.
struct TameRefusal {
    const char* name;
    // Breaks one condition of a scene in which taming would succeed. It must also work after the
    // steps of the rows before it, because one test applies several in turn.
    std::function<void(TameScene&)> breaks;
    const char* text;
};

// The order of rows is part of the test: moving one changes what the cumulative test expects. Many
// rows share the text of being ignored, so that test tells the order between different texts, not
// among these rows. The last row forces 91, one above the 90 that a skill of 100 allows.
const TameRefusal tame_refusals[] = {
    {"no_skill", [](TameScene& t) { t.druid->pcdata->learned[gsn_tame] = 0; },
     "Ты не умеешь приручать зверей.\r\n"},
    {"no_seed", [](TameScene& t) { t.seeds[TAME_SEED]->charges = 0; },
     "У тебя есть подходящие семена, но они не заряжены магией.\r\n"},
    {"animal_does_not_see", [](TameScene& t) { t.wolf->affected_by |= int64_t(AFF_BLIND); },
     "Волчица не видит тебя.\r\n"},
    {"animal_elsewhere", [](TameScene& t) { t.wolf->put_in_room(t.w.market, false); }, "Волчица не видит тебя.\r\n"},
    {"animal_fights", [](TameScene& t) { begin_fighting(t.wolf, t.w.maria); },
     "Волчица сейчас немного занята.\r\n"},
    {"druid_not_standing", [](TameScene& t) { t.druid->position = POS_RESTING; }, "Волчица игнорирует тебя.\r\n"},
    {"animal_asleep", [](TameScene& t) { t.wolf->position = POS_SLEEPING; }, "Волчица игнорирует тебя.\r\n"},
    {"a_pet", [](TameScene& t) { t.wolf->act |= ACT_PET; }, "Волчица игнорирует тебя.\r\n"},
    {"sentient", [](TameScene& t) { t.wolf->form_flags |= FORM_SENTIENT; }, "Волчица игнорирует тебя.\r\n"},
    {"undead", [](TameScene& t) { t.wolf->form_flags |= FORM_UNDEAD; }, "Волчица игнорирует тебя.\r\n"},
    {"not_an_animal", [](TameScene& t) { t.wolf->form_flags &= ~FORM_ANIMAL; }, "Волчица игнорирует тебя.\r\n"},
    {"animal_above_the_druid", [](TameScene& t) { t.wolf->level = SPELL_LEVEL + 1; },
     "Волчица игнорирует тебя.\r\n"},
    {"animal_has_a_master", [](TameScene& t) { Add_follower(t.wolf, t.w.maria); }, "Волчица игнорирует тебя.\r\n"},
    {"druid_charmed", [](TameScene& t) { t.druid->affected_by |= int64_t(AFF_CHARM); },
     "Волчица игнорирует тебя.\r\n"},
    {"five_mobiles_follow", [](TameScene& t) {
         // Together with the row of four that succeeds, this fixes the limit: with five mobiles
         // following, a sixth is refused.
         for (int i = 0; i < 5; ++i)
             t.add_follower();
     }, "Волчица игнорирует тебя.\r\n"},
    {"roll_above_skill_less_ten", [](TameScene&) { random_set_override(91); }, "Волчица игнорирует тебя.\r\n"},
};

// The parameter is an index and not a row, so that a test can go on from its row to the later
// ones.
class TameRefusalTest : public DruidTameTest, public ::testing::WithParamInterface<size_t> {
protected:
    // Only the row's text, and nothing tamed or spent.
    void expect_refused(const TameRefusal& row)
    {
        // Breaking a condition may print lines of its own, as starting a fight or following can;
        // they are dropped before the attempt.
        out.take(druid);
        tame_animal(druid, wolf);
        EXPECT_EQ(out.take(druid), row.text) << row.name;
        // Not compared with null, because in one row the wolf rightly follows Maria.
        EXPECT_NE(wolf->master, druid) << row.name;
        EXPECT_FALSE(in_same_group(druid, wolf)) << row.name;
        const int charges = seeds[TAME_SEED]->charges;
        // 3 is the untouched seed and 0 the one emptied by the row without a charged seed. A spent
        // charge would show as 2.
        EXPECT_TRUE(charges == 3 || charges == 0) << row.name << ": a refusal spends no seed";
    }
};

TEST_P(TameRefusalTest, TheConditionAloneRefuses)
{
    const TameRefusal& row = tame_refusals[GetParam()];
    // The fixture is itself a TameScene, so the row changes this test's own wolf, druid and pouch.
    row.breaks(*this);
    expect_refused(row);
}

TEST_P(TameRefusalTest, TheFirstBrokenConditionSpeaks)
{
    // This one and every later condition broken: only this one's text.
    for (size_t i = GetParam(); i < std::size(tame_refusals); ++i)
        tame_refusals[i].breaks(*this);
    // For the row about seeds, for example, the wolf is also blind, away and fighting by now, yet
    // the druid must hear just about the uncharged seeds.
    expect_refused(tame_refusals[GetParam()]);
}

// Range leaves out its end, so the indices run from 0 to 15 for the sixteen rows and a new row is
// picked up by itself.
INSTANTIATE_TEST_SUITE_P(Conditions, TameRefusalTest, ::testing::Range(size_t(0), std::size(tame_refusals)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // gtest accepts letters, digits and underscores in a test name, hence
                             // the underscores in this table where the looped tables use spaces.
                             return std::string(tame_refusals[info.param].name);
                         });

// ---------------------------------------------------------------------------
// Seeds of the spells

TEST(DruidTame, EachSpellWantsItsOwnSeedAndSpendsOne)
{
    struct Row {
        const char* name;
        int skill;
        int vnum;
    };
    // The numbers must match those the scene puts in the pouch; seeds[] with an unknown one would
    // give a null pointer.
    const Row rows[] = {{"anesthesia", gsn_anesthesia, 550053},
                        {"energy trance", gsn_energy_trance, 550037},
                        {"mnemonic trance", gsn_mnemonic_trance, 550052},
                        {"wild fusion", gsn_wild_fusion, 550054}};
    for (const Row& row : rows) {
        TameScene t;
        t.druid->position = POS_RESTING; // the trances want it
        // Below the maximum, because the energy trance refuses a druid whose mana is full and
        // would hide the answer about the seed.
        t.druid->mana = 1;
        // The seed stays in the pouch without charges, so the text speaks of uncharged seeds and
        // not of missing ones.
        t.seeds[row.vnum]->charges = 0;
        EXPECT_FALSE(t.cast(row.skill, t.druid)) << row.name;
        EXPECT_EQ(t.out.take(t.druid), "У тебя есть подходящие семена, но они не заряжены магией.\r\n") << row.name;

        t.seeds[row.vnum]->charges = 2;
        // Cast in the same scene as the refusal, so it also shows that the refused attempt left
        // nothing behind that would stop this one.
        EXPECT_TRUE(t.cast(row.skill, t.druid)) << row.name;
        EXPECT_EQ(t.seeds[row.vnum]->charges, 1) << row.name;
        // The other four seeds, the taming one included, must keep all three charges.
        for (const auto& [vnum, seed] : t.seeds) {
            if (vnum != row.vnum) {
                EXPECT_EQ(seed->charges, 3) << row.name << " spent seed " << vnum;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Anesthesia

TEST(DruidTame, AnesthesiaClearsDazeAndHeadacheAndLastsSeconds)
{
    struct Row {
        const char* name;
        bool on_self;
        int pulses; // the row's 10 seconds on the druid himself, else 5
    };
    // Half as long on another as on the druid himself: 5 seconds against 10, given in pulses
    // because the affect counts in them.
    for (const Row& row : {Row{"on another", false, 5 * PULSES_PER_SECOND},
                           Row{"on himself", true, 10 * PULSES_PER_SECOND}}) {
        TameScene t;
        CHAR_DATA* victim = row.on_self ? t.druid : t.w.maria;
        victim->daze = 30;
        // Asserted, because without a headache in place the later check that it is gone would
        // prove nothing.
        ASSERT_TRUE(headache_char(victim, AFFECT_FROM_SPELL, 5, 40)) << row.name;
        ASSERT_TRUE(t.cast(gsn_anesthesia, victim)) << row.name;

        EXPECT_EQ(victim->daze, 0) << row.name;
        EXPECT_LT(victim->affected.find(gsn_headache), 0) << row.name;
        const int at = victim->affected.find(gsn_anesthesia);
        ASSERT_GE(at, 0) << row.name;
        EXPECT_EQ(victim->affected[unsigned(at)].duration, row.pulses) << row.name;
        EXPECT_TRUE(uint64_t(victim->affected_by) & AFF_ANESTHESIA) << row.name;
        // An anesthesia affect may come in several parts of the same type, and find gives one
        // index, so the part that lowers hitroll is sought by its apply. Integer division makes it
        // 50 / 8 = 6, a modifier of -6.
        bool hitroll = false;
        for (const AFFECT& af : victim->affected)
            if (af.type == gsn_anesthesia && af.apply == APPLY_HITROLL)
                hitroll = af.modifier == -(SPELL_LEVEL / 8);
        EXPECT_TRUE(hitroll) << row.name;

        // Compared whole below, and nothing was taken from the capture before. So neither the
        // headache given above nor its removal may print anything to the victim.
        const char* felt = "Тебе кажется, что твоё тело исчезло, остался лишь разум.\r\n";
        if (row.on_self) {
            EXPECT_EQ(t.out.take(t.druid), felt);
        } else {
            EXPECT_EQ(t.out.take(t.w.maria), felt);
            EXPECT_EQ(t.out.take(t.druid), "Теперь Мария не чувствует боли.\r\n");
        }
    }
}

// The "already" texts of anesthesia and wild fusion, which casts made by
// objects do not hear.
TEST(DruidTame, AlreadyTextsOnSelfAndAnotherAreQuietForObjects)
{
    // Each text belongs to the second of two casts. The first is the druid's own spell in every
    // row, so source decides just whether the repeat is heard.
    struct Row {
        const char* name;
        int skill;
        bool on_self;
        int source;
        const char* text;
    };
    const Row rows[] = {
        {"anesthesia on himself", gsn_anesthesia, true, AFFECT_FROM_SPELL, "Твоё тело уже нечувствительно.\r\n"},
        {"anesthesia on another", gsn_anesthesia, false, AFFECT_FROM_SPELL,
         "Тело Марии уже нечувствительно к боли.\r\n"},
        {"anesthesia from a potion", gsn_anesthesia, false, AFFECT_FROM_POTION, ""},
        {"fusion on himself", gsn_wild_fusion, true, AFFECT_FROM_SPELL, "Гр-р-р-р-р... Ухх!\r\n"},
        {"fusion on another", gsn_wild_fusion, false, AFFECT_FROM_SPELL,
         "Мария выглядит достаточно сумасшедшей.\r\n"},
        {"fusion from a scroll", gsn_wild_fusion, true, AFFECT_FROM_SCROLL, ""},
    };
    for (const Row& row : rows) {
        TameScene t;
        CHAR_DATA* victim = row.on_self ? t.druid : t.w.maria;
        ASSERT_TRUE(t.cast(row.skill, victim)) << row.name;
        // Removes the texts of the successful cast, so an empty string in the table really means
        // silence on the repeat.
        t.out.take(t.druid);
        // The result is left unchecked: this test is about the text alone. The scene's three
        // charges are enough for both casts.
        t.cast(row.skill, victim, row.source);
        EXPECT_EQ(t.out.take(t.druid), row.text) << row.name;
    }
}

// ---------------------------------------------------------------------------
// The trances

TEST(DruidTame, TrancesAreEnteredOnlySittingOrResting)
{
    struct Row {
        const char* name;
        int skill;
        const char* refusal;
    };
    for (const Row& row : {Row{"energy", gsn_energy_trance, "Для входа в энергетический транс надо сесть и расслабиться.\r\n"},
                           Row{"mnemonic", gsn_mnemonic_trance,
                               "Для входа в мнемонический транс надо сесть и расслабиться.\r\n"}}) {
        // A new scene for each position, ten in all, because a trance entered once would change
        // the answer for the next position.
        for (int position : {POS_SLEEPING, POS_RESTING, POS_SITTING, POS_FIGHTING, POS_STANDING}) {
            TameScene t;
            t.druid->position = position;
            // The energy trance would refuse full mana even when sitting, so the position must be
            // the one thing that can stop the cast.
            t.druid->mana = 1;
            const bool relaxed = position == POS_RESTING || position == POS_SITTING;
            EXPECT_EQ(t.cast(row.skill, t.druid), relaxed) << row.name << " at " << position;
            // A success prints a text that differs between the trances, so there it is enough that
            // the refusal is absent; a refusal must be the whole output.
            const std::string told = t.out.take(t.druid);
            if (relaxed)
                EXPECT_EQ(told.find(row.refusal), std::string::npos) << row.name << " at " << position;
            else
                EXPECT_EQ(told, row.refusal) << row.name << " at " << position;
            // A refusal over the position keeps all three charges; an accepted trance leaves two.
            EXPECT_EQ(t.seeds[row.skill == gsn_energy_trance ? 550037 : 550052]->charges, relaxed ? 2 : 3);
        }
    }
}

TEST_F(DruidTameTest, EnergyTranceFillsManaUnlessItIsFull)
{
    druid->position = POS_SITTING;
    druid->max_mana = 500;
    // Equal to the maximum, the edge at which the trance has nothing to add. It then refuses
    // without spending a seed.
    druid->mana = 500;
    EXPECT_FALSE(cast(gsn_energy_trance, druid));
    EXPECT_EQ(out.take(druid), "У тебя уже достаточно маны.\r\n");
    EXPECT_EQ(seeds[550037]->charges, 3);

    druid->mana = 12;
    EXPECT_TRUE(cast(gsn_energy_trance, druid));
    // Filled to the maximum in one go: from 12 straight to 500.
    EXPECT_EQ(druid->mana, 500);
    EXPECT_EQ(out.take(druid), "Ты на мгновение теряешь сознание, ощущая, как неведомые силы вливаются в тебя.\r\n");
}

TEST_F(DruidTameTest, MnemonicTranceGivesItsBitOnce)
{
    druid->position = POS_RESTING;
    EXPECT_TRUE(cast(gsn_mnemonic_trance, druid));
    EXPECT_TRUE(uint64_t(druid->affected_by) & AFF_MNEMONIC);
    const int at = druid->affected.find(gsn_mnemonic_trance);
    ASSERT_GE(at, 0);
    // Ten ticks, turned into the pulses in which affects are counted.
    EXPECT_EQ(druid->affected[unsigned(at)].duration, 10 * PULSES_PER_TICK);
    EXPECT_EQ(out.take(druid), "Ты узнаёшь много нового... ах, нет, это всего лишь забытые воспоминания...\r\n");

    // The first cast left the affect in place, so this one meets it. Just the text is checked,
    // whether or not the repeat counts as a cast.
    cast(gsn_mnemonic_trance, druid);
    EXPECT_EQ(out.take(druid), "Ты уже в трансе.\r\n");
}

// ---------------------------------------------------------------------------
// Wild fusion

TEST_F(DruidTameTest, WildFusionBaresTheWildNature)
{
    EXPECT_TRUE(cast(gsn_wild_fusion, druid));
    EXPECT_TRUE(uint64_t(druid->affected_by) & AFF_WILD_FUSION);
    const int at = druid->affected.find(gsn_wild_fusion);
    ASSERT_GE(at, 0);
    // The length comes from the spell's table row, so a change there does not break the test.
    EXPECT_EQ(druid->affected[unsigned(at)].duration, skill_table[gsn_wild_fusion].duration * PULSES_PER_TICK);
    EXPECT_EQ(out.take(druid), "Налёт цивилизованности покидает тебя, обнажая дикое естество.\r\n");
    // The druid reads of himself in the second person, while onlookers get his name in the
    // genitive. Both texts are compared whole, so a line sent to the wrong reader would show.
    EXPECT_EQ(out.take(w.maria), "В глазах Ивана появляется сумасшедший блеск.\r\n");
}

} // namespace
