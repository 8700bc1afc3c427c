// The change of body: the morph command, the steps the transformation
// affect drives, entering and leaving a form, death in a form and the form
// kept in the player file.
#include "forms.h"

#include "affects.h"
#include "fight_death.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "save.h"
#include "skills.h"
#include "spells.h"
#include "murder.h"

#include "support/files.h"
#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int WOLF_ROW = 42 - FORM_FIRST_VNUM;
constexpr int BEAR_ROW = 21 - FORM_FIRST_VNUM;
constexpr int SHARK_ROW = 34 - FORM_FIRST_VNUM;

constexpr int64_t BEAST_PARTS = PART_HEAD | PART_LEGS | PART_HEART | PART_BRAINS | PART_GUTS | PART_FEET | PART_EAR |
                                PART_EYE | PART_TAIL | PART_CLAWS | PART_FANGS | PART_COAT;
constexpr int64_t FOUR_LEGGED_EXTRA = 0x20000; // a legs-mask bit that keeps four legs

bool morph_text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Every roll of the scope comes out as given: 1 succeeds at any chance,
// 100 fails below 100.
class FixedRolls {
public:
    explicit FixedRolls(int value) : saved_(random_override()) { random_set_override(value); }
    ~FixedRolls() { random_set_override(saved_); }
    FixedRolls(const FixedRolls&) = delete;
    FixedRolls& operator=(const FixedRolls&) = delete;

private:
    int saved_;
};

// The tiny world with the form bodies, three of them shaped for the tests,
// and Ivan a lycanthrope who has mastered them; Maria watches from the
// square.
class MorphTest : public ::testing::Test {
protected:
    // A player killed in a form is recorded with this world's clans.
    ~MorphTest() override { Murder::instance().clear(); }
    MorphTest()
    {
        limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 18);
        w.human->form = FORM_BIPED | FORM_SENTIENT;
        w.human->size = 2;
        wolf = shape(42, "волк||а|у|а|ом|е", BEAST_PARTS, FORM_ANIMAL, 2);
        bear = shape(21, "медвед|ь|я|ю|я|ем|е", BEAST_PARTS, FORM_ANIMAL | FOUR_LEGGED_EXTRA, 3);
        shark = shape(34, "акул|а|ы|е|у|ой|е", PART_HEAD | PART_HEART | PART_GUTS | PART_EYE | PART_FANGS | PART_TAIL,
                      FORM_FISH, 3);

        ivan = w.ivan;
        ivan->level = 50;
        ivan->act |= ACT_LYCANTHROPE;
        ivan->parts = PARTS_HUMANOID;
        ivan->form_flags = w.human->form;
        for (int* sn : {&gsn_wolf, &gsn_bear, &gsn_shark, &gsn_awake_transformation, &gsn_battle_transformation})
            ivan->pcdata->learned[*sn] = 100;
        ivan->recalc();
        cap.attach(ivan);
        cap.attach(w.maria);
    }

    MOB_INDEX_DATA* shape(int vnum, const char* short_descr, int64_t parts, int64_t form_flags, int size)
    {
        forms.set_body(vnum, size, parts, form_flags);
        MOB_INDEX_DATA* proto = forms.proto(vnum);
        proto->set_short_descr(short_descr);
        return proto;
    }

    // The transformation affect as a successful morph adds it.
    void start_change(int skill, int target)
    {
        char_add_affect_secs(ivan, JOIN_STRONGER, skill, MORPH_AFFECT_KIND, 1, ivan->level,
                             {{APPLY_FORM_TARGET, target}, {APPLY_FORM_SIZE, 0},
                              {APPLY_AFFECT_BITS, int64_t(AFF_MORPHING)}});
    }
    // The next step, as the affect's wear-off runs it.
    void step(int skill) { remove_spell_effect(skill, nullptr, ivan, nullptr); }

    bool changing() const { return (uint64_t(ivan->affected_by) & AFF_MORPHING) != 0; }

    void morph(const char* words)
    {
        std::string line = words;
        do_morph(ivan, line.data());
    }

    // Pulses until Ivan is told something, at most the limit; 0 when
    // nothing came.
    int pulses_to_next_text(int limit, std::string& text)
    {
        for (int pulse = 1; pulse <= limit; ++pulse) {
            ivan->affects_tick();
            text = cap.take(ivan);
            if (!text.empty())
                return pulse;
        }
        return 0;
    }

    TinyWorld w;
    FormPrototypes forms{w};
    OutputCapture cap;
    AREA_DATA* limbo = nullptr;
    MOB_INDEX_DATA* wolf = nullptr;
    MOB_INDEX_DATA* bear = nullptr;
    MOB_INDEX_DATA* shark = nullptr;
    CHAR_DATA* ivan = nullptr;
};

// ---------------------------------------------------------------------------
// The step table

struct StepCase {
    const char* name;
    int64_t own_parts;
    int64_t target_parts;
    const char* text; // as Ivan reads it
    int64_t after;    // Ivan's parts after the step
};

constexpr int64_t STEP_HUMAN = PARTS_HUMANOID;
constexpr int64_t STEP_ARMLESS = PARTS_HUMANOID & ~PART_ARMS;

const StepCase step_cases[] = {
    {"ScalesFallFirst", STEP_HUMAN | PART_SCALES | PART_COAT, STEP_HUMAN | PART_FEATHERS, "С тебя слезает чешуя.",
     STEP_HUMAN | PART_COAT},
    {"FeathersFall", STEP_HUMAN | PART_FEATHERS, STEP_HUMAN, "У тебя выпадают перья.", STEP_HUMAN},
    {"FurFalls", STEP_HUMAN | PART_COAT, STEP_HUMAN, "У тебя облезает шерсть.", STEP_HUMAN},
    {"ShellCrumbles", STEP_HUMAN | PART_SHELL, STEP_HUMAN, "У тебя рассыпается панцирь.", STEP_HUMAN},
    {"ScalesGrowFirst", STEP_HUMAN, STEP_HUMAN | PART_SCALES | PART_SHELL, "Ты покрываешься чешуёй.",
     STEP_HUMAN | PART_SCALES},
    {"FeathersGrow", STEP_HUMAN, STEP_HUMAN | PART_FEATHERS, "Ты покрываешься перьями.", STEP_HUMAN | PART_FEATHERS},
    {"FurGrows", STEP_HUMAN, STEP_HUMAN | PART_COAT, "Ты покрываешься шерстью.", STEP_HUMAN | PART_COAT},
    {"ShellGrows", STEP_HUMAN, STEP_HUMAN | PART_SHELL, "У тебя появляется панцирь.", STEP_HUMAN | PART_SHELL},
    {"CoveringBeforeArms", STEP_HUMAN, STEP_ARMLESS | PART_COAT, "Ты покрываешься шерстью.", STEP_HUMAN | PART_COAT},
    {"ArmsGo", STEP_HUMAN, STEP_ARMLESS | PART_TAIL, "У тебя исчезают руки.", STEP_ARMLESS},
    {"ArmsCome", STEP_ARMLESS, STEP_HUMAN, "У тебя появляются руки.", STEP_HUMAN},
    {"TailGoes", STEP_HUMAN | PART_TAIL, STEP_HUMAN, "У тебя укорачивается хвост, а потом и вовсе исчезает.",
     STEP_HUMAN},
    {"TailGrows", STEP_HUMAN, STEP_HUMAN | PART_TAIL | PART_TUSKS, "У тебя вырастает хвост.", STEP_HUMAN | PART_TAIL},
    {"TusksGo", STEP_HUMAN | PART_TUSKS, STEP_HUMAN, "У тебя укорачиваются бивни, а потом и вовсе исчезают.",
     STEP_HUMAN},
    {"TusksGrow", STEP_HUMAN, STEP_HUMAN | PART_TUSKS | PART_CLAWS, "У тебя вырастают бивни.", STEP_HUMAN | PART_TUSKS},
    {"ClawsGo", STEP_HUMAN | PART_CLAWS, STEP_HUMAN, "У тебя пропадают когти.", STEP_HUMAN},
    {"ClawsGrow", STEP_HUMAN, STEP_HUMAN | PART_CLAWS | PART_FANGS, "У тебя вырастают когти.", STEP_HUMAN | PART_CLAWS},
    {"FangsGo", STEP_HUMAN | PART_FANGS, STEP_HUMAN, "У тебя пропадают клыки.", STEP_HUMAN},
    {"FangsGrow", STEP_HUMAN, STEP_HUMAN | PART_FANGS | PART_WINGS, "У тебя вырастают клыки.", STEP_HUMAN | PART_FANGS},
    {"WingsWither", STEP_HUMAN | PART_WINGS, STEP_HUMAN, "У тебя усыхают крылья.", STEP_HUMAN},
    {"WingsGrow", STEP_HUMAN, STEP_HUMAN | PART_WINGS, "У тебя вырастают крылья.", STEP_HUMAN | PART_WINGS},
    {"LegsGo", STEP_HUMAN, STEP_HUMAN & ~PART_LEGS, "У тебя исчезают ноги.", STEP_HUMAN & ~PART_LEGS},
    {"LegsCome", STEP_HUMAN & ~PART_LEGS, STEP_HUMAN, "У тебя появляются ноги.", STEP_HUMAN},
};

class StepTableTest : public MorphTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTableTest, TheFirstDifferenceChangesWithItsText)
{
    const StepCase& c = GetParam();
    ivan->parts = c.own_parts;
    wolf->parts = c.target_parts;
    wolf->form_flags = ivan->form_flags;
    wolf->size = ivan->size;
    start_change(gsn_wolf, WOLF_ROW);

    step(gsn_wolf);

    EXPECT_EQ(cap.take(ivan), std::string(c.text) + "\r\n");
    EXPECT_EQ(ivan->parts, c.after);
    EXPECT_TRUE(changing()) << "one step, the affect stays";
    EXPECT_EQ(ivan->form, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Parts, StepTableTest, ::testing::ValuesIn(step_cases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

struct LegCase {
    const char* name;
    int64_t own_parts, own_form;
    int64_t target_parts, target_form;
    const char* text;
};

constexpr int64_t STEP_LEGGED = PART_HEAD | PART_LEGS;

const LegCase leg_cases[] = {
    {"TwoMore", STEP_LEGGED, FORM_BIPED, STEP_LEGGED, 0, "У тебя появляются ещё две ноги."},
    {"FourMore", STEP_LEGGED, FORM_BIPED, STEP_LEGGED, FORM_INSECT, "У тебя появляются ещё четыре ноги."},
    {"SixMore", STEP_LEGGED, FORM_BIPED, STEP_LEGGED, FORM_SPIDER, "У тебя появляется ещё шесть ног."},
    {"TwoFewer", STEP_LEGGED, 0, STEP_LEGGED, FORM_BIPED, "У тебя исчезают две ноги."},
    {"FourFewer", STEP_LEGGED, FORM_INSECT, STEP_LEGGED, FORM_BIPED, "У тебя исчезают четыре ноги."},
    {"SixFewer", STEP_LEGGED, FORM_SPIDER, STEP_LEGGED, FORM_BIPED, "У тебя исчезает шесть ног."},
    {"SpiderToInsect", STEP_LEGGED, FORM_SPIDER, STEP_LEGGED, FORM_INSECT, "У тебя исчезают две ноги."},
    {"FourToEight", STEP_LEGGED, 0, STEP_LEGGED, FORM_SPIDER, "У тебя появляются ещё четыре ноги."},
    {"EightToFour", STEP_LEGGED, FORM_SPIDER, STEP_LEGGED, 0, "У тебя исчезают четыре ноги."},
};

class LegCountTest : public MorphTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(LegCountTest, TheFormBitsComeWithTheirText)
{
    const LegCase& c = GetParam();
    ivan->parts = c.own_parts;
    ivan->form_flags = c.own_form;
    wolf->parts = c.target_parts;
    wolf->form_flags = c.target_form;
    wolf->size = ivan->size;
    start_change(gsn_wolf, WOLF_ROW);

    step(gsn_wolf);

    EXPECT_EQ(cap.take(ivan), std::string(c.text) + "\r\n");
    EXPECT_EQ(ivan->form_flags, c.target_form);
}

INSTANTIATE_TEST_SUITE_P(Legs, LegCountTest, ::testing::ValuesIn(leg_cases),
                         [](const ::testing::TestParamInfo<LegCase>& info) { return std::string(info.param.name); });

TEST_F(MorphTest, LosingTheLegsTakesTheTargetsFormBits)
{
    wolf->parts = STEP_HUMAN & ~PART_LEGS;
    wolf->form_flags = FORM_ANIMAL;
    start_change(gsn_wolf, WOLF_ROW);
    step(gsn_wolf);
    EXPECT_EQ(ivan->form_flags, FORM_ANIMAL);
}

TEST_F(MorphTest, EqualLegsTakeTheFormBitsSilentlyAndGoOnWithTheSize)
{
    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    ASSERT_EQ(ivan->form, wolf);
    ASSERT_EQ(ivan->size, 2);
    cap.take(ivan);
    start_change(gsn_bear, BEAR_ROW);

    step(gsn_bear);

    EXPECT_EQ(cap.take(ivan), "Ты на глазах увеличиваешься в размерах.\r\n");
    EXPECT_EQ(ivan->form_flags, bear->form_flags);
    EXPECT_EQ(ivan->size, 3);
    EXPECT_TRUE(changing());

    step(gsn_bear);
    EXPECT_EQ(cap.take(ivan), "Ты окончательно превращаешься в медведя.\r\n");
    EXPECT_EQ(ivan->form, bear);
}

TEST_F(MorphTest, TheRoomSeesEveryStepAndTheEnd)
{
    wolf->parts = STEP_HUMAN | PART_TAIL;
    wolf->form_flags = ivan->form_flags;
    wolf->size = 1;
    start_change(gsn_wolf, WOLF_ROW);
    cap.take(w.maria);

    for (int i = 0; i < 3; ++i)
        step(gsn_wolf);

    EXPECT_EQ(cap.take(ivan), "У тебя вырастает хвост.\r\n"
                              "Ты на глазах уменьшаешься в размерах.\r\n"
                              "Ты окончательно превращаешься в волка.\r\n");
    const std::string seen = cap.take(w.maria);
    EXPECT_TRUE(morph_text_has(seen, "вырастает хвост.")) << seen;
    EXPECT_TRUE(morph_text_has(seen, "на глазах уменьшается в размерах.")) << seen;
    EXPECT_TRUE(morph_text_has(seen, "Оборотень окончательно превращается в волка.")) << seen;
    EXPECT_FALSE(changing());
    EXPECT_EQ(ivan->affected.find(gsn_wolf), -1) << "all three records go";
}

// A completed change shakes off at most one harmful spell.
TEST_F(MorphTest, ACompletedChangeMayShakeOffOneHarmfulSpell)
{
    struct Case {
        const char* name;
        int* skill;
        int origin;
        int duration; // pulses; negative permanent
        int level;
        bool shaken;
    };
    const Case cases[] = {
        {"a blinding spell", &gsn_blindness, AFFECT_FROM_SPELL, 100, 10, true},
        {"a curse (kind 9)", &gsn_curse, AFFECT_FROM_SPELL, 100, 10, false},
        {"a slow (kind 12)", &gsn_slow, AFFECT_FROM_SPELL, 100, 10, false},
        {"a permanent one", &gsn_blindness, AFFECT_FROM_SPELL, -1, 10, false},
        {"from a rune", &gsn_blindness, AFFECT_FROM_RUNE, 100, 10, false},
        {"the gray walls", &gsn_gray_walls, AFFECT_FROM_SPELL, 100, 10, false},
        {"a protective spell", &gsn_armor, AFFECT_FROM_SPELL, 100, 10, false},
        {"far above the level", &gsn_blindness, AFFECT_FROM_SPELL, 100, 200, false},
    };
    wolf->parts = ivan->parts;
    wolf->form_flags = ivan->form_flags;
    wolf->size = ivan->size;
    FixedRolls rolls(90);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AFFECT af;
        af.type = *c.skill;
        af.origin = c.origin;
        af.duration = c.duration;
        af.level = c.level;
        ivan->affected.push(af);
        start_change(gsn_wolf, WOLF_ROW);
        step(gsn_wolf);
        ASSERT_EQ(ivan->form, wolf);
        EXPECT_EQ(ivan->is_affected(*c.skill), !c.shaken);
        ivan->affected.release();
        leave_form(ivan);
    }

    // Of two harmful spells only the first goes.
    for (int* sn : {&gsn_blindness, &gsn_weaken}) {
        AFFECT af;
        af.type = *sn;
        af.origin = AFFECT_FROM_SPELL;
        af.duration = 100;
        af.level = 10;
        ivan->affected.push(af);
    }
    start_change(gsn_wolf, WOLF_ROW);
    step(gsn_wolf);
    EXPECT_FALSE(ivan->is_affected(gsn_blindness));
    EXPECT_TRUE(ivan->is_affected(gsn_weaken));
}

// ---------------------------------------------------------------------------
// The whole change through the command, at its pace

TEST_F(MorphTest, HumanToWolfAndBackAtEightPulsesAStep)
{
    FixedRolls rolls(1);
    morph("wolf");
    EXPECT_EQ(cap.take(ivan), "Ты начинаешь превращение.\r\n");
    ASSERT_TRUE(changing());

    const std::vector<std::string> expected = {
        "Ты покрываешься шерстью.\r\n",   "У тебя исчезают руки.\r\n",
        "У тебя вырастает хвост.\r\n",    "У тебя вырастают когти.\r\n",
        "У тебя вырастают клыки.\r\n",    "У тебя появляются ещё две ноги.\r\n",
        "Ты окончательно превращаешься в волка.\r\n",
    };
    std::string text;
    EXPECT_EQ(pulses_to_next_text(20, text), 5) << "one second, then the first step";
    EXPECT_EQ(text, expected[0]);
    for (size_t i = 1; i < expected.size(); ++i) {
        EXPECT_EQ(pulses_to_next_text(20, text), 8) << i;
        EXPECT_EQ(text, expected[i]);
    }
    EXPECT_EQ(ivan->form, wolf);
    EXPECT_TRUE(ivan->is_morphed());
    EXPECT_FALSE(changing());
    EXPECT_EQ(ivan->parts, wolf->parts);

    morph("");
    EXPECT_EQ(cap.take(ivan), "Ты начинаешь превращение.\r\n");
    std::string last;
    for (int guard = 0; guard < 20 && pulses_to_next_text(20, text); ++guard)
        last = text;
    EXPECT_EQ(last, "Ты возвращаешься в нормальный вид.\r\n");
    EXPECT_EQ(ivan->form, nullptr);
    EXPECT_EQ(ivan->parts, w.human->parts);
    EXPECT_EQ(ivan->form_flags, w.human->form);
}

TEST_F(MorphTest, FastTransformationTakesTwoPulsesAStep)
{
    ivan->pcdata->learned[gsn_fast_transformation] = 100;
    FixedRolls rolls(1);
    morph("wolf");
    cap.take(ivan);
    std::string text;
    EXPECT_EQ(pulses_to_next_text(20, text), 5);
    EXPECT_EQ(pulses_to_next_text(20, text), 2);
    EXPECT_EQ(text, "У тебя исчезают руки.\r\n");
}

TEST_F(MorphTest, ASecondMorphAbortsAndUndoesTheSteps)
{
    FixedRolls rolls(1);
    morph("wolf");
    cap.take(ivan);
    std::string text;
    pulses_to_next_text(20, text);
    ASSERT_EQ(ivan->parts & PART_COAT, PART_COAT);
    cap.take(w.maria);

    morph("wolf");

    EXPECT_EQ(cap.take(ivan), "Твоё превращение было прервано.\r\n");
    EXPECT_TRUE(morph_text_has(cap.take(w.maria), "прекратил превращение."));
    EXPECT_FALSE(changing());
    EXPECT_EQ(ivan->parts, w.human->parts) << "the innate traits are rebuilt";
    EXPECT_EQ(ivan->form, nullptr);
}

TEST_F(MorphTest, FallingBelowSleepAborts)
{
    start_change(gsn_wolf, WOLF_ROW);
    ivan->position = POS_STUNNED;
    cap.take(w.maria);
    step(gsn_wolf);
    EXPECT_TRUE(morph_text_has(cap.take(w.maria), "прекратил превращение."));
    EXPECT_FALSE(changing());
}

TEST_F(MorphTest, EachStepNeedsTheRollsOfThePosition)
{
    struct Case {
        const char* name;
        int position;
        int awake, battle;
        int roll;
        bool goes_on;
    };
    const Case cases[] = {
        {"asleep, no roll", POS_SLEEPING, 0, 0, 100, true},
        {"resting, awake roll made", POS_RESTING, 50, 0, 50, true},
        {"standing, awake roll missed", POS_STANDING, 50, 100, 51, false},
        {"fighting without the battle skill", POS_FIGHTING, 100, 0, 1, false},
        {"fighting, both rolls made", POS_FIGHTING, 100, 100, 1, true},
        {"fighting, battle roll missed", POS_FIGHTING, 100, 50, 51, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ivan->pcdata->learned[gsn_awake_transformation] = c.awake;
        ivan->pcdata->learned[gsn_battle_transformation] = c.battle;
        start_change(gsn_wolf, WOLF_ROW);
        ivan->position = c.position;
        {
            FixedRolls rolls(c.roll);
            step(gsn_wolf);
        }
        EXPECT_EQ(cap.take(ivan), c.goes_on ? "Ты покрываешься шерстью.\r\n" : "Твоё превращение было прервано.\r\n");
        EXPECT_EQ(changing(), c.goes_on);
        ivan->affected.release();
        ivan->position = POS_STANDING;
        reset_char_race_traits(ivan, false);
    }
}

// ---------------------------------------------------------------------------
// The command's refusals and its roll

TEST_F(MorphTest, OnlyALycanthropeMayMorphEvenForTheCard)
{
    ivan->act &= ~ACT_LYCANTHROPE;
    for (const char* words : {"wolf", "", "info wolf", "информация"}) {
        morph(words);
        EXPECT_EQ(cap.take(ivan), "Ты - не оборотень.\r\n") << words;
    }
    EXPECT_FALSE(changing());
}

TEST_F(MorphTest, RefusalsTellWhy)
{
    struct Case {
        const char* name;
        const char* words;
        const char* text;
    };
    const Case cases[] = {
        {"no form", "", "Ты уже находишься в нормальном обличье.\r\n"},
        {"no fish on land", "shark", "Такую форму можно принять только в воде.\r\n"},
    };
    for (const Case& c : cases) {
        morph(c.words);
        EXPECT_EQ(cap.take(ivan), c.text) << c.name;
    }
    w.square->sector = SECT_WATER_SWIM;
    {
        FixedRolls rolls(1);
        morph("shark");
    }
    EXPECT_EQ(cap.take(ivan), "Ты начинаешь превращение.\r\n") << "water allows it";
    w.square->sector = SECT_CITY;
    ivan->affected.release();
    ivan->recalc();

    char_add_affect(ivan, JOIN_STRONGER, gsn_sleep, AFFECT_FROM_SPELL, 5, 10,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_SLEEP)}});
    morph("wolf");
    EXPECT_EQ(cap.take(ivan), "Тебя усыпили, в таком состоянии ты не можешь менять формы.\r\n");
    ivan->affected.release();
    ivan->recalc();

    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    cap.take(ivan);
    morph("wolf");
    EXPECT_EQ(cap.take(ivan), "Ты уже находишься в этом обличье.\r\n");
}

TEST_F(MorphTest, AnUnknownFormIsNamedBack)
{
    morph("дракончик");
    EXPECT_EQ(cap.take(ivan), "дракончик - неизвестная форма.\r\n");
}

TEST_F(MorphTest, AFailedStartLagsAndAddsNothing)
{
    ivan->pcdata->learned[gsn_wolf] = 50;
    FixedRolls rolls(100);
    morph("wolf");
    EXPECT_EQ(cap.take(ivan), "Ты пытаешься начать превращение, но ничего не происходит.\r\n");
    EXPECT_GE(ivan->wait, 12);
    EXPECT_FALSE(changing());
}

TEST_F(MorphTest, TheAffectCarriesTargetSizeAndBit)
{
    FixedRolls rolls(1);
    morph("wolf");
    const int at = ivan->affected.find(gsn_wolf);
    ASSERT_GE(at, 0);
    ASSERT_EQ(ivan->affected.size(), unsigned(at) + 3);
    const AFFECT& target = ivan->affected[unsigned(at)];
    EXPECT_EQ(target.apply, APPLY_FORM_TARGET);
    EXPECT_EQ(target.modifier, WOLF_ROW);
    EXPECT_EQ(target.origin, MORPH_AFFECT_KIND);
    EXPECT_EQ(target.level, ivan->level);
    EXPECT_EQ(target.duration, 4);
    EXPECT_EQ(ivan->affected[unsigned(at) + 1].apply, APPLY_FORM_SIZE);
    EXPECT_EQ(ivan->affected[unsigned(at) + 1].modifier, 0);
    EXPECT_EQ(ivan->affected[unsigned(at) + 2].apply, APPLY_AFFECT_BITS);
    EXPECT_EQ(ivan->affected[unsigned(at) + 2].bitvector, AFF_MORPHING);
}

TEST_F(MorphTest, StartingAChangeComesOutOfHiding)
{
    char_add_affect(ivan, JOIN_STRONGER, gsn_hide, AFFECT_FROM_SKILL, 5, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
    FixedRolls rolls(1);
    morph("wolf");
    EXPECT_FALSE(ivan->is_affected(gsn_hide));
}

// ---------------------------------------------------------------------------
// Entering and leaving

TEST_F(MorphTest, TheSharesOfHitManaAndMoveSurviveTheNewMaxima)
{
    const int own_max_hit = ivan->max_hit;
    ivan->hit = ivan->max_hit / 2;
    ivan->mana = ivan->max_mana / 4;
    ivan->move = ivan->max_move;
    const double hit_share = double(ivan->hit) / ivan->max_hit;
    const double mana_share = double(ivan->mana) / ivan->max_mana;
    ivan->comm |= COMM_SHELL | COMM_MULTIATTACK;

    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    ASSERT_NE(ivan->max_hit, own_max_hit) << "the wolf's multiplier";
    EXPECT_EQ(ivan->hit, std::lround(ivan->max_hit * hit_share));
    EXPECT_EQ(ivan->mana, std::lround(ivan->max_mana * mana_share));
    EXPECT_EQ(ivan->move, ivan->max_move);
    EXPECT_EQ(ivan->comm & (COMM_SHELL | COMM_MULTIATTACK), 0);

    ivan->hit = -3;
    leave_form(ivan);
    EXPECT_EQ(ivan->form, nullptr);
    EXPECT_EQ(ivan->max_hit, own_max_hit);
    EXPECT_EQ(ivan->hit, -3) << "a dying body keeps its wounds";
}

TEST_F(MorphTest, WornObjectsStayByClawsOrSkin)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, ivan);
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    OBJ_INDEX_DATA* orb_proto = w.add_obj_proto(w.city, 3040, ITEM_TREASURE, "orb", "шар||а|у||ом|е");
    OBJ_DATA* orb = w.give_object(orb_proto, ivan);
    equip_char(sword, WEAR_WIELD);
    equip_char(torch, WEAR_HOLD);
    equip_char(orb, WEAR_FLOAT);

    struct Case {
        const char* name;
        int claws, skin;
        bool sword_stays, torch_stays;
    };
    const Case cases[] = {
        {"claws keep the weapon", 100, 0, true, false},
        {"skin keeps the rest", 0, 100, false, true},
        {"neither", 0, 0, false, false},
    };
    FixedRolls rolls(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ivan->pcdata->learned[gsn_claws_transformation] = c.claws;
        ivan->pcdata->learned[gsn_skin_transformation] = c.skin;
        if (sword->wear_loc == WEAR_NONE)
            equip_char(sword, WEAR_WIELD);
        if (torch->wear_loc == WEAR_NONE)
            equip_char(torch, WEAR_HOLD);

        enter_form(ivan, &transmutter_forms[WOLF_ROW]);
        EXPECT_EQ(sword->wear_loc != WEAR_NONE, c.sword_stays);
        EXPECT_EQ((sword->extra_flags & ITEM_VIS_DEATH) != 0, c.sword_stays);
        EXPECT_EQ(torch->wear_loc != WEAR_NONE, c.torch_stays);
        EXPECT_EQ(orb->wear_loc, WEAR_FLOAT) << "floating objects need no skill";

        leave_form(ivan);
        EXPECT_EQ(sword->extra_flags & ITEM_VIS_DEATH, 0);
        EXPECT_EQ(torch->extra_flags & ITEM_VIS_DEATH, 0);
    }
}

TEST_F(MorphTest, LeavingAFormKeepsTheMarkABodyPartWasMadeWith)
{
    OBJ_INDEX_DATA* ear_proto = w.add_obj_proto(w.city, 3041, ITEM_TRASH, "ear", "ух|о|а|у|о|ом|е");
    ear_proto->extra_flags |= ITEM_VIS_DEATH;
    OBJ_DATA* ear = w.give_object(ear_proto, ivan);
    ear->extra_flags |= ITEM_VIS_DEATH;
    OBJ_DATA* pill = w.give_object(w.add_obj_proto(w.city, 3042, ITEM_PILL, "pill", "пилюл|я|и|е|ю|ей|е"), ivan);
    ivan->pcdata->learned[gsn_gland_transformation] = 10;
    FixedRolls rolls(1);

    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    EXPECT_NE(pill->extra_flags & ITEM_VIS_DEATH, 0) << "one gland for a skill of 10";
    leave_form(ivan);

    EXPECT_NE(ear->extra_flags & ITEM_VIS_DEATH, 0);
    EXPECT_EQ(pill->extra_flags & ITEM_VIS_DEATH, 0);
}

TEST_F(MorphTest, GlandsAreCountedBySkillTenths)
{
    OBJ_INDEX_DATA* pill_proto = w.add_obj_proto(w.city, 3042, ITEM_PILL, "pill", "пилюл|я|и|е|ю|ей|е");
    std::vector<OBJ_DATA*> pills;
    for (int i = 0; i < 4; ++i)
        pills.push_back(w.give_object(pill_proto, ivan));
    ivan->pcdata->learned[gsn_gland_transformation] = 29;
    FixedRolls rolls(1);
    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    int marked = 0;
    for (OBJ_DATA* pill : pills)
        marked += (pill->extra_flags & ITEM_VIS_DEATH) != 0;
    EXPECT_EQ(marked, 2);
}

TEST_F(MorphTest, LoadingOnlySetsTheLink)
{
    ivan->remove_from_room(false);
    ivan->hit = 7;
    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    EXPECT_EQ(ivan->form, wolf);
    EXPECT_EQ(ivan->hit, 7);
    EXPECT_EQ(ivan->parts, PARTS_HUMANOID) << "no traits are rebuilt";
    char_to_room(ivan, w.square);
}

// ---------------------------------------------------------------------------
// Death in a form

TEST_F(MorphTest, ADeathInAFormGivesTheBodyBackBeforeTheCorpse)
{
    for (int vnum = 5; vnum <= 18; ++vnum)
        w.add_room(limbo, vnum, "У врат смерти");
    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    ASSERT_EQ(ivan->parts, wolf->parts);
    cap.take(ivan);

    raw_kill(w.maria, ivan, nullptr);

    const std::string told = cap.take(ivan);
    EXPECT_EQ(ivan->form, nullptr);
    EXPECT_EQ(ivan->parts, w.human->parts);
    EXPECT_FALSE(changing());
    EXPECT_FALSE(morph_text_has(told, "Твоё превращение было прервано.")) << told;
    const size_t back = told.find("Ты возвращаешься в нормальный вид.");
    const size_t slain = told.find("убит");
    ASSERT_NE(back, std::string::npos) << told;
    ASSERT_NE(slain, std::string::npos) << told;
    EXPECT_LT(back, slain);
    EXPECT_LT(told.find("У тебя появляются руки."), back) << "every step is shown";
}

TEST_F(MorphTest, ADeathDuringAChangeTurnsItBack)
{
    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    start_change(gsn_bear, BEAR_ROW);
    lycanthrope_death(ivan);
    EXPECT_EQ(ivan->form, nullptr);
    EXPECT_EQ(ivan->position, POS_DEAD);
    EXPECT_FALSE(changing());
}

// ---------------------------------------------------------------------------
// The form in the player file

namespace fs = std::filesystem;

class MorphSavingTest : public MorphTest {
protected:
    MorphSavingTest() : players_(scratch_directory() / "player")
    {
        fs::create_directories(players_);
        ivan->pcdata->login.name = "Ivan";
        ivan->saved_room = w.square;
    }
    ~MorphSavingTest() override
    {
        for (CHAR_DATA* ch : fresh_)
            char_pool().discard(ch);
        fs::remove_all(players_);
    }

    CHAR_DATA* reloaded()
    {
        CHAR_DATA* ch = create_player_char("Ivan", nullptr);
        fresh_.push_back(ch);
        EXPECT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
        return ch;
    }

    // Ivan's file with its "Trans" line replaced by the text (none when
    // empty).
    void rewrite_trans_line(const std::string& line)
    {
        const fs::path file = players_ / "Ivan";
        std::string text = read_file(file.string());
        const size_t at = text.find("Trans ");
        if (at != std::string::npos)
            text.erase(at, text.find('\n', at) + 1 - at);
        const size_t notes = text.find("Notes2\n");
        ASSERT_NE(notes, std::string::npos);
        text.insert(notes, line);
        write_file(file.string(), text);
    }

    SavingScope saving_{true};
    fs::path players_;
    std::vector<CHAR_DATA*> fresh_;
};

TEST_F(MorphSavingTest, TheFormIsKeptAndOnlyItsRowsAreRead)
{
    enter_form(ivan, &transmutter_forms[WOLF_ROW]);
    ASSERT_TRUE(ivan->save());
    ASSERT_TRUE(morph_text_has(read_file((players_ / "Ivan").string()), "Trans 42\n"));
    CHAR_DATA* back = reloaded();
    EXPECT_EQ(back->form, wolf);

    for (const char* line : {"Trans 7\n", "Trans 99\n", "Trans 18\n", "Trans 45\n"}) {
        rewrite_trans_line(line);
        EXPECT_EQ(reloaded()->form, nullptr) << line;
    }
}

} // namespace
