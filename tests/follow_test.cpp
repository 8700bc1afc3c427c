// Following a master: the follow command's refusals and the link it makes.
#include "group.h"

#include "handlers.h"
#include "mem.h"
#include "stats.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Ivan and Maria in the square, both with a connection; a wolf beside them.
class FollowTest : public ::testing::Test {
protected:
    // The wolf gets no output attached; the tests read only what players are told.
    FollowTest()
    {
        wolf = w.add_mobile(w.wolf_proto, w.square);
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    // Some cases tie characters together by hand or point the wolf at the fixture's own undead
    // data. That data is destroyed before the world, so the links are cut here, before the
    // characters are torn down.
    ~FollowTest() override
    {
        wolf->undead = nullptr;
        w.ivan->mount = w.maria->mount = w.maria->rider = wolf->rider = nullptr;
    }

    // The command takes a writable char*, so the text is copied into a buffer first. It is
    // expected to return false whether it refuses or succeeds; the outcome shows only in the
    // messages and the master link.
    void follow(const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        EXPECT_FALSE(do_follow(w.ivan, line));
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* wolf = nullptr;
    UNDEAD_DATA undead;
};

struct FollowCase {
    const char* name;
    // May be null, meaning that the fixture's plain scene is used as it is.
    std::function<void(FollowTest&, TinyWorld&, CHAR_DATA* wolf, UNDEAD_DATA* undead)> setup;
    const char* argument;
    const char* to_ivan;
    const char* to_maria;
    bool follows_maria; // Ivan's master afterwards
};

// GoogleTest finds this by its name and argument type and uses it to show a failing case by name
// instead of as raw bytes.
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

// Texts are compared whole, so an empty string means that the person must hear nothing. The last
// row names Maria in an inflected form, "Марией", which must be understood like "maria".
const FollowCase follow_cases[] = {
    {"no_argument", nullptr, "", "За кем следовать?\r\n", "", false},
    {"nobody_there", nullptr, "petr", "Таких тут не найдено.\r\n", "", false},
    {"charmed",
     [](FollowTest&, TinyWorld& w, CHAR_DATA* wolf, UNDEAD_DATA*) {
         w.ivan->affected_by |= AFF_CHARM;
         // The charmed case keeps the wolf as master, so its false in the last column says only
         // that the master is not Maria.
         w.ivan->master = wolf;
     },
     "maria", "Но тебе хочется следовать за волчицей!\r\n", "", false},
    {"already",
     [](FollowTest&, TinyWorld& w, CHAR_DATA*, UNDEAD_DATA*) { w.ivan->master = w.maria; }, "maria", "Уже.\r\n",
     "", true},
    {"self_without_master", nullptr, "ivan", "Ты и так ни за кем не следуешь.\r\n", "", false},
    {"self_ends_following",
     [](FollowTest&, TinyWorld& w, CHAR_DATA*, UNDEAD_DATA*) { w.ivan->master = w.maria; }, "ivan",
     "Ты более не следуешь за Марией.\r\n", "Иван более не следует за тобой.\r\n", false},
    {"player_wants_nobody",
     [](FollowTest&, TinyWorld& w, CHAR_DATA*, UNDEAD_DATA*) { w.maria->pcdata->config &= ~CONFIG_CAN_FOLLOW; },
     "maria", "Мария не нуждается в попутчиках.\r\n", "", false},
    {"rider",
     [](FollowTest&, TinyWorld& w, CHAR_DATA* wolf, UNDEAD_DATA*) {
         // Riding is a link in both directions, so both ends are set.
         w.maria->mount = wolf;
         wolf->rider = w.maria;
     },
     "maria", "Мария не нуждается в попутчиках.\r\n", "", false},
    {"undead_servant",
     [](FollowTest&, TinyWorld&, CHAR_DATA* wolf, UNDEAD_DATA* undead) { wolf->undead = undead; }, "wolf",
     "Волчица не нуждается в попутчиках.\r\n", "", false},
    {"immortal_follows_anyone",
     [](FollowTest&, TinyWorld& w, CHAR_DATA*, UNDEAD_DATA*) {
         // The same setting that makes Maria refuse in player_wants_nobody; here Ivan's immortal
         // level overrides it.
         w.maria->pcdata->config &= ~CONFIG_CAN_FOLLOW;
         w.ivan->level = LEVEL_IMMORTAL;
     },
     "maria", "Ты теперь следуешь за Марией.\r\n", "Иван теперь следует за тобой.\r\n", true},
    {"follows", nullptr, "Марией", "Ты теперь следуешь за Марией.\r\n", "Иван теперь следует за тобой.\r\n", true},
};

// Adds the parameter to the fixture, so the table's cases and the single tests below share one
// setup.
class FollowCommandTest : public FollowTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowCommandTest, TellsAndLinks)
{
    const FollowCase& c = GetParam();
    // An empty std::function is false here; calling it would throw.
    if (c.setup)
        c.setup(*this, w, wolf, &undead);
    follow(c.argument);
    EXPECT_EQ(cap.text(w.ivan), c.to_ivan);
    EXPECT_EQ(cap.text(w.maria), c.to_maria);
    EXPECT_EQ(w.ivan->master == w.maria, c.follows_maria);
}

// The row's name becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Follow, FollowCommandTest, ::testing::ValuesIn(follow_cases),
                         [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

TEST_F(FollowTest, ChangingMastersTellsTheOldOne)
{
    // Olga stands in the market while Ivan is in the square, so the farewell has to reach her in
    // another room.
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.market);
    cap.attach(olga);
    w.ivan->master = olga; // followed into another room

    follow("maria");
    EXPECT_EQ(w.ivan->master, w.maria);
    EXPECT_EQ(cap.text(olga), "Иван более не следует за тобой.\r\n");
    // Ivan hears only about the new master; the end of the old link is told to Olga alone.
    EXPECT_EQ(cap.text(w.ivan), "Ты теперь следуешь за Марией.\r\n");
}

TEST_F(FollowTest, AddFollowerKeepsAnExistingMaster)
{
    w.ivan->master = wolf;
    // Set up before the call so that it catches the log line.
    LogCapture log;
    // Called directly, without do_follow, which parts from the old master first. Here the existing
    // link must win, with a log entry and no word to the players.
    Add_follower(w.ivan, w.maria);
    EXPECT_EQ(w.ivan->master, wolf);
    EXPECT_NE(log.text().find("Add_follower: non-null leader."), std::string::npos);
    EXPECT_EQ(cap.text(w.ivan), "");
    EXPECT_EQ(cap.text(w.maria), "");
}

TEST_F(FollowTest, AddFollowerOfAMasterNowhereIsSilent)
{
    // With Maria in no room the link is still made, but neither side is told.
    w.maria->remove_from_room(false);
    Add_follower(w.ivan, w.maria);
    EXPECT_EQ(w.ivan->master, w.maria);
    EXPECT_EQ(cap.text(w.ivan), "");
    EXPECT_EQ(cap.text(w.maria), "");
}

} // namespace
