// The cures and the release spells: which affects each attacks and at what
// dispel level, and which of its texts the caster, the cured and the room
// read in each situation; the paladin healer's bonus, the blackjack stun and
// the smoke of a fire breath.
#include "cure_spells.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "act.h"
#include "affects.h"
#include "fight.h"
#include "magic.h"
#include "magic1.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace cures_spells {

// The casting level that cast() hands to both the context and perform, and the base to which the
// offsets in the table are added. It is separate from caster->level, which one test raises to 40
// without changing the level of the cast.
constexpr int LEVEL = 30;
// The fixture starts at this roll. A test that lowers the roll puts this one back right after the
// cast, so that a resisted dispel in one case cannot leak into the next.
constexpr int ROLL_HIGH = 100; // no dispel is resisted
// This text and the next two carry their own line ending because they are compared raw with the
// captured output. ANGER has none: it goes through act() in seen_by(), as the texts of the table
// do.
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";
constexpr const char* PARTIAL = "Похоже, заклинание сработало лишь отчасти.\r\n";
constexpr const char* NOBODY_CALMED = "Похоже, никому здесь не требуется твоя помощь.\r\n";
constexpr const char* ANGER = "Ты пытаешься разозлить $C-cv.";

// Ivan casts at level 30; Maria is the other target; Oleg only watches. All
// stand in the square with their output captured.
class CuresTest : public ::testing::Test {
protected:
    // The override is read in the initializer, before the body sets ROLL_HIGH. Read any later, it
    // would save the fixture's own value instead of the previous one.
    CuresTest() : saved_override_(random_override())
    {
        caster = w.ivan;
        maria = w.maria;
        // The bars separate the stem of the name from its case endings. The spell texts decline
        // the names of their targets, so a player added here needs the full set.
        oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
        caster->level = LEVEL;
        for (CHAR_DATA* ch : {caster, maria, oleg})
            out.attach(ch);
        random_set_override(ROLL_HIGH);
    }
    // The roll override outlives the fixture object, so it has to be put back here. A destructor
    // also runs when an ASSERT leaves the test body early.
    ~CuresTest() override { random_set_override(saved_override_); }

    // Calls perform directly with a fresh CastContext, so the captured output holds what the spell
    // itself says. The first nullptr is the object slot, as these cures are aimed at characters. A
    // null victim is passed for the spell that works on the whole room.
    void cast(const CastFunctor& spell, int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        CastContext context(skill, LEVEL, caster, victim, source);
        spell.perform(skill, LEVEL, caster, victim, nullptr, source, nullptr, context);
    }

    // The text as reader reads it from actor ($n) about other ($N).
    std::string seen_by(CHAR_DATA* reader, CHAR_DATA* actor, CHAR_DATA* other, const char* text)
    {
        // The buffers are emptied before and after the rendering, so this helper destroys whatever
        // was captured earlier. Build the expected strings before the cast under test; calling
        // this between the cast and out.take() would wipe the result being checked.
        forget_output();
        // An actor reading about himself needs TO_CHAR | TO_SELF; other readers get the room's
        // version, even when the reader is also $N. The text is passed as an argument of "%s", so
        // a percent sign in it is not taken for a format, while its $ codes are still expanded.
        act(actor, nullptr, other, reader == actor ? TO_CHAR | TO_SELF : TO_ROOM, POS_DEAD, "%s", text);
        std::string seen = out.take(reader);
        forget_output();
        return seen;
    }

    // Adds one affect that carries its symptom as a bit mask. With bits of 0 the affect is still
    // there, but can be recognised by its skill number alone. The cast to int64_t is needed
    // because braces do not allow an unsigned 64-bit variable to narrow into a signed field.
    static void add(CHAR_DATA* ch, int skill, int origin, int level, uint64_t bits)
    {
        char_add_affect(ch, JOIN_STRONGER, skill, origin, 10, level, {{APPLY_AFFECT_BITS, int64_t(bits)}});
    }

    // Gives each case the same blank start; a leftover affect of the same skill would otherwise
    // meet the next add() and be joined with it. The mask is zeroed before recalc() so that no bit
    // outlives its affect. The caster is included because release calm is also tested on his own
    // calm.
    void clear_affects()
    {
        for (CHAR_DATA* ch : {caster, maria, oleg}) {
            ch->affected.release();
            ch->affected_by = 0;
            ch->recalc();
        }
    }

    // take() empties the buffer it returns, so taking and ignoring the result is enough to clear
    // it. Only the three players are covered; a test that attaches another character must drain
    // that one itself.
    void forget_output()
    {
        for (CHAR_DATA* ch : {caster, maria, oleg})
            out.take(ch);
    }

    // Declared before the capture on purpose: members are destroyed in reverse order, so the
    // capture goes away while the world and its characters still exist.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* oleg = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The table

// An affect the spell attacks: at the casting level plus offset, or at a
// fixed level when one is given.
struct Cured {
    // The address of the skill number, not a copy, so the number is read when the row is used and
    // not when the table is built.
    const int* skill;
    int offset;
    // Zero stands for "not fixed", so a fixed level of 0 cannot be expressed here.
    int fixed = 0;

    // For example, upas with offset -7 gives 30 - 7 = 23, while blackjack with fixed 200 gives 200
    // and its offset plays no part.
    int dispel_level() const { return fixed ? fixed : LEVEL + offset; }
};

struct CureRow {
    const char* name;
    const CastFunctor* spell;
    const int* skill;
    // The symptom shared by the affects of the row. Zero means there is no bit by which the spell
    // could notice the symptom, and the test then skips the case of another cause.
    uint64_t bits;
    // The order matters. The first entry is the one made undispellable, the one that resists in
    // the partial cure, and the one whose wear-off text is expected when the row gives no felt
    // text.
    std::vector<Cured> cured;
    // nothing on self, nothing on another, undispellable, seen, felt (null:
    // the affect's own wear-off text), another cause
    const char* texts[6];
    // Marks a spell cast without a victim. It changes the expectations too: the caster first reads
    // ANGER about the target, and a cast that finds nothing answers with NOBODY_CALMED instead of
    // the first two texts.
    bool room_wide = false;
};

// Builds the expectations for the table test. The texts are raw act() strings whose point of view
// depends on their place: in the first three and the last, the caster is $n and the target $N; in
// the fourth, the cured one is $n and the caster $N. Swapping the case of a letter after the $
// therefore changes whom the sentence is about.
std::vector<CureRow> cure_rows()
{
    return {
        {"cure blindness", &Class_spell_cure_blindness::object, &gsn_cure_blindness, AFF_BLIND,
         {{&gsn_blindness, 0}},
         {"Ты и так нормально видишь.", "У $C2 нет проблем со зрением.",
          "Это невозможно излечить магией. Придётся подождать.", "К $c3 вернулось зрение.", nullptr,
          "Эту разновидность слепоты нельзя излечить данным заклинанием."}},
        {"cure disease", &Class_spell_cure_disease::object, &gsn_cure_disease, AFF_PLAGUE,
         {{&gsn_plague, 0}, {&gsn_necro_contagion, -8}, {&gsn_headache, 0}},
         {"Ты не болеешь.", "$N выглядит вполне здоров$Gым|ым|ой||.", "Такая болезнь тебе не по зубам.",
          "$n выглядит выздоровевш$gим|им|ей||.", nullptr, "Эту болезнь нельзя излечить данным заклинанием."}},
        {"cure poison", &Class_spell_cure_poison::object, &gsn_cure_poison, AFF_POISON,
         {{&gsn_poison, 0}, {&gsn_upas, -7}},
         {"Ты не отравлен$a.", "$N не выглядит отравленн$Gым|ым|ой||.", "Твоя магия бессильна против этой отравы.",
          "$n излечил$gось|ся|ась|| от отравления.", nullptr,
          "Такое отравление нельзя излечить данным заклинанием."}},
        {"remove splinters", &Class_spell_remove_splinters::object, &gsn_remove_splinters, AFF_BLIND,
         {{&gsn_splinters, 0}},
         {"У тебя нет заноз.", "У $C2 нет заноз.", "Эти занозы невозможно извлечь магией. Придётся подождать.",
          "Занозы, мучившие $c4, исчезли.", nullptr, "Эти занозы невозможно извлечь данным заклинанием."}},
        {"release agrimony", &Class_spell_release_agrimony::object, &gsn_release_agrimony, AFF_AGRIMONY,
         {{&gsn_agrimony, 0}},
         {"На тебе нет магических репейников.", "На $Cp нет магических репейников.",
          "От этих репейников тебе не избавиться.", "Репейники, облепившие $cv, рассыпаются.",
          "Репейники, облепившие тебя, рассыпаются.", "Такое заклинание здесь не поможет."}},
        {"release blackjack", &Class_spell_release_blackjack::object, &gsn_release_blackjack, 0,
         {{&gsn_blackjack, 0, 200}, {&gsn_headache, 5}},
         {"Ты не ощущаешь головной боли.", "$N не страдает от головной боли.", "Эту головную боль тебе не вылечить.",
          "Взгляд $cr проясняется.", nullptr, "Ты неправильно определил$a причину головной боли."}},
        {"release breath", &Class_spell_release_breath::object, &gsn_release_breath, AFF_BLIND,
         {{&gsn_fire_breath, -3}},
         {"У тебя нет ожога глаз.", "$N не страдает от ожога глаз.", "Эти ожоги тебе не вылечить.",
          "Иней покрывает лицо $cr, глаза перестают слезиться, $e облегчённо вздыхает.",
          "Иней покрывает твоё лицо, глаза перестают слезиться от дыма.",
          "Ты неправильно определил$a причину слепоты."}},
        {"release calm", &Class_spell_release_calm::object, &gsn_release_calm, AFF_CALM, {{&gsn_calm, 2}},
         {"Ты вполне готов$a драться.", "$N вполне готов$A к бою.", "Эту лень тебе не вылечить.",
          "$n больше не выглядит миролюбиво...", "Ты снова готов$a драться.", "Похоже, причина - не в calm."},
         true},
        {"release charm", &Class_spell_release_charm::object, &gsn_release_charm, AFF_CHARM,
         {{&gsn_charm_person, 3}},
         {"Ты не очарован$a.", "$N не очарован$A.", "Это - верность хозяину, а не магические чары.",
          "К $cd возвращается способность здраво мыслить.", nullptr,
          "Эти чары нельзя вылечить таким заклинанием."}},
        {"release chill", &Class_spell_release_chill::object, &gsn_release_chill, 0, {{&gsn_chill_touch, 4}},
         {"Ты не простужен$a.", "$N не простужен$A.", "Эту простуду тебе не вылечить.",
          "$n чихает и... выздоравливает.", "Ты чихаешь и перестаёшь мёрзнуть.",
          "Ты неправильно определил$a причину простуды."}},
        {"release dirt", &Class_spell_release_dirt::object, &gsn_release_dirt, AFF_BLIND, {{&gsn_dirt_kicking, 0}},
         {"Твои глаза чисты.", "В глазах $Cr нет грязи.", "Эту грязь тебе не вычистить.",
          "Струя родниковой воды вымывает грязь из глаз $cr.", "Струя родниковой воды вымывает грязь из твоих глаз.",
          "Ты неправильно определил$a причину слепоты."}},
        {"release faerie", &Class_spell_release_faerie::object, &gsn_release_faerie, AFF_FAERIE_FIRE,
         {{&gsn_faerie_fire, 6}, {&gsn_faerie_fog, 5}},
         {"Вокруг тебя нет {Mрозовой ауры{x.", "Вокруг $Cr нет {Mрозовой ауры{x.", "Эту ауру тебе не уничтожить.",
          "$n избавил$gось|ся|ась|| от {Mрозовой ауры{x.", "Ты избавил$gось|ся|ась|| от {Mрозовой ауры{x.",
          "Эту ауру не уничтожить таким заклинанием."}},
        {"release fancy", &Class_spell_release_fancy::object, &gsn_release_fancy, AFF_FANCY, {{&gsn_fancy, -6}},
         {"Вокруг тебя нет наваждений.", "Вокруг $Cr нет наваждений.", "Эти наваждения тебе не разогнать.",
          "Нестерпимо яркие лучи света разгоняют наваждения вокруг $cr.",
          "Нестерпимо яркие лучи света разгоняют наваждения.", "Этот морок не вылечить таким заклинанием."}},
        {"release freezing", &Class_spell_release_freezing::object, &gsn_release_freezing, AFF_PARALYSIS,
         {{&gsn_freezing, -2}},
         {"Твои руки не обморожены.", "Руки $Cr не обморожены.", "Этот паралич тебе не вылечить.",
          "Хлоп! От рук $cr поднимается облачко инея.", "Хлоп! От твоих рук поднимается облачко инея.",
          "Этот паралич не вылечить таким заклинанием."}},
        {"release petrifaction", &Class_spell_release_petrifaction::object, &gsn_release_petrifaction,
         AFF_PARALYSIS, {{&gsn_petrifaction, -2}},
         {"Твои руки не парализованы.", "Руки $Cr не парализованы.", "Этот паралич тебе не вылечить.",
          "Хлоп! От рук $cr поднимается облачко серой пыли.", "Хлоп! От твоих рук поднимается облачко серой пыли.",
          "Этот паралич не вылечить таким заклинанием."}},
        {"release plants", &Class_spell_release_plants::object, &gsn_release_plants, 0,
         {{&gsn_pollen, 9}, {&gsn_tiredness, 6}, {&gsn_beastspite, 3}},
         {"На тебе нет таких воздействий.", "На $Cp нет таких воздействий.", "От этих проблем тебе не избавиться.",
          "{GЗелёная пыль{w сыпется из ушей $cr.", "{GЗелёная пыль{w сыпется из твоих ушей.",
          "Такое заклинание здесь не поможет."}},
        {"release sex", &Class_spell_release_sex::object, &gsn_release_sex, 0, {{&gsn_change_sex, 9}},
         {"У тебя вроде бы всё на месте, может быть, просто не та одежда?",
          "У $Cr вроде бы всё на месте, может быть, просто не та одежда?", "Тяжёлый и неизлечимый случай.",
          "У $cr снова отросло всё, что надо и отвалилось всё, что не надо.",
          "У тебя снова отросло всё, что надо и отвалилось всё, что не надо.",
          "Эту проблему не решить таким заклинанием."}},
        {"release slow", &Class_spell_release_slow::object, &gsn_release_slow, AFF_SLOW,
         {{&gsn_slow, 3}, {&gsn_vorpal_slow, 6}},
         {"Ты не двигаешься замедленно.", "$N не двигается замедленно.", "Эта медлительность тебе не по зубам.",
          "$n больше не двигается замедленно.", "Ты больше не двигаешься замедленно.",
          "Эту медлительность не излечить таким заклинанием."}},
        {"release vorpal", &Class_spell_release_vorpal::object, &gsn_release_vorpal, AFF_BLIND,
         {{&gsn_vorpal_blade, 6}},
         {"Твои глаза не искалечены.", "Глаза $Cr не искалечены.", "Эту слепоту тебе не вылечить.",
          "Кровь, заливающая глаза $cr, останавливается.", "Кровь, заливавшая твои глаза, останавливается.",
          "Ты неправильно определил$a причину слепоты."}},
        {"release weaken", &Class_spell_release_weaken::object, &gsn_release_weaken, AFF_WEAKEN,
         {{&gsn_weaken, 3}, {&gsn_vorpal_weaken, 6}},
         {"Ты не ослаблен$a.", "$N не ослаблен$A.", "Эта слабость тебе не по зубам.",
          "$n больше не чувствует слабости.", "Ты больше не чувствуешь слабости.",
          "Эту слабость не излечить таким заклинанием."}},
    };
}

TEST_F(CuresTest, EachCureAttacksItsAffectsAtItsLevelsWithItsTexts)
{
    const std::vector<CureRow> rows = cure_rows();
    // Guards against a row lost from the table, which the loop below would pass over in silence.
    // The number has to be changed together with the table.
    ASSERT_EQ(rows.size(), 20u);
    for (const CureRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The cure's own skill number serves as the foreign cause: it is a real skill, and no row
        // lists its own spell among the affects it cures.
        const int foreign = *row.skill; // an affect of the right bits that this spell does not cure
        // What the caster reads before the cure proper: release calm names
        // everyone it tries.
        auto anger = [&](CHAR_DATA* target) {
            // Returns an empty string for spells aimed at one target, so the expectations below
            // can always be written as anger plus the rest.
            return row.room_wide ? seen_by(caster, caster, target, ANGER) : std::string();
        };
        // For a room-wide spell the target only tells the reader which case is meant, and null is
        // what gets passed. The buffers are drained first, because putting the affects on may have
        // produced text of its own.
        auto cast_at = [&](CHAR_DATA* target) {
            forget_output();
            cast(*row.spell, *row.skill, row.room_wide ? nullptr : target);
        };

        {
            SCOPED_TRACE("nothing to cure, on oneself and on another");
            clear_affects();
            // The expected text is rendered before the cast, since seen_by() empties the buffers.
            const std::string self = row.room_wide ? NOBODY_CALMED : seen_by(caster, caster, caster, row.texts[0]);
            cast_at(caster);
            EXPECT_EQ(out.take(caster), self);
            const std::string other = row.room_wide ? NOBODY_CALMED : seen_by(caster, caster, maria, row.texts[1]);
            cast_at(maria);
            EXPECT_EQ(out.take(caster), other);
            // A search that finds nothing is told to the caster alone; the target must not learn
            // of it.
            EXPECT_EQ(out.take(maria), "");
        }
        // Without a symptom bit the spell has nothing that could show it a foreign cause, so the
        // case does not exist for such rows.
        if (row.bits) {
            SCOPED_TRACE("the symptom from another cause");
            clear_affects();
            // At level 1 and with a roll of 100 this affect would lose to the dispel if the spell
            // attacked it. If it stays, that is due to its skill number and not to its strength.
            add(maria, foreign, AFFECT_FROM_SPELL, 1, row.bits);
            const std::string expected = anger(maria) + seen_by(caster, caster, maria, row.texts[5]);
            cast_at(maria);
            EXPECT_EQ(out.take(caster), expected);
            EXPECT_TRUE(maria->is_affected(foreign));
        }
        {
            SCOPED_TRACE("undispellable");
            clear_affects();
            // The level is again 1, so what protects the affect is its origin from equipment. The
            // spell recognises the affect as its own kind but answers with the third text, not
            // with the one for a foreign cause.
            add(maria, *row.cured[0].skill, AFFECT_FROM_EQUIPMENT, 1, row.bits);
            const std::string expected = anger(maria) + seen_by(caster, caster, maria, row.texts[2]);
            cast_at(maria);
            EXPECT_EQ(out.take(caster), expected);
            EXPECT_TRUE(maria->is_affected(*row.cured[0].skill));
        }
        {
            SCOPED_TRACE("every affect cured, told once");
            clear_affects();
            // The affects of the row are put on together, three of them for release plants, at a
            // level that cannot resist. The exact comparisons below then fail if the cure is
            // announced once per affect.
            for (const Cured& c : row.cured)
                add(maria, *c.skill, AFFECT_FROM_SPELL, 1, row.bits);
            // The wear-off text comes from the first affect of the row, and is used only when the
            // row has null for the felt text.
            const char* wear_off = skill_table[*row.cured[0].skill].wear_off;
            const char* felt = row.texts[4] ? row.texts[4] : wear_off;
            // A skill without a wear-off text, null or empty, means that the cured one is expected
            // to read nothing.
            const std::string to_maria = felt && *felt ? seen_by(maria, maria, caster, felt) : std::string();
            const std::string to_oleg = seen_by(oleg, maria, caster, row.texts[3]);
            // The caster reads the room's version here, as Oleg does, because the sentence has
            // Maria for its actor.
            const std::string to_caster = anger(maria) + seen_by(caster, maria, caster, row.texts[3]);
            cast_at(maria);
            for (const Cured& c : row.cured)
                EXPECT_FALSE(maria->is_affected(*c.skill)) << skill_table[*c.skill].name;
            EXPECT_EQ(out.take(maria), to_maria);
            EXPECT_EQ(out.take(oleg), to_oleg);
            EXPECT_EQ(out.take(caster), to_caster);
        }
        for (const Cured& c : row.cured) {
            SCOPED_TRACE(skill_table[*c.skill].name);
            // At the affect's own level the dispel resists a roll below 50.
            for (int roll : {49, 50}) {
                clear_affects();
                // Putting the affect exactly at the dispel level is what pins the offsets. Necro
                // contagion, for instance, is added at 30 - 8 = 22: a roll of 49 must leave it and
                // 50 must remove it. An affect one level above the attack still resists a 50, as
                // the paladin test shows with 34 against 33.
                add(maria, *c.skill, AFFECT_FROM_SPELL, c.dispel_level(), row.bits);
                random_set_override(roll);
                const std::string failed = anger(maria) + NOTHING_CAME_OF_IT;
                cast_at(maria);
                // Back to the high roll before the checks, so the lowered one covers nothing but
                // the cast.
                random_set_override(ROLL_HIGH);
                EXPECT_EQ(maria->is_affected(*c.skill), roll == 49) << roll;
                // Only the failure text is compared here; the texts of a successful cure were
                // checked in the block above.
                if (roll == 49) {
                    EXPECT_EQ(out.take(caster), failed);
                }
            }
        }
        // The spell attacks the caster's own calm at a higher level than that of others: 30 + 12 =
        // 42 against 30 + 2 = 32. The calm is therefore added at 42, where the same pair of rolls,
        // 49 and 50, marks the border.
        if (row.room_wide) {
            SCOPED_TRACE("one's own calm at level + 12");
            for (int roll : {49, 50}) {
                clear_affects();
                add(caster, gsn_calm, AFFECT_FROM_SPELL, LEVEL + 12, AFF_CALM);
                random_set_override(roll);
                // The caster is among those the spell tries, so he reads the ANGER line about
                // himself.
                const std::string failed = anger(caster) + NOTHING_CAME_OF_IT;
                cast_at(caster);
                random_set_override(ROLL_HIGH);
                EXPECT_EQ(caster->is_affected(gsn_calm), roll == 49) << roll;
                if (roll == 49) {
                    EXPECT_EQ(out.take(caster), failed);
                }
            }
        }
        // A partial cure needs at least two affects, so rows with a single one are left out.
        if (row.cured.size() > 1) {
            SCOPED_TRACE("the first resists, the others go");
            clear_affects();
            // Ten levels above the attack, a roll of 50 is no longer enough. For slow that is 33 +
            // 10 = 43 against 33. The others stay at level 1 and go with the same roll, so a
            // single cast gives both outcomes.
            add(maria, *row.cured[0].skill, AFFECT_FROM_SPELL, row.cured[0].dispel_level() + 10, row.bits);
            for (size_t i = 1; i < row.cured.size(); ++i)
                add(maria, *row.cured[i].skill, AFFECT_FROM_SPELL, 1, row.bits);
            const std::string seen = seen_by(oleg, maria, caster, row.texts[3]);
            random_set_override(50);
            cast_at(maria);
            random_set_override(ROLL_HIGH);
            EXPECT_TRUE(maria->is_affected(*row.cured[0].skill));
            for (size_t i = 1; i < row.cured.size(); ++i)
                EXPECT_FALSE(maria->is_affected(*row.cured[i].skill));
            // The order counts: the watcher first reads the usual cure text and then that it
            // worked only in part.
            EXPECT_EQ(out.take(oleg), seen + PARTIAL);
            // For these two only the end is compared, as what comes before it differs from row to
            // row and with the affect that went.
            for (CHAR_DATA* ch : {caster, maria}) {
                const std::string text = out.take(ch);
                EXPECT_TRUE(text.ends_with(PARTIAL)) << text;
            }
        }
    }
    clear_affects();
}

// ---------------------------------------------------------------------------
// Bonuses, the stun and the smoke

TEST_F(CuresTest, PaladinHealerRaisesTheDispelLevelOfItsOwnCasts)
{
    // Release slow at 30 attacks at 33; a slow of 34 resists a roll of 50
    // unless the level 40 healer adds 40 / 20 + 3.
    struct Case {
        const char* what;
        bool paladin;
        // The bonus depends on where the cast comes from: the same healer gets it with
        // AFFECT_FROM_SPELL and does not with a scroll.
        int source;
        bool cured;
    };
    const Case cases[] = {
        {"a paladin healer by the cast command", true, AFFECT_FROM_SPELL, true},
        {"a paladin healer from a scroll", true, AFFECT_FROM_SCROLL, false},
        {"no paladin", false, AFFECT_FROM_SPELL, false},
    };
    // This raises the character only; cast() still passes 30. The bonus is thus 40 / 20 + 3 = 5,
    // taken from the healer's own level, and the attack becomes 33 + 5 = 38, enough against 34 on
    // a roll of 50.
    caster->level = 40;
    caster->pcdata->learned[gsn_healer] = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is set or cleared explicitly in each case, so the outcome does not depend on
        // the order of the cases.
        if (c.paladin)
            caster->act |= ACT_PALADIN;
        else
            caster->act &= ~ACT_PALADIN;
        clear_affects();
        add(maria, gsn_slow, AFFECT_FROM_SPELL, 34, AFF_SLOW);
        random_set_override(50);
        cast(Class_spell_release_slow::object, gsn_release_slow, maria, c.source);
        random_set_override(ROLL_HIGH);
        EXPECT_EQ(maria->is_affected(gsn_slow), !c.cured);
    }
    caster->act &= ~ACT_PALADIN;
    clear_affects();
}

TEST_F(CuresTest, ReleaseBlackjackLosesToAStunOnlyOnRollsBelowFive)
{
    // 4 and 5 stand on either side of the border; 1 and 50 show that the outcome does not change
    // further away from it.
    for (int roll : {1, 4, 5, 50}) {
        SCOPED_TRACE(roll);
        clear_affects();
        // The stun is at level 100 and the spell attacks it at a fixed 200. Even with such a lead
        // a small chance to resist remains, whereas the table test, with both at 200, finds the
        // border at 50.
        add(maria, gsn_blackjack, AFFECT_FROM_SKILL, 100, 0);
        random_set_override(roll);
        cast(Class_spell_release_blackjack::object, gsn_release_blackjack, maria);
        random_set_override(ROLL_HIGH);
        EXPECT_EQ(maria->is_affected(gsn_blackjack), roll < 5);
    }
    clear_affects();
}

TEST_F(CuresTest, CureBlindnessLeavesTheSmokeOfAFireBreathAtOnce)
{
    // Both affects set the same bit. The blindness alone would be curable at level 1 with a roll
    // of 100, so if it stays, the spell gave up because of the smoke before it tried any dispel.
    add(maria, gsn_fire_breath, AFFECT_FROM_SPELL, 1, AFF_BLIND);
    add(maria, gsn_blindness, AFFECT_FROM_SPELL, 1, AFF_BLIND);
    const std::string expected =
        seen_by(caster, caster, maria, "Эту разновидность слепоты нельзя излечить данным заклинанием.");
    cast(Class_spell_cure_blindness::object, gsn_cure_blindness, maria);
    EXPECT_EQ(out.take(caster), expected);
    EXPECT_TRUE(maria->is_affected(gsn_blindness));
    EXPECT_TRUE(maria->is_affected(gsn_fire_breath));
    clear_affects();
}

// Who may cure what, and who is told.
TEST_F(CuresTest, QuestAffectsAndQuietSources)
{
    // The mobile is not one of the three players that clear_affects() and forget_output() look
    // after, so this test attaches, clears and drains it by hand.
    CHAR_DATA* mob = w.add_mobile(w.add_mob_proto(w.city, 3090, "healer", "лекарь"), w.square);
    out.attach(mob);
    struct Case {
        const char* what;
        // When set, the mobile is both the caster and the target; otherwise Ivan casts at Maria.
        bool mob_on_itself;
        bool ordered;
        // Zero means that no slow is put on at all, which is the case of the potion that finds
        // nothing.
        int origin;
        int source;
        bool cured;
        // Null and the empty string differ: null leaves the caster's text unchecked, while ""
        // demands that he reads nothing.
        const char* caster_reads;
    };
    const Case cases[] = {
        {"a mobile keeps a quest's slow on itself", true, false, AFFECT_FROM_QUEST, AFFECT_FROM_SPELL, false,
         "Эта медлительность тебе не по зубам."},
        {"unless it is ordered to cure it", true, true, AFFECT_FROM_QUEST, AFFECT_FROM_SPELL, true, nullptr},
        {"a player cures a quest's slow", false, false, AFFECT_FROM_QUEST, AFFECT_FROM_SPELL, true, nullptr},
        {"a potion finds nothing and says nothing", false, false, 0, AFFECT_FROM_POTION, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* target = c.mob_on_itself ? mob : maria;
        CHAR_DATA* who = c.mob_on_itself ? mob : caster;
        clear_affects();
        mob->affected.release();
        mob->affected_by = 0;
        if (c.origin)
            add(target, gsn_slow, c.origin, 1, AFF_SLOW);
        const std::string expected =
            c.caster_reads && *c.caster_reads ? seen_by(who, who, target, c.caster_reads) : "";
        out.take(mob);
        forget_output();
        {
            // The scope has to be alive during perform(), since it is what makes the cast count as
            // ordered by Ivan. The optional lets one code path serve both kinds of case, and the
            // closing brace ends the order before the checks.
            std::optional<OrderScope> order;
            if (c.ordered)
                order.emplace(caster);
            // The context is built here instead of through cast(), because cast() always has Ivan
            // as its caster and here it may be the mobile.
            CastContext context(gsn_release_slow, LEVEL, who, target, c.source);
            Class_spell_release_slow::object.perform(gsn_release_slow, LEVEL, who, target, nullptr, c.source, nullptr,
                                                     context);
        }
        // The slow must remain only if one was put on and the case expects no cure; for the potion
        // both sides are false.
        EXPECT_EQ(target->is_affected(gsn_slow), c.origin && !c.cured);
        if (c.caster_reads) {
            EXPECT_EQ(out.take(who), expected);
        }
    }
    clear_affects();
}

} // namespace cures_spells
