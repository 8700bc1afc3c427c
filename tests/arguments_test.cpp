// Argument words and target words: parsing, matching with counts,
// ordinals and selectors, splitting heaps and divisible goods, names in
// cases, and the ranged search of other rooms.
#include "arguments.h"

#include "db.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "service_standins.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// A leading run of spaces, tabs and line breaks is skipped, but once a word has begun a tab does
// not end it: "tab\tinside word" gives the word "tab\tinside". Spaces after the word are skipped
// too, while spaces at the end of the rest are kept, as in "sword  ".
TEST(SplitFirstWord, Words)
{
    struct Case {
        const char* text;
        const char* word;
        const char* rest;
    };
    // A word that opens with a quote runs to the next quote of the same kind, so the single quotes
    // inside "quoted 'inner'" remain part of it. If the closing quote is missing, the word takes
    // everything up to the end and the rest is empty.
    const Case cases[] = {
        {"get sword", "get", "sword"},
        {"  \t\r\nget   sword  ", "get", "sword  "},
        {"'long sword' bag", "long sword", "bag"},
        {"'длинный меч' в сумку", "длинный меч", "в сумку"},
        {"\"quoted 'inner'\" x", "quoted 'inner'", "x"},
        {"'never closed", "never closed", ""},
        {"tab\tinside word", "tab\tinside", "word"},
        {"  a\tb c", "a\tb", "c"},
        {"КаПс слово", "КаПс", "слово"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        // The row is copied into a writable array with strcpy, which checks no length, so a new
        // row has to fit 64 bytes with its terminator.
        char text[64];
        char word[64];
        strcpy(text, c.text);
        const char* rest = split_first_word(text, word);
        EXPECT_STREQ(word, c.word) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

// Null text is answered with null, and the word buffer is still emptied, so old contents such as
// "xyz" never pass for a result.
TEST(SplitFirstWord, NullTextAndShortBuffer)
{
    char word[4] = "xyz";
    EXPECT_EQ(split_first_word(nullptr, word), nullptr);
    EXPECT_STREQ(word, "");

    // The four-byte buffer holds three characters and a terminator, so "abcdefgh" is cut to "abc".
    // The scan still passes over the whole long word, which is why the rest is "rest" and not
    // "defgh rest".
    char text[] = "abcdefgh rest";
    EXPECT_STREQ(split_first_word(text, word), "rest");
    EXPECT_STREQ(word, "abc");
}

// Quotes work here as they do for a single word, but unquoted text is taken whole: "длинный меч в
// сумку" becomes one phrase with nothing left over. Leading spaces are dropped in both forms.
TEST(SplitPhrase, QuotedOrWholeRest)
{
    struct Case {
        const char* text;
        const char* phrase;
        const char* rest;
    };
    const Case cases[] = {
        {"  длинный меч в сумку", "длинный меч в сумку", ""},
        {"'длинный меч'  в сумку", "длинный меч", "в сумку"},
        {"\"half open", "half open", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        char text[64];
        char phrase[64];
        strcpy(text, c.text);
        const char* rest = split_phrase(text, phrase);
        EXPECT_STREQ(phrase, c.phrase) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
    char phrase[8] = "x";
    EXPECT_EQ(split_phrase(nullptr, phrase), nullptr);
    EXPECT_STREQ(phrase, "");
    // Eight bytes leave room for seven characters, so the phrase is cut to "a phras" and stays
    // terminated.
    char text[] = "a phrase too long";
    split_phrase(text, phrase);
    EXPECT_STREQ(phrase, "a phras");
}

// One leading sign is allowed and need not be followed by a digit: "-" alone counts as a number.
// Empty text, null, a leading space and a trailing letter do not, so a caller that needs a real
// value cannot rely on this answer for a digit being present.
TEST(IsNumberText, SignsAndDigits)
{
    const std::pair<const char*, bool> cases[] = {
        {"12", true}, {"+7", true}, {"-0", true}, {"-", true}, {"", false},
        {"1a", false}, {" 1", false}, {nullptr, false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(is_number_text(text), expected) << (text ? text : "null");
}

// The result points just past the digits, and the character found there is handed back as well.
// Text without digits gives 0 and consumes nothing, so a caller tells "no number" from a written 0
// by the returned position.
TEST(ReadLeadingNumber, DigitsAndTheCharacterAfter)
{
    struct Case {
        const char* text;
        int value;
        char next;
        int consumed;
    };
    // The letter м is expected as the single byte EC, so the Cyrillic literals must be compiled in
    // a one-byte encoding. The fourteen digits of the last row do not fit an int: the value stops
    // at INT_MAX, yet all fourteen are consumed and the dot is still reported.
    const Case cases[] = {
        {"12*стрела", 12, '*', 2},
        {"меч", 0, '\xEC', 0}, // 'м'
        {"7", 7, '\0', 1},
        {"99999999999999.x", INT_MAX, '.', 14},
    };
    for (const Case& c : cases) {
        char text[64];
        strcpy(text, c.text);
        // Both outputs start with values that no row expects, so an output left unwritten shows up
        // as a failure.
        int value = -1;
        char next = 'x';
        char* after = read_leading_number(text, &value, &next);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
        EXPECT_EQ(after - text, c.consumed) << c.text;
    }
}

// Without a dot the number is 1 and the name is the whole text. With a dot, anything before it
// that is not a plain run of digits ("x", "2a", "-1") gives 0, and the name is still what follows
// the dot. Only the first dot divides, so "3.длинный.меч" gives 3 and "длинный.меч".
TEST(ParseCountedName, NumberDotName)
{
    struct Case {
        const char* text;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {"2.меч", 2, "меч"},
        {"меч", 1, "меч"},
        {"x.меч", 0, "меч"},
        {"2a.меч", 0, "меч"},
        {"-1.меч", 0, "меч"},
        {"3.длинный.меч", 3, "длинный.меч"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        char name[64];
        EXPECT_EQ(parse_counted_name(c.text, name), c.number) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
    }

    // A dot beyond the first 1023 characters is not seen.
    std::string long_text(1100, 'a');
    // The dot at index 1050 lies past the limit, so the text reads as a name without a number. The
    // 2048-byte buffer could hold all 1100 characters, which shows that the cut to 1023 comes from
    // the function's own limit and not from the size of the output.
    long_text[1050] = '.';
    char name[2048];
    EXPECT_EQ(parse_counted_name(long_text.c_str(), name), 1);
    EXPECT_EQ(strlen(name), 1023u);
}

// A direction letter, Latin or Cyrillic, may follow a distance of 1 or 2 and must be followed by a
// dot. The star and the plus accept a dot or a space instead. "2.меч" has a number but no
// direction letter, so it stays an ordinary ordinal and must not be taken for a ranged target.
TEST(IsDirectionTarget, Forms)
{
    const std::pair<const char*, bool> cases[] = {
        {"n.орк", true},   {"2n.орк", true}, {"1с.орк", true}, {"  х.орк", true},
        {"*.орк", true},   {"+ орк", true},  {"*орк", false},  {"3n.орк", false},
        {"n орк", false},  {"1.орк", false}, {"2.меч", false}, {"q.орк", false},
        {"", false},       {nullptr, false}, {"*", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(is_direction_target(text), expected) << (text ? text : "null");
}

// ---------------------------------------------------------------------------
// Parsing

TEST(TargetSpecParse, Forms)
{
    constexpr int C = TARGET_COUNTS;
    constexpr int ALL = TargetSpec::ALL;
    struct Case {
        const char* text;
        int flags;
        const char* name;
        const char* rest;
        bool usable;
        bool all;
        int count;
        int ordinal;
        int amount;
        bool single;
    };
    // A number before a star is a count and one before a dot an ordinal, so "3*2.стрела" has count
    // 3 and ordinal 2. A fraction is stored in tenths: "1.5" becomes 15. Zero counts and amounts
    // are refused and the text stays a name. The single field turns false as soon as the text
    // opens with a number, even if that number ends up in the name, as with "0*стрела". After
    // "all." no second count is read, so "3*стрела" remains the name there.
    const Case cases[] = {
        {"'длинный меч' в сумку", 0, "длинный меч", "в сумку", true, false, 1, 0, 0, true},
        {"3.стрела", C, "стрела", "", true, false, 1, 3, 0, false},
        {"3.стрела", 0, "стрела", "", true, false, 1, 3, 0, false},
        {"3*стрела", C, "стрела", "", true, false, 3, 0, 0, false},
        {"3*стрела", 0, "3*стрела", "", true, false, 1, 0, 0, false},
        {"3*2.стрела", C, "стрела", "", true, false, 3, 2, 0, false},
        {"3*2 x", C, "x", "", true, false, 3, 2, 0, false},
        {"all.стрела", C, "стрела", "", true, false, ALL, 0, 0, false},
        {"all.3*стрела", C, "3*стрела", "", true, false, ALL, 0, 0, false},
        {"all", C, "", "", true, true, ALL, 0, 0, false},
        {"ALL в сумку", C, "", "в сумку", true, true, ALL, 0, 0, false},
        {"всё", C, "", "", true, true, ALL, 0, 0, false},
        {"all", 0, "all", "", true, false, 1, 0, 0, true},
        {"allegro", C, "allegro", "", true, false, 1, 0, 0, true},
        {"2", C, "", "", true, false, 1, 2, 0, false},
        {"2 меч", C, "меч", "", true, false, 1, 2, 0, false},
        {"0", C, "0", "", true, false, 1, 0, 0, false},
        {"1.5*руда", C, "руда", "", true, false, 1, 0, 15, false},
        {"1.5*2.руда", C, "руда", "", true, false, 1, 2, 15, false},
        {"0.0*руда", C, "0.0*руда", "", true, false, 1, 0, 0, false},
        {"1.5*руда", 0, "1.5*руда", "", true, false, 1, 0, 0, false},
        {"0*стрела", C, "0*стрела", "", true, false, 1, 0, 0, false},
        {"3*", C, "", "", false, false, 3, 0, 0, false},
        {"", C, "", "", false, false, 1, 0, 0, true},
        {"   ", 0, "", "", false, false, 1, 0, 0, true},
        {"длинный меч в сумку", TARGET_PHRASE, "длинный меч в сумку", "", true, false, 1, 0, 0, true},
        {"", TARGET_NAME_ALL, "", "", true, true, ALL, 0, 0, true},
        {"меч", TARGET_NAME_ALL, "меч", "", true, false, ALL, 0, 0, true},
        {"-меч", TARGET_NAME_ALL, "меч", "", true, false, 1, 0, 0, false},
    };
    // A new spec is made for each row, so nothing set by one text can hide a field that parse
    // fails to set for the next.
    for (const Case& c : cases) {
        char text[128];
        strcpy(text, c.text);
        TargetSpec target;
        const char* rest = target.parse(nullptr, text, c.flags, '1');
        EXPECT_STREQ(target.name, c.name) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
        EXPECT_EQ(target.usable, c.usable) << c.text;
        EXPECT_EQ(target.all, c.all) << c.text;
        EXPECT_EQ(target.count, c.count) << c.text;
        EXPECT_EQ(target.ordinal, c.ordinal) << c.text;
        EXPECT_EQ(target.amount, c.amount) << c.text;
        EXPECT_EQ(target.single, c.single) << c.text;
        // The one field follows from two others: the count must be 1 and no amount given.
        // "1.5*руда" has count 1 but amount 15, so it is not one.
        EXPECT_EQ(target.one, c.count == 1 && c.amount == 0) << c.text;
        EXPECT_EQ(target.selector, SELECT_NONE) << c.text;
    }
}

// A leading minus or dot is stripped from the name and remembered in a field of its own. The minus
// also turns single off, although no number was written.
TEST(TargetSpecParse, PrefixesAndSkippedWords)
{
    TargetSpec target;
    char minus[] = "-Гром";
    target.parse(nullptr, minus, TARGET_COUNTS, '1');
    EXPECT_TRUE(target.minus);
    EXPECT_FALSE(target.exact);
    EXPECT_FALSE(target.single);
    EXPECT_STREQ(target.name, "Гром");

    char exact[] = ".меч";
    target.parse(nullptr, exact, 0, '1');
    EXPECT_TRUE(target.exact);
    EXPECT_STREQ(target.name, "меч");

    // The last argument lists words to skip, separated by bars. "из" is dropped, the name comes
    // from the next word, and the returned rest starts after that. If the first word is not in the
    // list, it is the name itself.
    char from[] = "из сумки монету";
    EXPECT_STREQ(target.parse(nullptr, from, 0, '2', "from|из"), "монету");
    EXPECT_STREQ(target.name, "сумки");
    char not_from[] = "сумка";
    target.parse(nullptr, not_from, 0, '1', "from|из");
    EXPECT_STREQ(target.name, "сумка");
}

// The case letter says which Russian case the command expects, and an inflected selector counts
// only in that case: "танку" is the tank for '3' (dative) and an ordinary name for '1' or '4'. The
// nominative "танк" is accepted for '3' as well, and so are the English words. Shortening is not
// general: "vict" stays a name, although "car" is a selector.
TEST(TargetSpecParse, SelectorWords)
{
    struct Case {
        const char* word;
        char case_letter;
        int flags;
        int selector;
    };
    const Case cases[] = {
        {"tank", '1', 0, SELECT_TANK},
        {"Tank", '3', 0, SELECT_TANK},
        {"танк", '3', 0, SELECT_TANK},
        {"танку", '3', 0, SELECT_TANK},
        {"танку", '1', 0, SELECT_NONE},
        {"танку", '4', 0, SELECT_NONE},
        {"жертву", '4', 0, SELECT_VICTIM},
        {"vict", '1', 0, SELECT_NONE},
        {"p", '1', 0, SELECT_PLAYER},
        {"игроком", '5', 0, SELECT_PLAYER},
        {"персонаже", '6', 0, SELECT_PLAYER},
        {"npc", '1', 0, SELECT_MOBILE},
        {"мобе", '6', 0, SELECT_MOBILE},
        {"моба", '6', 0, SELECT_NONE},
        {"вещью", '5', 0, SELECT_OBJECT},
        {"item", '1', 0, SELECT_OBJECT},
        {"i", '1', 0, SELECT_INVENTORY},
        {"и", '4', 0, SELECT_INVENTORY},
        {"эк", '1', 0, SELECT_EQUIPMENT},
        {"r", '1', 0, SELECT_CONTAINER},
        {"к", '1', 0, SELECT_CONTAINER},
        {"собой", '5', 0, SELECT_SELF},
        {"себя", '1', 0, SELECT_SELF},
        {"Босса", '2', 0, SELECT_BOSS},
        {"car", '1', 0, SELECT_CARRIER},
        {"возчику", '3', 0, SELECT_CARRIER},
        {"пета", '2', 0, SELECT_PET},
        {"pet", '1', 0, SELECT_PET},
        // Money words only after a count with a star.
        {"серебро", '1', TARGET_COUNTS, SELECT_NONE},
        {"5.серебро", '1', TARGET_COUNTS, SELECT_NONE},
        {"5*coins", '1', TARGET_COUNTS, SELECT_SILVER},
        {"5*золотом", '5', TARGET_COUNTS, SELECT_GOLD},
        {"all*gold", '1', TARGET_COUNTS, SELECT_GOLD},
        {"all.gold", '1', TARGET_COUNTS, SELECT_NONE},
    };
    for (const Case& c : cases) {
        char text[64];
        strcpy(text, c.word);
        TargetSpec target;
        target.parse(nullptr, text, c.flags, c.case_letter);
        EXPECT_EQ(target.selector, c.selector) << c.word << " in case " << c.case_letter;
    }
}

// For money the count moves into the field of that coin, so "5*серебро" leaves 5 in silver and 0
// in gold. With "all" the field holds TargetSpec::ALL, which is a marker and not a sum, and code
// that hands out coins has to replace it with a real amount first.
TEST(TargetSpecParse, MoneyTakesTheCount)
{
    TargetSpec target;
    char silver[] = "5*серебро";
    target.parse(nullptr, silver, TARGET_COUNTS, '1');
    EXPECT_EQ(target.selector, SELECT_SILVER);
    EXPECT_EQ(target.silver, 5);
    EXPECT_EQ(target.gold, 0);

    char gold[] = "all*золото";
    target.parse(nullptr, gold, TARGET_COUNTS, '1');
    EXPECT_EQ(target.selector, SELECT_GOLD);
    EXPECT_EQ(target.gold, TargetSpec::ALL);
}

// ---------------------------------------------------------------------------
// Matching

class TargetMatchTest : public ::testing::Test {
protected:
    // saved_state_ is declared last, so it is read after the other members are built. Changes made
    // by a derived constructor or by a test body come later and are undone by the destructor,
    // which runs before the members are destroyed.
    TargetMatchTest() : saved_state_(mud_state) {}
    ~TargetMatchTest() override
    {
        mud_state = saved_state_;
    }

    // Parses text for the viewer.
    TargetSpec& spec_for(const char* text, int flags = TARGET_COUNTS, char case_letter = '1',
                         CHAR_DATA* viewer = nullptr)
    {
        // The last byte of text_ is zero from its initialiser and is never written here, so the
        // text stays terminated. strncpy pads the rest with zeros, which removes what is left of a
        // longer earlier text.
        strncpy(text_, text, sizeof text_ - 1);
        spec_.parse(viewer, text_, flags, case_letter);
        return spec_;
    }

    OBJ_DATA* torch_carried() { return w.give_object(w.torch_proto, w.ivan); }

    TinyWorld w;
    TargetSpec spec_;
    char text_[256] = {};
    int64_t saved_state_;
};

// The three arguments of matches are alternatives: a plain name, an object or a character, with
// null for the others. An unusable spec refuses each kind and reports finished, so a loop over
// candidates can stop at once.
TEST_F(TargetMatchTest, EmptySpecMatchesNothing)
{
    OBJ_DATA* torch = torch_carried();
    TargetSpec& target = spec_for("");
    EXPECT_FALSE(target.matches(nullptr, torch, nullptr));
    EXPECT_FALSE(target.matches(nullptr, nullptr, w.maria));
    EXPECT_FALSE(target.matches("факел", nullptr, nullptr));
    EXPECT_TRUE(target.finished);
}

TEST_F(TargetMatchTest, OrdinalsCountsAndAll)
{
    OBJ_DATA* torches[3];
    for (OBJ_DATA*& torch : torches)
        torch = torch_carried();
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);

    // Offers four candidates in the order torch, bag, torch, torch and writes one sign for each:
    // 't' or 'b' if taken, '-' if refused. It does not stop at finished, so the result also shows
    // that a finished spec refuses what comes after.
    auto walk = [&](const char* text) {
        TargetSpec& target = spec_for(text);
        std::string taken;
        for (OBJ_DATA* obj : {torches[0], bag, torches[1], torches[2]})
            taken += target.matches(nullptr, obj, nullptr) ? (obj == bag ? 'b' : 't') : '-';
        return taken;
    };
    EXPECT_EQ(walk("факел"), "t---");
    EXPECT_EQ(walk("2.факел"), "--t-");
    EXPECT_EQ(walk("2*факел"), "t-t-");
    // The ordinal settles on one object, so the count does not run on to the third torch. Compare
    // "2*факел", which takes the first two.
    EXPECT_EQ(walk("2*2.факел"), "--t-");
    EXPECT_EQ(walk("all.факел"), "t-tt");
    EXPECT_EQ(walk("all"), "tbtt");
    // An ordinal without a name counts any object, and the second one offered is the bag.
    EXPECT_EQ(walk("2"), "-b--");
    EXPECT_EQ(walk("o"), "t---");
    EXPECT_EQ(walk("all.o"), "tbtt");
    EXPECT_EQ(walk("сумка"), "-b--");
    // A selector that describes a character matches no object, and it is not tried as a name
    // either.
    EXPECT_EQ(walk("tank"), "----");

    // Three torches are offered for a count of two. The refused third one does not raise matched,
    // so that field tells how many were really taken.
    TargetSpec& target = spec_for("2*факел");
    for (OBJ_DATA* torch : torches)
        target.matches(nullptr, torch, nullptr);
    EXPECT_EQ(target.matched, 2);
    EXPECT_TRUE(target.finished);
}

// A plain name is compared without regard to letter case and may match any word of "Большой Храм".
// With the leading dot the word must be complete, so ".хра" fails.
TEST_F(TargetMatchTest, PlainNames)
{
    EXPECT_TRUE(spec_for("храм").matches("Большой Храм", nullptr, nullptr));
    EXPECT_FALSE(spec_for("рынок").matches("Большой Храм", nullptr, nullptr));
    EXPECT_TRUE(spec_for(".храм").matches("Большой Храм", nullptr, nullptr));
    EXPECT_FALSE(spec_for(".хра").matches("Большой Храм", nullptr, nullptr));

    // The first call only uses up the ordinal, the second matches, and the third is refused
    // because the spec is then finished. Repeating a call with the same candidate therefore
    // changes the answer.
    TargetSpec& target = spec_for("2.храм");
    EXPECT_FALSE(target.matches("Храм", nullptr, nullptr));
    EXPECT_TRUE(target.matches("Храм", nullptr, nullptr));
    EXPECT_FALSE(target.matches("Храм", nullptr, nullptr));
}

TEST_F(TargetMatchTest, ObjectSelectorsAndPlaces)
{
    OBJ_DATA* worn = torch_carried();
    worn->wear_loc = WEAR_LIGHT;
    OBJ_DATA* carried = torch_carried();
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    OBJ_DATA* inside = create_object(w.torch_proto, 0, false);
    // The torch is put into the bag by setting both ends of the link by hand, so the rows for
    // containers have an object that is neither carried directly nor worn.
    inside->in_obj = bag;
    bag->contains = inside;

    struct Case {
        const char* word;
        OBJ_DATA* obj;
        bool expected;
    };
    // The inventory words accept what is carried but neither worn nor inside something, the
    // equipment words what is worn, and the container words what lies in another object. "вещь"
    // accepts an object wherever it is, while "p" and "self" describe characters and so refuse
    // one.
    const Case cases[] = {
        {"i", carried, true},  {"i", worn, false},   {"и", inside, false},
        {"eq", worn, true},    {"эк", carried, false},
        {"r", inside, true},   {"к", carried, false},
        {"вещь", inside, true}, {"p", carried, false}, {"self", carried, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spec_for(c.word).matches(nullptr, c.obj, nullptr), c.expected) << c.word;

    // The hand-made link is cut at both ends before the world is torn down, so neither object
    // still refers to the other.
    bag->contains = nullptr;
    inside->in_obj = nullptr;
}

// An object on the floor with no room line can be found by its full name only: a shortened name,
// "all" and "o" pass it by. Once it has a line, all three find it. This keeps things that the room
// does not show from being swept up by a broad word.
TEST_F(TargetMatchTest, ObjectsOnTheFloorWithoutARoomLine)
{
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
    EXPECT_TRUE(spec_for("факел").matches(nullptr, torch, nullptr));
    EXPECT_FALSE(spec_for("фак").matches(nullptr, torch, nullptr));
    EXPECT_FALSE(spec_for("all").matches(nullptr, torch, nullptr));
    EXPECT_FALSE(spec_for("o").matches(nullptr, torch, nullptr));

    replace_string(torch->long_descr, "Факел валяется тут.");
    EXPECT_TRUE(spec_for("фак").matches(nullptr, torch, nullptr));
    EXPECT_TRUE(spec_for("all").matches(nullptr, torch, nullptr));
}

// Visibility is judged for the viewer given to parse and applies to names, exact names and "all"
// alike. A spec parsed with a null viewer skips the check, which is why the same invisible bag and
// the invisible Maria are found without one.
TEST_F(TargetMatchTest, VisibilityIsTheViewers)
{
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    bag->extra_flags |= ITEM_INVIS;
    EXPECT_FALSE(spec_for("сумка", TARGET_COUNTS, '1', w.maria).matches(nullptr, bag, nullptr));
    EXPECT_FALSE(spec_for("all", TARGET_COUNTS, '1', w.maria).matches(nullptr, bag, nullptr));
    EXPECT_FALSE(spec_for(".сумка", TARGET_COUNTS, '1', w.maria).matches(nullptr, bag, nullptr));
    EXPECT_TRUE(spec_for("сумка").matches(nullptr, bag, nullptr));

    w.maria->affected_by |= AFF_INVISIBLE;
    EXPECT_FALSE(spec_for("maria", TARGET_COUNTS, '1', w.ivan).matches(nullptr, nullptr, w.maria));
    EXPECT_TRUE(spec_for("maria").matches(nullptr, nullptr, w.maria));
}

TEST_F(TargetMatchTest, CharacterSelectors)
{
    // Ivan fights the wolf, whose master is the shopkeeper; the wolf fights
    // Maria. Ivan rides a horse (another wolf) and owns a pet.
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    CHAR_DATA* horse = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
    ivan->fighting = wolf;
    wolf->fighting = maria;
    wolf->master = keeper;
    ivan->mount = horse;
    ivan->pet = pet;

    struct Case {
        const char* word;
        CHAR_DATA* candidate;
        bool expected;
    };
    // The relations are followed from Ivan: his opponent is the wolf, the tank is whoever the wolf
    // fights (Maria), and the boss is the wolf's master (the shopkeeper). The horse and the pet
    // share a prototype, so "car" and "pet" can tell them apart only by Ivan's mount and pet
    // pointers. "i" means inventory and refuses a character.
    const Case cases[] = {
        {"self", ivan, true},     {"себя", maria, false},
        {"victim", wolf, true},   {"жертва", maria, false},
        {"tank", maria, true},    {"tank", wolf, false},
        {"boss", keeper, true},   {"boss", wolf, false},
        {"car", horse, true},     {"возчик", pet, false},
        {"pet", pet, true},       {"pet", horse, false},
        {"m", wolf, true},        {"m", maria, false},
        {"player", maria, true},  {"игрок", keeper, false},
        {"i", maria, false},      {"wolf", wolf, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spec_for(c.word, TARGET_COUNTS, '1', ivan).matches(nullptr, nullptr, c.candidate), c.expected)
            << c.word;

    // A boss that is nobody's servant is the opponent itself.
    wolf->master = nullptr;
    EXPECT_TRUE(spec_for("boss", TARGET_COUNTS, '1', ivan).matches(nullptr, nullptr, wolf));
    // The tank is never the viewer himself.
    wolf->fighting = ivan;
    EXPECT_FALSE(spec_for("tank", TARGET_COUNTS, '1', ivan).matches(nullptr, nullptr, ivan));
    // Without a viewer the viewer's relations name nobody.
    EXPECT_FALSE(spec_for("victim").matches(nullptr, nullptr, wolf));

    // The pointers between characters are cleared by hand, so that none is left over when the
    // world is torn down.
    ivan->fighting = wolf->fighting = nullptr;
    ivan->mount = ivan->pet = nullptr;
}

// With a minus the name is compared only with the one in the undead record. It must be complete,
// though letter case does not matter. The namesake has "гром" among its keywords and is found by
// the plain name but not by the minus form.
TEST_F(TargetMatchTest, UndeadServantByItsGivenName)
{
    CHAR_DATA* servant = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* namesake = w.add_mobile(w.wolf_proto, w.square);
    replace_string(namesake->name, "гром волк");
    UNDEAD_DATA undead;
    undead.name = "Гром";
    servant->undead = &undead;

    EXPECT_TRUE(spec_for("-Гром").matches(nullptr, nullptr, servant));
    EXPECT_TRUE(spec_for("-гром").matches(nullptr, nullptr, servant));
    EXPECT_FALSE(spec_for("-Гр").matches(nullptr, nullptr, servant));
    EXPECT_FALSE(spec_for("-Гром").matches(nullptr, nullptr, namesake));
    EXPECT_TRUE(spec_for("Гром").matches(nullptr, nullptr, namesake));

    // The undead record is a local of this test and is gone before the fixture is, so the servant
    // must not keep pointing to it.
    servant->undead = nullptr;
}

// An exact name needs a whole word, either a keyword or the name in the case being parsed for.
// ".ивану" therefore fits the dative '3' and fails for the genitive '2'.
TEST_F(TargetMatchTest, ExactNames)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    EXPECT_TRUE(spec_for(".меч").matches(nullptr, sword, nullptr));
    EXPECT_FALSE(spec_for(".ме").matches(nullptr, sword, nullptr));

    EXPECT_TRUE(spec_for(".ivan").matches(nullptr, nullptr, w.ivan));
    EXPECT_FALSE(spec_for(".iva").matches(nullptr, nullptr, w.ivan));
    EXPECT_TRUE(spec_for(".иван").matches(nullptr, nullptr, w.ivan));
    EXPECT_TRUE(spec_for(".ивану", 0, '3').matches(nullptr, nullptr, w.ivan));
    EXPECT_FALSE(spec_for(".ивану", 0, '2').matches(nullptr, nullptr, w.ivan));
}

// Prototypes are checked without a case letter, so an inflected form such as "сумку" fails
// although the bag has it as its accusative. The beginning of a word is enough: "волч" finds the
// she-wolf.
TEST_F(TargetMatchTest, PrototypesByKeywordsOrNominative)
{
    EXPECT_TRUE(spec_for("волч").matches_mob_index(w.wolf_proto));
    EXPECT_TRUE(spec_for("wolf").matches_mob_index(w.wolf_proto));
    EXPECT_FALSE(spec_for("торговец").matches_mob_index(w.wolf_proto));
    EXPECT_TRUE(spec_for("сумка").matches_obj_index(w.bag_proto));
    EXPECT_FALSE(spec_for("сумку").matches_obj_index(w.bag_proto));
    EXPECT_FALSE(spec_for("").matches_obj_index(w.bag_proto));
}

// ---------------------------------------------------------------------------
// Names in cases

TEST_F(TargetMatchTest, CharactersInCases)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    struct Case {
        const char* name;
        CHAR_DATA* ch;
        char case_letter;
        bool expected;
    };
    // A case may be given as a digit or a letter: 'd' accepts the dative just as '3' does.
    // Keywords and the nominative are accepted when another case is asked for ("Иван" for '3',
    // "wolf" for '6'), but an inflected form must belong to the case requested, and an empty name
    // matches nobody.
    const Case cases[] = {
        {"ivan", w.ivan, '1', true},   {"Ивана", w.ivan, '2', true},  {"Ивана", w.ivan, '1', false},
        {"Иван", w.ivan, '3', true},   {"ивану", w.ivan, 'd', true},  {"Марией", w.maria, '5', true},
        {"волчицу", wolf, '4', true},  {"волчицу", wolf, '1', false}, {"волчице", wolf, '3', true},
        {"wolf", wolf, '6', true},     {"", wolf, '1', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(char_matches_in_case(c.name, c.ch, c.case_letter), c.expected)
            << c.name << " in case " << c.case_letter;

    // In the wolf's form Ivan answers to the wolf's names only.
    w.ivan->form = w.wolf_proto;
    EXPECT_TRUE(w.ivan->is_morphed());
    EXPECT_FALSE(char_matches_in_case("ivan", w.ivan, '1'));
    EXPECT_FALSE(char_matches_in_case("Ивана", w.ivan, '2'));
    EXPECT_TRUE(char_matches_in_case("wolf", w.ivan, '1'));
    EXPECT_TRUE(char_matches_in_case("волчицей", w.ivan, '5'));
    w.ivan->form = nullptr;
}

// Objects follow the same rule as characters: a keyword or the form in the requested case. 'v'
// stands for the accusative, so "сумку" matches with it and fails for the genitive '2'.
TEST_F(TargetMatchTest, ObjectsInCases)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    EXPECT_TRUE(obj_matches_in_case("sword", sword, '1'));
    EXPECT_TRUE(obj_matches_in_case("мечом", sword, '5'));
    EXPECT_FALSE(obj_matches_in_case("мечом", sword, '1'));
    EXPECT_TRUE(obj_matches_in_case("сумку", bag, 'v'));
    EXPECT_FALSE(obj_matches_in_case("сумку", bag, '2'));
    // A target in the dative finds the bag by its dative form.
    EXPECT_TRUE(spec_for("сумке", 0, '3').matches(nullptr, bag, nullptr));
}

// ---------------------------------------------------------------------------
// Splitting

class SplitTest : public TargetMatchTest {
protected:
    SplitTest()
    {
        ore_proto = NEW_RECORD OBJ_INDEX_DATA;
        ore_proto->vnum = 3015;
        ore_proto->area = w.city;
        ore_proto->item_type = ITEM_TRASH;
        replace_string(ore_proto->name, "руда ore");
        // The part before the first bar is the stem and the six parts after it are the endings in
        // case order, so the nominative reads "руда" and the accusative, the fourth, "руду".
        replace_string(ore_proto->short_descr, "руд|а|ы|е|у|ой|е");
        ore_proto->weight = 10;
        ore_proto->cost = 5;
        ore_proto->extra_flags = ITEM_DIVISIBLE;
        index_add_obj(ore_proto); // released with the world's prototypes
    }

    // A heap of units arrows (a unit weighs 10) carried by Ivan, with a
    // torch after it in his list.
    OBJ_DATA* arrows(int units)
    {
        // The torch is given before the heap, and the heap then stands in front of it. That gives
        // the heap a neighbour, so a test can see whether a split part is linked in between.
        torch_carried();
        OBJ_DATA* heap = w.give_object(w.arrows_proto, w.ivan);
        replace_string(heap->name, "стрела стрелы arrows");
        heap->extra_flags |= ITEM_DIVISIBLE;
        heap->weight = units * 10;
        heap->cost = units * 2;
        return heap;
    }

    // Weight and cost replace those of the prototype. The cost is five for each point of weight,
    // so ore(100) costs 500 and the shares of a split can be checked by their sum.
    OBJ_DATA* ore(int weight)
    {
        OBJ_DATA* lump = w.give_object(ore_proto, w.ivan);
        lump->weight = weight;
        lump->cost = weight * 5;
        return lump;
    }

    OBJ_INDEX_DATA* ore_proto;
};

// matches only works out how much is to be taken, here 3 units of 10, or 30. The object stays
// whole until take_quantity splits it, which lets a command check its conditions first and call
// undo_split if a later step fails.
TEST_F(SplitTest, CountFromAHeap)
{
    OBJ_DATA* heap = arrows(10);
    OBJ_DATA* after = heap->next_content;
    TargetSpec& target = spec_for("3*стрела");
    ASSERT_TRUE(target.matches(nullptr, heap, nullptr));
    EXPECT_EQ(target.split_amount, 30);
    EXPECT_TRUE(target.finished);

    OBJ_DATA* part = target.take_quantity(heap);
    ASSERT_NE(part, heap);
    EXPECT_EQ(part->weight, 30);
    EXPECT_EQ(heap->weight, 70);
    // Only the sum of the costs is fixed, at 10 units of 2. However the shares are rounded, a
    // split must neither create nor lose value.
    EXPECT_EQ(part->cost + heap->cost, 20);
    EXPECT_EQ(part->prototype, heap->prototype);
    EXPECT_EQ(part->extra_flags, heap->extra_flags);
    EXPECT_EQ(part->carried_by, w.ivan);
    EXPECT_EQ(heap->next_content, part);
    EXPECT_EQ(part->next_content, after);

    // Undoing merges the part back: 30 and 70 make 100 again, the cost returns to 20, the part
    // stops being valid, and the heap is linked to its old neighbour.
    target.undo_split(heap, part);
    EXPECT_EQ(heap->weight, 100);
    EXPECT_EQ(heap->cost, 20);
    EXPECT_FALSE(part->valid);
    EXPECT_EQ(heap->next_content, after);
}

TEST_F(SplitTest, WholeHeapsAreNotSplit)
{
    struct Case {
        const char* text;
        int heap_units;
        int split_amount;
        bool finished;
    };
    // A bare name takes one unit, so its split amount is 10. Zero means that the object is taken
    // as it stands: "10*" fits the heap exactly and is finished, "20*" still wants ten more and
    // goes on to other heaps, and "all." goes on without end.
    const Case cases[] = {
        {"стрела", 10, 10, true},
        {"10*стрела", 10, 0, true},
        {"20*стрела", 10, 0, false},
        {"all.стрела", 10, 0, false},
    };
    for (const Case& c : cases) {
        OBJ_DATA* heap = arrows(c.heap_units);
        TargetSpec& target = spec_for(c.text);
        ASSERT_TRUE(target.matches(nullptr, heap, nullptr)) << c.text;
        EXPECT_EQ(target.split_amount, c.split_amount) << c.text;
        EXPECT_EQ(target.finished, c.finished) << c.text;
        if (!c.split_amount) {
            // With no split due, take_quantity returns the same object, so a caller can tell the
            // two outcomes apart by comparing pointers.
            EXPECT_EQ(target.take_quantity(heap), heap) << c.text;
            // Undoing a split that never happened leaves the object alone.
            target.undo_split(heap, heap);
            EXPECT_TRUE(heap->valid) << c.text;
            EXPECT_EQ(heap->weight, c.heap_units * 10) << c.text;
        }
    }
}

// For ore the amount in tenths is taken straight from the weight: "1.5" is 15, which leaves 85 of
// the 100.
TEST_F(SplitTest, AmountOfADivisibleObject)
{
    OBJ_DATA* lump = ore(100);
    TargetSpec& target = spec_for("1.5*руда");
    ASSERT_TRUE(target.matches(nullptr, lump, nullptr));
    EXPECT_EQ(target.split_amount, 15);
    OBJ_DATA* part = target.take_quantity(lump);
    EXPECT_EQ(part->weight, 15);
    EXPECT_EQ(lump->weight, 85);
    EXPECT_EQ(part->cost + lump->cost, 500);

    // An amount larger than one object runs on into the next.
    OBJ_DATA* first = ore(100);
    OBJ_DATA* second = ore(100);
    // The amount is 120. The first lump is used up whole, so its split amount is 0 and the spec is
    // not finished, and the remaining 20 come from the second. The parse reuses the fixture's
    // spec, so target above now shows this state as well.
    TargetSpec& more = spec_for("12.0*руда");
    ASSERT_TRUE(more.matches(nullptr, first, nullptr));
    EXPECT_EQ(more.split_amount, 0);
    EXPECT_FALSE(more.finished);
    ASSERT_TRUE(more.matches(nullptr, second, nullptr));
    EXPECT_EQ(more.split_amount, 20);
    EXPECT_TRUE(more.finished);

    // Without an amount the whole object is taken.
    TargetSpec& whole = spec_for("руда");
    ASSERT_TRUE(whole.matches(nullptr, lump, nullptr));
    EXPECT_EQ(whole.split_amount, 0);
    EXPECT_TRUE(whole.finished);
}

// With ITEM_INVENTORY the size of the stock sets no limit: 30 units give 300 although the stock
// weighs 100. The part is a copy and nothing is deducted, so undoing must drop the copy without
// adding its weight to the stock, which would otherwise grow to 400.
TEST_F(SplitTest, EndlessSupplyGivesCopies)
{
    OBJ_DATA* stock = arrows(10);
    stock->extra_flags |= ITEM_INVENTORY;
    TargetSpec& target = spec_for("30*стрела");
    ASSERT_TRUE(target.matches(nullptr, stock, nullptr));
    EXPECT_EQ(target.split_amount, 300);
    EXPECT_TRUE(target.finished);
    OBJ_DATA* copy = target.take_quantity(stock);
    ASSERT_NE(copy, stock);
    EXPECT_EQ(copy->weight, 300);
    EXPECT_EQ(stock->weight, 100);
    target.undo_split(stock, copy);
    EXPECT_EQ(stock->weight, 100);
    EXPECT_FALSE(copy->valid);

    // A whole endless object is copied too, and ends the count.
    OBJ_DATA* torch = torch_carried();
    torch->extra_flags |= ITEM_INVENTORY;
    TargetSpec& torches = spec_for("3*факел");
    ASSERT_TRUE(torches.matches(nullptr, torch, nullptr));
    EXPECT_TRUE(torches.finished);
    OBJ_DATA* torch_copy = torches.take_quantity(torch);
    EXPECT_NE(torch_copy, torch);
    EXPECT_EQ(torch_copy->prototype, w.torch_proto);
}

TEST_F(SplitTest, SplitOnTheFloorStaysBesideItsSource)
{
    OBJ_DATA* heap = w.add_object(w.arrows_proto, w.square);
    // The search word "стрел" is shortened, and on the floor a shortened name is found only for an
    // object that has a room line.
    replace_string(heap->long_descr, "Стрелы лежат тут.");
    heap->extra_flags |= ITEM_DIVISIBLE;
    // Five units of 10, of which two are taken: the part weighs 20 and 30 remain. The part lands
    // in the same room, directly after its source in the list.
    heap->weight = 50;
    TargetSpec& target = spec_for("2*стрел");
    ASSERT_TRUE(target.matches(nullptr, heap, nullptr));
    OBJ_DATA* part = target.take_quantity(heap);
    EXPECT_EQ(part->in_room, w.square);
    EXPECT_EQ(heap->next_content, part);
    EXPECT_EQ(part->weight, 20);
    EXPECT_EQ(heap->weight, 30);
}

// ---------------------------------------------------------------------------
// Ranged search

// An alley west of the square (the market is east of it) with a standing
// light, so that what is in it is seen at any hour.
class RangedTest : public TargetMatchTest {
protected:
    RangedTest()
    {
        // The constructor clears both bits after the base fixture has saved mud_state, so the old
        // value comes back by itself. The test of hidden characters sets MUD_RACE_HIDING when it
        // needs it.
        mud_state &= ~(MUD_OUTPUTLOCK | MUD_RACE_HIDING);
        alley = NEW_RECORD ROOM_INDEX_DATA;
        alley->vnum = 3004;
        alley->area = w.city;
        alley->sector = SECT_FIELD;
        alley->room_flags = ROOM_LIGHT;
        replace_string(alley->name, "Переулок");
        // The alley takes over the old head of the area's room list before it becomes the head
        // itself. In the other order it would point to itself and the remaining rooms would be
        // lost.
        alley->next_in_area = w.city->rooms;
        w.city->rooms = alley;
        index_add_room(alley);
        // Direction 3 is west and 1 is east, so the way can be walked from both ends. The pointers
        // are not kept: the exits are reached through their rooms afterwards.
        NEW_RECORD EXIT_DATA(w.square, 3, alley, 0);
        NEW_RECORD EXIT_DATA(alley, 1, w.square, 0);
        out.attach(w.ivan);
    }

    // What the search answers and tells Ivan.
    struct Result {
        bool handled;
        CHAR_DATA* found;
        std::string told;
    };
    // handled tells whether the text had the form of a ranged target at all, while found tells
    // whether somebody was reached. A refused search is handled with a null result and a message.
    // The text told is taken after each search, so it holds only what that search said.
    Result search(const char* text, int flags = 0)
    {
        char buffer[128];
        strcpy(buffer, text);
        CHAR_DATA* found = w.maria; // must be overwritten
        const bool handled = find_char_in_direction(w.ivan, &found, buffer, flags);
        return {handled, found, out.take(w.ivan)};
    }

    void move(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
    {
        ch->remove_from_room(false);
        ch->put_in_room(room, false);
    }

    ROOM_INDEX_DATA* alley;
    OutputCapture out;
};

// These words look similar but are ordinary names or ordinals. The search declines them, clears
// the result and tells the player nothing, so a caller can go on with its usual search in the
// room.
TEST_F(RangedTest, NotARangedWord)
{
    for (const char* text : {"wolf", "3.wolf", "1.wolf", "*wolf"}) {
        Result r = search(text);
        EXPECT_FALSE(r.handled) << text;
        EXPECT_EQ(r.found, nullptr) << text;
        EXPECT_EQ(r.told, "") << text;
    }
}

TEST_F(RangedTest, FindsInTheDirection)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.temple);
    // The instrumental "волчицей" is accepted as well as the nominative. A search in a named
    // direction succeeds silently, because the player already knows where he is looking, and
    // leaves that direction in last_ranged_direction.
    for (const char* text : {"n.wolf", "с.волчица", "1n.wolf", "n.волчицей"}) {
        Result r = search(text);
        EXPECT_TRUE(r.handled) << text;
        EXPECT_EQ(r.found, wolf) << text;
        EXPECT_EQ(last_ranged_direction, 0) << text;
        EXPECT_EQ(r.told, "") << text;
    }

    Result around = search("*.wolf");
    EXPECT_EQ(around.found, wolf);
    EXPECT_NE(around.told.find("Ты оглядываешься и обнаруживаешь волчицу на севере!"), std::string::npos)
        << around.told;

    // Here first, then outwards; "+" leaves the searcher's own room out.
    CHAR_DATA* near = w.add_mobile(w.wolf_proto, w.square);
    Result here = search("* wolf");
    EXPECT_EQ(here.found, near);
    EXPECT_EQ(last_ranged_direction, -1);
    EXPECT_NE(here.told.find("волчицу прямо тут!"), std::string::npos) << here.told;
    EXPECT_EQ(search("+.wolf").found, wolf);
    EXPECT_EQ(last_ranged_direction, 0);
    // The ordinal runs on from room to room: the wolf in the square is the first, and the one in
    // the temple to the north is the second.
    Result second = search("*.2.wolf");
    EXPECT_EQ(second.found, wolf);
    EXPECT_NE(second.told.find("на севере"), std::string::npos) << second.told;
}

TEST_F(RangedTest, TwoRoomsAwayNeedFarsight)
{
    // From the market the alley lies two steps west, with the square in between.
    move(w.ivan, w.market);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, alley);

    // A distance written out gets its own refusal when sight does not reach that far. Without one,
    // the search looks only as far as it can and reports that nobody is there.
    EXPECT_EQ(search("2w.wolf").told, "Ты не видишь так далеко.\r\n");
    EXPECT_EQ(search("w.wolf").told, "Нет тут таких.\r\n");
    EXPECT_EQ(search("*.wolf").told, "Нет тут таких.\r\n");

    w.ivan->affected_by |= AFF_FARSIGHT;
    for (const char* text : {"2w.wolf", "w.wolf", "2з.wolf"}) {
        Result r = search(text);
        EXPECT_EQ(r.found, wolf) << text;
        EXPECT_EQ(last_ranged_direction, 3) << text;
    }
    // A written distance means exactly that room: "1w" looks into the square alone, although
    // farsight would reach the wolf in the alley.
    EXPECT_EQ(search("1w.wolf").found, nullptr);
    Result around = search("*.wolf");
    EXPECT_EQ(around.found, wolf);
    EXPECT_NE(around.told.find("в 2 шагах на запад!"), std::string::npos) << around.told;
}

TEST_F(RangedTest, Refusals)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.temple);
    EXPECT_EQ(search("n.").told, "Не указано имя.\r\n");
    EXPECT_EQ(search("n.self").told, "Оглянуться вокруг, чтобы найти себя? Лучше оглянуться в поисках доктора!\r\n");
    EXPECT_EQ(search("n.себя").told, "Оглянуться вокруг, чтобы найти себя? Лучше оглянуться в поисках доктора!\r\n");
    EXPECT_EQ(search("n.orc").told, "Нет тут таких.\r\n");

    w.square->room_flags |= ROOM_SAFE;
    // The searcher's own safe room stops the search before anyone is reached. With the flag
    // removed the same words find the wolf, so nothing else was in the way.
    Result safe = search("n.wolf");
    EXPECT_EQ(safe.told, "Сначала высунь рыльце из безопасного места.\r\n");
    EXPECT_EQ(safe.found, nullptr);
    w.square->room_flags &= ~ROOM_SAFE;
    EXPECT_EQ(search("n.wolf").found, wolf);
}

TEST_F(RangedTest, BlockedPlaces)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.temple);
    // There is no way south of the square. With a distance the reason is told, because one
    // particular room was asked for.
    EXPECT_EQ(search("1s.wolf").told, "Там нет ничего.\r\n");
    // Aimed without a distance, a blocked way only ends that direction.
    EXPECT_EQ(search("s.wolf").told, "Нет тут таких.\r\n");

    EXIT_DATA* north = w.square->exit[0];
    // The door is closed on the square's side only, and that alone stops a look northward.
    north->exit_info |= EX_CLOSED;
    Result closed = search("1n.wolf");
    EXPECT_EQ(closed.told, "Там закрыто.\r\n");
    EXPECT_EQ(closed.found, nullptr);
    EXPECT_EQ(search("n.wolf").told, "Нет тут таких.\r\n");
    north->exit_info = 0;

    w.temple->room_flags |= ROOM_SAFE;
    EXPECT_EQ(search("1n.wolf").told, "То место защищено.\r\n");
    w.temple->room_flags &= ~ROOM_SAFE;

    // Only with the mounted flag does a rider stay out of indoor rooms.
    CHAR_DATA* horse = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->mount = horse;
    EXPECT_EQ(search("1n.wolf").found, wolf);
    EXPECT_EQ(search("1n.wolf", TARGET_MOUNTED).told, "Там слишком тесно, чтобы въехать верхом.\r\n");
    // The same indoor room is open to a rider of size 1 on a horse of size 3, so the refusal
    // depends on the sizes as well as on the flag.
    w.ivan->size = 1;
    horse->size = 3;
    EXPECT_EQ(search("1n.wolf", TARGET_MOUNTED).found, wolf);
    w.ivan->mount = nullptr;

    move(w.ivan, w.market);
    w.add_mobile(w.wolf_proto, w.glade);
    // A distance of one can also be refused as too far, so the number of steps is not the only
    // limit.
    EXPECT_EQ(search("1e.wolf").told, "Слишком далеко.\r\n");
}

TEST_F(RangedTest, HiddenInOtherRooms)
{
    // Ivan sees hidden characters; in another room that is not enough.
    w.ivan->affected_by |= AFF_DETECT_HIDDEN;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, alley);
    wolf->affected_by |= AFF_HIDE;
    EXPECT_EQ(search("w.wolf").found, nullptr);

    // A scout finds what hides from others, unless the command forbids it.
    w.human->flags |= RACE_SCOUT_BONUS;
    EXPECT_EQ(search("w.wolf").found, wolf);
    mud_state |= MUD_RACE_HIDING;
    EXPECT_EQ(search("w.wolf").found, nullptr);
    mud_state &= ~MUD_RACE_HIDING;
    // Another scout hides from him.
    w.wolf_race->flags |= RACE_SCOUT_BONUS;
    EXPECT_EQ(search("w.wolf").found, nullptr);
    w.human->flags &= ~RACE_SCOUT_BONUS;
    w.wolf_race->flags &= ~RACE_SCOUT_BONUS;

    // A forester's eye finds him in the field, not indoors.
    w.ivan->affected_by = AFF_FORESTER_EYE;
    EXPECT_EQ(search("w.wolf").found, wolf);
    move(wolf, w.temple);
    EXPECT_EQ(search("n.wolf").found, nullptr);

    // In his own room he is found by whoever sees him.
    w.ivan->affected_by = AFF_DETECT_HIDDEN;
    move(wolf, w.square);
    EXPECT_EQ(search("*.wolf").found, wolf);
}

TEST_F(RangedTest, OtherRoomByIdOrInstrumentalName)
{
    move(w.maria, w.temple);
    TargetSpec target;
    char selector[] = "player";
    target.parse(w.ivan, selector, 0, '1');
    // The selector "player" fits Maria, but with a false first argument and no id it finds nobody
    // in another room. Either her id or a true first argument lets it through.
    EXPECT_EQ(find_char_in_other_room(false, w.ivan, w.temple, &target, 0), nullptr);
    EXPECT_EQ(find_char_in_other_room(false, w.ivan, w.temple, &target, int(w.maria->id)), w.maria);
    EXPECT_EQ(find_char_in_other_room(true, w.ivan, w.temple, &target, 0), w.maria);

    // The name was parsed for the nominative, yet its instrumental form is accepted in another
    // room, as it is in the search by direction.
    char instrumental[] = "марией";
    target.parse(w.ivan, instrumental, 0, '1');
    EXPECT_EQ(find_char_in_other_room(false, w.ivan, w.temple, &target, 0), w.maria);
    // The searcher never finds himself.
    EXPECT_EQ(find_char_in_other_room(false, w.ivan, w.square, &target, int(w.ivan->id)), nullptr);
}

// ---------------------------------------------------------------------------

TEST(RunWithCopy, HandlerWritesIntoItsOwnCopy)
{
    // Static storage lets the lambdas below use the string without a capture.
    static std::string seen;
    DO_FUN shout = [](CHAR_DATA*, char* argument) {
        seen = argument;
        // The handler changes its argument in place. The copy turns upper case while the constant
        // text stays as it was, so a command may cut up its argument without harming the caller's
        // string.
        for (char* p = argument; *p; ++p)
            *p = upper_char(*p);
        seen += argument;
        return true;
    };
    const char text[] = "тише";
    EXPECT_TRUE(run_with_copy(nullptr, shout, text));
    EXPECT_EQ(seen, "тишеТИШЕ");
    EXPECT_STREQ(text, "тише");

    DO_FUN quiet = [](CHAR_DATA*, char* argument) {
        seen = argument;
        return false;
    };
    // A null argument reaches the handler as an empty string, so handlers need no null check of
    // their own. The handler's result is passed back, false here and true above.
    EXPECT_FALSE(run_with_copy(nullptr, quiet, nullptr));
    EXPECT_EQ(seen, "");
}

} // namespace
