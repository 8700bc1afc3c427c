// Classic area files read section by section, and the areas command.
#include "db2.h"

#include "db.h"
#include "druid.h"
#include "handlers.h"
#include "lookup.h"
#include "mem.h"
#include "newolc.h"
#include "paths.h"
#include "random.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests find this bit set on the area whose header was read last, and gone once another header
// follows.
constexpr int64_t AREA_LOADING = 0x4;

// gtest builds a new fixture object for each test, so each one starts with its own TinyWorld and
// whatever it loads joins the areas already there. The text builders return fragments; the test
// joins them and adds the "#0" that ends a record section and the "#$" that ends the file.
class ClassicArea : public testing::Test {
protected:
    // Runs before the world member is destroyed, so the helps are released while the areas they
    // point to still exist. The greeting and the random override live outside the fixture and
    // would otherwise carry over into the next test.
    void TearDown() override
    {
        release_area_helps();
        help_greeting = "";
        random_set_override(0);
    }

    // Writes the file and reads it with the classic reader.
    void load(const std::string& name, const std::string& text)
    {
        // Nothing is reset between calls, so a second load in one test continues from the areas
        // and records the first one left behind.
        write_file(name, text);
        load_area_file(name.c_str());
    }

    // A header-only area of 9000..9099 named "Classic".
    static std::string header(const std::string& name = "Classic", int low = 9000, int high = 9099)
    {
        // Passing 0 for both low and high gives a header without a vnum range. The text ends with
        // a newline, so a section name can be appended directly.
        return "#AREA\nclassic.are~\n" + name + "~\nNobody~\n" + std::to_string(low) + " " +
               std::to_string(high) + "\n";
    }

    // One MOBILES record with the given race, affect flags, dice and options.
    static std::string mobile(int vnum, const std::string& race = "wolf", const std::string& affects = "0",
                              const std::string& hit = "1d1+0", const std::string& options = "")
    {
        // The affects go into the second number of the flags line after the race. The options come
        // after the final "flesh" line, where optional lines such as "F aff J" are read, so they
        // must end with a newline of their own or the next "#" would run into them.
        return "#" + std::to_string(vnum) +
               "\nwolf grey~\na grey wolf~\na grey wolf is here.\n~\nit is grey.\n~\n" + race + "~\n0 " +
               affects + " 0 0\n5 0 " + hit + " 1d1+0 1d4+0 bite\n1 2 3 4\n0 0 0 0\nstand stand female 0\n0 0 "
               "medium flesh\n" + options;
    }

    static std::string room(int vnum, const std::string& lines = "")
    {
        // The third number of "0 0 1" is the sector. The extra lines go before the closing S,
        // since S ends the room record.
        return "#" + std::to_string(vnum) + "\nA room~\nNothing here.\n~\n0 0 1\n" + lines + "S\n";
    }

    TinyWorld world;
};

// The second file has no #AREA section, so its records go to the area loaded last. That area's
// range of 9010..9010 must stretch both ways: room 9005 lowers the minimum and mobile 9050 raises
// the maximum.
TEST_F(ClassicArea, FileWithoutHeaderJoinsThePreviousArea)
{
    load("one.are", header("First", 9010, 9010) + "#ROOMS\n" + room(9010) + "#0\n#$\n");
    AREA_DATA* first = area_last;
    ASSERT_STREQ(first->name, "First");
    load("two.are", "#MOBILES\n" + mobile(9050) + "#0\n#ROOMS\n" + room(9005) + "#0\n#$\n");

    EXPECT_EQ(area_last, first);
    ASSERT_NE(get_room_index(9005), nullptr);
    EXPECT_EQ(get_room_index(9005)->area, first);
    ASSERT_NE(get_mob_index(9050), nullptr);
    EXPECT_EQ(get_mob_index(9050)->area, first);
    EXPECT_EQ(first->min_vnum, 9005);
    EXPECT_EQ(first->max_vnum, 9050);
}

// A minimum taken over the header's 0 and 9020 would stay 0, so the first record has to replace
// the empty range. Room 9020 then sets the minimum, and 9021 raises the maximum.
TEST_F(ClassicArea, AnAreaWithoutVnumsTakesItsFirstRecords)
{
    load("one.are", header("Empty", 0, 0) + "#ROOMS\n" + room(9020) + room(9021) + "#0\n#$\n");
    EXPECT_EQ(area_last->min_vnum, 9020);
    EXPECT_EQ(area_last->max_vnum, 9021);
}

TEST_F(ClassicArea, NextHeaderClearsLoadingOnTheAreaBefore)
{
    // This is the area TinyWorld made last. Its flags are set to a value without the loading bit,
    // to show that the next header leaves unrelated bits alone.
    AREA_DATA* before = area_last;
    before->flags = 0x1;
    load("one.are", header("First") + "#$\n");
    AREA_DATA* first = area_last;
    // The comparison is exact: an area from an #AREA header starts with the loading bit and no
    // other.
    EXPECT_EQ(first->flags, AREA_LOADING);
    load("two.are", header("Second", 9100, 9199) + "#$\n");
    AREA_DATA* second = area_last;

    EXPECT_EQ(first->flags & AREA_LOADING, 0);
    // No header follows the second area, so its loading bit is still set after its file has ended.
    EXPECT_EQ(second->flags, AREA_LOADING);
    EXPECT_EQ(before->flags, 0x1);
}

// The keyed header has no file name of its own, so the area takes the name passed to the loader.
// Sections after the header override it: #FLAG leaves exactly 3, with no 0x4 bit, and
// #RESETMESSAGE replaces "Wind." with "Rain.".
TEST_F(ClassicArea, KeyedHeaderSkipsUnknownWordsAlone)
{
    // "Colour" is no key; its value "Name" is then read as the next key.
    load("keyed.are", "#AREADATA\nColour Name Keyed~\nLevels 5 30\nVNUMs 9200 9299\nSpecialLoading\n"
                      "ResetMessage Wind.~\nEnd\n#FLAG 3\n#RESETMESSAGE\nRain.~\n#$\n");
    AREA_DATA* area = area_last;
    EXPECT_STREQ(area->name, "Keyed");
    EXPECT_STREQ(area->file_name, "keyed.are");
    EXPECT_EQ(area->min_level, 5);
    EXPECT_EQ(area->max_level, 30);
    EXPECT_EQ(area->min_vnum, 9200);
    EXPECT_EQ(area->flags, 3) << "the FLAG section replaces the header's flags";
    EXPECT_STREQ(area->reset_message, "Rain.");
}

TEST_F(ClassicArea, HelpsLimitsAndEvents)
{
    // Object 9000 is defined before the limits section so that its limit has a record to land on.
    // The bad vnum and the bad command X are only logged; reading goes on, or the helps and events
    // after them would not be found.
    LogCapture log;
    load("helps.are",
         header() + "#OBJECTS\n#9000\nstone~\na stone~\nA stone lies here.~\nrock~\ntrash 0 0\n0 0 0 0 0\n1 10 5 G\n"
                    "#0\n#OLIMITS\n* the stone\nO 9000 3\nO 9999 1\nX\nS\n"
                    "#HELPS\n0 greeting~\nHello.\n~\n5 MAP~\nA map.\n~\n0 $~\n"
                    "#EVENTS\nfunction one() end\n#~\n#$\n");
    EXPECT_EQ(get_obj_index(9000)->limit, 3);
    EXPECT_NE(log.text().find("Load_olimits: bad vnum 9999, skipped."), std::string::npos);
    EXPECT_NE(log.text().find("Load_olimits: bad command 'X'"), std::string::npos);

    ASSERT_NE(help_area_first, nullptr);
    EXPECT_EQ(help_area_first->area, area_last);
    EXPECT_EQ(area_last->help_area, help_area_first);
    ASSERT_NE(help_area_first->first, nullptr);
    EXPECT_STREQ(help_area_first->first->keyword, "greeting");
    // The "$" entry only ends the section. MAP stays the last help in the list.
    EXPECT_STREQ(help_area_first->last->keyword, "MAP");
    EXPECT_EQ(help_area_first->last->level, 5);
    // The help with the keyword "greeting" is also copied into this global, with its line ends
    // turned into "\r\n".
    EXPECT_STREQ(help_greeting.c_str(), "Hello.\r\n");
    // Event text is kept as written, unlike help text: it starts with the newline after the
    // section name, keeps bare "\n" and stops before "#~".
    EXPECT_STREQ(area_last->event_text.c_str(), "\nfunction one() end\n");
}

// The hit text is pasted into a mobile record as its hit dice, and max_hit is the single number
// the loader should store for it.
struct DiceCase {
    const char* name;
    const char* hit;
    int max_hit;
};

// gtest looks this function up by the argument's type when it reports a failing case; without it
// the report would show the raw bytes of the struct.
void PrintTo(const DiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class HitDice : public ClassicArea, public testing::WithParamInterface<DiceCase> {};

TEST_P(HitDice, AverageIsClamped)
{
    load("dice.are", header() + "#MOBILES\n" + mobile(9001, "wolf", "0", GetParam().hit) + "#0\n#$\n");
    ASSERT_NE(get_mob_index(9001), nullptr);
    EXPECT_EQ(get_mob_index(9001)->hit, GetParam().max_hit);
}

// The stored value is the dice average held within 1..200000. 2d4+10 gives 2 * 2.5 + 10 = 15;
// 1d1-20 gives -19, raised to 1; 100d100+199999 gives 5050 + 199999 = 205049, cut to 200000.
INSTANTIATE_TEST_SUITE_P(Classic, HitDice,
                         testing::Values(DiceCase{"Zero", "0d0+0", 1}, DiceCase{"Negative", "1d1+-20", 1},
                                         DiceCase{"Plain", "2d4+10", 15},
                                         DiceCase{"Huge", "100d100+199999", 200000}),
                         [](const testing::TestParamInfo<DiceCase>& info) { return info.param.name; });

TEST_F(ClassicArea, MobileRecordFields)
{
    // The race is changed before the load because its flags are merged into the prototype as the
    // record is read.
    world.wolf_race->act = 0x40;
    world.wolf_race->imm_flags = 0x100;
    load("mob.are", header() + "#MOBILES\n" + mobile(9002) + "#0\n#$\n");
    MOB_INDEX_DATA* proto = get_mob_index(9002);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->race, world.wolf_race);
    // The record's own act flags are 0. Bit 0x40 comes from the race, and the loader adds bit 0x1
    // itself.
    EXPECT_EQ(proto->act, 0x41);
    EXPECT_EQ(proto->imm_flags, 0x100);
    EXPECT_STREQ(proto->long_descr, "A grey wolf is here.");
    EXPECT_STREQ(proto->description.c_str(), "It is grey.\r\n");
    // Armor is stored at ten times the number in the file: the record's "1 2 3 4" puts 10 in the
    // first slot and 40 in the last.
    EXPECT_EQ(proto->armor[0], 10);
    EXPECT_EQ(proto->armor[3], 40);
    EXPECT_EQ(proto->sex, SEX_FEMALE);
    EXPECT_EQ(proto->level, 5);
    // The damage dice are 1d4+0, whose average of 2.5 is stored as 2.
    EXPECT_EQ(proto->damroll, 2);
    EXPECT_EQ(top_vnum_mob >= 9002, true);
}

// Three mobiles separate the sources of the spell: 9003 gets it from its race, 9004 has the same
// race but an F line that removes it, and 9005 is a human whose record sets the bit. A negative
// result from find means the spell is absent.
TEST_F(ClassicArea, FlagRemovalOfAffectsTakesTheRaceSpellAway)
{
    const int infravision = skill_index(nullptr, "infravision", false);
    ASSERT_GT(infravision, 0);
    world.wolf_race->spells.op_sn(true, infravision, true);
    load("aff.are", header() + "#MOBILES\n" + mobile(9003) + mobile(9004, "wolf", "0", "1d1+0", "F aff J\n") +
                        mobile(9005, "human", "J") + "#0\n#$\n");
    EXPECT_GE(get_mob_index(9003)->spells.find(infravision), 0);
    EXPECT_LT(get_mob_index(9004)->spells.find(infravision), 0);
    EXPECT_GE(get_mob_index(9005)->spells.find(infravision), 0) << "affect bit J maps to infravision";
}

struct AreaLockCase {
    const char* name;
    const char* locks;
    int64_t flags;
};

void PrintTo(const AreaLockCase& c, std::ostream* os)
{
    *os << c.name;
}

class DoorLocks : public ClassicArea, public testing::WithParamInterface<AreaLockCase> {};

// The numbers after the door keyword are lock code, key and target vnum. The file defines no room
// 9031, so the exit is checked by its vnum and not by a room pointer.
TEST_P(DoorLocks, GiveBothFlagCopies)
{
    load("door.are", header() + "#ROOMS\n" +
                         room(9030, std::string("D2\nA door.\n~\ndoor~\n") + GetParam().locks + " 9031 9031\n") +
                         "#0\n#$\n");
    EXIT_DATA* exit = get_room_index(9030)->exit[2];
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->exit_info, GetParam().flags);
    EXPECT_EQ(exit->rs_flags, GetParam().flags);
    EXPECT_EQ(exit->vnum, 9031);
    EXPECT_EQ(exit->key, 9031);
    EXPECT_EQ(exit->from_room, get_room_index(9030));
}

// Codes 1 to 4 are translated into flags: 1 is a plain door, 2 adds 32 to make 33, 3 adds 64 to
// make 65, and 4 adds both to make 97. 33554439 is 2^25 + 7; the high bit marks raw flags and is
// dropped, which leaves 7. A code such as 9 that fits neither form gives 0.
INSTANTIATE_TEST_SUITE_P(Classic, DoorLocks,
                         testing::Values(AreaLockCase{"None", "0", 0}, AreaLockCase{"Door", "1", 1},
                                         AreaLockCase{"Locked", "2", 33}, AreaLockCase{"Pickproof", "3", 65},
                                         AreaLockCase{"Both", "4", 97}, AreaLockCase{"RawBits", "33554439", 7},
                                         AreaLockCase{"Other", "9", 0}),
                         [](const testing::TestParamInfo<AreaLockCase>& info) { return info.param.name; });

TEST_F(ClassicArea, RoomLinesAndRates)
{
    // Both D0 blocks describe the same direction, the first leading to 9041 and the second to
    // 9042.
    load("room.are", header() + "#ROOMS\n" +
                         room(9040, "H 150\nM 50\nO Ivan~\nE\nsign~\nRead me.\n~\nD0\n~\n~\n1 0 9041\n"
                                    "D0\n~\n~\n2 0 9042\n") +
                         "#0\n#$\n");
    ROOM_INDEX_DATA* r = get_room_index(9040);
    EXPECT_EQ(r->heal_rate, 150);
    EXPECT_EQ(r->mana_rate, 50);
    EXPECT_STREQ(r->owner_text.c_str(), "Ivan");
    ASSERT_NE(r->extra_descr, nullptr);
    EXPECT_STREQ(r->extra_descr->keyword, "sign");
    ASSERT_NE(r->exit[0], nullptr);
    EXPECT_EQ(r->exit[0]->vnum, 9042) << "a second exit of one door replaces the first";
}

TEST_F(ClassicArea, ForestRoomGrowsItsWildForest)
{
    // Written out by hand because room() fixes the sector at 1, and this room needs sector 3. Room
    // 9046 is the counterexample that must stay without a forest.
    const std::string forest_room = "#9045\nA wood~\nTrees.\n~\n0 0 3\nS\n";
    load("wood.are", header() + "#ROOMS\n" + forest_room + room(9046) + "#0\n#$\n");
    ROOM_INDEX_DATA* wood = get_room_index(9045);
    ASSERT_NE(wood->forest, nullptr);
    EXPECT_EQ(wood->forest->room, wood);
    EXPECT_EQ(wood->forest->state, FOREST_WILD);
    EXPECT_EQ(wood->forest->saved_sector, SECT_FOREST);
    EXPECT_EQ(get_room_index(9046)->forest, nullptr);
}

TEST_F(ClassicArea, PortalKeepsTheFirstAndTheLastFiveNumbers)
{
    load("portal.are", header() + "#OBJECTS\n#9060\nportal~\na portal~\nA portal shimmers.~\nenergy~\nportal "
                                  "0 0\n7 1 2 3 4 10 20 30 40 50\n12 0 0 P\n#0\n#$\n");
    OBJ_INDEX_DATA* proto = get_obj_index(9060);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->charges, 7);
    const std::vector<int> values(proto->value, proto->value + 5);
    EXPECT_EQ(values, (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(proto->level, 12);
    EXPECT_EQ(proto->condition, 100);
    EXPECT_TRUE(proto->new_format);
    // The bit lies above the range of a 32-bit int, so the shifted constant must be a 64-bit one.
    EXPECT_TRUE(proto->extra_flags & (1LL << 36)) << "no_resets until a reset makes one";
    EXPECT_EQ(proto->limit, -1);
}

TEST_F(ClassicArea, WeaponAndStaffValues)
{
    load("weapon.are", header() + "#OBJECTS\n#9061\nsword~\na sword~\nA sword.~\nsteel~\nweapon 0 0\n"
                                  "sword 0 3 slash 0\n150 10 100 A\n#9062\nstaff~\na staff~\nA staff.~\noak~\n"
                                  "staff 0 0\n10 5 4 fireball fireball\n5 10 100 R\n#0\n#$\n");
    OBJ_INDEX_DATA* sword = get_obj_index(9061);
    // The number 60 appears nowhere in the record, so it is worked out by the loader and not
    // copied.
    EXPECT_EQ(sword->value[1], 60);
    // The file gives level 150, which is lowered to 110. The condition letter A stands for 75, and
    // R on the staff for 0.
    EXPECT_EQ(sword->level, 110);
    EXPECT_EQ(sword->condition, 75);
    OBJ_INDEX_DATA* staff = get_obj_index(9062);
    EXPECT_EQ(staff->item_type, 3) << "a staff becomes a wand";
    // A staff's charges come from the third number of its value line, whereas the portal's come
    // from the first.
    EXPECT_EQ(staff->charges, 4);
    EXPECT_EQ(staff->condition, 0);
}

// Resets are added by hand: their section has a reader of its own.
RESET_DATA* add_reset(ROOM_INDEX_DATA* room, char command, int arg1)
{
    RESET_DATA* reset = NEW_RECORD RESET_DATA;
    reset->command = command;
    reset->arg1 = arg1;
    // Walking a pointer to the link itself lets an empty list and a filled one take the same path.
    // Adding at the tail keeps the resets in call order, which the shop test depends on. The walk
    // relies on a new record's next being null.
    RESET_DATA** tail = &room->resets;
    while (*tail)
        tail = &(*tail)->next;
    *tail = reset;
    return reset;
}

// Gives the command letters in list order, so a whole reset list can be compared with one short
// string.
std::string commands(ROOM_INDEX_DATA* room)
{
    std::string out;
    for (RESET_DATA* reset = room->resets; reset; reset = reset->next)
        out += reset->command;
    return out;
}

TEST_F(ClassicArea, ShopTurnsGivenObjectsIntoStockUpToTheNextObjectReset)
{
    load("shop.are", header() + "#MOBILES\n" + mobile(9070) + mobile(9071) + "#0\n#ROOMS\n" + room(9070) +
                         room(9071) + "#0\n#$\n");
    // Rooms are listed newest first.
    ROOM_INDEX_DATA* first = area_last->rooms;
    // Since the newest room comes first, first is room 9071 and second is room 9070.
    ROOM_INDEX_DATA* second = first->next_in_area;
    add_reset(first, 'M', 9070);
    add_reset(first, 'G', 1);
    add_reset(first, 'G', 2);
    add_reset(first, 'O', 3);
    add_reset(first, 'G', 4);
    add_reset(second, 'M', 9071);
    add_reset(second, 'G', 5);
    // The resets must be in place before this load, because reading #SHOPS is what rewrites them.
    // In the first room the two G resets after M 9070 become S, the O ends the run, and the G
    // after it stays as it was. Words after the closing hour, such as "keeper", are skipped.
    load("shop2.are", "#SHOPS\n9070 1 2 3 4 5 120 80 6 22 keeper\n9071 0 0 0 0 0 100 100 0 23\n0\n#$\n");

    EXPECT_EQ(commands(first), "MSSOG");
    EXPECT_EQ(commands(second), "MG") << "another mobile's M reset came first";
    MOB_INDEX_DATA* keeper = get_mob_index(9070);
    ASSERT_NE(keeper->shop, nullptr);
    EXPECT_EQ(keeper->shop->profit_buy, 120);
    EXPECT_EQ(keeper->shop->close_hour, 22);
    // The mobile record says level 5 and no immunities; becoming a shopkeeper raises the level and
    // adds the four low immunity bits and detect invis.
    EXPECT_EQ(keeper->level, 101);
    EXPECT_EQ(keeper->imm_flags & 0xF, 0xF);
    EXPECT_GE(keeper->spells.find(skill_index(nullptr, "detect invis", false)), 0);
}

// The old format has no race field. "wolf old" finds the wolf race through its first word, while
// "thing" matches no race and gets default parts. The fixed random value keeps the rolled fields
// predictable.
TEST_F(ClassicArea, OldMobileTakesItsRaceFromTheFirstKeyword)
{
    random_set_override(2);
    load("old.are", header() + "#MOBOLD\n#9080\nwolf old~\nan old wolf~\nan old wolf.\n~\nold.\n~\n0 0 0 S\n"
                               "7 0 0 0d0+0 0d0+0 2000 0 1 0 2\n#9081\nthing~\na thing~\na thing.\n~\n.\n~\n"
                               "0 0 0 S\n3 0 0 0d0+0 0d0+0 0 0 8 8 1\n#0\n#$\n");
    MOB_INDEX_DATA* wolf = get_mob_index(9080);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->race, world.wolf_race);
    // Both mobiles receive the bits 0x2030. The wolf also gets 0x20000 and its race's flags, the
    // thing 0x100000.
    EXPECT_EQ(wolf->off_flags, world.wolf_race->off_flags | 0x22030);
    EXPECT_EQ(wolf->attack_type, 7);
    EXPECT_EQ(wolf->start_pos, 8) << "positions below 4 become standing";
    EXPECT_EQ(wolf->wealth, 1);
    EXPECT_EQ(wolf->size, 2);
    MOB_INDEX_DATA* thing = get_mob_index(9081);
    EXPECT_EQ(thing->off_flags, 0x102030);
    EXPECT_EQ(thing->parts, 0x3F);
}

TEST_F(ClassicArea, SpecialsAttachFeaturesByName)
{
    // The text after spec_thief is ignored up to the end of the line, and the shorter name
    // spec_kill is accepted for spec_kill_questor.
    load("specials.are", header() + "#MOBILES\n" + mobile(9090) + mobile(9091) + "#0\n#SPECIALS\n* a comment\n"
                                "M 9090 spec_thief   the thief\nM 9090 spec_kill\nM 9091 spec_alchemy\nS\n#$\n");
    MOB_INDEX_DATA* proto = get_mob_index(9090);
    ASSERT_EQ(proto->specials.size(), 2);
    // The features are set up as they are read: questors stay put, and the
    // alchemist opens a shop of its own.
    EXPECT_EQ(proto->act & 0x3, 0x3);
    EXPECT_EQ(proto->shop, nullptr);
    MOB_INDEX_DATA* alchemist = get_mob_index(9091);
    ASSERT_NE(alchemist->shop, nullptr);
    EXPECT_EQ(alchemist->shop->buy_type[0], 26);
    EXPECT_STREQ(feature_name(proto->specials[1]), "spec_kill_questor");
    char text[128];
    proto->specials.to_text(text, sizeof text);
    EXPECT_STREQ(text, "spec_thief spec_kill_questor");
    // The list holds pointers to shared feature objects, so comparing addresses is enough to
    // identify one.
    EXPECT_EQ(proto->specials[0], &feature_thief);
}

// The order of the calls matters. "spec_steal" resolves to spec_steal_questor, so the full name is
// then a repeat, and spec_heal_questor is refused as a second questor. The guard is no questor and
// still fits, which leaves two entries.
TEST(MobileFeatures, RefusesUnknownRepeatedAndSecondQuestor)
{
    LogCapture log;
    FEATURES list;
    EXPECT_TRUE(list.add("spec_steal"));
    EXPECT_FALSE(list.add("spec_nothing"));
    EXPECT_FALSE(list.add("spec_steal_questor"));
    EXPECT_FALSE(list.add("spec_heal_questor"));
    EXPECT_TRUE(list.add("spec_guard"));
    EXPECT_EQ(list.size(), 2);
    const std::string text = log.text();
    EXPECT_NE(text.find("FEATURES::add: Feature 'spec_nothing' is unknown"), std::string::npos);
    EXPECT_NE(text.find("FEATURES::add: Feature 'spec_steal_questor' already present"), std::string::npos);
    EXPECT_NE(text.find("FEATURES::add: Duplicate questor features"), std::string::npos);
}

// A file that cannot be opened is only logged and the list of areas is unchanged, unlike the
// malformed files below, which end the process.
TEST_F(ClassicArea, MissingFileIsWarnedAndSkipped)
{
    LogCapture log;
    AREA_DATA* before = area_last;
    load_area_file("no-such.are");
    EXPECT_EQ(area_last, before);
    EXPECT_NE(log.text().find("Boot_db: unable to open file no-such.are."), std::string::npos);
}

// The text field is looked for in the shutdown file, not in the error output of the process.
struct AreaFatalCase {
    const char* name;
    const char* body; // after a header
    const char* text;
};

void PrintTo(const AreaFatalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClassicFatal : public ClassicArea, public testing::WithParamInterface<AreaFatalCase> {};

TEST_P(ClassicFatal, EndsTheProcess)
{
    const std::string text = header() + GetParam().body;
    // The load runs in a child process, so its exit does not end the test run and its changes in
    // memory are lost. The empty pattern accepts whatever the child prints; the real check is the
    // message it leaves in the shutdown file.
    EXPECT_EXIT(load("fatal.are", text), testing::ExitedWithCode(1), "");
    const char* shutdown = mud.path[PATH_SHUTDOWN_FILE] ? mud.path[PATH_SHUTDOWN_FILE] : "shutdown.txt";
    EXPECT_NE(read_file(shutdown).find(GetParam().text), std::string::npos) << read_file(shutdown);
}

// Most bodies hold a single fault in otherwise minimal text. DuplicateRoom defines 3001 only once
// and relies on TinyWorld having that room already, and EventsWithoutEnd stops at "#" without the
// "~" that would close the script.
INSTANTIATE_TEST_SUITE_P(
    Classic, ClassicFatal,
    testing::Values(AreaFatalCase{"BadSection", "#NOTHING\n#$\n", "Boot_db: bad section name."},
                    AreaFatalCase{"NoHash", "ROOMS\n", "Boot_db: # not found."},
                    AreaFatalCase{"BadDoor", "#ROOMS\n#9001\nx~\ny~\n0 0 0\nD7\n~\n~\n0 0 0\nS\n#0\n#$\n",
                              "Fread_rooms: bad door number."},
                    AreaFatalCase{"UnknownRoomLine", "#ROOMS\n#9001\nx~\ny~\n0 0 0\nQ\n#0\n#$\n",
                              "Load_rooms: unknown flag"},
                    AreaFatalCase{"FlagKind", "#MOBILES\n#9001\nw~\nw~\nw\n~\nw\n~\nwolf~\n0 0 0 0\n1 0 1d1+0 1d1+0 "
                                          "1d1+0 bite\n0 0 0 0\n0 0 0 0\nstand stand male 0\n0 0 medium x\n"
                                          "F zzz 1\n#0\n#$\n",
                              "Flag remove: flag not found."},
                    AreaFatalCase{"BadShop", "#SHOPS\n9999 0 0 0 0 0 100 100 0 23\n0\n#$\n", "Load_shops: bad shop."},
                    AreaFatalCase{"BadSpecial", "#SPECIALS\nQ\nS\n#$\n", "Load_specials: letter not *MS."},
                    AreaFatalCase{"ProgramWithoutHash", "#MOBPROGS\n9001\n", "Load_progs: # not found."},
                    AreaFatalCase{"RefusedTrigger", "#MOBILES\n#9001\nw~\nw~\nw\n~\nw\n~\nwolf~\n0 0 0 0\n1 0 1d1+0 "
                                                    "1d1+0 1d1+0 bite\n0 0 0 0\n0 0 0 0\nstand stand male 0\n0 0 "
                                                    "medium x\nM greet 9001 40~\n#0\n#$\n",
                              "!pMobIndex->events->AddTrigger(str)"},
                    AreaFatalCase{"EventsWithoutEnd", "#EVENTS\nfunction f() end\n#", "load_events: unexpected EOF"},
                    AreaFatalCase{"DuplicateRoom", "#ROOMS\n#3001\nx~\ny~\n0 0 0\nS\n#0\n#$\n",
                              "Load_rooms: vnum duplicated."}),
    [](const testing::TestParamInfo<AreaFatalCase>& info) { return info.param.name; });

class AreasCommand : public ClassicArea {
protected:
    // The vnums are 0 because these tests look only at levels, names and flags. The flags are
    // overwritten as a whole, so pass every bit the area should have.
    AREA_DATA* add(const char* name, int low, int high, int64_t flags)
    {
        AREA_DATA* area = world.add_area(name, name, 0, 0);
        area->min_level = low;
        area->max_level = high;
        area->flags = flags;
        return area;
    }

    std::string run(CHAR_DATA* ch, const char* argument)
    {
        // The capture must be attached before the command runs. The argument is copied because
        // do_areas takes a writable buffer; text beyond 63 characters is cut off.
        OutputCapture output;
        output.attach(ch);
        char line[64];
        snprintf(line, sizeof line, "%s", argument);
        do_areas(ch, line);
        return output.text(ch);
    }
};

TEST_F(AreasCommand, ListsAreasMeetingTheLevelRangeSortedByName)
{
    // The two areas of the world are set to 1-5, outside the range 10-20. Of the added ones, Caves
    // (15-40) and Valley (8-12) overlap it, Peaks starts at 21, and Secret fits but is hidden.
    world.city->min_level = world.forest->min_level = 1;
    world.city->max_level = world.forest->max_level = 5;
    add("{gValley (new)", 8, 12, 0);
    add("Caves", 15, 40, 0);
    add("Peaks", 21, 50, 0);
    add("Secret", 10, 20, 0x200); // hidden

    const std::string shown = run(world.ivan, "10 20");
    EXPECT_EQ(shown, " 15-40  Caves            \r\n"
                     "  8-12  Valley (new)            \r\n"
                     "\r\nВсего подключено 2 арии.\r\n")
        << shown;
    // A single number does not filter by level: even the 1-5 areas are counted. Five is the two
    // areas of the world plus Valley, Caves and Peaks, with Secret still left out.
    const std::string all = run(world.ivan, "10");
    EXPECT_NE(all.find("Всего подключено 5 арий."), std::string::npos) << all;
}

TEST_F(AreasCommand, TestingAreasWarnMortalsAndImmortalsSeeFlags)
{
    // One testing area is enough to bring up the warning for a mortal, while the hidden one must
    // not appear in that list at all.
    world.city->flags = 0x40; // testing
    add("Secret", 10, 20, 0x200);
    CHAR_DATA* god = world.add_player("Odin", "Один||а|у|а|ом|е", SEX_MALE, 105, world.square);

    const std::string mortal = run(world.ivan, "");
    EXPECT_NE(mortal.find("Тестируется"), std::string::npos) << mortal;
    EXPECT_NE(mortal.find("Внимание! Предметы, добытые в ариях"), std::string::npos);
    EXPECT_EQ(mortal.find("Secret"), std::string::npos);

    const std::string immortal = run(god, "");
    EXPECT_NE(immortal.find("Secret"), std::string::npos) << immortal;
    EXPECT_NE(immortal.find("hidden"), std::string::npos);
    EXPECT_EQ(immortal.find("Внимание!"), std::string::npos);
    // The count includes the hidden area for an immortal: the two areas of the world and Secret
    // make three.
    EXPECT_NE(immortal.find("Всего подключено 3 арии."), std::string::npos);
}

} // namespace
