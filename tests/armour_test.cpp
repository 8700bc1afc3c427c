// The armour, cloud, sight and protection spells: what each one adds (bits,
// applies, duration, a weaker second cast refused) and the exact texts for
// a caster on himself and on another; the four armour tables and the
// resistance ancient knowledge adds; the magic cloud against a faerie glow
// and in the wind; the black sanctuary; the protections by alignment;
// flight of objects and of riders.
#include "protect_spells.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "affects.h"
#include "comm.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "skills.h"
#include "spells.h"
#include "weather.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The text without its colour sequences (names are coloured too).
std::string armour_plain(const std::string& text)
{
    // Copies the text but skips each run from an escape byte up to the next 'm', so a converted
    // line can be compared with bare words. Bytes outside such a run, the UTF-8 letters among
    // them, pass through one by one.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1B') {
            // The index is left on the 'm' itself, and the loop's increment then steps past it. A
            // sequence without an 'm' ends the copy, so what follows it is dropped.
            i = text.find('m', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// The three damage locations that ancient knowledge adds to, given as plain numbers. They lie
// below the bit locations, so armour_group reads their modifier and not their bitvector.
constexpr int ARMOUR_APPLY_BASH = 101;
constexpr int ARMOUR_APPLY_PIERCE = 102;
constexpr int ARMOUR_APPLY_SLASH = 103;

// One affect group of a character or an object as the test reads it.
struct ArmourGroup {
    // Stays false when the skill has no affect on the list. The other fields are then zero and
    // empty, so a test that needs the group should check this first.
    bool found = false;
    int duration = 0; // pulses
    int level = 0;
    std::map<int, int64_t> applies; // location: modifier, or bits from 2000 on
};

// Finds the first affect of the skill and gathers the run of neighbours with the same type into
// one map. Duration and level come from the first entry alone, and two entries at the same
// location would leave the later value.
ArmourGroup armour_group(const AFFECT_LIST& list, int skill)
{
    // Returned as it stands when the skill is not on the list, which is how a missing affect shows
    // up as found == false.
    ArmourGroup group;
    const int at = list.find(skill);
    if (at < 0)
        return group;
    group.found = true;
    group.duration = list[unsigned(at)].duration;
    group.level = list[unsigned(at)].level;
    // The run ends at the first affect of another type, so this counts on the affects of one cast
    // lying side by side. An entry of the same skill further down the list would not be seen.
    for (unsigned i = unsigned(at); i < list.size() && list[i].type == skill; ++i)
        group.applies[list[i].apply] = list[i].apply >= APPLY_AFFECT_BITS ? int64_t(list[i].bitvector)
                                                                          : int64_t(list[i].modifier);
    return group;
}

// Ivan (level 10) casts at Maria (level 12) in the square while Pyotr looks
// on. Nobody glows, flies or rides; the wind is still; every roll is forced
// to 50 unless a test says otherwise. Colour is off, so that the texts read
// without their colour codes, unless a test turns it on.
class ArmourSpellsTest : public ::testing::Test {
protected:
    // The old override and wind are saved in the initialiser list, before the body overwrites
    // them. Both are global, so a value left behind would reach later tests in the same process.
    ArmourSpellsTest() : saved_override_(random_override()), saved_wind_(world_climate.wind_force)
    {
        random_set_override(50);
        world_climate.wind_force = 0;
        caster = w.ivan;
        target = w.maria;
        watcher = w.add_player("Pyotr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, w.square);
        // A neutral alignment keeps the aura and the protections from depending on how the
        // characters were made. Tests that need good or evil set it themselves, after this.
        for (CHAR_DATA* ch : {caster, target, watcher}) {
            ch->alignment = 0;
            out.attach(ch);
        }
    }
    // Puts back the two globals. Tests change the roll and the wind freely in their loops and
    // count on this to undo it, even when an ASSERT leaves the test early.
    ~ArmourSpellsTest() override
    {
        world_climate.wind_force = saved_wind_;
        random_set_override(saved_override_);
    }

    // Runs one complete cast at a character and returns what invoke reports. Tests assert the
    // result where the spell must land, and ignore it where a refusal is judged by its text or by
    // the affects left behind.
    static bool cast_at(int skill, int level, CHAR_DATA* by, CHAR_DATA* at, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(skill, level, by, at, source);
        return cast.invoke(INVOKE_PRECHECK);
    }
    // The same cast with an object as its target. The overload of CastContext is picked by the
    // pointer's type, so passing a null literal here would not say which one is meant.
    static bool cast_at_obj(int skill, int level, CHAR_DATA* by, OBJ_DATA* obj, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(skill, level, by, obj, source);
        return cast.invoke(INVOKE_PRECHECK);
    }
    // Taking a reader's output also empties it, so throwing the result away starts the next
    // comparison from nothing. The exact text checks need this after a cast whose lines were not
    // all read.
    void forget_output()
    {
        for (CHAR_DATA* ch : {caster, target, watcher})
            out.take(ch);
    }
    // What a reader with his colour on sees of the markup.
    static std::string coloured(CHAR_DATA* reader, const std::string& markup)
    {
        // With the colour flag off the converter would be run for a reader without colours, and
        // the expected text would no longer prove that any colour was sent.
        EXPECT_NE(reader->act & PLR_COLOUR, 0);
        char converted[4608];
        const int n = colour_convert_for(converted, sizeof converted, markup.c_str(), reader);
        // Built from the returned length and not from a terminator, so the string is exactly what
        // the converter reports it wrote.
        return std::string(converted, size_t(n));
    }
    // The knowledge of a manual, to be spent by a cast of the command.
    void teach_ancient(int skill, int knowledge, bool bonus_on = true)
    {
        // Overwrites the knowledge instead of adding to it, so a loop can call this before each
        // cast and start from the same amount. The option is switched both ways for the same
        // reason: the caster is shared by all the cases.
        caster->pcdata->ancient_knowledge[skill] = knowledge;
        if (bonus_on)
            caster->pcdata->config |= CONFIG_BONUS;
        else
            caster->pcdata->config &= ~CONFIG_BONUS;
    }

    // Declared before the capture, so it is built first and destroyed last. The characters
    // attached to the capture therefore still exist when the capture goes away.
    TinyWorld w;
    OutputCapture out;
    // Plain pointers to characters made by the world above; the fixture does not delete them.
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* target = nullptr;
    CHAR_DATA* watcher = nullptr;

private:
    int saved_override_;
    int saved_wind_;
};

// ---------------------------------------------------------------------------
// Binding

TEST_F(ArmourSpellsTest, EachRowCastsItsOwnSpell)
{
    // The rows hold the address of each skill number and not its value, so the number is read when
    // the loop runs.
    const struct {
        int* skill;
        const CastFunctor* object;
    } rows[] = {
        {&gsn_armor, &Class_spell_armor::object},
        {&gsn_shield, &Class_spell_shield::object},
        {&gsn_stone_skin, &Class_spell_stone_skin::object},
        {&gsn_magic_cloud, &Class_spell_magic_cloud::object},
        {&gsn_dark_vision, &Class_spell_dark_vision::object},
        {&gsn_detect_evil, &Class_spell_detect_evil::object},
        {&gsn_detect_good, &Class_spell_detect_good::object},
        {&gsn_detect_hidden, &Class_spell_detect_hidden::object},
        {&gsn_detect_invis, &Class_spell_detect_invis::object},
        {&gsn_detect_magic, &Class_spell_detect_magic::object},
        {&gsn_scent, &Class_spell_scent::object},
        {&gsn_infravision, &Class_spell_infravision::object},
        {&gsn_pass_door, &Class_spell_pass_door::object},
        {&gsn_sanctuary, &Class_spell_sanctuary::object},
        {&gsn_protection_evil, &Class_spell_protection_evil::object},
        {&gsn_protection_good, &Class_spell_protection_good::object},
        {&gsn_fly, &Class_spell_fly::object},
    };
    // Compares addresses: the table entry must lead to the very functor object of that spell. Two
    // rows swapped in the skill table would fail here even if both spells behaved alike.
    for (const auto& r : rows)
        EXPECT_EQ(&spell_object(*r.skill), r.object) << skill_table[*r.skill].name;
}

// ---------------------------------------------------------------------------
// Every spell: its affect and its texts

struct ArmourSpellRow {
    // Goes into the trace, so a failure inside the shared loop says which spell it was.
    const char* name;
    // A pointer because the table is built during static initialisation. The loop reads the number
    // through it at run time, when it has its final value.
    int* skill;
    // Set on Ivan before his casts. It matters for the two protections, which refuse a caster of
    // the wrong alignment: 1000 for the one against evil, -1000 for the one against good.
    int caster_alignment;
    // Maria's group after a level-30 cast: locations and values, ticks.
    std::map<int, int64_t> applies;
    // In ticks, while an affect stores pulses; the test multiplies by PULSES_PER_TICK before
    // comparing.
    int ticks;
    // Ivan on himself: what he and Pyotr read.
    const char* self_caster;
    // An empty string is a real expectation here: Pyotr must read nothing, as with armor or the
    // detect spells.
    const char* self_room;
    // Ivan on Maria: what Ivan, Maria and Pyotr read.
    const char* other_caster;
    const char* other_target;
    // Empty under the same rule as self_room. Maria's own line is kept apart because endings
    // follow her sex, as in "полупрозрачной" against Ivan's "полупрозрачным".
    const char* other_room;
    // A second cast: on himself, on Maria.
    const char* already_self;
    // Told to the caster, not to Maria, who must read nothing when a second cast on her is
    // refused.
    const char* already_other;
    // The "already" texts reach a cast from a prototype's spell list (source
    // 0) too; the speaking ones do not.
    bool quiet_for_objects;
};

// Levels 30 on Maria (12): the tables' index 12.
const ArmourSpellRow ARMOUR_SPELL_ROWS[] = {
    {"armor", &gsn_armor, 0, {{APPLY_AC, 34}}, 60,
     "Ты чувствуешь, как что-то защищает тебя.\r\n", "",
     "Мария защищена твоей магией.\r\n", "Ты чувствуешь, как что-то защищает тебя.\r\n", "",
     "Hа тебе уже есть магическая защита.\r\n", "Мария уже имеет магическую защиту.\r\n", true},
    {"shield", &gsn_shield, 0, {{APPLY_AC, 14}}, 24,
     "Ты окружаешься волшебным силовым щитом.\r\n", "Иван окружается волшебным силовым щитом.\r\n",
     "Мария окружается волшебным силовым щитом.\r\n", "Ты окружаешься волшебным силовым щитом.\r\n",
     "Мария окружается волшебным силовым щитом.\r\n",
     "Тебя уже защищает магический щит.\r\n", "Мария уже имеет магический щит.\r\n", true},
    {"stone skin", &gsn_stone_skin, 0, {{APPLY_AC, 5}}, 24,
     "Твоя кожа превращается в камень.\r\n", "Кожа Ивана превращается в камень.\r\n",
     "Кожа Марии превращается в камень.\r\n", "Твоя кожа превращается в камень.\r\n",
     "Кожа Марии превращается в камень.\r\n",
     "Твоя кожа уже тверда, как камень.\r\n", "Кожа Марии уже тверда, как камень.\r\n", true},
    {"magic cloud", &gsn_magic_cloud, 0, {{APPLY_AC, 5}}, 7,
     "Вокруг тебя собирается туман, скрывающий от любопытных глаз.\r\n", "Иван скрывается в клубах тумана.\r\n",
     "Мария скрывается в клубах тумана.\r\n", "Вокруг тебя собирается туман, скрывающий от любопытных глаз.\r\n",
     "Мария скрывается в клубах тумана.\r\n",
     "Тебя уже скрывает волшебный туман.\r\n", "Мария уже скрыта волшебным туманом.\r\n", false},
    {"dark vision", &gsn_dark_vision, 0, {{APPLY_AFFECT_BITS, 0x2000000}}, 180,
     "Теперь ты видишь в темноте.\r\n", "",
     "Теперь Мария видит в темноте.\r\n", "Теперь ты видишь в темноте.\r\n", "",
     "Ты не можешь видеть в темноте ещё лучше.\r\n", "Мария не может видеть в темноте ещё лучше.\r\n", true},
    {"detect evil", &gsn_detect_evil, 0, {{APPLY_AFFECT_BITS, 0x4}}, 24,
     "Ты теперь можешь чувствовать зло.\r\n", "",
     "Мария теперь может чувствовать зло.\r\n", "Ты теперь можешь чувствовать зло.\r\n", "",
     "Ты уже можешь чувствовать зло.\r\n", "Мария уже может чувствовать зло.\r\n", true},
    {"detect good", &gsn_detect_good, 0, {{APPLY_AFFECT_BITS, 0x40}}, 24,
     "Ты теперь можешь чувствовать добро.\r\n", "",
     "Мария теперь может чувствовать добро.\r\n", "Ты теперь можешь чувствовать добро.\r\n", "",
     "Ты уже можешь чувствовать добро.\r\n", "Мария уже может чувствовать добро.\r\n", true},
    {"detect hidden", &gsn_detect_hidden, 0, {{APPLY_AFFECT_BITS, 0x20}}, 24,
     "Ты начинаешь видеть скрытое от невооружённого глаза.\r\n", "",
     "Мария начинает видеть скрытое от невооружённого глаза.\r\n",
     "Ты начинаешь видеть скрытое от невооружённого глаза.\r\n", "",
     "Ты уже видишь скрытые формы жизни.\r\n", "Мария уже видит скрытые формы жизни.\r\n", true},
    {"detect invis", &gsn_detect_invis, 0, {{APPLY_AFFECT_BITS, 0x8}}, 24,
     "Ты начинаешь видеть невидимое.\r\n", "",
     "Мария начинает видеть невидимое.\r\n", "Ты начинаешь видеть невидимое.\r\n", "",
     "Ты уже видишь невидимое.\r\n", "Мария уже видит невидимое.\r\n", true},
    {"detect magic", &gsn_detect_magic, 0, {{APPLY_AFFECT_BITS, 0x10}}, 24,
     "Ты чувствуешь покалывание в глазах.\r\n", "",
     "Мария теперь лучше чувствует магию.\r\n", "Ты чувствуешь покалывание в глазах.\r\n", "",
     "Ты не можешь чувствовать магию ещё лучше.\r\n", "Мария не может чувствовать магию ещё лучше.\r\n", true},
    {"scent", &gsn_scent, 0, {{APPLY_AFFECT_BITS, 0x10000000000}}, 180,
     "Ты чувствуешь тысячи запахов!\r\n", "",
     "Мария теперь отлично чувствует запахи.\r\n", "Ты чувствуешь тысячи запахов!\r\n", "",
     "Ты не можешь чувствовать запахи ещё лучше.\r\n", "Мария не может чувствовать запахи ещё лучше.\r\n", true},
    {"infravision", &gsn_infravision, 0, {{APPLY_AFFECT_BITS, 0x200}}, 48,
     "В твоих глазах загорелись красные огоньки.\r\n", "В глазах Ивана загорелись красные огоньки.\r\n",
     "В глазах Марии загорелись красные огоньки.\r\n", "В твоих глазах загорелись красные огоньки.\r\n",
     "В глазах Марии загорелись красные огоньки.\r\n",
     "Ты уже видишь в темноте.\r\n", "Мария уже видит в темноте.\r\n", false},
    {"pass door", &gsn_pass_door, 0, {{APPLY_AFFECT_BITS, 0x100000}}, 12,
     "Ты становишься полупрозрачным.\r\n", "Иван становится полупрозрачным.\r\n",
     "Мария становится полупрозрачной.\r\n", "Ты становишься полупрозрачной.\r\n",
     "Мария становится полупрозрачной.\r\n",
     "Ты уже можешь проходить сквозь двери.\r\n", "Мария уже может проходить сквозь двери.\r\n", false},
    {"sanctuary", &gsn_sanctuary, 0, {{APPLY_AFFECT_BITS, 0x80}}, 6,
     "Ты окружаешься белой аурой.\r\n", "Иван окружается белой аурой.\r\n",
     "Мария окружается белой аурой.\r\n", "Ты окружаешься белой аурой.\r\n", "Мария окружается белой аурой.\r\n",
     "Тебя уже окружает белая аура.\r\n", "Мария уже окружена белой аурой.\r\n", true},
    {"protection evil", &gsn_protection_evil, 1000, {{APPLY_AFFECT_BITS, 0x2000}, {APPLY_SAVES, 1}}, 24,
     "Ты чувствуешь себя очищенным и благословленным.\r\n", "",
     "Мария защищён от зла.\r\n", "Ты чувствуешь себя очищенной и благословленной.\r\n", "",
     "У тебя уже есть защита.\r\n", "Мария уже имеет защиту.\r\n", true},
    {"protection good", &gsn_protection_good, -1000, {{APPLY_AFFECT_BITS, 0x4000}, {APPLY_SAVES, 1}}, 24,
     "Ты объединяешься с силами зла.\r\n", "",
     "Мария защищён от сил добра.\r\n", "Ты объединяешься с силами зла.\r\n", "",
     "У тебя уже есть защита.\r\n", "Мария уже имеет защиту.\r\n", true},
    {"fly", &gsn_fly, 0, {{APPLY_AFFECT_BITS, 0x80000}}, 12,
     "Ты взлетаешь.\r\n", "Иван взлетает.\r\n",
     "Мария взлетает.\r\n", "Ты взлетаешь.\r\n", "Мария взлетает.\r\n",
     "Ты уже можешь летать.\r\n", "Мария не нуждается в твоей помощи, чтобы летать.\r\n", true},
};

// Takes each row through the same steps: a cast on himself, a repeat, a cast on Maria, then a
// weaker one and two from other sources. Each step needs the affect left by the one before it, so
// the order cannot be changed.
TEST_F(ArmourSpellsTest, EachSpellAddsItsAffectOnceAndTellsSelfAndOther)
{
    for (const ArmourSpellRow& row : ARMOUR_SPELL_ROWS) {
        SCOPED_TRACE(row.name);
        const int skill = *row.skill;
        // Must come before the first cast, because the protections test the caster's alignment and
        // would otherwise refuse him.
        caster->alignment = row.caster_alignment;
        forget_output();

        ASSERT_TRUE(cast_at(skill, 30, caster, caster));
        EXPECT_EQ(out.take(caster), row.self_caster);
        EXPECT_EQ(out.take(watcher), row.self_room);
        EXPECT_TRUE(armour_group(caster->affected, skill).found);
        // The same level as the cast before it, so this shows that an equal cast is refused too,
        // not just a weaker one.
        cast_at(skill, 30, caster, caster);
        EXPECT_EQ(out.take(caster), row.already_self);
        // Pyotr's and Ivan's leftovers must go before the cast on Maria, whose three texts are
        // compared whole.
        forget_output();

        ASSERT_TRUE(cast_at(skill, 30, caster, target));
        EXPECT_EQ(out.take(caster), row.other_caster);
        EXPECT_EQ(out.take(target), row.other_target);
        EXPECT_EQ(out.take(watcher), row.other_room);
        // The whole map is compared, so an extra location fails as surely as a wrong value. For
        // armor it must be exactly {APPLY_AC: 34}, with 60 ticks turned into pulses.
        const ArmourGroup group = armour_group(target->affected, skill);
        ASSERT_TRUE(group.found) << "the spell adds an affect of its own skill";
        EXPECT_EQ(group.applies, row.applies);
        EXPECT_EQ(group.duration, row.ticks * PULSES_PER_TICK);
        // The affect keeps the level of the cast, 30, although Maria's level of 12 is what picked
        // the armour value.
        EXPECT_EQ(group.level, 30);

        // A weaker cast does not replace it, and says so.
        cast_at(skill, 29, caster, target);
        EXPECT_EQ(out.take(caster), row.already_other);
        EXPECT_EQ(out.take(target), "");
        // Had the weaker cast replaced the affect, the level here would read 29.
        EXPECT_EQ(armour_group(target->affected, skill).level, 30);

        // Source 0 is told of the refusal where quiet_for_objects is true and hears nothing where
        // it is false. Despite its name, true therefore means that the text is sent.
        cast_at(skill, 30, caster, target, 0);
        EXPECT_EQ(out.take(caster), row.quiet_for_objects ? row.already_other : "") << "a cast of source 0";
        // The spell is still on Maria, so this cast is refused as well, but from a potion no row
        // speaks, whatever its flag says.
        cast_at(skill, 30, caster, target, AFFECT_FROM_POTION);
        EXPECT_EQ(out.take(caster), "") << "a potion's cast";

        // Both characters carry the affect by now, and both lose it so that the next spell starts
        // without it.
        caster->remove_affect_type(skill);
        target->remove_affect_type(skill);
    }
}

// ---------------------------------------------------------------------------
// The armour tables

TEST_F(ArmourSpellsTest, TheArmourTablesByTheWeakerLevelClampedTo70)
{
    // Picked around the edges: the bottom of the table, the step from 9 to 10, the step from 49 to
    // 50, and 90, which must give the same value as 70.
    static constexpr int indices[] = {0, 9, 10, 35, 49, 50, 70, 90};
    const struct {
        int* skill;
        // Sized by the index list, so a row with too many values does not compile. One with too
        // few does compile and is filled with zeros.
        int ac[std::size(indices)];
    } tables[] = {
        {&gsn_armor, {1, 28, 30, 50, 50, 50, 50, 50}},
        {&gsn_shield, {1, 8, 10, 60, 60, 60, 60, 60}},
        {&gsn_stone_skin, {1, 2, 3, 60, 69, 70, 70, 70}},
        {&gsn_magic_cloud, {1, 3, 4, 30, 59, 60, 80, 80}},
    };
    // A mobile serves as the victim so that its level can be moved from 0 to 100 without touching
    // the players of the fixture.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    for (const auto& t : tables) {
        // Each value is reached from both sides. For shield at index 10, a level-10 cast on a
        // level-100 wolf and a level-100 cast on a level-10 wolf must both give 10.
        for (size_t i = 0; i < std::size(indices); ++i) {
            SCOPED_TRACE(std::string(skill_table[*t.skill].name) + " at index " + std::to_string(indices[i]));
            // The cast level is the weaker here; then the victim's level.
            for (auto [level, victim_level] : {std::pair{indices[i], 100}, std::pair{100, indices[i]}}) {
                wolf->level = victim_level;
                ASSERT_TRUE(cast_at(*t.skill, level, caster, wolf));
                EXPECT_EQ(armour_group(wolf->affected, *t.skill).applies,
                          (std::map<int, int64_t>{{APPLY_AC, t.ac[i]}}))
                    << "cast level " << level << ", victim level " << victim_level;
                // Without this the second cast of the pair would meet the first one's affect
                // instead of a bare wolf.
                wolf->remove_affect_type(*t.skill);
            }
        }
    }
}

// The table holds at index 10: level-30 armor on a level-10 character.
TEST_F(ArmourSpellsTest, ArmorAtLevel30OnALevel10CharacterGives30)
{
    // Set by hand because Maria is level 12, where the same cast gives 34. At 10 the weaker level
    // is 10 and the table gives 30.
    target->level = 10;
    cast_at(gsn_armor, 30, caster, target);
    EXPECT_EQ(armour_group(target->affected, gsn_armor).applies.at(APPLY_AC), 30);
}

// ---------------------------------------------------------------------------
// Ancient knowledge

TEST_F(ArmourSpellsTest, AncientKnowledgeOfACommandCastResistsBlows)
{
    // The resistance belongs to the spell and is the same for bash, pierce and slash. It does not
    // grow with the level or the armour value here.
    const struct {
        int* skill;
        int resist;
    } spells[] = {
        {&gsn_armor, 1},
        {&gsn_shield, 2},
        {&gsn_stone_skin, 3},
        {&gsn_magic_cloud, 3},
    };
    // Just one way hardens: the source must be a spell and the option must be on. Each of the
    // others changes one of the two, so a failure points to the condition that broke.
    const struct {
        const char* what;
        int source;
        bool bonus_on;
        bool hardened;
    } ways[] = {
        {"a cast of the command", AFFECT_FROM_SPELL, true, true},
        {"the option off", AFFECT_FROM_SPELL, false, false},
        {"a potion", AFFECT_FROM_POTION, true, false},
        {"a race power", AFFECT_FROM_RACESKILL, true, false},
        {"a skill", AFFECT_FROM_SKILL, true, false},
    };
    for (const auto& s : spells) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(skill_table[*s.skill].name) + ", " + way.what);
            // Repeated for every way, since a hardened cast has spent part of the knowledge and
            // the next case counts from 100 again.
            teach_ancient(*s.skill, 100, way.bonus_on);
            cast_at(*s.skill, 30, caster, target, way.source);
            // The armour value is copied from the affect itself, so this test judges just the
            // added locations; the tables are checked elsewhere. If the spell did not land, the
            // copy gives a zero entry that does not match the empty map, and the test still fails.
            std::map<int, int64_t> expected = {{APPLY_AC, armour_group(target->affected, *s.skill).applies[APPLY_AC]}};
            if (way.hardened)
                for (int apply : {ARMOUR_APPLY_BASH, ARMOUR_APPLY_PIERCE, ARMOUR_APPLY_SLASH})
                    expected[apply] = s.resist;
            EXPECT_EQ(armour_group(target->affected, *s.skill).applies, expected);
            // A forced draw of 3 parts spends the knowledge that helped.
            EXPECT_EQ(caster->pcdata->ancient_knowledge[*s.skill], way.hardened ? 97 : 100);
            target->remove_affect_type(*s.skill);
        }
    }
}

// ---------------------------------------------------------------------------
// Magic cloud

// The glow of faerie fire or fog on the cloud's target, at the level.
void armour_glow(CHAR_DATA* ch, int skill, int level)
{
    // Faerie fire and faerie fog are both given the AFF_FAERIE_FIRE bit, so a test can tell
    // whether a glow is left by looking at one bit, whichever skill made it.
    char_add_affect(ch, JOIN_STRONGER, skill, AFFECT_FROM_SPELL, 10, level, {{APPLY_AFFECT_BITS, AFF_FAERIE_FIRE}});
}

// Lays the chosen glows on the victim, forces the roll, casts the cloud, and then checks the bit,
// the line Pyotr reads and the cloud itself. The fire and fog cases share level 30 and roll 60, so
// the different outcome comes from their thresholds, 60 and 75.
TEST_F(ArmourSpellsTest, MagicCloudPutsOutAFaerieGlow)
{
    const struct {
        const char* what;
        bool on_self;
        int source;
        int fire_level; // 0: none
        int fog_level;
        // Forced just before the cast. 60 and 75 sit exactly on the thresholds and show that a
        // roll equal to the limit already puts the glow out.
        int roll;
        bool gone;          // the glow is out
        const char* seen;   // a line Pyotr reads, without colour
        const char* colour; // its coloured words, or null
    } cases[] = {
        // A player's own race power strips both without a roll.
        {"a race power on oneself", true, AFFECT_FROM_RACESKILL, 100, 100, 1, true,
         "Иван скрывается в клубах тумана.\r\n", nullptr},
        // A cast of the command makes one dispel attempt, even on oneself.
        {"the command on oneself, the roll resists", true, AFFECT_FROM_SPELL, 100, 0, 1, false,
         "Иван скрывается в клубах тумана.\r\n", nullptr},
        // Faerie fire at the cast level yields to a roll of 60 (dispel at 28:
        // it resists below 60); faerie fog does not (dispel at 25: below 75).
        {"faerie fire at level - 2", false, AFFECT_FROM_SPELL, 30, 0, 60, true,
         "Волшебный туман потушил розовую ауру вокруг Марии.\r\n", "{Mрозовую ауру{w"},
        {"faerie fog at level - 5", false, AFFECT_FROM_SPELL, 0, 30, 60, false,
         "Мария скрывается в клубах тумана.\r\n", nullptr},
        {"faerie fog yields to a higher roll", false, AFFECT_FROM_SPELL, 0, 30, 75, true,
         "Волшебный туман рассеял розовый дым вокруг Марии.\r\n", "{Mрозовый дым{w"},
        // A race power on another is only a dispel attempt.
        {"a race power on another", false, AFFECT_FROM_RACESKILL, 100, 0, 1, false,
         "Мария скрывается в клубах тумана.\r\n", nullptr},
    };
    // Only Pyotr's colour is turned on: he is the reader whose coloured words are checked. His
    // text must then go through armour_plain before it is compared with a plain line.
    watcher->act |= PLR_COLOUR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = c.on_self ? caster : target;
        if (c.fire_level)
            armour_glow(victim, gsn_faerie_fire, c.fire_level);
        if (c.fog_level)
            armour_glow(victim, gsn_faerie_fog, c.fog_level);
        forget_output();
        random_set_override(c.roll);

        cast_at(gsn_magic_cloud, 30, caster, victim, c.source);

        EXPECT_EQ((uint64_t(victim->affected_by) & AFF_FAERIE_FIRE) == 0, c.gone);
        const std::string seen = out.take(watcher);
        // Searched for and not compared whole, so other lines Pyotr may read during the same cast
        // do not matter.
        EXPECT_NE(armour_plain(seen).find(c.seen), std::string::npos) << armour_plain(seen);
        if (c.colour) {
            EXPECT_NE(seen.find(coloured(watcher, c.colour)), std::string::npos) << "in its colour";
        }
        EXPECT_TRUE(victim->is_affected(gsn_magic_cloud)) << "the cloud comes either way";
        // Removes all three skills whether or not the case used them, so a glow that survived its
        // dispel cannot leak into the next case.
        for (int skill : {gsn_faerie_fire, gsn_faerie_fog, gsn_magic_cloud})
            victim->remove_affect_type(skill);
    }
}

// Casts the cloud twice, with a glow added in between. Whether the refusal speaks of the glow or
// of the cloud depends on the caster's own glow: he is told of it even when the cloud was cast at
// Maria.
TEST_F(ArmourSpellsTest, MagicCloudAlreadyThereTellsOfTheGlowItCouldNotPutOut)
{
    // Kept as markup and converted for the caster when compared, so the colour of the words is
    // checked along with the words.
    const char* const not_put_out = "Тебе не удалось потушить {Mрозовую ауру{w.\r\n";
    const struct {
        const char* what;
        bool on_self;
        bool caster_glows;
        int roll;
        const char* told; // null: nothing more than the wear-off
    } cases[] = {
        {"a glowing caster whose dispel failed", true, true, 1, not_put_out},
        {"a glowing caster at another", false, true, 1, not_put_out},
        // The dispel put it out: that was the cast's work.
        {"the dispel put it out", true, true, 100, nullptr},
    };
    caster->act |= PLR_COLOUR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = c.on_self ? caster : target;
        // The cloud goes on before any glow, otherwise this first cast could already put the glow
        // out and leave nothing for the second one to fail on.
        cast_at(gsn_magic_cloud, 30, caster, victim);
        if (c.caster_glows)
            armour_glow(caster, gsn_faerie_fire, 30);
        // When the caster is his own victim this adds the same glow again at the same level,
        // joined by JOIN_STRONGER.
        armour_glow(victim, gsn_faerie_fire, 30);
        // Set after the first cast, so the chosen roll decides the dispel of the second: 1 lets
        // the glow resist, 100 puts it out.
        random_set_override(c.roll);
        forget_output();

        cast_at(gsn_magic_cloud, 30, caster, victim);

        const std::string told = out.take(caster);
        // The failure text must be all that the caster reads, with no "already" line about the
        // cloud beside it.
        if (c.told)
            EXPECT_EQ(told, coloured(caster, c.told));
        else
            EXPECT_EQ(told.find("Тебе не удалось"), std::string::npos) << told;
        // Both characters are cleared because a case may leave a glow on the caster and the cloud
        // on Maria.
        for (CHAR_DATA* ch : {caster, target})
            for (int skill : {gsn_faerie_fire, gsn_magic_cloud})
                ch->remove_affect_type(skill);
    }
    // Only the target glows: the caster hears of the cloud.
    cast_at(gsn_magic_cloud, 30, caster, target);
    // Again after the cloud, for the same reason as in the loop. With the roll at 1 the glow
    // resists, yet the caster does not glow himself and so is not told of it.
    armour_glow(target, gsn_faerie_fire, 30);
    random_set_override(1);
    forget_output();
    cast_at(gsn_magic_cloud, 30, caster, target);
    // The caster's colour is still on from the cases above, so the codes are stripped before the
    // comparison.
    EXPECT_EQ(armour_plain(out.take(caster)), "Мария уже скрыта волшебным туманом.\r\n");
}

// The duration is a quarter of the level, at least 5 ticks, and a wind above 10 outdoors divides
// it by the draw. Level 60 gives 15, and 15 / 7 is 2; level 12 gives 3, raised to 5, and 5 / 7 is
// 0.
TEST_F(ArmourSpellsTest, MagicCloudLastsAQuarterOfTheLevelAndLessInAWindOutdoors)
{
    // Makes the temple the sheltered room, so that the strong wind of 50 leaves the full 40 / 4 =
    // 10 ticks there.
    w.temple->room_flags |= ROOM_INDOORS;
    const struct {
        const char* what;
        ROOM_INDEX_DATA* room;
        int wind;
        int level;
        int source;
        int ticks; // -1 permanent
    } cases[] = {
        {"a still day outdoors", w.glade, 0, 40, AFFECT_FROM_SPELL, 10},
        {"a wind of 10 is not enough", w.glade, 10, 40, AFFECT_FROM_SPELL, 10},
        // The forced draw of 5..10 is 7.
        {"a wind above 10", w.glade, 11, 40, AFFECT_FROM_SPELL, 1},
        {"a higher level", w.glade, 50, 60, AFFECT_FROM_SPELL, 2},
        {"at least 5 before the wind", w.glade, 50, 12, AFFECT_FROM_SPELL, 0},
        {"at least 5 without it", w.glade, 0, 12, AFFECT_FROM_SPELL, 5},
        {"indoors the wind does not reach", w.temple, 50, 40, AFFECT_FROM_SPELL, 10},
        {"a worn object's cloud is for ever", w.glade, 50, 40, AFFECT_FROM_EQUIPMENT, -1},
        {"so is a reset's", w.glade, 50, 40, AFFECT_FROM_RESET, -1},
        {"and a race grant's", w.glade, 50, 40, AFFECT_FROM_RACE, -1},
    };
    // Stands in for the draw that divides the duration. 7 lies inside its range and leaves
    // remainders, so the results also show that the division rounds down.
    random_set_override(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world_climate.wind_force = c.wind;
        // An area with a climate of its own could have its own wind, and the value set just above
        // would then prove nothing.
        ASSERT_EQ(c.room->area->climate, nullptr) << "the test sets the world's wind";
        // Maria alone is moved while Ivan stays where he was, so it is the target's room that
        // decides whether the wind reaches the cloud.
        target->put_in_room(c.room, false);
        cast_at(gsn_magic_cloud, c.level, caster, target, c.source);
        const ArmourGroup group = armour_group(target->affected, gsn_magic_cloud);
        // Must hold even for the case of 0 ticks: such a cloud is still put on and is there right
        // after the cast.
        ASSERT_TRUE(group.found);
        // A permanent affect is stored as -1 itself, so that value must not be multiplied into
        // pulses.
        EXPECT_EQ(group.duration, c.ticks < 0 ? -1 : c.ticks * PULSES_PER_TICK);
        target->remove_affect_type(gsn_magic_cloud);
    }
}

// ---------------------------------------------------------------------------
// Sanctuary

TEST_F(ArmourSpellsTest, AnEvilImmortalWearsTheBlackAura)
{
    // The limits are tried from both sides: level 102 against 101 and alignment -350 against -349.
    // Both conditions must hold for the black aura.
    const struct {
        const char* what;
        int level;
        int alignment;
        bool black;
    } cases[] = {
        {"an immortal of -350", 102, -350, true},
        {"a higher immortal", 110, -1000, true},
        {"an immortal of -349", 102, -349, false},
        {"a hero of -1000", 101, -1000, false},
        {"a good immortal", 110, 1000, false},
    };
    // All three read coloured text here: Pyotr sees the cast, Ivan wears the aura, and Maria later
    // tries to cast it on him.
    for (CHAR_DATA* ch : {caster, target, watcher})
        ch->act |= PLR_COLOUR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        caster->level = c.level;
        caster->alignment = c.alignment;
        forget_output();
        // The black aura differs in wording as well as in colour, with capital letters, so the
        // plain text alone already tells the two apart.
        const std::string aura = c.black ? "{DЧёрной Аурой{w" : "{Wбелой аурой{w";
        const std::string aura_plain = c.black ? "Чёрной Аурой" : "белой аурой";

        cast_at(gsn_sanctuary, 30, caster, caster);
        const std::string seen = out.take(watcher);
        EXPECT_EQ(armour_plain(seen), "Иван окружается " + aura_plain + ".\r\n");
        EXPECT_NE(seen.find(coloured(watcher, aura)), std::string::npos) << "in its colour";
        EXPECT_EQ(armour_plain(out.take(caster)), "Ты окружаешься " + aura_plain + ".\r\n");

        // Repeated while the first aura is still on, to reach the refusal, whose wording puts the
        // aura in another case.
        cast_at(gsn_sanctuary, 30, caster, caster);
        EXPECT_EQ(out.take(caster), coloured(caster, c.black ? "Тебя уже окружает {DЧёрная Аура{w.\r\n"
                                                             : "Тебя уже окружает {Wбелая аура{w.\r\n"));
        forget_output();
        // Maria is a neutral mortal, yet she must be told of the black aura when Ivan wears it.
        // The colour follows the wearer, not the one who casts.
        cast_at(gsn_sanctuary, 30, target, caster);
        const std::string told = out.take(target);
        EXPECT_EQ(armour_plain(told), "Иван уже окружён " + aura_plain + ".\r\n");
        EXPECT_NE(told.find(coloured(target, aura)), std::string::npos) << "in its colour";
        caster->remove_affect_type(gsn_sanctuary);
    }
}

// ---------------------------------------------------------------------------
// Protection from evil and from good

TEST_F(ArmourSpellsTest, TheProtectionsAskTheCastersAlignment)
{
    // The "p" of "Добpа" is a Latin letter.
    const char* const no_good_gods = "{wБоги {CДобpа{w не хотят защищать тебя от сил {DЗла{w.\r\n";
    // The mirror of the text above, with the same mixed spelling. Retyping the word in Cyrillic
    // letters would make the comparison fail, though it would look the same.
    const char* const no_evil_gods = "{wБоги {DЗла{w не хотят защищать тебя от сил {CДобpа{w.\r\n";
    // Each protection is tried at its limit, 350 or -350, and one point short of it. The targets
    // include ones of the opposite alignment and ones that would pass the test themselves, to show
    // that the target's alignment plays no part.
    const struct {
        const char* what;
        int* skill;
        int caster_alignment;
        int target_alignment;
        const char* refusal; // null: protected
    } cases[] = {
        {"a good caster", &gsn_protection_evil, 350, 0, nullptr},
        {"a good caster protects an evil target", &gsn_protection_evil, 1000, -1000, nullptr},
        {"a caster short of good", &gsn_protection_evil, 349, 1000, no_good_gods},
        {"an evil caster", &gsn_protection_good, -350, 0, nullptr},
        {"an evil caster protects a good target", &gsn_protection_good, -1000, 1000, nullptr},
        {"a caster short of evil", &gsn_protection_good, -349, -1000, no_evil_gods},
    };
    caster->act |= PLR_COLOUR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        caster->alignment = c.caster_alignment;
        target->alignment = c.target_alignment;
        forget_output();

        cast_at(*c.skill, 30, caster, target);
        // A null refusal stands for a cast that must succeed, so the same field decides both the
        // expected affect and whether a text is compared.
        EXPECT_EQ(target->is_affected(*c.skill), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(out.take(caster), coloured(caster, c.refusal));
            EXPECT_EQ(out.take(target), "");
            // Refused again for the same alignment, but without a word, since the source is a
            // potion.
            cast_at(*c.skill, 30, caster, target, AFFECT_FROM_POTION);
            EXPECT_EQ(out.take(caster), "") << "the refusal speaks";
        }
        target->remove_affect_type(*c.skill);
    }
}

// ---------------------------------------------------------------------------
// Fly

TEST_F(ArmourSpellsTest, AnObjectFliesForLevelPlusThreeTicks)
{
    // Made under water because the spell words the same flight differently there: the torch takes
    // off instead of rising into the air.
    ROOM_INDEX_DATA* pool = w.add_room(w.city, 3060, "Омут");
    pool->sector = SECT_UNDERWATER;
    const struct {
        const char* what;
        ROOM_INDEX_DATA* room; // null: carried by Ivan
        const char* seen;
    } cases[] = {
        {"on the floor under water", pool, "Факел взлетает.\r\n"},
        {"on the floor of the square", w.square, "Факел поднимается в воздух.\r\n"},
        {"in Ivan's hands", nullptr, "Факел поднимается в воздух.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ivan has to stand where the torch is to read the line about it. For the carried torch he
        // goes back to the square, since the cases before moved him.
        caster->put_in_room(c.room ? c.room : w.square, false);
        // A new torch for every case, so none of them begins with the spell already on it.
        OBJ_DATA* torch = c.room ? w.add_object(w.torch_proto, c.room) : w.give_object(w.torch_proto, caster);
        forget_output();

        ASSERT_TRUE(cast_at_obj(gsn_fly, 20, caster, torch));
        EXPECT_EQ(out.take(caster), c.seen);
        // The flag must be set on the object itself, besides the affect that is checked next.
        EXPECT_NE(torch->extra_flags & ITEM_FLY, 0);
        const ArmourGroup group = armour_group(torch->affected, gsn_fly);
        EXPECT_EQ(group.applies, (std::map<int, int64_t>{{APPLY_OBJECT_BITS, ITEM_FLY}}));
        // Cast at level 20, the flight lasts 20 + 3 = 23 ticks.
        EXPECT_EQ(group.duration, 23 * PULSES_PER_TICK);
        EXPECT_EQ(group.level, 20);

        cast_at_obj(gsn_fly, 20, caster, torch);
        EXPECT_EQ(out.take(caster), "Факел уже летает.\r\n");
        // The torch is still flying, so this cast is refused too, but a potion's cast does not say
        // so.
        cast_at_obj(gsn_fly, 20, caster, torch, AFFECT_FROM_POTION);
        EXPECT_EQ(out.take(caster), "") << "quiet for objects";
    }
}

// A flight the spell gave ends with it; a torch made to fly keeps flying.
TEST_F(ArmourSpellsTest, AnObjectsFlightEndsWithTheSpell)
{
    // The plain torch has to come first: the second pass changes the prototype, and nothing in the
    // loop changes it back.
    for (bool made_flying : {false, true}) {
        SCOPED_TRACE(made_flying ? "a flying prototype" : "a plain torch");
        if (made_flying)
            w.torch_proto->extra_flags |= ITEM_FLY;
        // Created after the prototype is changed, because the new torch is expected to take its
        // flags from it.
        OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
        cast_at_obj(gsn_fly, 20, caster, torch);
        ASSERT_NE(torch->extra_flags & ITEM_FLY, 0);

        // True is expected in both passes, so the spell must also land on a torch that flies by
        // nature. The "already flies" refusal is thus about the spell's own affect and not about
        // the flag.
        EXPECT_TRUE(torch->remove_spell(nullptr, gsn_fly));
        EXPECT_EQ((torch->extra_flags & ITEM_FLY) != 0, made_flying);
    }
}

TEST_F(ArmourSpellsTest, ARiderCannotBeMadeToFly)
{
    // The rider and the horse are linked by hand, each pointing to the other, without going
    // through the mounting command.
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    caster->mount = horse;
    horse->rider = caster;
    // The refusal depends on the one who is to fly, not on the caster: Ivan rides in every case,
    // and Maria on foot is refused when she casts at him. Source 0 is told so, a wand is not.
    const struct {
        CHAR_DATA* by;
        int source;
        const char* told;
    } cases[] = {
        {caster, AFFECT_FROM_SPELL, "Не выйдет - ты едешь верхом.\r\n"},
        {target, AFFECT_FROM_SPELL, "Не выйдет - Иван едет верхом.\r\n"},
        {target, 0, "Не выйдет - Иван едет верхом.\r\n"},
        {target, AFFECT_FROM_WAND, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by->name);
        forget_output();
        cast_at(gsn_fly, 30, c.by, caster, c.source);
        EXPECT_EQ(out.take(c.by), c.told);
        // Checked for the wand as well, where silence must not be mistaken for success.
        EXPECT_FALSE(caster->is_affected(gsn_fly));
        EXPECT_EQ(out.take(watcher), "");
    }
    // Both ends of the link are cleared before the fixture is torn down, so neither character is
    // left pointing to the other.
    caster->mount = nullptr;
    horse->rider = nullptr;
}

} // namespace
