// Russian names of characters: the name rules, proposals, the sound test,
// declension and the files that reserve a Russian name.
#include "russian.h"

#include "mem.h"
#include "paths.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The result is the number of letters, the same for either alphabet ("Ivan" and "Иван" both give
// 4), or -1 for a refusal. Twelve letters pass and thirteen do not. Mixed alphabets, a space, a
// path, Ё, an empty string and null are all refused, and so is "Bo", although "Ak" passes.
TEST(RussianNames, NameAlphabetCheck)
{
    struct Case {
        const char* name;
        int result;
    };
    const Case cases[] = {
        {"Ak", 2},       {"aK", 2},         {"Bo", -1},           {"Ivan", 4},      {"Иван", 4},
        {"Abcdefghijkl", 12},               {"Abcdefghijklm", -1}, {"Ivanпетров", -1}, {"Иванpetrov", -1},
        {"Iv an", -1},   {"../x", -1},      {"Ёжик", -1},         {"", -1},         {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_name_alphabet(c.name), c.result) << (c.name ? c.name : "null");
}

// Sex picks between endings: "Maria" gives "Мариа" for 1 and "Мария" for 2, and "Ruth" gives "Рут"
// or "Руфь". Case in the source does not matter, as "JOHN" shows, and the 4 in "Jo4n" is dropped
// without ending the name.
TEST(RussianNames, Transliteration)
{
    struct Case {
        const char* latin;
        int sex;
        const char* russian;
    };
    const Case cases[] = {
        {"Alexander", 1, "Александер"}, {"Alexander", 2, "Александер"}, {"Maria", 1, "Мариа"},
        {"Maria", 2, "Мария"},          {"John", 1, "Джохн"},           {"JOHN", 2, "Джохн"},
        {"Jugger", 1, "Джаггер"},       {"Xena", 2, "Ксена"},           {"Cecil", 1, "Сесил"},
        {"Cecil", 2, "Сесиль"},         {"Ruth", 1, "Рут"},             {"Ruth", 2, "Руфь"},
        {"Louise", 2, "Лоуайзе"},       {"Chuck", 1, "Чук"},            {"Ray", 1, "Рай"},
        {"Kathy", 2, "Кати"},           {"Sheena", 2, "Шина"},          {"Jo4n", 1, "Джон"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_STREQ(transliterate_name(c.latin, out, c.sex), c.russian) << c.latin << " " << c.sex;
    }
    // No size is passed, so the function has to learn it from the array's type; a plain pointer
    // would not carry it. Five bytes hold four letters and the terminating zero, so "Александер"
    // is cut to "Алек".
    char small[5];
    EXPECT_STREQ(transliterate_name("Alexander", small, 1), "Алек");
}

TEST(RussianNames, EveryLatinLetterHasAProposal)
{
    // One-letter names make sure no letter lacks a rule of its own. A letter without one would
    // leave any name containing it with no proposals.
    for (char c = 'a'; c <= 'z'; ++c) {
        const char name[] = {c, '\0'};
        // Null is a valid viewer: the variant is still returned, there is just nobody to tell.
        // Variants count from 1, so 1 asks for the first.
        EXPECT_NE(rus_name_variants(nullptr, name, 1, false), nullptr) << c;
    }
}

// With the last argument false, the call returns variant number n and lists nothing. "Bob" has 1 x
// 2 x 1 = 2 variants, so 1 and 2 are the whole valid range.
TEST(RussianNames, VariantsInChoiceMode)
{
    // The world is declared before the capture, so at the end of the test the capture is destroyed
    // first, while the characters it is attached to still exist.
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    // "o" has two spellings, the second one final; "b" has one.
    EXPECT_STREQ(rus_name_variants(w.ivan, "Bob", 1, false), "Боб");
    // The lower-case source still gets a capital first letter in the proposal.
    EXPECT_STREQ(rus_name_variants(w.ivan, "bob", 2, false), "Боуб");
    // A successful choice is silent. This also shows that the buffer is empty before the refusals
    // below are compared word for word.
    EXPECT_EQ(out.take(w.ivan), "");
    // One past the last variant, zero and a negative number all get the same answer: null and one
    // message.
    for (int n : {3, 0, -1}) {
        EXPECT_EQ(rus_name_variants(w.ivan, "Bob", n, false), nullptr) << n;
        EXPECT_EQ(out.take(w.ivan), "Неправильный номер.\r\n") << n;
    }
    // Female-only rules are proposals for everyone.
    EXPECT_STREQ(rus_name_variants(w.ivan, "Maria", 1, false), "Мария");
    // The call is given no sex, so both endings are offered: the "я" that transliterate_name picks
    // for sex 2 comes first and the plain "а" second.
    EXPECT_STREQ(rus_name_variants(w.ivan, "Maria", 2, false), "Мариа");
}

// With the last argument true, n limits the length of the list instead of choosing an entry, and
// the viewer reads the variants from the output.
TEST(RussianNames, VariantsListed)
{
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    // The expected text contains colour sequences, so the viewer must have colours switched on
    // before the list is sent.
    w.ivan->act |= PLR_COLOUR;
    // These are terminal escape sequences: bold red for the mark, bold cyan for the prompt, and a
    // reset to plain white after each.
    const std::string red = "\x1b[1;31m";
    const std::string cyan = "\x1b[1;36m";
    const std::string plain = "\x1b[0;37m";
    // Listing returns null even though variants were found. Names are padded to twelve columns,
    // "Боуб" taking 4 letters and 8 spaces, and a forbidden one gets one more space before its
    // mark. "Боб" is marked because it has just two different letters, which NameRules below
    // refuses too.
    EXPECT_EQ(rus_name_variants(w.ivan, "Bob", 9, true), nullptr);
    EXPECT_EQ(out.take(w.ivan), "Поиск русских имен, созвучных имени 'Bob'...\r\n"
                                "1: Боб          " +
                                    red + "(запрещено правилами)" + plain +
                                    "\r\n"
                                    "2: Боуб        \r\n"
                                    "Введите номер варианта (1..2) или имя целиком " +
                                    cyan + ">>" + plain + " ");

    // The list stops at n; the count offered is what was shown.
    rus_name_variants(w.ivan, "Alexander", 3, true);
    // take() empties the buffer, so the text is kept once and searched several times.
    const std::string text = out.take(w.ivan);
    // "Александер" carries the mark because names ending in "-ер" are refused by the name rules. A
    // forbidden variant is still listed and still uses up a number.
    EXPECT_NE(text.find("1: Александер   " + red + "(запрещено правилами)" + plain + "\r\n2: Александир  \r\n3: Алексэндер"), std::string::npos) << text;
    EXPECT_EQ(text.find("4: "), std::string::npos) << text;
    // The prompt must offer the numbers that were really shown, or the player could be invited to
    // pick a variant he has not seen.
    EXPECT_NE(text.find("(1..3)"), std::string::npos) << text;

    // The zero is no letter, and here it leaves the name without variants, while
    // transliterate_name skips the digit in "Jo4n". The prompt for a number is left out when there
    // is nothing to choose.
    rus_name_variants(w.ivan, "B0b", 9, true);
    EXPECT_EQ(out.take(w.ivan), "Поиск русских имен, созвучных имени 'B0b'...\r\n"
                                "Ни одного варианта не найдено. Рекомендуется сменить английский вариант имени.\r\n");
}

// What the system proposes for a name must pass its own sound test.
TEST(RussianNames, EveryProposalSoundsLikeItsName)
{
    // The names are picked for clusters such as "sh", "ch", "ck", "zh", "wh" and "ph" and for runs
    // of vowels, where the proposals and the sound test could most easily drift apart. A new
    // spelling rule in one has to be matched in the other.
    for (const char* latin : {"Alexander", "Maria", "John", "Jugger", "Xena", "Cecil", "Ruth", "Louise", "Chuck",
                              "Ray", "Kathy", "Sheena", "Quinn", "Whitney", "Eileen", "Joey", "Elijah", "Zhukov",
                              "Dzhon", "Isolde", "Yuriy", "Phillip"}) {
        int count = 0;
        // The number of variants is the product of the choices at each step and grows fast with
        // length, so at most 300 are tried per name. The null after the last variant ends the loop
        // earlier.
        for (int n = 1; n <= 300; ++n) {
            const char* variant = rus_name_variants(nullptr, latin, n, false);
            if (!variant)
                break;
            ++count;
            EXPECT_TRUE(names_sound_alike(latin, variant)) << latin << " " << variant;
        }
        // A name with no proposals at all would leave the inner loop at once and pass unnoticed
        // without this count.
        EXPECT_GT(count, 0) << latin;
    }
}

// The two names must match from end to end: "Джонни" has letters left over after "John", and "Ива"
// ends before "Ivan" does. Empty or null on either side is a plain false. Several spellings may
// fit one name, so "Александер" and "Александр" both match "Alexander".
TEST(RussianNames, SoundAlike)
{
    struct Case {
        const char* latin;
        const char* russian;
        bool alike;
    };
    const Case cases[] = {
        {"Alexander", "Александер", true},
        {"Alexander", "Александр", true},
        {"Maria", "Мария", true},
        {"Maria", "Марья", true}, // the soft sign does not count
        {"Olga", "Ольга", true},
        {"Fyodor", "Фёдор", true}, // ё as е
        {"John", "Джон", true},
        {"Thomas", "Томас", true},
        {"Shchukin", "Щукин", true},
        {"Masha", "Маш|а|и|е|у|ей|е", true}, // a declined name by its nominative
        {"Poma", "Рома", true},               // Latin letters read by their look
        {"Wawa", "Шаша", true},
        {"ALEX", "АЛЕКС", true},
        {"Alexander", "Мария", false},
        {"John", "Джонни", false},
        {"Ivan", "Иванн", false},
        {"Ivan", "Ива", false},
        {"Ivan", "", false},
        {"", "Иван", false},
        {nullptr, "Иван", false},
        {"Ivan", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names_sound_alike(c.latin, c.russian), c.alike)
            << (c.latin ? c.latin : "null") << " " << (c.russian ? c.russian : "null");

    // Backtracking over many alternatives stays quick.
    EXPECT_FALSE(names_sound_alike("Aaaaaaaaaaaa", "Аааааааааааааааааааааааааб"));
}

// The result is the stem, then six endings set off by bars, in the order nominative, genitive,
// dative, accusative, instrumental, prepositional. "Петр||а|у|а|ом|е" has an empty nominative
// ending: Петр, Петра, Петру, Петра, Петром, Петре. A name that does not decline comes back
// without bars.
TEST(RussianNames, Declension)
{
    struct Case {
        const char* name;
        int sex;
        const char* declined;
    };
    // The last letter of the stem chooses between endings: "Маш" takes "и" and "ей", "Ольг" takes
    // "и" and "ой", "Никит" takes "ы" and "ой". Whatever the input's case, the first letter
    // becomes capital and the rest small.
    const Case cases[] = {
        {"петр", 1, "Петр||а|у|а|ом|е"},
        {"маша", 2, "Маш|а|и|е|у|ей|е"},
        {"любовь", 2, "Любов|ь|и|и|ь|ью|и"},
        {"ИВАН", 1, "Иван||а|у|а|ом|е"},
        {"ольга", 2, "Ольг|а|и|е|у|ой|е"},
        {"саша", 1, "Саш|а|и|е|у|ей|е"},
        {"никита", 1, "Никит|а|ы|е|у|ой|е"},
        {"лукиа", 1, "Лукиа"}, // a vowel before the last "а"
        {"василий", 1, "Васили|й|я|ю|я|ем|и"},
        {"андрей", 1, "Андре|й|я|ю|я|ем|е"},
        {"илья", 1, "Иль|я|и|е|ю|ей|е"},
        {"мария", 2, "Мари|я|и|и|ю|ей|и"},
        {"майя", 2, "Май|я|и|е|ю|ей|е"},
        {"игорь", 1, "Игор|ь|я|ю|я|ем|е"},
        {"эстер", 2, "Эстер"}, // women's names on a consonant stay
        {"петр", 0, "Петр"},   // any sex but 1 declines as female
        {"ян", 1, "Ян||а|у|а|ом|е"},
        {"э", 1, "Э"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_STREQ(make_name_declension(c.name, out, c.sex), c.declined) << c.name << " " << c.sex;
    }
}

// The path is built from the nominative alone, so "Маш|а|и|е|у|ей|е" is filed as "Маша" and every
// form of one name leads to one file. Letters are mapped so that different ones stay apart: "ш" is
// "w" and "щ" is "_w", "ц" is "c" and "ч" is "_c".
TEST(RussianNames, NameFilePaths)
{
    // The expected path is a plain join of directory and file name, so the configured directory
    // must end with its own separator.
    const std::string directory = mud.path[PATH_RUSSIAN_DIR];
    struct Case {
        const char* russian;
        const char* file; // null: no path
    };
    // Length is counted in Russian letters of the nominative, from 3 to 12. "Абвгдежзийкл" has 12
    // and passes although its file name has 13 characters, because "ж" takes two. "Ив||а|у|а|ом|е"
    // is still too short, since the endings do not count.
    const Case cases[] = {
        {"Маш|а|и|е|у|ей|е", "mawa"},
        {"Петр||а|у|а|ом|е", "petr"},
        {"ПЕТР", "petr"},
        {"Жужа", "_gu_ga"},
        {"Щукин", "_wukin"},
        {"Объект", "ob_qekt"},
        {"Цыц", "c_yc"},
        {"Чех", "_ceh"},
        {"Эдь", "_ed_b"},
        {"Юлия", "_uli_a"},
        {"Абвгдежзийкл", "abvgde_gzijkl"},
        {"Абвгдежзийклм", nullptr},
        {"Ёжик", nullptr},
        {"Ив", nullptr},
        {"Ив||а|у|а|ом|е", nullptr},
        {"Ivan", nullptr},
        {"Ива4", nullptr},
        {"Ив ан", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* path = rus_name_path(c.russian);
        const char* name = c.russian ? c.russian : "null";
        if (!c.file) {
            EXPECT_EQ(path, nullptr) << name;
            continue;
        }
        // This has to stop the test, because the next check builds a std::string from the pointer,
        // which is undefined for null.
        ASSERT_NE(path, nullptr) << name;
        EXPECT_EQ(std::string(path), directory + c.file) << name;
    }
}

// The Russian-name folder of the scratch run directory, emptied per test.
class RussianNameFileTest : public ::testing::Test {
protected:
    // The tests reach this folder as directory_, while the code under test uses the relative
    // "../russian/". Both name the same place as long as the process runs in a folder that lies
    // beside it in the scratch directory.
    RussianNameFileTest() : directory_(scratch_directory() / "russian") { fs::create_directories(directory_); }
    // A file left behind would reserve its name in the next test as well.
    ~RussianNameFileTest() override { fs::remove_all(directory_); }

    fs::path directory_;
};

// The content must be exactly one valid name. Nothing is trimmed, so even a trailing line break
// makes the file unreadable as a name.
TEST_F(RussianNameFileTest, ReadingTakesOnlyAValidName)
{
    struct Case {
        // A std::string, because one row holds a zero byte. Its length of 9 is given explicitly (4
        // + 1 + 4); built from the literal alone it would end at the zero and become the valid
        // "Petr".
        std::string content;
        bool read;
    };
    const Case cases[] = {
        {"Petr", true},
        {"petr", true},
        {"Ak", true},
        {"Abcdefghijkl", true},
        {"Иван", true},
        {"", false},
        {"Abcdefghijklm", false},
        {"../x", false},
        {"Petr\n", false},
        {"Petr\r\n", false},
        {std::string("Petr\0../x", 9), false},
        {"Pe tr", false},
        {"/etc", false},
        {"..", false},
    };
    for (const Case& c : cases) {
        write_file(directory_ / "petr", c.content);
        // The buffer is filled beforehand to show that a refused read leaves the caller's text
        // alone. It has room for the longest name and the terminating zero.
        char owner[MAX_NAME_LENGTH + 1] = "untouched";
        EXPECT_EQ(read_name_file("../russian/petr", owner), c.read) << c.content;
        // The name is handed over as stored: "petr" is accepted and stays in lower case.
        EXPECT_EQ(std::string(owner), c.read ? c.content : std::string("untouched")) << c.content;
    }
    char owner[MAX_NAME_LENGTH + 1];
    // A missing file and a null path count as unread, just like bad content.
    EXPECT_FALSE(read_name_file("../russian/nobody", owner));
    EXPECT_FALSE(read_name_file(nullptr, owner));
}

TEST_F(RussianNameFileTest, WritingAndRemoving)
{
    // The name is put into its usual case before it is written, so "pETR" is stored as "Petr" with
    // no line break, the form read_name_file accepts.
    EXPECT_TRUE(write_name_file("../russian/petr", "pETR"));
    EXPECT_EQ(read_file(directory_ / "petr"), "Petr");
    // A name that could not be read back is never written.
    for (const char* bad : {"../x", "Pe tr", "Abcdefghijklm", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(write_name_file("../russian/petr", bad)) << (bad ? bad : "null");
    // The refusals above must come before the file is opened for writing; otherwise the earlier
    // owner would have been wiped out.
    EXPECT_EQ(read_file(directory_ / "petr"), "Petr");
    // The folder is not created on demand, so a missing one makes the write fail.
    EXPECT_FALSE(write_name_file("../nowhere/petr", "Petr"));

    // The declined form is accepted here, since the path is taken from its nominative.
    EXPECT_TRUE(rus_delete("Петр||а|у|а|ом|е"));
    EXPECT_FALSE(fs::exists(directory_ / "petr"));
    EXPECT_TRUE(rus_delete("Петр")); // nothing to remove
    // This name is too short to have a path, so no file can exist for it, and that counts as
    // success too.
    EXPECT_TRUE(rus_delete("Ив"));

    // A folder with something in it stands where the file would be. It cannot be removed like a
    // file, which gives a failure without touching permissions.
    fs::create_directories(directory_ / "ivan" / "inside");
    LogCapture log;
    EXPECT_FALSE(rus_delete("Иван"));
    EXPECT_NE(log.text().find("rus_delete: ошибка при удалении файла русского имени '../russian/ivan' для 'Иван'"),
              std::string::npos)
        << log.text();
}

// Adds two characters with captured output to the russian folder, so a test can check the message,
// the file and the character's declined name after one call.
class SetRusNameTest : public RussianNameFileTest {
protected:
    SetRusNameTest()
    {
        // The name change saves the player: a save that failed would be told.
        fs::create_directories(scratch_directory() / "player");
        // Both are attached because the message goes to the actor if there is one and otherwise to
        // the character being renamed.
        out.attach(w.ivan);
        out.attach(w.maria);
    }
    ~SetRusNameTest() override { fs::remove_all(scratch_directory() / "player"); }

    std::string file(const char* name) { return read_file(directory_ / name); }

    // The world comes before the capture, as members are destroyed in reverse order and the
    // capture refers to the world's characters.
    TinyWorld w;
    OutputCapture out;
};

TEST_F(SetRusNameTest, CreatesTheFileAndMovesIt)
{
    // Starts from a position other than standing, so that the change checked below can be seen.
    w.ivan->position = POS_RESTING;
    EXPECT_TRUE(set_rus_name(nullptr, w.ivan, "иван", true));
    EXPECT_EQ(out.take(w.ivan), "Готово.\r\n");
    // The file is named after the Russian name and holds the English one, which is how a reserved
    // name leads back to its owner.
    EXPECT_EQ(file("ivan"), "Ivan");
    EXPECT_STREQ(w.ivan->short_descr, "Иван||а|у|а|ом|е");
    EXPECT_EQ(w.ivan->position, POS_STANDING);

    // Setting it again keeps the file.
    EXPECT_TRUE(set_rus_name(nullptr, w.ivan, "Иван", true));
    EXPECT_EQ(out.take(w.ivan), "Готово.\r\n");
    EXPECT_EQ(file("ivan"), "Ivan");

    // The new name's file is made and the old one goes.
    EXPECT_TRUE(set_rus_name(w.maria, w.ivan, "Ваня", false));
    EXPECT_EQ(out.take(w.maria), "Готово.\r\n");
    EXPECT_EQ(out.take(w.ivan), "");
    EXPECT_EQ(file("van_a"), "Ivan");
    EXPECT_FALSE(fs::exists(directory_ / "ivan"));
    EXPECT_STREQ(w.ivan->short_descr, "Ван|я|и|е|ю|ей|е");

    // Given with its case endings, the name is kept as it is.
    EXPECT_TRUE(set_rus_name(nullptr, w.ivan, "Вань|ка|ки|ке|ку|кой|ке", false));
    EXPECT_STREQ(w.ivan->short_descr, "Вань|ка|ки|ке|ку|кой|ке");
    EXPECT_EQ(file("van_bka"), "Ivan");
    EXPECT_FALSE(fs::exists(directory_ / "van_a"));
}

TEST_F(SetRusNameTest, RefusalsChangeNothing)
{
    write_file(directory_ / "ivan", "Ivan");
    // A copy of the text, not the pointer, so that a changed description would show up in the
    // comparison.
    const std::string before = w.maria->short_descr;
    struct Case {
        const char* name;
        bool must_sound_alike;
        std::string message;
    };
    // "Мари|я|и" fails because it has two endings instead of six. "ИВАН||а|у|а|ом|е" does not
    // sound like "Maria" either, yet the answer is that it is taken, so ownership is checked
    // before the sound.
    const Case cases[] = {
        {"Ив", false, "Некорректное русское имя.\r\n"},
        {"Maria", false, "Некорректное русское имя.\r\n"},
        {"Мари|я|и", false, "Некорректное русское имя.\r\n"},
        {"Ёлка", false, "Некорректное русское имя.\r\n"},
        {nullptr, false, "Некорректное русское имя.\r\n"},
        {"Иван", false, "Это русское имя уже занято персонажем 'Ivan'.\r\n"},
        {"ИВАН||а|у|а|ом|е", true, "Это русское имя уже занято персонажем 'Ivan'.\r\n"},
        {"Дарья", true, "Английское и русское имена должны быть похожи.\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(set_rus_name(nullptr, w.maria, c.name, c.must_sound_alike)) << (c.name ? c.name : "null");
        EXPECT_EQ(out.take(w.maria), c.message) << (c.name ? c.name : "null");
        EXPECT_EQ(w.maria->short_descr, before);
    }
    // No refusal may leave a new file behind, as it would reserve a name nobody uses.
    EXPECT_EQ(entries(directory_), std::vector<std::string>{"ivan"});
    EXPECT_EQ(file("ivan"), "Ivan");

    // The owner is compared without regard to case; the actor hears it.
    write_file(directory_ / "mari_a", "MARIA");
    EXPECT_TRUE(set_rus_name(w.ivan, w.maria, "Мария", true));
    EXPECT_EQ(out.take(w.ivan), "Готово.\r\n");
    // The file is left with the owner's name in its usual case, not the capitals it held before.
    EXPECT_EQ(file("mari_a"), "Maria");
}

TEST_F(SetRusNameTest, FileFailures)
{
    // The new file cannot be written: a folder stands in its place.
    fs::create_directories(directory_ / "mari_a" / "inside");
    // The folder in the way holds no readable owner, so the name passes as free and the failure
    // comes at the write.
    EXPECT_FALSE(set_rus_name(nullptr, w.maria, "Мария", false));
    EXPECT_EQ(out.take(w.maria), "Не удалось создать файл русского имени '../russian/mari_a'.\r\n");

    // The old file cannot be removed: the new one is taken back.
    fs::remove_all(directory_ / "mari_a");
    // Maria's current name is "Мария", so "mari_a" is now the old file, and the folder makes its
    // removal fail.
    fs::create_directories(directory_ / "mari_a" / "inside");
    EXPECT_FALSE(set_rus_name(nullptr, w.maria, "Маша", false));
    EXPECT_EQ(out.take(w.maria), "Не удалось удалить файл русского имени '../russian/mari_a'.\r\n");
    // The new file is made before the old one is removed. When the removal fails, the new one has
    // to go again, or Maria would hold two names.
    EXPECT_FALSE(fs::exists(directory_ / "mawa"));
    EXPECT_STREQ(w.maria->short_descr, "Мари|я|и|и|ю|ей|и");
}

TEST_F(SetRusNameTest, OthersFilesAreNeverTaken)
{
    // Ivan's old name is reserved by somebody else: that file stays.
    write_file(directory_ / "ivan", "Petr");
    // The old file is removed only if it names the character being renamed. Here it names Petr, so
    // the change succeeds and his reservation stays.
    EXPECT_TRUE(set_rus_name(nullptr, w.ivan, "Ваня", false));
    EXPECT_EQ(file("ivan"), "Petr");
    EXPECT_EQ(file("van_a"), "Ivan");

    // A file whose content is no name reserves nothing.
    write_file(directory_ / "mari_a", "../player/Ivan");
    // Content that read_name_file refuses gives no owner, so the name counts as free and the file
    // is overwritten.
    EXPECT_TRUE(set_rus_name(nullptr, w.maria, "Мария", true));
    EXPECT_EQ(file("mari_a"), "Maria");
}

// Many rows come in pairs around one rule: "Agda" passes and "Agta" does not, "Allanna" has two
// doubles and "Allannaa" a third. "Ak" passes check_name_alphabet but is refused here, so this
// test is the stricter one.
TEST(RussianNames, NameRules)
{
    // The areas, mobiles and objects of this world supply the words that a name may not repeat.
    TinyWorld w;
    // The list of forbidden names outlives the test, so it is cleared at the end. The row "zMEY"
    // shows that it is searched without regard to case.
    add_badname("Zmey");
    struct Case {
        const char* name;
        bool allowed;
        const char* why;
    };
    const Case cases[] = {
        {"Radomir", true, "a plain name"},
        {"Светлана", true, "a plain name"},
        {"Игорь", true, "a soft sign after р at the end"},
        {"Ильяс", true, "a soft sign before я"},
        {"Ашлан", true, "a hard consonant between a vowel and a soft one"},
        {"Agda", true, "g before a soft consonant"},
        {"Allanna", true, "two doubles"},
        {"Адъют", true, "a hard sign between д and ю"},
        {"Ak", false, "two different letters only"},
        {"Bo", false, "too short"},
        {"Ivanпетр", false, "mixed alphabets"},
        {"zMEY", false, "the forbidden names list"},
        {"Guardians", false, "a clan"},
        {"Mid", false, "begins a word of an area name"},
        {"Fores", false, "begins a word of an area name"},
        {"Мидгаард", false, "a word of an area's Russian name"},
        {"Fireball", false, "a skill"},
        {"Strength", false, "a word of a skill"},
        {"Кислоты", false, "a word of a skill's Russian name"},
        {"North", false, "a command"},
        {"Север", false, "a Russian command"},
        {"Wolf", false, "a mobile keyword"},
        {"Волчица", false, "a Russian mobile keyword"},
        {"Torch", false, "an object keyword"},
        {"Факел", false, "a Russian object keyword"},
        {"Baker", false, "ends in -er"},
        {"Viktor", false, "ends in -or"},
        {"Федор", false, "ends in -ор"},
        {"Питер", false, "ends in -ер"},
        {"Annna", false, "three equal letters"},
        {"Jojja", false, "j doubled"},
        {"Ашшот", false, "ш doubled"},
        {"Maeia", false, "three vowels"},
        {"Agta", false, "g before a hard consonant"},
        {"Ashga", false, "g after a consonant that is not soft"},
        {"Astka", false, "three consonants, none liquid"},
        {"Amrtka", false, "four consonants"},
        {"Amllo", false, "three consonants, two equal"},
        {"Ambrolmra", false, "two triples of consonants"},
        {"Allannaa", false, "three doubles"},
        {"Anan", false, "two different letters"},
        {"Йован", false, "й first"},
        {"Анйа", false, "й after a consonant"},
        {"Ъяна", false, "ъ first"},
        {"Обък", false, "ъ before к"},
        {"Ахъя", false, "ъ after х"},
        {"Ьяна", false, "ь first"},
        {"Аьмир", false, "ь after a vowel"},
        {"Ильгар", false, "ь before г"},
        {"Mudakin", false, "a forbidden stem"},
        {"Залупин", false, "a forbidden stem"},
        {"", false, "empty"},
        {nullptr, false, "null"},
    };
    // A failed row does not stop the loop, so every broken rule is reported in one run and the
    // clearing below is still reached.
    for (const Case& c : cases)
        EXPECT_EQ(is_name_allowed(c.name), c.allowed) << (c.name ? c.name : "null") << ": " << c.why;
    clear_badnames();
}

} // namespace
