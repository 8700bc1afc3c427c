// The shipped alder hollow read by the real reader beside the tiny world:
// the area where the town's questors send newcomers. Every mobile lives in
// a room of its own area where quests may lead, stays there, and a
// questor of another area finds a target among them for each of its four
// kinds, each greeting and every level from 1 to 10.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adventure.h"
#include "character.h"
#include "db.h"
#include "mem.h"
#include "newolc.h"
#include "update.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

namespace fs = std::filesystem;

constexpr int HOLLOW_FIRST_VNUM = 3100;
constexpr int HOLLOW_LAST_VNUM = 3199;
constexpr int HOLLOW_POOL = 3105; // the only room that keeps recall out
// The act flag "sentinel" and the room flag "no_recall" of the area files.
constexpr int64_t HOLLOW_ACT_SENTINEL = 0x2;
constexpr int64_t HOLLOW_ROOM_NO_RECALL = 0x2000;

class ShippedHollow : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture log;
        // The hollow's races come from the shipped list; the tiny world's
        // own step aside meanwhile.
        for (unsigned i = 0; i < race_list.size(); ++i)
            tiny_races_.push_back(race_list[i]);
        race_list.clear();
        for (const char* name : {"races.lst", "hollow.are"})
            fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / name, name,
                          fs::copy_options::overwrite_existing);
        ASSERT_TRUE(load_races()) << log.text();
        ASSERT_EQ(load_tagged_area("hollow.are"), 0) << log.text();
        try {
            fix_exits();
        } catch (int) {
            FAIL() << log.text();
        }
        hollow = get_room_index(HOLLOW_FIRST_VNUM)->area;
        reset_area(hollow);
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            if (ch->is_npc())
                mobiles.push_back(ch);
        // The questor stands in the town, an area of its own.
        questor = world.add_mobile(world.shopkeeper_proto, world.square);
    }

    void TearDown() override
    {
        quest_list_clear(world.ivan->pcdata->quests);
        while (!race_list.empty())
            delete race_list[race_list.size() - 1];
        for (RACE_DATA* race : tiny_races_)
            race_list.push_back(race);
    }

    TinyWorld world;
    AREA_DATA* hollow = nullptr;
    std::vector<CHAR_DATA*> mobiles;
    CHAR_DATA* questor = nullptr;

private:
    std::vector<RACE_DATA*> tiny_races_;
};

TEST_F(ShippedHollow, MobilesLiveWhereQuestsMayLead)
{
    ASSERT_EQ(mobiles.size(), 10u);
    for (CHAR_DATA* mob : mobiles) {
        SCOPED_TRACE(mob->prototype->vnum);
        ROOM_INDEX_DATA* room = mob->in_room;
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->area, hollow);
        EXPECT_EQ(mob->prototype->area, hollow);
        EXPECT_EQ(mob->home_vnum, room->vnum);
        EXPECT_TRUE(mob->act & HOLLOW_ACT_SENTINEL);
        EXPECT_TRUE(is_in_home_range(mob));
        EXPECT_EQ(mob->alignment, 0);
        EXPECT_GE(mob->level, 1);
        // Newcomers see them at any hour.
        EXPECT_FALSE(room->room_flags & ROOM_DARK);
    }
    for (int vnum = HOLLOW_FIRST_VNUM; vnum <= HOLLOW_LAST_VNUM; ++vnum) {
        if (ROOM_INDEX_DATA* room = get_room_index(vnum)) {
            EXPECT_EQ(bool(room->room_flags & HOLLOW_ROOM_NO_RECALL), vnum == HOLLOW_POOL) << vnum;
        }
    }
}

struct HollowOffer {
    int kind;
    const char* name;
};

std::ostream& operator<<(std::ostream& out, const HollowOffer& o)
{
    return out << o.name;
}

class HollowOffers : public ShippedHollow, public ::testing::WithParamInterface<HollowOffer> {};

// For every level a newcomer passes through and every greeting, the offer
// of the kind finds a target, and it lives in the hollow.
TEST_P(HollowOffers, EveryLevelAndGreetingFindsATarget)
{
    CHAR_DATA* player = world.ivan;
    player->set_alignment(0);
    for (int level = 1; level <= 10; ++level)
        for (int social : {SOCIAL_GREET, SOCIAL_CURTSEY, SOCIAL_BOW}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", social " << social);
            player->level = level;
            QUEST_DATA* quest = quest_create(GetParam().kind);
            ASSERT_NE(quest, nullptr);
            quest->offer(player, questor, social);
            EXPECT_NE(quest->target, 0);
            if (quest->target) {
                MOB_INDEX_DATA* target = get_mob_index(quest->target);
                ASSERT_NE(target, nullptr);
                EXPECT_EQ(target->area, hollow);
            } else {
                delete quest;
            }
            // A fresh list for the next try: neither the offer limits nor
            // the targets given before get in its way.
            quest_list_clear(player->pcdata->quests);
            player->wait = 0;
        }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HollowOffers,
                         testing::Values(HollowOffer{QUEST_KILL, "kill"}, HollowOffer{QUEST_STEAL, "steal"},
                                         HollowOffer{QUEST_CHARM, "charm"},
                                         HollowOffer{QUEST_NECROMANCY, "necromancy"}),
                         [](const testing::TestParamInfo<HollowOffer>& info) { return std::string(info.param.name); });

} // namespace
