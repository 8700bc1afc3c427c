// The wizards' room spells and the blows of the elements: the refusals by
// place and sky, the links that burn round after round and how they end,
// and whom the ice, the geyser and the tornado reach. Unless a case says
// otherwise every draw is forced to 512, so a spread gives its base times
// its factor and no saving throw succeeds.
#include "wizard_spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "affects.h"
#include "comm.h"
#include "druid.h"
#include "events.h"
#include "fight.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "resist.h"
#include "script_value.h"
#include "skills.h"
#include "stats.h"
#include "weather.h"
#include "wizard.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

namespace {

constexpr int64_t WR_EPOCH = 650336715; // the calendar's first moment
// The cast level goes straight to CastContext, while a link takes its level from the caster's own
// level plus level_bonus. The two differ on purpose: a fire's duration of 20 is half of 40, its
// level is 36, and a mix-up of the two would show in the numbers.
constexpr int WR_CAST_LEVEL = 40;
constexpr int WR_MAGIC_LEVEL = 36; // the level a link keeps and casts again at

// Ivan (intelligence 13, no spell damage bonus) and a tough she-wolf stand
// in the glade, a forest room under the world's clear daylight sky. Ivan is
// of level 1, so that the damage core takes his blows as they come, and of
// magic level 36. Control weather and freezing are watched, not cast.
class WizardRoomsTest : public ::testing::Test {
protected:
    WizardRoomsTest()
        : saved_override_(random_override()), saved_world_(world_climate), saved_weather_(weather_info),
          saved_time_(current_time)
    {
        // Comes before the wolf is made, so that any draw taken while the world is being filled is
        // forced too.
        random_set_override(512);
        caster = w.ivan;
        char_to_room(caster, w.glade);
        // Together with the bonus on the next line this gives 1 + 35 = 36, the magic level the
        // links are expected to keep. Cases that need another magic level change only level_bonus.
        caster->level = 1;
        caster->level_bonus = WR_MAGIC_LEVEL - 1;
        caster->race = nullptr;
        caster->perm_stat[STAT_INT] = 13;
        caster->mod_stat[STAT_INT] = 0;
        wr_toughen(caster);
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        wr_toughen(wolf);
        world_climate.sunlight = SUN_LIGHT;
        world_climate.sky = 1;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
    }
    ~WizardRoomsTest() override
    {
        // Links point at characters and rooms of the tiny world. The destructor's body runs before
        // the members are destroyed, so everything the links refer to still exists here.
        for (ROOM_INDEX_DATA* room : {w.glade, w.square, w.thicket})
            sustained_spells_clear(room->sustained_spells);
        world_climate = saved_world_;
        weather_info = saved_weather_;
        current_time = saved_time_;
        // The forced draw, the climate, the weather and the clock are globals, so each goes back
        // to its former value before another test runs.
        random_set_override(saved_override_);
        power_of_elements_forget();
    }

    // Enough hit points to live through any spell here; no resistances.
    static void wr_toughen(CHAR_DATA* ch)
    {
        // Current and maximum hit points are raised together, so the wolf counts as unhurt at the
        // start of a case. Calling this again between cases also wipes the resistances and bonuses
        // an earlier case has set on that character.
        ch->hit = ch->max_hit = 5000;
        std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
        std::fill(std::begin(ch->spell_damage), std::end(ch->spell_damage), 0);
        std::fill(std::begin(ch->armor), std::end(ch->armor), 0);
    }

    // The spell's pre-check and body as a cast of the command at level 40.
    bool wr_cast(int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        // The level is given here and not taken from the caster, who is only of level 1. The
        // result is false when the pre-check refuses, and several tests rely on that to tell a
        // refusal from a cast.
        CastContext cast(skill, WR_CAST_LEVEL, caster, victim, source);
        return cast.invoke(INVOKE_PRECHECK);
    }

    // One combat round of the glade's links.
    void wr_round() { sustained_spells_update(w.glade->sustained_spells, 3); }

    // What one round of the spell deals at the link's level for the spread.
    int wr_round_damage(int skill, double spread, double power)
    {
        // Reckons the expected blow with the same spell_damage and random_spread the game uses,
        // under the same forced draw. It reads the present state of caster and wolf, so it has to
        // be called after a case has set the draw, the ground and the resistances, and before the
        // round it is compared with.
        const int damage = spell_damage(caster, wolf, skill, WR_MAGIC_LEVEL, AFFECT_FROM_ROOM,
                                        random_spread(WR_MAGIC_LEVEL, spread), power);
        // The call above is only a rehearsal. What it may have left in the memory of elemental
        // power is dropped, so that the real round starts from the same state and gives the same
        // number.
        power_of_elements_forget();
        return damage;
    }

    // The skills of the live links on one target, whoever keeps them; a link with no caster is
    // passed over. The result is sorted by skill number, so an expected list of several skills has
    // to be written in ascending order of those numbers, not in the order of casting.
    std::vector<int> wr_links_on(CHAR_DATA* target, ROOM_INDEX_DATA* room)
    {
        std::vector<int> skills;
        for (SUSTAINED_SPELL* link = room->sustained_spells; link; link = link->next)
            if (link->caster && link->target == target)
                skills.push_back(link->skill);
        std::sort(skills.begin(), skills.end());
        return skills;
    }

    // Puts back only what the cases share: links, ground, fights, sky, draw and captured output.
    // Hit points, resistances, affects, level_bonus, the caster's damage bonus and the whereabouts
    // of the wolf are left alone, and a case that changes them has to restore them itself. The
    // output is emptied last, so that words caused by the reset are not taken for the spell's.
    void wr_reset_glade()
    {
        sustained_spells_clear(w.glade->sustained_spells);
        w.glade->sector = SECT_FOREST;
        w.glade->room_flags = 0;
        // Sixty seconds is well past the 18 a room needs between geysers, so no case is refused
        // for dry ground unless it sets this field itself.
        w.glade->last_geyser = current_time - 60;
        w.forest->flags = 0;
        // Reaches only those standing in the glade. A fighter who has been carried to another room
        // keeps his fight, so he must be brought back before the reset.
        for (CHAR_DATA* rch = w.glade->people; rch; rch = rch->next_in_room)
            cease_fighting(rch);
        caster->comm &= ~COMM_CRUSHVICT;
        random_set_override(512);
        world_climate.sunlight = SUN_LIGHT;
        world_climate.sky = 1;
        spells.clear();
        out.take(caster);
        out.take(w.maria);
    }

    // Members are built in this order and destroyed in reverse, so the world outlives the capture
    // and the spell watch that are attached to it. The saved globals below are copied after these
    // three have been constructed.
    TinyWorld w;
    OutputCapture out;
    SpellWatch spells{gsn_control_weather, gsn_freezing};
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
    CLIMATE_DATA saved_world_;
    WEATHER saved_weather_;
    int64_t saved_time_;
};

// ---------------------------------------------------------------------------
// Binding

TEST_F(WizardRoomsTest, EachRowCastsItsOwnSpell)
{
    const struct {
        int* skill;
        const CastFunctor* object;
    } rows[] = {
        {&gsn_burning_grounds, &Class_spell_burning_grounds::object},
        {&gsn_thunderstorm, &Class_spell_thunderstorm::object},
        {&gsn_whirlpool, &Class_spell_whirlpool::object},
        {&gsn_violent_sun, &Class_spell_violent_sun::object},
        {&gsn_ice_spears, &Class_spell_ice_spears::object},
        {&gsn_geyser, &Class_spell_geyser::object},
        {&gsn_tornado, &Class_spell_tornado::object},
    };
    // Compares addresses, not behaviour: a skill bound to a different spell object fails here even
    // if that object happened to act alike.
    for (const auto& r : rows)
        EXPECT_EQ(&spell_object(*r.skill), r.object) << skill_table[*r.skill].name;
}

// ---------------------------------------------------------------------------
// Refusals

TEST_F(WizardRoomsTest, RefusalsByPlaceAndSky)
{
    const std::string nowhere = "Здесь это не сработает.\r\n";
    // One row is a place, a sky and a source, with the words expected. An empty text has two
    // meanings: with a spell as source the cast goes through, with a wand it is refused without a
    // word.
    struct Case {
        const char* what;
        int* skill;
        int sector;
        int64_t room_flags;
        int64_t area_flags;
        int sunlight;
        int source;
        std::string told; // empty: the spell goes on
    };
    const Case cases[] = {
        {"fire on swimming water", &gsn_burning_grounds, SECT_WATER_SWIM, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL,
         "В воде это не сработает.\r\n"},
        {"fire under water", &gsn_burning_grounds, SECT_UNDERWATER, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL,
         "В воде это не сработает.\r\n"},
        {"fire in the air", &gsn_burning_grounds, SECT_AIR, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL,
         "В воздухе это не сработает.\r\n"},
        {"fire from a wand on water, in silence", &gsn_burning_grounds, SECT_WATER_NOSWIM, 0, 0, SUN_LIGHT,
         AFFECT_FROM_WAND, ""},
        {"fire in a desert", &gsn_burning_grounds, SECT_DESERT, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, ""},
        {"storm inside", &gsn_thunderstorm, SECT_INSIDE, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, nowhere},
        {"storm under water", &gsn_thunderstorm, SECT_UNDERWATER, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, nowhere},
        {"storm in a desert", &gsn_thunderstorm, SECT_DESERT, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, nowhere},
        {"storm under a roof", &gsn_thunderstorm, SECT_FIELD, ROOM_INDOORS, 0, SUN_LIGHT, AFFECT_FROM_SPELL,
         nowhere},
        {"storm in the air", &gsn_thunderstorm, SECT_AIR, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, ""},
        {"whirlpool inside", &gsn_whirlpool, SECT_INSIDE, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, nowhere},
        {"whirlpool in a city", &gsn_whirlpool, SECT_CITY, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, nowhere},
        {"whirlpool in the air", &gsn_whirlpool, SECT_AIR, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, nowhere},
        {"whirlpool in a desert", &gsn_whirlpool, SECT_DESERT, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, nowhere},
        {"whirlpool on water", &gsn_whirlpool, SECT_WATER_SWIM, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, ""},
        {"sun under a roof", &gsn_violent_sun, SECT_FOREST, ROOM_INDOORS, 0, SUN_LIGHT, AFFECT_FROM_SPELL,
         "Это можно делать только на открытом воздухе.\r\n"},
        {"sun under the ground", &gsn_violent_sun, SECT_FOREST, 0, AREA_BELOW, SUN_LIGHT, AFFECT_FROM_SPELL,
         "Слишком глубоко для этого.\r\n"},
        {"sun at night", &gsn_violent_sun, SECT_FOREST, 0, 0, SUN_DARK, AFFECT_FROM_SPELL,
         "Ещё слишком темно для этого.\r\n"},
        {"sun at sunset", &gsn_violent_sun, SECT_FOREST, 0, 0, SUN_SET, AFFECT_FROM_SPELL, ""},
        {"geyser on water", &gsn_geyser, SECT_WATER_SWIM, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL,
         "Тут неоткуда взяться гейзеру.\r\n"},
        {"geyser in the air", &gsn_geyser, SECT_AIR, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL,
         "Тут неоткуда взяться гейзеру.\r\n"},
        {"geyser in a desert", &gsn_geyser, SECT_DESERT, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, ""},
        {"geyser in the mountains", &gsn_geyser, SECT_MOUNTAIN, 0, 0, SUN_LIGHT, AFFECT_FROM_SPELL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wr_reset_glade();
        // Set after the reset, which would otherwise turn the ground back to forest, clear both
        // sets of flags and restore daylight.
        w.glade->sector = c.sector;
        w.glade->room_flags = c.room_flags;
        w.forest->flags = c.area_flags;
        world_climate.sunlight = c.sunlight;
        const bool quiet = c.source != AFFECT_FROM_SPELL;

        const bool cast = wr_cast(*c.skill, wolf, c.source);

        // The wand on water has an empty text but is not a spell source, so this expects false and
        // the check below expects silence. The desert fire has the same empty text and a spell
        // source, so it expects true and some words, whatever they are.
        EXPECT_EQ(cast, c.told.empty() && !quiet);
        const std::string heard = out.take(caster);
        if (cast)
            EXPECT_NE(heard, "");
        else
            EXPECT_EQ(heard, c.told);
    }
}

// ---------------------------------------------------------------------------
// Sustained room spells

TEST_F(WizardRoomsTest, BurningGroundsBurnsEachRoundUntilTheFireGoesOut)
{
    FOREST_DATA* trees = new FOREST_DATA(w.glade); // the room owns it
    ASSERT_TRUE(wr_cast(gsn_burning_grounds, wolf));

    EXPECT_EQ(out.take(caster), "Запахло жареным. Это ты разжёг волшебный костёр под волчицей.\r\n");
    SUSTAINED_SPELL* link = sustained_spell_find(w.glade->sustained_spells, gsn_burning_grounds, caster, wolf);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->duration, WR_CAST_LEVEL / 2) << "seconds";
    EXPECT_EQ(link->level, WR_MAGIC_LEVEL);
    EXPECT_EQ(wolf->fighting, caster) << "the victim is provoked";

    // Twenty seconds burn through six rounds of three; the seventh puts the
    // fire out.
    const int each_round = wr_round_damage(gsn_burning_grounds, 0.9, 1.9);
    DamageWatch watch;
    watch.watch(wolf);
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        wr_round();
        // The count and the last blow are checked together: a round that struck twice, or not at
        // all, would fail here before the blow itself is compared.
        ASSERT_EQ(watch.blows().size(), size_t(round));
        EXPECT_EQ(watch.blows().back(), (DealtDamage{caster, wolf, each_round, "burning grounds"}));
        EXPECT_FLOAT_EQ(trees->health, 100.0f - round) << "a wild forest takes half of 2 fire damage";
        EXPECT_EQ(out.take(caster).find("гаснет"), std::string::npos);
    }
    // After six rounds 20 - 6 * 3 = 2 seconds are left, less than a round takes, so this update
    // ends the link and deals no seventh blow.
    wr_round();
    EXPECT_EQ(watch.blows().size(), 6u);
    EXPECT_EQ(out.take(caster), "Огонь, на котором ты поджаривал волчицу, гаснет.\r\n");
    // The list itself must be empty: a dead link still hanging in it without a caster would fail
    // this check, though wr_links_on would overlook it.
    EXPECT_EQ(w.glade->sustained_spells, nullptr);
}

// No round passes between the two casts, so the second brings no more time than the link still
// has, and only its level can make a difference.
TEST_F(WizardRoomsTest, CastingAgainGrowsTheLinkOrGainsNothing)
{
    struct Case {
        const char* what;
        int magic_level;
        const char* told;
    };
    const Case cases[] = {
        {"at the same level", WR_MAGIC_LEVEL, "Тебе не удалось усилить свою магию.\r\n"},
        {"at a lower level", WR_MAGIC_LEVEL - 5, "Тебе не удалось усилить свою магию.\r\n"},
        {"at a higher level", WR_MAGIC_LEVEL + 4, "Ты усилил свои чары.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wr_reset_glade();
        // The previous case has left its own bonus behind and the reset does not touch it. Without
        // this line the first cast would not be made at level 36.
        caster->level_bonus = WR_MAGIC_LEVEL - 1;
        ASSERT_TRUE(wr_cast(gsn_burning_grounds, wolf));
        out.take(caster);
        caster->level_bonus = c.magic_level - 1;

        // The result is not checked, since the cases differ in whether anything is gained; the
        // words, the single link and its level tell the outcome.
        wr_cast(gsn_burning_grounds, wolf);

        EXPECT_EQ(out.take(caster), c.told);
        EXPECT_EQ(wr_links_on(wolf, w.glade), std::vector<int>{gsn_burning_grounds});
        // The link keeps the higher of the two levels: max(36, 31) = 36 after a weaker cast,
        // max(36, 40) = 40 after a stronger one.
        EXPECT_EQ(w.glade->sustained_spells->level, std::max(WR_MAGIC_LEVEL, c.magic_level));
    }
}

// Maria keeps every other room spell going on the wolf; Ivan's new spell
// puts out those it cannot live with, whoever keeps them.
TEST_F(WizardRoomsTest, ANewRoomSpellEndsTheOnesItCannotLiveWith)
{
    char_to_room(w.maria, w.glade);
    struct Case {
        int* cast;
        std::vector<int*> kept;
    };
    // The relation is not symmetric. A thunderstorm puts out a whirlpool, but a new whirlpool
    // leaves a thunderstorm going and ends only the fire. The violent sun neither ends the others
    // nor is ended by them.
    const Case cases[] = {
        {&gsn_burning_grounds, {&gsn_violent_sun}},
        {&gsn_thunderstorm, {&gsn_violent_sun}},
        {&gsn_whirlpool, {&gsn_thunderstorm, &gsn_violent_sun}},
        {&gsn_violent_sun, {&gsn_burning_grounds, &gsn_thunderstorm, &gsn_whirlpool}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(skill_table[*c.cast].name);
        wr_reset_glade();
        // Added straight to the room, past the pre-check and the clash between spells, because
        // three such links could not all be built up by casting.
        for (int* other : {&gsn_burning_grounds, &gsn_thunderstorm, &gsn_whirlpool, &gsn_violent_sun})
            if (other != c.cast)
                sustained_spell_add(w.glade->sustained_spells, w.maria, wolf, *other, 30, nullptr);

        ASSERT_TRUE(wr_cast(*c.cast, wolf));

        std::vector<int> mine;
        std::vector<int> hers;
        // Sorts the live links by keeper. Ivan must have just the new one, and what is left of
        // Maria's three is compared with the row.
        for (SUSTAINED_SPELL* link = w.glade->sustained_spells; link; link = link->next)
            if (link->caster)
                (link->caster == caster ? mine : hers).push_back(link->skill);
        EXPECT_EQ(mine, std::vector<int>{*c.cast});
        std::vector<int> kept;
        for (int* skill : c.kept)
            kept.push_back(*skill);
        // Both lists are put in order of skill number, since neither the row nor the room's list
        // promises one.
        std::sort(kept.begin(), kept.end());
        std::sort(hers.begin(), hers.end());
        EXPECT_EQ(hers, kept);
    }
}

// The cast succeeds either way, so its result says nothing about the resistance; only the room's
// list shows whether the link has survived. At 80 per cent it stays, at 100 it is gone before any
// round is run.
TEST_F(WizardRoomsTest, AVictimWhollyResistantToTheElementPutsTheLinkOutAtOnce)
{
    struct Case {
        int* skill;
        int kind;
    };
    const Case cases[] = {
        {&gsn_burning_grounds, DAM_FIRE},
        {&gsn_thunderstorm, DAM_LIGHTNING},
        {&gsn_whirlpool, DAM_WATER},
        {&gsn_violent_sun, DAM_LIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(skill_table[*c.skill].name);
        for (bool whole : {false, true}) {
            SCOPED_TRACE(whole ? "wholly resistant" : "resisting in part");
            wr_reset_glade();
            // Clears the resistance to the element of the case before, so that only the one set on
            // the next line is in play.
            wr_toughen(wolf);
            wolf->resist[c.kind] = whole ? 100 : 80;

            ASSERT_TRUE(wr_cast(*c.skill, wolf));

            EXPECT_EQ(wr_links_on(wolf, w.glade), whole ? std::vector<int>{} : std::vector<int>{*c.skill});
        }
    }
}

// One round of each spell at the link's level 36: the spread of the base and
// the power given to the finisher follow the ground and the sky, and the
// storm and the sun change the weather.
TEST_F(WizardRoomsTest, EachRoundStrikesByTheGroundAndTheSky)
{
    struct Case {
        const char* what;
        int* skill;
        int sector;
        int sky;
        int sunlight;
        double spread, power; // 0: no blow, the link ends
        const char* weather;  // the text control weather is cast with, if at all
    };
    // For fire, storm and whirlpool the power is the spread plus one. For the sun it is twice the
    // spread, and both are divided by the sky: 1.9 / 2 = 0.95 in clouds, 1.9 / 3 = 0.6333 in rain,
    // 1.9 / 4 = 0.475 in a storm, with sky 0 counted as clear. Sunrise and sunset halve the result
    // again, so a sunset behind clouds gives 1.9 / 2 / 2 = 0.475 and leaves the weather alone.
    const Case cases[] = {
        {"fire", &gsn_burning_grounds, SECT_FOREST, 1, SUN_LIGHT, 0.9, 1.9, nullptr},
        {"storm in the air", &gsn_thunderstorm, SECT_AIR, 1, SUN_LIGHT, 0.9, 1.9, "worse"},
        {"storm on the ground", &gsn_thunderstorm, SECT_FOREST, 1, SUN_LIGHT, 0.5, 1.5, "worse"},
        {"whirlpool on water", &gsn_whirlpool, SECT_WATER_NOSWIM, 1, SUN_LIGHT, 0.9, 1.9, nullptr},
        {"whirlpool under water", &gsn_whirlpool, SECT_UNDERWATER, 1, SUN_LIGHT, 0.9, 1.9, nullptr},
        {"whirlpool on the ground", &gsn_whirlpool, SECT_FOREST, 1, SUN_LIGHT, 0.5, 1.5, nullptr},
        {"sun in a clear sky", &gsn_violent_sun, SECT_FOREST, 1, SUN_LIGHT, 0.95, 1.9, "better"},
        {"sun in a cloudy sky", &gsn_violent_sun, SECT_FOREST, 2, SUN_LIGHT, 0.475, 0.95, "better"},
        {"sun in the rain", &gsn_violent_sun, SECT_FOREST, 3, SUN_LIGHT, 0.31665, 0.6333, "better"},
        {"sun in a thunderstorm", &gsn_violent_sun, SECT_FOREST, 4, SUN_LIGHT, 0.2375, 0.475, "better"},
        {"sun without weather", &gsn_violent_sun, SECT_FOREST, 0, SUN_LIGHT, 0.95, 1.9, "better"},
        {"sun rising in a clear sky", &gsn_violent_sun, SECT_FOREST, 1, SUN_RISE, 0.475, 0.95, nullptr},
        {"sun setting behind clouds", &gsn_violent_sun, SECT_FOREST, 2, SUN_SET, 0.2375, 0.475, nullptr},
        {"sun at night", &gsn_violent_sun, SECT_FOREST, 1, SUN_DARK, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wr_reset_glade();
        w.glade->sector = c.sector;
        world_climate.sky = c.sky;
        world_climate.sunlight = c.sunlight;
        // The link is added, not cast, because a cast would be refused for the sun at night, and
        // that row is here to show how a link already burning ends. The 30 given is more than one
        // round of 3, so no link ends merely because its time is over.
        sustained_spell_add(w.glade->sustained_spells, caster, wolf, *c.skill, 30, nullptr);
        const bool strikes = c.spread > 0;
        // Reckoned after the sector and the sky of the row are in place and before the watch
        // exists, so that it can only see the real round.
        const int expected = strikes ? wr_round_damage(*c.skill, c.spread, c.power) : 0;
        DamageWatch watch;
        watch.watch(wolf);

        wr_round();

        if (strikes)
            EXPECT_EQ(watch.blows(), (std::vector<DealtDamage>{{caster, wolf, expected, skill_table[*c.skill].name}}));
        else
            EXPECT_TRUE(watch.blows().empty());
        EXPECT_EQ(wr_links_on(wolf, w.glade), strikes ? std::vector<int>{*c.skill} : std::vector<int>{});
        if (c.weather) {
            // Exactly one weather change per round, at the link's level of 36 and in the name of
            // the link's keeper.
            ASSERT_EQ(spells.bodies.size(), 1u);
            EXPECT_EQ(spells.bodies[0].skill, gsn_control_weather);
            EXPECT_EQ(spells.bodies[0].text, c.weather);
            EXPECT_EQ(spells.bodies[0].level, WR_MAGIC_LEVEL);
            EXPECT_EQ(spells.bodies[0].caster, caster);
        } else {
            EXPECT_TRUE(spells.bodies.empty());
        }
    }
}

// The forest runs six hours ahead of the city: when night falls over the
// glade, the sun still shines over the square.
TEST_F(WizardRoomsTest, NightfallEndsTheViolentSunWhereItFalls)
{
    w.forest->climate = new CLIMATE_DATA; // goes with the area
    CLIMATE_DATA* forest_sky = w.forest->climate;
    forest_sky->init();
    // A day of 24 hours over 360 degrees is 15 degrees an hour, so 90 puts the forest six hours
    // ahead.
    forest_sky->geo_x = 90;
    ASSERT_TRUE(forest_sky->finish_setup(w.forest));
    // Both checks guard the premise of the test: the glade follows its area's own sky, while the
    // square still falls back on the world's.
    ASSERT_EQ(room_climate(w.glade), forest_sky);
    ASSERT_EQ(room_climate(w.square), &world_climate);
    CHAR_DATA* city_wolf = w.add_mobile(w.wolf_proto, w.square);

    // Noon over the glade, the morning over the square.
    current_time = WR_EPOCH;
    // Started only once the time is set, so that both skies begin from the same known moment.
    start_game_clock();
    int hours = 0;
    // Moves the clock an hour at a time until both rooms have full daylight. The limit keeps a
    // broken clock from looping forever.
    while (forest_sky->sunlight != SUN_LIGHT || world_climate.sunlight != SUN_LIGHT) {
        ASSERT_LT(++hours, 48) << "no shared daylight";
        weather_info.update(1);
    }
    // No combat round is run in this test and the durations are long, so a link that disappears
    // can only have been ended by the change of the sky.
    sustained_spell_add(w.glade->sustained_spells, caster, wolf, gsn_violent_sun, 1000, nullptr);
    sustained_spell_add(w.glade->sustained_spells, caster, wolf, gsn_burning_grounds, 1000, nullptr);
    sustained_spell_add(w.square->sustained_spells, w.maria, city_wolf, gsn_violent_sun, 1000, nullptr);
    out.take(caster);
    out.take(w.maria);

    while (forest_sky->sunlight != SUN_DARK) {
        // The count goes on from the loop above, so 72 is the limit for both searches together.
        ASSERT_LT(++hours, 72) << "no night over the glade";
        // The order written here is that of the skill numbers, as wr_links_on sorts them. The
        // check is made before every hour's step, so a sun that went out too early is caught at
        // the hour it happened.
        ASSERT_EQ(wr_links_on(wolf, w.glade), (std::vector<int>{gsn_violent_sun, gsn_burning_grounds}))
            << "the sun burns until night falls";
        weather_info.update(1);
    }
    // Without daylight left over the square, the survival of Maria's sun there would prove
    // nothing.
    ASSERT_NE(world_climate.sunlight, SUN_DARK);

    EXPECT_EQ(wr_links_on(wolf, w.glade), std::vector<int>{gsn_burning_grounds});
    const std::string heard = out.take(caster);
    // In the dark of the forest the wolf is only somebody.
    EXPECT_NE(heard.find("Обжигающие лучи солнца, которые ты направлял на кого-то, гаснут.\r\n"), std::string::npos)
        << heard;
    EXPECT_EQ(wr_links_on(city_wolf, w.square), std::vector<int>{gsn_violent_sun});
    EXPECT_EQ(out.take(w.maria), "");
}

// ---------------------------------------------------------------------------
// Ice spears

TEST_F(WizardRoomsTest, IceSpearsFreezeAndChillAHitVictimThatFailsToSave)
{
    struct Case {
        const char* what;
        int draw;       // forced random value: 1 makes every saving throw succeed
        bool immune;    // to cold: no hit
        bool frozen;    // freezing cast at 3L/4
        bool chilled;
    };
    // The save and the hit matter separately: a victim that saves is still frozen but not chilled,
    // and one that takes no damage suffers neither.
    const Case cases[] = {
        {"hit, no save", 512, false, true, true},
        {"hit, saved", 1, false, true, false},
        {"no hit", 512, true, false, false},
    };
    // A bonus that outlasts the weakest draw and a halving by the save.
    caster->spell_damage[DAM_COLD] = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wr_reset_glade();
        wr_toughen(wolf);
        // A chill left from the case before would be taken for a new one, so it is removed and the
        // wolf's stats are worked out afresh.
        wolf->affected.remove_type(gsn_chill_touch);
        wolf->recalc();
        if (c.immune)
            wolf->resist[DAM_COLD] = 100;
        random_set_override(c.draw);

        ASSERT_TRUE(wr_cast(gsn_ice_spears, wolf));

        if (c.frozen) {
            ASSERT_EQ(spells.bodies.size(), 1u);
            EXPECT_EQ(spells.bodies[0].skill, gsn_freezing);
            // Three quarters of the cast level, 3 * 40 / 4 = 30. Taken from the magic level of 36
            // it would be 27.
            EXPECT_EQ(spells.bodies[0].level, 3 * WR_CAST_LEVEL / 4);
            EXPECT_EQ(spells.bodies[0].victim, wolf);
        } else {
            EXPECT_TRUE(spells.bodies.empty());
        }
        // The position of the affect, or a negative number when there is none, hence the test
        // before it is used as an index.
        const int chill = wolf->affected.find(gsn_chill_touch);
        EXPECT_EQ(chill >= 0, c.chilled);
        if (chill >= 0) {
            EXPECT_EQ(wolf->affected[unsigned(chill)].duration, 7 * PULSES_PER_TICK);
        }
        EXPECT_EQ(out.take(caster).find("Ледяное лезвие пронзает волчицу!\r\n") != std::string::npos, c.chilled);
    }
}

// ---------------------------------------------------------------------------
// Geyser

TEST_F(WizardRoomsTest, AGeyserNeedsWaterGatheredAgainAndAFreeCasterWithAVictim)
{
    const int64_t now = 1'000'000;
    struct Case {
        const char* what;
        int64_t since_last; // seconds since the room's last geyser
        bool victim;
        bool held;
        const char* told; // null: the geyser rises
    };
    // The rows at 17 and 18 seconds hold the boundary from both sides. For a fresh room the age
    // equals the clock itself, which makes last_geyser 0. A held caster hears the same words as
    // one without a victim, though the wolf is given.
    const Case cases[] = {
        {"a fresh room", now, true, false, nullptr},
        {"right after one", 0, true, false, "Тут подземные воды высохли.\r\n"},
        {"17 seconds after", 17, true, false, "Тут подземные воды высохли.\r\n"},
        {"18 seconds after", 18, true, false, nullptr},
        {"no victim", now, false, false, "На кого направить гейзер?\r\n"},
        {"a caster held in a grip", now, true, true, "На кого направить гейзер?\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wr_reset_glade();
        // Set after the reset, which reckons last_geyser from the clock as it stood before; the
        // next line then replaces that value.
        current_time = now;
        w.glade->last_geyser = now - c.since_last;
        if (c.held)
            caster->comm |= COMM_CRUSHVICT;
        DamageWatch watch;
        watch.watch(wolf);

        const bool rose = wr_cast(gsn_geyser, c.victim ? wolf : nullptr);

        const std::string heard = out.take(caster);
        EXPECT_EQ(rose, c.told == nullptr);
        if (c.told) {
            EXPECT_EQ(heard, c.told);
            // A refused geyser does not use up the water: the room's time stays as it was and the
            // wait does not begin anew.
            EXPECT_EQ(w.glade->last_geyser, now - c.since_last);
            EXPECT_TRUE(watch.blows().empty());
            continue;
        }
        // Looks only for the opening words, because the text of the damage follows them.
        EXPECT_EQ(heard.rfind("Ты взываешь к стихии воды.\r\nОколо волчицы возникает гейзер.\r\n", 0), 0u) << heard;
        EXPECT_EQ(w.glade->last_geyser, now) << "the room remembers";
        EXPECT_EQ(watch.strikers_of(wolf), std::vector<CHAR_DATA*>{caster});
    }
}

// ---------------------------------------------------------------------------
// Tornado

bool wr_exit_refused = false;

// The handler is a plain function with no state of its own, so each case tells it what to answer
// through the flag above. An answer of 1 keeps the wolf from leaving, 0 lets it go.
ScriptValue wr_refuse_exit(const Vector<ScriptValue>&)
{
    return ScriptValue(wr_exit_refused ? 1 : 0);
}

// The tornado takes those who fight its caster; Maria, who stands by, and
// a wolf of another fight are never touched.
TEST_F(WizardRoomsTest, ATornadoSweepsOnlyTheCastersFight)
{
    const std::string rises = "Огромный смерч, насыщенный молниями, появляется из ниоткуда...\r\n";
    const std::string ends = "...и исчезает.\r\n";
    struct Case {
        const char* what;
        bool fights;
        int64_t room_flags;
        bool exit_refused;
        int draw;
        std::string between; // what the caster hears between the two lines, before any damage words
        bool struck;
    };
    // Where the wolf cannot be carried off, because of the room or its own exit event, it is not
    // struck either. A successful save is different: the wolf is hit but stays in the glade.
    const Case cases[] = {
        {"no fight", false, 0, false, 512, "", false},
        {"a fight", true, 0, false, 512, "Смерч уносит волчицу!\r\n", true},
        {"a fight where no transport reaches", true, ROOM_NO_TRANSPORT, false, 512, "", false},
        {"a victim whose exit is refused", true, 0, true, 512, "", false},
        {"a victim that saves", true, 0, false, 1, "Смерч атакует волчицу!\r\n", true},
    };
    char_to_room(w.maria, w.glade);
    CHAR_DATA* other = w.add_mobile(w.wolf_proto, w.glade);
    CHAR_DATA* third = w.add_mobile(w.wolf_proto, w.glade);
    // Only this wolf gets the handler; the two that fight each other have none.
    add_native_event(wolf->events, EVENTS_MOBILE, "EXIT", wr_refuse_exit);
    // A bonus that outlasts the weakest draw and a halving by the save.
    caster->spell_damage[DAM_AIR] = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wind carries its victim a few rooms off: each case finds the
        // wolf back in the glade.
        if (wolf->in_room != w.glade)
            char_to_room(wolf, w.glade);
        // Comes after the wolf's return, since the reset stops fights only among those present in
        // the glade.
        wr_reset_glade();
        wr_toughen(wolf);
        w.glade->room_flags = c.room_flags;
        random_set_override(c.draw);
        if (c.fights) {
            begin_fighting(caster, wolf);
            // The fight is set up from both sides: the tornado looks for those who fight its
            // caster, so the wolf's own side of it matters.
            begin_fighting(wolf, caster);
        }
        begin_fighting(other, third);
        begin_fighting(third, other);
        wr_exit_refused = c.exit_refused;
        DamageWatch watch;
        for (CHAR_DATA* ch : {wolf, w.maria, other, third})
            watch.watch(ch);

        // No victim is named; the spell finds its targets in the room by itself.
        ASSERT_TRUE(wr_cast(gsn_tornado, nullptr));

        const std::string heard = out.take(caster);
        EXPECT_EQ(heard.rfind(rises + c.between, 0), 0u) << heard;
        EXPECT_GE(heard.size(), ends.size());
        EXPECT_EQ(heard.substr(heard.size() - ends.size()), ends);
        EXPECT_EQ(watch.strikers_of(wolf), c.struck ? std::vector<CHAR_DATA*>{caster} : std::vector<CHAR_DATA*>{});
        // The expected words also tell where the wolf must be: only a row that begins with the
        // carrying off expects it in another room. An empty text gives no match, so there the wolf
        // has to be still in the glade.
        EXPECT_EQ(wolf->in_room != w.glade, c.between.rfind("Смерч уносит", 0) == 0) << "swept off";
        for (CHAR_DATA* ch : {w.maria, other, third})
            EXPECT_TRUE(watch.strikers_of(ch).empty()) << ch->name;
    }
    wr_exit_refused = false;
}

} // namespace
