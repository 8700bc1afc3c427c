// Pupils entering the school of the shipped world get copies of their own,
// with the real program over TCP.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/world_over_tcp.h"

namespace {

class SchoolOverTcp : public WorldOverTcp {
protected:
    void pupil(const NewCharacter& c)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", "200000"));
    }
    // The immortal's goto until the room is gone, for at most ten seconds:
    // the copy goes at the end of a pulse after its pupil has left.
    bool school_room_goes(TcpDialogue& d, const std::string& vnum)
    {
        for (int tries = 0; tries < 50; ++tries) {
            if (plain_holds(command(d, "goto " + vnum), "No such location."))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
};

TEST_F(SchoolOverTcp, EachPupilHasHisOwnCopyAndTeacherUntilHeLeaves)
{
    ASSERT_NO_FATAL_FAILURE(pupil(BORIS));
    ASSERT_NO_FATAL_FAILURE(pupil(VERA));
    ASSERT_NO_FATAL_FAILURE(make(GLEB));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "102\nTru  110"));
    auto gleb = come_back(GLEB);

    auto boris = std::make_unique<TcpDialogue>(port_);
    boris->choose_utf8_codepage();
    expect_said(boris->log_in(BORIS.name, BORIS.password), "И ты опять в школе...");
    const std::string looked = command(*boris, "look");
    expect_said(looked, "Школьный двор");
    expect_said(looked, "Старый учитель ждёт своего ученика.");

    expect_said(command(*gleb, "mstat Boris"), "In_room: Школьный двор (vnum 200100)");

    std::string there = command(*gleb, "goto 200100");
    expect_said(there, "Школьный двор");
    expect_said(there, "Старый учитель ждёт своего ученика.");

    auto vera = come_back(VERA);
    there = command(*gleb, "goto 200200");
    expect_said(there, "Школьный двор");
    expect_said(there, "Строгая наставница ждёт своего ученика.");
    expect_said(there, "Вера");
    expect_said(command(*gleb, "mstat Vera"), "In_room: Школьный двор (vnum 200200)");

    // Boris leaves: his copy and its record go, and the first teacher is
    // free for the next pupil.
    boris->say("quit");
    boris->expect_closed();
    EXPECT_EQ(saved_number(BORIS.name, "Room"), 200000);
    EXPECT_TRUE(school_room_goes(*gleb, "200100"));

    auto again = come_back(BORIS);
    there = command(*gleb, "goto 200300");
    expect_said(there, "Школьный двор");
    expect_said(there, "Старый учитель ждёт своего ученика.");
    expect_said(command(*again, "north"), "Коридор школы");
}

} // namespace
