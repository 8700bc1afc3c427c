// The score sheet built in memory: the alignment word at its borders, the
// position sentence by sex, a mobile's sheet, every field at its width limit,
// the carried weight with coins, penalties under the sheet, and the affect
// list with its format line and its "nothing" sentence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "affects.h"
#include "handlers.h"
#include "mem.h"
#include "score.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "tables.h"

namespace {

// The sheet's lines as the reader sees them (cp1251, one byte a letter):
// terminal colour sequences taken out, and the line the closing colour
// reset stands on.
std::vector<std::string> score_visible_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        // The inner loop stops on the closing 'm' and the outer ++i steps over it, so a colour
        // sequence followed by "|" yields just "|". A sequence with no 'm' would swallow the rest
        // of the text.
        if (text[i] == '\x1b') {
            while (i < text.size() && text[i] != 'm')
                ++i;
            continue;
        }
        // Carriage returns are dropped so that they don't count in the line sizes the width test
        // compares.
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += text[i];
    }
    // Blank lines ended by a newline were already kept above. The unterminated remainder becomes a
    // line just when something visible is left in it, so a closing colour reset adds none.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// gtest builds a new fixture object per test, so changes to Ivan or Maria don't leak between
// tests. SetUp attaches these two; a mobile made inside a test has to be attached there before its
// output can be taken.
class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }

    std::string sheet_of(CHAR_DATA* viewer, const char* argument = "")
    {
        // do_score wants a writable char*, so the argument is copied into a string of its own
        // first. Taking the output also empties it: one test reads a full sheet and then expects
        // "" from the same viewer.
        std::string text = argument;
        do_score(viewer, text.data());
        return cap.take(viewer);
    }

    std::string affects_of(CHAR_DATA* ch, const char* argument)
    {
        std::string text = argument;
        do_affects(ch, text.data());
        return cap.take(ch);
    }

    // The flag works the other way round from the parameter: CONFIG_SCORELANG set gives the
    // Russian form, cleared the English one. It goes through pcdata, so call it for players.
    void set_english_form(CHAR_DATA* ch, bool english)
    {
        if (english)
            ch->pcdata->config &= ~CONFIG_SCORELANG;
        else
            ch->pcdata->config |= CONFIG_SCORELANG;
    }

    // Members are destroyed in reverse order, so the capture goes before the world that holds the
    // characters attached to it. Keep this order.
    TinyWorld w;
    OutputCapture cap;
};

// ---------------------------------------------------------------------------
// Alignment word

struct ScoreAlignmentCase {
    // Becomes part of the gtest test name, so it must be unique within the table and hold only
    // letters, digits or underscores.
    const char* name;
    int alignment;
    // The raw text with its colour codes. Within a row the English and Russian halves have the
    // same visible length, padded with spaces where needed: "kind" gets two to match the six
    // letters of "добрый".
    const char* word;
};

// gtest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const ScoreAlignmentCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rows come in pairs around each border. 900 is still angelic and 899 already saintly, so the
// upper borders include their own value; below zero it is mirrored, -99 being neutral and -100
// mean. Moving a border means changing both rows of its pair.
const ScoreAlignmentCase score_alignment_cases[] = {
    {"Top", 1000, "{Eangelic{E{Pангел  {P"},
    {"Angelic", 900, "{Eangelic{E{Pангел  {P"},
    {"BelowAngelic", 899, "{Esaintly{E{Pсвятой {P"},
    {"Saintly", 700, "{Esaintly{E{Pсвятой {P"},
    {"BelowSaintly", 699, "{Egood   {E{Pхороший{P"},
    {"Good", 350, "{Egood   {E{Pхороший{P"},
    {"BelowGood", 349, "{Ekind  {E{Pдобрый{P"},
    {"Kind", 100, "{Ekind  {E{Pдобрый{P"},
    {"BelowKind", 99, "{Eneutral{E{Pнейтрал{P"},
    {"Zero", 0, "{Eneutral{E{Pнейтрал{P"},
    {"NeutralLow", -99, "{Eneutral{E{Pнейтрал{P"},
    {"Mean", -100, "{Emean  {E{Pподлый{P"},
    {"MeanLow", -349, "{Emean  {E{Pподлый{P"},
    {"Evil", -350, "{Eevil{E{Pзлой{P"},
    {"EvilLow", -699, "{Eevil{E{Pзлой{P"},
    {"Demonic", -700, "{Edemonic{E{Pдемон  {P"},
    {"DemonicLow", -899, "{Edemonic{E{Pдемон  {P"},
    {"Satanic", -900, "{Esatanic{E{Pсатана {P"},
    {"Bottom", -1000, "{Esatanic{E{Pсатана {P"},
};

class ScoreAlignmentTest : public ::testing::TestWithParam<ScoreAlignmentCase> {};

TEST_P(ScoreAlignmentTest, WordFollowsTheBorders)
{
    // STREQ compares the characters, so a changed colour code or a lost padding space fails as
    // surely as a wrong word.
    EXPECT_STREQ(score_alignment_word(GetParam().alignment), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(Borders, ScoreAlignmentTest, ::testing::ValuesIn(score_alignment_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Position sentence

struct ScorePositionCase {
    const char* name;
    int position;
    // Changes the sentence in the dead, mortal and stunned rows, which is why these have three
    // rows apiece; the other positions are given with one sex.
    int sex;
    // Makes a difference for two positions in the table: fighting turns into fighting on
    // horseback, and standing turns into riding.
    bool mounted;
    const char* sentence;
};

void PrintTo(const ScorePositionCase& c, std::ostream* os)
{
    *os << c.name;
}

const ScorePositionCase score_position_cases[] = {
    {"DeadMale", POS_DEAD, SEX_MALE, false, "Ты УМЕР!!"},
    {"DeadFemale", POS_DEAD, SEX_FEMALE, false, "Ты УМЕРЛА!!"},
    {"DeadNeuter", POS_DEAD, SEX_NEUTRAL, false, "Ты УМЕРЛО!!"},
    {"MortalMale", POS_MORTAL, SEX_MALE, false, "Ты смертельно ранен."},
    {"MortalFemale", POS_MORTAL, SEX_FEMALE, false, "Ты смертельно ранена."},
    {"MortalNeuter", POS_MORTAL, SEX_NEUTRAL, false, "Ты смертельно ранено."},
    {"Incapacitated", POS_INCAP, SEX_FEMALE, false, "Ты умираешь."},
    {"StunnedMale", POS_STUNNED, SEX_MALE, false, "Ты оглушён."},
    {"StunnedFemale", POS_STUNNED, SEX_FEMALE, false, "Ты оглушена."},
    {"StunnedNeuter", POS_STUNNED, SEX_NEUTRAL, false, "Ты оглушено."},
    {"Sleeping", POS_SLEEPING, SEX_MALE, false, "Ты спишь."},
    {"Resting", POS_RESTING, SEX_MALE, false, "Ты отдыхаешь."},
    {"Sitting", POS_SITTING, SEX_MALE, false, "Ты сидишь."},
    {"Fighting", POS_FIGHTING, SEX_MALE, false, "Ты сражаешься."},
    {"FightingMounted", POS_FIGHTING, SEX_MALE, true, "Ты сражаешься верхом."},
    {"Standing", POS_STANDING, SEX_FEMALE, false, "Ты стоишь."},
    {"Riding", POS_STANDING, SEX_FEMALE, true, "Ты едешь верхом."},
};

class ScorePositionTest : public ::testing::TestWithParam<ScorePositionCase> {};

TEST_P(ScorePositionTest, SentenceTakesTheSexEnding)
{
    const ScorePositionCase& c = GetParam();
    // A bare record that serves as the mount. It is declared before ch, so it outlives it.
    CHAR_DATA horse;
    CHAR_DATA ch;
    ch.position = c.position;
    ch.sex = c.sex;
    ch.mount = c.mounted ? &horse : nullptr;
    // The result is copied into a std::string within the same expression, so the comparison is of
    // text and not of pointers, and nothing refers to the returned object afterwards.
    EXPECT_EQ(std::string(score_position_sentence(&ch).c_str()), c.sentence);
    // Only a sentence was asked for: nobody rides when they go.
    ch.mount = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Positions, ScorePositionTest, ::testing::ValuesIn(score_position_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The sheet

TEST_F(ScoreTest, AMobileReadsTheRussianFormWithABlankSecondLine)
{
    // The fixture attaches players only, so the wolf is attached here, before its first sheet. It
    // gets the Russian form without any flag being set.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->level = 10;
    cap.attach(wolf);
    const std::vector<std::string> lines = score_visible_lines(sheet_of(wolf));
    // 22 lines is the plain sheet with no condition lines, the same count the width test starts
    // from. The check must be fatal because fixed indexes follow.
    ASSERT_EQ(lines.size(), 22u) << sheet_of(wolf);
    // Indexes count from 0, so this is the second visible line. The space for name and title is
    // blank, yet the frame bars keep their places.
    EXPECT_EQ(lines[1], "     |                                                            |____|");
    EXPECT_NE(lines[3].find("| Уровень:   10 "), std::string::npos) << lines[3];
    EXPECT_NE(lines[8].find("| Темпер.: absent     "), std::string::npos) << lines[8];
    EXPECT_NE(lines[6].find("| Класс  : NPC   "), std::string::npos) << lines[6];
}

// The ethos fills its field whole, or shortened with a dot, never cut.
TEST_F(ScoreTest, EthosFitsItsField)
{
    // Each expected text has exactly 11 characters between "Темпер.: " and the closing bar:
    // "Законопосл." counts its dot, the other two words fill the field by themselves. Finding the
    // bar right after the word proves nothing was cut or pushed out.
    const struct {
        int ethos;
        const char* shown;
    } cases[] = {
        {1, "| Темпер.: Законопосл.|"},
        {2, "| Темпер.: Нейтральный|"},
        {3, "| Темпер.: Хаотический|"},
    };
    set_english_form(w.ivan, false);
    for (const auto& c : cases) {
        w.ivan->pcdata->ethos = c.ethos;
        const std::vector<std::string> lines = score_visible_lines(sheet_of(w.ivan));
        ASSERT_GT(lines.size(), 8u);
        EXPECT_NE(lines[8].find(c.shown), std::string::npos) << lines[8];
    }
}

TEST_F(ScoreTest, AnImmortalReadsAnothersSheetAndNobodysIsSilence)
{
    // Level and trust are raised together, so the test doesn't depend on which of the two do_score
    // looks at.
    w.maria->level = w.maria->trust = 110;
    set_english_form(w.maria, true);
    const std::string found = sheet_of(w.maria, "ivan");
    EXPECT_NE(found.find("Иван"), std::string::npos) << found;
    // An unknown name gives no message at all. Because the previous sheet was already taken, an
    // empty string here really means silence.
    EXPECT_EQ(sheet_of(w.maria, "nobody"), "");

    // A mortal's word is no name: he reads his own sheet.
    const std::string own = sheet_of(w.ivan, "maria");
    EXPECT_NE(own.find("Иван"), std::string::npos) << own;
    EXPECT_EQ(own.find("Мария"), std::string::npos) << own;
}

// Values beyond every field: each is cut to its field and no frame moves.
class ScoreWidthTest : public ScoreTest, public ::testing::WithParamInterface<bool> {};

// The parameter picks the form, true for English. A sheet with ordinary values is the ruler, and
// the overfull sheet is measured against it line by line.
TEST_P(ScoreWidthTest, EveryFieldAtItsWidthLimitKeepsTheFrame)
{
    CHAR_DATA* ch = w.ivan;
    set_english_form(ch, GetParam());
    // Must be taken before the values below are set, since it supplies the expected width of every
    // line.
    const std::vector<std::string> plain = score_visible_lines(sheet_of(ch));

    set_text(ch->short_descr, "Длинноимённыйпревеликий");
    set_text(ch->pcdata->title, " титул, который никак не поместится в свою строку на листе");
    ch->level = 100;
    // Ten digits, close to the top of a 32-bit int.
    ch->gold = 2000000000;
    ch->silver = 1999999999;
    ch->practice = 123456;
    ch->train = 654321;
    ch->pcdata->quest_points = 99999;
    ch->wimpy = 100;
    ch->hit = ch->max_hit = 30000;
    ch->mana = ch->max_mana = 30000;
    ch->move = ch->max_move = 30000;
    ch->saving_throw = -120;
    ch->carry_number = 9999;
    ch->carry_weight = 999999;
    for (int i = 0; i < 4; ++i)
        ch->armor[i] = -1234;
    // Zero thirst, zero hunger and a high drunk value add one line apiece to the sheet, which
    // makes the three extra lines expected below.
    ch->pcdata->condition[COND_THIRST] = 0;
    ch->pcdata->condition[COND_HUNGER] = 0;
    ch->pcdata->condition[COND_DRUNK] = 50;
    const std::string text = sheet_of(ch);
    const std::vector<std::string> full = score_visible_lines(text);

    // Three more lines: drunk, thirsty, hungry.
    ASSERT_EQ(plain.size(), 22u);
    ASSERT_EQ(full.size(), plain.size() + 3) << text;
    for (size_t i = 0; i < plain.size(); ++i) {
        const size_t j = i < 11 ? i : i + 3;
        EXPECT_EQ(full[j].size(), plain[i].size()) << "line " << i << ":\n" << plain[i] << "\n" << full[j];
    }
    // The inserted lines have no counterpart in the plain sheet, so they are measured against the
    // line just above them.
    for (size_t i = 11; i < 14; ++i)
        EXPECT_EQ(full[i].size(), full[10].size()) << full[i];
    // The name is cut to its first 12 letters, and the title follows with its own leading space.
    EXPECT_NE(full[1].find("|   Длинноимённы титул, который"), std::string::npos) << full[1];
    // Looks for the first nine digits of the gold; that the line did not grow was checked in the
    // loop above.
    EXPECT_NE(full[15].find(" 200000000"), std::string::npos) << full[15];
}

INSTANTIATE_TEST_SUITE_P(Forms, ScoreWidthTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "English" : "Russian"); });

TEST_F(ScoreTest, CoinsWeighAsPartOfTheLoad)
{
    set_english_form(w.ivan, true);
    w.ivan->gold = 20;
    w.ivan->silver = 100;
    // Set by hand and left without the coins, so the sheet itself has to add their weight to reach
    // the 3.9 expected below.
    w.ivan->carry_weight = 30;
    const std::vector<std::string> lines = score_visible_lines(sheet_of(w.ivan));
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_NE(lines[15].find("| Weight:    3.9/"), std::string::npos) << lines[15];
}

TEST_F(ScoreTest, PenaltiesFollowTheSheet)
{
    impose_penalty(w.ivan, PENALTY_NOTELL);
    const std::string text = sheet_of(w.ivan);
    // The penalty is lifted before the assertions, because a failing ASSERT leaves the test at
    // once and would skip it.
    lift_penalties(w.ivan);
    // Current time is 0 in the tests: the imposition is at the epoch.
    const size_t at = text.find("\\__/\r\n\r\nNotell поставлен цензором, ");
    ASSERT_NE(at, std::string::npos) << text;
    // The search starts at the penalty's own beginning, so the ending can't be matched anywhere
    // earlier in the sheet. The time between the two pieces is not compared.
    EXPECT_NE(text.find(" до удаления (Эх, шалишь, шалишь..)\r\n", at), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Affects

TEST_F(ScoreTest, AffectsTellNothingTheFormatOrTheList)
{
    EXPECT_EQ(affects_of(w.ivan, ""),
              "Ты не находишься под влиянием каких-либо временных воздействий и заклинаний.\r\n");
    // The word for a list brings the format line, not the affects, and does so even while there
    // are none.
    EXPECT_EQ(affects_of(w.ivan, "список"), "\r\nФормат: воздействия, воздействия таблицей\r\n");
    // With CONFIG_RUSCMD cleared the format line names the commands in English.
    w.ivan->pcdata->config &= ~CONFIG_RUSCMD;
    EXPECT_EQ(affects_of(w.ivan, "list"), "\r\nФормат: affects, affects table\r\n");

    w.ivan->affected.add_group(JOIN_SUM, gsn_armor, AFFECT_FROM_SPELL, 240, 10, {{APPLY_AC, 20}});
    w.ivan->recalc();
    const std::string list = affects_of(w.ivan, "");
    // rfind with position 0 can match only at the very start, so this is a prefix test: the
    // heading must open the answer.
    EXPECT_EQ(list.rfind("Ты под влиянием следующих воздействий:\r\nЭффект [", 0), 0u) << list;
    const std::string table = affects_of(w.ivan, "table");
    // The table form comes without the heading sentence, so its absence tells the two forms apart.
    EXPECT_EQ(table.find("Ты под влиянием"), std::string::npos) << table;
    EXPECT_FALSE(table.empty());
}

TEST_F(ScoreTest, AutoaffectPutsTheListUnderOnlyOnesOwnSheet)
{
    w.ivan->affected.add_group(JOIN_SUM, gsn_armor, AFFECT_FROM_SPELL, 240, 10, {{APPLY_AC, 20}});
    w.ivan->pcdata->config |= CONFIG_AUTOAFFECT;
    const std::string own = sheet_of(w.ivan);
    const size_t frame_end = own.find("\\__/");
    ASSERT_NE(frame_end, std::string::npos) << own;
    // The corner is four characters and its line end two more, hence + 6: the list must begin on
    // the very next line, with no blank one between.
    EXPECT_EQ(own.find("Ты под влиянием следующих воздействий:\r\nЭффект ["), frame_end + 6) << own;

    w.maria->level = w.maria->trust = 110;
    w.maria->pcdata->config |= CONFIG_AUTOAFFECT;
    const std::string other = sheet_of(w.maria, "ivan");
    // Two wrong answers are ruled out: Ivan's list shown to Maria, and Maria's own list, which
    // would be the "nothing" sentence as she has no affects.
    EXPECT_EQ(other.find("Ты под влиянием"), std::string::npos) << other;
    EXPECT_EQ(other.find("Ты не находишься"), std::string::npos) << other;
}

} // namespace
