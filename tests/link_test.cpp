/*
 * Checks the pass that ties loaded areas together: fix_exits validates reset lists, resolves
 * exits, portals and recall rooms and sets room flags, while Obj_convert and Convert_objects bring
 * old-format prototypes up to date. The tests add resets or prototypes to a small world, run the
 * pass and look at the changed records and the captured log. Findings come in two grades: fatal
 * ones are logged and end in a thrown int, milder ones are logged and sometimes corrected. The
 * order of resets in a room matters, because later ones refer to the mobile or object loaded
 * before them.
 */
#include "db.h"

#include "mem.h"

#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The forest's glade (5000) and thicket (5001) carry the reset lists; the
// forest has a chest and a bone of its own.
class LinkTest : public testing::Test {
public:
    // The chest is a real container and the bone is plain trash, so the tests have a good and a
    // bad target for 'P' resets at hand.
    void SetUp() override
    {
        chest = world.add_obj_proto(world.forest, 5010, ITEM_CONTAINER, "сундук chest", "сундук||а|у||ом|е");
        bone = world.add_obj_proto(world.forest, 5011, ITEM_TRASH, "кость bone", "кост|ь|и|и|ь|ью|и");
        glade = world.glade;
    }

    // fix_exits' outcome: whether it threw, and the log it wrote.
    bool link(std::string* log_text = nullptr)
    {
        // The capture has to exist before fix_exits runs, and its text is copied out before it
        // goes out of scope.
        LogCapture log;
        bool threw = false;
        try {
            fix_exits();
        } catch (int) {
            // Just an int counts as the pass giving up. An exception of another type goes on to
            // GoogleTest and fails the test.
            threw = true;
        }
        if (log_text)
            *log_text = log.text();
        return threw;
    }

    // Public, because the prepare functions in the table below are plain lambdas that reach into
    // the fixture from outside.
    TinyWorld world;
    ROOM_INDEX_DATA* glade = nullptr;
    OBJ_INDEX_DATA* chest = nullptr;
    OBJ_INDEX_DATA* bone = nullptr;
};

// One fatal fault: prepare plants it in an otherwise sound world, and logged is a piece of text
// that must turn up in the log.
struct FindingCase {
    const char* name;
    std::function<void(LinkTest&)> prepare;
    const char* logged;
};

const FindingCase finding_cases[] = {
    {"GiveWithoutMobile", [](LinkTest& t) { t.world.add_reset(t.glade, 'G', 5011, 0, 0, 0); },
     "fix_exits : mob not found for 'G/E/S' reset for object 5011"},
    {"WearAfterShuffleForgetsTheMobile",
     [](LinkTest& t) {
         // 'M' sets the mobile that later 'G' and 'E' resets refer to, and 'R' clears it again.
         // The 'E' therefore finds no mobile, although one was loaded two lines earlier.
         t.world.add_reset(t.glade, 'M', 5000, 1, 5000, 1);
         t.world.add_reset(t.glade, 'R', 5000, 2, 0, 0);
         t.world.add_reset(t.glade, 'E', 5011, 0, 0, 0);
     },
     "fix_exits : mob not found for 'G/E/S' reset for object 5011"},
    {"DoorReset", [](LinkTest& t) { t.world.add_reset(t.glade, 'D', 5000, 0, 1, 0); },
     "fix_exits : found 'D' reset"},
    {"UnknownObject", [](LinkTest& t) { t.world.add_reset(t.glade, 'O', 5999, 0, 5000, 0); },
     "get_obj_index: object 5999 not found."},
    {"UnknownMobile", [](LinkTest& t) { t.world.add_reset(t.glade, 'M', 5999, 1, 5000, 1); },
     "Get_mob_index: bad vnum 5999."},
    {"PutWithoutObject", [](LinkTest& t) { t.world.add_reset(t.glade, 'P', 5011, 0, 5010, 1); },
     "fix_exits: object not found for 'P' reset for object 5011"},
    {"ShuffleOfSevenExits", [](LinkTest& t) { t.world.add_reset(t.glade, 'R', 5000, 7, 0, 0); },
     "fix_exits : value 7 is out of range"},
    {"BadCommand", [](LinkTest& t) { t.world.add_reset(t.glade, 'X', 0, 0, 0, 0); },
     "fix_exits : bad reset cmd 'X'"},
    {"ContainerKeyMissing", [](LinkTest& t) { t.chest->value[2] = 5999; }, "get_obj_index: object 5999 not found."},
};

void PrintTo(const FindingCase& c, std::ostream* os)
{
    *os << c.name;
}

// LinkTest is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FatalFinding : public LinkTest, public testing::WithParamInterface<FindingCase> {};

TEST_P(FatalFinding, IsLoggedAndThrown)
{
    const FindingCase& c = GetParam();
    c.prepare(*this);
    std::string log;
    // Both halves matter: the fault must stop the pass and also leave its message in the log.
    EXPECT_TRUE(link(&log));
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Link, FatalFinding, testing::ValuesIn(finding_cases),
                         [](const testing::TestParamInfo<FindingCase>& info) {
                             return std::string(info.param.name);
                         });

// The counterpart of the fatal rows: 'G' and 'E' follow their 'M', 'P' follows its 'O', and the
// shuffle covers 6 exits, the highest count that passes, since 7 is refused.
TEST_F(LinkTest, SoundResetListsPass)
{
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.add_reset(glade, 'G', 5011, 0, 0, 0);
    world.add_reset(glade, 'E', 3013, 0, 0, 0);
    world.add_reset(glade, 'O', 5010, 0, 5000, 0);
    world.add_reset(glade, 'P', 5011, 0, 5010, 2);
    world.add_reset(glade, 'R', 5000, 6, 0, 0);
    std::string log;
    EXPECT_FALSE(link(&log)) << log;
}

// A 'P' that names another container than the one just loaded is repaired, not refused: arg3
// changes from 3012 to 5010, the object of the preceding 'O', and the log keeps the old number.
// The chest is a true container, so the second warning must stay away.
TEST_F(LinkTest, WrongContainerOfAPutIsCorrected)
{
    world.add_reset(glade, 'O', 5010, 0, 5000, 0);
    RESET_DATA* put = world.add_reset(glade, 'P', 5011, 0, 3012, 1);
    std::string log;
    ASSERT_FALSE(link(&log));
    EXPECT_EQ(put->arg3, 5010);
    EXPECT_NE(log.find("fix_exits: bad container vnum 3012 for 'P' reset for object 5011"), std::string::npos);
    EXPECT_EQ(log.find("non-container"), std::string::npos);
}

// Two targets of type trash, told apart by their keywords alone. The bone draws the warning, the
// crate does not, and neither stops the pass.
TEST_F(LinkTest, PutIntoANonContainerIsWarned)
{
    OBJ_INDEX_DATA* crate = world.add_obj_proto(world.forest, 5012, ITEM_TRASH, "ящик container", "ящик||а|у||ом|е");
    world.add_reset(glade, 'O', 5011, 0, 5000, 0);
    world.add_reset(glade, 'P', 5010, 0, 5011, 1);
    world.add_reset(glade, 'O', 5012, 0, 5000, 0);
    world.add_reset(glade, 'P', 5010, 0, 5012, 1);
    std::string log;
    ASSERT_FALSE(link(&log));
    EXPECT_NE(log.find("fix_exits: object 5010 put in non-container 5011"), std::string::npos);
    // The word "container" among the keywords will do.
    EXPECT_EQ(log.find("non-container 5012"), std::string::npos);
    (void)crate;
}

TEST_F(LinkTest, IdenticalMobileResetsRaiseTheWorldMaximumOnce)
{
    // Cleared first, so that the final count comes from these resets alone.
    world.wolf_proto->max_count = 0;
    world.add_reset(glade, 'M', 5000, 1, 5000, 2);
    world.add_reset(glade, 'M', 5000, 1, 5000, 2);
    world.add_reset(world.thicket, 'M', 5000, 1, 5001, 3);
    ASSERT_FALSE(link());
    // The two equal resets in the glade count once for 2, and the one in the thicket adds 3.
    // Counting every reset would give 7.
    EXPECT_EQ(world.wolf_proto->max_count, 5);
}

// A room without exits gets ROOM_NO_MOB, and one exit is enough to avoid it. The area's law flag
// is copied to its own rooms, so the glade has it and the city's square does not.
TEST_F(LinkTest, RoomsAreMarkedAndExitsLinked)
{
    ROOM_INDEX_DATA* lonely = world.add_room(world.forest, 5002, "Яма");
    ROOM_INDEX_DATA* hut = world.add_room(world.forest, 5003, "Хижина");
    // An exit the area reader left unlinked, by vnum only.
    EXIT_DATA* path = NEW_RECORD EXIT_DATA;
    path->from_room = hut;
    path->vnum = 5000;
    // The direction and the slot must agree with the index in the exit array used on the next
    // line.
    path->direction = path->slot = 3;
    hut->exit[3] = path;
    world.forest->flags |= AREA_LAW;

    ASSERT_FALSE(link());

    EXPECT_TRUE(lonely->room_flags & ROOM_NO_MOB);
    EXPECT_EQ(path->to_room, glade);
    EXPECT_FALSE(hut->room_flags & ROOM_NO_MOB);
    EXPECT_FALSE(glade->room_flags & ROOM_NO_MOB);
    EXPECT_TRUE(glade->room_flags & ROOM_LAW);
    EXPECT_FALSE(world.square->room_flags & ROOM_LAW);
}

// The portal's destination is in value[3] and its key in value[4]. expected_destination is what
// value[3] holds after the pass.
struct PortalCase {
    const char* name;
    int destination;
    int key;
    int expected_destination;
    const char* logged; // null: nothing
};

// A destination of 0 and an unknown room both end as -1, but just the unknown one is logged.
// Trouble with the key is logged and leaves the destination at 5001. Object 5013 is trash by type
// and passes as a key through its keyword.
const PortalCase portal_cases[] = {
    {"NoDestination", 0, 0, -1, nullptr},
    {"KnownDestination", 5001, 0, 5001, nullptr},
    {"UnknownDestination", 5999, 0, -1, "get_room_index: room 5999 not found."},
    {"KeyMissing", 5001, 5999, 5001, "FIN::fix_exit: portal key (5999) not found"},
    {"KeyIsNoKey", 5001, 5011, 5001, "FIN::fix_exit: portal key (5011) is not a key"},
    {"KeyByKeyword", 5001, 5013, 5001, nullptr},
};

void PrintTo(const PortalCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortalLink : public LinkTest, public testing::WithParamInterface<PortalCase> {};

TEST_P(PortalLink, ChecksDestinationAndKey)
{
    const PortalCase& c = GetParam();
    world.add_obj_proto(world.forest, 5013, ITEM_TRASH, "ключик ключ", "ключик||а|у||ом|е");
    OBJ_INDEX_DATA* portal = world.add_obj_proto(world.forest, 5014, ITEM_PORTAL, "портал portal", "портал||а|у||ом|е");
    portal->value[3] = c.destination;
    portal->value[4] = c.key;

    std::string log;
    // No row may throw: problems with portals are reported, not fatal.
    ASSERT_FALSE(link(&log));

    EXPECT_EQ(portal->value[3], c.expected_destination);
    // Room 5001 is the thicket. It must be marked as having a portal exactly when the link
    // survives.
    EXPECT_EQ(bool(world.thicket->room_flags & ROOM_PORTALS), c.expected_destination == 5001);
    if (c.logged) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    } else {
        // With no message expected, just complaints about the key are ruled out; other lines in
        // the log do not fail the row.
        EXPECT_EQ(log.find("portal key"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Link, PortalLink, testing::ValuesIn(portal_cases),
                         [](const testing::TestParamInfo<PortalCase>& info) { return std::string(info.param.name); });

// An unknown recall room leaves the pointer null and a line in the log, and linking goes on.
TEST_F(LinkTest, RecallRoomsAreResolved)
{
    world.forest->recall_vnum = 5001;
    world.city->recall_vnum = 3999;
    std::string log;
    ASSERT_FALSE(link(&log));
    EXPECT_EQ(world.forest->recall_room, world.thicket);
    EXPECT_EQ(world.city->recall_room, nullptr);
    EXPECT_NE(log.find("get_room_index: room 3999 not found."), std::string::npos);
}

// ---------------------------------------------------------------------------
// Old-format objects

struct ConvertCase {
    // The fields value0 to value2 and cost are expectations after the conversion; level and type
    // describe the prototype before it.
    const char* name;
    int type;
    int level;
    int expected_type;
    int value0, value1, value2;
    int cost;
};

// The cost follows the level at ten per level: 12 gives 120 and 40 gives 400. Money then takes
// that cost as its amount, so level 7 yields 70 in value[0]. A level of -5 counts as 0 and costs
// nothing.
const ConvertCase convert_cases[] = {
    // n = 4, d = 4.
    {"WeaponOfLevelTwelve", ITEM_WEAPON, 12, ITEM_WEAPON, 0, 100, 0, 120},
    // n capped at 5: d = (40 + 7) / 5 = 9.
    {"WeaponOfLevelForty", ITEM_WEAPON, 40, ITEM_WEAPON, 0, 450, 0, 400},
    {"ArmorOfLevelTen", ITEM_ARMOR, 10, ITEM_ARMOR, 5, 5, 5, 100},
    {"MoneyTakesItsCost", ITEM_MONEY, 7, ITEM_MONEY, 70, 0, 0, 70},
    {"StaffBecomesAWand", ITEM_STAFF, 3, ITEM_WAND, 0, 0, 0, 30},
    {"NegativeLevelIsZero", ITEM_TRASH, -5, ITEM_TRASH, 0, 0, 0, 0},
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.name;
}

class ObjConvert : public LinkTest, public testing::WithParamInterface<ConvertCase> {};

TEST_P(ObjConvert, ScalesThePrototype)
{
    const ConvertCase& c = GetParam();
    OBJ_INDEX_DATA* proto = world.add_obj_proto(world.forest, 5020, c.type, "старьё old", "старь|ё|я|ю|ё|ём|е");
    // Obj_convert passes over prototypes already in the new format, so the flag has to be cleared
    // first.
    proto->new_format = false;
    proto->level = c.level;
    // A leftover value shows that the conversion overwrites value[2]: weapons end with 0 and armor
    // with 5. Other types start from 0, and their rows expect 0.
    proto->value[2] = 9;
    if (c.type != ITEM_ARMOR && c.type != ITEM_WEAPON)
        proto->value[2] = 0;

    Obj_convert(proto);

    EXPECT_TRUE(proto->new_format);
    EXPECT_EQ(proto->item_type, c.expected_type);
    EXPECT_EQ(proto->cost, c.cost);
    EXPECT_EQ(proto->value[0], c.value0);
    EXPECT_EQ(proto->value[1], c.value1);
    EXPECT_EQ(proto->value[2], c.value2);
}

INSTANTIATE_TEST_SUITE_P(Link, ObjConvert, testing::ValuesIn(convert_cases),
                         [](const testing::TestParamInfo<ConvertCase>& info) {
                             return std::string(info.param.name);
                         });

// The charges of an old staff are in value[1]; after the conversion they are found in the charges
// field.
TEST_F(LinkTest, ConvertedStaffKeepsItsChargesAsAWand)
{
    OBJ_INDEX_DATA* staff = world.add_obj_proto(world.forest, 5022, ITEM_STAFF, "посох staff", "посох||а|у||ом|е");
    staff->new_format = false;
    staff->level = 3;
    staff->value[1] = 7;
    Obj_convert(staff);
    EXPECT_EQ(staff->item_type, ITEM_WAND);
    EXPECT_EQ(staff->charges, 7);
}

TEST_F(LinkTest, ObjConvertLeavesNewFormatAloneAndLogsBadTypes)
{
    // At level 12 a conversion would set the cost to 120, so the surviving 7 proves that the
    // prototype was skipped.
    bone->level = 12;
    bone->cost = 7;
    Obj_convert(bone);
    Obj_convert(nullptr);
    EXPECT_EQ(bone->cost, 7);

    OBJ_INDEX_DATA* odd = world.add_obj_proto(world.forest, 5021, 6, "странность odd", "странност|ь|и|и|ь|ью|и");
    odd->new_format = false;
    LogCapture log;
    Obj_convert(odd);
    EXPECT_NE(log.text().find("Obj_convert: vnum 5021 bad type."), std::string::npos);
    // A bad type is logged but still marked as converted, so a second call would pass over it.
    EXPECT_TRUE(odd->new_format);
}

// Levels are settled from the reset lists before the prototypes are converted. A reset can lower a
// level as well as fill in a missing one: the worn object drops from 8 to 5. Objects on the floor
// take the wolf's 5 - 2 = 3, and the content is brought down from 9 to its container's 3.
TEST_F(LinkTest, ConvertObjectsTakesLevelsFromTheMobilesThatLoadThem)
{
    auto old_proto = [&](int vnum, int type, int level) {
        OBJ_INDEX_DATA* proto = world.add_obj_proto(world.forest, vnum, type, "старьё old", "старь|ё|я|ю|ё|ём|е");
        proto->new_format = false;
        proto->level = level;
        return proto;
    };
    OBJ_INDEX_DATA* given = old_proto(5030, ITEM_TRASH, 0);   // takes the wolf's 5
    OBJ_INDEX_DATA* worn = old_proto(5031, ITEM_TRASH, 8);    // keeps the smaller 5
    OBJ_INDEX_DATA* floor = old_proto(5032, ITEM_TRASH, 0);   // the wolf's level - 2
    OBJ_INDEX_DATA* content = old_proto(5033, ITEM_TRASH, 9); // above its container's: takes 3
    OBJ_INDEX_DATA* sold = old_proto(3030, ITEM_STAFF, 2);    // a shop's staff: a wand of 20
    // The order is part of the test: 'G' and 'E' need the 'M' before them, and 'P' takes its level
    // from the object loaded by the 'O' before it.
    world.add_reset(glade, 'M', 5000, 1, 5000, 1);
    world.add_reset(glade, 'G', 5030, 0, 0, 0);
    world.add_reset(glade, 'E', 5031, 0, 0, 0);
    world.add_reset(glade, 'O', 5032, 0, 5000, 0);
    world.add_reset(glade, 'P', 5033, 0, 5032, 1);
    world.add_reset(world.market, 'M', 3000, 1, 3005, 1);
    world.add_reset(world.market, 'G', 3030, 0, 0, 0);

    Convert_objects();

    EXPECT_EQ(given->level, 5);
    EXPECT_EQ(worn->level, 5);
    EXPECT_EQ(floor->level, 3);
    EXPECT_EQ(content->level, 3);
    EXPECT_EQ(sold->level, 20);
    EXPECT_EQ(sold->item_type, ITEM_WAND);
    for (OBJ_INDEX_DATA* proto : {given, worn, floor, content, sold})
        EXPECT_TRUE(proto->new_format);
    // 5 * 10 = 50. The prototype began at level 0, so this cost shows that the new level was set
    // before Obj_convert used it.
    EXPECT_EQ(given->cost, 50);
}

} // namespace
