/*
 * Runs the game's reset code (reset_room, reset_area, areas_update, objects_random_update and the
 * loader Load_resets) against a small world built anew for each test. A typical test queues reset
 * commands on a room, runs a reset, then counts objects and mobiles by prototype or reads the
 * captured log. Loader tests go the other way: they write reset text to a file, load it and
 * compare the lists that end up on the rooms. Process-wide state such as boot_in_progress,
 * descriptor_list and raised_events outlives a single test, so a test that touches it must put it
 * back or clear it first.
 */
#include "script_value.h"
#include "db.h"

#include "comm.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The forest (glade 5000, thicket 5001) is the reset fixture: a wolf, a
// chest, bones and a fang of its own. The players stand in the city.
class ResetTest : public testing::Test {
public:
    void SetUp() override
    {
        // A fixed seed makes each run repeat the same random choices, which matters for the exit
        // shuffles.
        random_seed(12345, 678);
        chest = world.add_obj_proto(world.forest, 5010, ITEM_CONTAINER, "сундук chest", "сундук||а|у||ом|е");
        bone = world.add_obj_proto(world.forest, 5011, ITEM_TRASH, "кость bone", "кост|ь|и|и|ь|ью|и");
        // Any value but 1 would do: the first test expects a floor copy to cost 1, so the
        // prototype's 50 shows that the reset sets the price itself.
        bone->cost = 50;
        fang = world.add_obj_proto(world.forest, 5012, ITEM_TRASH, "клык fang", "клык||а|у||ом|е");
        // One wolf in the whole world by default. Tests that need more raise this before they
        // reset.
        world.wolf_proto->max_count = 1;
        glade = world.glade;
        // areas_update compares ages with its limits and reset_room looks at them for floor
        // objects, so both areas start from a known 0.
        world.forest->age = 0;
        world.city->age = 0;
    }

    // Counts copies lying directly in the room. Those inside a container or carried by somebody
    // hang on other lists and are not seen here.
    static int on_floor(ROOM_INDEX_DATA* room, OBJ_INDEX_DATA* proto)
    {
        int n = 0;
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
            n += obj->prototype == proto;
        return n;
    }

    static int inside(OBJ_DATA* container, OBJ_INDEX_DATA* proto)
    {
        int n = 0;
        for (OBJ_DATA* obj = container->contains; obj; obj = obj->next_content)
            n += obj->prototype == proto;
        return n;
    }

    // Players stand in the same people list, so is_npc() is tested before the prototype is
    // compared. The result is a snapshot taken at the call: a later reset does not add to it.
    static std::vector<CHAR_DATA*> mobiles_in(ROOM_INDEX_DATA* room, MOB_INDEX_DATA* proto)
    {
        std::vector<CHAR_DATA*> found;
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
            if (ch->is_npc() && ch->prototype == proto)
                found.push_back(ch);
        return found;
    }

    // Gives null when no copy lies there, so a caller that goes on to use the result must be sure
    // of it first.
    static OBJ_DATA* first_on_floor(ROOM_INDEX_DATA* room, OBJ_INDEX_DATA* proto)
    {
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
            if (obj->prototype == proto)
                return obj;
        return nullptr;
    }

    // The pointers below refer to records made through this world and are filled in by SetUp. The
    // fixture frees none of them itself.
    TinyWorld world;
    ROOM_INDEX_DATA* glade = nullptr;
    OBJ_INDEX_DATA* chest = nullptr;
    OBJ_INDEX_DATA* bone = nullptr;
    OBJ_INDEX_DATA* fang = nullptr;
};

// The second reset finds the copy made by the first and adds nothing, so two commands in one run
// leave one bone.
TEST_F(ResetTest, TwoFloorResetsOfOneObjectLoadOneCopyAndNoneWhileItLies)
{
    world.add_reset(glade, 'O', 5011, 0, 5000, 0);
    world.add_reset(glade, 'O', 5011, 0, 5000, 0);

    reset_room(glade);
    ASSERT_EQ(on_floor(glade, bone), 1);
    OBJ_DATA* copy = first_on_floor(glade, bone);
    EXPECT_EQ(copy->cost, 1);

    // Comparing the pointer, not just the count, shows that the lying copy is kept and not swapped
    // for a new one.
    reset_room(glade);
    EXPECT_EQ(on_floor(glade, bone), 1);
    EXPECT_EQ(first_on_floor(glade, bone), copy);

    // With the floor empty again the same pair of resets loads one copy, so the rule depends on
    // what lies there now and not on what was loaded before.
    destroy_object(copy);
    reset_room(glade);
    EXPECT_EQ(on_floor(glade, bone), 1);
}

// One row of the 'P' table: how many bones the box holds beforehand, how many the reset asks for,
// and how many it must hold after a single reset.
struct PutCase {
    const char* name;
    int already_inside;
    int count; // argument 4
    int expected;
};

const PutCase put_cases[] = {
    {"EmptyContainerGetsTheCount", 0, 3, 3},
    // Short of the count, a whole count of new copies goes in.
    {"ShortContainerGetsAWholeCountMore", 1, 3, 4},
    {"FullContainerGetsNone", 3, 3, 3},
    {"ZeroCountPutsNothing", 0, 0, 0},
};

// GoogleTest finds this overload by argument type and uses it to show a case by its name instead
// of dumping its bytes.
void PrintTo(const PutCase& c, std::ostream* os)
{
    *os << c.name;
}

class PutReset : public ResetTest, public testing::WithParamInterface<PutCase> {};

TEST_P(PutReset, FillsTheLastObjectByItsCount)
{
    const PutCase& c = GetParam();
    // The box is on the floor before the reset, so the 'O' below loads no second one. It still
    // makes this box the last object, which is where 'P' puts its bones; hence 'O' must stand
    // before 'P'.
    OBJ_DATA* box = world.add_object(chest, glade);
    for (int i = 0; i < c.already_inside; ++i)
        create_object(bone, 0, false)->into_container(box);
    world.add_reset(glade, 'O', 5010, 0, 5000, 0);
    world.add_reset(glade, 'P', 5011, 0, 5010, c.count);

    reset_room(glade);

    EXPECT_EQ(on_floor(glade, chest), 1);
    EXPECT_EQ(inside(box, bone), c.expected);
}

// The generator turns each row's name into part of the test name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Resets, PutReset, testing::ValuesIn(put_cases),
                         [](const testing::TestParamInfo<PutCase>& info) { return std::string(info.param.name); });

TEST_F(ResetTest, PutStopsAtThePrototypeLimit)
{
    // The limit counts copies of the prototype and beats the count in the reset: 5 are asked for,
    // none exist yet, and loading ends at 2.
    bone->limit = 2;
    world.add_reset(glade, 'O', 5010, 0, 5000, 0);
    world.add_reset(glade, 'P', 5011, 0, 5010, 5);

    reset_room(glade);

    OBJ_DATA* box = first_on_floor(glade, chest);
    ASSERT_TRUE(box);
    EXPECT_EQ(inside(box, bone), 2);
}

// The first 'M' makes the one permitted wolf and its 'G' hands over a fang. The second 'M' is
// skipped because the maximum of 1 is reached, so the 'G' after it must make no bone, and must not
// give one to the first wolf either.
TEST_F(ResetTest, ObjectsOfASkippedMobileGoNowhere)
{
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.add_reset(glade, 'G', 5012, 0, 0, 0);
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.add_reset(glade, 'G', 5011, 0, 0, 0);

    reset_room(glade);

    std::vector<CHAR_DATA*> wolves = mobiles_in(glade, world.wolf_proto);
    ASSERT_EQ(wolves.size(), 1u);
    ASSERT_TRUE(wolves[0]->carrying);
    EXPECT_EQ(wolves[0]->carrying->prototype, fang);
    EXPECT_EQ(wolves[0]->home_vnum, 5000);
    // The prototype's count covers copies anywhere, so 0 shows that no bone was created at all,
    // not merely that the wolf lacks one.
    EXPECT_EQ(bone->count, 0);
    EXPECT_EQ(fang->maker, world.wolf_proto);

    // The world maximum holds: the next reset makes no wolf and no fang.
    reset_room(glade);
    EXPECT_EQ(mobiles_in(glade, world.wolf_proto).size(), 1u);
    EXPECT_EQ(fang->count, 1);
}

TEST_F(ResetTest, RoomMaximumCountsOnlyResetMobilesOfTheRoom)
{
    // Raised to 5 so that the world maximum stays out of the way and the room maximum of 1 is what
    // decides.
    world.wolf_proto->max_count = 5;
    // A wolf that no reset made does not fill the room's place.
    world.add_mobile(world.wolf_proto, glade);
    world.add_reset(glade, 'M', 5000, 5, 5000, 1);

    // The first run brings the total to 2: one wolf placed by hand and one from the reset. Had the
    // first counted, nothing would have been made. The second run finds its own wolf in place and
    // adds none.
    reset_room(glade);
    EXPECT_EQ(mobiles_in(glade, world.wolf_proto).size(), 2u);
    reset_room(glade);
    EXPECT_EQ(mobiles_in(glade, world.wolf_proto).size(), 2u);
}

TEST_F(ResetTest, RebootOnceObjectIsLoadedOncePerRun)
{
    // Both flags are set beforehand: the first load has to go through despite ITEM_NO_RESETS,
    // clear that flag and leave ITEM_REBOOT_DONE as the mark that the object has been made.
    fang->extra_flags |= ITEM_REBOOT_ONCE | ITEM_NO_RESETS;
    world.add_reset(glade, 'O', 5012, 0, 5000, 0);

    reset_room(glade);
    ASSERT_EQ(on_floor(glade, fang), 1);
    EXPECT_TRUE(fang->extra_flags & ITEM_REBOOT_DONE);
    EXPECT_FALSE(fang->extra_flags & ITEM_NO_RESETS);

    // The copy is removed first, since a lying copy would hold back the next one anyway and the
    // check would prove nothing about the mark.
    destroy_object(first_on_floor(glade, fang));
    reset_room(glade);
    EXPECT_EQ(on_floor(glade, fang), 0);
}

// With a player in the area, mobiles and what they carry are still loaded, while floor objects
// wait until the area is old enough. Age 10 is too young and 120 is enough; the exact limit is not
// fixed here.
TEST_F(ResetTest, OccupiedAreaKeepsItsFloorButGetsItsMobiles)
{
    char_to_room(world.ivan, glade);
    world.forest->age = 10;
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.add_reset(glade, 'G', 5012, 0, 0, 0);
    world.add_reset(glade, 'O', 5011, 0, 5000, 0);

    reset_room(glade);
    EXPECT_EQ(mobiles_in(glade, world.wolf_proto).size(), 1u);
    EXPECT_EQ(fang->count, 1);
    EXPECT_EQ(on_floor(glade, bone), 0);

    world.forest->age = 120;
    reset_room(glade);
    EXPECT_EQ(on_floor(glade, bone), 1);
}

// Worn and carried objects share the carrying list, and wear_loc tells them apart. That is why the
// equipped torch is looked for at the head of that list.
TEST_F(ResetTest, WornObjectIsEquipped)
{
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.add_reset(glade, 'E', 3013, 0, 0, 0);

    reset_room(glade);

    std::vector<CHAR_DATA*> wolves = mobiles_in(glade, world.wolf_proto);
    ASSERT_EQ(wolves.size(), 1u);
    ASSERT_TRUE(wolves[0]->carrying);
    EXPECT_EQ(wolves[0]->carrying->prototype, world.torch_proto);
    EXPECT_EQ(wolves[0]->carrying->wear_loc, WEAR_LIGHT);
    EXPECT_EQ(world.wolf_proto->level, 5); // the prototype's level is back
}

// A mobile keeps the weapon its reset gave it, and its level's hit roll,
// when its values are worked out again.
TEST_F(ResetTest, WieldedWeaponAndHitRollSurviveRecalculation)
{
    // The sword must be wieldable for the 'E' reset to place it, and heavy enough that a
    // recalculation starting from a low strength would make the mobile drop it.
    world.sword_proto->wear_flags = ITEM_TAKE | ITEM_WIELD;
    world.sword_proto->weight = 100; // more than the lowest strength could hold
    world.shopkeeper_proto->max_count = 5;
    world.add_reset(glade, 'M', 3000, 5, 5000, 5);
    world.add_reset(glade, 'E', 3014, 0, 0, WEAR_WIELD);

    reset_room(glade);

    std::vector<CHAR_DATA*> keepers = mobiles_in(glade, world.shopkeeper_proto);
    ASSERT_EQ(keepers.size(), 1u);
    CHAR_DATA* keeper = keepers[0];
    // Taken before recalc() and compared after it. The check for a value above 0 keeps the
    // comparison from passing on two zeros.
    const int hitroll = keeper->hitroll;
    EXPECT_GT(hitroll, 0);
    keeper->recalc();
    ASSERT_TRUE(keeper->carrying);
    EXPECT_EQ(keeper->carrying->prototype, world.sword_proto);
    EXPECT_EQ(keeper->carrying->wear_loc, WEAR_WIELD);
    EXPECT_EQ(keeper->hitroll, hitroll);
}

// A failed 'E' does not lose the object: the bone stays in the wolf's inventory, unworn. The 'P'
// that follows names 5011 as its container and must find that carried bone.
TEST_F(ResetTest, UnwearableObjectStaysWithTheMobile)
{
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.add_reset(glade, 'E', 5011, 0, 0, 0);
    world.add_reset(glade, 'P', 5012, 0, 5011, 1);

    LogCapture log;
    // The flag is global, so it is lowered straight after the reset and before the first ASSERT,
    // which could otherwise leave the function with the flag still up.
    boot_in_progress = true;
    reset_room(glade);
    boot_in_progress = false;

    std::vector<CHAR_DATA*> wolves = mobiles_in(glade, world.wolf_proto);
    ASSERT_EQ(wolves.size(), 1u);
    OBJ_DATA* carried = wolves[0]->carrying;
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->prototype, bone);
    EXPECT_EQ(carried->wear_loc, WEAR_NONE);
    // Carried, it is still the last object.
    EXPECT_EQ(inside(carried, fang), 1);
    EXPECT_NE(log.text().find("Mob 5000 [волчица wolf] cannot wear object 5011 [кость bone] (reason: parts)"),
              std::string::npos)
        << log.text();
}

// Both objects are handed to the shopkeeper, but just the torch, which costs 10, gets both stock
// flags. The bone at cost 0 is given without the pair and reported in the log.
TEST_F(ResetTest, ShopStockIsForSaleOnlyWhenItCostsSomething)
{
    world.shopkeeper_proto->max_count = 1;
    world.torch_proto->cost = 10;
    world.add_reset(world.market, 'M', 3000, 1, 3005, 1);
    world.add_reset(world.market, 'S', 3013, 0, 0, 0);
    world.add_reset(world.market, 'S', 5011, 0, 0, 0);
    bone->cost = 0;

    LogCapture log;
    boot_in_progress = true;
    reset_room(world.market);
    boot_in_progress = false;

    std::vector<CHAR_DATA*> keepers = mobiles_in(world.market, world.shopkeeper_proto);
    ASSERT_EQ(keepers.size(), 1u);
    for (OBJ_DATA* obj = keepers[0]->carrying; obj; obj = obj->next_content) {
        // Both bits have to be set together; an object with one of the two does not count as
        // stock.
        const bool stock = (obj->extra_flags & (ITEM_INVENTORY | ITEM_FOR_SELL)) == (ITEM_INVENTORY | ITEM_FOR_SELL);
        EXPECT_EQ(stock, obj->prototype == world.torch_proto) << obj->name;
        EXPECT_EQ(obj->level, 0);
    }
    // These counts show that both objects were really made, so the loop above did not pass by
    // running over an empty or half-filled list.
    EXPECT_EQ(world.torch_proto->count, 1);
    EXPECT_EQ(bone->count, 1);
    EXPECT_NE(log.text().find("Object 5011 (кость bone) with cost 0 given to shopkeeper 3000 (торговец shopkeeper)"),
              std::string::npos)
        << log.text();
}

// Five faulty commands stand before one good one, so the bone on the floor shows that none of them
// ends the run. The third names room 5001, which exists, yet is refused because the command sits
// in the list of room 5000.
TEST_F(ResetTest, BadResetsAreLoggedAndTheRestStillRun)
{
    world.add_reset(glade, 'M', 5999, 1, 5000, 1);
    world.add_reset(glade, 'O', 5999, 0, 5000, 0);
    world.add_reset(glade, 'O', 5011, 0, 5001, 0);
    world.add_reset(glade, 'Q', 0, 0, 0, 0);
    world.add_reset(glade, 'R', -4, 2, 0, 0);
    world.add_reset(glade, 'O', 5011, 0, 5000, 0);

    LogCapture log;
    reset_room(glade);

    EXPECT_EQ(on_floor(glade, bone), 1);
    const std::string text = log.text();
    for (const char* line : {"Reset_room: 'M' arg1: bad mob vnum 5999.",
                             "Reset_room: 'O' arg1 : bad obj vnum 5999 (area Forest)",
                             "Reset_room: 'O' arg3 : bad room vnum 5001 (area Forest)", "Reset_room: bad command Q.",
                             "Reset_room: 'R': bad vnum -4 (area Forest)."})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Copies the pointers out of the room's array, so a snapshot taken before a shuffle can be
// compared with the exits afterwards.
std::vector<EXIT_DATA*> exits_of(ROOM_INDEX_DATA* room)
{
    return std::vector<EXIT_DATA*>(room->exit, room->exit + MAX_DIRECTIONS);
}

// The commands sit in the glade's list but name room 3002, so resetting the glade is what would
// shuffle the square. Twenty rounds are run because a single random shuffle could leave the order
// unchanged by luck.
TEST_F(ResetTest, ShuffleOfNoneOrOneExitLeavesTheExits)
{
    const std::vector<EXIT_DATA*> before = exits_of(world.square);
    world.add_reset(glade, 'R', 3002, 0, 0, 0);
    world.add_reset(glade, 'R', 3002, 1, 0, 0);
    for (int i = 0; i < 20; ++i)
        reset_room(glade);
    EXPECT_EQ(exits_of(world.square), before);
}

// The exit count is clamped to the six slots.
TEST_F(ResetTest, ShuffleStaysWithinTheSixSlots)
{
    std::vector<EXIT_DATA*> before = exits_of(world.square);
    // Asks for 40 exits where the array has MAX_DIRECTIONS places; unclamped, the shuffle would
    // swap pointers beyond its end.
    world.add_reset(glade, 'R', 3002, 40, 0, 0);
    for (int i = 0; i < 20; ++i) {
        reset_room(glade);
        std::vector<EXIT_DATA*> now = exits_of(world.square);
        for (int slot = 0; slot < MAX_DIRECTIONS; ++slot) {
            // A direction may have no exit. Where there is one, its slot field must follow it to
            // the new position.
            if (now[slot]) {
                EXPECT_EQ(now[slot]->slot, slot);
            }
        }
        // Sorting both lists takes the order away, so equality means that the same exits are still
        // there, with none lost or doubled.
        std::sort(now.begin(), now.end());
        std::vector<EXIT_DATA*> sorted = before;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(now, sorted);
    }
}

// The glade's exit 0 and the thicket's exit 2 are the two sides of one door. Both start open with
// a closed reset state, and resetting just the glade must close both. No reset command is queued:
// the state comes from rs_flags.
TEST_F(ResetTest, DoorsReturnToTheirResetStateOnBothSides)
{
    EXIT_DATA* north = glade->exit[0];
    EXIT_DATA* back = world.thicket->exit[2];
    north->rs_flags = back->rs_flags = EX_ISDOOR | EX_CLOSED;
    north->exit_info = back->exit_info = EX_ISDOOR;

    reset_room(glade);

    EXPECT_EQ(north->exit_info, EX_ISDOOR | EX_CLOSED);
    EXPECT_EQ(back->exit_info, EX_ISDOOR | EX_CLOSED);
}

TEST_F(ResetTest, NeverResetAreaIsLeftAlone)
{
    world.forest->flags |= AREA_NO_RESET;
    world.add_reset(glade, 'O', 5011, 0, 5000, 0);
    // Age 50 is well past 15, at which even an occupied area is reset, so it is the flag that
    // holds areas_update back. reset_area is called directly as well, to cover the path that does
    // not depend on age.
    world.forest->age = 50;

    reset_area(world.forest);
    areas_update();

    EXPECT_EQ(on_floor(glade, bone), 0);
}

// The storage is the room with the next vnum after the shop, 3021 after 3020. Resetting it marks
// the loaded mobile and its prototype as pets and gives the room three flags of its own, though
// the pet shop flag was set on the other room.
TEST_F(ResetTest, PetShopStorageMarksItsMobiles)
{
    ROOM_INDEX_DATA* shop = world.add_room(world.city, 3020, "Зоомагазин");
    ROOM_INDEX_DATA* storage = world.add_room(world.city, 3021, "Псарня");
    shop->room_flags |= ROOM_PET_SHOP;
    world.add_reset(storage, 'M', 5000, 1, 3021, 1);

    reset_room(storage);

    std::vector<CHAR_DATA*> pets = mobiles_in(storage, world.wolf_proto);
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_TRUE(pets[0]->act & ACT_PET);
    EXPECT_TRUE(world.wolf_proto->act & ACT_PET);
    EXPECT_EQ(storage->room_flags & (ROOM_GODS_ONLY | ROOM_NOWHERE | ROOM_LIGHT),
              ROOM_GODS_ONLY | ROOM_NOWHERE | ROOM_LIGHT);
}

// A row sets the glade's sector and flags and lists the spells expected on a mobile loaded there,
// in casting order.
struct CastCase {
    const char* name;
    int sector;
    int64_t room_flags;
    std::vector<std::string> casts;
};

const CastCase cast_cases[] = {
    {"LitIndoorsNothing", SECT_INSIDE, 0, {}},
    {"CityNothing", SECT_CITY, 0, {}},
    {"DarkIndoorsInfravision", SECT_INSIDE, ROOM_DARK, {"infravision"}},
    {"ForestInfravision", SECT_FOREST, 0, {"infravision"}},
    {"AirBoth", SECT_AIR, 0, {"infravision", "fly"}},
};

void PrintTo(const CastCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResetCasts : public ResetTest, public testing::WithParamInterface<CastCase> {};

TEST_P(ResetCasts, FitTheMobileToItsRoomSilently)
{
    const CastCase& c = GetParam();
    glade->sector = c.sector;
    glade->room_flags = c.room_flags;
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    // Must exist before the reset, as it records the spells that run while it is in place.
    SpellWatch spells;
    reset_room(glade);
    std::vector<std::string> seen_casts;
    // Departures from the expected form are written into the name, so one comparison covers
    // everything: a spell that was not muted and was cast on somebody else would read "fly aloud
    // wrongly" and match no row.
    for (const SpellCall& cast : spells.bodies) {
        std::string name = skill_table[cast.skill].name;
        if (!cast.muted)
            name += " aloud";
        if (cast.caster != cast.victim || cast.level != cast.caster->level)
            name += " wrongly";
        seen_casts.push_back(name);
    }
    EXPECT_EQ(seen_casts, c.casts);
}

INSTANTIATE_TEST_SUITE_P(Resets, ResetCasts, testing::ValuesIn(cast_cases),
                         [](const testing::TestParamInfo<CastCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Area ages

struct AgeCase {
    const char* name;
    int age; // before the update
    bool occupied;
    bool reset;
};

// The update adds 1 to the age before it decides. An empty area at 1 becomes 2 and waits, at 2
// becomes 3 and is reset; an occupied one at 9 becomes 10 and waits, at 14 becomes 15 and is
// reset.
const AgeCase age_cases[] = {
    {"EmptyAtTwoWaits", 1, false, false},
    {"EmptyAtThreeResets", 2, false, true},
    {"OccupiedAtTenWaits", 9, true, false},
    {"OccupiedAtFifteenResets", 14, true, true},
};

void PrintTo(const AgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class AreaAge : public ResetTest, public testing::WithParamInterface<AgeCase> {};

TEST_P(AreaAge, DecidesTheReset)
{
    const AgeCase& c = GetParam();
    // The player stands in the thicket while the reset belongs to the glade, so occupation is
    // judged for the whole area and not room by room.
    if (c.occupied)
        char_to_room(world.ivan, world.thicket);
    // A mobile is used as the sign of a reset because it is loaded in occupied areas too, where a
    // floor object might still be waiting.
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.forest->age = c.age;

    areas_update();

    EXPECT_EQ(mobiles_in(glade, world.wolf_proto).size(), c.reset ? 1u : 0u);
    EXPECT_EQ(world.forest->age, c.reset ? 0 : c.age + 1);
}

INSTANTIATE_TEST_SUITE_P(Resets, AreaAge, testing::ValuesIn(age_cases),
                         [](const testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

// The new area's age is left as add_area gave it, and the first update must already reset it. The
// city, set to 15, is due in the same pass, so one due area must not keep another from its turn.
TEST_F(ResetTest, NewAreasAreAllResetByTheFirstUpdate)
{
    AREA_DATA* fresh = world.add_area("Fresh", "Нов|ая|ой|ой|ую|ой|ой", 7000, 7099);
    ROOM_INDEX_DATA* room = world.add_room(fresh, 7000, "Новая");
    world.add_reset(room, 'O', 5011, 0, 7000, 0);
    // The city has players: its mobiles come, its floor waits.
    world.add_reset(world.square, 'M', 5000, 1, 3002, 1);
    world.add_reset(world.square, 'O', 5012, 0, 3002, 0);
    world.city->age = 15;

    areas_update();

    EXPECT_EQ(on_floor(room, bone), 1);
    EXPECT_EQ(mobiles_in(world.square, world.wolf_proto).size(), 1u);
    EXPECT_EQ(on_floor(world.square, fang), 0);
    EXPECT_EQ(fresh->age, 0);
    EXPECT_EQ(world.city->age, 0);
}

TEST_F(ResetTest, ResetMessageReachesOnlyAwakePlayersOfTheArea)
{
    OutputCapture output;
    // Asleep in the same area as Ivan, so position alone decides that nothing arrives. Maria is
    // awake but stays in the city, which covers the other condition.
    CHAR_DATA* sleeper = world.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 5, world.thicket);
    sleeper->position = POS_SLEEPING;
    char_to_room(world.ivan, glade);
    DESCRIPTOR_DATA* const saved_list = descriptor_list;
    for (CHAR_DATA* ch : {world.ivan, world.maria, sleeper}) {
        DESCRIPTOR_DATA* d = output.attach(ch);
        // Each descriptor is pushed onto the front of the global list, through which players are
        // reached. The old head is put back at the end so that no later test walks these entries.
        d->next = descriptor_list;
        descriptor_list = d;
    }
    world.forest->age = 14;

    world.forest->reset_message = dup_string("Тишина.");
    areas_update();
    EXPECT_EQ(output.take(world.ivan), "Тишина.\r\n");
    EXPECT_EQ(output.take(world.maria), "");
    EXPECT_EQ(output.take(sleeper), "");

    // The field owns its string, so the old one is released before a new one is stored.
    release_string(world.forest->reset_message);
    world.forest->reset_message = dup_string("");
    // The first reset put the age back to 0, so it has to be raised again for the next update to
    // reach 15 and send a message.
    world.forest->age = 14;
    areas_update();
    EXPECT_EQ(output.take(world.ivan), "Ты слышишь какие-то странные звуки...\r\n");
    descriptor_list = saved_list;
}

// Global because the handler is a plain function with no place for test data. Whoever uses it must
// clear it before raising events.
std::vector<std::string> raised_events;

// The first argument carries the object the event was raised on as an untyped pointer, so the cast
// is right just for events of objects.
ScriptValue note_random(const Vector<ScriptValue>& args)
{
    raised_events.push_back("RANDOM " + std::to_string(static_cast<OBJ_DATA*>(args[0].GetPointer())->prototype->vnum));
    return ScriptValue(0);
}

// Two bones carry event lists with the same callback, one for RANDOM and one for GET, and a fang
// has none. A call made for the GET bone would add a second "RANDOM 5011", so exactly one entry
// shows that the right one alone was reached.
TEST_F(ResetTest, RandomEventReachesObjectsWithHandlers)
{
    OBJ_DATA* scripted = world.add_object(bone, glade);
    scripted->events = NEW_RECORD Event(1);
    scripted->events->AddEventCallback("RANDOM", 100, "", note_random);
    OBJ_DATA* unflagged = world.add_object(bone, glade);
    // A list without a RANDOM handler is not asked at all.
    unflagged->events = NEW_RECORD Event(1);
    unflagged->events->AddEventCallback("GET", 100, "", note_random);
    world.add_object(fang, glade);
    raised_events.clear();
    objects_random_update();
    EXPECT_EQ(raised_events, std::vector<std::string>{"RANDOM 5011"});
}

// ---------------------------------------------------------------------------
// Reading reset sections

class LoadResets : public ResetTest {
public:
    // The loader reads from a FILE, so the text goes through a real file in the working directory,
    // overwritten at each call. old_form selects the column layout in which the numbers are read.
    void load(const std::string& text, bool old_form)
    {
        write_file("resets.txt", text);
        FILE* fp = fopen("resets.txt", "r");
        ASSERT_TRUE(fp);
        Load_resets(fp, old_form);
        fclose(fp);
    }

    // Turns a room's resets into text in list order, such as "P 5011 0 5010 3" for the command and
    // its four arguments, so that contents and order are checked together.
    static std::vector<std::string> list(ROOM_INDEX_DATA* room)
    {
        std::vector<std::string> out;
        for (RESET_DATA* r = room->resets; r; r = r->next)
            out.push_back(std::string(1, r->command) + " " + std::to_string(r->arg1) + " " + std::to_string(r->arg2) +
                          " " + std::to_string(r->arg3) + " " + std::to_string(r->arg4));
        return out;
    }

    // Runs the load in a child; the text it stopped the process with.
    std::string fatal_text(const std::string& text)
    {
        // A file left by an earlier case would be taken for this one's result, so it is removed
        // first. The child ends with the failed load, but the file it wrote stays for the parent
        // to read.
        std::remove("shutdown.txt");
        EXPECT_EXIT(load(text, false), testing::ExitedWithCode(1), "");
        return std::filesystem::exists("shutdown.txt") ? read_file("shutdown.txt") : "";
    }
};

TEST_F(LoadResets, NewFormFillsTheRoomListsInOrder)
{
    // The exit must already be a door, because a 'D' line for anything else stops the process.
    glade->exit[0]->rs_flags = EX_ISDOOR;
    LogCapture log;
    // The number after the letter is skipped in this form. 'G' and 'E' name no room and join the
    // list of the current one. 'P' is placed right behind the 'O' that loads its container, so it
    // comes before 'G' although it is read later. 'D' adds no entry: its 2 means closed and locked
    // and goes into the exit's flags.
    load("* a comment line\n"
         "M 0 5000 2 5000 1 the wolf\n"
         "O 0 5010 0 5000\n"
         "G 0 5012 0\n"
         "P 0 5011 0 5010 3\n"
         "D 0 5000 0 2\n"
         "E 0 3013 0 16\n"
         "R 0 5001 2\n"
         "S\n",
         false);

    EXPECT_EQ(list(glade), (std::vector<std::string>{"M 5000 2 5000 1", "O 5010 0 5000 0", "P 5011 0 5010 3",
                                                     "G 5012 0 0 0", "E 3013 0 16 0"}));
    EXPECT_EQ(list(world.thicket), (std::vector<std::string>{"R 5001 2 0 0"}));
    EXPECT_EQ(glade->exit[0]->rs_flags, EX_ISDOOR | EX_CLOSED | EX_LOCKED);
    EXPECT_EQ(glade->exit[0]->exit_info & (EX_CLOSED | EX_LOCKED), EX_CLOSED | EX_LOCKED);
    // The 'M' line's second argument also becomes the prototype's world maximum, replacing the 1
    // from SetUp.
    EXPECT_EQ(world.wolf_proto->max_count, 2);
    EXPECT_NE(log.text().find("loading mob 'волчица wolf'"), std::string::npos);
}

// A lock value of 5 is reported and passed over: the door keeps its flags, no reset is added, and
// loading goes on to the end of the section.
TEST_F(LoadResets, UnknownLocksAreLoggedAndLeaveTheDoor)
{
    glade->exit[0]->rs_flags = EX_ISDOOR;
    LogCapture log;
    load("D 0 5000 0 5\nS\n", false);
    EXPECT_EQ(glade->exit[0]->rs_flags, EX_ISDOOR);
    EXPECT_EQ(glade->resets, nullptr);
    EXPECT_NE(log.text().find("Load_resets: 'D': bad 'locks': 5."), std::string::npos);
}

TEST_F(LoadResets, OldFormTakesItsArgumentsFromOtherColumns)
{
    // Here the first number matters for 'M': 3 becomes the fourth argument, the room maximum. For
    // 'O' and 'E' the first and third numbers are dropped, so "E 7 5012 9 16" is stored as 5012 0
    // 16 0. The unknown 'X' is kept with its arguments zeroed.
    load("M 3 5000 4 5000\n"
         "O 1 5010 9 5000\n"
         "E 7 5012 9 16\n"
         "X 1 2 3 4\n"
         "S\n",
         true);

    EXPECT_EQ(list(glade), (std::vector<std::string>{"M 5000 4 5000 3", "O 5010 0 5000 0", "E 5012 0 16 0",
                                                     "X 0 0 0 0"}));
}

TEST_F(LoadResets, IdenticalResetsShareTheirRoomMaximum)
{
    // Negative second arguments are stored as 0, here -3 and -1. Repeated resets of one mobile or
    // object then share a fourth argument: 1 and 4 both become 1, 2 and 5 both become 2. In each
    // pair the value kept is both the earlier and the smaller, while the second argument stays
    // each line's own.
    load("M 0 5000 -3 5000 1\n"
         "M 0 5000 2 5000 4\n"
         "O 0 5010 0 5000\n"
         "P 0 5011 -1 5010 2\n"
         "P 0 5011 0 5010 5\n"
         "S\n",
         false);

    EXPECT_EQ(list(glade), (std::vector<std::string>{"M 5000 0 5000 1", "M 5000 2 5000 1", "O 5010 0 5000 0",
                                                     "P 5011 0 5010 2", "P 5011 0 5010 2"}));
}

// A row holds a section that must stop the process and the exact reason expected in the shutdown
// file.
struct LoadFatalCase {
    const char* name;
    const char* text;
    const char* reason;
};

// 'G' as the first line has no room yet, since no 'M' or 'O' came before it. The 'P' case loads
// 5012 but asks for container 5010. The two door cases share one message: exit 0 exists without
// the door flag, and 7 lies beyond the six directions.
const LoadFatalCase load_fatal_cases[] = {
    {"UnknownRoom", "O 0 5010 0 9999\nS\n", "load_resets : room == NULL"},
    {"NoCurrentRoom", "G 0 5012 0\nS\n", "load_resets : room == NULL"},
    {"NoContainer", "O 0 5012 0 5000\nP 0 5011 0 5010 1\nS\n", "Not found container for 'P' reset of object"},
    {"DoorWithoutDoor", "D 0 5000 0 1\nS\n", "Load_resets: 'D': some exit, room not door."},
    {"DoorOutOfRange", "D 0 5000 7 1\nS\n", "Load_resets: 'D': some exit, room not door."},
};

void PrintTo(const LoadFatalCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadResetsFatal : public LoadResets, public testing::WithParamInterface<LoadFatalCase> {};

// The whole file is compared, heading and line ends included, so extra text after the reason would
// fail as well.
TEST_P(LoadResetsFatal, StopsTheBoot)
{
    const LoadFatalCase& c = GetParam();
    EXPECT_EQ(fatal_text(c.text), std::string("Abnormal termination of MUD:\r\n") + c.reason + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Resets, LoadResetsFatal, testing::ValuesIn(load_fatal_cases),
                         [](const testing::TestParamInfo<LoadFatalCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
