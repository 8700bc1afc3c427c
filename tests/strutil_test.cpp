/*
 * Exercises the string helpers through tables of inputs and expected results: copies that stop at
 * a size, text reflowed into lines, numbered listings, blank trimming, word splitting, keyword
 * lists and parenthesised parts. Where messages matter, a LogCapture is created before the call
 * and its text is searched afterwards, so the capture has to be alive while the helper runs.
 * Results that need measuring or searching are first copied into a std::string. first_word does
 * double duty: it is checked by itself and later used to count what edit_keyword_list kept and
 * handed back.
 */
#include "strutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory/clsmanager.h"
#include "support/log_capture.h"

namespace {

// Matches any part of the captured log, so a caller may give a whole message or just its opening,
// and the same search serves to show that a message is absent.
bool was_logged(const std::string& log, const std::string& what)
{
    return log.find(what) != std::string::npos;
}

// --- bounded copies ---------------------------------------------------------------

TEST(Strzcpy, CopiesWithinSizeAndLogsOnlyWhenSourceIsLonger)
{
    // size is the whole room in the buffer, terminator included, so at most size - 1 characters of
    // src can arrive.
    struct Case {
        int size;
        const char* src;
        const char* expected;
        bool logs;
    };
    // The second row is the boundary: "abcd" has 4 characters, size 4 leaves room for 3, and the
    // last one is lost without a message. Logging starts only when the source is longer than size
    // itself, as the 6 characters of "abcdef" are. The last row shows the same with size 1: "a"
    // becomes the empty string, silently.
    const Case cases[] = {
        {4, "abcdef", "abc", true},
        {4, "abcd", "abc", false},
        {4, "abc", "abc", false},
        {4, "", "", false},
        {1, "a", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        // The buffer is larger than the largest size in the table, and its 'X' filling makes a
        // write beyond size visible instead of landing in unrelated memory.
        char buf[8];
        memset(buf, 'X', sizeof buf);
        // Each case gets its own capture; otherwise the message logged by the first row would
        // still be found when the silent rows are checked.
        LogCapture log;
        EXPECT_EQ(strzcpy(buf, c.size, c.src), buf);
        EXPECT_STREQ(buf, c.expected);
        // Nothing written past size.
        for (unsigned i = unsigned(c.size); i < sizeof buf; i++)
            EXPECT_EQ(buf[i], 'X') << i;
        std::string text = log.text();
        // The full message names size 4 and "abcdef", so it is expected just for a row that logs
        // with that size. The shorter search below covers a strzcpy message of any wording.
        EXPECT_EQ(was_logged(text, "strzcpy: except size 4, string abcdef"), c.logs && c.size == 4);
        EXPECT_EQ(was_logged(text, "strzcpy:"), c.logs);
    }
}

// Here size limits the joined text, not the number of characters added. With size 6, "ab" plus
// "cdef" keeps five characters, "abcde", and the sixth byte holds the terminator. A destination
// that already has five characters takes nothing more, and that too passes without a message.
TEST(Strzcat, AppendsWithinSizeAndCutsSilently)
{
    struct Case {
        const char* dest;
        int size;
        const char* src;
        const char* expected;
    };
    const Case cases[] = {
        {"ab", 6, "cd", "abcd"},
        {"ab", 6, "cdef", "abcde"},
        {"abcde", 6, "x", "abcde"},
        {"", 3, "xyz", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dest) + "+" + c.src);
        char buf[8];
        // Fill first, then place the starting text: the bytes after its terminator stay 'X', so
        // the loop below can tell whether the append went beyond size.
        memset(buf, 'X', sizeof buf);
        strcpy(buf, c.dest);
        LogCapture log;
        EXPECT_EQ(strzcat(buf, c.size, c.src), buf);
        EXPECT_STREQ(buf, c.expected);
        for (unsigned i = unsigned(c.size); i < sizeof buf; i++)
            EXPECT_EQ(buf[i], 'X') << i;
        EXPECT_FALSE(was_logged(log.text(), "strzcat:"));
    }
}

TEST(Strzcat, DestinationAlreadyAtSizeIsLoggedAndKept)
{
    // The six letters fit the real array but exceed the size of 4 passed below. The existing text
    // has to come back whole: it is neither extended nor shortened to the stated size.
    char buf[16] = "abcdef";
    LogCapture log;
    EXPECT_EQ(strzcat(buf, 4, "x"), buf);
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_TRUE(was_logged(log.text(), "strzcat: exceed size 4 with src x, dest abcd"));
}

// A null on either side makes the result null, even when the destination itself is valid, so a
// caller can't rely on getting its buffer back. One capture serves all four calls because the
// messages differ by function and by argument.
TEST(BoundedCopies, NullPointersAreLoggedByName)
{
    char buf[4] = "";
    LogCapture log;
    EXPECT_EQ(strzcpy(nullptr, 4, "a"), nullptr);
    EXPECT_EQ(strzcpy(buf, 4, nullptr), nullptr);
    EXPECT_EQ(strzcat(nullptr, 4, "a"), nullptr);
    EXPECT_EQ(strzcat(buf, 4, nullptr), nullptr);
    std::string text = log.text();
    EXPECT_TRUE(was_logged(text, "strzcpy: NULL dest pointer!"));
    EXPECT_TRUE(was_logged(text, "strzcpy: NULL src pointer!"));
    EXPECT_TRUE(was_logged(text, "strzcat: NULL dest pointer!"));
    EXPECT_TRUE(was_logged(text, "strzcat: NULL src pointer!"));
}

// --- format_text ------------------------------------------------------------------

TEST(FormatText, SentencesAndBlanks)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A run of end marks such as "?!." counts as one sentence end, followed by two blanks and a
    // capital, Cyrillic letters included. Line breaks in the input act as blanks and runs of
    // blanks shrink to one, while a run of tabs leaves a single tab. A letter behind an opening
    // parenthesis keeps its case, as in "(see". Even empty text yields a closing line break.
    const Case cases[] = {
        {"hello.  world", "Hello.  World\r\n"},
        {"what?! no", "What?!  No\r\n"},
        {"really?!. yes", "Really?!.  Yes\r\n"},
        // The quote closing a sentence goes before the blanks.
        {"he said \"stop.\" then", "He said \"stop.\"  Then\r\n"},
        {"wow?!\" ok", "Wow?!\"  Ok\r\n"},
        // ')' after a sentence end joins it; elsewhere it stays put.
        {"(see this.) next", "(see this.)  Next\r\n"},
        {"a (b) c", "A (b) c\r\n"},
        {"one\r\ntwo   three\n\nfour", "One two three four\r\n"},
        {"x\t\ty", "X\ty\r\n"},
        {"привет. мир", "Привет.  Мир\r\n"},
        {"", "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(format_text(c.text), c.expected) << c.text;
}

TEST(FormatText, WordLongerThanALineIsHyphenated)
{
    std::string word(80, 'a');
    LogCapture log;
    std::string result = format_text(word.c_str());
    // The first line is "A", 74 more letters and the hyphen, 76 characters in all, so the hyphen
    // counts towards the line length. The other 5 of the 80 letters go to the next line.
    EXPECT_EQ(result, "A" + std::string(74, 'a') + "-\r\n" + std::string(5, 'a') + "\r\n");
    EXPECT_TRUE(was_logged(log.text(), "No spaces"));
}

TEST(FormatText, FirstLineBreaksAt73AndLaterOnesAt76)
{
    // Blanks at 73 and 76 of both the first and the second line.
    std::string first = std::string(73, 'a');
    // Counted from 0, this line has blanks at 2 and 73, and the text continues with another at 76.
    // A break at 73 would therefore leave "dd" for the third line.
    std::string second = "bb " + std::string(70, 'c') + " dd";
    ASSERT_EQ(second.size(), 76u);
    // substr(3) leaves out the "bb " already written in front of it, so the text is simply first,
    // second and the ten letters, joined by single blanks.
    std::string text = first + " bb " + second.substr(3) + " " + std::string(10, 'e');
    std::string result = format_text(text.c_str());
    // The first line ends after 73 characters although "bb" would have brought it to exactly 76;
    // the second does run to its full 76.
    EXPECT_EQ(result, "A" + std::string(72, 'a') + "\r\n" + second + "\r\n" + std::string(10, 'e') + "\r\n");
}

TEST(FormatText, WorkTextPastTheLimitIsCut)
{
    // Every "a." becomes "A.  ": 1,152 of them make exactly 4,608 bytes.
    for (int pairs : {1152, 1153}) {
        std::string text;
        for (int i = 0; i < pairs; i++)
            text += "a.";
        LogCapture log;
        // The result is copied before its length is taken, so the checks don't depend on how long
        // the returned text lasts.
        std::string result = format_text(text.c_str());
        // This is the strzcpy rule at full scale: 1,152 pairs give 4,608 bytes, equal to the size
        // and so silent, while 1,153 give 4,612 and are logged. The returned text fills its limit
        // in both cases.
        EXPECT_EQ(was_logged(log.text(), "strzcpy: except size 4608, string A.  A.  "), pairs > 1152) << pairs;
        EXPECT_EQ(result.size(), size_t(FORMAT_TEXT_SIZE - 1)) << pairs;
    }
}

TEST(FormatText, HostileInputStaysInBoundsAndInLines)
{
    // Rows of one repeated character give the formatter no blank to break at, and the blank-only
    // rows give it no word at all. What is checked is the shape of the result, not its exact text.
    std::vector<std::string> inputs = {
        "",
        "     ",
        "\r\n\r\n\t\t\v\f",
        std::string(5000, 'x'),
        std::string(5000, '.'),
        std::string(5000, ')'),
        std::string(5000, '"'),
        " " + std::string(100, 'y'),
    };
    std::string marks, quotes, high;
    for (int i = 0; i < 800; i++) {
        marks += "?!.)";
        quotes += ".\"!\"";
        // The remainder walks through all byte values from 0x80 to 0xFF, over and over, where a
        // signed char would be negative.
        high += char(0x80 + i % 128);
        // A blank follows the first byte and then every seventh one, so this input is made of
        // short words, unlike the unbroken runs above.
        high += i % 7 == 0 ? " " : "";
    }
    inputs.push_back(marks);
    inputs.push_back(quotes);
    inputs.push_back(high);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 20));
        LogCapture log;
        std::string result = format_text(input.c_str());
        ASSERT_LT(result.size(), size_t(FORMAT_TEXT_SIZE));
        size_t start = 0;
        // start moves past each line break as it is found. When the loop ends it marks the
        // beginning of whatever follows the last break.
        for (size_t end; (end = result.find("\r\n", start)) != std::string::npos; start = end + 2)
            EXPECT_LE(end - start, 76u);
        // A result that fills the limit may have been cut before its closing line break. Any
        // shorter one must end in a break, which leaves start exactly at the end.
        if (result.size() < size_t(FORMAT_TEXT_SIZE) - 1) {
            EXPECT_EQ(start, result.size());
        }
    }
}

// --- numbered_text and format_new_string ---------------------------------------------

TEST(NumberedText, NumbersEveryLine)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // "\n\r" counts as a single break, and a break at the very end doesn't open another numbered
    // line. An empty line in the middle does get its number. Empty text gives an empty listing.
    const Case cases[] = {
        {"first\n\rsecond\nthird", "{Y 1{w first\r\n{Y 2{w second\r\n{Y 3{w third\r\n"},
        {"a\n", "{Y 1{w a\r\n"},
        {"a\n\nb", "{Y 1{w a\r\n{Y 2{w \r\n{Y 3{w b\r\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(numbered_text(c.text), c.expected) << c.text;
}

TEST(NumberedText, LongListingIsCut)
{
    std::string text;
    // Each numbered line takes at least 18 bytes, so 2,000 of them come to more than 36,000; the
    // test relies on that exceeding NUMBERED_TEXT_SIZE.
    for (int i = 0; i < 2000; i++)
        text += "some line\n";
    std::string result = numbered_text(text.c_str());
    EXPECT_EQ(result.size(), size_t(NUMBERED_TEXT_SIZE - 1));
    // Numbers are padded to two places, as in "{Y 1", and simply grow wider from 100 on.
    EXPECT_NE(result.find("{Y99{w some line\r\n{Y100{w some line\r\n"), std::string::npos);
}

// The caller owns the returned string and has to hand it to release_string, here before the
// pointer is reused for the second call. The 6,000 letters must exceed FORMAT_TEXT_SIZE for the
// cut to show.
TEST(FormatNewString, ReturnsAManagedCopyCutAtTheLimit)
{
    char* text = format_new_string("%s-%d", "x", 5);
    EXPECT_STREQ(text, "x-5");
    release_string(text);
    std::string long_text(6000, 'z');
    text = format_new_string("%s", long_text.c_str());
    EXPECT_EQ(strlen(text), size_t(FORMAT_TEXT_SIZE - 1));
    release_string(text);
}

// --- blanks -------------------------------------------------------------------------

TEST(Blanks, StripAndSkip)
{
    // A writable array, not a literal. skip_blanks is checked first, while the trailing blanks it
    // has to leave alone are certain to be there.
    char text[] = " \t\r\nab c \v\f\n";
    EXPECT_STREQ(skip_blanks(text), "ab c \v\f\n");
    EXPECT_STREQ(strip_blanks(text), "ab c");
    char only_blanks[] = "   ";
    EXPECT_STREQ(strip_blanks(only_blanks), "");
    EXPECT_EQ(strip_blanks(nullptr), nullptr);
}

TEST(Blanks, TrimStrings)
{
    struct Case {
        const char* text;
        const char* end_trimmed;
        const char* trimmed;
    };
    const Case cases[] = {
        {"abc   ", "abc", "abc"},
        {" \t abc \t\r\n", " \t abc", "abc"},
        {"a b", "a b", "a b"},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Two separate copies, because each function changes the string it is given.
        String end_trimmed(c.text), trimmed(c.text);
        trim_string_end(end_trimmed);
        trim_string(trimmed);
        EXPECT_STREQ(end_trimmed.c_str(), c.end_trimmed) << c.text;
        EXPECT_STREQ(trimmed.c_str(), c.trimmed) << c.text;
    }
}

// --- words --------------------------------------------------------------------------

TEST(FirstWord, SplitsOnSpacesAndQuotes)
{
    struct Case {
        const char* list;
        const char* word;
        const char* rest;
    };
    // An opening quote is closed only by the same kind, so the apostrophe in "it's here" stays in
    // the word. The closing quote ends the word even with no blank after it, and a quote never
    // closed takes everything to the end. Blanks between the word and the rest go away with the
    // word.
    const Case cases[] = {
        {"  cat sword", "cat", "sword"},
        {"'big cat'   sword", "big cat", "sword"},
        {"\"it's here\" x", "it's here", "x"},
        {"'x'y z", "x", "y z"},
        {"'unterminated word", "unterminated word", ""},
        {"one \t\r\n two", "one", "two"},
        {"last", "last", ""},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that a list without words empties the word instead of leaving
        // the earlier value in it.
        String list(c.list), word("old");
        first_word(list, word);
        EXPECT_STREQ(word.c_str(), c.word) << c.list;
        EXPECT_STREQ(list.c_str(), c.rest) << c.list;
    }
}

TEST(FirstWord, WordAndListMayShareTheirText)
{
    String list("cat dog");
    // The word begins as a copy of the list, so changing one must not disturb the text still being
    // read through the other.
    String word = list;
    first_word(list, word);
    EXPECT_STREQ(word.c_str(), "cat");
    EXPECT_STREQ(list.c_str(), "dog");
}

TEST(StringPrefixDiffers, CaseIgnoredAndExactMatchRecorded)
{
    struct Case {
        const char* prefix;
        const char* text;
        bool differs;
        bool exact;
    };
    // As with strcmp, true means no match. An empty prefix matches only empty text.
    const Case cases[] = {
        {"ca", "cat", false, false},
        {"CAT", "cat", false, true},
        {"кОТ", "КОТ", false, true},
        {"ё", "Ёж", false, false},
        {"", "", false, true},
        {"", "a", true, false},
        {"cats", "cat", true, false},
        {"cb", "cat", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + "/" + c.text);
        EXPECT_EQ(string_prefix_differs(c.prefix, c.text), c.differs);
        // The exact flag is a global that is read just after a match; nothing is expected of it
        // when the strings differ.
        if (!c.differs) {
            EXPECT_EQ(last_match_exact, c.exact);
        }
    }
}

// The match has to start at the beginning of a keyword, so "at" misses "cat". A quoted keyword is
// compared as a whole, blank included, and an empty word matches nothing.
TEST(KeywordMatching, PrefixOfAnyWord)
{
    EXPECT_TRUE(prefix_of_any_word("sw", "cat sword"));
    EXPECT_TRUE(prefix_of_any_word("BIG C", "'big cat' x"));
    EXPECT_FALSE(prefix_of_any_word("at", "cat"));
    EXPECT_FALSE(prefix_of_any_word("", "cat"));
    EXPECT_FALSE(prefix_of_any_word("cat", ""));
}

TEST(KeywordMatching, StringMatchesKeywords)
{
    struct Case {
        const char* words;
        const char* keywords;
        bool matches;
    };
    // Each typed word needs a keyword that it begins, in whatever order: "ca do" fails because
    // nothing starts with "do", although "ca" fits.
    const Case cases[] = {
        {"ca sw", "cat sword", true},
        {"ca do", "cat sword", false},
        {"cat sw", "cat sword", true},
        {"sw ca", "cat sword", true},
        {"CAT", "cat sword", true},
        {"меч", "Большой МЕЧ", true},
        // The whole text may match one quoted keyword holding a blank.
        {"cat sw", "'cat sword' dog", true},
        {"cat", "", false},
        {"", "cat", false},
        {"   ", "cat", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(string_matches_keywords(c.words, c.keywords), c.matches) << c.words << " / " << c.keywords;
}

TEST(KeywordMatching, NameMatchesWordsSetsTheExactFlag)
{
    struct Case {
        const char* name;
        const char* list;
        bool matches;
        bool exact;
    };
    const Case cases[] = {
        {"cat", "Cat dog", true, true},
        {"ca", "cat dog", true, false},
        // An exact word later in the list wins over an earlier prefix.
        {"ca", "cat ca", true, true},
        {"cat sw", "'cat sword' dog", true, false},
        {"x", "cat dog", false, false},
        {"", "cat", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.list);
        // Starting from the opposite value proves that the function writes the flag every time,
        // false included, when there is no match.
        bool exact = !c.exact;
        EXPECT_EQ(name_matches_words(c.name, c.list, &exact), c.matches);
        EXPECT_EQ(exact, c.exact);
        // A null flag pointer is allowed and must not change the answer.
        EXPECT_EQ(name_matches_words(c.name, c.list, nullptr), c.matches);
    }
}

TEST(ReplaceWord, WholeLatinWordsOnly)
{
    struct Case {
        const char* text;
        const char* word;
        const char* expected;
    };
    // Case is ignored in the search, and a Latin letter on either side blocks it: "bobby" and
    // "xbob" stay. A digit or a Cyrillic letter after the word does not. In "{bb" the first b
    // belongs to the colour code and just the second is replaced. A lone "{" ends the text with no
    // letter to skip.
    const Case cases[] = {
        {"Bob smiles at bob.", "bob", "Tom smiles at Tom."},
        {"bobby and bob", "bob", "bobby and Tom"},
        {"xbob", "bob", "xbob"},
        {"bobЖ bob1", "bob", "TomЖ Tom1"},
        // A colour code's letter is not part of the word that follows it.
        {"{Rbob{x", "bob", "{RTom{x"},
        {"{bb", "b", "{bTom"},
        {"{", "b", "{"},
        {"nothing here", "", "nothing here"},
    };
    for (const Case& c : cases) {
        String text(c.text);
        replace_word(text, "unrelated", c.word, "Tom");
        EXPECT_STREQ(text.c_str(), c.expected) << c.text;
    }
}

TEST(ReplaceWord, NothingWhenTheTextIsOrEqualsOther)
{
    String text("bob");
    // The second argument is compared by content: the text itself and a separate string with the
    // same letters both prevent the replacement.
    replace_word(text, text, "bob", "Tom");
    EXPECT_STREQ(text.c_str(), "bob");
    String other("bob");
    replace_word(text, other, "bob", "Tom");
    EXPECT_STREQ(text.c_str(), "bob");
    String empty;
    replace_word(empty, other, "bob", "Tom");
    EXPECT_EQ(empty.length(), 0u);
}

TEST(EditKeywordList, AddRemoveAndClear)
{
    struct Case {
        const char* list;
        const char* word;
        int mode;
        int max_words;
        const char* expected_list;
        const char* returned; // nullptr: nothing done
    };
    // A change rebuilds the whole list: the new word goes first, each word gets a capital, and
    // words with a blank are quoted. Without a change the old spelling stays. Removal takes out
    // repeated words too. The limit counts the new word, so with 3 allowed, x joins a and b while
    // "c d" is handed back as it was written; a limit of 0 holds nothing back.
    const Case cases[] = {
        {"", "cat", KEYWORD_ADD, 10, "Cat", ""},
        {"", "cat", 5, 10, "Cat", ""},
        {"", "cat", KEYWORD_REMOVE, 10, "", nullptr},
        {"dog bird", "cat", KEYWORD_ADD, 10, "Cat Dog Bird", ""},
        {"cat dog", "CAT", KEYWORD_ADD, 10, "cat dog", nullptr},
        {"dog bird", "", KEYWORD_ADD, 10, "dog bird", nullptr},
        {"cat dog cat bird", "Cat", KEYWORD_REMOVE, 10, "Dog Bird", ""},
        {"cat", "cat", KEYWORD_REMOVE, 10, "", ""},
        {"dog", "cat", KEYWORD_REMOVE, 10, "dog", nullptr},
        {"dog", "cat", 3, 10, "dog", nullptr},
        {"cat dog", "", KEYWORD_CLEAR, 10, "", ""},
        // What does not fit under max_words is handed back.
        {"a b c d", "x", KEYWORD_ADD, 3, "X A B", "c d"},
        {"a b c d", "b", KEYWORD_REMOVE, 2, "A C", "d"},
        {"a b", "x", KEYWORD_ADD, 0, "X A B", ""},
        // Words holding a blank stay one word.
        {"'big cat' dog", "x", KEYWORD_ADD, 10, "X 'Big cat' Dog", ""},
        {"dog", "red fox", KEYWORD_ADD, 10, "'Red fox' Dog", ""},
        {"кот пёс", "ёж", KEYWORD_ADD, 10, "Ёж Кот Пёс", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.word + " / " + std::to_string(c.mode));
        String list(c.list);
        const char* returned = edit_keyword_list(list, c.word, c.mode, c.max_words);
        EXPECT_STREQ(list.c_str(), c.expected_list);
        // An empty string and a null pointer are different answers: the first says that the list
        // was changed and nothing was left over, the second that nothing was done.
        if (c.returned) {
            EXPECT_STREQ(returned, c.returned);
        } else {
            EXPECT_EQ(returned, nullptr);
        }
    }
}

TEST(EditKeywordList, StaysWithinTheByteLimit)
{
    std::string word(99, 'w');
    std::string old_list;
    // Sixty words of 100 letters and a blank make 6,060 bytes. The last letter repeats after 26
    // words, so the list also holds duplicates, which must survive the addition. The word limit of
    // 1,000 plays no part.
    for (int i = 0; i < 60; i++)
        old_list += word + char('a' + i % 26) + " ";
    String list(old_list.c_str());
    const char* rest = edit_keyword_list(list, "new", KEYWORD_ADD, 1000);
    ASSERT_NE(rest, nullptr);
    EXPECT_LT(list.length(), unsigned(KEYWORD_LIST_SIZE));
    // Old words kept plus those handed back: all of them, once each.
    String kept = list, remainder(rest), w;
    int count = 0;
    while (kept.length() || remainder.length()) {
        // The conditional yields a reference to one of the two strings, so first_word shortens the
        // original and the loop comes to an end. The total is the 60 old words and the new one.
        first_word(kept.length() ? kept : remainder, w);
        count++;
    }
    EXPECT_EQ(count, 61);
    EXPECT_GT(strlen(rest), 0u);
}

TEST(ExtractParenthesised, TakesTheFirstShortPair)
{
    // The two lengths stand on either side of the limit: 100 characters inside the pair are still
    // taken, 101 leave the text untouched.
    std::string hundred(100, 'h');
    std::string too_long(101, 'h');
    struct Case {
        std::string text;
        std::string inside;
        std::string rest;
    };
    // The blank before "(" goes when a comma, a blank or the end follows ")", which avoids a
    // doubled or stray blank. Only the first pair is taken, and a ")" standing before the "("
    // doesn't close it. "()" returns an empty string just as "Temple" does; the difference shows
    // in the text, which loses the pair.
    const Case cases[] = {
        {"Temple (Храм)", "Храм", "Temple"},
        {"Temple (Храм), north", "Храм", "Temple, north"},
        {"Temple (Храм) north", "Храм", "Temple north"},
        // A letter after ')' keeps the blank before '(', Cyrillic ones too.
        {"Temple (Храм)x", "Храм", "Temple x"},
        {"Temple (Храм)Ж", "Храм", "Temple Ж"},
        {"(Храм) Temple", "Храм", " Temple"},
        {"a(b)c(d)", "b", "ac(d)"},
        {"x (" + hundred + ")", hundred, "x"},
        {"x (" + too_long + ")", "", "x (" + too_long + ")"},
        {"Temple", "", "Temple"},
        {"a) b(", "", "a) b("},
        {"a (b", "", "a (b"},
        {"()", "", ""},
    };
    for (const Case& c : cases) {
        String text(c.text.c_str());
        String inside = extract_parenthesised(text);
        EXPECT_STREQ(inside.c_str(), c.inside.c_str()) << c.text;
        EXPECT_STREQ(text.c_str(), c.rest.c_str()) << c.text;
    }
}

} // namespace
