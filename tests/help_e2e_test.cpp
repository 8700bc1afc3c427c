// Help and the fixed texts with the real program on the shipped world.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace help_e2e {

// Drives the running server over TCP as two characters, one of them raised to immortal, and looks
// for expected phrases in the replies. The mortal reader tries the help search and the public
// texts, and the immortal keeper then asks for the text reserved to his rank. The language of the
// first reply decides which command word the later checks expect.
const NewCharacter HELP_READER{"Savva", "Савва", "Secr3t", ""};
const NewCharacter HELP_KEEPER{"Foma", "Фома", "Imm0rtal", ""};

using HelpOverTcp = WorldOverTcp;

TEST_F(HelpOverTcp, PlayersFindEntriesAndReadTheFixedTexts)
{
    // A fatal failure inside a helper only leaves that helper, so without this wrapper the test
    // would go on with a character that was never made.
    ASSERT_NO_FATAL_FAILURE(make(HELP_READER));
    ASSERT_NO_FATAL_FAILURE(make_pathfinder_immortal(HELP_KEEPER));
    auto reader = come_back(HELP_READER);

    const std::string summary = command(*reader, "help");
    EXPECT_TRUE(plain_holds(summary, "Для начала набери:") || plain_holds(summary, "To begin with, type:"))
        << summary;
    // The numbered list repeats the command in the reader's language, so the word is taken from
    // the reply and not assumed.
    const bool russian = plain_holds(summary, "Для начала набери:");
    const std::string word = russian ? "справка" : "help";

    // "ru" begins a word of three entries and equals none of them.
    const std::string list = command(*reader, "help ru");
    expect_said(list, "На данное слово найдены следующие подсказки:");
    expect_said(list, word + " 1.ru --> rus_motd");
    expect_said(list, word + " 2.ru --> rules");
    expect_said(list, word + " 3.ru --> rus_summary");
    expect_said(list, "Можно вызывать помощь с номером - например: " + word + " 1.ru");
    expect_said(command(*reader, "help 2.ru"), "Правила мира");
    expect_said(command(*reader, "help nosuchtopic"), "На слово nosuchtopic подсказок нет.");

    expect_said(command(*reader, "motd"), "Добро пожаловать в мир ZUR!");
    expect_said(command(*reader, "rules"), "Правила мира");
    expect_said(command(*reader, "wizlist"), "Бессмертные мира");
    expect_said(command(*reader, "credits"), "Благодарности");
    // The reader is mortal, so naming the entry in a help search must not reveal it.
    EXPECT_FALSE(plain_holds(command(*reader, "help imotd"), "Добро пожаловать, Бессмертный."));

    auto keeper = come_back(HELP_KEEPER);
    const std::string imotd = command(*keeper, "imotd");
    expect_said(imotd, "Уровень доступа: 102.");
    expect_said(imotd, "Добро пожаловать, Бессмертный.");
    expect_said(imotd, "Ревизия сервера: 2900");
}

} // namespace help_e2e
