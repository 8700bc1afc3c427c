// The spell family: the objects every row is bound to, the default removal
// with its wear-off texts, the saving throw, magic defence, the dispel roll,
// duration scaling and the armor spell.
#include "spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "affects.h"
#include "magic.h"
#include "magic_costs.h"
#include "manuals.h"
#include "mem.h"
#include "necros.h"
#include "gateway_spells.h"
#include "paladin_spells.h"
#include "protect_spells.h"
#include "random.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"

#include "support/affect_record.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Ivan (level 10) and Maria (level 12) stand in the square with Boris
// (level 20); every draw is forced.
class SpellsTest : public ::testing::Test {
protected:
    // Only saves the override in force; no roll is set here, so a test whose outcome hangs on a
    // draw sets its own first. saved_override_ is declared last and is therefore read after w and
    // out have been built.
    SpellsTest() : saved_override_(random_override())
    {
        // TinyWorld supplies Ivan and Maria. Boris is the bystander who reads the room texts in
        // the removal tests and the target in the saving throw and armor tests; he must exist
        // before the loop below attaches his output.
        boris = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 20, w.square);
        for (CHAR_DATA* ch : {w.ivan, w.maria, boris})
            out.attach(ch);
    }
    ~SpellsTest() override
    {
        // Runs even when an ASSERT has ended the test early, so a forced roll does not leak into
        // the next test.
        random_set_override(saved_override_);
    }

    // Resists only the kind, by the percent; no armour bonus, no save bonus.
    static void resisting(CHAR_DATA* ch, int kind, int percent)
    {
        // Values left by the previous row of a table are cleared first. Since saving_throw is
        // zeroed here too, a caller that wants a save value has to set it after this call.
        std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
        std::fill(std::begin(ch->armor), std::end(ch->armor), 0);
        ch->saving_throw = 0;
        ch->level_bonus = 0;
        ch->resist[kind] = percent;
        // Guards the setup: with 30 asked for, resistance() has to report exactly 30, or the roll
        // limits in the calling table would no longer hold.
        EXPECT_EQ(ch->resistance(kind, true, true), percent);
    }

    // Declared before out and so destroyed after it: the characters outlive the capture attached
    // to them.
    TinyWorld w;
    CHAR_DATA* boris = nullptr;
    OutputCapture out;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The binding of rows to spell objects

TEST_F(SpellsTest, EveryRowHasItsObjectAndOnlySpellRowsCast)
{
    int spells = 0;
    for (int sn = 0; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        ASSERT_NE(row.spell, nullptr) << sn;
        EXPECT_EQ(&spell_object(sn), row.spell) << sn;
        // Row 0 is excluded by number, whatever its flags say.
        const bool spell = sn > 0 && (row.flags & SKILL_SPELL);
        // Compares two truth values, so it fails both ways: a spell row bound to the null object,
        // and a plain skill bound to a real spell.
        EXPECT_EQ(row.spell == &NullSpell::object, !spell) << sn << " " << (row.name ? row.name : "");
        spells += spell;
    }
    // Together the two counts fix MAX_SKILL at 271 + 147 = 418. Adding a spell or a skill row
    // means changing the matching number here.
    EXPECT_EQ(spells, 271);
    EXPECT_EQ(MAX_SKILL - spells, 147) << "row 0, the 144 skills and the two end rows";

    // One step past either end of the table: the lookup has to give the null object instead of
    // reading a neighbouring address.
    for (int outside : {-1, MAX_SKILL})
        EXPECT_EQ(&spell_object(outside), &NullSpell::object) << outside;
    EXPECT_EQ(skill_table[gsn_armor].spell, &Class_spell_armor::object);
    // Every spell row has a body of its own.
    for (int sn = 0; sn < MAX_SKILL; ++sn)
        EXPECT_NE(skill_table[sn].spell, &PendingSpell::object)
            << sn << " " << (skill_table[sn].name ? skill_table[sn].name : "");
    // The cause spells and harm share one object, told apart by the row.
    for (int* cause : {&gsn_cause_light, &gsn_cause_serious, &gsn_cause_critical, &gsn_harm})
        EXPECT_EQ(skill_table[*cause].spell, &Class_spell_harm::object) << skill_table[*cause].name;
}

TEST_F(SpellsTest, RowsWithTheirOwnRemovalOrHint)
{
    const struct {
        // The address of the row number, dereferenced only when the case runs.
        int* skill;
        const CastFunctor* object;
        const char* hint;
    } cases[] = {
        {&gsn_berserk, &Class_spell_berserk::object, ""},
        {&gsn_frenzy, &Class_spell_frenzy::object, ""},
        {&gsn_calm, &Class_spell_calm::object, ""},
        {&gsn_charm_person, &Class_spell_charm_person::object, ""},
        {&gsn_giant_strength, &Class_spell_giant_strength::object, ""},
        {&gsn_haste, &Class_spell_haste::object, ""},
        {&gsn_slow, &Class_spell_slow::object, ""},
        {&gsn_weaken, &Class_spell_weaken::object, ""},
        {&gsn_control_weather, &Class_spell_control_weather::object, "{Ebetter|worse{E{Pлучше|хуже{P"},
        {&gsn_gate, &Class_spell_gate::object, "<монстр в другом месте>"},
        {&gsn_send, &Class_spell_send::object, "<предметы в рюкзаке> <другой игрок>"},
        {&gsn_summon, &Class_spell_summon::object, "<монстр в другом месте>"},
        {&gsn_locate_object, &Class_spell_locate_object::object, "<название предмета>"},
        {&gsn_ventriloquate, &Class_spell_ventriloquate::object, "<текст>"},
        {&gsn_armor, &Class_spell_armor::object, ""},
        {&gsn_detect_magic, &Class_spell_detect_magic::object, ""},
        {&gsn_beacon, &Class_spell_beacon::object, "<предмет где-то на земле>"},
        {&gsn_oasis, &Class_spell_oasis::object, "<заклинание>"},
        {&gsn_portal, &Class_spell_portal::object, "<монстр в другом месте>"},
        {&gsn_word_of_transportation, &Class_spell_word_transportation::object, "<название зоны>"},
        {&gsn_dagger, &NullSpell::object, ""},
    };
    // The binding is compared by address, then the hint is asked for through spell_object(), so
    // both the table and the lookup are exercised. The dagger row is the contrast: a skill without
    // a spell, bound to the null object with an empty hint.
    for (const auto& c : cases) {
        SCOPED_TRACE(skill_table[*c.skill].name);
        EXPECT_EQ(skill_table[*c.skill].spell, c.object);
        EXPECT_STREQ(spell_object(*c.skill).argument_hint(), c.hint);
    }
}

TEST_F(SpellsTest, NullSpellRefusesAndSaysSo)
{
    // One context, made for row 0, serves all three rows; the refusal does not depend on which row
    // the context was built for.
    CastContext cast(0, 10, w.ivan, w.maria, AFFECT_FROM_SPELL);
    // Three ways to reach the null object: row 0, a skill that is no spell, and row 416, one of
    // the two end rows (MAX_SKILL is 418).
    for (int sn : {0, gsn_dagger, 416}) {
        // The source is a potion on purpose: this refusal is spoken even then, while the pending
        // spell below keeps silent for potions.
        EXPECT_FALSE(spell_object(sn).precheck(sn, 10, w.ivan, w.maria, nullptr, AFFECT_FROM_POTION, w.square, cast));
        EXPECT_EQ(out.take(w.ivan), "Это не заклинание!\r\n") << sn;
    }
    // perform() runs here without a successful precheck() and must neither speak nor act on
    // anyone, since the refusal text belongs to precheck() alone.
    spell_object(0).perform(0, 10, w.ivan, w.maria, nullptr, AFFECT_FROM_SPELL, w.square, cast);
    EXPECT_EQ(out.take(w.ivan), "");
    EXPECT_EQ(out.take(w.maria), "");
    // With no caster there is nobody to tell; the refusal must still come back as false without
    // touching the null pointers.
    EXPECT_FALSE(NullSpell::object.precheck(0, 10, nullptr, nullptr, nullptr, 0, nullptr, cast));
}

// A spell not written yet refuses every cast; only a caster of his own will
// hears why.
TEST_F(SpellsTest, PendingSpellTellsOnlyOwnWillCasters)
{
    const struct {
        const char* what;
        int source;
        bool told;
    } cases[] = {
        {"the cast command", AFFECT_FROM_SPELL, true},
        {"a skill", AFFECT_FROM_SKILL, true},
        {"a race power", AFFECT_FROM_RACESKILL, true},
        {"a secondary cast", AFFECT_FROM_SECONDARY, false},
        {"a wand", AFFECT_FROM_WAND, false},
        {"a potion", AFFECT_FROM_POTION, false},
        {"a script", AFFECT_FROM_SCRIPT, false},
        {"a prototype's list", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CastContext cast(gsn_identify, 10, w.ivan, w.maria, c.source);
        // The return value is false for every source; only the text differs. The context gets the
        // same source as the call, so the two cannot disagree.
        EXPECT_FALSE(PendingSpell::object.precheck(gsn_identify, 10, w.ivan, w.maria, nullptr, c.source, w.square, cast));
        EXPECT_EQ(out.take(w.ivan), c.told ? "Это заклинание пока никому не даётся.\r\n" : "");
        PendingSpell::object.perform(gsn_identify, 10, w.ivan, w.maria, nullptr, c.source, w.square, cast);
        EXPECT_EQ(out.take(w.maria), "");
    }
}

// ---------------------------------------------------------------------------
// Removal and the wear-off texts

TEST_F(SpellsTest, RemovingAMissingAffectReturnsFalseAndShowsNothing)
{
    // Carries no affect of the tested kinds, so it stands for an object from which there is
    // nothing to remove.
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    // A mix of removals: armor uses the default one, haste and charm person have objects of their
    // own, and dagger is bound to the null object.
    for (int sn : {gsn_armor, gsn_haste, gsn_charm_person, gsn_dagger}) {
        SCOPED_TRACE(skill_table[sn].name);
        // The arguments after the row are who removes, the character who bears the affect, and the
        // object that bears it. The three calls try a character, an object and no bearer at all.
        EXPECT_FALSE(spell_object(sn).remove_affect(sn, w.maria, w.ivan, nullptr));
        EXPECT_FALSE(spell_object(sn).remove_affect(sn, w.maria, nullptr, torch));
        EXPECT_FALSE(spell_object(sn).remove_affect(sn, nullptr, nullptr, nullptr));
    }
    for (CHAR_DATA* ch : {w.ivan, w.maria, boris})
        EXPECT_EQ(out.take(ch), "");
}

TEST_F(SpellsTest, DefaultRemovalShowsTheWearOffAndMarksAServantsUpkeep)
{
    // The rows changed below belong to the global skill_table, so the snapshot is taken before the
    // first write.
    SkillTableSnapshot snapshot;
    skill_table[gsn_armor].wear_off = "Защита уходит ($N).";
    skill_table[gsn_armor].wear_off_room = "$n теряет защиту.";
    UNDEAD_DATA undead;
    w.ivan->undead = &undead;
    // Two affects of one type, as a spell with several modifiers leaves them. A single removal has
    // to take both, and the texts below must still appear once, not once per affect.
    w.ivan->affected.push(make_affect(gsn_armor, AFFECT_FROM_SPELL, 100, 10, APPLY_AC, 20));
    w.ivan->affected.push(make_affect(gsn_armor, AFFECT_FROM_SPELL, 100, 10, APPLY_SAVES, 1));

    EXPECT_TRUE(spell_object(gsn_armor).remove_affect(gsn_armor, w.maria, w.ivan, nullptr));
    // undead lives on this test's stack while Ivan lives in the fixture, so the pointer is taken
    // back before the local goes out of scope. The checks are EXPECTs, which do not return early,
    // so this line is reached.
    w.ivan->undead = nullptr;
    EXPECT_EQ(w.ivan->affected.find(gsn_armor), -1);
    EXPECT_EQ(undead.modes & 0x80, 0x80u) << "renews its spells at its next update";
    // $N is the remover Maria and $n the bearer Ivan. He reads wear_off; Maria, though she did the
    // removing, reads the room text like Boris.
    EXPECT_EQ(out.take(w.ivan), "Защита уходит (Мария).\r\n");
    EXPECT_EQ(out.take(w.maria), "Иван теряет защиту.\r\n");
    EXPECT_EQ(out.take(boris), "Иван теряет защиту.\r\n");
}

TEST_F(SpellsTest, DefaultRemovalFromAnObjectShowsItsText)
{
    SkillTableSnapshot snapshot;
    skill_table[gsn_bless].obj_wear_off = "$p тускнеет.";
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    torch->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, 100, 10, APPLY_SAVES, 1));

    // No character bears the affect, only the object, so the victim is null and the text comes
    // from obj_wear_off.
    EXPECT_TRUE(spell_object(gsn_bless).remove_affect(gsn_bless, w.ivan, nullptr, torch));
    EXPECT_TRUE(torch->affected.is_empty());
    // Searched for rather than compared whole, because $p is replaced by the torch's name, which
    // this test does not pin down. The holder and a bystander both have to see it.
    EXPECT_NE(out.take(w.ivan).find("тускнеет."), std::string::npos);
    EXPECT_NE(out.take(boris).find("тускнеет."), std::string::npos);
}

TEST_F(SpellsTest, WearOffTextsByPositionAndRecipient)
{
    SkillTableSnapshot snapshot;
    for (int sn : {gsn_sleep, gsn_haste}) {
        // Both rows get the same texts, so any difference between the cases comes from the row
        // number and the position.
        skill_table[sn].wear_off = "Ты свободен.";
        skill_table[sn].wear_off_room = "$n свободен ($N).";
    }
    const struct {
        const char* what;
        int* skill;
        int position;
        // When set, Ivan is passed both as the remover and as the bearer, and Maria becomes a mere
        // onlooker.
        bool actor_is_victim;
        const char* victim;
        const char* actor;
    } cases[] = {
        {"an awake victim", &gsn_haste, POS_RESTING, false, "Ты свободен.\r\n", "Иван свободен (Мария).\r\n"},
        {"a sleeper misses haste's", &gsn_haste, POS_SLEEPING, false, "", "Иван свободен (Мария).\r\n"},
        {"a sleeper learns of sleep's", &gsn_sleep, POS_SLEEPING, false, "Ты свободен.\r\n",
         "Иван свободен (Мария).\r\n"},
        {"a stunned victim misses sleep's", &gsn_sleep, POS_STUNNED, false, "", "Иван свободен (Мария).\r\n"},
        {"the victim's own removal", &gsn_haste, POS_STANDING, true, "Ты свободен.\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.ivan->position = c.position;
        show_wear_off(*c.skill, c.actor_is_victim ? w.ivan : w.maria, w.ivan);
        EXPECT_EQ(out.take(w.ivan), c.victim);
        // In the self-removal case Maria still reads the room text, but with Ivan in the place of
        // $N, since he is then the remover as well.
        EXPECT_EQ(out.take(w.maria), c.actor_is_victim ? "Иван свободен (Иван).\r\n" : c.actor);
        EXPECT_NE(out.take(boris), "");
    }
    // Standing again, so that the silence expected below comes from the arguments and not from a
    // position that hides texts.
    w.ivan->position = POS_STANDING;

    // Rows outside the table are never read.
    for (int sn : {-1, MAX_SKILL})
        show_wear_off(sn, w.maria, w.ivan);
    // A valid row but no bearer: there is no one whose room could be told.
    show_wear_off(gsn_haste, w.maria, nullptr);
    for (CHAR_DATA* ch : {w.ivan, w.maria, boris})
        EXPECT_EQ(out.take(ch), "");
}

// ---------------------------------------------------------------------------
// Saving throw and magic defence

TEST_F(SpellsTest, SavingThrowTable)
{
    SkillTableSnapshot snapshot;
    // The two rows are set to opposite ends for the illusion cases. Against fireball's 3 an
    // illusion of strength 3 is seen through and the save fails even on roll 1, while strength 2
    // leaves the roll to decide. Against blindness's -1 strength 1 resists even on roll 100.
    skill_table[gsn_fireball].illusion_resistance = 3;
    skill_table[gsn_blindness].illusion_resistance = -1;
    struct Case {
        const char* what;
        int level;
        int victim_level;
        int save;          // the victim's saving value
        int resistance;    // to fire
        int source;
        bool self;         // the victim cast it
        int illusion;      // 0 no illusion; else the strength of the victim's illusion
        int* skill;
        // Chosen to isolate one rule. Cases that must allow no save use 1, a roll that passes in
        // the script case; cases that resist outright use 100, above the cap of 95.
        int roll;
        bool resists;
    };
    // The two limits are compared differently: resistance 30 still holds on a roll of 30, whereas
    // a save chance of 5 holds on 4 and fails on 5. In the skill cases a save of -50 would pull
    // the defence from 80 to 80 - 100 = -20; roll 79 succeeds there only because the level alone
    // is counted.
    const Case cases[] = {
        {"resistance 100 resists even a potion", 30, 20, 0, 100, AFFECT_FROM_POTION, false, 0, &gsn_fireball, 100,
         true},
        {"a potion never allows a save", 30, 20, 0, 0, AFFECT_FROM_POTION, false, 0, &gsn_fireball, 1, false},
        {"a worn object never allows a save", 30, 20, 0, 0, AFFECT_FROM_EQUIPMENT, false, 0, &gsn_fireball, 1, false},
        {"a reset never allows a save", 30, 20, 0, 0, AFFECT_FROM_RESET, false, 0, &gsn_fireball, 1, false},
        {"the caster never saves against his own cast", 30, 20, 0, 0, AFFECT_FROM_SPELL, true, 0, &gsn_fireball, 1,
         false},
        {"a script's cast on the caster allows a save", 30, 20, 0, 0, AFFECT_FROM_SCRIPT, true, 0, &gsn_fireball, 1,
         true},
        {"resistance roll at its limit", 30, 20, 0, 30, AFFECT_FROM_SPELL, false, 0, &gsn_fireball, 30, true},
        {"resistance roll above it, chance 5", 30, 20, 0, 30, AFFECT_FROM_SPELL, false, 0, &gsn_fireball, 31, false},
        {"level 30 on level 20 with defence 80: 5, roll 4", 30, 20, 0, 0, AFFECT_FROM_SPELL, false, 0,
         &gsn_fireball, 4, true},
        {"level 30 on level 20 with defence 80: 5, roll 5", 30, 20, 0, 0, AFFECT_FROM_SPELL, false, 0,
         &gsn_fireball, 5, false},
        {"a save bonus raises the defence", 10, 20, 50, 0, AFFECT_FROM_SPELL, false, 0, &gsn_fireball, 94, true},
        {"the defence is capped at 95", 10, 20, 50, 0, AFFECT_FROM_SPELL, false, 0, &gsn_fireball, 95, false},
        {"a skill's cast counts the level, not the defence", 10, 20, -50, 0, AFFECT_FROM_SKILL, false, 0,
         &gsn_fireball, 79, true},
        {"a skill's cast counts the level: roll 80", 10, 20, -50, 0, AFFECT_FROM_SKILL, false, 0, &gsn_fireball, 80,
         false},
        {"the same by the cast command counts the defence", 10, 20, -50, 0, AFFECT_FROM_SPELL, false, 0,
         &gsn_fireball, 79, false},
        {"an illusion always resists a spell it fools", 30, 20, 0, 0, AFFECT_FROM_SPELL, false, 1, &gsn_blindness,
         100, true},
        {"a strong illusion is seen through", 30, 20, 0, 0, AFFECT_FROM_SPELL, false, 3, &gsn_fireball, 1, false},
        {"a weak illusion leaves the roll", 30, 20, 0, 0, AFFECT_FROM_SPELL, false, 2, &gsn_fireball, 1, true},
        {"a mobile feature ignores illusions", 30, 20, 0, 0, AFFECT_FROM_FEATURE, false, 1, &gsn_blindness, 100,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = boris;
        // Must come before the save is set, because it zeroes saving_throw.
        resisting(victim, DAM_FIRE, c.resistance);
        victim->level = c.victim_level;
        victim->saving_throw = c.save;
        // Drops the illusion of the previous case; the flag is cleared separately on the next
        // line.
        victim->affected.release();
        victim->affected_by = 0;
        // An illusion is built from three parts: the flag on the character, an affect carrying the
        // same bit, and a second affect whose modifier holds the strength.
        if (c.illusion) {
            victim->affected_by = int64_t(AFF_FANCY);
            victim->affected.push(make_affect(gsn_fancy, AFFECT_FROM_SPELL, 10, 30, APPLY_AFFECT_BITS, 0, AFF_FANCY));
            victim->affected.push(make_affect(gsn_fancy, AFFECT_FROM_SPELL, 10, 30, APPLY_NONE, c.illusion));
        }
        // Applies to every draw inside the call, so the resistance roll and the save roll see the
        // same number.
        random_set_override(c.roll);
        EXPECT_EQ(spell_saving_throw(c.level, c.self ? victim : w.ivan, victim, *c.skill, DAM_FIRE, c.source),
                  c.resists);
    }
    boris->affected.release();
    boris->affected_by = 0;
    // No target means no save.
    EXPECT_FALSE(spell_saving_throw(30, w.ivan, nullptr, gsn_fireball, DAM_FIRE, AFFECT_FROM_SPELL));
}

TEST_F(SpellsTest, SkillSavingThrowUsesTheRowsDamageKind)
{
    SkillTableSnapshot snapshot;
    skill_table[gsn_earthquake].damage_kind = DAM_EARTH;
    // With 100 forced the ordinary save cannot succeed, its chance being capped at 95, so only
    // full resistance to the right damage kind can give true.
    random_set_override(100);
    resisting(boris, DAM_EARTH, 100);
    EXPECT_TRUE(skill_saving_throw(30, w.ivan, boris, gsn_earthquake, AFFECT_FROM_SPELL));
    // Only the row changes, not Boris: the same cast now asks about fire, to which he has no
    // resistance.
    skill_table[gsn_earthquake].damage_kind = DAM_FIRE;
    EXPECT_FALSE(skill_saving_throw(30, w.ivan, boris, gsn_earthquake, AFFECT_FROM_SPELL));
}

TEST_F(SpellsTest, MagicDefence)
{
    // The rows follow 4 x (level + bonus) plus save x 100 / the larger of 50 and the level. Level
    // 10 with bonus 2 and save -10 gives 48 - 1000 / 50 = 28; level 60 with save 30 gives 240 +
    // 3000 / 60 = 290.
    const struct {
        int level;
        int bonus;
        int save;
        int defence;
    } cases[] = {
        {20, 0, 0, 80},
        {10, 2, -10, 48 - 20}, // the save counts against level 50 at least
        {60, 0, 30, 240 + 50}, // and against the level above it
        {1, 0, -1, 4 - 2},
    };
    for (const auto& c : cases) {
        boris->level = c.level;
        boris->level_bonus = c.bonus;
        boris->saving_throw = c.save;
        EXPECT_EQ(magic_defence(boris), c.defence) << c.level << " " << c.save;
    }
    // Without a character the defence is 0.
    EXPECT_EQ(magic_defence(nullptr), 0);
}

// ---------------------------------------------------------------------------
// Dispels and durations

TEST(SpellsDispel, ResistsByLevelsAndKind)
{
    // This test needs no world and so has no fixture to restore the override; it is saved here and
    // put back on the last line.
    const int saved = random_override();
    // The chance starts at 50 and moves 5 points per level: a reset's affect counts as 25 against
    // a dispel of 20, hence 50 + 25 = 75. It is held between 5 and 95, so the rows that resist on
    // roll 100 are refused without regard to the roll. A level 0 affect falls even on roll 1,
    // below that floor of 5.
    const struct {
        const char* what;
        int dispel;
        int affect;
        int kind;
        int roll;
        bool resists;
    } cases[] = {
        {"equal levels resist below 50", 20, 20, AFFECT_FROM_SPELL, 49, true},
        {"equal levels: 50 dispels", 20, 20, AFFECT_FROM_SPELL, 50, false},
        {"a reset's affect counts 5 levels more", 20, 20, AFFECT_FROM_NATURE, 74, true},
        {"a reset's affect: 75 dispels", 20, 20, AFFECT_FROM_NATURE, 75, false},
        {"race power", 100, 1, AFFECT_FROM_RACESKILL, 100, true},
        {"worn object", 100, 1, AFFECT_FROM_EQUIPMENT, 100, true},
        {"race grant", 100, 1, AFFECT_FROM_RACE, 100, true},
        {"body", 100, 1, AFFECT_FROM_BIO, 100, true},
        {"level 0 never resists", 1, 0, AFFECT_FROM_SPELL, 1, false},
        {"a strong dispel leaves 5", 100, 1, AFFECT_FROM_SPELL, 4, true},
        {"a strong dispel: 5 dispels", 100, 1, AFFECT_FROM_SPELL, 5, false},
        {"a weak dispel leaves 95", 1, 100, AFFECT_FROM_SPELL, 94, true},
        {"a weak dispel: 95 dispels", 1, 100, AFFECT_FROM_SPELL, 95, false},
    };
    for (const auto& c : cases) {
        random_set_override(c.roll);
        EXPECT_EQ(dispel_resists(c.dispel, c.affect, c.kind), c.resists) << c.what;
    }
    random_set_override(saved);
}

TEST_F(SpellsTest, DurationGrowsWithLevelAndAgainstWeakMobiles)
{
    // Stands in another room than the players; only its level and its being a mobile matter here.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // The base counts once per full 13 levels and at least once: levels 13 to 25 give 2, levels 26
    // and 30 give 4. A mobile below level 100 adds the missing percentage, truncated: level 40
    // gives 4 + 60% of 4 = 6, level 99 turns 100 into 101 but leaves 10 at 10. From level 100 on
    // nothing is added or taken away.
    const struct {
        int base;
        int level;
        int victim_level; // 0: the player Boris
        int duration;
    } cases[] = {
        {2, 13, 0, 2},  {2, 14, 0, 2},   {2, 25, 0, 2},  {2, 26, 0, 4},   {2, 30, 0, 4},
        {2, 30, 40, 6}, {10, 10, 99, 10}, {100, 10, 99, 101}, {10, 10, 100, 10}, {10, 10, 150, 10},
    };
    for (const auto& c : cases) {
        // Boris is also far below level 100, yet his rows get no addition: the extra is for
        // mobiles only.
        CHAR_DATA* victim = c.victim_level ? wolf : boris;
        if (c.victim_level)
            wolf->level = c.victim_level;
        EXPECT_EQ(spell_duration(c.base, c.level, victim), c.duration)
            << c.base << " at " << c.level << " on " << c.victim_level;
    }
    // A missing target is treated like a player: 4, as in the row for level 30 above.
    EXPECT_EQ(spell_duration(2, 30, nullptr), 4);
}

// ---------------------------------------------------------------------------
// Armor

class SpellsArmorTest : public SpellsTest {
protected:
    // Calls perform() directly, without precheck(). True means that armor was absent before and is
    // there now, so a repeated cast gives false; a test that casts twice on one target and expects
    // true has to release the affects in between.
    bool cast(CHAR_DATA* caster, CHAR_DATA* victim, int level, int source = AFFECT_FROM_SPELL)
    {
        CastContext context(gsn_armor, level, caster, victim, source);
        const int before = victim->affected.find(gsn_armor);
        spell_object(gsn_armor).perform(gsn_armor, level, caster, victim, nullptr, source, victim->in_room, context);
        return before < 0 && victim->affected.find(gsn_armor) >= 0;
    }
    // Gives the armor affects as (apply, modifier) pairs in list order, leaving out other types,
    // so a comparison also catches an extra or a missing affect.
    static std::vector<std::pair<int, int>> applies(CHAR_DATA* ch)
    {
        std::vector<std::pair<int, int>> found;
        for (const AFFECT& af : ch->affected)
            if (af.type == gsn_armor)
                found.push_back({af.apply, af.modifier});
        return found;
    }
};

TEST_F(SpellsArmorTest, ArmourFollowsTheWeakerLevel)
{
    // The weaker level n gives 10 + 2 x n up to 50: a target of 9 gets 28, a caster of 19 gives 48
    // and one of 20 reaches 50. The bottom is lower than that line: caster level 1 gives 10, and 0
    // or less gives 1.
    const struct {
        int level;
        int victim_level;
        int ac;
    } cases[] = {{30, 10, 30}, {30, 9, 28},  {30, 50, 50}, {1, 50, 10}, {0, 50, 1},
                 {-5, 50, 1},  {19, 40, 48}, {20, 40, 50}, {101, 100, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " on " << c.victim_level);
        // Without this the second case would find armor already present and cast() would return
        // false.
        boris->affected.release();
        boris->level = c.victim_level;
        ASSERT_TRUE(cast(w.ivan, boris, c.level));
        EXPECT_EQ(applies(boris), (std::vector<std::pair<int, int>>{{APPLY_AC, c.ac}}));
    }

    boris->affected.release();
    // A staff cast, to see that the affect records its source and the level of the cast, and that
    // the table's duration is multiplied by 240.
    ASSERT_TRUE(cast(w.ivan, boris, 24, AFFECT_FROM_STAFF));
    const AFFECT& af = boris->affected[unsigned(boris->affected.find(gsn_armor))];
    EXPECT_EQ(af.duration, skill_table[gsn_armor].duration * 240);
    EXPECT_EQ(af.origin, AFFECT_FROM_STAFF);
    EXPECT_EQ(af.level, 24);
}

TEST_F(SpellsArmorTest, AncientKnowledgeHardensOnlyACommandCast)
{
    w.ivan->pcdata->ancient_knowledge[gsn_armor] = 100;
    // The knowledge counts only together with this option, which the last part of the test
    // switches off again.
    w.ivan->pcdata->config |= CONFIG_BONUS;
    // A low roll, so that the draw cannot be what keeps the bonus away in the wand case.
    random_set_override(1);
    ASSERT_TRUE(cast(w.ivan, boris, 30, AFFECT_FROM_WAND));
    EXPECT_EQ(w.ivan->pcdata->ancient_knowledge[gsn_armor], 100) << "not asked for a wand";
    EXPECT_EQ(applies(boris).size(), 1u);
    boris->affected.release();
    ASSERT_TRUE(cast(w.ivan, boris, 30));
    // Armor class 50 comes from Boris's level 20, the weaker one: 10 + 2 x 20. The knowledge adds
    // three affects of 1, one for each physical damage kind, whose apply is 100 plus the kind.
    EXPECT_EQ(applies(boris), (std::vector<std::pair<int, int>>{
                                  {APPLY_AC, 50}, {100 + DAM_BASH, 1}, {100 + DAM_PIERCE, 1}, {100 + DAM_SLASH, 1}}));
    EXPECT_EQ(w.ivan->pcdata->ancient_knowledge[gsn_armor], 98) << "spent";

    // Without the option the knowledge rests.
    boris->affected.release();
    w.ivan->pcdata->config &= ~CONFIG_BONUS;
    ASSERT_TRUE(cast(w.ivan, boris, 30));
    EXPECT_EQ(applies(boris).size(), 1u);
}

TEST_F(SpellsArmorTest, TextsOfTheFirstAndSecondCast)
{
    // On himself.
    ASSERT_TRUE(cast(w.ivan, w.ivan, 10));
    EXPECT_EQ(out.take(w.ivan), "Ты чувствуешь, как что-то защищает тебя.\r\n");
    EXPECT_FALSE(cast(w.ivan, w.ivan, 10));
    // Kept in a variable because take() empties the capture and the text is examined twice.
    const std::string again = out.take(w.ivan);
    EXPECT_EQ(again, "Hа тебе уже есть магическая защита.\r\n");
    // The Latin and the Cyrillic letter look alike on screen, so the first byte is checked by
    // itself; retyping the text in Cyrillic would break the comparison.
    EXPECT_EQ(again[0], 'H') << "a Latin H";

    // On another: the caster's own words, the target's feeling.
    ASSERT_TRUE(cast(w.ivan, w.maria, 10));
    EXPECT_EQ(out.take(w.maria), "Ты чувствуешь, как что-то защищает тебя.\r\n");
    EXPECT_EQ(out.take(w.ivan), "Мария защищена твоей магией.\r\n");
    ASSERT_TRUE(cast(w.maria, boris, 10));
    // The participle follows the target's sex: the feminine form for Maria above, the masculine
    // for Boris here.
    EXPECT_EQ(out.take(w.maria), "Борис защищён твоей магией.\r\n");
    // An exact match also shows that Boris heard nothing of the earlier casts in the same room.
    EXPECT_EQ(out.take(boris), "Ты чувствуешь, как что-то защищает тебя.\r\n");
    EXPECT_FALSE(cast(w.ivan, w.maria, 10));
    EXPECT_EQ(out.take(w.ivan), "Мария уже имеет магическую защиту.\r\n");
    EXPECT_EQ(out.take(w.maria), "");

    // Quiet for objects; a sleeper feels nothing.
    EXPECT_FALSE(cast(w.ivan, w.maria, 10, AFFECT_FROM_POTION));
    // Both targets already have armor, so a command cast would have answered with a refusal; from
    // a potion or a wand the repeat passes in silence.
    EXPECT_FALSE(cast(w.ivan, w.ivan, 10, AFFECT_FROM_WAND));
    EXPECT_EQ(out.take(w.ivan), "");
    CHAR_DATA* sleeper = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 10, w.square);
    // The constructor attached only the first three characters; without this Gleb's silence would
    // prove nothing.
    out.attach(sleeper);
    sleeper->position = POS_SLEEPING;
    // The spell does take hold of a sleeper; only his text is left out.
    ASSERT_TRUE(cast(w.ivan, sleeper, 10));
    EXPECT_EQ(out.take(sleeper), "");
    EXPECT_EQ(out.take(boris), "");
}

} // namespace
