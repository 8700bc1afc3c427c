/*
 * Checks text forms in which a dollar sign, a letter and underscores mark a field. A TextTemplate
 * splits the form into lines and fields once, when it is built; setters then store values by
 * letter, and each value is fitted to the field's visible width when a line is asked for. Printed
 * lines go straight to the target character or collect in output until a flush. The tests follow
 * that path from fitting and compiling to setters, errors and printing. Most build their own form,
 * while the fixture supplies an English and a Russian reader, since the language decides which
 * sections count.
 */
#include "template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mem.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "util.h"

namespace {

// The whole log entry for one message. Tests compare it with the complete log, so a second or an
// extra message fails too.
std::string bug(const std::string& message)
{
    return "[ BUG ] MSG: " + message + "\n";
}

// Copies by length and not up to a zero byte, so a wrong length shows in the comparison.
std::string str(const String& text)
{
    return std::string(text.c_str(), text.length());
}

// A one-line form with field A of the given width.
std::string field_form(int width)
{
    // The width of a field includes its "$A" mark: width 5 gives "$A___". The width must be at
    // least 2, as a smaller one would turn into a huge count of underscores.
    return "$A" + std::string(size_t(width - 2), '_') + "\n";
}

class TemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        clear_core_info(true);
        clear_file_context();
        english.act = 0;
        english.pcdata = &english_pc;
        russian.act = 0;
        russian.pcdata = &russian_pc;
        // This flag makes the reader one for whom the {P sections count instead of the {E ones.
        russian_pc.config = CONFIG_RUSCMD;
    }

    // Declared before the characters that point to them, so they are destroyed after them.
    PC_DATA english_pc, russian_pc;
    CHAR_DATA english, russian;
};

// ---------------------------------------------------------------------------
// Fitting a value to its field

TEST_F(TemplateTest, ValuesAreFittedByVisibleWidth)
{
    enum Reader { NOBODY, ENGLISH, RUSSIAN };
    // Short values are padded and long ones cut, both by visible characters. When centring leaves
    // an odd space it goes to the left: "abc" in width 4 becomes " abc".
    struct Case {
        const char* value;
        int width;
        int alignment;
        // With no reader the English section counts. In width 4, "{Eyes{E{Pда{P" shows three
        // letters to nobody or to the English reader and gets one space, but two letters to the
        // Russian one and gets two.
        Reader reader;
        const char* expected;
    } const cases[] = {
        {"abc", 5, TEMPLATE_RIGHT, NOBODY, "  abc"},
        {"abc", 5, TEMPLATE_LEFT, NOBODY, "abc  "},
        {"abc", 5, TEMPLATE_CENTER, NOBODY, " abc "},
        {"abc", 4, TEMPLATE_CENTER, NOBODY, " abc"},
        {"abc", 3, TEMPLATE_CENTER, NOBODY, "abc"},
        {"", 3, TEMPLATE_LEFT, NOBODY, "   "},
        {"abcdef", 4, TEMPLATE_RIGHT, NOBODY, "abcd"},
        {"меч героя", 3, TEMPLATE_LEFT, NOBODY, "меч"},
        // Colour codes take no room; the code after the last letter is cut.
        {"{Rred{x", 3, TEMPLATE_RIGHT, NOBODY, "{Rred"},
        {"{Rred{x", 5, TEMPLATE_LEFT, NOBODY, "{Rred{x  "},
        // "{{", "{S" and "{-" show one character each.
        {"a{{b", 4, TEMPLATE_LEFT, NOBODY, "a{{b "},
        {"{S{-x", 4, TEMPLATE_RIGHT, NOBODY, " {S{-x"},
        {"{{{{{{", 2, TEMPLATE_RIGHT, NOBODY, "{{{{"},
        {"{0ab", 3, TEMPLATE_RIGHT, NOBODY, " {0ab"},
        // Only the reader's language section counts.
        {"{Eyes{E{Pда{P", 4, TEMPLATE_RIGHT, NOBODY, " {Eyes{E{Pда{P"},
        {"{Eyes{E{Pда{P", 4, TEMPLATE_RIGHT, ENGLISH, " {Eyes{E{Pда{P"},
        {"{Eyes{E{Pда{P", 4, TEMPLATE_RIGHT, RUSSIAN, "  {Eyes{E{Pда{P"},
        {"{Eyes{E{Pда{P", 6, TEMPLATE_LEFT, RUSSIAN, "{Eyes{E{Pда{P    "},
        // A cut section is closed, so its markup does not swallow the line.
        {"{Eyesno{E{Pда{P", 3, TEMPLATE_RIGHT, ENGLISH, "{Eyes{E"},
        {"{Pдада{P", 3, TEMPLATE_RIGHT, RUSSIAN, "{Pдад{P"},
        {"{Eab", 3, TEMPLATE_RIGHT, ENGLISH, " {Eab{E"},
        // Codes inside the other language's section change nothing.
        {"{Ea{0b{E{Pв{P", 3, TEMPLATE_RIGHT, RUSSIAN, "  {Ea{0b{E{Pв{P"},
        {"{Ea{0b{E{Pв{P", 2, TEMPLATE_RIGHT, ENGLISH, "{Ea{0b"},
    };
    for (const Case& c : cases) {
        TextTemplate form(field_form(c.width).c_str());
        // The target is set before the text is asked for, because the fitting depends on who will
        // read it.
        form.set_target(c.reader == ENGLISH ? &english : c.reader == RUSSIAN ? &russian : nullptr);
        form.set('A', c.value, c.alignment);
        EXPECT_EQ(str(form.field_text(0, 'A')), c.expected)
            << c.value << " width " << c.width << " alignment " << c.alignment << " reader " << c.reader;
    }
}

TEST_F(TemplateTest, RawValuesAndFieldOfTheLineDecide)
{
    // The same letter has two widths here, 3 on the first line and 7 on the second, so one stored
    // value is cut to "abc" on one and padded to " abcdef" on the other.
    TextTemplate form("$A_ $B_\n$A_____\n");
    // The last argument marks the value as raw: it is given back whole, neither cut nor padded,
    // whatever the field.
    form.set_text('A', "{Rlonger than any field", true);
    EXPECT_EQ(str(form.field_text(0, 'A')), "{Rlonger than any field");
    EXPECT_EQ(str(form.field_text(1, 'A')), "{Rlonger than any field");

    form.set_text('A', "abcdef", false);
    EXPECT_EQ(str(form.field_text(0, 'A')), "abc");
    EXPECT_EQ(str(form.field_text(1, 'A')), " abcdef");

    // A setter drops the raw mark again.
    form.set_text('B', "wide text", true);
    form.set('B', "wide text");
    EXPECT_EQ(str(form.field_text(0, 'B')), "wid");
}

// ---------------------------------------------------------------------------
// Compiling a form

TEST_F(TemplateTest, FormsCompileToLinesAndFields)
{
    // The position is counted in the stored text, after doubled dollars have been reduced to one.
    struct Field {
        char letter;
        int width, position;
    };
    struct Line {
        const char* text;
        std::vector<Field> fields;
    };
    // Only text closed by a line end becomes a line, so "one\ntwo" keeps just "one". A carriage
    // return is dropped before the marks are read: in "$\r$A" the two dollars meet, form a pair
    // and leave the plain text "$A".
    struct Case {
        const char* form;
        std::vector<Line> lines;
        // A letter gets one value at its first appearance, however many fields use it: B, A, C, B,
        // A gives "BAC".
        const char* letters; // values, in order
    } const cases[] = {
        {"$A___\n", {{"$A___", {{'A', 5, 0}}}}, "A"},
        {"x$A\n", {{"x$A", {{'A', 2, 1}}}}, "A"},
        {"$$A___\n", {{"$A___", {}}}, ""},
        {"$$$B_\n", {{"$$B_", {{'B', 3, 1}}}}, "B"},
        {"cost 5$\n", {{"cost 5$", {}}}, ""},
        {"$\n", {{"$", {}}}, ""},
        {"$\r$A\n", {{"$A", {}}}, ""},
        {"a\r\nb$C_\r\n", {{"a", {}}, {"b$C_", {{'C', 3, 1}}}}, "C"},
        {"one\ntwo", {{"one", {}}}, ""},
        {"", {}, ""},
        {"no line end", {}, ""},
        {"\n", {{"", {}}}, ""},
        {"$B_ $A__\n$C_$B__$A\n", {{"$B_ $A__", {{'B', 3, 0}, {'A', 4, 4}}}, {"$C_$B__$A", {{'C', 3, 0}, {'B', 4, 3}, {'A', 2, 7}}}},
         "BAC"},
        {"$$$$A_\n", {{"$$A_", {}}}, ""},
        {"$ _|$__\n", {{"$ _|$__", {{' ', 3, 0}, {'_', 3, 4}}}}, " _"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        TextTemplate form(c.form);
        // The counts must agree before the loops use one index for both the compiled and the
        // expected lines.
        ASSERT_EQ(form.lines.size(), c.lines.size());
        for (unsigned i = 0; i < c.lines.size(); i++) {
            const TemplateLine& line = form.lines[i];
            EXPECT_EQ(str(line.text), c.lines[i].text);
            ASSERT_EQ(line.fields.size(), c.lines[i].fields.size()) << "line " << i;
            for (unsigned f = 0; f < line.fields.size(); f++) {
                EXPECT_EQ(line.fields[f].letter, c.lines[i].fields[f].letter);
                EXPECT_EQ(line.fields[f].width, c.lines[i].fields[f].width);
                EXPECT_EQ(line.fields[f].position, c.lines[i].fields[f].position);
            }
        }
        std::string letters;
        // A fresh form has its values in place already, empty and without flags, so it can be
        // printed before anything is set.
        for (const TemplateValue& value : form.values) {
            letters += value.letter;
            EXPECT_EQ(value.flags, 0);
            EXPECT_EQ(value.value.length(), 0u);
        }
        EXPECT_EQ(letters, c.letters);
    }
}

TEST_F(TemplateTest, DoubledDollarPrintsTheMarkLiterally)
{
    // The doubled dollar turns the first mark into plain text, underscores included. Only the
    // second is a field, 3 wide, and prints the 7 as "  7" after the space that parts them.
    TextTemplate form("$$A___ $A_\n");
    form.set('A', 7);
    form.print_line(0, true);
    EXPECT_EQ(str(form.output), "$A___   7\r\n");
}

// Positions and widths are single bytes: fields beyond them stay text.
TEST_F(TemplateTest, FieldsBeyondEightBitsAreRejected)
{
    // Both limits are tried on each side: position 255 and width 255 are kept, 256 is refused. The
    // position is the one after reduction, so 300 dollars put the field at 150.
    struct Case {
        std::string form;
        int kept_fields;
        const char* bug_text; // null: accepted
    } const cases[] = {
        {std::string(255, '.') + "$A_\n", 1, nullptr},
        {std::string(256, '.') + "$A_\n", 0, "Template line 0: field 'A' at 256, 3 wide, does not fit"},
        {"$A" + std::string(253, '_') + "\n", 1, nullptr},
        {"x\n$A" + std::string(254, '_') + "\n", 0, "Template line 1: field 'A' at 0, 256 wide, does not fit"},
        {std::string(300, '$') + "$B_\n", 1, nullptr}, // 150 characters after reduction
    };
    for (const Case& c : cases) {
        // The capture starts before the form is built, because a refused field is reported by the
        // constructor.
        LogCapture log;
        TextTemplate form(c.form.c_str());
        // The field under test stands on the last line; one case has a line before it, to show
        // that the message counts lines from 0.
        const TemplateLine& line = form.lines[form.lines.size() - 1];
        EXPECT_EQ(int(line.fields.size()), c.kept_fields) << c.form.size();
        EXPECT_EQ(log.text(), c.bug_text ? bug(c.bug_text) : "") << c.form.size();
        if (c.bug_text) {
            // The mark is left as text and the letter has no value.
            EXPECT_EQ(form.find_variable('A'), -1);
            form.set('A', "value");
            // The third argument leaves out the line end, so the output can be compared directly
            // with the stored text of the line.
            form.print_line(int(form.lines.size()) - 1, true, true);
            EXPECT_EQ(str(form.output), str(line.text));
            EXPECT_EQ(form.output.c_str()[form.output.length() - 1], '_');
        }
    }
}

// ---------------------------------------------------------------------------
// Setting values

TEST_F(TemplateTest, SettersFormatAndStoreAlignment)
{
    TextTemplate form("$A__________________________\n");
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the setters under test capture nothing and get
        // the form as their argument.
        void (*set)(TextTemplate&);
        const char* value;
        // The low two bits hold the alignment, with right as 0, left as 1 and centre as 2, and the
        // raw mark lies outside them. Higher bits of the argument are dropped: 6 is stored as 2.
        int flags;
    } const cases[] = {
        {"int", [](TextTemplate& t) { t.set('A', -5, TEMPLATE_LEFT); }, "-5", 1},
        {"long", [](TextTemplate& t) { t.set('A', -9000000000L, TEMPLATE_CENTER); }, "-9000000000", 2},
        {"unsigned", [](TextTemplate& t) { t.set('A', 4000000000u); }, "4000000000", 0},
        {"unsigned long", [](TextTemplate& t) { t.set('A', 18000000000000000000UL, 3); }, "18000000000000000000", 3},
        {"text", [](TextTemplate& t) { t.set('A', "меч", TEMPLATE_LEFT); }, "меч", 1},
        {"String", [](TextTemplate& t) { t.set('A', String("{Rщит"), TEMPLATE_CENTER); }, "{Rщит", 2},
        {"null text", [](TextTemplate& t) { t.set('A', static_cast<const char*>(nullptr)); }, "", 0},
        {"set_int", [](TextTemplate& t) { t.set_int('A', 42, TEMPLATE_LEFT); }, "42", 1},
        {"set_long", [](TextTemplate& t) { t.set_long('A', 1L << 40); }, "1099511627776", 0},
        {"set_string", [](TextTemplate& t) { t.set_string('A', "x y", TEMPLATE_CENTER); }, "x y", 2},
        {"set_aligned_text", [](TextTemplate& t) { t.set_aligned_text('A', String("z"), TEMPLATE_LEFT); }, "z", 1},
        {"set_text", [](TextTemplate& t) { t.set_text('A', "t"); }, "t", 0},
        {"set_text raw", [](TextTemplate& t) { t.set_text('A', "r", true); }, "r", TemplateValue::RAW},
        {"alignment masked", [](TextTemplate& t) { t.set('A', 1, 6); }, "1", 2},
    };
    for (const Case& c : cases) {
        // Each case starts from a used value with old text and a raw mark, so a setter that failed
        // to replace either would show in the checks below.
        form.set('A', "old", 3);
        form.set_text('A', "old", true);
        c.set(form);
        EXPECT_EQ(str(form.values[0].value), c.value) << c.name;
        EXPECT_EQ(form.values[0].flags, c.flags) << c.name;
    }
}

TEST_F(TemplateTest, TextSetterCopiesTheCallersBuffer)
{
    TextTemplate form("$A___\n");
    char buffer[8] = "abc";
    form.set_string('A', buffer, TEMPLATE_LEFT);
    // The caller's buffer is changed after the call. The form must still give the old text, so it
    // cannot have kept the pointer.
    buffer[0] = 'X';
    EXPECT_EQ(str(form.field_text(0, 'A')), "abc  ");
}

TEST_F(TemplateTest, UnknownLettersAreIgnoredSilently)
{
    TextTemplate form("$A_\n");
    form.set('A', "a");
    LogCapture log;
    // Each kind of setter is tried with a letter the form lacks. Setting is silent, so callers may
    // offer values that a form does not use; asking for the text of such a letter is an error, as
    // the next test shows.
    form.set('Z', 1);
    form.set('Z', 1L);
    form.set('Z', 1u);
    form.set('Z', 1UL);
    form.set('Z', "z");
    form.set('Z', String("z"));
    form.set_int('Z', 1);
    form.set_long('Z', 1);
    form.set_string('Z', "z");
    form.set_aligned_text('Z', String("z"), 1);
    form.set_text('Z', "z", true);
    EXPECT_EQ(log.text(), "");
    // No value was added for the unknown letter, and the one for A is untouched.
    ASSERT_EQ(form.values.size(), 1u);
    EXPECT_EQ(str(form.values[0].value), "a");
    EXPECT_EQ(form.find_variable('Z'), -1);
    EXPECT_EQ(form.find_variable('A'), 0);
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(TemplateTest, BadRequestsAreLoggedAndGiveNothing)
{
    struct Case {
        const char* name;
        // The actions check for themselves that an empty text comes back; the loop then checks the
        // log and the output.
        void (*action)(TextTemplate&);
        // Reading a field on line -1 is an error, though print_line accepts -1 as a request for an
        // empty line; for printing, the first bad number below is -2.
        const char* message;
    } const cases[] = {
        {"unknown letter", [](TextTemplate& t) { EXPECT_EQ(t.field_text(0, 'Z').length(), 0u); }, "Unknown variable 'Z'"},
        {"line past the end", [](TextTemplate& t) { EXPECT_EQ(t.field_text(2, 'A').length(), 0u); }, "Bad line num 2"},
        {"negative line", [](TextTemplate& t) { EXPECT_EQ(t.field_text(-1, 'A').length(), 0u); }, "Bad line num -1"},
        {"letter not in line",
         [](TextTemplate& t) { EXPECT_EQ(t.field_text(1, 'A').length(), 0u); },
         "Variable 'A' not found in preload info for the line 1"},
        {"bad alignment",
         [](TextTemplate& t) {
             // The setter stores the alignment 3 without complaint. It is refused only when the
             // one letter has to be padded to the width of 3.
             t.set('A', "x", 3);
             EXPECT_EQ(t.field_text(0, 'A').length(), 0u);
         },
         "Unknown alignment for variable 'A'"},
        {"print past the end", [](TextTemplate& t) { t.print_line(2, true); }, "Bad line num 2"},
        {"print below -1", [](TextTemplate& t) { t.print_line(-2, true); }, "Bad line num -2"},
    };
    for (const Case& c : cases) {
        TextTemplate form("$A_\n$B_\n");
        LogCapture log;
        c.action(form);
        EXPECT_EQ(log.text(), bug(c.message)) << c.name;
        EXPECT_EQ(form.output.length(), 0u) << c.name;
    }
}

TEST_F(TemplateTest, BadAlignmentMattersOnlyWhenPadding)
{
    TextTemplate form("$A_\n");
    // The value fills the field of 3 exactly, so there is nothing to pad and the bad alignment is
    // not looked at.
    form.set('A', "xyz", 3);
    LogCapture log;
    EXPECT_EQ(str(form.field_text(0, 'A')), "xyz");
    EXPECT_EQ(log.text(), "");
}

// ---------------------------------------------------------------------------
// Printing

TEST_F(TemplateTest, LinesAreBuiltFromTextAndFittedFields)
{
    TextTemplate form("|$A___|$B_|x\n$C_____ end\n");
    form.set('A', 12);
    form.set('B', "q", TEMPLATE_LEFT);
    form.set('C', "{Gзелень{x", TEMPLATE_LEFT);
    form.print_line(0, true);
    // Line -1 adds just a line end. It does so even with the third argument set, and the last call
    // below uses that to close the line printed without one.
    form.print_line(-1, true);
    form.print_line(1, true, true);
    form.print_line(-1, true, true);
    // The codes around "зелень" take no room: six letters in a field of 7 get one space, which
    // stands before the space of the form itself.
    EXPECT_EQ(str(form.output), "|   12|q  |x\r\n\r\n{Gзелень{x  end\r\n");
}

TEST_F(TemplateTest, LinesGoToTheTargetOrToOutput)
{
    OutputCapture cap;
    cap.attach(&english);
    TextTemplate form("$A_ hp\n");
    form.set_target(&english);
    form.set('A', 7);

    // Without the second argument the line goes to the target at once and output stays empty.
    form.print_line(0);
    form.print_line(-1);
    EXPECT_EQ(cap.take(&english), "  7 hp\r\n\r\n");
    EXPECT_EQ(form.output.length(), 0u);

    // With the second argument the lines are only collected, and the target hears nothing until
    // the flush.
    form.print_line(0, true);
    form.print_line(0, true, true);
    EXPECT_EQ(cap.text(&english), "");
    EXPECT_EQ(str(form.output), "  7 hp\r\n  7 hp");

    form.append(String("!\r\n"));
    // The flush sends the collected lines and the appended text as one piece, in the order they
    // came, and leaves output empty.
    form.flush();
    EXPECT_EQ(cap.take(&english), "  7 hp\r\n  7 hp!\r\n");
    EXPECT_EQ(form.output.length(), 0u);
}

TEST_F(TemplateTest, FlushWithoutTargetStillEmptiesOutput)
{
    OutputCapture cap;
    cap.attach(&russian);
    TextTemplate form("$A_\n");
    // With no target this line goes nowhere, and it is not kept for a later flush either.
    form.print_line(0);
    form.print_line(0, true);
    form.append(String("more"));
    // The collected text is dropped, not held until a target appears; otherwise the new target
    // would receive old lines before its "x".
    form.flush();
    EXPECT_EQ(form.output.length(), 0u);
    EXPECT_EQ(cap.text(nullptr), "");

    // The next flush sends only what came after.
    form.set_target(&russian);
    form.append(String("x"));
    form.flush();
    EXPECT_EQ(cap.text(&russian), "x");
}

TEST_F(TemplateTest, CopiesKeepTheirOwnValuesAndTarget)
{
    OutputCapture cap;
    cap.attach(&russian);
    TextTemplate shared("[$A__]\n");
    shared.set('A', "one");
    // Appended before the copy is made, so both templates start with this text in their output.
    shared.append(String("kept"));

    TextTemplate mine = shared;
    mine.set_target(&russian);
    mine.set('A', "two", TEMPLATE_LEFT);
    // This goes straight to the copy's target, so the copy's output still holds just the text it
    // was copied with.
    mine.print_line(0);

    // The original still has its own value, right-aligned in the field of 4, and no target. What
    // was set on the copy has not reached it.
    shared.print_line(0, true);
    EXPECT_EQ(str(shared.output), "kept[ one]\r\n");
    EXPECT_EQ(shared.target, nullptr);
    EXPECT_EQ(cap.text(&russian), "[two ]\r\n");
    EXPECT_EQ(str(mine.output), "kept");
}

} // namespace
