// The wizards' own powers: concentration, far casting, silent casting and
// its switch, the transfusion of mana, the elemental protections, the
// frozen and petrified hands, the illusions and the mana spring.
#include "wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "affects.h"
#include "handlers.h"
#include "magic.h"
#include "magic_costs.h"
#include "materials.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "stats.h"
#include "wizard_spells.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// These numbers go to random_set_override and are not themselves percentages. A skill check passes
// when the roll is not above the skill, so even the roll of 100 passes a skill of 100, while it
// fails a skill of 50.
constexpr int WIZ_ROLL_LOW = 1;      // percent rolls of 1: every skill works
constexpr int WIZ_ROLL_HIGH = 512;   // percent rolls of 100: nobody saves
constexpr int WIZ_ROLL_SAVES = -512; // percent rolls of 0: everybody saves

// Ivan is a wizard of level 50 who knows all his powers perfectly; Maria
// stands beside him in the square.
class WizardPowersTest : public ::testing::Test {
protected:
    // The members are built in the order they are declared, so the world and the capture exist
    // before the override is read. The old value is saved before the body below replaces it, and
    // the destructor puts it back.
    WizardPowersTest() : saved_override_(random_override())
    {
        wizard = w.ivan;
        wizard->level = 50;
        wizard->act |= ACT_WIZARD;
        wizard->pcdata->char_class = CLASS_MAGE;
        wizard->race = nullptr;
        // With every listed skill at 100 and the low roll below, a skill check passes by default.
        // A test that wants a failure lowers one entry of learned or raises the roll.
        for (int* sn : {&gsn_concentration, &gsn_whisper, &gsn_far_casting, &gsn_power_of_elements,
                        &gsn_mana_transfusion, &gsn_fire_resistance, &gsn_water_resistance, &gsn_air_resistance,
                        &gsn_earth_resistance, &gsn_freezing, &gsn_fancy, &gsn_mana_spring})
            wizard->pcdata->learned[*sn] = 100;
        // Only Ivan and Maria are listened to from the start. A test that adds a mobile and wants
        // its output has to attach it itself.
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
        random_set_override(WIZ_ROLL_LOW);
    }
    // The random override, the memory behind power_of_elements_forget and cast_is_silent all live
    // outside the fixture. Left as a test set them, they would leak into the next test in the same
    // process.
    ~WizardPowersTest() override
    {
        random_set_override(saved_override_);
        power_of_elements_forget();
        cast_is_silent = false;
    }

    // Declared before the capture and so destroyed after it: the characters outlive the
    // OutputCapture attached to them.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* wizard = nullptr;

private:
    int saved_override_;
};

TEST_F(WizardPowersTest, TheFixtureWizardKnowsHisPowers)
{
    // Checks the ground the other tests stand on: learned is only the stored figure, while
    // get_skill gives the effective one. Should something in the set-up lower it, this test names
    // the skill instead of leaving odd failures elsewhere.
    for (int* sn : {&gsn_concentration, &gsn_whisper, &gsn_far_casting, &gsn_mana_transfusion})
        EXPECT_EQ(get_skill(wizard, *sn), 100) << skill_table[*sn].name;
}

// ---------------------------------------------------------------------------
// Concentration

TEST_F(WizardPowersTest, ConcentrationTurnsIdleTimeIntoLagFreeCasting)
{
    // The expected values below are built from the real lag, so a change in the spell's timing
    // does not break the table. It has to be above 6 because one case has 5 idle units and must
    // still leave some lag to wait out.
    const int lag = spell_lag(wizard, gsn_fireball);
    ASSERT_GT(lag, 6);
    // The cases use fireball as the attack and armor as the spell that is not one. If the skill
    // table changed on this point, the table of cases would no longer test what it says, so the
    // test stops here.
    ASSERT_TRUE(skill_table[gsn_fireball].target & TAR_ATTACK);
    ASSERT_FALSE(skill_table[gsn_armor].target & TAR_ATTACK);
    struct Case {
        const char* what;
        bool wizard;
        int concentration;
        int* spell;
        int idle;
        int roll;
        int wait;
        int idle_after;
    };
    // Take a lag of 12. Idle time 5 gives a wait of 7 and a counter of 5 - 12 = -7. Idle time 36
    // gives no wait and a counter of 0, not 24. A failed roll at idle 30 gives the whole wait of
    // 12 and still takes the lag from the counter, leaving 18. Without the skill or the wizard
    // flag the counter stays at 30.
    const Case cases[] = {
        {"enough idle time: no lag", true, 100, &gsn_fireball, lag, WIZ_ROLL_LOW, 0, 0},
        {"more than enough: no lag, the counter empties", true, 100, &gsn_fireball, 36, WIZ_ROLL_LOW, 0, 0},
        {"less idle time shortens the lag", true, 100, &gsn_fireball, 5, WIZ_ROLL_LOW, lag - 5, 5 - lag},
        {"a failed concentration: the whole lag", true, 50, &gsn_fireball, 30, 99, lag, 30 - lag},
        {"no idle time: the whole lag", true, 100, &gsn_fireball, 0, WIZ_ROLL_LOW, lag, -lag},
        {"not an attack: the whole lag", true, 100, &gsn_armor, 30, WIZ_ROLL_LOW, spell_lag(wizard, gsn_armor),
         30 - spell_lag(wizard, gsn_armor)},
        {"a wizard who cannot concentrate", true, 0, &gsn_fireball, 30, WIZ_ROLL_LOW, lag, 30},
        {"not a wizard", false, 100, &gsn_fireball, 30, WIZ_ROLL_LOW, lag, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One wizard serves all the cases, so the flag is set or cleared outright each time;
        // otherwise a case would inherit it from the one before.
        wizard->act = c.wizard ? (wizard->act | ACT_WIZARD) : (wizard->act & ~ACT_WIZARD);
        wizard->pcdata->learned[gsn_concentration] = c.concentration;
        wizard->second_counter = int16_t(c.idle);
        // wizard_cast_lag leaves a longer wait standing, so the wait of the previous case has to
        // be wiped before the new one can be measured.
        wizard->wait = 0;
        random_set_override(c.roll);
        wizard_cast_lag(wizard, *c.spell);
        EXPECT_EQ(wizard->wait, c.wait);
        EXPECT_EQ(wizard->second_counter, c.idle_after);
    }
}

TEST_F(WizardPowersTest, ConcentrationNeverShortensALongerWait)
{
    // An idle counter of 36 would pay for the whole fireball, as in the table above, yet the wait
    // of 100 from some earlier action must survive. Concentration removes the lag of the spell
    // being cast, not a delay already running.
    wizard->second_counter = 36;
    wizard->wait = 100;
    wizard_cast_lag(wizard, gsn_fireball);
    EXPECT_EQ(wizard->wait, 100);
}

TEST_F(WizardPowersTest, EndlessCastingDoesNotWrapTheIdleCounter)
{
    wizard->second_counter = -32760;
    wizard->pcdata->learned[gsn_concentration] = 0;
    wizard_cast_lag(wizard, gsn_fireball);
    EXPECT_LT(wizard->second_counter, 0);
}

// ---------------------------------------------------------------------------
// Far casting and silent casting

TEST_F(WizardPowersTest, AFarCastMissesBeyondTheSkill)
{
    // The same roll of 100 is used for both halves, so only the change of skill from 50 to 100
    // turns the miss into a hit.
    random_set_override(WIZ_ROLL_HIGH);
    wizard->pcdata->learned[gsn_far_casting] = 50;
    EXPECT_FALSE(far_casting_roll(wizard));
    EXPECT_EQ(out.take(wizard), "Ты промазал.\r\n");
    wizard->pcdata->learned[gsn_far_casting] = 100;
    EXPECT_TRUE(far_casting_roll(wizard));
    // take empties the buffer, so the line of the miss is gone and this proves that a hit says
    // nothing.
    EXPECT_EQ(out.take(wizard), "");
}

TEST_F(WizardPowersTest, ASilentCastNeedsAWizardsWhisper)
{
    struct Case {
        const char* what;
        bool wizard;
        int whisper;
        bool held;
        bool own_way; // the extra properties of the spell are in use
        bool silent;
        const char* told;
        bool still_whispering;
    };
    // The low roll is in force, so a whisper skill of 100 succeeds and one of 0 fails. Both
    // failing cases have skill 0 and differ only in COMM_CRUSHVICT, which changes the line told.
    // The spell's own properties make it spoken without a word to the caster and leave the mode
    // on; only the caster who is not a wizard has the mode taken away.
    const Case cases[] = {
        {"a whispered spell", true, 100, false, false, true, "", true},
        {"spoken aloud after all", true, 0, false, false, false, "Тебе пришлось произнести заклинание вслух.\r\n",
         true},
        {"held on the ground", true, 0, true, false, false, "Тебе не удаётся мысленно произнести заклинание.\r\n",
         true},
        {"switched off for the spell", true, 100, false, true, false, "", true},
        {"not a wizard loses the mode", false, 100, false, false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wizard->act = c.wizard ? (wizard->act | ACT_WIZARD) : (wizard->act & ~ACT_WIZARD);
        wizard->pcdata->learned[gsn_whisper] = c.whisper;
        // Set again for each case, since the check itself can clear it.
        wizard->comm |= COMM_WHISPER;
        wizard->comm = c.held ? (wizard->comm | COMM_CRUSHVICT) : (wizard->comm & ~COMM_CRUSHVICT);
        // The extra properties count as in use here when both the CONFIG_BONUS switch is on and
        // the spell has some ancient_knowledge, so the two are set and cleared together.
        wizard->pcdata->config =
            c.own_way ? (wizard->pcdata->config | CONFIG_BONUS) : (wizard->pcdata->config & ~CONFIG_BONUS);
        wizard->pcdata->ancient_knowledge[gsn_fireball] = c.own_way ? 50 : 0;
        // A failure must clear a mark set before it.
        cast_is_silent = c.told[0] != 0;
        // The verdict is read from the global cast_is_silent, which is why the cases give it a
        // known value first.
        silent_cast_check(wizard, gsn_fireball);
        EXPECT_EQ(cast_is_silent, c.silent);
        EXPECT_EQ(out.take(wizard), c.told);
        EXPECT_EQ((wizard->comm & COMM_WHISPER) != 0, c.still_whispering);
    }
}

TEST_F(WizardPowersTest, WhisperSwitchesTheSilentMode)
{
    struct Case {
        const char* what;
        int skill;
        bool before;
        const char* argument;
        const char* told;
        bool after;
    };
    // An empty argument flips the mode, so it is tried from both states. The word "on" is tried
    // with the mode already on, to show that it sets the mode and does not flip it. Without the
    // skill the command refuses before it touches the flag.
    const Case cases[] = {
        {"no word switches on", 100, false, "", "Теперь ты пытаешься произносить заклинания мысленно.\r\n", true},
        {"no word switches off", 100, true, "", "Теперь ты произносишь заклинания голосом.\r\n", false},
        {"on", 100, true, "on", "Теперь ты пытаешься произносить заклинания мысленно.\r\n", true},
        {"any other word is off", 100, true, "off", "Теперь ты произносишь заклинания голосом.\r\n", false},
        {"without the skill", 0, false, "on", "Ты не умеешь правильно мысленно произносить заклинания.\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wizard->pcdata->learned[gsn_whisper] = c.skill;
        wizard->comm = c.before ? (wizard->comm | COMM_WHISPER) : (wizard->comm & ~COMM_WHISPER);
        // The command takes a writable char*, which a string literal cannot give, so each case
        // passes its own copy.
        std::string argument = c.argument;
        do_whisper(wizard, argument.data());
        EXPECT_EQ(out.take(wizard), c.told);
        EXPECT_EQ((wizard->comm & COMM_WHISPER) != 0, c.after);
    }
}

// ---------------------------------------------------------------------------
// Transfusion

class TransfusionTest : public WizardPowersTest {
protected:
    // The permanent and current maxima are set together because recalc works out the maxima anew.
    // Mana and health are then filled again, as the tests count on exactly 400 mana and on health
    // at whatever maximum recalc has left.
    TransfusionTest()
    {
        wizard->perm_mana = wizard->max_mana = 400;
        wizard->mana = 400;
        wizard->perm_hit = wizard->max_hit = 300;
        wizard->hit = 300;
        wizard->recalc();
        wizard->mana = 400;
        wizard->hit = wizard->max_hit;
    }

    // The same command works both ways: it starts the transfusion when the affect is absent and
    // gives the health back when it is present. Calling it twice therefore makes a round trip.
    void transfuse()
    {
        char none[] = "";
        do_transfusion(wizard, none);
    }
};

TEST_F(TransfusionTest, ManaBecomesHealthAndBack)
{
    // Both maxima are read rather than assumed to be 300 and 400, since recalc has had its say.
    // The test then checks differences from them.
    const int max_hit = wizard->max_hit;
    const int max_mana = wizard->max_mana;
    transfuse();
    EXPECT_EQ(out.take(wizard), "Ты напрягаешься... и чувствуешь, как твоя жизненная стойкость увеличивается!\r\n"
                                "Но в голове ощущается странная пустота.\r\n");
    EXPECT_EQ(out.take(w.maria), "Глаза Ивана полыхнули красным огнём.\r\n");
    ASSERT_TRUE(wizard->is_affected(gsn_mana_transfusion));
    EXPECT_TRUE(uint64_t(wizard->affected_by) & AFF_TRANSFUSION);
    // The transfusion moves 100 points: the health maximum and the current health both rise by
    // 100, the mana maximum falls by 100, and current mana goes from 400 to 300. The idle counter
    // is emptied too, so the time saved for concentration is lost.
    EXPECT_EQ(wizard->max_hit, max_hit + 100);
    EXPECT_EQ(wizard->max_mana, max_mana - 100);
    EXPECT_EQ(wizard->hit, max_hit + 100);
    EXPECT_EQ(wizard->mana, 300);
    EXPECT_EQ(wizard->second_counter, 0);
    EXPECT_GE(wizard->wait, 24);

    // The way back must undo both the maxima and the current values. Current health drops with its
    // maximum and mana returns to 400, so a round trip neither gains nor loses points.
    transfuse();
    EXPECT_FALSE(wizard->is_affected(gsn_mana_transfusion));
    EXPECT_EQ(wizard->max_hit, max_hit);
    EXPECT_EQ(wizard->hit, max_hit);
    EXPECT_EQ(wizard->mana, 400);
    EXPECT_EQ(out.take(wizard), "Твоя выносливость уменьшается.\r\n");
}

TEST_F(TransfusionTest, TheAffectCarriesTheRollsAndStatistics)
{
    transfuse();
    struct Expected {
        int apply;
        int modifier;
    };
    // Level 50: hit roll 25, damage roll 25 x 0.4 = 10.
    const Expected expected[] = {{APPLY_HIT, 100}, {APPLY_MANA, -100}, {APPLY_HITROLL, 25},
                                 {APPLY_DAMROLL, 10}, {APPLY_STR, 1},   {APPLY_INT, -3}};
    // A single transfusion leaves several affects of the same type, one for each thing it changes,
    // so an entry is found by type and apply together. The gain in health, rolls and strength is
    // paid for in mana and intelligence.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.apply);
        const auto found = std::find_if(wizard->affected.begin(), wizard->affected.end(), [&](const AFFECT& af) {
            return af.type == gsn_mana_transfusion && af.apply == e.apply;
        });
        // Has to be an ASSERT: the next lines read through the iterator, which must not happen at
        // the end of the list.
        ASSERT_NE(found, wizard->affected.end());
        EXPECT_EQ(found->modifier, e.modifier);
        EXPECT_EQ(found->origin, AFFECT_FROM_SKILL);
    }
}

TEST_F(TransfusionTest, RefusalsChangeNothing)
{
    struct Case {
        const char* what;
        int skill;
        int mana;
        bool under;
        int hit;
        int roll;
        const char* told;
    };
    // A mana of 99 is one short of the 100 that the transfusion moves. In the last case the
    // transfusion is already running and health is 100, so giving 100 back would leave nothing;
    // the command refuses and the affect stays.
    const Case cases[] = {
        {"without the skill", 0, 400, false, 300, WIZ_ROLL_LOW, "Ты не умеешь делать это.\r\n"},
        {"too little mana", 100, 99, false, 300, WIZ_ROLL_LOW, "Не хватает энергии.\r\n"},
        {"a failure", 50, 400, false, 300, 99, "Ты напрягаешься... но ничего не выходит.\r\n"},
        {"too little health to give back", 100, 300, true, 100, WIZ_ROLL_LOW,
         "Но у тебя слишком мало здоровья, чтобы перелить его обратно в ману!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may leave the affect behind, so it is removed and the skill and mana are restored
        // before the next one is prepared.
        wizard->remove_affect_type(gsn_mana_transfusion);
        wizard->pcdata->learned[gsn_mana_transfusion] = 100;
        wizard->mana = 400;
        if (c.under) {
            // The roll of 99 from the previous case is still in force at this point. The
            // preparation succeeds all the same because the skill has just been put back to 100.
            transfuse();
            out.take(wizard);
        }
        wizard->pcdata->learned[gsn_mana_transfusion] = c.skill;
        // Mana and health are set only after the preparation, because a successful transfusion
        // changes both.
        wizard->mana = c.mana;
        wizard->hit = c.hit;
        random_set_override(c.roll);
        transfuse();
        EXPECT_EQ(out.take(wizard), c.told);
        // The flag of the case serves as the expectation as well: a refusal neither starts a
        // transfusion nor ends a running one.
        EXPECT_EQ(wizard->is_affected(gsn_mana_transfusion), c.under);
        EXPECT_EQ(wizard->mana, c.mana);
        EXPECT_EQ(wizard->hit, c.hit);
    }
}

TEST_F(TransfusionTest, TheCastersLinksInTheRoomEnd)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    ROOM_INDEX_DATA* room = wizard->in_room;
    // Two links with the same victim and spell differ only in their caster, so the outcome shows
    // that the caster decides which of them ends.
    sustained_spell_add(room->sustained_spells, wizard, wolf, gsn_burning_grounds, 30, nullptr);
    sustained_spell_add(room->sustained_spells, w.maria, wolf, gsn_burning_grounds, 30, nullptr);
    transfuse();
    // The 0 and the null pointer leave the spell and the victim open: Maria's link is found below
    // although it was added with both.
    EXPECT_EQ(sustained_spell_find(room->sustained_spells, 0, wizard, nullptr), nullptr);
    EXPECT_NE(sustained_spell_find(room->sustained_spells, 0, w.maria, nullptr), nullptr);
    // Maria's link still points at the characters, so the list is emptied before the world is
    // taken down.
    sustained_spells_clear(room->sustained_spells);
}

// ---------------------------------------------------------------------------
// Protections against the elements

TEST_F(WizardPowersTest, AProtectionReplacesTheOtherThree)
{
    // All four are laid on Maria first and then the fire one is taken off. The cast thus has
    // something to add and three others to drive out; with the fire protection in place it would
    // only be refused, as at the end of this test.
    const int resistances[] = {gsn_fire_resistance, gsn_water_resistance, gsn_air_resistance, gsn_earth_resistance};
    for (int skill : resistances)
        char_add_affect(w.maria, JOIN_REFUSE_WEAKER, skill, AFFECT_FROM_SPELL, 5, 10, {{APPLY_NONE, 0}});
    w.maria->remove_affect_type(gsn_fire_resistance);

    CastContext cast(gsn_fire_resistance, 40, wizard, w.maria, AFFECT_FROM_SPELL);
    cast.invoke(0);
    EXPECT_EQ(out.take(w.maria), "Ты чувствуешь, что лучше защищена от сил огня.\r\n");
    EXPECT_EQ(out.take(wizard), "Мария теперь лучше защищена от сил огня.\r\n");
    for (int skill : resistances)
        EXPECT_EQ(w.maria->is_affected(skill), skill == gsn_fire_resistance) << skill_table[skill].name;
    // At level 40 the protection gives 20 against its own element and 10 against the kind of
    // damage that goes with it, here light.
    EXPECT_EQ(w.maria->resist[DAM_FIRE], 20);
    EXPECT_EQ(w.maria->resist[DAM_LIGHT], 10);
    const AFFECT& af = w.maria->affected[unsigned(w.maria->affected.find(gsn_fire_resistance))];
    // A protection cast on somebody else lasts a fifth of the skill's duration. The division comes
    // before the multiplication by the pulses, so a remainder is dropped in whole ticks.
    EXPECT_EQ(af.duration, skill_table[gsn_fire_resistance].duration / 5 * PULSES_PER_TICK);

    // The caster is told of the refusal. The same context can be invoked again, so this is the
    // identical cast meeting its own earlier result.
    cast.invoke(0);
    EXPECT_EQ(out.take(wizard), "Мария уже защищена от сил огня.\r\n");
}

TEST_F(WizardPowersTest, AScriptedProtectionKeepsTheOthers)
{
    char_add_affect(wizard, JOIN_REFUSE_WEAKER, gsn_water_resistance, AFFECT_FROM_SPELL, 5, 10, {{APPLY_NONE, 0}});
    // The origin AFFECT_FROM_SCRIPT is what spares the water protection. With AFFECT_FROM_SPELL,
    // as in the test above, a new protection removes the others.
    CastContext cast(gsn_earth_resistance, 40, wizard, wizard, AFFECT_FROM_SCRIPT);
    cast.invoke(0);
    EXPECT_TRUE(wizard->is_affected(gsn_water_resistance));
    EXPECT_TRUE(wizard->is_affected(gsn_earth_resistance));
    EXPECT_EQ(wizard->resist[DAM_EARTH], 20);
    EXPECT_EQ(wizard->resist[DAM_HARM], 10);
    // On himself the caster gets the whole duration and one line.
    const AFFECT& af = wizard->affected[unsigned(wizard->affected.find(gsn_earth_resistance))];
    EXPECT_EQ(af.duration, skill_table[gsn_earth_resistance].duration * PULSES_PER_TICK);
    EXPECT_EQ(out.take(wizard), "Ты чувствуешь, что лучше защищён от сил земли.\r\n");
}

// ---------------------------------------------------------------------------
// Frozen and petrified hands

TEST_F(WizardPowersTest, FreezingLocksTheHandsUnlessSaved)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    out.attach(wolf);

    random_set_override(WIZ_ROLL_SAVES);
    // The texts are, in order, what a saved victim reads, what the room sees, what the frozen
    // victim feels, and what the caster reads when the hands are already frozen. On a save only
    // the first is used, and the caster gets a general line of failure.
    limb_spell(wizard, w.maria, gsn_freezing, AFFECT_FROM_SPELL, 40, "Спасена.\r\n", "Руки $cr", "Жжёт.\r\n",
               "$C-Ti уже обморожен$A.");
    EXPECT_EQ(out.take(w.maria), "Спасена.\r\n");
    EXPECT_EQ(out.take(wizard), "У тебя ничего не получилось.\r\n");
    EXPECT_FALSE(w.maria->is_affected(gsn_freezing));

    random_set_override(WIZ_ROLL_HIGH);
    // Read before the spell takes hold, so that the loss of 2 in each is measured against Maria's
    // real statistics.
    const int dex = current_stat(w.maria, STAT_DEX);
    const int str = current_stat(w.maria, STAT_STR);
    limb_spell(wizard, w.maria, gsn_freezing, AFFECT_FROM_SPELL, 40, "Спасена.\r\n", "Руки $cr застыли.", "Жжёт.\r\n",
               "$C-Ti уже обморожен$A.");
    EXPECT_TRUE(uint64_t(w.maria->affected_by) & AFF_PARALYSIS);
    EXPECT_EQ(current_stat(w.maria, STAT_DEX), dex - 2);
    EXPECT_EQ(current_stat(w.maria, STAT_STR), str - 2);
    EXPECT_EQ(out.take(wizard), "Руки Марии застыли.\r\n");
    // The victim gets the line for the room first and her own line after it. The room text is
    // passed without a line ending and arrives with one, while her own text brings its ending with
    // it.
    EXPECT_EQ(out.take(w.maria), "Руки Марии застыли.\r\nЖжёт.\r\n");

    // Nobody can save at this roll, so it is the affect already present that stops the third call.
    // Maria hears nothing.
    limb_spell(wizard, w.maria, gsn_freezing, AFFECT_FROM_SPELL, 40, "Спасена.\r\n", "Руки $cr застыли.", "Жжёт.\r\n",
               "$C-Ti уже обморожен$A.");
    EXPECT_EQ(out.take(wizard), "Мария уже обморожена.\r\n");
    EXPECT_EQ(out.take(w.maria), "");
}

// ---------------------------------------------------------------------------
// Illusions

TEST_F(WizardPowersTest, TheGlanceCountsTheIllusions)
{
    struct Case {
        int illusions;
        const char* seen;
    };
    // The counts pick out the Russian plural forms: one for 1, another for 3, a third for 5 and
    // 10. Above 10 the number gives way to a vague word for clouds, and with no affect at all the
    // glance sees only shadows.
    const Case cases[] = {
        {0, "Какие-то тени окружают Марию.\r\n"},
        {1, "Ты видишь 1 наваждение вокруг Марии.\r\n"},
        {3, "Ты видишь 3 наваждения вокруг Марии.\r\n"},
        {5, "Ты видишь 5 наваждений вокруг Марии.\r\n"},
        {10, "Ты видишь 10 наваждений вокруг Марии.\r\n"},
        {11, "Ты видишь тучи наваждений вокруг Марии.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.illusions);
        // JOIN_SUM adds to what is there, so without this the case of 3 would find the 1 before it
        // and count 4.
        w.maria->remove_affect_type(gsn_fancy);
        if (c.illusions)
            char_add_affect(w.maria, JOIN_SUM, gsn_fancy, AFFECT_FROM_SPELL, 5, 10,
                            {{APPLY_INTEGER, c.illusions}});
        fancy_glance(wizard, w.maria);
        EXPECT_EQ(out.take(wizard), c.seen);
    }
}

TEST_F(WizardPowersTest, IllusionsGatherAroundTheVictim)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->level = 10;
    wolf->level_bonus = 0;
    random_set_override(WIZ_ROLL_LOW);
    // One context serves both casts. With this roll and this victim each cast brings one illusion,
    // so the second glance must count 1 + 1 = 2.
    CastContext cast(gsn_fancy, 40, wizard, wolf, AFFECT_FROM_SPELL);
    cast.invoke(0);
    ASSERT_TRUE(wolf->is_affected(gsn_fancy));
    EXPECT_TRUE(uint64_t(wolf->affected_by) & AFF_FANCY);
    // The caster's output is taken once and searched twice, because a second take would find the
    // buffer already emptied.
    const std::string seen = out.take(wizard);
    EXPECT_NE(seen.find("Наваждения окружают"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Ты видишь 1 наваждение вокруг"), std::string::npos) << seen;

    // Another cast adds to the illusions already there.
    cast.invoke(0);
    out.take(wizard);
    fancy_glance(wizard, wolf);
    EXPECT_NE(out.take(wizard).find("Ты видишь 2 наваждения"), std::string::npos);
}

TEST_F(WizardPowersTest, IllusionsMissTheCasterAndTheSleeping)
{
    struct Case {
        const char* what;
        bool self;
        int position;
    };
    const Case cases[] = {
        {"the caster himself", true, POS_STANDING},
        {"a victim fast asleep", false, POS_SLEEPING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = c.self ? wizard : w.maria;
        victim->position = c.position;
        CastContext cast(gsn_fancy, 40, wizard, victim, AFFECT_FROM_SPELL);
        // The spell object is called directly instead of through cast.invoke, so its own refusal
        // of the caster and of a sleeper is what gets tested.
        Class_spell_fancy::object.perform(gsn_fancy, 40, wizard, victim, nullptr, AFFECT_FROM_SPELL, nullptr, cast);
        EXPECT_FALSE(victim->is_affected(gsn_fancy));
        EXPECT_NE(out.take(wizard).find("Наваждения исчезают в небе.\r\n"), std::string::npos);
        out.take(w.maria);
        // The victim is a shared character of the fixture, so the sleeper is put back on its feet.
        victim->position = POS_STANDING;
    }
}

// ---------------------------------------------------------------------------
// The mana spring

class ManaSpringTest : public WizardPowersTest {
protected:
    // The object is made from the sword prototype, which is why the messages call it a sword.
    // Level, material, condition and flags are overwritten so that its capacity is known: 40 x 15
    // / 10 = 60. A health of 1000 lets the caster survive the backlash and makes the loss easy to
    // read.
    ManaSpringTest()
    {
        ring = w.give_object(w.sword_proto, wizard);
        ring->item_type = ITEM_WEAPON;
        ring->level = 40;
        ring->material = steel_row();
        ring->condition = 100;
        ring->extra_flags = 0;
        wizard->max_hit = wizard->hit = 1000;
    }

    // The row is looked up by name, so the tests do not depend on the order of the material table.
    // Row 0 is returned if no steel is found.
    static int steel_row()
    {
        for (int i = 0; i < MATERIAL_COUNT; ++i)
            if (std::string(material_table[i].name) == "steel")
                return i;
        return 0;
    }

    OBJ_DATA* ring = nullptr;
};

TEST_F(ManaSpringTest, TheValueFollowsLevelMaterialAndFlags)
{
    struct Case {
        const char* what;
        int item_type;
        int level;
        int condition;
        int64_t flags;
        int value;
    };
    // Steel holds 15 tenths per level: a level 40 weapon 60.
    const Case cases[] = {
        {"a plain weapon", ITEM_WEAPON, 40, 100, 0, 60},
        {"armour", ITEM_ARMOR, 40, 100, 0, 60},
        {"level 9 holds nothing", ITEM_WEAPON, 9, 100, 0, 0},
        {"level 10 does", ITEM_WEAPON, 10, 100, 0, 15},
        {"worn out holds nothing", ITEM_WEAPON, 40, 99, 0, 0},
        {"a container holds nothing", 15, 40, 100, 0, 0},
        {"second word 0x100: x1.5", ITEM_WEAPON, 40, 100, 0x10000000000, 90},
        {"second word 0x40: x1.5", ITEM_WEAPON, 40, 100, 0x4000000000, 90},
        {"second word 4: x2", ITEM_WEAPON, 40, 100, 0x400000000, 120},
        {"second word 1: /2", ITEM_WEAPON, 40, 100, 0x100000000, 30},
        {"second word 0x10: /2", ITEM_WEAPON, 40, 100, 0x1000000000, 30},
        {"all of them", ITEM_WEAPON, 40, 100, 0x15500000000, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ring->item_type = c.item_type;
        ring->level = c.level;
        ring->condition = c.condition;
        ring->extra_flags = c.flags;
        EXPECT_EQ(object_mana_value(ring), c.value);
    }
}

TEST_F(ManaSpringTest, RefusalsLeaveTheObjectAlone)
{
    struct Case {
        const char* what;
        int64_t flags;
        int condition;
        bool charmed;
        const char* told;
    };
    // Each case spoils one thing and leaves the rest in order, so the line told can come only from
    // that one check.
    const Case cases[] = {
        {"already a mana source", ITEM_MANA_SOURCE, 100, false, "Этот предмет уже заряжен.\r\n"},
        {"already a life source", ITEM_LIFE_SOURCE, 100, false, "Этот предмет уже заряжен.\r\n"},
        {"in need of repair", 0, 90, false, "Этот предмет нуждается в ремонте.\r\n"},
        {"a charmed caster", 0, 100, true, "Ты тупо смотришь на меч... то ли поглупел, то ли прикидываешься.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ring->extra_flags = c.flags;
        ring->condition = c.condition;
        wizard->affected_by =
            c.charmed ? (wizard->affected_by | int64_t(AFF_CHARM)) : (wizard->affected_by & ~int64_t(AFF_CHARM));
        EXPECT_FALSE(mana_spring_check(wizard, ring));
        EXPECT_EQ(out.take(wizard), c.told);
    }
    // The last case leaves the caster charmed. Once everything is put right the same check must
    // pass, which shows that the refusals came from the cases and not from the set-up.
    wizard->affected_by &= ~int64_t(AFF_CHARM);
    ring->extra_flags = 0;
    ring->condition = 100;
    EXPECT_TRUE(mana_spring_check(wizard, ring));
}

TEST_F(ManaSpringTest, ACapacityAboveTheManaMakesASource)
{
    // The excess over the capacity is 2, and a quarter of that in whole numbers is 0. There is no
    // backlash, so the object survives as a source and health stays at 1000.
    wizard->mana = 62; // 60 and less than 4 more
    mana_spring_charge(wizard, ring);
    EXPECT_TRUE(ring->extra_flags & ITEM_MANA_SOURCE);
    // Charging drains the caster below zero, to -10, whatever mana he began with and however it
    // ends; the two tests below expect the same.
    EXPECT_EQ(wizard->mana, -10);
    EXPECT_EQ(wizard->hit, 1000);
    const AFFECT& af = ring->affected[unsigned(ring->affected.find(gsn_mana_spring))];
    EXPECT_EQ(af.duration, 60 * 1000 * PULSES_PER_TICK);
    const std::string told = out.take(wizard);
    EXPECT_NE(told.find("Ты чувствуешь, как твоя магическая энергия быстро уходит.\r\n"), std::string::npos);
    EXPECT_NE(told.find("Теперь меч будет ценным источником магической энергии.\r\n"), std::string::npos);
    EXPECT_NE(out.take(w.maria).find("Иван выглядит очень устало.\r\n"), std::string::npos);
}

TEST_F(ManaSpringTest, OverchargingDestroysTheObjectAndHurtsTheCaster)
{
    // The excess of 400 is divided by 4 and comes back as 100 points of damage, so health ends at
    // 900.
    wizard->mana = 460; // 400 above the capacity of 60
    mana_spring_charge(wizard, ring);
    // The object was all that the wizard carried, so an empty list means it is gone.
    EXPECT_EQ(wizard->carrying, nullptr);
    EXPECT_EQ(wizard->mana, -10);
    EXPECT_EQ(wizard->hit, 1000 - 100);
    EXPECT_NE(out.take(wizard).find("Меч засветился нестерпимо ярким белым сиянием и взорвался!"), std::string::npos);
}

TEST_F(ManaSpringTest, AFireproofObjectReflectsTheMana)
{
    ring->extra_flags = ITEM_BURNPROOF;
    // Here the whole mana strikes back and not just the excess: 400 / 4 = 100. Counting only what
    // lies above the capacity of 60 would give 340 / 4 = 85.
    wizard->mana = 400;
    mana_spring_charge(wizard, ring);
    // The object stays in the wizard's hands and unchanged: the reflection costs the caster mana
    // and health but makes no source.
    EXPECT_EQ(wizard->carrying, ring);
    EXPECT_FALSE(ring->extra_flags & ITEM_MANA_SOURCE);
    EXPECT_EQ(wizard->mana, -10);
    EXPECT_EQ(wizard->hit, 1000 - 100);
    EXPECT_NE(out.take(wizard).find("Твоя энергия отразилась от меча и ударила назад!"), std::string::npos);
    EXPECT_NE(out.take(w.maria).find("Энергия Ивана отразилась от меча и ударила назад!"), std::string::npos);
}

} // namespace
