// The spells that heal and refresh, and those that take magic away:
// cancellation, dispel magic and remove curse.
#include "cure_spells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <string>

#include "affects.h"
#include "comm.h"
#include "effects.h"
#include "forms.h"
#include "magic.h"
#include "magic1.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"

#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace heals_spells {

constexpr int ROLL_HIGH = 512; // every percent roll 100: no save, no dispel resisted
constexpr int ROLL_LOW = -512; // every percent roll 0: every save made, every dispel resisted
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";
// Rows of the dispel table are compared with this by pointer, not by text, so a row that expects
// the tingle has to name TINGLE itself; an equal literal written out there might not match.
constexpr const char* TINGLE = "Ты чувствуешь короткое покалывание.\r\n";

// Ivan (level 10, wisdom 16) casts; Maria (1000 hit points, 100 moves) is
// the target; Oleg only watches. All stand in the square, no one has
// fought, and every roll is forced high unless a test pins another.
class HealsTest : public ::testing::Test {
protected:
    // The override in force before the test is kept here, before the body pins ROLL_HIGH, so the
    // destructor can put it back. It is not part of the fixture's own world and would otherwise
    // carry over into the tests that run afterwards.
    HealsTest() : saved_override_(random_override())
    {
        caster = w.ivan;
        maria = w.maria;
        oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
        // Output is attached for all three, because the tests check what the target and the
        // watchers hear as well as what the caster hears.
        for (CHAR_DATA* ch : {caster, maria, oleg}) {
            out.attach(ch);
            ch->last_fight_time = -1;
            ch->position = POS_STANDING;
        }
        caster->perm_stat[STAT_WIS] = 16;
        // Both maxima are raised together, and she starts at 100 of 1000, so the heals of the
        // tables below have room to land in full without being cut off at the maximum.
        maria->max_hit = maria->perm_hit = 1000;
        maria->hit = 100;
        random_set_override(ROLL_HIGH);
        cast_is_silent = true;
    }
    // The body runs before the members are destroyed, so the characters still exist while their
    // links are cut. No fight or following started by a spell is left pointing from one to another
    // when the world goes. Of the members, the output capture is destroyed before the world,
    // because it is declared after it.
    ~HealsTest() override
    {
        cast_is_silent = false;
        random_set_override(saved_override_);
        for (CHAR_DATA* ch : {caster, maria, oleg}) {
            ch->fighting = nullptr;
            ch->master = nullptr;
        }
    }

    // Performs the spell directly, without the cast command, its mana or its loss of focus. The
    // context is built on the object when there is one and on the victim otherwise, while perform
    // receives both pointers. The victim may be null, as for mass healing or a spell on an object.
    // The source goes to the context and to perform alike, so the two agree on whether a spell or
    // a potion is at work.
    void cast(const CastFunctor& spell, int skill, int level, CHAR_DATA* victim, OBJ_DATA* obj = nullptr,
              int source = AFFECT_FROM_SPELL)
    {
        if (obj) {
            CastContext context(skill, level, caster, obj, source);
            spell.perform(skill, level, caster, victim, obj, source, nullptr, context);
            return;
        }
        CastContext context(skill, level, caster, victim, source);
        spell.perform(skill, level, caster, victim, obj, source, nullptr, context);
    }

    // Taking the text also empties the buffer. Tests that compare whole strings call this after
    // their set-up, so that lines from giving objects or laying curses do not mix with those of
    // the cast.
    void forget_output()
    {
        for (CHAR_DATA* ch : {caster, maria, oleg})
            out.take(ch);
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* oleg = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The four healing spells

TEST_F(HealsTest, EachHealingSpellHealsByItsRowAndSaysItsText)
{
    // Heal at level 50, for instance, has the amount 30: 0.8 x 5.3 x 30 = 127.2, cut to 127. The
    // rows called "raised" have a product below the spell's least value and get that value
    // instead, as cure light at level 10 gives 10 where the product gives 8.
    struct Case {
        const char* name;
        const CastFunctor* spell;
        const int* skill;
        int level;
        int healed; // standing, long after any fight, wisdom 16: 0.8 x 5.3 x amount
        const char* text;
    };
    const Case cases[] = {
        {"cure light: 8 raised to 10", &Class_spell_cure_light::object, &gsn_cure_light, 10, 10,
         "Ты чувствуешь себя слегка лучше!\r\n"},
        {"cure light at 30: 25", &Class_spell_cure_light::object, &gsn_cure_light, 30, 25,
         "Ты чувствуешь себя слегка лучше!\r\n"},
        {"cure serious at 30: 31", &Class_spell_cure_serious::object, &gsn_cure_serious, 30, 31,
         "Ты чувствуешь себя лучше!\r\n"},
        {"cure serious at 1: raised to 5", &Class_spell_cure_serious::object, &gsn_cure_serious, 1, 5,
         "Ты чувствуешь себя лучше!\r\n"},
        {"cure critical at 30: 38", &Class_spell_cure_critical::object, &gsn_cure_critical, 30, 38,
         "Ты чувствуешь себя намного лучше!\r\n"},
        {"cure critical at 1: raised to 3", &Class_spell_cure_critical::object, &gsn_cure_critical, 1, 3,
         "Ты чувствуешь себя намного лучше!\r\n"},
        {"heal at 30: 76", &Class_spell_heal::object, &gsn_heal, 30, 76, "Волна тепла заполняет твоё тело.\r\n"},
        {"heal at 1: raised to 4", &Class_spell_heal::object, &gsn_heal, 1, 4,
         "Волна тепла заполняет твоё тело.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set back for each row, since the gain is measured from 100 and the heal of the row
        // before would otherwise be added to it.
        maria->hit = 100;
        cast(*c.spell, *c.skill, c.level, maria);
        EXPECT_EQ(maria->hit, 100 + c.healed);
        // The whole text is compared, so the target hears one line and nothing more, and the
        // caster only learns that the spell worked.
        EXPECT_EQ(out.take(maria), c.text);
        EXPECT_EQ(out.take(caster), "Заклинание удалось.\r\n");
    }
}

// The line changes with the target's sex and with who is looking: of Maria the caster is told by
// name and with a cow, of himself with "you" and a bull. Two different healing spells are used, so
// the answer is seen not to belong to cure light alone.
TEST_F(HealsTest, AHealthyTargetIsLikeABull)
{
    maria->hit = maria->max_hit;
    cast(Class_spell_cure_light::object, gsn_cure_light, 10, maria);
    EXPECT_EQ(out.take(caster), "Мария уже здорова, как корова.\r\n");
    caster->hit = caster->max_hit;
    cast(Class_spell_heal::object, gsn_heal, 10, caster);
    EXPECT_EQ(out.take(caster), "Ты уже здоров, как бык.\r\n");
}

// A knight badly hurt heals half again as much when his own skill helps;
// a form's body heals by its factor, never by less than one.
TEST_F(HealsTest, KnightsAndFormsHealByTheirFactors)
{
    // Finds one form whose hit factor is above one and one whose factor is below it. A vnum of 0
    // means "her own body" in the table, so the assertions stop the test before a form that was
    // not found could pass as a row without a form.
    FormPrototypes forms(w);
    const auto [stronger, stronger_factor, weaker] = forms.by_hit_factor();
    ASSERT_NE(stronger, 0);
    ASSERT_NE(weaker, 0);

    // Heal at level 50 on Maria standing: int(0.8 x 5.3 x 30) = 127.
    constexpr int base = 127;
    // The factor is applied to the base of 127 and rounded to the nearest whole: 127 x 1.5 + 0.5 =
    // 191, cut from 191.0. The knight and the skill meant here are Maria's, the one healed, not
    // the caster's.
    struct Case {
        const char* name;
        bool knight;
        int skill; // fast healing
        int hit;   // of 1000
        int form;  // 0: her own body
        int healed;
    };
    // The rows with a form stand last because nothing puts Maria back into her own body; a row
    // with form 0 placed after them would still find her transformed. At 500 of 1000 the knight
    // gets the plain 127, so the bonus needs less than half, not half itself.
    const Case cases[] = {
        {"a knight below half whose skill helps", true, 100, 100, 0, int(base * 1.5 + 0.5)},
        {"a knight whose skill fails", true, 0, 100, 0, base},
        {"a knight at half is not helped", true, 100, 500, 0, base},
        {"no knight", false, 100, 100, 0, base},
        {"a form that heals more", false, 0, 100, stronger, int(base * stronger_factor + 0.5)},
        {"a form that would heal less", false, 0, 100, weaker, base},
    };
    random_set_override(1); // the knight's roll wins when he has any skill
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.form)
            forms.put_in_form(maria, c.form);
        // Set after the change of form and before recalc, so that the values worked out there
        // start from 1000 permanent hit points in whichever body she now has. Her current hit
        // points are set only afterwards.
        maria->perm_hit = 1000;
        maria->recalc();
        // Only the knight's bit is switched; her other act flags stay as they are, and the bit
        // left by an earlier row is cleared.
        maria->act = c.knight ? (maria->act | ACT_KNIGHT) : (maria->act & ~ACT_KNIGHT);
        maria->pcdata->learned[gsn_fast_healing] = int16_t(c.skill);
        maria->hit = c.hit;
        cast(Class_spell_heal::object, gsn_heal, 50, maria);
        EXPECT_EQ(maria->hit, c.hit + c.healed);
        forget_output();
    }
}

// ---------------------------------------------------------------------------
// Refresh and mass healing

TEST_F(HealsTest, RefreshRestoresMovementUpToTheMaximum)
{
    // The field moved is the movement left after the cast, not the gain: from 10, a gain of 50
    // gives 60 and one of 80 gives 90, while 60 and 80 would make 140 and stop at 100. A null
    // to_target means the line is not checked, whereas an empty string demands silence.
    struct Case {
        const char* name;
        bool on_himself;
        int move; // of 100
        int roll;
        int source;
        int moved;
        const char* to_target;
        const char* to_caster;
    };
    const Case cases[] = {
        {"the least: 50", false, 10, ROLL_LOW, AFFECT_FROM_SPELL, 60,
         "Ты чувствуешь себя не такой уставшей.\r\n", "Заклинание удалось.\r\n"},
        {"the most at 30: 80", false, 10, ROLL_HIGH, AFFECT_FROM_SPELL, 90,
         "Ты чувствуешь себя не такой уставшей.\r\n", "Заклинание удалось.\r\n"},
        {"never beyond the maximum", false, 60, ROLL_HIGH, AFFECT_FROM_SPELL, 100,
         "Ты полностью восстанавливаешь свои силы!\r\n", "Заклинание удалось.\r\n"},
        {"on himself", true, 10, ROLL_LOW, AFFECT_FROM_SPELL, 60, nullptr,
         "Ты чувствуешь себя не таким уставшим.\r\n"},
        {"another at rest", false, 100, ROLL_HIGH, AFFECT_FROM_SPELL, 100, "",
         "Твоя помощь не требуется.\r\n"},
        {"himself at rest", true, 100, ROLL_HIGH, AFFECT_FROM_SPELL, 100, nullptr,
         "Ты совсем не чувствуешь усталости.\r\n"},
        {"a potion at rest says nothing", true, 100, ROLL_HIGH, AFFECT_FROM_POTION, 100, nullptr,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* target = c.on_himself ? caster : maria;
        // The maximum is set on whichever character is the target, so 100 is the ceiling for the
        // caster too.
        target->max_move = 100;
        target->move = c.move;
        random_set_override(c.roll);
        cast(Class_spell_refresh::object, gsn_refresh, 30, target, nullptr, c.source);
        EXPECT_EQ(target->move, c.moved);
        // The caster's text is taken first. When he is the target himself this already empties the
        // only buffer there is, which is why those rows have a null to_target.
        EXPECT_EQ(out.take(caster), c.to_caster);
        if (c.to_target) {
            EXPECT_EQ(out.take(target), c.to_target);
        }
    }
}

// Two characters must stay untouched for different reasons: Zeus stands in the square but is
// immortal, and Petr is mortal but stands in the market. The caster himself is among those healed.
TEST_F(HealsTest, MassHealingHealsAndRefreshesEveryMortalButNoImmortal)
{
    CHAR_DATA* god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, LEVEL_IMMORTAL + 3, w.square);
    CHAR_DATA* away = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 10, w.market);
    for (CHAR_DATA* ch : {caster, maria, oleg, god, away}) {
        ch->max_hit = ch->perm_hit = 1000;
        ch->hit = 100;
        ch->max_move = 100;
        ch->move = 10;
    }
    // The spell gets no victim; it finds its targets in the caster's room.
    cast(Class_spell_mass_healing::object, gsn_mass_healing, 40, nullptr);
    for (CHAR_DATA* ch : {caster, maria, oleg}) {
        SCOPED_TRACE(ch->name);
        // Only some gain is asked for here, as the amounts have their own table above. Movement,
        // though, has to reach the full 100 from 10, so the refresh must give at least 90.
        EXPECT_GT(ch->hit, 100);
        EXPECT_EQ(ch->move, 100);
    }
    for (CHAR_DATA* ch : {god, away}) {
        SCOPED_TRACE(ch->name);
        EXPECT_EQ(ch->hit, 100);
        EXPECT_EQ(ch->move, 10);
    }
    const std::string said = out.take(caster);
    // Checked before the substr below: with a shorter text, size() - 5 would wrap round to a huge
    // position and substr would throw. Only the end is compared, because the caster is healed as
    // well and hears those lines first.
    ASSERT_GE(said.size(), 5u);
    EXPECT_EQ(said.substr(said.size() - 5), "Ok.\r\n");
    EXPECT_NE(out.take(maria).find("Волна тепла заполняет твоё тело.\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Cancellation and dispel magic

bool hasted(CHAR_DATA* ch)
{
    return ch->is_affected(gsn_haste);
}

// The old haste is taken off first, so the level given here is the one that counts and is not
// joined with a haste that resisted an earlier cast.
void haste(CHAR_DATA* ch, int level)
{
    ch->remove_affect_type(gsn_haste);
    char_add_affect(ch, JOIN_STRONGER, gsn_haste, AFFECT_FROM_SPELL, 10, level, {{APPLY_AFFECT_BITS, int64_t(AFF_HASTE)}});
}

// A haste of level 21 resists a dispel of level 20 on a roll below 55, one
// of level 22 on a roll below 45: a roll of 50 tells them apart.
TEST_F(HealsTest, CancellationDispelsTwoLevelsAboveTheCast)
{
    // Haste has to be a spell that cancellation may remove at all; without the flag the two casts
    // below would say nothing about levels.
    ASSERT_TRUE(skill_table[gsn_haste].flags & SKILL_CANCELLABLE);
    random_set_override(50);
    // The cast of level 20 dispels as level 22. Against a haste of 21 the bound is 45, so the roll
    // of 50 is not below it and the haste goes. Without the added levels the bound would be 55 and
    // the haste would hold.
    haste(maria, 21);
    cast(Class_spell_cancellation::object, gsn_cancellation, 20, maria);
    EXPECT_FALSE(hasted(maria));
    EXPECT_TRUE(out.take(caster).ends_with("Заклинание удалось.\r\n"));

    // The other side of the bound: 23 is one level above 22, which gives 55 again, and 50 is below
    // that, so the haste stays. Here the caster's whole text is compared, as no spell is seen to
    // fade.
    haste(maria, 23);
    cast(Class_spell_cancellation::object, gsn_cancellation, 20, maria);
    EXPECT_TRUE(hasted(maria));
    EXPECT_EQ(out.take(caster), "Заклинание не удалось.\r\n");
}

TEST_F(HealsTest, DispelMagicDispelsOnAFailedThrowAndTinglesOtherwise)
{
    // The roll decides both the victim's save and the haste's resistance. Knowledge matters only
    // after a save: it then buys a second throw for 2 points, 50 going down to 48. When the first
    // throw already fails, the 50 stay untouched.
    struct Case {
        const char* name;
        int roll;
        bool spelled;
        int knowledge;
        bool dispelled;
        const char* to_victim;
        const char* to_caster;
        int knowledge_left;
    };
    const Case cases[] = {
        {"a failed throw dispels", ROLL_HIGH, true, 0, true, "", "Заклинание удалось.\r\n", 0},
        {"nothing to dispel", ROLL_HIGH, false, 0, false, TINGLE, "Заклинание не удалось.\r\n", 0},
        {"a saved throw", ROLL_LOW, true, 0, false, TINGLE, NOTHING_CAME_OF_IT, 0},
        // The knowledge is spent on a second throw, saved again.
        {"a saved second throw", ROLL_LOW, true, 50, false, TINGLE, NOTHING_CAME_OF_IT, 48},
        {"no second throw after a failed one", ROLL_HIGH, true, 50, true, "", "Заклинание удалось.\r\n", 50},
    };
    // Stays on for the whole table, so the rows with and without knowledge differ in the knowledge
    // alone.
    caster->pcdata->config |= CONFIG_BONUS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        random_set_override(c.roll);
        // Keeps the row without a haste true wherever it stands in the table, since rows with a
        // saved throw leave theirs on her.
        maria->remove_affect_type(gsn_haste);
        if (c.spelled)
            haste(maria, 10);
        caster->pcdata->ancient_knowledge[gsn_dispel_magic] = c.knowledge;
        cast(Class_spell_dispel_magic::object, gsn_dispel_magic, 30, maria);
        // Haste is expected to remain only where it was laid and not dispelled; the row with
        // nothing to dispel must end without one too.
        EXPECT_EQ(hasted(maria), c.spelled && !c.dispelled);
        // Only the presence of the tingle is compared, in both directions: a row without it fails
        // when the word turns up. The fading haste may add lines of its own to her text.
        EXPECT_EQ(out.take(maria).find("покалывание") != std::string::npos, c.to_victim == TINGLE);
        // A caster who dispelled sees the spells go, then hears of success.
        EXPECT_TRUE(out.take(caster).ends_with(c.to_caster));
        EXPECT_EQ(caster->pcdata->ancient_knowledge[gsn_dispel_magic], c.knowledge_left);
    }
}

// On the same draws the victim saves once: without the knowledge the spell
// fails, with it the second throw fails and the spell dispels.
TEST_F(HealsTest, AncientKnowledgeGetsDispelMagicPastAFirstSave)
{
    caster->pcdata->config |= CONFIG_BONUS;
    // Lets the seeded draws through. With the fixture's ROLL_HIGH still pinned the victim would
    // never save, and the seeds would change nothing.
    random_set_override(0);
    bool found = false;
    // Searches for a seed that shows the difference instead of fixing one, so the test does not
    // hang on the exact number of draws a cast makes. It fails only when none of the 1999 seeds
    // will do.
    for (uint32_t seed = 1; seed < 2000 && !found; ++seed) {
        haste(maria, 1);
        caster->pcdata->ancient_knowledge[gsn_dispel_magic] = 0;
        // The seed is set after the haste is laid and directly before the cast, here and in the
        // second half, so both casts begin at the same point of the same sequence.
        random_seed(seed, 7);
        cast(Class_spell_dispel_magic::object, gsn_dispel_magic, 1, maria);
        // The text is taken only when the haste held. If the first cast dispelled it, those lines
        // stay in the buffer for the second half, where only the end of the text is compared, so
        // they do no harm.
        const bool saved_alone = hasted(maria) && out.take(caster) == NOTHING_CAME_OF_IT;

        // Laid afresh, as the first cast may have removed it, and at the same level, so that
        // knowledge is the only thing that differs between the two casts.
        haste(maria, 1);
        caster->pcdata->ancient_knowledge[gsn_dispel_magic] = 100;
        random_seed(seed, 7);
        cast(Class_spell_dispel_magic::object, gsn_dispel_magic, 1, maria);
        // Any spending counts; how much a second throw costs is checked in the table above.
        const bool knowledge_spent = caster->pcdata->ancient_knowledge[gsn_dispel_magic] < 100;
        const bool dispelled = !hasted(maria) && out.take(caster).ends_with("Заклинание удалось.\r\n");
        // All three must hold for one and the same seed: the save beat the spell alone, the second
        // throw was really bought, and that throw got through.
        found = saved_alone && knowledge_spent && dispelled;
        // Empties what the checks above left unread, such as Maria's lines, before the next seed.
        forget_output();
    }
    EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------
// Remove curse

TEST_F(HealsTest, RemoveCurseCleansObjects)
{
    // A cursed_affect row starts with no flags, and the enchantment itself brings ITEM_CURSE,
    // which is why the failed cast expects that flag afterwards. One successful cast clears
    // ITEM_NODROP and ITEM_NOREMOVE together, but ITEM_NOUNCURSE keeps both itself and its
    // companion even on the high roll. The caster sees a carried torch as his own, the watcher
    // sees it under his name.
    struct Case {
        const char* name;
        int64_t flags;
        bool cursed_affect; // the curse enchantment
        bool carried;       // by Ivan, else on the floor
        int roll;
        int64_t flags_after;
        const char* to_caster;
        const char* to_watcher;
    };
    const Case cases[] = {
        {"no-drop, carried", ITEM_NODROP, false, true, ROLL_HIGH, 0, "Твой факел светится голубым.\r\n",
         "Факел Ивана светится голубым.\r\n"},
        {"no-remove and no-drop on the floor", ITEM_NODROP | ITEM_NOREMOVE, false, false, ROLL_HIGH, 0,
         "Факел светится голубым.\r\n", "Факел светится голубым.\r\n"},
        {"held too firmly", ITEM_NODROP, false, true, ROLL_LOW, ITEM_NODROP,
         "У тебя не получилось расколдовать факел.\r\n", ""},
        {"never uncursed", ITEM_NOREMOVE | ITEM_NOUNCURSE, false, true, ROLL_HIGH, ITEM_NOREMOVE | ITEM_NOUNCURSE,
         "У тебя не получилось расколдовать факел.\r\n", ""},
        {"nothing on it", 0, false, true, ROLL_HIGH, 0, "Факел не заколдован.\r\n", ""},
        {"evil: blessed clean", 0, true, true, ROLL_HIGH, 0, "Факел отсвечивает бледно-голубым.\r\n",
         "Факел отсвечивает бледно-голубым.\r\n"},
        {"evil: too evil", 0, true, true, ROLL_LOW, ITEM_CURSE,
         "Зло в факеле слишком сильно, ты не смог изгнать его.\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* torch = c.carried ? w.give_object(w.torch_proto, caster) : w.add_object(w.torch_proto, w.square);
        ASSERT_NE(torch, nullptr);
        torch->level = 10;
        // Replaces all the flags the prototype gave, and so has to come before the curse
        // enchantment below, whose flag it would wipe out.
        torch->extra_flags = c.flags;
        if (c.cursed_affect) {
            ASSERT_TRUE(obj_effect_curse(torch, AFFECT_FROM_SPELL, 10, 10));
        }
        // Only now, after the torch has been given and cursed, so that the exact comparisons see
        // the lines of the cast alone.
        forget_output();
        random_set_override(c.roll);
        cast(Class_spell_remove_curse::object, gsn_remove_curse, 20, nullptr, torch);
        // The mask limits the check to the four flags that concern curses; other flags on the
        // torch do not count.
        EXPECT_EQ(torch->extra_flags & (ITEM_CURSE | ITEM_NODROP | ITEM_NOREMOVE | ITEM_NOUNCURSE), c.flags_after);
        EXPECT_EQ(out.take(caster), c.to_caster);
        EXPECT_EQ(out.take(maria), c.to_watcher);
        // The next row starts without this torch, in his hands or on the floor.
        destroy_object(torch);
    }
}

TEST_F(HealsTest, RemoveCurseLiftsACharactersCurseOrTheFirstCursedBelonging)
{
    enum Room { open_room, safe_room };
    // The roll is the victim's or the object's chance to resist. The two flag pairs give a torch's
    // flags before and after the cast, 0 meaning before the cast that there is no such torch. The
    // field cancel_on is Maria's own setting that opens her belongings to the spell; her own curse
    // is lifted without it.
    struct Case {
        const char* name;
        bool cursed;
        int roll;
        Room room;
        bool same_clan;
        bool adrenaline;
        bool cancel_on;
        bool on_himself;
        int64_t first_flags; // of the first object she carries (0: none)
        int64_t second_flags;
        bool curse_after;
        int64_t first_after;
        int64_t second_after;
        const char* to_caster; // null: not checked
    };
    // The curse on the character comes first: once it is lifted, the no-drop torch keeps its flag.
    // Otherwise one cast cleans one object, so with two cursed torches the second stays as it was.
    // An object marked ITEM_NOUNCURSE is passed over and the next one is cleaned. In a safe room
    // the caster needs the tie of clan, and even a clanmate is not helped while her adrenaline
    // lasts.
    const Case cases[] = {
        {"her curse lifted", true, ROLL_HIGH, open_room, false, false, false, false, ITEM_NODROP, 0, false,
         ITEM_NODROP, 0, nullptr},
        {"her curse holds, nothing to carry", true, ROLL_LOW, open_room, false, false, false, false, 0, 0, true, 0, 0,
         NOTHING_CAME_OF_IT},
        {"her belongings in order, one a cast", false, ROLL_HIGH, open_room, false, false, true, false, ITEM_NODROP,
         ITEM_NOREMOVE, false, 0, ITEM_NOREMOVE, "Факел Марии светится голубым.\r\n"},
        {"shop stock and the unliftable passed over", false, ROLL_HIGH, open_room, false, false, true, false,
         ITEM_NODROP | ITEM_NOUNCURSE, ITEM_NOREMOVE, false, ITEM_NODROP | ITEM_NOUNCURSE, 0, nullptr},
        {"a belonging that stays cursed", false, ROLL_LOW, open_room, false, false, true, false, ITEM_NODROP, 0,
         false, ITEM_NODROP, 0, NOTHING_CAME_OF_IT},
        {"her belongings unreached without her leave", false, ROLL_HIGH, open_room, false, false, false, false,
         ITEM_NODROP, 0, false, ITEM_NODROP, 0, "На Марии нет проклятия (или нельзя помочь).\r\n"},
        {"nothing at all", false, ROLL_HIGH, open_room, false, false, true, false, 0, 0, false, 0, 0,
         "На Марии нет проклятия (или нельзя помочь).\r\n"},
        {"a stranger in a safe room", true, ROLL_HIGH, safe_room, false, false, false, false, 0, 0, true, 0, 0,
         "Здесь это можно кастовать только на членов твоего клана или группы.\r\n"},
        {"a clanmate in a safe room", true, ROLL_HIGH, safe_room, true, false, false, false, 0, 0, false, 0, 0,
         nullptr},
        {"a clanmate in a safe room under adrenaline", true, ROLL_HIGH, safe_room, true, true, false, false, 0, 0,
         true, 0, 0, NOTHING_CAME_OF_IT},
        {"on himself his belongings are out of reach", false, ROLL_HIGH, open_room, false, false, true, true,
         ITEM_NODROP, 0, false, ITEM_NODROP, 0, "На тебе нет проклятия (или нельзя помочь).\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* victim = c.on_himself ? caster : maria;
        // A curse that held in an earlier row is still on her, so it is removed before the row
        // decides whether to lay one.
        victim->remove_affect_type(gsn_curse);
        if (c.cursed) {
            ASSERT_TRUE(curse_char(victim, AFFECT_FROM_SPELL, 10, 10));
        }
        // Sets or clears just this bit, leaving the square's other flags; the same square serves
        // all the rows.
        w.square->room_flags = c.room == safe_room ? (w.square->room_flags | ROOM_SAFE)
                                                   : (w.square->room_flags & ~ROOM_SAFE);
        // Both get the same clan or none, so that clan membership alone makes the difference in
        // the safe room.
        caster->pcdata->clan = c.same_clan ? w.clan : nullptr;
        maria->pcdata->clan = c.same_clan ? w.clan : nullptr;
        // An end 60 seconds ahead means the adrenaline is still running during the cast; -1 means
        // there is none.
        maria->pcdata->strong_adrenaline_end = c.adrenaline ? current_time + 60 : -1;
        maria->pcdata->config = c.cancel_on ? (maria->pcdata->config | CONFIG_CANCEL)
                                            : (maria->pcdata->config & ~CONFIG_CANCEL);
        // Given last, the first object heads the list.
        OBJ_DATA* second = c.second_flags ? w.give_object(w.torch_proto, victim) : nullptr;
        OBJ_DATA* first = c.first_flags ? w.give_object(w.torch_proto, victim) : nullptr;
        // The rows rely on the spell meeting the first torch before the second, so the order of
        // the list is made sure of before the cast.
        ASSERT_TRUE(!first || victim->carrying == first);
        for (auto [obj, flags] : {std::pair{first, c.first_flags}, std::pair{second, c.second_flags}})
            if (obj) {
                obj->level = 10;
                obj->extra_flags = flags;
            }
        forget_output();
        random_set_override(c.roll);

        cast(Class_spell_remove_curse::object, gsn_remove_curse, 20, victim);
        EXPECT_EQ(victim->is_affected(gsn_curse), c.curse_after);
        if (first) {
            // The flags are compared whole, not masked as in the test above, so a passed-over
            // torch must be entirely unchanged and a cleaned one left with no flags.
            EXPECT_EQ(first->extra_flags, c.first_after);
        }
        if (second) {
            EXPECT_EQ(second->extra_flags, c.second_after);
        }
        // Where the text is not checked it stays in the buffer until forget_output of the next row
        // drops it.
        if (c.to_caster) {
            EXPECT_EQ(out.take(caster), c.to_caster);
        }
        // Both torches go before the next row, or they would stay in the list and could be the
        // cursed object the next cast finds.
        for (OBJ_DATA* obj : {first, second})
            if (obj)
                destroy_object(obj);
    }
    w.square->room_flags &= ~ROOM_SAFE;
}

} // namespace heals_spells
