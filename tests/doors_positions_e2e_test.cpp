// Doors, furniture, prayer, scanning and hiding with the real program on
// the shipped world, over TCP: the bell-ringer's house west of the square
// with its door, chest, bench and bed, the cellar and the yard behind it
// with the watchman by the shed.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Plays short scenes on a running server with one to three characters connected at once. Each test
// first creates its characters and sets their saved lines through dpe_prepare, then logs them in
// with come_back, and only then sends commands. The answer to the sender is checked with
// expect_said, and what another player witnesses is checked on that player's connection with
// dpe_seen. Steps within a test build on each other, since doors, keys and positions carry over
// from one command to the next.
const char* const DPE_TEMPLE = "3001";
// Room numbers are kept as strings because dpe_prepare writes them straight into the character's
// Room line.
const char* const DPE_HOUSE = "3064";
const char* const DPE_YARD = "3086";

class DoorsPositionsOverTcp : public WorldOverTcp {
protected:
    // A player without colours, rested, standing in the room.
    void dpe_prepare(const NewCharacter& c, const char* room)
    {
        // A fatal failure inside a helper only returns from that helper. The wrapper stops this
        // function too, and the tests wrap dpe_prepare for the same reason.
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
        // The known starting values matter later: the prayer test expects 100 movement points to
        // become 50.
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMV ", " 400 400 100 100 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", "400 100 100"));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
    }

    // Turns a broken dialogue into a non-fatal failure, so the rest of the scene still runs and
    // reports.
    static void dpe_seen(TcpDialogue& d, const std::string& cp1251)
    {
        try {
            d.expect(cp1251);
        } catch (const DialogueBroken& broken) {
            ADD_FAILURE() << broken.what();
        }
    }
};

TEST_F(DoorsPositionsOverTcp, TheBellRingersDoorOpensClosesAndLocksOnBothSides)
{
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(ALEX, SQUARE));
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(BORIS, DPE_HOUSE));
    // Both must be connected before the first command, or Boris would miss what happens to the
    // door.
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    expect_said(command(*alex, "open дверь"), "Ты открываешь дверь.");
    dpe_seen(*boris, "Ты видишь, что дверь кто-то открыл.");
    expect_said(command(*alex, "close west"), "Ты закрываешь дверь.");
    dpe_seen(*boris, "Кто-то закрыл дверь.");
    // Alex has no key yet; the same door is locked from the other side once Boris has picked it
    // up.
    expect_said(command(*alex, "lock west"), "У тебя нет ключа от этой двери.");

    // The key lies in the house.
    command(*boris, "get ключ");
    // East from the house and west from the square are one door, so Boris's lock must stop Alex.
    expect_said(command(*boris, "lock east"), "Ты запираешь дверь.");
    expect_said(command(*alex, "open west"), "Эта дверь заперта.");
    expect_said(command(*boris, "unlock east"), "Ты отпираешь дверь.");
    expect_said(command(*boris, "open east"), "Ты открываешь дверь.");
    expect_said(command(*boris, "east"), SQUARE_NAME);
    dpe_seen(*alex, "Борис");
}

TEST_F(DoorsPositionsOverTcp, TheChestTheBenchAndTheBed)
{
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(ALEX, DPE_HOUSE));
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(BORIS, DPE_HOUSE));
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    // Establishes that the chest starts locked, so the later unlocking proves the cellar key
    // works.
    expect_said(command(*alex, "open сундук"), "Тут заперто.");
    // Its key lies in the cellar, whose door opens only from inside.
    command(*alex, "down");
    command(*alex, "get ключ");
    expect_said(command(*alex, "open east"), "Ты открываешь дверцу.");
    command(*alex, "east");
    // Alex lacks the skill, so he is refused before the watchman matters; the thief below gets the
    // watchman's refusal at the north door.
    expect_said(command(*alex, "pick north"), "Ты не умеешь вскрывать замки.");
    expect_said(command(*alex, "west"), "Дом звонаря");
    expect_said(command(*alex, "unlock сундук"), "Ты отпираешь сундук.");
    expect_said(command(*alex, "open сундук"), "Ты открываешь сундук.");
    expect_said(command(*alex, "close сундук"), "Ты закрываешь сундук.");
    expect_said(command(*alex, "lock сундук"), "Ты запираешь сундук.");

    expect_said(command(*alex, "sit скамья"), "Ты садишься на скамью.");
    dpe_seen(*boris, "Алекс садится на скамью.");
    // Alex already fills the bench, so a second sitter is turned away.
    expect_said(command(*boris, "sit скамья"), "Тут нет места.");
    // Sitting and resting answer each other: only the seat would change.
    expect_said(command(*alex, "rest"), "Ты уже сидишь.");
    // He has to get up first, because rest is refused while he is sitting.
    expect_said(command(*alex, "stand"), "Ты встаёшь.");
    expect_said(command(*alex, "rest на скамья"), "Ты садишься отдыхать на скамью.");
    expect_said(command(*alex, "sit"), "Ты уже отдыхаешь.");

    // Boris must be asleep before Alex can wake him; his own wake afterwards is what gets him on
    // his feet.
    expect_said(command(*boris, "sleep кровать"), "Ты ложишься спать в кровать.");
    expect_said(command(*alex, "wake boris"), "Ты будишь");
    dpe_seen(*boris, "Алекс будит тебя.");
    expect_said(command(*boris, "wake"), "Ты просыпаешься и встаёшь.");
}

TEST_F(DoorsPositionsOverTcp, AThiefMeetsTheWatchmanAndTheHatchAndHides)
{
    // The usual Vera with her class changed to thief; the other tests use her unchanged.
    const NewCharacter vera{VERA.name, VERA.rus_name, VERA.password, "", "thief"};
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(vera, DPE_YARD));
    ASSERT_NO_FATAL_FAILURE(set_line(vera.name, "Levl", "30"));
    // With the skills at their best, the refusals below come from the watchman and the hatch, not
    // from lack of training.
    for (const char* skill : {"pick lock", "hide", "sneak"})
        ASSERT_NO_FATAL_FAILURE(know_at_best(vera.name, skill));
    auto d = come_back(vera);

    expect_said(command(*d, "pick north"), "Сторож стоит слишком близко к замку.");
    command(*d, "west");
    expect_said(command(*d, "pick up"), "Похоже, эта дверь тебе не по зубам.");
    expect_said(command(*d, "sneak -stop"), "Ты и так громко топаешь.");
    // At the best skill one roll in a hundred still fails.
    std::string hid;
    // Stops at the first success and keeps the last answer. With one failure in a hundred, four
    // misses in a row have a chance of about one in a hundred million.
    for (int i = 0; i < 4 && plain(hid).find(utf8("Ты прячешься.")) == std::string::npos; ++i)
        hid = command(*d, "hide");
    expect_said(hid, "Ты прячешься.");
    expect_said(command(*d, "visible"), "Ты выходишь из теней.");
}

// Alex watches Boris leave the square and Vera watches him arrive in the temple, so both ends of
// the prayer have a witness.
TEST_F(DoorsPositionsOverTcp, APrayerHomeAndALookAround)
{
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(ALEX, SQUARE));
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(BORIS, SQUARE));
    ASSERT_NO_FATAL_FAILURE(dpe_prepare(VERA, DPE_TEMPLE));
    auto alex = come_back(ALEX);
    auto vera = come_back(VERA);
    auto boris = come_back(BORIS);

    // Vera already stands at the destination, so her prayer is refused.
    expect_said(command(*vera, "recall"), "Ты уже там, куда хочешь попасть.");

    const std::string scanned = command(*boris, "scan");
    expect_said(scanned, "Всё оглядев, ты видишь:");
    expect_said(scanned, "здесь:");
    expect_said(scanned, "    Алекс, прямо тут.");
    expect_said(scanned, "запад:");
    expect_said(scanned, "    Ты видишь закрытую дверь (door).");
    const std::string north = command(*boris, "scan север");
    expect_said(north, "Всё оглядев, ты видишь:");
    // The closed door is to the west, so a scan limited to the north must not mention it.
    EXPECT_EQ(plain(north).find(utf8("закрытую дверь")), std::string::npos) << visible(north);

    command(*boris, "recall");
    dpe_seen(*alex, "Борис просит Великих Богов, чтобы те вернули его в Остранд!");
    dpe_seen(*alex, "Борис мгновенно исчезает.");
    dpe_seen(*vera, "Борис появляется тут, словно из воздуха.");
    // The prompt after the prayer shows the movement points halved.
    std::string prompt;
    // Reads up to the movement label that ends the prompt figures. If the dialogue breaks, prompt
    // stays empty and the check below fails as well.
    try {
        prompt = boris->expect("mv");
    } catch (const DialogueBroken& broken) {
        ADD_FAILURE() << broken.what();
    }
    // The number after the mana label is the movement figure: 100 from dpe_prepare, halved to 50.
    expect_said(prompt, "mana 50/");
}

} // namespace
