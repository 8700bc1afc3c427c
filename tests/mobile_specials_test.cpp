/*
 * Checks the table of mobile specials twice: first as plain data, then as applied to prototypes in
 * a tiny world. The second test needs every named prototype to exist before mark_mobile_specials
 * runs, and afterwards compares the table row, the prototype and a live mobile made from it. Both
 * tests walk mobile_special_rows up to mobile_special_row_count, so a new row is covered without
 * touching them.
 */
#include "mobile_specials.h"

#include <gtest/gtest.h>

#include <set>

#include "db.h"
#include "mem.h"
#include "support/tiny_world.h"

namespace {

// A row with a bit outside this mask fails the first test, so a new flag has to be added here too.
constexpr int64_t KNOWN_SPECIALS =
    MOBILE_SPECIAL_BEAST_HUNTER | MOBILE_SPECIAL_YELLS | MOBILE_SPECIAL_SHIELD_PIERCER;

// A snarl is shown only when a beast hunter falls on the beast-spited, so a
// snarling row without the hunter's flag would never be heard.
TEST(MobileSpecials, EveryRowMarksSomethingTheRulesRead)
{
    // With an empty table the loop below would pass without checking anything.
    ASSERT_GT(mobile_special_row_count, 0);
    std::set<int> vnums;
    for (int i = 0; i < mobile_special_row_count; ++i) {
        const MobileSpecialRow& row = mobile_special_rows[i];
        SCOPED_TRACE(row.vnum);
        EXPECT_TRUE(vnums.insert(row.vnum).second) << "named twice";
        EXPECT_EQ(row.flags & ~KNOWN_SPECIALS, 0) << "a flag no rule reads";
        EXPECT_TRUE(row.flags || row.snarls || row.no_experience) << "marks nothing";
        if (row.snarls) {
            EXPECT_NE(row.flags & MOBILE_SPECIAL_BEAST_HUNTER, 0);
        }
    }
}

TEST(MobileSpecials, BootMarksOnlyThePrototypesTheTableNames)
{
    TinyWorld w;
    // A vnum the fixture already has keeps its prototype; only the others are added.
    for (int i = 0; i < mobile_special_row_count; ++i)
        if (!get_mob_index(mobile_special_rows[i].vnum))
            w.add_mob_proto(w.forest, mobile_special_rows[i].vnum, "beast", "звер|ь|я|ю|я|ем|е");
    // A prototype the table does not name keeps what it has.
    w.shopkeeper_proto->special_flags = MOBILE_SPECIAL_YELLS;

    mark_mobile_specials();

    for (int i = 0; i < mobile_special_row_count; ++i) {
        const MobileSpecialRow& row = mobile_special_rows[i];
        SCOPED_TRACE(row.vnum);
        MOB_INDEX_DATA* proto = get_mob_index(row.vnum);
        ASSERT_NE(proto, nullptr);
        EXPECT_EQ(proto->special_flags, row.flags);
        EXPECT_EQ(proto->snarls, row.snarls);
        EXPECT_EQ(prototype_forbids_experience(proto), row.no_experience);
        CHAR_DATA* mobile = w.add_mobile(proto, w.glade);
        EXPECT_EQ(mobile_special_flags(mobile), row.flags);
        EXPECT_EQ(mobile_snarls(mobile), row.snarls);
    }
    EXPECT_EQ(w.shopkeeper_proto->special_flags, MOBILE_SPECIAL_YELLS);
    EXPECT_EQ(mobile_special_flags(w.ivan), 0);
    EXPECT_FALSE(mobile_snarls(w.ivan));
    // A null prototype is accepted and forbids nothing.
    EXPECT_FALSE(prototype_forbids_experience(nullptr));
}

} // namespace
