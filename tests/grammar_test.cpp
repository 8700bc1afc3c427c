/*
 * Checks how words carrying their six endings between bars are declined, how a number picks one of
 * three plural forms, and how case letters map to numbers and back. Most texts pass through a
 * small helper that lends gram_string a buffer; the tests of null input, in-place work and the
 * size limit call it directly. Log captures tell an unknown case letter, which is reported, from a
 * missing one, which is not.
 */
#include "grammar.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The result is copied into a string before the local buffer goes out of scope.
std::string declined(const char* text, char case_letter)
{
    char out[256];
    return gram_string(out, text, case_letter);
}

} // namespace

TEST(Declension, EveryCaseOfEveryWord)
{
    // A form may be empty: "Петр||а" gives "Петр" for case 1 and "Петра" for case 2.
    const char* name = "Петр||а|у|а|ом|е Велик|ий|ого|ому|ого|им|ом";
    struct Case {
        char letter;
        const char* expected;
        const char* one_word;
    } cases[] = {
        {'i', "Петр Великий", "Петр"},   {'R', "Петра Великого", "Петра"}, {'3', "Петру Великому", "Петру"},
        {'v', "Петра Великого", "Петра"}, {'T', "Петром Великим", "Петром"}, {'6', "Петре Великом", "Петре"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(declined(name, c.letter), c.expected) << c.letter;
        EXPECT_EQ(declined("Петр||а|у|а|ом|е", c.letter), c.one_word) << c.letter;
        EXPECT_EQ(declined("длинный меч {Rстарого{x мастера", c.letter), "длинный меч {Rстарого{x мастера");
    }
}

TEST(Declension, PlainTextsMarkersAndTails)
{
    EXPECT_EQ(declined("длинный меч", 'd'), "длинный меч");
    // A seventh bar ends the forms: the rest of the word follows the form.
    EXPECT_EQ(declined("мешоч|ек|ка|ку|ек|ком|ке|!", 'r'), "мешочка!");
    // "-" and the language marker start new words.
    EXPECT_EQ(declined("сер|ый|ого|ому|ый|ым|ом-голуб|ой|ого|ому|ой|ым|ом", 'd'), "серому-голубому");
    EXPECT_EQ(declined("{Eknight{E{Pрыцар|ь|я|ю|я|ем|е{P", 'p'), "{Eknight{E{Pрыцаре{P");
}

TEST(Declension, BadInputIsLogged)
{
    LogCapture log;
    char out[16] = "junk";
    EXPECT_STREQ(gram_string(out, nullptr, 'i'), "");
    // An unknown letter falls back to the first form.
    EXPECT_EQ(declined("Петр||а|у|а|ом|е", 'x'), "Петр");
    std::string text = log.text();
    EXPECT_NE(text.find("gram_string: description is NULL"), std::string::npos);
    EXPECT_NE(text.find("act_output: unknown case code: x (120)."), std::string::npos);
}

TEST(PluralRule, OneFewMany)
{
    // The last digit alone does not decide: 21 is "one", but 11 and 111 are "many". Zero and
    // negative numbers count as "many".
    struct Case {
        int n;
        const char* form;
    } cases[] = {{1, "one"},  {2, "few"},  {5, "many"},  {11, "many"}, {12, "many"}, {21, "one"},
                 {22, "few"}, {25, "many"}, {111, "many"}, {0, "many"}, {-3, "many"}, {104, "few"}};
    for (const Case& c : cases)
        EXPECT_STREQ(plural_form(c.n, "one", "few", "many"), c.form) << c.n;
}

TEST(Declension, MissingCaseLetterInPlaceAndBounded)
{
    LogCapture log;
    EXPECT_EQ(declined("Петр||а|у|а|ом|е", '\0'), "Петр");
    EXPECT_EQ(log.text().find("unknown case code"), std::string::npos);

    // Declining never lengthens a text, so it may be done in place.
    char text[64] = "Мари|я|и|и|ю|ей|и Светл|ая|ой|ой|ую|ой|ой";
    EXPECT_STREQ(gram_string(text, text, 't'), "Марией Светлой");

    // A text beyond the buffer size is cut, never written past it.
    std::string huge(GRAM_TEXT_SIZE + 500, 'x');
    std::string out(GRAM_TEXT_SIZE + 16, '#');
    gram_string(out.data(), huge.c_str(), 'i');
    EXPECT_EQ(strlen(out.c_str()), size_t(GRAM_TEXT_SIZE - 1));
    EXPECT_EQ(out[GRAM_TEXT_SIZE], '#');
}

TEST(Declension, CaseLettersAndNumbers)
{
    const char letters[] = "iI1rR2dD3vV4tT5pP6";
    for (int i = 0; i < 18; ++i) {
        // Three spellings per case: i = 4 is 'R', 4 / 3 + 1 = 2, whose letter is 'r'.
        EXPECT_EQ(case_number(letters[i]), i / 3 + 1) << letters[i];
        EXPECT_EQ(case_letter_of(i / 3 + 1), "irdvtp"[i / 3]);
    }
}
