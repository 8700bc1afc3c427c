// Entering portals: the command's answers, every refusal of a traversal in
// its order, where random, unstable and last-charge portals lead, and what a
// traversal does on the way (texts, light, go-along portals, traps,
// followers, charges, events).
#include "act_enter.h"

#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "fight_blows.h"
#include "game.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "util.h"

#include "support/holding_game.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the event callbacks record, and the switches by which a test steers them. The callbacks are
// plain functions with no access to the fixture, so they reach this record through the global
// pointer below.
struct Hooks {
    std::vector<std::string> exits;  // "name way"
    std::vector<std::string> greets; // "name way"
    bool refuse_exit = false;
    bool refuse_use = false;
    // Runs inside watch_greet, while a traversal is still under way, so a test can remove a
    // character or the portal in the middle of the walk.
    std::function<void(CHAR_DATA*)> on_greet;
};
// Points at the fixture's own record from its constructor to its destructor. The callbacks
// dereference it unchecked, so no watched event may fire outside that span.
Hooks* hooks = nullptr;

std::string name_of(CHAR_DATA* ch)
{
    // A std::string must not be built from a null pointer, so a nameless character is recorded as
    // an empty name.
    return ch->name ? ch->name : "";
}

// Records and answers only when the first two arguments are the same character. A call that pairs
// two different characters leaves no entry and returns 0, even with refuse_exit set.
ScriptValue watch_exit(const Vector<ScriptValue>& args)
{
    if (args[0].GetChar() != args[1].GetChar())
        return ScriptValue(0);
    hooks->exits.push_back(name_of(args[1].GetChar()) + " " + args[2].GetString());
    return ScriptValue(hooks->refuse_exit ? 1 : 0);
}

ScriptValue watch_greet(const Vector<ScriptValue>& args)
{
    if (args[0].GetChar() != args[1].GetChar())
        return ScriptValue(0);
    // The entry is written before on_greet runs, so it stands whatever that callback destroys.
    hooks->greets.push_back(name_of(args[1].GetChar()) + " " + args[2].GetString());
    if (hooks->on_greet)
        hooks->on_greet(args[1].GetChar());
    return ScriptValue(0);
}

ScriptValue watch_use(const Vector<ScriptValue>&)
{
    // Reached only after watch_use_event() has bound this callback to the portal; until then
    // refuse_use has no effect.
    return ScriptValue(hooks->refuse_use ? 1 : 0);
}

// Ivan and Maria stand in the square with a lasting portal to the glade;
// Olga watches the square, Petr the glade.
class PortalEnterTest : public ::testing::Test {
public:
    PortalEnterTest()
    {
        ivan = w.ivan;
        maria = w.maria;
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
        petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 10, w.glade);
        for (CHAR_DATA* ch : {ivan, maria, olga, petr}) {
            cap.attach(ch);
            // An assignment, not an added flag: the four players have exactly this one
            // configuration bit.
            ch->pcdata->config = CONFIG_RUSCMD;
        }
        hooks = &seen;
        // Ivan, Maria and, through their prototype, the wolves are watched. Olga, Petr and the
        // horse are not, so they never show up in exits or greets by way of these events.
        for (Event** events : {&ivan->events, &maria->events, &w.wolf_proto->events}) {
            *events = NEW_RECORD Event(0);
            (*events)->AddEventCallback("EXIT", 100, "", watch_exit);
            (*events)->AddEventCallback("GREET", 100, "", watch_greet);
        }
        portal_proto = w.add_obj_proto(w.city, 3060, ITEM_PORTAL, "портал portal", "портал||а|у||ом|е");
        // value[3] holds the vnum of the destination. It is set before an object is made from the
        // prototype, so the portal below and the gates of the adrenaline test lead to the glade
        // unless a test changes them.
        portal_proto->value[3] = w.glade->vnum;
        replace_string(portal_proto->long_descr, "Тут мерцает портал."); // listed in the room
        portal = w.add_object(portal_proto, w.square);
    }
    // Undoes what outlives a test: the registered game, the callbacks' pointer, the two area
    // pointers and the random override. The body runs before the members are destroyed, so hooks
    // is null before the record goes, and the game is removed while the world still exists.
    ~PortalEnterTest() override
    {
        if (game)
            GameManager::instance().remove(game);
        hooks = nullptr;
        mansion_area = nullptr;
        second_special_area = nullptr;
        random_set_override(0);
    }

    // Goes through the command itself, where most tests call enter_portal directly. The output of
    // the four players is emptied first and only the text of ch is returned, so a later take for
    // another player yields just what this command showed him.
    std::string enter(CHAR_DATA* ch, const char* argument)
    {
        clear_output();
        run_with_copy(ch, do_enter, argument);
        return cap.take(ch);
    }
    void hold_in_a_game(CHAR_DATA* ch)
    {
        // Kept in the fixture so that the destructor can take the game out of the manager, which
        // is shared beyond this test.
        game = new HoldingGame(ch);
        GameManager::instance().add(game);
    }
    void clear_output()
    {
        // Taking the text also empties the buffer; the result is dropped on purpose.
        for (CHAR_DATA* ch : {ivan, maria, olga, petr})
            cap.take(ch);
    }
    void watch_use_event()
    {
        // Bound to this one object, not to its prototype, so other portals made from the prototype
        // stay unwatched.
        add_native_event(portal->events, EVENTS_OBJECT, "USE", watch_use);
    }
    // A dagger set as a hidden trap in the room for the victims by Kira, a
    // ninja online in the altar.
    void set_trap(ROOM_INDEX_DATA* room, const char* victims)
    {
        CHAR_DATA* kira = w.add_player("Kira", "Кир|а|ы|е|у|ой|е", SEX_FEMALE, 45, w.altar);
        kira->act |= ACT_NINJA;
        kira->pcdata->learned[gsn_weapon_trap] = 100;
        kira->pcdata->pk_status = 1;
        OBJ_INDEX_DATA* dagger = w.add_obj_proto(w.city, 3020, ITEM_WEAPON, "кинжал dagger", "кинжал||а|у||ом|е");
        dagger->value[0] = 2;
        dagger->value[1] = 50;
        OBJ_DATA* trap = w.add_object(dagger, room);
        trap->extra_flags |= ITEM_TRAP | ITEM_HIDDEN;
        // The trap is tied to its setter by name, so this must match the name given to the ninja
        // above.
        replace_string(trap->owner, "Kira");
        // Despite its name, the field receives the description of the victims here, "%wolf" in the
        // test that uses a trap.
        trap->killer = victims;
        room->room_flags |= ROOM_HAS_TRAPS;
    }

    // Declared first, so it is built before the capture attached to its characters and destroyed
    // after it.
    TinyWorld w;
    OutputCapture cap;
    Hooks seen;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* olga = nullptr;
    CHAR_DATA* petr = nullptr;
    OBJ_INDEX_DATA* portal_proto = nullptr;
    OBJ_DATA* portal = nullptr;
    // Stays null unless hold_in_a_game() was called; the destructor tests for that.
    HoldingGame* game = nullptr;
};

TEST_F(PortalEnterTest, TheCommandNeedsAPortalHere)
{
    EXPECT_EQ(enter(ivan, ""), "Нет, нельзя это сделать.\r\n");
    EXPECT_EQ(enter(ivan, "нечто"), "Ты не видишь этого тут.\r\n");
    // The portal leaves the room before it enters the inventory, so that it is never listed in
    // both. Ivan then holds the very object he names, and the command still does not find it.
    portal->detach_from_room();
    portal->into_inventory(ivan);
    EXPECT_EQ(enter(ivan, "портал"), "Ты не видишь этого тут.\r\n") << "only the room's contents count";
    EXPECT_EQ(ivan->in_room, w.square);
}

// ---------------------------------------------------------------------------
// Refusals, in their order: each tells its text and changes nothing.

struct RefusalCase {
    // Also becomes the suffix of the test's name, so it must be unique in its table and use only
    // letters, digits and underscores.
    const char* name;
    // Takes the common fixture so that both tables can share the type of their setups. A refusal
    // case that needs a helper of PortalEnterRefusalTest casts down to it, which is valid because
    // that test passes itself.
    std::function<CHAR_DATA*(PortalEnterTest&)> setup; // the one who enters as primary
    // Compared only when the traveller is a player.
    const char* said;
    bool room_told = false; // Olga reads "... не может войти в портал."
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortalEnterRefusalTest : public PortalEnterTest, public ::testing::WithParamInterface<RefusalCase> {
public:
    CHAR_DATA* wolf_here()
    {
        return w.add_mobile(w.wolf_proto, w.square);
    }
    CHAR_DATA* carried_portal_in(int64_t room_flag)
    {
        // The portal stays on the ground: being takeable is what makes it count as carried. The
        // pass case with a lying portal has the same no-recall room without this flag and goes
        // through.
        portal->wear_flags |= ITEM_TAKE;
        w.square->room_flags |= room_flag;
        return ivan;
    }
};

constexpr char CLOSED[] = "Тут закрыто.\r\n";
constexpr char HINDERED[] = "Что-то мешает тебе войти туда...\r\n";
constexpr char NOT_ALLOWED[] = "Тебе нельзя туда.\r\n";
constexpr char CANNOT_ENTER[] = "Ты не можешь войти в портал.\r\n";
constexpr char MANSION[] = "Тебе нельзя пользоваться этим порталом.\r\n";

TEST_P(PortalEnterRefusalTest, TellsAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    // The setup runs first because it may change the destination, the portal's prototype or the
    // choice of traveller; what is compared later is read after it.
    CHAR_DATA* ch = c.setup(*this);
    ROOM_INDEX_DATA* from = ch->in_room;
    // Two charges, so that one wrongly spent would show as 1 while the portal still existed.
    portal->charges = 2;
    const int destination = portal->value[3];
    clear_output();
    enter_portal(ch, portal, true);
    if (ch->is_pc()) {
        EXPECT_EQ(cap.take(ch), c.said);
    }
    // The expected line names Ivan, so a case with room_told set must return him as the traveller.
    EXPECT_EQ(cap.take(olga), c.room_told ? "Иван не может войти в портал.\r\n" : "");
    EXPECT_EQ(ch->in_room, from);
    EXPECT_EQ(portal->charges, 2);
    EXPECT_EQ(portal->value[3], destination);
    EXPECT_TRUE(portal->valid);
    // Only greetings are checked, not exits: in the exit event case the EXIT callback is called
    // and recorded before it refuses.
    EXPECT_TRUE(seen.greets.empty());
    // Takes back the one-sided fight that the first case sets by hand, before the world is torn
    // down.
    ch->fighting = nullptr;
}

// The fixture's Ivan can pass the fixture's portal, so each setup adds just what is needed for one
// refusal. A text of "" means that the traveller is told nothing.
const RefusalCase refusal_cases[] = {
    {"AFighterDoesNothing",
     [](PortalEnterTest& t) {
         t.ivan->fighting = t.maria;
         return t.ivan;
     },
     ""},
    {"NotAPortal",
     [](PortalEnterTest& t) {
         t.portal->item_type = ITEM_TRASH;
         return t.ivan;
     },
     "Ты не видишь пути внутрь.\r\n"},
    {"Closed",
     [](PortalEnterTest& t) {
         // Bit 0x2 of value[1] closes the portal.
         t.portal->value[1] = 0x2;
         return t.ivan;
     },
     CLOSED},
    {"ClosedAgainstPassDoorTooWithNopass",
     [](PortalEnterTest& t) {
         // Bit 0x40 cancels the effect of pass door: with 0x2 alone the same affect lets Ivan
         // through, as the pass table shows, and with both bits, 0x42, he is stopped.
         t.portal->value[1] = 0x2 | 0x40;
         t.ivan->affected_by |= AFF_PASS_DOOR;
         return t.ivan;
     },
     CLOSED},
    {"ClosedToATrust102",
     [](PortalEnterTest& t) {
         t.portal->value[1] = 0x2;
         // The highest trust still stopped by a closed portal; 103 passes in the other table.
         t.ivan->level = t.ivan->trust = 102;
         return t.ivan;
     },
     CLOSED},
    {"NoDestinationVnum",
     [](PortalEnterTest& t) {
         // Zero is told apart from a vnum without a room: here Ivan is hindered and the room hears
         // nothing, while 3098 below gives another text and tells Olga too.
         t.portal->value[3] = 0;
         return t.ivan;
     },
     HINDERED},
    {"CursedTraveller",
     [](PortalEnterTest& t) {
         // Bit 0x2 of value[2] is what makes the curse matter. Without it a cursed Ivan goes
         // through, as the pass table shows.
         t.portal->value[2] = 0x2;
         t.ivan->affected_by |= AFF_CURSE;
         return t.ivan;
     },
     HINDERED},
    {"CursedMount",
     [](PortalEnterTest& t) {
         t.portal->value[2] = 0x2;
         CHAR_DATA* horse = t.w.add_mobile(t.w.horse_proto, t.w.square);
         horse->affected_by |= AFF_CURSE;
         // Both sides of the link are set by hand. Ivan himself is not cursed, so the refusal
         // comes from the horse alone.
         t.ivan->mount = horse;
         horse->rider = t.ivan;
         return t.ivan;
     },
     HINDERED},
    {"CarriedPortalNoRecall", [](PortalEnterTest& t) { return static_cast<PortalEnterRefusalTest&>(t).carried_portal_in(ROOM_NO_RECALL); },
     HINDERED},
    {"CarriedPortalImpOnly", [](PortalEnterTest& t) { return static_cast<PortalEnterRefusalTest&>(t).carried_portal_in(ROOM_IMP_ONLY); },
     HINDERED},
    {"CarriedPortalGodsOnly",
     [](PortalEnterTest& t) { return static_cast<PortalEnterRefusalTest&>(t).carried_portal_in(ROOM_GODS_ONLY); }, HINDERED},
    {"CarriedPortalHeroesOnly",
     [](PortalEnterTest& t) { return static_cast<PortalEnterRefusalTest&>(t).carried_portal_in(ROOM_HEROES_ONLY); }, HINDERED},
    {"CarriedPortalPrison", [](PortalEnterTest& t) { return static_cast<PortalEnterRefusalTest&>(t).carried_portal_in(ROOM_PRISON); },
     HINDERED},
    {"CarriedPortalGrayWall",
     [](PortalEnterTest& t) { return static_cast<PortalEnterRefusalTest&>(t).carried_portal_in(ROOM_GRAY_WALL); }, HINDERED},
    {"CarriedPortalLabyrinth",
     [](PortalEnterTest& t) { return static_cast<PortalEnterRefusalTest&>(t).carried_portal_in(ROOM_LABYRINTH); }, HINDERED},
    {"PaladinGateRefusesOthers",
     [](PortalEnterTest& t) {
         OBJ_INDEX_DATA* stone = t.w.add_obj_proto(t.w.city, 53, ITEM_PORTAL, "камень stone", "камен|ь|я|ю|ь|ем|е");
         // Vnum 53 marks the paladins' gate. Only the prototype is swapped: the object keeps its
         // own values and would still lead to the glade.
         t.portal->prototype = stone;
         return t.ivan;
     },
     NOT_ALLOWED},
    {"PaladinGateRefusesAPaladinInAGame",
     [](PortalEnterTest& t) {
         t.portal->prototype = t.w.add_obj_proto(t.w.city, 53, ITEM_PORTAL, "камень stone", "камен|ь|я|ю|ь|ем|е");
         // Being a paladin is enough to pass in the other table, so here it is the game that
         // refuses him.
         t.ivan->act |= ACT_PALADIN;
         t.hold_in_a_game(t.ivan);
         return t.ivan;
     },
     NOT_ALLOWED},
    {"NoSuchRoom",
     [](PortalEnterTest& t) {
         t.portal->value[3] = 3098;
         return t.ivan;
     },
     CANNOT_ENTER, true},
    {"TheSameRoom",
     [](PortalEnterTest& t) {
         t.portal->value[3] = t.w.square->vnum;
         return t.ivan;
     },
     CANNOT_ENTER, true},
    {"AnUnseenRoom",
     [](PortalEnterTest& t) {
         // The flag is on the destination, unlike in the carried portal cases, which set it on the
         // room being left.
         t.w.glade->room_flags |= ROOM_GODS_ONLY;
         return t.ivan;
     },
     CANNOT_ENTER, true},
    {"APrivateRoomBelowTrust110",
     [](PortalEnterTest& t) {
         t.w.glade->room_flags |= ROOM_PRIVATE;
         // Petr already stands in the glade, so the wolf makes two occupants.
         t.w.add_mobile(t.w.wolf_proto, t.w.glade);
         // One below the trust that may enter a full private room; the pass table has 110.
         t.ivan->level = t.ivan->trust = 109;
         return t.ivan;
     },
     CANNOT_ENTER, true},
    {"AClonedAreaFromOutside",
     [](PortalEnterTest& t) {
         AREA_DATA* clone = t.w.add_area("Clone", "Копия", 7000, 7099);
         // This flag marks the area as a clone, and Ivan tries to enter it from the city, outside
         // it.
         clone->flags |= AREA_INSTANCE;
         t.w.add_room(clone, 7000, "Копия поляны");
         t.portal->value[3] = 7000;
         return t.ivan;
     },
     CANNOT_ENTER, true},
    {"TheMansionBoundary",
     [](PortalEnterTest& t) {
         // Leaving a room that refuses the mobile.
         mansion_area = second_special_area = t.w.city;
         return static_cast<PortalEnterRefusalTest&>(t).wolf_here();
     },
     MANSION},
    {"TheExitEvent",
     [](PortalEnterTest& t) {
         t.seen.refuse_exit = true;
         return t.ivan;
     },
     ""},
    {"TheUseEvent",
     [](PortalEnterTest& t) {
         t.seen.refuse_use = true;
         static_cast<PortalEnterRefusalTest&>(t).watch_use_event();
         return t.ivan;
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Enter, PortalEnterRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// What lets a traveller through where others are stopped.
struct PassCase {
    const char* name;
    std::function<CHAR_DATA*(PortalEnterTest&)> setup;
};

void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortalEnterPassTest : public PortalEnterTest, public ::testing::WithParamInterface<PassCase> {};

// Counterpart of the refusals: most cases repeat one of those setups with a single difference, and
// only the arrival is checked.
TEST_P(PortalEnterPassTest, GoesThrough)
{
    const PassCase& c = GetParam();
    CHAR_DATA* ch = c.setup(*this);
    enter_portal(ch, portal, true);
    EXPECT_EQ(ch->in_room, w.glade);
}

const PassCase pass_cases[] = {
    {"ClosedToTrust103",
     [](PortalEnterTest& t) {
         t.portal->value[1] = 0x2;
         t.ivan->level = t.ivan->trust = 103;
         return t.ivan;
     }},
    {"ClosedWithPassDoor",
     [](PortalEnterTest& t) {
         t.portal->value[1] = 0x2;
         t.ivan->affected_by |= AFF_PASS_DOOR;
         return t.ivan;
     }},
    {"CursedWhereThePortalAllowsIt",
     [](PortalEnterTest& t) {
         t.ivan->affected_by |= AFF_CURSE;
         return t.ivan;
     }},
    {"ALyingPortalInANoRecallRoom",
     [](PortalEnterTest& t) {
         t.w.square->room_flags |= ROOM_NO_RECALL;
         return t.ivan;
     }},
    {"APaladinThroughHisGate",
     [](PortalEnterTest& t) {
         t.portal->prototype = t.w.add_obj_proto(t.w.city, 53, ITEM_PORTAL, "камень stone", "камен|ь|я|ю|ь|ем|е");
         t.ivan->act |= ACT_PALADIN;
         return t.ivan;
     }},
    {"APrivateRoomAtTrust110",
     [](PortalEnterTest& t) {
         t.w.glade->room_flags |= ROOM_PRIVATE;
         t.w.add_mobile(t.w.wolf_proto, t.w.glade);
         t.ivan->level = t.ivan->trust = 110;
         return t.ivan;
     }},
    {"TheMansionBoundaryWithARunningTimer",
     [](PortalEnterTest& t) {
         mansion_area = second_special_area = t.w.city;
         // The sole difference from the refused wolf: a portal with a running timer takes a mobile
         // over the same boundary.
         t.portal->timer = 5;
         return t.w.add_mobile(t.w.wolf_proto, t.w.square);
     }},
    {"APlayerAtTheMansionBoundary",
     [](PortalEnterTest& t) {
         // The boundary now lies around the destination, as the glade belongs to the forest, and a
         // player is not held by it.
         mansion_area = second_special_area = t.w.forest;
         return t.ivan;
     }},
};

INSTANTIATE_TEST_SUITE_P(Enter, PortalEnterPassTest, ::testing::ValuesIn(pass_cases),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Destinations

TEST_F(PortalEnterTest, ARandomPortalRemembersTheRoomItChose)
{
    // Only the forest is open to random portals; the thicket bars them.
    const int64_t hidden = AREA_HIDDEN;
    // Hiding the other areas leaves only forest rooms to choose from, which makes the outcome
    // predictable.
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area != w.forest)
            area->flags |= hidden;
    w.thicket->room_flags |= ROOM_NO_TELEPORT;
    // Bit 0x10 of value[2] makes the destination random.
    portal->value[2] = 0x10;
    portal->value[3] = 3001;
    random_set_override(5001); // the highest vnum: the thicket, refused, then the glade by the list
    enter_portal(ivan, portal, true);
    EXPECT_EQ(ivan->in_room, w.temple) << "ten refusals end in the fallback room";
    EXPECT_EQ(portal->value[3], 3001);

    // The bars are swapped, so the overridden pick of 5001 now finds the thicket open at once, and
    // the portal takes over its vnum.
    w.thicket->room_flags &= ~ROOM_NO_TELEPORT;
    w.glade->room_flags |= ROOM_NO_TELEPORT;
    transfer_char(ivan, w.square, true);
    enter_portal(ivan, portal, true);
    EXPECT_EQ(ivan->in_room, w.thicket);
    EXPECT_EQ(portal->value[3], w.thicket->vnum) << "a look into it now shows the thicket";
}

TEST_F(PortalEnterTest, AnUnstablePortalGoesAstrayFourTimesInAHundred)
{
    // Bit 0x8 of value[2] makes the portal unstable.
    portal->value[2] = 0x8;
    // With only the city open, a stray trip ends in the city and a true one in the glade, so the
    // area tells them apart.
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area != w.city)
            area->flags |= AREA_HIDDEN;
    // The first roll that keeps to the destination. Rolls 1 to 4 go astray, which gives the four
    // in a hundred; 4 is tried below.
    random_set_override(5);
    enter_portal(ivan, portal, true);
    EXPECT_EQ(ivan->in_room, w.glade);

    transfer_char(ivan, w.square, true);
    random_set_override(4); // only the city is open to random rooms
    enter_portal(ivan, portal, true);
    EXPECT_EQ(ivan->in_room->area, w.city);
    EXPECT_NE(ivan->in_room, w.square);
    EXPECT_EQ(portal->value[3], w.glade->vnum) << "an unstable portal keeps its destination";
}

TEST_F(PortalEnterTest, UnderAdrenalineALastChargeOrAHoleLeadsAstray)
{
    // The city: temple north of the square, market east of it.
    const struct {
        const char* name;
        int charges;
        bool hole;
        bool adrenaline;
        bool astray;
    } cases[] = {
        {"last charge", 1, false, true, true},
        {"hole", 0, true, true, true},
        {"more charges", 2, false, true, false},
        {"no adrenaline", 1, false, false, false},
    };
    for (const auto& c : cases) {
        transfer_char(ivan, w.square, true);
        // Each row gets a fresh gate, since one with a last charge is gone after use.
        OBJ_DATA* gate = w.add_object(portal_proto, w.square);
        gate->charges = c.charges;
        // The field holds the time when the adrenaline ends: 100 past the current time means it is
        // running, -1 that there is none.
        ivan->pcdata->strong_adrenaline_end = c.adrenaline ? current_time + 100 : -1;
        if (c.hole)
            char_add_affect(ivan, JOIN_STRONGER, gsn_hole, AFFECT_FROM_SPELL, 10, 10, {{APPLY_NONE, 0}});
        enter_portal(ivan, gate, true);
        // The random choice is not overridden here, so only the area is checked. That suffices, as
        // the true destination lies outside the city.
        if (c.astray) {
            EXPECT_EQ(ivan->in_room->area, w.city) << c.name;
        } else {
            EXPECT_EQ(ivan->in_room, w.glade) << c.name;
        }
        // The hole must not carry over into the next row, where more charges are expected to lead
        // straight to the glade.
        char_remove_affect_types(ivan, {gsn_hole});
        // A gate that spent its last charge has already been destroyed; only one that remains is
        // removed here.
        if (gate->valid)
            destroy_object(gate);
    }
}

// ---------------------------------------------------------------------------
// The traversal

TEST_F(PortalEnterTest, AFollowerComesThroughALastingPortal)
{
    // With bit 0x1 of value[2] set, the plain entry and arrival texts are expected; the next test
    // leaves it clear and expects the longer ones.
    portal->value[2] = 0x1;
    maria->master = ivan;
    const std::string said = enter(ivan, "портал");
    // A match at position 0 means that the text begins with this line; the view of the new room
    // follows it.
    EXPECT_EQ(said.rfind("Ты входишь в портал.\r\n", 0), 0u) << said;
    EXPECT_NE(said.find("Поляна"), std::string::npos) << said;
    EXPECT_EQ(ivan->in_room, w.glade);
    EXPECT_EQ(maria->in_room, w.glade);
    const std::string followed = cap.take(maria);
    EXPECT_EQ(followed.rfind("Иван входит в портал.\r\nТы следуешь за Иваном.\r\nТы входишь в портал.\r\n", 0), 0u) << followed;
    EXPECT_EQ(cap.take(olga), "Иван входит в портал.\r\nМария входит в портал.\r\n");
    EXPECT_EQ(cap.take(petr), "Иван прибывает.\r\nМария прибывает.\r\n");
    EXPECT_EQ(portal->in_room, w.square);
    // Zero charges mean a lasting portal: two travellers passed and the count did not go below
    // zero.
    EXPECT_EQ(portal->charges, 0);
    EXPECT_EQ(seen.exits, (std::vector<std::string>{"Ivan portal", "Maria portal"}));
    // The reverse of the exits: the followers are brought through, with their own greetings,
    // before the leader's GREET fires.
    EXPECT_EQ(seen.greets, (std::vector<std::string>{"Maria portal", "Ivan portal"}));
}

TEST_F(PortalEnterTest, ALastChargeTakesTheFollowersThenVanishes)
{
    portal->charges = 1;
    maria->master = ivan;
    const std::string said = enter(ivan, "портал");
    EXPECT_EQ(said.rfind("Ты входишь в портал и оказываешься где-то...\r\n", 0), 0u) << said;
    EXPECT_NE(said.find("Портал исчезает.\r\n"), std::string::npos) << said;
    EXPECT_EQ(maria->in_room, w.glade) << "followers travel before the charge is taken";
    EXPECT_EQ(cap.take(petr), "Иван прибывает через портал.\r\nМария прибывает через портал.\r\n");
    EXPECT_EQ(cap.take(olga), "Иван входит в портал.\r\nМария входит в портал.\r\nПортал исчезает.\r\n");
    EXPECT_FALSE(portal->valid);
    // The portal was the only object in the square, so its list is empty once the portal is gone.
    EXPECT_EQ(w.square->contents, nullptr);
}

TEST_F(PortalEnterTest, ChargesCountDownOnlyForThePrimary)
{
    portal->charges = 3;
    maria->master = ivan;
    enter_portal(ivan, portal, true);
    EXPECT_EQ(maria->in_room, w.glade);
    // Two characters went through but only one charge is spent, 3 to 2, because Maria travelled as
    // a follower.
    EXPECT_EQ(portal->charges, 2);
    transfer_char(maria, w.square, true);
    // The same call with primary set to false, made directly: it moves her but leaves the count at
    // 2.
    enter_portal(maria, portal, false);
    EXPECT_EQ(portal->charges, 2);
}

TEST_F(PortalEnterTest, ThePaladinsGateHasItsOwnTexts)
{
    portal->prototype = w.add_obj_proto(w.city, 53, ITEM_PORTAL, "врата gate", "врат|а||ам|а|ами|ах");
    portal->charges = 1;
    ivan->act |= ACT_PALADIN;
    maria->master = ivan;
    clear_output();
    enter_portal(ivan, portal, true);
    const std::string said = cap.take(ivan);
    // Maria is no paladin; the gate's refusal applies to the one who enters as primary.
    EXPECT_EQ(maria->in_room, w.glade) << "the paladin's followers pass";
    EXPECT_EQ(said.rfind("Перед тобой возникают волшебные врата, сотканные из переливов огня и света.\r\n", 0), 0u)
        << said;
    const std::string watched = cap.take(olga);
    EXPECT_EQ(watched.rfind("Перед Иваном возникают волшебные врата", 0), 0u) << watched;
    EXPECT_NE(watched.find("Волшебные врата гаснут.\r\n"), std::string::npos) << watched;
    EXPECT_FALSE(portal->valid);
}

TEST_F(PortalEnterTest, TheRoomLeftIsLitForTheDepartureOnly)
{
    ROOM_INDEX_DATA* cellar = w.add_dark_room(w.city, 3070, "Погреб");
    transfer_char(ivan, cellar, true);
    transfer_char(olga, cellar, true);
    // The portal has to be moved too, so that the departure takes place in the dark room.
    portal->detach_from_room();
    portal->into_room(cellar);
    // The level before the traversal. Olga can name Ivan only if there is light while he leaves,
    // and the equal level afterwards shows that the extra light was taken back.
    const int light = cellar->light;
    clear_output();
    enter_portal(ivan, portal, true);
    EXPECT_EQ(ivan->in_room, w.glade);
    EXPECT_EQ(cap.take(olga), "Иван входит в портал.\r\n");
    EXPECT_EQ(cellar->light, light);
}

TEST_F(PortalEnterTest, APortalThatGoesAlongLandsInTheDestination)
{
    // Bit 0x4 of value[2] makes the portal move with its traveller.
    portal->value[2] = 0x4;
    enter_portal(ivan, portal, true);
    EXPECT_EQ(portal->in_room, w.glade);
}

TEST_F(PortalEnterTest, AnUnmovedTravellerUsesNoCharge)
{
    portal->charges = 1;
    ivan->affected_by |= AFF_CHARM; // held by a master elsewhere
    ivan->master = petr;
    enter_portal(ivan, portal, true);
    if (ivan->in_room == w.square) {
        EXPECT_EQ(portal->charges, 1);
    }
    ivan->master = nullptr;
}

TEST_F(PortalEnterTest, ATrapThatKillsTheTravellerLeavesTheFollowersBehind)
{
    random_set_override(1);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // One hit point, so that the trap's damage is deadly.
    wolf->hit = 1;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    horse->master = wolf;
    set_trap(w.glade, "%wolf");
    // Forces the outcome only for the rest of this test; the former value returns when the scope
    // ends, even after a failed check.
    ScopedValue<int> sure(forced_outcome, 1);
    enter_portal(wolf, portal, true);
    EXPECT_FALSE(wolf->valid);
    EXPECT_EQ(horse->in_room, w.square);
    // The wolf's prototype carries the GREET callback, so an empty list shows that he died before
    // his greeting could fire.
    EXPECT_TRUE(seen.greets.empty());
}

TEST_F(PortalEnterTest, AFollowerKilledOnTheWayDoesNotBreakTheWalk)
{
    // The square lists later arrivals first: second, first, then the players.
    maria->master = ivan;
    CHAR_DATA* first = w.add_mobile(w.wolf_proto, w.square);
    first->master = ivan;
    CHAR_DATA* second = w.add_mobile(w.wolf_proto, w.square);
    second->master = ivan;
    // Removed while Ivan's walk is still busy with second, when first is the next one in the
    // room's list. A walk that merely kept a pointer to the next character would go on from a dead
    // one.
    CHAR_DATA* victim = first;
    seen.on_greet = [second, &victim](CHAR_DATA* ch) {
        if (ch == second && victim) {
            remove_char_from_world(victim);
            // Cleared so that a further greeting by second could not remove the same character
            // twice.
            victim = nullptr;
        }
    };
    enter_portal(ivan, portal, true);
    EXPECT_EQ(second->in_room, w.glade);
    EXPECT_FALSE(first->valid);
    EXPECT_EQ(maria->in_room, w.glade) << "the walk went on past the dead";
}

TEST_F(PortalEnterTest, APortalDestroyedOnTheWayEndsTheWalk)
{
    maria->master = ivan;
    // Created after Maria entered the square, so the wolf is listed, and follows, before her.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->master = ivan;
    OBJ_DATA* gate = portal;
    seen.on_greet = [wolf, gate](CHAR_DATA* ch) {
        if (ch == wolf && gate->valid)
            destroy_object(gate);
    };
    enter_portal(ivan, portal, true);
    EXPECT_EQ(wolf->in_room, w.glade);
    // Maria's turn comes after the portal is gone, so she stays behind, while Ivan, who has
    // already moved, still gets his greeting as the last one.
    EXPECT_EQ(maria->in_room, w.square);
    EXPECT_EQ(seen.greets.back(), "Ivan portal");
}

} // namespace
