// The protective spells with the real program on the shipped world, over
// TCP: a warrior of level 30 by the altar wraps himself in the white aura
// of sanctuary, swells with a giant's strength, rises into the air and
// puts on magical armour, and each spell cast a second time only tells
// him that he has it already.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter PSE_CASTER{"Miron", "Мирон", "Secr3t", ""};

// A warrior reaches all four by the thirtieth level.
const char* const PSE_SPELLS[] = {"sanctuary", "giant strength", "fly", "armor"};

class ProtectSpellsOverTcp : public WorldOverTcp {
protected:
    // The caster test character: level 30, the four spells at their best,
    // mana for casting each twice; colours on, as a new player has them.
    void make_caster()
    {
        const std::string& name = PSE_CASTER.name;
        ASSERT_NO_FATAL_FAILURE(make(PSE_CASTER));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "Levl", "30"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "HMV ", " 300 300 500 500 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(name, "HMVP", "300 500 100"));
        for (const char* spell : PSE_SPELLS)
            ASSERT_NO_FATAL_FAILURE(add_line_before(name, "Sk", std::string("Sk 100 '") + spell + "'"));
    }

    // The text, colours as the terminal receives them, holds the line
    // (cp1251, colour codes of the texts).
    static void expect_coloured(const std::string& said, const std::string& cp1251)
    {
        const std::string wanted = utf8(ansi(cp1251));
        EXPECT_NE(said.find(wanted), std::string::npos) << visible(wanted) << " not in\n" << visible(said);
    }
};

TEST_F(ProtectSpellsOverTcp, EachSpellTakesHoldOnceAndTheSecondCastSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(make_caster());
    auto miron = come_back(PSE_CASTER);

    expect_coloured(command(*miron, "cast sanctuary"), "Ты окружаешься {Wбелой аурой{w.");
    expect_coloured(command(*miron, "cast sanctuary"), "Тебя уже окружает {Wбелая аура{w.");

    expect_said(command(*miron, "cast 'giant strength'"), "Твои мускулы дрожат от избытка силы!");
    expect_said(command(*miron, "cast 'giant strength'"), "Ты не можешь стать ещё сильнее!");

    expect_said(command(*miron, "cast fly"), "Ты взлетаешь.");
    expect_said(command(*miron, "cast fly"), "Ты уже можешь летать.");

    expect_said(command(*miron, "cast armor"), "Ты чувствуешь, как что-то защищает тебя.");
    // The "H" of the text is a Latin letter.
    expect_said(command(*miron, "cast armor"), "Hа тебе уже есть магическая защита.");
}

} // namespace
