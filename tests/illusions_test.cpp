// The lycanthropes' illusions: the spells and what they do to blows, walks,
// looks and speech.
#include "illusion_spells.h"

#include <gtest/gtest.h>

#include <string>

#include "affects.h"
#include "censor.h"
#include "comm.h"
#include "db.h"
#include "forms_powers.h"
#include "magic.h"
#include "movement.h"
#include "fight_damage.h"
#include "mem.h"
#include "objects.h"
#include "forms.h"
#include "random.h"
#include "skills.h"
#include "tables.h"

#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Passed as the level of each cast below. The hologram test derives a timer from it, 40 / 10 = 4.
constexpr int ILLUSION_LEVEL = 40;
// Tests that need an exact percent roll replace this with a small number such as 65 or 66, after
// the spell itself has been cast.
constexpr int ILLUSION_ROLL_HIGH = 512; // percent rolls of 100: nobody saves

// Ivan (level 50) is a lycanthrope who knows every illusion; Maria and a
// wolf stand with him in the square, and everything they read is captured.
class IllusionsTest : public ::testing::Test {
public:
    // The override outlives a single test, so the old value is read in the initializer list,
    // before the body replaces it, and the destructor puts it back.
    IllusionsTest() : saved_override_(random_override())
    {
        ivan = w.ivan;
        maria = w.maria;
        ivan->level = 50;
        ivan->act |= ACT_LYCANTHROPE;
        for (int sn : {gsn_double, gsn_false_affects, gsn_false_wounds, gsn_flicker, gsn_ephemerality, gsn_gaze,
                       gsn_web, gsn_hallucinations, gsn_hologram, gsn_absorption})
            ivan->pcdata->learned[sn] = 100;
        // The wolf must exist before the loop below attaches the readers, or nothing said to her
        // would be captured.
        wolf = w.add_mobile(w.wolf_proto, w.square);
        for (CHAR_DATA* ch : {ivan, maria, wolf})
            out.attach(ch);
        // A flag shared beyond this fixture. The destructor sets it to false outright instead of
        // restoring a saved value, so a test that ran with it on before this one would find it
        // off.
        cast_is_silent = true;
        random_set_override(ILLUSION_ROLL_HIGH);
    }
    ~IllusionsTest() override
    {
        random_set_override(saved_override_);
        cast_is_silent = false;
    }

    // Runs the spell's perform directly, with no typed command in between, so what a test captures
    // comes from the spell itself. The object and the text matter only to the spells that read
    // them; the others leave the defaults.
    void cast(const CastFunctor& spell, int skill, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj = nullptr,
              const char* text = "")
    {
        // The constructor takes no object or text, so both are filled in before perform receives
        // the context. The object also goes as an argument of its own, and the two must agree.
        CastContext context(skill, ILLUSION_LEVEL, caster, victim, AFFECT_FROM_SPELL);
        context.obj = obj;
        context.text = text;
        spell.perform(skill, ILLUSION_LEVEL, caster, victim, obj, AFFECT_FROM_SPELL, nullptr, context);
    }

    // Taking a reader's output also empties it. The tests compare whole strings, so anything left
    // from preparing a case would break the next comparison.
    void clear_output()
    {
        for (CHAR_DATA* ch : {ivan, maria, wolf})
            out.take(ch);
    }

    // Declared before the capture on purpose to be kept so: members are destroyed in reverse
    // order, and the capture attached to these characters goes while the world still stands.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The spells that put one affect on their target

struct AffectSpellCase {
    // Also becomes the last part of the test's name, where GoogleTest accepts no spaces and needs
    // each name to be unique.
    const char* name;
    const CastFunctor* spell;
    // A pointer, because the table is built before any test runs; the number is read only when the
    // test body dereferences it, after the fixture has set up its world.
    int* skill;
    bool on_maria;          // else Ivan casts it on himself
    uint64_t bit;           // 0: the affect alone
    const char* to_ivan;
    const char* to_maria;
    const char* again_to_ivan; // null: a second cast is no refusal
};

// GoogleTest finds this through the row's namespace and prints the name of a failing row instead
// of its raw bytes.
std::ostream& operator<<(std::ostream& os, const AffectSpellCase& row)
{
    return os << row.name;
}

// The rows for Ivan himself put him in the caster's and the target's place at once, so Maria reads
// as a bystander; in the last two she is the target and reads as the victim.
const AffectSpellCase affect_spell_cases[] = {
    {"Double", &Class_spell_double::object, &gsn_double, false, AFF_DOUBLE, "Ты раздваиваешься.\r\n",
     "Иван раздваивается.\r\n", "Ты уже раздвоён.\r\n"},
    {"FalseAffects", &Class_spell_false_affects::object, &gsn_false_affects, false, AFF_FALSE_AFFECTS,
     "Ты теперь искажаешь свои ауры.\r\n", "Иван теперь искажает свои ауры.\r\n", "Ты уже искажаешь свои ауры.\r\n"},
    {"FalseWounds", &Class_spell_false_wounds::object, &gsn_false_wounds, false, AFF_FALSE_WOUNDS,
     "Ты теперь скрываешь своё истинное состояние здоровья.\r\n",
     "Иван теперь скрывает своё истинное состояние здоровья.\r\n",
     "Ты уже скрываешь своё истинное состояние здоровья.\r\n"},
    {"Flicker", &Class_spell_flicker::object, &gsn_flicker, false, AFF_FLICKER,
     "Ты начинаешь дрожать и вспыхивать, словно пламя свечи.\r\n",
     "Иван начинает дрожать и вспыхивать, словно пламя свечи.\r\n", "Ты уже мелькаешь.\r\n"},
    {"Ephemerality", &Class_spell_ephemerality::object, &gsn_ephemerality, false, 0,
     "Ты становишься полупрозрачным.\r\n", "Иван становится полупрозрачным.\r\n", "Ты уже полупрозрачен.\r\n"},
    {"Gaze", &Class_spell_gaze::object, &gsn_gaze, true, AFF_HOLD, "Мария парализована!\r\n",
     "Ты не можешь сдвинуться с места!\r\n", "Мария уже парализована.\r\n"},
    {"Web", &Class_spell_web::object, &gsn_web, true, AFF_HOLD, "Ты опутываешь Марию паутиной!\r\n",
     "Иван опутывает тебя паутиной!\r\n", nullptr},
};

// Every row gets a newly built fixture, so an affect left by one spell cannot turn the next row's
// first cast into a refusal.
class IllusionAffectSpell : public IllusionsTest, public ::testing::WithParamInterface<AffectSpellCase> {};

// The second cast relies on the affect the first one left, so nothing may remove it in between.
// Both casts go through the same helper with the same arguments, which leaves the existing affect
// as the only reason for the refusal.
TEST_P(IllusionAffectSpell, TakesOnceWithItsTextsThenSaysAlready)
{
    const AffectSpellCase& row = GetParam();
    CHAR_DATA* target = row.on_maria ? maria : ivan;
    clear_output();

    cast(*row.spell, *row.skill, ivan, target);

    EXPECT_TRUE(target->is_affected(*row.skill));
    if (row.bit) {
        EXPECT_TRUE(target->affected_by & int64_t(row.bit));
    }
    EXPECT_EQ(out.take(ivan), row.to_ivan);
    EXPECT_EQ(out.take(maria), row.to_maria);

    if (!row.again_to_ivan)
        return;
    cast(*row.spell, *row.skill, ivan, target);
    EXPECT_EQ(out.take(ivan), row.again_to_ivan);
    // A refusal is for the caster alone, even when Maria is the target.
    EXPECT_EQ(out.take(maria), "");
}

INSTANTIATE_TEST_SUITE_P(Spells, IllusionAffectSpell, ::testing::ValuesIn(affect_spell_cases),
                         [](const ::testing::TestParamInfo<AffectSpellCase>& info) { return info.param.name; });

// Three ways to fail, each with its own text: a saved gaze, a saved web, which the victim notices
// too, and a web cast on oneself.
TEST_F(IllusionsTest, GazeAndWebSpareOneWhoSavesOrTheCasterHimself)
{
    random_set_override(-512); // everybody saves
    cast(Class_spell_gaze::object, gsn_gaze, ivan, maria);
    EXPECT_FALSE(maria->affected_by & int64_t(AFF_HOLD));
    EXPECT_EQ(out.take(ivan), "У тебя ничего не получилось.\r\n");

    cast(Class_spell_web::object, gsn_web, ivan, maria);
    EXPECT_FALSE(maria->affected_by & int64_t(AFF_HOLD));
    EXPECT_EQ(out.take(ivan), "Ты пытаешься опутать Марию паутиной.\r\n");
    // Maria's output has not been taken since the failed gaze, so this exact match also proves
    // that the gaze told her nothing.
    EXPECT_EQ(out.take(maria), "Иван пытается опутать тебя паутиной.\r\n");

    // Back to the roll nobody saves against, so the failure below comes from the caster being his
    // own target and not from a save.
    random_set_override(ILLUSION_ROLL_HIGH);
    cast(Class_spell_web::object, gsn_web, ivan, ivan);
    EXPECT_FALSE(ivan->affected_by & int64_t(AFF_HOLD));
    EXPECT_EQ(out.take(ivan), "У тебя ничего не получилось.\r\n");
}

// ---------------------------------------------------------------------------
// The hooks

TEST_F(IllusionsTest, TheDoubleTakesABlowFromAnotherOnRollsOf66AndAbove)
{
    struct Case {
        const char* what;
        int roll;
        CHAR_DATA* attacker;
        int position;
        bool taken;
    };
    const Case cases[] = {
        {"roll 65", 65, maria, POS_STANDING, false},
        {"roll 66", 66, maria, POS_STANDING, true},
        {"roll 100", 100, maria, POS_STANDING, true},
        {"his own blow", 100, ivan, POS_STANDING, false},
        {"resting", 100, maria, POS_RESTING, true},
        {"asleep", 100, maria, POS_SLEEPING, false},
    };
    // Cast once for all rows. The double is not used up by a blow, since the rows at 66, at 100
    // and at rest all succeed on the same affect.
    cast(Class_spell_double::object, gsn_double, ivan, ivan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_output();
        ivan->position = c.position;
        random_set_override(c.roll);
        EXPECT_EQ(double_takes_blow(c.attacker, ivan, DAMAGE_SKILL_ATTACK), c.taken);
        if (c.taken) {
            EXPECT_EQ(out.take(maria), "Ты попадаешь по двойнику Ивана.\r\n");
            EXPECT_EQ(out.take(ivan), "Мария попадает по твоему двойнику.\r\n");
        }
    }
    // The last row left him asleep, which alone would make the answer false. Standing and a roll
    // of 100 would let the double take the blow, so only its removal can explain the result below.
    ivan->position = POS_STANDING;
    random_set_override(100);
    char_remove_affect_types(ivan, {gsn_double});
    EXPECT_FALSE(double_takes_blow(maria, ivan, 0)) << "no double, nothing to hit";
}

// The low three bits of the percentage are shifted left by four and XORed into it. For 50 they are
// 2, so 50 ^ 32 = 18; for 100 they are 4, so 100 ^ 64 = 36. A multiple of eight such as 8 stays as
// it is, and 7 becomes 7 ^ 112 = 119, so the shown figure may exceed 100.
TEST_F(IllusionsTest, FalseWoundsScrambleTheHealthOthersSee)
{
    struct Case {
        int hit;
        int max_hit;
        bool false_wounds;
        int shown;
    };
    // In the last row a maximum of zero gives a plain 100; scrambled it would have been 36, so
    // this case is settled apart from the XOR.
    const Case cases[] = {
        {50, 100, false, 50}, {50, 100, true, 18}, {100, 100, true, 100 ^ (4 << 4)},
        {7, 100, true, 7 ^ (7 << 4)}, {8, 100, true, 8}, {0, 0, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hit << "/" << c.max_hit << (c.false_wounds ? " false" : ""));
        maria->hit = c.hit;
        maria->max_hit = c.max_hit;
        // The bit is set by hand, with no affect behind it, so the function is shown to go by the
        // bit. Assigning the whole field also drops what the previous row set.
        maria->affected_by = c.false_wounds ? int64_t(AFF_FALSE_WOUNDS) : 0;
        EXPECT_EQ(shown_health_percent(maria), c.shown);
    }
}

// Roots hold whatever the roll. A web holds a fighter up to a roll of 50 and lets go at 51.
// Someone who is not fighting breaks out of a web or a gaze even on a roll of 1, the same side of
// the limit that would hold a fighter.
TEST_F(IllusionsTest, AWebHoldsTheEntangledAlwaysAFighterHalfTheTime)
{
    struct Case {
        const char* what;
        int skill;   // the affect that holds
        bool fights;
        int roll;
        bool still_held;
    };
    const Case cases[] = {
        {"roots, standing", gsn_entangles, false, 100, true},
        {"roots, fighting", gsn_entangles, true, 100, true},
        {"web, fighting, roll 50", gsn_web, true, 50, true},
        {"web, fighting, roll 51", gsn_web, true, 51, false},
        {"web, standing", gsn_web, false, 1, false},
        {"gaze, standing", gsn_gaze, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three are removed because a row may leave its affect in place, and a leftover hold
        // would keep the bit set after the new one has gone.
        char_remove_affect_types(maria, {gsn_entangles, gsn_web, gsn_gaze});
        char_add_affect_secs(maria, JOIN_AVERAGE, c.skill, AFFECT_FROM_SPELL, 30, ILLUSION_LEVEL,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_HOLD)}});
        maria->fighting = c.fights ? wolf : nullptr;
        random_set_override(c.roll);
        clear_output();

        // A true result means the move does not happen, not that she is still caught: breaking
        // free uses up the attempt, and only the next one goes through.
        EXPECT_TRUE(web_hinders_move(maria)) << "the step is spent either way";
        EXPECT_EQ(maria->is_affected(c.skill), c.still_held);
        // The affect and its bit must go together; a bit left behind would keep her held with
        // nothing to wear off.
        EXPECT_EQ((maria->affected_by & int64_t(AFF_HOLD)) != 0, c.still_held);
        const std::string said = out.take(maria);
        if (c.still_held) {
            EXPECT_EQ(said, "Ты пытаешься вырваться, но безуспешно.\r\n");
            EXPECT_EQ(out.take(ivan), "Мария пытается вырваться, но безуспешно.\r\n");
        } else {
            // A search backwards limited to position 0 is a test for the beginning of the string.
            // The spell's own wear-off text may follow anywhere after it.
            EXPECT_EQ(said.rfind("Ты пытаешься вырваться!\r\n", 0), 0u) << said;
            EXPECT_NE(said.find(skill_table[c.skill].wear_off), std::string::npos) << "the spell's own ending";
        }
    }
    // The fight and the holds are cleared so that the last check sees a free walker, whose step is
    // not hindered.
    maria->fighting = nullptr;
    char_remove_affect_types(maria, {gsn_entangles, gsn_web, gsn_gaze});
    EXPECT_FALSE(web_hinders_move(maria));
}

// The limit lies between 15 and 16: the first two rolls pass through the body, the other two
// strike it.
TEST_F(IllusionsTest, BlowsPassThroughAnEphemeralBodyOnRollsUpToASixthOfTheSkill)
{
    cast(Class_spell_ephemerality::object, gsn_ephemerality, ivan, ivan);
    for (int roll : {1, 15, 16, 100}) {
        SCOPED_TRACE(roll);
        clear_output();
        random_set_override(roll);
        const bool passes = roll <= 15;
        EXPECT_EQ(ephemerality_evades(wolf, ivan), passes);
        if (passes) {
            EXPECT_EQ(out.take(ivan), "Удар волчицы проходит сквозь тебя.\r\n");
            EXPECT_EQ(out.take(maria), "Удар волчицы проходит сквозь Ивана.\r\n");
        }
    }
    // A roll of 1 evaded the blow in the loop above, so the false answer here can come only from
    // the missing affect.
    random_set_override(1);
    char_remove_affect_types(ivan, {gsn_ephemerality});
    EXPECT_FALSE(ephemerality_evades(wolf, ivan)) << "only while the spell holds";
}

// ---------------------------------------------------------------------------
// Hallucinations

class HallucinationsTest : public IllusionsTest {
public:
    // The wolf is the illusionist: a mobile may haunt a player anywhere.
    void haunt(const char* text) { cast(Class_spell_hallucinations::object, gsn_hallucinations, wolf, maria, nullptr, text); }
    // What a reader got, its colours left out.
    std::string plain(CHAR_DATA* reader)
    {
        // Taking empties the capture, so a second call returns only what was said since.
        const std::string got = out.take(reader);
        std::string text;
        for (size_t i = 0; i < got.size(); ++i) {
            if (got[i] == '\x1B') {
                // A colour sequence runs from the escape character to the letter m. The index is
                // left on that m and the loop's own increment steps past it; with no m to be
                // found, the rest of the text is dropped.
                i = got.find('m', i);
                if (i == std::string::npos)
                    break;
                continue;
            }
            text += got[i];
        }
        return text;
    }
};

TEST_F(HallucinationsTest, ShowsTheTextAsItStandsToAMortalAnImmortalAndTheCaster)
{
    // The first word names the victim and is not shown. The colour codes turn into escapes, which
    // plain removes, while %s, $n and $$ must come through untouched, neither formatted nor
    // replaced by a name.
    haunt("мария {RБах! %s $n $$ {x");
    EXPECT_EQ(plain(maria), "Бах! %s $n $$ \r\n");
    EXPECT_EQ(plain(wolf), "(Иллюзия) Бах! %s $n $$ \r\n");
    EXPECT_EQ(out.take(ivan), "") << "nobody else sees it";

    // With level and trust at 105 she reads the mark of an illusion and who made it, where a
    // mortal reads the bare text.
    maria->level = maria->trust = 105;
    haunt("мария ау");
    EXPECT_EQ(plain(maria), "(Иллюзия волчица) ау\r\n");
    EXPECT_EQ(plain(wolf), "(Иллюзия) ау\r\n");

    // Her mortal level comes back before she falls asleep, so the silence is due to sleep. The
    // caster still gets his own copy.
    maria->level = maria->trust = 12;
    maria->position = POS_SLEEPING;
    haunt("мария ау");
    EXPECT_EQ(out.take(maria), "") << "a sleeper sees nothing";
    EXPECT_EQ(plain(wolf), "(Иллюзия) ау\r\n");
}

TEST_F(HallucinationsTest, RefusesMarkupTextsLawfulRoomsCensoredWordsAndTheSilenced)
{
    struct Case {
        const char* what;
        const char* text;
        // Prepares the one obstacle a row needs, or is null when the text itself is at fault. The
        // lambdas capture nothing, which lets them convert to a plain function pointer.
        void (*setup)(HallucinationsTest&);
        const char* refusal;
    };
    const Case cases[] = {
        {"a social's mark", "мария # смеётся", nullptr, "У тебя ничего не получилось.\r\n"},
        {"a tag", "мария <b>", nullptr, "У тебя ничего не получилось.\r\n"},
        {"a bracket", "мария {G[чат] привет", nullptr, "У тебя ничего не получилось.\r\n"},
        {"no text", "мария", nullptr, "У тебя ничего не получилось.\r\n"},
        {"a lawful room", "мария ау", [](HallucinationsTest& t) { t.w.square->room_flags |= ROOM_LAW; },
         "У тебя ничего не получилось.\r\n"},
        {"a censored word", "мария ты бяка", [](HallucinationsTest&) { get_censor().insert_word("бяка"); },
         "Фразу не одобрила магическая цензура.\r\n"},
        {"a silenced victim", "мария ау", [](HallucinationsTest& t) { impose_penalty(t.maria, PENALTY_NOSAY); },
         "Твоей жертве запрещено разговаривать.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup)
            c.setup(*this);
        clear_output();
        haunt(c.text);
        EXPECT_EQ(plain(wolf), c.refusal);
        EXPECT_EQ(out.take(maria), "");
        // All rows share one world, so every obstacle is lifted after each, whichever was set. A
        // law flag or a penalty left over would refuse the next row for the wrong reason. The
        // checks above do not stop the test on failure, so this cleanup is reached.
        w.square->room_flags &= ~ROOM_LAW;
        get_censor().clear();
        lift_penalties(maria);
    }
}

TEST_F(HallucinationsTest, ASilencedCasterMayNotSpeakThroughAnother)
{
    impose_penalty(ivan, PENALTY_NOSAY);
    cast(Class_spell_hallucinations::object, gsn_hallucinations, ivan, wolf, nullptr, "волчица ау");
    EXPECT_EQ(out.take(ivan), "Тебе запретили разговаривать, и с чужой помощью тоже.\r\n");
    EXPECT_EQ(out.take(wolf), "");
    // The same cast works once the penalty is gone, which shows that nothing else stood in its
    // way.
    lift_penalties(ivan);
    cast(Class_spell_hallucinations::object, gsn_hallucinations, ivan, wolf, nullptr, "волчица ау");
    EXPECT_EQ(plain(ivan), "(Иллюзия) ау\r\n");
}

// ---------------------------------------------------------------------------
// Hologram

class HologramTest : public IllusionsTest {
protected:
    HologramTest()
    {
        // The illusions in the room are recognised by these two prototypes, so a hologram must be
        // built from them and not from its model's prototype.
        creature_proto = w.add_mob_proto(w.city, 8, "иллюзия illusion", "иллюзи|я|и|и|ю|ей|и");
        object_proto = w.add_obj_proto(w.city, 26, ITEM_PILL, "иллюзия illusion", "иллюзи|я|и|и|ю|ей|и");
        // Sets the limit used below: 10 / 2 = 5, so a maker who owns five may make a sixth, and
        // one who owns six is refused.
        ivan->perm_stat[STAT_INT] = 10;
    }
    int creatures_in_square()
    {
        int n = 0;
        // Compares prototype pointers, so the real wolf is not counted although her copy bears the
        // same name.
        for (CHAR_DATA* ch = w.square->people; ch; ch = ch->next_in_room)
            n += ch->prototype == creature_proto;
        return n;
    }
    int objects_in_square()
    {
        int n = 0;
        for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
            n += obj->prototype == object_proto;
        return n;
    }
    void hologram(CHAR_DATA* target, OBJ_DATA* obj = nullptr)
    {
        cast(Class_spell_hologram::object, gsn_hologram, ivan, target, obj);
    }

    MOB_INDEX_DATA* creature_proto = nullptr;
    OBJ_INDEX_DATA* object_proto = nullptr;
};

TEST_F(HologramTest, CopiesAnObjectAtMostTwicePerRoom)
{
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    // Changed on this torch and not on its prototype, as is the description below, so finding both
    // in the copy proves that it was made from the object itself.
    torch->weight = 37;
    w.add_extra_descr(torch->extra_descr, "пламя", "Пляшет.");
    hologram(nullptr, torch);
    // Stops the test here if there is no copy, because the lines below read through the pointer to
    // it.
    ASSERT_EQ(objects_in_square(), 1);
    OBJ_DATA* copy = w.square->contents;
    EXPECT_STREQ(copy->name, torch->name);
    EXPECT_STREQ(copy->short_descr, torch->short_descr);
    EXPECT_EQ(copy->weight, 37);
    ASSERT_NE(copy->extra_descr, nullptr);
    EXPECT_STREQ(copy->extra_descr->keyword, "пламя");
    EXPECT_EQ(copy->timer, ILLUSION_LEVEL / 10);
    EXPECT_EQ(out.take(ivan), "Ты создаешь иллюзию факела.\r\n");

    hologram(nullptr, torch);
    EXPECT_EQ(objects_in_square(), 2);
    clear_output();
    hologram(nullptr, torch);
    EXPECT_EQ(objects_in_square(), 2);
    EXPECT_EQ(out.take(ivan), "Не получилось.\r\n");
}

// The two limits are tested apart. The maker's count is written directly, while the illusions
// already present are placed by the test and add nothing to that count. In a room, two still leave
// place for a third, and three do not.
TEST_F(HologramTest, CopiesACreatureWithinTheMakersWitsAndTheRoomsRoom)
{
    struct Case {
        const char* what;
        CHAR_DATA* target;
        int owned;
        int already_here;
        const char* refusal; // null: made
    };
    const Case cases[] = {
        {"a plain player", maria, 0, 0, "Нельзя создать иллюзию обычного игрока.\r\n"},
        {"Int / 2 illusions already", wolf, 5, 0, nullptr},
        {"one more than Int / 2", wolf, 6, 0, "Ты не настолько умён, чтобы создать ещё одну иллюзию.\r\n"},
        {"two in the room", wolf, 0, 2, nullptr},
        {"three in the room", wolf, 0, 3, "У тебя не получилось.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.already_here; ++i)
            w.add_mobile(creature_proto, w.square);
        ivan->owned_mobiles = int16_t(c.owned);
        // Counted after the row's own illusions are placed, so the difference is the work of the
        // spell alone.
        const int before = creatures_in_square();
        clear_output();

        hologram(c.target);

        if (c.refusal) {
            EXPECT_EQ(creatures_in_square(), before);
            EXPECT_EQ(out.take(ivan), c.refusal);
        } else {
            EXPECT_EQ(creatures_in_square(), before + 1);
            EXPECT_EQ(out.take(ivan), "Ты создаешь иллюзию волчицы.\r\n");
            EXPECT_EQ(ivan->owned_mobiles, c.owned + 1);
        }
        for (CHAR_DATA* ch = w.square->people; ch;) {
            // The next link is read first, because removing a character takes it out of the very
            // list being walked.
            CHAR_DATA* next = ch->next_in_room;
            if (ch->prototype == creature_proto)
                remove_char_from_world(ch);
            ch = next;
        }
    }
}

TEST_F(HologramTest, TheCreatureLooksLikeItsModelAndCountsUntilItGoes)
{
    // Both flags are set on the model so that the check below can tell them apart: the copy loses
    // the animal flag, is always sentient, and keeps the model's other flags.
    wolf->form_flags |= FORM_ANIMAL | FORM_SENTIENT;
    char_add_affect(wolf, JOIN_AVERAGE, gsn_flicker, AFFECT_FROM_SPELL, 5, 10,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_FLICKER)}});
    hologram(wolf);
    CHAR_DATA* copy = nullptr;
    for (CHAR_DATA* ch = w.square->people; ch; ch = ch->next_in_room)
        if (ch->prototype == creature_proto)
            copy = ch;
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, wolf->name);
    EXPECT_STREQ(copy->short_descr, wolf->short_descr);
    EXPECT_EQ(copy->sex, wolf->sex);
    EXPECT_EQ(copy->form_flags, FORM_SENTIENT | (wolf->form_flags & ~(FORM_ANIMAL | FORM_SENTIENT)));
    EXPECT_TRUE(copy->affected_by & int64_t(AFF_FLICKER)) << "the affects are recalculated";
    EXPECT_EQ(copy->owner, ivan);
    EXPECT_EQ(ivan->owned_mobiles, 1);

    // The count is given back by the removal itself, with no further call. Without that, vanished
    // illusions would go on filling the maker's limit.
    remove_char_from_world(copy);
    EXPECT_EQ(ivan->owned_mobiles, 0) << "a vanished illusion frees its maker's wits";
}

// ---------------------------------------------------------------------------
// Absorption

TEST_F(IllusionsTest, AbsorbsAThingIntoTheBodyAndBringsItOut)
{
    // The spell is a toggle: the same cast on the same torch sets the arcane flag the first time
    // and clears it the second.
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    cast(Class_spell_absorption::object, gsn_absorption, ivan, nullptr, torch);
    EXPECT_TRUE(torch->extra_flags & ITEM_ARCANE);
    EXPECT_EQ(out.take(ivan), "Факел исчезает в твоём теле.\r\n");
    EXPECT_EQ(out.take(maria), "Факел исчезает в теле Ивана.\r\n");

    cast(Class_spell_absorption::object, gsn_absorption, ivan, nullptr, torch);
    EXPECT_FALSE(torch->extra_flags & ITEM_ARCANE);
    EXPECT_EQ(out.take(ivan), "Факел появляется из твоего тела.\r\n");
    EXPECT_EQ(out.take(maria), "Факел появляется из тела Ивана.\r\n");

    // A refused container must be left unmarked, or the next cast would take it for something to
    // bring out.
    OBJ_DATA* bag = w.give_object(w.bag_proto, ivan);
    cast(Class_spell_absorption::object, gsn_absorption, ivan, nullptr, bag);
    EXPECT_FALSE(bag->extra_flags & ITEM_ARCANE);
    EXPECT_EQ(out.take(ivan), "Контейнер может стать частью тела только у сумчатого животного.\r\n");
}

TEST_F(IllusionsTest, AnAnimalBodyGivesUpAWornThingBeforeBringingItOut)
{
    FormPrototypes forms(w);
    forms.put_in_form(ivan, FORM_FIRST_VNUM);
    ASSERT_TRUE(ivan->is_morphed());
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    equip_char(torch, WEAR_LIGHT);
    // The flag is set by hand, so the one cast below is the one that brings the thing out. The
    // worn place must be freed along with the flag.
    torch->extra_flags |= ITEM_ARCANE;
    clear_output();

    cast(Class_spell_absorption::object, gsn_absorption, ivan, nullptr, torch);
    EXPECT_EQ(torch->wear_loc, WEAR_NONE);
    EXPECT_FALSE(torch->extra_flags & ITEM_ARCANE);
    EXPECT_EQ(out.take(ivan), "Факел появляется из твоего тела.\r\n");

    equip_char(torch, WEAR_LIGHT);
    torch->extra_flags |= ITEM_ARCANE | ITEM_MELT_REMOVE;
    clear_output();
    cast(Class_spell_absorption::object, gsn_absorption, ivan, nullptr, torch);
    // Reads the flag through the old pointer, so removing an object must mark it invalid and leave
    // its memory readable.
    EXPECT_FALSE(torch->valid) << "a thing that melts when taken off is gone";
    EXPECT_EQ(out.take(ivan), "Факел появляется из твоего тела и тут же испаряется в дымке.\r\n");
    EXPECT_EQ(out.take(maria), "");
}

TEST_F(IllusionsTest, TheBodyHoldsNoMoreOnceOverThreeThingsNotCountingPotionsAndPills)
{
    OBJ_INDEX_DATA* potion_proto = w.add_obj_proto(w.city, 3080, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е");
    // Were these three counted, the second torch below would already be refused, with three
    // potions and one torch making four.
    for (int i = 0; i < 3; ++i)
        w.give_object(potion_proto, ivan)->extra_flags |= ITEM_ARCANE;
    // The limit is checked against what is already inside: with three torches held the fourth
    // still goes in, and only then, at four, is the fifth refused.
    for (int held = 0; held < 4; ++held) {
        SCOPED_TRACE(held);
        OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
        cast(Class_spell_absorption::object, gsn_absorption, ivan, nullptr, torch);
        EXPECT_TRUE(torch->extra_flags & ITEM_ARCANE);
        out.take(ivan);
    }
    OBJ_DATA* fifth = w.give_object(w.torch_proto, ivan);
    cast(Class_spell_absorption::object, gsn_absorption, ivan, nullptr, fifth);
    EXPECT_FALSE(fifth->extra_flags & ITEM_ARCANE);
    EXPECT_EQ(out.take(ivan), "В твоём теле нет больше места для новых предметов.\r\n");
}

} // namespace
