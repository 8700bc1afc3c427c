// The mount and dismount commands: every refusal in its order, the room
// and size rules, the roll with its learning and lag, and getting off or
// throwing the rider.
#include "affects.h"
#include "character.h"
#include "fight.h"
#include "game.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "skills.h"

#include "support/holding_game.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Every percent roll gives the value while one lives.
class MountRolls {
public:
    // The override in force is remembered and put back by the destructor, so these objects can be
    // nested, and a test that leaves early does not pass its roll on to the next one. Copying is
    // forbidden because each copy would restore the old value again.
    explicit MountRolls(int roll) : saved_(random_override()) { random_set_override(roll); }
    ~MountRolls() { random_set_override(saved_); }
    MountRolls(const MountRolls&) = delete;
    MountRolls& operator=(const MountRolls&) = delete;

private:
    int saved_;
};

// Ivan's own horse (the she-wolf of the fixture, size 3) stands with him and
// Maria on the square; he rides with 100, so the roll never fails.
class MountTest : public ::testing::Test {
public:
    MountTest()
    {
        ivan = w.ivan;
        maria = w.maria;
        // The she-wolf becomes a mount only through the ACT_RIDING bit, and Ivan's own through
        // set_pet; cases below take away one or the other to reach a refusal.
        horse = w.add_mobile(w.wolf_proto, w.square);
        horse->act |= ACT_RIDING;
        ivan->set_pet(horse);
        horse->size = 3; // after the charm's recalculation
        ivan->pcdata->learned[gsn_riding] = 100;
        cap.attach(ivan);
        cap.attach(maria);
    }
    ~MountTest() override
    {
        // Riding and fighting links are pointers between these three, so they are cut while all of
        // them still exist. The world is destroyed only after this body ends. A character no
        // longer valid is left alone.
        for (CHAR_DATA* ch : {ivan, maria, horse})
            if (ch->valid) {
                unlink_rider(ch, false);
                ch->fighting = nullptr;
            }
    }

    // Runs the command as Ivan and returns what he was told. The command takes a writable char
    // pointer, so the argument is copied into a local string first.
    std::string mount(const char* argument)
    {
        std::string line = argument;
        do_mount(ivan, line.data());
        return cap.take(ivan);
    }

    // The order of these two matters: members are destroyed from last to first, so the capture
    // goes before the world whose characters it is attached to.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* horse = nullptr;
};

// One row of the table: arrange changes the ready fixture just before the command runs. It is a
// plain function pointer, so the lambdas in the table cannot capture and reach everything through
// their MountTest argument.
struct MountCase {
    const char* name;
    void (*arrange)(MountTest&);
    const char* argument;
    const char* said; // to Ivan
};

// GoogleTest finds this by the type of its argument and prints the case name on failure instead of
// the bytes of the struct.
void PrintTo(const MountCase& c, std::ostream* os) { *os << c.name; }

// A rideable horse large enough for Ivan and belonging to nobody; a case that needs an owner sets
// one itself.
CHAR_DATA* stranger_horse(MountTest& t)
{
    CHAR_DATA* pony = t.w.add_mobile(t.w.horse_proto, t.w.square);
    pony->act |= ACT_RIDING;
    pony->size = 3;
    return pony;
}

// Cases expecting success must begin with the same two words as this text, since the test below
// tells success from refusal by them.
const char* const MOUNTED = "Ты садишься верхом на волчицу.\r\n";

// An empty argument lets the command choose a mount, and a name asks for a given one, so the same
// obstacle can answer differently: a fighting horse is passed over in the first case and refuses
// in the second. For Ivan unchanged, a horse of size 3 will do and one of size 2 is too small. In
// the temple he is refused on sizes 3 and 5 alike; made size 1 he may mount the horse of size 3,
// but at size 0 a horse of size 5 is still too large.
const MountCase mount_cases[] = {
    {"already riding", [](MountTest& t) { link_rider(t.ivan, stranger_horse(t)); }, "", "Ты и так уже верхом.\r\n"},
    {"being ridden", [](MountTest& t) { link_rider(t.maria, t.ivan); }, "", "На тебе самом едут.\r\n"},
    {"fighting", [](MountTest& t) { t.ivan->fighting = t.maria; }, "", "Тебе не до этого, ты воюешь!\r\n"},
    {"fighting knight", [](MountTest& t) { t.ivan->fighting = t.maria, t.ivan->act |= ACT_KNIGHT; }, "", MOUNTED},
    {"fighting paladin",
     [](MountTest& t) { t.ivan->fighting = t.maria, t.ivan->act |= ACT_PALADIN, t.ivan->pcdata->facet = 1; }, "",
     MOUNTED},
    {"fighting healer paladin",
     [](MountTest& t) { t.ivan->fighting = t.maria, t.ivan->act |= ACT_PALADIN, t.ivan->pcdata->facet = FACET_HEALER; },
     "", "Тебе не до этого, ты воюешь!\r\n"},
    {"no legs", [](MountTest& t) { t.ivan->parts &= ~PART_LEGS; }, "",
     "Чтобы ездить верхом нужны руки и ноги. У тебя их нет.\r\n"},
    {"no arms", [](MountTest& t) { t.ivan->parts &= ~PART_ARMS; }, "лошадь",
     "Чтобы ездить верхом нужны руки и ноги. У тебя их нет.\r\n"},
    {"a horse himself", [](MountTest& t) { t.ivan->act |= ACT_RIDING; }, "", "Ты - сам себе лошадь.\r\n"},
    {"nobody to choose", [](MountTest& t) { t.horse->act &= ~ACT_RIDING; }, "", "Сесть верхом на кого?\r\n"},
    {"the stranger's horse is not chosen", [](MountTest& t) { t.ivan->set_pet(nullptr), stranger_horse(t),
                                                               t.horse->act &= ~ACT_RIDING; },
     "", "Сесть верхом на кого?\r\n"},
    {"a fighting horse is not chosen", [](MountTest& t) { t.horse->fighting = t.maria; }, "",
     "Сесть верхом на кого?\r\n"},
    {"a small horse is not chosen", [](MountTest& t) { t.horse->size = 2; }, "", "Сесть верхом на кого?\r\n"},
    {"the chosen one", [](MountTest&) {}, "", MOUNTED},
    {"nobody of the name", [](MountTest&) {}, "дракон", "Таких тут не найдено.\r\n"},
    {"himself", [](MountTest&) {}, "иван", "Сложный случай...\r\n"},
    {"no saddle", [](MountTest& t) { t.horse->act &= ~ACT_RIDING; }, "волчица", "На волчице нельзя ездить.\r\n"},
    {"nobody's horse", [](MountTest& t) { stranger_horse(t); }, "лошадь", "Ты - не хозяин лошади.\r\n"},
    {"Maria's horse", [](MountTest& t) { t.maria->set_pet(stranger_horse(t)); }, "лошадь",
     "Ты - не хозяин лошади.\r\n"},
    {"taken by another", [](MountTest& t) { link_rider(t.maria, t.horse); }, "волчица",
     "Ты опоздал, волчицы уже оседлали.\r\n"},
    {"a player outside the group", [](MountTest& t) { t.maria->act |= ACT_RIDING, t.maria->size = 3; }, "мария",
     "Нет уж... кобылка больно норовистая!\r\n"},
    {"a player of the group",
     [](MountTest& t) { t.maria->act |= ACT_RIDING, t.maria->size = 3, group_add_member(t.ivan, t.maria); },
     "мария", "Ты садишься верхом на Марию.\r\n"},
    {"a fighting horse", [](MountTest& t) { t.horse->fighting = t.maria; }, "волчица",
     "Волчице сейчас не до тебя!\r\n"},
    {"a fighting horse under a knight", [](MountTest& t) { t.horse->fighting = t.maria, t.ivan->act |= ACT_KNIGHT; },
     "волчица", MOUNTED},
    {"as large as its rider", [](MountTest& t) { t.horse->size = 2; }, "волчица", "Маловата лошадка!\r\n"},
    {"a medium rider indoors", [](MountTest& t) { t.ivan->in_room = t.horse->in_room = t.w.temple; }, "волчица",
     "Здесь мало места, чтобы оседлать кого-либо.\r\n"},
    {"a medium rider indoors on a giant",
     [](MountTest& t) { t.ivan->in_room = t.horse->in_room = t.w.temple, t.horse->size = 5; }, "волчица",
     "Здесь мало места, чтобы оседлать кого-либо.\r\n"},
    {"a small rider indoors on a large horse",
     [](MountTest& t) { t.ivan->in_room = t.horse->in_room = t.w.temple, t.ivan->size = 1; }, "волчица", MOUNTED},
    {"a tiny rider indoors on a giant",
     [](MountTest& t) { t.ivan->in_room = t.horse->in_room = t.w.temple, t.ivan->size = 0, t.horse->size = 5; },
     "волчица", "Здесь мало места, чтобы оседлать такую лошадку.\r\n"},
    {"a resting horse", [](MountTest& t) { t.horse->position = POS_RESTING; }, "волчица",
     "Надо, чтобы волчица встала.\r\n"},
    {"no skill", [](MountTest& t) { t.ivan->pcdata->learned[gsn_riding] = 0; }, "волчица",
     "Ты даже не знаешь, с какой стороны подойти к волчице.\r\n"},
};

// Each case gets a fresh fixture, so what one arrange changes does not reach the next.
class MountRefusalTest : public MountTest, public ::testing::WithParamInterface<MountCase> {};

TEST_P(MountRefusalTest, TellsTheRiderInOrder)
{
    const MountCase& c = GetParam();
    ROOM_INDEX_DATA* home = w.square;
    c.arrange(*this);
    // Moved by hand into another room: listed there for the search too.
    if (ivan->in_room != home) {
        // The cases change only the in_room pointers, while the square still lists both
        // characters. The pointers are set back first so that put_in_room moves them from the room
        // that really holds them.
        ivan->in_room = horse->in_room = home;
        ivan->put_in_room(w.temple, false);
        horse->put_in_room(w.temple, false);
    }
    // Drops anything said during the arrangement and the move, so that the comparison sees the
    // command's words alone.
    cap.take(ivan);
    // rfind with position 0 can match only at the very start, which makes it a test for the
    // beginning of the text.
    const bool mounted = std::string(c.said).rfind("Ты садишься", 0) == 0;
    EXPECT_EQ(mount(c.argument), c.said);
    if (mounted) {
        EXPECT_NE(ivan->mount, nullptr);
        EXPECT_GE(ivan->wait, 4);
    } else if (std::string(c.name) != "already riding" && std::string(c.name) != "being ridden") {
        EXPECT_EQ(ivan->mount, nullptr);
        EXPECT_EQ(ivan->wait, 0) << "a refusal costs no time";
    }
}

INSTANTIATE_TEST_SUITE_P(Mount, MountRefusalTest, ::testing::ValuesIn(mount_cases),
                         [](const ::testing::TestParamInfo<MountCase>& info) {
                             // Test names may not hold spaces or apostrophes, so both become
                             // underscores: "no legs" turns into "no_legs". Names must stay
                             // different after this change, or the suite will not register.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += (*p == ' ' || *p == '\'') ? '_' : *p;
                             return name;
                         });

TEST_F(MountTest, AWebbedRiderStruggles)
{
    // The hold is placed on the rider as an affect. It is met before any mount is chosen, so Ivan
    // only struggles and stays on foot.
    char_add_affect(ivan, JOIN_STRONGER, gsn_entangles, AFFECT_FROM_SPELL, 5, 10, {{APPLY_AFFECT_BITS, AFF_HOLD}});
    EXPECT_EQ(mount(""), "Ты пытаешься вырваться, но безуспешно.\r\n");
    EXPECT_EQ(ivan->mount, nullptr);
}

// The roll equal to the skill is the edge: with 60 learned, 61 fails and 60 succeeds. A failed try
// costs time as well, unlike a refusal.
TEST_F(MountTest, TheRollAtTheSkillLearnsAndLinks)
{
    ivan->pcdata->learned[gsn_riding] = 60;
    {
        MountRolls rolls(61);
        EXPECT_EQ(mount(""), "Ты пытаешься залезть на волчицу, но неудачно.\r\n");
        EXPECT_EQ(cap.take(maria), "Иван пытается залезть на волчицу, но неудачно.\r\n");
        EXPECT_EQ(ivan->mount, nullptr);
        EXPECT_GE(ivan->wait, 4);
    }
    // Cleared so that the wait checked after the second try comes from that try and not from the
    // first.
    ivan->wait = 0;
    // A sneaking horse (hidden or masqueraded, its rider would not see it).
    char_add_affect(horse, JOIN_STRONGER, gsn_sneak, AFFECT_FROM_SPELL, 5, 10, {{APPLY_AFFECT_BITS, AFF_SNEAK}});
    MountRolls rolls(60);
    horse->size = 3; // after the affect's recalculation
    EXPECT_EQ(mount(""), MOUNTED);
    EXPECT_EQ(cap.take(maria), "Иван садится верхом на волчицу.\r\n");
    EXPECT_EQ(ivan->mount, horse);
    EXPECT_EQ(horse->rider, ivan);
    EXPECT_GE(ivan->wait, 4);
    // Mounting takes the sneaking off the horse.
    EXPECT_FALSE(horse->is_affected(gsn_sneak));
}

TEST_F(MountTest, TheRiderGetsOffAndGetsHisCoversBack)
{
    SpellWatch spells;
    const int fly = skill_number("fly");
    // The three are added as fly, sneak, hide and are expected back as hide, sneak, fly, so the
    // order of casting is part of the check.
    for (int skill : {fly, gsn_sneak, gsn_hide})
        w.human->spells.skills.push_back(skill);
    // Linking directly skips the command with its roll and its lag, so the wait checked below
    // comes from getting off alone.
    link_rider(ivan, horse);
    // The cast only satisfies the char pointer parameter; the command must not write into the
    // literal.
    do_dismount(ivan, const_cast<char*>(""));
    EXPECT_EQ(cap.take(ivan), "Ты спешиваешься.\r\n");
    EXPECT_EQ(cap.take(maria), "Иван спешивается.\r\n");
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_GE(ivan->wait, 12);
    EXPECT_EQ(spells.performed(), (std::vector<int>{gsn_hide, gsn_sneak, fly}));

    do_dismount(ivan, const_cast<char*>(""));
    EXPECT_EQ(cap.take(ivan), "Ты и так ни на ком не едешь.\r\n");
}

// The same command given by the one being ridden throws the rider: the mount pays with the wait,
// the rider with the daze.
TEST_F(MountTest, AMountThrowsItsRider)
{
    link_rider(ivan, horse);
    CHAR_DATA* blind = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
    cap.attach(blind);
    // The bit is set by hand, after Olga is in the room, so she differs from Maria as a witness
    // only by her sight.
    blind->affected_by |= AFF_BLIND;
    do_dismount(horse, const_cast<char*>(""));
    EXPECT_EQ(cap.take(ivan), "Волчица сбрасывает тебя.\r\n");
    EXPECT_EQ(cap.take(maria), "Волчица сбрасывает Ивана.\r\n");
    EXPECT_EQ(cap.take(blind), "") << "who does not see the rider reads nothing";
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_GE(horse->wait, 12);
    EXPECT_GT(ivan->daze, 0);
}

// With these arguments a roll of 30 keeps Ivan up and 31 throws him, so the limit itself still
// counts as success. The inner block ends the first override before the second begins, and Ivan
// stays mounted between the two calls.
TEST_F(MountTest, ARiderOfSixtyKeepsTheSaddleOnRollsUpToThirty)
{
    ivan->pcdata->learned[gsn_riding] = 60;
    link_rider(ivan, horse);
    {
        MountRolls rolls(30);
        keep_in_saddle(ivan, 0, 50, false);
        EXPECT_EQ(ivan->mount, horse);
    }
    MountRolls rolls(31);
    keep_in_saddle(ivan, 0, 50, false);
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(ivan->daze, 48);
}

} // namespace

namespace {

} // namespace

// The table shows that a knight may mount a fighting horse; being held in a game takes that right
// away.
TEST_F(MountTest, AGameThatHoldsAKnightKeepsHimOffAFightingMount)
{
    ivan->act |= ACT_KNIGHT;
    horse->fighting = maria;
    auto* game = new HoldingGame(ivan);
    GameManager::instance().add(game);
    // Confirms that the manager really counts Ivan as playing; otherwise the refusal below would
    // prove nothing.
    EXPECT_TRUE(is_in_game(ivan));
    EXPECT_EQ(mount("волчица"), "Волчице сейчас не до тебя!\r\n");
    // The game has to leave the shared manager before the fixture destroys Ivan. The checks above
    // are EXPECTs, so a failure there still reaches this line.
    GameManager::instance().remove(game);
    // Knight, horse and fight are unchanged, so only the missing game can explain the different
    // answer.
    EXPECT_EQ(mount("волчица"), MOUNTED) << "the game over, he may";
}
