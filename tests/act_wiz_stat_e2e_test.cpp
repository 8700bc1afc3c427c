// The inspection sheets with the real program over TCP on the shipped world:
// an implementor whose trust comes from his player file inspects rooms, a
// shopkeeper, a mortal, an object in the mortal's bag, his skills and a
// clan hall; the mortal has no such commands.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter STAT_IMMORTAL{"Ostap", "Остап", "Secr3t", ""};
// "Bob" itself is not a name a player may take.
const NewCharacter STAT_MORTAL{"Bobby", "Бобби", "Secr3t", ""};

class StatOverTcp : public WorldOverTcp {
protected:
    // What the command printed holds every line, in this order.
    void expect_lines(TcpDialogue& d, const std::string& line, std::initializer_list<std::string> cp1251_lines)
    {
        const std::string said = plain(command(d, line));
        size_t at = 0;
        for (const std::string& wanted : cp1251_lines) {
            const size_t found = said.find(utf8(wanted), at);
            EXPECT_NE(found, std::string::npos) << line << ": " << utf8(wanted) << " not (in order) in\n" << said;
            if (found == std::string::npos)
                return;
            at = found + wanted.size();
        }
    }
};

TEST_F(StatOverTcp, AnImplementorInspectsTheWorld)
{
    for (const NewCharacter& c : {STAT_IMMORTAL, STAT_MORTAL})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(STAT_IMMORTAL.name, "Levl", "102\nTru  110"));
    auto bob = come_back(STAT_MORTAL);
    auto ostap = come_back(STAT_IMMORTAL);

    // A mortal has no such commands.
    expect_lines(*bob, "stat", {"Чего?"});
    expect_lines(*bob, "mstat Bobby", {"Чего?"});

    expect_lines(*ostap, "stat", {"Syntax:", "  stat <name>", "  stat room <number>", "  stat bonus"});
    // The room sub-command takes a room's number, although the temple's
    // attendant has the same vnum; a bare number is tried as a character
    // first, then as a location.
    expect_lines(*ostap, "stat room 3001", {"[Main Info]", "Name: Храм Мидгаарда", "Vnum: 3001"});
    expect_lines(*ostap, "stat 3001", {"[Main Info]", "attendant", "Vnum: 3001", "[Flags]"});
    expect_lines(*ostap, "stat 3054", {"[Main Info]", "Name: У алтаря", "Vnum: 3054", "[Doors]"});

    // The bell-ringer's house: doors, and the yard's gate that leads in
    // one way only.
    expect_lines(*ostap, "rstat 3064",
                 {"Name: Дом звонаря", "[Doors]", "Door: east   To:   3056  Key: 3039",
                  "Exit flags: door, closed --> Храмовая площадь.", "Door: down   To:   3085",
                  "[Oneside Entrances]", "Door: west   From:   3086", "<-- Двор звонаря.", "[Resets]"});

    expect_lines(*ostap, "mstat merchant",
                 {"Name: ", "merchant", "Vnum: 4000", "[Reset Data]", "[Shop]:", "Types: light food trash",
                  "Open_hour: 0", "Close_hour: 23", "Profit_buy: 120", "Profit_sell: 50", "[Affects]"});
    expect_lines(*ostap, "mstat Bobby",
                 {"Name: Bobby", "Vnum: 0", "[Flags]", "Config: ", "[State]", "Condition: thirst=", "[Player Data]",
                  "Marry with: none", "[Affects]"});

    // A ring in a bag that Bobby carries.
    expect_lines(*ostap, "load obj 3024", {"мешок"});
    expect_lines(*ostap, "load obj 3012", {"кольцо"});
    command(*ostap, "put ring bag");
    command(*ostap, "give bag Bobby");
    expect_lines(*ostap, "ostat ring",
                 {"Name: ", "ring", "Vnum: 3012", "[Location]", "In object: холщовый мешок",
                  "Carried by: Bobby (inventory)", "In room: У алтаря", "In area: Midgaard", "[Values]"});

    expect_lines(*ostap, "sstat Bobby", {"Name: Bobby", "В совершенстве изучено "});

    // A clan hall above the altar, entered from there.
    command(*ostap, "goto 400001");
    expect_lines(*ostap, "hstat",
                 {"Вход из: У алтаря [3054] (Midgaard) на up в Зал Охотников", "[400001]",
                  "Флаги дома: clan", "Название: Зал Охотников"});
}

} // namespace
