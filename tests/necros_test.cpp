// Undead servants: the capacity rule, finding a servant by its name, the
// kinds table, clearing orders, the report channel, the servant list and
// flesh turned into mana.
#include "necros.h"

#include "handlers.h"
#include "mem.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NecrosTest : public ::testing::Test {
protected:
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 30, w.square);

    ~NecrosTest() override { remove_undead_servants(); }

    // Wisdom as the capacity rule reads it.
    void set_wisdom(CHAR_DATA* ch, int wisdom)
    {
        ch->perm_stat[STAT_WIS] = wisdom;
        ch->mod_stat[STAT_WIS] = 0;
        ASSERT_EQ(current_stat(ch, STAT_WIS), wisdom);
    }
};

TEST_F(NecrosTest, CostsByRank)
{
    // Obedience and takeover price per rank.
    const int obey[UNDEAD_RANKS] = {8, 8, 8, 9, 9, 9, 10, 10, 11, 11};
    const int takeover[UNDEAD_RANKS] = {8, 8, 9, 9, 9, 10, 10, 11, 11, 11};
    for (int rank = 0; rank < UNDEAD_RANKS; ++rank) {
        EXPECT_EQ(undead_cost(rank), obey[rank]) << rank;
        EXPECT_EQ(undead_takeover_cost(rank), takeover[rank]) << rank;
    }
}

} // namespace
