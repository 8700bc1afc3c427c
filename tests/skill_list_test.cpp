/*
 * Checks SKILL_LIST, a list of skill numbers that is edited by text, searched and written back as
 * text. The parameterized suite seeds a list, applies one text under a log capture, then compares
 * the resulting order and the warning. The single tests cover numbers outside the table,
 * searching, the text form and its reading back. Names are looked up in the global skill table, so
 * the constants below have to match its rows.
 */
#include "skill_list.h"

#include "skills.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Numbers of the real table.
constexpr int ACID_BLAST = 1, ARMOR = 2, BLESS = 3, BURNING_HANDS = 5, FLY = 51;

// Pushes straight into skills, past add and op_sn, so duplicates and order come out as given:
// {ARMOR, BLESS, ARMOR} stays three entries.
SKILL_LIST list_of(std::initializer_list<int> numbers)
{
    SKILL_LIST list;
    for (int sn : numbers)
        list.skills.push_back(sn);
    return list;
}

std::vector<int> numbers(const SKILL_LIST& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.size(); ++i)
        out.push_back(list[i]);
    return out;
}

struct AddCase {
    const char* name;
    std::vector<int> before;
    bool adding;
    const char* text;
    bool unique;
    std::vector<int> after;
    const char* warning; // a text the log must show, or null for none
};

// GoogleTest finds this by argument type; without it a failing case would be printed as raw bytes.
void PrintTo(const AddCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkillListAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(SkillListAdd, TextGivesList)
{
    const AddCase& c = GetParam();
    SKILL_LIST list;
    for (int sn : c.before)
        list.skills.push_back(sn);
    LogCapture log;
    list.add(c.adding, c.text, c.unique);
    EXPECT_EQ(numbers(list), c.after);
    // A case without a warning forbids only log text that mentions SKILL_LIST, so unrelated output
    // does not fail it.
    if (c.warning)
        EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
    else
        EXPECT_EQ(log.text().find("SKILL_LIST"), std::string::npos) << log.text();
}

// With adding false each sign is inverted: "armor -fly +bless" on {ARMOR, BLESS} removes armor,
// adds fly and removes bless, which leaves {FLY}.
const AddCase add_cases[] = {
    {"UnderscoresQuotesAndRemoval", {}, true, "acid_blast 'burning hands' -fly", false, {ACID_BLAST, BURNING_HANDS},
     "SKILL_LIST::op_sn: attempt to remove already removed skill spell/skill 'fly'"},
    {"ZeroLeavesTheListAlone", {ARMOR}, true, "0", false, {ARMOR}, nullptr},
    {"PlusAddsMinusTakesTheFirst", {ARMOR, BLESS, ARMOR}, true, "+fly -armor", false, {BLESS, ARMOR, FLY}, nullptr},
    {"RemovingSwitchInvertsTheSigns", {ARMOR, BLESS}, false, "armor -fly +bless", false, {FLY}, nullptr},
    {"DuplicatesWithoutUnique", {}, true, "bless bless", false, {BLESS, BLESS}, nullptr},
    {"OneWithUnique", {BLESS}, true, "bless bless", true, {BLESS}, nullptr},
    {"UnknownNamesAreSkipped", {}, true, "nosuchskill armor", false, {ARMOR},
     "SKILL_LIST::add: unknown spell/skill 'nosuchskill'"},
    {"RowZeroIsNeverListed", {}, true, "reserved", false, {}, nullptr},
    {"RussianNames", {}, true, "поток_кислоты", false, {ACID_BLAST}, nullptr},
    {"AbbreviatedWords", {}, true, "ac_bl", false, {ACID_BLAST}, nullptr},
    {"BlanksOnly", {ARMOR}, true, "   ", false, {ARMOR}, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Texts, SkillListAdd, ::testing::ValuesIn(add_cases),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST(SkillList, NumbersOutsideTheTableAreIgnored)
{
    SKILL_LIST list;
    LogCapture log;
    for (int sn : {0, -3, 418, 1000})
        list.op_sn(true, sn, false);
    // On an empty list this must not log the already-removed warning that "-fly" earns above: a
    // number outside the table is dropped silently, not treated as a failed removal.
    list.op_sn(false, 1000, false);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(log.text().find("SKILL_LIST"), std::string::npos);
}

TEST(SkillList, FindGivesTheFirstPosition)
{
    SKILL_LIST list = list_of({ARMOR, BLESS, ARMOR});
    EXPECT_EQ(list.find(ARMOR), 0);
    EXPECT_EQ(list.find(BLESS), 1);
    EXPECT_EQ(list.find(FLY), -1);
}

TEST(SkillList, TextFormWithAndWithoutBase)
{
    SkillTableSnapshot snapshot;
    skill_table[ARMOR].rus_name = ""; // a row without a Russian name
    // Comparison with the base ignores order: {3, 2, 1} against {1, 2, 3} gives "0", the text that
    // add reads as no change.
    const SKILL_LIST base = list_of({ACID_BLAST, ARMOR, BLESS});
    const struct {
        const char* what;
        SKILL_LIST list;
        bool russian;
        const SKILL_LIST* base;
        const char* expected;
    } cases[] = {
        {"empty", SKILL_LIST{}, false, nullptr, "0"},
        {"names with a blank are quoted", list_of({ARMOR, ACID_BLAST, BURNING_HANDS}), false, nullptr,
         "armor 'acid blast' 'burning hands'"},
        {"Russian names, English where none", list_of({ACID_BLAST, ARMOR}), true, nullptr, "'поток кислоты' armor"},
        {"equal to the base", list_of({BLESS, ARMOR, ACID_BLAST}), false, &base, "0"},
        {"one lost from the base", list_of({ARMOR, BLESS}), false, &base, "'-acid blast'"},
        {"losses first, then gains", list_of({FLY, ARMOR}), false, &base, "'-acid blast' -bless fly"},
        {"empty against a base", SKILL_LIST{}, false, &base, "'-acid blast' -armor -bless"},
    };
    for (const auto& c : cases) {
        char text[256];
        c.list.to_text(c.russian, text, sizeof text, c.base);
        EXPECT_STREQ(text, c.expected) << c.what;
    }
}

// A list written against its base reads back from the base as itself.
TEST(SkillList, DifferenceReadsBack)
{
    const SKILL_LIST base = list_of({ACID_BLAST, ARMOR, BLESS});
    const SKILL_LIST list = list_of({ARMOR, BLESS, BURNING_HANDS, FLY});
    char text[256];
    list.to_text(false, text, sizeof text, &base);
    SKILL_LIST read = base;
    // The text removes acid blast and adds burning hands and fly, so {1, 2, 3} becomes {2, 3, 5,
    // 51}. The order matches only because the gains stand last in list.
    read.add(true, text, false);
    EXPECT_EQ(numbers(read), numbers(list)) << text;
}

// A short buffer ends the text at the first name that does not fit; a
// later shorter name must not take its place.
TEST(SkillList, ATextTooLongIsCutAtItsEnd)
{
    const SKILL_LIST list = list_of({ACID_BLAST, BURNING_HANDS, ARMOR});
    char text[32];
    // The filler reveals a write past the size passed below: byte 20 must still be 'x'.
    memset(text, 'x', sizeof text);
    LogCapture log;
    // Of the 20 bytes, the quoted acid blast takes 12. A blank and the quoted burning hands need
    // 16 more, while a blank and armor would still fit with the terminator.
    list.to_text(false, text, 20, nullptr);
    EXPECT_STREQ(text, "'acid blast'");
    EXPECT_EQ(text[20], 'x');
    EXPECT_NE(log.text().find("SKILL_LIST::to_text: no room for 'burning hands'"), std::string::npos);
}

} // namespace
