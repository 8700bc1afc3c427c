// Deaths with the real program on the shipped world, over TCP, as new
// players meet them: one kills the vagrant behind the stable, reads the
// blows, the death cry and the experience, while a friend in the stable
// hears the cry, and finds the vagrant's coins in the corpse; another walks
// into the wolves' ravine, is killed by the grey wolf, wakes in the hall of
// the dead with 1 hit point, no affects and a third of his progress, and
// walks down to the altar.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const char* const STABLE_ROOM = "3055";
const char* const BACKYARD_NAME = "Задний двор конюшни";
const char* const RAVINE = "3073";
const char* const WAKING_HALL = "Чертог пробуждения";
const char* const ALTAR_ROOM_NAME = "У алтаря";
// A fight is over long before this: the fighters' levels and hit points
// leave one outcome, and a round comes every three seconds.
constexpr int FIGHT_MS = 120000;

class DeathOverTcp : public WorldOverTcp {};

TEST_F(DeathOverTcp, ANewPlayerKillsTheVagrantForItsCoins)
{
    for (const NewCharacter& c : {ALEX, BORIS}) {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    }
    // Close to the vagrant's level, so that the kill is worth experience,
    // with hit points enough to see the fight to its end and a blessing
    // that lands his blows (hit and damage roll).
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "5"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "HMV ", " 400 400 100 100 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "HMVP", "400 100 100"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Room", "Affect 0 -1 5 18 40 0 'bless'"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Room", "Affect 0 -1 5 19 10 0 'bless'"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Room", STABLE_ROOM));
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    expect_said(command(*alex, "east"), "Храмовая конюшня");
    expect_said(command(*alex, "east"), BACKYARD_NAME);
    boris->drain(200);
    expect_said(command(*alex, "kill vagrant"), "Ты атакуешь бродягу!");

    // The blows both ways, Alex's own ("Твой удар ...") and the vagrant's
    // on him, the experience, then the death cry.
    std::string fight = alex->expect("падает... и УМИРАЕТ.", FIGHT_MS);
    fight += alex->expect(GAME_PROMPT);
    expect_said(fight, "Тво");
    expect_said(fight, " тебя");
    expect_said(fight, "Ты получаешь ");
    expect_said(fight, " опыта.");
    EXPECT_NO_THROW(boris->expect("Ты слышишь чей-то предсмертный вопль."));

    const std::string look = command(*alex, "look");
    expect_said(look, "Труп бродяги лежит здесь.");
    EXPECT_EQ(plain(look).find(utf8("Оборванный бродяга")), std::string::npos) << visible(look);
    // A new player takes the coins himself (autogold).
    expect_said(fight, "из трупа бродяги");
    expect_said(command(*alex, "look in corpse"), "Ничего.");
}

TEST_F(DeathOverTcp, ANewPlayerKilledByTheWolfWakesAmongTheDead)
{
    // Gleb keeps his colours, so that the words of his death arrive as coded.
    ASSERT_NO_FATAL_FAILURE(make(GLEB));
    // Three hundred points into his level, a blessing of strength on him, a
    // few hit points, and in the ravine where the wolf waits.
    const long long level_start = saved_number(GLEB.name, "Exp");
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Exp ", " " + std::to_string(level_start + 300)));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "HMV ", " 3 20 100 100 100 100"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(GLEB.name, "Room", "Affect 0 30 5 1 2 0 'giant strength'"));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Room", RAVINE));
    // The wolf attacks whoever comes down and bites until he falls; it may
    // do so before the first prompt.
    TcpDialogue gleb(port_);
    gleb.choose_utf8_codepage();
    std::string death = gleb.log_in(GLEB.name, GLEB.password);
    const std::string killed = ansi("{wТы {Rубит{w!!{x");
    if (death.find(utf8(killed)) == std::string::npos)
        death += gleb.expect(killed, FIGHT_MS);
    expect_said(death, "волк");
    std::string woken = death.substr(death.find(utf8(killed)));
    if (woken.find(GAME_PROMPT) == std::string::npos)
        woken += gleb.expect(GAME_PROMPT);
    EXPECT_EQ(hit_points_in_prompt(woken), 1) << visible(woken);

    const std::string hall = command(gleb, "look");
    expect_said(hall, WAKING_HALL);
    expect_said(command(gleb, "down"), ALTAR_ROOM_NAME);
    gleb.say("quit");
    gleb.expect_closed();

    // A third of the progress is kept. A skill that improves by use in the
    // fight may add up to 20 points to it first, now and then.
    const long long kept = saved_number(GLEB.name, "Exp") - level_start;
    EXPECT_GE(kept, 100);
    EXPECT_LE(kept, (300 + 3 * 20) / 3);
    EXPECT_EQ(saved_number(GLEB.name, "Room"), 3054);
    EXPECT_EQ(read_file(player_file(GLEB.name)).find("giant strength"), std::string::npos);
}

} // namespace
