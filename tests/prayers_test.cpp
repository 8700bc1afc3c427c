// The paladins' prayers and helping spells: the prayer for mana, the mirror
// and the mana shield, taking another's pain, sharing health, the sparks
// that lengthen protections, the great blessing and the holy light.
#include "paladin_spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "comm.h"
#include "effects.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

namespace {

// Holds the complete line with its ending, because the accept pain test compares the whole
// captured output with it. The divided health test only looks for it inside what was heard.
constexpr const char* IMPOSSIBLE = "Это невозможно.\r\n";
// Compared with the caster's entire output, so one extra message from a refused cast makes the
// comparison fail.
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";

// A plain byte-for-byte search, so case, spacing and punctuation must match. An empty part is
// found in any text.
bool text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan (level 10) is an inquisitor paladin in the square; Maria stands
// beside him. Both are heard.
class PrayersTest : public ::testing::Test {
protected:
    // Remembers the random override that was in force before the test, so the destructor can put
    // it back. Without this, the roll fixed by the jalinne test would go on deciding rolls in
    // later tests.
    PrayersTest() : saved_override_(random_override())
    {
        paladin = w.ivan;
        // Both the class bit and the facet are set, because the otini test later clears the bit
        // alone and expects the resistances to drop to 0.
        paladin->act |= ACT_PALADIN;
        paladin->pcdata->facet = FACET_INQUISITOR;
        other = w.maria;
        out.attach(paladin);
        out.attach(other);
    }
    ~PrayersTest() override { random_set_override(saved_override_); }

    // Runs the two stages of a spell by hand with one shared context. When precheck refuses,
    // perform is not called and the result is false. The tests here ignore that result and judge
    // by state and messages, so a refusal shows up as unchanged values.
    template <typename Spell>
    bool cast(const Spell& spell, int skill, int level, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        CastContext context(skill, level, paladin, victim, source);
        if (!spell.precheck(skill, level, paladin, victim, nullptr, source, nullptr, context))
            return false;
        spell.perform(skill, level, paladin, victim, nullptr, source, nullptr, context);
        return true;
    }

    // Gives the character the stat's current value, or fails the test.
    void set_wisdom(CHAR_DATA* ch, int value)
    {
        ch->perm_stat[STAT_WIS] = value;
        // The modifier is cleared so that the permanent value alone decides the current one,
        // whatever was there before.
        ch->mod_stat[STAT_WIS] = 0;
        // Checks that the wanted value really took effect, since the expected durations are worked
        // out from it. A failed ASSERT leaves only this helper; the calling test is marked as
        // failed but goes on running.
        ASSERT_EQ(current_stat(ch, STAT_WIS), value);
    }

    // Gives the modifier of the first record that matches both skill and apply, or -1 when there
    // is none. That keeps a record with modifier 0 apart from a missing record, which the otini
    // test depends on.
    int modifier_at(CHAR_DATA* ch, int skill, int apply)
    {
        for (const AFFECT& af : ch->affected)
            if (af.type == skill && af.apply == apply)
                return af.modifier;
        return -1;
    }

    // Declared before the capture, so it is destroyed after it: the characters outlive the object
    // attached to them. The two pointers below only refer to characters of this world and own
    // nothing.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* paladin = nullptr;
    CHAR_DATA* other = nullptr;

private:
    // Members are initialised in the order of declaration, so this is read after the world and the
    // capture have been built.
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Prayer jalinne

enum class Excitement { None, Strong, AfterFight };

// One row of the table. When heard_energy is false the test expects the message that nothing
// happened, even in rows where 7 mana is gained.
struct JalinneCase {
    const char* name;
    int position;
    int mana;
    Excitement excitement;
    int roll;
    int expected_mana;
    bool heard_energy;
};

TEST_F(PrayersTest, JalinneGainsByChanceAndPositionAndNeverPassesTheMaximum)
{
    // The maximum is 1000, so a half is 500 and a quarter 250: 200 becomes 700 standing and 450
    // asleep or fighting. Otherwise the gain is 7, and 995 + 7 is cut to 1000. Rolls 30 and 31
    // stand on either side of the chance under adrenaline, while after a fight even a roll of 1
    // fails.
    const JalinneCase cases[] = {
        {"near full mana gives only 7", POS_STANDING, 991, Excitement::None, 1, 998, false},
        {"and never beyond the maximum", POS_STANDING, 995, Excitement::None, 1, 1000, false},
        {"resting above half fills up", POS_RESTING, 600, Excitement::None, 100, 1000, true},
        {"sitting above half fills up", POS_SITTING, 600, Excitement::None, 100, 1000, true},
        {"standing above half gets 7", POS_STANDING, 600, Excitement::None, 1, 607, false},
        {"standing below half gains half", POS_STANDING, 200, Excitement::None, 100, 700, true},
        {"asleep gains a quarter", POS_SLEEPING, 200, Excitement::None, 100, 450, true},
        {"fighting gains a quarter", POS_FIGHTING, 200, Excitement::None, 100, 450, true},
        {"under adrenaline 30 succeeds", POS_STANDING, 200, Excitement::Strong, 30, 700, true},
        {"under adrenaline 31 fails", POS_STANDING, 200, Excitement::Strong, 31, 207, false},
        {"resting under adrenaline above half gets 7", POS_RESTING, 600, Excitement::Strong, 1, 607, false},
        {"just after a fight, outside a game, 0", POS_STANDING, 200, Excitement::AfterFight, 1, 207, false},
    };
    for (const JalinneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same paladin serves every row and the cast changes his mana, so the whole starting
        // state is written again each time.
        paladin->position = c.position;
        paladin->max_mana = 1000;
        paladin->mana = c.mana;
        // An end time 100 ahead of the clock means the adrenaline is still running; -1 stands for
        // none.
        paladin->pcdata->strong_adrenaline_end = c.excitement == Excitement::Strong ? current_time + 100 : -1;
        // Strong rows get a recent fight as well as adrenaline. AfterFight rows get the recent
        // fight alone, which is what separates the two.
        paladin->last_fight_time = c.excitement == Excitement::None ? -1 : current_time - 10;
        random_set_override(c.roll);
        cast(Class_spell_prayer_jalinne::object, gsn_prayer_jalinne, 40, paladin);
        EXPECT_EQ(paladin->mana, c.expected_mana);
        const std::string heard = out.take(paladin);
        EXPECT_EQ(text_has(heard, "Ты чувствуешь, как энергия наполняет тебя."), c.heard_energy) << heard;
        // Exactly one of the two messages must be heard, so the second check is the reverse of the
        // first.
        EXPECT_EQ(text_has(heard, "Ничего не произошло."), !c.heard_energy) << heard;
        out.take(other);
    }
}

// ---------------------------------------------------------------------------
// Prayers norhat and otini

struct PrayerCase {
    // The flags choose the prayer and the target; source tells a cast prayer from one drunk from a
    // fountain.
    const char* name;
    bool otini;
    bool on_self;
    int source;
    int wisdom;
    int expected_seconds; // 0: refused
};

TEST_F(PrayersTest, NorhatAndOtiniLastByLevelWisdomAndWhereTheyCameFrom)
{
    // The base is 60 seconds for each two levels on oneself, 60 on another and 5 from a fountain;
    // then 60 * wisdom - 1200 is added. At level 40 and wisdom 20 on oneself that is 1200 + 0, and
    // at wisdom 22 on another 60 + 120 = 180. Wisdom 19 gives 60 - 60 = 0 on another and 5 - 60 =
    // -55 from a fountain, and both are refused.
    const PrayerCase cases[] = {
        {"norhat on oneself lasts by half the level", false, true, AFFECT_FROM_SPELL, 20, 60 * 20 + 1200 - 1200},
        {"norhat on another", false, false, AFFECT_FROM_SPELL, 22, 60 + 60 * 22 - 1200},
        {"otini from a fountain", true, true, AFFECT_FROM_DRINK, 22, 5 + 60 * 22 - 1200},
        {"otini on another", true, false, AFFECT_FROM_SPELL, 21, 60 + 60 * 21 - 1200},
        {"too little wisdom to last refuses", true, false, AFFECT_FROM_SPELL, 19, 0},
        {"a fountain and little wisdom refuses", false, true, AFFECT_FROM_DRINK, 19, 0},
    };
    for (const PrayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_wisdom(paladin, c.wisdom);
        CHAR_DATA* target = c.on_self ? paladin : other;
        const int skill = c.otini ? gsn_prayer_otini : gsn_prayer_norhat;
        // Each prayer has its own bit: otini sets the mana shield and norhat the mirror.
        const uint64_t bit = c.otini ? AFF_MANA_SHIELD : AFF_MIRROR;
        if (c.otini)
            cast(Class_spell_prayer_otini::object, skill, 40, target, c.source);
        else
            cast(Class_spell_prayer_norhat::object, skill, 40, target, c.source);
        const std::string heard = out.take(paladin);
        if (c.expected_seconds == 0) {
            // -1000 is the time reported for a skill that is not on the character at all, so this
            // proves that nothing was added, not merely that a short effect was.
            EXPECT_EQ(affect_time_left(target, skill), -1000);
            EXPECT_FALSE(uint64_t(target->affected_by) & bit);
        } else {
            // The table is in seconds while effects are timed in pulses.
            EXPECT_EQ(affect_time_left(target, skill), c.expected_seconds * PULSES_PER_SECOND);
            EXPECT_TRUE(uint64_t(target->affected_by) & bit);
            EXPECT_TRUE(text_has(heard, c.otini ? "мыльный пузырь" : "туманное зеркало")) << heard;
        }
        // Later rows repeat a prayer on the same target. The first row's norhat on the paladin,
        // for example, would make the last row's check for a refusal fail if it were left in
        // place.
        target->remove_affect_type(skill);
        out.take(other);
    }
}

TEST_F(PrayersTest, RefusedPrayerTellsTheCaster)
{
    // Wisdom 18 on another gives 60 + 1080 - 1200 = -60 seconds, so the prayer is refused.
    set_wisdom(paladin, 18);
    cast(Class_spell_prayer_norhat::object, gsn_prayer_norhat, 40, other, AFFECT_FROM_SPELL);
    EXPECT_EQ(out.take(paladin), NOTHING_CAME_OF_IT);
}

TEST_F(PrayersTest, OtiniResistsOnlyFromAPaladinWithAFacet)
{
    set_wisdom(paladin, 22);
    // The paladin goes first because the class bit is cleared in the second pass and is not set
    // again.
    for (bool paladin_caster : {true, false}) {
        SCOPED_TRACE(paladin_caster ? "a paladin" : "no paladin");
        if (!paladin_caster)
            paladin->act &= ~ACT_PALADIN;
        cast(Class_spell_prayer_otini::object, gsn_prayer_otini, 40, other);
        const int expected = paladin_caster ? 30 : 0;
        // Each of these records must exist in both passes. Without the class bit its modifier is
        // 0, whereas a missing record would give -1 and fail.
        for (int apply : {109, 113, 108})
            EXPECT_EQ(modifier_at(other, gsn_prayer_otini, apply), expected) << apply;
        // Removed so that the second pass reads the records of its own cast and not those of the
        // first.
        other->remove_affect_type(gsn_prayer_otini);
    }
}

// ---------------------------------------------------------------------------
// Accept pain

TEST_F(PrayersTest, AcceptPainRefusesOneselfAnotherMastersServantAndTheUnconscious)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    struct Case {
        const char* name;
        CHAR_DATA* target;
        std::function<void()> setup;
        bool allowed;
    };
    // The rows build on one another and must keep their order. The wolf is charmed in the second
    // row and stays so in the third, which only changes its master; the sleeping row replaces the
    // stunned position set just before it.
    const Case cases[] = {
        {"oneself", paladin, [] {}, false},
        {"another's charmed servant", wolf,
         [&] {
             wolf->affected_by |= int64_t(AFF_CHARM);
             wolf->master = other;
         },
         false},
        {"one's own charmed servant", wolf, [&] { wolf->master = paladin; }, true},
        {"a stunned target", other, [&] { other->position = POS_STUNNED; }, false},
        {"a sleeping one", other, [&] { other->position = POS_SLEEPING; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        // Only precheck is called, so an allowed target is not actually relieved of anything and
        // its state stays as setup left it.
        CastContext context(gsn_accept_pain, 40, paladin, c.target, AFFECT_FROM_SPELL);
        EXPECT_EQ(Class_spell_accept_pain::object.precheck(gsn_accept_pain, 40, paladin, c.target, nullptr,
                                                           AFFECT_FROM_SPELL, nullptr, context),
                  c.allowed);
        // A permitted cast must be silent at this stage; a refused one gives exactly one line.
        EXPECT_EQ(out.take(paladin), c.allowed ? "" : IMPOSSIBLE);
    }
    // The link was set by hand, so it is undone by hand before the world is torn down.
    wolf->master = nullptr;
}

TEST_F(PrayersTest, AcceptPainTakesTheDazeAndTheConditionsTheCasterIsFreeOf)
{
    // Starting values come in caster and target pairs, followed by the expected ones. For the
    // conditions only the caster's side is checked; transfer says whether anything at all was
    // taken.
    struct Case {
        const char* name;
        int caster_daze, target_daze;
        int caster_drunk, target_drunk;
        int caster_thirst, target_thirst;
        int caster_hunger, target_hunger;
        int expected_caster_daze, expected_target_daze;
        int expected_caster_drunk, expected_caster_thirst, expected_caster_hunger;
        bool transfer;
    };
    // The caster receives the target's own value: thirst 40 against 0 becomes 0, and hunger 35
    // against -2 becomes -2. A condition the caster already suffers from is left alone, so daze 5
    // stays 5 and the target keeps its 20. In the last row thirst cannot pass but hunger can, and
    // that is enough for success.
    const Case cases[] = {
        {"the daze passes", 0, 20, 0, 0, 50, 50, 50, 50, 20, 0, 0, 50, 50, true},
        {"a dazed caster keeps its own", 5, 20, 0, 0, 50, 50, 50, 50, 5, 20, 0, 50, 50, false},
        {"drunkenness to a sober caster", 0, 0, 0, 30, 50, 50, 50, 50, 0, 0, 30, 50, 50, true},
        {"a drunk caster takes none", 0, 0, 25, 30, 50, 50, 50, 50, 0, 0, 25, 50, 50, false},
        {"thirst and hunger are exchanged", 0, 0, 0, 0, 40, 0, 35, -2, 0, 0, 0, 0, -2, true},
        {"a thirsty caster takes only the hunger", 0, 0, 0, 0, 0, 0, 35, 0, 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both characters are reset in full, since the previous cast may have changed either of
        // them.
        paladin->daze = c.caster_daze;
        other->daze = c.target_daze;
        paladin->pcdata->condition[COND_DRUNK] = c.caster_drunk;
        other->pcdata->condition[COND_DRUNK] = c.target_drunk;
        paladin->pcdata->condition[COND_THIRST] = c.caster_thirst;
        other->pcdata->condition[COND_THIRST] = c.target_thirst;
        paladin->pcdata->condition[COND_HUNGER] = c.caster_hunger;
        other->pcdata->condition[COND_HUNGER] = c.target_hunger;
        cast(Class_spell_accept_pain::object, gsn_accept_pain, 40, other, AFFECT_FROM_SPELL);
        EXPECT_EQ(paladin->daze, c.expected_caster_daze);
        EXPECT_EQ(other->daze, c.expected_target_daze);
        EXPECT_EQ(paladin->pcdata->condition[COND_DRUNK], c.expected_caster_drunk);
        EXPECT_EQ(paladin->pcdata->condition[COND_THIRST], c.expected_caster_thirst);
        EXPECT_EQ(paladin->pcdata->condition[COND_HUNGER], c.expected_caster_hunger);
        const std::string heard = out.take(paladin);
        EXPECT_EQ(text_has(heard, "принимаешь на себя эту боль."), c.transfer) << heard;
        EXPECT_EQ(text_has(heard, "Ты ничем не можешь помочь Марии."), !c.transfer) << heard;
        out.take(other);
    }
}

TEST_F(PrayersTest, AcceptPainTakesOverHarmfulSpellsTheCasterLacks)
{
    // Must come before the change to the global skill table below, and lives until the end of the
    // test.
    SkillTableSnapshot snapshot;
    // A harmful spell whose direct cast starts no fight is not taken.
    skill_table[gsn_blindness].high_flags |= 0x2;
    weaken_char(other, AFFECT_FROM_SPELL, 10, 20);
    slow_char(other, AFFECT_FROM_SPELL, 10, 20);
    curse_char(other, AFFECT_FROM_SPELL, 10, 20);
    blind_char(other, gsn_blindness, AFFECT_FROM_SPELL, 60, 20);
    poison_char(other, AFFECT_FROM_EQUIPMENT, 10, 20); // permanent
    curse_char(paladin, AFFECT_FROM_SPELL, 5, 20);     // the caster has its own
    // Giant strength and haste are the opposites of weaken and slow; the caster has them so the
    // test can show that taking the harmful spell costs him the helpful one.
    char_add_affect(paladin, JOIN_REFUSE_WEAKER, gsn_giant_strength, AFFECT_FROM_SPELL, 10, 20, {{APPLY_STR, 2}});
    char_add_affect(paladin, JOIN_REFUSE_WEAKER, gsn_haste, AFFECT_FROM_SPELL, 10, 20,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_HASTE)}});
    // Without these checks a spell that never landed would let the later "not affected" checks
    // pass. Curse and blindness need none here, as they are expected to remain on the target at
    // the end.
    ASSERT_TRUE(other->is_affected(gsn_weaken));
    ASSERT_TRUE(other->is_affected(gsn_slow));
    ASSERT_TRUE(other->is_affected(gsn_poison));
    // Read before the cast, so that the time left can be shown to move over unchanged and not
    // start afresh.
    const int weaken_left = affect_time_left(other, gsn_weaken);

    cast(Class_spell_accept_pain::object, gsn_accept_pain, 40, other, AFFECT_FROM_SPELL);

    EXPECT_TRUE(paladin->is_affected(gsn_weaken));
    EXPECT_EQ(affect_time_left(paladin, gsn_weaken), weaken_left);
    EXPECT_FALSE(other->is_affected(gsn_weaken));
    EXPECT_FALSE(paladin->is_affected(gsn_giant_strength));
    EXPECT_TRUE(paladin->is_affected(gsn_slow));
    EXPECT_FALSE(other->is_affected(gsn_slow));
    EXPECT_FALSE(paladin->is_affected(gsn_haste));
    // The bit has to go along with the record, not just the record itself.
    EXPECT_FALSE(uint64_t(paladin->affected_by) & AFF_HASTE);
    EXPECT_TRUE(other->is_affected(gsn_curse)) << "the caster already bears one";
    EXPECT_TRUE(other->is_affected(gsn_blindness));
    EXPECT_FALSE(paladin->is_affected(gsn_blindness));
    EXPECT_TRUE(other->is_affected(gsn_poison)) << "a permanent one stays";
    EXPECT_FALSE(paladin->is_affected(gsn_poison));
    const std::string heard = out.take(other);
    EXPECT_TRUE(text_has(heard, "принимает на себя эту боль.")) << heard;
}

// ---------------------------------------------------------------------------
// Divided health

TEST_F(PrayersTest, DividedHealthMovesHalfTheDifferenceToAWeakerGroupMember)
{
    struct Case {
        const char* name;
        bool grouped;
        bool on_self;
        int caster_hit, target_hit, target_max;
        int expected_caster, expected_target;
        const char* heard;
    };
    // In the first row the difference is 100 - 40 = 60, so 30 points move and both end at 70. In
    // the second the target lacks only 95 - 90 = 5, and both end at 95. The refused rows expect
    // both values untouched.
    const Case cases[] = {
        {"half the difference", true, false, 100, 40, 100, 70, 70, "как твои силы передаются"},
        {"no more than the target misses", true, false, 100, 90, 95, 95, 95, "как твои силы передаются"},
        {"outside the group", false, false, 100, 40, 100, 100, 40, IMPOSSIBLE},
        {"a caster below 30", true, false, 29, 10, 100, 29, 10, IMPOSSIBLE},
        {"a target in full health", true, false, 100, 40, 40, 100, 40, IMPOSSIBLE},
        {"oneself", true, true, 100, 100, 200, 100, 100, IMPOSSIBLE},
        {"a target not weaker", true, false, 80, 80, 200, 80, 80,
         "Мария сейчас не слабее, чем ты."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Membership is built anew for each row; otherwise the row outside the group would inherit
        // the group of the row before it.
        group_forget(other);
        group_forget(paladin);
        if (c.grouped)
            group_add_member(paladin, other);
        CHAR_DATA* target = c.on_self ? paladin : other;
        paladin->max_hit = 200;
        paladin->hit = c.caster_hit;
        // When the target is the paladin himself, these lines overwrite the two above. A row on
        // oneself must therefore give the same health for caster and target.
        target->max_hit = c.target_max;
        target->hit = c.target_hit;
        cast(Class_spell_divided_health::object, gsn_divided_health, 40, target, AFFECT_FROM_SPELL);
        EXPECT_EQ(paladin->hit, c.expected_caster);
        EXPECT_EQ(target->hit, c.expected_target);
        const std::string heard = out.take(paladin);
        EXPECT_TRUE(text_has(heard, c.heard)) << heard;
        out.take(other);
    }
    group_forget(other);
    group_forget(paladin);
}

// ---------------------------------------------------------------------------
// Faerie sparks

TEST_F(PrayersTest, FaerieSparksLengthenTheKnownProtectionsUpTo2480Pulses)
{
    paladin->level = 60;
    paladin->pcdata->learned[gsn_armor] = 75;
    paladin->pcdata->learned[gsn_weaken] = 75;
    paladin->pcdata->learned[gsn_shield] = 75;
    // These confirm the setup: the first three skills must be known to the caster and stone skin
    // must not, or the unchanged durations below would prove something else.
    ASSERT_GT(get_skill(paladin, gsn_armor), 0);
    ASSERT_GT(get_skill(paladin, gsn_weaken), 0);
    ASSERT_GT(get_skill(paladin, gsn_shield), 0);
    ASSERT_EQ(get_skill(paladin, gsn_stone_skin), 0);

    // Durations in pulses; the groups are timed by their first record.
    auto give = [&](int skill, int pulses, int origin = AFFECT_FROM_SPELL) {
        // Adds the record directly with level 5, which differs from the cast level of 33, so a
        // lengthened effect can be told by its level as well as its time.
        other->affected.add_group(JOIN_REFUSE_WEAKER, skill, origin, pulses, 5, {{APPLY_AC, -10}});
    };
    give(gsn_armor, 100);
    give(gsn_shield, 2400);
    give(gsn_stone_skin, 100);  // unknown to the caster
    give(gsn_weaken, 100);      // no protection
    give(gsn_sanctuary, 3000);  // already past the limit
    // A duration of -1 makes the blessing permanent; affect_time_left reports it as 999999999 in
    // the table below.
    other->affected.add_group(JOIN_REFUSE_WEAKER, gsn_bless, AFFECT_FROM_EQUIPMENT, -1, 5, {{APPLY_HITROLL, 1}});
    // Sanctuary and bless are made known too, so that lack of skill is not the reason they stay
    // unchanged.
    paladin->pcdata->learned[gsn_sanctuary] = 75;
    paladin->pcdata->learned[gsn_bless] = 75;
    other->recalc();

    // Worked out from the skill table, so the expectation follows a change in the spell's beats.
    const int growth = 2 * skill_table[gsn_faerie_sparks].beats + PULSES_PER_TICK;
    cast(Class_spell_faerie_sparks::object, gsn_faerie_sparks, 33, other);

    struct Expect {
        int skill;
        int pulses;
        int level;
    };
    // Armor gets the full growth, while shield at 2400 is stopped at 2480. Both take the cast
    // level of 33. The others keep their time and level 5; sanctuary at 3000 is not cut down to
    // the limit.
    const Expect expected[] = {
        {gsn_armor, 100 + growth, 33}, {gsn_shield, 2480, 33},      {gsn_stone_skin, 100, 5},
        {gsn_weaken, 100, 5},          {gsn_sanctuary, 3000, 5},    {gsn_bless, 999999999, 5},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(skill_table[e.skill].name);
        EXPECT_EQ(affect_time_left(other, e.skill), e.pulses);
        for (const AFFECT& af : other->affected) {
            if (af.type != e.skill)
                continue;
            EXPECT_EQ(af.level, e.level);
        }
    }
    EXPECT_TRUE(text_has(out.take(paladin), "крошечных искр"));
}

// ---------------------------------------------------------------------------
// Great bless

TEST_F(PrayersTest, GreatBlessBlessesTheTargetAndItsWornUncursedObjects)
{
    // The three objects differ in one respect each: the sword is worn and uncursed, the torch is
    // worn but cursed, and the bag is uncursed but only carried. Only the sword should be blessed.
    OBJ_DATA* sword = w.give_object(w.sword_proto, other);
    sword->wear_loc = WEAR_WIELD;
    OBJ_DATA* torch = w.give_object(w.torch_proto, other);
    torch->wear_loc = WEAR_LIGHT;
    torch->extra_flags |= ITEM_CURSE;
    OBJ_DATA* bag = w.give_object(w.bag_proto, other);

    cast(Class_spell_great_bless::object, gsn_great_bless, 40, other, AFFECT_FROM_SPELL);

    ASSERT_TRUE(other->is_affected(gsn_bless));
    // The blessing on the character is stronger than the cast, 48 for level 40, while the one on
    // the sword below keeps 40.
    EXPECT_EQ(other->affected[unsigned(other->affected.find(gsn_bless))].level, 48);
    const int at = sword->affected.find(gsn_bless);
    // find gives a negative value when there is no such effect, so this must stop the test before
    // the value is used as an index.
    ASSERT_GE(at, 0);
    EXPECT_EQ(sword->affected[unsigned(at)].duration, 80 * PULSES_PER_TICK);
    EXPECT_EQ(sword->affected[unsigned(at)].level, 40);
    EXPECT_LT(torch->affected.find(gsn_bless), 0);
    EXPECT_LT(bag->affected.find(gsn_bless), 0);
    EXPECT_TRUE(text_has(out.take(other), "Иван благословляет твоё оружие и доспехи."));
    EXPECT_TRUE(text_has(out.take(paladin), "Ты благословляешь оружие и доспехи Марии."));
}

TEST_F(PrayersTest, GreatBlessOnOneselfAndWithNothingToBless)
{
    cast(Class_spell_great_bless::object, gsn_great_bless, 40, paladin, AFFECT_FROM_SPELL);
    // Success is reported although no object was given to him: the blessing on the character is
    // enough. Taking the text here also leaves the second cast's output to be compared on its own.
    EXPECT_TRUE(text_has(out.take(paladin), "Ты благословляешь своё оружие и доспехи."));
    EXPECT_TRUE(text_has(out.take(other), "Иван благословляет своё оружие и доспехи."));

    // A stronger blessing refuses the weaker one, and nothing is worn.
    cast(Class_spell_great_bless::object, gsn_great_bless, 10, paladin, AFFECT_FROM_SPELL);
    EXPECT_EQ(out.take(paladin), NOTHING_CAME_OF_IT);
}

// ---------------------------------------------------------------------------
// Holylight

TEST_F(PrayersTest, HolylightCastsTheSevenSightSpellsAndNoticesOnlyGainsAbove60Pulses)
{
    // The order matters, because the list of performed spells is compared with this one element by
    // element.
    const std::vector<int> sight = {gsn_detect_invis, gsn_detect_hidden, gsn_detect_magic, gsn_detect_evil,
                                    gsn_detect_good,  gsn_farsight,      gsn_infravision};
    struct Case {
        const char* name;
        int held;    // pulses of each spell held before; 0 none
        int gained;  // pulses each body adds to the first spell, the others 0
        bool noticed;
    };
    // What counts is the increase, not the total: 1000 to 1060 goes unnoticed, 1000 to 1061 is
    // noticed, and 0 to 1000 is noticed when nothing was held.
    const Case cases[] = {
        {"nothing held, one spell gained", 0, 1000, true},
        {"60 pulses more is nothing", 1000, 60, false},
        {"61 pulses more is something", 1000, 61, true},
        {"the bodies change nothing", 1000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so the recorded calls belong to that row alone.
        SpellWatch watch({gsn_detect_invis, gsn_detect_hidden, gsn_detect_magic, gsn_detect_evil, gsn_detect_good,
                          gsn_farsight, gsn_infravision});
        for (int skill : sight) {
            // Clears what the row before left on the paladin, so that he holds exactly the stated
            // pulses, or nothing at all.
            paladin->remove_affect_type(skill);
            if (c.held)
                paladin->affected.add_group(JOIN_REFUSE_WEAKER, skill, AFFECT_FROM_SPELL, c.held, 5,
                                            {{APPLY_NONE, 0}});
        }
        // Plays the part of a spell that adds time, for the first skill only, so the threshold is
        // tested with a single known gain.
        watch.on_body = [&](const SpellCall& call, CastContext&) {
            if (call.skill != gsn_detect_invis || c.gained == 0)
                return;
            // An absent effect is reported as -1000. Without the lower bound of 0, the first row
            // would compute -1000 + 1000 = 0 and not the 1000 pulses it needs.
            const int left = std::max(0, affect_time_left(call.victim, call.skill));
            // The old record is removed first so that the new one replaces it and is not joined to
            // it, which makes the new time exactly left + gained.
            call.victim->remove_affect_type(call.skill);
            call.victim->affected.add_group(JOIN_REFUSE_WEAKER, call.skill, AFFECT_FROM_SPELL, left + c.gained,
                                            call.level, {{APPLY_NONE, 0}});
        };
        cast(Class_spell_holylight::object, gsn_holylight, 40, paladin, AFFECT_FROM_SPELL);
        EXPECT_EQ(watch.performed(), sight);
        // Each of the seven spells must be cast on the caster himself at the full level of the
        // holy light.
        for (const SpellCall& call : watch.bodies) {
            EXPECT_EQ(call.level, 40);
            EXPECT_EQ(call.victim, paladin);
        }
        const std::string heard = out.take(paladin);
        EXPECT_EQ(text_has(heard, "Священный огонь загорается и освещает тебе путь."), c.noticed) << heard;
        EXPECT_EQ(text_has(heard, "Кажется, не произошло ничего особенного."), !c.noticed) << heard;
    }
}

} // namespace
