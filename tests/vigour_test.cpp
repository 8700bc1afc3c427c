// The spells that quicken, strengthen, enrage, mend, hide and bless: what
// each adds and tells, how a second cast is refused, and how they meet slow,
// tiredness, weakness, calm, berserk, faerie fire and curses.
#include "protect_spells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "effects.h"
#include "forms.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"

#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace vigour_spells {

constexpr int ROLL_HIGH = 512; // every percent roll 100: no dispel is resisted
constexpr int ROLL_LOW = -512; // every percent roll 0: every dispel is resisted
// Used both as the bit the mantle's cast must set and in the affect that the healing test builds
// by hand, so both tests depend on the same value.
constexpr uint64_t AFF_REGENERATION_BIT = 0x10000000;
// Expected for haste and giant strength alike when the opposing affect is of a kind the spell
// cannot touch, such as one held by worn equipment. Output is compared whole, line ending
// included.
constexpr const char* POWERLESS = "Твоя магия тут бессильна.\r\n";
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";

bool text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan casts; Maria is the other target; Oleg (level 20) only watches. All
// stand in the square with their output captured, and every roll is forced
// high unless a test pins another.
class VigourTest : public ::testing::Test {
protected:
    // The roll override in force before the test is remembered before ROLL_HIGH replaces it, and
    // the destructor puts it back, so a test may change the roll freely without affecting the next
    // one.
    VigourTest() : saved_override_(random_override())
    {
        caster = w.ivan;
        maria = w.maria;
        // Oleg is reached through the member petr. He neither casts nor is cast on in most rows,
        // so what he receives is the text for bystanders.
        petr = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
        for (CHAR_DATA* ch : {caster, maria, petr})
            out.attach(ch);
        random_set_override(ROLL_HIGH);
    }
    ~VigourTest() override
    {
        random_set_override(saved_override_);
        // Tests set fighting and master by hand, on one side only. This body runs before the
        // members are destroyed, so the world is taken down without those links.
        for (CHAR_DATA* ch : {caster, maria, petr}) {
            ch->fighting = nullptr;
            ch->master = nullptr;
        }
    }

    // Runs the spell directly, with the same skill, level, victim and source in the context as in
    // the call. The caster is Ivan throughout; victim is null for a spell on the whole room or on
    // an object, and obj is null unless an object is the target.
    void cast(const CastFunctor& spell, int skill, int level, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL,
              OBJ_DATA* obj = nullptr)
    {
        CastContext context(skill, level, caster, victim, source);
        spell.perform(skill, level, caster, victim, obj, source, nullptr, context);
    }

    // Gives the first affect of that skill, or null when find returns a negative index. The
    // pointer leads into the character's own list, so fetch it again after anything that changes
    // the list.
    static const AFFECT* affect_of(CHAR_DATA* ch, int skill)
    {
        const int at = ch->affected.find(skill);
        return at < 0 ? nullptr : &ch->affected[unsigned(at)];
    }

    // A spell that changes several things adds one entry for each, all with the same type. They
    // are copied in list order, so tests can rely on positions: in haste's group, entry 0 holds
    // the bit and entry 1 the Dex.
    static std::vector<AFFECT> group_of(CHAR_DATA* ch, int skill)
    {
        std::vector<AFFECT> group;
        for (const AFFECT& af : ch->affected)
            if (af.type == skill)
                group.push_back(af);
        return group;
    }

    // Places an affect without casting, so a test can choose the origin and level that a spell
    // will meet. Each value in applies becomes its own entry: a bit and a Str penalty make a group
    // of two.
    static void add(CHAR_DATA* ch, int skill, int origin, int level, std::initializer_list<ApplyValue> applies)
    {
        char_add_affect(ch, JOIN_STRONGER, skill, origin, 10, level, applies);
    }

    // Taking the text empties the capture. Calling this after the preparations leaves only the
    // output of the cast under test for the exact comparisons.
    void forget_output()
    {
        for (CHAR_DATA* ch : {caster, maria, petr})
            out.take(ch);
    }

    // Declared before out and therefore destroyed after it, so the characters still exist while
    // the capture attached to them is taken down.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* petr = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// One affect each, and a second cast refused

struct Apply {
    // An entry either sets a flag, with bits filled and modifier 0, or changes a number, with bits
    // 0.
    int apply;
    int modifier;
    uint64_t bits;
};

// What one cast at level 30 does, on the caster himself and on Maria, and
// what the second cast says.
struct SpellRow {
    const char* name;
    const CastFunctor* spell;
    // Holds the address of the skill number, which is read only when the row is run.
    const int* skill;
    // A function rather than a fixed list because the mantle's Hp depend on who receives it; the
    // other rows ignore the victim.
    std::function<std::vector<Apply>(CHAR_DATA* victim)> applies;
    int ticks;
    // The self texts apply when Ivan is his own target: what he reads, what Oleg reads, and what
    // Ivan is told on the second cast.
    const char* self_text;
    const char* self_watcher;
    const char* self_again;
    // The other texts apply when Maria is the target. She, Ivan and Oleg may each read a different
    // wording, as with bless; the refusal of the second cast goes to Ivan.
    const char* other_target;
    const char* other_caster;
    const char* other_watcher;
    const char* other_again;
};

// Each of the seven spells runs twice, on Ivan and on Maria, and every pass casts twice: first to
// check the entries, flags, duration and texts, then to check that the repeat changes nothing and
// is refused aloud.
TEST_F(VigourTest, EachSpellAddsItsAffectOnceAndSaysSoToEveryone)
{
    constexpr int level = 30;
    const SpellRow rows[] = {
        {"haste", &Class_spell_haste::object, &gsn_haste,
         [](CHAR_DATA*) { return std::vector<Apply>{{APPLY_AFFECT_BITS, 0, AFF_HASTE}, {APPLY_DEX, 3, 0}}; }, 12,
         "Ты теперь двигаешься гораздо быстрее.\r\n", "Иван теперь двигается гораздо быстрее.\r\n",
         "Ты не можешь двигаться ещё быстрее!\r\n", "Ты теперь двигаешься гораздо быстрее.\r\n",
         "Мария теперь двигается гораздо быстрее.\r\n", "Мария теперь двигается гораздо быстрее.\r\n",
         "Мария не может двигаться ещё быстрее!\r\n"},
        {"giant strength", &Class_spell_giant_strength::object, &gsn_giant_strength,
         [](CHAR_DATA*) { return std::vector<Apply>{{APPLY_STR, 3, 0}}; }, 24,
         "Твои мускулы дрожат от избытка силы!\r\n", "Мускулы Ивана дрожат от избытка силы.\r\n",
         "Ты не можешь стать ещё сильнее!\r\n", "Твои мускулы дрожат от избытка силы!\r\n", "Мускулы Марии дрожат от избытка силы.\r\n",
         "Мускулы Марии дрожат от избытка силы.\r\n", "Мария не может стать ещё сильнее.\r\n"},
        {"frenzy", &Class_spell_frenzy::object, &gsn_frenzy,
         [](CHAR_DATA*) {
             return std::vector<Apply>{{APPLY_HITROLL, 5, 0}, {APPLY_DAMROLL, 5, 0}, {APPLY_AC, -25, 0}};
         },
         10, "В тебе вспыхивает дикая ярость!\r\n", "В глазах Ивана вспыхивает дикая ярость!\r\n",
         "Ты уже в ярости.\r\n", "В тебе вспыхивает дикая ярость!\r\n", "В глазах Марии вспыхивает дикая ярость!\r\n",
         "В глазах Марии вспыхивает дикая ярость!\r\n", "Мария уже в ярости.\r\n"},
        {"health mantle", &Class_spell_health_mantle::object, &gsn_health_mantle,
         [](CHAR_DATA* victim) {
             // The Hp follow the victim's level, not the cast's: Ivan at level 10 gains 100
             // although the spell is cast at level 30.
             return std::vector<Apply>{{APPLY_AFFECT_BITS, 0, AFF_REGENERATION_BIT}, {APPLY_HIT, 10 * victim->level, 0}};
         },
         10, "Невесомая мантия, сотканная из переливающихся зелёных нитей, окутывает твоё тело.\r\n",
         "Иван окружается облегающей тело пеленой, которая переливается всеми оттенками зелёного.\r\n",
         "Но мантия жизни уже окружает тебя.\r\n",
         "Невесомая мантия, сотканная из переливающихся зелёных нитей, окутывает твоё тело.\r\n",
         "Мария окружается облегающей тело пеленой, которая переливается всеми оттенками зелёного.\r\n",
         "Мария окружается облегающей тело пеленой, которая переливается всеми оттенками зелёного.\r\n",
         "Но мантия жизни уже окружает Марии.\r\n"},
        {"invisibility", &Class_spell_invisibility::object, &gsn_invisibility,
         [](CHAR_DATA*) { return std::vector<Apply>{{APPLY_AFFECT_BITS, 0, AFF_INVISIBLE}}; }, 24,
         "Ты растворяешься в пространстве.\r\n", "Иван растворяется в пространстве.\r\n", "Ты уже невидим.\r\n",
         "Ты растворяешься в пространстве.\r\n", "Мария растворяется в пространстве.\r\n",
         "Мария растворяется в пространстве.\r\n", "Мария уже невидима.\r\n"},
        {"bless", &Class_spell_bless::object, &gsn_bless,
         [](CHAR_DATA*) { return std::vector<Apply>{{APPLY_HITROLL, 3, 0}, {APPLY_SAVES, 3, 0}}; }, 36,
         "Ты получаешь благословение от своего Бога.\r\n", "Иван дарит Ивану благословение своего Бога.\r\n",
         "У тебя уже есть божественное благословение.\r\n", "Ты получаешь благословение от своего Бога.\r\n",
         "Ты даришь Марии благословение твоего Бога.\r\n", "Иван дарит Марии благословение своего Бога.\r\n",
         "У Марии уже есть божественное благословение.\r\n"},
        {"farsight", &Class_spell_farsight::object, &gsn_farsight,
         [](CHAR_DATA*) { return std::vector<Apply>{{APPLY_AFFECT_BITS, 0, AFF_FARSIGHT}}; }, 7,
         "Твой взгляд устремляется вдаль...\r\n", "Иван теперь видит очень далеко.\r\n",
         "Ты хочешь видеть ЕЩЁ дальше???\r\n", "Твой взгляд устремляется вдаль...\r\n",
         "Мария теперь видит очень далеко.\r\n", "Мария теперь видит очень далеко.\r\n",
         "Мария не может видеть ещё дальше.\r\n"},
    };
    for (const SpellRow& row : rows) {
        for (bool on_self : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (on_self ? " on himself" : " on Maria"));
            CHAR_DATA* victim = on_self ? caster : maria;
            // Both are stripped, since either may carry an affect from the pass before. Releasing
            // the list is followed by recalc so that flags and stats derived from it start afresh
            // as well.
            for (CHAR_DATA* ch : {caster, maria})
                ch->affected.release(), ch->recalc();
            // He sees whom he made invisible.
            add(caster, gsn_detect_invis, AFFECT_FROM_SPELL, level, {{APPLY_AFFECT_BITS, int64_t(AFF_DETECT_INVIS)}});
            forget_output();

            cast(*row.spell, *row.skill, level, victim);
            const std::vector<AFFECT> group = group_of(victim, *row.skill);
            const std::vector<Apply> expected = row.applies(victim);
            // Stops here on a mismatch, because the loop reads expected by the group's indexes and
            // the duration check needs an entry 0. Order counts: entries are compared position by
            // position.
            ASSERT_EQ(group.size(), expected.size());
            for (size_t i = 0; i < group.size(); ++i) {
                EXPECT_EQ(group[i].apply, expected[i].apply) << i;
                EXPECT_EQ(group[i].modifier, expected[i].modifier) << i;
                EXPECT_EQ(group[i].bitvector, expected[i].bits) << i;
                EXPECT_EQ(group[i].level, level) << i;
                EXPECT_EQ(group[i].origin, AFFECT_FROM_SPELL) << i;
            }
            // Table durations are in ticks and affects count pulses, so haste's 12 becomes 12 *
            // PULSES_PER_TICK.
            EXPECT_EQ(group[0].duration, row.ticks * PULSES_PER_TICK);
            for (const Apply& a : expected) {
                // A flag must also reach the character's combined flags, not just the list entry.
                // Entries without bits are skipped, as a mask of 0 could never match.
                if (a.bits) {
                    EXPECT_TRUE(uint64_t(victim->affected_by) & a.bits);
                }
            }
            if (on_self) {
                EXPECT_EQ(out.take(caster), row.self_text);
                EXPECT_EQ(out.take(petr), row.self_watcher);
            } else {
                EXPECT_EQ(out.take(maria), row.other_target);
                EXPECT_EQ(out.take(caster), row.other_caster);
                EXPECT_EQ(out.take(petr), row.other_watcher);
            }

            // A second cast of the same strength does not stack.
            cast(*row.spell, *row.skill, level, victim);
            // Stacking would show as a doubled group, for example four haste entries instead of
            // two.
            EXPECT_EQ(group_of(victim, *row.skill).size(), group.size());
            EXPECT_EQ(affect_of(victim, *row.skill)->level, level);
            EXPECT_EQ(out.take(caster), on_self ? row.self_again : row.other_again);
            EXPECT_EQ(out.take(petr), "");
        }
    }
}

// The first potion puts the affect on Maria and its output is thrown away; the second meets the
// affect already there. With a spell as the source Ivan would be told so, but with a potion he
// must read nothing.
TEST_F(VigourTest, AnObjectsCastStaysQuietWhereTheCasterWouldBeTold)
{
    struct Case {
        const char* name;
        const CastFunctor* spell;
        const int* skill;
    };
    const Case cases[] = {
        {"haste (speaking)", &Class_spell_haste::object, &gsn_haste},
        {"giant strength (quiet for objects)", &Class_spell_giant_strength::object, &gsn_giant_strength},
        {"frenzy (quiet for objects)", &Class_spell_frenzy::object, &gsn_frenzy},
        {"invisibility (speaking)", &Class_spell_invisibility::object, &gsn_invisibility},
        {"bless (quiet for objects)", &Class_spell_bless::object, &gsn_bless},
        {"farsight (not silent)", &Class_spell_farsight::object, &gsn_farsight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cast(*c.spell, *c.skill, 30, maria, AFFECT_FROM_POTION);
        forget_output();
        cast(*c.spell, *c.skill, 30, maria, AFFECT_FROM_POTION);
        EXPECT_EQ(out.take(caster), "");
    }
}

// ---------------------------------------------------------------------------
// Haste and slow

TEST_F(VigourTest, HasteOnASlowedTargetDispelsOrOvercomesTheSlow)
{
    struct Case {
        const char* name;
        int slow_skill;  // of the group holding the slow bit
        int slow_origin;
        int source;
        int roll;
        bool slowed_after;
        bool hasted_after;
        const char* caster_text;
    };
    // The slow's origin is looked at first: a race's slow defeats even a race power. Past that, a
    // race power needs no roll, as ROLL_LOW shows, and hastes in the same cast. An ordinary spell
    // must win the dispel and then ends, so Maria is neither slow nor hasted and a second cast
    // would be needed to hasten her.
    const Case cases[] = {
        {"a slow of a worn object", gsn_slow, AFFECT_FROM_EQUIPMENT, AFFECT_FROM_SPELL, ROLL_HIGH, true, false,
         POWERLESS},
        {"a race's slow", gsn_slow, AFFECT_FROM_RACESKILL, AFFECT_FROM_RACESKILL, ROLL_HIGH, true, false, POWERLESS},
        {"the bit without a slow spell", gsn_vorpal_slow, AFFECT_FROM_SPELL, AFFECT_FROM_SPELL, ROLL_HIGH, true, false,
         POWERLESS},
        {"a race power strips the slow and hastes", gsn_slow, AFFECT_FROM_SPELL, AFFECT_FROM_RACESKILL, ROLL_LOW,
         false, true, "Мария теперь двигается гораздо быстрее.\r\n"},
        {"a spell dispels the slow and ends", gsn_slow, AFFECT_FROM_SPELL, AFFECT_FROM_SPELL, ROLL_HIGH, false, false,
         "Мария больше не двигается медленно.\r\n"},
        {"a spell that fails to dispel says so", gsn_slow, AFFECT_FROM_SPELL, AFFECT_FROM_SPELL, ROLL_LOW, true, false,
         NOTHING_CAME_OF_IT},
        {"a wand that fails is quiet", gsn_slow, AFFECT_FROM_SPELL, AFFECT_FROM_WAND, ROLL_LOW, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maria->affected.release();
        add(maria, c.slow_skill, c.slow_origin, 30, {{APPLY_AFFECT_BITS, int64_t(AFF_SLOW)}, {APPLY_DEX, -3}});
        forget_output();
        // Set only after the slow is in place, so the row's roll governs the cast alone.
        random_set_override(c.roll);

        cast(Class_spell_haste::object, gsn_haste, 30, maria, c.source);
        EXPECT_EQ(bool(uint64_t(maria->affected_by) & AFF_SLOW), c.slowed_after);
        // The list entry and the combined flag are checked separately, since a spell could leave
        // one without the other.
        EXPECT_EQ(maria->is_affected(gsn_haste), c.hasted_after);
        EXPECT_EQ(bool(uint64_t(maria->affected_by) & AFF_HASTE), c.hasted_after);
        EXPECT_EQ(out.take(caster), c.caster_text);
    }
}

TEST_F(VigourTest, HasteAndStrengthGrowAStepAtLevels18And25And32)
{
    // Levels come in pairs on either side of a step: 17 gives 1 and 18 gives 2, 24 gives 2 and 25
    // gives 3, 31 gives 3 and 32 gives 4.
    const int levels[] = {17, 18, 24, 25, 31, 32};
    const int bonuses[] = {1, 2, 2, 3, 3, 4};
    for (size_t i = 0; i < std::size(levels); ++i) {
        SCOPED_TRACE(levels[i]);
        // Without this the affects of the previous level would still be there and the next casts
        // would meet them instead of a bare target.
        maria->affected.release();
        cast(Class_spell_haste::object, gsn_haste, levels[i], maria);
        cast(Class_spell_giant_strength::object, gsn_giant_strength, levels[i], maria);
        const std::vector<AFFECT> haste = group_of(maria, gsn_haste);
        ASSERT_EQ(haste.size(), 2u);
        // Entry 0 of haste is its flag, so the Dex bonus is in entry 1. Giant strength has a
        // single entry, which affect_of finds directly.
        EXPECT_EQ(haste[1].modifier, bonuses[i]);
        ASSERT_NE(affect_of(maria, gsn_giant_strength), nullptr);
        EXPECT_EQ(affect_of(maria, gsn_giant_strength)->modifier, bonuses[i]);
    }
}

// ---------------------------------------------------------------------------
// Giant strength, tiredness and weakness

TEST_F(VigourTest, GiantStrengthFirstLiftsTirednessOrWeakness)
{
    struct Case {
        const char* name;
        int ailment;    // gsn_tiredness or gsn_weaken
        int origin;     // of the ailment
        int penalty;    // its Str
        int level;
        int source;
        int roll;
        bool ailing_after;
        int penalty_after;
        bool stronger;  // the spell went on to add its Str
        const char* caster_text;
    };
    // Relief from weakness equals the bonus the spell would give at that level: 3 at level 30, 2
    // at levels 18 and 24. A penalty of -3 is thus gone at 30 but becomes -1 at 24, and -2 is gone
    // at 18. Tiredness depends on the roll instead, with 50 and 51 on either side of the limit. An
    // ordinary cast is used up by the relief; only the race power goes on to add Str.
    const Case cases[] = {
        {"tiredness goes on a roll above 50", gsn_tiredness, AFFECT_FROM_SPELL, -3, 30, AFFECT_FROM_SPELL, 51,
         false, 0, false, ""},
        {"tiredness eases on a roll of 50", gsn_tiredness, AFFECT_FROM_SPELL, -3, 30, AFFECT_FROM_SPELL, 50, true,
         -3, false, "Мария теперь выглядит чуть-чуть бодрее.\r\n"},
        {"a worn tiredness", gsn_tiredness, AFFECT_FROM_EQUIPMENT, -3, 30, AFFECT_FROM_SPELL, 51, true, -3, false,
         POWERLESS},
        {"a weakness of 3 goes at level 30", gsn_weaken, AFFECT_FROM_SPELL, -3, 30, AFFECT_FROM_SPELL, ROLL_HIGH,
         false, 0, false, "Мария выглядит сильнее.\r\n"},
        {"a weakness of 3 drops to 1 at level 24", gsn_weaken, AFFECT_FROM_SPELL, -3, 24, AFFECT_FROM_SPELL,
         ROLL_HIGH, true, -1, false, "Мария теперь выглядит чуть-чуть сильнее.\r\n"},
        {"a weakness of 3 drops to 1 at level 18", gsn_weaken, AFFECT_FROM_SPELL, -3, 18, AFFECT_FROM_SPELL,
         ROLL_HIGH, true, -1, false, "Мария теперь выглядит чуть-чуть сильнее.\r\n"},
        {"a weakness of 2 goes at level 18", gsn_weaken, AFFECT_FROM_SPELL, -2, 18, AFFECT_FROM_SPELL, ROLL_HIGH,
         false, 0, false, "Мария выглядит сильнее.\r\n"},
        {"a race power strips the weakness and strengthens", gsn_weaken, AFFECT_FROM_SPELL, -5, 10,
         AFFECT_FROM_RACESKILL, ROLL_HIGH, false, 0, true, "Мускулы Марии дрожат от избытка силы.\r\n"},
        {"a worn weakness", gsn_weaken, AFFECT_FROM_EQUIPMENT, -1, 30, AFFECT_FROM_SPELL, ROLL_HIGH, true, -1, false,
         POWERLESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maria->affected.release();
        // The flag has to match the ailment, because the same bit is used both to set up the row
        // and to check whether the ailment is still there.
        const uint64_t bit = c.ailment == gsn_weaken ? AFF_WEAKEN : AFF_TIREDNESS;
        add(maria, c.ailment, c.origin, 30, {{APPLY_AFFECT_BITS, int64_t(bit)}, {APPLY_STR, c.penalty}});
        // Read after the ailment was added, so it already includes the penalty.
        const int str_before = maria->mod_stat[STAT_STR];
        forget_output();
        random_set_override(c.roll);

        cast(Class_spell_giant_strength::object, gsn_giant_strength, c.level, maria, c.source);
        EXPECT_EQ(bool(uint64_t(maria->affected_by) & bit), c.ailing_after);
        const std::vector<AFFECT> ailment = group_of(maria, c.ailment);
        EXPECT_EQ(ailment.size(), c.ailing_after ? 2u : 0u);
        // Guards the access to entry 1, the Str; entry 0 is the ailment's flag.
        if (c.ailing_after && ailment.size() == 2) {
            EXPECT_EQ(ailment[1].modifier, c.penalty_after);
            // The character's stat must follow the eased entry. With -3 eased to -1 the change is
            // -1 - -3 = +2. Eased tiredness keeps its -3, so there the stat must not move.
            EXPECT_EQ(maria->mod_stat[STAT_STR], str_before + c.penalty_after - c.penalty) << "the eased Str counts";
        }
        EXPECT_EQ(maria->is_affected(gsn_giant_strength), c.stronger);
        EXPECT_EQ(out.take(caster), c.caster_text);
    }
}

TEST_F(VigourTest, GiantStrengthOnHimselfSpeaksToTheCaster)
{
    // He carries both ailments at once, which shows their order: the first cast deals with
    // tiredness only and does not mention the weakness.
    add(caster, gsn_weaken, AFFECT_FROM_SPELL, 30, {{APPLY_AFFECT_BITS, int64_t(AFF_WEAKEN)}, {APPLY_STR, -4}});
    add(caster, gsn_tiredness, AFFECT_FROM_SPELL, 30, {{APPLY_AFFECT_BITS, int64_t(AFF_TIREDNESS)}});
    random_set_override(50);
    cast(Class_spell_giant_strength::object, gsn_giant_strength, 20, caster);
    EXPECT_EQ(out.take(caster), "Ты чувствуешь себя чуть-чуть бодрее.\r\n");
    // A roll of 50 only eased the tiredness, so it is removed by hand; otherwise the next cast
    // would meet it again and never reach the weakness. At level 20 the relief is 2, so -4 is
    // eased but not lifted.
    caster->remove_affect_type(gsn_tiredness);
    cast(Class_spell_giant_strength::object, gsn_giant_strength, 20, caster);
    EXPECT_EQ(out.take(caster), "Ты чувствуешь себя чуть-чуть сильнее.\r\n");
}

// ---------------------------------------------------------------------------
// Frenzy, calm and berserk

TEST_F(VigourTest, FrenzyMeetsCalmAndBerserk)
{
    struct Case {
        const char* name;
        int state;     // gsn_calm, gsn_berserk or 0
        int source;
        int roll;
        bool on_self;
        bool frenzied;
        bool calm_after;
        const char* caster_text;
    };
    // Calm has to be broken by a roll before frenzy can enter, and a worn object does not even
    // try. Unlike haste after a slow, a frenzy that breaks the calm takes hold in the same cast.
    // Berserk is refused with the words used for someone already in frenzy.
    const Case cases[] = {
        {"a worn object leaves the calm alone", gsn_calm, AFFECT_FROM_EQUIPMENT, ROLL_HIGH, false, false, true, ""},
        {"a calm that holds", gsn_calm, AFFECT_FROM_SPELL, ROLL_LOW, false, false, true,
         "Мария не хочет ни с кем сражаться.\r\n"},
        {"a calm that holds, on himself", gsn_calm, AFFECT_FROM_SPELL, ROLL_LOW, true, false, true,
         "Почему бы тебе не расслабиться на мгновение?\r\n"},
        {"a calm that holds against a scroll", gsn_calm, AFFECT_FROM_SCROLL, ROLL_LOW, false, false, true, ""},
        {"a broken calm lets the frenzy in", gsn_calm, AFFECT_FROM_SPELL, ROLL_HIGH, false, true, false,
         "В глазах Марии вспыхивает дикая ярость!\r\n"},
        {"berserk", gsn_berserk, AFFECT_FROM_SPELL, ROLL_HIGH, false, false, false, "Мария уже в ярости.\r\n"},
        {"berserk, on himself", gsn_berserk, AFFECT_FROM_SPELL, ROLL_HIGH, true, false, false, "Ты уже в ярости.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHAR_DATA* victim = c.on_self ? caster : maria;
        victim->affected.release();
        const uint64_t bit = c.state == gsn_calm ? AFF_CALM : AFF_BERSERK;
        add(victim, c.state, AFFECT_FROM_SPELL, 30, {{APPLY_AFFECT_BITS, int64_t(bit)}});
        forget_output();
        random_set_override(c.roll);

        cast(Class_spell_frenzy::object, gsn_frenzy, 30, victim, c.source);
        EXPECT_EQ(victim->is_affected(gsn_frenzy), c.frenzied);
        EXPECT_EQ(bool(uint64_t(victim->affected_by) & AFF_CALM), c.calm_after);
        // Searched for within the output, not compared whole, so other lines around the expected
        // one do not matter.
        EXPECT_TRUE(text_has(out.take(caster), c.caster_text));
    }
}

// The two do not add up: once frenzy has taken hold, the holy rage and its hitroll must be gone.
TEST_F(VigourTest, FrenzyTakesTheHolyRageAway)
{
    add(maria, gsn_holy_rage, AFFECT_FROM_SPELL, 30, {{APPLY_HITROLL, 2}});
    cast(Class_spell_frenzy::object, gsn_frenzy, 30, maria);
    EXPECT_TRUE(maria->is_affected(gsn_frenzy));
    EXPECT_FALSE(maria->is_affected(gsn_holy_rage));
}

// ---------------------------------------------------------------------------
// The health mantle's healing

TEST_F(VigourTest, TheHealthMantleHealsFiveTimesTheLevelByTheFormsFactor)
{
    FormPrototypes forms(w);
    const auto [stronger, stronger_factor, weaker] = forms.by_hit_factor();
    // A form number of 0 stands for his own body in the table below, so a form that was not found
    // would quietly repeat the first row. The test stops instead.
    ASSERT_NE(stronger, 0);
    ASSERT_NE(weaker, 0);

    struct Case {
        const char* name;
        int form; // 0: his own body
        int below_max; // hit points missing once the mantle is on
        // Healing is limited by the missing points (20 missing, 20 healed). A form's factor may
        // raise the 50, rounded to the nearest whole number, but never lowers it.
        int healed;
    };
    // Ivan is of level 10: 50 hit points in his own body.
    const Case cases[] = {
        {"his own body", 0, 1000, 50},
        {"never beyond the maximum", 0, 20, 20},
        {"a form that takes more", stronger, 1000, int(std::lround(50 * stronger_factor))},
        {"a form that would take less takes the same", weaker, 1000, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the change of form, so that whatever the form brings is not stripped along
        // with the previous row's affects.
        caster->affected.release();
        if (c.form)
            forms.put_in_form(caster, c.form);
        // A large base leaves room for 1000 missing points without bringing him down to zero;
        // recalc then carries it into the maximum.
        caster->perm_hit = 2000;
        caster->recalc();
        // The mantle's Hp raise the maximum first.
        char_add_affect(caster, JOIN_STRONGER, gsn_health_mantle, AFFECT_FROM_SPELL, 10, 30,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_REGENERATION_BIT)}, {APPLY_HIT, 100}});
        // A trial run: the same flag and 100 Hp (10 * level 10) are added only to learn the
        // maximum that the cast will produce in this form.
        const int max_with_mantle = caster->max_hit;
        // Taken off again, since a mantle already in place would make the cast refuse.
        caster->remove_affect_type(gsn_health_mantle);
        // Measured from the maximum with the mantle on, so for a moment hit can exceed the bare
        // one: with 20 missing in his own body it stands 80 above. This works because the cast
        // raises the maximum before it heals.
        caster->hit = max_with_mantle - c.below_max;

        cast(Class_spell_health_mantle::object, gsn_health_mantle, 30, caster);
        EXPECT_EQ(caster->max_hit, max_with_mantle);
        EXPECT_EQ(caster->hit, max_with_mantle - c.below_max + c.healed);
    }
}

// ---------------------------------------------------------------------------
// Invisibility and mass invis

TEST_F(VigourTest, FaerieFireKeepsEveryoneVisible)
{
    add(maria, gsn_faerie_fire, AFFECT_FROM_SPELL, 30, {{APPLY_AFFECT_BITS, int64_t(AFF_FAERIE_FIRE)}});
    cast(Class_spell_invisibility::object, gsn_invisibility, 30, maria);
    EXPECT_FALSE(maria->is_affected(gsn_invisibility));
    EXPECT_EQ(out.take(maria), "Розовая аура мешает тебе исчезнуть.\r\n");
    EXPECT_EQ(out.take(petr), "Розовая аура мешает Марии исчезнуть.\r\n");

    cast(Class_spell_mass_invis::object, gsn_mass_invis, 30, nullptr);
    EXPECT_FALSE(maria->is_affected(gsn_invisibility));
    EXPECT_TRUE(caster->is_affected(gsn_invisibility));
    EXPECT_TRUE(petr->is_affected(gsn_invisibility));
    // Maria is not told anything about herself here; she only reads who vanished. Oleg, who
    // entered the square last, comes before Ivan.
    EXPECT_EQ(out.take(maria), "Олег медленно растворяется в пространстве.\r\n"
                               "Иван медленно растворяется в пространстве.\r\n");
}

TEST_F(VigourTest, MassInvisHidesTheMortalsNotYetHiddenAtHalfTheLevel)
{
    // At level 102 he stands for the immortals, whom the spell must leave out.
    CHAR_DATA* god = w.add_player("Odin", "Один||а|у|а|ом|е", SEX_MALE, 102, w.square);
    // Mobiles are hidden just as players are, which is why the wolf is checked together with the
    // caster.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    out.attach(god);
    add(petr, gsn_masquerade, AFFECT_FROM_SPELL, 30, {{APPLY_AFFECT_BITS, int64_t(AFF_MASQUERADE)}});
    add(maria, gsn_invisibility, AFFECT_FROM_SPELL, 5, {{APPLY_AFFECT_BITS, int64_t(AFF_INVISIBLE)}});

    cast(Class_spell_mass_invis::object, gsn_mass_invis, 31, nullptr);
    for (CHAR_DATA* hidden : {caster, wolf}) {
        const AFFECT* af = affect_of(hidden, gsn_invisibility);
        ASSERT_NE(af, nullptr);
        // Half of 31 in whole numbers: 15, with the remainder dropped.
        EXPECT_EQ(af->level, 15);
        // The affect is filed under gsn_invisibility, but its duration comes from the table entry
        // of the mass spell. Looking it up under gsn_mass_invis would find nothing.
        EXPECT_EQ(af->duration, skill_table[gsn_mass_invis].duration * PULSES_PER_TICK);
        EXPECT_EQ(af->bitvector, AFF_INVISIBLE);
    }
    EXPECT_FALSE(god->is_affected(gsn_invisibility)) << "immortals are passed by";
    EXPECT_FALSE(petr->is_affected(gsn_invisibility)) << "a masquerade is passed by";
    EXPECT_EQ(affect_of(maria, gsn_invisibility)->level, 5) << "one already invisible keeps her own";
    // The caster reads about the others and himself in the order they vanish, then the closing
    // line that only he receives. Nothing appears for the three who were passed by.
    EXPECT_EQ(out.take(caster), "Волчица медленно растворяется в пространстве.\r\n"
                                "Ты медленно растворяешься в пространстве.\r\n"
                                "Заклинание удалось.\r\n");
    // Those who cannot see the invisible still see them go.
    EXPECT_EQ(out.take(petr), "Волчица медленно растворяется в пространстве.\r\n"
                              "Иван медленно растворяется в пространстве.\r\n");
}

TEST_F(VigourTest, ACharmedCasterNeitherHidesHisMasterNorTheRoom)
{
    // The refusal depends on who the target is: the master may not be hidden by his charmed
    // servant, while Oleg may be. Mass invisibility, which would reach the master too, hides
    // nobody, not even the caster.
    caster->master = maria;
    add(caster, gsn_charm_person, AFFECT_FROM_SPELL, 30, {{APPLY_AFFECT_BITS, int64_t(AFF_CHARM)}});
    cast(Class_spell_invisibility::object, gsn_invisibility, 30, maria);
    cast(Class_spell_mass_invis::object, gsn_mass_invis, 30, nullptr);
    for (CHAR_DATA* ch : {caster, maria, petr})
        EXPECT_FALSE(ch->is_affected(gsn_invisibility));
    // Both refusals are silent, so the master's protection is not explained to the caster.
    EXPECT_EQ(out.take(caster), "");

    // Anyone else he may hide.
    cast(Class_spell_invisibility::object, gsn_invisibility, 30, petr);
    EXPECT_TRUE(petr->is_affected(gsn_invisibility));
}

TEST_F(VigourTest, InvisibilityOnAnObject)
{
    struct Case {
        const char* name;
        int64_t wear;
        int64_t extra;
        bool invisible_after;
        bool glowing_after;
        const char* caster_text;
    };
    const Case cases[] = {
        {"a glowing object fades and stops glowing", ITEM_TAKE, ITEM_GLOW, true, false,
         "Факел медленно исчезает.\r\n"},
        {"one that cannot be taken", 0, ITEM_GLOW, false, true, NOTHING_CAME_OF_IT},
        {"one invisible already", ITEM_TAKE, ITEM_INVIS, true, false, "Факел уже невидим.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* torch = w.give_object(w.torch_proto, caster);
        // Assigned outright, so whether the torch can be taken depends on the row alone. The extra
        // flags are only added to those of the prototype, and the last row therefore counts on a
        // torch that does not glow by itself.
        torch->wear_flags = c.wear;
        torch->extra_flags |= c.extra;
        forget_output();

        // With no character as the target, the spell works on the object passed last.
        cast(Class_spell_invisibility::object, gsn_invisibility, 30, nullptr, AFFECT_FROM_SPELL, torch);
        EXPECT_EQ(bool(torch->extra_flags & ITEM_INVIS), c.invisible_after);
        EXPECT_EQ(bool(torch->extra_flags & ITEM_GLOW), c.glowing_after);
        EXPECT_EQ(out.take(caster), c.caster_text);
        // Picks the one row in which the spell actually took hold; the torch that was invisible
        // from the start has only the flag and no affect to look for.
        if (c.extra == ITEM_GLOW && c.invisible_after) {
            const int at = torch->affected.find(gsn_invisibility);
            ASSERT_GE(at, 0);
            // Objects stay hidden for 42 ticks, longer than the 24 ticks a character gets from the
            // same spell.
            EXPECT_EQ(torch->affected[unsigned(at)].duration, 42 * PULSES_PER_TICK);
            EXPECT_EQ(out.take(petr), "Факел медленно исчезает.\r\n") << "everybody sees it go";
        }
    }
}

// ---------------------------------------------------------------------------
// Bless

TEST_F(VigourTest, BlessWaitsForAFightToEnd)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // Only Maria's side of the fight is set, which is all the spell needs in order to refuse.
    maria->fighting = wolf;
    for (int source : {AFFECT_FROM_SPELL, AFFECT_FROM_WAND}) {
        SCOPED_TRACE(source);
        cast(Class_spell_bless::object, gsn_bless, 30, maria, source);
        EXPECT_FALSE(maria->is_affected(gsn_bless));
        // Refused with either source, but only the caster of a spell is told to wait; the wand
        // stays quiet.
        EXPECT_EQ(out.take(caster),
                  source == AFFECT_FROM_SPELL ? "Погоди... Подерётся, потом попробуешь ещё раз.\r\n" : "");
    }
    // A fighter blesses himself.
    caster->fighting = wolf;
    // The wait applies to blessing someone else. Being in a fight himself does not stop Ivan from
    // blessing himself.
    cast(Class_spell_bless::object, gsn_bless, 30, caster);
    EXPECT_TRUE(caster->is_affected(gsn_bless));
}

TEST_F(VigourTest, BlessCleansesACurseOrBlessesTheObject)
{
    struct Case {
        const char* name;
        bool cursed;
        int roll;
        bool cursed_after;
        bool blessed_after;
        const char* caster_text;
    };
    // A cursed object is only ever cleansed by one cast, never blessed in the same go, whether the
    // curse yields or not. Without a curse no roll is needed, as the blessing with ROLL_LOW shows.
    const Case cases[] = {
        {"a curse driven out", true, ROLL_HIGH, false, false, "Факел отсвечивает бледно-голубым.\r\n"},
        {"a curse too strong", true, ROLL_LOW, true, false, "Зло в факеле слишком сильно, ты не смог изгнать его.\r\n"},
        {"an object without a curse", false, ROLL_LOW, false, true, "Факел окружается ореолом святости.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* torch = w.give_object(w.torch_proto, caster);
        if (c.cursed) {
            // Two curses of different origin are laid on, so the successful row also shows that a
            // single cast clears both and not just the first one found.
            obj_effect_curse(torch, AFFECT_FROM_SPELL, 10, 30);
            obj_effect_curse(torch, AFFECT_FROM_SCROLL, 10, 30);
        }
        forget_output();
        random_set_override(c.roll);

        cast(Class_spell_bless::object, gsn_bless, 30, nullptr, AFFECT_FROM_SPELL, torch);
        EXPECT_EQ(torch->affected.find(gsn_curse) >= 0, c.cursed_after);
        // The flag on the object must agree with its list of affects: it goes when no curse is
        // left and stays while one remains.
        EXPECT_EQ(bool(torch->extra_flags & ITEM_CURSE), c.cursed_after);
        EXPECT_EQ(torch->affected.find(gsn_bless) >= 0, c.blessed_after);
        EXPECT_EQ(out.take(caster), c.caster_text);
        if (c.blessed_after) {
            EXPECT_EQ(torch->affected[unsigned(torch->affected.find(gsn_bless))].duration, 36 * PULSES_PER_TICK);
            // The same 36 ticks as on a character, and a second cast is likewise refused with a
            // message.
            cast(Class_spell_bless::object, gsn_bless, 30, nullptr, AFFECT_FROM_SPELL, torch);
            EXPECT_EQ(out.take(caster), "Факел уже освящён.\r\n");
        }
    }
}

} // namespace vigour_spells
