// A player kill with the real program on the shipped world, over TCP: two
// players of PK group 3 attack a third in the bell-ringer's house, and the
// finger the killer takes lists the two of them under the killer's allies
// and the dead one alone under hers.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/player_killing_over_tcp.h"

namespace fair_e2e {

const char* const FAIR_E2E_ROOM = "3064"; // no safe room, nobody else in it
// The victim's few hit points go within a few rounds of two attackers.
constexpr int FAIR_E2E_FIGHT_MS = 120000;

class FairBattlesOverTcp : public PlayerKillingOverTcp {
protected:
    void fair_prepare(const NewCharacter& c, int hit_points) { make_fighter(c, hit_points, FAIR_E2E_ROOM); }

    // The attack, waited for through the blows and prompts of the fight.
    static void fair_attack(TcpDialogue& d)
    {
        try {
            d.answer("kill vera", "Ты атакуешь Веру!");
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
        }
    }
};

TEST_F(FairBattlesOverTcp, TwoKillersOfOneSideListEachOtherAsAllies)
{
    // Both attackers land their blows (the blessing's hit roll) and outlast
    // Vera's.
    for (const NewCharacter& c : {ALEX, BORIS}) {
        ASSERT_NO_FATAL_FAILURE(fair_prepare(c, 400));
        ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Room", "Affect 0 -1 5 18 40 0 'bless'"));
    }
    ASSERT_NO_FATAL_FAILURE(fair_prepare(VERA, 40));
    auto vera = come_back(VERA);
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    fair_attack(*alex);
    fair_attack(*boris);

    // One of the two cuts off her finger.
    const char* const taken = "палец Веры в качестве трофея.";
    std::string alex_saw;
    std::string boris_saw;
    try {
        alex_saw = alex->expect(taken, FAIR_E2E_FIGHT_MS);
        alex_saw += alex->expect(GAME_PROMPT);
        boris->drain(500);
    } catch (const DialogueBroken& broken) {
        FAIL() << broken.what();
    }
    const bool alex_killed = line_has(alex_saw, {"отрезаешь палец Веры"});
    TcpDialogue& killer = alex_killed ? *alex : *boris;
    const char* const killer_genitive = alex_killed ? "Алекса" : "Бориса";

    const std::string finger = command(killer, "look finger");
    EXPECT_TRUE(line_has(finger, {"Палец Веры, убит"})) << visible(finger);
    const std::string allies = alex_killed ? "Алекс, Борис." : "Борис, Алекс.";
    const std::string text = plain(finger);
    const size_t killer_allies = text.find(utf8("Союзники " + std::string(killer_genitive) + ":"));
    ASSERT_NE(killer_allies, std::string::npos) << visible(finger);
    EXPECT_EQ(text.find(utf8(allies), killer_allies), text.find('\n', killer_allies) + 1) << visible(finger);
    const size_t victim_allies = text.find(utf8("Союзники Веры:"));
    ASSERT_NE(victim_allies, std::string::npos) << visible(finger);
    EXPECT_EQ(text.find(utf8("Вера."), victim_allies), text.find('\n', victim_allies) + 1) << visible(finger);
    EXPECT_EQ(text.find(utf8("Другие участники боя")), std::string::npos) << visible(finger);
}

} // namespace fair_e2e
