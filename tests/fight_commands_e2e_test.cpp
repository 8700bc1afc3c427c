// The fighting commands with the real program on the shipped world, over
// TCP, in the rooms behind the stable: a thug attacked in the blind alley
// is joined by his fellow; a fighter trips over his own feet while a friend
// watches; a ninja leaps out of a fight and pays for it in experience; a
// god slays the vagrant and leaves his corpse, which a mortal cannot do.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter FCE_NINJA{"Nikita", "Никита", "Secr3t", ""};
const char* const FCE_STABLE_NAME = "Храмовая конюшня";
const char* const FCE_YARD = "3071";
const char* const FCE_ALLEY = "3074";
// The act flag letter of the ninjas in the player file.
constexpr char FCE_NINJA_LETTER = 'm';
// The assist service runs every 12 pulses (3 s): a fellow joins within one
// run, long before a second one would come.
constexpr int FCE_ONE_ASSIST_RUN_MS = 5000;

class FightCommandsOverTcp : public WorldOverTcp {
protected:
    // During a fight the rounds print their blows and prompts between the
    // commands: the answer is awaited rather than the next prompt.
    static std::string fce_answered(TcpDialogue& d, const std::string& line, const std::string& cp1251)
    {
        try {
            return d.answer(line, cp1251);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
            return "";
        }
    }

    static void fce_expect_seen(TcpDialogue& d, const std::string& cp1251, int timeout_ms = -1)
    {
        try {
            d.expect(cp1251, timeout_ms);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
        }
    }

    // A player without colours, with hit points enough to outlast a few
    // rounds of the town's mobiles, standing in the room.
    void fce_prepare(const NewCharacter& c, const char* room)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMV ", " 400 400 100 100 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", "400 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
    }
};

TEST_F(FightCommandsOverTcp, AThugsFellowJoinsTheFightWithinOneAssistRun)
{
    ASSERT_NO_FATAL_FAILURE(fce_prepare(ALEX, FCE_ALLEY));
    auto alex = come_back(ALEX);

    expect_said(command(*alex, "look"), "Угрюмый громила подпирает стену тупика.");
    // The second thug of the alley sides with his own kind; the gang's
    // leader, of another kind, stays out of it. The attack may come on the
    // very pulse of the rounds and the assists, and then the answer holds
    // the fellow's cry too.
    std::string joined = command(*alex, "kill thug");
    expect_said(joined, "Ты атакуешь громилу!");
    const char* const cry = "Громила вскрикивает и нападает!";
    if (plain(joined).find(utf8(cry)) == std::string::npos) {
        try {
            joined += alex->expect(cry, FCE_ONE_ASSIST_RUN_MS);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
        }
    }
    EXPECT_EQ(plain(joined).find(utf8("Главарь шайки вскрикивает")), std::string::npos) << visible(joined);
}

TEST_F(FightCommandsOverTcp, AFighterTripsOverHisOwnFeetBeforeAWitness)
{
    ASSERT_NO_FATAL_FAILURE(fce_prepare(ALEX, FCE_YARD));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "15"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Sk", "Sk 100 'trip'"));
    ASSERT_NO_FATAL_FAILURE(fce_prepare(BORIS, FCE_YARD));
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    boris->drain(200);
    expect_said(command(*alex, "trip alex"), "Ты растягиваешься на земле.");
    fce_expect_seen(*boris, "Алекс спотыкается о свои ноги!");
}

TEST_F(FightCommandsOverTcp, ANinjaLeapsOutOfAFightForTenExperience)
{
    // A ninja of the skills' level who knows the leap at its best, a warrior
    // by class (a thief may keep his experience when he runs).
    ASSERT_NO_FATAL_FAILURE(fce_prepare(FCE_NINJA, FCE_YARD));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(FCE_NINJA.name, "Act ", FCE_NINJA_LETTER, true));
    ASSERT_NO_FATAL_FAILURE(set_line(FCE_NINJA.name, "Levl", "40"));
    ASSERT_NO_FATAL_FAILURE(add_line_before(FCE_NINJA.name, "Sk", "Sk 100 'flee jump'"));
    // Well inside the fortieth level, so that the loss is not cut short.
    const long long level_start = saved_number(FCE_NINJA.name, "Exp");
    const long long experience = level_start * 40 + 300;
    ASSERT_NO_FATAL_FAILURE(set_line(FCE_NINJA.name, "Exp ", " " + std::to_string(experience)));
    ASSERT_NO_FATAL_FAILURE(make(GLEB));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "107"));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Room", FCE_YARD));
    auto gleb = come_back(GLEB);
    auto nikita = come_back(FCE_NINJA);

    expect_said(command(*nikita, "flee"), "Ты не воюешь в данный момент.");

    // The vagrant is set on the ninja, who has struck no blow of his own
    // and has no lag to wait out.
    nikita->drain(200);
    gleb->say("force vagrant kill nikita");
    fce_expect_seen(*nikita, "Бродяга атакует тебя!");
    nikita->say("flee west");
    std::string fled;
    try {
        fled = nikita->expect(FCE_STABLE_NAME);
    } catch (const DialogueBroken& broken) {
        ADD_FAILURE() << broken.what();
    }
    expect_said(fled, "Ты делаешь гигантский прыжок, уходя из-под ударов!");
    expect_said(fled, "Ты спасаешься бегством!");
    nikita->drain(200);

    nikita->say("quit");
    nikita->expect_closed();
    EXPECT_EQ(saved_number(FCE_NINJA.name, "Exp"), experience - 10);
}

TEST_F(FightCommandsOverTcp, AGodSlaysTheVagrantAndTheCorpseStays)
{
    ASSERT_NO_FATAL_FAILURE(fce_prepare(BORIS, FCE_YARD));
    ASSERT_NO_FATAL_FAILURE(make(GLEB));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(GLEB.name, "Act ", 'T', false));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "107"));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Room", FCE_YARD));
    auto boris = come_back(BORIS);
    auto gleb = come_back(GLEB);

    // The command is the gods' alone.
    expect_said(command(*boris, "slay vagrant"), "Чего?");

    boris->drain(200);
    expect_said(command(*gleb, "slay vagrant"), "Ты хладнокровно убиваешь бродягу!");
    fce_expect_seen(*boris, "Глеб хладнокровно убивает бродягу!");
    const std::string look = command(*gleb, "look");
    expect_said(look, "Труп бродяги лежит здесь.");
    EXPECT_EQ(plain(look).find(utf8("Оборванный бродяга")), std::string::npos) << visible(look);
}

} // namespace
