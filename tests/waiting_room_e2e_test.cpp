// A killer who quits while he waits to enter the world, with the real
// program on the shipped world: his file keeps the room he was going to,
// and the next time he enters he is there, not shut in the exitless
// waiting room.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const char* const WAITING_ROOM_NAME = "Комната ожидания";

class WaitingRoomOverTcp : public WorldOverTcp {
protected:
    // The key's line put into the player section, or replaced there.
    void put_line(const std::string& name, const std::string& key, const std::string& value)
    {
        std::string text = read_file(player_file(name));
        if (text.find("\n" + key + " ") == std::string::npos) {
            const size_t end = text.find("\nEnd\n");
            ASSERT_NE(end, std::string::npos) << text;
            text.insert(end, "\n" + key + " " + value);
            write_file(player_file(name), text);
            return;
        }
        set_line(name, key, value);
    }

    std::vector<std::string> room_lines(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines_of(read_file(player_file(name))))
            if (line.rfind("Room ", 0) == 0)
                found.push_back(line);
        return found;
    }
};

TEST_F(WaitingRoomOverTcp, AKillerWhoQuitsWhileWaitingComesBackWhereHeWasGoing)
{
    // Boris last left from the square and has joined the killers long ago:
    // entering, he must wait in the waiting room first.
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Room", SQUARE));
    ASSERT_NO_FATAL_FAILURE(put_line(BORIS.name, "PKGroup", "2"));
    {
        TcpDialogue d(port_);
        ASSERT_TRUE(d.connected());
        d.choose_utf8_codepage();
        const std::string entered = d.log_in(BORIS.name, BORIS.password) + d.drain(300);
        EXPECT_NE(entered.find(utf8(WAITING_ROOM_NAME)), std::string::npos) << visible(entered);
        EXPECT_EQ(entered.find(utf8(SQUARE_NAME)), std::string::npos) << visible(entered);
        // He gives up inside the two minutes.
        d.say("quit");
        d.expect_closed();
    }
    EXPECT_EQ(room_lines(BORIS.name), std::vector<std::string>{std::string("Room ") + SQUARE})
        << read_file(player_file(BORIS.name));

    // Had he left from an open field a moment ago, he would not wait: so he
    // enters at once, and finds himself where he was going.
    ASSERT_NO_FATAL_FAILURE(put_line(BORIS.name, "LogLO", std::to_string(std::time(nullptr))));
    TcpDialogue d(port_);
    ASSERT_TRUE(d.connected());
    d.choose_utf8_codepage();
    const std::string entered = d.log_in(BORIS.name, BORIS.password) + d.drain(300);
    EXPECT_NE(entered.find(utf8(SQUARE_NAME)), std::string::npos) << visible(entered);
    EXPECT_EQ(entered.find(utf8(WAITING_ROOM_NAME)), std::string::npos) << visible(entered);
    const std::string exits = plain(command(d, "exits"));
    EXPECT_NE(exits.find(utf8("Храмовая улица")), std::string::npos) << visible(exits);
}

} // namespace
