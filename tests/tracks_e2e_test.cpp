// Tracks and traps with the real program on the shipped world, over TCP: a
// ninja in the meadow north of the town, where a sword lies, finds no
// tracks there at first; a god makes a vagrant at home there and sends him east, and the
// ninja reads fresh tracks leading east. The ninja sets the sword as a
// trap, while by the altar, a safe room, traps are not allowed.
#include <gtest/gtest.h>

#include <string>

#include "support/world_over_tcp.h"

namespace {

const NewCharacter TRK_NINJA{"Nikita", "Никита", "Secr3t", "", "thief"};
const NewCharacter TRK_GOD{"Gleb", "Глеб", "Secr3t", ""};

// The act flag letter of the ninjas in the player file.
constexpr char TRK_NINJA_LETTER = 'm';
const char* const TRK_MEADOW = "3058";
const char* const TRK_ALTAR_NAME = "У алтаря";
// The vagrant of the town, a walker whom a god may make and send away.
const char* const TRK_VAGRANT = "3005";

class TracksOverTcp : public WorldOverTcp {
protected:
    // A ninja of the skills' level who knows tracking and weapon traps at
    // their best, wise enough that neither the meadow nor his wits spoil a
    // fresh track: the roll cannot miss.
    void prepare_ninja()
    {
        ASSERT_NO_FATAL_FAILURE(make(TRK_NINJA));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(TRK_NINJA.name, "Act ", TRK_NINJA_LETTER, true));
        ASSERT_NO_FATAL_FAILURE(set_line(TRK_NINJA.name, "Levl", "40"));
        ASSERT_NO_FATAL_FAILURE(set_line(TRK_NINJA.name, "Attr", "18 25 25 18 18"));
        ASSERT_NO_FATAL_FAILURE(set_line(TRK_NINJA.name, "Room", TRK_MEADOW));
        for (const char* skill : {"track", "weapon trap"})
            ASSERT_NO_FATAL_FAILURE(add_line_before(TRK_NINJA.name, "Sk", std::string("Sk 100 '") + skill + "'"));
    }

    // A god in the meadow, who leaves no tracks himself.
    void prepare_god()
    {
        ASSERT_NO_FATAL_FAILURE(make(TRK_GOD));
        ASSERT_NO_FATAL_FAILURE(set_line(TRK_GOD.name, "Levl", "110"));
        ASSERT_NO_FATAL_FAILURE(set_line(TRK_GOD.name, "Room", TRK_MEADOW));
    }
};

TEST_F(TracksOverTcp, ANinjaReadsAWalkersTrackAndSetsATrapWhereTrapsAreAllowed)
{
    ASSERT_NO_FATAL_FAILURE(prepare_ninja());
    ASSERT_NO_FATAL_FAILURE(prepare_god());
    auto nikita = come_back(TRK_NINJA);
    auto gleb = come_back(TRK_GOD);

    // What the meadow offers a newcomer for his first trap.
    expect_said(command(*nikita, "look"), "Острый меч лежит здесь.");

    // Nobody has left the meadow since the world rose.
    expect_said(command(*nikita, "track"), "Ты не находишь тут следов.");

    // A loaded mobile has no home, and the return update takes such strays
    // out of the world at any of its runs: made by script with the meadow
    // for his home, the vagrant stands here until he is sent away.
    expect_said(command(*gleb, std::string("script execute World.get_room(") + TRK_MEADOW + ").create_mobile(" +
                                   TRK_VAGRANT + ").home = " + TRK_MEADOW),
                "Готово.");
    expect_said(command(*gleb, "force vagrant east"), "Бродяга уходит на восток.");
    // Without a quarry named, a mobile's tracks go without a name.
    const std::string read = command(*nikita, "track");
    expect_said(read, "Ты замечаешь совсем свежие следы, ведущие на восток.\r\n");
    // The tail comes back to the text's own colour.
    EXPECT_NE(read.find(utf8(ansi("{w, ведущие на восток.\r\n"))), std::string::npos) << visible(read);

    const std::string format = "Формат: trap <предмет> <жертва1> [<жертва2> <жертва3> <жертва4>], trap find "
                               "<направление>, trap disarm <предмет>.\r\n";
    expect_said(command(*nikita, "trap"), format);
    expect_said(command(*nikita, "trap sword Boris"), "Ты используешь меч, чтобы сделать ловушку.");

    // Swords lie by the altar too, but nobody may set a trap there.
    for (const char* step : {"south", "south"})
        command(*nikita, step);
    expect_said(command(*nikita, "south"), TRK_ALTAR_NAME);
    expect_said(command(*nikita, "trap sword Boris"), "Здесь запрещено ставить ловушки.");
}

} // namespace
