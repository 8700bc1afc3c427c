// Mobiles' behaviours with the real program on the shipped world, over
// TCP: the janitor of the temple square sweeps up the trash a player drops
// there within one mobile update, and leaves a sword lying.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter LITTERER{"Stas", "Стас", "Secr3t", ""};

// An apple core (trash) and a plain sword worth 10 silver, which is no
// trash.
const char* const LITTER = "#O\nVnum 3027\nEnd\n\n#O\nVnum 3015\nEnd\n\n";

// Mobiles act every 16 pulses (4 s); a machine busy with other servers
// stretches the pulses, and the rest is slack for that.
constexpr int MOBILE_UPDATE_WAIT_MS = 20000;

// What came within the time after what was already read, up to the text
// (cp1251) as read without colours, or all that came when it did not.
std::string janitor_text_within(TcpDialogue& d, std::string got, const char* cp1251, int timeout_ms)
{
    const std::string awaited = utf8(cp1251);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (plain(got).find(awaited) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        got += d.next_bytes(100);
    return got;
}

class JanitorOverTcp : public WorldOverTcp {};

TEST_F(JanitorOverTcp, SweepsUpTheTrashDroppedOnTheSquareAndLeavesTheSword)
{
    ASSERT_NO_FATAL_FAILURE(make(LITTERER));
    ASSERT_NO_FATAL_FAILURE(set_line(LITTERER.name, "Room", SQUARE));
    ASSERT_NO_FATAL_FAILURE(add_block(LITTERER.name, LITTER));
    auto stas = come_back(LITTERER);

    const std::string square = plain(command(*stas, "look"));
    ASSERT_NE(square.find(utf8(SQUARE_NAME)), std::string::npos) << visible(square);
    EXPECT_NE(square.find(utf8("Дворник в холщовом фартуке сметает сор с мостовой.")), std::string::npos)
        << visible(square);

    // The sword goes down last, so that it lies on top: a janitor taking
    // the first thing it finds would take the sword.
    const std::string core_dropped = command(*stas, "drop core");
    expect_said(core_dropped, "Ты бросаешь огрызок яблока.");
    const std::string sword_dropped = command(*stas, "drop sword");
    expect_said(sword_dropped, "Ты бросаешь меч.");
    // The janitor may sweep while the replies to the drops are still coming.
    const std::string swept =
        janitor_text_within(*stas, core_dropped + sword_dropped, "Дворник подбирает мусор.", MOBILE_UPDATE_WAIT_MS);
    ASSERT_NE(plain(swept).find(utf8("Дворник подбирает мусор.")), std::string::npos) << visible(swept);

    const std::string after = plain(command(*stas, "look"));
    EXPECT_NE(after.find(utf8("Острый меч лежит здесь.")), std::string::npos) << visible(swept + after);
}

} // namespace
