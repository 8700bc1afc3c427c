/*
 * Checks how typed words are corrected for the player's keyboard layout and then matched against
 * keyword lists and bilingual name pairs. KeywordCast holds a character for each Mode that needs
 * one, and the table tests pick it by mode, so a row states a setting, an input and the expected
 * result. The texts are cp1251, one byte to a letter: correct_layout replaces bytes in place, and
 * the byte loops and counts below rely on that. Besides its result, pair_name_matches reports
 * through last_match_exact, which the tests read after each call.
 */
#include "keywords.h"

#include <gtest/gtest.h>

#include <string>

#include "mem.h"
#include "util.h"

#include "support/configured_player.h"

namespace {

using Player = ConfiguredPlayer;

// Failure messages print the mode as a number counted from 0, so RussianInput shows up as "mode
// 4".
enum class Mode {
    Nobody,              // no character
    NoCorrection,        // a player without translitcmd and onelang
    RussianNoCorrection, // ruscmd alone corrects nothing either
    EnglishInput,
    RussianInput,
    EnglishOnly, // onelang alone turns correction on
    RussianOnly,
    MobileAlone,
    PetOfRussianInput,
};

// One character for each layout setting.
struct KeywordCast {
    Player no_correction{0};
    Player russian_no_correction{CONFIG_RUSCMD};
    Player english_input{CONFIG_TRANSLITCMD};
    Player russian_input{CONFIG_TRANSLITCMD | CONFIG_RUSCMD};
    Player english_only{CONFIG_ONELANG};
    Player russian_only{CONFIG_ONELANG | CONFIG_RUSCMD};
    CHAR_DATA mobile;
    CHAR_DATA pet;

    // The pet points into this same object, so a copied KeywordCast would have a pet that still
    // follows the original's player.
    KeywordCast() { pet.master = &russian_input.ch; }

    CHAR_DATA* operator[](Mode mode)
    {
        // There is no default branch, so a compiler that checks switches can report a Mode left
        // out; the return after it serves only values outside the list.
        switch (mode) {
        case Mode::Nobody: return nullptr;
        case Mode::NoCorrection: return &no_correction.ch;
        case Mode::RussianNoCorrection: return &russian_no_correction.ch;
        case Mode::EnglishInput: return &english_input.ch;
        case Mode::RussianInput: return &russian_input.ch;
        case Mode::EnglishOnly: return &english_only.ch;
        case Mode::RussianOnly: return &russian_only.ch;
        case Mode::MobileAlone: return &mobile;
        case Mode::PetOfRussianInput: return &pet;
        }
        return nullptr;
    }
};

std::string corrected(CHAR_DATA* ch, const char* text)
{
    // The correction writes into its argument, so it needs a writable copy. The string keeps its
    // size, which fits because one byte is replaced by one byte.
    std::string copy = text;
    correct_layout(ch, copy.data());
    return copy;
}

// Takes an int so that loops can run up to 255. A char with a negative value may be passed as
// well, since the cast gives back the same byte.
char corrected(CHAR_DATA* ch, int byte)
{
    char text[2] = {char(byte), '\0'};
    correct_layout(ch, text);
    return text[0];
}

// An input matches when it is the beginning of an alternative, whatever its letter case; a leading
// '-' makes that one alternative demand the whole word. So "al" fails on "-all|none" but passes on
// "-all|alias" through the second. Null input matches nothing.
TEST(Keywords, MatchesByLayoutSetting)
{
    const char* const info = "information|statistic|информация|статистика";
    // The corrected word is what gets compared: "<fpf" becomes "База" and matches "база". Under
    // Russian input "LOOK" still matches because capitals are not mapped, while "look" turns into
    // "дщщл" and is lost.
    struct Case {
        Mode mode;
        const char* input;
        const char* alternatives;
        bool expected;
    } const cases[] = {
        {Mode::Nobody, "инф", info, true},
        {Mode::Nobody, "ИНФ", info, true},
        {Mode::Nobody, "stat", info, true},
        {Mode::Nobody, "statistics", info, false},
        {Mode::Nobody, "", info, false},
        {Mode::Nobody, nullptr, info, false},
        {Mode::Nobody, "al", "-all|none", false},
        {Mode::Nobody, "all", "-all|none", true},
        {Mode::Nobody, "alll", "-all", false},
        {Mode::Nobody, "al", "-all|alias", true},
        {Mode::Nobody, "a", "|b", false},
        // English input: a word typed in the Russian layout is read by key.
        {Mode::EnglishInput, "ыефе", "stat", true},
        {Mode::EnglishInput, "ЫЕФЕ", "stat", true},
        {Mode::EnglishInput, "sефе", "stat", false},
        {Mode::EnglishInput, "инф", info, false},
        // "/" becomes "|", which must not split the typed word.
        {Mode::EnglishInput, "ф/и", "a|b", false},
        // Russian input: lower-case Latin letters and the punctuation keys.
        {Mode::RussianInput, "cvjnhtnm", "look|смотреть", true},
        {Mode::RussianInput, "look", "look|смотреть", false},
        {Mode::RussianInput, "Cvjnhtnm", "смотреть", false},
        {Mode::RussianInput, "LOOK", "look|смотреть", true},
        {Mode::RussianInput, "<fpf", "база", true},
        {Mode::RussianInput, "{jkjl", "холод", true},
        {Mode::RussianInput, "'nj", "это", true},
        // One language only: the other language's letters never match.
        {Mode::RussianOnly, "stat", "stat|статус", false},
        {Mode::RussianOnly, "cnfn", "stat|статус", false},
        {Mode::RussianOnly, "STAT", "stat|статус", false},
        {Mode::RussianOnly, "стат", "stat|статус", true},
        {Mode::EnglishOnly, "стат", "stat|статус", false},
        {Mode::EnglishOnly, "ыефе", "stat|статус", false},
        {Mode::EnglishOnly, "stat", "stat|статус", true},
        // Without translitcmd or onelang nothing is corrected.
        {Mode::NoCorrection, "ыефе", "stat", false},
        {Mode::RussianNoCorrection, "cvjnhtnm", "смотреть", false},
        // A mobile stands for its master; without one it has no settings.
        {Mode::MobileAlone, "cvjnhtnm", "смотреть", false},
        {Mode::MobileAlone, "смотреть", "смотреть", true},
        {Mode::PetOfRussianInput, "cvjnhtnm", "смотреть", true},
    };
    KeywordCast cast;
    // A null input is printed as NULL, since a null char pointer must not be streamed.
    for (const auto& c : cases)
        EXPECT_EQ(keyword_matches(cast[c.mode], c.input, c.alternatives), c.expected)
            << "mode " << int(c.mode) << ", input " << (c.input ? c.input : "NULL") << ", alternatives "
            << c.alternatives;
}

// The '-' makes the cut visible: 5000 letters cut to 1023 equal the first alternative but are one
// short of the second. Without it the cut input would match both as their beginning.
TEST(Keywords, LongInputIsCutTo1023Characters)
{
    const std::string input(5000, 'a');
    const std::string exact = "-" + std::string(1023, 'a');
    const std::string longer = "-" + std::string(1024, 'a');
    EXPECT_TRUE(keyword_matches(nullptr, input.c_str(), exact.c_str()));
    EXPECT_FALSE(keyword_matches(nullptr, input.c_str(), longer.c_str()));
}

// With translitcmd the first character decides for the whole word: "1ыефе" and "Qwerty" begin with
// one that is not mapped and stay as they are, while "qWERTY" begins with a mapped one and becomes
// "йWERTY". With onelang the letters of the other language turn into '#', so they no longer match
// a keyword, and the punctuation keys change as for English input.
TEST(Keywords, CorrectionFollowsTheKeyMap)
{
    struct Case {
        Mode mode;
        const char* input;
        const char* expected;
    } const cases[] = {
        {Mode::EnglishInput, "йцукенгшщзхъ", "qwertyuiop[]"},
        {Mode::EnglishInput, "ФЫВАПРОЛДЖЭ", "ASDFGHJKL:\""},
        {Mode::EnglishInput, "ХЪЖЭБЮЁё№жэбю", "{}:\"<>~`#;',."},
        {Mode::EnglishInput, "\",.;:?/", "@?/$^&|"},
        {Mode::EnglishInput, "1ыефе", "1ыефе"},
        {Mode::RussianInput, "qwertyuiop", "йцукенгшщз"},
        {Mode::RussianInput, "[]{};:'\",<.>`~", "хъХЪжЖэЭбБюЮёЁ"},
        {Mode::RussianInput, "/?@#$^&|", ".,\"№;:?/"},
        {Mode::RussianInput, "Qwerty", "Qwerty"},
        {Mode::RussianInput, "qWERTY", "йWERTY"},
        {Mode::EnglishOnly, "ЁёЖжs\",.;:?/", "####s@?/$^&|"},
        {Mode::RussianOnly, "QqZzж\",.;:?/", "####ж@?/$^&|"},
        {Mode::NoCorrection, "ыефе", "ыефе"},
        {Mode::MobileAlone, "ыефе", "ыефе"},
    };
    KeywordCast cast;
    for (const auto& c : cases)
        EXPECT_EQ(corrected(cast[c.mode], c.input), c.expected) << "mode " << int(c.mode) << ", input " << c.input;
}

TEST(Keywords, EnglishAndRussianInputAreInverse)
{
    KeywordCast cast;
    CHAR_DATA* english = cast[Mode::EnglishInput];
    CHAR_DATA* russian = cast[Mode::RussianInput];
    // Only small letters are tried here, because Russian input leaves the Latin capitals as they
    // are.
    for (int c = 'a'; c <= 'z'; ++c) {
        EXPECT_NE(corrected(russian, c), char(c)) << char(c);
        EXPECT_EQ(corrected(english, corrected(russian, c)), char(c)) << char(c);
    }
    // These bytes are the small letters а to я in cp1251; ё lies apart from them and is checked on
    // its own below.
    for (int c = 0xE0; c <= 0xFF; ++c)
        EXPECT_EQ(corrected(russian, corrected(english, c)), char(c)) << c;
    EXPECT_EQ(corrected(russian, corrected(english, 0xB8)), char(0xB8)); // ё

    // Every other changed key goes back too, except the capitals that
    // Russian input leaves alone; and only the keys of the map change.
    int english_changes = 0, russian_changes = 0;
    // Starts at 1 because byte 0 would make an empty text.
    for (int c = 1; c < 256; ++c) {
        const char to_english = corrected(english, c);
        if (to_english != char(c)) {
            ++english_changes;
            // Й becomes 'Q', which Russian input keeps, so it cannot return. Punctuation does: '.'
            // becomes '/' and then '.' again.
            if (!(to_english >= 'A' && to_english <= 'Z')) {
                EXPECT_EQ(corrected(russian, to_english), char(c)) << c;
            }
        }
        const char to_russian = corrected(russian, c);
        // This direction needs no exception: '@' becomes '"', and English input turns that back
        // into '@'.
        if (to_russian != char(c)) {
            ++russian_changes;
            EXPECT_EQ(corrected(english, to_russian), char(c)) << c;
        }
    }
    // 33 letters in two cases make 66; № is counted apart and becomes '#'.
    EXPECT_EQ(english_changes, 66 + 1 + 7); // letters, №, punctuation
    EXPECT_EQ(russian_changes, 26 + 22);    // small letters, punctuation keys

    // Onelang turns different letters into the same '#', so there is no way back to check and only
    // the changed bytes are counted.
    int english_only_changes = 0, russian_only_changes = 0;
    for (int c = 1; c < 256; ++c) {
        english_only_changes += corrected(cast[Mode::EnglishOnly], c) != char(c);
        russian_only_changes += corrected(cast[Mode::RussianOnly], c) != char(c);
    }
    // One less than for English input, because № is not among the bytes changed here.
    EXPECT_EQ(english_only_changes, 66 + 7);
    // 26 Latin letters in both cases: unlike Russian input, this setting changes the capitals too.
    EXPECT_EQ(russian_only_changes, 52 + 7);
}

// Either name may be typed by its beginning, and last_match_exact tells whether it was typed in
// full. Unlike keyword_matches, a null word counts as a match here, though not an exact one.
TEST(Keywords, PairNames)
{
    const NAME_PAIR look = {"look", "смотреть"};
    const NAME_PAIR english_only = {"look", nullptr};
    // The word "a" begins "ab" and equals "a"; the row expects an inexact match, so the first name
    // must win without a look for a better fit in the second.
    const NAME_PAIR overlapping = {"ab", "a"}; // shows which name is tried first
    struct Case {
        const NAME_PAIR* pair;
        Mode mode;
        const char* word;
        bool matches, exact;
    } const cases[] = {
        {&look, Mode::Nobody, "lo", true, false},
        {&look, Mode::Nobody, "LOOK", true, true},
        {&look, Mode::Nobody, "смо", true, false},
        {&look, Mode::Nobody, "Смотреть", true, true},
        {&look, Mode::Nobody, "looks", false, false},
        {&look, Mode::Nobody, "", true, false},
        {&look, Mode::Nobody, nullptr, true, false},
        {&look, Mode::RussianInput, "cvjnhtnm", true, true},
        {&look, Mode::EnglishInput, "дщщл", true, true},
        {&look, Mode::RussianOnly, "look", false, false},
        {&english_only, Mode::Nobody, "смо", false, false},
        {&overlapping, Mode::Nobody, "a", true, false},
        {nullptr, Mode::Nobody, "look", false, false},
    };
    KeywordCast cast;
    for (const auto& c : cases) {
        // Rows without a match expect false, so they start from true and prove that the flag is
        // cleared on failure as well.
        last_match_exact = !c.exact; // a stale flag must not survive
        EXPECT_EQ(pair_name_matches(c.pair, cast[c.mode], c.word), c.matches) << (c.word ? c.word : "NULL");
        EXPECT_EQ(last_match_exact, c.exact) << (c.word ? c.word : "NULL");
    }
}

// The player's ruscmd setting picks the Russian name; a pair that lacks one gives its English name
// even to a Russian player.
TEST(Keywords, BilingualName)
{
    const NAME_PAIR look = {"look", "смотреть"};
    const NAME_PAIR no_russian = {"look", nullptr};
    const NAME_PAIR empty_russian = {"look", ""};
    Player russian(CONFIG_RUSCMD);
    Player english(0);
    EXPECT_STREQ(bilingual_name(&look, &russian.ch), "смотреть");
    EXPECT_STREQ(bilingual_name(&look, &english.ch), "look");
    EXPECT_STREQ(bilingual_name(&no_russian, &russian.ch), "look");
    EXPECT_STREQ(bilingual_name(&empty_russian, &russian.ch), "look");
}

// A follower takes the settings of its master, so the pet has the flags of russian_input. A mobile
// has none to give, alone or as a master, and the result is then 0, as it is for a null character.
TEST(Keywords, LayoutSettingsOfTheControllingPlayer)
{
    KeywordCast cast;
    CHAR_DATA follower_of_mobile;
    follower_of_mobile.master = &cast.mobile;
    EXPECT_EQ(layout_settings(nullptr), 0u);
    EXPECT_EQ(layout_settings(cast[Mode::RussianInput]), CONFIG_TRANSLITCMD | CONFIG_RUSCMD);
    EXPECT_EQ(layout_settings(cast[Mode::PetOfRussianInput]), CONFIG_TRANSLITCMD | CONFIG_RUSCMD);
    EXPECT_EQ(layout_settings(cast[Mode::MobileAlone]), 0u);
    EXPECT_EQ(layout_settings(&follower_of_mobile), 0u);
}

} // namespace
