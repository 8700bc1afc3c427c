// set, flag and string with the real program over TCP: an implementor whose
// trust comes from his player file changes the stable's horse, his own
// sword, his room and a mortal's skills; what he changed reaches the saved
// files; a trust-105 immortal changes only himself; the mortal has no such
// commands.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter SET_GOD{"Svarog", "Сварог", "Secr3t", ""};
const NewCharacter SET_LESSER{"Yaropolk", "Ярополк", "Secr3t", ""};
const NewCharacter SET_MORTAL{"Bronislav", "Бронислав", "Secr3t", ""};

class SetOverTcp : public WorldOverTcp {
protected:
    // What the command printed, checked for the text.
    void expect_reply(TcpDialogue& d, const std::string& line, const std::string& cp1251)
    {
        const std::string said = command(d, line);
        EXPECT_TRUE(plain_holds(said, cp1251)) << line << ":\n" << visible(said);
    }

    std::string saved(const NewCharacter& c) { return read_file(player_file(c.name)); }
};

TEST_F(SetOverTcp, ImmortalsEditTheWorld)
{
    for (const NewCharacter& c : {SET_GOD, SET_LESSER, SET_MORTAL})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(SET_GOD.name, "Levl", "102\nTru  110"));
    ASSERT_NO_FATAL_FAILURE(set_line(SET_LESSER.name, "Levl", "105"));
    auto god = come_back(SET_GOD);
    auto lesser = come_back(SET_LESSER);
    auto bob = come_back(SET_MORTAL);

    // (A mortal's "set" is short for his own setemail.)
    for (const char* line : {"flag mob horse act", "string obj меч owner Bronislav"})
        expect_reply(*bob, line, "Чего?");

    // The stable's horse, wherever the implementor stands.
    expect_reply(*god, "set mob horse hp 100", "set to 100.");
    expect_reply(*god, "flag mob horse act -sentinel", "Готово.");
    expect_reply(*god, "flag mob horse act +sentinel", "Готово.");
    expect_reply(*god, "flag char Bronislav act", "Hет такого флага.");

    // His own sword: value0 stops at 110; the owner comes and goes.
    expect_reply(*god, "set obj меч value0 500", "Ok.");
    expect_reply(*god, "string obj меч owner Bronislav", "Ok.");
    command(*god, "save");
    std::string file = saved(SET_GOD);
    EXPECT_NE(file.find("\nVal 110 "), std::string::npos) << file;
    EXPECT_NE(file.find("\nOwner Bronislav"), std::string::npos) << file;
    expect_reply(*god, "string obj меч owner null", "Ok.");
    command(*god, "save");
    file = saved(SET_GOD);
    EXPECT_EQ(file.find("\nOwner "), std::string::npos) << file;

    expect_reply(*god, "set room this sector 2", "Ok.");

    // Every skill of the mortal at 50.
    expect_reply(*god, "set skill Bronislav all 50", "Ok.");
    command(*bob, "save");
    int skills = 0;
    for (const std::string& line : lines_of(saved(SET_MORTAL)))
        if (line.rfind("Sk ", 0) == 0) {
            ++skills;
            EXPECT_EQ(line.rfind("Sk 50 '", 0), 0u) << line;
        }
    EXPECT_GT(skills, 0);

    // Trust 105 changes his own strength only.
    expect_reply(*lesser, "set char Svarog str 20", "Ты можешь это делать только на себя.");
    expect_reply(*lesser, "set char Yaropolk str 20", "set to 20.");
    expect_reply(*lesser, "set char Bronislav hp 10", "Ты можешь это делать только на себя.");
}

} // namespace
