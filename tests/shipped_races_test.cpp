// The shipped player races read by the real reader: what a new character of
// each race and class starts with stands where the rules that read the
// statistics expect a fighter to stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "character.h"
#include "db.h"
#include "mem.h"
#include "newolc.h"
#include "tables.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

namespace fs = std::filesystem;

// The strength (and any prime statistic) the blows count from: below it a
// new character's blows lose damage.
constexpr int COMBAT_BASE = 14;
// What creation adds to the class's prime statistic.
constexpr int PRIME_BONUS = 3;

class ShippedRaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture log;
        for (unsigned i = 0; i < race_list.size(); ++i)
            tiny_races_.push_back(race_list[i]);
        race_list.clear();
        fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / "races.lst", "races.lst",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(load_races()) << log.text();
    }
    void TearDown() override
    {
        while (!race_list.empty())
            delete race_list[race_list.size() - 1];
        for (RACE_DATA* race : tiny_races_)
            race_list.push_back(race);
        fs::remove("races.lst");
    }

    TinyWorld world;

private:
    std::vector<RACE_DATA*> tiny_races_;
};

TEST_F(ShippedRaces, ANewCharacterOfEveryRaceAndClassStartsFitToFight)
{
    const char* const stat_names[MAX_STATS] = {"str", "int", "wis", "dex", "con"};
    int player_races = 0;
    for (unsigned r = 0; r < race_list.size(); ++r) {
        const RACE_DATA* race = race_list[r];
        if (!race->pc_race)
            continue;
        ++player_races;
        const PCRACE_DATA& pc = *race->pc_race;
        for (int c = 0; c < CLASS_COUNT; ++c) {
            if (class_table[c].flags & CLASS_NOT_FOR_NEW)
                continue;
            const int prime = class_table[c].prime_stat;
            for (int stat = 0; stat < MAX_STATS; ++stat) {
                SCOPED_TRACE(std::string(race->name) + " " + class_table[c].name + " " + stat_names[stat]);
                const int start = pc.min_stats[stat] + (stat == prime ? PRIME_BONUS : 0);
                // Training may still raise it: the ceiling is the race's
                // highest, two more for the prime.
                EXPECT_LE(start, pc.max_stats[stat] + (stat == prime ? 2 : 0));
                EXPECT_GE(start, stat == prime ? COMBAT_BASE : COMBAT_BASE - 3);
            }
        }
    }
    EXPECT_EQ(player_races, 3);
}

} // namespace
