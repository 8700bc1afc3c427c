// The room storms, chain lightning, dust devil, minute meteors, heat metal,
// holy word and energy drain: who is struck, at which levels, and what the
// refusals say. Every draw is forced, so a spread gives its base times its
// factor and no saving throw succeeds.
#include "spell_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "affects.h"
#include "db.h"
#include "fight_damage.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "resist.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "weather.h"
#include "wizard.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Ivan (intelligence 13, no spell damage bonus) and Maria stand in the
// square with a tough she-wolf. Ivan is of level 1, so that the damage core
// takes his blows as they come, and casts at level 40. The forced draw 512
// makes every spread exactly its base times its factor and every saving
// throw fail.
class StormSpellsTest : public ::testing::Test {
protected:
    // The initialisers read the old override and sky before the body forces the draw; the
    // destructor needs both to undo the change.
    StormSpellsTest() : saved_override_(random_override()), saved_sky_(world_climate.sky)
    {
        random_set_override(512);
        caster = w.ivan;
        // Only the character's own level is 1. The level of a cast is passed separately to the
        // cast itself.
        caster->level = 1;
        storm_set_stat(caster, STAT_INT, 13);
        storm_toughen(caster, 1000);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        storm_toughen(wolf, 1000);
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
    }
    // The forced draw and the sky are global and outlive the fixture, so they must be put back or
    // later tests would run under them.
    ~StormSpellsTest() override
    {
        world_climate.sky = saved_sky_;
        random_set_override(saved_override_);
        power_of_elements_forget();
    }

    // The statistic as the spells read it; a player's race may cap it.
    static void storm_set_stat(CHAR_DATA* ch, int stat, int value)
    {
        ch->race = nullptr;
        ch->perm_stat[stat] = value;
        ch->mod_stat[stat] = 0;
        ASSERT_EQ(current_stat(ch, stat), value);
    }
    // Enough hit points to live through any spell here; no resistances.
    static void storm_toughen(CHAR_DATA* ch, int hit)
    {
        ch->hit = ch->max_hit = hit;
        std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
        std::fill(std::begin(ch->spell_damage), std::end(ch->spell_damage), 0);
        std::fill(std::begin(ch->armor), std::end(ch->armor), 0);
    }

    // Runs the spell's pre-check and body as a cast of the command.
    bool storm_cast(int skill, CHAR_DATA* victim, int level = 40, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(skill, level, caster, victim, source);
        return cast.invoke(INVOKE_PRECHECK);
    }

    // What the finisher of spell damage makes of a base the spell computed.
    int storm_finished(int skill, CHAR_DATA* victim, int level, int base, double power,
                       int source = AFFECT_FROM_SPELL) const
    {
        return spell_damage(caster, victim, skill, level, source, base, power);
    }

    // Declared first, so the world is built before the capture and destroyed after it. The
    // characters that caster and wolf point to belong to it.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    // What the constructor found and the destructor puts back.
    int saved_override_;
    int saved_sky_;
};

// ---------------------------------------------------------------------------
// Binding

TEST_F(StormSpellsTest, EachRowCastsItsOwnSpell)
{
    const struct {
        int* skill;
        const CastFunctor* object;
    } rows[] = {
        {&gsn_energy_drain, &Class_spell_energy_drain::object},
        {&gsn_holy_word, &Class_spell_holy_word::object},
        {&gsn_blizzard, &Class_spell_blizzard::object},
        {&gsn_hurricane, &Class_spell_hurricane::object},
        {&gsn_mental_storm, &Class_spell_mental_storm::object},
        {&gsn_earthquake, &Class_spell_earthquake::object},
        {&gsn_call_lightning, &Class_spell_call_lightning::object},
        {&gsn_chain_lightning, &Class_spell_chain_lightning::object},
        {&gsn_dust_devil, &Class_spell_dust_devil::object},
        {&gsn_minute_meteors, &Class_spell_minute_meteors::object},
        {&gsn_heat_metal, &Class_spell_heat_metal::object},
        // Not a spell of the table: nothing casts it by its row.
        {&gsn_prophecy, &NullSpell::object},
    };
    for (const auto& r : rows)
        EXPECT_EQ(&spell_object(*r.skill), r.object) << skill_table[*r.skill].name;
}

// ---------------------------------------------------------------------------
// Chain lightning

// With one target in reach the lightning bounces between it and the caster:
// the target takes the strikes at L, L-8, ..., the caster those at L-4,
// L-12, ...; each strike's spread is its level x 1.01, at least 1.
TEST_F(StormSpellsTest, ChainLightningBouncesBetweenALoneTargetAndItsCaster)
{
    // One hit of the bouncing lightning: the level it strikes at and the base it gives, for
    // example 40 x 1.01 = 40.4, cut to 40.
    struct Strike {
        int level;
        int spread;
    };
    const struct {
        int level;
        std::vector<Strike> to_target;
        std::vector<Strike> to_caster;
    } cases[] = {
        {40, {{40, 40}, {32, 32}, {24, 24}, {16, 16}, {8, 8}}, {{36, 36}, {28, 28}, {20, 20}, {12, 12}, {4, 4}}},
        {20, {{20, 20}, {12, 12}, {4, 4}, {-4, 1}, {-12, 1}}, {{16, 16}, {8, 8}, {0, 1}, {-8, 1}, {-16, 1}}},
    };
    // Maria would be a second target; she stays out of it.
    char_to_room(w.maria, w.market);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        storm_toughen(caster, 1000);
        storm_toughen(wolf, 1000);
        // The first case leaves the two fighting each other; this, the healing and the emptied
        // output give the second case the same start.
        caster->fighting = wolf->fighting = nullptr;
        out.take(caster);
        // Each strike goes through the finisher on its own and only the results are added.
        // Finishing the sum of the spreads once would use a single level and could round
        // differently.
        int to_target = 0;
        for (const Strike& s : c.to_target)
            to_target += storm_finished(gsn_chain_lightning, wolf, s.level, s.spread, 0.91);
        int to_caster = 0;
        // The strikes on the caster are finished with an unknown source instead of a spell, unlike
        // those on the target.
        for (const Strike& s : c.to_caster)
            to_caster += storm_finished(gsn_chain_lightning, caster, s.level, s.spread, 0.91, AFFECT_FROM_UNKNOWN);
        // A new watch for each case, so the count of blows below does not include those of the
        // case before.
        DamageWatch watch;
        watch.watch(wolf);
        watch.watch(caster);

        ASSERT_TRUE(storm_cast(gsn_chain_lightning, wolf, c.level));

        ASSERT_EQ(watch.blows().size(), 2u) << "each target takes its total at once, the first target first";
        EXPECT_EQ(watch.blows()[0].victim, wolf);
        EXPECT_EQ(watch.blows()[0].amount, to_target);
        EXPECT_EQ(watch.blows()[1].victim, caster);
        EXPECT_EQ(watch.blows()[1].amount, to_caster);
        const std::string heard = out.take(caster);
        EXPECT_NE(heard.find("Разряд молнии возникает в твоей руке и ударяет в волчицу.\r\n"), std::string::npos)
            << heard;
        EXPECT_NE(heard.find("Ты стал жертвой своей собственной молнии!\r\n"), std::string::npos) << heard;
        EXPECT_NE(heard.find("Молния, исчерпав свою энергию, исчезает возле твоих ног.\r\n"), std::string::npos)
            << heard;
    }
}

// Maria, in the caster's room, cannot be struck by his spells.
TEST_F(StormSpellsTest, ChainLightningWithNobodyInReachFizzles)
{
    ROOM_INDEX_DATA* far_room = w.add_room(w.city, 3060, "Пустырь");
    CHAR_DATA* far_wolf = w.add_mobile(w.wolf_proto, far_room);
    char_to_room(wolf, w.market);
    const struct {
        const char* what;
        CHAR_DATA* victim;
    } cases[] = {
        {"cast at oneself with no one else to hit", caster},
        {"a lone target in another room", far_wolf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DamageWatch watch;
        // The far wolf is watched as well, so a strike that crossed into the other room would be
        // noticed.
        for (CHAR_DATA* ch : {caster, w.maria, far_wolf})
            watch.watch(ch);

        storm_cast(gsn_chain_lightning, c.victim);

        EXPECT_TRUE(watch.blows().empty());
        // The whole output is compared, so a further message, such as one about being struck,
        // would fail the test.
        EXPECT_EQ(out.take(caster), "Разряд молнии возникает в твоей руке и исчезает.\r\n");
        EXPECT_EQ(out.take(w.maria), "Разряд молнии возникает в руке Ивана и исчезает.\r\n");
    }
}

// ---------------------------------------------------------------------------
// The end of a duel

// Where the caster goes when the first blow of his storm ends his duel.
CHAR_DATA* storm_duelist = nullptr;
// The callback receives only script values, so the character to move and its destination reach it
// through these two variables. They are set just before the cast.
ROOM_INDEX_DATA* storm_duel_exit = nullptr;

// Runs when a player is damaged and takes the duelist out of the room. Clearing the pointer makes
// it act once per cast; further blows find null and move nobody.
ScriptValue storm_end_duel(const Vector<ScriptValue>&)
{
    if (storm_duelist)
        char_to_room(storm_duelist, storm_duel_exit);
    storm_duelist = nullptr;
    return ScriptValue(0);
}

// A mobile of the arena storms at the two players who fight it; when the
// first blow takes it out of the arena the storm stops there.
TEST_F(StormSpellsTest, AStormStopsWhenTheCastersDuelEnds)
{
    const struct {
        const char* what;
        bool arena;
        size_t blows;
    } cases[] = {
        {"in the arena", true, 1},
        {"elsewhere", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* duelist = w.add_mobile(w.wolf_proto, w.glade);
        // The forest is an instance in both cases, and this variable alone decides whether the
        // glade counts as arena. The assertion below confirms it before anything is cast.
        arena_template_area = c.arena ? w.forest : nullptr;
        w.forest->flags |= AREA_INSTANCE;
        ASSERT_EQ(duelist->in_arena(), c.arena);
        DamageWatch watch;
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            char_to_room(ch, w.glade);
            storm_toughen(ch, 1000);
            // Makes both players opponents of the duelist, so the storm has two targets and the
            // number of blows shows whether it went on.
            ch->fighting = duelist;
            watch.watch(ch);
            // The players live through both cases, so the second case registers the callback
            // again. That does no harm, since the first call clears the pointer.
            ch->events->AddEventCallback("DAMAGE", 100, "", storm_end_duel);
        }
        storm_duelist = duelist;
        storm_duel_exit = w.square;

        // Built directly, because storm_cast would use Ivan as the caster. The cast to a character
        // pointer gives the null argument a type.
        CastContext cast(gsn_blizzard, 40, duelist, static_cast<CHAR_DATA*>(nullptr), AFFECT_FROM_FEATURE);
        cast.invoke(INVOKE_PRECHECK);

        EXPECT_EQ(watch.blows().size(), c.blows);
        // These variables are global; put back here so that no later test finds an arena or a
        // duelist.
        arena_template_area = nullptr;
        storm_duelist = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Earthquake

TEST_F(StormSpellsTest, EarthquakeOverWaterOrAirOnlyAsksWhereTheGroundIs)
{
    for (int sector : {SECT_WATER_SWIM, SECT_WATER_NOSWIM, SECT_UNDERWATER, SECT_AIR}) {
        SCOPED_TRACE(sector);
        w.square->sector = sector;
        DamageWatch watch;
        watch.watch(wolf);

        storm_cast(gsn_earthquake, nullptr);

        EXPECT_EQ(out.take(caster), "Где ты видишь землю?!\r\n");
        EXPECT_EQ(out.take(w.maria), "");
        EXPECT_TRUE(watch.blows().empty());
        EXPECT_EQ(wolf->fighting, nullptr);
    }
}

// Those in the air or in the saddle are only provoked; those on the ground
// are hurt, and the rest of the zone feels the shaking.
TEST_F(StormSpellsTest, EarthquakeSparesTheAirborneButProvokesThem)
{
    w.square->sector = SECT_CITY;
    CHAR_DATA* grounded = w.add_mobile(w.wolf_proto, w.square);
    storm_toughen(grounded, 1000);
    wolf->affected_by |= int64_t(AFF_FLYING);
    // The market lies in the same zone as the square, so she is the one who should feel the
    // shaking without being hurt.
    char_to_room(w.maria, w.market);
    // Another zone of the city, and another area, feel nothing.
    ROOM_INDEX_DATA* cellar = w.add_room(w.city, 3063, "Погреб");
    // The cellar belongs to the same city but to another zone, which shows that the message
    // follows the zone and not the area.
    cellar->zone = 1;
    CHAR_DATA* petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, cellar);
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.glade);
    out.attach(petr);
    out.attach(olga);
    DamageWatch watch;
    watch.watch(wolf);
    watch.watch(grounded);

    storm_cast(gsn_earthquake, nullptr);

    EXPECT_TRUE(watch.blows_to(wolf).empty());
    EXPECT_EQ(wolf->hit, 1000);
    // The flying wolf keeps all 1000 hit points and still turns on the caster; being spared the
    // damage does not mean being left out.
    EXPECT_EQ(wolf->fighting, caster) << "provoked";
    ASSERT_EQ(watch.blows_to(grounded).size(), 1u);
    // 40 x 1.3 = 52 is the base, to which the finisher applies a power of 3.03.
    EXPECT_EQ(watch.blows_to(grounded)[0].amount, storm_finished(gsn_earthquake, grounded, 40, 52, 3.03))
        << "a spread of level 40 x 1.3";
    EXPECT_NE(out.take(caster).find("Ты заставляешь землю дрожать и трястись.\r\n"), std::string::npos);
    EXPECT_EQ(out.take(w.maria), "Земля дрожит и трясётся.\r\n");
    EXPECT_EQ(out.take(petr), "");
    EXPECT_EQ(out.take(olga), "");
}

// The lightning strikes the victim and whoever fights the caster; the rest
// of the area sees it flash where the sky is open.
TEST_F(StormSpellsTest, CallLightningStrikesTheVictimAndTheCastersFoes)
{
    // The pre-check needs bad weather; 4 is a thunderstorm. The destructor puts the old sky back.
    world_climate.sky = 4;
    CHAR_DATA* foe = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* bystander = w.add_mobile(w.wolf_proto, w.square);
    for (CHAR_DATA* ch : {foe, bystander})
        storm_toughen(ch, 1000);
    // This alone makes the second wolf a foe; the bystander is made and toughened in the same way.
    foe->fighting = caster;
    char_to_room(w.maria, w.market);
    CHAR_DATA* monk = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, w.temple);
    // The temple is roofed, so the player inside sees no flash, while Maria in the open market
    // does.
    w.temple->room_flags |= ROOM_INDOORS;
    out.attach(monk);
    DamageWatch watch;
    for (CHAR_DATA* ch : {wolf, foe, bystander})
        watch.watch(ch);

    ASSERT_TRUE(storm_cast(gsn_call_lightning, wolf));

    EXPECT_EQ(watch.blows_to(wolf).size(), 1u);
    ASSERT_EQ(watch.blows_to(foe).size(), 1u);
    // 40 x 1.7 = 68 is the base for the foe.
    EXPECT_EQ(watch.blows_to(foe)[0].amount, storm_finished(gsn_call_lightning, foe, 40, 68, 3.03))
        << "a spread of level 40 x 1.7";
    EXPECT_TRUE(watch.blows_to(bystander).empty());
    EXPECT_NE(out.take(caster).find("Молния, посланная Богами, бьёт по твоим врагам!\r\n"), std::string::npos);
    EXPECT_EQ(out.take(w.maria), "Молнии сверкают на небе.\r\n");
    EXPECT_EQ(out.take(monk), "");
}

// ---------------------------------------------------------------------------
// Pre-checks

TEST_F(StormSpellsTest, CallLightningAndDustDevilRefuseByPlaceAndWeather)
{
    ROOM_INDEX_DATA* hall = w.add_room(w.city, 3061, "Зал");
    hall->room_flags |= ROOM_INDOORS;
    const struct {
        const char* what;
        int* skill;
        int sector;
        bool indoors;
        // 1 is a clear sky, 2 clouds, 3 rain and 4 a thunderstorm. Lightning needs at least 3, so
        // the cases for 2 and 3 mark the bound.
        int sky;
        int source;
        bool allowed;
        // The exact text the caster gets, empty when the spell is allowed or refused in silence.
        const char* told;
    } cases[] = {
        {"lightning indoors", &gsn_call_lightning, SECT_CITY, true, 4, AFFECT_FROM_SPELL, false,
         "Тебе надо находиться под открытым небом.\r\n"},
        {"lightning under a clear sky", &gsn_call_lightning, SECT_CITY, false, 1, AFFECT_FROM_SPELL, false,
         "Для этого тебе необходима плохая погода.\r\n"},
        {"lightning under clouds", &gsn_call_lightning, SECT_CITY, false, 2, AFFECT_FROM_SPELL, false,
         "Для этого тебе необходима плохая погода.\r\n"},
        {"lightning in the rain", &gsn_call_lightning, SECT_CITY, false, 3, AFFECT_FROM_SPELL, true, ""},
        {"lightning from a potion indoors", &gsn_call_lightning, SECT_CITY, true, 4, AFFECT_FROM_POTION, false, ""},
        {"dust devil on the water", &gsn_dust_devil, SECT_WATER_SWIM, false, 1, AFFECT_FROM_SPELL, false,
         "Тут слишком мокро, чтобы вызвать пыльный смерч.\r\n"},
        {"dust devil on deep water", &gsn_dust_devil, SECT_WATER_NOSWIM, false, 1, AFFECT_FROM_SPELL, false,
         "Тут слишком мокро, чтобы вызвать пыльный смерч.\r\n"},
        {"dust devil under water", &gsn_dust_devil, SECT_UNDERWATER, false, 1, AFFECT_FROM_SPELL, false,
         "Тут слишком мокро, чтобы вызвать пыльный смерч.\r\n"},
        {"dust devil in the air", &gsn_dust_devil, SECT_AIR, false, 1, AFFECT_FROM_SPELL, false,
         "Ты слишком высоко, чтобы вызвать пыльный смерч.\r\n"},
        {"dust devil from a wand in the air", &gsn_dust_devil, SECT_AIR, false, 1, AFFECT_FROM_WAND, false, ""},
        {"dust devil in the desert", &gsn_dust_devil, SECT_DESERT, false, 1, AFFECT_FROM_SPELL, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ROOM_INDEX_DATA* room = c.indoors ? hall : w.square;
        room->sector = c.sector;
        // Set through the room's own climate, the one that holds for the hall or the square of
        // this case.
        room_climate(room)->sky = c.sky;
        CastContext cast(*c.skill, 40, caster, wolf, c.source);
        // Only the pre-check is called, so an allowed case strikes nobody and leaves nothing
        // behind for the next one.
        EXPECT_EQ(spell_object(*c.skill).precheck(*c.skill, 40, caster, wolf, nullptr, c.source, room, cast),
                  c.allowed);
        EXPECT_EQ(out.take(caster), c.told);
    }
}

// ---------------------------------------------------------------------------
// Dust devil

TEST_F(StormSpellsTest, DustDevilPowerArmourAndDuration)
{
    const struct {
        int level;
        int sector;
        // Indoors the wind loses strength, in the desert it gains some (30 becomes 35), and in the
        // forest it equals the level.
        int power;
    } powers[] = {
        {30, SECT_INSIDE, 20}, // 30 + (10 - 30) / 2
        {30, SECT_DESERT, 35},
        {30, SECT_FOREST, 30},
        {7, SECT_INSIDE, 5}, // 7 + (2 - 7) / 2
    };
    for (const auto& c : powers)
        EXPECT_EQ(Class_spell_dust_devil::power(c.level, c.sector), c.power) << c.level << " " << c.sector;

    // The index is the smaller of the two, kept within 0..70.
    const struct {
        int victim_level;
        int power;
        // The armour found at the index. Victim level 50 with power 20 uses index 20 and gives 7;
        // 35 with 80 uses 35 and gives 20; 150 with 120 is cut to 70 and gives 90, while -5 is
        // raised to 0 and gives 1.
        int armour;
    } armours[] = {
        {-5, 30, 1}, {0, 30, 1}, {9, 30, 3}, {50, 20, 7}, {35, 80, 20}, {61, 70, 70}, {70, 70, 90}, {150, 120, 90},
    };
    for (const auto& c : armours)
        EXPECT_EQ(Class_spell_dust_devil::armour(c.victim_level, c.power), c.armour)
            << c.victim_level << " " << c.power;

    ROOM_INDEX_DATA* hall = w.add_room(w.city, 3062, "Зал");
    hall->room_flags |= ROOM_INDOORS;
    const struct {
        const char* what;
        int power;
        int source;
        ROOM_INDEX_DATA* room;
        int sky;
        // Rain leaves a fifth of the 1200 seconds and a thunderstorm a tenth, but a roof keeps the
        // full time. What comes from race, a reset or worn equipment gets -1 instead of a time,
        // whatever the weather.
        int seconds;
    } durations[] = {
        {"weak wind, clear sky", 30, AFFECT_FROM_SPELL, w.square, 1, 600},
        {"strong wind", 100, AFFECT_FROM_SPELL, w.square, 2, 1200},
        {"rain", 100, AFFECT_FROM_SPELL, w.square, 3, 240},
        {"thunderstorm", 100, AFFECT_FROM_SPELL, w.square, 4, 120},
        {"thunderstorm over a roof", 100, AFFECT_FROM_SPELL, hall, 4, 1200},
        {"granted by race", 30, AFFECT_FROM_RACESKILL, w.square, 4, -1},
        {"from a reset", 30, AFFECT_FROM_NATURE, w.square, 1, -1},
        {"worn", 30, AFFECT_FROM_EQUIPMENT, w.square, 1, -1},
    };
    for (const auto& c : durations) {
        SCOPED_TRACE(c.what);
        room_climate(c.room)->sky = c.sky;
        EXPECT_EQ(Class_spell_dust_devil::seconds(c.power, c.source, c.room), c.seconds);
    }
}

// Cast at no one, the wind wraps its caster and strikes the wolf.
TEST_F(StormSpellsTest, DustDevilWrapsItsCasterAndStrikesTheOthers)
{
    w.square->sector = SECT_DESERT; // power 40 + 6
    char_to_room(w.maria, w.market);
    DamageWatch watch;
    watch.watch(wolf);
    watch.watch(caster);

    // The caster's own level matters here, not only that of the cast: it is the smaller number in
    // min(45, 46) and so picks the row of the armour table. At the fixture's level of 1 the power
    // would play no part.
    caster->level = 45;
    storm_cast(gsn_dust_devil, nullptr);

    EXPECT_TRUE(watch.blows_to(caster).empty());
    ASSERT_EQ(watch.blows_to(wolf).size(), 1u);
    // 46 x 1.1 = 50.6, rounded to 51. At level 45 the damage core scales the blow, hence the
    // multiplier, which the tests at level 1 do not need.
    EXPECT_EQ(watch.blows_to(wolf)[0].amount, int(51 * damage_level_multiplier(45))) << "46 x 1.1, rounded";
    const int at = caster->affected.find(gsn_dust_devil);
    // The search gives a negative number when nothing is found, so this has to be an assertion:
    // the lines below use the result as an index.
    ASSERT_GE(at, 0);
    EXPECT_EQ(caster->affected[unsigned(at)].apply, APPLY_AC);
    EXPECT_EQ(caster->affected[unsigned(at)].modifier, 34) << "the table at min(45, 46)";
    EXPECT_LT(wolf->affected.find(gsn_dust_devil), 0);
}

// ---------------------------------------------------------------------------
// Minute meteors

TEST_F(StormSpellsTest, MinuteMeteorsGatherOnceAndAreThrownAtTheSecondCast)
{
    // Intelligence sets the number of meteors, and the fixture's 13 would give 13 / 7 + 1 = 2.
    // With 21 there are 4.
    storm_set_stat(caster, STAT_INT, 21);
    DamageWatch watch;
    watch.watch(wolf);

    storm_cast(gsn_minute_meteors, wolf);
    EXPECT_TRUE(watch.blows().empty());
    EXPECT_TRUE(caster->is_affected(gsn_minute_meteors));
    EXPECT_GE(caster->wait, 24);
    EXPECT_EQ(out.take(caster), "На кончиках пальцев твоей руки появляются маленькие метеоры.\r\n");

    storm_cast(gsn_minute_meteors, wolf);
    const std::vector<DealtDamage> blows = watch.blows_to(wolf);
    ASSERT_EQ(blows.size(), 4u) << "intelligence 21 / 7 + 1";
    // The damage is finished once for the whole cast, from a base of 40 x 3.6 = 144, and then
    // divided by the number of meteors. The integer division drops the remainder.
    const int quarter = storm_finished(gsn_minute_meteors, wolf, 40, 144, 5.52) / 4;
    for (const DealtDamage& blow : blows)
        EXPECT_EQ(blow.amount, quarter) << "a quarter of a spread of 40 x 3.6 each";
    EXPECT_FALSE(caster->is_affected(gsn_minute_meteors));
}

// The first cast at another gathers the meteors, but here the refusal comes before that: no affect
// may remain.
TEST_F(StormSpellsTest, MinuteMeteorsAtOneselfDoNothing)
{
    storm_cast(gsn_minute_meteors, caster);
    EXPECT_EQ(out.take(caster), "Ничего не происходит.\r\n");
    EXPECT_FALSE(caster->is_affected(gsn_minute_meteors));
}

// ---------------------------------------------------------------------------
// Heat metal

// A light metal object is thrown away, a heavy one burns its carrier; wood
// and burn-proof metal do not heat at all.
TEST_F(StormSpellsTest, HeatMetalDropsTheLightAndBurnsWithTheHeavy)
{
    OBJ_INDEX_DATA* plate = w.add_obj_proto(w.city, 3070, ITEM_ARMOR, "пластина plate", "пластин|а|ы|е|у|ой|е");
    set_text(plate->material, "steel");
    plate->level = 5;
    OBJ_INDEX_DATA* shield = w.add_obj_proto(w.city, 3071, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е");
    set_text(shield->material, "iron");
    shield->level = 5;
    OBJ_INDEX_DATA* club = w.add_obj_proto(w.city, 3072, ITEM_WEAPON, "дубина club", "дубин|а|ы|е|у|ой|е");
    set_text(club->material, "oak");
    club->level = 5;

    OBJ_DATA* light = w.give_object(plate, wolf);
    // Weight is set on the object and not on its prototype. 10 is light enough for the wolf to
    // drop and 1000 is too heavy.
    light->weight = 10;
    OBJ_DATA* heavy = w.give_object(shield, wolf);
    heavy->weight = 1000;
    OBJ_DATA* wooden = w.give_object(club, wolf);
    DamageWatch watch;
    watch.watch(wolf);

    storm_cast(gsn_heat_metal, wolf);

    EXPECT_EQ(light->in_room, w.square);
    EXPECT_EQ(heavy->carried_by, wolf);
    EXPECT_EQ(wooden->carried_by, wolf);
    // The heat of both metal objects is added up and dealt as a single blow.
    ASSERT_EQ(watch.blows_to(wolf).size(), 1u);
    // Up to its level for the one dropped, up to twice it for the one kept;
    // the caster's intelligence of 13 scales it again by 0.7.
    EXPECT_EQ(watch.blows_to(wolf)[0].amount, int(storm_finished(gsn_heat_metal, wolf, 40, 5 + 10, 3.03) * 0.7));
    // Maria stands in the square as an onlooker, so this is the message for the room, not the one
    // for the victim.
    EXPECT_NE(out.take(w.maria).find("Волчица вскрикивает и бросает пластину!\r\n"), std::string::npos);
}

// The ring is of metal, so only its burn-proof flag keeps it cold. With nothing heated there is no
// blow, and the victim and the caster are each told so.
TEST_F(StormSpellsTest, HeatMetalWithNothingToHeatFails)
{
    OBJ_INDEX_DATA* ring = w.add_obj_proto(w.city, 3073, ITEM_JEWELRY, "кольцо ring", "кольц|о|а|у|о|ом|е");
    set_text(ring->material, "gold");
    ring->level = 5;
    ring->extra_flags |= ITEM_BURNPROOF;
    OBJ_DATA* burnproof = w.give_object(ring, wolf);
    // The fixture captures only the two players; without this the wolf's message could not be
    // read.
    out.attach(wolf);
    DamageWatch watch;
    watch.watch(wolf);

    storm_cast(gsn_heat_metal, wolf);

    EXPECT_TRUE(watch.blows().empty());
    EXPECT_EQ(burnproof->carried_by, wolf);
    EXPECT_EQ(out.take(wolf), "Ты чувствуешь сильное тепло.\r\n");
    EXPECT_EQ(out.take(caster), "У тебя ничего не получилось.\r\n");
}

// ---------------------------------------------------------------------------
// Prophecy

// The caster's side chooses the omen and the kind whose whole bonus adds to
// the damage.
TEST_F(StormSpellsTest, ProphecyOmenAndBonusFollowTheCastersSide)
{
    const struct {
        int alignment;
        int kind;
        const char* omen;
    } cases[] = {
        {-1000, DAM_NEGATIVE, "Откуда ни возьмись появилась стая воронов и напала на волчицу!\r\n"},
        {0, DAM_ENERGY, "Тысячи маленьких огоньков слетелись отовсюду, окружая волчицы!\r\n"},
        {1000, DAM_HOLY, "Cвет вокруг волчицы меркнет...\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        // Also wipes the bonus of the case before, so only the kind of this case carries one.
        storm_toughen(caster, 1000);
        storm_toughen(wolf, 1000);
        caster->alignment = c.alignment;
        caster->spell_damage[c.kind] = 7;
        // The bonus is added after the finisher and so reaches the victim whole, not scaled by the
        // power of 5.0. The base is 40 x 5.0 = 200.
        const int expected = 7 + storm_finished(gsn_prophecy, wolf, 40, 200, 5.0);
        DamageWatch watch;
        watch.watch(wolf);

        CastContext cast(gsn_prophecy, 40, caster, wolf, AFFECT_FROM_SPELL);
        // Performed on the object itself, because the row of this skill holds the empty spell and
        // a cast through the table would do nothing.
        Class_spell_prophecy::object.perform(gsn_prophecy, 40, caster, wolf, nullptr, AFFECT_FROM_SPELL, w.square,
                                             cast);

        const std::string seen = out.take(w.maria);
        // A search that may match only at position 0 tests how the text begins: the omen must come
        // first, and whatever follows it is left open.
        EXPECT_EQ(seen.rfind(c.omen, 0), 0u) << seen;
        ASSERT_EQ(watch.blows_to(wolf).size(), 1u);
        EXPECT_EQ(watch.blows_to(wolf)[0].amount, expected) << "a spread of level 40 x 5.0 and the bonus";
    }
}

// ---------------------------------------------------------------------------
// Holy word

TEST_F(StormSpellsTest, HolyWordPerfectAlignmentIsBothEndsAndTheMiddle)
{
    const struct {
        int alignment;
        bool perfect;
    } cases[] = {
        {-1000, true}, {-999, false}, {-2, false},  {-1, true},   {0, true},
        {1, true},     {2, false},    {999, false}, {1000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Class_spell_holy_word::perfect_alignment(c.alignment), c.perfect) << c.alignment;
}

// A caster who is no cleric strikes those of another side and pays for it.
TEST_F(StormSpellsTest, HolyWordStrikesTheOtherSideAndDrainsANonCleric)
{
    caster->alignment = 0;
    wolf->alignment = -1000;
    caster->pcdata->char_class = CLASS_MAGE;
    char_to_room(w.maria, w.market);
    // A known amount above zero, so that the drop to 0 can be seen.
    caster->move = 80;
    DamageWatch watch;
    watch.watch(wolf);

    storm_cast(gsn_holy_word, nullptr);

    ASSERT_EQ(watch.blows_to(wolf).size(), 1u);
    EXPECT_EQ(watch.blows_to(wolf)[0].amount, storm_finished(gsn_holy_word, wolf, 40, 80, 1.0))
        << "a spread of level 40 x 2.0";
    EXPECT_EQ(caster->move, 0);
    // Half of the 1000 the fixture gave him.
    EXPECT_EQ(caster->hit, 500);
    EXPECT_NE(out.take(caster).find("Ты чувствуешь себя опустошённо.\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Energy drain

TEST_F(StormSpellsTest, EnergyDrainAtOneselfIsRefused)
{
    const struct {
        const char* what;
        int source;
        const char* told;
    } cases[] = {
        {"by command", AFFECT_FROM_SPELL, "Нельзя.\r\n"},
        {"from a potion", AFFECT_FROM_POTION, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CastContext cast(gsn_energy_drain, 40, caster, caster, c.source);
        EXPECT_FALSE(cast.invoke(INVOKE_PRECHECK));
        EXPECT_EQ(out.take(caster), c.told);
        EXPECT_EQ(caster->hit, 1000);
    }
}

// Mana and movement of the victim are halved, from 100 to 50 and from 60 to 30, and the damage
// dealt is given to the caster as hit points.
TEST_F(StormSpellsTest, EnergyDrainTakesLifeManaAndMovement)
{
    wolf->mana = 100;
    wolf->move = 60;
    // Well below his maximum of 1000, to leave room for the gain.
    caster->hit = 500;
    DamageWatch watch;
    watch.watch(wolf);

    // Worked out before the cast, while the wolf and the caster are still in the state the spell
    // will find. The base is the level itself, 40.
    const int drained = storm_finished(gsn_energy_drain, wolf, 40, 40, 3.03);

    storm_cast(gsn_energy_drain, wolf);

    ASSERT_EQ(watch.blows_to(wolf).size(), 1u);
    EXPECT_EQ(watch.blows_to(wolf)[0].amount, drained);
    EXPECT_EQ(wolf->mana, 50);
    EXPECT_EQ(wolf->move, 30);
    EXPECT_EQ(caster->hit, 500 + drained);
    EXPECT_NE(out.take(caster).find("О-о.... какой кайф!\r\n"), std::string::npos);
}

} // namespace
