// The natural abilities of a lycanthrope in another form: the common start
// of each and its refusals in their order, the alternative attack with what
// it does beyond its damage, breath, gaze, splash, swoop and web.
#include "forms_powers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "fight.h"
#include "forms.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "stats.h"

#include "support/damage_watch.h"
#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

namespace {

// Form numbers as become() passes them to put_in_form. The tests choose a form for the attack or
// ability it brings.
constexpr int BASILISK = 19;
constexpr int BAT = 20;
constexpr int BEAR = 21;
constexpr int CAT = 22;
constexpr int DRAGON = 24;
constexpr int EAGLE = 25;
constexpr int HYDRA = 27;
constexpr int MANTICORE = 28;
constexpr int PEGASUS = 32;
constexpr int PHOENIX = 33;
constexpr int SKUNK = 37;
constexpr int TURTLE = 39;
constexpr int UNICORN = 40;
constexpr int WOLF = 42;

// Ivan, a level 50 lycanthrope who has mastered every form and ability,
// stands in the square with Maria watching and a she-wolf of his level with
// plenty of hit points. Every roll gives what the test forces.
class AbilityScene {
public:
    // The forced roll is global, so the previous value is kept and the destructor restores it,
    // even when a test leaves early on a failed assertion.
    AbilityScene() : saved_override_(random_override())
    {
        ivan = w.ivan;
        ivan->level = 50;
        ivan->act |= ACT_LYCANTHROPE;
        // The table holds pointers to skill numbers, hence the dereference. A form without an
        // alternative attack has a null pointer there and must be skipped.
        for (const TRANSMUTTER_FORM& form : transmutter_forms) {
            ivan->pcdata->learned[*form.form_skill] = 100;
            if (form.attack)
                ivan->pcdata->learned[*form.attack] = 100;
        }
        // These abilities are commands of their own, so they are learned here by name besides the
        // attacks in the form table.
        for (int sn : {gsn_dragon_breath, gsn_gaze, gsn_splash, gsn_swoop, gsn_web})
            ivan->pcdata->learned[sn] = 100;
        victim = w.add_mobile(w.wolf_proto, w.square);
        victim->level = 50;
        // Enough hit points to outlive any blow in these tests, so damage can be read as max_hit -
        // hit.
        victim->perm_hit = victim->max_hit = victim->hit = 20000;
        // A known pool for the vampirism test, which checks how much of it the bite takes.
        victim->perm_mana = victim->max_mana = victim->mana = 300;
        for (CHAR_DATA* ch : {ivan, w.maria, victim})
            out.attach(ch);
        w.maria->pcdata->config |= CONFIG_SKILLSPAM | CONFIG_OTHERSPAM;
        // A skill succeeds when the roll is no higher than the percentage learned, so 1 makes
        // everything succeed unless a test forces another roll.
        random_set_override(1);
    }
    ~AbilityScene() { random_set_override(saved_override_); }
    // A copy would restore the global roll a second time, and its pointers would lead into the
    // other scene's world.
    AbilityScene(const AbilityScene&) = delete;
    AbilityScene& operator=(const AbilityScene&) = delete;

    // The form's body, with pools that its factors do not blur.
    void become(int vnum)
    {
        // The pools are set after the change of form, so costs can be checked as plain differences
        // from 500. A test that wants other hit points or mana must set them after calling
        // become().
        forms.put_in_form(ivan, vnum);
        ivan->max_hit = ivan->hit = 1000;
        ivan->max_mana = ivan->mana = 500;
    }
    void fly(CHAR_DATA* ch)
    {
        char_add_affect(ch, JOIN_STRONGER, gsn_fly, AFFECT_FROM_SPELL, 10, 50,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_FLYING)}});
    }
    // The commands take a writable char*, so the argument is copied into a buffer first.
    bool run(bool (*command)(CHAR_DATA*, char*), const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        return command(ivan, line);
    }
    // Takes the text out, so a second call returns only what came later.
    std::string heard(CHAR_DATA* ch) { return out.take(ch); }
    void forget_all()
    {
        for (CHAR_DATA* ch : {ivan, w.maria, victim})
            out.take(ch);
    }

    // Must stay above forms, which is built from it: members are constructed in the order they are
    // declared.
    TinyWorld w;
    FormPrototypes forms{w};
    OutputCapture out;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* victim = nullptr;

private:
    int saved_override_;
};

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const AFFECT* affect_of(CHAR_DATA* ch, int sn)
{
    // find gives an index, negative when the character has no affect of that skill.
    const int at = ch->affected.find(sn);
    return at < 0 ? nullptr : &ch->affected[unsigned(at)];
}

// ---------------------------------------------------------------------------
// The form table's alternative attacks

TEST(FormAttackTable, EveryAttackHasItsThreeTexts)
{
    for (const TRANSMUTTER_FORM& form : transmutter_forms) {
        SCOPED_TRACE(form.name);
        for (int i = 0; i < 3; ++i) {
            const char* text = form.attack_messages[i];
            // A row without an attack must have no texts either, so the two parts of a row cannot
            // drift apart.
            if (!form.attack) {
                EXPECT_EQ(text, nullptr);
                continue;
            }
            // An assertion that stops the test, because strlen on a null pointer would crash.
            ASSERT_NE(text, nullptr);
            EXPECT_GT(strlen(text), 10u);
        }
        if (form.attack) {
            // The victim is named to the attacker and the room, and the
            // victim reads of itself.
            EXPECT_TRUE(has(form.attack_messages[0], "$C"));
            EXPECT_TRUE(has(form.attack_messages[1], "$C"));
            // The stem "тво" covers the inflected forms of the possessive, for texts that speak of
            // the victim's body rather than of the victim.
            EXPECT_TRUE(has(form.attack_messages[2], "тебя") || has(form.attack_messages[2], "тво"));
        }
    }
}

// ---------------------------------------------------------------------------
// The preamble

struct PreambleCase {
    const char* name;
    std::function<void(AbilityScene&)> setup;
    const char* argument;
    // Option bits: 31 sets the lowest five, 12 only two of them, which leaves out the demands on
    // flight and open sky.
    int options;
    int cost;
    // Compared with everything Ivan hears, so a second refusal after the first would fail the
    // case.
    const char* said;
};

TEST(FormAbilityPreamble, RefusalsInTheirOrder)
{
    // Each row also breaks the conditions tested after its own, so that the
    // first refusal is the one heard.
    const auto no_skill = [](AbilityScene& s) { s.ivan->pcdata->learned[gsn_swoop] = 0; };
    const auto indoors = [](AbilityScene& s) { s.w.square->room_flags |= ROOM_INDOORS; };
    const auto flying = [](AbilityScene& s) { s.fly(s.ivan); };
    // Below the cost of 10 that the rows ask.
    const auto poor = [](AbilityScene& s) { s.ivan->mana = 5; };
    // The order that the rows pin down is skill, flight, water, open sky, the search for the
    // victim, oneself, and energy last. A check moved forward or back makes some row hear another
    // text.
    const PreambleCase cases[] = {
        {"without the skill", [&](AbilityScene& s) { no_skill(s); indoors(s); }, "ivan", 31, 10,
         "Ты так не умеешь.\r\n"},
        {"airborne without flying", indoors, "ivan", 31, 10, "Ты не летаешь.\r\n"},
        {"airborne under water",
         [&](AbilityScene& s) {
             flying(s);
             indoors(s);
             s.w.square->sector = SECT_UNDERWATER;
         },
         "ivan", 31, 10, "Ты под водой, взлететь тут не получится.\r\n"},
        {"open sky indoors", [&](AbilityScene& s) { flying(s); indoors(s); }, "nobody", 31, 10,
         "Нужно открытое место.\r\n"},
        {"a name nobody here has", poor, "nobody", 12, 10, "Таких тут не найдено.\r\n"},
        {"nobody named nor fought", poor, "", 12, 10, "Кого атаковать?\r\n"},
        {"oneself", poor, "ivan", 12, 10, "Нельзя атаковать самого себя.\r\n"},
        {"too little energy", poor, "wolf", 12, 10, "У тебя не хватает энергии.\r\n"},
    };
    for (const PreambleCase& c : cases) {
        SCOPED_TRACE(c.name);
        AbilityScene s;
        s.become(EAGLE);
        // Runs after become(), which would otherwise refill the mana that the poor rows take away.
        c.setup(s);
        // Read after the setup, so the later comparison shows that the refusal itself cost
        // nothing.
        const int mana = s.ivan->mana;
        char line[64];
        snprintf(line, sizeof line, "%s", c.argument);
        int percent = -1;
        CHAR_DATA* found = s.victim;
        EXPECT_FALSE(form_ability_preamble(s.ivan, line, gsn_swoop, percent, c.options, c.cost, found));
        EXPECT_EQ(s.heard(s.ivan), c.said);
        EXPECT_EQ(s.ivan->mana, mana);
        EXPECT_EQ(s.ivan->fighting, nullptr);
    }
}

TEST(FormAbilityPreamble, PaysAndEngagesTheVictim)
{
    AbilityScene s;
    s.become(EAGLE);
    // A value other than 100 shows that the percentage handed back is the learned skill.
    s.ivan->pcdata->learned[gsn_swoop] = 70;
    char line[] = "wolf";
    int percent = 0;
    CHAR_DATA* found = nullptr;
    EXPECT_TRUE(form_ability_preamble(s.ivan, line, gsn_swoop, percent, ABILITY_NOT_SELF | ABILITY_NEEDS_VICTIM, 10,
                                      found));
    EXPECT_EQ(found, s.victim);
    EXPECT_EQ(percent, 70);
    // 500 less the cost of 10.
    EXPECT_EQ(s.ivan->mana, 490);
    // The fight begins in the preamble itself, before the ability has done anything.
    EXPECT_EQ(s.ivan->fighting, s.victim);
    EXPECT_EQ(s.heard(s.ivan), "");
}

TEST(FormAbilityPreamble, WithoutAVictimOnlyWhatNeedsNoneGoesOn)
{
    for (const int options : {ABILITY_NOT_SELF, ABILITY_NOT_SELF | ABILITY_NEEDS_VICTIM}) {
        SCOPED_TRACE(options);
        AbilityScene s;
        s.become(EAGLE);
        char line[] = "";
        int percent = 0;
        // Starts as a real character, to prove that the preamble clears it when nobody is named or
        // fought.
        CHAR_DATA* found = s.victim;
        // With an empty name the result depends on one bit: without ABILITY_NEEDS_VICTIM the
        // ability goes on with a null victim, so its caller must be ready for that.
        EXPECT_EQ(form_ability_preamble(s.ivan, line, gsn_swoop, percent, options, 0, found),
                  !(options & ABILITY_NEEDS_VICTIM));
        EXPECT_EQ(found, nullptr);
    }
}

TEST(FormAbilityPreamble, ARefusedAttackStopsTheAbility)
{
    AbilityScene s;
    s.become(DRAGON);
    // The victim is found and the energy is there; it is the attack itself that the room forbids,
    // and the ability must stop there too.
    s.w.square->room_flags |= ROOM_SAFE;
    char line[] = "wolf";
    int percent = 0;
    CHAR_DATA* found = nullptr;
    EXPECT_FALSE(form_ability_preamble(s.ivan, line, gsn_dragon_breath, percent, ABILITY_NOT_SELF, 10, found));
    EXPECT_EQ(s.heard(s.ivan), "Не в этой комнате.\r\n");
}

TEST(FormAbilityPreamble, SwoopSearchesTheAreaOnlyForAMissingVictim)
{
    AbilityScene s;
    s.become(EAGLE);
    s.fly(s.ivan);
    char line[] = "на дракона";
    int percent = 0;
    CHAR_DATA* found = nullptr;
    // No dragon exists to be found, so the search fails and Ivan must still be in the square, not
    // left somewhere along the way.
    EXPECT_FALSE(form_ability_preamble(s.ivan, line, gsn_swoop, percent, 31, 0, found));
    EXPECT_TRUE(has(s.heard(s.ivan), "Таких тут не найдено.\r\n"));
    EXPECT_EQ(s.ivan->in_room, s.w.square);

    // "на" before a name in the room is passed over.
    char here[] = "на wolf";
    EXPECT_TRUE(form_ability_preamble(s.ivan, here, gsn_swoop, percent, 31, 0, found));
    EXPECT_EQ(found, s.victim);
}

// ---------------------------------------------------------------------------
// The alternative attack

TEST(FormAttack, OnlyAFormWithAnAttackHasOne)
{
    // 0 stands for Ivan in his own body; the turtle is a form whose table row has no attack. Both
    // must get the same answer.
    for (const int vnum : {0, TURTLE}) {
        SCOPED_TRACE(vnum);
        AbilityScene s;
        if (vnum)
            s.become(vnum);
        // Only become() fills the pool, and it is skipped for 0.
        s.ivan->mana = 500;
        s.run(do_attack, "wolf");
        EXPECT_EQ(s.heard(s.ivan), "Ты так не умеешь.\r\n");
        EXPECT_EQ(s.victim->hit, s.victim->max_hit);
        // A refusal costs no waiting time.
        EXPECT_EQ(s.ivan->wait, 0);
    }
}

TEST(FormAttack, TellsTheRowsTextsAndHurtsOnSuccess)
{
    for (const int roll : {100, 1}) {
        SCOPED_TRACE(roll);
        AbilityScene s;
        s.become(WOLF);
        // At 99 a roll of 100 fails; at the scene's usual 100 no roll could.
        s.ivan->pcdata->learned[gsn_bite_throat] = 99;
        random_set_override(roll);
        s.run(do_attack, "wolf");
        const bool success = roll == 1;
        // The texts describe the attempt, so they are heard on a miss as well as on a hit.
        EXPECT_TRUE(has(s.heard(s.ivan), "Ты бросаешься на волчицу, метя зубами в горло!"));
        EXPECT_TRUE(has(s.heard(s.w.maria), "бросается на волчицу, метя зубами в горло!"));
        EXPECT_TRUE(has(s.heard(s.victim), "бросается на тебя, метя зубами в горло!"));
        EXPECT_EQ(s.victim->hit < s.victim->max_hit, success);
        // A missed attack still starts the fight and still costs the delay checked below.
        EXPECT_EQ(s.ivan->fighting, s.victim);
        EXPECT_GE(s.ivan->wait, 12);
    }
}

// What one form's attack left on the victim (and on Ivan) at a forced roll.
struct ExtraCase {
    const char* name;
    int form;
    int roll;
    std::function<void(AbilityScene&)> setup;
    const char* victim_reads; // "" when nothing particular
    const char* room_reads;
    int affect;               // the skill of the affect left; 0 none
    uint64_t bits;            // the victim's affect bits expected
    int daze;                 // at least
};

TEST(FormAttack, ExtrasWithTheirChancesAndResistances)
{
    const auto none = [](AbilityScene&) {};
    // Makes a setup for a damage kind. The kind is captured by value because the returned function
    // runs after this one has ended.
    const auto immune = [](int kind) {
        return [kind](AbilityScene& s) { s.victim->imm_flags |= damage_kind_table[kind].bit; };
    };
    // Most extras are tried at the highest roll that brings them and at the next one: 30 and 31
    // for the shock, 20 and 21 for the eye burn. The cat's limit is exclusive, so 29 works and 30
    // does not. The immunity rows use a roll that would otherwise succeed, leaving the resistance
    // as the only cause.
    const ExtraCase cases[] = {
        {"shock at 30", PEGASUS, 30, none, "Ты зашаталась.", "Волчица зашаталась.", 0, 0, 18},
        {"no shock at 31", PEGASUS, 31, none, "", "", 0, 0, 0},
        {"eye burn at 20", PHOENIX, 20, none, "Ты ослеплена огнём!", "Волчица ослеплена огнём!", 0, AFF_BLIND, 0},
        {"no eye burn at 21", PHOENIX, 21, none, "", "", 0, 0, 0},
        {"blinding at 15", UNICORN, 15, none, "Ты ослеплена!", "Волчица ослеплена!", 0, AFF_BLIND, 0},
        {"no blinding of the light-proof", UNICORN, 15, immune(DAM_LIGHT), "", "", 0, 0, 0},
        {"frostbite at 40", HYDRA, 40, none, "Ты чувствуешь обжигающий холод в руках.",
         "Руки волчицы покрываются инеем, она морщится от боли.", 0, AFF_PARALYSIS, 0},
        {"no frostbite at 41", HYDRA, 41, none, "", "", 0, 0, 0},
        {"poison in the eyes at 15", BASILISK, 15, none, "попал ядом в твои глаза!", "попал ядом в глаза волчицы!", 0,
         AFF_BLIND, 0},
        {"no poison in the eyes of the poison-proof", BASILISK, 15, immune(DAM_POISON), "", "", 0, 0, 0},
        {"pain point at 11", BEAR, 11, none, "Ты корчишься от", "Волчица корчится от", 0, AFF_WEAKEN, 8},
        {"no pain point at 12", BEAR, 12, none, "", "", 0, 0, 0},
        {"blood in the eyes below 30", CAT, 29, none, "заливает твои глаза!", "заливает глаза волчицы!", 0, AFF_BLIND,
         8},
        {"no blood in the eyes at 30", CAT, 30, none, "", "", 0, 0, 0},
    };
    // The affect each extra leaves, by form.
    const std::vector<std::pair<int, int>> affects = {
        {PHOENIX, gsn_fire_breath}, {UNICORN, gsn_blindness},     {HYDRA, gsn_freezing},
        {BASILISK, gsn_splash},     {BEAR, gsn_vorpal_weaken}, {CAT, gsn_vorpal_blade},
    };
    for (const ExtraCase& c : cases) {
        SCOPED_TRACE(c.name);
        AbilityScene s;
        s.become(c.form);
        // After the change of form, and before the roll is set for the attack.
        c.setup(s);
        random_set_override(c.roll);
        s.run(do_attack, "wolf");
        const std::string victim = s.heard(s.victim);
        const std::string room = s.heard(s.w.maria);
        // Extras come only with a wound. Without this check a row that expects nothing would also
        // pass on a plain miss.
        ASSERT_LT(s.victim->hit, s.victim->max_hit) << "the attack must hurt for its extras";
        if (*c.victim_reads) {
            EXPECT_TRUE(has(victim, c.victim_reads)) << victim;
            EXPECT_TRUE(has(room, c.room_reads)) << room;
        }
        // Only these three bits are compared, so other flags on the victim do not disturb the
        // result.
        EXPECT_EQ(uint64_t(s.victim->affected_by) & (AFF_BLIND | AFF_PARALYSIS | AFF_WEAKEN), c.bits);
        for (const auto& [form, sn] : affects) {
            // Pegasus is not in the list: its shock leaves daze and no affect.
            if (form == c.form) {
                EXPECT_EQ(affect_of(s.victim, sn) != nullptr, c.bits != 0);
            }
        }
        EXPECT_GE(s.victim->daze, c.daze);
        // The comparison above is only a lower bound, so rows that expect no daze need an exact
        // zero.
        if (!c.daze) {
            EXPECT_EQ(s.victim->daze, 0);
        }
    }
}

// At level 50 a fifth is 10, taken from strength.
TEST(FormAttack, PainPointWeakensByAFifthOfTheLevel)
{
    AbilityScene s;
    s.become(BEAR);
    random_set_override(11);
    s.run(do_attack, "wolf");
    bool found = false;
    // One skill can leave several affects with different targets, so the loop looks for the
    // strength one and does not stop at the first of that type.
    for (const AFFECT& af : s.victim->affected)
        if (af.type == gsn_vorpal_weaken && af.apply == APPLY_STR) {
            EXPECT_EQ(af.modifier, -10);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(FormAttack, TheEnergyOfTheAttackIsPaidOnlyWhereTheRowAsks)
{
    for (const int vnum : {PEGASUS, WOLF}) {
        SCOPED_TRACE(vnum);
        AbilityScene s;
        s.become(vnum);
        // With the skill at 100 even this roll hits, so the difference in mana comes from the
        // forms and not from success or failure.
        random_set_override(100);
        s.run(do_attack, "wolf");
        // The pegasus pays 5 out of 500, the wolf nothing.
        EXPECT_EQ(s.ivan->mana, vnum == PEGASUS ? 495 : 500);
    }
}

TEST(FormAttack, PoisonOnAHalfDraw)
{
    // The draw is a coin of the generator; over a few seeds both faces come
    // up and the poison follows the face.
    int poisoned = 0;
    int spared = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        AbilityScene s;
        s.become(MANTICORE);
        random_set_override(100); // hits, the eye chance does not come up
        // Seeding, drawing and seeding again lets the test see the bit that the attack is about to
        // draw. It works only while the coin is the first draw the attack takes from the
        // generator; another draw put before it would break the prediction.
        random_seed(seed, 7);
        // The forced roll does not reach random_bits, so this bit depends on the seed alone; 0
        // means poison.
        const bool expected = random_bits(1) == 0;
        random_seed(seed, 7);
        s.run(do_attack, "wolf");
        const bool got = affect_of(s.victim, gsn_poison) != nullptr;
        EXPECT_EQ(got, expected) << seed;
        EXPECT_EQ(has(s.heard(s.victim), "Ты чувствуешь, как яд растекается по твоим жилам."), got);
        (got ? poisoned : spared)++;
    }
    // Guards against a run of seeds with only one face, in which half of the rule would go
    // untested.
    EXPECT_GT(poisoned, 0);
    EXPECT_GT(spared, 0);
}

TEST(FormAttack, ACriticalBiteOnAQuarterDrawStrikesFourfold)
{
    // The loss of a bite on a seed whose first two bits are 0, and of one
    // whose bits are not.
    const auto loss_on = [](bool critical) {
        uint32_t seed = 1;
        for (;; ++seed) {
            // Tries seeds until the first two bits are both 0, or are not, as asked. Two zero bits
            // come up once in four, which is the quarter of the test's name.
            random_seed(seed, 11);
            if ((random_bits(2) == 0) == critical)
                break;
        }
        AbilityScene s;
        s.become(WOLF);
        random_set_override(100);
        // Seeded again because the search has used up the bits, and only after the scene is built,
        // so that nothing drawn while building it shifts the sequence.
        random_seed(seed, 11);
        s.run(do_attack, "wolf");
        return s.victim->max_hit - s.victim->hit;
    };
    const int plain = loss_on(false);
    const int critical = loss_on(true);
    // The loss has to be well above the tolerance below, or the fourfold check would say little.
    ASSERT_GT(plain, 10);
    // The plain loss is a whole number. A fraction of a point dropped from it grows to as much as
    // 4 when multiplied, hence the tolerance.
    EXPECT_NEAR(critical, 4 * plain, 4);
}

struct DrinkCase {
    const char* name;
    // Added to the victim's form flags; 0 leaves the wolf an ordinary living creature.
    int64_t form_bits;
    int ivan_hit; // before
    bool drinks;
};

TEST(FormAttack, VampirismDrinksTwoThirdsCappedAndNeverTheBloodless)
{
    const DrinkCase cases[] = {
        {"a living victim", 0, 100, true},
        {"capped at the maximum", 0, 999, true},
        {"undead", FORM_UNDEAD, 100, false},
        {"construct", FORM_CONSTRUCT, 100, false},
        {"intangible", FORM_INTANGIBLE, 100, false},
    };
    for (const DrinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        AbilityScene s;
        s.become(BAT);
        s.victim->form_flags |= c.form_bits;
        s.ivan->hit = c.ivan_hit;
        // Set after become(), which fills the pool to its maximum and would hide any gain.
        s.ivan->mana = 100;
        random_set_override(1);
        s.run(do_attack, "wolf");
        const int lost = s.victim->max_hit - s.victim->hit;
        // Large enough for two thirds of it to be a visible gain in whole numbers.
        ASSERT_GT(lost, 3);
        if (c.drinks) {
            // The victim loses mana equal to the whole wound, but never goes below 0.
            EXPECT_EQ(s.victim->mana, std::max(0, 300 - lost));
            // A wound of 30, for example, gives 30 * 2 / 3 = 20, so 100 becomes 120. From 999 the
            // same gain stops at the maximum of 1000.
            EXPECT_EQ(s.ivan->hit, std::min(c.ivan_hit + lost * 2 / 3, s.ivan->max_hit));
            EXPECT_EQ(s.ivan->mana, std::min(100 + lost * 2 / 3, s.ivan->max_mana));
        } else {
            // The bite still wounds such a victim; only the drinking is left out, on both sides.
            EXPECT_EQ(s.victim->mana, 300);
            EXPECT_EQ(s.ivan->hit, c.ivan_hit);
            EXPECT_EQ(s.ivan->mana, 100);
        }
    }
}

// ---------------------------------------------------------------------------
// Breath

TEST(FormBreath, TheKindWordComesFirst)
{
    struct Case {
        const char* argument;
        const char* said;
    };
    // A missing and an unknown kind get the same answer. A known one, in English or as an
    // inflected Russian word, gets as far as the question of a victim, which shows that the kind
    // is settled first.
    const Case cases[] = {
        {"", "Надо указать тип дыхания.\r\n"},
        {"мятой", "Надо указать тип дыхания.\r\n"},
        {"acid", "Кого атаковать?\r\n"},
        {"молнией", "Кого атаковать?\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        AbilityScene s;
        s.become(DRAGON);
        // Records the casts of the listed spells, so an empty list of bodies means that none of
        // them was cast.
        SpellWatch spells({gsn_acid_breath, gsn_lightning_breath});
        s.run(do_breath, c.argument);
        EXPECT_EQ(s.heard(s.ivan), c.said);
        EXPECT_TRUE(spells.bodies.empty());
        EXPECT_EQ(s.ivan->mana, 500);
    }
}

TEST(FormBreath, BreathesTheSpellOfTheKindAsASecondaryCast)
{
    struct Case {
        const char* argument;
        // Points at the skill number, which is read only when the recorded call is compared.
        int* spell;
        int cost;
        int lag;
        // Frost and fire are breathed here with no name given and cast with a null victim; gas and
        // acid are given a name and cast at that victim.
        bool at_victim;
        const char* self_reads;
        const char* room_reads;
    };
    const Case cases[] = {
        {"frost", &gsn_frost_breath, 8, 12, false, "Ты выдыхаешь облако обмораживающе-холодного воздуха!\r\n",
         "выдыхает облако обмораживающе-холодного воздуха!"},
        {"огнём", &gsn_fire_breath, 10, 24, false, "Ты выдыхаешь струю ослепительного пламени!\r\n",
         "выдыхает струю ослепительного пламени!"},
        {"gas wolf", &gsn_gas_breath, 6, 12, true, "Ты выдыхаешь облако отравляющего газа!\r\n",
         "выдыхает облако отравляющего газа!"},
        {"кислотой wolf", &gsn_acid_breath, 6, 12, true, "Ты брызгаешь кислотой на волчицу.\r\n",
         "брызгает кислотой в волчицу."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        AbilityScene s;
        s.become(DRAGON);
        SpellWatch spells({gsn_fire_breath, gsn_frost_breath, gsn_gas_breath, gsn_acid_breath});
        s.run(do_breath, c.argument);
        EXPECT_EQ(s.heard(s.ivan), c.self_reads);
        EXPECT_TRUE(has(s.heard(s.w.maria), c.room_reads));
        ASSERT_EQ(spells.bodies.size(), 1u);
        const SpellCall& call = spells.bodies[0];
        EXPECT_EQ(call.skill, *c.spell);
        EXPECT_EQ(call.level, s.ivan->cast_level());
        EXPECT_EQ(call.source, AFFECT_FROM_SECONDARY);
        EXPECT_EQ(call.victim, c.at_victim ? s.victim : nullptr);
        // Each kind has its own price: fire costs 10 and leaves 490, gas costs 6 and leaves 494.
        EXPECT_EQ(s.ivan->mana, 500 - c.cost);
        EXPECT_EQ(s.ivan->wait, c.lag);
    }
}

TEST(FormBreath, AFailedBreathHissesAndCastsNothing)
{
    AbilityScene s;
    s.become(DRAGON);
    // One point below the forced roll of 51, so the breath fails by the smallest margin.
    s.ivan->pcdata->learned[gsn_dragon_breath] = 50;
    SpellWatch spells({gsn_frost_breath});
    random_set_override(51);
    s.run(do_breath, "frost");
    EXPECT_EQ(s.heard(s.ivan), "Пшшш-ш-шиик!\r\n");
    EXPECT_TRUE(spells.bodies.empty());
    // A failure still pays the full 8 and the usual delay; only the spell is missing.
    EXPECT_EQ(s.ivan->mana, 492);
    EXPECT_EQ(s.ivan->wait, 12);
}

// ---------------------------------------------------------------------------
// Gaze, splash and web

TEST(FormGaze, EachDrawTurnsTheVictimIntoSomethingAndCastsItsSpell)
{
    struct Case {
        // The value of the two random bits that choose the transformation.
        unsigned draw;
        const char* seen;
        int* spell;
    };
    const Case cases[] = {
        {0, "Волчица на мгновение превращается в камень!", &gsn_petrifaction},
        {1, "Волчица на мгновение превращается в глыбу льда!", &gsn_freezing},
        {2, "Волчица на мгновение превращается в черепаху!", &gsn_slow},
        {3, "Волчица на мгновение превращается в статую!", &gsn_gaze},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        AbilityScene s;
        s.become(BASILISK);
        SpellWatch spells({gsn_petrifaction, gsn_freezing, gsn_slow, gsn_gaze});
        // The first seed whose first two bits are the draw.
        uint32_t seed = 1;
        // Looks for a seed that starts with the wanted draw. All four values of two bits turn up
        // sooner or later, so the loop has no upper limit.
        for (;; ++seed) {
            random_seed(seed, 3);
            if (random_bits(2) == c.draw)
                break;
        }
        // Puts the generator back to the start of the sequence, since the search has already
        // consumed the draw. The gaze succeeds by the scene's forced roll of 1, which leaves these
        // bits untouched.
        random_seed(seed, 3);
        s.run(do_gaze, "wolf");
        const std::string room = s.heard(s.w.maria);
        EXPECT_TRUE(has(room, "Жёлтый огонь вспыхивает в глазах")) << room;
        EXPECT_TRUE(has(room, c.seen)) << room;
        ASSERT_EQ(spells.bodies.size(), 1u);
        EXPECT_EQ(spells.bodies[0].skill, *c.spell);
        EXPECT_EQ(spells.bodies[0].level, 50);
        EXPECT_EQ(spells.bodies[0].source, AFFECT_FROM_SKILL);
        EXPECT_EQ(spells.bodies[0].victim, s.victim);
        // 500 less the price of 12.
        EXPECT_EQ(s.ivan->mana, 488);
        EXPECT_EQ(s.ivan->wait, 12);
    }
}

TEST(FormGaze, AFailedGazeDoesNothing)
{
    AbilityScene s;
    s.become(BASILISK);
    s.ivan->pcdata->learned[gsn_gaze] = 50;
    SpellWatch spells({gsn_petrifaction, gsn_freezing, gsn_slow, gsn_gaze});
    random_set_override(51);
    s.run(do_gaze, "wolf");
    EXPECT_TRUE(has(s.heard(s.ivan), "Ничего не произошло.\r\n"));
    // All four possible spells are watched, so a cast of any one of them would show here.
    EXPECT_TRUE(spells.bodies.empty());
}

TEST(FormSplash, TheVictimsSaveOrAMissSpareItsEyes)
{
    struct Case {
        const char* name;
        int skill;
        int roll;
        bool blinded;
    };
    // One forced roll serves both the attacker's skill and the victim's save. With the skill at
    // 100, a roll of 100 hits and is not saved, and a roll of 1 hits and is saved. At 50 the roll
    // of 100 misses outright.
    const Case cases[] = {
        {"a hit that is not saved", 100, 100, true},
        {"a hit that is saved", 100, 1, false},
        {"a miss", 50, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AbilityScene s;
        s.become(SKUNK);
        s.ivan->pcdata->learned[gsn_splash] = c.skill;
        random_set_override(c.roll);
        s.run(do_splash, "wolf");
        const std::string victim = s.heard(s.victim);
        EXPECT_EQ(has(victim, "попал ядом в твои глаза!"), c.blinded) << victim;
        // A save and a miss read alike to the victim: poison is spat at it, but not into its eyes.
        EXPECT_EQ(has(victim, "брызгает ядом в тебя."), !c.blinded) << victim;
        const AFFECT* af = affect_of(s.victim, gsn_splash);
        EXPECT_EQ(af != nullptr, c.blinded);
        EXPECT_EQ((uint64_t(s.victim->affected_by) & AFF_BLIND) != 0, c.blinded);
        if (af) {
            // The blindness lasts 40 seconds, counted in pulses.
            EXPECT_EQ(af->duration, 40 * PULSES_PER_SECOND);
        }
        // The price of 10 is the same for a hit, a save and a miss.
        EXPECT_EQ(s.ivan->mana, 490);
        EXPECT_EQ(s.ivan->wait, 12);
    }
}

TEST(FormWeb, CastsTheWebSpellOnlyOnSuccess)
{
    // The skill is 50, so these are the last roll that succeeds and the first that fails.
    for (const int roll : {50, 51}) {
        SCOPED_TRACE(roll);
        AbilityScene s;
        s.become(35); // spider
        s.ivan->pcdata->learned[gsn_web] = 50;
        SpellWatch spells({gsn_web});
        random_set_override(roll);
        s.run(do_web, "wolf");
        const bool success = roll == 50;
        EXPECT_EQ(spells.bodies.size(), success ? 1u : 0u);
        if (success) {
            EXPECT_EQ(spells.bodies[0].victim, s.victim);
            // The spell is cast at Ivan's level.
            EXPECT_EQ(spells.bodies[0].level, 50);
            EXPECT_EQ(spells.bodies[0].source, AFFECT_FROM_SKILL);
        } else {
            // Only the failed attempt is described by the command itself; on success this test
            // looks at the cast alone.
            EXPECT_EQ(s.heard(s.ivan), "Ты пытаешься опутать волчицу паутиной.\r\n");
        }
        // Paid on success and on failure alike.
        EXPECT_EQ(s.ivan->mana, 490);
    }
}

// ---------------------------------------------------------------------------
// Swoop

TEST(FormSwoop, RefusalsAndTheWayBack)
{
    struct Case {
        const char* name;
        bool learned;
        bool flying;
        const char* argument;
        const char* said;
    };
    // The first two are refused on the ground, with no line about taking off. With nobody to
    // attack Ivan is already in the air, so the swoop has to bring him back, and the three lines
    // must come in this order.
    const Case cases[] = {
        {"without the skill", false, true, "wolf", "Ты не умеешь этого делать.\r\n"},
        {"on the ground", true, false, "wolf", "Ты не летаешь.\r\n"},
        {"at nobody", true, true, "", "Ты взлетаешь ввысь!\r\nКого атаковать?\r\nТы возвращаешься!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AbilityScene s;
        s.become(EAGLE);
        s.ivan->pcdata->learned[gsn_swoop] = c.learned ? 100 : 0;
        // In the eagle's form Ivan still needs the flying affect, as the second row shows.
        if (c.flying)
            s.fly(s.ivan);
        s.run(do_swoop, c.argument);
        EXPECT_EQ(s.heard(s.ivan), c.said);
        EXPECT_EQ(s.ivan->fighting, nullptr);
    }
}

TEST(FormSwoop, StrikesTheVictimInTheRoom)
{
    for (const int roll : {50, 51}) {
        SCOPED_TRACE(roll);
        AbilityScene s;
        s.become(EAGLE);
        s.fly(s.ivan);
        s.ivan->pcdata->learned[gsn_swoop] = 50;
        // Collects the blows dealt to the victim with their sources, so the swoop's own blow can
        // be told from others.
        DamageWatch damage;
        damage.watch(s.victim);
        random_set_override(roll);
        s.run(do_swoop, "wolf");
        const std::string room = s.heard(s.w.maria);
        // The ascent and the dive are seen by the room whether or not the strike lands.
        EXPECT_TRUE(has(room, "взлетает ввысь!")) << room;
        EXPECT_TRUE(has(room, "пикирует на волчицу!")) << room;
        const std::vector<DealtDamage> blows = damage.blows_to(s.victim);
        if (roll == 50) {
            // Exactly one blow, checked with a stopping assertion because the next line reads the
            // first element.
            ASSERT_EQ(blows.size(), 1u);
            EXPECT_EQ(blows[0].source, "swoop");
        } else {
            EXPECT_TRUE(blows.empty());
        }
        // A miss starts the fight too, and costs the same minimum delay.
        EXPECT_EQ(s.ivan->fighting, s.victim);
        EXPECT_GE(s.ivan->wait, 24);
    }
}

TEST(FormSwoop, TheVictimBecomesTheOpponent)
{
    AbilityScene s;
    s.become(EAGLE);
    s.fly(s.ivan);
    MOB_INDEX_DATA* fox = s.w.add_mob_proto(s.w.forest, 5090, "лиса fox", "лис|а|ы|е|у|ой|е");
    CHAR_DATA* other = s.w.add_mobile(fox, s.w.square);
    other->max_hit = other->hit = 20000;
    // Ivan already has an opponent, so the swoop must turn him to the new victim and not leave the
    // old fight in place.
    begin_fighting(s.ivan, other);
    ASSERT_EQ(s.ivan->fighting, other);
    random_set_override(1);
    s.run(do_swoop, "wolf");
    EXPECT_EQ(s.ivan->fighting, s.victim);
}

} // namespace
