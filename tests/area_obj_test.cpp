// OBJ blocks of tagged area files: what each key and the block's end make of
// a prototype, every refusal with its bug line, the average damage of
// weapons, and the object block writer read back by the reader.
#include "affects.h"
#include "db.h"
#include "flags.h"
#include "fout.h"
#include "lookup.h"
#include "mem.h"
#include "newolc.h"
#include "newolc_obj.h"
#include "objects.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/record_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>
#include <string>

namespace {

// The shift is done on an unsigned value, so bit(63), which the restriction cases need, lands on
// the sign bit without a signed overflow. n must lie in 0..63.
constexpr int64_t bit(int n)
{
    return int64_t(uint64_t(1) << n);
}

// The blank line at the end lets blocks be appended directly. The bounds 3000..3099 are repeated
// in the expected bug text of VnumOutsideTheArea and in the loops of ObjWriter, so they have to
// change together.
const char* const OBJ_AREA_HEADER = "#AREAQEV\neng Objects\nvnum_min 3000\nvnum_max 3099\n\n";

// Loads tagged areas and takes them, with their object prototypes, away
// again.
class ObjArea : public ::testing::Test {
protected:
    // Runs after refused loads too, so a half-read area does not leak into the next test. A test
    // that has already called unload() itself is fine, because the loop there then finds nothing
    // to remove.
    void TearDown() override { unload(); }

    void unload()
    {
        // Walks back from the newest area to the one that was last before the test. It relies on
        // the deletion of an area moving area_last back; otherwise the loop would go on with a
        // freed pointer.
        while (area_last != areas_before_) {
            AREA_DATA* area = area_last;
            // Prototypes go first, while the area's bounds can still be read. Vnums without a
            // prototype give a null pointer, and deleting that does nothing.
            for (int vnum = area->min_vnum; vnum <= area->max_vnum; ++vnum)
                delete get_obj_index(vnum);
            delete area;
        }
    }

    // The header of a 3000..3099 area, the blocks, then "#END".
    int load(const std::string& blocks, const char* header = OBJ_AREA_HEADER)
    {
        // The same file is overwritten by each call, so a second load in one test replaces the
        // text of the first. The cases expect 0 for a load that went through and 1 for a refused
        // one.
        write_file("objects.are", header + blocks + "#END\n");
        return load_tagged_area("objects.are");
    }

    // Set when the fixture is constructed, before the test body loads anything, and it marks where
    // unload() stops.
    AREA_DATA* areas_before_ = area_last;
};

// A snippet of blocks, what loading it gives, and the bug line of its
// refusal or a look at prototype 3000.
struct ObjCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    const char* blocks;
    int result;
    // Message text without its "[ BUG ] MSG: " prefix and line end. Null means that the log must
    // hold no bug line at all, though warnings may still be there.
    const char* bug;
    // Left empty by passing nullptr when there is no prototype worth looking at, as in the
    // refusals. It returns void because the ASSERT macros can only be used in such functions.
    std::function<void(OBJ_INDEX_DATA*)> check;
};

// GoogleTest prints the parameter of a failed case through this operator; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ObjCase& c)
{
    return out << c.name;
}

// Adds the parameter through WithParamInterface and not TestWithParam, since ObjArea already
// derives from testing::Test and a second Test base would be ambiguous.
class ObjSnippet : public ObjArea, public testing::WithParamInterface<ObjCase> {};

TEST_P(ObjSnippet, LoadsOrRefuses)
{
    const ObjCase& c = GetParam();
    LogCapture log;
    // An EXPECT, so that a wrong result still lets the log be compared below and the failure shows
    // which message came instead.
    EXPECT_EQ(load(c.blocks), c.result) << log.text();
    const std::string text = log.text();
    if (c.bug) {
        // The closing line end makes the match reach the end of the message: a bound of 30990 in
        // place of 3099 would not pass.
        EXPECT_NE(text.find(std::string("[ BUG ] MSG: ") + c.bug + "\n"), std::string::npos) << text;
    } else {
        EXPECT_EQ(text.find("[ BUG ]"), std::string::npos) << text;
    }
    if (c.check) {
        // Checks look at 3000 first, so a case with a check must define that vnum. The assertion
        // stops the test before the check would dereference a null prototype.
        OBJ_INDEX_DATA* obj = get_obj_index(3000);
        ASSERT_NE(obj, nullptr);
        c.check(obj);
    }
}

// Refusals come first and carry a result of 1 with a bug text; the later entries expect 0 and
// inspect the prototype. A block's derived values are made at its end, which is reached at the
// next #OBJ or at the #END that load() appends.
const ObjCase obj_cases[] = {
    // Refusals.
    {"TypeMustBeFirst", "#OBJ 3000\nlevel 5\ntype trash\n", 1, "FIN::get_OBJ: Tag 'type' must be first in block.",
     nullptr},
    {"TypeMissing", "#OBJ 3000\n#OBJ 3001\ntype trash\n", 1, "FIN::finit_block: 'type' tag not found.", nullptr},
    {"UnknownType", "#OBJ 3000\ntype sofa\n", 1, "FIN::get_key: found wrong key: 'sofa'", nullptr},
    {"VnumOutsideTheArea", "#OBJ 5000\ntype trash\n", 1, "FIN::get_val: number 5000 is out of bounds 3000..3099",
     nullptr},
    {"DuplicateVnum", "#OBJ 3000\ntype trash\n#OBJ 3000\ntype trash\n", 1, "FIN::init_block: duplicate obj vnum 3000.",
     nullptr},
    {"KeyOfAnotherType", "#OBJ 3000\ntype light\nave 100\n", 1, "FIN::parse_tag: Unknown tag 'ave'.", nullptr},
    {"LimitHasLowerBoundOne", "#OBJ 3000\ntype trash\nlimit 0\n", 1,
     "FIN::get_val: number 0 is out of bounds 1..2147483647", nullptr},
    {"HeapOnAContainer", "#OBJ 3000\ntype container\nflag heap\ncost 5\n", 1,
     "FIN::finit_block: 'heap' flag is not compatible with such object type.", nullptr},
    {"HeapOnACorpse", "#OBJ 3000\ntype npc_corpse\nflag heap\ncost 5\n", 1,
     "FIN::finit_block: 'heap' flag is not compatible with such object type.", nullptr},
    {"HeapWithoutCost", "#OBJ 3000\ntype trash\nflag heap\n", 1, "FIN::finit_block: 'heap' cost must be > 0.",
     nullptr},
    {"PotionWithFiveSpells", "#OBJ 3000\ntype potion\nspell armor bless fly heal sanctuary\n", 1,
     "FIN::get_skill_array: Too many spells/skills.", nullptr},
    {"WandWithThreeSpells", "#OBJ 3000\ntype wand\nspell armor bless fly\n", 1,
     "FIN::get_skill_array: Too many spells/skills.", nullptr},
    {"MessageWithoutTilde", "#OBJ 3000\ntype trash\nmsg_wear Ты надеваешь $o.\n", 1,
     "FIN::get_t(): unexpected EOF: '~' not found", nullptr},

    // Values and what the block's end derives.
    {"CountedHeapMayCostNothing", "#OBJ 3000\ntype trash\nflag heap countheap\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // Both bits are masked out and compared together, so a heap that lost its counting flag
         // fails. Compare HeapWithoutCost, where the same block without countheap is refused for
         // its missing cost.
         EXPECT_EQ(o->extra_flags & (ITEM_HEAP | ITEM_COUNTHEAP), ITEM_HEAP | ITEM_COUNTHEAP);
         EXPECT_EQ(o->weight, 1) << "a heap weighs at least 1";
     }},
    {"WandChargesFromTotal", "#OBJ 3000\ntype wand\nlevel 12\ntotal 5\nfill 3\nspell armor bless\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // The block gives total but no charges: the 5 ends up both here and in value[1].
         EXPECT_EQ(o->charges, 5);
         EXPECT_EQ(o->value[0], 12) << "spell level defaults to the level";
         EXPECT_EQ(o->value[1], 5);
         EXPECT_EQ(o->value[2], 0) << "fill is dropped";
         EXPECT_EQ(o->value[3], skill_index(nullptr, "armor", false));
         EXPECT_EQ(o->value[4], skill_index(nullptr, "bless", false));
     }},
    {"StaffBecomesAWand", "#OBJ 3000\ntype staff\nname посох||а|у||ом|е\n", 0,
     nullptr, // a warning, not a bug
     [](OBJ_INDEX_DATA* o) {
         EXPECT_EQ(o->item_type, ITEM_WAND);
         EXPECT_EQ(o->wear_flags, ITEM_TAKE | ITEM_HOLD);
         EXPECT_EQ(o->charges, 0);
     }},
    {"WeaponPercentDerived", "#OBJ 3000\ntype weapon\nlevel 10\nweapon sword\nave 100\nhittype slash\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // The standard at level 10 is 125, so an average of 100 gives 10000 / 125 - 100 = -20
         // percent.
         EXPECT_EQ(o->value[0], 1);
         EXPECT_EQ(o->weapon_percent, 100 * 100 / 125 - 100);
     }},
    {"WeaponPercentKept", "#OBJ 3000\ntype weapon\nlevel 10\nave 100\nave% 50\nhittype slash\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) { EXPECT_EQ(o->weapon_percent, 50); }},
    {"WeaponWithoutHittype", "#OBJ 3000\ntype tail_weapon\nlevel 20\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // With no hittype key the load still succeeds and the block gets 41 here; the warning
         // that goes with a missing hittype is tested in StaffConversionAndBadHittypeAreWarned.
         EXPECT_EQ(o->value[3], 41);
         EXPECT_EQ(o->value[1], 10) << "type default";
         // Integer division: 1000 / 70 is 14, so the percentage is -86.
         EXPECT_EQ(o->weapon_percent, 10 * 100 / 70 - 100);
         EXPECT_EQ(o->wear_flags, ITEM_TAKE | ITEM_WEAR_TAIL);
     }},
    {"BowGetsArrowsAndItsOwnStandard", "#OBJ 3000\ntype weapon\nlevel 10\nweapon bow\nave 100\nhittype slash\n", 0,
     nullptr,
     [](OBJ_INDEX_DATA* o) {
         // No charges key is given, so the 100 is filled in by the reader for bows.
         EXPECT_EQ(o->charges, 100);
         // A bow is measured against two and a half times the usual standard. In integers 125 * 5
         // / 2 is 312 and 10000 / 312 is 32, which gives -68 where a sword of the same average has
         // -20.
         EXPECT_EQ(o->weapon_percent, 100 * 100 / (125 * 5 / 2) - 100);
     }},
    {"ArmorPercents", "#OBJ 3000\ntype armor\nlevel 10\nac1 24\nac_bash 12\nac3% 7\nbulk 2\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // The first class comes to 2400 / 12 - 100 = 100 percent. The third is given directly as
         // a percentage, and the fourth is not given at all, so a value of 0 yields -100.
         EXPECT_EQ(o->armor_percent[0], 24 * 100 / 12 - 100);
         EXPECT_EQ(o->armor_percent[1], 0) << "12 is the standard at level 10";
         EXPECT_EQ(o->armor_percent[2], 7);
         EXPECT_EQ(o->armor_percent[3], -100);
         EXPECT_EQ(o->value[4], 2);
         EXPECT_EQ(o->wear_flags, ITEM_TAKE | ITEM_WEAR_BODY) << "armour falls back to the body";
     }},
    {"LockedContainerIsClosedAndCloseable", "#OBJ 3000\ntype container\nflag2 locked\nkey 3001\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // The single word "locked" turns into three bits, so builders need not spell out the
         // states that a lock implies.
         EXPECT_EQ(o->value[1], 0x1 | 0x4 | 0x8);
         EXPECT_EQ(o->value[2], 3001);
         EXPECT_EQ(o->value[3], 10) << "max follows total";
         EXPECT_EQ(o->value[4], 100);
         EXPECT_EQ(o->charges, 100) << "lock difficulty";
     }},
    {"ContainerLock", "#OBJ 3000\ntype container\ntotal 30\nlock 40\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         EXPECT_EQ(o->value[3], 30);
         EXPECT_EQ(o->charges, 40);
     }},
    {"DrinkKeepsOnlyPoison", "#OBJ 3000\ntype drink\ntotal 20\nliquid beer\nflag2 poisoned hot\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         EXPECT_EQ(o->value[0], 20);
         // Without a fill key the amount left equals the total of 20.
         EXPECT_EQ(o->value[1], 20) << "filled up";
         EXPECT_EQ(o->value[2], liq_lookup("beer"));
         // The word "hot" is accepted by the parser and then dropped, so poison is the one bit
         // left.
         EXPECT_EQ(o->value[3], 1);
     }},
    {"FoodHeapsUnlessPerishable", "#OBJ 3000\ntype food\nfill 5\ncost 2\n#OBJ 3001\ntype food\nmaterial food\n", 0,
     nullptr,
     [](OBJ_INDEX_DATA* o) {
         // The block names no flag; both bits come from the food type. The second block differs in
         // material food, and that keeps the heap bit off.
         EXPECT_EQ(o->extra_flags & (ITEM_HEAP | ITEM_COUNTHEAP), ITEM_HEAP | ITEM_COUNTHEAP);
         OBJ_INDEX_DATA* bread = get_obj_index(3001);
         ASSERT_NE(bread, nullptr);
         EXPECT_STREQ(bread->material, "food");
         EXPECT_EQ(bread->extra_flags & ITEM_HEAP, 0);
     }},
    {"ScrollIsACountedHeap", "#OBJ 3000\ntype scroll\nlevel 7\nspell armor\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         EXPECT_EQ(o->extra_flags & (ITEM_HEAP | ITEM_COUNTHEAP), ITEM_HEAP | ITEM_COUNTHEAP);
         EXPECT_EQ(o->value[0], 7);
         EXPECT_EQ(o->value[1], skill_index(nullptr, "armor", false));
     }},
    {"ManualAlwaysTeachesFully", "#OBJ 3000\ntype manual\nmanual_percent 40\nspell bless\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         EXPECT_EQ(o->value[0], 100);
         EXPECT_EQ(o->value[1], skill_index(nullptr, "bless", false));
     }},
    {"LockedPortalIsADoor", "#OBJ 3000\ntype portal\ndoor locked\nflag2 go_with\nkey 3005\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // As with containers, one word sets several bits: "door locked" gives 0x7.
         EXPECT_EQ(o->value[1], 0x1 | 0x2 | 0x4);
         EXPECT_EQ(o->value[2], 0x4);
         EXPECT_EQ(o->value[3], -1) << "no room";
         EXPECT_EQ(o->value[4], 3005);
     }},
    {"FurnitureDefaults", "#OBJ 3000\ntype furniture\nflag2 sit_on rest_on\nmana -5\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // The block gives no total, weight or hp, so 1, 200 and 100 are defaults, while the
         // negative mana is stored as written.
         EXPECT_EQ(o->value[0], 1);
         EXPECT_EQ(o->value[1], 200);
         EXPECT_EQ(o->value[2], 0x10 | 0x80);
         EXPECT_EQ(o->value[3], 100);
         EXPECT_EQ(o->value[4], -5);
     }},
    {"RestrictionGroupsCompleted", "#OBJ 3000\ntype trash\nrwear mage\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // One word in the file widens to a whole set: bits 0 to 45 without 29, 31 and 32, which
         // makes 43 bits. The comparison is exact, so an extra bit fails as well as a missing one.
         int64_t expected = 0;
         for (int n = 0; n <= 45; ++n)
             if (n != 29 && n != 31 && n != 32)
                 expected |= bit(n);
         EXPECT_EQ(o->wear_restrictions, expected);
     }},
    {"NoRestrictionsMeansAll", "#OBJ 3000\ntype trash\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         // With no rwear key the mask is bit 63 alone, not a mask with the lower bits filled in.
         EXPECT_EQ(o->wear_restrictions, bit(63));
         EXPECT_EQ(o->gender, 1) << "sex 1 is what the writer leaves out";
         EXPECT_EQ(o->quality, 100);
         EXPECT_EQ(o->limit, -1);
         EXPECT_STREQ(o->material, "nonset");
         // Compared as a whole: a block without flags still ends up with this one bit.
         EXPECT_EQ(o->extra_flags, ITEM_NO_RESETS);
         EXPECT_TRUE(o->new_format);
     }},
    {"RuntimeFlagsCleared", "#OBJ 3000\ntype trash\nflag glow nopurge hadtimer reboot_done for_sell noquest\n", 0,
     nullptr, [](OBJ_INDEX_DATA* o) { EXPECT_EQ(o->extra_flags, ITEM_GLOW | ITEM_NO_RESETS); }},
    {"WearReadAgainstTheTypeDefault", "#OBJ 3000\ntype key\nwear -hold finger\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) { EXPECT_EQ(o->wear_flags, ITEM_TAKE | ITEM_WEAR_FINGER); }},
    {"CommonKeys",
     "#OBJ 3000\ntype treasure\nlevel 30\nkeys ring gold\nname кольц|о|а|у|о|ом|е\nlong Кольцо лежит здесь.\n"
     "desc\nЗолотое кольцо.\n~\ncost 500\nweight 3\nquality 90\nsex neutral\nuid 12\nlimit 2\ncharges 4\n"
     "material iron\nmsg_wear Ты надеваешь $o.~\nmsg_put\nКладёшь.\n~\nextra надпись\nРуны.\n~\n",
     0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         EXPECT_EQ(o->level, 30);
         EXPECT_STREQ(o->long_descr, "Кольцо лежит здесь.");
         // The description loses the line break before its tilde, whereas a message written over
         // several lines keeps it as "\r\n", as msg_put shows below. The one-line form of msg_wear
         // has no break to keep.
         EXPECT_STREQ(o->description.c_str(), "Золотое кольцо.");
         EXPECT_EQ(o->cost, 500);
         EXPECT_EQ(o->weight, 3);
         EXPECT_EQ(o->quality, 90);
         EXPECT_EQ(o->gender, 0);
         EXPECT_EQ(o->uid, 12);
         EXPECT_EQ(o->limit, 2);
         EXPECT_EQ(o->charges, 4);
         EXPECT_STREQ(o->material, "iron");
         EXPECT_STREQ(o->messages[OBJ_MSG_WEAR], "Ты надеваешь $o.");
         EXPECT_STREQ(o->messages[OBJ_MSG_PUT], "Кладёшь.\r\n");
         EXPECT_STREQ(o->messages[OBJ_MSG_DROP], "");
         ASSERT_NE(o->extra_descr, nullptr);
         EXPECT_STREQ(o->extra_descr->keyword, "надпись");
         EXPECT_NE(std::string(o->name).find("ring"), std::string::npos);
         // The name key holds a stem and case endings, "кольц|о|а|...", and the stem joined with
         // its first ending is found among the keywords next to those from the keys line.
         EXPECT_NE(std::string(o->name).find("кольцо"), std::string::npos) << o->name;
     }},
    {"AffectKeys", "#OBJ 3000\ntype jewelry\nlevel 15\napply_hr 2\napply_spell fly\napply_res fire\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         ASSERT_EQ(o->affected.size(), 3u);
         EXPECT_EQ(o->affected[0].apply, APPLY_HITROLL);
         EXPECT_EQ(o->affected[0].modifier, 2);
         // No affect key states a level, so the object's level 15 is taken over.
         EXPECT_EQ(o->affected[0].level, 15);
         EXPECT_EQ(o->affected[1].apply, APPLY_SPELL);
         EXPECT_EQ(o->affected[1].modifier, skill_index(nullptr, "fly", false));
         EXPECT_EQ(o->affected[2].apply, APPLY_RESIST_BITS);
     }},
    {"BlessFlagBecomesAnAffect", "#OBJ 3000\ntype trash\nflag bless\n", 0, nullptr,
     [](OBJ_INDEX_DATA* o) {
         EXPECT_TRUE(o->extra_flags & ITEM_BLESS);
         // find() gives an index, so 0 is a valid hit and the test has to be "at least 0".
         EXPECT_GE(o->affected.find(skill_index(nullptr, "bless", false)), 0);
     }},
};

// Builds test names such as Blocks/ObjSnippet.LoadsOrRefuses/TypeMissing, so one case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Blocks, ObjSnippet, testing::ValuesIn(obj_cases),
                         [](const testing::TestParamInfo<ObjCase>& info) { return std::string(info.param.name); });

TEST_F(ObjArea, StaffConversionAndBadHittypeAreWarned)
{
    LogCapture log;
    // Both blocks load with result 0: these texts are warnings, and the loader goes on with the
    // next block after them.
    ASSERT_EQ(load("#OBJ 3000\ntype staff\nname посох||а|у||ом|е\n#OBJ 3001\ntype weapon\nname меч||а|у||ом|е\n"), 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("Staff now is type of weapon. Converted to wand: 'посох||а|у||ом|е'(3000)."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Bad or undefined hittype for 'меч||а|у||ом|е'(3001)."), std::string::npos) << text;
}

TEST_F(ObjArea, FullsaveAreaHandsOutUids)
{
    LogCapture log;
    ASSERT_EQ(load("#OBJ 3000\ntype trash\n#OBJ 3001\ntype trash\nuid 40\n#OBJ 3002\ntype trash\n",
                   "#AREAQEV\nvnum_min 3000\nvnum_max 3099\nflag fullsave\nuid 5\n\n"),
              0)
        << log.text();
    // The area's counter starts at 5, so the first object gets 6. The second brings its own 40,
    // which lifts the counter, and the third therefore gets 41 and not 7; a number already in use
    // is not handed out again.
    EXPECT_EQ(get_obj_index(3000)->uid, 6);
    EXPECT_EQ(get_obj_index(3001)->uid, 40);
    EXPECT_EQ(get_obj_index(3002)->uid, 41);
    EXPECT_EQ(area_last->uid_counter, 41);
}

TEST_F(ObjArea, StayAreaObjectBindsItsArea)
{
    ASSERT_EQ(load("#OBJ 3000\ntype trash\nflag stay_area\n"), 0);
    // The flag sits on the object but the area is changed by it, and area_last is the area just
    // loaded.
    EXPECT_TRUE(area_last->flags & AREA_BINDS_OBJECTS);
}

TEST_F(ObjArea, AbortedBlockLeavesNoPrototype)
{
    LogCapture log;
    // The second block fails at its end, for a heap without cost, when its values have already
    // been read. The lookup below shows that such a prototype cannot be found afterwards.
    ASSERT_EQ(load("#OBJ 3000\ntype trash\n#OBJ 3001\ntype trash\nflag heap\n"), 1);
    EXPECT_EQ(get_obj_index(3001), nullptr);
}

// Average damage as a wielder without a character would deal it: enhanced
// damage in full (a third more) and strength 11 above the base.
TEST(WeaponAverage, ClassFactorsFlagsAndDamroll)
{
    // The factor is about 1.663. The test spells it out as a sum so that the two bonuses are added
    // together, not multiplied with one another.
    const double m = 1 + 1.0 / 3 + 11 * 0.03;
    OBJ_INDEX_DATA weapon;
    weapon.item_type = ITEM_WEAPON;
    weapon.value[0] = 1; // sword
    // Held in tenths: 100 stands for an average of 10.0 in the checks below.
    weapon.value[1] = 100;
    EXPECT_DOUBLE_EQ(weapon_average_at_level(&weapon, 10), 10.0 * m);

    weapon.value[4] = WEAPON_SHARP;
    EXPECT_DOUBLE_EQ(weapon_average_at_level(&weapon, 10), 10 * 1.14125 * m);
    weapon.value[4] = WEAPON_FLAMING | WEAPON_FROST;
    // The elemental parts are added after the factor and are not scaled by it: at level 24 they
    // are 4 and 3.5, so 7.5 on top of about 16.6.
    EXPECT_DOUBLE_EQ(weapon_average_at_level(&weapon, 24), 10 * m + (24 / 8 + 1) + (24 / 12 + 1.5));
    // Cleared so that the following class checks are not mixed with flag bonuses.
    weapon.value[4] = 0;

    weapon.value[0] = 0; // exotic: grows with the level up to 34
    // At level 10 only 0.09 of the full average is left, about 1.5; at level 50 the full value is
    // reached.
    EXPECT_DOUBLE_EQ(weapon_average_at_level(&weapon, 10), 10 * m * 0.3 * 0.3);
    EXPECT_DOUBLE_EQ(weapon_average_at_level(&weapon, 50), 10.0 * m);

    weapon.value[0] = 6; // flail
    EXPECT_DOUBLE_EQ(weapon_average_at_level(&weapon, 10), 10 * m * 1.45);
    weapon.affected.add_group(JOIN_STRONGER, 0, AFFECT_FROM_NATURE, -1, 10, {{APPLY_DAMROLL, 2}});
    // The damroll of 2 joins before the flail factor: (16.63 + 2) * 1.45 is about 27.0. Added
    // after it, the result would be about 26.1.
    EXPECT_DOUBLE_EQ(weapon_average_at_level(&weapon, 10), (10 * m + 2) * 1.45);

    weapon.item_type = ITEM_ARMOR;
    // Types other than weapons, here armour, give 0 even though the values are still filled in.
    EXPECT_EQ(weapon_average_at_level(&weapon, 10), 0);
}


// ---------------------------------------------------------------------------
// Writing

// Objects of every kind of value key, with texts, messages, affects of each
// key kind, high flag bits and the values the reader derives or defaults.
const char* const RICH_OBJECTS =
    "#OBJ 3000\ntype weapon\nlevel 20\nkeys blade rune\nname клин|ок|ка|ку|ок|ком|ке\n"
    "long Клинок лежит здесь.\ndesc\nОстрый клинок.\n~\nextra руны rune\nРуны светятся.\n~\n"
    "flag glow bless noget noput pk noflight auto2 log swim unique\nweapon sword\nave 120\nave% 15\n"
    "hittype slash\nflag2 sharp flaming\nspell fly\napply_spell 'detect magic'\napply_hr 2\napply_dr 3\n"
    "apply_svs -4\napply_resistfire 10\napply_spelldmgearth 5\napply_imm bash fire\napply_vuln cold\n"
    "cost 1000\nweight 40\nmaterial iron\nquality 80\nsex female\nlimit 3\nrwear mage warrior\n"
    "msg_wear Ты берёшь $o в руку.~\nmsg_remove\nТы убираешь $o.\nИ вздыхаешь.\n~\nevent WEAR lua:wear_trigger()\n\n"
    "#OBJ 3001\ntype armor\nlevel 10\nac1 24\nac2 12\nac3 6\nac4% 40\nbulk 3\nwear shield\n"
    "nlong Щит стоит у стены,\nпрямо у входа.\n~\n\n"
    "#OBJ 3002\ntype container\nname сундук||а|у||ом|е\ntotal 50\nflag2 locked puton\nkey 3010\nmax 20\n"
    "mlt 50\nlock 30\n\n"
    "#OBJ 3003\ntype drink\ntotal 20\nfill 5\nliquid beer\nflag2 poisoned\n\n"
    "#OBJ 3004\ntype fountain\nliquid milk\n\n"
    "#OBJ 3005\ntype potion\nlevel 12\nspell_level 30\nspell armor 'detect magic' bless\ncost 10\n\n"
    "#OBJ 3006\ntype wand\nlevel 5\ntotal 7\ncharges 3\nspell fly\n\n"
    "#OBJ 3007\ntype furniture\ntotal 4\ntotal_weight 900\nflag2 sit_on rest_on sleep_in\nhp 150\n\n"
    "#OBJ 3008\ntype food\nfill 10\ntotal 12\nflag2 poisoned\nmaterial food\ncost 3\n\n"
    "#OBJ 3009\ntype money\nsilver 30\ngold 2\n\n"
    "#OBJ 3010\ntype key\nwear -hold finger\n\n"
    "#OBJ 3011\ntype portal\ndoor locked nopick\nflag2 go_with random\nroom 3001\nkey 3010\n\n"
    "#OBJ 3012\ntype manual\nspell bless\n\n"
    "#OBJ 3013\ntype light\ntimer 48\n\n"
    "#OBJ 3014\ntype trash\nflag heap countheap stay_area\n\n"
    "#OBJ 3015\ntype tail_weapon\nlevel 30\nweapon exotic\nave 50\nhittype bite\n\n"
    "#OBJ 3016\ntype weapon\nlevel 10\nweapon bow\nave 100\nhittype pierce\n\n";

// Adds to ObjArea a way to write the loaded prototypes to a file and a way to turn them into
// comparable text. Together they let a test save, call unload(), load the saved file and compare.
class ObjWriter : public ObjArea {
protected:
    // The loaded prototypes of the area as an area file.
    std::string save(const char* path, bool translation = false)
    {
        FOUT out;
        out.open(path);
        // The header is written by hand because write_obj_block() puts out a single object. Its
        // bounds must cover the saved vnums, or the reload is refused as out of bounds.
        out.put_format("#AREAQEV\r\nvnum_min 3000\r\nvnum_max 3099\r\n\r\n");
        // Going through the vnums in rising order makes the file depend on the prototypes alone,
        // so two saves can be compared byte for byte.
        for (int vnum = 3000; vnum <= 3099; ++vnum)
            if (OBJ_INDEX_DATA* obj = get_obj_index(vnum))
                write_obj_block(out, obj, translation);
        out.put_format("#END\r\n");
        // The file has to be closed before it is read back on the next line.
        out.close(false);
        return read_file(path);
    }

    std::vector<std::string> describe_all()
    {
        // The texts are copies that own their characters, so they stay valid after unload() has
        // deleted the prototypes. The vnum in front keeps equal objects under different vnums
        // apart.
        std::vector<std::string> all;
        for (int vnum = 3000; vnum <= 3099; ++vnum)
            if (OBJ_INDEX_DATA* obj = get_obj_index(vnum))
                all.push_back(std::to_string(vnum) + " " + describe_obj(obj));
        return all;
    }
};

// Load, save, load, save: the second file is the first, and the reloaded
// prototypes are the ones first read.
TEST_F(ObjWriter, RoundTripKeepsEveryPrototype)
{
    LogCapture log;
    ASSERT_EQ(load(RICH_OBJECTS), 0) << log.text();
    const std::vector<std::string> first = describe_all();
    // RICH_OBJECTS holds vnums 3000 to 3016. Without this count, objects lost in the first load
    // would be missing on both sides of the comparison and go unnoticed.
    ASSERT_EQ(first.size(), 17u);
    const std::string saved = save("first.are");
    // Needed before the reload, since a vnum that still has a prototype is refused as a duplicate.
    unload();

    ASSERT_EQ(load_tagged_area("first.are"), 0) << log.text() << saved;
    EXPECT_EQ(describe_all(), first) << saved;
    // Equal descriptions do not prove equal files; this also catches keys that the writer puts in
    // a different order or form the second time.
    EXPECT_EQ(save("second.are"), saved);
    EXPECT_EQ(log.text().find("[ BUG ]"), std::string::npos) << log.text();
}

// The key literals, the order of the keys and what is left out.
TEST_F(ObjWriter, WeaponBlockText)
{
    LogCapture log;
    ASSERT_EQ(load("#OBJ 3000\ntype weapon\nlevel 10\nname меч||а|у||ом|е\nweapon sword\nave 100\n"
                   "hittype slash\nflag2 sharp\napply_hr 2\napply_spell fly\ncost 50\n"),
              0)
        << log.text();
    const std::string text = save("weapon.are");
    const std::string block = text.substr(text.find("#OBJ"));
    // The spell comes before the hitroll although the input had them the other way round, and
    // "weapon sword" is left out. The note after the semicolon is computed: 10000 / 125 - 100 =
    // -20, and 10 * 1.14125 * 1.663 rounds to 19.0, the sharp factor included.
    EXPECT_EQ(block, "#OBJ 3000\r\nTYPE weapon\r\nLEVEL 10\r\nname меч||а|у||ом|е\r\n"
                     "apply_spell 'fly'\r\napply_hr 2\r\ncost 50\r\n"
                     "ave 100 ; ave% = -20, true ave= 19.0\r\nhittype slash\r\nflag2 sharp\r\n\r\n#END\r\n");
}

TEST_F(ObjWriter, TranslationLeavesOutTypeLevelAndFlags)
{
    ASSERT_EQ(load("#OBJ 3000\ntype trash\nlevel 4\nflag glow\nname камень||я|ю||ем|е\n"), 0);
    const std::string text = save("for_translate.are", true);
    // Such a file is for text only and cannot be loaded as it is: a block without its type key is
    // refused, as the TypeMissing case shows.
    EXPECT_EQ(text.substr(text.find("#OBJ")), "#OBJ 3000\r\nname камень||я|ю||ем|е\r\n\r\n#END\r\n");
}

// A derived heap of a scroll is left to the reader; a heap set by hand on
// another type is written.
TEST_F(ObjWriter, HeapFlagsWrittenOnlyWhereNotDerived)
{
    ASSERT_EQ(load("#OBJ 3000\ntype scroll\n\n#OBJ 3001\ntype trash\nflag heap countheap\n"), 0);
    const std::string text = save("heaps.are");
    const size_t trash = text.find("#OBJ 3001");
    ASSERT_NE(trash, std::string::npos);
    // The search is cut off at the second block, because that one does contain a flag line.
    // Looking for "flag" would also catch a stray flag2.
    EXPECT_EQ(text.substr(0, trash).find("flag"), std::string::npos) << text;
    EXPECT_NE(text.find("flag heap countheap\r\n", trash), std::string::npos) << text;
}

// A message given empty means no message at all, unlike one never given,
// which means the default text: a save writes the one as an empty text and
// leaves the other out, and the reload tells them apart again.
TEST_F(ObjWriter, EmptyMessageStaysGivenButEmpty)
{
    LogCapture log;
    // Both ways to write an empty text are covered: the tilde on a line of its own for msg_drop
    // and on the key's line for msg_getfrom.
    ASSERT_EQ(load("#OBJ 3000\ntype trash\nmsg_drop\n~\nmsg_getfrom ~\nmsg_put Ты кладёшь $o.~\n"), 0) << log.text();
    // One bit per message index. The filled msg_put and the messages not mentioned must both stay
    // out of this mask.
    const unsigned given_empty = (1u << OBJ_MSG_DROP) | (1u << OBJ_MSG_GETFROM);
    // Used before the save and after the reload; the label tells in a failure which of the two it
    // was.
    const auto expect_messages = [given_empty](const char* when) {
        const OBJ_INDEX_DATA* obj = get_obj_index(3000);
        ASSERT_NE(obj, nullptr) << when;
        EXPECT_EQ(obj->silent_messages, given_empty) << when;
        for (int i = 0; i < OBJ_MESSAGE_COUNT; ++i)
            EXPECT_STREQ(obj->messages[i] ? obj->messages[i] : "", i == OBJ_MSG_PUT ? "Ты кладёшь $o." : "")
                << when << ": " << obj_message_keys[i];
    };
    // An ASSERT inside the lambda leaves just the lambda, so this wrapper is what ends the test
    // when the prototype is missing.
    ASSERT_NO_FATAL_FAILURE(expect_messages("read"));

    const std::string saved = save("silent.are");
    EXPECT_NE(saved.find("\r\nmsg_drop\r\n~\r\n"), std::string::npos) << saved;
    // Read in the one-line form but saved in the two-line form, so both empty messages come out
    // alike.
    EXPECT_NE(saved.find("\r\nmsg_getfrom\r\n~\r\n"), std::string::npos) << saved;
    // The line end after msg_get keeps it from matching msg_getfrom, which is rightly in the file.
    for (const char* unset : {"msg_remove", "msg_noremove", "msg_wear", "msg_nodrop", "msg_pick", "msg_putto",
                              "msg_get\r\n"})
        EXPECT_EQ(saved.find(unset), std::string::npos) << unset << " in\n" << saved;
    unload();

    ASSERT_EQ(load_tagged_area("silent.are"), 0) << log.text() << saved;
    ASSERT_NO_FATAL_FAILURE(expect_messages("reloaded"));
    EXPECT_EQ(save("silent_again.are"), saved);
}

} // namespace
