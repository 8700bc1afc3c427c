// The ailments and blessings of characters, calm, berserk, charm and the
// dispel of all spells; the enchantments and poisoning of objects, and a
// poisoned weapon at work.
#include "effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "affects.h"
#include "fight.h"
#include "fight_blows.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The shift is done on a 64-bit unsigned value, because bit 58 does not fit in an int.
constexpr uint64_t HEADACHE_AFFECT_BIT = uint64_t(1) << 58;
// This is bit 33, so it is lost in any 32-bit copy of the comm flags.
constexpr int64_t SUSPICIOUS_COMM_BIT = 0x200000000;

// Ivan (level 10) and Maria (level 12) in the square, both listening, with
// Boris (level 20) watching; the random generator is seeded and any
// override is put back.
class EffectsTest : public ::testing::Test {
protected:
    // The override in force is read before the body changes it, so the destructor can restore what
    // the previous test left.
    EffectsTest() : saved_override_(random_override())
    {
        // The fixed seed makes the draws repeat from run to run. Tests that depend on one
        // particular roll set their own override on top of it.
        random_seed(1234, 5678);
        random_set_override(0);
        boris = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 20, w.square);
        for (CHAR_DATA* ch : {w.ivan, w.maria, boris})
            out.attach(ch);
    }
    // A test may end with characters still fighting. The body runs before the members are
    // destroyed, so all three still exist while their fights are ended.
    ~EffectsTest() override
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria, boris})
            cease_fighting(ch);
        random_set_override(saved_override_);
    }

    // Every record of the skill, as (apply, modifier or bits).
    static std::vector<std::pair<int, int64_t>> records_of(const AFFECT_LIST& list, int skill)
    {
        // The pairs keep the order of the list, so the tables of expected records check order as
        // well as content. Applies numbered from APPLY_AFFECT_BITS up carry their value in
        // bitvector, the lower ones in modifier. Records of other skills are passed over, so a
        // test that wants nothing else in the list must check its size too.
        std::vector<std::pair<int, int64_t>> found;
        for (const AFFECT& af : list)
            if (af.type == skill)
                found.push_back({af.apply, af.apply >= APPLY_AFFECT_BITS ? int64_t(af.bitvector) : af.modifier});
        return found;
    }

    // The world is declared before the capture and so is destroyed after it: the attached
    // characters outlive the capture that listens to them.
    TinyWorld w;
    CHAR_DATA* boris = nullptr;
    OutputCapture out;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Ailments and blessings: one table of what each adds

struct AilmentCase {
    // Printed when a row fails and, with everything but letters and digits removed, used as the
    // name of the test. Two rows must not shrink to the same name.
    const char* name;
    // One signature for functions whose own arguments differ. The lambdas capture nothing and so
    // convert to plain function pointers.
    bool (*add)(CHAR_DATA* ch, int level, int duration); // with origin spell
    // A pointer, not a number: the skill number is read when the test runs, not when the table is
    // built.
    const int* skill;
    int join;
    // At level 40 on Ivan (level 10), given a duration of 3.
    std::vector<std::pair<int, int64_t>> records;
    // The duration wanted, in pulses, with 240 to a tick: three ticks are 720. The two limits
    // differ only for berserk, which may last from 4 to 6 ticks.
    int min_pulses;
    int max_pulses;
};

// Lets GoogleTest print a failing row by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const AilmentCase& c)
{
    return os << c.name;
}

const std::vector<AilmentCase>& ailment_cases()
{
    // The lambdas of berserk, calm, crucify and dust ignore the duration they are given, so their
    // lengths do not follow from the 3 passed in. Blindness counts it in seconds of 4 pulses,
    // which makes 12. The skill of a row is the one its records are filed under, and for blindness
    // that is whatever skill the caller names.
    static const std::vector<AilmentCase> cases = {
        {"berserk", [](CHAR_DATA* ch, int l, int) { return berserk_char(ch, AFFECT_FROM_SPELL, l); }, &gsn_berserk,
         JOIN_REFUSE_WEAKER,
         {{APPLY_AFFECT_BITS, AFF_BERSERK}, {APPLY_HITROLL, 8}, {APPLY_DAMROLL, 8}, {APPLY_AC, -56}, {APPLY_SAVES, 1}},
         4 * 240, 6 * 240},
        {"bless", [](CHAR_DATA* ch, int l, int d) { return bless_char(ch, AFFECT_FROM_SPELL, d, l); }, &gsn_bless,
         JOIN_REFUSE_WEAKER, {{APPLY_HITROLL, 5}, {APPLY_SAVES, 5}}, 46 * 240, 46 * 240},
        {"blind, in seconds, of the caller's skill",
         [](CHAR_DATA* ch, int l, int d) { return blind_char(ch, gsn_fire_breath, AFFECT_FROM_SPELL, d, l); },
         &gsn_fire_breath, JOIN_STRONGER, {{APPLY_AFFECT_BITS, AFF_BLIND}, {APPLY_HITROLL, -5}}, 12, 12},
        {"calm without a caster",
         [](CHAR_DATA* ch, int l, int) { return calm_char(nullptr, ch, l, AFFECT_FROM_SPELL); }, &gsn_calm,
         JOIN_STRONGER, {{APPLY_AFFECT_BITS, AFF_CALM}, {APPLY_HITROLL, -2}, {APPLY_DAMROLL, -2}}, 2400, 2400},
        {"charm", [](CHAR_DATA* ch, int l, int d) { return charm_char(ch, AFFECT_FROM_SPELL, d, l); },
         &gsn_charm_person, JOIN_STRONGER, {{APPLY_AFFECT_BITS, AFF_CHARM}}, 720, 720},
        {"chill", [](CHAR_DATA* ch, int l, int d) { return chill_char(ch, AFFECT_FROM_SPELL, d, l); },
         &gsn_chill_touch, JOIN_AVERAGE, {{APPLY_STR, -1}}, 720, 720},
        {"crucify", [](CHAR_DATA* ch, int l, int) { return crucify_reward(ch, AFFECT_FROM_SPELL, l); }, &gsn_crucify,
         JOIN_REFUSE_WEAKER, {{APPLY_HITROLL, 8}, {APPLY_DAMROLL, 8}, {APPLY_HIT, 400}, {APPLY_SAVES, -4}}, 4800,
         4800},
        {"curse", [](CHAR_DATA* ch, int l, int d) { return curse_char(ch, AFFECT_FROM_SPELL, d, l); }, &gsn_curse,
         JOIN_STRONGER, {{APPLY_AFFECT_BITS, AFF_CURSE}, {APPLY_HITROLL, -5}, {APPLY_SAVES, -5}}, 720, 720},
        // The override makes the dust last 10 seconds.
        {"dust blind", [](CHAR_DATA* ch, int l, int) { return dust_blind_char(nullptr, ch, l, AFFECT_FROM_SPELL); },
         &gsn_dirt_kicking, JOIN_STRONGER, {{APPLY_AFFECT_BITS, AFF_BLIND}, {APPLY_HITROLL, -5}}, 40, 40},
        {"headache", [](CHAR_DATA* ch, int l, int d) { return headache_char(ch, AFFECT_FROM_SPELL, d, l); },
         &gsn_headache, JOIN_STRONGER, {{APPLY_AFFECT_BITS, int64_t(HEADACHE_AFFECT_BIT)}, {APPLY_INT, -2}}, 720, 720},
        {"plague", [](CHAR_DATA* ch, int l, int d) { return plague_char(ch, AFFECT_FROM_SPELL, d, l); }, &gsn_plague,
         JOIN_AVERAGE, {{APPLY_AFFECT_BITS, AFF_PLAGUE}, {APPLY_STR, -6}}, 720, 720},
        {"poison", [](CHAR_DATA* ch, int l, int d) { return poison_char(ch, AFFECT_FROM_SPELL, d, l); }, &gsn_poison,
         JOIN_AVERAGE, {{APPLY_AFFECT_BITS, AFF_POISON}, {APPLY_STR, -2}}, 720, 720},
        {"slow", [](CHAR_DATA* ch, int l, int d) { return slow_char(ch, AFFECT_FROM_SPELL, d, l); }, &gsn_slow,
         JOIN_STRONGER, {{APPLY_AFFECT_BITS, AFF_SLOW}, {APPLY_DEX, -4}}, 720, 720},
        {"splinters", [](CHAR_DATA* ch, int l, int d) { return splinter_char(ch, AFFECT_FROM_SPELL, d, l); },
         &gsn_splinters, JOIN_AVERAGE, {{APPLY_HITROLL, -4}}, 720, 720},
        {"weaken", [](CHAR_DATA* ch, int l, int d) { return weaken_char(ch, AFFECT_FROM_SPELL, d, l); }, &gsn_weaken,
         JOIN_STRONGER, {{APPLY_AFFECT_BITS, AFF_WEAKEN}, {APPLY_STR, -4}}, 720, 720},
    };
    return cases;
}

class AilmentTable : public EffectsTest, public ::testing::WithParamInterface<AilmentCase> {};

// The group is first added to a clean character and checked record by record. It is then added at
// level 20, stretched, and met by level 40, so that the resulting duration gives away the join
// mode.
TEST_P(AilmentTable, AddsItsGroupAndJoinsByItsMode)
{
    const AilmentCase& c = GetParam();
    CHAR_DATA* ch = w.ivan;
    random_set_override(10);
    const int skill = *c.skill;

    // The same seed is set before every add. The group added at level 40 in the second half
    // therefore draws the same numbers as this one, and first.duration can stand in for its length
    // even where the length is random.
    random_seed(77, 88);
    ASSERT_TRUE(c.add(ch, 40, 3));
    EXPECT_EQ(records_of(ch->affected, skill), c.records);
    const int at = ch->affected.find(skill);
    ASSERT_GE(at, 0);
    // Taken as a copy, because the list is released further down while first.duration is still
    // needed for the expected value.
    const AFFECT first = ch->affected[unsigned(at)];
    // records_of sees only one skill. Comparing the whole list with the number of expected records
    // also catches a stray record under another skill.
    EXPECT_EQ(ch->affected.size(), c.records.size()) << "one group, nothing else";
    for (const AFFECT& af : ch->affected) {
        EXPECT_EQ(af.level, 40);
        EXPECT_EQ(af.origin, AFFECT_FROM_SPELL);
        EXPECT_EQ(af.duration, first.duration);
    }
    EXPECT_GE(first.duration, c.min_pulses);
    EXPECT_LE(first.duration, c.max_pulses);
    // A record in the list is not enough: its bits must also have reached affected_by, which is
    // where the character shows them.
    for (const auto& [apply, value] : c.records) {
        if (apply == APPLY_AFFECT_BITS) {
            EXPECT_EQ(uint64_t(ch->affected_by) & uint64_t(value), uint64_t(value)) << "the bits hold";
        }
    }

    // The mode shows in the duration after a weaker group, made to last
    // 200 ticks, meets the same group at level 40 again.
    ch->affected.release();
    // Releasing the list only drops the records. The recalculation brings the character's totals
    // and bits back in line before the next group is added.
    ch->recalc();
    random_seed(77, 88);
    ASSERT_TRUE(c.add(ch, 20, 3));
    for (AFFECT& af : ch->affected)
        af.duration = 48000;
    random_seed(77, 88);
    ASSERT_TRUE(c.add(ch, 40, 3));
    const int d = first.duration;
    // The old 48000 pulses are weighed by level before they meet the new ones: 48000 * 20 / 40 =
    // 24000. Averaging adds that to the new duration, so a chill of 720 ends at 24720. The
    // stronger mode takes the larger of the two, 24000. Refusing the weaker simply replaces the
    // old group, which leaves d.
    const int expected = c.join == JOIN_AVERAGE    ? d + 24000
                       : c.join == JOIN_STRONGER   ? std::max(d, 24000)
                       : c.join == JOIN_REFUSE_WEAKER ? d
                                                      : d + 48000;
    EXPECT_EQ(ch->affected[unsigned(ch->affected.find(skill))].duration, expected);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so spaces, commas
// and apostrophes are removed. The cast is needed because isalnum is undefined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Effects, AilmentTable, ::testing::ValuesIn(ailment_cases()), [](const auto& info) {
    std::string name = info.param.name;
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !isalnum((unsigned char)c); }),
               name.end());
    return name;
});

// ---------------------------------------------------------------------------
// Calm

TEST_F(EffectsTest, CalmStrengthFollowsWhoFightsWhom)
{
    // The wolf stands in for a mobile in the last row. It is the only victim whose form flags are
    // changed, and no row uses it afterwards, so they are not reset.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* const victims[] = {w.ivan, w.maria, wolf};
    // The prepare step puts the pair in the state under test. The weakening is the amount taken
    // from both hitroll and damroll: 2 for a bystander, 10 for oneself or a party to the caster's
    // fight, 0 for somebody raging.
    struct Case {
        const char* what;
        int victim; // Ivan himself, Maria, the wolf
        void (*prepare)(CHAR_DATA* caster, CHAR_DATA* victim);
        bool calmed;
        int weakening;
    } const cases[] = {
        {"a stranger", 1, [](CHAR_DATA*, CHAR_DATA*) {}, true, 2},
        {"oneself", 0, [](CHAR_DATA*, CHAR_DATA*) {}, true, 10},
        {"the caster's opponent", 1, [](CHAR_DATA* c, CHAR_DATA* v) { c->fighting = v; }, true, 10},
        {"who fights the caster", 1, [](CHAR_DATA* c, CHAR_DATA* v) { v->fighting = c; }, true, 10},
        {"a berserker", 1, [](CHAR_DATA*, CHAR_DATA* v) { berserk_char(v, AFFECT_FROM_WAND, 30); }, true, 0},
        {"in a frenzy", 1,
         [](CHAR_DATA*, CHAR_DATA* v) {
             char_add_affect(v, JOIN_STRONGER, gsn_frenzy, AFFECT_FROM_SPELL, 5, 20, {{APPLY_HITROLL, 2}});
         },
         true, 0},
        {"immune to magic", 1, [](CHAR_DATA*, CHAR_DATA* v) { v->imm_flags |= IMM_MAGIC; }, false, 0},
        {"an undead mobile", 2, [](CHAR_DATA*, CHAR_DATA* v) { v->form_flags |= FORM_UNDEAD; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = victims[c.victim];
        // Maria serves several rows, so the calm, rage or frenzy of the row before is removed
        // first. Otherwise it would change the strength or the joining of the next calm.
        victim->affected.release();
        victim->recalc();
        c.prepare(w.ivan, victim);
        // A rune keeps the fight going: the fighting above stays as it is.
        EXPECT_TRUE(calm_char(w.ivan, victim, 40, AFFECT_FROM_RUNE));
        // The prepare steps set these pointers directly, so they are cleared directly too. The
        // magic immunity goes with them, or it would carry over to a later row with the same
        // victim.
        w.ivan->fighting = victim->fighting = nullptr;
        victim->imm_flags &= ~IMM_MAGIC;
        // calm_char returns true for the immune victims as well, so its result does not say
        // whether the calm took hold. Only the records tell.
        if (!c.calmed) {
            EXPECT_LT(victim->affected.find(gsn_calm), 0);
            continue;
        }
        // A weakening of 0 still leaves its two records, with modifier 0, so the group has three
        // records in every calmed case.
        EXPECT_EQ(records_of(victim->affected, gsn_calm),
                  (std::vector<std::pair<int, int64_t>>{
                      {APPLY_AFFECT_BITS, AFF_CALM}, {APPLY_HITROLL, -c.weakening}, {APPLY_DAMROLL, -c.weakening}}));
    }
}

TEST_F(EffectsTest, CalmEndsTheFightAndTellsByItsSource)
{
    // Stopping the fight and telling about it are separate decisions of the origin: a wand stops
    // it silently, a racial skill announces it and lets the fight go on, and a rune or a piece of
    // equipment does neither.
    struct Case {
        int origin;
        bool fight_goes_on;
        bool told;
    } const cases[] = {
        {AFFECT_FROM_SPELL, false, true},
        {AFFECT_FROM_WAND, false, false},
        {AFFECT_FROM_RUNE, true, false},
        {AFFECT_FROM_EQUIPMENT, true, false},
        {AFFECT_FROM_RACESKILL, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        // Removes the calm of the previous origin, so that each row adds its own group to a victim
        // without one.
        w.maria->affected.release();
        begin_fighting(w.maria, w.ivan);
        ASSERT_EQ(w.maria->fighting, w.ivan);
        w.maria->comm |= SUSPICIOUS_COMM_BIT | COMM_FURIOUS;

        EXPECT_TRUE(calm_char(w.ivan, w.maria, 40, c.origin));
        EXPECT_EQ(w.maria->fighting != nullptr, c.fight_goes_on);
        // Both flags go for every origin, even for those that leave the fight running.
        EXPECT_EQ(w.maria->comm & (SUSPICIOUS_COMM_BIT | COMM_FURIOUS), 0);
        EXPECT_EQ(out.take(w.ivan), c.told ? "Ты заставил Марию прекратить бой!\r\n" : "");
        EXPECT_EQ(out.take(w.maria), c.told ? "Иван заставил тебя прекратить бой!\r\n" : "");
        EXPECT_EQ(out.take(boris), c.told ? "Иван заставил Марию прекратить бой!\r\n" : "");
        // For three of the origins Maria is still fighting here. The fight is ended so that the
        // next row can begin it anew.
        cease_fighting(w.maria);
    }

    // Calming oneself tells nobody.
    EXPECT_TRUE(calm_char(w.ivan, w.ivan, 40, AFFECT_FROM_SPELL));
    EXPECT_EQ(out.take(w.ivan) + out.take(boris), "");
}

// ---------------------------------------------------------------------------
// Berserk, charm, crucify, dust

TEST_F(EffectsTest, BerserkOnAFrenziedCharacterOnlyTurnsCrimson)
{
    // A frenzy already present makes berserk_char return true without adding a berserk group. The
    // result alone therefore does not prove that the rage is there, which is why the list is
    // searched as well.
    ASSERT_TRUE(char_add_affect(w.ivan, JOIN_STRONGER, gsn_frenzy, AFFECT_FROM_SPELL, 5, 20, {{APPLY_HITROLL, 2}}));
    EXPECT_TRUE(berserk_char(w.ivan, AFFECT_FROM_SPELL, 40));
    EXPECT_EQ(out.take(w.ivan), "Ты становишься пунцовым.\r\n");
    EXPECT_EQ(out.take(boris), "Иван становится пунцовым.\r\n");
    EXPECT_LT(w.ivan->affected.find(gsn_berserk), 0);
}

TEST_F(EffectsTest, BerserkRageHealsOnlyOwnWillAndNeverAfterCalm)
{
    CHAR_DATA* ivan = w.ivan;
    ivan->max_hit = 100;
    // Ivan is level 10, so the healing is 20: 50 becomes 70, while 95 would become 115 and is held
    // at max_hit. The rage from a wand or a potion takes hold without healing.
    struct Case {
        int origin;
        int hit_before;
        int hit_after;
    } const cases[] = {
        {AFFECT_FROM_SPELL, 50, 70}, // twice his level
        {AFFECT_FROM_SKILL, 95, 100},
        {AFFECT_FROM_RACESKILL, 50, 70},
        {AFFECT_FROM_WAND, 50, 50},
        {AFFECT_FROM_POTION, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        ivan->affected.release();
        ivan->recalc();
        // Set again after recalc, so that the limit is 100 in every row whatever the recalculation
        // made of it.
        ivan->max_hit = 100;
        ivan->hit = c.hit_before;
        ASSERT_TRUE(berserk_char(ivan, c.origin, 40));
        EXPECT_EQ(ivan->hit, c.hit_after);
    }
    // Nothing is taken during the loop, so the text of all five rages has piled up. Only its
    // beginning is compared for Ivan, and for Boris the line may stand anywhere.
    EXPECT_EQ(out.take(ivan).find("Ты в ЯРОСТИ! Пульс заметно учащается!\r\n"), 0u);
    EXPECT_NE(out.take(boris).find("В глазах Ивана вспыхивает дикая ярость!\r\n"), std::string::npos);

    // Holy rage goes even when calm then refuses the rage.
    ivan->affected.release();
    // The order of the checks inside berserk_char is what matters here: holy rage is removed first
    // and the calm refuses afterwards. The call returns false and yet has changed the list.
    ASSERT_TRUE(char_add_affect(ivan, JOIN_STRONGER, gsn_holy_rage, AFFECT_FROM_SPELL, 5, 20, {{APPLY_HITROLL, 2}}));
    ASSERT_TRUE(calm_char(nullptr, ivan, 20, AFFECT_FROM_SPELL));
    ivan->hit = 50;
    EXPECT_FALSE(berserk_char(ivan, AFFECT_FROM_SPELL, 40));
    EXPECT_LT(ivan->affected.find(gsn_holy_rage), 0);
    EXPECT_LT(ivan->affected.find(gsn_berserk), 0);
    EXPECT_EQ(ivan->hit, 50);
    // Covers the calm as well as the refused rage: without a caster, even a calm of spell origin
    // says nothing to its victim.
    EXPECT_EQ(out.take(ivan), "");
}

TEST_F(EffectsTest, CharmTakesAMobilesAggressionAndSuspicion)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // Both flags are set by hand, so the checks below do not depend on what the prototype gives
    // the wolf.
    wolf->act |= ACT_AGGRESSIVE;
    wolf->comm |= SUSPICIOUS_COMM_BIT;
    ASSERT_TRUE(charm_char(wolf, AFFECT_FROM_SPELL, 5, 20));
    EXPECT_EQ(wolf->act & ACT_AGGRESSIVE, 0);
    EXPECT_EQ(wolf->comm & SUSPICIOUS_COMM_BIT, 0);
    EXPECT_TRUE(uint64_t(wolf->affected_by) & AFF_CHARM);

    // A player keeps his act flags.
    const int64_t act_before = w.maria->act | ACT_AGGRESSIVE;
    // The aggressive bit is switched on for the player first. Without it, the check could not tell
    // a flag that was kept from one that was never there.
    w.maria->act = act_before;
    ASSERT_TRUE(charm_char(w.maria, AFFECT_FROM_SPELL, 5, 20));
    EXPECT_EQ(w.maria->act, act_before);
}

TEST_F(EffectsTest, CrucifyAndDustTellTheirTexts)
{
    // The reward speaks to its owner alone; Boris stands in the same room and reads nothing.
    EXPECT_TRUE(crucify_reward(w.ivan, AFFECT_FROM_SKILL, 30));
    EXPECT_EQ(out.take(w.ivan), "Ты ликуешь и чувствуешь прилив энергии от расправы над врагом!\r\n");
    EXPECT_EQ(out.take(boris), "");

    // The source elsewhere hears of the dust too; nobody hears of a refusal.
    CHAR_DATA* gleb = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 10, w.market);
    out.attach(gleb);
    random_set_override(7);
    EXPECT_TRUE(dust_blind_char(gleb, w.maria, 40, AFFECT_FROM_SPELL));
    EXPECT_EQ(out.take(w.maria), "Пыльный смерч ослепил тебя!\r\n");
    EXPECT_EQ(out.take(boris), "Мария ослеплена пылью!\r\n");
    EXPECT_EQ(out.take(gleb), "Мария ослеплена пылью!\r\n");
    // Level 30 meets the level 40 dust already in her eyes and is refused: the call returns false,
    // and victim, room and source all stay without a message.
    EXPECT_FALSE(dust_blind_char(gleb, w.maria, 30, AFFECT_FROM_SPELL));
    EXPECT_EQ(out.take(w.maria) + out.take(boris) + out.take(gleb), "");
}

// ---------------------------------------------------------------------------
// Dispelling

TEST_F(EffectsTest, DispelWalkTakesAdjacentGroupsAndSparesTheRest)
{
    CHAR_DATA* maria = w.maria;
    // The scenario depends on which skills are cancellable. These checks stop the test with a
    // clear cause if the skill table changes, before the dispel gives a puzzling result.
    ASSERT_TRUE(skill_table[gsn_armor].flags & SKILL_CANCELLABLE);
    ASSERT_TRUE(skill_table[gsn_bless].flags & SKILL_CANCELLABLE);
    ASSERT_TRUE(skill_table[gsn_blindness].flags & SKILL_CANCELLABLE);
    ASSERT_FALSE(skill_table[gsn_weaken].flags & SKILL_CANCELLABLE);
    // Armour (two records) and bless side by side, then a weakness, which no
    // dispel touches, then a blindness of a quest.
    ASSERT_TRUE(char_add_affect(maria, JOIN_STRONGER, gsn_armor, AFFECT_FROM_SPELL, 5, 20,
                                {{APPLY_AC, -20}, {APPLY_SAVES, 1}}));
    ASSERT_TRUE(bless_char(maria, AFFECT_FROM_SPELL, 0, 20));
    ASSERT_TRUE(weaken_char(maria, AFFECT_FROM_SPELL, 5, 20));
    // The skill itself can be cancelled, so it is the quest origin that must protect this group.
    ASSERT_TRUE(blind_char(maria, gsn_blindness, AFFECT_FROM_QUEST, 60, 20));
    out.take(maria);

    random_set_override(100); // nothing resists
    // One group removed is enough for true. Armour and bless lie next to each other in the list,
    // so a walk that lost its place after removing the first would leave the second behind.
    EXPECT_TRUE(dispel_char_spells(w.ivan, maria, 30, AFFECT_FROM_SPELL));
    std::vector<int> left;
    for (const AFFECT& af : maria->affected)
        left.push_back(af.type);
    // Each spared group has two records. Comparing the whole list shows that none was taken singly
    // and that their order is unchanged.
    EXPECT_EQ(left, (std::vector<int>{gsn_weaken, gsn_weaken, gsn_blindness, gsn_blindness}));
    const std::string told = out.take(w.ivan);
    // Only the end is compared, because the caster also reads about the spells that wear off
    // before the verdict.
    EXPECT_TRUE(told.ends_with("Заклинание удалось.\r\n")) << told;
    const std::string felt = out.take(maria);
    EXPECT_NE(felt.find(skill_table[gsn_armor].wear_off), std::string::npos) << felt;
    EXPECT_NE(felt.find(skill_table[gsn_bless].wear_off), std::string::npos) << felt;

    // What is left cannot be dispelled, so the same call now fails. The failure is announced only
    // for a spell with a caster: the wand and the call without a caster return false in silence.
    EXPECT_FALSE(dispel_char_spells(w.ivan, maria, 30, AFFECT_FROM_SPELL));
    EXPECT_EQ(out.take(w.ivan), "Заклинание не удалось.\r\n");
    EXPECT_FALSE(dispel_char_spells(w.ivan, maria, 30, AFFECT_FROM_WAND));
    EXPECT_FALSE(dispel_char_spells(nullptr, maria, 30, AFFECT_FROM_SPELL));
    EXPECT_EQ(out.take(w.ivan), "");

    // A resisting spell stays, one level weaker.
    ASSERT_TRUE(bless_char(maria, AFFECT_FROM_SPELL, 0, 20));
    // With the lowest roll the blessing resists. The call counts as a failure, yet it lowers the
    // level from 20 to 19, so repeated attempts wear a spell down.
    random_set_override(1);
    EXPECT_FALSE(dispel_char_spells(w.ivan, maria, 30, AFFECT_FROM_SPELL));
    EXPECT_EQ(maria->affected[unsigned(maria->affected.find(gsn_bless))].level, 19);
}

// ---------------------------------------------------------------------------
// Enchantments of objects

TEST_F(EffectsTest, EnchantmentTableFindsItsNineRowsByExactName)
{
    // The rows stand in the order of obj_effect_table and are compared index by index, so a
    // reordering of that table shows here too. A flag of 0 means that the enchantment has no extra
    // flag.
    const struct {
        const char* name;
        ObjEffectHandler handler;
        const int* skill;
        int64_t flag;
    } rows[] = {
        {"bless", obj_effect_bless, &gsn_bless, ITEM_BLESS},
        {"curse", obj_effect_curse, &gsn_curse, ITEM_CURSE},
        {"fireproof", obj_effect_fireproof, &gsn_fireproof, ITEM_BURNPROOF},
        {"invis", obj_effect_invis, &gsn_invisibility, ITEM_INVIS},
        {"mana_spring", obj_effect_mana_spring, &gsn_mana_spring, ITEM_MANA_SOURCE},
        {"razors", obj_effect_razors, &gsn_razors, 0},
        {"vampiric", obj_effect_vampiric, &gsn_vampiric, 0},
        {"voice", obj_effect_voice, &gsn_weapon_voice, 0},
        {"vorpal", obj_effect_vorpal, &gsn_make_vorpal, 0},
    };
    // Checked with ASSERT because the loop below indexes both arrays up to OBJ_EFFECT_COUNT.
    ASSERT_EQ(std::size(rows), size_t(OBJ_EFFECT_COUNT));
    for (int i = 0; i < OBJ_EFFECT_COUNT; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(obj_effect_table[i].name, rows[i].name);
        EXPECT_EQ(obj_effect_table[i].handler, rows[i].handler);
        EXPECT_EQ(obj_effect_table[i].skill, rows[i].skill);
        EXPECT_EQ(obj_effect_table[i].extra_flag, rows[i].flag);
        // The lookup returns the address of the row in the table itself, not of a copy, so callers
        // may compare pointers.
        EXPECT_EQ(find_obj_effect(rows[i].name), &obj_effect_table[i]);
    }
    // Letter case is ignored, but the name must otherwise match in full: a shortened or lengthened
    // name, a space for the underscore and the name of the skill all miss. An empty name and a
    // null pointer give null as well.
    EXPECT_EQ(find_obj_effect("VorPal"), &obj_effect_table[8]);
    for (const char* miss : {"bles", "blesss", "mana spring", "invisibility", "", (const char*)nullptr})
        EXPECT_EQ(find_obj_effect(miss), nullptr) << (miss ? miss : "null");
}

// The extra bit and the weapon bit are tested as masks, so a 0 there means that there is nothing
// to check. The text is the carrier's whole output, and an empty one demands silence.
struct EnchantmentCase {
    const char* name;
    ObjEffectHandler handler;
    int item_type;
    const int* skill;
    int join;
    // At level 40 on an object of level 60.
    std::vector<std::pair<int, int64_t>> records;
    int64_t extra_bit;
    int weapon_bit;
    const char* seen; // by the carrier
};

// Makes a failing row print as its name.
std::ostream& operator<<(std::ostream& os, const EnchantmentCase& c)
{
    return os << c.name;
}

const std::vector<EnchantmentCase>& enchantment_cases()
{
    // The object is always made from the sword prototype, so the messages speak of a sword even
    // where the row turns it into armour. The hitroll and damroll of razors follow the level of
    // the object, those of voice the level of the enchantment.
    static const std::vector<EnchantmentCase> cases = {
        {"bless", obj_effect_bless, ITEM_ARMOR, &gsn_bless, JOIN_REFUSE_WEAKER,
         {{APPLY_OBJECT_BITS, ITEM_BLESS}, {APPLY_SAVES, 1}}, ITEM_BLESS, 0, "Меч окружается ореолом святости.\r\n"},
        {"curse", obj_effect_curse, ITEM_ARMOR, &gsn_curse, JOIN_STRONGER,
         {{APPLY_OBJECT_BITS, ITEM_CURSE}, {APPLY_SAVES, -1}}, ITEM_CURSE, 0, "Меч окружается аурой зла.\r\n"},
        {"fireproof", obj_effect_fireproof, ITEM_ARMOR, &gsn_fireproof, JOIN_REFUSE_WEAKER,
         {{APPLY_OBJECT_BITS, ITEM_BURNPROOF}}, ITEM_BURNPROOF, 0, "Меч окружается защитной аурой.\r\n"},
        {"invis", obj_effect_invis, ITEM_ARMOR, &gsn_invisibility, JOIN_REFUSE_WEAKER,
         {{APPLY_OBJECT_BITS, ITEM_INVIS}}, ITEM_INVIS, 0, "Меч медленно исчезает.\r\n"},
        {"mana_spring", obj_effect_mana_spring, ITEM_ARMOR, &gsn_mana_spring, JOIN_REFUSE_WEAKER,
         {{APPLY_OBJECT_BITS, ITEM_MANA_SOURCE}}, ITEM_MANA_SOURCE, 0,
         "Ручей синих искр широким потоком вливается в меч.\r\n"},
        // The object's own level: 60 / 2 - 23 = 7, and 2.8 rounded.
        {"razors", obj_effect_razors, ITEM_ARMOR, &gsn_razors, JOIN_REFUSE_WEAKER,
         {{APPLY_HITROLL, 7}, {APPLY_DAMROLL, 3}}, 0, 0, "Ты прикрепляешь к мечу несколько острых шипов и зубьев.\r\n"},
        {"vampiric", obj_effect_vampiric, ITEM_WEAPON, &gsn_vampiric, JOIN_REFUSE_WEAKER,
         {{APPLY_WEAPON_BITS, WEAPON_VAMPIRIC}}, 0, WEAPON_VAMPIRIC, "Меч теперь обладает эффектом вампиризма.\r\n"},
        // 40 / 4 = 10, and 4 after it.
        {"voice", obj_effect_voice, ITEM_WEAPON, &gsn_weapon_voice, JOIN_REFUSE_WEAKER,
         {{APPLY_WEAPON_BITS, WEAPON_VOICE}, {APPLY_HITROLL, 10}, {APPLY_DAMROLL, 4}}, 0, WEAPON_VOICE,
         "Меч начинает мерцать и потрескивать, разбрасывая искры.\r\n"},
        {"vorpal", obj_effect_vorpal, ITEM_WEAPON, &gsn_make_vorpal, JOIN_REFUSE_WEAKER,
         {{APPLY_HITROLL, 5}, {APPLY_DAMROLL, -1}}, 0, WEAPON_VORPAL, ""},
    };
    return cases;
}

class EnchantmentTable : public EffectsTest, public ::testing::WithParamInterface<EnchantmentCase> {};

TEST_P(EnchantmentTable, AddsItsGroupOnceAndTellsTheCarrier)
{
    const EnchantmentCase& c = GetParam();
    OBJ_DATA* obj = w.give_object(w.sword_proto, w.ivan);
    ASSERT_NE(obj, nullptr);
    // The prototype's type, class, level and affects are all overwritten, and recalc follows the
    // release, so the group under test starts from an object with no records.
    obj->item_type = c.item_type;
    obj->value[0] = 1; // a sword
    obj->level = 60;
    obj->affected.release();
    obj->recalc();

    ASSERT_TRUE(c.handler(obj, AFFECT_FROM_SPELL, 5, 40));
    EXPECT_EQ(records_of(obj->affected, *c.skill), c.records);
    for (const AFFECT& af : obj->affected) {
        EXPECT_EQ(af.level, 40);
        // The duration is given in ticks and stored in pulses: 5 * 240 = 1200.
        EXPECT_EQ(af.duration, 5 * 240);
        EXPECT_EQ(af.origin, AFFECT_FROM_SPELL);
    }
    // The records alone do not make the object blessed or invisible to the rest of the game; the
    // bit has to arrive in extra_flags, or in value[4] for the weapon bits.
    EXPECT_EQ(obj->extra_flags & c.extra_bit, c.extra_bit);
    EXPECT_EQ(obj->value[4] & c.weapon_bit, c.weapon_bit);
    EXPECT_EQ(out.take(w.ivan), c.seen);

    // The same again adds nothing and says nothing (vorpal starts afresh).
    const bool again = c.handler(obj, AFFECT_FROM_SPELL, 5, 40);
    // An equal level is refused in both join modes used here. Vorpal alone succeeds again, and the
    // next check shows that it replaced its records instead of doubling them.
    EXPECT_EQ(again, c.handler == obj_effect_vorpal);
    EXPECT_EQ(records_of(obj->affected, *c.skill), c.records);
    EXPECT_EQ(out.take(w.ivan), "");

    // Through the table's join mode: a stronger curse is taken, a stronger
    // blessing replaces the old one.
    if (c.join == JOIN_STRONGER) {
        ASSERT_TRUE(c.handler(obj, AFFECT_FROM_SPELL, 1, 50));
        // Only the curse takes this path. The old 1200 pulses at level 40 weigh 1200 * 40 / 50 =
        // 960 at level 50, which is more than the 240 of the new curse, so 960 remain.
        EXPECT_EQ(obj->affected[unsigned(obj->affected.find(*c.skill))].duration, 5 * 240 * 40 / 50);
    }
}

// The underscores are taken out of the names, so "mana_spring" runs as "manaspring".
INSTANTIATE_TEST_SUITE_P(Effects, EnchantmentTable, ::testing::ValuesIn(enchantment_cases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

TEST_F(EffectsTest, InvisibilityIsSeenVanishingByOthers)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    ASSERT_TRUE(obj_effect_invis(sword, AFFECT_FROM_SPELL, 5, 20));
    // The onlooker gets the same line as the carrier although the sword is invisible once the
    // effect holds, so the message must go out while he can still see it.
    EXPECT_EQ(out.take(boris), "Меч медленно исчезает.\r\n");
    EXPECT_TRUE(sword->extra_flags & ITEM_INVIS);
}

TEST_F(EffectsTest, VorpalEdgeOnlyForItsClassesAndOutlastsTheEnchantment)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    // A refused class must leave no trace, neither the bit in value[4] nor a record. That is why
    // this loop needs no clean-up between rounds.
    for (int weapon_class : {0, 4, WEAPON_CLASS_AXE, WEAPON_CLASS_FLAIL, WEAPON_CLASS_WHIP, 8, 10, 11}) {
        SCOPED_TRACE(weapon_class);
        sword->value[0] = weapon_class;
        EXPECT_FALSE(obj_effect_vorpal(sword, AFFECT_FROM_SKILL, -1, 30));
        EXPECT_EQ(sword->value[4] & WEAPON_VORPAL, 0);
        EXPECT_TRUE(sword->affected.is_empty());
    }
    for (int weapon_class : {1, 2, 3, WEAPON_CLASS_BOW, 12}) {
        SCOPED_TRACE(weapon_class);
        sword->value[0] = weapon_class;
        // Here the bit has to be cleared by hand along with the records, since it would otherwise
        // remain from the round before and make the last check pass by itself.
        sword->value[4] = 0;
        sword->affected.release();
        EXPECT_TRUE(obj_effect_vorpal(sword, AFFECT_FROM_SKILL, -1, 30));
        EXPECT_EQ(sword->value[4] & WEAPON_VORPAL, WEAPON_VORPAL);
    }

    // A weaker edge replaces a stronger one; the edge stays when it goes.
    ASSERT_TRUE(obj_effect_vorpal(sword, AFFECT_FROM_SKILL, 2, 8));
    EXPECT_EQ(records_of(sword->affected, gsn_make_vorpal),
              (std::vector<std::pair<int, int64_t>>{{APPLY_HITROLL, 1}, {APPLY_DAMROLL, -1}}));
    // The group holds only hitroll and damroll and no record of weapon bits, so removing it
    // withdraws those two and has nothing that would clear the edge.
    sword->remove_affect_type(gsn_make_vorpal);
    EXPECT_EQ(sword->value[4] & WEAPON_VORPAL, WEAPON_VORPAL);
}

TEST_F(EffectsTest, PoisoningTellsWhatCouldNotBePoisoned)
{
    // The result is 1 for freshly poisoned, 0 for poisoned already and -1 for an object that
    // cannot be poisoned. In food and drink, value[3] marks the poison: any value but 0 counts,
    // and the 3 of the poisoned drink is kept, not overwritten with 1.
    struct Case {
        const char* what;
        int item_type;
        int value3;
        int result;
        int value3_after;
    } const cases[] = {
        {"weapon", ITEM_WEAPON, 0, 1, 0},
        {"tail weapon", ITEM_TAIL_WEAPON, 0, 1, 0},
        {"food", ITEM_FOOD, 0, 1, 1},
        {"poisoned food", ITEM_FOOD, 1, 0, 1},
        {"drink", ITEM_DRINK_CON, 0, 1, 1},
        {"poisoned drink", ITEM_DRINK_CON, 3, 0, 3},
        {"armour", ITEM_ARMOR, 0, -1, 0},
        {"potion", ITEM_POTION, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object is made for each row and then given its type, so poison from one row cannot
        // make the next one answer 0.
        OBJ_DATA* obj = w.add_object(w.torch_proto, w.square);
        obj->item_type = c.item_type;
        obj->value[3] = c.value3;
        EXPECT_EQ(poison_obj(obj, AFFECT_FROM_SPELL, 4, 20), c.result);
        EXPECT_EQ(obj->value[3], c.value3_after);
        const bool weapon = c.item_type == ITEM_WEAPON || c.item_type == ITEM_TAIL_WEAPON;
        // A weapon carries its poison as a timed record with a weapon bit. Food and drink get no
        // record at all, only the mark in value[3].
        EXPECT_EQ(records_of(obj->affected, gsn_poison),
                  weapon ? (std::vector<std::pair<int, int64_t>>{{APPLY_WEAPON_BITS, WEAPON_POISON}})
                         : (std::vector<std::pair<int, int64_t>>{}));
        if (weapon) {
            EXPECT_TRUE(obj->value[4] & WEAPON_POISON);
            EXPECT_EQ(poison_obj(obj, AFFECT_FROM_SPELL, 4, 20), 0) << "a weapon poisoned already";
        }
        destroy_object(obj);
    }
}

// ---------------------------------------------------------------------------
// A poisoned weapon at work

TEST_F(EffectsTest, PoisonedWeaponPoisonsUntilItsPoisonIsSpent)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    // Far more than two blows can take, so Maria survives both and the test can go on reading her
    // affects.
    maria->max_hit = maria->hit = 30000;
    for (CHAR_DATA* ch : {ivan, maria}) {
        // Class, strength, hitroll and skill are pinned down for both fighters or for the
        // attacker, so that the outcome of the blows does not hang on the defaults of the test
        // world.
        set_player_class(ch, CLASS_WARRIOR);
        ch->perm_stat[STAT_STR] = 14;
        ch->hitroll = 10;
    }
    ivan->pcdata->learned[gsn_sword] = 100;
    ivan->fighting = maria;
    maria->fighting = ivan;
    OBJ_DATA* sword = w.give_object(w.sword_proto, ivan);
    sword->value[0] = 1;
    sword->value[1] = 100;
    sword->value[3] = 3;
    equip_char(sword, WEAR_WIELD);
    // The poison starts at level 20 with 2 ticks, or 480 pulses. The numbers checked after each
    // blow all follow from these two.
    ASSERT_EQ(poison_obj(sword, AFFECT_FROM_SPELL, 2, 20), 1);
    random_set_override(15); // every blow lands, no save against the poison
    // Clears what equipping and poisoning told them, so the texts searched below come from the
    // blows.
    out.take(ivan);
    out.take(maria);

    ASSERT_TRUE(single_hit(ivan, maria, -1, WEAR_WIELD, 0));
    // out.text reads without emptying, unlike out.take, so Ivan's text of this blow is still there
    // for the later check that the poison has not run out yet.
    EXPECT_NE(out.text(maria).find("Ты чувствуешь, как яд растекается по твоим венам."), std::string::npos)
        << out.text(maria);
    EXPECT_NE(out.text(ivan).find("Мария отравлена ядом."), std::string::npos) << out.text(ivan);
    // Three quarters of the weapon's poison, for half of it in ticks.
    EXPECT_EQ(records_of(maria->affected, gsn_poison),
              (std::vector<std::pair<int, int64_t>>{{APPLY_AFFECT_BITS, AFF_POISON}, {APPLY_STR, -1}}));
    const AFFECT& felt = maria->affected[unsigned(maria->affected.find(gsn_poison))];
    // The victim's poison comes from the weapon's level before the blow wore it down: 20 * 3 / 4 =
    // 15, lasting 20 / 2 = 10 ticks.
    EXPECT_EQ(felt.level, 15);
    EXPECT_EQ(felt.duration, 10 * 240);
    const AFFECT& left = sword->affected[unsigned(sword->affected.find(gsn_poison))];
    // One landed blow costs the weapon 2 levels and one tick: 20 becomes 18 and 480 pulses become
    // 240. Both references point into affect lists, so they are not used after the next blow,
    // which changes the lists.
    EXPECT_EQ(left.level, 18);
    EXPECT_EQ(left.duration, 240);
    EXPECT_EQ(out.take(ivan).find("Яд перестал действовать."), std::string::npos);

    ASSERT_TRUE(single_hit(ivan, maria, -1, WEAR_WIELD, 0));
    // The second blow takes the last 240 pulses, and the record goes. The weapon bit goes with it,
    // unlike the vorpal edge, because here it came from the record.
    EXPECT_LT(sword->affected.find(gsn_poison), 0);
    EXPECT_FALSE(sword->value[4] & WEAPON_POISON);
    // The take after the first blow emptied Ivan's text, so this line can only come from the
    // second one.
    EXPECT_NE(out.take(ivan).find("Яд перестал действовать."), std::string::npos);
    unequip_char(sword);
}

} // namespace
