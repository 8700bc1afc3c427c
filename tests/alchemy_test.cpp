// Alchemy: the repeatable generator's mixing, the sky model, the essence
// table and its file, the spells essences lend, the use test of objects
// made from essences, the maturing of elixirs, pouring and mixing, the
// contents display and the alchemy command.
#include "alchemy.h"

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "objects.h"
#include "paths.h"
#include "random.h"
#include "skills.h"
#include "sky.h"
#include "stats.h"
#include "tables.h"
#include "weather.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The repeatable generator

TEST(AlchemyGeneratorTest, MixShiftsHighAndLowLeftWithTheOldHighBitEnteringLow)
{
    // The generator's state is two 32-bit words. A row gives both before the call, the number of
    // shifts and the key, then both words as they must stand afterwards.
    struct Case {
        uint32_t low, high;
        int count;
        uint32_t key_low, key_high;
        uint32_t want_low, want_high;
    };
    // The pair acts as one 64-bit ring with a twist: at each shift low's top bit enters high at
    // the bottom, and the bit entering low is high's old bottom bit, not its top one. The fifth
    // row shows both: from two words of 0x80000000, high takes the 1 that leaves low, and high's
    // own top bit is dropped. In the last row the key 5 goes in first and then doubles three
    // times, 10, 20, 40; mixed afterwards it would have left 5.
    const Case cases[] = {
        {0, 1, 0, 0, 0, 0, 1},                            // no shift, no key
        {0, 1, 0, 0, 1, 0, 0},                            // the key alone
        {0, 1, 1, 0, 0, 1, 2},                            // high's low bit comes round into low
        {0x80000000u, 0, 1, 0, 0, 0, 1},                  // low's top bit moves into high
        {0x80000000u, 0x80000000u, 1, 0, 0, 0, 1},        // high's top bit is lost
        {0x12345678u, 0x9abcdef0u, 4, 0, 0, 0x23456780u, 0xabcdef01u}, // high's low bit 0 enters each time
        {0, 0, 3, 5, 0, 40, 0},                           // the key is mixed before the shifts
    };
    for (const Case& c : cases) {
        // The state is put in directly, low word first, so a row depends neither on how a seed is
        // spread nor on the row before it.
        seeded_restore({c.low, c.high});
        generator_mix(c.count, c.key_low, c.key_high);
        const SeededState s = seeded_state();
        EXPECT_EQ(s.low, c.want_low) << c.count;
        EXPECT_EQ(s.high, c.want_high) << c.count;
    }
    // The generator is shared by the whole program, so the last row's state is replaced before
    // other tests run.
    seeded_range_reset(0);
}

TEST(AlchemyGeneratorTest, RawDrawHandsBackTheNumberTheRangeWasMaskedFrom)
{
    // The range 0 to 7 has eight values, a power of two, so the number drawn is just the raw word
    // under the mask 7. The second reset to the same seed shows that the raw variant and the plain
    // one make the same draw.
    seeded_range_reset(7);
    uint32_t raw = 0;
    const int n = seeded_number_range_raw(0, 7, &raw);
    EXPECT_EQ(uint32_t(n), raw & 7);
    seeded_range_reset(7);
    EXPECT_EQ(seeded_number_range(0, 7), n);
}

// ---------------------------------------------------------------------------
// The sky

TEST(AlchemySkyTest, SunMoonsAndPlanetsFollowTheHourCount)
{
    // The three readings fit hours * 360 / 14280 - 10 in whole numbers: at hour 420 that is 151200
    // / 14280 = 10, less 10, which gives 0. One full period later the angle is the same again.
    EXPECT_EQ(sun_angle(0), -10);
    EXPECT_EQ(sun_angle(420), 0);
    EXPECT_EQ(sun_angle(14280 + 420), 0);
    const SkyPoint sun = sun_position(420);
    EXPECT_EQ(sun.x, 0);
    EXPECT_EQ(sun.y, 1000);
    // The radii follow from the periods alone; no row overflows.
    const int radii[SKY_PLANET_COUNT] = {214, 325, 579, 1451, 1946, 2513, 3153, 3865, 4649};
    for (int row = 0; row < SKY_PLANET_COUNT; ++row)
        EXPECT_EQ(planet_radius(row), radii[row]) << row;
    // A planet is seen from the world: its orbit point minus the world's own
    // place, (0, -1000) turned by the sun's angle.
    const int64_t t = 5000;
    // Worked for hour 5000 and a period of 143136: 5000 * 360 / 143136 is 12 in whole numbers, and
    // 12 + 95 turns the orbit point by 107 degrees. The division must stay in whole numbers here
    // as well, or the coordinates would drift apart from the ones compared below.
    SkyPoint orbit{0, planet_radius(8), 0};
    rotate_point(&orbit.x, &orbit.y, int((t % 143136) * 360 / 143136 + 95));
    SkyPoint world{0, -1000, 0};
    rotate_point(&world.x, &world.y, sun_angle(t));
    const SkyPoint outer = planet_position(t, 8);
    EXPECT_EQ(outer.x, orbit.x - world.x);
    EXPECT_EQ(outer.y, orbit.y - world.y);
    const SkyPoint m = moon_otini_position(0);
    // The moon is held against the general orbit function with its own period and start angle, so
    // the test ties the two together instead of repeating coordinates.
    const SkyPoint b = body_position(0, 840, 35);
    EXPECT_EQ(m.x, b.x);
    EXPECT_EQ(m.y, b.y);
    const SkyPoint c3 = constellation_position(3);
    // The point (-1000, 0) also falls in sector 3 of the table in the next test, so constellation
    // number and sector number agree here.
    EXPECT_EQ(c3.x, -1000);
    EXPECT_EQ(c3.y, 0);
}

TEST(AlchemySkyTest, SectorsByQuadrantAndSteepness)
{
    // There are twelve sectors of 30 degrees, centred on the axes: 9 around +x, 0 around +y, 3
    // around -x and 6 around -y.
    struct Case {
        int x, y, sector;
    };
    // A sector reaches 15 degrees to each side of its middle, and the tangent of 15 degrees is
    // about 0.26795. So with x = 1000 a y of 267 is still sector 9 and 268 is already 10. On the
    // diagonal, where x equals y, the point goes to 11. Rows with -1 check that crossing an axis
    // does not change the sector.
    const Case cases[] = {
        {1000, 0, 9},    {1000, 267, 9},  {1000, 268, 10}, {1000, 1000, 11}, {268, 1000, 11},
        {267, 1000, 0},  {0, 1000, 0},    {1000, -1, 9},   {1000, -500, 8},  {500, -1000, 7},
        {0, -1000, 6},   {-1000, 0, 3},   {-1000, 500, 2}, {-500, 1000, 1},  {-1, 1000, 0},
        {-1000, -1, 3},  {-1000, -500, 4}, {-500, -1000, 5}, {-1, -1000, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sky_sector(c.x, c.y), c.sector) << c.x << "," << c.y;
}

TEST(AlchemySkyTest, LocalSkyTurnsByTiltHourAndPlace)
{
    // The north pole of the world at latitude 90 and longitude 0 stays up.
    const SkyPoint up = sky_local({0, 0, 1000}, 0, 90, 0);
    // The bound is loose on purpose of the geometry: a point 1000 long loses a little height to
    // the tilt and to whole-number rounding, yet must remain nearly overhead.
    EXPECT_GT(up.z, 900);
    // At the equator, the sun at noon of the year's start is high.
    const SkyPoint sun = sky_local(sun_position(420 + 12), 420 + 12, 0, 0);
    // Same place, twelve hours earlier. Only a difference in height is asked for, not which of the
    // two is higher. The repeated call below must give the first answer again, so the conversion
    // may not keep state between calls.
    const SkyPoint night = sky_local(sun_position(420), 420, 0, 0);
    EXPECT_NE(sun.z, night.z);
    const SkyPoint again = sky_local(sun_position(420 + 12), 420 + 12, 0, 0);
    EXPECT_EQ(again.x, sun.x);
    EXPECT_EQ(again.z, sun.z);
}

// ---------------------------------------------------------------------------
// The world fixture

// Ivan (level 30, 200 mana, alchemy 100) in a laboratory (the temple), the
// alchemy prototypes 49..51 in limbo, a flask prototype; the essence table,
// the hour counter and the data directory are the test's own.
class AlchemyTest : public ::testing::Test {
public:
    // Everything global that a test may change is saved before it is replaced: the data directory,
    // the essence table, the hour counter and the weather's hour. The destructor puts them back,
    // so a new global touched by a test needs a line in both.
    AlchemyTest()
    {
        // An override of 0 ends forced rolls. It is set first so that no roll forced elsewhere
        // reaches the setup.
        random_set_override(0);
        saved_data_dir_ = mud.path[PATH_DATA_DIR] ? mud.path[PATH_DATA_DIR] : "";
        // The process number in the name keeps test programs running at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() / ("alchemy_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        set_path(PATH_DATA_DIR, (dir_.string() + "/").c_str());
        saved_table_ = essence_table();
        saved_hours_ = alchemy_hours;
        saved_time_ = weather_info.hours;
        // Slot 0 is a filler that is never a real essence, which is why the table starts with one
        // blank entry and the tests find their first record at index 1.
        essence_table().assign(1, ESSENCE());
        alchemy_hours = 0;

        ivan = w.ivan;
        maria = w.maria;
        out.attach(ivan);
        out.attach(maria);
        limbo = w.add_limbo();
        potion_proto = w.add_obj_proto(limbo, 49, ITEM_POTION, "vial", "алхимическ|ое|ого|ому|ое|им|ом зель|е|я|ю|е|ем|е");
        pill_proto = w.add_obj_proto(limbo, 50, ITEM_PILL, "cookie", "печень|е|я|ю|е|ем|е");
        wand_proto = w.add_obj_proto(limbo, 51, ITEM_WAND, "stick", "палочк|а|и|е|у|ой|е");
        // The bars split a noun into its stem and six case endings, in the order nominative,
        // genitive, dative, accusative, instrumental, prepositional. Messages expected below rely
        // on them: "из колбы в колбу" takes the second and the fourth, "в колбе" the last.
        flask_proto = w.add_obj_proto(w.city, 3061, ITEM_DRINK_CON, "flask", "колб|а|ы|е|у|ой|е");
        // A level above 0 and unlike those the tests set, so that a flask falling back to its
        // prototype can be recognised by the 3.
        flask_proto->level = 3;
        staff_proto = w.add_obj_proto(w.city, 3062, ITEM_WEAPON, "staff", "посох||а|у||ом|е");
        lab = w.temple;
        lab->room_flags |= ROOM_LABORATORY;
        ivan->put_in_room(lab, true);
        maria->put_in_room(lab, true);
        ivan->level = 30;
        ivan->mana = 200;
        // With a skill of 100 no roll from 1 to 100 can fail. Tests that need a failure lower the
        // skill to 99 or less and force a higher roll.
        ivan->pcdata->learned[gsn_alchemy] = 100;
        // Records without a creator are left out when the table is saved, so the maker of essences
        // needs an id other than 0.
        if (ivan->id == 0)
            ivan->id = 4242;
    }
    // The overridden roll and the generator go back to their neutral state along with the saved
    // globals. The directory is removed with an error code, because the throwing form must not be
    // used while a destructor runs.
    ~AlchemyTest() override
    {
        random_set_override(0);
        essence_table() = saved_table_;
        alchemy_hours = saved_hours_;
        weather_info.hours = saved_time_;
        set_path(PATH_DATA_DIR, saved_data_dir_.c_str());
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        seeded_range_reset(0);
    }

    // The command takes a writable buffer, so the words are copied first; a string literal could
    // not be handed over.
    static void run(CHAR_DATA* ch, const std::string& words)
    {
        std::string copy = words;
        do_alchemy(ch, copy.data());
    }
    // The five values mean capacity, amount, liquid, properties and pattern, in that order. The
    // flask lands in Ivan's inventory in front of the older objects, so the newest one answers to
    // "flask" and the one before it to "2.flask".
    OBJ_DATA* flask(int amount, int liquid, int properties = 0, int pattern = 0, int capacity = 1000)
    {
        OBJ_DATA* obj = w.give_object(flask_proto, ivan);
        obj->value[0] = capacity;
        obj->value[1] = amount;
        obj->value[2] = liquid;
        obj->value[3] = properties;
        obj->value[4] = pattern;
        return obj;
    }
    std::string file_path() const { return (dir_ / "alchemy.txt").string(); }

    // A pattern and strength whose essence lends a spell to the kind at the
    // base level and that Ivan may use; 0 when none was found.
    static int pattern_lending(int kind, int base_level, int max_min_level, int* properties)
    {
        // The search goes from strength 7 down to 3 and returns the first hit, so the same
        // arguments give the same pattern on each run. Within a kind it tries 572 low parts: 1, 8,
        // 15 and so on to 3998. Starting at 1 keeps 0 free to mean failure.
        for (int strength = 7; strength >= 3; --strength)
            for (int essence_kind = 0; essence_kind < ESSENCE_KIND_COUNT; ++essence_kind)
                for (int low = 1; low < 4000; low += 7) {
                    const int pattern = essence_kind << 24 | low;
                    const int props = strength << ALCH_STRENGTH_SHIFT;
                    const EssenceSpell spell = essence_spell(pattern, props, base_level, kind);
                    // The three conditions go together: a spell is lent at all, its minimum level
                    // does not exceed the caller's limit, and it can be aimed at a character. The
                    // skill test has to come first, since skill 0 means that there is no spell to
                    // look up.
                    if (spell.skill > 0 && spell.min_level <= max_min_level &&
                        (skill_table[spell.skill].target & TAR_CHAR)) {
                        *properties = props;
                        return pattern;
                    }
                }
        return 0;
    }

    // Declaration order matters: the snapshot of the skill table is taken before the world is
    // built and outlives it, while the output capture is made after the world and goes before it.
    SkillTableSnapshot skills;
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    AREA_DATA* limbo = nullptr;
    ROOM_INDEX_DATA* lab = nullptr;
    OBJ_INDEX_DATA* potion_proto = nullptr;
    OBJ_INDEX_DATA* pill_proto = nullptr;
    OBJ_INDEX_DATA* wand_proto = nullptr;
    OBJ_INDEX_DATA* flask_proto = nullptr;
    OBJ_INDEX_DATA* staff_proto = nullptr;

private:
    std::string saved_data_dir_;
    fs::path dir_;
    std::vector<ESSENCE> saved_table_;
    int saved_hours_ = 0;
    int saved_time_ = 0;
};

// ---------------------------------------------------------------------------
// Tables

TEST_F(AlchemyTest, EveryPatternRowNamesASkillAndRaritiesDefaultFromTheWeights)
{
    // A misspelt name in the essence tables would otherwise show only as an essence that lends
    // nothing.
    for (const EssenceKind& kind : essence_kinds)
        for (const EssenceRow& row : kind.rows)
            EXPECT_GT(skill_number(row.skill), 0) << row.skill;
    // A rarity of 0 means not yet set, and only such skills get a default. For sanctuary that is
    // 1000 / 288 = 3 in whole numbers.
    skill_table[gsn_sanctuary].alchemy_energy = 0;
    skill_table[gsn_armor].alchemy_energy = 55;
    alchemy_init();
    EXPECT_EQ(skill_table[gsn_sanctuary].alchemy_energy, 1000 / 288);
    // A rarity already set stays.
    EXPECT_EQ(skill_table[gsn_armor].alchemy_energy, 55);
}

TEST_F(AlchemyTest, OrdinaryLiquidsHaveABaseValueAndAlchemysOwnNone)
{
    for (int liquid = 0; liquid < LIQUID_COUNT; ++liquid) {
        // Plain water, the elixir and the essence hold the first numbers, up to LIQUID_ESSENCE,
        // and have a base of 0. The rest need a nonzero base, because it becomes both the
        // properties and the pattern of the elixir made from them.
        if (liquid <= LIQUID_ESSENCE) {
            EXPECT_EQ(liquid_table[liquid].alchemy_base, 0) << liquid;
        } else {
            EXPECT_NE(liquid_table[liquid].alchemy_base, 0) << liquid;
        }
    }
}

// ---------------------------------------------------------------------------
// The alchemy file

TEST_F(AlchemyTest, TheFileIsWrittenAndReadBackAsItWas)
{
    // Three slots with only the middle one filled: slot 0 is the filler and slot 2 stays blank.
    // The file must still say N 3, so that the table gets its old size when it is read back.
    essence_table().resize(3);
    ESSENCE& e = essence_table()[1];
    e.creator_name = "Ivan";
    e.creator_id = 77;
    // The file holds decimal numbers: 0x05001234 is 5 * 16777216 + 4660 = 83890740, and 0x6a8 is
    // 1704.
    e.pattern = 0x05001234;
    e.properties = 0x6a8;
    // Past the 32-bit limit of 4294967295, so a time cut to 32 bits on the way out or in would be
    // noticed.
    e.first_made = 5000000000LL;
    e.last_made = 5000000001LL;
    e.times_made = 3;
    e.last_used = 0;
    e.times_used = 9;
    skill_table[gsn_armor].alchemy_energy = 12;
    ASSERT_TRUE(alchemy_save_to(file_path().c_str()));
    const std::string first = read_file(file_path());
    // The rarity is padded to three places, hence the two spaces in front of 12.
    EXPECT_NE(first.find("R  12 'armor'\n"), std::string::npos);
    EXPECT_NE(first.find("N 3\nE Ivan 77 83890740 1704 5000000000 5000000001 3 0 9\n#\n"), std::string::npos) << first;
    // Records without a creator are not written.
    EXPECT_EQ(first.find("E  0"), std::string::npos);

    // The counter is moved before loading because neither the power nor its stamp is in the file:
    // a loaded record starts at full power, stamped with the hour of loading. With the counter
    // left at 0, a stamp that was never set could pass.
    alchemy_hours = 17;
    essence_table().assign(1, ESSENCE());
    skill_table[gsn_armor].alchemy_energy = 0;
    alchemy_load(file_path().c_str());
    ASSERT_EQ(essence_table().size(), 3u);
    EXPECT_EQ(essence_table()[1].power, 100);
    EXPECT_EQ(essence_table()[1].power_stamp, 17);
    EXPECT_EQ(skill_table[gsn_armor].alchemy_energy, 12);
    ASSERT_TRUE(alchemy_save_to(file_path().c_str()));
    // Saving the loaded table must give the same bytes, which also covers the blank slot and all
    // the rarities that were not checked one by one.
    EXPECT_EQ(read_file(file_path()), first);
}

TEST_F(AlchemyTest, BadLinesAreSkippedAndTheGoodOnesKept)
{
    // The field records is the table's size after loading, with the filler slot counted in. A null
    // in logged means that the log is not looked at for that row.
    struct Case {
        const char* name;
        std::string text;
        size_t records;
        const char* logged;
    };
    // The creator's id 77 is the mark by which the loop recognises this line in the table.
    const std::string good = "E Ivan 77 5 6 1 2 1 0 0\n";
    // A count of N leaves room for N - 1 records, as slot 0 is the filler. N 2 therefore takes the
    // first good line and reports the second. A count of 0 or 10000 is not accepted, so the table
    // stays at one slot and a following record has no place. A damaged line uses up no slot: the
    // good line after it still lands at index 1.
    const Case cases[] = {
        {"an E line beyond the count", "N 2\n" + good + good + "#\n", 2, "alchemy_init: bad count of essentions"},
        {"a count of 0 is ignored", "N 0\n" + good + "#\n", 1, "alchemy_init: bad count of essentions"},
        {"a count of 10000 is ignored", "N 10000\n#\n", 1, nullptr},
        {"a truncated E line", "N 3\nE Ivan 77 5\n" + good + "#\n", 3, "bad line"},
        {"a non-numeric field", "N 3\nE Ivan x7 5 6 1 2 1 0 0\n" + good + "#\n", 3, "bad line"},
        {"a huge number", "N 3\nE Ivan 77 5 6 1 2 99999999999999 0 0\n" + good + "#\n", 3, "bad line"},
        {"an R line naming no skill", "R 5 'no such skill'\nN 2\n" + good + "#\n", 2, nullptr},
        {"an R line without quotes", "R 5 armor\nN 2\n" + good + "#\n", 2, "bad line"},
        {"lines after the end mark", "N 2\n#\n" + good, 2, nullptr},
    };
    for (const Case& c : cases) {
        // Each row starts from the bare table, or a refused count would leave the size from the
        // row before.
        essence_table().assign(1, ESSENCE());
        write_file(file_path(), c.text);
        LogCapture log;
        alchemy_load(file_path().c_str());
        EXPECT_EQ(essence_table().size(), c.records) << c.name;
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.name << "\n" << log.text();
        }
        // The row with text after the end mark has two slots, but the record behind the mark must
        // not be read, so slot 1 stays blank there.
        const bool good_kept = c.records > 1 && std::string(c.name) != "lines after the end mark";
        if (good_kept) {
            EXPECT_EQ(essence_table()[1].creator_id, 77u) << c.name;
        }
    }
}

TEST_F(AlchemyTest, AMissingOrUnwritableFileIsLoggedAndTheOldFileKept)
{
    {
        LogCapture log;
        alchemy_load((file_path() + ".none").c_str());
        EXPECT_NE(log.text().find("alchemy_init: can't open file " + file_path() + ".none!"), std::string::npos);
    }
    write_file(file_path(), "N 1\n#\n");
    LogCapture log;
    // A path below a regular file cannot be opened for anyone, whatever rights the test runs with.
    // The refused save must then leave the existing file exactly as it was.
    const std::string blocked = file_path() + "/inside";
    EXPECT_FALSE(alchemy_save_to(blocked.c_str()));
    EXPECT_NE(log.text().find("alchemy_save: can't open file " + blocked + "!"), std::string::npos);
    EXPECT_EQ(read_file(file_path()), "N 1\n#\n");
}

// ---------------------------------------------------------------------------
// Essence spells

TEST_F(AlchemyTest, EssenceSpellRepeatsAndLeavesTheGeneratorAsFound)
{
    int properties = 0;
    const int pattern = pattern_lending(ESSENCE_POTION, 1, 100, &properties);
    ASSERT_NE(pattern, 0);
    // An arbitrary state that must still be there after the call. The function draws from the
    // shared generator to find its spell, so without putting the state back, looking at an essence
    // would alter later draws.
    seeded_restore({123, 456});
    const EssenceSpell a = essence_spell(pattern, properties, 1, ESSENCE_POTION);
    const SeededState after = seeded_state();
    EXPECT_EQ(after.low, 123u);
    EXPECT_EQ(after.high, 456u);
    const EssenceSpell b = essence_spell(pattern, properties, 1, ESSENCE_POTION);
    EXPECT_EQ(a.skill, b.skill);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.spent, b.spent);
    EXPECT_GE(a.spent, 1);
    EXPECT_LE(a.spent, 4);
    // The level of the spell lies above its minimum level by at least the strength and at most
    // twice the strength. With strength 7 the bonus is 7 to 14.
    const int strength = alchemy_strength(properties);
    EXPECT_GE(a.level - a.min_level, strength);
    EXPECT_LE(a.level - a.min_level, 2 * strength);
}

TEST_F(AlchemyTest, StrengthZeroLendsNothingAndAStaffHasNoStrengthBonus)
{
    // Properties of 0 mean strength 0. The step of 13 samples 154 low parts for each essence kind,
    // and each of them is tried for every kind of item.
    for (int essence_kind = 0; essence_kind < ESSENCE_KIND_COUNT; ++essence_kind)
        for (int low = 0; low < 2000; low += 13)
            for (int kind = 0; kind < ESSENCE_ITEM_KINDS; ++kind)
                EXPECT_EQ(essence_spell(essence_kind << 24 | low, 0, 1, kind).skill, 0);
    int properties = 0;
    const int pattern = pattern_lending(ESSENCE_STAFF, 1, 200, &properties);
    ASSERT_NE(pattern, 0);
    const EssenceSpell staff = essence_spell(pattern, properties, 1, ESSENCE_STAFF);
    // A staff gets the bare minimum level, without the strength bonus the potions above receive.
    // The base level works as a floor: with base 90 the minimum is 90, or the spell's own level
    // where that is higher.
    EXPECT_EQ(staff.level, staff.min_level);
    // A higher base level raises the minimum level.
    EXPECT_EQ(essence_spell(pattern, properties, 90, ESSENCE_STAFF).min_level, std::max(90, staff.min_level));
}

TEST_F(AlchemyTest, TheSpellLevelComesFromTheClassLevels)
{
    // One pattern that picks the first row of "волшебная слеза" (identify
    // monster, mask 2) for wands: its level rule is checked through it.
    struct Case {
        // One level for each of the four classes; 103 stands for a class that does not get the
        // spell.
        int levels[4];
        uint64_t flags;
        int want; // minimum level at base 0; -1000 for no spell
    };
    // Without a special flag the lowest class level counts, less 10: 30 gives 20 and 12 gives 2.
    // If no class has the spell, or a level is negative, the essence lends nothing. In the last
    // row the flag makes it 60, where the ordinary rule would give 10 - 10 = 0.
    const Case cases[] = {
        {{30, 40, 103, 103}, 0, 20},
        {{103, 50, 12, 103}, 0, 2},
        {{103, 103, 103, 103}, 0, -1000},
        {{-5, 103, 103, 103}, 0, -1000},
        {{60, 10, 103, 103}, SKILL_SUPERCLASS, 60},
    };
    int pattern = 0, properties = 7 << ALCH_STRENGTH_SHIFT;
    const int sn = skill_number("identify monster");
    // The first low part that picks this spell for a wand is kept for all rows. The search ends
    // through the loop condition, and the table's levels must still be the original ones while it
    // runs.
    for (int low = 0; low < 100000 && !pattern; ++low)
        if (essence_spell(low, properties, 0, ESSENCE_WAND).skill == sn)
            pattern = low;
    ASSERT_NE(pattern, 0);
    for (const Case& c : cases) {
        std::copy(c.levels, c.levels + 4, skill_table[sn].levels);
        // The flag is cleared before the row's own is added, so that a row without it is not
        // affected by one that had it.
        skill_table[sn].flags = (skill_table[sn].flags & ~SKILL_SUPERCLASS) | c.flags;
        const EssenceSpell spell = essence_spell(pattern, properties, 0, ESSENCE_WAND);
        if (c.want == -1000) {
            EXPECT_EQ(spell.skill, 0) << c.levels[0];
        } else {
            EXPECT_EQ(spell.skill, sn);
            EXPECT_EQ(spell.min_level, c.want) << c.levels[0];
        }
    }
}

// ---------------------------------------------------------------------------
// The use test of objects made from essences

TEST_F(AlchemyTest, ObjectsMadeFromEssencesDrawOnItsPower)
{
    // A row sets up the object and its record, then the forced roll; the rest is the expected
    // outcome. The field works is the function's answer, destroyed tells whether the object is
    // gone.
    struct Case {
        const char* name;
        bool arcane;
        bool record;
        int count;
        int power;
        int roll;
        bool creator;
        int want_power;      // after; -999 not checked
        bool works;
        const char* told;    // to Ivan; null for silence
        bool destroyed;
    };
    // The potion's level 40 is 10 above Ivan's; cure light is a spell he
    // cannot use, of rarity 50.
    const Case cases[] = {
        {"plain object", false, false, 1, 0, 50, false, -999, true, nullptr, false},
        {"no record", true, false, 1, 100, 50, false, -999, false, nullptr, false},
        {"count 0", true, true, 0, -500, 100, false, -500, true, nullptr, false},
        {"full power", true, true, 1, 100, 100, false, 40, true, nullptr, false},
        {"creator pays half", true, true, 1, 100, 100, true, 70, true, nullptr, false},
        {"p + 30 beats the roll", true, true, 1, 40, 70, false, -20, true, nullptr, false},
        {"sparks", true, true, 1, 40, 71, false, -20, false, "разбрасывает искры.", false},
        {"crumbles below -100", true, true, 1, -101, 1, false, -161, false, "ярко вспыхивает и рассыпается.", true},
        {"a negative power survives a good roll", true, true, 1, -50, 60, false, -110, false, "разбрасывает искры.",
         false},
        {"a negative power crumbles on a bad roll", true, true, 1, -50, 49, false, -110, false,
         "ярко вспыхивает и рассыпается.", true},
    };
    skill_table[gsn_cure_light].alchemy_energy = 50;
    // Cure light must be unknown to Ivan, since the expected cost is that of a spell he cannot
    // use.
    ivan->pcdata->learned[gsn_cure_light] = 0;
    for (const Case& c : cases) {
        essence_table().assign(1, ESSENCE());
        OBJ_DATA* potion = w.give_object(potion_proto, ivan);
        potion->value[0] = 40;
        potion->value[1] = gsn_cure_light;
        if (c.arcane)
            potion->extra_flags |= ITEM_ARCANE;
        potion->essence_pattern = 0x1234;
        ESSENCE* record = nullptr;
        if (c.record) {
            ESSENCE e;
            // Any id other than Ivan's makes the essence a stranger's, which is charged in full.
            e.creator_id = c.creator ? ivan->id : ivan->id + 1;
            e.pattern = 0x1234;
            e.power = c.power;
            essence_table().push_back(e);
            // The pointer goes into the vector's storage and holds only as long as the table does
            // not grow. The use test must therefore not add records.
            record = &essence_table().back();
        }
        random_set_override(c.roll);
        // What giving the object may have printed is thrown away, so the text taken later comes
        // from the use alone.
        out.take(ivan);
        EXPECT_EQ(alchemy_item_works(ivan, potion, c.count, &potion->value[1]), c.works) << c.name;
        random_set_override(0);
        const std::string told = out.take(ivan);
        if (c.told) {
            EXPECT_NE(told.find(c.told), std::string::npos) << c.name << ": " << told;
        } else {
            EXPECT_EQ(told, "") << c.name;
        }
        if (record && c.want_power != -999) {
            EXPECT_EQ(record->power, c.want_power) << c.name;
        }
        if (record) {
            // A use is counted whether or not the object worked, and even when a count of 0 made
            // it free of charge.
            EXPECT_EQ(record->times_used, 1) << c.name;
        }
        // The valid mark is read after the object may have been destroyed, so its memory must
        // still be readable at this point.
        EXPECT_EQ(!potion->valid, c.destroyed) << c.name;
        if (potion->valid)
            destroy_object(potion);
    }
}

TEST_F(AlchemyTest, AWeakEssenceMakesAChargedWandSmokeAndPowerRecoversByTheHour)
{
    ESSENCE e;
    e.creator_id = ivan->id + 1;
    e.pattern = 0x77;
    e.power = 10;
    essence_table().push_back(e);
    OBJ_DATA* wand = w.give_object(wand_proto, ivan);
    wand->extra_flags |= ITEM_ARCANE;
    wand->essence_pattern = 0x77;
    wand->value[0] = 1;
    wand->value[3] = gsn_armor;
    wand->charges = 9;
    ivan->pcdata->learned[gsn_armor] = 50;
    // Power 10 plus 30 is 40, so a roll of 81 fails. A wand that still has charges smokes instead
    // of sparking and loses half of them, 9 / 2 = 4 in whole numbers. The use itself takes one
    // point of power.
    random_set_override(81);
    EXPECT_FALSE(alchemy_item_works(ivan, wand, 2, &wand->value[3]));
    EXPECT_NE(out.take(ivan).find("дымится."), std::string::npos);
    EXPECT_EQ(wand->charges, 4);
    EXPECT_EQ(essence_table()[1].power, 9);

    // Hour by hour, up to 100.
    ESSENCE& record = essence_table()[1];
    // Power returns at one point an hour, counted from the stamp: 50 hours bring 9 to 59. After
    // 500 more it stops at 100. The stamp has to move to the current hour at each update, or the
    // same hours would be credited again by the next one.
    alchemy_hours = record.power_stamp + 50;
    essence_power_update(&record);
    EXPECT_EQ(record.power, 59);
    alchemy_hours += 500;
    essence_power_update(&record);
    EXPECT_EQ(record.power, 100);
    EXPECT_EQ(record.power_stamp, alchemy_hours);
}

TEST_F(AlchemyTest, AnObjectThatCrumblesInUseIsNotTouchedAgain)
{
    // The handler doubles as the row's key: the loop compares it to decide which object to make.
    struct Case {
        const char* name;
        bool (*handler)(CHAR_DATA*, char*);
        const char* words;
    };
    const Case cases[] = {
        {"quaff", do_quaff, "vial"},
        {"a pill", do_eat, "cookie"},
        {"zap", do_zap, ""},
        {"brandish", do_brandish, ""},
    };
    // The watch records the spells cast in place of their effects, so an empty list at the end
    // proves that the failed object released nothing.
    SpellWatch spells;
    spells.make_spell(gsn_armor, TAR_CHAR | TAR_DEFENSIVE);
    // Full skill with both the sword and the wands, so that lack of skill is not what stops the
    // use.
    ivan->pcdata->learned[gsn_sword] = 100;
    ivan->pcdata->learned[gsn_wands] = 100;
    OBJ_INDEX_DATA* blade_proto = w.add_obj_proto(w.city, 3063, ITEM_WEAPON, "blade", "меч||а|у||ом|е");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        essence_table().assign(1, ESSENCE());
        ESSENCE e;
        e.creator_id = ivan->id + 1;
        e.pattern = 0x99;
        // Far below -100, so that with the forced roll of 1 the object crumbles inside the handler
        // itself.
        e.power = -500;
        essence_table().push_back(e);
        OBJ_DATA* obj = nullptr;
        // The lent spell sits in a different value for each kind: in value[1] for potions and
        // pills, in value[3] for wands, in value[2] for the weapon. The wand and the weapon must
        // also be worn and charged, because zap and brandish are called without naming an object.
        if (c.handler == do_quaff || c.handler == do_eat) {
            obj = w.give_object(c.handler == do_quaff ? potion_proto : pill_proto, ivan);
            obj->value[0] = 1;
            obj->value[1] = gsn_armor;
        } else if (c.handler == do_zap) {
            obj = w.give_object(wand_proto, ivan);
            obj->value[0] = 1;
            obj->value[3] = gsn_armor;
            obj->charges = 3;
            obj->wear_at(WEAR_HOLD, true);
        } else {
            obj = w.give_object(blade_proto, ivan);
            obj->value[0] = WEAPON_CLASS_SWORD;
            obj->value[2] = gsn_armor;
            obj->value[3] = 1;
            obj->charges = 3;
            obj->wear_at(WEAR_WIELD, true);
        }
        obj->level = 1;
        obj->extra_flags |= ITEM_ARCANE;
        obj->essence_pattern = 0x99;
        spells.clear();
        out.take(ivan);
        random_set_override(1);
        std::string words = c.words;
        c.handler(ivan, words.data());
        random_set_override(0);
        // The handler has returned after its object was destroyed under it. It must leave the
        // object alone from that moment: no second destruction, no charge taken and no spell cast.
        EXPECT_FALSE(obj->valid);
        EXPECT_NE(out.take(ivan).find("ярко вспыхивает и рассыпается."), std::string::npos);
        EXPECT_TRUE(spells.bodies.empty());
    }
}

// ---------------------------------------------------------------------------
// Elixirs

// The first seed from which the step gives the outcome the check sees.
int alchemy_seed_for(const std::function<bool(uint32_t)>& outcome)
{
    // Start numbers spread over the whole word: neighbouring ones begin
    // alike and miss some outcomes.
    for (uint32_t i = 0; i < 5000; ++i)
        if (outcome(i * 0x9e3779b9u))
            return int(i);
    // What is returned is the position in the search and not the seed, which is that number times
    // 0x9e3779b9. Callers only ask whether it is at least 0, so -1 makes their check fail.
    return -1;
}

TEST_F(AlchemyTest, ElixirStepsHaveEveryOutcomeForSomeState)
{
    const char* const refusals[] = {
        "Ничего не произошло.", "Капля эликсира разрядилась.", "Бах!! Нет, этого делать явно не стоит...",
        "Она зашипела и испарилась.", "Так делать нельзя.", "не надо даже пробовать.",
    };
    // Lost: a failed skill roll.
    {
        OBJ_DATA* f = flask(100, LIQUID_ELIXIR, 0x300, 0x1000);
        // A roll of 51 against a skill of 50 is a failure. The step still answers true, since the
        // contents did change: the amount is 0 and the liquid is water. False is kept for the
        // refusals further down.
        random_set_override(51);
        EXPECT_TRUE(elixir_step(ivan, f, ELIXIR_PHYSICAL, 50, 0, 0));
        random_set_override(0);
        EXPECT_EQ(f->value[1], 0);
        EXPECT_EQ(f->value[2], LIQUID_WATER);
    }
    // Matured.
    const int matured = alchemy_seed_for([&](uint32_t seed) {
        // Each seed gets a fresh flask, as a step rewrites the contents, and the flask is
        // destroyed before the next try. The expectations run only for the seed that gives the
        // wanted outcome, so other outcomes do not count as failures.
        OBJ_DATA* f = flask(100, LIQUID_ELIXIR, 0x300, 0x1000);
        seeded_range_reset(seed);
        const bool ok = elixir_step(ivan, f, ELIXIR_PHYSICAL, 100, 0, 0) && f->value[2] == LIQUID_ESSENCE;
        if (ok) {
            EXPECT_TRUE(f->extra_flags & ITEM_GLOW);
            // The essence takes the level of the alchemist, 30, and not that of the flask.
            EXPECT_EQ(f->level, ivan->level);
        }
        destroy_object(f);
        return ok;
    });
    EXPECT_GE(matured, 0);
    // Poisoned water.
    const int poisoned = alchemy_seed_for([&](uint32_t seed) {
        OBJ_DATA* f = flask(100, LIQUID_ELIXIR, 0x300, 0x1000);
        f->extra_flags |= ITEM_MAGIC;
        seeded_range_reset(seed);
        const bool ok = elixir_step(ivan, f, ELIXIR_PHYSICAL, 100, 0, 0) && f->value[2] == LIQUID_WATER;
        if (ok) {
            // A 1 in value[3] marks the water as poisoned. The full 100 units separate this from
            // the lost elixir above, which also becomes water but leaves nothing in the flask.
            EXPECT_EQ(f->value[3], 1);
            EXPECT_FALSE(f->extra_flags & ITEM_MAGIC);
            EXPECT_EQ(f->value[1], 100);
        }
        destroy_object(f);
        return ok;
    });
    EXPECT_GE(poisoned, 0);
    // The six refusals change nothing.
    for (const char* refusal : refusals) {
        const int seed = alchemy_seed_for([&](uint32_t s) {
            OBJ_DATA* f = flask(100, LIQUID_ELIXIR, 0x300, 0x1000);
            seeded_range_reset(s);
            // Output from the previous seed is dropped first, or its refusal could be taken for
            // the one being looked for.
            out.take(ivan);
            const bool refused = !elixir_step(ivan, f, ELIXIR_PHYSICAL, 100, 0, 0);
            const bool ok = refused && out.take(ivan).find(refusal) != std::string::npos;
            if (ok) {
                EXPECT_EQ(f->value[3], 0x300);
                EXPECT_EQ(f->value[4], 0x1000);
            }
            destroy_object(f);
            return ok;
        });
        EXPECT_GE(seed, 0) << refusal;
    }
    // The change, with the marks of spells and of mixing.
    for (int operation : {ELIXIR_SPELL, ELIXIR_MIXING}) {
        const int mark = operation == ELIXIR_SPELL ? ALCH_SPELL_MARK : ALCH_MIX_MARK;
        const int seed = alchemy_seed_for([&](uint32_t s) {
            // The flask starts hot with the high bits 0xe00 set. The step is asked to add cold and
            // to clear 0x80, so one outcome shows how added, cleared and kept bits combine.
            OBJ_DATA* f = flask(100, LIQUID_ELIXIR, ALCH_HOT | 0xe00, 0x1000);
            seeded_range_reset(s);
            // A true answer alone is not enough, as maturing and spoiling give it too. The liquid
            // must still be an elixir and the pattern must have moved away from 0x1000.
            const bool changed = elixir_step(ivan, f, operation, 100, ALCH_COLD, 0x80) &&
                                 f->value[2] == LIQUID_ELIXIR && f->value[4] != 0x1000;
            const bool ok = changed && (f->value[3] & mark);
            if (ok) {
                // Hot and cold together cancel; the cleared bit is gone; the
                // bits above 8 stay.
                EXPECT_EQ(f->value[3] & (ALCH_HOT | ALCH_COLD), 0);
                EXPECT_EQ(f->value[3] & 0x80, 0);
                EXPECT_EQ(f->value[3] & 0xe00, 0xe00);
                // Of bits 1 to 8 the mask leaves out 1, 2 and 7: 0x1fe & ~0x86 = 0x178. Those that
                // remain must be taken over from the new pattern, while the three left out are set
                // or cleared by the operation.
                EXPECT_EQ(f->value[3] & 0x1fe & ~0x86, f->value[4] & 0x1fe & ~0x86);
            }
            destroy_object(f);
            return ok;
        });
        EXPECT_GE(seed, 0) << operation;
    }
}

TEST_F(AlchemyTest, TheChangeIsToldByWhatDiffersFromTheReference)
{
    // The first number is the state to describe and the second the one it is compared with. Hot
    // now and not before reads as warmed, the reverse as cooled.
    struct Case {
        int properties, reference;
        const char* text;
    };
    // Losing heat and gaining cold have different words, as have losing cold and gaining heat, so
    // swapping the arguments changes the text. Two equal states without a difference worth naming
    // fall back to a slight change of shade.
    const Case cases[] = {
        {0, ALCH_HOT, ", остыл"},
        {ALCH_HOT, 0, ", нагрелся"},
        {0, ALCH_COLD, ", согрелся"},
        {ALCH_COLD, 0, ", охладился"},
        {ALCH_CLEAR, 0, ", помутнел"},
        {0, ALCH_CLEAR, ", очистился"},
        {0, ALCH_THICK, ", растаял"},
        {ALCH_THICK, 0, ", загустел"},
        {12 << ALCH_COLOUR_SHIFT, 12 << ALCH_COLOUR_SHIFT, ", стал красного цвета"},
        {ALCH_CLEAR | (9 << ALCH_COLOUR_SHIFT), ALCH_CLEAR | (8 << ALCH_COLOUR_SHIFT), ", стал синего цвета"},
        {8 << ALCH_COLOUR_SHIFT, 8 << ALCH_COLOUR_SHIFT, ", немного поменял оттенок"},
        {0, 0, ", немного поменял оттенок"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elixir_difference_text(c.properties, c.reference), c.text) << c.properties << " " << c.reference;
}

TEST_F(AlchemyTest, EveryExplosionHurtsItsCarrierAndDestroysTheContainerOnce)
{
    const char* const messages[] = {
        // Forced rolls may hide the container's name: the texts around it.
        "образовался огненный шар!", "на мелкие кусочки!", "в комок едкой грязи!", "Мощный разряд молнии ударил из",
    };
    for (int kind = 0; kind < 4; ++kind) {
        // Enough health to outlive any of the explosions, so that the loss can be measured on a
        // living character.
        ivan->hit = ivan->max_hit = 5000;
        // An empty flask explodes as well: the amount inside plays no part in whether it does.
        OBJ_DATA* f = flask(0, LIQUID_WATER);
        f->level = 1;
        // A negative override forces the lowest draws: the first kind and a
        // damage of 1.
        random_set_override(kind == 0 ? -1 : kind);
        out.take(ivan);
        const int before = ivan->hit;
        // Only the container is passed. The function has to find the carrier through it, before it
        // destroys it.
        alchemy_explosion(f);
        random_set_override(0);
        const std::string told = out.take(ivan);
        EXPECT_NE(told.find(messages[kind]), std::string::npos) << kind << ": " << told;
        EXPECT_LT(ivan->hit, before) << kind;
        EXPECT_FALSE(f->valid);
    }
}

TEST_F(AlchemyTest, ElixirChangedTellsTheOutcome)
{
    // The outcome is read from the flask alone, in the state a step leaves behind. Essence means
    // ready, water with something in it means spoiled, and an elixir gets the text of the
    // differences from the second argument.
    OBJ_DATA* matured = flask(10, LIQUID_ESSENCE, 0, 0);
    elixir_changed(matured, 0);
    EXPECT_NE(out.take(ivan).find("засветился, разбрасывая искры. Эссенция готова!"), std::string::npos);
    OBJ_DATA* water = flask(10, LIQUID_WATER, 1, 0);
    elixir_changed(water, 0);
    EXPECT_NE(out.take(ivan).find("Магическая аура вокруг колбы гаснет."), std::string::npos);
    OBJ_DATA* elixir = flask(10, LIQUID_ELIXIR, ALCH_HOT, 0);
    elixir_changed(elixir, 0);
    EXPECT_NE(out.take(ivan).find("Эликсир в колбе нагрелся."), std::string::npos);
    // No liquid left is the mark of a lost elixir, and the container does not survive it.
    OBJ_DATA* lost = flask(0, LIQUID_WATER, 0, 0);
    elixir_changed(lost, 0);
    EXPECT_FALSE(lost->valid);
}

// ---------------------------------------------------------------------------
// Pouring

TEST_F(AlchemyTest, PouringOutAndIntoTheWrongThings)
{
    OBJ_DATA* wine = flask(100, 4);
    OBJ_DATA* empty = flask(0, 0);
    OBJ_DATA* potion = w.give_object(potion_proto, ivan);
    // Lying in the room instead of being carried, which is what the fourth row needs.
    OBJ_DATA* far = w.add_object(flask_proto, lab);
    far->value[0] = 100;
    struct Case {
        // A null target means pouring out on the ground.
        OBJ_DATA* source;
        OBJ_DATA* target;
        const char* told;
    };
    // In the third row source and target are the same flask; it has to be refused before any
    // amount is moved, or the flask would be emptied and filled by one call.
    const Case cases[] = {
        {potion, nullptr, "Это - не сосуд для жидкостей.\r\n"},
        {empty, nullptr, "Тут уже пусто.\r\n"},
        {wine, wine, "Это как?!\r\n"},
        {wine, far, "Оба сосуда должны быть у тебя в руках.\r\n"},
        {wine, potion, "Выливать можно только в сосуд для жидкостей.\r\n"},
    };
    for (const Case& c : cases) {
        out.take(ivan);
        // An amount of -1 asks for all there is.
        alchemy_pour(ivan, c.source, c.target, -1);
        EXPECT_EQ(out.take(ivan), c.told);
    }
    // None of the refusals may have cost any wine.
    EXPECT_EQ(wine->value[1], 100);
    // Cleared so that the delay measured below comes from this one pouring.
    ivan->wait = 0;
    alchemy_pour(ivan, wine, nullptr, 30);
    EXPECT_NE(out.take(ivan).find("Ты опорожняешь колбу, осторожно выливая красное вино."), std::string::npos);
    EXPECT_EQ(wine->value[1], 70);
    EXPECT_GE(ivan->wait, 12);
    alchemy_pour(ivan, wine, nullptr, -1);
    EXPECT_EQ(wine->value[1], 0);
}

TEST_F(AlchemyTest, PouringBetweenContainersFollowsTheAlchemyRules)
{
    // Each side has its liquid, amount and level. The skill is set per row, because some pourings
    // need an alchemist and others do not.
    struct Case {
        const char* name;
        int source_liquid, source_amount, source_level;
        int target_liquid, target_amount, target_level;
        int skill;
        const char* told;   // part of what Ivan is told
        bool exploded;
        int want_target_amount; // -1 not checked
    };
    // Ordinary liquids follow simple rules: an empty or equal target takes them even from someone
    // without the skill, and two different ones are refused. Once an elixir or essence is
    // involved, lack of skill still only refuses, but a wrong partner or another level explodes.
    // The sum counts too: 990 + 20 = 1010 is over the limit of 1000. In the last row 1 unit is too
    // little for 500, and the elixir stays as it was.
    const Case cases[] = {
        {"into an empty one", 4, 50, 1, 0, 0, 1, 100, "Ты переливаешь красное вино из колбы в колбу.", false, 50},
        {"the same liquid", 4, 50, 1, 4, 10, 1, 0, "Ты переливаешь", false, 60},
        {"two ordinary liquids", 4, 50, 1, 3, 10, 1, 100, "В сосудах содержатся разные жидкости.", false, 10},
        {"not an alchemist", 4, 50, 1, LIQUID_ELIXIR, 10, 1, 0, "Ты - не алхимик.", false, 10},
        {"an elixir into wine", LIQUID_ELIXIR, 50, 1, 4, 10, 1, 100, nullptr, true, -1},
        {"water into an elixir", 0, 50, 1, LIQUID_ELIXIR, 10, 1, 100, nullptr, true, -1},
        {"an essence into an elixir", LIQUID_ESSENCE, 50, 1, LIQUID_ELIXIR, 10, 1, 100, nullptr, true, -1},
        {"an elixir of another level", LIQUID_ELIXIR, 50, 5, LIQUID_ELIXIR, 10, 1, 100, nullptr, true, -1},
        {"the same essence of another level", LIQUID_ESSENCE, 50, 5, LIQUID_ESSENCE, 10, 1, 100, nullptr, true, -1},
        {"over 1000 units", 4, 990, 1, LIQUID_ELIXIR, 20, 1, 100, nullptr, true, -1},
        {"too little ingredient", 4, 1, 1, LIQUID_ELIXIR, 500, 1, 100,
         "Не хватает ингредиента. Для смешивания с 500 единицами этого эликсира необходимо", false, 500},
    };
    for (const Case& c : cases) {
        ivan->pcdata->learned[gsn_alchemy] = c.skill;
        // Capacity 2000 keeps plain lack of room out of the picture, so the row with 1010 units is
        // stopped by the alchemy limit. All but the wine share the pattern 0x55, so two flasks of
        // elixir or of essence differ only in level.
        OBJ_DATA* source = flask(c.source_amount, c.source_liquid, 0, c.source_liquid == 4 ? 0 : 0x55, 2000);
        source->level = c.source_level;
        OBJ_DATA* target = flask(c.target_amount, c.target_liquid, 0, c.target_liquid == 4 ? 0 : 0x55, 2000);
        target->level = c.target_level;
        ivan->hit = ivan->max_hit = 5000;
        out.take(ivan);
        alchemy_pour(ivan, source, target, -1);
        const std::string told = out.take(ivan);
        if (c.told) {
            EXPECT_NE(told.find(c.told), std::string::npos) << c.name << ": " << told;
        }
        // The explosion is recognised by the target being gone, since its text varies with the
        // kind drawn.
        EXPECT_EQ(!target->valid, c.exploded) << c.name << ": " << told;
        if (target->valid && c.want_target_amount >= 0) {
            EXPECT_EQ(target->value[1], c.want_target_amount) << c.name;
        }
        // Either flask may already be gone, so each is looked at before it is destroyed. What is
        // left must go, or it would pile up in the inventory.
        for (OBJ_DATA* obj : {source, target})
            if (obj->valid)
                destroy_object(obj);
    }
}

TEST_F(AlchemyTest, AnEssenceMovesWithItsPatternOnlyIntoAPlainContainer)
{
    OBJ_DATA* essence = flask(20, LIQUID_ESSENCE, 0x600, 0x3000123);
    essence->level = 12;
    OBJ_DATA* renamed = flask(0, 0);
    // A short description unlike the prototype's is what counts as renamed. The container's name
    // may describe its old contents, so an essence is not accepted there.
    renamed->set_short_descr("колб|а|ы|е|у|ой|е из-под эссенции");
    alchemy_pour(ivan, essence, renamed, -1);
    EXPECT_EQ(out.take(ivan), "Нельзя переливать эссенцию в переименованный сосуд.\r\n");
    OBJ_DATA* plain = flask(0, 0);
    // Taking 5 of the 20 units leaves 15. The properties, the pattern and the level all have to
    // travel along, because together they decide which spell the essence lends.
    alchemy_pour(ivan, essence, plain, 5);
    EXPECT_EQ(plain->value[1], 5);
    EXPECT_EQ(plain->value[2], LIQUID_ESSENCE);
    EXPECT_EQ(plain->value[3], 0x600);
    EXPECT_EQ(plain->value[4], 0x3000123);
    EXPECT_EQ(plain->level, 12);
    EXPECT_EQ(essence->value[1], 15);
}

TEST_F(AlchemyTest, PotionsAndPillsDissolveOnlyInAnElixirInALaboratory)
{
    OBJ_DATA* potion = w.give_object(potion_proto, ivan);
    OBJ_DATA* pill = w.give_object(pill_proto, ivan);
    OBJ_DATA* wine = flask(10, 4);
    // A full 1000 units is more than any potion serves, since the draw below gives at most 100.
    OBJ_DATA* big = flask(1000, LIQUID_ELIXIR, 0, 0x10);
    alchemy_pour(ivan, potion, wine, -1);
    EXPECT_EQ(out.take(ivan), "Зелье можно добавлять только в эликсир.\r\n");
    alchemy_pour(ivan, pill, wine, -1);
    EXPECT_EQ(out.take(ivan), "Снадобья можно растворять только в эликсире.\r\n");
    // The amount a potion serves is not random: it is drawn from 10 to 100 with the elixir's
    // pattern as the seed. Repeating the seed and the draw here gives the number the message must
    // name.
    seeded_range_reset(0x10);
    const int serves = seeded_number_range(10, 100);
    alchemy_pour(ivan, potion, big, -1);
    // The noun agrees with the number in Russian: 21 takes the singular form, while 11 and 22 take
    // the plural.
    char expected[256];
    snprintf(expected, sizeof expected,
             "Слишком много эликсира. Этого зелья хватит для смешивания с %d %s такого эликсира.\r\n", serves,
             serves % 10 == 1 && serves % 100 != 11 ? "единицей" : "единицами");
    EXPECT_EQ(out.take(ivan), expected);
    // A refusal for too much elixir must not use up the potion.
    EXPECT_TRUE(potion->valid);
    lab->room_flags &= ~ROOM_LABORATORY;
    // One unit is within what any potion serves, so only the missing laboratory can be the reason
    // for the refusal.
    OBJ_DATA* small = flask(1, LIQUID_ELIXIR, 0, 0x10);
    alchemy_pour(ivan, potion, small, -1);
    EXPECT_EQ(out.take(ivan), "Для этого тебе надо прийти в лабораторию.\r\n");
    // The room is still no laboratory, and yet the lack of skill is what he hears: it is checked
    // first.
    ivan->pcdata->learned[gsn_alchemy] = 0;
    alchemy_pour(ivan, potion, small, -1);
    EXPECT_EQ(out.take(ivan), "Ты - не алхимик.\r\n");
}

// ---------------------------------------------------------------------------
// Looking into a container

TEST_F(AlchemyTest, TheContentsTellTheLiquidOrTheElixir)
{
    // The flasks hold 100 units, so the amount can be read as a percentage.
    struct Case {
        int amount, liquid, properties;
        const char* shown;
    };
    // The amounts 100, 80, 50 and 10 give the words for full, more than half, half and less than
    // half. An elixir or essence without the clear bit is called murky. Hot and cold together
    // cancel, so the last row names no temperature. The adjectives agree in gender with the noun,
    // which differs between elixir and essence.
    const Case cases[] = {
        {0, 4, 0, "Тут пусто.\r\n"},
        {100, 4, 0, "До краёв наполнено красным вином.\r\n"},
        {10, 4, 0, "Меньше, чем наполовину наполнено красным вином.\r\n"},
        {50, LIQUID_ELIXIR, ALCH_HOT | ALCH_CLEAR | (12 << ALCH_COLOUR_SHIFT),
         "Наполовину наполнено горячим прозрачным эликсиром красного цвета.\r\n"},
        {80, LIQUID_ESSENCE, ALCH_COLD | ALCH_THICK, "Больше, чем наполовину наполнено холодной мутной густой эссенцией.\r\n"},
        {80, LIQUID_ELIXIR, ALCH_HOT | ALCH_COLD, "Больше, чем наполовину наполнено мутным эликсиром.\r\n"},
    };
    for (const Case& c : cases) {
        OBJ_DATA* f = flask(c.amount, c.liquid, c.properties, 0x42, 100);
        show_container_contents(ivan, f);
        EXPECT_EQ(out.take(ivan), c.shown);
    }
    // At this level the number of the essence is shown as well: 0x42 is 66.
    ivan->level = 102;
    OBJ_DATA* f = flask(50, LIQUID_ESSENCE, 0, 0x42, 100);
    show_container_contents(ivan, f);
    EXPECT_NE(out.take(ivan).find("Для иммов: Эссенция номер 66.\r\n"), std::string::npos);
}

TEST_F(AlchemyTest, DischargingTakesBackTheLevelAndNames)
{
    OBJ_DATA* f = flask(10, LIQUID_ESSENCE, 0x600, 0x100);
    f->level = 40;
    f->set_short_descr("колб|а|ы|е|у|ой|е из-под эссенции");
    // Emptying is the single place where the flask loses its past. The level drops to the
    // prototype's 3, the short description becomes the prototype's, and liquid, properties and
    // pattern go to 0. Without this the next liquid would inherit the old essence's level and
    // name.
    container_set_amount(f, 0);
    EXPECT_EQ(f->level, 3);
    EXPECT_STREQ(f->short_descr, flask_proto->short_descr);
    EXPECT_EQ(f->value[2], 0);
    EXPECT_EQ(f->value[3], 0);
    EXPECT_EQ(f->value[4], 0);
}

// ---------------------------------------------------------------------------
// The command

TEST_F(AlchemyTest, TheCommandRefusesBeforeTheContainerChecks)
{
    // The essence is carried first: "flask" is the essence, "2.flask" the wine.
    OBJ_DATA* wine = flask(20, 4);
    (void)wine;
    OBJ_DATA* essence = flask(20, LIQUID_ESSENCE, 0x600, 0x100);
    essence->level = 10;
    struct Case {
        // A row gives the words, the mana and the forced roll before the command; 0 leaves the
        // roll free. Then come the whole answer and the mana left.
        const char* words;
        int mana_before;
        int roll;
        const char* told;
        int mana_after;
    };
    // The essence is at level 10, so charging must aim higher than 10 and discharging no higher.
    // Charging takes 20 mana, which is why 19 is refused without cost. A failed try takes half,
    // 200 to 190. Level 31 is above Ivan's 30 and 0 is too low, so both fail in spite of the best
    // roll, 1. The name of eleven digits is one character too long.
    const Case cases[] = {
        {"", 200, 0, "Надо указать действие (help alchemy).\r\n", 200},
        {"label", 200, 0, "Нужно указать сосуд с эссенцией.\r\n", 200},
        {"label вино", 200, 0, "Нужно указать сосуд с эссенцией.\r\n", 200},
        {"name flask 12345678901", 200, 0, "Дополнительное название объекта может быть от 1 до 10 символов.\r\n", 200},
        {"name flask", 200, 0, "Дополнительное название объекта может быть от 1 до 10 символов.\r\n", 200},
        {"rename", 200, 0, "Не найден магический предмет.\r\n", 200},
        {"rename flask", 200, 0, "Этот предмет невозможно переименовать.\r\n", 200},
        {"charge", 200, 0, "Нужно указать сосуд с эссенцией.\r\n", 200},
        {"charge 2.flask 20", 200, 0, "В сосуде должна быть эссенция.\r\n", 200},
        {"charge flask 10", 200, 0, "Как ты себе это представляешь?\r\n", 200},
        {"discharge flask 11", 200, 0, "Как ты себе это представляешь?\r\n", 200},
        {"charge flask 20", 19, 0, "У тебя недостаточно маны.\r\n", 19},
        {"charge flask 31", 200, 1,
         "Ничего не вышло (кончилась мана, эссенция стала слишком сильной/слабой или просто не хватило умения).\r\n",
         190},
        {"discharge flask 0", 200, 1,
         "Ничего не вышло (кончилась мана, эссенция стала слишком сильной/слабой или просто не хватило умения).\r\n",
         190},
        {"mana", 200, 0, "Надо указать сосуд для жидкости.\r\n", 200},
        {"mana vial", 200, 0, "Надо указать сосуд для жидкости.\r\n", 200},
    };
    // A potion is carried for the last row: it can be found as "vial" but holds no liquid to
    // charge.
    w.give_object(potion_proto, ivan);
    for (const Case& c : cases) {
        ivan->mana = c.mana_before;
        random_set_override(c.roll);
        out.take(ivan);
        run(ivan, c.words);
        random_set_override(0);
        EXPECT_EQ(out.take(ivan), c.told) << c.words;
        EXPECT_EQ(ivan->mana, c.mana_after) << c.words;
        // No refusal and no failure may move the level of the essence.
        EXPECT_EQ(essence->level, 10) << c.words;
    }
    // Without the skill even a well-formed command stops at once.
    ivan->pcdata->learned[gsn_alchemy] = 0;
    run(ivan, "mana flask");
    EXPECT_EQ(out.take(ivan), "Ты не алхимик.\r\n");
}

TEST_F(AlchemyTest, LabelNameRenameAndChargeChangeTheirObjects)
{
    OBJ_DATA* essence = flask(20, LIQUID_ESSENCE, 0x600, 0x100);
    essence->level = 10;
    // The label holds a percent sign and a $ code. Both must come out as typed, so the text may
    // not go through a formatting function on its way into the description.
    run(ivan, "label flask 100% $n");
    EXPECT_EQ(out.take(ivan), "Готово.\r\n");
    EXPECT_EQ(std::string(essence->description.c_str()).rfind("Ты видишь надпись: 100% $n", 0), 0u);
    run(ivan, "name flask моё");
    EXPECT_EQ(out.take(ivan), "Готово.\r\n");
    // The added word is put in front and the old names are kept, which is why "flask" still finds
    // the object in the commands that follow.
    EXPECT_EQ(std::string(essence->name).rfind("моё ", 0), 0u) << essence->name;

    random_set_override(50);
    // The number is the level to reach, not an amount to add: 10 becomes 30 for 20 mana. The
    // discharge further down works the same way and ends at 5.
    run(ivan, "charge flask 30");
    EXPECT_NE(out.take(ivan).find("Эссенция в колбе полыхнула зелёным."), std::string::npos);
    EXPECT_EQ(essence->level, 30);
    EXPECT_EQ(ivan->mana, 180);
    run(ivan, "discharge flask 5");
    EXPECT_NE(out.take(ivan).find("полыхнула малиновым."), std::string::npos);
    EXPECT_EQ(essence->level, 5);

    OBJ_DATA* wand = w.give_object(wand_proto, ivan);
    // The new name is built from the spell in value[3]. The pill below is given no spell and is
    // therefore named as being without one.
    wand->value[3] = gsn_armor;
    run(ivan, "rename stick");
    EXPECT_EQ(out.take(ivan), "OK.\r\n");
    EXPECT_NE(std::string(wand->short_descr).find(" с заклинанием '"), std::string::npos) << wand->short_descr;
    OBJ_DATA* pill = w.give_object(pill_proto, ivan);
    run(ivan, "rename cookie");
    EXPECT_NE(std::string(pill->short_descr).find(" без заклинания"), std::string::npos);
    // A roll of 100 against a skill of 99 is the narrowest failure.
    random_set_override(100);
    ivan->pcdata->learned[gsn_alchemy] = 99;
    out.take(ivan);
    run(ivan, "rename cookie");
    EXPECT_EQ(out.take(ivan), "Ничего не вышло.\r\n");
}

TEST_F(AlchemyTest, TheCommonChecksComeBeforeAnythingHappensToTheElixir)
{
    OBJ_DATA* empty = flask(0, 0);
    (void)empty;
    // Made after the empty flask, so this one answers to "flask" and the empty one to "2.flask".
    OBJ_DATA* elixir = flask(20, LIQUID_ELIXIR, 0x600, 0x100);
    ivan->wait = 0;
    struct Case {
        const char* words;
        const char* told;
    };
    lab->room_flags &= ~ROOM_LABORATORY;
    run(ivan, "heating flask");
    EXPECT_EQ(out.take(ivan), "Для этого тебе надо прийти в лабораторию.\r\n");
    // Outside the laboratory the command stops before it touches the elixir, and it costs no time
    // either.
    EXPECT_EQ(elixir->value[3], 0x600);
    EXPECT_EQ(ivan->wait, 0);
    lab->room_flags |= ROOM_LABORATORY;
    run(ivan, "heating 2.flask");
    EXPECT_EQ(out.take(ivan), "В колбе пусто.\r\n");
    // One unit over the limit of 1000. The flask is then reused with wine in it for the checks of
    // the liquid.
    elixir->value[1] = 1001;
    run(ivan, "heating flask");
    EXPECT_EQ(out.take(ivan), "Тут слишком много жидкости.\r\n");
    elixir->value[1] = 20;
    elixir->value[2] = 4;
    run(ivan, "heating flask");
    EXPECT_EQ(out.take(ivan), "В сосуде должен быть эликсир.\r\n");
    // The delay is there although no operation took place: inside a laboratory a refused attempt
    // still costs time.
    EXPECT_GE(ivan->wait, 4);
    run(ivan, "power flask");
    EXPECT_EQ(out.take(ivan), "В сосуде должна быть эссенция.\r\n");
    run(ivan, "test flask");
    EXPECT_EQ(out.take(ivan), "В сосуде должна быть эссенция или эликсир.\r\n");
    run(ivan, "nothing flask");
    EXPECT_EQ(out.take(ivan), "Неправильно указано действие или не найден магический предмет.\r\n");
    run(ivan, "potion flask");
    EXPECT_EQ(out.take(ivan), "В сосуде должна быть эссенция.\r\n");
}

TEST_F(AlchemyTest, ManaTurnsALiquidIntoAnElixir)
{
    // The last two fields are the mana left and the liquid in the flask afterwards.
    struct Case {
        int liquid;
        int mana;
        int roll;
        const char* told;
        int mana_after;
        int liquid_after;
    };
    // Success costs 50 mana, 200 to 150, and a failed roll half of it, 200 to 175. With 49 the
    // attempt is refused for free. The three unsuitable liquids are turned down before any mana is
    // taken, even though the forced roll would have succeeded.
    const Case cases[] = {
        {0, 200, 1, "Вода не может быть основой эликсира.\r\n", 200, 0},
        {LIQUID_ELIXIR, 200, 1, "Тут уже есть эликсир.\r\n", 200, LIQUID_ELIXIR},
        {LIQUID_ESSENCE, 200, 1, "Тут уже готовая эссенция.\r\n", 200, LIQUID_ESSENCE},
        {4, 49, 1, "У тебя недостаточно маны.\r\n", 49, 4},
        {4, 200, 100, "Ты пытаешься сосредоточиться, но у тебя ничего не получается.\r\n", 175, 4},
        {4, 200, 1, "Жидкость в колбе наполняется энергией и начинает тихо бурлить.\r\n", 150, LIQUID_ELIXIR},
    };
    // At 99 the roll of 100 fails, which it could not do at the fixture's skill of 100.
    ivan->pcdata->learned[gsn_alchemy] = 99;
    for (const Case& c : cases) {
        OBJ_DATA* f = flask(20, c.liquid, c.liquid == LIQUID_ELIXIR || c.liquid == LIQUID_ESSENCE ? 0x600 : 0);
        ivan->mana = c.mana;
        random_set_override(c.roll);
        out.take(ivan);
        run(ivan, "mana flask");
        random_set_override(0);
        EXPECT_EQ(out.take(ivan), c.told) << c.liquid;
        EXPECT_EQ(ivan->mana, c.mana_after) << c.liquid;
        EXPECT_EQ(f->value[2], c.liquid_after) << c.liquid;
        if (c.liquid == 4 && c.liquid_after == LIQUID_ELIXIR) {
            // Properties and pattern both start from the base value of the liquid, so the wine
            // chosen decides where the elixir's changes begin.
            EXPECT_EQ(f->value[3], liquid_table[4].alchemy_base);
            EXPECT_EQ(f->value[4], liquid_table[4].alchemy_base);
            EXPECT_TRUE(f->extra_flags & ITEM_MAGIC);
        }
        destroy_object(f);
    }
}

TEST_F(AlchemyTest, EveryOperationShowsItsMessageWhenTheStepChangesTheElixir)
{
    // Each pair is the action word and the opening of the message it must show.
    const char* const operations[][2] = {
        {"heating", "Ты нагреваешь жидкость в колбе."},
        {"cooling", "Ты остужаешь жидкость в колбе."},
        {"boiling", "Ты кипятишь жидкость в колбе."},
        {"freezing", "Ты замораживаешь жидкость в колбе."},
        {"distillation", "Ты выпариваешь жидкость в колбе."},
        {"filtering", "Ты фильтруешь жидкость в колбе сквозь песок."},
        {"infusion", "Ты закрываешь колбу от света"},
        {"chill", "Вокруг колбы засверкало облачко снежинок."},
        {"fire", "Сполох горячего пламени ударил в колбу."},
        {"light", "Внутри колбы словно вспыхивает кусочек солнца"},
        {"dark", "Внутри колбы появляется клубок черноты"},
        {"swirl", "Жидкость в колбе образует крошечный водоворот"},
        {"energy", "Голубоватый столб магической энергии пронзает колбу."},
        {"spark", "Крошечная молния с шумом ударяет в колбу."},
        {"cloud", "В колбе начинает клубиться туман"},
        {"wind", "Эликсир становится бесцветным и прозрачным."},
    };
    // The step after a reset to 0 gives the same outcome every time for a
    // physical operation; the command either tells the operation or one of
    // the step's refusals, and spends no mana.
    for (const auto& op : operations) {
        OBJ_DATA* f = flask(20, LIQUID_ELIXIR, 0x600, 0x100);
        // A step may also lose the elixir and explode the flask; this much health keeps Ivan alive
        // through all the operations.
        ivan->hit = ivan->max_hit = 5000;
        out.take(ivan);
        run(ivan, std::string(op[0]) + " flask");
        const std::string told = out.take(ivan);
        // Which outcome a given elixir gets is not fixed by the test, so a refusal counts as
        // correct too. What must not happen is an answer that is neither a refusal nor the
        // operation's own message.
        const bool refused = told.find("Ты пробуешь это на капле") != std::string::npos ||
                             told.find("Так делать нельзя.") != std::string::npos ||
                             told.find("не надо даже пробовать.") != std::string::npos;
        EXPECT_TRUE(refused || told.find(op[1]) != std::string::npos) << op[0] << ": " << told;
        EXPECT_EQ(ivan->mana, 200) << op[0];
        if (f->valid)
            destroy_object(f);
    }
}

TEST_F(AlchemyTest, PowerReadingsByBand)
{
    struct Case {
        int power;
        const char* told;
    };
    // The rows stand on the edges of the bands: 70 against 69, 0 against -1, and -101, just past
    // the limit where objects crumble.
    const Case cases[] = {
        {100, "Ты видишь слепящий свет и ощущаешь мощный поток энергии.\r\n"},
        {70, "Ты видишь яркое сияние и чувствуешь струящуюся энергию.\r\n"},
        {69, "Ты видишь сияние и чувствуешь струящуюся энергию.\r\n"},
        {0, "Ты видишь некое свечение и ощущаешь слабые вибрации.\r\n"},
        {-1, "Ты чувствуешь леденящий холод.\r\n"},
        {-101, "Три красных глаза с чёрными зрачками смотрят на тебя, не мигая.\r\n"},
    };
    // There is no record for this pattern yet, so the reading finds nothing and gives the
    // textbook's advice.
    OBJ_DATA* f = flask(20, LIQUID_ESSENCE, 0x600, 0x100);
    run(ivan, "power flask");
    EXPECT_NE(out.take(ivan).find("Ты ощущаешь пустоту. Учебник алхимии советует в таких\r\nслучаях"), std::string::npos);
    ESSENCE e;
    e.creator_id = 5;
    e.pattern = 0x100;
    essence_table().push_back(e);
    for (const Case& c : cases) {
        // The power is written straight into the record, and the hour counter is not moved, so no
        // recovery comes between writing and reading.
        essence_table()[1].power = c.power;
        run(ivan, "power flask");
        const std::string told = out.take(ivan);
        EXPECT_NE(told.find("Ты вглядываешься в колбу и бормочешь: 'фухарррр'."), std::string::npos);
        EXPECT_NE(told.find(c.told), std::string::npos) << c.power << ": " << told;
    }
    (void)f;
    // A roll of 51 against a skill of 50 fails, and the reader learns only that there is an
    // essence.
    ivan->pcdata->learned[gsn_alchemy] = 50;
    random_set_override(51);
    run(ivan, "power flask");
    EXPECT_NE(out.take(ivan).find("Ты видишь только эссенцию и больше ничего.\r\n"), std::string::npos);
}

TEST_F(AlchemyTest, TestingAnElixirAndAnEssence)
{
    // The kind is read from the top byte of the pattern, here 5, and the strength, here 2, from
    // the properties.
    OBJ_DATA* elixir = flask(20, LIQUID_ELIXIR, 2 << ALCH_STRENGTH_SHIFT, 5 << 24);
    run(ivan, "test flask");
    std::string told = out.take(ivan);
    EXPECT_NE(told.find("Ты нюхаешь жидкость в колбе и бормочешь: 'нусс'."), std::string::npos) << told;
    EXPECT_NE(told.find("Эликсир вида 'кровь льва'. Крепость: средняя.\r\n"), std::string::npos) << told;
    destroy_object(elixir);

    // An essence that suits no kind.
    OBJ_DATA* weak = flask(20, LIQUID_ESSENCE, 0, 1 << 24);
    run(ivan, "test flask");
    told = out.take(ivan);
    EXPECT_EQ(told.find("нусс"), std::string::npos);
    EXPECT_NE(told.find("Ты перебираешь известные тебе заклинания...\r\n"), std::string::npos);
    EXPECT_NE(told.find("Ни одно не подходит."), std::string::npos);
    // Testing also renames the flask after what was found. It is destroyed next so that "flask"
    // means the new one.
    EXPECT_EQ(std::string(weak->short_descr), std::string(flask_proto->short_descr) + " из-под пустой эссенции");
    destroy_object(weak);

    int properties = 0;
    const int pattern = pattern_lending(ESSENCE_POTION, 1, 30, &properties);
    ASSERT_NE(pattern, 0);
    OBJ_DATA* good = flask(20, LIQUID_ESSENCE, properties, pattern);
    // The level must be the base level given to the search, or the essence might lend a different
    // spell level.
    good->level = 1;
    run(ivan, "test flask");
    told = out.take(ivan);
    EXPECT_NE(told.find("Эта эссенция может применяться для добавления к зелью\r\n заклинания '"), std::string::npos)
        << told;
    EXPECT_NE(std::string(good->short_descr).find(" из-под эссенции для зелья с '"), std::string::npos)
        << good->short_descr;
}

TEST_F(AlchemyTest, ItemActionsMakeAndChargeObjects)
{
    int properties = 0;
    const int pattern = pattern_lending(ESSENCE_POTION, 1, 30, &properties);
    ASSERT_NE(pattern, 0);
    // The command works out the same spell from the same numbers, so this result serves as the
    // expected value for all the checks below.
    const EssenceSpell spell = essence_spell(pattern, properties, 1, ESSENCE_POTION);
    OBJ_DATA* essence = flask(100, LIQUID_ESSENCE, properties, pattern);
    essence->level = 1;

    // A new potion.
    run(ivan, "potion flask");
    std::string told = out.take(ivan);
    EXPECT_NE(told.find("Ты берёшь маленький пузырёк"), std::string::npos) << told;
    EXPECT_NE(told.find("Ты ощущаешь, как магическая энергия вливается в"), std::string::npos) << told;
    // The new potion is found by its prototype, as the command does not hand it back.
    OBJ_DATA* made = nullptr;
    for (OBJ_DATA* obj = ivan->carrying; obj; obj = obj->next_content)
        if (obj->prototype == potion_proto)
            made = obj;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value[1], spell.skill);
    // Two levels are kept apart: value[0] is the power at which the spell is cast, the object's
    // level is the one needed to use it.
    EXPECT_EQ(made->value[0], spell.level);
    EXPECT_EQ(made->level, spell.min_level);
    EXPECT_TRUE(made->extra_flags & ITEM_ARCANE);
    // The mark keeps the potion from being saved with the character.
    EXPECT_TRUE(made->extra_flags & ITEM_NOTSAVE);
    EXPECT_EQ(made->essence_pattern, pattern);
    EXPECT_EQ(essence->value[1], 100 - spell.spent);
    ASSERT_NE(essence_record_for(pattern), nullptr);
    // The record has to be on disk as soon as the potion is made.
    EXPECT_NE(read_file(file_path()).find("E " + std::string(ivan->name)), std::string::npos);

    // Treated once only.
    run(ivan, "vial flask");
    // The mark set on the first treatment blocks a second one, so an essence cannot be added to
    // its own product.
    EXPECT_EQ(out.take(ivan), "Этот предмет уже обработан алхимической эссенцией.\r\n");

    // A potion with its four slots full gets the first overwritten.
    OBJ_DATA* full = w.give_object(potion_proto, ivan);
    // The slots get a spell other than the lent one, bless if that is armor and armor otherwise,
    // so that the overwriting can be seen.
    for (int slot = 1; slot <= 4; ++slot)
        full->value[slot] = gsn_armor == spell.skill ? gsn_bless : gsn_armor;
    // Level 90 and object level 0 both have to change: the values of the new spell replace them,
    // downwards as well as upwards.
    full->value[0] = 90;
    full->level = 0;
    run(ivan, "vial flask");
    told = out.take(ivan);
    EXPECT_NE(told.find("Ты добавляешь немного эссенции в"), std::string::npos) << told;
    EXPECT_EQ(full->value[1], spell.skill);
    EXPECT_EQ(full->value[0], spell.level);
    EXPECT_EQ(full->level, spell.min_level);

    // A heap is refused; so is what cannot take an essence.
    OBJ_DATA* heap = w.give_object(potion_proto, ivan);
    // The empty flask made next is the newest, so from here the essence is "2.flask".
    heap->quantity = 3;
    OBJ_DATA* empty_flask = flask(0, 0);
    (void)empty_flask;
    run(ivan, "vial 2.flask");
    EXPECT_EQ(out.take(ivan), "Предметы можно обрабатывать только по одному. Используй split, put или drop, чтобы "
                              "отделить один.\r\n");
    heap->quantity = 1;
    run(ivan, "flask 2.flask");
    EXPECT_EQ(out.take(ivan), "Этот предмет нельзя подвергнуть обработке алхимической эссенцией.\r\n");

    // Too little essence.
    essence->value[1] = spell.spent - 1;
    // The cost may be as low as 1, and then nothing would be left in the flask and the shortage
    // could not be tested.
    if (essence->value[1] > 0) {
        run(ivan, "potion 2.flask");
        told = out.take(ivan);
        EXPECT_NE(told.find("Не хватает эссенции.\r\n"), std::string::npos) << told;
    }
    // A minimum level above the character's wastes the essence.
    essence->value[1] = 100;
    essence->level = 40;
    // A base level of 40 pushes the minimum level to at least 40, above Ivan's 30. No potion comes
    // of it, but the essence is used up all the same.
    const EssenceSpell strong = essence_spell(pattern, properties, 40, ESSENCE_POTION);
    run(ivan, "potion 2.flask");
    told = out.take(ivan);
    EXPECT_NE(told.find("Ничего не произошло - эссенция потрачена впустую.\r\n"), std::string::npos) << told;
    EXPECT_EQ(essence->value[1], 100 - strong.spent);
}

TEST_F(AlchemyTest, ANewWandGetsItsChargesFromTheRepeatableGenerator)
{
    int properties = 0;
    const int pattern = pattern_lending(ESSENCE_WAND, 1, 30, &properties);
    ASSERT_NE(pattern, 0);
    OBJ_DATA* essence = flask(100, LIQUID_ESSENCE, properties, pattern);
    // The same base level as in the search, so the minimum level stays within Ivan's 30.
    essence->level = 1;
    run(ivan, "wand flask");
    OBJ_DATA* made = nullptr;
    for (OBJ_DATA* obj = ivan->carrying; obj; obj = obj->next_content)
        if (obj->prototype == wand_proto)
            made = obj;
    ASSERT_NE(made, nullptr) << out.take(ivan);
    EXPECT_GE(made->charges, 5);
    EXPECT_LE(made->charges, 40);
    // The number of charges is also kept as the wand's maximum in value[1], so a new wand starts
    // full.
    EXPECT_EQ(made->value[1], made->charges);
    EXPECT_GT(made->value[3], 0);
}

TEST_F(AlchemyTest, ImmortalsListEssencesAndSetRarities)
{
    int properties = 0;
    const int pattern = pattern_lending(ESSENCE_POTION, 0, 100, &properties);
    ASSERT_NE(pattern, 0);
    ESSENCE e;
    e.creator_name = "Maria";
    e.creator_id = 9;
    e.pattern = pattern;
    e.properties = properties;
    essence_table().push_back(e);
    // The lent spell is worked out at base level 0, the same level the pattern was found with.
    const int sn = essence_spell(pattern, properties, 0, ESSENCE_POTION).skill;
    ivan->trust = 110;
    ivan->level = 110;
    // A group that holds the lent spell.
    std::string group;
    // The member lists end with a null pointer, and each entry points to a skill number. Groups
    // with a space in their name are passed over, because the name is used below as a single word
    // of the command. The search stops at the first group that fits.
    for (int g = 1; g < SKILL_GROUP_COUNT && group.empty(); ++g)
        for (const int* const* member = skill_group_table[g].members; *member && group.empty(); ++member)
            if (**member == sn && skill_group_table[g].name && !strchr(skill_group_table[g].name, ' '))
                group = skill_group_table[g].name;
    ASSERT_FALSE(group.empty());
    struct Case {
        std::string words;
        const char* shown;
    };
    // The word after "list" is tried as a spell, a number, a player or a group. A player's name
    // has to match in full and in case: "Maria" finds the record, "maria" does not. The rarity
    // rows 0 and 1001 stand just outside the allowed 1 to 1000.
    const Case cases[] = {
        {"list", "Формат: alchemy list all|<spell>|<player>|<essentiod ID>\r\n"},
        {"list all", "Краткий список всех эссенций:\r\nESS #"},
        {"list '" + std::string(skill_table[sn].name) + "'", "Эссенции с заклинанием '"},
        {"list " + std::to_string(pattern), "By Maria"},
        {"list Maria", "Поиск эссенций по полному имени создателя: 'Maria':\r\nESS #"},
        {"list maria", "Ни одной эссенции не найдено.\r\n"},
        {"list " + group, "Эссенции с заклинаниями группы '"},
        {"rarity", "Формат: alc rarity '<spell name>' <rarity value>\r\n"},
        {"rarity 'no such'", "Неизвестное заклинание.\r\n"},
        {"rarity 'armor' 0", "Трудность должна быть в диапазоне от 1 до 1000 минут.\r\n"},
        {"rarity 'armor' 1001", "Трудность должна быть в диапазоне от 1 до 1000 минут.\r\n"},
    };
    for (const Case& c : cases) {
        out.take(ivan);
        run(ivan, c.words);
        const std::string shown = out.take(ivan);
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.words << ": " << shown;
    }
    // Opened after the rows above, so only the change made next can be in this log.
    LogCapture log;
    run(ivan, "rarity 'armor' 33");
    EXPECT_NE(out.take(ivan).find("Установлена трудность 33 для заклинания '"), std::string::npos);
    EXPECT_EQ(skill_table[gsn_armor].alchemy_energy, 33);
    EXPECT_NE(log.text().find("Alchemy rarity for 'armor' set to 33 by " + std::string(ivan->name)), std::string::npos);
    // The new rarity is saved at once, together with the essences.
    EXPECT_NE(read_file(file_path()).find("R  33 'armor'\n"), std::string::npos);
    run(ivan, "rarity 'armor'");
    EXPECT_NE(out.take(ivan).find("= 33 (в минутах).\r\n"), std::string::npos);
    // Mortals have no such actions.
    ivan->trust = 0;
    // Level and trust are both lowered, so neither can still open the immortals' actions.
    ivan->level = 30;
    run(ivan, "list all");
    EXPECT_EQ(out.take(ivan).find("Краткий список"), std::string::npos);
}

} // namespace
