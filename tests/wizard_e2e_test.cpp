// A wizard with the real program on the shipped world, over TCP: he turns
// his silent casting on and off, then lights burning grounds under the
// guard of the shepherds' lane. A second fire lit at once, at no higher
// level, adds nothing; the fire burns the guard round after round and goes
// out when its time is over.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter WZE_CASTER{"Ivan", "Иван", "Secr3t", "", "mage"};

// The act flag letter of the wizards in the player file.
constexpr char WZE_ACT_LETTER = 'l';
// The shepherds' lane off the temple square, where the town guard stands:
// sturdy enough to outlast the whole fire.
const char* const WZE_LANE = "3063";
const char* const WZE_CAST = "cast 'burning grounds' guard";
const char* const WZE_NO_GROWTH = "Тебе не удалось усилить свою магию.";
const char* const WZE_PROLONGED = "Ты продлил свои чары.";
const char* const WZE_OUT = "Огонь, на котором ты поджаривал стражника, гаснет.";
// More than a fight round, so that the quick-action reserve pays a cast's
// whole lag.
constexpr int WZE_IDLE_MS = 3500;

size_t wiz_count_lines_with(const std::string& text, const std::string& a, const std::string& b)
{
    size_t count = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos)
            ++count;
        start = end + 1;
    }
    return count;
}

class WizardOverTcp : public WorldOverTcp {
protected:
    // A wizard of the spells' level who knows burning grounds, whispering
    // and concentration at their best, with life and mana to spare.
    void prepare_wizard()
    {
        ASSERT_NO_FATAL_FAILURE(make(WZE_CASTER));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(WZE_CASTER.name, "Act ", WZE_ACT_LETTER, true));
        ASSERT_NO_FATAL_FAILURE(set_line(WZE_CASTER.name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(WZE_CASTER.name, "Attr", "13 25 25 13 13"));
        ASSERT_NO_FATAL_FAILURE(set_line(WZE_CASTER.name, "HMV ", " 3000 3000 1000 1000 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(WZE_CASTER.name, "HMVP", "3000 1000 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(WZE_CASTER.name, "Room", WZE_LANE));
        for (const char* skill : {"burning grounds", "whisper", "concentration"})
            ASSERT_NO_FATAL_FAILURE(add_line_before(WZE_CASTER.name, "Sk", std::string("Sk 100 '") + skill + "'"));
    }

    // What comes (colours taken out) until the text (cp1251) has come, or
    // the time is over; added to `seen`.
    static bool until_text(TcpDialogue& d, const char* cp1251, int timeout_ms, std::string& seen)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        const size_t from = seen.size();
        while (std::chrono::steady_clock::now() < deadline) {
            seen += plain(d.next_bytes(100));
            if (seen.find(utf8(cp1251), from) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(WizardOverTcp, WhisperTogglesAndBurningGroundsBurnsTheGuardUntilItGoesOut)
{
    ASSERT_NO_FATAL_FAILURE(prepare_wizard());
    auto ivan = come_back(WZE_CASTER);

    expect_said(command(*ivan, "whisper"), "Теперь ты пытаешься произносить заклинания мысленно.");
    expect_said(command(*ivan, "whisper"), "Теперь ты произносишь заклинания голосом.");

    // Two casts one after the other, the first without lag: the second
    // comes before a fight round has shortened the fire, so it can neither
    // raise the level nor lengthen the time. Should a round fall between
    // the two, the fire was only prolonged: try again once rested.
    std::string fight;
    bool refused = false;
    for (int tries = 0; tries < 3 && !refused; ++tries) {
        ivan->drain(WZE_IDLE_MS);
        ivan->say(WZE_CAST);
        ivan->say(WZE_CAST);
        std::string answers;
        refused = until_text(*ivan, WZE_NO_GROWTH, 6000, answers);
        fight += answers;
        if (!refused) {
            ASSERT_NE(answers.find(utf8(WZE_PROLONGED)), std::string::npos) << visible(answers);
        }
    }
    EXPECT_TRUE(refused) << visible(fight);
    EXPECT_NE(fight.find(utf8("Запахло жареным.")), std::string::npos) << visible(fight);

    // The fire lasts half the caster's level in seconds, a round taking 3.
    ASSERT_TRUE(until_text(*ivan, WZE_OUT, 45000, fight)) << visible(fight);
    const std::string burnt = fight.substr(0, fight.find(utf8(WZE_OUT)));
    EXPECT_GE(wiz_count_lines_with(burnt, utf8("орящая земля"), utf8("стражник")), 2u) << visible(fight);
}

} // namespace
