// Walking with the real program on the shipped world, over TCP: a leader
// and his follower leave the altar with watchers on both sides, a closed
// door stops them, a run walks a path, movement points drop by the sectors
// crossed, and a rider arrives together with his horse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter DIMA{"Dima", "Дима", "Secr3t", ""};
const NewCharacter PAVEL{"Pavel", "Павел", "Secr3t", ""};

// Rooms of the shipped world (names cp1251).
const char* const RUN_ROOMS[] = {SQUARE_NAME, "Храмовая улица", "Северный луг", "Берёзовая роща", "Холм над рощей"};
const char* const SCREE_NAME = "Осыпь";

class WalkOverTcp : public WorldOverTcp {
protected:
    // What a command printed, through the prompt that shows the movement
    // points (the prompt's "hp " comes before them).
    static std::string step(TcpDialogue& d, const std::string& line)
    {
        d.drain(200);
        d.say(line);
        return d.expect("mv");
    }

    // The watchers read the lines without colour (act bit 0x80000, letter
    // T, which new players have), as the tests spell them.
    void watch_without_colour()
    {
        for (const NewCharacter& c : {VERA, DIMA})
            ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    }
};

// Boris follows Alex; Vera stays by the altar and Dima waits on the square.
// Alex walks north: Boris reads that he follows and arrives too, Vera sees
// both leave and Dima sees both come. The bell-ringer's door on the square
// is closed: it stops Alex, and Boris stays with him.
TEST_F(WalkOverTcp, FollowerArrivesWithLeaderAndWatchersSeeBothSides)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA, DIMA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(DIMA.name, "Room", SQUARE));
    ASSERT_NO_FATAL_FAILURE(watch_without_colour());
    auto vera = come_back(VERA);
    auto dima = come_back(DIMA);
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    const std::string follow = command(*boris, "follow alex");
    EXPECT_NE(follow.find(utf8("Ты теперь следуешь за ")), std::string::npos) << visible(follow);
    vera->drain(200);
    dima->drain(200);

    alex->say("north");
    EXPECT_NO_THROW(alex->expect(SQUARE_NAME));
    EXPECT_NO_THROW(boris->expect("Ты следуешь за ним."));
    EXPECT_NO_THROW(boris->expect(SQUARE_NAME));
    EXPECT_NO_THROW(vera->expect("Алекс уходит на север."));
    EXPECT_NO_THROW(vera->expect("Борис уходит на север."));
    EXPECT_NO_THROW(dima->expect("Алекс приходит."));
    EXPECT_NO_THROW(dima->expect("Борис приходит."));

    // Both stand on the square now and nobody is left by the altar.
    const std::string square = plain(command(*dima, "look"));
    EXPECT_NE(square.find(utf8("Алекс")), std::string::npos) << visible(square);
    EXPECT_NE(square.find(utf8("Борис")), std::string::npos) << visible(square);
    const std::string altar = plain(command(*vera, "look"));
    EXPECT_EQ(altar.find(utf8("Алекс")), std::string::npos) << visible(altar);
    EXPECT_EQ(altar.find(utf8("Борис")), std::string::npos) << visible(altar);

    boris->drain(200);
    dima->drain(200);
    const std::string door = command(*alex, "west");
    EXPECT_NE(door.find(utf8(ansi("{WДверь{w - тут закрыто.{x"))), std::string::npos) << visible(door);
    const std::string stayed = plain(command(*alex, "look"));
    EXPECT_NE(stayed.find(utf8(SQUARE_NAME)), std::string::npos) << visible(stayed);
    const std::string seen = plain(dima->drain(300) + boris->drain(300));
    EXPECT_EQ(seen.find(utf8("уходит")), std::string::npos) << visible(seen);
    EXPECT_EQ(seen.find(utf8("Ты следуешь")), std::string::npos) << visible(seen);
}

// "run 3n2e" from the altar walks five rooms, each shown on arrival, and
// ends on the hill. From there the path north leads into barren rooms where
// nobody regains movement points, so each step's price shows in the
// prompt: (loss of the room left + loss of the room entered) / 2.
TEST_F(WalkOverTcp, RunWalksThePathAndStepsCostBySector)
{
    ASSERT_NO_FATAL_FAILURE(make(PAVEL));
    auto pavel = come_back(PAVEL);

    pavel->say("run 3n2e");
    EXPECT_NO_THROW(pavel->expect("Ты начинаешь бежать...\r\n"));
    for (const char* room : RUN_ROOMS)
        EXPECT_NO_THROW(pavel->expect(room)) << room;
    // The run ends with the prompt after the last room.
    EXPECT_NO_THROW(pavel->expect("mv"));
    const std::string hill = plain(command(*pavel, "look"));
    EXPECT_NE(hill.find(utf8(RUN_ROOMS[4])), std::string::npos) << visible(hill);

    // Hills 4, mountain 6, desert 6; the last two rooms are entered and
    // left again.
    struct Step {
        const char* direction;
        const char* room;
        int cost;
    };
    // The direction words of both languages take the same steps.
    const Step steps[] = {
        {"north", SCREE_NAME, -1}, // from the hill: regeneration may still come in before the prompt
        {"восток", "Горный перевал", (4 + 6) / 2},
        {"east", "Выжженное плато", (6 + 6) / 2},
        {"запад", "Горный перевал", (6 + 6) / 2},
        {"west", SCREE_NAME, (6 + 4) / 2},
    };
    int moves = -1;
    for (const Step& s : steps) {
        SCOPED_TRACE(utf8(s.direction + std::string(" to ") + s.room));
        const std::string text = step(*pavel, s.direction);
        EXPECT_NE(plain(text).find(utf8(s.room)), std::string::npos) << visible(text);
        const int now = moves_in_prompt(text);
        ASSERT_GT(now, 0) << visible(text);
        if (s.cost >= 0) {
            EXPECT_EQ(moves - now, s.cost) << visible(text);
        }
        moves = now;
    }
}

// Gleb rides his saved horse north out of the altar room: Vera sees him ride
// away, Dima on the square sees him come on the horse, and both stand there
// together. Riding costs no movement points. Back into the altar room he
// may not ride: it is too low for a rider.
TEST_F(WalkOverTcp, RiderArrivesOnHisHorse)
{
    for (const NewCharacter& c : {GLEB, VERA, DIMA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(DIMA.name, "Room", SQUARE));
    ASSERT_NO_FATAL_FAILURE(watch_without_colour());
    ASSERT_NO_FATAL_FAILURE(add_block(GLEB.name, "#PET\nVnum 3000\nRiding\nRoom 3054\nEnd\n\n"));
    auto vera = come_back(VERA);
    auto dima = come_back(DIMA);
    auto gleb = come_back(GLEB);
    const int full = moves_in_prompt(step(*gleb, "look"));
    ASSERT_GT(full, 0);
    vera->drain(200);
    dima->drain(200);

    const std::string ride = step(*gleb, "north");
    EXPECT_NE(plain(ride).find(utf8(SQUARE_NAME)), std::string::npos) << visible(ride);
    EXPECT_EQ(moves_in_prompt(ride), full) << visible(ride);
    EXPECT_NO_THROW(vera->expect("Глеб уезжает на север."));
    EXPECT_NO_THROW(dima->expect("Глеб приезжает на лошади."));

    const std::string square = plain(command(*dima, "look"));
    EXPECT_NE(square.find(utf8("\nГлеб верхом на лошади тут.\r\n")), std::string::npos) << visible(square);
    // A bought mount is charmed.
    EXPECT_NE(square.find(utf8("\n(Очаровано) Лошадь, на которой сидит Глеб, тут.\r\n")), std::string::npos)
        << visible(square);
    const std::string altar = plain(command(*vera, "look"));
    EXPECT_EQ(altar.find(utf8("Глеб")), std::string::npos) << visible(altar);
    EXPECT_EQ(altar.find(utf8("лошад")), std::string::npos) << visible(altar);

    const std::string back = command(*gleb, "south");
    EXPECT_NE(back.find(utf8("Там слишком тесно, чтобы въехать верхом.\r\n")), std::string::npos) << visible(back);
    const std::string still = plain(command(*dima, "look"));
    EXPECT_NE(still.find(utf8("\nГлеб верхом на лошади тут.\r\n")), std::string::npos) << visible(still);
}

} // namespace
