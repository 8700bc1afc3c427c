// Casting with the real program on the shipped world, over TCP, as a new
// player tries it: a new mage walks to the school below the temple square,
// practises armor and casts it until it works while a cleric watches, then
// learns and casts it too; and the casts that are refused cost nothing.
// The rolls cannot be forced here, so the casts go on until each outcome
// has been seen, within a bound.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter CAST_MAGE{"Alex", "Алекс", "Secr3t", "", "mage"};
const NewCharacter CAST_CLERIC{"Boris", "Борис", "Secr3t", "", "cleric"};

const char* const CAST_SCHOOL = "Школа";
const char* const CAST_STABLE = "Храмовая конюшня";
const char* const CAST_YARD = "Задний двор конюшни";
const char* const CAST_LOST_FOCUS = "Ты не смог сосредоточиться.";
const char* const CAST_PROTECTED = "Ты чувствуешь, как что-то защищает тебя.";
// The first letter is a Latin "H".
const char* const CAST_ALREADY_PROTECTED = "Hа тебе уже есть магическая защита.";

// The end of every prompt in the bytes sent: the prompt of new players
// shows mana before it.
const char* const CAST_PROMPT_END = "mv ";

// Whether the text, its colour codes left out, holds the cp1251 words.
bool cast_text_has(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

// Whether the line comes to the watcher within a few of his prompts; the
// names in it are coloured, so the text is compared without colours.
bool cast_heard(TcpDialogue& d, const char* cp1251)
{
    std::string text;
    try {
        for (int prompts = 0; prompts < 30; ++prompts) {
            text += d.expect(CAST_PROMPT_END);
            if (cast_text_has(text, cp1251))
                return true;
        }
    } catch (const DialogueBroken& broken) {
        text += broken.what();
    }
    ADD_FAILURE() << utf8(cp1251) << " not heard in\n" << visible(text);
    return false;
}

// What one typed line brought: the text up to the prompt after its answer,
// and the mana of the prompts before and after.
struct CastTry {
    std::string text;
    int mana_before = -1;
    int mana_after = -1;
};

class CastOverTcp : public WorldOverTcp {
protected:
    // The line typed once the wait of the last command is over (an empty
    // line is answered by a prompt only then), so that no pulse of
    // regeneration but the line's own falls between the two prompts. Other
    // prompts (a tick, a greeting) may come first: the answer is read up
    // to the prompt after one of the awaited texts.
    static CastTry typed(TcpDialogue& d, const std::string& line, std::initializer_list<const char*> awaited)
    {
        CastTry result;
        // What is left of the last prompt goes first.
        d.drain(100);
        d.say("");
        result.mana_before = mana_in_prompt(d.expect(CAST_PROMPT_END));
        d.say(line);
        for (int prompts = 0; prompts < 4; ++prompts) {
            try {
                result.text += d.expect(CAST_PROMPT_END);
            } catch (const DialogueBroken& broken) {
                ADD_FAILURE() << line << ": " << broken.what();
                return result;
            }
            for (const char* text : awaited)
                if (cast_text_has(result.text, text)) {
                    result.mana_after = mana_in_prompt(result.text);
                    return result;
                }
        }
        ADD_FAILURE() << line << " was not answered as awaited:\n" << visible(result.text);
        return result;
    }

    // Practises armor at the school until the sessions are spent or it is
    // known as well as a teacher can teach it.
    static void practise_armor(TcpDialogue& d)
    {
        const std::string first = command(d, "practice armor");
        expect_said(first, "Ты практикуешься в броне.");
        for (int sessions = 1; sessions < 10; ++sessions) {
            const std::string more = command(d, "practice armor");
            if (cast_text_has(more, "У тебя не осталось сессий практики.") || cast_text_has(more, "Ты теперь знаешь броню"))
                return;
            ASSERT_TRUE(cast_text_has(more, "Сейчас ты знаешь броню на ")) << visible(more);
        }
        FAIL() << "the practice sessions do not run out";
    }
};

// Alex, a new mage, and Boris, a new cleric, both made with the standard
// set of skills, walk from the altar down to the school.
TEST_F(CastOverTcp, ANewMageAndANewClericLearnArmorAtTheSchoolAndCastIt)
{
    ASSERT_NO_FATAL_FAILURE(make(CAST_MAGE));
    ASSERT_NO_FATAL_FAILURE(make(CAST_CLERIC));
    auto alex = come_back(CAST_MAGE);
    auto boris = come_back(CAST_CLERIC);
    for (TcpDialogue* d : {alex.get(), boris.get()}) {
        command(*d, "north");
        // The attendant in the square greets a newcomer: let him finish.
        d->drain(1000);
        expect_said(command(*d, "down"), CAST_SCHOOL);
    }
    ASSERT_NO_FATAL_FAILURE(practise_armor(*alex));
    boris->drain(300);

    // Every try speaks the words, whatever its roll; a failure costs half of
    // the 1 mana a level-1 cast costs, which is nothing. Regeneration only
    // adds mana, so a prompt may show more than the cast left, never less.
    bool failed = false;
    bool protected_once = false;
    bool paid_exactly = false;
    bool already = false;
    int tries = 0;
    for (; tries < 60 && !(failed && protected_once && paid_exactly && already); ++tries) {
        const CastTry cast = typed(*alex, "cast armor", {CAST_LOST_FOCUS, CAST_PROTECTED, CAST_ALREADY_PROTECTED});
        ASSERT_GT(cast.mana_before, 0) << visible(cast.text);
        ASSERT_GT(cast.mana_after, 0) << visible(cast.text);
        EXPECT_FALSE(cast_text_has(cast.text, "бормочет")) << visible(cast.text);
        EXPECT_TRUE(cast_heard(*boris, "Алекс бормочет 'abrazak'.")) << "try " << tries;
        if (cast_text_has(cast.text, CAST_LOST_FOCUS)) {
            failed = true;
            EXPECT_GE(cast.mana_after, cast.mana_before) << "a failure paid mana:\n" << visible(cast.text);
            continue;
        }
        EXPECT_GE(cast.mana_after, cast.mana_before - 1) << "a success paid more than 1:\n" << visible(cast.text);
        paid_exactly = paid_exactly || cast.mana_after == cast.mana_before - 1;
        if (cast_text_has(cast.text, CAST_PROTECTED)) {
            // A success more than fifteen seconds after the last one renews
            // the armour (it would last longer): on a slow machine failures
            // in between may take that long.
            protected_once = true;
        } else {
            EXPECT_TRUE(protected_once) << "already protected before the first success:\n" << visible(cast.text);
            already = true;
        }
    }
    EXPECT_TRUE(failed) << "no failure in " << tries << " tries";
    EXPECT_TRUE(protected_once) << "no success in " << tries << " tries";
    EXPECT_TRUE(paid_exactly) << "no success paid 1 mana in " << tries << " tries";
    EXPECT_TRUE(already) << "no second success in " << tries << " tries";

    // The cleric learns the same spell there and casts it on himself.
    ASSERT_NO_FATAL_FAILURE(practise_armor(*boris));
    bool cleric_protected = false;
    for (int cleric_tries = 0; cleric_tries < 30 && !cleric_protected; ++cleric_tries) {
        const CastTry cast = typed(*boris, "колдовать броня", {CAST_LOST_FOCUS, CAST_PROTECTED});
        cleric_protected = cast_text_has(cast.text, CAST_PROTECTED);
    }
    EXPECT_TRUE(cleric_protected);
    EXPECT_TRUE(cast_heard(*alex, "Борис бормочет 'abrazak'."));
}

// Casts refused before the roll: no mana is paid, and the mobile behind the
// stable is not drawn into a fight by a spell its caster does not know.
TEST_F(CastOverTcp, RefusedCastsCostNothing)
{
    ASSERT_NO_FATAL_FAILURE(make(CAST_MAGE));
    auto alex = come_back(CAST_MAGE);

    struct Case {
        const char* walk; // the direction taken first, or nothing
        const char* where;
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {nullptr, nullptr, "cast", "Колдовать что, на кого?"},
        {nullptr, nullptr, "колдовать", "Колдовать что, на кого?"},
        {nullptr, nullptr, "cast qwerty", "Это не заклинание."},
        // Known to mages from level 22.
        {nullptr, nullptr, "cast fireball", "Ты не знаешь такого заклинания."},
        {"east", CAST_STABLE, "cast 'magic missile' horse", "Не в этой комнате."},
        {"east", CAST_YARD, "cast fireball vagrant", "Ты не знаешь такого заклинания."},
        // Nobody to fight, so no victim.
        {nullptr, nullptr, "cast 'magic missile'", "Не указан персонаж."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.walk)
            expect_said(command(*alex, c.walk), c.where);
        const CastTry cast = typed(*alex, c.line, {c.answer});
        EXPECT_GT(cast.mana_before, 0) << visible(cast.text);
        EXPECT_EQ(cast.mana_after, cast.mana_before) << visible(cast.text);
    }
    const std::string look = command(*alex, "look");
    expect_said(look, CAST_YARD);
    EXPECT_FALSE(cast_text_has(look, "сражается")) << visible(look);
}

} // namespace
