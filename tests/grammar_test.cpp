#include "grammar.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string declined(const char* text, char case_letter)
{
    char out[256];
    return gram_string(out, text, case_letter);
}

} // namespace

TEST(Declension, EveryCaseOfEveryWord)
{
    const char* name = "Петр||а|у|а|ом|е Велик|ий|ого|ому|ого|им|ом";
    struct Case {
        char letter;
        const char* expected;
    } cases[] = {
        {'i', "Петр Великий"},    {'R', "Петра Великого"},  {'3', "Петру Великому"},
        {'v', "Петра Великого"},  {'T', "Петром Великим"},  {'6', "Петре Великом"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(declined(name, c.letter), c.expected) << c.letter;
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
    EXPECT_EQ(declined("Петр||а|у|а|ом|е", 'x'), "Петр");
    std::string text = log.text();
    EXPECT_NE(text.find("gram_string: description is NULL"), std::string::npos);
    EXPECT_NE(text.find("act_output: unknown case code: x (120)."), std::string::npos);
}

TEST(PluralRule, OneFewMany)
{
    struct Case {
        int n;
        const char* form;
    } cases[] = {{1, "one"},  {2, "few"},  {5, "many"},  {11, "many"}, {12, "many"}, {21, "one"},
                 {22, "few"}, {25, "many"}, {111, "many"}, {0, "many"}, {-3, "many"}, {104, "few"}};
    for (const Case& c : cases)
        EXPECT_STREQ(plural_form(c.n, "one", "few", "many"), c.form) << c.n;
}
