// The bolts, touches, cause and harm and the divine damage spells: their
// damage with forced spreads and saves, what follows it, and the texts of
// their refusals.
#include "magic1_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "affects.h"
#include "character.h"
#include "fight.h"
#include "magic.h"
#include "manuals.h"
#include "db.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "wizard.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Every spread draw gives the mean; the percent rolls are 100 (nobody
// saves) or 0 (everybody does).
constexpr int BOLT_NO_SAVE = 512;
constexpr int BOLT_SAVE = -512;

// In the glade: Gleb, a player of level 1 and intelligence 13; a wolf that
// casts (level 1, intelligence 23) and the wolves it casts at. Level 1
// attackers deal damage unmultiplied, and nobody resists anything.
class DamageSpellsTest : public ::testing::Test {
protected:
    // The override in force is saved here because the tests replace it and the destructor has to
    // put it back. The constructor forces no roll itself, so a test whose numbers depend on rolls
    // must set its own before casting.
    DamageSpellsTest() : saved_override_(random_override())
    {
        gleb = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 1, w.glade);
        mage = w.add_mobile(w.wolf_proto, w.glade);
        for (CHAR_DATA* ch : {gleb, mage})
            neutral_character(ch, 13);
        // This must follow the loop, since neutral_character has just given the mage 13. At 23 the
        // bolts' table expects the full spread (20 x 0.9 = 18 for a missile, before its 4), at 13
        // only 0.7 of it.
        mage->perm_stat[STAT_INT] = 23;
        out.attach(gleb);
    }
    // Puts back what lives outside the fixture, so that a forced roll or an arena does not reach
    // the next test. The body runs before the members are destroyed, so arena_template_area stops
    // pointing at the forest while the world still exists.
    ~DamageSpellsTest() override
    {
        random_set_override(saved_override_);
        arena_template_area = nullptr;
        power_of_elements_forget();
    }

    // Level 1, 1000 hit points, no resistance, neutral, the intelligence.
    static void neutral_character(CHAR_DATA* ch, int intelligence)
    {
        ch->level = 1;
        ch->hit = ch->max_hit = ch->perm_hit = 1000;
        // With resistances, spell damage bonuses, flags and the saving throw at zero, the loss a
        // test reads comes from the spell, the intelligence and the forced roll alone. The exact
        // numbers in the tables rest on this.
        std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
        std::fill(std::begin(ch->spell_damage), std::end(ch->spell_damage), 0);
        ch->imm_flags = ch->res_flags = ch->vuln_flags = 0;
        ch->saving_throw = 0;
        ch->level_bonus = 0;
        ch->alignment = 0;
        ch->perm_stat[STAT_INT] = intelligence;
        ch->mod_stat[STAT_INT] = 0;
    }

    // A new wolf for each cast starts at 1000 hit points with no affect or fight left from an
    // earlier case. The wolves are not removed between cases, so they gather in the glade until
    // the test ends.
    CHAR_DATA* new_victim()
    {
        CHAR_DATA* victim = w.add_mobile(w.wolf_proto, w.glade);
        neutral_character(victim, 13);
        return victim;
    }

    // The hit points the victim lost to one cast of the skill's spell.
    static int cast_loss(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        // The loss is the difference in hit points around the cast, so a spell that heals gives a
        // negative number. Damage that the spell turns on its caster does not show here; tests
        // that expect it compare the caster's own hit points.
        const int before = victim->hit;
        CastContext cast(skill, level, caster, victim, source);
        // The spell is performed directly, without the cast command, so the level is whatever the
        // test passes and need not match the caster's: Gleb casts at 20 while his own level stays
        // 1.
        spell_object(skill).perform(skill, level, caster, victim, nullptr, source, victim->in_room, cast);
        return before - victim->hit;
    }

    // Members are destroyed in reverse order, so the capture, declared after the world, goes
    // before the characters it was attached to.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* gleb = nullptr;
    CHAR_DATA* mage = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Bolts

TEST_F(DamageSpellsTest, BoltsDealTheirSpreadThroughTheFinisher)
{
    struct Case {
        const char* what;
        // A pointer to the skill number, read only when the case runs, so the row follows whatever
        // value the variable holds at that moment.
        int* skill;
        int level;
        int intelligence;
        int roll;
        int loss;
    };
    // Fractions are dropped: 95 saved is 47, and 0.7 of 95 is 66, not 67. The missile's 4 is added
    // after the halving, so 18 saved gives 9 + 4 = 13. The last four rows halve a different base
    // when saved, 25 instead of 66 and 30 instead of 77.
    const Case cases[] = {
        {"fireball: 50 x 1.9", &gsn_fireball, 50, 23, BOLT_NO_SAVE, 95},
        {"fireball saved: half", &gsn_fireball, 50, 23, BOLT_SAVE, 47},
        {"fireball at intelligence 13: 0.7 of 95", &gsn_fireball, 50, 13, BOLT_NO_SAVE, 66},
        {"fireball at intelligence 3: the floor 0.7", &gsn_fireball, 50, 3, BOLT_NO_SAVE, 66},
        {"acid blast", &gsn_acid_blast, 20, 23, BOLT_NO_SAVE, 42},
        {"burning hands", &gsn_burning_hands, 20, 23, BOLT_NO_SAVE, 22},
        {"lightning bolt", &gsn_lightning_bolt, 20, 23, BOLT_NO_SAVE, 28},
        {"shocking grasp", &gsn_shocking_grasp, 20, 23, BOLT_NO_SAVE, 24},
        {"direct sound", &gsn_direct_sound, 20, 23, BOLT_NO_SAVE, 52},
        {"magic missile adds 4", &gsn_magic_missile, 20, 23, BOLT_NO_SAVE, 18 + 4},
        {"magic missile saved: 4 after the half", &gsn_magic_missile, 20, 23, BOLT_SAVE, 9 + 4},
        {"chill touch", &gsn_chill_touch, 20, 23, BOLT_NO_SAVE, 20},
        {"colour spray", &gsn_colour_spray, 20, 23, BOLT_NO_SAVE, 32},
        {"flamestrike", &gsn_flamestrike, 20, 23, BOLT_NO_SAVE, 36},
        {"unholy touch", &gsn_unholy_touch, 20, 23, BOLT_NO_SAVE, 60},
        {"general purpose: at most 66", &gsn_general_purpose, 20, 23, BOLT_NO_SAVE, 66},
        {"general purpose saved: 25 halved", &gsn_general_purpose, 20, 23, BOLT_SAVE, 12},
        {"high explosive: at most 77", &gsn_high_explosive, 20, 23, BOLT_NO_SAVE, 77},
        {"high explosive saved: 30 halved", &gsn_high_explosive, 20, 23, BOLT_SAVE, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mage->perm_stat[STAT_INT] = c.intelligence;
        random_set_override(c.roll);
        EXPECT_EQ(cast_loss(*c.skill, c.level, mage, new_victim()), c.loss);
    }
}

// A second missile of twice the first flies when the player's ancient
// knowledge of the spell helps; it is spent by that.
TEST_F(DamageSpellsTest, AncientKnowledgeSendsASecondMissile)
{
    // Both the knowledge and the CONFIG_BONUS option are set, as the second missile needs the two
    // together; the end of the test clears the option alone and expects the single missile of 16.
    gleb->pcdata->ancient_knowledge[gsn_magic_missile] = 100;
    gleb->pcdata->config |= CONFIG_BONUS;
    random_set_override(BOLT_NO_SAVE);
    // 20 x 0.9 at intelligence 13 is 12, and 4 more.
    CHAR_DATA* victim = new_victim();
    const int loss = cast_loss(gsn_magic_missile, 20, gleb, victim);
    EXPECT_EQ(loss, 16 + 32);
    // Only a drop is required, so the amount that one use spends may change without touching this
    // test.
    EXPECT_LT(gleb->pcdata->ancient_knowledge[gsn_magic_missile], 100);

    gleb->pcdata->config &= ~CONFIG_BONUS;
    EXPECT_EQ(cast_loss(gsn_magic_missile, 20, gleb, new_victim()), 16) << "without the option no knowledge helps";
}

// Gleb is the bystander here: the mage casts at a wolf and the freezing is read from what Gleb
// sees in the room.
TEST_F(DamageSpellsTest, ChillTouchFreezesAVictimThatFailsItsThrow)
{
    out.attach(mage);
    for (int roll : {BOLT_NO_SAVE, BOLT_SAVE}) {
        SCOPED_TRACE(roll);
        random_set_override(roll);
        gleb->position = POS_STANDING;
        cast_loss(gsn_chill_touch, 20, mage, new_victim());
        const std::string seen = out.take(gleb);
        // Comparing the two truths checks both directions at once: the line must be there when the
        // throw fails and must be missing when it succeeds.
        EXPECT_EQ(seen.find("замерзает и покрывается льдом.") != std::string::npos, roll == BOLT_NO_SAVE) << seen;
    }
}

// Tries both sides of the limit: a caster of alignment 350 is refused, one of 349 is not. The same
// victim serves both casts, so it has to be free of the affect after the refusal for the later
// check to prove anything.
TEST_F(DamageSpellsTest, UnholyTouchRefusesAGoodCasterAndWeakensTheVictimsResistance)
{
    random_set_override(BOLT_NO_SAVE);
    gleb->alignment = 350;
    CHAR_DATA* victim = new_victim();
    EXPECT_EQ(cast_loss(gsn_unholy_touch, 20, gleb, victim), 0);
    EXPECT_EQ(out.take(gleb), "Ничего не происходит.\r\n");
    EXPECT_FALSE(victim->is_affected(gsn_unholy_touch));

    gleb->alignment = 349;
    EXPECT_GT(cast_loss(gsn_unholy_touch, 20, gleb, victim), 0);
    ASSERT_TRUE(victim->is_affected(gsn_unholy_touch));
    const int found = victim->affected.find(gsn_unholy_touch);
    // The index is checked before it is turned into size_t, where a negative one would become
    // huge. ASSERT ends the test here instead of letting the next line read outside the list.
    ASSERT_GE(found, 0);
    const AFFECT& af = victim->affected[size_t(found)];
    // The resistance applies follow the order of the damage types, with type 1 falling on
    // APPLY_RESIST_FIRST itself, hence the minus one.
    EXPECT_EQ(af.apply, APPLY_RESIST_FIRST - 1 + DAM_NEGATIVE);
    EXPECT_EQ(af.modifier, -10);
    // The table holds seconds and the affect holds pulses, four to the second: 30 seconds would be
    // stored as 120.
    EXPECT_EQ(af.duration, skill_table[gsn_unholy_touch].duration * 4) << "seconds, in pulses";
}

// A duel that the damage ended takes the rest of the spell with it: the
// unholy touch's weakening is its follow-up.
TEST_F(DamageSpellsTest, FollowUpsStopWhenTheDamageEndedTheCastersArenaFight)
{
    struct Case {
        const char* what;
        bool arena;
        bool duel_ends;
        bool weakened;
    };
    const Case cases[] = {
        {"outside the arena", false, false, true},
        {"the duel goes on", true, false, true},
        {"the duel ended with the damage", true, true, false},
    };
    random_set_override(BOLT_NO_SAVE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The instance flag is set in every case, so the template alone decides whether the mage
        // stands in the arena. The ASSERT below confirms that before anything is cast.
        arena_template_area = c.arena ? w.forest : nullptr;
        w.forest->flags |= AREA_INSTANCE;
        ASSERT_EQ(mage->in_arena(), c.arena);
        CHAR_DATA* victim = new_victim();
        DamageWatch watch;
        watch.watch(victim);
        // The hook runs during the blow and clears the template, so the mage is out of the arena
        // by the time the spell comes to its follow-up. That plays the part of a duel ended by the
        // damage.
        if (c.duel_ends)
            watch.on_blow = [](const DealtDamage&) { arena_template_area = nullptr; };
        // The damage itself is expected in all three cases; only the weakening after it depends on
        // the duel.
        EXPECT_GT(cast_loss(gsn_unholy_touch, 20, mage, victim), 0);
        EXPECT_EQ(victim->is_affected(gsn_unholy_touch), c.weakened);
    }
    w.forest->flags &= ~AREA_INSTANCE;
}

// ---------------------------------------------------------------------------
// Cause and harm

TEST_F(DamageSpellsTest, CauseAndHarmHealAnUndeadMobile)
{
    // No roll is forced, yet exactly 10 points are expected from each of the four spells: the
    // healing of an undead does not hang on a spread or a save.
    for (int* skill : {&gsn_cause_light, &gsn_cause_serious, &gsn_cause_critical, &gsn_harm}) {
        SCOPED_TRACE(skill_table[*skill].name);
        CHAR_DATA* undead = new_victim();
        undead->form_flags |= FORM_UNDEAD;
        undead->max_hit = 150;
        undead->hit = 100;
        EXPECT_EQ(cast_loss(*skill, 30, gleb, undead), -10);
        EXPECT_EQ(out.take(gleb), "Волчица сердечно благодарит тебя.\r\n");
        // Only 5 points are missing now, fewer than the 10 healed above, so the second cast has to
        // stop at 150.
        undead->hit = 145;
        cast_loss(*skill, 30, gleb, undead);
        EXPECT_EQ(undead->hit, 150) << "no more than the maximum";
        // Discards the second cast's thanks; otherwise they would stand before the next spell's
        // text and break its exact comparison.
        out.take(gleb);
    }
}

// Rows are cast at level 10 by Gleb. Harm gives 10 x 3.2 = 32, then 0.7 of it is 22; a save halves
// that to 11, and a victim below a third takes a quarter, 22 / 4 = 5.
TEST_F(DamageSpellsTest, CauseAndHarmScaleByTheRowAndSpareTheNearlyDead)
{
    struct Case {
        const char* what;
        int* skill;
        int hit; // of 1000
        int roll;
        bool anesthesia;
        int loss;
    };
    // Spread 10 x factor, then the intelligence factor 0.7.
    const Case cases[] = {
        {"cause light: 16", &gsn_cause_light, 1000, BOLT_NO_SAVE, false, 11},
        {"cause serious: 21", &gsn_cause_serious, 1000, BOLT_NO_SAVE, false, 14},
        {"cause critical: 27", &gsn_cause_critical, 1000, BOLT_NO_SAVE, false, 18},
        {"harm: 32", &gsn_harm, 1000, BOLT_NO_SAVE, false, 22},
        {"harm saved", &gsn_harm, 1000, BOLT_SAVE, false, 11},
        {"harm below a third: a quarter", &gsn_harm, 332, BOLT_NO_SAVE, false, 5},
        {"harm at a third", &gsn_harm, 333, BOLT_NO_SAVE, false, 22},
        {"harm under anesthesia", &gsn_harm, 1000, BOLT_NO_SAVE, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        random_set_override(c.roll);
        CHAR_DATA* victim = new_victim();
        // Lowered after new_victim has set the maximum to 1000. A third of that is 333 in whole
        // numbers, so 332 is the highest value that counts as nearly dead.
        victim->hit = c.hit;
        // The affect carries APPLY_NONE and so changes no stat: its presence alone must bring the
        // damage to 0.
        if (c.anesthesia)
            char_add_affect(victim, JOIN_STRONGER, gsn_anesthesia, AFFECT_FROM_SPELL, 5, 10, {{APPLY_NONE, 0}});
        EXPECT_EQ(cast_loss(*c.skill, 10, gleb, victim), c.loss);
        const std::string told = out.take(gleb);
        EXPECT_NE(told.find("Ты указываешь на волчицу. "), std::string::npos) << told;
        // The two refusal texts share their ending, but neither contains the other, so each search
        // answers for its own case. The 333 here repeats the limit in the table and must move
        // together with it.
        EXPECT_EQ(told.find("Волчица уже почти не чувствует боли.") != std::string::npos, c.hit < 333) << told;
        EXPECT_EQ(told.find("Волчица не чувствует боли.") != std::string::npos, c.anesthesia) << told;
    }
}

// ---------------------------------------------------------------------------
// Divine damage

TEST_F(DamageSpellsTest, RayOfTruthGrowsWithTheSquareOfTheVictimsEvil)
{
    struct Case {
        int alignment;
        int damage;
        int result;
    };
    // Between -350 and -650 the results fit the square of the alignment less 350, in thousandths:
    // -350 gives -700, and 0.7 x 0.7 x 1000 = 490. At -650 the distance is -1000 and the damage is
    // unchanged. For -651 the extra -1 / 3 is cut to 0, so the result is still 1000.
    const Case cases[] = {
        {-1000, 1000, 1245}, // (-1000 + 650) / 3 - 1000 = -1116
        {-350, 1000, 490},   {-351, 1000, 491},
        {-650, 1000, 1000},
        {-651, 1000, 1000}, // beyond -1000 the distance grows a third as fast
        {-653, 1000, 1002}, // (-653 + 650) / 3 - 1000 = -1001
        {-1000, 100, 124},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ray_of_truth_damage(c.alignment, c.damage), c.result) << c.alignment << " " << c.damage;
}

// The ray's 28 points grow by the square of 1.116 to 34 at alignment -1000. An evil caster takes
// the same 34 himself, reckoned from his own alignment, and the victim is left alone.
TEST_F(DamageSpellsTest, RayOfTruthTurnsOnAnEvilCasterAndSparesTheGood)
{
    random_set_override(BOLT_NO_SAVE);
    out.attach(mage);
    struct Case {
        const char* what;
        int caster_alignment;
        int victim_alignment;
        const char* told; // to the caster, first line
        int caster_loss;
        int victim_loss;
    };
    // 20 x 2.0 at intelligence 13: 28, then the square of the evil.
    const Case cases[] = {
        {"neutral caster", 0, -1000, "У тебя ничего не получилось.\r\n", 0, 0},
        {"good caster, evil victim", 1000, -1000, "Ты поднимаешь руки - и ослепляющий луч с силой бьёт из них!\r\n", 0,
         34},
        {"good caster, good victim", 1000, 1000, "Ты поднимаешь руки - и ослепляющий луч с силой бьёт из них!\r\n", 0,
         0},
        {"evil caster", -1000, -1000, "Энергия взорвалась внутри тебя!\r\n", 34, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gleb->alignment = c.caster_alignment;
        // Gleb serves all the cases, so his hit points are filled again each time; the caster's
        // loss below is counted from this 1000.
        gleb->hit = 1000;
        CHAR_DATA* victim = new_victim();
        victim->alignment = c.victim_alignment;
        EXPECT_EQ(cast_loss(gsn_ray_of_truth, 20, gleb, victim), c.victim_loss);
        EXPECT_EQ(1000 - gleb->hit, c.caster_loss);
        const std::string told = out.take(gleb);
        // Only the beginning is compared, as the messages of the blow may follow. An empty
        // expected text matches anything, so such rows in the tables below check the losses alone.
        EXPECT_EQ(told.substr(0, std::string(c.told).size()), c.told) << told;
        // Ends the fight that the cast may have started, so that the next case does not begin with
        // Gleb still fighting the last wolf.
        cease_fighting(gleb);
    }
}

// The caster's side is judged as well as the victim's: an evil player's dispel evil takes the 10
// points from himself even when the victim is evil too.
TEST_F(DamageSpellsTest, DispelEvilAndGoodHurtOnlyTheirSide)
{
    random_set_override(BOLT_NO_SAVE);
    struct Case {
        const char* what;
        int* skill;
        int caster_alignment;
        int victim_alignment;
        const char* told; // to the caster, first line
        int caster_loss;
        int victim_loss;
    };
    // 10 x 1.5 at intelligence 13: 10.
    const Case cases[] = {
        {"dispel evil on the evil", &gsn_dispel_evil, 1000, -1000, "", 0, 10},
        {"dispel evil on the good", &gsn_dispel_evil, 0, 1000, "Боги защищают волчицу.\r\n", 0, 0},
        {"dispel evil on the neutral", &gsn_dispel_evil, 0, 0, "Эта магия не может повредить волчице.\r\n", 0, 0},
        {"dispel evil by an evil player", &gsn_dispel_evil, -1000, -1000, "", 10, 0},
        {"dispel good on the good", &gsn_dispel_good, -1000, 1000, "", 0, 10},
        {"dispel good on the evil", &gsn_dispel_good, 0, -1000, "Волчица защищена наполняющим её злом.\r\n", 0, 0},
        {"dispel good by a good player", &gsn_dispel_good, 1000, 1000, "", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gleb->alignment = c.caster_alignment;
        gleb->hit = 1000;
        CHAR_DATA* victim = new_victim();
        victim->alignment = c.victim_alignment;
        EXPECT_EQ(cast_loss(*c.skill, 10, gleb, victim), c.victim_loss);
        EXPECT_EQ(1000 - gleb->hit, c.caster_loss);
        const std::string told = out.take(gleb);
        EXPECT_EQ(told.substr(0, std::string(c.told).size()), c.told) << told;
        cease_fighting(gleb);
    }
}

// A victim within four times the caster's level of death dies of it.
TEST_F(DamageSpellsTest, DispelAlignmentFinishesTheNearlyDead)
{
    random_set_override(BOLT_NO_SAVE);
    gleb->alignment = 1000;
    // The finishing rule goes by the caster's own level, which the fixture leaves at 1. At 10 the
    // limit is 4 x 10 = 40, exactly the victim's hit points, so this also shows that the limit
    // itself is included.
    gleb->level = 10;
    CHAR_DATA* victim = new_victim();
    victim->alignment = -1000;
    victim->hit = 40;
    cast_loss(gsn_dispel_evil, 10, gleb, victim);
    EXPECT_TRUE(is_dead_or_invalid(victim));
}

// The call to the demons is printed in every row, whatever comes of it, so it is checked first and
// the row's text is looked for right after it.
TEST_F(DamageSpellsTest, DemonfireServesOnlyTheEvilAgainstTheGood)
{
    random_set_override(BOLT_NO_SAVE);
    struct Case {
        const char* what;
        int caster_alignment;
        int victim_alignment;
        const char* told; // to the caster, after the call
        int caster_loss;
        int victim_loss;
    };
    // 20 x 2.0 at intelligence 13: 28.
    const Case cases[] = {
        {"evil caster, good victim", -1000, 1000, "", 0, 28},
        {"evil caster, neutral victim", -1000, 0, "Демоны не пожелали атаковать волчицу.\r\n", 0, 0},
        {"neutral caster", 0, 1000, "У тебя ничего не получилось.\r\n", 0, 0},
        {"good caster", 1000, 1000, "Демоны обратились против тебя самого!\r\n", 28, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gleb->alignment = c.caster_alignment;
        gleb->hit = 1000;
        CHAR_DATA* victim = new_victim();
        victim->alignment = c.victim_alignment;
        EXPECT_EQ(cast_loss(gsn_demonfire, 20, gleb, victim), c.victim_loss);
        EXPECT_EQ(1000 - gleb->hit, c.caster_loss);
        const std::string told = out.take(gleb);
        const std::string call = "Ты призываешь на помощь себе силы демонов Ада!\r\n";
        // This has to be an ASSERT: with a text shorter than the call, the substr on the next line
        // would start past the end and throw.
        ASSERT_EQ(told.substr(0, call.size()), call) << told;
        EXPECT_EQ(told.substr(call.size(), std::string(c.told).size()), c.told) << told;
        cease_fighting(gleb);
    }
    // Gleb is still good from the last case, yet here he loses nothing and the call is not
    // printed. A cast on oneself is therefore turned down before the alignment is looked at.
    EXPECT_EQ(cast_loss(gsn_demonfire, 20, gleb, gleb), 0);
    EXPECT_EQ(out.take(gleb), "У тебя ничего не получилось.\r\n");
}

TEST_F(DamageSpellsTest, HolyTouchOnOneselfHeals)
{
    // Far enough below the maximum of 1000 for all 55 points to fit, so the result is the healing
    // itself and not the cap.
    gleb->hit = 50;
    // Some daze is given beforehand so that the check for 0 after the cast shows the healing
    // clearing it.
    gleb->daze = 12;
    gleb->perm_stat[STAT_WIS] = 16;
    // 0.65 x 20 = 13, standing long after a fight: (int)(0.8 x 5.3 x 13).
    EXPECT_EQ(cast_loss(gsn_holy_touch, 20, gleb, gleb), -55);
    EXPECT_EQ(gleb->daze, 0);
    EXPECT_EQ(out.take(gleb), "Ты чувствуешь себя лучше.\r\n");

    gleb->hit = gleb->max_hit;
    EXPECT_EQ(cast_loss(gsn_holy_touch, 20, gleb, gleb), 0);
    EXPECT_EQ(out.take(gleb), "Ты уже здоров, как бык.\r\n");
}

TEST_F(DamageSpellsTest, HolyTouchStrikesHarderAtTheUndead)
{
    random_set_override(BOLT_NO_SAVE);
    CHAR_DATA* undead = new_victim();
    undead->form_flags |= FORM_UNDEAD;
    // 10 x 3.0 and 10 x 5.5 at intelligence 13.
    EXPECT_EQ(cast_loss(gsn_holy_touch, 10, gleb, new_victim()), 21);
    // 55 x 0.7 is 38.5, cut to 38, against 30 x 0.7 = 21 for the living wolf; the undead form is
    // the only difference between the two victims.
    EXPECT_EQ(cast_loss(gsn_holy_touch, 10, gleb, undead), 38);
}

} // namespace
