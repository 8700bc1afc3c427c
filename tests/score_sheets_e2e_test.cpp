// The additional sheet, the resistances and the worth line of a fixed
// character, with the real program on the shipped world over TCP.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

class SheetsOverTcp : public WorldOverTcp {
protected:
    // Alex without colour and without the pager, with fixed money,
    // experience and alignment, and enemies who remember each other.
    void prepare()
    {
        ASSERT_NO_FATAL_FAILURE(make(ALEX));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(ALEX.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Scro", "0"));
        ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Gold", "20"));
        ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Silv", "100"));
        ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Exp ", " 2500"));
        ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "2"));
        ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Alig", "-350"));
        ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Gold", "Remember Boris Vera Gleb~"));
        ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Gold", "RememberBy Vera~"));
    }
};

// The command's answer starts with the text (UTF-8).
void expect_starts_with(const std::string& said, const std::string& text)
{
    EXPECT_EQ(said.substr(0, text.size()), text) << visible(said);
}

TEST_F(SheetsOverTcp, WorthTellsTheMoneyAndTheExperience)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    auto alex = come_back(ALEX);
    expect_starts_with(command(*alex, "worth"),
                       utf8("У тебя 20 золотых и 100 серебряных монет, 2500 опыта (exp) (500 опыта до уровня).\r\n"));
}

// Every kind has an empty column on the shipped human; magic stands apart
// after an empty line.
TEST_F(SheetsOverTcp, ResistanceListsEveryKindAndMagicApart)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    auto alex = come_back(ALEX);
    std::string expected = "    Тип урона     Сопротивление (%)   Урон заклинаниями\r\n";
    for (const char* kind : {"удар", "укол", "рубящий", "белая", "чёрная", "огонь", "холод", "вода", "кислота",
                             "земля", "воздух", "электричество", "яд", "болезнь", "боль", "разум", "чары", "энергия",
                             "свет", "звук"}) {
        char line[80];
        snprintf(line, sizeof line, "%-16s%32s\r\n", kind, "");
        expected += line;
    }
    expected += "\n\rмагия" + std::string(11 + 32, ' ') + "\r\n";
    expect_starts_with(command(*alex, "resistance"), utf8(expected));
}

TEST_F(SheetsOverTcp, OscoreShowsTheAccountTimesAndTheRememberedNames)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    auto alex = come_back(ALEX);
    const std::string said = command(*alex, "oscore");

    // Times are the clock's; the rest is fixed.
    const std::string when = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} {16}";
    const std::string sheet = std::string("      /~{65}/~~\\\\\r\n") +
                              "     \\|   Дополнительные сведения {39}\\|____\\|\r\n"
                              "     \\|(\\+---){16}\\+\\|\r\n"
                              "     \\| Время игры, часов: 0 {44}\\|\r\n"
                              "     \\| Предыдущий вход  : " + when + "     \\|\r\n"
                              "     \\| Нынешний вход    : " + when + "     \\|\r\n"
                              "     \\| Предыдущий адрес : 127\\.0\\.0\\.1 {31}     \\|\r\n"
                              "     \\| Нынешний адрес   : 127\\.0\\.0\\.1 {31}     \\|\r\n"
                              "     \\| Очков опыта \\(exp\\): 2500 {41}\\|\r\n"
                              "     \\| Дата рождения    : " + when + "     \\|\r\n"
                              "     \\| Репутация \\(align\\): -350 {41}\\|\r\n"
                              "     \\| Ты помнишь       : Boris Vera Gleb {29} \\|\r\n"
                              "     \\| Тебя помнят      : Vera {40} \\|\r\n"
                              "  /~{64}/   \\|\r\n"
                              "  \\\\_{64}\\\\__/\r\n";
    EXPECT_TRUE(std::regex_search(said, std::regex("^" + utf8(sheet)))) << visible(said);
}

} // namespace
