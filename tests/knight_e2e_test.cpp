// The knights' skills with the real program on the shipped world, over
// TCP: in the stable a knight takes the stance against several foes, picks
// up the dagger lying there and speaks to it; a fellow knight hears the
// words of the old weapon tongue, a paladin only the mockery of them, and
// the paladin himself, a spear from the stable in his hand, cannot speak to
// it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter KNE_KNIGHT{"Kirill", "Кирилл", "Secr3t", ""};
const NewCharacter KNE_PALADIN{"Boris", "Борис", "Secr3t", ""};
const char* const KNE_STABLE = "3055";
// The superclass flag letters of the player file's act word.
constexpr char KNE_KNIGHT_LETTER = 'k';
constexpr char KNE_PALADIN_LETTER = 'j';

// The text with every run of blanks and line ends made one space, so that a
// long message compares the same however it was wrapped.
std::string kne_flattened(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

class KnightOverTcp : public WorldOverTcp {
protected:
    // A character of the superclass in the stable, at the superclass skills'
    // level, without colours.
    void kne_prepare(const NewCharacter& c, char superclass_letter)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", superclass_letter, true));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", KNE_STABLE));
    }

    // The long message (cp1251) among what came, wrapped or not.
    static void kne_expect_message(const std::string& said, const std::string& cp1251)
    {
        const std::string wanted = kne_flattened(utf8(cp1251));
        EXPECT_NE(kne_flattened(plain(said)).find(wanted), std::string::npos) << wanted << " not in\n"
                                                                              << visible(said);
    }

    static std::string kne_seen(TcpDialogue& d, const std::string& cp1251)
    {
        try {
            return d.expect(cp1251);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
            return "";
        }
    }
};

TEST_F(KnightOverTcp, AKnightTakesTheStanceAndSpeaksToHisDagger)
{
    ASSERT_NO_FATAL_FAILURE(kne_prepare(KNE_KNIGHT, KNE_KNIGHT_LETTER));
    for (const char* skill : {"area attack", "weapon voice"})
        ASSERT_NO_FATAL_FAILURE(add_line_before(KNE_KNIGHT.name, "Sk", std::string("Sk 100 '") + skill + "'"));
    ASSERT_NO_FATAL_FAILURE(kne_prepare(VERA, KNE_KNIGHT_LETTER));
    ASSERT_NO_FATAL_FAILURE(kne_prepare(KNE_PALADIN, KNE_PALADIN_LETTER));
    auto vera = come_back(VERA);
    auto boris = come_back(KNE_PALADIN);
    auto kirill = come_back(KNE_KNIGHT);

    expect_said(command(*kirill, "multiattack"), "Теперь ты будешь наносить удары по нескольким противникам.");

    expect_said(command(*kirill, "get dagger"), "Ты берёшь кинжал.");
    command(*kirill, "wield dagger");
    vera->drain(200);
    boris->drain(200);
    kne_expect_message(command(*kirill, "voice"),
                       "Ты аккуратно проводишь кинжалом по ладони. Выступает кровь. Ты тщательно размазываешь её по "
                       "лезвию и, поднеся оружие к самым глазам, тихо шепчешь: \"Ну что, кинжальчик, вкусно? Ещё "
                       "хочешь? Тогда давай перережем пару глоток!\"");
    kne_expect_message(kne_seen(*vera, "пару глоток!\""),
                       "Кирилл аккуратно проводит кинжалом по ладони. Выступает кровь. Кирилл тщательно размазывает "
                       "её по лезвию и, поднеся оружие к самым глазам, тихо шепчет: \"Ну что, кинжальчик, вкусно? Ещё "
                       "хочешь? Тогда давай перережем пару глоток!\"");
    kne_expect_message(kne_seen(*boris, "тихо шепчет."),
                       "Кирилл аккуратно проводит кинжалом по ладони. Выступает кровь. Кирилл тщательно размазывает "
                       "её по лезвию и, поднеся оружие к самым глазам, что-то тихо шепчет.");

    // Only knights know the tongue of weapons.
    expect_said(command(*boris, "get spear"), "Ты берёшь копьё.");
    command(*boris, "wield spear");
    expect_said(command(*boris, "voice"), "Это умение доступно только для рыцарей.");
}

} // namespace
