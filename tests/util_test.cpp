/*
 * Checks helpers for letter case, comparison, colour markup, numbers, time, strings, directories,
 * forbidden names and corpse texts, mostly through tables whose failures print the input. Cyrillic
 * letters must be single bytes here, since they are used as char values and counted in buffer
 * sizes. The matching functions report an exact match through the global last_match_exact, so the
 * tests set it to the wrong value before a call. The fixtures guard state that outlives a test:
 * the time zone, a scratch directory and the global list of forbidden names with its allocation
 * count.
 */
#include "util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "memory/clsmanager.h"
#include "random.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

namespace {

// nullptr in a table of texts stands for a NULL argument.
std::string shown(const char* text)
{
    // The quotes tell an empty text from a NULL in a failure message. The check must come first,
    // as a std::string can't be built from a null pointer.
    return text ? "\"" + std::string(text) + "\"" : "NULL";
}

// ---------------------------------------------------------------------------
// Case

TEST(UtilCase, OnlyLettersChangeCase)
{
    struct Pair {
        char lower, upper;
    } const pairs[] = {{'a', 'A'}, {'z', 'Z'}, {'а', 'А'}, {'я', 'Я'}, {'ё', 'Ё'}, {'ж', 'Ж'}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(upper_char(pair.lower), pair.upper) << pair.lower;
        EXPECT_EQ(lower_char(pair.upper), pair.lower) << pair.upper;
    }
    // 26 Latin, 32 Cyrillic and Ё: every other byte stays as it is.
    int lowered = 0, raised = 0;
    // The counter is an int because a char can't reach 256. The cast then gives the upper half the
    // same values, negative where char is signed, that Cyrillic text has.
    for (int byte = 0; byte < 256; ++byte) {
        lowered += lower_char(char(byte)) != char(byte);
        raised += upper_char(char(byte)) != char(byte);
    }
    EXPECT_EQ(lowered, 59);
    EXPECT_EQ(raised, 59);
}

TEST(UtilCase, InPlaceFunctionsAndCopies)
{
    // Leading colour codes are skipped to find the first letter, and the letters inside codes keep
    // their case, as in {GМИР{X. A doubled brace is visible text and takes the first place itself,
    // so "{{меч" stays as it is and "{{ЁЖ" becomes all lower case. upper_first leaves the rest
    // alone, while sentence_case lowers it.
    struct Case {
        char* (*function)(char*);
        const char* input;
        const char* expected;
    } const cases[] = {
        {lower_string, "МеЧ ЁЖ Abc", "меч ёж abc"},
        {upper_first, "меч", "Меч"},
        {upper_first, "{R{gмеч ИВАНА", "{R{gМеч ИВАНА"},
        {upper_first, "{{меч", "{{меч"},
        {upper_first, "ёж", "Ёж"},
        {upper_first, "", ""},
        {sentence_case, "{RпРИВЕТ", "{RПривет"},
        {sentence_case, "ПРИВЕТ, {GМИР{X!", "Привет, {Gмир{X!"},
        {sentence_case, "{{ЁЖ", "{{ёж"},
        {sentence_case, "ЁЖ", "Ёж"},
    };
    for (const auto& c : cases) {
        // The functions write into their argument, so the literal is copied to a writable buffer
        // first.
        char text[64];
        strcpy(text, c.input);
        EXPECT_STREQ(c.function(text), c.expected) << c.input;
    }

    char out[32];
    EXPECT_STREQ(copy_upper_first(out, "{Yмеч"), "{YМеч");
    EXPECT_STREQ(copy_sentence_case(out, "мЕЧ"), "Меч");
    // The copying functions turn NULL into an empty text, while the in-place ones below hand the
    // null pointer back.
    EXPECT_STREQ(copy_sentence_case(out, nullptr), "");
    EXPECT_EQ(lower_string(nullptr), nullptr);
    EXPECT_EQ(sentence_case(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Comparison

TEST(UtilCompare, TextDiffersAndCompareExact)
{
    // text_differs ignores case and compare_exact does not: "Меч" and "мЕЧ" do not differ, yet
    // give -1 because the capital М has the lower code. The result is exactly -1, 0 or 1, and NULL
    // counts as an empty text in both functions.
    struct Case {
        const char *a, *b;
        bool differs;
        int exact;
    } const cases[] = {
        {nullptr, "", false, 0},     {nullptr, nullptr, false, 0}, {"Меч", "мЕЧ", false, -1},
        {"ёж", "ЁЖ", false, 1},      {"меч", "мечи", true, -1},    {"a", nullptr, true, 1},
        {"abc", "abc", false, 0},    {"я", "a", true, 1}, // bytes compare unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_differs(c.a, c.b), c.differs) << shown(c.a) << " " << shown(c.b);
        EXPECT_EQ(compare_exact(c.a, c.b), c.exact) << shown(c.a) << " " << shown(c.b);
    }
}

TEST(UtilCompare, PrefixDiffersSetsTheExactFlag)
{
    // False means a match, as with strcmp. An empty prefix matches just an empty text, whereas a
    // NULL on either side counts as a match that is not exact.
    struct Case {
        const char *prefix, *text;
        bool differs, exact;
    } const cases[] = {
        {"", "abc", true, false},   {"", "", false, true},       {"мЕ", "меч", false, false},
        {"МЕЧ", "меч", false, true}, {"мечи", "меч", true, false}, {"мех", "меч", true, false},
        {nullptr, "abc", false, false}, {"abc", nullptr, false, false},
    };
    for (const auto& c : cases) {
        // Preset to the wrong value, so that a function which forgets to set the flag can't pass
        // on a leftover.
        last_match_exact = !c.exact;
        EXPECT_EQ(prefix_differs(c.prefix, c.text), c.differs) << shown(c.prefix) << " " << shown(c.text);
        // The flag is checked after a match alone; its value after a mismatch is not part of the
        // contract tested here.
        if (!c.differs) {
            EXPECT_EQ(last_match_exact, c.exact) << shown(c.prefix) << " " << shown(c.text);
        }
    }
}

TEST(UtilCompare, SuffixAndWordLists)
{
    // False means that the text ends with the suffix, whatever the case. A suffix longer than the
    // text differs, so the comparison must not start before the beginning of the text.
    struct Suffix {
        const char *suffix, *text;
        bool differs;
    } const suffixes[] = {
        {"ЕЧ", "длинный меч", false}, {"длинный меч", "меч", true}, {"", "x", false},
        {"x", "", true},             {"ч", "мечи", true},
    };
    for (const auto& c : suffixes)
        EXPECT_EQ(suffix_differs(c.suffix, c.text), c.differs) << shown(c.suffix) << " " << shown(c.text);

    // The list is split at blanks and compared by whole words: "ме" does not find "меч", and "a b"
    // can't be found because no single word contains a blank.
    struct Word {
        const char *word, *list;
        bool found;
    } const words[] = {
        {"меч", "длинный  МЕЧ", true}, {"ме", "меч", false}, {"меч", nullptr, false},
        {"", "a b", false},            {"a b", "a b", false},
    };
    for (const auto& c : words)
        EXPECT_EQ(exact_word_in_list(c.word, c.list), c.found) << shown(c.word) << " " << shown(c.list);

    EXPECT_EQ(find_char(static_cast<const char*>(nullptr), 'a'), nullptr);
    EXPECT_STREQ(find_char("abc", 'b'), "bc");
}

TEST(UtilCompare, NameMatchesKeywords)
{
    // Each word of the name must begin some keyword, in any order: "дл ме" fits "меч длинный", but
    // "меч топор" fails on its second word. The match is exact when the words are whole keywords.
    // Unlike prefix_differs, NULL or an empty text on either side matches nothing.
    struct Case {
        const char *name, *keywords;
        bool matches, exact;
    } const cases[] = {
        {"меч", "мечник меч", true, true}, // the exact keyword wins over an earlier prefix
        {"МЕ", "длинный меч", true, false},
        {"дл ме", "меч длинный", true, false},
        {"меч длинный", "длинный меч", true, true},
        {"меч топор", "длинный меч", false, false},
        {"меч", "длинный", false, false},
        {nullptr, "меч", false, false},
        {"меч", nullptr, false, false},
        {"", "меч", false, false},
        {"меч", "", false, false},
    };
    for (const auto& c : cases) {
        last_match_exact = !c.exact;
        EXPECT_EQ(name_matches_keywords(c.name, c.keywords), c.matches) << shown(c.name) << " " << shown(c.keywords);
        if (c.matches) {
            EXPECT_EQ(last_match_exact, c.exact) << shown(c.name) << " " << shown(c.keywords);
        }
    }
}

// ---------------------------------------------------------------------------
// Colour markup

TEST(UtilMarkup, CopyingFunctions)
{
    // {R, {x, {/ and the lone brace at the end go, while {{, {-, {E, {P and {S are kept for later
    // steps.
    EXPECT_STREQ(strip_colour_codes("{Rкрасный{x {{ {-{E{P{S{/end{"), "красный {{ {-{E{P{Send");
    EXPECT_STREQ(strip_colour_codes(nullptr), "");
    EXPECT_STREQ(escape_colour_codes("a{Rb{{"), "a{{Rb{{{{");
    // {S becomes a dollar sign, but in "{{S" the two braces belong together and the S is plain
    // text.
    EXPECT_STREQ(convert_s_codes("{S {{S {R$"), "$ {{S {R$");

    // The limit never splits a kept code.
    std::string long_text(1020, 'a');
    // The result holds at most 1021 characters, as the next check shows. After 1020 letters one
    // place is left, too little for both braces, so the pair is dropped whole and the copy stops
    // there.
    EXPECT_EQ(strlen(strip_colour_codes((long_text + "{{b").c_str())), 1020u);
    EXPECT_EQ(strlen(strip_colour_codes(std::string(3000, 'a').c_str())), 1021u);

    // {/ is replaced by a line end of equal length, but another line end is added at the end, so
    // the buffer needs two spare bytes.
    char text[32] = "a{/b{{/c";
    EXPECT_STREQ(convert_slash_codes(text), "a\r\nb{{/c\r\n");
}

TEST(UtilMarkup, LanguageVariantsAndVisibleLength)
{
    const char* both = "{Pмеч{P{Esword{E";
    // The width counts visible characters: "{Pмеч{P" to 5 gets two blanks after the closing code.
    // A section cut short still gets that code, as in "{Eswo{E", but a later colour code is lost,
    // as in "{Rкрас". A doubled brace counts as two. A section of the other language is skipped,
    // to the end of the text if it is never closed. visible_length knows no width and gives the
    // full 5 for "sword".
    struct Case {
        bool russian;
        const char* text;
        int width;
        const char* expected;
        int visible;
    } const cases[] = {
        {true, both, 5, "{Pмеч{P  ", 3},
        {false, both, 6, "{Esword{E ", 5},
        {false, both, 3, "{Eswo{E", 5},
        {true, "{Rкрасный{x", 4, "{Rкрас", 7},
        {true, "{{a", 3, "{{a ", 2},
        {true, "ab{Eне закрыта", 4, "ab  ", 2},
        {false, "{Eab{Pабв{Pcd", 9, "{Eabcd{E     ", 4},
        {true, "", 2, "  ", 0},
        {true, "abc", 0, "", 3},
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_STREQ(copy_language_variant(c.russian, out, c.text, c.width), c.expected)
            << c.text << " width " << c.width << (c.russian ? " ru" : " en");
        EXPECT_EQ(visible_length(c.russian, c.text), c.visible) << c.text << (c.russian ? " ru" : " en");
    }
}

TEST(UtilMarkup, CodeSkipping)
{
    // Two codes of two characters each make 4. A doubled brace is visible text, so the skip stops
    // before it.
    const char* text = "{R{Gab";
    EXPECT_EQ(skip_codes_forward(text), text + 4);
    const char* escaped = "{{R";
    EXPECT_EQ(skip_codes_forward(escaped), escaped);

    // Walking back, the run of braces decides: in "a{{R" they form a pair and R is a letter, so
    // nothing is skipped from offset 4; in "a{{{R" the third brace opens a code, so the walk stops
    // at 3.
    struct Back {
        const char* text;
        size_t expected; // offset the walk back from the end stops at
    } const backs[] = {
        {"ab{R{G", 2}, {"{R", 0}, {"a{{R", 4}, {"a{{{R", 3}, {"a", 1}, {"", 0},
    };
    for (const auto& c : backs) {
        const char* end = c.text + strlen(c.text);
        EXPECT_EQ(skip_codes_back(c.text, end) - c.text, ptrdiff_t(c.expected)) << c.text;
    }

    // The "{{E" is an escaped brace followed by a letter and must not count, so the text after the
    // next {E is returned. Without such a code the result is the start of the text, not NULL.
    const char* sections = "ab{{E{Ecd{Eef";
    EXPECT_STREQ(find_section_end(sections, 'E'), "cd{Eef");
    EXPECT_EQ(find_section_end(sections, 'P'), sections);
}

TEST(UtilMarkup, ColourPercent)
{
    // Values above 100 are shown as 100. The colour changes at 75 and at 100, and the number is
    // padded to three places so that columns stay aligned.
    struct Case {
        int n;
        const char* expected;
    } const cases[] = {
        {150, "{C100%{x"}, {100, "{C100%{x"}, {99, "{W 99%{x"}, {75, "{W 75%{x"}, {74, "{w 74%{x"}, {5, "{w  5%{x"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(colour_percent(c.n), c.expected) << c.n;
}

TEST(UtilMarkup, ScrambleReplacesOnlyLookalikesOnADrawOfOne)
{
    // A destructor puts real draws back however the test ends, so the forced value can't reach
    // later tests.
    struct OverrideReset {
        ~OverrideReset() { random_set_override(0); }
    } reset;
    char out[64];
    // A draw of 1 swaps the small Cyrillic letters for Latin ones that look alike. The capitals АЕ
    // and letters without a twin, such as б, stay.
    random_set_override(1);
    EXPECT_STREQ(scramble_lookalikes(out, "аеорсх АЕ бы {Rz"), "aeopcx АЕ бы {Rz");
    random_set_override(2);
    EXPECT_STREQ(scramble_lookalikes(out, "аеорсх"), "аеорсх");
}

// ---------------------------------------------------------------------------
// Numbers and addresses

TEST(UtilNumbers, ParseIntInRange)
{
    // Both bounds belong to the range, and text after the digits is ignored, so "12abc" gives 12.
    // 3000000000 fits a 64-bit long but not an int, and must be refused instead of being cut to a
    // wrong value.
    struct Case {
        const char* text;
        int min, max;
        bool ok;
        int value;
    } const cases[] = {
        {"42", 0, 100, true, 42},         {"-5", -10, 0, true, -5},
        {"100", 0, 100, true, 100},       {"101", 0, 100, false, 0},
        {"-1", 0, 100, false, 0},         {"abc", 0, 100, false, 0},
        {"", 0, 100, false, 0},           {nullptr, 0, 100, false, 0},
        {"12abc", 0, 100, true, 12},      {"99999999999999999999", INT_MIN, INT_MAX, false, 0},
        {"3000000000", INT_MIN, INT_MAX, false, 0},
    };
    for (const auto& c : cases) {
        // -777 is none of the expected values, so finding it afterwards proves that a refused text
        // leaves the output untouched.
        int out = -777;
        EXPECT_EQ(parse_int_in_range(c.text, c.min, c.max, &out), c.ok) << shown(c.text);
        EXPECT_EQ(out, c.ok ? c.value : -777) << shown(c.text);
    }
}

TEST(UtilNumbers, IpAddresses)
{
    struct Case {
        const char* text;
        uint32_t address;
    } const cases[] = {
        {"1.2.3.4", 0x01020304},       {"255.255.255.255", 0xFFFFFFFF},
        {"01.02.03.004", 0x01020304},  {"256.1.1.1", BAD_IP_ADDRESS},
        {"1.2.3", BAD_IP_ADDRESS},     {"1.2.3.4.5", BAD_IP_ADDRESS},
        {"1.2.x.4", BAD_IP_ADDRESS},   {"1..2.3", BAD_IP_ADDRESS},
        {"1.2.3.4 ", BAD_IP_ADDRESS},  {"-1.2.3.4", BAD_IP_ADDRESS},
        {"001.002.003.0004", BAD_IP_ADDRESS}, // 16 characters
        {"", BAD_IP_ADDRESS},          {nullptr, BAD_IP_ADDRESS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_ip_address(c.text), c.address) << shown(c.text);

    // The longest address has 15 characters, which with the terminator fills the buffer exactly.
    char buffer[16];
    EXPECT_STREQ(ip_to_text(buffer, 0xC0A80001), "192.168.0.1");
    EXPECT_STREQ(ip_to_text(buffer, 0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(parse_ip_address(ip_to_text(buffer, 0x7F000001)), 0x7F000001u);
}

// ---------------------------------------------------------------------------
// Time

class UtilTime : public testing::Test {
protected:
    void SetUp() override
    {
        // The old value is copied into a string because setenv may invalidate the pointer that
        // getenv returned. Without a fixed zone the expected hours would depend on the machine;
        // tzset makes the library take the new one.
        const char* tz = getenv("TZ");
        had_tz_ = tz != nullptr;
        if (had_tz_)
            saved_tz_ = tz;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void TearDown() override
    {
        // A variable that was not set is removed, since an empty TZ is not the same as none.
        if (had_tz_)
            setenv("TZ", saved_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static constexpr time_t NOW = 1700000000;

private:
    bool had_tz_ = false;
    std::string saved_tz_;
};

TEST_F(UtilTime, TimeTexts)
{
    EXPECT_STREQ(time_to_text(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_STREQ(time_to_text(NOW), "Tue Nov 14 22:13:20 2023");
    // The year of the largest time does not fit the calendar structure, so there is no text to
    // return.
    EXPECT_EQ(time_to_text(std::numeric_limits<time_t>::max()), nullptr);

    EXPECT_STREQ(format_time(-1, "%Y"), "never");
    // 1970 has 365 days, so this is exactly the start of 1971.
    EXPECT_STREQ(format_time(365 * 86400, "%Y-%m-%d %H:%M"), "1971-01-01 00:00");
    // Longer than the 30-character buffer: nothing, not a cut text.
    EXPECT_STREQ(format_time(NOW, "%Y-%m-%d %Y-%m-%d %Y-%m-%d"), "");
}

TEST_F(UtilTime, TimeAgo)
{
    // The units are whole and rounded down: 1439 minutes are 23 hours. A month here has 35 days,
    // or 50400 minutes, and a year 17 such months, or 856800 minutes. An hour or less, and a time
    // in the future, count as just now. The remaining rows try the three Russian plural forms,
    // with 21 taking the form of 1 and 11 that of 5.
    struct Case {
        long long minutes;
        const char* expected;
    } const cases[] = {
        {0, "только что"},
        {60, "только что"},
        {-500, "только что"},
        {61, "1 час назад"},
        {120, "2 часа назад"},
        {300, "5 часов назад"},
        {21 * 60, "21 час назад"},
        {1439, "23 часа назад"},
        {1440, "1 день назад"},
        {2 * 1440, "2 дня назад"},
        {5 * 1440, "5 дней назад"},
        {21 * 1440, "21 день назад"},
        {34 * 1440, "34 дня назад"},
        {35 * 1440, "1 месяц назад"},
        {3 * 50400, "3 месяца назад"},
        {11 * 50400, "11 месяцев назад"},
        {16 * 50400, "16 месяцев назад"},
        {17 * 50400, "1 год назад"},
        {2 * 856800, "2 года назад"},
        {5 * 856800, "5 лет назад"},
    };
    char buffer[64];
    for (const auto& c : cases)
        EXPECT_STREQ(time_ago(buffer, time_t(NOW - c.minutes * 60), true, NOW), c.expected) << c.minutes;

    EXPECT_STREQ(time_ago(buffer, 1, false, NOW), "неизвестно когда");
    // Second 1 lies 28333333 minutes before NOW, which divided by 856800 gives 33 of these long
    // years.
    EXPECT_STREQ(time_ago(buffer, 1, true, NOW), "33 года назад");
}

TEST(UtilDuration, ParseDuration)
{
    // A month counts 30 days and a year 365, so "1 year 1 month" is 395 days. Units may be
    // shortened. Different units add up, but a repeated one keeps its last value: "1 hour 2 hours"
    // is 7200. Words before a number or after its unit are skipped, while a number without a known
    // unit gives -1. The row with 2147483647 years needs 64-bit arithmetic.
    struct Case {
        const char* text;
        int64_t seconds;
    } const cases[] = {
        {"1 day 2 hours", 93600},
        {"2 часа 30 минут", 9000},
        {"1 неделя 3 дня", 10 * 86400},
        {"1 year 1 month", int64_t(395) * 86400},
        {"2 года", int64_t(730) * 86400},
        {"10 секунд", 10},
        {"3 секунды", 3},
        {"1 m", 60}, // minute is tried before month
        {"1 mo", 30 * 86400},
        {"1 DAY", 86400},
        {"1 hour 2 hours", 7200},
        {"через 5 минут или около", 300},
        {"", 0},
        {nullptr, 0},
        {"2147483647 years", int64_t(2147483647) * 365 * 86400},
        {"5", -1},
        {"1 day 5", -1},
        {"5 parsecs", -1},
        {"5 лет", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_duration(nullptr, c.text), c.seconds) << shown(c.text);
}

// ---------------------------------------------------------------------------
// Strings and paths

TEST(UtilStrings, ReplaceString)
{
    char* field = dup_string("старое");
    // Replacing a value by itself must keep the pointer; releasing it first would leave nothing to
    // return.
    char* same = replace_string(field, field);
    EXPECT_EQ(same, field);
    EXPECT_STREQ(replace_string(field, "новое"), "новое");
    // A text taken from the old value itself.
    EXPECT_STREQ(replace_string(field, field + 2), "вое");
    // NULL stores the shared empty string itself, hence the comparison of pointers and not of
    // texts.
    EXPECT_EQ(replace_string(field, nullptr), shared_empty_string());
    char* empty_field = const_cast<char*>(shared_empty_string());
    EXPECT_STREQ(replace_string(empty_field, "x"), "x");
    // field now holds the shared string, so this is the one private copy left to give back.
    release_string(empty_field);
}

TEST(UtilStrings, TrimBlanks)
{
    // Blanks go from both ends in place and stay in the middle. The result is the last character
    // left, or '\0' when nothing is left.
    struct Case {
        const char* text;
        const char* expected;
        char last;
    } const cases[] = {
        {"  a b \r\n", "a b", 'b'}, {"\t\v\fx", "x", 'x'}, {"", "", '\0'}, {" \t ", "", '\0'}, {"меч", "меч", 'ч'},
    };
    for (const auto& c : cases) {
        char text[32];
        strcpy(text, c.text);
        EXPECT_EQ(trim_blanks(text), c.last) << shown(c.text);
        EXPECT_STREQ(text, c.expected) << shown(c.text);
    }
}

TEST(UtilStrings, MakePath)
{
    // A separator is added when the directory lacks one, and a trailing backslash counts as one.
    // An empty or NULL directory adds none, or the path would start at the root. With name_case
    // set the name gets one capital and small letters after it, so "иВАН" becomes "Иван"; the
    // extension is not changed.
    struct Case {
        const char *directory, *name, *extension;
        bool name_case;
        const char* expected;
    } const cases[] = {
        {"../player/", "иВАН", "", true, "../player/Иван"},
        {"../player", "ivan", "", true, "../player/Ivan"},
        {"../area", "midgaard", ".are", false, "../area/midgaard.are"},
        {"..\\area\\", "Midgaard", ".ARE", true, "..\\area\\Midgaard.ARE"},
        {"", "name", ".txt", false, "name.txt"},
        {nullptr, "name", nullptr, false, "name"},
    };
    for (const auto& c : cases) {
        char path[64];
        EXPECT_STREQ(make_path(path, c.directory, c.name, c.extension, c.name_case), c.expected) << c.expected;
    }

    LogCapture log;
    char small[14]; // "../player/Ivan" needs 15 bytes
    // Filled beforehand, so that the empty result must come from make_path and not from a buffer
    // that happened to start with zero.
    strcpy(small, "junk");
    EXPECT_STREQ(make_path(small, "../player", "Ivan", "", false), "");
    EXPECT_NE(log.text().find("make_path: path too long"), std::string::npos);
    char exact[15];
    EXPECT_STREQ(make_path(exact, "../player", "Ivan", "", false), "../player/Ivan");
}

class UtilDirectory : public testing::Test {
protected:
    void SetUp() override
    {
        // The directory carries the name of the running test, so files of one test can't show up
        // in the listing of another.
        dir_ = scratch_directory() / ("loaddir-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

    static std::vector<std::string> names(char** list)
    {
        std::vector<std::string> result;
        // The list has no count; a null pointer ends it.
        for (char** p = list; *p; ++p)
            result.emplace_back(*p);
        return result;
    }

    std::filesystem::path dir_;
};

TEST_F(UtilDirectory, ListsSortedWithoutDotNamesAndCvs)
{
    // CVS is left out as a whole name, so "CVSfile" stays. The order goes by byte, which puts
    // capitals before small letters, and subdirectories are listed like files.
    for (const char* name : {".x", "CVS", "b.are", "a.are", "CVSfile"})
        touch(name);
    std::filesystem::create_directory(dir_ / "sub");
    char** list = loaddir(dir_.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(names(list), (std::vector<std::string>{"CVSfile", "a.are", "b.are", "sub"}));
    free_dir_list(list);
}

TEST_F(UtilDirectory, GrowsPastTheFirstArray)
{
    std::vector<std::string> expected;
    char name[16];
    for (int i = 0; i < 1100; ++i) {
        // The zero padding makes the order of creation equal to the sorted order, so expected
        // needs no sort of its own.
        snprintf(name, sizeof name, "n%04d", i);
        touch(name);
        expected.emplace_back(name);
    }
    char** list = loaddir(dir_.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(names(list), expected);
    free_dir_list(list);
}

TEST_F(UtilDirectory, UnopenableDirectory)
{
    LogCapture log;
    EXPECT_EQ(loaddir("no/such/directory"), nullptr);
    EXPECT_NE(log.text().find("loaddir: Unable to open directory 'no/such/directory'."), std::string::npos);
    EXPECT_EQ(dir_open(""), nullptr);
    EXPECT_EQ(dir_open(nullptr), nullptr);
    touch("file");
    // A path that exists but is a plain file must be refused too.
    EXPECT_EQ(dir_open((dir_ / "file").c_str()), nullptr);
    free_dir_list(nullptr);
}

TEST_F(UtilDirectory, EmptyDirectoryGivesAnEmptyList)
{
    char** list = loaddir(dir_.c_str());
    // An empty directory gives a list holding just the end mark, which tells it from the null
    // pointer returned for a directory that can't be opened.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], nullptr);
    free_dir_list(list);
}

// ---------------------------------------------------------------------------
// Forbidden names

class UtilBadnames : public testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the count is read, so that names left by earlier code are not part of the
        // baseline.
        clear_badnames();
        records_ = memory_class(MC_BADNAME_DATA).allocs;
    }
    void TearDown() override
    {
        clear_badnames();
        // Back at the baseline, which proves that clearing the list, and sorting before it,
        // released each record that was added.
        EXPECT_EQ(memory_class(MC_BADNAME_DATA).allocs, records_);
    }

    static std::vector<std::string> list()
    {
        std::vector<std::string> names;
        for (BADNAME_DATA* p = badname_list; p; p = p->next) {
            EXPECT_EQ(p->valid, 1);
            names.emplace_back(p->name);
        }
        return names;
    }

    int records_ = 0;
};

TEST_F(UtilBadnames, SortedWithoutDuplicatesAndNamesWithYaIntact)
{
    for (const char* name : {"петр", "Ваня", "анна", "ВАНЯ", "зоя", "Анна", "ёж", "я", "Зоя"})
        add_badname(name);
    // Adding keeps duplicates and the order of arrival and only raises the first letter, so nine
    // calls make nine records.
    EXPECT_EQ(memory_class(MC_BADNAME_DATA).allocs, records_ + 9);
    EXPECT_EQ(list(), (std::vector<std::string>{"Петр", "Ваня", "Анна", "ВАНЯ", "Зоя", "Анна", "Ёж", "Я", "Зоя"}));

    sort_badnames();
    // Sorting drops names that differ only in case and keeps the earlier spelling, "Ваня" and not
    // "ВАНЯ". Three of the nine go, so six records remain. Ё comes before А because its code is
    // lower.
    EXPECT_EQ(list(), (std::vector<std::string>{"Ёж", "Анна", "Ваня", "Зоя", "Петр", "Я"}));
    EXPECT_EQ(memory_class(MC_BADNAME_DATA).allocs, records_ + 6);
}

TEST_F(UtilBadnames, EmptyAndSingleLists)
{
    sort_badnames();
    EXPECT_EQ(badname_list, nullptr);
    add_badname("один");
    sort_badnames();
    EXPECT_EQ(list(), (std::vector<std::string>{"Один"}));
}

// ---------------------------------------------------------------------------
// Crucified corpse descriptions

TEST(UtilCrucifix, Codes)
{
    auto who = [](int first_sex, int second_sex) {
        return CRUCIFIX_DATA{{first_sex, "Ivan", "Иван||а|у|а|ом|е"}, {second_sex, "Masha", "Маш|а|и|е|у|ей|е"}};
    };
    // A capital code speaks of the first person and a small one of the second. Sexes are 0 neuter,
    // 1 male and 2 female, and others are pulled to the nearest: -5 gives "оно", 7 gives "она". $G
    // picks from its list by that number, so 1 takes "пошел"; the list ends at a blank or a
    // punctuation mark. $C and $c take a letter for the case, r giving "Ивана" and d "Маше". Each
    // result ends with {x to reset the colour.
    struct Case {
        int first_sex, second_sex;
        const char* text;
        const char* expected;
    } const cases[] = {
        {1, 2, "$E распят$A, $e распят$a", "он распят, она распята{x"},
        {0, 0, "$E распят$A", "оно распято{x"},
        {-5, 7, "$E $e", "оно она{x"},
        {1, 2, "$M $S $m $s", "ему его ей её{x"},
        {0, 2, "$M $S", "ему его{x"},
        {1, 2, "$Cr и $cd", "Ивана и Маше{x"},
        {1, 2, "$K, $k", "Ivan, Masha{x"},
        {1, 2, "$Gпошло|пошел|пошла домой", "пошел домой{x"},
        {1, 2, "$gпошло|пошел|пошла!", "пошла!{x"},
        {0, 2, "$Gа|б|в,$Gа|б-", "а,а-{x"},
        {2, 2, "$Gа|б конец", " конец{x"}, // no alternative for the sex
        {1, 2, "конец $", "конец {x"},
    };
    for (const auto& c : cases) {
        char out[128];
        EXPECT_STREQ(crucifix_parse(out, c.text, who(c.first_sex, c.second_sex)), c.expected) << c.text;
    }
}

TEST(UtilCrucifix, UnknownCodeEndsTheTextAndLongResultsAreCut)
{
    // One declinable name is empty and the other NULL; both must fall back to the plain name.
    const CRUCIFIX_DATA who{{1, "Ivan", ""}, {2, "Masha", nullptr}};
    char out[128];
    LogCapture log;
    EXPECT_STREQ(crucifix_parse(out, "начало $Q конец", who), "начало {x");
    EXPECT_NE(log.text().find("crucifix_parse: unknown code Q"), std::string::npos);

    // Without a declinable name the plain one is declined.
    EXPECT_STREQ(crucifix_parse(out, "$Cr $cd", who), "Ivan Masha{x");

    char small[8];
    // Eight bytes hold seven characters. The closing {x keeps its two, so five are left for the
    // text: "Ivan" and the first letter of its repetition.
    EXPECT_STREQ(crucifix_parse(small, "$K$K$K", who), "IvanI{x");
}

} // namespace
