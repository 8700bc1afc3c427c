// A player kill with the real program on the shipped world, over TCP: the
// murder-board keeper writes it on his board at the next tick, dated by the
// game calendar.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/player_killing_over_tcp.h"

namespace murder_e2e {

const char* const MURDER_E2E_FIELD = "3064"; // no safe room, nobody else in it
const char* const MURDER_E2E_BOARD_ROOM = "3082";
constexpr int MURDER_E2E_FIGHT_MS = 120000;
// A tick, and the keeper's tick after it, on a loaded machine.
constexpr int MURDER_E2E_TICK_MS = 180000;

class MurdersOverTcp : public PlayerKillingOverTcp {
protected:
    void prepare(const NewCharacter& c, int hit_points, const char* room) { make_fighter(c, hit_points, room); }
};

TEST_F(MurdersOverTcp, TheKeeperWritesTheKillOnHisBoard)
{
    ASSERT_NO_FATAL_FAILURE(prepare(ALEX, 400, MURDER_E2E_FIELD));
    ASSERT_NO_FATAL_FAILURE(add_line_before(ALEX.name, "Room", "Affect 0 -1 5 18 40 0 'bless'"));
    ASSERT_NO_FATAL_FAILURE(prepare(VERA, 8, MURDER_E2E_FIELD));
    ASSERT_NO_FATAL_FAILURE(prepare(GLEB, 100, MURDER_E2E_BOARD_ROOM));
    auto gleb = come_back(GLEB);
    auto vera = come_back(VERA);
    auto alex = come_back(ALEX);

    alex->answer("kill vera", "Ты атакуешь Веру!");
    alex->expect("палец Веры в качестве трофея.", MURDER_E2E_FIGHT_MS);

    // The first tick after boot may have written the board before the kill.
    std::string board;
    for (int writing = 0; writing < 2 && board.find(utf8("Список последних убийств:")) == std::string::npos;
         ++writing) {
        gleb->expect("пишет что-то на", MURDER_E2E_TICK_MS);
        board = plain(command(*gleb, "look доска"));
    }
    EXPECT_NE(board.find(utf8("Список последних убийств:")), std::string::npos) << board;
    EXPECT_NE(board.find(utf8("Алекс убил ")), std::string::npos) << board;
    EXPECT_NE(board.find(utf8(" Веру в")), std::string::npos) << board;
    EXPECT_NE(board.find(utf8(" день ")), std::string::npos) << board;
    EXPECT_NE(board.find(utf8(" месяца ")), std::string::npos) << board;
    EXPECT_NE(read_file(server_.directory() / "data" / "murders.xml").find("<murder>"), std::string::npos);
}

} // namespace murder_e2e
