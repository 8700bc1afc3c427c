/*
 * Pins down the text and table forms of affect records and object flag names with exact expected
 * strings and field values. Records are built with make_affect, pushed on an AFFECT_LIST and then
 * written, read back or shown. Small helpers turn a list into a string or a string into a list
 * through a FileText, so no test handles a file format by itself. The table tests share the global
 * skill_table, whose labels a fixture replaces for each test. The last tests cover the object
 * side: keys written per apply, and the names of flag words and item types.
 */
#include "affects.h"

#include "character.h"
#include "fout.h"
#include "lookup.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"

#include "support/affect_record.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/scratch_file.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int sn(const char* name) { return skill_index(nullptr, name, false); }

// Goes through a FileText because the list writes to a C file handle; all() then gives back the
// text for an exact comparison.
std::string written(const AFFECT_LIST& list)
{
    FileText file;
    list.fwrite(file.fp());
    return file.all();
}

// Reads every "Affect" line of text, the first one restarting the list.
AFFECT_LIST read_lines(const std::string& text, int version)
{
    // The file word is consumed here and the rest of the line by fread_affect. The word itself
    // isn't compared with "Affect", so the text must hold nothing but such lines, or the two
    // readers fall out of step.
    FileText file(text);
    AFFECT_LIST list;
    bool restart = true;
    // Fifteen characters plus the terminating zero, matching the %15s limit below.
    char word[16];
    while (fscanf(file.fp(), "%15s", word) == 1) {
        list.fread_affect(file.fp(), restart, version);
        restart = false;
    }
    return list;
}

TEST(AffectLines, WrittenTextsAreExact)
{
    AFFECT_LIST list;
    list.push(make_affect(sn("sanctuary"), AFFECT_FROM_SPELL, 300, 30, APPLY_NONE, 0));
    // The modifier 7 is there to be lost: a bit record is written with 0 in that column and its
    // bits as letters. Bit 0 gives A, bit 3 gives D, and bit 52 lies past the 52 Latin letters and
    // gives the byte E0. The ULL suffix matters, since shifting a 32-bit one by 52 is undefined.
    list.push(make_affect(sn("blindness"), AFFECT_FROM_SPELL, -1, 5, APPLY_AFFECT_BITS, 7, 0x1 | 0x8 | (1ULL << 52)));
    list.push(make_affect(sn("armor"), AFFECT_FROM_SPELL, 40, 12, APPLY_AC, -20));
    // Type-0 records of a prototype are not the player's to save; runes are.
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 1, APPLY_HITROLL, 2));
    list.push(make_affect(0, AFFECT_FROM_RUNE, -1, 1, APPLY_DAMROLL, 3));
    // The columns are origin, duration, level, apply, modifier, bits and skill name. Five records
    // go in and four lines come out, as the type-0 nature record is skipped. The rune also has
    // type 0 but is kept, under the name 'reserved'.
    EXPECT_EQ(written(list), "Affect          2 300  30    0   0 0 'sanctuary'\n"
                             "Affect          2  -1   5 2000   0 AD\xE0 'blindness'\n"
                             "Affect          2  40  12   17 -20 0 'armor'\n"
                             "Affect     131072  -1   1   19   3 0 'reserved'\n");
}

TEST(AffectLines, EveryBitOfABitRecordRoundTrips)
{
    const int bless = sn("bless");
    for (int bit = 0; bit < 64; ++bit) {
        SCOPED_TRACE(bit);
        AFFECT_LIST list;
        // One bit at a time, so a letter that is missing or shared by two bits fails with its own
        // number in the trace. The modifier is 0, the value the writer puts out for a bit record
        // anyway.
        list.push(make_affect(bless, AFFECT_FROM_SPELL, 100, 10, APPLY_OBJECT_BITS, 0, 1ULL << bit));
        const AFFECT_LIST back = read_lines(written(list), 32);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_TRUE(back[0] == list[0]);
    }
}

// One line of a player file: stored is the modifier in the text, loaded the one expected in the
// record after reading as the given version.
struct OldSign {
    int version;
    int apply;
    int stored;
    int loaded;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OldSign; without it a failure prints the raw bytes of the struct.
void PrintTo(const OldSign& c, std::ostream* os)
{
    *os << "version " << c.version << " apply " << c.apply;
}

class AffectLinesOldSign : public testing::TestWithParam<OldSign> {};

// The sign flips only below version 32, and only for some applies. Armour stored as -10 loads as
// 10 from version 31 but stays -10 from version 32. Applies 20, 22 and 24 flip as well, while
// hitroll and 25 on either side of them keep their sign.
TEST_P(AffectLinesOldSign, ArmourAndSavesOfOldFilesAreNegated)
{
    const OldSign& c = GetParam();
    const std::string line = "Affect 2 10 10 " + std::to_string(c.apply) + " " + std::to_string(c.stored) + " 0 'armor'\n";
    const AFFECT_LIST list = read_lines(line, c.version);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].apply, c.apply);
    EXPECT_EQ(list[0].modifier, c.loaded);
}

INSTANTIATE_TEST_SUITE_P(Versions, AffectLinesOldSign,
                         testing::Values(OldSign{31, APPLY_AC, -10, 10}, OldSign{32, APPLY_AC, -10, -10},
                                         OldSign{31, 22, 5, -5}, OldSign{31, 24, 5, -5}, OldSign{31, 20, -3, 3},
                                         OldSign{31, APPLY_HITROLL, 3, 3}, OldSign{31, 25, 4, 4}),
                         [](const testing::TestParamInfo<OldSign>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the sign is spelled out: version 31, apply 17, stored
                             // -10 becomes v31_apply17_minus10.
                             return "v" + std::to_string(info.param.version) + "_apply" +
                                    std::to_string(info.param.apply) + "_" +
                                    (info.param.stored < 0 ? "minus" : "plus") +
                                    std::to_string(std::abs(info.param.stored));
                         });

// -1 is the single value for a permanent affect in memory, so a stored -7 is normalised on
// loading.
TEST(AffectLines, NegativeDurationsLoadAsPermanent)
{
    const AFFECT_LIST list = read_lines("Affect 2 -7 10 0 0 0 'armor'\n", 32);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].duration, -1);
}

// Three lines with unknown names, told apart by origin. Origin 2, a spell, is logged and dropped;
// origins 131072 and 1 are kept. The rune's record gets type 0, so its apply still works without a
// skill.
TEST(AffectLines, UnknownSkillsAreDroppedUnlessRuneOrUnknownOrigin)
{
    LogCapture log;
    const AFFECT_LIST list = read_lines("Affect 2 10 10 0 0 0 'no such art'\n"
                                        "Affect 131072 -1 10 18 2 0 'no such rune'\n"
                                        "Affect 1 -1 10 19 1 0 'lost'\n",
                                        32);
    EXPECT_NE(log.text().find("Fread_char: unknown skill no such art."), std::string::npos);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].type, 0);
    EXPECT_EQ(list[0].apply, APPLY_HITROLL);
    EXPECT_EQ(list[1].apply, APPLY_DAMROLL);
}

// Five lines give three records. The second copy of the group repeats a flag record and its
// hitroll line, and both are dropped; the last line has the same skill and apply but another
// letter, D, so it counts as new. C is bit 2, hence 0x4, and D is bit 3, hence 0x8.
TEST(AffectLines, RepeatedNatureFlagGroupsLoadOnce)
{
    const std::string group = "Affect 32768 -1 10 2004 0 C 'bless'\n"
                              "Affect 32768 -1 10 18 2 0 'bless'\n";
    const AFFECT_LIST list = read_lines(group + group + "Affect 32768 -1 10 2004 0 D 'bless'\n", 32);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].bitvector, 0x4u);
    EXPECT_EQ(list[1].apply, APPLY_HITROLL);
    EXPECT_EQ(list[2].bitvector, 0x8u);

    // A restart forgets what was seen.
    EXPECT_EQ(read_lines(group, 32).size(), 2u);
}

// The first pair is what the object file holds, the second what the record must hold after
// reading.
struct ALine {
    int apply;
    int modifier;
    int stored_apply;
    int stored_modifier;
};

void PrintTo(const ALine& c, std::ostream* os)
{
    *os << "apply " << c.apply << " modifier " << c.modifier;
}

class ClassicALine : public testing::TestWithParam<ALine> {};

// The text starts after the line's letter, with just the apply and the modifier. Type, origin and
// duration are fixed by the reader, and the level is the one passed in, here 17. Armour and saves
// change sign, and applies 22 and 24 are folded into 20: "22 4" is stored as apply 20 with -4.
TEST_P(ClassicALine, RecordIsPermanentNatureAtObjectLevel)
{
    const ALine& c = GetParam();
    FileText file(std::to_string(c.apply) + " " + std::to_string(c.modifier) + "\n");
    AFFECT_LIST list;
    read_obj_A_line(list, file.fp(), 17);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0] == make_affect(0, AFFECT_FROM_NATURE, -1, 17, c.stored_apply, c.stored_modifier));
}

INSTANTIATE_TEST_SUITE_P(Applies, ClassicALine,
                         testing::Values(ALine{APPLY_HITROLL, 2, APPLY_HITROLL, 2}, ALine{APPLY_AC, 10, APPLY_AC, -10},
                                         ALine{20, -3, 20, 3}, ALine{22, 4, 20, -4}, ALine{24, 1, 20, -1}),
                         [](const testing::TestParamInfo<ALine>& info) {
                             return "apply" + std::to_string(info.param.apply);
                         });

// Each call consumes one line, so two calls share the file position. In "A 18 2 AD" the letters
// are bits 0 and 3, which become spell records for blindness and detect invis, followed by apply
// 18 with modifier 2. In "D 0 5 E" the modifier 5 is dropped along with the zero location. The
// order of the records is part of the check.
TEST(ClassicFLine, AffectLetterGrantsSpellsThenTheLocation)
{
    FileText file("A 18 2 AD\nD 0 5 E\n");
    AFFECT_LIST list;
    load_obj_F_tag(list, file.fp(), 9);
    load_obj_F_tag(list, file.fp(), 9);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0] == make_affect(0, AFFECT_FROM_NATURE, -1, 9, APPLY_SPELL, sn("blindness")));
    EXPECT_TRUE(list[1] == make_affect(0, AFFECT_FROM_NATURE, -1, 9, APPLY_SPELL, sn("detect invis")));
    EXPECT_TRUE(list[2] == make_affect(0, AFFECT_FROM_NATURE, -1, 9, APPLY_HITROLL, 2));
    // A zero location adds no numeric record.
    EXPECT_TRUE(list[3] == make_affect(0, AFFECT_FROM_NATURE, -1, 9, APPLY_SPELL, sn("detect magic")));
}

// I, R and V choose the immune, resist or vulnerable apply, and the letters become its bits: C is
// 0x4, AB is 0x3, E is 0x10. The V line has a nonzero location and modifier, 3 and 4, yet the
// count stays at three, so no numeric record is made for it.
TEST(ClassicFLine, KindLettersAddOneBitRecord)
{
    FileText file("I 0 0 C\nR 0 0 AB\nV 3 4 E\n");
    AFFECT_LIST list;
    for (int i = 0; i < 3; ++i)
        load_obj_F_tag(list, file.fp(), 4);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0] == make_affect(0, AFFECT_FROM_NATURE, -1, 4, APPLY_IMMUNE_BITS, 0, 0x4));
    EXPECT_TRUE(list[1] == make_affect(0, AFFECT_FROM_NATURE, -1, 4, APPLY_RESIST_BITS, 0, 0x3));
    EXPECT_TRUE(list[2] == make_affect(0, AFFECT_FROM_NATURE, -1, 4, APPLY_VULN_BITS, 0, 0x10));
}

// EXPECT_EXIT runs the block in a child process, so the exit does not end the test program. The
// suite name ends in DeathTest, which makes googletest run it ahead of the ordinary suites.
TEST(ClassicFLineDeathTest, AnyOtherLetterEndsTheProcess)
{
    EXPECT_EXIT(
        {
            FileText file("X 0 0 A\n");
            AFFECT_LIST list;
            load_obj_F_tag(list, file.fp(), 1);
        },
        testing::ExitedWithCode(1), "");
}

TEST(AffectValues, LocationNamesAndValueTexts)
{
    EXPECT_STREQ(Affect_location_name(false, APPLY_HITROLL), "HR");
    EXPECT_STREQ(Affect_location_name(true, APPLY_AC), "Броня");
    {
        // The inner block limits the capture to this one lookup.
        LogCapture log;
        EXPECT_STREQ(Affect_location_name(false, 9999), "unknown");
        EXPECT_NE(log.text().find("Affect_location_name: unknown location 9999."), std::string::npos);
    }
    // Numbers are signed and padded to five characters, which keeps the value column aligned in
    // the list form.
    EXPECT_STREQ(make_affect(0, 0, -1, 1, APPLY_HITROLL, 3).value_text(nullptr), "   +3");
    EXPECT_STREQ(make_affect(0, 0, -1, 1, APPLY_AC, -20).value_text(nullptr), "  -20");
    EXPECT_STREQ(make_affect(0, 0, -1, 1, APPLY_SPELL, sn("sanctuary")).value_text(nullptr), "sanctuary");
    // A null result means there is no value to print, so callers have to test for it. Spell number
    // 0 and weapon runes both give null.
    EXPECT_EQ(make_affect(0, 0, -1, 1, APPLY_SPELL, 0).value_text(nullptr), nullptr);
    EXPECT_STREQ(make_affect(0, 0, -1, 1, APPLY_AFFECT_BITS, 0, 0x1).value_text(nullptr), "blind");
    EXPECT_EQ(make_affect(0, 0, -1, 1, APPLY_WEAPON_RUNE, 0, 0x1).value_text(nullptr), nullptr);
}

} // namespace

namespace {

// Durations count 240 units to a tick and 4 to a second: 300 is shown as 75 seconds, 480 as 2
// ticks, and -1 as permanent. The second armor record continues the group of the first, so its
// header is replaced by blanks of the same length. The hidden location still gets its header line,
// but its value and name appear only in the immortal form.
TEST(AffectShow, ListFormGroupsDurationsAndDetails)
{
    AFFECT_LIST list;
    list.push(make_affect(sn("sanctuary"), AFFECT_FROM_SPELL, 300, 30, APPLY_NONE, 0));
    list.push(make_affect(sn("armor"), AFFECT_FROM_SPELL, 480, 12, APPLY_AC, -20));
    list.push(make_affect(sn("armor"), AFFECT_FROM_SPELL, 480, 12, APPLY_HITROLL, 2));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 5, APPLY_SPELL, sn("sanctuary")));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 5, 7, 1)); // hidden location
    const std::string header_armor = "Эффект [              armor ]    2 тика ";
    EXPECT_EQ(std::string(list.show(nullptr, AFFECT_SHOW_RETURN).c_str()),
              "Эффект [          sanctuary ]   75 сек. \n" + header_armor + "  -20 AC    \n" +
                  std::string(header_armor.size(), ' ') + "   +2 HR    \n" +
                  "Эффект [              apply ] постоянный даёт spell sanctuary\n"
                  "Эффект [              apply ] постоянный\n");
    EXPECT_EQ(std::string(list.show(nullptr, AFFECT_SHOW_RETURN | AFFECT_SHOW_NO_KINDS | AFFECT_SHOW_ONLY_KINDS).c_str())
                  .find("даёт"),
              std::string::npos);
    const std::string immortal = list.show(nullptr, AFFECT_SHOW_RETURN | AFFECT_SHOW_IMMORTAL).c_str();
    EXPECT_NE(immortal.find(", level   5, origin: nature   "), std::string::npos);
    EXPECT_NE(immortal.find("  +1 *Class"), std::string::npos);
}

} // namespace

namespace {

// The table form, one line per entry; line ends dropped.
std::vector<std::string> table_lines(const AFFECT_LIST& list, CHAR_DATA* viewer)
{
    const std::string text = list.show(viewer, AFFECT_SHOW_TABLE | AFFECT_SHOW_RETURN).c_str();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The loop collects only text that ends in a line end, so a last line without one would vanish
    // from the result unnoticed; this check catches it.
    EXPECT_EQ(start, text.size()) << "the table ends with a line end";
    return lines;
}

// The cell of a table row, 1-based column.
std::string cell(const std::string& row, int column)
{
    // A cell takes 22 bytes, colour codes included, of which 14 are left when the four two-byte
    // codes are taken out. Column 4 therefore starts at byte 66. This fits the twelve body rows
    // only, as the heading and the closing line are built differently.
    return row.substr(size_t(column - 1) * 22, 22);
}

// Only these rows have labels, whatever the table gives the others.
class AffectTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every row is overwritten first, so labels from the real table cannot add cells that the
        // expectations don't list.
        for (SKILL_ENTRY& row : skill_table)
            row.short_name = row.rus_short_name = "";
        label("weaken", "weakness", "слабость");
        label("charm person", "charm", "charm");
        label("protection evil", "p-evil", "з-зла");
    }
    static void label(const char* skill, const char* english, const char* russian)
    {
        // The result of sn is used as an index unchecked, so the name must be one that skill_index
        // knows.
        skill_table[sn(skill)].short_name = english;
        skill_table[sn(skill)].rus_short_name = russian;
    }
    // As a member it is constructed before SetUp touches the table and destroyed after the test
    // body, so its lifetime spans all the label changes.
    SkillTableSnapshot snapshot;
};

// The part in brackets is a four-character code. 300 units give M75c, 100 give R25c, 480 give G>2,
// and -1 gives C***. 30000 units are 125 ticks, which do not fit in two digits and are shown as
// G>99. The two armor records share one cell.
TEST_F(AffectTable, FixedCellsAndDurationCodes)
{
    AFFECT_LIST list;
    list.push(make_affect(sn("sanctuary"), AFFECT_FROM_SPELL, 300, 30, APPLY_NONE, 0));
    list.push(make_affect(sn("detect invis"), AFFECT_FROM_SPELL, 480, 30, APPLY_NONE, 0));
    list.push(make_affect(sn("fly"), AFFECT_FROM_SPELL, -1, 30, APPLY_NONE, 0));
    list.push(make_affect(sn("haste"), AFFECT_FROM_SPELL, 100, 30, APPLY_NONE, 0));
    list.push(make_affect(sn("armor"), AFFECT_FROM_SPELL, 30000, 30, APPLY_AC, -20));
    list.push(make_affect(sn("armor"), AFFECT_FROM_SPELL, 30000, 30, APPLY_HITROLL, 1));
    const std::vector<std::string> lines = table_lines(list, nullptr);
    // Stops the test here on a wrong count, since the rows below are indexed without a check.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "{w==={w(Protect){w={w{w==={w(Detect){w==={w{w===={w(Super){w==={w==={w(Troubles){w={w{w={w{w==="
                        "(Other){w==={w=");
    EXPECT_EQ(lines[13], "{w===(Power)===={w==(Illusion)=={w===(Travel)==={w==(Troubles)=={w===(Other)====");
    // Five cells of 22 bytes each, whether an affect is on or not.
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(lines[size_t(row)].size(), 110u) << "row " << row;
    EXPECT_EQ(cell(lines[1], 1), "{w[{gM75c{w]{gSanc    ");
    EXPECT_EQ(cell(lines[1], 2), "{w[{gG>2 {w]{gD-inv   ");
    EXPECT_EQ(cell(lines[12], 3), "{w[{gC***{w]{gFly     ");
    EXPECT_EQ(cell(lines[10], 1), "{w[{gR25c{w]{gHaste   ");
    EXPECT_EQ(cell(lines[6], 1), "{w[{gG>99{w]{gArmor   ") << "beyond 99 ticks";
    EXPECT_EQ(cell(lines[3], 1), "{w[{D    {w]{DBless   ") << "a spell not on shows its name dimmed";
    EXPECT_EQ(cell(lines[1], 4), "{w[{D    {w]{D        ");
}

// Troubles is filled from the top: curse has no label and takes no row, so the row after weaken
// stays blank. 2400 units are 10 ticks and show as G>10, while 240 are exactly one tick and still
// show as seconds, M60c.
TEST_F(AffectTable, HarmfulSkillsGoToTroublesInRed)
{
    AFFECT_LIST list;
    list.push(make_affect(sn("weaken"), AFFECT_FROM_SPELL, 240, 30, APPLY_STR, -2));
    list.push(make_affect(sn("charm person"), AFFECT_FROM_SPELL, 2400, 30, APPLY_NONE, 0));
    list.push(make_affect(sn("curse"), AFFECT_FROM_SPELL, 2400, 30, APPLY_NONE, 0)); // no short name
    const std::vector<std::string> lines = table_lines(list, nullptr);
    ASSERT_EQ(lines.size(), 14u);
    // In table order: charm person comes before weaken.
    EXPECT_EQ(cell(lines[1], 4), "{w[{rG>10{w]{rCharm   ");
    EXPECT_EQ(cell(lines[2], 4), "{w[{rM60c{w]{rWeakne  ") << "cut to six letters";
    EXPECT_EQ(cell(lines[3], 4), "{w[{D    {w]{D        ");
}

// The caption of row 2 in the first column depends on the viewer's alignment, while its time comes
// from the affect. At 500 the dimmed name is shown without any affect; at 0 the protection evil
// affect shows its 75 seconds beside a blank name.
TEST_F(AffectTable, RussianViewerAndAlignmentCell)
{
    TinyWorld world; // Ivan reads Russian
    world.ivan->alignment = 500;
    AFFECT_LIST list;
    list.push(make_affect(sn("sanctuary"), AFFECT_FROM_SPELL, 300, 30, APPLY_NONE, 0));
    list.push(make_affect(sn("weaken"), AFFECT_FROM_SPELL, 240, 30, APPLY_STR, -2));
    const std::vector<std::string> lines = table_lines(list, world.ivan);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "{w===(Защита)==={w==(Ощущения)=={w===(Супер)===={w==(Проблемы)=={w===(Разное)===");
    EXPECT_EQ(cell(lines[1], 1), "{w[{gM75c{w]{gСвят    ");
    EXPECT_EQ(cell(lines[1], 4), "{w[{rM60c{w]{rСлабос  ");
    EXPECT_EQ(cell(lines[2], 1), "{w[{D    {w]{DЗ-зла   ") << "a good reader's alignment cell";

    world.ivan->alignment = 0;
    list.push(make_affect(sn("protection evil"), AFFECT_FROM_SPELL, 300, 30, APPLY_NONE, 0));
    EXPECT_EQ(cell(table_lines(list, world.ivan)[2], 1), "{w[{gM75c{w]{g        ") << "a neutral reader's";
}

TEST(LangText, ByTheReadersLanguage)
{
    TinyWorld world;
    EXPECT_STREQ(lang_text(world.ivan, "north", "север"), "север");
    // Without a reader the English text is used.
    EXPECT_STREQ(lang_text(nullptr, "north", "север"), "north");
}

// Affect keys of an object block: type-0 records summed per key, saving
// throws under one key, flag records joined, spells one line each.
TEST(ObjectAffectKeys, WrittenPerKey)
{
    AFFECT_LIST list;
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_HITROLL, 2));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_HITROLL, 3));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_SAVES, -2));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_SAVING_SPELL, -3));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_IMMUNE_BITS, 0, 0x10));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_IMMUNE_BITS, 0, 0x80));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_SPELL, sn("detect magic")));
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, 172, 5)); // spell damage, earth
    list.push(make_affect(sn("bless"), AFFECT_FROM_NATURE, -1, 10, APPLY_SAVES, 1)); // a spell's own group
    list.push(make_affect(0, AFFECT_FROM_NATURE, -1, 10, APPLY_OBJECT_BITS, 0, 0x1));
    LogCapture log;
    FOUT out;
    out.open("affect_keys.txt");
    write_obj_affect_keys(list, out);
    // The file has to be closed before it is read back, or buffered text could be missing from the
    // comparison.
    out.close(false);
    EXPECT_EQ(read_file("affect_keys.txt"), "apply_spell 'detect magic'\r\napply_hr 5\r\napply_svs -5\r\n"
                                            "apply_imm bash fire\r\napply_spelldmgearth 5\r\n");
    EXPECT_NE(log.text().find("Found unknown apply type: 2004"), std::string::npos) << log.text();
}

} // namespace

namespace {

// low and high are the two flag words, passed separately; russian picks the language of the names.
struct FlagNamesCase {
    const char* name;
    bool russian;
    uint32_t low, high;
    const char* expected;
};

} // namespace

// The second flag word is the high half of the same set: its bits must not
// be read as first-word bits or dropped.
TEST(ObjectFlagNames, ExtraFlagsOfBothWords)
{
    const FlagNamesCase cases[] = {
        {"first word", false, 0x1 | 0x2, 0, "glow, hum"},
        {"second word alone", false, 0, 0x2, "heap"},
        {"both words", false, 0x80, 0x80000, "nodrop, countheap"},
        {"russian", true, 0x1, 0, "светится"},
        {"nothing", false, 0, 0, "none"},
        {"nothing in russian", true, 0, 0, "нет"},
    };
    for (const FlagNamesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(extra_flag_names(c.russian, c.low, c.high), c.expected);
    }
}

// Since a blank separates the names, a name of two words has to carry an underscore, as in the
// Russian one for 0x400.
TEST(ObjectFlagNames, WearFlagsAreBlankSeparated)
{
    EXPECT_STREQ(wear_flag_names(false, 0x1 | 0x2 | 0x2000), "take finger wield");
    EXPECT_STREQ(wear_flag_names(true, 0x400 | 0x8000), "вокруг_тела хвост");
    EXPECT_STREQ(wear_flag_names(false, 0), "none");
}

// Numbers without a row, whether a gap such as 6 or out of range such as -1, give "none", and for
// -1 this holds in Russian too, unlike the empty flag sets above.
TEST(ObjectFlagNames, ItemTypes)
{
    EXPECT_STREQ(object_type_text(false, 5), "weapon");
    EXPECT_STREQ(object_type_text(true, 1), "светильник");
    EXPECT_STREQ(object_type_text(false, 40), "tail_weapon");
    EXPECT_STREQ(object_type_text(false, 6), "none") << "no row for 6";
    EXPECT_STREQ(object_type_text(true, -1), "none");
}
