// The additional sheet, the resistance sheet and the worth line: colours by
// percent, empty columns, the magic line apart, the wrapped name blocks and
// the lines that only some characters get.
#include "handlers.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "affects.h"
#include "learning.h"
#include "mem.h"
#include "resist.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/world_over_tcp.h"

#include <gtest/gtest.h>

namespace {

// Ivan (level 10, reading Russian) and Maria in the square; no pager, so
// that a sheet comes whole.
class SheetsTest : public ::testing::Test {
protected:
    SheetsTest()
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            cap.attach(ch);
            // Zero lines turns the pager off. With it on, a long sheet could stop partway and the
            // comparisons of whole sheets would fail.
            ch->pcdata->lines = 0;
        }
    }

    // The handler takes a writable char*, so the argument is copied into a local buffer; text
    // beyond 255 characters would be cut.
    std::string run(bool (*handler)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument = "")
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        // Output left from earlier calls is thrown away here, so that the result holds only what
        // this handler sent.
        cap.take(ch);
        handler(ch, line);
        return cap.take(ch);
    }

    // Only "\r\n" ends a line. The reversed pair "\n\r" before the magic line stays at the head of
    // that line, and text ending in "\r\n" yields a last empty element: "a\r\nb\r\n" gives "a",
    // "b", "". Tests that index from the end count on that element.
    static std::vector<std::string> lines_of(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        lines.push_back(text.substr(start));
        return lines;
    }

    // The sheet's line for the Russian kind name; "" when none.
    static std::string kind_line(const std::string& sheet, const std::string& rus_name)
    {
        // rfind with position 0 tests only the start of the line. The second form finds the magic
        // line, which begins with "\n\r".
        for (const std::string& line : lines_of(sheet))
            if (line.rfind(rus_name, 0) == 0 || line.rfind("\n\r" + rus_name, 0) == 0)
                return line;
        return "";
    }

    // Members are destroyed in reverse order, so the capture goes before the world whose
    // characters it is attached to.
    TinyWorld w;
    OutputCapture cap;
};

// ---------------------------------------------------------------------------
// resistance

struct ColourCase {
    // The name becomes part of the test's name, the percent is written into the resistance, and
    // the colour is the code expected just before the number.
    const char* name;
    int percent;
    const char* colour;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name and not
// its bytes.
std::ostream& operator<<(std::ostream& out, const ColourCase& c)
{
    return out << c.name;
}

class ResistanceColourTest : public SheetsTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ResistanceColourTest, PercentIsColouredByItsBand)
{
    const ColourCase& c = GetParam();
    w.ivan->act |= PLR_COLOUR;
    w.ivan->resist[DAM_FIRE] = c.percent;
    char number[16];
    // The number is padded to four columns, and the colour has to stand before the padding: 75 is
    // looked for as the colour followed by "  75", -24 as the colour followed by " -24".
    snprintf(number, sizeof number, "%4d", c.percent);
    const std::string line = kind_line(run(do_resistance, w.ivan), "огонь");
    EXPECT_NE(line.find(ansi(c.colour) + number), std::string::npos) << line;
}

// The cases stand on both sides of each threshold. A threshold belongs to the band farther from
// zero: 25 is already {W while 24 is {w, and -25 is already {D while -24 is {w. Zero is not among
// them because it leaves the column empty.
const ColourCase sheets_colour_cases[] = {
    {"Full", 100, "{C"},         {"High75", 75, "{C"},        {"Good74", 74, "{G"},        {"Good50", 50, "{G"},
    {"Some49", 49, "{W"},        {"Some25", 25, "{W"},        {"Plain24", 24, "{w"},       {"PlainMinus24", -24, "{w"},
    {"WeakMinus25", -25, "{D"},  {"WeakMinus49", -49, "{D"},  {"BadMinus50", -50, "{r"},   {"BadMinus74", -74, "{r"},
    {"WorstMinus75", -75, "{R"},
};

// GoogleTest allows only letters, digits and underscores in these names and wants them unique,
// hence words like "Minus" in place of a sign.
INSTANTIATE_TEST_SUITE_P(Bands, ResistanceColourTest, ::testing::ValuesIn(sheets_colour_cases),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST_F(SheetsTest, ResistanceListsTheKindsInOrderWithMagicAfterAnEmptyLine)
{
    w.ivan->resist[DAM_FIRE] = 30;
    w.ivan->spell_damage[DAM_FIRE] = 7;
    // Magic gets spell damage but no resistance, which shows that each of its columns is left
    // empty independently of the other.
    w.ivan->spell_damage[DAM_MAGIC] = 3;
    const std::string sheet = run(do_resistance, w.ivan);

    // Zero leaves both number columns empty; the names take their 16
    // columns, the English one hidden from a Russian reader.
    const std::string blank(6 + 4 + 18 + 4, ' ');
    // A line is the 16 columns of the name, 6 blanks, 4 for the resistance, 18 blanks and 4 for
    // the spell damage. Fire with 30 and 7 fills both number fields, and magic with only 3 has 6 +
    // 4 + 18 blanks before its number. The closing empty string comes from the last "\r\n".
    const std::vector<std::string> expected = {
        "    Тип урона     Сопротивление (%)   Урон заклинаниями",
        "удар            " + blank,
        "укол            " + blank,
        "рубящий         " + blank,
        "белая           " + blank,
        "чёрная          " + blank,
        "огонь           " + std::string(6, ' ') + "  30" + std::string(18, ' ') + "   7",
        "холод           " + blank,
        "вода            " + blank,
        "кислота         " + blank,
        "земля           " + blank,
        "воздух          " + blank,
        "электричество   " + blank,
        "яд              " + blank,
        "болезнь         " + blank,
        "боль            " + blank,
        "разум           " + blank,
        "чары            " + blank,
        "энергия         " + blank,
        "свет            " + blank,
        "звук            " + blank,
        "\n\rмагия           " + std::string(6 + 4 + 18, ' ') + "   3",
        "",
    };
    EXPECT_EQ(lines_of(sheet), expected);
}

TEST_F(SheetsTest, EnglishReaderSeesTheEnglishKindNames)
{
    w.ivan->pcdata->config &= ~CONFIG_RUSCMD;
    const std::vector<std::string> lines = lines_of(run(do_resistance, w.ivan));
    // Fatal on purpose: the next check reads lines[1], the first kind after the heading.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 16), "bash            ");
    // 18 characters are the two of "\n\r" and the 16 columns of the name.
    EXPECT_EQ(kind_line(run(do_resistance, w.ivan), "\n\rmagic").substr(0, 18), "\n\rmagic           ");
}

TEST_F(SheetsTest, OnlyAnImmortalReadsAnothersResistances)
{
    // The two values differ, so the number found tells whose sheet was printed: 60 is Maria's, -10
    // Ivan's.
    w.maria->resist[DAM_COLD] = 60;
    w.ivan->resist[DAM_COLD] = -10;

    // A mortal's word is ignored: his own sheet.
    EXPECT_NE(kind_line(run(do_resistance, w.ivan, "Maria"), "холод").find(" -10"), std::string::npos);

    // Ivan stays the same character and only his level and trust rise, so the change of sheet
    // comes from his rank.
    w.ivan->level = w.ivan->trust = LEVEL_IMMORTAL + 3;
    EXPECT_NE(kind_line(run(do_resistance, w.ivan, "Maria"), "холод").find("  60"), std::string::npos);
    // Nobody of the name: nothing at all.
    EXPECT_EQ(run(do_resistance, w.ivan, "Nobodyhere"), "");
}

// ---------------------------------------------------------------------------
// oscore

// "     | label            : text...                                      |"
std::string block_line(const char* label, const std::string& text)
{
    char line[256];
    // The label takes 17 columns and the text 44. With the frame and blank before the label, the
    // first 25 characters end at the colon, which is what the wrap test uses to recognise a line
    // by its label alone.
    snprintf(line, sizeof line, "     | %-17s: %-44s |", label, text.c_str());
    return line;
}

// The list is stored as both of the character's name lists, and lines holds the pieces expected in
// the text column, without label, padding or frame.
struct WrapCase {
    const char* name;
    const char* list;
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const WrapCase& c)
{
    return out << c.name;
}

class OscoreWrapTest : public SheetsTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(OscoreWrapTest, NamesWrapAtTheLastBlankWithinTheColumn)
{
    const WrapCase& c = GetParam();
    // The two lists are held in different ways, one set through set_text and the other assigned,
    // but they must be wrapped alike, so both get the same text.
    set_text(w.ivan->remember, c.list);
    w.ivan->pcdata->remembered_by = c.list;
    const std::vector<std::string> sheet = lines_of(run(do_oscore, w.ivan));

    for (const char* label : {"Ты помнишь", "Тебя помнят"}) {
        std::vector<std::string> expected;
        // Only the first line carries the label; the lines that continue it have the label column
        // blank.
        for (size_t i = 0; i < c.lines.size(); i++)
            expected.push_back(block_line(i == 0 ? label : "", c.lines[i]));
        std::vector<std::string> found;
        // Cut after the colon, so that a line is matched by its label whatever its text is.
        const std::string first = block_line(label, "").substr(0, 25);
        for (size_t i = 0; i < sheet.size(); i++) {
            if (sheet[i].rfind(first, 0) != 0)
                continue;
            found.push_back(sheet[i]);
            // Continuation lines are gathered until one has a label again or is part of the frame,
            // which keeps the other block out. An empty list expects no lines at all, so its label
            // must be missing from the sheet.
            for (size_t j = i + 1; j < sheet.size() && sheet[j].rfind(block_line("", "").substr(0, 25), 0) == 0; j++)
                found.push_back(sheet[j]);
        }
        EXPECT_EQ(found, expected) << label;
    }
}

// The column holds 44 characters. Four names of ten with their blanks take 43, so a fifth name no
// longer fits and goes whole to the next line; in ThreeLines the nine names fall into groups of 4,
// 4 and 1. Fifty letters without a blank are cut into 44 and 6.
const WrapCase sheets_wrap_cases[] = {
    {"Empty", "", {}},
    {"One", "Maria", {"Maria"}},
    // 44 characters fill the column exactly.
    {"Exactly44", "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Ddddddddddd", {"Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Ddddddddddd"}},
    // The blank after a full column ends the first line.
    {"BlankAt45",
     "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Ddddddddddd Ee",
     {"Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Ddddddddddd", "Ee"}},
    // A name across the column goes whole to the next line.
    {"NameAcrossTheColumn",
     "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd Eeeee Ff",
     {"Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd", "Eeeee Ff"}},
    {"ThreeLines",
     "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd Eeeeeeeeee Ffffffffff Gggggggggg Hhhhhhhhhh Iiiiiiiiii",
     {"Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd", "Eeeeeeeeee Ffffffffff Gggggggggg Hhhhhhhhhh", "Iiiiiiiiii"}},
    // Without a blank the text is cut at the column.
    {"NoBlank",
     "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     {"Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaa"}},
};

INSTANTIATE_TEST_SUITE_P(Lists, OscoreWrapTest, ::testing::ValuesIn(sheets_wrap_cases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// The setup changes the world just before the sheet is asked for. The strings in shown are the
// optional lines expected, in the order of the sheet; {fireball} stands for a name that is filled
// in by the test.
struct ClassLineCase {
    const char* name;
    std::function<void(TinyWorld&)> setup;
    std::vector<std::string> shown;
};

std::ostream& operator<<(std::ostream& out, const ClassLineCase& c)
{
    return out << c.name;
}

// The labels of the lines only some characters get.
const char* const OPTIONAL_LABELS[] = {"Реальный уровень", "Чтение заклинаний", "Тип атаки", "Отражение",
                                       "Хвост",           "Священный Огонь",   "Wizinvis level", "Incognito level",
                                       "Бонус лечения"};

class OscoreLinesTest : public SheetsTest, public ::testing::WithParamInterface<ClassLineCase> {};

TEST_P(OscoreLinesTest, ShowsExactlyTheLinesOfTheCharacter)
{
    const ClassLineCase& c = GetParam();
    c.setup(w);
    const std::vector<std::string> sheet = lines_of(run(do_oscore, w.ivan));

    std::vector<std::string> found;
    // The search covers all the optional labels, not only the expected ones, so a line that should
    // not be there makes the counts differ. The outer loop goes over the sheet, which keeps the
    // lines found in printed order.
    for (const std::string& line : sheet)
        for (const char* label : OPTIONAL_LABELS)
            if (line.find(std::string("| ") + label) != std::string::npos)
                found.push_back(line.substr(line.find(label)));
    std::vector<std::string> expected;
    for (const std::string& text : c.shown) {
        // Label and value as printed: the value field runs to the frame.
        std::string line = text;
        // The spell's name is known once the skill table is.
        if (const size_t at = line.find("{fireball}"); at != std::string::npos)
            line.replace(at, 10, skill_table[gsn_fireball].rus_name);
        const size_t colon = line.find(": ");
        const std::string label = line.substr(0, colon);
        const std::string value = line.substr(colon + 2);
        char built[256];
        const int width = label == "Реальный уровень" || label == "Священный Огонь" || label == "Wizinvis level" ||
                                  label == "Incognito level"
                              ? 3
                          : label == "Бонус лечения" ? 6
                                                     : 40;
        snprintf(built, sizeof built, "%-17s: %-*s", label.c_str(), width, value.c_str());
        expected.push_back(built);
    }
    // Fatal, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); i++)
        EXPECT_EQ(found[i].substr(0, expected[i].size()), expected[i]);
}

void knight_mirror(TinyWorld& w, int spell)
{
    w.ivan->act |= ACT_KNIGHT;
    w.ivan->comm |= COMM_MIRROR;
    // The flag alone makes the sheet say the mirror is general. A nonzero spell adds the mirror
    // affect with that spell as its APPLY_SPELL value, and the sheet then names the spell.
    if (spell)
        char_add_affect(w.ivan, 0, gsn_mirror, AFFECT_FROM_SKILL, -1, w.ivan->level, {{APPLY_SPELL, spell}});
}

// The setups are stored here and run only inside the test, on that test's own world. Plain expects
// an empty list: an ordinary character gets none of the optional lines.
const ClassLineCase sheets_line_cases[] = {
    ClassLineCase{"Plain", [](TinyWorld&) {}, {}},
    ClassLineCase{"WizardAloud", [](TinyWorld& w) { w.ivan->act |= ACT_WIZARD; }, {"Чтение заклинаний: голосом"}},
    ClassLineCase{"WizardInSilence",
                      [](TinyWorld& w) {
                          w.ivan->act |= ACT_WIZARD;
                          // COMM_WHISPER changes the word in the line, while ACT_WIZARD is what
                          // brings the line in, as the case before shows.
                          w.ivan->comm |= COMM_WHISPER;
                      },
                      {"Чтение заклинаний: мысленно"}},
    ClassLineCase{"Knight",
                      [](TinyWorld& w) { w.ivan->act |= ACT_KNIGHT; },
                      {"Тип атаки        : направленная", "Отражение        : нет"}},
    ClassLineCase{"KnightMultiattackMirrorAnySpell",
                      [](TinyWorld& w) {
                          // 0 asks for the mirror without a spell to watch, so no affect is added.
                          knight_mirror(w, 0);
                          w.ivan->comm |= COMM_MULTIATTACK;
                      },
                      {"Тип атаки        : мультиатака", "Отражение        : общее"}},
    ClassLineCase{"KnightMirrorWatchingASpell",
                      [](TinyWorld& w) { knight_mirror(w, gsn_fireball); },
                      {"Тип атаки        : направленная", "Отражение        : {fireball}"}},
        // The stance word without the knight's mirror.
    ClassLineCase{"AreaAttackAbility",
                      [](TinyWorld& w) { w.ivan->off_flags |= OFF_AREA_ATTACK; },
                      {"Тип атаки        : направленная"}},
    ClassLineCase{"NinjaPlain", [](TinyWorld& w) { w.ivan->act |= ACT_NINJA; }, {"Тип атаки        : обычная"}},
    ClassLineCase{"NinjaVorpal",
                      [](TinyWorld& w) {
                          w.ivan->act |= ACT_NINJA;
                          w.ivan->comm |= COMM_VORPAL;
                      },
                      {"Тип атаки        : критическая"}},
    ClassLineCase{"TailedRaceWithTail",
                      [](TinyWorld& w) {
                          // The race's flag decides whether the line is printed at all, and the
                          // character's own part decides between the two words. The three tail
                          // cases cover the race with and without the part, and the part without
                          // the race.
                          w.human->flags |= RACE_TAIL;
                          w.ivan->parts |= PART_TAIL;
                      },
                      {"Хвост            : есть"}},
    ClassLineCase{"TailedRaceWithoutTail",
                      [](TinyWorld& w) {
                          w.human->flags |= RACE_TAIL;
                          // Cleared explicitly, so the case does not depend on the parts Ivan
                          // starts with.
                          w.ivan->parts &= ~PART_TAIL;
                      },
                      {"Хвост            : нет"}},
        // A tail on a race that wears none is not shown.
    ClassLineCase{"TailWithoutTailedRace", [](TinyWorld& w) { w.ivan->parts |= PART_TAIL; }, {}},
    ClassLineCase{"HealingBonus", [](TinyWorld& w) { w.ivan->heal_bonus = 15; }, {"Бонус лечения    : 15"}},
    ClassLineCase{"ImmortalPlain",
                      [](TinyWorld& w) { w.ivan->level = w.ivan->trust = LEVEL_IMMORTAL + 3; },
                      {"Реальный уровень : 105", "Священный Огонь  : off"}},
    ClassLineCase{"ImmortalHiding",
                      [](TinyWorld& w) {
                          w.ivan->level = w.ivan->trust = LEVEL_IMMORTAL + 3;
                          w.ivan->pcdata->config |= CONFIG_HOLYLIGHT;
                          // 104 and 103 differ from each other and from the level 105, so a value
                          // printed on the wrong line would be noticed. ImmortalPlain sets neither
                          // and expects neither line.
                          w.ivan->pcdata->invis_level = 104;
                          w.ivan->pcdata->incog_level = 103;
                      },
                      {"Реальный уровень : 105", "Священный Огонь  : on", "Wizinvis level   : 104",
                       "Incognito level  : 103"}},
};

INSTANTIATE_TEST_SUITE_P(Characters, OscoreLinesTest, ::testing::ValuesIn(sheets_line_cases),
                         [](const ::testing::TestParamInfo<ClassLineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SheetsTest, OscoreFramesTheSheetAndIsNothingForMobiles)
{
    w.ivan->exp = 4321;
    w.ivan->alignment = -350;
    const std::vector<std::string> sheet = lines_of(run(do_oscore, w.ivan));
    // Without remembered names the sheet has 13 printed lines and the empty element after the last
    // "\r\n". The fixed indexes 8 and 10 below are valid only from that size on.
    ASSERT_GE(sheet.size(), 14u);
    EXPECT_EQ(sheet[1], "     |   Дополнительные сведения                                       |____|");
    EXPECT_EQ(sheet[8], "     | Очков опыта (exp): 4321                                         |");
    EXPECT_EQ(sheet[10], "     | Репутация (align): -350                                         |");
    // The last element is the empty one after the final "\r\n", so the bottom of the frame is the
    // one before it.
    EXPECT_EQ(sheet[sheet.size() - 2], "  \\________________________________________________________________\\__/");

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    cap.attach(wolf);
    // The capture is attached to the wolf, so an empty answer means the handler sent nothing, not
    // even the frame.
    EXPECT_EQ(run(do_oscore, wolf), "");
}

// ---------------------------------------------------------------------------
// worth

TEST_F(SheetsTest, WorthTellsMoneyExperienceAndWhatIsLeftToTheLevel)
{
    w.ivan->gold = 20;
    w.ivan->silver = 100;
    w.ivan->exp = 2500;
    char expected[256];
    // The experience left is taken from exp_to_next_level, so the test does not repeat the level
    // table; the wording and the money are fixed here.
    snprintf(expected, sizeof expected,
             "У тебя 20 золотых и 100 серебряных монет, 2500 опыта (exp) (%lld опыта до уровня).\r\n",
             (long long)exp_to_next_level(w.ivan));
    EXPECT_EQ(run(do_worth, w.ivan), expected);
    // Guards the comparison above: with 0 left, it would pass without showing that a real
    // remainder is printed.
    EXPECT_GT(exp_to_next_level(w.ivan), 0);

    // A mobile has no experience of its own to show.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    cap.attach(wolf);
    // A single coin brings out the singular form, and without silver that half of the phrase is
    // dropped.
    wolf->gold = 1;
    // 777 must not appear: for a mobile both experience numbers are printed as 0, whatever its
    // field holds.
    wolf->exp = 777;
    EXPECT_EQ(run(do_worth, wolf), "У тебя 1 золотая монета, 0 опыта (exp) (0 опыта до уровня).\r\n");
}

} // namespace
