// The prayer home: its refusals in order, the roll out of a fight, the
// price of fleeing, the random temple room of player killers, the pet that
// follows, and the recall commands' own rooms and texts.
#include "recall.h"

#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Ivan (level 10) and Maria (damned, so she stays) in the square south of
// the temple; a wolf waits in the glade of the forest.
class RecallTest : public ::testing::Test {
protected:
    // Both players get a capture because most tests compare what Ivan is told with what Maria
    // sees. Ivan starts with 100 moves so that a halving shows as 50, and recall is opened at
    // level 1 with 50 percent learned.
    RecallTest()
    {
        cap.attach(w.ivan);
        cap.attach(w.maria);
        w.ivan->move = w.ivan->max_move = 100;
        for (int& level : skill_table[gsn_recall].levels)
            level = 1;
        w.ivan->pcdata->learned[gsn_recall] = 50;
    }
    // The body runs before the members are destroyed, so the fighting pointers are cut while the
    // world they point into still exists. The war is ended here because the tournament case starts
    // one.
    ~RecallTest() override
    {
        random_set_override(saved_override_);
        end_wars();
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->fighting = nullptr;
    }

    // Runs one recall command with an empty argument and returns what the one who prayed was told.
    // The argument is a local array because commands take a writable char pointer.
    std::string recall(CHAR_DATA* ch, bool (*command)(CHAR_DATA*, char*) = do_recall)
    {
        char empty[] = "";
        command(ch, empty);
        return cap.take(ch);
    }

    // Ivan fights a wolf in the square.
    CHAR_DATA* fight()
    {
        // Only Ivan's side of the fight is set up; that is enough for recall to treat him as
        // fleeing.
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
        w.ivan->fighting = wolf;
        w.ivan->position = POS_FIGHTING;
        return wolf;
    }

    // Declared first, so the skill table is saved before the constructor body changes its levels,
    // and put back last.
    SkillTableSnapshot snapshot_;
    TinyWorld w;
    OutputCapture cap;
    const int saved_override_ = random_override();
};

struct RefusalCase {
    const char* name;
    // Takes the world as a parameter because this table is built before any fixture exists.
    std::function<CHAR_DATA*(TinyWorld&)> who; // set up; the one who prays
    const char* text;
};

// googletest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase refusal_cases[] = {
    {"a_mobile_no_pet", [](TinyWorld& w) { return w.add_mobile(w.wolf_proto, w.square); },
     "Только игроки и петы могут молиться о возвращении.\r\n"},
    {"in_a_tournament",
     [](TinyWorld& w) {
         enlist_in_war({w.ivan}, 0, w.ivan->in_room->area);
         return w.ivan;
     },
     "Ты участвуешь в турнире - веди себя прилично.\r\n"},
    {"in_the_temple",
     [](TinyWorld& w) {
         w.ivan->put_in_room(w.temple, false);
         return w.ivan;
     },
     "Ты уже там, куда хочешь попасть.\r\n"},
    {"a_killer_anywhere_in_the_temples_area",
     [](TinyWorld& w) {
         // Ivan still stands in the square, not in the temple. For a killer the whole temple area
         // counts as having arrived, so the refusal is the same as in the temple.
         w.ivan->pcdata->pk_group = 1;
         return w.ivan;
     },
     "Ты уже там, куда хочешь попасть.\r\n"},
    {"tired",
     [](TinyWorld& w) {
         w.ivan->move = 1;
         return w.ivan;
     },
     "Тебе нужно отдохнуть.\r\n"},
    {"a_room_without_recall",
     [](TinyWorld& w) {
         w.square->room_flags |= ROOM_NO_RECALL;
         return w.ivan;
     },
     "Боги не откликнулись на твою просьбу.\r\n"},
    {"cursed",
     [](TinyWorld& w) {
         w.ivan->affected_by |= AFF_CURSE;
         return w.ivan;
     },
     "Боги не откликнулись на твою просьбу.\r\n"},
    {"damned", [](TinyWorld& w) { return w.maria; }, "Боги не откликнулись на твою просьбу.\r\n"},
};

class RecallRefusalTest : public RecallTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RecallRefusalTest, Refused)
{
    const RefusalCase& c = GetParam();
    CHAR_DATA* ch = c.who(w);
    ROOM_INDEX_DATA* room = ch->in_room;
    // The constructor attached only the two players, so a mobile made by the case needs its own
    // capture before it prays.
    cap.attach(ch);
    EXPECT_EQ(recall(ch), c.text);
    EXPECT_EQ(ch->in_room, room);
}

INSTANTIATE_TEST_SUITE_P(Recall, RecallRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(RecallTest, TheRoomSeesThePrayerAndTheVanishingAndTheMovesAreHalved)
{
    recall(w.ivan);
    EXPECT_EQ(w.ivan->in_room, w.temple);
    EXPECT_EQ(cap.take(w.maria), "Иван просит Великих Богов, чтобы те вернули его в Остранд!\r\n"
                                 "Иван мгновенно исчезает.\r\n");
    // 100 moves / 2 = 50.
    EXPECT_EQ(w.ivan->move, 50);
    EXPECT_GE(w.ivan->wait, 2);
}

TEST_F(RecallTest, TheGodsRefuseAfterThePrayerIsHeard)
{
    // The curse is checked only after the prayer has been announced: Maria hears the first line,
    // but no vanishing follows.
    w.ivan->affected_by |= AFF_CURSE;
    recall(w.ivan);
    EXPECT_EQ(cap.take(w.maria), "Иван просит Великих Богов, чтобы те вернули его в Остранд!\r\n");
}

// At 50% a roll above 40 fails.
TEST_F(RecallTest, TheRollOutOfAFight)
{
    fight();
    random_set_override(41);
    EXPECT_EQ(recall(w.ivan), "Неудача!\r\n");
    EXPECT_EQ(w.ivan->in_room, w.square);
    EXPECT_GE(w.ivan->wait, 4);

    random_set_override(40);
    const int64_t exp = w.ivan->exp = 100000;
    const std::string said = recall(w.ivan);
    // rfind with position 0 matches only at the start, so this is a prefix test; other text may
    // follow the line.
    EXPECT_EQ(said.rfind("Боги возвращают тебя из битвы в Остранд!\r\n", 0), 0u) << said;
    EXPECT_EQ(w.ivan->in_room, w.temple);
    // A successful flight costs 25 experience: 100000 becomes 99975.
    EXPECT_EQ(w.ivan->exp, exp - 25);
    EXPECT_EQ(w.ivan->fighting, nullptr);
}

// The automatic recall of one who lost the connection costs twice as much.
TEST_F(RecallTest, FleeingWithoutAConnection)
{
    fight();
    random_set_override(40);
    w.ivan->desc = nullptr;
    const int64_t exp = w.ivan->exp = 100000;
    recall(w.ivan);
    EXPECT_EQ(w.ivan->in_room, w.temple);
    EXPECT_EQ(w.ivan->exp, exp - 50);
}

// A player killer is sent to any room of the temple's area that is not
// safe, whatever the draw.
TEST_F(RecallTest, AKillerLandsInARandomUnsafeRoomOfTheTemplesArea)
{
    w.temple->room_flags |= ROOM_SAFE;
    w.altar->room_flags |= ROOM_SAFE;
    w.ivan->pcdata->pk_group = 1;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // No override is set here, so the seed decides the room and twelve seeds give twelve
        // separate draws.
        random_seed(seed, seed * 7);
        w.ivan->put_in_room(w.glade, false);
        // Each recall halves the moves, so they are refilled before the next round.
        w.ivan->move = 100;
        recall(w.ivan);
        ASSERT_NE(w.ivan->in_room, w.glade);
        EXPECT_EQ(w.ivan->in_room->area, w.city);
        EXPECT_FALSE(w.ivan->in_room->room_flags & ROOM_SAFE) << w.ivan->in_room->vnum;
    }
}

TEST_F(RecallTest, ThePetPraysAfterItsOwner)
{
    // The pet waits in the market, apart from its owner, so it has to reach the temple by its own
    // prayer.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.market);
    wolf->master = w.ivan;
    w.ivan->pet = wolf;
    recall(w.ivan);
    EXPECT_EQ(w.ivan->in_room, w.temple);
    EXPECT_EQ(wolf->in_room, w.temple);

    // A sleeping pet stays.
    w.ivan->put_in_room(w.square, false);
    w.ivan->move = 100;
    wolf->put_in_room(w.market, false);
    wolf->position = POS_SLEEPING;
    recall(w.ivan);
    EXPECT_EQ(wolf->in_room, w.market);
    // Both links are cut before the world is torn down.
    w.ivan->pet = nullptr;
    wolf->master = nullptr;
}

// Other prayers home may name the experience lost in their fled text.
TEST_F(RecallTest, AFledTextNamesTheExperienceLost)
{
    fight();
    random_set_override(40);
    w.ivan->exp = 100000;
    // The third text is used when the one who prays is fighting; its %d receives the loss, 25
    // here.
    recall_to(w.ivan, w.market, "$n молится.", "Ты теряешь %d опыта.\r\n", "$n исчезает.");
    EXPECT_EQ(cap.take(w.ivan).rfind("Ты теряешь 25 опыта.\r\n", 0), 0u);
    EXPECT_EQ(w.ivan->in_room, w.market);
}

TEST_F(RecallTest, TheArenaIsNowhere)
{
    EXPECT_EQ(recall(w.ivan, do_arenarecall), "Ты совсем потерян.\r\n");
}

TEST_F(RecallTest, TheClansHallWithTheClansTexts)
{
    // The clan hall is the market, so arriving there shows that the clan's room was used and not
    // the temple.
    w.clan->recall_room = w.market;
    w.ivan->pcdata->clan = w.clan;
    recall(w.ivan, do_clanrecall);
    EXPECT_EQ(w.ivan->in_room, w.market);
    EXPECT_EQ(cap.take(w.maria), "Иван молится о перемещении!\r\nИван мгновенно исчезает.\r\n");
    w.ivan->pcdata->clan = nullptr;
}

} // namespace
