/*
 * Checks the conversion between cp1251 text and the bytes of each client code page, in both
 * directions. Single-character tests call a table row's converters through convert_one, which also
 * checks the counts they report; whole-text tests go through convert_input_text and
 * convert_output_text, where the handling of byte 255 shows up. Expected values come from glibc's
 * iconv where a page agrees with it, and from literal tables where it does not. In the tables and
 * tests, input means client bytes to cp1251 and output means cp1251 to client bytes.
 */
#include "codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/codepage_rows.h"

namespace {

// glibc's conversion of the text, or "" when glibc refuses it.
std::string iconv_text(const char* to, const char* from, const std::string& text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        ADD_FAILURE() << "iconv_open " << from << " -> " << to;
    std::string in = text;
    // Room for the short texts used here. A longer result would make iconv fail with -1 and come
    // back as "", just like a refused character.
    char out[64];
    char* in_ptr = in.data();
    char* out_ptr = out;
    size_t in_left = in.size();
    size_t out_left = sizeof out;
    size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return "";
    // iconv has moved out_ptr past the last byte written, so the pointer range gives the length
    // and a converted NUL byte is kept.
    return std::string(out, out_ptr);
}

// One converter call on a buffer holding exactly the given bytes, so that
// the sanitizer build catches a read past them.
std::string convert_one(Converter convert, const std::string& bytes, int* consumed = nullptr)
{
    // A std::string has a terminating NUL after its text, so reading one byte too far there would
    // go unnoticed. This heap block ends right at the last byte.
    auto src = std::make_unique<char[]>(bytes.size());
    std::memcpy(src.get(), bytes.data(), bytes.size());
    char dst[MAX_CONVERTED_BYTES];
    int used = 0;
    int produced = 0;
    convert(src.get(), static_cast<int>(bytes.size()), dst, &used, &produced);
    // At least one byte must be consumed even when nothing is produced, or a loop that advances by
    // this count would never end. Bytes must therefore not be empty: with size 0 this check and
    // the next cannot both hold.
    EXPECT_GE(used, 1);
    EXPECT_LE(used, static_cast<int>(bytes.size()));
    EXPECT_GE(produced, 0);
    EXPECT_LE(produced, MAX_CONVERTED_BYTES);
    if (consumed)
        *consumed = used;
    return std::string(dst, produced);
}

std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

// Whole-text input conversion over a buffer of exactly the text's size.
std::string input_text(int entry, const std::string& text)
{
    auto buffer = std::make_unique<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    return convert_input_text(codepage_table[entry], std::string_view(buffer.get(), text.size()));
}

std::string output_text(int entry, const std::string& text)
{
    return convert_output_text(codepage_table[entry], text);
}

// The 66 Russian letters as cp1251 bytes: А..я, Ё, ё.
std::vector<int> russian_letters()
{
    std::vector<int> letters;
    // 192..255 are the 64 letters А..я in one run; Ё (168) and ё (184) lie outside it and are
    // added below.
    for (int b = 192; b < 256; ++b)
        letters.push_back(b);
    letters.push_back(168);
    letters.push_back(184);
    return letters;
}

TEST(CodePageTable, NamesAndFlagsInLoginOrder)
{
    // Position matters as much as content, since the other tests pick rows by index. Flags are
    // compared as whole numbers, so 17 means bits 16 and 1 and nothing else.
    const std::pair<const char*, uint32_t> expected[CODEPAGE_COUNT] = {
        {"KOI-8", 0}, {"Windows(ZMud)", 16}, {"DOS(866)", 0}, {"Translit", 2}, {"Windows(JMC)", 17},
        {"ISO8859-5", 0}, {"Mac", 0}, {"Windows(ZMud6)", 4}, {"Windows(MUSH)", 5}, {"UTF8", 8},
    };
    for (int i = 0; i < CODEPAGE_COUNT; ++i) {
        EXPECT_STREQ(codepage_table[i].name, expected[i].first) << i;
        EXPECT_EQ(codepage_table[i].flags, expected[i].second) << i;
    }
}

// The letters follow glibc's tables, except for the values the old clients
// of these pages have always received.
TEST(CodePageLetters, SingleBytePagesFollowGlibcSaveTheOldExceptions)
{
    struct Case {
        CodepageRow entry;
        const char* glibc_name;
        std::map<int, int> input_exceptions;  // page byte -> cp1251
        std::map<int, int> output_exceptions; // cp1251 -> page byte
        std::vector<int> no_round_trip;       // cp1251 letters that come back changed
    };
    // Example for no_round_trip: on the Mac page я (255) goes out as 223, and 223 stays 223 on
    // input, which is Я in cp1251. On the DOS page Ё goes out as 168, which is и in cp866 and so
    // comes back as 232.
    const Case cases[] = {
        {KOI8, "KOI8-R", {}, {}, {}},
        // Ё and ё of cp866 (240, 241) stay as they are; both go out as 168.
        {DOS, "CP866", {{240, 240}, {241, 241}}, {{168, 168}, {184, 168}}, {168, 184}},
        // Ё (161) stays, ё (241) becomes ±, ѓ (243) becomes Ё; Ё and ё go out as 243 and 163.
        {ISO, "ISO-8859-5", {{161, 161}, {241, 177}, {243, 168}}, {{168, 243}, {184, 163}}, {184}},
        // Ё, ё and я (221..223) stay as they are; Ё and ё go out unchanged.
        {MAC, "MACCYRILLIC", {{221, 221}, {222, 222}, {223, 223}}, {{168, 168}, {184, 184}}, {168, 184, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glibc_name);
        const CodePage& page = codepage_table[c.entry];
        for (int letter : russian_letters()) {
            SCOPED_TRACE(letter);
            std::string published = iconv_text(c.glibc_name, "CP1251", byte(letter));
            // An assertion that ends the test, because the next line reads the first byte.
            ASSERT_EQ(published.size(), 1u);
            // Through unsigned char, since a signed char would turn bytes above 127 into negative
            // numbers that match no key in the exception maps.
            int page_byte = static_cast<unsigned char>(published[0]);

            auto out = c.output_exceptions.find(letter);
            EXPECT_EQ(convert_one(page.output, byte(letter)), byte(out != c.output_exceptions.end() ? out->second : page_byte));
            auto in = c.input_exceptions.find(page_byte);
            EXPECT_EQ(convert_one(page.input, byte(page_byte)), byte(in != c.input_exceptions.end() ? in->second : letter));

            bool comes_back = std::find(c.no_round_trip.begin(), c.no_round_trip.end(), letter) == c.no_round_trip.end();
            std::string back = convert_one(page.input, convert_one(page.output, byte(letter)));
            // Compares both ways: a letter listed in no_round_trip that starts to survive fails
            // just as an unlisted one that gets lost.
            EXPECT_EQ(back == byte(letter), comes_back);
        }
        // The letter loop reaches only page bytes that glibc gives for Russian letters. ISO byte
        // 243 is ѓ, so its exception is tested only here.
        for (auto [from, to] : c.input_exceptions)
            EXPECT_EQ(convert_one(page.input, byte(from)), byte(to)) << from;
    }
}

TEST(CodePageLetters, UnchangedPagesAndUtf8KeepEveryLetter)
{
    for (int letter : russian_letters()) {
        SCOPED_TRACE(letter);
        for (CodepageRow e : {ZMUD, JMC, ZMUD6, MUSH}) {
            EXPECT_EQ(convert_one(codepage_table[e].output, byte(letter)), byte(letter)) << e;
            EXPECT_EQ(convert_one(codepage_table[e].input, byte(letter)), byte(letter)) << e;
        }
        // Only input is checked for this row, because its output replaces the letters with Latin
        // ones.
        EXPECT_EQ(convert_one(codepage_table[TRANSLIT].input, byte(letter)), byte(letter));

        std::string utf8 = iconv_text("UTF-8", "CP1251", byte(letter));
        ASSERT_EQ(utf8.size(), 2u);
        EXPECT_EQ(convert_one(codepage_table[UTF8].output, byte(letter)), utf8);
        EXPECT_EQ(convert_one(codepage_table[UTF8].input, utf8), byte(letter));
    }
}

TEST(Translit, LettersAndRemappedBytes)
{
    const Converter translit = codepage_table[TRANSLIT].output;
    // Character i stands for cp1251 letter 192 + i here and 224 + i in the lower-case string. Each
    // letter gives exactly one character, so some share one: Ж and Й both give J.
    const std::string upper = "ABVGDEJZIJKLMNOPRSTUFHCCSS'Y'EUY";
    const std::string lower = "abvgdejzijklmnoprstufhccss'y'euy";
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(convert_one(translit, byte(192 + i)), upper.substr(i, 1)) << 192 + i;
        EXPECT_EQ(convert_one(translit, byte(224 + i)), lower.substr(i, 1)) << 224 + i;
    }
    // Cyrillic literals must reach the compiler's output as cp1251, one byte per letter. In UTF-8
    // this Ё would be two bytes and the expected values would no longer fit.
    EXPECT_EQ(convert_one(translit, "Ё"), "E");
    EXPECT_EQ(convert_one(translit, "ё"), "e");

    const std::map<int, int> remapped = {
        {163, 165}, {164, 101}, {165, 168}, {166, 69}, {167, 169}, {169, 180}, {170, 171}, {171, 172},
        {172, 173}, {173, 174}, {174, 175}, {175, 183}, {179, 182}, {180, 166}, {182, 184}, {183, 185},
        {185, 186}, {186, 187}, {187, 188}, {188, 189}, {189, 190}, {190, 167},
    };
    // Covers everything below the letters: bytes missing from the map, including all of ASCII,
    // must come out unchanged.
    for (int b = 0; b < 192; ++b) {
        if (b == 168 || b == 184) // Ё and ё, above
            continue;
        auto r = remapped.find(b);
        EXPECT_EQ(convert_one(translit, byte(b)), byte(r != remapped.end() ? r->second : b)) << b;
    }

    // Щ is 217, index 25 of the upper-case string, hence a single S.
    EXPECT_EQ(output_text(TRANSLIT, "Щука"), "Suka");
}

TEST(CodePageText, PrivetInKoi8BothWays)
{
    const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
    EXPECT_EQ(output_text(KOI8, "Привет"), koi8);
    EXPECT_EQ(input_text(KOI8, koi8), "Привет");
}

TEST(Utf8Input, SequencesAndBrokenOnes)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::string cp1251;
    };
    // Whatever cannot be converted vanishes without a substitute, and a broken sequence loses only
    // its own bytes: in D0 D1 91 the lone D0 is dropped and D1 91 still gives ё. Some literals are
    // split in two because a hex escape would otherwise swallow following letters such as c and d.
    const Case cases[] = {
        {"ё", "\xD1\x91", "\xB8"},
        {"emoji", "\xF0\x9F\x98\x80", ""},
        {"text around an emoji", "ab\xF0\x9F\x98\x80" "cd", "abcd"},
        {"euro, numero, trade mark", "\xE2\x82\xAC\xE2\x84\x96\xE2\x84\xA2", "\x88\xB9\x99"},
        {"no-break space", "\xC2\xA0", "\xA0"},
        {"C1 control, not in cp1251", "\xC2\x80", ""},
        {"surrogate", "\xED\xA0\x80", ""},
        {"lone continuation and invalid leads", "a\x80\xBF\xF8\xFF" "b", "ab"},
        {"2-byte lead at the end", "\xD0\xB4\xD0", "д"},
        {"3-byte lead and one more at the end", "\xD0\xB4\xE2\x82", "д"},
        {"4-byte lead and two more at the end", "\xF0\x9F\x98", ""},
        {"cut 2-byte before CRLF", "\xD0\r\n", "\r\n"},
        {"cut 3-byte before CRLF", "\xE2\x82\r\n", "\r\n"},
        {"cut 4-byte before LF", "\xF0\x9F\x98\n", "\n"},
        {"ASCII where a continuation belongs", "\xD0" "A\xE2\x82" "B", "AB"},
        {"new lead where a continuation belongs", "\xD0\xD1\x91", "\xB8"},
        // Overlong forms of '~', '$', LF and А: never let through.
        {"overlong ~", "\xC1\xBE", ""},
        {"overlong $", "\xC0\xA4", ""},
        {"overlong LF", "\xE0\x80\x8A", ""},
        {"overlong А", "\xE0\x90\x90", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input_text(UTF8, c.utf8), c.cp1251) << c.what;
}

// Every defined cp1251 byte goes out as glibc's UTF-8 and comes back.
TEST(Utf8, EveryCp1251ByteAgreesWithGlibcAndComesBack)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string utf8 = convert_one(codepage_table[UTF8].output, byte(b));
        // 152 has no character in cp1251, so it produces nothing. The loop moves on because there
        // is no UTF-8 to convert back.
        if (b == 152) {
            EXPECT_EQ(utf8, "");
            continue;
        }
        EXPECT_EQ(utf8, iconv_text("UTF-8", "CP1251", byte(b)));
        int consumed = 0;
        EXPECT_EQ(convert_one(codepage_table[UTF8].input, utf8, &consumed), byte(b));
        // The whole sequence must be consumed, for example all three bytes of the euro sign;
        // leftover bytes would be read as new characters.
        EXPECT_EQ(consumed, static_cast<int>(utf8.size()));
    }
    EXPECT_EQ(output_text(UTF8, "a\x98" "b"), "ab");
}

// Converters see one byte at a time at the end of a buffer; a client's high
// byte never becomes a control byte or one of the markup characters that the
// input filters remove before conversion.
TEST(CodePageConverters, SingleBytesStayInBoundsAndInputMakesNoMarkup)
{
    for (int e = 0; e < CODEPAGE_COUNT; ++e) {
        SCOPED_TRACE(codepage_table[e].name);
        for (int b = 0; b < 256; ++b) {
            // The result is ignored on purpose; the count checks inside convert_one are the test.
            convert_one(codepage_table[e].output, byte(b));
            std::string in = convert_one(codepage_table[e].input, byte(b));
            if (b < 128) {
                EXPECT_EQ(in, byte(b));
                continue;
            }
            // An empty result passes, as when the UTF-8 row meets a lone high byte.
            for (char c : in) {
                unsigned char u = static_cast<unsigned char>(c);
                EXPECT_TRUE(u >= 32 && u != 127 && c != '~' && c != '$') << b << " -> " << int(u);
            }
        }
    }
}

// A converted character ending in 255 is doubled for telnet-aware clients and
// becomes 223 for the rest.
TEST(OutputText, TrailingByte255)
{
    struct Case {
        CodepageRow entry;
        std::string text;
        std::string sent;
    };
    // The rule looks at the converted byte, not the letter: Ъ becomes 255 in KOI8-R and is
    // replaced, while я in UTF-8 ends in 8F and is left alone. It holds for every character, not
    // just the last in the text, as яя and яд show. The doubled rows are the two whose flags
    // contain 1.
    const Case cases[] = {
        {MUSH, "я", "\xFF\xFF"},
        {JMC, "яя", "\xFF\xFF\xFF\xFF"},
        {ZMUD, "я", "Я"},
        {ZMUD6, "мая", "маЯ"},
        {ZMUD, "яд", "Яд"},
        {KOI8, "Ъ", "\xDF"}, // KOI8-R Ъ is 255
        {UTF8, "я", "\xD1\x8F"},
        {TRANSLIT, "я", "y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output_text(c.entry, c.text), c.sent) << codepage_table[c.entry].name << " " << c.text;
}

TEST(InputText, DoubledByte255CountsOnceWhereTheFlagSaysSo)
{
    struct Case {
        CodepageRow entry;
        std::string typed;
        std::string line;
    };
    // Pairs are taken from the left, so three 255 bytes give two: one for the pair and one for the
    // single byte left over. ZMUD6 and MUSH, whose flags contain 4, merge pairs; JMC doubles 255
    // on output yet keeps both bytes on input.
    const Case cases[] = {
        {ZMUD6, "\xFF\xFF", "\xFF"},
        {ZMUD6, "\xFF", "\xFF"},
        {ZMUD6, "\xFF\xFF\xFF", "\xFF\xFF"},
        {ZMUD6, "\xFF\xFF\xFF\xFF", "\xFF\xFF"},
        {ZMUD6, "a\xFF\xFF" "b\xFF", "a\xFF" "b\xFF"},
        {MUSH, "\xFF\xFF", "\xFF"},
        {JMC, "\xFF\xFF", "\xFF\xFF"},
        {ZMUD, "\xFF\xFF", "\xFF\xFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input_text(c.entry, c.typed), c.line) << codepage_table[c.entry].name << " " << c.typed.size();
}

} // namespace
