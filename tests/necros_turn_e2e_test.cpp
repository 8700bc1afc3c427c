// A servant carrying out a "do" order by itself, with the real program on the
// shipped world, over TCP: in the temple square a necromancer tells his
// skeleton to go north and come back; the skeleton walks one step a pulse,
// reports from the street that it is done, and the order leaves its queue.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter DOER_MASTER{"Kirill", "Кирилл", "Secr3t", "", "mage"};

// A skeleton raised from the vagrant behind the stable (an ordinary body,
// so that nothing in it stands in the way of the order), obeying and
// standing in the square beside its master.
const char* const DOER_SKELETON = "#PET\nVnum 3005\nShD  скелет||а|у||ом|е бродяги~\nUndead 0\nU_N Хруст~\nU_F 3\n"
                                  "HMV  200 200 50 50 100 100\nHMVP 200 50 100\nRoom 3056\nEnd\n\n";

// Where the text first holds the cp1251 line, as the player reads it
// without colours.
size_t plain_at(const std::string& said, const std::string& cp1251, size_t from = 0)
{
    return plain(said).find(utf8(cp1251), from);
}

TEST_F(WorldOverTcp, ServantWalksItsDoOrderOneCommandAPulseAndReportsFromAfar)
{
    ASSERT_NO_FATAL_FAILURE(make_necromancer_player(DOER_MASTER));
    ASSERT_NO_FATAL_FAILURE(set_line(DOER_MASTER.name, "Room", SQUARE));
    ASSERT_NO_FATAL_FAILURE(add_block(DOER_MASTER.name, DOER_SKELETON));
    auto kirill = come_back(DOER_MASTER);

    kirill->drain(200);
    kirill->say("ntell Хруст do north,south");
    // The name comes in a colour of its own, the rest in the plain one.
    const std::string said = kirill->expect(" приходит.");
    const std::string seen = plain(said);

    // North on one pulse, with the report from the street, then back on a
    // later one: the pulse's prompt stands between the report and the
    // return.
    const size_t left = plain_at(said, "Скелет бродяги уходит на север.");
    ASSERT_NE(left, std::string::npos) << visible(said);
    const size_t done = plain_at(said, "Скелет бродяги говорит тебе 'Готово.'", left);
    ASSERT_NE(done, std::string::npos) << visible(said);
    const size_t back = plain_at(said, "Скелет бродяги приходит.", done);
    ASSERT_NE(back, std::string::npos) << visible(said);
    EXPECT_NE(seen.substr(done, back - done).find(utf8(GAME_PROMPT)), std::string::npos) << visible(said);
    EXPECT_NE(said.find(utf8(ansi(" {wговорит тебе '{GГотово.{x'"))), std::string::npos) << visible(said);

    // Back in its master's room it says nothing more; the order is done.
    const std::string after = kirill->drain(600);
    EXPECT_EQ(plain_at(after, "Готово."), std::string::npos) << visible(after);
    EXPECT_EQ(plain_at(after, "Не получается!"), std::string::npos) << visible(after);
    expect_said(command(*kirill, "ntell Хруст status"), "Приказов нет.");
}

} // namespace
