// The dragons' breaths: the force each victim takes (the wild breather's
// weight, a breather pinned down, a breath into another room, bystanders),
// what the element leaves on survivors and their belongings, who is told,
// the end of the room's walk with the breather's duel, and a breathing
// feature that reaches its spell.
#include "breath_spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "affects.h"
#include "character.h"
#include "fight.h"
#include "magic.h"
#include "db.h"
#include "mem.h"
#include "mob_features.h"
#include "movement.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"
#include "wizard.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace breaths_test {

// Every spread gives its base times its factor; every percent roll is 100,
// so nobody saves and no object is harmed.
constexpr int BREATH_MEAN = 512;
// Every percent roll is 5, so every object chance succeeds; spreads are tiny.
constexpr int BREATH_LOW = 5;

constexpr int BREATH_LEVEL = 50;

// In the glade: a wild dragon of 3000 hit points (level 1, so that its blows
// come unmultiplied, and intelligence 23, so that its spells keep their base
// damage), fought by Ivan and Maria (level 1, 1000 hit points). Nobody
// resists anything. The thicket lies north of the glade.
class BreathsTest : public ::testing::Test {
protected:
    BreathsTest() : saved_override_(random_override())
    {
        random_set_override(BREATH_MEAN);
        MOB_INDEX_DATA* proto = w.add_mob_proto(w.forest, 5050, "dragon дракон", "дракон||а|у|а|ом|е");
        dragon = w.add_mobile(proto, w.glade);
        breath_plain(dragon, 3000);
        dragon->perm_stat[STAT_INT] = 23;
        dragon->mana = dragon->max_mana = 5000;
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            char_to_room(ch, w.glade);
            breath_plain(ch, 1000);
            ch->fighting = dragon;
            out.attach(ch);
        }
        out.attach(dragon);
    }
    ~BreathsTest() override
    {
        random_set_override(saved_override_);
        arena_template_area = nullptr;
        power_of_elements_forget();
    }

    // Rid of its affects (the smoke of a fire blinds the next case).
    static void breath_cure(CHAR_DATA* ch)
    {
        while (!ch->affected.empty())
            ch->remove_affect_type(ch->affected[0].type);
        ch->daze = 0;
    }

    // What the character read, without colour codes.
    std::string heard(CHAR_DATA* ch)
    {
        std::string text = out.take(ch);
        for (size_t at = text.find('\x1B'); at != std::string::npos; at = text.find('\x1B', at))
            text.erase(at, text.find('m', at) - at + 1);
        return text;
    }

    // Level 1, the hit points, no resistance, saves or bonuses.
    static void breath_plain(CHAR_DATA* ch, int hit)
    {
        ch->level = 1;
        ch->level_bonus = 0;
        ch->hit = ch->max_hit = ch->perm_hit = hit;
        std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
        std::fill(std::begin(ch->spell_damage), std::end(ch->spell_damage), 0);
        ch->imm_flags = ch->res_flags = ch->vuln_flags = 0;
        ch->saving_throw = 0;
        ch->alignment = 0;
        ch->race = nullptr;
        ch->perm_stat[STAT_INT] = 13;
        ch->mod_stat[STAT_INT] = 0;
    }

    void breathe(int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(skill, BREATH_LEVEL, dragon, victim, source);
        cast.invoke(INVOKE_PRECHECK);
    }

    int taken(const DamageWatch& watch, CHAR_DATA* ch) const
    {
        int sum = 0;
        for (const DealtDamage& blow : watch.blows_to(ch))
            sum += blow.amount;
        return sum;
    }

    OBJ_INDEX_DATA* breath_proto(int item_type, const char* short_descr)
    {
        return w.add_obj_proto(w.city, next_vnum_++, item_type, "вещь thing", short_descr);
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* dragon = nullptr;

private:
    int saved_override_;
    int next_vnum_ = 3060;
};

TEST_F(BreathsTest, EachRowBreathesItsOwnSpell)
{
    const struct {
        int* skill;
        const CastFunctor* object;
    } rows[] = {
        {&gsn_acid_breath, &Class_spell_acid_breath::object},
        {&gsn_gas_breath, &Class_spell_gas_breath::object},
        {&gsn_fire_breath, &Class_spell_fire_breath::object},
        {&gsn_frost_breath, &Class_spell_frost_breath::object},
        {&gsn_lightning_breath, &Class_spell_lightning_breath::object},
    };
    for (const auto& r : rows)
        EXPECT_EQ(&spell_object(*r.skill), r.object) << skill_table[*r.skill].name;
}

// Ivan is the named victim, Maria stands beside him. At level 50 the spread
// of acid, frost and gas is 230, that of fire and lightning 225; a wild
// dragon adds a hundredth of its current hit points.
TEST_F(BreathsTest, EachVictimTakesItsShareOfTheBreath)
{
    ASSERT_DOUBLE_EQ(spell_intelligence_factor(dragon), 1.0);
    const struct {
        const char* what;
        int* skill;
        int hit;
        bool prone;
        bool afar;
        int to_victim;
        int to_bystander;
    } cases[] = {
        {"frost of a wild dragon", &gsn_frost_breath, 3000, false, false, 260, 130},
        {"frost: current hit points count", &gsn_frost_breath, 1500, false, false, 245, 122},
        {"frost lying on the ground", &gsn_frost_breath, 3000, true, false, 130, 65},
        {"frost into another room", &gsn_frost_breath, 3000, false, true, 130, 65},
        {"frost into another room lying down", &gsn_frost_breath, 3000, true, true, 65, 32},
        {"fire", &gsn_fire_breath, 3000, false, false, 255, 127},
        {"fire into another room", &gsn_fire_breath, 3000, false, true, 127, 63},
        {"gas: bystanders take it whole", &gsn_gas_breath, 3000, false, false, 260, 260},
        {"gas lying on the ground", &gsn_gas_breath, 3000, true, false, 130, 130},
        {"acid: the victim alone", &gsn_acid_breath, 3000, false, false, 260, 0},
        {"acid lying on the ground", &gsn_acid_breath, 3000, true, false, 130, 0},
        {"acid into another room", &gsn_acid_breath, 3000, false, true, 130, 0},
        {"acid into another room lying down", &gsn_acid_breath, 3000, true, true, 65, 0},
        {"lightning: the victim alone", &gsn_lightning_breath, 3000, false, false, 255, 0},
        {"lightning lying on the ground", &gsn_lightning_breath, 3000, true, false, 127, 0},
        {"lightning into another room", &gsn_lightning_breath, 3000, false, true, 255, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dragon->hit = c.hit;
        dragon->comm = c.prone ? COMM_CRUSHVICT : 0;
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            char_to_room(ch, c.afar ? w.thicket : w.glade);
            breath_plain(ch, 1000);
            ch->fighting = dragon;
        }
        DamageWatch watch;
        watch.watch(w.ivan);
        watch.watch(w.maria);

        breathe(*c.skill, w.ivan);

        EXPECT_EQ(taken(watch, w.ivan), c.to_victim);
        EXPECT_EQ(taken(watch, w.maria), c.to_bystander);
    }
}

// Only a wild beast breathes with its weight: not one with a master, nor a
// player of the dragon's form.
TEST_F(BreathsTest, OnlyAWildBreatherAddsItsWeight)
{
    CHAR_DATA* owner = w.add_mobile(w.wolf_proto, w.market);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    CHAR_DATA* cub = w.add_mobile(w.wolf_proto, w.glade);
    const struct {
        const char* what;
        CHAR_DATA* breather;
    } cases[] = {
        {"a tamed dragon", dragon},
        {"a player", w.ivan},
    };
    dragon->master = owner;
    breath_plain(w.ivan, 3000);
    w.ivan->perm_stat[STAT_INT] = 23;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (CHAR_DATA* ch : {wolf, cub})
            breath_plain(ch, 1000);
        DamageWatch watch;
        watch.watch(wolf);
        watch.watch(cub);

        CastContext cast(gsn_frost_breath, BREATH_LEVEL, c.breather, wolf, AFFECT_FROM_SPELL);
        cast.invoke(INVOKE_PRECHECK);

        EXPECT_EQ(taken(watch, wolf), 230);
        EXPECT_EQ(taken(watch, cub), 115);
    }
    dragon->master = nullptr;
}

// A room breath with no one named treats everyone as a bystander; the
// breather itself is never struck.
TEST_F(BreathsTest, AnUnaimedRoomBreathHalvesForEveryone)
{
    DamageWatch watch;
    for (CHAR_DATA* ch : {w.ivan, w.maria, dragon})
        watch.watch(ch);

    breathe(gsn_frost_breath, nullptr);

    EXPECT_EQ(taken(watch, w.ivan), 130);
    EXPECT_EQ(taken(watch, w.maria), 130);
    EXPECT_EQ(taken(watch, dragon), 0);
}

// What the element leaves on a survivor after the damage.
TEST_F(BreathsTest, TheElementFollowsOnASurvivor)
{
    const struct {
        int* skill;
        int* ailment;
        uint64_t bit;
        bool dazed;
    } cases[] = {
        {&gsn_frost_breath, &gsn_chill_touch, 0, false},
        // The smoke is the fire breath's own affect, which release breath lifts.
        {&gsn_fire_breath, &gsn_fire_breath, AFF_BLIND, false},
        {&gsn_gas_breath, &gsn_poison, AFF_POISON, false},
        {&gsn_lightning_breath, nullptr, 0, true},
        {&gsn_acid_breath, nullptr, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(skill_table[*c.skill].name);
        breath_plain(w.ivan, 1000);
        breath_cure(w.ivan);

        breathe(*c.skill, w.ivan);

        if (c.ailment)
            EXPECT_TRUE(w.ivan->is_affected(*c.ailment));
        else
            EXPECT_TRUE(w.ivan->affected.empty());
        EXPECT_EQ(uint64_t(w.ivan->affected_by) & c.bit, c.bit);
        EXPECT_EQ(w.ivan->daze > 0, c.dazed);
    }
}

// Frost freezes the potions its victims and bystanders carry and those on
// the floor; the dragon's own are out of its breath.
TEST_F(BreathsTest, FrostFreezesThePotionsOfTheRoom)
{
    random_set_override(BREATH_LOW);
    OBJ_INDEX_DATA* potion = breath_proto(ITEM_POTION, "зель|е|я|ю|е|ем|е");
    OBJ_DATA* victims = w.give_object(potion, w.ivan);
    OBJ_DATA* bystanders = w.give_object(potion, w.maria);
    OBJ_DATA* on_floor = w.add_object(potion, w.glade);
    OBJ_DATA* dragons = w.give_object(potion, dragon);

    breathe(gsn_frost_breath, w.ivan);

    EXPECT_FALSE(victims->valid);
    EXPECT_FALSE(bystanders->valid);
    EXPECT_FALSE(on_floor->valid);
    EXPECT_TRUE(dragons->valid);
    EXPECT_NE(out.text(w.ivan).find("Зелье моментально замерзает и лопается!"), std::string::npos)
        << out.text(w.ivan);
}

// Gas strikes everyone whole, and its poison follows with half the damage.
// With every roll at 50 the spread at level 40 is 18 and each takes
// 18 + 30 = 48. The poison's saving throw is made at 40/4 + damage/20: 11
// for the half (24), 12 for the whole. Maria's magic defence of 56 (level
// 1, saving throw 26) makes her save at 11 (40 - 44 + 56 = 52 > 50), not at
// 12 (48); Ivan never saves.
TEST_F(BreathsTest, GasStrikesEveryoneWholeAndPoisonsWithHalf)
{
    random_set_override(50);
    w.maria->saving_throw = 26;
    DamageWatch watch;
    watch.watch(w.ivan);
    watch.watch(w.maria);

    CastContext cast(gsn_gas_breath, 40, dragon, w.ivan, AFFECT_FROM_SPELL);
    cast.invoke(INVOKE_PRECHECK);

    EXPECT_EQ(taken(watch, w.ivan), 48);
    EXPECT_EQ(taken(watch, w.maria), 48);
    EXPECT_TRUE(w.ivan->is_affected(gsn_poison));
    EXPECT_FALSE(w.maria->is_affected(gsn_poison));
}

// The breather's texts come with a breath of its own will only: a form's
// breath was told by its command, and a breath of any other source is not.
TEST_F(BreathsTest, OnlyABreathOfOwnWillIsTold)
{
    const struct {
        int* skill;
        bool afar;
        const char* breather_reads;
        const char* victim_reads;
        const char* watcher_reads;
    } cases[] = {
        {&gsn_acid_breath, false, "Ты брызгаешь кислотой на Ивана.", "Дракон брызгает струёй едкой кислоты на тебя.",
         "Дракон брызгает кислотой в Ивана."},
        {&gsn_acid_breath, true, "Ты брызгаешь кислотой на Ивана.", "Кто-то брызгает струёй едкой кислоты на тебя.",
         "Дракон брызгает кислотой в Ивана."},
        {&gsn_lightning_breath, false, "Ты выдыхаешь ослепительную шаровую молнию в сторону Ивана!",
         "Дракон выдыхает в твою сторону ослепительную шаровую молнию!",
         "Дракон выдыхает в сторону Ивана ослепительную шаровую молнию!"},
        {&gsn_lightning_breath, true, "Ты выдыхаешь ослепительную шаровую молнию в сторону Ивана!",
         "Кто-то направил на тебя ослепительную шаровую молнию!",
         "Дракон выдыхает в сторону Ивана ослепительную шаровую молнию!"},
        {&gsn_fire_breath, false, "Ты выдыхаешь струю ослепительного пламени!",
         "Дракон выдыхает на тебя струю ослепительного пламени!", "Дракон выдыхает струю ослепительного пламени!"},
        {&gsn_fire_breath, true, "Ты выдыхаешь струю ослепительного пламени!",
         "Кто-то выдыхает на тебя струю ослепительного пламени!", "Дракон выдыхает струю ослепительного пламени!"},
        {&gsn_frost_breath, false, "Ты выдыхаешь облако обмораживающе-холодного воздуха!",
         "Дракон дует на тебя ледяным холодным воздухом!", "Дракон выдыхает облако обмораживающе-холодного воздуха!"},
        {&gsn_frost_breath, true, "Ты выдыхаешь облако обмораживающе-холодного воздуха!",
         "Кто-то дует на тебя ледяным холодным воздухом!", "Дракон выдыхает облако обмораживающе-холодного воздуха!"},
        // Gas has no text of its own for a victim: he is one of the room.
        {&gsn_gas_breath, false, "Ты выдыхаешь облако отравляющего газа!", "Дракон выдыхает облако отравляющего газа!",
         "Дракон выдыхает облако отравляющего газа!"},
    };
    const struct {
        const char* what;
        int source;
        bool told;
    } sources[] = {
        {"the command", AFFECT_FROM_SPELL, true},
        {"a skill", AFFECT_FROM_SKILL, true},
        {"a secondary cast", AFFECT_FROM_SECONDARY, false},
        {"a mobile feature", AFFECT_FROM_FEATURE, false},
        {"a prototype's list", 0, false},
    };
    for (const auto& c : cases) {
        for (const auto& s : sources) {
            SCOPED_TRACE(std::string(skill_table[*c.skill].name) + (c.afar ? " afar, " : ", ") + s.what);
            char_to_room(w.ivan, c.afar ? w.thicket : w.glade);
            for (CHAR_DATA* ch : {w.ivan, w.maria}) {
                breath_plain(ch, 1000);
                breath_cure(ch);
                ch->fighting = dragon;
            }
            for (CHAR_DATA* ch : {w.ivan, w.maria, dragon})
                out.take(ch);

            breathe(*c.skill, w.ivan, s.source);

            const std::string breather = heard(dragon);
            const std::string victim = heard(w.ivan);
            const std::string watcher = heard(w.maria);
            EXPECT_EQ(breather.find(c.breather_reads) != std::string::npos, s.told) << breather;
            EXPECT_EQ(victim.find(c.victim_reads) != std::string::npos, s.told) << victim;
            EXPECT_EQ(watcher.find(c.watcher_reads) != std::string::npos, s.told) << watcher;
        }
    }
}

// A dragon of the arena breathes at the two players who fight it; when the
// first blow ends its duel, the breath goes no further: no frost on the
// first, nothing for the second.
TEST_F(BreathsTest, ARoomBreathStopsWhenTheBreathersDuelEnds)
{
    const struct {
        const char* what;
        bool arena;
        size_t blows;
        bool chilled;
    } cases[] = {
        {"in the arena", true, 1, false},
        {"elsewhere", false, 2, true},
    };
    w.forest->flags |= AREA_INSTANCE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arena_template_area = c.arena ? w.forest : nullptr;
        ASSERT_EQ(dragon->in_arena(), c.arena);
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            breath_plain(ch, 1000);
            breath_cure(ch);
        }
        DamageWatch watch;
        watch.watch(w.ivan);
        watch.watch(w.maria);
        watch.on_blow = [](const DealtDamage&) { arena_template_area = nullptr; };

        breathe(gsn_frost_breath, nullptr);

        ASSERT_EQ(watch.blows().size(), c.blows);
        EXPECT_EQ(watch.blows()[0].victim->is_affected(gsn_chill_touch), c.chilled);
    }
}

// A dragon with a frost breathing feature, in a fight with Ivan, breathes
// through the whole casting procedure: it pays, tells and hurts.
TEST_F(BreathsTest, ABreathingFeatureReachesItsSpell)
{
    dragon->prototype->specials.push(&feature_breath_frost);
    dragon->level = 30;
    w.maria->fighting = nullptr;
    begin_fighting(dragon, w.ivan);
    begin_fighting(w.ivan, dragon);

    feature_breath_frost.act(dragon);

    EXPECT_LT(w.ivan->hit, 1000);
    EXPECT_EQ(w.maria->hit, 1000) << "a wild dragon spares who stays out of its fight";
    EXPECT_EQ(dragon->mana, 5000 - skill_table[gsn_frost_breath].min_mana);
    EXPECT_NE(out.text(w.maria).find("Дракон выдыхает облако обмораживающе-холодного воздуха!"), std::string::npos)
        << out.text(w.maria);
}

} // namespace breaths_test
