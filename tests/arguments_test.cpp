#include "arguments.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SplitFirstWord, Words)
{
    struct Case {
        const char* text;
        const char* word;
        const char* rest;
    };
    const Case cases[] = {
        {"get sword", "get", "sword"},
        {"  \t\r\nget   sword  ", "get", "sword  "},
        {"'long sword' bag", "long sword", "bag"},
        {"\"quoted 'inner'\" x", "quoted 'inner'", "x"},
        {"'never closed", "never closed", ""},
        {"tab\tinside word", "tab\tinside", "word"},
        {"КаПс слово", "КаПс", "слово"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        char text[64];
        char word[64];
        strcpy(text, c.text);
        const char* rest = split_first_word(text, word);
        EXPECT_STREQ(word, c.word) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

TEST(SplitFirstWord, NullTextAndShortBuffer)
{
    char word[4] = "xyz";
    EXPECT_EQ(split_first_word(nullptr, word), nullptr);
    EXPECT_STREQ(word, "");

    char text[] = "abcdefgh rest";
    EXPECT_STREQ(split_first_word(text, word), "rest");
    EXPECT_STREQ(word, "abc");
}

TEST(IsNumberText, SignsAndDigits)
{
    const std::pair<const char*, bool> cases[] = {
        {"12", true}, {"+7", true}, {"-0", true}, {"-", true}, {"", false},
        {"1a", false}, {" 1", false}, {nullptr, false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(is_number_text(text), expected) << (text ? text : "null");
}

} // namespace
