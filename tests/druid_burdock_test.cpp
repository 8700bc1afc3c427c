// The druids' seeds thrown at a victim: burdock holding a walker in place,
// pollen and the sneeze, tiredness, beastspite and caustic juice, and the
// seed each of them spends.
#include "druid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "affects.h"
#include "db.h"
#include "druid_spells.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "wizard.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

namespace {

// Checks the thrown-seed spells at three depths. cast_at runs a spell's body alone,
// invoke(INVOKE_PRECHECK) runs the refusals and the spending of seeds, and cast() goes through the
// whole pipeline. The burrs and the sneeze are then tried from the side of the one who bears them,
// by walking and by calling their checks. The fixture forces the dice through one global number,
// so a test that needs a save or an exact limit must set it before the cast. The glade is shared
// by everybody in a test, and a changed sector has to be put back.
constexpr int BURDOCK_ROLL_HIGH = 512; // percent rolls of 100, ranges at their top: nobody saves
constexpr int BURDOCK_ROLL_LOW = -512; // percent rolls of 0: everybody saves
// Below the druid's own level of 50, so an effect that took its level from the caster instead of
// the cast would show.
constexpr int BURDOCK_SPELL_LEVEL = 40;

constexpr int BURDOCK_SEED_AGRIMONY = 550058;
constexpr int BURDOCK_SEED_BEASTSPITE = 550057;
constexpr int BURDOCK_SEED_TIREDNESS = 550059;
constexpr int BURDOCK_SEED_POLLEN = 550060;
constexpr int BURDOCK_SEED_CAUSTIC_JUICE = 550061;

// Ivan (level 50) is a druid in the glade, a forest, with a seed pouch;
// Maria (level 12) and a wolf stand beside him, and every output there is
// captured. Rolls are forced to BURDOCK_ROLL_HIGH unless a test pins another.
class DruidBurdockTest : public ::testing::Test {
protected:
    // The override is read here, before the body forces its own, so the destructor can restore
    // what was there before the test.
    DruidBurdockTest() : saved_override_(random_override())
    {
        druid = w.ivan;
        druid->level = 50;
        druid->act |= ACT_DRUID;
        maria = w.maria;
        for (CHAR_DATA* ch : {druid, maria})
            ch->put_in_room(w.glade, false);
        // The wolf is the mobile among the victims; tiredness and beastspite last twice as long on
        // it as on Maria, who is a player.
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        for (CHAR_DATA* ch : {druid, maria, wolf})
            out.attach(ch);
        pouch = w.give_seed_pouch(druid);
        for (int vnum : {BURDOCK_SEED_AGRIMONY, BURDOCK_SEED_BEASTSPITE, BURDOCK_SEED_TIREDNESS, BURDOCK_SEED_POLLEN,
                         BURDOCK_SEED_CAUSTIC_JUICE})
            add_seed(vnum, 100);
        // The victims fight back in other tests; here they only suffer.
        cast_is_silent = true;
        // Comes last in the setup, so the making of characters and seeds above does not run under
        // the forced rolls.
        random_set_override(BURDOCK_ROLL_HIGH);
    }
    ~DruidBurdockTest() override
    {
        // The override and cast_is_silent are global and would leak into later tests. This body
        // runs before the members are destroyed, so the undead servants are removed while the
        // world they stand in still exists.
        random_set_override(saved_override_);
        cast_is_silent = false;
        power_of_elements_forget();
        remove_undead_servants();
    }

    // Returns the seed, so that a test can watch its charges fall or stay.
    OBJ_DATA* add_seed(int vnum, int charges) { return w.add_seed(pouch, vnum, charges); }

    // The body alone, as the casting pipeline runs it after its checks.
    void cast_at(const CastFunctor& spell, int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        // The context is built but its checks are not invoked: perform is called directly. That is
        // why a spell cast this way spends no seed and asks for no mana or sneeze.
        CastContext cast(skill, BURDOCK_SPELL_LEVEL, druid, victim, source);
        spell.perform(skill, BURDOCK_SPELL_LEVEL, druid, victim, nullptr, source, nullptr, cast);
    }

    void empty_pouch()
    {
        // Destroys the first content again and again until the list is empty. This ends only
        // because destroying a seed also takes it out of the pouch; a walk over the list would
        // have to save the next one first.
        while (pouch->contains)
            destroy_object(pouch->contains);
    }

    // Null when the skill has left no affect, so tests assert on it before reading a duration. The
    // result points at the element in the list itself; tests fetch it again after a call that may
    // change the affects.
    const AFFECT* affect_of(CHAR_DATA* ch, int skill)
    {
        const int at = ch->affected.find(skill);
        return at < 0 ? nullptr : &ch->affected[unsigned(at)];
    }

    // Drops what all three have heard, so that the next comparison begins with nothing pending.
    void clear_output()
    {
        for (CHAR_DATA* ch : {druid, maria, wolf})
            out.take(ch);
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* druid = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;
    OBJ_DATA* pouch = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Burdock

TEST_F(DruidBurdockTest, BurrsHoldTheWalkerTwiceThenFallOff)
{
    maria->affected.add_group(JOIN_AVERAGE, gsn_agrimony, AFFECT_FROM_SPELL, 600, BURDOCK_SPELL_LEVEL,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_AGRIMONY)}});
    maria->recalc();
    maria->move = maria->max_move = 100;
    char none[] = "";
    // Each held step takes 240 off the duration: 600 becomes 360, then 120. The third step finds
    // less than 240 left, so the burrs fall off and the walk succeeds.
    for (int left : {360, 120}) {
        SCOPED_TRACE(left);
        // Every held step leaves a wait of 8. It is cleared so that the next check sees the wait
        // of its own step.
        maria->wait = 0;
        do_north(maria, none);
        EXPECT_EQ(maria->in_room, w.glade);
        EXPECT_EQ(out.take(maria), "Репейники мешают тебе двигаться!\r\n");
        EXPECT_EQ(maria->wait, 8);
        EXPECT_EQ(maria->move, 100) << "a held step costs nothing";
        // An ASSERT, because the next line reads through the pointer: without the affect the test
        // must stop here.
        ASSERT_NE(affect_of(maria, gsn_agrimony), nullptr);
        EXPECT_EQ(affect_of(maria, gsn_agrimony)->duration, left);
    }
    maria->wait = 0;
    do_north(maria, none);
    EXPECT_EQ(maria->in_room, w.thicket);
    // Both the affect and its bit must go. A bit left behind would keep the burrs on a character
    // who has no affect that could run out.
    EXPECT_EQ(affect_of(maria, gsn_agrimony), nullptr);
    EXPECT_FALSE(maria->affected_by & int64_t(AFF_AGRIMONY));
    // The message is searched for and not compared whole, as a completed step shows more than this
    // line.
    EXPECT_NE(out.take(maria).find("Репейник больше не мешает тебе двигаться.\r\n"), std::string::npos);
}

TEST_F(DruidBurdockTest, BurrsNeverHoldInWaterOrAirNorForEver)
{
    struct Case {
        const char* what;
        int sector;
        int duration;
        // The skill the affect is entered under. With 0 the bit is set but no affect of agrimony
        // exists, so there is nothing to shorten.
        int skill;
    };
    const Case cases[] = {
        {"swimming", SECT_WATER_SWIM, 600, gsn_agrimony},
        {"deep water", SECT_WATER_NOSWIM, 600, gsn_agrimony},
        {"under water", SECT_UNDERWATER, 600, gsn_agrimony},
        {"in the air", SECT_AIR, 600, gsn_agrimony},
        {"permanent burrs", SECT_FOREST, -1, gsn_agrimony},
        // The bit given by something else is no burr of the spell.
        {"the bit alone", SECT_FOREST, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new walker in each round, so that no affect, wait or text of the previous case is left
        // on him and affected[0] is the one added below.
        CHAR_DATA* walker = w.add_player("Walker", "Путник||а|у|а|ом|е", SEX_MALE, 10, w.glade);
        out.attach(walker);
        w.glade->sector = c.sector;
        walker->affected.add_group(JOIN_AVERAGE, c.skill, AFFECT_FROM_SPELL, c.duration, BURDOCK_SPELL_LEVEL,
                                   {{APPLY_AFFECT_BITS, int64_t(AFF_AGRIMONY)}});
        walker->recalc();
        // True means that the walker may go on, in spite of the function's name. All the cases
        // expect it, and the lines below show that nothing was charged: same duration, no wait, no
        // text.
        EXPECT_TRUE(burdock_hinders_move(walker));
        EXPECT_EQ(walker->affected[0].duration, c.duration);
        EXPECT_EQ(walker->wait, 0);
        EXPECT_EQ(out.take(walker), "");
        // The glade serves every round, and the last two cases name the forest themselves. The
        // walker is taken out too, so the walkers do not gather in the room.
        w.glade->sector = SECT_FOREST;
        walker->remove_from_room(false);
    }
}

// ---------------------------------------------------------------------------
// Pollen and the sneeze

struct BurdockSneezeCase {
    const char* what;
    int pollen_level;
    int roll;
    int duration;
    // The skill being used when the sneeze comes; its beats become the lag. -1 means that no skill
    // is involved, so a sneeze costs no wait.
    int skill;
    bool sneezes;
    // A sneeze takes 5 pulses, 100 becoming 95, but a duration of 5 stays 5: the sneeze itself
    // never ends the pollen.
    int duration_after;
    int wait_after;
};

TEST_F(DruidBurdockTest, TheSneezeShortensThePollenLagsAndClearsTheDaze)
{
    // Maria is of level 12: the chance to go on is reached by a roll of at
    // least pollen level - 12 + 50.
    const int beats = skill_table[gsn_fireball].beats;
    // Pollen of level 12 gives 12 - 12 + 50 = 50, so 49 sneezes and 50 goes on. Level 40 gives 40
    // - 12 + 50 = 78, so even 77 sneezes.
    const BurdockSneezeCase cases[] = {
        {"a low roll sneezes", 12, 49, 100, gsn_fireball, true, 95, beats},
        {"the chance itself goes on", 12, 50, 100, gsn_fireball, false, 100, 0},
        {"a strong pollen takes a higher roll", 40, 77, 100, gsn_fireball, true, 95, beats},
        {"no skill, no lag", 12, 1, 100, -1, true, 95, 0},
        {"the last pulses stay", 12, 1, 5, gsn_fireball, true, 5, beats},
    };
    for (const BurdockSneezeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes off the pollen of the previous round. Otherwise the new one would have to join it,
        // and level and duration would no longer be those of the case.
        maria->affected.release();
        maria->affected.add_group(JOIN_STRONGER, gsn_pollen, AFFECT_FROM_SPELL, c.duration, c.pollen_level,
                                  {{APPLY_AFFECT_BITS, int64_t(AFF_POLLEN)}});
        maria->recalc();
        maria->wait = 0;
        maria->daze = 30;
        clear_output();
        random_set_override(c.roll);
        // sneeze_check answers whether the action may go on, so the expectation is the reverse of
        // sneezes.
        EXPECT_EQ(sneeze_check(maria, c.skill), !c.sneezes);
        EXPECT_EQ(affect_of(maria, gsn_pollen)->duration, c.duration_after);
        EXPECT_EQ(maria->wait, c.wait_after);
        // A sneeze wipes out the whole daze; without one the 30 must stay untouched.
        EXPECT_EQ(maria->daze, c.sneezes ? 0 : 30);
        EXPECT_EQ(out.take(maria), c.sneezes ? "Ты чихаешь!\r\n" : "");
        // The druid stands in the same glade and takes no part, so his capture shows what the room
        // sees.
        EXPECT_EQ(out.take(druid), c.sneezes ? "Мария чихает!\r\n" : "");
    }
}

TEST_F(DruidBurdockTest, WithoutPollenNobodySneezes)
{
    // A roll of 1 would make Maria sneeze if she had pollen, so the quiet result comes from its
    // absence and not from luck.
    random_set_override(1);
    maria->daze = 30;
    EXPECT_TRUE(sneeze_check(maria, gsn_fireball));
    EXPECT_EQ(maria->daze, 30);
    EXPECT_EQ(out.take(maria), "");
}

TEST_F(DruidBurdockTest, ASneezingCasterCastsNothing)
{
    // Pollen of the druid's own level puts the limit at 50 - 50 + 50 = 50, and the roll of 1
    // forced below is under it.
    druid->affected.add_group(JOIN_STRONGER, gsn_pollen, AFFECT_FROM_SPELL, 100, druid->level,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_POLLEN)}});
    druid->recalc();
    druid->pcdata->learned[gsn_agrimony] = 100;
    druid->mana = 500;
    // The seeds with 100 charges are removed, so the one seed added next is the only one the cast
    // could take.
    empty_pouch();
    OBJ_DATA* seed = add_seed(BURDOCK_SEED_AGRIMONY, 2);
    random_set_override(1);
    CastContext cast(gsn_agrimony, BURDOCK_SPELL_LEVEL, druid, maria, AFFECT_FROM_SPELL);
    // The full pipeline, unlike cast_at. The sneeze has to stop it before a seed or mana is spent,
    // yet the wait of the spell is charged all the same.
    cast.cast();
    EXPECT_EQ(out.take(druid), "Ты чихаешь!\r\n");
    EXPECT_EQ(affect_of(maria, gsn_agrimony), nullptr);
    EXPECT_EQ(seed->charges, 2);
    EXPECT_EQ(druid->mana, 500);
    EXPECT_EQ(druid->wait, skill_table[gsn_agrimony].beats);
}

TEST_F(DruidBurdockTest, PollenMakesTheVictimSneezeForSeconds)
{
    cast_at(Class_spell_pollen::object, gsn_pollen, maria);
    const AFFECT* pollen = affect_of(maria, gsn_pollen);
    ASSERT_NE(pollen, nullptr);
    // Counted in seconds and not in ticks as the other seeds are, and without regard to the level
    // of the cast.
    EXPECT_EQ(pollen->duration, 25 * PULSES_PER_SECOND);
    EXPECT_EQ(pollen->level, BURDOCK_SPELL_LEVEL);
    EXPECT_TRUE(maria->affected_by & int64_t(AFF_POLLEN));
    EXPECT_EQ(out.take(druid), "Ты швыряешь в Марию облако оранжевой пыльцы!\r\nМария чихает и шмыгает носом.\r\n");
    EXPECT_EQ(out.take(maria), "Иван швыряет в тебя облако оранжевой пыльцы!\r\nТы чихаешь и шмыгаешь носом.\r\n");
}

TEST_F(DruidBurdockTest, PollenOnAServantInTheForestMayEmptyItsOrders)
{
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 50, w.glade);
    struct Case {
        const char* what;
        int sector;
        int roll;
        bool forgets;
    };
    const Case cases[] = {
        {"in the forest, a roll below 40", SECT_FOREST, 39, true},
        {"in the forest, a roll of 40", SECT_FOREST, 40, false},
        {"in a field", SECT_FIELD, 39, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new servant for each case: the earlier one already bears pollen and may have lost its
        // orders.
        CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Кость", w.glade);
        servant->undead->orders.push_back(UNDEAD_ORDER());
        w.glade->sector = c.sector;
        // Set after the servant is made, so the forced roll applies to the cast. 39 is under the
        // limit of 40 and empties the orders in the forest; in the field the same roll leaves
        // them.
        random_set_override(c.roll);
        cast_at(Class_spell_pollen::object, gsn_pollen, servant);
        // The pollen must land in every case. Without this check orders that stay could simply
        // mean that the throw had missed.
        ASSERT_NE(affect_of(servant, gsn_pollen), nullptr);
        EXPECT_EQ(servant->undead->orders.empty(), c.forgets);
    }
    w.glade->sector = SECT_FOREST;
}

// ---------------------------------------------------------------------------
// Agrimony, tiredness and beastspite

TEST_F(DruidBurdockTest, AgrimonyStopsTheSneakingAndHoldsForTicks)
{
    // The sneaking is given as a real affect with its bit, so the test can demand that the spell
    // removes both and does not merely mask the bit.
    maria->affected.add_group(JOIN_STRONGER, gsn_sneak, AFFECT_FROM_SKILL, 2, 12,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_SNEAK)}});
    maria->recalc();
    cast_at(Class_spell_agrimony::object, gsn_agrimony, maria);
    const AFFECT* burrs = affect_of(maria, gsn_agrimony);
    ASSERT_NE(burrs, nullptr);
    // Three whole ticks, a fixed length. Walking shortens it in steps, as the test of the held
    // walker shows.
    EXPECT_EQ(burrs->duration, 3 * PULSES_PER_TICK);
    EXPECT_TRUE(maria->affected_by & int64_t(AFF_AGRIMONY));
    EXPECT_EQ(affect_of(maria, gsn_sneak), nullptr);
    EXPECT_FALSE(maria->affected_by & int64_t(AFF_SNEAK));
    EXPECT_EQ(out.take(druid), "Ты достаешь колючий репейник и бросаешь в Марию!\r\n"
                               "Репейник превращается в тысячу и облепляет Марию со всех сторон!\r\n");
    EXPECT_EQ(out.take(maria), "Иван достает колючий репейник и бросает в тебя!\r\n"
                               "Репейник превращается в тысячу и облепляет тебя со всех сторон!\r\n");
}

TEST_F(DruidBurdockTest, TirednessWeakensTheLegsLongerOnMobiles)
{
    cast_at(Class_spell_tiredness::object, gsn_tiredness, maria);
    const int ticks = skill_table[gsn_tiredness].duration;
    const AFFECT* tired = affect_of(maria, gsn_tiredness);
    ASSERT_NE(tired, nullptr);
    EXPECT_EQ(tired->duration, ticks * PULSES_PER_TICK);
    EXPECT_TRUE(maria->affected_by & int64_t(AFF_TIREDNESS));
    bool strength = false;
    // One cast enters several affects under the same type, and affect_of returns only one of them,
    // so the one that lowers strength is looked for by its apply.
    for (const AFFECT& af : maria->affected)
        if (af.type == gsn_tiredness && af.apply == APPLY_STR) {
            strength = true;
            // The loss grows with the level of the cast: -40 / 10 = -4.
            EXPECT_EQ(af.modifier, -BURDOCK_SPELL_LEVEL / 10);
        }
    EXPECT_TRUE(strength);
    EXPECT_EQ(out.take(druid), "Ты достаешь зелёный волосатый шарик и бросаешь в Марию!\r\n"
                               "Облако ярко-жёлтых лепестков окружает Марию.\r\n");
    EXPECT_EQ(out.take(maria), "Иван достает зелёный волосатый шарик и бросает в тебя!\r\n"
                               "Облако ярко-жёлтых лепестков окружает тебя, твои ноги становятся ватными...\r\n");

    cast_at(Class_spell_tiredness::object, gsn_tiredness, wolf);
    ASSERT_NE(affect_of(wolf, gsn_tiredness), nullptr);
    // The base comes from the skill table, so a change there keeps the test true; what is fixed
    // here is the factor of two for a mobile.
    EXPECT_EQ(affect_of(wolf, gsn_tiredness)->duration, 2 * ticks * PULSES_PER_TICK);
}

TEST_F(DruidBurdockTest, BeastspiteCursesLongerOnMobiles)
{
    cast_at(Class_spell_beastspite::object, gsn_beastspite, maria);
    const int ticks = skill_table[gsn_beastspite].duration;
    ASSERT_NE(affect_of(maria, gsn_beastspite), nullptr);
    EXPECT_EQ(affect_of(maria, gsn_beastspite)->duration, ticks * PULSES_PER_TICK);
    EXPECT_TRUE(maria->affected_by & int64_t(AFF_BEASTSPITE));
    EXPECT_EQ(out.take(maria), "Иван разжёвывает ярко-красную ягоду и плюёт тебе в лицо!\r\n"
                               "Прямое попадание! Красная кашица с шипением впитывается в твою кожу.\r\n");
    EXPECT_EQ(out.take(druid), "Ты разжёвываешь ярко-красную ягоду и плюёшь в лицо Марии!\r\n"
                               "Прямое попадание! Красная кашица с шипением впитывается в кожу жертвы.\r\n");

    cast_at(Class_spell_beastspite::object, gsn_beastspite, wolf);
    ASSERT_NE(affect_of(wolf, gsn_beastspite), nullptr);
    EXPECT_EQ(affect_of(wolf, gsn_beastspite)->duration, 2 * ticks * PULSES_PER_TICK);
}

// The thrown seeds share their miss, their "already" and their refusal of
// the caster himself.
struct BurdockThrownSeed {
    const char* name;
    const CastFunctor* spell;
    // A pointer to the skill number, so that its value is read when a test runs and not when this
    // table is built.
    int* skill;
    const char* already; // to the caster; null: the spell joins whatever is there
};

const BurdockThrownSeed burdock_thrown_seeds[] = {
    {"agrimony", &Class_spell_agrimony::object, &gsn_agrimony, nullptr},
    {"pollen", &Class_spell_pollen::object, &gsn_pollen, "Мария уже шмыгает носом.\r\n"},
    {"tiredness", &Class_spell_tiredness::object, &gsn_tiredness, "Мария уже проклята усталостью.\r\n"},
    {"beastspite", &Class_spell_beastspite::object, &gsn_beastspite, "Мария уже проклята.\r\n"},
};

TEST_F(DruidBurdockTest, ASavedThrowMisses)
{
    random_set_override(BURDOCK_ROLL_LOW);
    for (const BurdockThrownSeed& s : burdock_thrown_seeds) {
        SCOPED_TRACE(s.name);
        clear_output();
        // The low rolls make Maria save, so a loud throw is seen and ends in a miss. No affect may
        // remain from it.
        cast_at(*s.spell, *s.skill, maria);
        EXPECT_EQ(affect_of(maria, *s.skill), nullptr);
        const std::string seen = out.take(druid);
        EXPECT_NE(seen.find("Мимо!\r\n"), std::string::npos) << seen;
        // An object's cast throws nothing in view and misses silently.
        cast_at(*s.spell, *s.skill, maria, AFFECT_FROM_WAND);
        EXPECT_EQ(out.take(druid), "");
    }
}

TEST_F(DruidBurdockTest, AnUnmovableCurseIsAlreadyThere)
{
    for (const BurdockThrownSeed& s : burdock_thrown_seeds) {
        // Agrimony has no such message, since it joins burrs already there, so it is left out of
        // this test.
        if (!s.already)
            continue;
        SCOPED_TRACE(s.name);
        // A quest's own affect takes no join.
        maria->affected.add_group(JOIN_STRONGER, *s.skill, AFFECT_FROM_QUEST, 1, 1, {{APPLY_NONE, 0}});
        // The quest's affect keeps the spell from joining, and the caster is told so. Rolls are at
        // their top here, so a save cannot be the reason for the failure.
        cast_at(*s.spell, *s.skill, maria);
        const std::string seen = out.take(druid);
        EXPECT_NE(seen.find(s.already), std::string::npos) << seen;
        // Only a loud cast hears it.
        cast_at(*s.spell, *s.skill, maria, AFFECT_FROM_WAND);
        EXPECT_EQ(out.take(druid), "");
        clear_output();
    }
}

TEST_F(DruidBurdockTest, SeedsAreNotThrownAtOneself)
{
    empty_pouch();
    // Each seed has two charges and is remembered, so the loop at the end can tell whether any of
    // the refused casts took one.
    OBJ_DATA* seeds[] = {add_seed(BURDOCK_SEED_AGRIMONY, 2), add_seed(BURDOCK_SEED_POLLEN, 2), add_seed(BURDOCK_SEED_TIREDNESS, 2),
                         add_seed(BURDOCK_SEED_BEASTSPITE, 2)};
    for (const BurdockThrownSeed& s : burdock_thrown_seeds) {
        SCOPED_TRACE(s.name);
        // Caster and victim are the same druid, which the precheck must refuse for each of these
        // spells. The wand's cast below is refused as well, only without a word.
        CastContext own(*s.skill, BURDOCK_SPELL_LEVEL, druid, druid, AFFECT_FROM_SPELL);
        EXPECT_FALSE(own.invoke(INVOKE_PRECHECK));
        EXPECT_EQ(out.take(druid), "У тебя ничего не получилось.\r\n");
        CastContext wand(*s.skill, BURDOCK_SPELL_LEVEL, druid, druid, AFFECT_FROM_WAND);
        EXPECT_FALSE(wand.invoke(INVOKE_PRECHECK));
        EXPECT_EQ(out.take(druid), "");
        EXPECT_EQ(affect_of(druid, *s.skill), nullptr);
    }
    // The right seed was in the pouch each time, so the unchanged charges show that the refusal
    // comes before the spending.
    for (OBJ_DATA* seed : seeds)
        EXPECT_EQ(seed->charges, 2);
}

// ---------------------------------------------------------------------------
// Caustic juice

TEST_F(DruidBurdockTest, CausticJuiceBurnsAndInTheForestMayDaze)
{
    struct Case {
        const char* what;
        int sector;
        int roll;
        bool dazed;
    };
    const Case cases[] = {
        {"a forest, a roll below 20", SECT_FOREST, 19, true},
        {"a forest, a roll of 20", SECT_FOREST, 20, false},
        {"a field", SECT_FIELD, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = w.add_mobile(w.wolf_proto, w.glade);
        // Enough hit points to outlive the burn, so the loss can be measured on a living victim
        // and the daze read afterwards.
        victim->hit = victim->max_hit = 100000;
        victim->daze = 0;
        w.glade->sector = c.sector;
        // The limit is 20: a roll of 19 in the forest dazes for 18, a roll of 20 does not, and in
        // the field 19 does not either. The burn itself is expected in all three.
        random_set_override(c.roll);
        cast_at(Class_spell_caustic_juice::object, gsn_caustic_juice, victim);
        EXPECT_LT(victim->hit, 100000);
        EXPECT_EQ(victim->daze, c.dazed ? 18 : 0);
    }
    w.glade->sector = SECT_FOREST;
}

// ---------------------------------------------------------------------------
// Seeds

struct BurdockSeedCase {
    const char* name;
    const CastFunctor* spell;
    int* skill;
    // The seed this spell must take. The pairs are what the tests below check, so a new thrown
    // seed needs its row here.
    int vnum;
};

const BurdockSeedCase burdock_seed_cases[] = {
    {"agrimony", &Class_spell_agrimony::object, &gsn_agrimony, BURDOCK_SEED_AGRIMONY},
    {"pollen", &Class_spell_pollen::object, &gsn_pollen, BURDOCK_SEED_POLLEN},
    {"tiredness", &Class_spell_tiredness::object, &gsn_tiredness, BURDOCK_SEED_TIREDNESS},
    {"beastspite", &Class_spell_beastspite::object, &gsn_beastspite, BURDOCK_SEED_BEASTSPITE},
    {"caustic juice", &Class_spell_caustic_juice::object, &gsn_caustic_juice, BURDOCK_SEED_CAUSTIC_JUICE},
};

TEST_F(DruidBurdockTest, EachThrowSpendsItsOwnSeed)
{
    empty_pouch();
    for (const BurdockSeedCase& c : burdock_seed_cases) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* victim = w.add_mobile(w.wolf_proto, w.glade);
        victim->hit = victim->max_hit = 100000;
        // Seeds of earlier rounds stay in the pouch with one charge left. A spell that took a seed
        // of the wrong kind would leave this one at 2 and fail.
        OBJ_DATA* seed = add_seed(c.vnum, 2);
        CastContext cast(*c.skill, BURDOCK_SPELL_LEVEL, druid, victim, AFFECT_FROM_SPELL);
        // The precheck alone already spends the seed, 2 becoming 1; the body of the spell is not
        // run here.
        EXPECT_TRUE(cast.invoke(INVOKE_PRECHECK));
        EXPECT_EQ(seed->charges, 1);
        // A wand's cast needs no seed.
        CastContext wand(*c.skill, BURDOCK_SPELL_LEVEL, druid, victim, AFFECT_FROM_WAND);
        EXPECT_TRUE(wand.invoke(INVOKE_PRECHECK));
        EXPECT_EQ(seed->charges, 1);
        clear_output();
    }
}

TEST_F(DruidBurdockTest, WithoutASeedNothingIsThrown)
{
    // The fixture fills the pouch with all five kinds, so they are removed; the pouch itself stays
    // with the druid and only the seeds are lacking.
    empty_pouch();
    for (const BurdockSeedCase& c : burdock_seed_cases) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* victim = w.add_mobile(w.wolf_proto, w.glade);
        victim->hit = victim->max_hit = 100000;
        CastContext cast(*c.skill, BURDOCK_SPELL_LEVEL, druid, victim, AFFECT_FROM_SPELL);
        // The refusal comes from the precheck, before anything is thrown: the victim keeps all its
        // hit points and bears no affect, which covers the burning juice as well as the curses.
        EXPECT_FALSE(cast.invoke(INVOKE_PRECHECK));
        EXPECT_EQ(out.take(druid), "У тебя нет нужных семян.\r\n");
        EXPECT_EQ(victim->hit, 100000);
        EXPECT_EQ(affect_of(victim, *c.skill), nullptr);
    }
}

} // namespace
