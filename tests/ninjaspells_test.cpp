// The ninjas' spells: the random walk of a few rooms, face to face (its
// refusals, its chance, where it carries the two and what it leaves them),
// the attack type line, identify monster and know abilities.
#include "ninja_spells.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "act_obj.h"
#include "affects.h"
#include "events.h"
#include "fight.h"
#include "flags.h"
#include "magic.h"
#include "mem.h"
#include "mob_features.h"
#include "random.h"
#include "resist.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "transport.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Shared by both spells' refusals: face to face and identify monster. The tests compare it with
// the whole captured output, so one extra line sent to the caster fails them.
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";

bool text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Restores the forced roll on every exit.
class ForcedRoll {
public:
    // Reads the roll in force at construction, so the object has to exist before the first
    // random_set_override of a test; built later, it would save and restore the test's own value.
    ForcedRoll() : saved_(random_override()) {}
    ~ForcedRoll() { random_set_override(saved_); }
    // A copy would put the saved roll back a second time, at the end of its own life, perhaps in
    // the middle of a test that still needs its forced value.
    ForcedRoll(const ForcedRoll&) = delete;
    ForcedRoll& operator=(const ForcedRoll&) = delete;

private:
    int saved_;
};

// ---------------------------------------------------------------------------
// The random walk

struct WalkCase {
    const char* name;
    // Places the walker and changes the world; returns the walker.
    std::function<CHAR_DATA*(TinyWorld&)> setup;
    int steps;
    // A function and not a pointer, because the table is filled before any world exists; the loop
    // builds a new TinyWorld for each case and only then asks for the room.
    std::function<ROOM_INDEX_DATA*(TinyWorld&)> expected;
};

// No roll is forced here: each case leaves the walker either one permitted step or none, so the
// answer does not hang on the draw. The cases come largely in pairs that differ in one flag or in
// the walker.
TEST(RandomWalkTest, TheWalkKeepsToOpenExitsOfItsAreaAndRoomsTheWalkerMayEnter)
{
    const WalkCase cases[] = {
        {"a room without exits is where it ends",
         [](TinyWorld& w) {
             w.ivan->put_in_room(w.add_room(w.city, 3050, "Чулан"), false);
             return w.ivan;
         },
         5, [](TinyWorld& w) { return w.ivan->in_room; }},
        {"a closed door and an exit into another area leave the start",
         [](TinyWorld& w) {
             // Shuts the one way that stays within the area; the exit that remains open leads out
             // of it. Five steps are allowed, so a walk that wrongly took either would have the
             // chance to show it.
             w.market->exit[3]->exit_info |= EX_CLOSED;
             w.ivan->put_in_room(w.market, false);
             return w.ivan;
         },
         5, [](TinyWorld& w) { return w.market; }},
        {"the one open way is taken",
         [](TinyWorld& w) {
             w.ivan->put_in_room(w.altar, false);
             return w.ivan;
         },
         1, [](TinyWorld& w) { return w.temple; }},
        {"no transport brings anyone into a safe room",
         [](TinyWorld& w) {
             w.temple->room_flags |= ROOM_SAFE;
             w.ivan->put_in_room(w.altar, false);
             return w.ivan;
         },
         1, [](TinyWorld& w) { return w.altar; }},
        {"a grown character stays out of a newbies' room",
         [](TinyWorld& w) {
             w.temple->room_flags |= ROOM_NEWBIES_ONLY;
             w.ivan->put_in_room(w.altar, false);
             return w.ivan;
         },
         1, [](TinyWorld& w) { return w.altar; }},
        {"no transport brings even a newbie there",
         [](TinyWorld& w) {
             w.temple->room_flags |= ROOM_NEWBIES_ONLY;
             // Level 5 makes Ivan a newbie, so the level limit of the previous case no longer
             // explains the refusal; what keeps him out is the rule on transport into such rooms.
             w.ivan->level = 5;
             w.ivan->put_in_room(w.altar, false);
             return w.ivan;
         },
         1, [](TinyWorld& w) { return w.altar; }},
        {"a mobile stays out of a room closed to mobiles",
         [](TinyWorld& w) {
             w.temple->room_flags |= ROOM_NO_MOB;
             return w.add_mobile(w.wolf_proto, w.altar);
         },
         1, [](TinyWorld& w) { return w.altar; }},
        {"a player walks into it",
         [](TinyWorld& w) {
             // The same flag as in the case before with a player as the walker: ROOM_NO_MOB must
             // stop mobiles and nobody else.
             w.temple->room_flags |= ROOM_NO_MOB;
             w.ivan->put_in_room(w.altar, false);
             return w.ivan;
         },
         1, [](TinyWorld& w) { return w.temple; }},
        {"an aggressive mobile stays out of a lawful room",
         [](TinyWorld& w) {
             w.temple->room_flags |= ROOM_LAW;
             CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.altar);
             // The only difference from the next case, where the same wolf without this bit enters
             // the lawful room.
             wolf->act |= ACT_AGGRESSIVE;
             return wolf;
         },
         1, [](TinyWorld& w) { return w.altar; }},
        {"a peaceful one goes in",
         [](TinyWorld& w) {
             w.temple->room_flags |= ROOM_LAW;
             return w.add_mobile(w.wolf_proto, w.altar);
         },
         1, [](TinyWorld& w) { return w.temple; }},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TinyWorld w;
        CHAR_DATA* walker = c.setup(w);
        // The walk only returns a room and leaves the walker in place. The first case relies on
        // that: its expected room is wherever Ivan stands, whichever of the two arguments is
        // evaluated first.
        EXPECT_EQ(random_walk_room(walker, c.steps), c.expected(w));
    }
}

TEST(RandomWalkTest, ManyWalksFromTheSquareStayInTheCity)
{
    ForcedRoll forced;
    // Zero lifts the forced roll, so the seeds below decide the walks. With a roll still forced
    // all sixty would run alike and the set of ends would hold a single room.
    random_set_override(0);
    TinyWorld w;
    std::set<ROOM_INDEX_DATA*> ends;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // Unsigned multiplication wraps modulo 2^32, which is well defined, and an odd factor
        // keeps the products distinct: seed 1 gives 2654435761, seed 2 gives 1013904226. A failure
        // can be replayed from the seed in its message.
        random_seed(seed * 2654435761u, seed);
        ROOM_INDEX_DATA* end = random_walk_room(w.ivan, 5);
        // Stops the test before the next line dereferences the room.
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->area, w.city) << "seed " << seed;
        ends.insert(end);
    }
    // Two different ends are enough; the test does not ask that the walks reach all rooms of the
    // city.
    EXPECT_GT(ends.size(), 1u) << "the walk is random";
    EXPECT_EQ(w.ivan->in_room, w.square) << "the walk moves nobody";
}

// ---------------------------------------------------------------------------
// Face to face

ScriptValue refuse_exit(const Vector<ScriptValue>&)
{
    // Hung on the yard's EXIT event by one precheck case. The non-zero answer is what holds the
    // victim back.
    return ScriptValue(1);
}

// Serves both as the ninja's own level and as the level the spells are cast at, which is why the
// affect left on the victim is expected to carry 30.
constexpr int NINJA_LEVEL = 30;

// A small area of three rooms: the hall (7000, its lowest vnum, where a
// random room of the area falls under a forced roll), the yard north of
// it, where Ivan the ninja meets the wolf, and the garden east of the
// yard, where a forced walk of five steps ends. Maria watches in the yard,
// Olga in the hall, Petr in the garden.
struct Dojo {
    Dojo()
    {
        // By now the member forced has saved the roll of the outside world, since members are
        // initialised before this body runs. Zero leaves chance unforced until cast() sets a roll.
        random_set_override(0);
        area = w.add_area("Dojo", "Додзё", 7000, 7099);
        hall = w.add_room(area, 7000, "Зал");
        yard = w.add_room(area, 7001, "Двор");
        garden = w.add_room(area, 7002, "Сад");
        // The yard joins the hall and the garden, which have no exit to each other. An odd number
        // of moves from the yard therefore ends in one of those two; five cannot lead back to the
        // start.
        w.add_exit(yard, 0, hall);
        w.add_exit(hall, 2, yard);
        w.add_exit(yard, 1, garden);
        w.add_exit(garden, 3, yard);
        ninja = w.ivan;
        ninja->level = NINJA_LEVEL;
        ninja->act |= ACT_NINJA;
        ninja->put_in_room(yard, false);
        w.maria->put_in_room(yard, false);
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 12, hall);
        petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 12, garden);
        victim = w.add_mobile(w.wolf_proto, yard);
        // Enough hit points for the wolf to outlast the fight that a successful grab starts, so
        // the tests can go on reading it afterwards.
        victim->hit = victim->max_hit = 100000;
        // Attached last, after the characters have been placed, so the text a test takes begins
        // with what its own steps cause. Maria, Olga and Petr are captured separately from the
        // caster, one room each.
        for (CHAR_DATA* ch : {ninja, w.maria, olga, petr})
            out.attach(ch);
    }
    ~Dojo()
    {
        // One precheck case makes Maria the ninja's master. This body runs before the members are
        // destroyed, so the link is gone before the world with both characters is.
        ninja->master = nullptr;
        // The mansion area is a global. Left as a case set it, it would point into the area of a
        // world that no longer exists and spoil later tests.
        mansion_area = saved_mansions;
    }

    // Asks only whether the spell may begin; nobody is moved and no roll is set. The source
    // matters because a refusal is told for a spell but kept silent for a wand.
    bool precheck(CHAR_DATA* target, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(gsn_face_to_face, NINJA_LEVEL, ninja, target, source);
        return Class_spell_face_to_face::object.precheck(gsn_face_to_face, NINJA_LEVEL, ninja, target, nullptr, source,
                                                         nullptr, cast);
    }
    // Goes straight to perform without the precheck, so perform's own refusals can be tested. The
    // roll stays forced after the return, until the next cast or the end of the Dojo.
    void cast(int roll)
    {
        random_set_override(roll);
        // Inside this body the local hides the method of the same name.
        CastContext cast(gsn_face_to_face, NINJA_LEVEL, ninja, victim, AFFECT_FROM_SPELL);
        Class_spell_face_to_face::object.perform(gsn_face_to_face, NINJA_LEVEL, ninja, victim, nullptr,
                                                 AFFECT_FROM_SPELL, nullptr, cast);
    }

    // Must stay the first member: it is built before the constructor forces anything and destroyed
    // last, after the world has been torn down.
    ForcedRoll forced;
    // Initialised before the constructor body and before any case's setup, so it holds the value
    // from outside the test.
    AREA_DATA* saved_mansions = mansion_area;
    TinyWorld w;
    // Declared after the world, hence destroyed before it, while the characters it is attached to
    // still exist.
    OutputCapture out;
    AREA_DATA* area = nullptr;
    ROOM_INDEX_DATA* hall = nullptr;
    ROOM_INDEX_DATA* yard = nullptr;
    ROOM_INDEX_DATA* garden = nullptr;
    CHAR_DATA* ninja = nullptr;
    CHAR_DATA* olga = nullptr;
    CHAR_DATA* petr = nullptr;
    CHAR_DATA* victim = nullptr;
};

TEST(FaceToFaceTest, ThePrecheckRefusesSilentlyOrTellsBySource)
{
    struct Case {
        const char* name;
        std::function<CHAR_DATA*(Dojo&)> setup; // the target
        int source;
        bool allowed;
        // The caster's whole output. An empty string demands silence, also where the precheck
        // allows the spell.
        const char* told;
    };
    const Case cases[] = {
        {"a wolf in the yard", [](Dojo& d) { return d.victim; }, AFFECT_FROM_SPELL, true, ""},
        {"oneself", [](Dojo& d) { return d.ninja; }, AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
        {"oneself from a wand, silently", [](Dojo& d) { return d.ninja; }, AFFECT_FROM_WAND, false, ""},
        {"a body the air cannot move",
         [](Dojo& d) {
             d.victim->imm_flags |= IMM_AIR;
             return d.victim;
         },
         AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
        {"a prison",
         [](Dojo& d) {
             d.yard->room_flags |= ROOM_PRISON;
             return d.victim;
         },
         AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
        {"a labyrinth room",
         [](Dojo& d) {
             d.yard->room_flags |= ROOM_LABYRINTH;
             return d.victim;
         },
         AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
        {"a room closed to recall only is no reason",
         [](Dojo& d) {
             d.yard->room_flags |= ROOM_NO_RECALL;
             return d.victim;
         },
         AFFECT_FROM_SPELL, true, ""},
        {"the mansion area",
         [](Dojo& d) {
             // Declares the Dojo's own area to be the mansions, so the yard counts as part of them
             // without any room flag.
             mansion_area = d.area;
             return d.victim;
         },
         AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
        {"a script keeps the victim",
         [](Dojo& d) {
             add_native_event(d.yard->events, EVENTS_ROOM, "EXIT", refuse_exit);
             return d.victim;
         },
         AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
        {"a charmed caster beside its master",
         [](Dojo& d) {
             d.ninja->master = d.w.maria;
             // Charm and a master in the same room are set together; Maria stands in the yard with
             // the ninja.
             d.ninja->affected_by |= AFF_CHARM;
             return d.victim;
         },
         AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
        {"every door closed",
         [](Dojo& d) {
             // The yard has exactly two exits, to the hall and to the garden, and both are shut
             // here.
             d.yard->exit[0]->exit_info |= EX_CLOSED;
             d.yard->exit[1]->exit_info |= EX_CLOSED;
             return d.victim;
         },
         AFFECT_FROM_SPELL, false, NOTHING_CAME_OF_IT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Dojo for each case, since the setups change room flags, exits, events and the
        // global mansion area; the destructor undoes the last of these.
        Dojo d;
        CHAR_DATA* target = c.setup(d);
        EXPECT_EQ(d.precheck(target, c.source), c.allowed);
        EXPECT_EQ(d.out.take(d.ninja), c.told);
    }
}

TEST(FaceToFaceTest, TheChanceFollowsWhoFightsAndWhoSees)
{
    struct Case {
        const char* name;
        std::function<void(Dojo&)> setup;
        int roll;
        bool grabbed;
    };
    // The opponent is Maria and not the other one of the pair, so each helper puts just one side
    // of the grab into a fight and the two chances can be told apart.
    const auto victim_fights = [](Dojo& d) { begin_fighting(d.victim, d.w.maria); };
    const auto ninja_fights = [](Dojo& d) { begin_fighting(d.ninja, d.w.maria); };
    // A grab succeeds when the roll is below the chance, so the cases come in pairs around each
    // limit: 99 and 100 for 100, 49 and 50 for 50, 32 and 33 for 33. The two refusals at the end
    // use roll 1, which would pass any of those chances.
    const Case cases[] = {
        {"nobody fights: 100, below it", [](Dojo&) {}, 99, true},
        {"nobody fights: 100, not at it", [](Dojo&) {}, 100, false},
        {"the victim fights: 50, below it", victim_fights, 49, true},
        {"the victim fights: 50, not at it", victim_fights, 50, false},
        {"only the caster fights: 33, below it", ninja_fights, 32, true},
        {"only the caster fights: 33, not at it", ninja_fights, 33, false},
        {"a fighting victim that cannot see the caster: doubled",
         [victim_fights](Dojo& d) {
             // The fight alone gives 50, against which 99 would fail. Blindness doubles it to 100,
             // and 99 is below that.
             victim_fights(d);
             d.victim->affected_by |= AFF_BLIND;
         },
         99, true},
        {"a victim already carried off: 0",
         [](Dojo& d) {
             // Puts on by hand the mark that a successful grab leaves, under the same gsn. While
             // it lasts the chance is 0, so the same victim cannot be carried off again.
             char_add_affect_secs(d.victim, JOIN_REFUSE_WEAKER, gsn_face_to_face, AFFECT_FROM_SPELL, 60, 1,
                                  {{APPLY_NONE, 0}});
         },
         1, false},
        {"a body the air cannot move stays on any roll",
         [](Dojo& d) { d.victim->imm_flags |= IMM_AIR; }, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dojo d;
        c.setup(d);
        d.cast(c.roll);
        if (c.grabbed) {
            // The successful rolls 99, 49 and 32 all land in the hall, so one expectation serves
            // these cases.
            EXPECT_EQ(d.ninja->in_room, d.hall);
            EXPECT_EQ(d.victim->in_room, d.hall);
        } else {
            EXPECT_EQ(d.ninja->in_room, d.yard);
            EXPECT_EQ(d.victim->in_room, d.yard);
            // Perform treats an immovable body like a lost roll: the caster reads that the victim
            // broke free, not the refusal that the precheck gives for the same flag.
            EXPECT_EQ(d.out.take(d.ninja), "Ты пытаешься схватить волчицу, но она вырывается!\r\n");
        }
    }
}

TEST(FaceToFaceTest, TheTwoLandInARoomOfTheAreaOrAFewStepsAwayWhenCursedOrKeptFromRecall)
{
    struct Case {
        const char* name;
        std::function<void(Dojo&)> setup;
        std::function<ROOM_INDEX_DATA*(Dojo&)> expected;
    };
    // Roll 1 is below the chance of 100, so each case gets as far as the landing. The hall stands
    // for a random room of the area and the garden for the walk, so the room reached shows which
    // way was taken.
    const Case cases[] = {
        {"a random room of the area", [](Dojo&) {}, [](Dojo& d) { return d.hall; }},
        {"a cursed caster walks", [](Dojo& d) { d.ninja->affected_by |= AFF_CURSE; },
         [](Dojo& d) { return d.garden; }},
        {"a room kept from recall", [](Dojo& d) { d.yard->room_flags |= ROOM_NO_RECALL; },
         [](Dojo& d) { return d.garden; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dojo d;
        c.setup(d);
        d.cast(1);
        EXPECT_EQ(d.ninja->in_room, c.expected(d));
        EXPECT_EQ(d.victim->in_room, c.expected(d));
    }
}

TEST(FaceToFaceTest, NoOtherRoomToGoToLeavesBothWhereTheyAre)
{
    Dojo d;
    // The hall is also the room the forced roll picks, so the destination equals the starting
    // point and the spell has nowhere to take them.
    d.ninja->put_in_room(d.hall, false);
    d.victim->put_in_room(d.hall, false);
    d.cast(1);
    EXPECT_EQ(d.out.take(d.ninja), NOTHING_CAME_OF_IT);
    EXPECT_EQ(d.ninja->in_room, d.hall);
    EXPECT_EQ(d.victim->in_room, d.hall);
}

TEST(FaceToFaceTest, TheShardsTellBothRoomsAndTheVictimIsLeftToTheCaster)
{
    Dojo d;
    // Set beforehand so that its removal can be seen below; the peaceful wolf would pass that
    // check without the spell doing anything.
    d.victim->act |= ACT_AGGRESSIVE;
    d.cast(1);
    ASSERT_EQ(d.victim->in_room, d.hall);

    // Taken once into a variable, because take() empties what was captured and two lines are
    // looked for in the same text.
    const std::string watcher = d.out.take(d.w.maria);
    EXPECT_TRUE(text_has(watcher, "Иван хватает волчицу, пытаясь увлечь за собой!\r\n")) << watcher;
    EXPECT_TRUE(text_has(watcher, "Фигуры Ивана и волчицы вдруг раскалываются на тысячу осколков!\r\n")) << watcher;
    const std::string there = d.out.take(d.olga);
    EXPECT_TRUE(text_has(there, "Дождь осколков, сыпящихся отовсюду, складывается в фигуры Ивана и волчицы!\r\n"))
        << there;
    const std::string caster = d.out.take(d.ninja);
    EXPECT_TRUE(text_has(caster, "Ты хватаешь волчицу, пытаясь увлечь за собой!\r\n")) << caster;
    EXPECT_TRUE(text_has(caster, "Зал")) << "the caster looks around";

    EXPECT_FALSE(d.victim->act & ACT_AGGRESSIVE);
    EXPECT_EQ(d.ninja->fighting, d.victim);
    // A lower bound only: the fight that starts may add to the victim's delay.
    EXPECT_GE(d.victim->wait, 12);
    // A negative result means the affect is absent. The assertion has to come before the
    // conversion to unsigned, which would turn -1 into a huge index.
    const int at = d.victim->affected.find(gsn_face_to_face);
    ASSERT_GE(at, 0);
    const AFFECT& af = d.victim->affected[unsigned(at)];
    EXPECT_EQ(af.origin, AFFECT_FROM_SPELL);
    EXPECT_EQ(af.level, NINJA_LEVEL);
    // The duration is kept in pulses, so the expected 40 seconds go through the same conversion.
    // Roll 1 yields the bottom of the range.
    EXPECT_EQ(af.duration, affect_pulses(40, PULSES_PER_SECOND)) << "40..70 seconds, the forced roll's least";
}

TEST(FaceToFaceTest, AVictimThatCannotMoveLeavesTheCasterAlone)
{
    Dojo d;
    d.victim->act |= ACT_AGGRESSIVE;
    // The grab itself still succeeds on roll 1; what a plant cannot do is make the journey. The
    // caster goes alone, and the messages speak of one figure instead of two.
    d.victim->form_flags |= FORM_PLANT;
    d.cast(1);
    EXPECT_EQ(d.ninja->in_room, d.hall);
    EXPECT_EQ(d.victim->in_room, d.yard);
    EXPECT_TRUE(text_has(d.out.take(d.w.maria), "Фигура Ивана вдруг раскалывается на тысячу осколков!\r\n"));
    EXPECT_TRUE(
        text_has(d.out.take(d.olga), "Дождь осколков, сыпящихся отовсюду, складывается в фигуру Ивана!\r\n"));
    // What follows an arrival together must not happen here: the wolf keeps its temper, carries no
    // mark and is not fought, so a later cast would find it unchanged.
    EXPECT_TRUE(d.victim->act & ACT_AGGRESSIVE);
    EXPECT_LT(d.victim->affected.find(gsn_face_to_face), 0);
    EXPECT_EQ(d.ninja->fighting, nullptr);
}

// ---------------------------------------------------------------------------
// The attack type line

TEST(AttackTypeLineTest, NamesTheKindAndTheArmourThatMeetsIt)
{
    struct Case {
        int type;
        const char* line;
    };
    // The first four rows cover the four armour classes: bash, pierce, slash and, for fire, the
    // class for everything else. The others print nothing at all: a type whose kind has no row,
    // zero, and numbers such as 44 and -1.
    const Case cases[] = {
        {7, "Тип удара: тяжёлый удар (pound), что соответствует 'уязвимости к bash' и 'AC от удара'.\r\n"},
        {11, "Тип удара: колющий удар (pierce), что соответствует 'уязвимости к pierce' и 'AC от укола'.\r\n"},
        {3, "Тип удара: рассекающий удар (slash), что соответствует 'уязвимости к slash' и 'AC от рубящего'.\r\n"},
        {29, "Тип удара: опаляющий укус (flbite), что соответствует 'уязвимости к fire' и 'AC от прочего'.\r\n"},
        {43, ""}, // "reply": its kind has no row
        {0, ""},
        {44, ""},
        {-1, ""},
    };
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        print_attack_type(w.ivan, c.type);
        EXPECT_EQ(out.take(w.ivan), c.line);
    }
}

// ---------------------------------------------------------------------------
// Identify monster and know abilities

class KnowledgeSpellTest : public ::testing::Test {
public:
    KnowledgeSpellTest()
    {
        random_set_override(0);
        ninja = w.ivan;
        ninja->level = NINJA_LEVEL;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        out.attach(ninja);
    }
    // A case makes the ninja the wolf's master; the link is cut here, before the world that owns
    // both is destroyed.
    ~KnowledgeSpellTest() override { wolf->master = nullptr; }

    // The roll decides the victim's save, where 1 saves and 100 fails, and also which secrets are
    // drawn. The returned text is only what this call told, since take() empties the capture.
    std::string identify(CHAR_DATA* victim, int roll)
    {
        random_set_override(roll);
        CastContext cast(gsn_identify_monster, NINJA_LEVEL, ninja, victim, AFFECT_FROM_SPELL);
        Class_spell_identify_monster::object.perform(gsn_identify_monster, NINJA_LEVEL, ninja, victim, nullptr,
                                                     AFFECT_FROM_SPELL, nullptr, cast);
        return out.take(ninja);
    }
    // Sets no roll of its own, so whatever was forced last stays in force; in a test that never
    // calls identify() that is the constructor's zero.
    std::string know(CHAR_DATA* victim)
    {
        CastContext cast(gsn_know_abilities, NINJA_LEVEL, ninja, victim, AFFECT_FROM_SPELL);
        Class_spell_know_abilities::object.perform(gsn_know_abilities, NINJA_LEVEL, ninja, victim, nullptr,
                                                   AFFECT_FROM_SPELL, nullptr, cast);
        return out.take(ninja);
    }

    // Public because the case tables reach the world and the wolf through a reference to this
    // class from inside a test class derived from it; protected members would not compile there.
    ForcedRoll forced;
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* ninja = nullptr;
    CHAR_DATA* wolf = nullptr;
};

TEST_F(KnowledgeSpellTest, IdentifyMonsterTellsWhatTheCreatureIs)
{
    // The bit 0x1 is added as noise: the line on properties is expected to name the animal form
    // and nothing more.
    wolf->form_flags = FORM_ANIMAL | 0x1;
    wolf->level = 7;
    wolf->attack_type = 10;
    // The flag words add what no damage kind stands for; the kinds come
    // from the values, listed from 5 on.
    wolf->res_flags = IMM_SILVER | IMM_FIRE;
    // Cleared so that the cold immunity and the poison weakness expected below can come from the
    // resist values alone.
    wolf->imm_flags = wolf->vuln_flags = 0;
    // Wipes what the wolf got from its prototype; otherwise a leftover value could add a kind to
    // one of the three lists.
    for (int& value : wolf->resist)
        value = 0;
    // The values sort the kinds: 100 is immunity and 10 resistance, while 4 is too small to be
    // told. Fire has both a flag and a value yet appears once; silver appears through its flag
    // alone.
    wolf->resist[DAM_COLD] = 100;
    wolf->resist[DAM_FIRE] = 10;
    wolf->resist[DAM_LIGHT] = 4;
    // Below zero it works the same way: -10 is told as a weakness, -4 is left out.
    wolf->resist[DAM_POISON] = -10;
    wolf->resist[DAM_ACID] = -4;

    const std::string seen = identify(wolf, 1);
    const std::string expected_start = std::string("Раса: волк\r\nСвойства: ") +
                                       form_flag_table.names_of(true, FORM_ANIMAL) +
                                       ".\r\n"
                                       "Размер: " +
                                       size_table.names_of(true, uint64_t(wolf->size)) +
                                       ".\r\n"
                                       "Уровень: 7.\r\n"
                                       "Неуязвимость к: холод.\r\n"
                                       "Стойкость к: серебро, огонь.\r\n"
                                       "Уязвимость к: яд.\r\n"
                                       "Тип удара: укус (bite), что соответствует 'уязвимости к pierce' и 'AC от "
                                       "укола'.\r\n"
                                       "Параметры: Сила: ";
    // Only the beginning is compared, up to the word before the first attribute, so the figures
    // that follow are not fixed by this test. A shorter text is cut safely by substr and simply
    // differs.
    EXPECT_EQ(seen.substr(0, expected_start.size()), expected_start) << seen;
    EXPECT_FALSE(text_has(seen, "Ага!")) << "the forced roll of 1 saves";
    EXPECT_FALSE(text_has(seen, "Истинное обличье"));
}

TEST_F(KnowledgeSpellTest, IdentifyMonsterRevealsSecretsUnlessTheVictimSavesOrMayNotBeAttacked)
{
    struct Case {
        const char* name;
        std::function<void(KnowledgeSpellTest&)> setup;
        int roll;
        bool secrets;
    };
    const Case cases[] = {
        {"a failed save", [](KnowledgeSpellTest&) {}, 100, true},
        {"a save", [](KnowledgeSpellTest&) {}, 1, false},
        {"a safe room", [](KnowledgeSpellTest& t) { t.w.square->room_flags |= ROOM_SAFE; }, 100, false},
        {"a safe room and the caster its master",
         [](KnowledgeSpellTest& t) {
             // The safe room alone forbids an attack and so hides the secrets. Being the wolf's
             // master lifts that, and with roll 100 the save fails as in the first case.
             t.w.square->room_flags |= ROOM_SAFE;
             t.wolf->master = t.ninja;
         },
         100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike the Dojo tests, all cases share one world, so the flag and the master left by the
        // previous case are removed first.
        w.square->room_flags &= ~ROOM_SAFE;
        wolf->master = nullptr;
        c.setup(*this);
        const std::string seen = identify(wolf, c.roll);
        EXPECT_TRUE(text_has(seen, "Уровень: ")) << "the open part always";
        EXPECT_EQ(text_has(seen, "Ага! Тебе удалось раскрыть кое-какие секреты!\r\n"), c.secrets) << seen;
        if (c.secrets) {
            // The forced roll draws every secret.
            for (const char* line : {"Жизненная стойкость: ", "Магическая энергия: ", "Удары: точность (hitroll): ",
                                     "Защита от магии: ", "Защита: [укол: "})
                EXPECT_TRUE(text_has(seen, line)) << line;
        }
    }
}

TEST_F(KnowledgeSpellTest, IdentifyMonsterTellsAPlayerInAnotherFormByTheFormAndTheTrueSelf)
{
    EXPECT_FALSE(text_has(identify(w.maria, 1), "Истинное обличье"));
    // The form is a mobile prototype, and the race told is then the wolf's. It is reset right
    // after the cast, before any check, so that Maria is herself again when the world is torn
    // down.
    w.maria->form = w.wolf_proto;
    const std::string seen = identify(w.maria, 1);
    w.maria->form = nullptr;
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the text starts with the race.
    EXPECT_EQ(seen.rfind("Раса: волк\r\n", 0), 0u) << seen;
    EXPECT_TRUE(text_has(seen, "Истинное обличье: Мария.\r\n")) << seen;
}

TEST_F(KnowledgeSpellTest, IdentifyMonsterTellsNothingOfAnImmortal)
{
    // Level and trust are raised together. Roll 100 rules out a successful save as the reason for
    // the silence, and the open part is withheld as well.
    w.maria->level = LEVEL_IMMORTAL;
    w.maria->trust = LEVEL_IMMORTAL;
    EXPECT_EQ(identify(w.maria, 100), NOTHING_CAME_OF_IT);
}

TEST_F(KnowledgeSpellTest, KnowAbilitiesListsAMobilesWays)
{
    EXPECT_EQ(know(w.maria), "На игроков это заклинание не срабатывает.\r\n");

    // The names come from one shared buffer: each is copied before the next.
    const std::string aggressive = mob_act_flag_table.names_of(true, ACT_AGGRESSIVE);
    const std::string bash = offensive_flag_table.names_of(true, OFF_BASH);
    // Plain assignment replaces all the bits, so ACT_IS_NPC has to be named again for the wolf to
    // remain a mobile; players are turned away, as just checked with Maria.
    wolf->act = ACT_IS_NPC | ACT_AGGRESSIVE | ACT_SENTINEL;
    wolf->off_flags = OFF_BASH;
    EXPECT_EQ(know(wolf), "Общие свойства: " + aggressive + ".\r\nБоевые умения: " + bash + ".\r\n")
        << "the sentinel bit is not told; no assist line without assist bits";

    // Assist bits live in the same word as the fighting skills but get a line of their own. The
    // full stop right after the bash name below proves they are not listed twice.
    wolf->off_flags = OFF_BASH | OFF_ASSIST_ALL;
    const std::string helping = know(wolf);
    EXPECT_TRUE(text_has(helping, "Боевые умения: " + bash + ".\r\n")) << helping;
    EXPECT_TRUE(text_has(helping, std::string("Помогает в бою: ") +
                                      offensive_flag_table.names_of(true, OFF_ASSIST_ALL) + ".\r\n"))
        << helping;

    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    EXPECT_TRUE(text_has(know(keeper), "Это - торговец.\r\n"));

    // Added to the prototype, while the wolf already stands in the room: the spell must look up
    // the specials there. If the name were not accepted, the checks below would have nothing to
    // find, hence the assertion.
    ASSERT_TRUE(w.wolf_proto->specials.add("spec_guard"));
    const std::string guard = know(wolf);
    EXPECT_TRUE(text_has(guard, "Профессия: стражник.\r\nТакже возможно необычное поведение.\r\n")) << guard;
    // The shopkeeper is still in the same room; its trade must not be told of the guard.
    EXPECT_FALSE(text_has(guard, "торговец"));
}

} // namespace
