// The shipped newcomers' armoury read by the real reader: every weapon class
// that names a starting weapon, and every class's own object, finds a level-1
// one-handed weapon of that class, made at the standard damage of its level
// and with the bonuses that let a newcomer land blows and take hit points.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "db.h"
#include "mem.h"
#include "newolc.h"
#include "objects.h"
#include "tables.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

namespace {

namespace fs = std::filesystem;

class ShippedArmoury : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture log;
        fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / "armoury.are", "armoury.are",
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(load_tagged_area("armoury.are"), 0) << log.text();
        EXPECT_EQ(log.text(), "") << "the reader warned";
    }

    TinyWorld world;
};

int bonus(const OBJ_DATA* obj, int apply)
{
    int sum = 0;
    for (unsigned i = 0; i < obj->affected.size(); ++i)
        if (obj->affected[i].apply == apply)
            sum += obj->affected[i].modifier;
    return sum;
}

TEST_F(ShippedArmoury, EveryStartingWeaponIsALevelOneWeaponOfItsClass)
{
    std::set<int> vnums;
    for (int c = 0; c < WEAPON_CLASS_COUNT; ++c) {
        const int vnum = weapon_class_info[c].default_vnum;
        if (vnum <= 0)
            continue;
        vnums.insert(vnum);
        OBJ_INDEX_DATA* proto = get_obj_index(vnum);
        ASSERT_NE(nullptr, proto) << weapon_class_info[c].name;
        EXPECT_EQ(c, proto->value[0]) << vnum;
    }
    for (const CLASS_TYPE& c : class_table) {
        vnums.insert(c.object_vnum);
        EXPECT_NE(nullptr, get_obj_index(c.object_vnum)) << c.name;
    }
    for (int vnum : vnums) {
        SCOPED_TRACE(vnum);
        OBJ_INDEX_DATA* proto = get_obj_index(vnum);
        ASSERT_NE(nullptr, proto);
        EXPECT_EQ(ITEM_WEAPON, proto->item_type);
        EXPECT_EQ(1, proto->level);
        EXPECT_TRUE(proto->wear_flags & ITEM_TAKE);
        EXPECT_TRUE(proto->wear_flags & ITEM_WIELD);
        EXPECT_FALSE(proto->value[4] & WEAPON_TWO_HANDS) << "a newcomer may carry a shield";
        OBJ_DATA* weapon = create_object(proto, 0, false);
        ASSERT_NE(nullptr, weapon);
        EXPECT_EQ(object_power_by_level(1, false), weapon->value[1]);
        EXPECT_EQ(6, bonus(weapon, APPLY_HITROLL));
        EXPECT_EQ(6, bonus(weapon, APPLY_DAMROLL));
    }
}

} // namespace
