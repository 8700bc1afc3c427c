// The paladins' hooks into casting and healing, the holy marks and the
// judgment that consumes them, holy rage and crystal mind, with forced rolls.
#include "paladin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "affects.h"
#include "character.h"
#include "fight_blows.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "paladin_spells.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "tables.h"
#include "wear.h"
#include "wizard.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Every spread draw gives its mean and nobody saves (the percent roll is 100).
constexpr int MEAN_NO_SAVE = 512;

// An empty part is found in any text, so a table row with "" as its expected message checks
// nothing for that listener.
bool has_text(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The applies of the character's group of the skill, in order.
std::vector<std::pair<int, int>> applies_of(const CHAR_DATA* ch, int skill)
{
    // The order and any repeats are kept, so comparing the result with a list checks the number
    // and sequence of the applies as well as their values.
    std::vector<std::pair<int, int>> found;
    for (const AFFECT& af : ch->affected)
        if (af.type == skill)
            found.emplace_back(af.apply, af.modifier);
    return found;
}

// In the glade: a paladin of each facet, a wielded mace for each, a wolf to
// strike and Ivan watching. Everybody is level 1 (damage passes the level
// multiplier unchanged), resists nothing and has intelligence 23 (the
// finisher's factor is 1), so a cast loses exactly its base damage.
class MarksTest : public ::testing::Test {
protected:
    // The forced roll is set last, after the world, the paladins and their weapons are built. The
    // listeners are attached shortly before it; a victim whose messages matter is attached by its
    // own test.
    MarksTest() : saved_override_(random_override())
    {
        healer = paladin("Hilda", "Хильд|а|ы|е|у|ой|е", SEX_FEMALE, FACET_HEALER);
        exorcist = paladin("Egor", "Егор||а|у|а|ом|е", SEX_MALE, FACET_EXORCIST);
        inquisitor = paladin("Ilya", "Иль|я|и|е|ю|ёй|е", SEX_MALE, FACET_INQUISITOR);
        mace_proto = w.add_obj_proto(w.city, 3095, ITEM_WEAPON, "mace булава", "булав|а|ы|е|у|ой|е");
        mace_proto->value[0] = WEAPON_CLASS_MACE;
        mace_proto->value[1] = 100;
        for (CHAR_DATA* ch : {healer, exorcist, inquisitor}) {
            // Each paladin wields its own mace with the skill at 100, so crusader strike finds a
            // weapon and a test can disarm one paladin without touching the others.
            equip_char(w.give_object(mace_proto, ch), WEAR_WIELD);
            ch->pcdata->learned[gsn_mace] = 100;
        }
        // Ivan has to share the room with the casters, as he stands for the onlookers who receive
        // the messages sent to the room.
        w.ivan->put_in_room(w.glade, false);
        // Tests raise wisdom as far as 25, so the race's maximum is lifted to let those values
        // count in full.
        w.human->pc_race->max_stats[STAT_WIS] = 25;
        fedor_proto = w.add_mob_proto(w.forest, 5050, "fedor фёдор", "Фёдор||а|у|а|ом|е");
        victim = new_victim();
        for (CHAR_DATA* ch : {healer, exorcist, inquisitor, w.ivan})
            out.attach(ch);
        random_set_override(MEAN_NO_SAVE);
    }
    ~MarksTest() override
    {
        // The body of the destructor runs before the members are destroyed, so the world is still
        // whole while the global state is put back.
        random_set_override(saved_override_);
        power_of_elements_forget();
    }

    CHAR_DATA* paladin(const std::string& name, const std::string& rus_name, int sex, int facet)
    {
        CHAR_DATA* ch = w.add_player(name, rus_name, sex, 1, w.glade);
        ch->act |= ACT_PALADIN;
        ch->pcdata->facet = facet;
        neutral(ch);
        ch->perm_stat[STAT_INT] = 23;
        return ch;
    }

    // Clears whatever could alter a damage figure: resistances, spell damage, immunities, saves
    // and alignment. Hit points go to 1000, far above the losses expected here, so no victim dies
    // halfway. The closing recalc() carries the base values into the derived ones; a test that
    // changes a base value later has to call it again.
    static void neutral(CHAR_DATA* ch)
    {
        ch->hit = ch->max_hit = ch->perm_hit = 1000;
        std::fill(std::begin(ch->base_resist), std::end(ch->base_resist), 0);
        std::fill(std::begin(ch->base_spell_damage), std::end(ch->base_spell_damage), 0);
        ch->imm_flags = ch->res_flags = ch->vuln_flags = 0;
        ch->saving_throw = 0;
        ch->alignment = 0;
        ch->recalc();
    }

    // A wolf of level 1 with 1000 hit points and armour 40 of each kind.
    CHAR_DATA* new_victim(MOB_INDEX_DATA* proto = nullptr)
    {
        CHAR_DATA* wolf = w.add_mobile(proto ? proto : w.wolf_proto, w.glade);
        wolf->level = 1;
        // The permanent armour is filled before neutral(), whose recalc() turns it into the
        // current armour that the crusader's mark is measured against.
        std::fill(std::begin(wolf->perm_armor), std::end(wolf->perm_armor), 40);
        neutral(wolf);
        return wolf;
    }

    // The hit points the victim lost to one body of the spell.
    static int cast_loss(int skill, int level, CHAR_DATA* caster, CHAR_DATA* target, int source = AFFECT_FROM_SPELL)
    {
        // Calls the spell's perform() directly, without precheck(), mana, lag or the caster's
        // skill in the spell. That is why tests can cast judgment without holy rage, or punishment
        // on somebody already punished. The result is 0 when the spell does not hurt.
        const int before = target->hit;
        CastContext cast(skill, level, caster, target, source);
        spell_object(skill).perform(skill, level, caster, target, nullptr, source, target->in_room, cast);
        return before - target->hit;
    }

    static bool precheck(int skill, CHAR_DATA* caster, CHAR_DATA* target, int source = AFFECT_FROM_SPELL)
    {
        // Asks the spell whether it may start, without performing it: the victim keeps its hit
        // points, and a refusal shows in the result and in the text sent to the caster.
        CastContext cast(skill, 20, caster, target, source);
        return spell_object(skill).precheck(skill, 20, caster, target, nullptr, source, caster->in_room, cast);
    }

    static void mark(CHAR_DATA* ch, int skill, int apply, int modifier)
    {
        // Puts the affect on directly, with no damage and no messages, so a test can set up marks
        // in combinations that casting would not leave, since casting one mark clears others.
        char_add_affect(ch, JOIN_STRONGER, skill, AFFECT_FROM_SPELL, 60, 20, {{apply, modifier}});
    }

    TinyWorld w;
    OutputCapture out;
    OBJ_INDEX_DATA* mace_proto = nullptr;
    MOB_INDEX_DATA* fedor_proto = nullptr;
    CHAR_DATA* healer = nullptr;
    CHAR_DATA* exorcist = nullptr;
    CHAR_DATA* inquisitor = nullptr;
    CHAR_DATA* victim = nullptr;

private:
    // Declared last, yet set before the constructor's body runs, so it holds the value from before
    // random_set_override().
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The hooks

TEST_F(MarksTest, HealerRollAddsToHealsOfTheCastersOwnWillOnly)
{
    struct Case {
        const char* what;
        bool paladin;
        int healer_skill;
        int source;
        int roll;
        int bonus;
    };
    // The bonus is 60 / 20 + 3 = 6 when the roll is at or below the skill, so at skill 40 a roll
    // of 40 gives 6 and 41 gives 0. The source counts too: the same successful roll of 50 gives
    // nothing for a potion or a secondary cast.
    const Case cases[] = {
        {"the cast command, the roll succeeds: 60 / 20 + 3", true, 100, AFFECT_FROM_SPELL, 50, 6},
        {"a skill counts as the caster's own will", true, 100, AFFECT_FROM_SKILL, 50, 6},
        {"a race power too", true, 100, AFFECT_FROM_RACESKILL, 50, 6},
        {"a potion does not", true, 100, AFFECT_FROM_POTION, 50, 0},
        {"nor a cast from inside another spell", true, 100, AFFECT_FROM_SECONDARY, 50, 0},
        {"the roll above the skill fails", true, 40, AFFECT_FROM_SPELL, 41, 0},
        {"the roll at the skill succeeds", true, 40, AFFECT_FROM_SPELL, 40, 6},
        {"no paladin, no bonus", false, 100, AFFECT_FROM_SPELL, 50, 0},
    };
    healer->level = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one healer, so the flag is set or cleared explicitly each time and no row
        // depends on the one before it.
        if (c.paladin)
            healer->act |= ACT_PALADIN;
        else
            healer->act &= ~ACT_PALADIN;
        healer->pcdata->learned[gsn_healer] = c.healer_skill;
        random_set_override(c.roll);
        EXPECT_EQ(paladin_heal_bonus(healer, 60, c.source), c.bonus);
    }
}

TEST_F(MarksTest, PaladinsMayCastBelowTheSpellsPosition)
{
    // Release calm carries the healers' flag; holy rage the fighters' one.
    ASSERT_TRUE(skill_table[gsn_release_calm].high_flags & 0x400);
    // The cases rest on the two spells differing in these flags. If release calm also had the
    // fighters' flag, a healer's success with it would no longer show which of the two rules
    // allowed the cast.
    ASSERT_FALSE(skill_table[gsn_release_calm].flags & SKILL_COMBAT_SPECIAL);
    ASSERT_TRUE(skill_table[gsn_holy_rage].flags & SKILL_COMBAT_SPECIAL);
    struct Case {
        const char* what;
        int facet;
        int* spell;
        int position;
        int tranquility;
        int roll;
        bool allowed;
    };
    // There are two separate ways to be allowed. A healer needs a roll strictly below 70 for a
    // spell with its flag: 69 passes, 70 fails. A fighting paladin needs some tranquility for a
    // combat spell, and there the roll does not matter: skill 1 is enough even at 100. The last
    // row fails the first way and passes by the second.
    const Case cases[] = {
        {"a healer below 70", FACET_HEALER, &gsn_release_calm, POS_RESTING, 0, 69, true},
        {"a healer at 70", FACET_HEALER, &gsn_release_calm, POS_RESTING, 0, 70, false},
        {"an exorcist never by that flag", FACET_EXORCIST, &gsn_release_calm, POS_RESTING, 100, 1, false},
        {"a fighting paladin with tranquility", FACET_EXORCIST, &gsn_holy_rage, POS_FIGHTING, 1, 100, true},
        {"not while resting", FACET_EXORCIST, &gsn_holy_rage, POS_RESTING, 100, 1, false},
        {"not without tranquility", FACET_EXORCIST, &gsn_holy_rage, POS_FIGHTING, 0, 1, false},
        {"a healer failing its roll still calms itself in a fight", FACET_HEALER, &gsn_holy_rage, POS_FIGHTING,
         50, 100, true},
    };
    // Both casters get the same level, so the rows differ only in facet, spell, position, skill
    // and roll.
    exorcist->level = healer->level = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* ch = c.facet == FACET_HEALER ? healer : exorcist;
        ch->position = c.position;
        ch->pcdata->learned[gsn_tranquility] = c.tranquility;
        random_set_override(c.roll);
        EXPECT_EQ(paladin_may_cast_low(ch, *c.spell), c.allowed);
    }
}

TEST_F(MarksTest, BelowItsPositionACasterMustCalmItsMind)
{
    struct Case {
        const char* what;
        int position;
        int tranquility;
        int roll;
        bool goes_on;
    };
    // Here tranquility is rolled, unlike in paladin_may_cast_low(): at skill 60 a roll of 60
    // passes and 61 fails, and with no skill even a roll of 1 fails. The standing row pairs skill
    // 0 with a roll of 100, so it passes only because no roll is made.
    const Case cases[] = {
        {"standing: no roll", POS_STANDING, 0, 100, true},
        {"fighting, the roll at the skill", POS_FIGHTING, 60, 60, true},
        {"fighting, the roll above it", POS_FIGHTING, 60, 61, false},
        {"without tranquility", POS_FIGHTING, 0, 1, false},
    };
    exorcist->level = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exorcist->position = c.position;
        // A failed row leaves lag behind; without this reset the next row would start with it and
        // its expected 0 would mean nothing.
        exorcist->wait = 0;
        exorcist->pcdata->learned[gsn_tranquility] = c.tranquility;
        random_set_override(c.roll);
        EXPECT_EQ(paladin_position_check(exorcist, gsn_holy_rage), c.goes_on);
        // Comparing with !c.goes_on checks both directions: the message must come on a failure and
        // must be absent otherwise. take() also empties the buffer for the next row.
        EXPECT_EQ(has_text(out.take(exorcist), "Тебе не удаётся успокоить свой разум.\r\n"), !c.goes_on);
        // A failure costs the spell's full beats as lag although nothing was cast; a success adds
        // no lag at this stage.
        EXPECT_EQ(exorcist->wait, c.goes_on ? 0 : skill_table[gsn_holy_rage].beats);
    }
}

// ---------------------------------------------------------------------------
// Damage

TEST_F(MarksTest, HolyDamageFollowsFacetsAndWisdom)
{
    struct Case {
        const char* what;
        int* spell;
        int facet;
        int wisdom;
        int holy_bonus;
        int damroll;
        int loss;
    };
    // The results are rounded to the nearest whole number: a healer's punishment is 22 x 2.8 =
    // 61.6, so 62, its fist 18 x 1.7 = 30.6, so 31, and an inquisitor's fist 22 x 1.7 = 37.4, so
    // 37. The wisdom steps of judgment add up: at 23 the factor is 1 + 0.3 + 0.4 + 0.4 = 2.1,
    // giving 42, and at 25 it reaches 3.0, giving 60.
    const Case cases[] = {
        {"punishment: 20 x 2.8", &gsn_punishment, FACET_EXORCIST, 13, 0, 0, 56},
        {"punishment at wisdom 24: 20 x 3.3", &gsn_punishment, FACET_EXORCIST, 24, 0, 0, 66},
        {"a healer's at 22, with its holy bonus before the finisher adds it again", &gsn_punishment, FACET_HEALER,
         13, 5, 0, 62 + 5 + 5},
        {"fist of justice: 20 x 1.7 and twice the damage roll", &gsn_fist_of_justice, FACET_EXORCIST, 13, 0, 3,
         34 + 6},
        {"a healer's fist at 18", &gsn_fist_of_justice, FACET_HEALER, 13, 0, 3, 31 + 6},
        {"an inquisitor's fist at 22", &gsn_fist_of_justice, FACET_INQUISITOR, 13, 0, 3, 37 + 6},
        {"judgment unmarked: 20 x 1", &gsn_judgment, FACET_EXORCIST, 20, 0, 0, 20},
        {"wisdom 21: + 0.3", &gsn_judgment, FACET_EXORCIST, 21, 0, 0, 26},
        {"wisdom 22: + 0.4", &gsn_judgment, FACET_EXORCIST, 22, 0, 0, 34},
        {"wisdom 23: + 0.4", &gsn_judgment, FACET_EXORCIST, 23, 0, 0, 42},
        {"wisdom 24: + 0.4", &gsn_judgment, FACET_EXORCIST, 24, 0, 0, 50},
        {"wisdom 25: + 0.5", &gsn_judgment, FACET_EXORCIST, 25, 0, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three paladins are reused from row to row, so wisdom, holy bonus and damage roll are
        // all written again each time, zeros included.
        CHAR_DATA* caster = c.facet == FACET_HEALER ? healer : c.facet == FACET_INQUISITOR ? inquisitor : exorcist;
        caster->perm_stat[STAT_WIS] = c.wisdom;
        caster->base_spell_damage[DAM_HOLY] = c.holy_bonus;
        caster->recalc();
        // Set after recalc(), and directly on the current value, so that the recalculation cannot
        // replace it.
        caster->damroll = c.damroll;
        // A new wolf for each row: a mark left by an earlier punishment or fist would triple the
        // base of a later judgment.
        EXPECT_EQ(cast_loss(*c.spell, 20, caster, new_victim()), c.loss);
    }
}

TEST_F(MarksTest, JudgmentStrikesThreeTimesHarderAtAMarkedVictim)
{
    // Any one of the three marks is enough, and which one it is makes no difference to the damage.
    const int marks[] = {gsn_punishment, gsn_crusader_strike, gsn_fist_of_justice};
    for (int skill : marks) {
        SCOPED_TRACE(skill_table[skill].name);
        CHAR_DATA* marked = new_victim();
        mark(marked, skill, APPLY_HITROLL, -1);
        EXPECT_EQ(cast_loss(gsn_judgment, 20, exorcist, marked), 62) << "20 x 3.1";
    }
    // Wisdom adds to the factor and is not multiplied by the mark: all five steps together give
    // 2.0, so 20 x (3.1 + 2.0) = 102. Tripling the unmarked result at wisdom 25 would give 180.
    exorcist->perm_stat[STAT_WIS] = 25;
    CHAR_DATA* marked = new_victim();
    mark(marked, gsn_punishment, APPLY_HITROLL, -1);
    EXPECT_EQ(cast_loss(gsn_judgment, 20, exorcist, marked), 102) << "20 x (3.1 + 2.0)";
}

TEST_F(MarksTest, CrusaderStrikeDealsTheBlowOfTheWeaponTwiceOrThrice)
{
    OBJ_DATA* mace = worn_object(exorcist, WEAR_WIELD);
    // The expected blow is computed from the mace with the game's own functions, so the test
    // follows the weapon's average and checks only what the spell builds on top of it.
    const double blow = damage_modifier(exorcist, mace, weapon_average_damage(exorcist, mace));
    ASSERT_GT(blow, 1.0) << "the fixture's mace must hurt";
    for (CHAR_DATA* ch : {healer, exorcist, inquisitor})
        ch->damroll = 2;
    // The damage roll is added to each blow, and the fraction is cut once, after multiplying. With
    // a blow of 50.5, three would be int(3 x 52.5) = 157. The factor against undead then applies
    // to that whole number: 157 x 3 = 471, not 472.
    const int three = int(3 * (blow + 2));
    const int two = int(2 * (blow + 2));

    // Each case has its own victim, since a strike leaves a mark that lowers the armour, and a
    // second cast would meet a changed target.
    CHAR_DATA* undead = new_victim();
    undead->form_flags |= FORM_UNDEAD;
    CHAR_DATA* other_undead = new_victim();
    other_undead->form_flags |= FORM_UNDEAD;
    CHAR_DATA* lycanthrope = new_victim();
    lycanthrope->act |= ACT_LYCANTHROPE;
    struct Case {
        const char* what;
        CHAR_DATA* caster;
        CHAR_DATA* target;
        int loss;
    };
    const Case cases[] = {
        {"an inquisitor: three blows", inquisitor, victim, three},
        {"a healer: two", healer, new_victim(), two},
        {"an exorcist against the undead: thrice again", exorcist, undead, three * 3},
        {"an inquisitor against the undead: twice again", inquisitor, other_undead, three * 2},
        {"a healer against a lycanthrope: twice again", healer, lycanthrope, two * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cast_loss(gsn_crusader_strike, 20, c.caster, c.target), c.loss);
    }
}

TEST_F(MarksTest, FistOfJusticeStrikesWithRawForceWhatHolinessCannotTouch)
{
    victim->imm_flags |= IMM_HOLY;
    // Checks that the immunity flag really gives full resistance; otherwise the zero damage below
    // could have some other cause.
    ASSERT_GE(victim->resistance(DAM_HOLY, true, true), 100);
    EXPECT_EQ(cast_loss(gsn_punishment, 20, exorcist, victim), 0) << "holy damage cannot touch it";
    EXPECT_FALSE(victim->is_affected(gsn_punishment)) << "no hit, no mark";
    // The fist still does damage where punishment does none, but only half of its 20 x 1.7 = 34,
    // which is 17. It counts as a hit, so the mark lands as well.
    EXPECT_EQ(cast_loss(gsn_fist_of_justice, 20, exorcist, victim), 34 / 2) << "its throw against holiness holds";
    EXPECT_TRUE(victim->is_affected(gsn_fist_of_justice));
}

// ---------------------------------------------------------------------------
// The marks

TEST_F(MarksTest, EachMarkClearsTheOthersButFistKeepsPunishment)
{
    struct Case {
        int* spell;
        std::vector<int*> left;
    };
    // The rule is not symmetric: the fist leaves punishment in place, while punishment clears the
    // fist. Crusader strike clears both of the others and is cleared by both.
    const Case cases[] = {
        {&gsn_punishment, {&gsn_punishment}},
        {&gsn_crusader_strike, {&gsn_crusader_strike}},
        {&gsn_fist_of_justice, {&gsn_fist_of_justice, &gsn_punishment}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(skill_table[*c.spell].name);
        CHAR_DATA* target = new_victim();
        // All three marks are put on before the cast, the spell's own included, so a mark found
        // afterwards was either spared or renewed, and a missing one was cleared by this cast.
        mark(target, gsn_punishment, APPLY_HITROLL, -1);
        mark(target, gsn_crusader_strike, APPLY_HITROLL, -1);
        mark(target, gsn_fist_of_justice, APPLY_HITROLL, -1);
        cast_loss(*c.spell, 20, healer, target);
        for (int* skill : {&gsn_punishment, &gsn_crusader_strike, &gsn_fist_of_justice}) {
            // The list holds addresses of skill numbers, so the search compares pointers, and the
            // loop variable has to be a pointer to the same variables.
            const bool kept = std::find(c.left.begin(), c.left.end(), skill) != c.left.end();
            EXPECT_EQ(target->is_affected(*skill), kept) << skill_table[*skill].name;
        }
    }
}

TEST_F(MarksTest, MarksCarryTheirAppliesAndTexts)
{
    // A holy bonus of 10 makes the fist's mark visible: half of it gives -5, and the inquisitor
    // adds half of its effective level 22, for -(5 + 11) = -16. It goes into the base value, hence
    // the recalc().
    healer->base_spell_damage[DAM_HOLY] = 10;
    healer->recalc();
    inquisitor->base_spell_damage[DAM_HOLY] = 10;
    inquisitor->recalc();
    struct Case {
        const char* what;
        CHAR_DATA* caster;
        int* spell;
        std::pair<int, int> apply;
        const char* to_caster;
        const char* to_watcher;
        const char* to_victim;
    };
    // Fedor's armour of 40 loses a quarter to the crusader's mark.
    const Case cases[] = {
        {"punishment", healer, &gsn_punishment, {110, -20}, "", "Кара обрушилась на Фёдора!",
         "Свет проникает тебе в душу... ты чувствуешь себя неуютно."},
        {"crusader strike", healer, &gsn_crusader_strike, {17, -10},
         "Доспехи Фёдора покрываются паутиной магических трещин.",
         "Доспехи Фёдора покрываются паутиной магических трещин.",
         "Твои доспехи покрываются паутиной магических трещин."},
        {"fist of justice: half the healer's holy bonus", healer, &gsn_fist_of_justice, {151, -5},
         "Магическая сила Фёдора слабеет.", "Магическая сила Фёдора слабеет.",
         "Твоё воспритяие магических сущностей искажается."},
        {"an inquisitor's fist: and half its level of 22", inquisitor, &gsn_fist_of_justice, {151, -(5 + 11)},
         "Магическая сила Фёдора слабеет.", "Магическая сила Фёдора слабеет.",
         "Твоё воспритяие магических сущностей искажается."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fedor has his own prototype because the messages decline the victim's name, and a fresh
        // one per row keeps earlier marks out of the list of applies.
        CHAR_DATA* fedor = new_victim(fedor_proto);
        out.attach(fedor);
        // Drops text left over from earlier rows, as the healer casts in several of them and Ivan
        // watches them all.
        for (CHAR_DATA* ch : {c.caster, w.ivan})
            out.take(ch);
        // A spell that does no damage leaves no mark, so a loss of 0 here would explain the
        // failures that follow.
        EXPECT_GT(cast_loss(*c.spell, 20, c.caster, fedor), 0);
        EXPECT_EQ(applies_of(fedor, *c.spell), (std::vector<std::pair<int, int>>{c.apply}));
        const int at = fedor->affected.find(*c.spell);
        // find() gives an index that is negative when the affect is absent; stopping here keeps
        // the next line from using it on the list.
        ASSERT_GE(at, 0);
        // The table's duration is in ticks while the affect counts pulses, hence the factor.
        EXPECT_EQ(fedor->affected[unsigned(at)].duration, skill_table[*c.spell].duration * PULSES_PER_TICK);
        EXPECT_TRUE(has_text(out.take(c.caster), c.to_caster));
        EXPECT_TRUE(has_text(out.take(w.ivan), c.to_watcher));
        EXPECT_TRUE(has_text(out.take(fedor), c.to_victim));
    }
    // A caster without a holy bonus weakens nothing.
    cast_loss(gsn_fist_of_justice, 20, exorcist, victim);
    // The mark is still there, with a modifier of 0: a weak fist takes no spell damage away, but
    // the victim remains marked and judgment can still use it.
    EXPECT_EQ(applies_of(victim, gsn_fist_of_justice), (std::vector<std::pair<int, int>>{{APPLY_SPELL_DAMAGE, 0}}));
}

TEST_F(MarksTest, ClearingMarksTellsCasterRoomAndVictim)
{
    CHAR_DATA* fedor = new_victim(fedor_proto);
    out.attach(fedor);
    for (int skill : {gsn_punishment, gsn_crusader_strike, gsn_fist_of_justice})
        mark(fedor, skill, APPLY_HITROLL, -1);
    // PALADIN_MARK_NONE names no mark to be spared, so all three are cleared.
    clear_paladin_marks(exorcist, fedor, PALADIN_MARK_NONE);
    for (int skill : {gsn_punishment, gsn_crusader_strike, gsn_fist_of_justice})
        EXPECT_FALSE(fedor->is_affected(skill));
    // The messages follow an order of their own, crusader strike, fist, then punishment, and not
    // the order in which the marks were put on above. The exact comparison for caster and watcher
    // holds that order; for Fedor only the presence of the lines is checked.
    EXPECT_EQ(out.take(exorcist), "Магические трещины на доспехах Фёдора исчезают.\r\n"
                                  "Фёдор снова обретает контроль над своей магией.\r\n"
                                  "К Фёдору вернулась прежняя увереность в себе.\r\n");
    EXPECT_EQ(out.take(w.ivan), "Магические трещины на доспехах Фёдора исчезают.\r\n"
                                "Фёдор снова обретает контроль над своей магией.\r\n"
                                "К Фёдору вернулась прежняя увереность в себе.\r\n");
    const std::string told = out.take(fedor);
    for (const char* line : {"Магические трещины на твоих доспехах исчезают.",
                             "Ты снова обретаешь контроль над своей магией.",
                             "К тебе вернулась прежняя увереность в себе."})
        EXPECT_TRUE(has_text(told, line)) << line;

    clear_paladin_marks(exorcist, fedor, PALADIN_MARK_NONE);
    EXPECT_EQ(out.take(fedor), "") << "no mark, no word";
}

TEST_F(MarksTest, OnlyAHealersPunishmentFallsOnThePunishedAgain)
{
    mark(victim, gsn_punishment, APPLY_HITROLL, -1);
    // The healer may renew the mark without a word, while the other facets are refused and told
    // why. The victim is the same for all of them, so the facet alone decides.
    EXPECT_TRUE(precheck(gsn_punishment, healer, victim));
    EXPECT_EQ(out.take(healer), "");
    for (CHAR_DATA* other : {exorcist, inquisitor}) {
        EXPECT_FALSE(precheck(gsn_punishment, other, victim));
        EXPECT_EQ(out.take(other), "Её уже покарали.\r\n");
    }
    // The refusal itself does not depend on the source, but the explanation does: with a potion as
    // the source, the same caster hears nothing.
    EXPECT_FALSE(precheck(gsn_punishment, exorcist, victim, AFFECT_FROM_POTION));
    EXPECT_EQ(out.take(exorcist), "") << "an object's cast keeps quiet";
    EXPECT_TRUE(precheck(gsn_punishment, exorcist, new_victim())) << "an unpunished victim";
}

TEST_F(MarksTest, CrusaderStrikeNeedsAWeaponAndAnotherVictim)
{
    // The exorcist is still armed here, so this refusal is about the target. Only afterwards is
    // the mace taken off, with a valid victim, to get the refusal about the weapon.
    EXPECT_FALSE(precheck(gsn_crusader_strike, exorcist, exorcist));
    EXPECT_EQ(out.take(exorcist), "У тебя ничего не получилось.\r\n");
    unequip_char(worn_object(exorcist, WEAR_WIELD));
    EXPECT_FALSE(precheck(gsn_crusader_strike, exorcist, victim));
    EXPECT_EQ(out.take(exorcist), "Для этого заклинания необходимо быть вооруженым.\r\n");
    // The same victim is accepted for a paladin who kept its mace, so the refusal above came from
    // the empty hand.
    EXPECT_TRUE(precheck(gsn_crusader_strike, inquisitor, victim));
}

// ---------------------------------------------------------------------------
// Judgment

TEST_F(MarksTest, JudgmentIsRefusedWithoutHolyRageOnItselfAndDuringItsCooldown)
{
    // Adds the holy rage affect directly, so the precheck is tested without depending on the holy
    // rage spell or its own refusals.
    auto rage = [](CHAR_DATA* ch) {
        char_add_affect(ch, JOIN_STRONGER, gsn_holy_rage, AFFECT_FROM_SPELL, 10, 20, {{APPLY_DAMROLL, 1}});
    };
    struct Case {
        const char* what;
        bool raging;
        bool cooling;
        bool on_itself;
        bool allowed;
    };
    // The first row meets all the conditions, and each of the others breaks exactly one of them,
    // so a refusal points to a single rule.
    const Case cases[] = {
        {"under holy rage", true, false, false, true},
        {"without holy rage", false, false, false, false},
        {"on itself", true, false, true, false},
        {"during the cooldown", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the rage and the cooldown of the row before; both sit on the same exorcist and
        // would otherwise carry over.
        exorcist->affected.release();
        if (c.raging)
            rage(exorcist);
        if (c.cooling)
            char_add_affect_secs(exorcist, JOIN_STRONGER, gsn_judgment, AFFECT_FROM_SPELL, 1, 20,
                                 {{APPLY_UNFADE, 0}});
        EXPECT_EQ(precheck(gsn_judgment, exorcist, c.on_itself ? exorcist : victim), c.allowed);
        EXPECT_EQ(out.take(exorcist), c.allowed ? "" : "У тебя ничего не получилось.\r\n");
    }
}

TEST_F(MarksTest, JudgmentConsumesEveryMarkIntoItsHeavierForm)
{
    CHAR_DATA* fedor = new_victim(fedor_proto);
    out.attach(fedor);
    exorcist->base_spell_damage[DAM_HOLY] = 8;
    exorcist->recalc();
    // The marks get durations of 30, 60 and 45. The longest is neither the first nor the last, so
    // taking the time from either end of the list would give a wrong result.
    char_add_affect(fedor, JOIN_STRONGER, gsn_punishment, AFFECT_FROM_SPELL, 30, 20, {{110, -20}});
    char_add_affect(fedor, JOIN_STRONGER, gsn_crusader_strike, AFFECT_FROM_SPELL, 60, 20, {{APPLY_HITROLL, -1}});
    char_add_affect(fedor, JOIN_STRONGER, gsn_fist_of_justice, AFFECT_FROM_SPELL, 45, 20, {{151, -1}});
    // Written straight into the current armour, after the marks are on, so the expected penalty is
    // a round half: 36 / 2 = 18.
    std::fill(std::begin(fedor->armor), std::end(fedor->armor), 36); // with the crusader's mark
    // Has to be read before the cast, since judgment removes the mark whose time it takes over.
    const int left = affect_time_left(fedor, gsn_crusader_strike);

    EXPECT_GT(cast_loss(gsn_judgment, 20, exorcist, fedor), 0);
    for (int skill : {gsn_punishment, gsn_crusader_strike, gsn_fist_of_justice})
        EXPECT_FALSE(fedor->is_affected(skill)) << skill_table[skill].name;
    // The three marks become one affect with three applies, each heavier than its mark: 110 goes
    // from -20 to -35, the armour loses half and not a quarter, and 151 takes the whole holy bonus
    // of 8 where the fist took half.
    EXPECT_EQ(applies_of(fedor, gsn_judgment_affect),
              (std::vector<std::pair<int, int>>{{110, -35}, {APPLY_AC, -18}, {151, -8}}));
    EXPECT_EQ(affect_time_left(fedor, gsn_judgment_affect), left) << "the longest time a mark had left";
    const std::string told = out.take(fedor);
    EXPECT_TRUE(has_text(told, "Свет проникает тебе в душу... ты чувствуешь себя грешником.")) << told;
    EXPECT_TRUE(has_text(told, "Твои доспехи покрываются паутиной магических трещин!")) << told;
    EXPECT_TRUE(has_text(told, "Твоё восприятие магических сущностей искажается.")) << told;
    EXPECT_TRUE(has_text(out.take(w.ivan), "Фёдор проседает под тяжестью своих грехов!"));

    // The caster gets an affect too, under judgment's own number, while the victim's goes under
    // gsn_judgment_affect. The caster's has a modifier of 0 and serves as the cooldown that
    // precheck() looks for.
    EXPECT_EQ(applies_of(exorcist, gsn_judgment), (std::vector<std::pair<int, int>>{{APPLY_UNFADE, 0}}));
    EXPECT_EQ(affect_time_left(exorcist, gsn_judgment), PULSES_PER_TICK) << "a cooldown longer than the lag";

    CHAR_DATA* clean = new_victim();
    exorcist->affected.release();
    cast_loss(gsn_judgment, 20, exorcist, clean);
    // The heavier form is made only out of existing marks; on an unmarked victim the spell does
    // damage and leaves nothing.
    EXPECT_FALSE(clean->is_affected(gsn_judgment_affect)) << "no mark, nothing to consume";
}

// Refused casts cost nothing: neither mana nor lag.
TEST_F(MarksTest, RefusedCastsOfTheCommandCostNothing)
{
    // Level, mana and skill are ample, so what stops the casts is the spells' own precheck:
    // judgment lacks holy rage, and punishment meets a wolf already punished by a caster who is no
    // healer.
    exorcist->level = 60;
    exorcist->mana = exorcist->max_mana = 1000;
    for (int skill : {gsn_judgment, gsn_punishment})
        exorcist->pcdata->learned[skill] = 100;
    mark(victim, gsn_punishment, APPLY_HITROLL, -1);
    for (const char* line : {"judgment wolf", "punishment wolf"}) {
        SCOPED_TRACE(line);
        exorcist->wait = 0;
        // do_cast() takes a writable buffer, so the literal is copied into a string first.
        std::string argument = line;
        do_cast(exorcist, argument.data());
        EXPECT_EQ(exorcist->mana, 1000);
        EXPECT_EQ(exorcist->wait, 0);
        EXPECT_FALSE(out.take(exorcist).empty()) << "the refusal is told";
    }
}

// ---------------------------------------------------------------------------
// Holy rage and crystal mind

TEST_F(MarksTest, HolyRageGivesEachFacetItsOwnWrath)
{
    using Applies = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        CHAR_DATA* caster;
        Applies applies;
    };
    // Level 40: saves 40 x 50 / 500.
    const Case cases[] = {
        {"a healer: no damage roll, half the holy damage, healing", healer,
         {{APPLY_DAMROLL, 0}, {161, 20}, {APPLY_SAVES, 4}, {APPLY_HEAL_BONUS, 40}}},
        {"an exorcist: the whole level in holy damage", exorcist, {{APPLY_DAMROLL, 8}, {161, 40}, {APPLY_SAVES, 4}}},
        {"an inquisitor: magic resisted", inquisitor,
         {{APPLY_DAMROLL, 8}, {161, 20}, {122, 20}, {APPLY_SAVES, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.caster->level = 40;
        // The caster is its own target, so the loss is expected to be nothing and is ignored; the
        // call serves to run the spell.
        cast_loss(gsn_holy_rage, 40, c.caster, c.caster);
        EXPECT_EQ(applies_of(c.caster, gsn_holy_rage), c.applies);
        EXPECT_EQ(affect_time_left(c.caster, gsn_holy_rage), skill_table[gsn_holy_rage].duration * PULSES_PER_TICK);
        EXPECT_TRUE(has_text(out.take(c.caster), "В тебе просыпается чувство праведного гнева!\r\n"));
        EXPECT_TRUE(has_text(out.take(w.ivan), "вспыхивает праведный огонь!"));
    }
    // Above level 50 the second factor is the level itself: 60 x 60 / 500 = 7 in whole numbers,
    // where 60 x 50 would give 6. The exorcist is still raging from the loop, so this also shows
    // that a stronger rage replaces an older one. For an exorcist the saves are the last apply.
    exorcist->level = 60;
    cast_loss(gsn_holy_rage, 60, exorcist, exorcist);
    EXPECT_EQ(applies_of(exorcist, gsn_holy_rage).back(), (std::pair<int, int>{APPLY_SAVES, 60 * 60 / 500}));
}

TEST_F(MarksTest, HolyRageMustOvercomeCalmAndFindsNoRoomBesideFury)
{
    // Calm is put on with its flag as well as its number, at the same level 40 as the caster, so
    // the forced roll decides whether it is dispelled.
    auto calm = [](CHAR_DATA* ch, int level) {
        char_add_affect(ch, JOIN_STRONGER, gsn_calm, AFFECT_FROM_SPELL, 10, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_CALM)}});
    };
    struct Case {
        const char* what;
        int roll;
        int source;
        bool frenzied;
        const char* told;
        bool raging;
    };
    // Rows one and three share the roll of 1, with which the calm resists. The rage still comes
    // from equipment, which shows that no dispel is tried for that source.
    const Case cases[] = {
        {"the calm resists the dispel", 1, AFFECT_FROM_SPELL, false,
         "Почему бы тебе не расслабиться на мгновение?\r\n", false},
        {"the calm is dispelled", MEAN_NO_SAVE, AFFECT_FROM_SPELL, false,
         "В тебе просыпается чувство праведного гнева!\r\n", true},
        {"worn objects do not try the calm", 1, AFFECT_FROM_EQUIPMENT, false,
         "В тебе просыпается чувство праведного гнева!\r\n", true},
        {"a frenzy leaves no room", MEAN_NO_SAVE, AFFECT_FROM_SPELL, true, "Ты уже в ярости.\r\n", false},
    };
    exorcist->level = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Release drops the affects, and recalc() then rebuilds the flags without them; otherwise
        // AFF_CALM could linger in a row meant to have no calm.
        exorcist->affected.release();
        exorcist->recalc();
        out.take(exorcist);
        if (c.frenzied)
            char_add_affect(exorcist, JOIN_STRONGER, gsn_frenzy, AFFECT_FROM_SPELL, 10, 40, {{APPLY_HITROLL, 1}});
        else
            calm(exorcist, 40);
        random_set_override(c.roll);
        cast_loss(gsn_holy_rage, 40, exorcist, exorcist, c.source);
        EXPECT_TRUE(has_text(out.take(exorcist), c.told));
        EXPECT_EQ(exorcist->is_affected(gsn_holy_rage), c.raging);
    }

    // Another's calm or fury answers the caster about it.
    random_set_override(1);
    // The caster hears about the target by name instead of being addressed itself. The roll is
    // back at 1 so that the target's calm holds.
    calm(inquisitor, 40);
    cast_loss(gsn_holy_rage, 40, exorcist, inquisitor);
    EXPECT_EQ(out.take(exorcist), "Илья не хочет ни с кем сражаться.\r\n");
    inquisitor->affected.release();
    inquisitor->recalc();
    // The flag is set by hand after recalc(), which could wipe it. It shows that the berserk flag
    // alone counts as fury, without a frenzy affect.
    inquisitor->affected_by |= AFF_BERSERK;
    cast_loss(gsn_holy_rage, 40, exorcist, inquisitor);
    EXPECT_EQ(out.take(exorcist), "Илья уже в ярости.\r\n");
}

TEST_F(MarksTest, CrystalMindLastsLongerForTheWise)
{
    struct Case {
        int wisdom;
        int steps;
    };
    // The steps are not even: wisdom 23 and 24 both give 6, and 25 jumps to 9. They multiply the
    // table's duration only, and the 60 seconds are added once, so wisdom 21 gives four durations
    // and a minute.
    const Case cases[] = {{17, 1}, {18, 2}, {21, 4}, {23, 6}, {24, 6}, {25, 9}};
    const int base = skill_table[gsn_crystal_mind].duration;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wisdom);
        // The previous row's affect must go first, or the new one would be joined to it and the
        // time left would no longer be that of a single cast.
        healer->affected.release();
        healer->perm_stat[STAT_WIS] = c.wisdom;
        healer->recalc();
        cast_loss(gsn_crystal_mind, 40, healer, healer);
        EXPECT_EQ(affect_time_left(healer, gsn_crystal_mind), (base * c.steps + 60) * PULSES_PER_SECOND);
        EXPECT_TRUE(healer->affected_by & AFF_CRYSTAL_MIND);
        EXPECT_EQ(out.take(healer), "Ты чувствуешь, как твой разум очищается. Краски Мира становятся ярче.\r\n");
    }

    // Another caster hears it worked; a sleeper learns nothing.
    cast_loss(gsn_crystal_mind, 40, healer, w.ivan);
    EXPECT_EQ(out.take(healer), "Заклинание удалось.\r\n");
    w.ivan->position = POS_SLEEPING;
    // Removes the affect of the first cast, so the check below proves that the second one worked
    // on the sleeper. The text of the first cast is dropped as well, leaving the buffer empty
    // unless the sleeper is told something.
    w.ivan->affected.release();
    out.take(w.ivan);
    cast_loss(gsn_crystal_mind, 40, healer, w.ivan);
    EXPECT_TRUE(w.ivan->is_affected(gsn_crystal_mind));
    EXPECT_EQ(out.take(w.ivan), "");
}

} // namespace
