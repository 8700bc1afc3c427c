// Scripts of the shipped world with the real program over TCP: the temple
// attendant's greeting, its paused second half, and one who leaves before
// it comes.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter VERA{"Vera", "Вера", "Secr3t", ""};

class ScriptsOverTcp : public WorldOverTcp {};

// Alex walks north from the altar: the attendant bows to him at once and
// smiles about two seconds later. Vera arrives and quits at once: her
// smile is dropped without a word in the log, and Alex is still answered.
// Nobody's login finds a missing start-up function.
TEST_F(ScriptsOverTcp, AttendantGreetsNewcomersAndForgetsWhoLeft)
{
    for (const NewCharacter& c : {ALEX, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    auto alex = come_back(ALEX);
    alex->drain(200);
    alex->say("north");
    const std::string bow = alex->expect("кланяется тебе.");
    EXPECT_NE(bow.find(utf8(SQUARE_NAME)), std::string::npos) << visible(bow);
    EXPECT_EQ(bow.find(utf8("улыбается тебе.")), std::string::npos) << "the smile waits";
    const std::string smile = alex->expect("улыбается тебе.", 5000);
    EXPECT_NE(smile.find(utf8("служитель")), std::string::npos) << visible(smile);

    auto vera = come_back(VERA);
    vera->drain(200);
    vera->say("north");
    vera->expect("кланяется тебе.");
    vera->say("quit");
    vera->expect_closed();
    alex->drain(4000);
    EXPECT_NE(command(*alex, "look").find(utf8(SQUARE_NAME)), std::string::npos);

    const std::string log = read_file(server_.directory() / "data" / "debug.log");
    EXPECT_EQ(log.find("no such function"), std::string::npos) << log;
    EXPECT_EQ(log.find("error in event handler"), std::string::npos) << log;
    EXPECT_EQ(log.find("LuaVM::Update()"), std::string::npos) << log;
    EXPECT_NE(log.find("Lua initialized."), std::string::npos);
}

} // namespace
