// The shipped limbo and waiting areas read by the real reader beside the
// tiny world: the money, corpse, body-part, trophy and arrow prototypes the
// game makes objects of, with the one "%s" their texts may hold; the rooms
// where the dead wake, open to mortals, outside the waiting area that
// nobody walks out of, and each a step from the altar even with the last
// movement point; and the gods' own rooms, still closed to mortals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "act_move.h"
#include "db.h"
#include "find.h"
#include "mem.h"
#include "newolc.h"
#include "objects.h"
#include "visibility.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

namespace fs = std::filesystem;

constexpr int UP = 4;
constexpr int DOWN = 5;

int holes(const char* text)
{
    int count = 0;
    for (const char* p = text; (p = std::strchr(p, '%')); ++p)
        ++count;
    return count;
}

class ShippedLimbo : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture log;
        for (const char* name : {"limbo.are", "waiting.are"}) {
            fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / name, name,
                          fs::copy_options::overwrite_existing);
            ASSERT_EQ(load_tagged_area(name), 0) << name << "\n" << log.text();
        }
        try {
            fix_exits();
        } catch (int) {
            FAIL() << log.text();
        }
        // As the boot finds them.
        limbo_area = get_room_index(ROOM_VNUM_IDLE)->area;
        waiting_area = get_room_index(ROOM_VNUM_WAITING)->area;
    }

    void TearDown() override
    {
        limbo_area = saved_limbo_;
        waiting_area = saved_waiting_;
    }

    TinyWorld world;

private:
    AREA_DATA* const saved_limbo_ = limbo_area;
    AREA_DATA* const saved_waiting_ = waiting_area;
};

struct Prototype {
    int vnum;
    int type;
    bool named; // its texts take the victim's name
};

std::ostream& operator<<(std::ostream& out, const Prototype& p)
{
    return out << p.vnum;
}

const Prototype prototypes[] = {
    {1, ITEM_MONEY, false},  {2, ITEM_MONEY, false},  {3, ITEM_MONEY, false},  {4, ITEM_MONEY, false},
    {5, ITEM_MONEY, false},  {10, ITEM_CORPSE_NPC, true}, {11, ITEM_CORPSE_PC, true},
    {12, ITEM_FOOD, true},   {13, ITEM_FOOD, true},   {14, ITEM_FOOD, true},   {15, ITEM_FOOD, true},
    {16, ITEM_FOOD, true},   {17, ITEM_FOOD, true},   {18, ITEM_FOOD, true},   {19, ITEM_FOOD, true},
    {32, ITEM_FOOD, true},   {33, ITEM_FOOD, true},   {34, ITEM_FOOD, true},   {35, ITEM_FOOD, true},
    {36, ITEM_FOOD, true},   {37, ITEM_FOOD, true},   {38, ITEM_FOOD, true},   {39, ITEM_FOOD, true},
    {40, ITEM_FOOD, true},   {41, ITEM_FOOD, true},   {42, ITEM_FOOD, true},   {44, ITEM_FOOD, true},
    {45, ITEM_FOOD, true},   {47, ITEM_TRASH, false}, {48, ITEM_WEAPON, false},
    {55, ITEM_TRASH, true},  {56, ITEM_TRASH, true},  {57, ITEM_TRASH, true},  {58, ITEM_TRASH, true},
    {59, ITEM_TRASH, true},  {60, ITEM_TRASH, true},  {61, ITEM_FOOD, true},   {62, ITEM_FOOD, true},
    {63, ITEM_FOOD, true},
};

class ShippedPrototype : public ShippedLimbo, public ::testing::WithParamInterface<Prototype> {};

TEST_P(ShippedPrototype, HasItsTypeAndOneHoleForTheName)
{
    const Prototype& p = GetParam();
    OBJ_INDEX_DATA* proto = get_obj_index(p.vnum);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->item_type, p.type);
    // The name goes into the one "%s" by hand; any other "%" would be shown as it stands.
    const int expected = p.named ? 1 : 0;
    for (const char* text : {proto->short_descr, proto->long_descr}) {
        EXPECT_EQ(holes(text), expected) << text;
        if (p.named) {
            EXPECT_NE(std::strstr(text, "%s"), nullptr) << text;
        }
    }
    EXPECT_NE(proto->name[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Limbo, ShippedPrototype, ::testing::ValuesIn(prototypes),
                         [](const ::testing::TestParamInfo<Prototype>& info) {
                             return "Vnum" + std::to_string(info.param.vnum);
                         });

TEST_F(ShippedLimbo, MoneyComesOutOfTheRightPrototype)
{
    struct Purse {
        int gold, silver, vnum;
    };
    for (const Purse& purse : {Purse{0, 1, 1}, Purse{1, 0, 2}, Purse{7, 0, 3}, Purse{0, 40, 4}, Purse{2, 5, 5}}) {
        OBJ_DATA* coins = create_money(purse.gold, purse.silver);
        ASSERT_NE(coins, nullptr) << purse.vnum;
        EXPECT_EQ(coins->prototype->vnum, purse.vnum);
        EXPECT_EQ(coins->value[1], purse.gold);
        EXPECT_EQ(coins->value[0], purse.silver);
        EXPECT_NE(std::strstr(coins->short_descr, "монет"), nullptr) << coins->short_descr;
        destroy_object(coins);
    }
}

TEST_F(ShippedLimbo, TheDeadWakeInRoomsTheyCanLeaveForTheAltar)
{
    CHAR_DATA* ivan = world.ivan;
    for (int vnum = 5; vnum <= 20; ++vnum) {
        SCOPED_TRACE(vnum);
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        ASSERT_NE(room, nullptr);
        EXPECT_NE(room->area, waiting_area);
        EXPECT_TRUE(can_see_room(ivan, room));
        EXPECT_FALSE(room_is_dark(room));
        EXPECT_TRUE(room->room_flags & ROOM_SAFE);
        ASSERT_NE(room->exit[DOWN], nullptr);
        EXPECT_EQ(room->exit[DOWN]->to_room, world.altar);

        // Back from the dead with 1 hit point and 1 movement point.
        ivan->put_in_room(room, true);
        ivan->hit = ivan->move = 1;
        move_direction(ivan, DOWN);
        EXPECT_EQ(ivan->in_room, world.altar);
    }
    // The stair goes one way: nothing leads up from the altar into the halls.
    EXPECT_TRUE(world.altar->exit[UP] == nullptr || world.altar->exit[UP]->to_room == nullptr ||
                world.altar->exit[UP]->to_room->vnum > 20);
}

TEST_F(ShippedLimbo, TheGodsRoomsStayClosedToMortals)
{
    for (int vnum : {1, 2, 90, 93}) {
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        ASSERT_NE(room, nullptr) << vnum;
        EXPECT_FALSE(can_see_room(world.ivan, room)) << vnum;
    }
}

} // namespace
