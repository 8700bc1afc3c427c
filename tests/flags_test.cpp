/*
 * Checks the tables that turn flag and enumeration values into names and back, first on two small
 * hand-made tables and a few real ones, then row by row on the real tables. The lookup, writing
 * and parsing tests run lists of cases in a loop and capture the log or a character's output
 * afresh for each case. The table tests parse a separately written transcript, compare a table
 * with it and apply common rules, and one test breaks copies of a table to prove that this
 * comparison notices. The last tests cover the notation that gives each of the 64 bits one letter.
 */
#include "flags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mem.h"
#include "mudstate.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "util.h"

namespace {

// The top bit exposes both kinds of narrowing: as int64_t the value is negative, and its low 32
// bits are all zero.
constexpr uint64_t BIT63 = uint64_t(1) << 63;

// Single bits, an alias, a combined row after the bits it combines, and a
// bit beyond 32.
constexpr FLAG_ROW test_rows[] = {
    {"alpha", "альфа", 0x1, 1},
    {"vict", "жертва", 0x2, 1},
    {"notvict", "нежертва", 0x2, 1},
    {"other", "другой", 0x4, 1},
    {"room", "комната", 0x6, 1},
    {"high", "высокий", BIT63, 1},
    {nullptr, nullptr, 0, 0},
};
// The leading 0 is is_enum, so values are read as sets of bits. The row with a null name ends the
// table; the loops in this file that walk rows by pointer stop there, so a table built by hand
// must have one.
constexpr FLAG_TABLE test_flags = {0, test_rows};

// Rows of two bits each that overlap: a row is named only when all its bits
// are in the value.
constexpr FLAG_ROW colour_rows[] = {
    {"cyan", "cyan", 0x3, 1},
    {"magenta", "magenta", 0x5, 1},
    {"yellow", "yellow", 0x6, 1},
    {nullptr, nullptr, 0, 0},
};
// These rows show what happens to bits already named. For 0x7, cyan takes bits 0 and 1, and
// magenta and yellow are then skipped because each needs one of those bits again, so bit 2 stays
// unnamed.
constexpr FLAG_TABLE colour_flags = {0, colour_rows};

// The hint as the test character reads it: a mobile reads with colour on.
const std::string HINT = "Hабери \x1b[1;36m?\x1b[0;37m вместо значения флага, чтобы увидеть список значений.\r\n";
// Sent to the character when every word of a list was accepted, including an empty list. When some
// word was not accepted, the error lines and HINT are sent instead.
const std::string DONE = "Готово.\r\n";

// ---------------------------------------------------------------------------
// Looking names up

TEST(FlagLookup, ExactRowWinsElseFirstPrefix)
{
    // Each case gives the value and the row index that one word must find. A failed lookup gives
    // -1 for both, whether the word is too long, empty or null.
    struct Case {
        const FLAG_TABLE* table;
        const char* text;
        // Signed, because value64_by_name reports a miss as -1. A row for bit 63 therefore comes
        // back negative, so callers must compare with -1 and not test for a value below zero.
        int64_t value;
        int index;
    } const cases[] = {
        {&position_table, "stand", 8, 12},
        {&position_table, "st", 3, 3}, // "stunned" comes before "stand"
        {&position_table, "STANDING", 8, 13},
        {&position_table, "sl", 4, 4},
        {&position_table, "standingx", -1, -1},
        {&position_table, "", -1, -1},
        {&position_table, nullptr, -1, -1},
        {&sex_table, "n", 0, 2},    // "neutral" before "none"
        {&sex_table, "none", 0, 5}, // exact
        {&sex_table, "e", 4, 4},
        {&mud_state_flag_table, "log", 0x8, 3},
        {&mud_state_flag_table, "logkoi8", 0x100, 8},
        {&mud_state_flag_table, "output", MUD_OUTPUTLOCK, 11},
        {&social_flag_table, "anti", 0x2, 1},
        {&social_flag_table, "antis", 0x200, 9},
        {&test_flags, "notvict", 0x2, 2},
        {&test_flags, "high", int64_t(BIT63), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "NULL");
        // The three lookups must agree on one row. Several cases would pass by value alone
        // although the wrong row was found: "stand" and "STANDING" both give 8, and only the
        // indexes 12 and 13 tell them apart.
        EXPECT_EQ(c.table->value64_by_name(c.text), c.value);
        EXPECT_EQ(c.table->index_by_name(c.text), c.index);
        const FLAG_ROW* row = c.table->row_by_name(c.text, false);
        // The lookup returns a pointer into the table's own array, so subtracting the start of the
        // array gives the row number. A null result is mapped to -1 to match the index form.
        EXPECT_EQ(row ? int(row - c.table->rows) : -1, c.index);
    }
    // The 32-bit form keeps only the low word.
    EXPECT_EQ(position_table.value_by_name("stand"), 8);
    // In the 32-bit form too, a miss is -1.
    EXPECT_EQ(position_table.value_by_name("fly"), -1);
    // Bit 63 lies outside the low word, so a row that was found comes back as 0. Code that handles
    // flags above bit 31 must use value64_by_name.
    EXPECT_EQ(test_flags.value_by_name("high"), 0);
}

// The second argument of row_by_name picks the column that is searched, and the other column is
// not tried as a fallback. A word in the wrong language therefore finds nothing.
TEST(FlagLookup, RussianNamesAreSeparate)
{
    EXPECT_EQ(sex_table.row_by_name("жен", true), &sex_table.rows[1]);
    // Rows "random" and "either" share one Russian name, and the earlier row wins, as it does for
    // English prefixes.
    EXPECT_EQ(sex_table.row_by_name("случ", true)->name, std::string("random"));
    // An upper-case Russian prefix finds a lower-case name, so case folding has to cover Cyrillic
    // letters as well as Latin ones.
    EXPECT_EQ(sex_table.row_by_name("МНОЖ", true)->value, 3u);
    EXPECT_EQ(sex_table.row_by_name("male", true), nullptr);
    EXPECT_EQ(sex_table.row_by_name("жен", false), nullptr);
    // The value lookups take no language and search the English names, so a Russian word is a miss
    // for them.
    EXPECT_EQ(sex_table.value_by_name("жен"), -1);
}

// ---------------------------------------------------------------------------
// Names of values

TEST(FlagNames, EnumerationGivesTheExactRowOrNull)
{
    // A null expected name means that no row holds the value. Where several rows share a value the
    // first one names it: position 4 is "sleep" and not "sleeping", and sex 0 is the row "neutral"
    // and not "none".
    struct Case {
        const FLAG_TABLE* table;
        bool russian;
        uint64_t value;
        const char* expected;
    } const cases[] = {
        {&position_table, false, 4, "sleep"}, {&position_table, false, 8, "stand"},
        {&position_table, false, 0, "dead"},  {&position_table, false, 9, nullptr},
        {&sex_table, true, 4, "случайный"},   {&sex_table, true, 0, "средний"},
        {&sex_table, false, 3, "plural"},     {&sex_table, false, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // An enumeration answers an unknown value with a null pointer, while a flag set answers
        // with the word "none" or its Russian form. Callers that print the result of an
        // enumeration must check for null first.
        const char* names = c.table->names_of(c.russian, c.value);
        if (c.expected)
            EXPECT_STREQ(names, c.expected);
        else
            EXPECT_EQ(names, nullptr);
    }
}

TEST(FlagNames, FlagSetNamesEachBitOnce)
{
    // Names come in table order, joined by a comma and a space. For 0x6, "vict" takes 0x2 and
    // "other" takes 0x4; the alias "notvict" and the combined "room" find their bits already used
    // and add nothing.
    struct Case {
        const FLAG_TABLE* table;
        bool russian;
        uint64_t value;
        const char* expected;
    } const cases[] = {
        // The alias and the combined row come after bits already named.
        {&test_flags, false, 0x6, "vict, other"},
        {&test_flags, false, 0x7 | BIT63, "alpha, vict, other, high"},
        {&test_flags, true, 0x3, "альфа, жертва"},
        {&test_flags, false, 0x100, "none"}, // no row names the bit
        {&test_flags, false, 0, "none"},
        {&test_flags, true, 0, "нет"},
        {&colour_flags, false, 0x5, "magenta"},
        {&colour_flags, false, 0x7, "cyan"},
        {&mud_state_flag_table, false, 0x20 | 0x800, "shutdown, outputlock"},
        {&social_flag_table, false, 0xC00, "agressive, sneer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Bits that no row names are dropped without a sign in the text, so 0x100 alone reads the
        // same as 0. The text cannot be used to tell whether a value was fully named.
        EXPECT_STREQ(c.table->names_of(c.russian, c.value), c.expected);
    }
}

// Sets all 64 bits of a table with long names. The full text would take 64 * 20 + 63 * 2 = 1406
// characters, so names_of has to stop early.
TEST(FlagNames, LongListsStayInTheStaticBuffer)
{
    // 64 rows of 20-letter names: far more than 512 bytes when all are set.
    static std::vector<std::string> names;
    // The rows hold bare pointers into the strings of the vector above, so that vector has to live
    // at least as long as this one.
    static std::vector<FLAG_ROW> rows;
    // The last two letters make each name distinct: bit 0 ends in "Aa", bit 27 in "Bb" and bit 63
    // in "Cl". Every name is exactly 20 characters long, which the size sums below rely on.
    for (int bit = 0; bit < 64; ++bit)
        names.push_back(std::string(18, 'x') + char('A' + bit / 26) + char('a' + bit % 26));
    // Filled in a second loop on purpose. While the vector of names grows it may move its strings,
    // and c_str pointers taken earlier could then point at storage that is gone.
    for (int bit = 0; bit < 64; ++bit)
        rows.push_back({names[bit].c_str(), names[bit].c_str(), uint64_t(1) << bit, 1});
    rows.push_back({nullptr, nullptr, 0, 0});
    // The address of the rows is taken after the last push_back, since another one could move the
    // array and leave the table pointing at freed memory.
    const FLAG_TABLE wide = {0, rows.data()};
    // The returned pointer leads to a buffer that belongs to names_of, so the text is copied into
    // a string before it is measured.
    std::string text = wide.names_of(false, ~uint64_t(0));
    // 23 names take 23 * 20 + 22 * 2 = 504 characters. One more would need 22 further characters,
    // making 526, which is beyond the 511 that a 512-byte buffer holds besides its terminator.
    EXPECT_LT(text.size(), 512u);
    // Whole names only: 23 of them fit (20 + 2 for each but the first).
    EXPECT_EQ(text.size(), 23 * 20 + 22 * 2u);
    // Index 22 is the 23rd name. Finding it whole at the end proves that the text stops between
    // names and not in the middle of one.
    EXPECT_EQ(text.substr(text.size() - 20), names[22]);
}

TEST(FlagNames, Int2KeyJoinsNonZeroValues)
{
    // Each number in the list is named on its own and the results are joined by a space. A
    // flag-set value with several bits keeps its inner commas, so {0x3, 0, 0x4} gives "alpha, vict
    // other".
    struct Case {
        const FLAG_TABLE* table;
        std::vector<int> values;
        const char* expected;
        // The warning is expected for an enumeration value without a row. An unnamed bit in a flag
        // set, as in the last case, is left out silently. In both cases the remaining numbers are
        // still written.
        const char* warning;
    } const cases[] = {
        {&position_table, {8, 0, 4}, "stand sleep", nullptr},
        {&position_table, {8, 99, 5}, "stand rest", "int2key: Unknown value: 99 will be ignored."},
        {&position_table, {0, 0}, "none", nullptr}, // zero is skipped even where a row holds it
        {&position_table, {}, "none", nullptr},
        {&test_flags, {0x3, 0, 0x4}, "alpha, vict other", nullptr},
        {&test_flags, {0x100}, "none", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Created anew in each pass so that a warning from one case cannot appear in the text of
        // the next.
        LogCapture log;
        char out[128];
        // No size is passed with the buffer, so hand over a real array as here and not a pointer
        // to one. For the empty list data() may be null, which is fine only because the count of 0
        // keeps it from being read.
        c.table->int2key(c.values.data(), int(c.values.size()), out);
        EXPECT_STREQ(out, c.expected);
        if (c.warning)
            EXPECT_EQ(log.text(), std::string("[ WARNING ] MSG: ") + c.warning + "\n");
        else
            EXPECT_EQ(log.text(), "");
    }

    // A name that does not fit is left out whole.
    char small[10];
    // "stand sleep" needs 11 characters and a terminator, which is more than the 10 bytes
    // available. The second name is dropped together with its space, leaving no trailing
    // separator.
    const int values[] = {8, 4};
    position_table.int2key(values, 2, small);
    EXPECT_STREQ(small, "stand");
}

// ---------------------------------------------------------------------------
// Writing a value against a base

TEST(FlagList, WritesTheDifferenceFromTheBase)
{
    // A word without a sign stands for a bit in value but not in base, and a word with "-" for a
    // bit in base but not in value. For 0x5 against 0x3, bit 1 was removed and bit 2 added, which
    // gives "-vict other"; bit 0 is in both and is not mentioned.
    struct Case {
        uint64_t value, base;
        const char* expected;
        // True when at least one name was put into the buffer. It says nothing about completeness:
        // 0x101 against 0 returns true with "alpha", and the bit left over shows up only in the
        // log.
        bool written;
        // The bits left without a name are logged in the letter notation tested at the end of this
        // file, where A is bit 0. Bit 8, the 0x100 of these cases, is therefore "I".
        const char* untranslated; // letters in the log, or null
    } const cases[] = {
        {0x5, 0x3, "-vict other", true, nullptr},
        {0x3, 0x3, "none", false, nullptr},
        {0, 0, "none", false, nullptr},
        {0x6, 0, "vict other", true, nullptr}, // neither alias nor combined row again
        {0, 0x7, "-alpha -vict -other", true, nullptr},
        {0x1 | BIT63, 0x1, "high", true, nullptr},
        {0x1 | 0x100, 0, "alpha", true, "I"},
        {0x100, 0, "none", false, "I"},
        // A taken-away bit no row names would come back from the base.
        {0x1, 0x101, "none", false, "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        LogCapture log;
        char out[128];
        // The result must be checked before the text is stored. With nothing to write the buffer
        // holds "none", and list2flag reads that word as clearing everything, so 0x3 against 0x3
        // would come back as 0 instead of 0x3.
        EXPECT_EQ(test_flags.flag2list(c.value, out, c.base), c.written);
        EXPECT_STREQ(out, c.expected);
        if (c.untranslated)
            EXPECT_EQ(log.text(), std::string("[ BUG ] MSG: flag2list: Not all bits was translated: '") +
                                      c.untranslated + "'.\n");
        else
            EXPECT_EQ(log.text(), "");
    }
}

// "alpha" and its terminator fill 6 of the 8 bytes. Neither " vict" nor " other" fits in the rest,
// so bits 1 and 2 stay over and are logged as "BC".
TEST(FlagList, FullBufferIsReportedNotOverrun)
{
    LogCapture log;
    char out[8];
    // Still true, because one name was written. A caller learns about the names that did not fit
    // from the log and not from this result.
    EXPECT_TRUE(test_flags.flag2list(0x7, out, 0));
    EXPECT_STREQ(out, "alpha");
    EXPECT_EQ(log.text(), "[ BUG ] MSG: flag2list: Not all bits was translated: 'BC'.\n");
}

// Pairs each of nine values with each of them as base and sends the difference through the writer
// and then the reader. For base 0x3 and value 0x5 the text is "-vict other", and reading it gives
// 0x3 without 0x2 plus 0x4, which is 0x5.
TEST(FlagList, WrittenListReadsBackToTheValue)
{
    // These values use only bits that have a row. A bit without a name cannot be carried by the
    // text, so the round trip would not hold for it.
    const uint64_t nameable[] = {0, 0x1, 0x2, 0x4, 0x5, 0x6, 0x7, BIT63, BIT63 | 0x3};
    for (uint64_t base : nameable)
        for (uint64_t value : nameable) {
            // The array is not initialised, because flag2list fills it in either case. It is read
            // back only when the writer returned true.
            char out[128];
            // Nothing written: the reader keeps the base.
            if (test_flags.flag2list(value, out, base))
                EXPECT_EQ(test_flags.list2flag(out, base, nullptr), value) << out << " against " << base;
            else
                EXPECT_EQ(value, base);
        }
}

// ---------------------------------------------------------------------------
// Reading lists of names

TEST(FlagParse, List2ArrayCollectsRowValues)
{
    // Words are separated by spaces or tabs and may be shortened like any looked-up name. Each
    // gives the whole value of its row, so a combined row would add one number and not one per
    // bit.
    struct Case {
        const char* text;
        std::vector<int> expected;
        // The exact log text, or an empty string when nothing may be logged. An unknown word is
        // logged and skipped, and the words after it still count.
        const char* log;
    } const cases[] = {
        {"alpha oth", {1, 4}, ""},
        {"  alpha\tbogus  vict ", {1, 2}, "[ BUG ] MSG: list2array: found wrong word: 'bogus'\n"},
        {"alpha none", {}, ""},
        {"NONE", {}, ""},
        {"0 alpha", {}, ""},
        {"", {}, ""},
        {"alpha vict other", {1, 2, 4}, ""},
        {"alpha vict other room", {1, 2, 4}, "[ BUG ] MSG: list2array: too many items - truncated.\n"},
    };
    // The words "none" and "0" discard what was collected and end the reading: "alpha none" loses
    // its 1, and in "0 alpha" the second word is not taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        // Three places are just enough for "alpha vict other". The fourth word of the last case
        // finds the array full and causes the truncation message instead of a write past the end.
        int out[3];
        int count = test_flags.list2array(c.text, out);
        // Only the first count elements are compared, because the function leaves the others unset
        // and they hold indeterminate values.
        EXPECT_EQ(std::vector<int>(out, out + count), c.expected);
        EXPECT_EQ(log.text(), c.log);
    }
    // This form is given the limit as a number. A limit of 0 must store nothing and return 0, and
    // the array has one element because standard C++ has no arrays of length zero.
    int none[1];
    EXPECT_EQ(position_table.list2array("stand", none, 0), 0);
}

TEST(FlagParse, List2FlagSetsClearsAndTellsTheCharacter)
{
    // Words act from left to right on the starting value. "vict +other -alpha" on 0x1 goes through
    // 0x3 and 0x7 to 0x6, so a plus sign means the same as no sign.
    struct Case {
        const char* text;
        // Words that are not understood leave the value alone, and the others still apply: "fly
        // -vict" on 0x3 ends at 0x1. The words "none" and "0" clear the value and stop, so in
        // "alpha 0 vict" the last word has no effect.
        uint64_t start, expected;
        // Each unknown word gets its own line, shown without its sign, and the hint follows once
        // after all of them. The closing "done" line appears only when there was no such word.
        std::string output;
    } const cases[] = {
        {"vict +other -alpha", 0x1, 0x6, DONE},
        {"fly -vict", 0x3, 0x1, "'fly' - неверное значение флага.\r\n" + HINT},
        {"-fly +bogus alpha", 0, 0x1,
         "'fly' - неверное значение флага.\r\n'bogus' - неверное значение флага.\r\n" + HINT},
        {"none", 0x7, 0, DONE},
        {"alpha 0 vict", 0x4, 0, DONE},
        {"+high", 0x1, 0x1 | BIT63, DONE},
        {"-room", 0x7, 0x1, DONE},
        {"", 0x5, 0x5, DONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHAR_DATA ch; // outlives the capture, whose end reads it
        OutputCapture cap;
        LogCapture log;
        // The capture has to be attached before the call under test, as it is what records the
        // text sent to this character.
        cap.attach(&ch);
        EXPECT_EQ(test_flags.list2flag(c.text, c.start, &ch), c.expected);
        EXPECT_EQ(cap.text(&ch), c.output);
        // With a character present, mistakes are told to that character and the log stays empty.
        // The test after this one covers the opposite case.
        EXPECT_EQ(log.text(), "");
    }
}

// With a null character the unknown word goes to the log, again without its sign, and the rest of
// the list still applies: 0x1 | 0x40 for "sexual" | 0x800 for "sneer" is 0x841.
TEST(FlagParse, List2FlagWithoutCharacterLogs)
{
    LogCapture log;
    EXPECT_EQ(social_flag_table.list2flag("sexual -fly sneer", 0x1, nullptr), 0x841u);
    EXPECT_EQ(log.text(), "[ BUG ] MSG: list2flag: found wrong word: 'fly'\n");
}

TEST(FlagParse, EditValueListsOrParses)
{
    // The listing follows table order and includes the alias and the combined row, since each of
    // them is a word that a list may contain. It ends without the "done" line.
    const std::string listing = "Возможные значения:\r\n alpha vict notvict other room high\r\n";
    // A lone "?" or "help", with or without spaces around it, asks for the listing. With a second
    // word the text is parsed as a list, so in "? alpha" the question mark is an unknown word.
    struct Case {
        const char* text;
        uint64_t expected;
        std::string output;
    } const cases[] = {
        {"?", 0x1, listing},
        {" help ", 0x1, listing},
        {"other", 0x5, DONE},
        {"? alpha", 0x1, "'?' - неверное значение флага.\r\n" + HINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHAR_DATA ch; // outlives the capture, whose end reads it
        OutputCapture cap;
        cap.attach(&ch);
        // Starting from 0x1 shows two things: the listing leaves the value as it was, and "other"
        // is added to it, giving 0x5 and not 0x4.
        uint64_t value = 0x1;
        test_flags.edit_value(&ch, &value, c.text);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(cap.text(&ch), c.output);
    }
}

// ---------------------------------------------------------------------------
// The tables

// One row of a transcription made apart from the table: "name:bits" for a
// flag set (bit numbers joined by "+", "-" for no bit), "name=value" for an
// enumeration, rows separated by ",".
struct TranscribedRow {
    // Compared with the table's name exactly, including letter case and inner spaces. Only the
    // spaces around the whole item are removed, so a name such as "resist all" stays intact.
    std::string name;
    // Already converted: for a flag set this is the mask, so "3+4" is stored as 0x18, and for an
    // enumeration it is the plain number.
    uint64_t value;
};

struct Transcript {
    bool is_enum = false;
    std::vector<TranscribedRow> rows;
};

// Removes spaces only, not tabs or line ends. A text that is empty or all spaces gives an empty
// string, and the test for npos keeps substr from being called with an invalid start.
std::string trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// Splits the text at commas and each item at its mark, and returns the rows in the order written,
// because the comparison goes by position. A name that contained a comma could not be expressed in
// this form.
Transcript read_transcript(const std::string& text)
{
    Transcript out;
    size_t start = 0;
    // The comparison allows start to equal the size, so an empty text or a comma at the very end
    // yields an empty item and is reported as bad. After the last item start becomes size + 1 and
    // the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        // The last mark in the item is used, so a ":" or "=" earlier on would count as part of the
        // name.
        size_t mark = item.find_last_of(":=");
        if (mark == std::string::npos)
            ADD_FAILURE() << "bad transcript item '" << item << "'";
        // ADD_FAILURE records the problem but does not leave the function. The item has to be
        // skipped explicitly, because the code below uses mark as a valid index.
        if (mark == std::string::npos)
            continue;
        TranscribedRow row{item.substr(0, mark), 0};
        std::string value = item.substr(mark + 1);
        // Set again by every item, so the last one decides the kind of the whole transcript. One
        // transcript must therefore use the same mark throughout.
        out.is_enum = item[mark] == '=';
        if (out.is_enum) {
            // The standard conversions throw on text that does not begin with a number, so a badly
            // typed value ends the test as an error and is not read as 0.
            row.value = std::stoull(value);
        } else if (value != "-") {
            // Takes the bit numbers one at a time: "0+2+3" becomes 0x1 | 0x4 | 0x8 = 0xD. The
            // value "-" skips this loop and leaves 0, as for the row "none" of the area flags.
            for (size_t at = 0; at < value.size();) {
                size_t plus = value.find('+', at);
                // When no plus sign follows, plus is npos and the length passed to substr is far
                // too large; substr cuts it at the end of the string, which gives the last number.
                // The mask is built in 64 bits because bit numbers go up to 63.
                row.value |= uint64_t(1) << std::stoi(value.substr(at, plus - at));
                at = plus == std::string::npos ? value.size() : plus + 1;
            }
        }
        out.rows.push_back(row);
    }
    return out;
}

// The table's own rows as a transcript: checks the rules alone.
Transcript transcript_of(const FLAG_TABLE& table)
{
    // Compared with its own transcript a table has the right kind, count and rows by construction,
    // so whatever table_problems still reports is a breach of the common rules.
    Transcript out{table.is_enum != 0, {}};
    for (const FLAG_ROW* row = table.rows; row->name; ++row)
        out.rows.push_back({row->name, row->value});
    return out;
}

std::string hex(uint64_t value)
{
    // The longest result is "0x", 16 digits and the terminator, 19 characters in all.
    char text[32];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Everything wrong with a table: rows other than transcribed, and breaches
// of the rules every table keeps (a Russian name on each row, each name
// finding its own row, a name standing for one value, values beyond 32 bits
// kept whole). names_repeat allows one English name on several rows.
std::vector<std::string> table_problems(const FLAG_TABLE& table, const Transcript& expected, bool names_repeat = false)
{
    // Problems are collected and not raised as failures here, so that one caller can report them
    // and another can require that a given problem is among them. An empty list means the table
    // passed.
    std::vector<std::string> problems;
    const int count = table.row_count();
    if ((table.is_enum != 0) != expected.is_enum)
        problems.push_back(std::string("kind: ") + (table.is_enum ? "enumeration" : "flag set"));
    // A wrong count does not stop the check. The next loop compares the rows both sides have, so
    // one missing row usually brings a name mismatch for the rows after it as well.
    if (count != int(expected.rows.size()))
        problems.push_back("rows: " + std::to_string(count) + ", transcribed " + std::to_string(expected.rows.size()));
    for (int i = 0; i < count && i < int(expected.rows.size()); ++i) {
        const FLAG_ROW& row = table.rows[i];
        // Values are compared only when the names agree, because with different names the rows
        // have shifted and a difference in value would say nothing more.
        if (expected.rows[i].name != row.name)
            problems.push_back("row " + std::to_string(i) + ": " + row.name + ", transcribed " + expected.rows[i].name);
        else if (expected.rows[i].value != row.value)
            problems.push_back(std::string(row.name) + ": " + hex(row.value) + ", transcribed " +
                               hex(expected.rows[i].value));
    }
    // From here on the transcript is not used; each row is checked against its own table and
    // through the table's lookup functions.
    for (int i = 0; i < count; ++i) {
        const FLAG_ROW& row = table.rows[i];
        const std::string name = row.name;
        if (!row.russian_name || !*row.russian_name) {
            problems.push_back(name + ": no Russian name");
            // The checks below need a Russian name to search for, so the other rules are not
            // applied to a row without one.
            continue;
        }
        // Finds the first row with the same name, the same Russian name and the same value. None
        // of the loops needs a bound, because row i matches itself and stops them there at the
        // latest.
        int same_name = 0, same_russian = 0, same_value = 0;
        while (text_differs(table.rows[same_name].name, row.name))
            ++same_name;
        while (text_differs(table.rows[same_russian].russian_name, row.russian_name))
            ++same_russian;
        while (table.rows[same_value].value != row.value)
            ++same_value;
        const FLAG_ROW& first = table.rows[same_name];
        // An index below i means that an earlier row already has this name, so a lookup can never
        // reach the present row.
        if (same_name != i && !names_repeat)
            problems.push_back(name + ": the name repeats");
        // Looking up a full name must give the first row that has it, even if the name also begins
        // an earlier and longer one.
        if (table.row_by_name(row.name, false) != &first)
            problems.push_back(name + ": the name finds another row");
        // For a bit above 31 the two forms differ: bit 47 must come back whole from the 64-bit
        // lookup and as 0 from the 32-bit one. The cast through uint32_t spells out that the low
        // word is expected.
        if (table.value64_by_name(row.name) != int64_t(first.value) ||
            table.value_by_name(row.name) != int(uint32_t(first.value)))
            problems.push_back(name + ": the value by name is not the row's");
        // Sharing a Russian name is allowed while the value is the same, as for aliases. With two
        // values, a player using that name could reach only the first.
        if (table.rows[same_russian].value != row.value && !names_repeat)
            problems.push_back(name + ": the Russian name " + row.russian_name + " stands for two values");
        if (table.row_by_name(row.russian_name, true) != &table.rows[same_russian])
            problems.push_back(name + ": the Russian name finds another row");
        // An alias is named by the row it follows.
        const bool single = row.value && !(row.value & (row.value - 1));
        // A row combining several bits is left out, because names_of may name its single bits
        // instead. The test for one bit is that value & (value - 1) is 0: 0x8 & 0x7 is 0, while
        // 0x6 & 0x5 is 0x4.
        if (table.is_enum || single) {
            const char* shown = table.names_of(false, row.value);
            // names_of gives the first row that holds the value, so "sleeping" with value 4 is
            // expected to be shown as "sleep". The null check matters for enumerations, which
            // answer null for a value they do not find.
            if (!shown || table.rows[same_value].name != std::string(shown))
                problems.push_back(name + ": the value is named " + (shown ? shown : "(null)"));
        } else if (!row.value && name != "none") {
            // In a flag set a row with value 0 would set and clear nothing when used in a list.
            // The name "none" is exempt, as the area flags have such a row.
            problems.push_back(name + ": no bit");
        }
    }
    return problems;
}

struct TableCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and consist
    // of letters, digits and underscores, as GoogleTest requires.
    const char* code_name;
    const FLAG_TABLE* table;
    // Neighbouring string literals join without anything between them, so a line must end with its
    // comma inside the quotes or two items would run together.
    const char* transcript;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as TableCase. Without it, a parameter in a message would be printed as raw bytes.
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.code_name;
}

// Items follow the order of the table's rows and not of the bits, because the order decides what a
// shortened word finds. Aliases are items of their own. New cases belong after the room flags, or
// the index 14 used in the broken-copy test has to change with them.
const TableCase table_cases[] = {
    {"mob_act_flag_table", &mob_act_flag_table,
         "npc:0, sentinel:1, scavenger:2, vars_save:3, registrator:4, aggressive:5, stay_area:6, wimpy:7, "
         "pet:8, train:9, practice:10, track:11, shoploaded:12, undead:14, cleric:16, mage:17, thief:18, "
         "warrior:19, noalign:20, nopurge:21, outdoors:22, indoors:24, healer:26, gain:27, update:28, "
         "changer:29, hunter:30, necromancer:34, paladin:35, knight:36, wizard:37, ninja:38, druid:39, "
         "lycanthrope:40, marked:49, riding:51, safe:52, no_hole:53"},
    {"extra_flag_table", &extra_flag_table,
         "glow:0, hum:1, dark:2, blood_smell:3, curse:4, evil:4, invis:5, magic:6, nodrop:7, no_drop:7, "
         "bless:8, antigood:9, anti_good:9, antievil:10, anti_evil:10, antineutral:11, anti_neutral:11, "
         "noremove:12, no_remove:12, inventory:13, unlimited:13, nopurge:14, no_purge:14, rotdeath:15, "
         "rot_death:15, visdeath:16, vis_death:16, death_smell:17, nonmetal:18, nolocate:19, "
         "no_locate:19, nowhere:19, no_where:19, meltdrop:20, melt_drop:20, meltremove:50, "
         "melt_remove:50, hadtimer:21, had_timer:21, sellextract:22, sell_extract:22, steal_smell:23, "
         "burnproof:24, burn_proof:24, fireproof:24, fire_proof:24, nouncurse:25, no_uncurse:25, "
         "enchanted:26, norandom:27, no_random:27, notsave:28, not_save:28, no_save:28, nosave:28, "
         "nosteal:29, no_steal:29, nosac:30, no_sac:30, reboot_once:31, rebootonce:31, reboot_done:32, "
         "heap:33, countheap:51, noloot:35, no_loot:35, no_resets:36, noresets:36, life_source:37, "
         "mana_source:38, stay_area:41, stayarea:41, npc_only:42, npconly:42, trap:39, hidden:40, "
         "auto:43, auto2:60, red_pk:44, pk:57, retain:45, nodisarm:46, no_disarm:46, tied:46, arcane:48, "
         "noget:52, no_get:52, noput:53, no_put:53, noquest:54, no_quest:54, noquests:54, no_quests:54, "
         "deleted:56, for_sell:55, log:61, fly:34, swim:62, unique:63, noflight:58, no_flight:58, "
         "[affects_checking]:49"},
    {"affect_flag_table", &affect_flag_table,
         "blind:0, invisible:1, detect_evil:2, detect_invis:3, detect_magic:4, detect_hidden:5, "
         "detect_good:6, sanctuary:7, faerie_fire:8, infrared:9, curse:10, farsight:11, poison:12, "
         "protect_evil:13, protect_good:14, sneak:15, hide:16, sleep:17, charm:18, flying:19, "
         "pass_door:20, haste:21, calm:22, plague:23, weaken:24, dark_vision:25, berserk:26, swim:27, "
         "regeneration:28, slow:29, masquerade:30, fancy:31, paralysis:32, crystal_mind:33, "
         "mana_shield:34, mirror:35, anesthesia:36, beastspite:37, transfusion:38, scent:40, hold:42, "
         "morphing:43, flicker:44, false_wounds:45, false_affects:46, double:47, mnemonic:48, "
         "wild_fusion:49, pollen:50, thorns:51, agrimony:52, tiredness:53, bark:55, forester_eye:56, "
         "[affects_checking]:39, [want_stand]:41"},
    {"race_flag_table", &race_flag_table,
         "remortonly:0, firstonly:1, pc:3, antievil:7, antigood:8, antineutral:9, ethereal_bonus:10, "
         "scout_bonus:11, miner_bonus:12, tail_bonus:13, bow_bonus:14, throw_bonus:15, axe_bonus:16"},
    {"offensive_flag_table", &offensive_flag_table,
         "area_attack:0, backstab:1, bash:2, berserk:3, disarm:4, dodge:5, fade:6, fast:7, kick:8, "
         "dirt_kick:9, parry:10, rescue:11, tail:12, trip:13, crush:14, assist_all:15, assist_align:16, "
         "assist_race:17, assist_players:18, assist_guard:19, assist_vnum:20, assist_class:21, "
         "switch_target:22, assist_town:23, track:26, charge:27, masquerade:28, fly:24, invis:25"},
    {"immunity_flag_table", &immunity_flag_table,
         "summon:0, charm:1, magic:2, weapon:3, bash:4, pierce:5, slash:6, fire:7, cold:8, light:18, "
         "lightning:9, acid:10, poison:11, negative:12, holy:13, energy:14, mental:15, disease:16, "
         "water:17, sound:19, air:20, earth:21, wood:23, silver:24, iron:25, steal:26, quest:27, harm:28"},
    {"resistance_flag_table", &resistance_flag_table,
         "summon:0, charm:1, magic:2, weapon:3, bash:4, pierce:5, slash:6, fire:7, cold:8, light:18, "
         "lightning:9, acid:10, poison:11, negative:12, holy:13, energy:14, mental:15, disease:16, "
         "water:17, sound:19, air:20, earth:21, wood:23, silver:24, iron:25, harm:28"},
    {"vulnerability_flag_table", &vulnerability_flag_table,
         "summon:0, charm:1, magic:2, weapon:3, bash:4, pierce:5, slash:6, fire:7, cold:8, light:18, "
         "lightning:9, acid:10, poison:11, negative:12, holy:13, energy:14, mental:15, disease:16, "
         "water:17, sound:19, air:20, earth:21, wood:23, silver:24, iron:25, harm:28"},
    {"wear_flag_table", &wear_flag_table,
         "take:0, finger:1, neck:2, body:3, head:4, legs:5, feet:6, hands:7, arms:8, shield:9, about:10, "
         "waist:11, wrist:12, wield:13, hold:14, float:16, tail:15"},
    {"form_flag_table", &form_flag_table,
         "edible:0, poison:1, magical:2, instant_decay:3, other:4, animal:6, sentient:7, undead:8, "
         "construct:9, mist:10, intangible:11, biped:12, centaur:13, insect:14, spider:15, crustacean:16, "
         "worm:17, blob:18, mammal:21, bird:22, reptile:23, snake:24, dragon:25, amphibian:26, fish:27, "
         "cold_blood:28, coldblood:28, plant:29"},
    {"body_part_flag_table", &body_part_flag_table,
         "head:0, arms:1, legs:2, heart:3, brains:4, guts:5, hands:6, feet:7, fingers:8, ear:9, eye:10, "
         "long_tongue:11, longtongue:11, eyestalks:12, tentacles:13, fins:14, wings:15, tail:16, "
         "claws:20, fangs:21, horns:22, scales:23, tusks:24, neck:25, coat:26, feathers:27, shell:28, "
         "stalk:29, branch:30, root:31"},
    {"wear_location_table", &wear_location_table,
         "none=55555, light=0, lfinger=1, rfinger=2, neck1=3, neck2=4, body=5, head=6, legs=7, feet=8, "
         "hands=9, arms=10, shield=11, about=12, waist=13, lwrist=14, rwrist=15, wielded=16, hold=17, "
         "floating=18, secondary=19, tail=20"},
    {"container_flag_table", &container_flag_table,
         "closeable:0, pickproof:1, closed:2, locked:3, puton:4, willsave:5, loaded:6, willfree:7, "
         "nocount:8"},
    {"exit_flag_table", &exit_flag_table,
         "door:0, closed:1, locked:2, pickproof:5, nopick:5, nopass:6, passproof:6, easy:7, hard:8, "
         "infuriating:9, noclose:10, nolock:11, oneside:24"},
    {"room_flag_table", &room_flag_table,
         "dark:0, no_mob:2, nomob:2, indoors:3, private:9, safe:10, solitary:11, pet_shop:12, petshop:12, "
         "no_recall:13, norecall:13, imp_only:14, gods_only:15, heroes_only:16, newbies_only:17, law:18, "
         "nowhere:19, no_where:19, free_kill:20, freekill:20, arena:20, no_teleport:21, noteleport:21, "
         "no_gate:21, nogate:21, pc_only:22, pconly:22, prison:23, laboratory:24, observatory:37, "
         "depleted:25, noquit:32, no_quit:32, no_login:6, no_north:26, no_south:27, no_east:28, "
         "no_west:29, no_up:30, no_down:31, gray_wall:33, graywall:33, traps:34, labyrinth:35, "
         "labirint:35, return:36, clear_blood:38, dead:39, bio:40, no_transport:41, notransport:41, "
         "outdoors:42, light:43, non_existence:44, noquest:45, no_quest:45, noquests:45, no_quests:45, "
         "no_convoke:46, noconvoke:46, portals:47, vars_save:1"},
    {"area_flag_table", &area_flag_table,
         "none:-, changed:0, added:1, loading:2, godsonly:7, hidden:9, underconstr:10, fulleditmobs:14, "
         "fulleditobjs:15, fulleditroom:16, edit_progs:17, attach_progs:18, edit_resets:24, "
         "create_objs:19, create_room:20, create_mob:21, create_prog:22, disable_edit:23, no_quests:27, "
         "noquests:27, no_quest:27, noquest:27, no_gating:28, nogating:28, no_quit:5, noquit:5, "
         "testing:6, no_weather:29, noweather:29, fullsave:11, multifile:12, below:13, above:8, "
         "no_improveskill:30, rooms_changed:36, mobs_changed:37, level_strict:38, law:39"},
    {"sector_table", &sector_table,
         "inside=0, city=1, field=2, forest=3, hills=4, mountain=5, swim=6, noswim=7, underwater=8, "
         "air=9, desert=10"},
    {"item_type_table", &item_type_table,
         "light=1, scroll=2, wand=3, staff=4, weapon=5, treasure=8, armor=9, potion=10, clothing=11, "
         "furniture=12, trash=13, container=15, drink=17, key=18, food=19, money=20, boat=22, "
         "npc_corpse=23, pc_corpse=24, fountain=25, pill=26, protect=27, map=28, portal=29, "
         "warp_stone=30, room_key=31, gem=32, jewelry=33, jukebox=34, tattoo=35, graffiti=36, seed=37, "
         "newspaper=38, manual=39, tail_weapon=40"},
    {"size_table", &size_table,
         "tiny=0, small=1, medium=2, large=3, huge=4, giant=5"},
    {"weapon_class_table", &weapon_class_table,
         "exotic=0, sword=1, dagger=2, spear=3, mace=4, axe=5, flail=6, whip=7, polearm=8, bow=9, "
         "staff=10, shield=11, sabre=12"},
    {"weapon_flag_table", &weapon_flag_table,
         "flaming:0, frost:1, vampiric:2, sharp:3, vorpal:4, twohands:5, shocking:6, poison:7, voice:8, "
         "corrosive:9, throwing:10"},
    {"resist_kind_table", &resist_kind_table,
         "bash=101, pierce=102, slash=103, fire=104, cold=105, lightning=106, acid=107, poison=108, "
         "negative=109, holy=110, energy=111, mental=112, disease=113, water=114, light=115, other=116, "
         "harm=117, charm=118, sound=119, air=120, earth=121, magic=122"},
    {"damage_type_table", &damage_type_table,
         "None=0, Bash=1, Pierce=2, Slash=3, Fire=4, Cold=5, Lightning=6, Acid=7, Poison=8, Negative=9, "
         "Holy=10, Energy=11, Mental=12, Disease=13, Water=14, Light=15, Other=16, Harm=17, Charm=18, "
         "Sound=19, Air=20, Earth=21, Magic=22"},
    {"char_filter_flag_table", &char_filter_flag_table,
         "pc:0, npc:1, undead:2, pet:3, nopk:4, ypk:5, rpk:6, newbie:7, mlt:8, hero:9, nosc:10, sc:11, "
         "human:12, elf:13, dwarf:14, giant:15, halfling:16, drow:17, half-griffon:18, sprite:19, "
         "centaur:20, ethereal:21, lizard:22, size_tiny:23, size_small:24, size_medium:25, size_large:26, "
         "size_huge:27, size_giant:28, cleric:29, mage:30, thief:31, warrior:32, necromancer:33, "
         "paladin:34, wizard:35, knight:36, ninja:37, druid:38, lycanthrope:39, ethos_lawful:40, "
         "ethos_neutral:41, ethos_chaotic:42, align_good:43, align_neutral:44, align_evil:45, all:63"},
    {"drink_flag_table", &drink_flag_table,
         "poisoned:0, hot:1, cold:2, cyan:3+4, magenta:3+5, yellow:4+5, light:6, blurred:7, dense:8, "
         "chemical:11, physical:9, magical:10"},
    {"food_flag_table", &food_flag_table,
         "poisoned:0"},
    {"portal_flag_table", &portal_flag_table,
         "normal_exit:0, no_curse:1, go_with:2, buggy:3, random:4"},
    {"furniture_flag_table", &furniture_flag_table,
         "stand_at:0, stand_on:1, stand_in:2, sit_at:3, sit_on:4, sit_in:5, rest_at:6, rest_on:7, "
         "rest_in:8, sleep_at:9, sleep_on:10, sleep_in:11, put_at:12, put_on:13, put_in:14, put_inside:15"},
    {"home_flag_table", &home_flag_table,
         "public:0, nowhere:1, clan:2, changed:3"},
    {"affect_origin_flag_table", &affect_origin_flag_table,
         "spell:1, wand:2, staff:3, scroll:4, food:5, pill:6, potion:7, drink:8, secondary:9, room:10, hit:11, "
         "skill:12, raceskill:13, equipment:14, nature:15, quest:16, rune:17, script:18, bio:19, unknown:0"},
    {"apply_location_table", &apply_location_table,
     "*none=0, Str=1, Dex=2, Int=3, Wis=4, Con=5, Sex=6, *Class=7, Level=8, *Age=9, *Height=10, *Weight=11, "
     "Mana=12, Hp=13, Move=14, *Gold=15, *Exp=16, AC=17, HR=18, DR=19, SVS=20, SVS=21, SVS=22, SVS=23, "
     "SVS=24, *Spellaffect=25, *Align=26, Size=27, *Carry=28, *Integer=29, resist all=100, "
     "resist bash=101, resist pierce=102, resist slash=103, resist fire=104, resist cold=105, "
     "resist lightning=106, resist acid=107, resist poison=108, resist negative=109, resist holy=110, "
     "resist energy=111, resist mental=112, resist disease=113, resist water=114, resist light=115, "
     "resist other=116, resist harm=117, resist charm=118, resist sound=119, resist air=120, "
     "resist earth=121, resist magic=122, heal bonus=150, spell=1000, *form=1001, *Unfade=1002, "
     "position=1003, *char flag=2000, resistance to=2001, immunity to=2002, vulnerability to=2003, "
     "object flag=2004, weapon flag=2005, weapon rune=2006, spell damage=151, damage fire=155, "
     "damage cold=156, damage lightning=157, damage acid=158, damage poison=159, damage negative=160, "
     "damage holy=161, damage energy=162, damage mental=163, damage disease=164, damage water=165, "
     "damage light=166, damage other=167, damage harm=168, damage charm=169, damage sound=170, "
     "damage air=171, damage earth=172"},
    {"position_table", &position_table,
     "dead=0, mortal=1, incap=2, stunned=3, sleep=4, sleeping=4, rest=5, resting=5, sit=6, sitting=6, "
     "fight=7, fighting=7, stand=8, standing=8"},
    {"sex_table", &sex_table, "male=1, female=2, neutral=0, random=4, either=4, none=0, plural=3"},
    {"social_flag_table", &social_flag_table,
     "imms_only:0, anti_good:1, anti_evil:2, anti_neutral:3, clan_only:4, marry_only:5, sexual:6, "
     "antimale:7, antifemale:8, antisexless:9, agressive:10, sneer:11"},
    {"mud_state_flag_table", &mud_state_flag_table,
     "newbielock:0, wizlock:1, betalock:2, log_all:3, localhost:4, shutdown:5, no_gquests:6, log866:7, "
     "logKOI8:8, no_tours:9, no_enchant:10, outputlock:11"},
    {"act_message_flag_table", &act_message_flag_table,
     "self:0, other:1, notvict:1, vict:2, victim:2, main:3, char:0+3, room:1+2, both:0+2+3, all:0+1+2+3, "
     "equal:4, notequal:5, saveinbuf:6, fightspam:7, otherspam:8, skillspam:9, immsonly:10, addhelp:11, "
     "nolinefeed:12, checktwit:13, notrigger:14, spellspam:15, format:16, vis_c1:17, vis_c2:18, "
     "vis_o1:19, vis_o2:20, vis_any:21, visalways_c1:22, visalways_c2:24, visalways_o1:25, "
     "visalways_o2:26, visalways_all:22+24+25+26, notblind:23, encode:27, ignore_morph:28"},
};

// The fixture has no state. Making each table a parameter gives each its own test, so a failure
// names the table and the other tables are still checked.
class FlagTableRows : public ::testing::TestWithParam<TableCase> {};

TEST_P(FlagTableRows, MatchTheTranscriptAndKeepTheRules)
{
    const TableCase& c = GetParam();
    // Rows named "SVS" hold the values 20 to 24 under one name, which would break the rule against
    // repeats. The exception is tied to the address of this one table.
    const bool names_repeat = c.table == &apply_location_table; // the five saving throws
    // Each problem becomes a separate failure, so one run shows everything that differs in the
    // table.
    for (const std::string& problem : table_problems(*c.table, read_transcript(c.transcript), names_repeat))
        ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Tables, FlagTableRows, ::testing::ValuesIn(table_cases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             // The generated name has the form
                             // Tables/FlagTableRows.MatchTheTranscriptAndKeepTheRules/room_flag_table,
                             // so a filter can run a single table.
                             return std::string(info.param.code_name);
                         });

// Tests the checker itself: each case damages a copy of the room flags in one way and requires the
// matching message. Without this, a rule that had stopped reporting anything would go unnoticed.
TEST(FlagTables, ABrokenCopyIsCaught)
{
    const Transcript room = read_transcript(table_cases[14].transcript);
    // The index is a fixed number, so this stops the test at once if the order of the cases has
    // changed and another table now stands there.
    ASSERT_STREQ(table_cases[14].code_name, "room_flag_table");
    // Holds the real rows without the closing null row. That row is added after the damage is
    // done, so that a breakage works on real rows only.
    std::vector<FLAG_ROW> original;
    for (const FLAG_ROW* row = room_flag_table.rows; row->name; ++row)
        original.push_back(*row);
    // Searches the undamaged rows. The index is valid in a working copy too, because the copy
    // starts with the same order and each breakage looks up its rows before it changes anything.
    auto index_of = [&](const char* name) {
        for (size_t i = 0; i < original.size(); ++i)
            if (!strcmp(original[i].name, name))
                return i;
        // A name that is no longer in the table is recorded as a failure, and index 0 is returned
        // so that the breakage still has an element to work on.
        ADD_FAILURE() << name;
        return size_t(0);
    };
    struct Case {
        const char* name;
        // Changes the copy in place. The lambdas hold references to the test's local variables, so
        // they may be called only inside this test.
        std::function<void(std::vector<FLAG_ROW>&)> breakage;
        // If true, the transcript is made from the damaged copy, so rows and transcript agree and
        // only a common rule can raise the problem. If false, the copy is compared with the
        // written transcript.
        bool against_itself; // checked by the rules alone
        // The complete message that must appear. Cutting "portals" to 32 bits turns bit 47,
        // 0x800000000000, into 0x0, which is the pair of numbers in the first case.
        const char* problem;
    } const cases[] = {
        {"a bit above 31 cut to 32 bits", [&](auto& rows) { rows[index_of("portals")].value &= 0xFFFFFFFF; }, false,
         "portals: 0x0, transcribed 0x800000000000"},
        {"a row left out", [&](auto& rows) { rows.erase(rows.begin() + index_of("safe")); }, false,
         "rows: 61, transcribed 62"},
        {"two rows swapped", [&](auto& rows) { std::swap(rows[index_of("nomob")], rows[index_of("indoors")]); },
         false, "row 2: indoors, transcribed nomob"},
        {"a Russian name missing", [&](auto& rows) { rows[index_of("prison")].russian_name = nullptr; }, true,
         "prison: no Russian name"},
        {"a name twice", [&](auto& rows) { rows[index_of("traps")].name = "dark"; }, true, "dark: the name repeats"},
        {"one Russian name for two values",
         [&](auto& rows) { rows[index_of("safe")].russian_name = rows[index_of("dark")].russian_name; }, true,
         "safe: the Russian name тёмная stands for two values"},
        {"a row without a bit", [&](auto& rows) { rows[index_of("bio")].value = 0; }, true, "bio: no bit"},
    };
    {
        // The undamaged copy must give no problems at all. Otherwise a message found in the loop
        // below could have been there before the damage.
        std::vector<FLAG_ROW> rows = original;
        rows.push_back({nullptr, nullptr, 0, 0});
        const FLAG_TABLE copy = {0, rows.data()};
        EXPECT_EQ(table_problems(copy, room), std::vector<std::string>{});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that damage does not add up from one case to the next.
        std::vector<FLAG_ROW> rows = original;
        c.breakage(rows);
        // Must come before data() is taken on the next line, since adding a row can move the
        // array.
        rows.push_back({nullptr, nullptr, 0, 0});
        const FLAG_TABLE copy = {0, rows.data()};
        // The transcript of the copy is taken at this point, after the damage. Taken earlier it
        // would differ from the copy, and the comparison of rows would report it as well.
        const auto problems = table_problems(copy, c.against_itself ? transcript_of(copy) : room);
        // Only the presence of the expected message is required. One breakage may rightly cause
        // several: a row left out changes the count and also shifts the rows after it.
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
            << "problems found: " << ::testing::PrintToString(problems);
    }
}

TEST(FlagTables, CountsEndsAndKinds)
{
    // Tables still waiting for their rows are expected empty: filling one
    // means setting filled here.
    struct Case {
        const FLAG_TABLE* table;
        const char* code_name;
        bool is_enum;
        // False means that the table must have no rows at present; the count and the two names in
        // that case are not looked at until this is set to true.
        bool filled;
        int rows;
        const char* first;
        // The name of the last row before the closing null row. Together with the first name and
        // the count it shows a table that was cut short or extended at its end.
        const char* last;
    } const cases[] = {
        {&mob_act_flag_table, "mob_act_flag_table", false, true, 38, "npc", "no_hole"},
        {&plr_act_flag_table, "plr_act_flag_table", false, false, 26, "npc", "riding"},
        {&config_flag_table, "config_flag_table", false, false, 57, "holylight", "rusflaglang"},
        {&extra_flag_table, "extra_flag_table", false, true, 102, "glow", "[affects_checking]"},
        {&affect_flag_table, "affect_flag_table", false, true, 56, "blind", "[want_stand]"},
        {&race_flag_table, "race_flag_table", false, true, 13, "remortonly", "axe_bonus"},
        {&offensive_flag_table, "offensive_flag_table", false, true, 29, "area_attack", "invis"},
        {&immunity_flag_table, "immunity_flag_table", false, true, 28, "summon", "harm"},
        {&resistance_flag_table, "resistance_flag_table", false, true, 26, "summon", "harm"},
        {&vulnerability_flag_table, "vulnerability_flag_table", false, true, 26, "summon", "harm"},
        {&wear_flag_table, "wear_flag_table", false, true, 17, "take", "tail"},
        {&form_flag_table, "form_flag_table", false, true, 28, "edible", "plant"},
        {&body_part_flag_table, "body_part_flag_table", false, true, 30, "head", "root"},
        {&wear_location_table, "wear_location_table", true, true, 22, "none", "tail"},
        {&container_flag_table, "container_flag_table", false, true, 9, "closeable", "nocount"},
        {&exit_flag_table, "exit_flag_table", false, true, 13, "door", "oneside"},
        {&room_flag_table, "room_flag_table", false, true, 62, "dark", "vars_save"},
        {&area_flag_table, "area_flag_table", false, true, 38, "none", "law"},
        {&sector_table, "sector_table", true, true, 11, "inside", "desert"},
        {&item_type_table, "item_type_table", true, true, 35, "light", "tail_weapon"},
        {&position_table, "position_table", true, true, 14, "dead", "standing"},
        {&sex_table, "sex_table", true, true, 7, "male", "plural"},
        {&size_table, "size_table", true, true, 6, "tiny", "giant"},
        // The twelve classes area files name and the shield class.
        {&weapon_class_table, "weapon_class_table", true, true, 13, "exotic", "sabre"},
        {&weapon_flag_table, "weapon_flag_table", false, true, 11, "flaming", "throwing"},
        {&resist_kind_table, "resist_kind_table", true, true, 22, "bash", "magic"},
        {&damage_type_table, "damage_type_table", true, true, 23, "None", "Magic"},
        {&comm_flag_table, "comm_flag_table", false, false, 36, "quiet", "hidden"},
        {&social_flag_table, "social_flag_table", false, true, 12, "imms_only", "sneer"},
        {&act_message_flag_table, "act_message_flag_table", false, true, 36, "self", "ignore_morph"},
        {&mud_state_flag_table, "mud_state_flag_table", false, true, 12, "newbielock", "outputlock"},
        {&char_filter_flag_table, "char_filter_flag_table", false, true, 47, "pc", "all"},
        {&apply_location_table, "apply_location_table", true, true, 84, "*none", "damage earth"},
        {&drink_flag_table, "drink_flag_table", false, true, 12, "poisoned", "magical"},
        {&food_flag_table, "food_flag_table", false, true, 1, "poisoned", "poisoned"},
        {&portal_flag_table, "portal_flag_table", false, true, 5, "normal_exit", "random"},
        {&furniture_flag_table, "furniture_flag_table", false, true, 16, "stand_at", "put_inside"},
        {&home_flag_table, "home_flag_table", false, true, 4, "public", "changed"},
        {&affect_origin_flag_table, "affect_origin_flag_table", false, true, 20, "spell", "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_name);
        // The kind is checked before the test for empty tables, so it must be right even for a
        // table that has no rows yet.
        EXPECT_EQ(c.table->is_enum != 0, c.is_enum);
        int count = c.table->row_count();
        if (!c.filled) {
            EXPECT_EQ(count, 0);
            // An empty table has only its closing row, so reading rows[0].name below would give
            // null and rows[count - 1] would lie before the array.
            continue;
        }
        // Fatal, because the index count - 1 below relies on the expected number of rows. A
        // mismatch ends the whole test, and the tables after this one are then not examined.
        ASSERT_EQ(count, c.rows);
        EXPECT_STREQ(c.table->rows[0].name, c.first);
        EXPECT_STREQ(c.table->rows[count - 1].name, c.last);
    }
}

TEST(FlagTables, RussianNamesGivenWithTheRows)
{
    struct Case {
        const FLAG_TABLE* table;
        const char* name;
        const char* russian;
    } const cases[] = {
        {&affect_flag_table, "blind", "слепота"},
        {&immunity_flag_table, "summon", "призывание"},
        {&resistance_flag_table, "summon", "призывание"},
        {&vulnerability_flag_table, "summon", "призывание"},
        {&extra_flag_table, "glow", "светится"},
        {&wear_flag_table, "take", "взять"},
        {&container_flag_table, "closeable", "закрывается"},
        {&weapon_flag_table, "flaming", "обжигает"},
        {&char_filter_flag_table, "pc", "игрок"},
        {&item_type_table, "light", "светильник"},
        {&area_flag_table, "law", "закон"},
        {&apply_location_table, "spell", "заклинание"},
        {&apply_location_table, "position", "состояние"},
        {&apply_location_table, "*char flag", "*чару флаг"},
        {&apply_location_table, "resistance to", "стойкость к"},
        {&apply_location_table, "immunity to", "иммунитет к"},
        {&apply_location_table, "vulnerability to", "уязвимость к"},
        {&apply_location_table, "object flag", "объекту флаг"},
        {&apply_location_table, "weapon flag", "оружию флаг"},
        {&apply_location_table, "weapon rune", "оружию руну"},
        {&weapon_class_table, "exotic", "экзотический"},
        {&weapon_class_table, "sword", "меч"},
        {&weapon_class_table, "dagger", "кинжал"},
        {&weapon_class_table, "spear", "копьё"},
        {&weapon_class_table, "mace", "булава"},
        {&weapon_class_table, "axe", "топор"},
        {&weapon_class_table, "flail", "цеп"},
        {&weapon_class_table, "whip", "хлыст"},
        {&weapon_class_table, "polearm", "алебарда"},
        {&weapon_class_table, "bow", "лук"},
        {&weapon_class_table, "staff", "посох"},
        {&weapon_class_table, "shield", "щит"},
        {&weapon_class_table, "sabre", "кривой меч"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is found by its English name, so this also shows that both names stand on the
        // same row.
        const FLAG_ROW* row = c.table->row_by_name(c.name, false);
        ASSERT_NE(row, nullptr);
        // The lookup accepts a prefix, so a missing row could be replaced by a longer one that
        // begins alike. Comparing the full name rules that out.
        EXPECT_STREQ(row->name, c.name);
        EXPECT_STREQ(row->russian_name, c.russian);
    }
    // Area flags other than "law" repeat the English name.
    for (const FLAG_ROW* row = area_flag_table.rows; row->name; ++row) {
        // Giving one of these rows a translation makes this check fail, so the exception has to be
        // extended along with the table.
        if (strcmp(row->name, "law")) {
            EXPECT_STREQ(row->russian_name, row->name);
        }
    }
}

TEST(FlagTables, AgreeWithTheBitConstants)
{
    // Ties names in the tables to the constants the code tests. The transcripts alone would not
    // notice a constant being renumbered, as they repeat the table's numbers.
    struct Case {
        const FLAG_TABLE* table;
        const char* name;
        // Wide enough for both enumeration numbers and bits up to 63. Brace initialisation rejects
        // a negative constant here, so a signed constant with bit 63 set needs an explicit cast,
        // as used for ITEM_UNIQUE.
        uint64_t value;
    } const cases[] = {
        {&mob_act_flag_table, "npc", ACT_IS_NPC},
        {&mob_act_flag_table, "vars_save", ACT_VARS_SAVE},
        {&mob_act_flag_table, "aggressive", ACT_AGGRESSIVE},
        {&mob_act_flag_table, "pet", ACT_PET},
        {&mob_act_flag_table, "cleric", ACT_CLERIC},
        {&mob_act_flag_table, "mage", ACT_MAGE},
        {&mob_act_flag_table, "thief", ACT_THIEF},
        {&mob_act_flag_table, "warrior", ACT_WARRIOR},
        {&mob_act_flag_table, "wizard", ACT_WIZARD},
        {&affect_flag_table, "blind", AFF_BLIND},
        {&affect_flag_table, "invisible", AFF_INVISIBLE},
        {&affect_flag_table, "detect_invis", AFF_DETECT_INVIS},
        {&affect_flag_table, "detect_hidden", AFF_DETECT_HIDDEN},
        {&affect_flag_table, "faerie_fire", AFF_FAERIE_FIRE},
        {&affect_flag_table, "infrared", AFF_INFRARED},
        {&affect_flag_table, "farsight", AFF_FARSIGHT},
        {&affect_flag_table, "hide", AFF_HIDE},
        {&affect_flag_table, "sleep", AFF_SLEEP},
        {&affect_flag_table, "charm", AFF_CHARM},
        {&affect_flag_table, "weaken", AFF_WEAKEN},
        {&affect_flag_table, "dark_vision", AFF_DARK_VISION},
        {&affect_flag_table, "masquerade", AFF_MASQUERADE},
        {&affect_flag_table, "paralysis", AFF_PARALYSIS},
        {&affect_flag_table, "mana_shield", AFF_MANA_SHIELD},
        {&affect_flag_table, "mirror", AFF_MIRROR},
        {&affect_flag_table, "forester_eye", AFF_FORESTER_EYE},
        {&affect_flag_table, "[affects_checking]", AFF_AFFECTS_CHECKING},
        {&affect_flag_table, "[want_stand]", AFF_WANT_STAND},
        {&immunity_flag_table, "charm", IMM_CHARM},
        {&immunity_flag_table, "magic", IMM_MAGIC},
        {&immunity_flag_table, "weapon", IMM_WEAPON},
        {&immunity_flag_table, "bash", IMM_BASH},
        {&immunity_flag_table, "pierce", IMM_PIERCE},
        {&immunity_flag_table, "slash", IMM_SLASH},
        {&immunity_flag_table, "fire", IMM_FIRE},
        {&immunity_flag_table, "cold", IMM_COLD},
        {&immunity_flag_table, "lightning", IMM_LIGHTNING},
        {&immunity_flag_table, "acid", IMM_ACID},
        {&immunity_flag_table, "poison", IMM_POISON},
        {&immunity_flag_table, "negative", IMM_NEGATIVE},
        {&immunity_flag_table, "holy", IMM_HOLY},
        {&immunity_flag_table, "energy", IMM_ENERGY},
        {&immunity_flag_table, "mental", IMM_MENTAL},
        {&immunity_flag_table, "disease", IMM_DISEASE},
        {&immunity_flag_table, "water", IMM_WATER},
        {&immunity_flag_table, "light", IMM_LIGHT},
        {&immunity_flag_table, "sound", IMM_SOUND},
        {&immunity_flag_table, "air", IMM_AIR},
        {&immunity_flag_table, "earth", IMM_EARTH},
        {&immunity_flag_table, "wood", IMM_WOOD},
        {&immunity_flag_table, "silver", IMM_SILVER},
        {&immunity_flag_table, "iron", IMM_IRON},
        {&immunity_flag_table, "harm", IMM_HARM},
        {&resistance_flag_table, "silver", IMM_SILVER},
        {&vulnerability_flag_table, "harm", IMM_HARM},
        {&body_part_flag_table, "head", PART_HEAD},
        {&body_part_flag_table, "arms", PART_ARMS},
        {&body_part_flag_table, "legs", PART_LEGS},
        {&body_part_flag_table, "heart", PART_HEART},
        {&body_part_flag_table, "brains", PART_BRAINS},
        {&body_part_flag_table, "guts", PART_GUTS},
        {&body_part_flag_table, "hands", PART_HANDS},
        {&body_part_flag_table, "feet", PART_FEET},
        {&body_part_flag_table, "fingers", PART_FINGERS},
        {&body_part_flag_table, "ear", PART_EAR},
        {&body_part_flag_table, "eye", PART_EYE},
        {&body_part_flag_table, "neck", PART_NECK},
        {&body_part_flag_table, "tail", PART_TAIL},
        {&form_flag_table, "sentient", FORM_SENTIENT},
        {&race_flag_table, "scout_bonus", RACE_SCOUT_BONUS},
        {&race_flag_table, "tail_bonus", RACE_TAIL},
        {&race_flag_table, "bow_bonus", RACE_BOW_BONUS},
        {&race_flag_table, "throw_bonus", RACE_THROW_BONUS},
        {&room_flag_table, "dark", ROOM_DARK},
        {&room_flag_table, "vars_save", ROOM_VARS_SAVE},
        {&room_flag_table, "no_mob", ROOM_NO_MOB},
        {&room_flag_table, "indoors", ROOM_INDOORS},
        {&room_flag_table, "private", ROOM_PRIVATE},
        {&room_flag_table, "safe", ROOM_SAFE},
        {&room_flag_table, "solitary", ROOM_SOLITARY},
        {&room_flag_table, "imp_only", ROOM_IMP_ONLY},
        {&room_flag_table, "gods_only", ROOM_GODS_ONLY},
        {&room_flag_table, "heroes_only", ROOM_HEROES_ONLY},
        {&room_flag_table, "newbies_only", ROOM_NEWBIES_ONLY},
        {&room_flag_table, "free_kill", ROOM_FREE_KILL},
        {&room_flag_table, "pc_only", ROOM_PC_ONLY},
        {&room_flag_table, "prison", ROOM_PRISON},
        {&room_flag_table, "light", ROOM_LIGHT},
        {&room_flag_table, "non_existence", ROOM_NON_EXISTENCE},
        {&room_flag_table, "portals", ROOM_PORTALS},
        {&exit_flag_table, "door", EX_ISDOOR},
        {&exit_flag_table, "closed", EX_CLOSED},
        {&area_flag_table, "godsonly", AREA_GODSONLY},
        {&extra_flag_table, "glow", ITEM_GLOW},
        {&extra_flag_table, "blood_smell", ITEM_BLOOD_SMELL},
        {&extra_flag_table, "curse", ITEM_CURSE},
        {&extra_flag_table, "invis", ITEM_INVIS},
        {&extra_flag_table, "nodrop", ITEM_NODROP},
        {&extra_flag_table, "bless", ITEM_BLESS},
        {&extra_flag_table, "antigood", ITEM_ANTIGOOD},
        {&extra_flag_table, "antievil", ITEM_ANTIEVIL},
        {&extra_flag_table, "antineutral", ITEM_ANTINEUTRAL},
        {&extra_flag_table, "noremove", ITEM_NOREMOVE},
        {&extra_flag_table, "inventory", ITEM_INVENTORY},
        {&extra_flag_table, "vis_death", ITEM_VIS_DEATH},
        {&extra_flag_table, "death_smell", ITEM_DEATH_SMELL},
        {&extra_flag_table, "hadtimer", ITEM_HADTIMER},
        {&extra_flag_table, "sellextract", ITEM_SELLEXTRACT},
        {&extra_flag_table, "steal_smell", ITEM_STEAL_SMELL},
        {&extra_flag_table, "burnproof", ITEM_BURNPROOF},
        {&extra_flag_table, "enchanted", ITEM_ENCHANTED},
        {&extra_flag_table, "heap", ITEM_HEAP},
        {&extra_flag_table, "life_source", ITEM_LIFE_SOURCE},
        {&extra_flag_table, "mana_source", ITEM_MANA_SOURCE},
        {&extra_flag_table, "hidden", ITEM_HIDDEN},
        {&extra_flag_table, "stay_area", ITEM_STAY_AREA},
        {&extra_flag_table, "npc_only", ITEM_NPC_ONLY},
        {&extra_flag_table, "auto", ITEM_AUTO},
        {&extra_flag_table, "retain", ITEM_RETAIN},
        {&extra_flag_table, "nodisarm", ITEM_NODISARM},
        {&extra_flag_table, "arcane", ITEM_ARCANE},
        {&extra_flag_table, "[affects_checking]", ITEM_AFFECTS_CHECKING},
        {&extra_flag_table, "countheap", ITEM_COUNTHEAP},
        {&extra_flag_table, "for_sell", ITEM_FOR_SELL},
        {&extra_flag_table, "auto2", ITEM_AUTO2},
        {&extra_flag_table, "unique", uint64_t(ITEM_UNIQUE)},
        {&weapon_flag_table, "flaming", WEAPON_FLAMING},
        {&weapon_flag_table, "frost", WEAPON_FROST},
        {&weapon_flag_table, "vampiric", WEAPON_VAMPIRIC},
        {&weapon_flag_table, "sharp", WEAPON_SHARP},
        {&weapon_flag_table, "vorpal", WEAPON_VORPAL},
        {&weapon_flag_table, "twohands", WEAPON_TWO_HANDS},
        {&weapon_flag_table, "shocking", WEAPON_SHOCKING},
        {&weapon_flag_table, "poison", WEAPON_POISON},
        {&weapon_flag_table, "voice", WEAPON_VOICE},
        {&weapon_flag_table, "corrosive", WEAPON_CORROSIVE},
        {&container_flag_table, "nocount", CONT_NOCOUNT},
        {&item_type_table, "light", ITEM_LIGHT},
        {&item_type_table, "weapon", ITEM_WEAPON},
        {&item_type_table, "armor", ITEM_ARMOR},
        {&item_type_table, "potion", ITEM_POTION},
        {&item_type_table, "trash", ITEM_TRASH},
        {&item_type_table, "container", ITEM_CONTAINER},
        {&item_type_table, "drink", ITEM_DRINK_CON},
        {&item_type_table, "money", ITEM_MONEY},
        {&item_type_table, "npc_corpse", ITEM_CORPSE_NPC},
        {&item_type_table, "pc_corpse", ITEM_CORPSE_PC},
        {&item_type_table, "pill", ITEM_PILL},
        {&item_type_table, "portal", ITEM_PORTAL},
        {&item_type_table, "tail_weapon", ITEM_TAIL_WEAPON},
        {&wear_location_table, "none", WEAR_NONE},
        {&wear_location_table, "light", WEAR_LIGHT},
        {&wear_location_table, "lfinger", WEAR_FINGER_L},
        {&wear_location_table, "rfinger", WEAR_FINGER_R},
        {&wear_location_table, "neck1", WEAR_NECK_1},
        {&wear_location_table, "neck2", WEAR_NECK_2},
        {&wear_location_table, "body", WEAR_BODY},
        {&wear_location_table, "head", WEAR_HEAD},
        {&wear_location_table, "legs", WEAR_LEGS},
        {&wear_location_table, "feet", WEAR_FEET},
        {&wear_location_table, "hands", WEAR_HANDS},
        {&wear_location_table, "arms", WEAR_ARMS},
        {&wear_location_table, "shield", WEAR_SHIELD},
        {&wear_location_table, "about", WEAR_ABOUT},
        {&wear_location_table, "waist", WEAR_WAIST},
        {&wear_location_table, "lwrist", WEAR_WRIST_L},
        {&wear_location_table, "rwrist", WEAR_WRIST_R},
        {&wear_location_table, "wielded", WEAR_WIELD},
        {&wear_location_table, "hold", WEAR_HOLD},
        {&wear_location_table, "floating", WEAR_FLOAT},
        {&wear_location_table, "secondary", WEAR_SECONDARY},
        {&wear_location_table, "tail", WEAR_TAIL},
        {&sector_table, "inside", SECT_INSIDE},
        {&sector_table, "city", SECT_CITY},
        {&sector_table, "field", SECT_FIELD},
        {&sector_table, "forest", SECT_FOREST},
        {&sector_table, "hills", SECT_HILLS},
        {&sector_table, "mountain", SECT_MOUNTAIN},
        {&sector_table, "swim", SECT_WATER_SWIM},
        {&sector_table, "noswim", SECT_WATER_NOSWIM},
        {&sector_table, "underwater", SECT_UNDERWATER},
        {&sector_table, "air", SECT_AIR},
        {&sector_table, "desert", SECT_DESERT},
        {&position_table, "dead", POS_DEAD},
        {&position_table, "mortal", POS_MORTAL},
        {&position_table, "incap", POS_INCAP},
        {&position_table, "stunned", POS_STUNNED},
        {&position_table, "sleeping", POS_SLEEPING},
        {&position_table, "resting", POS_RESTING},
        {&position_table, "sitting", POS_SITTING},
        {&position_table, "fighting", POS_FIGHTING},
        {&position_table, "standing", POS_STANDING},
        {&sex_table, "neutral", SEX_NEUTRAL},
        {&sex_table, "male", SEX_MALE},
        {&sex_table, "female", SEX_FEMALE},
        {&sex_table, "plural", SEX_PLURAL},
        {&damage_type_table, "Magic", DAM_MAGIC},
        {&resist_kind_table, "magic", 100 + DAM_MAGIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FLAG_ROW* row = c.table->row_by_name(c.name, false);
        ASSERT_NE(row, nullptr);
        // Guards against a prefix match: if "light" were missing from the immunity flags, the
        // lookup would return "lightning" and the value below would be blamed instead of the name.
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->value, c.value);
    }
    // A damage kind added to the constants without a row here, or the other way round, makes the
    // two counts differ. The rows run from 0 to 22, so the count is 23.
    EXPECT_EQ(damage_type_table.row_count(), DAM_KINDS);
    EXPECT_EQ(wear_location_table.row_count(), MAX_WEAR + 1); // every slot and "none"
}

// Row order is part of the behaviour, because a shortened word goes to the first row it begins.
// Inserting or moving a row can change what existing area files and typed commands mean, and these
// cases record the present choices.
TEST(FlagTables, NamesAreFoundInTableOrder)
{
    // A word finds the exact row, else the first row it begins.
    struct Case {
        const FLAG_TABLE* table;
        const char* text;
        bool russian;
        // The English name of the expected row, also when the word searched for is Russian: "к"
        // begins "кинжал" first and so finds "dagger", while "кр" passes over it to "sabre".
        const char* row;
    } const cases[] = {
        {&area_flag_table, "no", false, "none"},
        {&area_flag_table, "no_", false, "no_quests"},
        {&area_flag_table, "noquest", false, "noquest"},
        {&area_flag_table, "l", false, "loading"},
        {&mob_act_flag_table, "no", false, "noalign"},
        {&offensive_flag_table, "assist", false, "assist_all"},
        {&immunity_flag_table, "li", false, "light"},
        {&resist_kind_table, "light", false, "light"}, // exact, though "lightning" comes first
        {&resist_kind_table, "li", false, "lightning"},
        {&damage_type_table, "li", false, "Lightning"},
        {&form_flag_table, "cold", false, "cold_blood"},
        {&body_part_flag_table, "long", false, "long_tongue"},
        {&extra_flag_table, "no", false, "nodrop"},
        {&extra_flag_table, "nowhere", false, "nowhere"},
        {&extra_flag_table, "evil", false, "evil"},
        {&extra_flag_table, "fire", false, "fireproof"},
        {&room_flag_table, "no", false, "no_mob"},
        {&room_flag_table, "arena", false, "arena"},
        {&room_flag_table, "no_q", false, "no_quit"},
        {&room_flag_table, "no_que", false, "no_quest"},
        {&exit_flag_table, "pass", false, "passproof"},
        {&char_filter_flag_table, "half", false, "halfling"},
        {&char_filter_flag_table, "size", false, "size_tiny"},
        {&drink_flag_table, "c", false, "cold"},
        {&furniture_flag_table, "sit", false, "sit_at"},
        {&affect_flag_table, "f", false, "faerie_fire"},
        {&affect_flag_table, "detect", false, "detect_evil"},
        {&sector_table, "no", false, "noswim"},
        {&item_type_table, "p", false, "potion"},
        {&item_type_table, "room", false, "room_key"},
        {&weapon_class_table, "s", false, "sword"},
        {&weapon_class_table, "sh", false, "shield"},
        {&weapon_class_table, "sa", false, "sabre"},
        {&weapon_class_table, "к", true, "dagger"},
        {&weapon_class_table, "кр", true, "sabre"},
        {&apply_location_table, "SVS", false, "SVS"},
        {&apply_location_table, "resist", false, "resist all"},
        {&apply_location_table, "damage", false, "damage fire"},
        {&wear_location_table, "n", false, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FLAG_ROW* row = c.table->row_by_name(c.text, c.russian);
        // Fatal, since the next line reads through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, c.row);
    }
    // The name alone cannot tell the rows called "SVS" apart. The value shows that the first of
    // them, 20, is the one found, and that letter case does not matter.
    EXPECT_EQ(apply_location_table.value64_by_name("svs"), 20);
    // Wear flags list float before tail, although tail is the lower bit.
    EXPECT_STREQ(wear_flag_table.names_of(false, (uint64_t(1) << 15) | (uint64_t(1) << 16) | 1), "take, float, tail");
}

TEST(FlagTables, WeaponClassesByNumberFindWhatTheAreaOrderFinds)
{
    // Area files list "bow" between "axe" and "flail"; the table keeps the
    // class numbers as row indexes. Every prefix of every name, in either
    // language, must find the same class in both orders.
    constexpr FLAG_ROW area_order[] = {
        {"exotic", "экзотический", 0, 1}, {"sword", "меч", 1, 1},       {"dagger", "кинжал", 2, 1},
        {"spear", "копьё", 3, 1},         {"mace", "булава", 4, 1},     {"axe", "топор", 5, 1},
        {"bow", "лук", 9, 1},             {"flail", "цеп", 6, 1},       {"whip", "хлыст", 7, 1},
        {"polearm", "алебарда", 8, 1},    {"staff", "посох", 10, 1},    {"shield", "щит", 11, 1},
        {"sabre", "кривой меч", 12, 1},   {nullptr, nullptr, 0, 0},
    };
    // The leading 1 marks an enumeration. The array is local, so this table must not be used
    // outside the test.
    const FLAG_TABLE by_area_order = {1, area_order};
    for (int i = 0; i < weapon_class_table.row_count(); ++i) {
        const FLAG_ROW& row = weapon_class_table.rows[i];
        // Position and value must be equal, so that a class number can serve directly as a row
        // index.
        EXPECT_EQ(row.value, uint64_t(i)) << row.name;
        for (bool russian : {false, true}) {
            const std::string name = russian ? row.russian_name : row.name;
            // Starts at one character because an empty word finds nothing. Lengths count bytes,
            // which here are whole letters, as a Russian letter takes one byte in these strings.
            for (size_t length = 1; length <= name.size(); ++length) {
                const std::string text = name.substr(0, length);
                const FLAG_ROW* here = weapon_class_table.row_by_name(text.c_str(), russian);
                const FLAG_ROW* there = by_area_order.row_by_name(text.c_str(), russian);
                // Both lookups have to succeed, since any prefix of a name begins at least that
                // name. The check is fatal because both pointers are read next.
                ASSERT_TRUE(here && there) << text;
                // The rows lie in different arrays, so the class numbers are compared and not the
                // pointers. The orders agree because "bow" moves past "flail", "whip" and
                // "polearm" only, and its first letter differs from theirs in both languages.
                EXPECT_EQ(here->value, there->value) << text;
            }
        }
    }
}

TEST(FlagTables, FilledRows)
{
    // A full row as it must stand in the table, compared field by field and in order.
    struct Row {
        const char* name;
        const char* russian;
        uint64_t value;
        // The other tests do not look at this field, so for the four tables listed here this is
        // the check that notices a changed mark.
        int mark;
    };
    struct Case {
        const FLAG_TABLE* table;
        std::vector<Row> rows;
    } const cases[] = {
        {&position_table,
         {{"dead", "dead", 0, 0},
          {"mortal", "mortal", 1, 0},
          {"incap", "incap", 2, 0},
          {"stunned", "stunned", 3, 0},
          {"sleep", "sleep", 4, 1},
          {"sleeping", "sleeping", 4, 1},
          {"rest", "rest", 5, 1},
          {"resting", "resting", 5, 1},
          {"sit", "sit", 6, 1},
          {"sitting", "sitting", 6, 1},
          {"fight", "fight", 7, 0},
          {"fighting", "fighting", 7, 0},
          {"stand", "stand", 8, 1},
          {"standing", "standing", 8, 1}}},
        {&sex_table,
         {{"male", "мужской", 1, 1},
          {"female", "женский", 2, 1},
          {"neutral", "средний", 0, 1},
          {"random", "случайный", 4, 1},
          {"either", "случайный", 4, 1},
          {"none", "отсутствует", 0, 1},
          {"plural", "множественный", 3, 1}}},
        {&mud_state_flag_table,
         {{"newbielock", "newbielock", 0x1, 0},
          {"wizlock", "wizlock", 0x2, 0},
          {"betalock", "betalock", 0x4, 0},
          {"log_all", "log_all", 0x8, 0},
          {"localhost", "localhost", 0x10, 0},
          {"shutdown", "shutdown", 0x20, 0},
          {"no_gquests", "no_gquests", 0x40, 1},
          {"log866", "log866", 0x80, 1},
          {"logKOI8", "logKOI8", 0x100, 1},
          {"no_tours", "no_tours", 0x200, 1},
          {"no_enchant", "no_enchant", 0x400, 1},
          {"outputlock", "outputlock", 0x800, 0}}},
        {&social_flag_table,
         {{"imms_only", "imms_only", 0x1, 1},
          {"anti_good", "anti_good", 0x2, 1},
          {"anti_evil", "anti_evil", 0x4, 1},
          {"anti_neutral", "anti_neutral", 0x8, 1},
          {"clan_only", "clan_only", 0x10, 1},
          {"marry_only", "marry_only", 0x20, 1},
          {"sexual", "sexual", 0x40, 1},
          {"antimale", "antimale", 0x80, 1},
          {"antifemale", "antifemale", 0x100, 1},
          {"antisexless", "antisexless", 0x200, 1},
          {"agressive", "agressive", 0x400, 1},
          {"sneer", "sneer", 0x800, 1}}},
    };
    for (const auto& c : cases) {
        // Fatal, because the loop uses one index for both lists and would read past the end of the
        // shorter one.
        ASSERT_EQ(c.table->row_count(), int(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const FLAG_ROW& row = c.table->rows[i];
            SCOPED_TRACE(c.rows[i].name);
            EXPECT_STREQ(row.name, c.rows[i].name);
            EXPECT_STREQ(row.russian_name, c.rows[i].russian);
            EXPECT_EQ(row.value, c.rows[i].value);
            EXPECT_EQ(row.mark, c.rows[i].mark);
        }
    }
    // The literal 0x800 in the rows above and the constant used by the code must be the same bit.
    EXPECT_EQ(mud_state_flag_table.value64_by_name("outputlock"), MUD_OUTPUTLOCK);
}

// ---------------------------------------------------------------------------
// Letter flags

TEST(FlagLetters, EveryBitRoundTrips)
{
    // Takes each bit through both directions on its own, so a wrong letter is reported with its
    // bit number and cannot be hidden by another error that cancels it.
    for (int bit = 0; bit < 64; ++bit) {
        SCOPED_TRACE(bit);
        uint64_t mask = uint64_t(1) << bit;
        // The size has to allow for all 64 letters and the terminator, so it must be at least 65.
        char out[FLAG_LETTERS_SIZE];
        flag_letters(out, mask);
        // Exactly one letter must come out. The check is fatal, as the lines below treat out[0] as
        // that letter.
        ASSERT_EQ(std::string(out).size(), 1u);
        EXPECT_TRUE(is_flag_letter(out[0]));
        EXPECT_EQ(letter_bit(out[0]), mask);
        EXPECT_EQ(letters_to_flags(out), mask);
    }
    char all[FLAG_LETTERS_SIZE];
    // Bits 0 to 25 are the capitals, 26 to 51 the small Latin letters and 52 to 63 the Russian
    // letters from "а" to "л". The function also returns its text, which lets the call stand
    // inside an expression.
    EXPECT_EQ(std::string(flag_letters(all, ~uint64_t(0))),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzабвгдежзийкл");
    EXPECT_EQ(letters_to_flags(all), ~uint64_t(0));
}

TEST(FlagLetters, ExactLettersAndOtherCharacters)
{
    char out[FLAG_LETTERS_SIZE];
    // The first and last bit of each of the three alphabets, where a wrong offset would show: 25
    // and 26 are "Z" and "a", and 51 and 52 are "z" and "а".
    const uint64_t value = (uint64_t(1) << 0) | (uint64_t(1) << 25) | (uint64_t(1) << 26) | (uint64_t(1) << 51) |
                           (uint64_t(1) << 52) | (uint64_t(1) << 63);
    EXPECT_STREQ(flag_letters(out, value), "AZazал");
    // Checks the buffer as well as the returned text, and fixes the bytes: 0xE0 and 0xEB are "а"
    // and "л" in Windows-1251. If the literals were compiled as UTF-8, each Russian letter would
    // take two bytes and the line above would fail.
    EXPECT_STREQ(out, "AZaz\xE0\xEB");
    // No bits give "0" and not an empty string, so the field stays visible in a text file. The
    // reader turns it back into 0.
    EXPECT_STREQ(flag_letters(out, 0), "0");
    EXPECT_EQ(letters_to_flags("0"), 0u);
    EXPECT_EQ(letters_to_flags(nullptr), 0u);
    // Characters that are not flag letters are passed over without ending the reading: the space,
    // the digit and the bar add nothing, and "A" and "b" give bits 0 and 27.
    EXPECT_EQ(letters_to_flags("A 1|b"), 0x1u | (uint64_t(1) << 27));
    // Mostly the direct neighbours of the letter ranges: "@" and "[" around the capitals, "`" and
    // "{" around the small letters, and 0xDF and 0xEC around the Russian ones. The terminating
    // zero must not count as a letter either.
    for (int c : std::initializer_list<int>{'0', '9', '@', '[', '`', '{', ' ', 0xDF, 0xEC, 0xFF, 0x00})
        EXPECT_FALSE(is_flag_letter((unsigned char)c)) << c;
    // A character that is no flag letter has no bit, so adding its result to a mask with a bitwise
    // OR changes nothing.
    EXPECT_EQ(letter_bit(0xEC), 0u);
}

} // namespace
