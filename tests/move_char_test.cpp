// The rules of movement: each refusal with its text to whoever gave the
// order, the mount that goes first, the cost of a step and the plain
// transfer.
#include "script_value.h"
#include "act_move.h"

#include "affects.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "labirint.h"
#include "mem.h"
#include "riding.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"

#include <cstring>

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Rooms of the city area beside the tiny world's own: one of each sector a
// rule looks at, and the rooms with the flags that refuse.
struct MoveWorld {
    // The five rooms lie in the city, the area of the square where Ivan starts, so a move between
    // them crosses no area border. Just the prototype of the boat is made: until a test hands out
    // an object of it, Ivan has no boat and the lake stays closed to him.
    MoveWorld()
    {
        mountain = room(3070, "Гора", SECT_MOUNTAIN);
        air = room(3071, "Небо", SECT_AIR);
        lake = room(3072, "Озеро", SECT_WATER_NOSWIM);
        field = room(3073, "Поле", SECT_FIELD);
        hall = room(3074, "Зал", SECT_INSIDE);
        boat_proto = w.add_obj_proto(w.city, 3075, ITEM_BOAT, "лодка boat", "лодк|а|и|е|у|ой|е");
    }
    // The variables reset here are global and outlive the fixture. Left alone, they would carry
    // pointers into a destroyed world, or a war still running, into the next test. The body runs
    // before the member w is destroyed, so the areas and prototypes it touches still exist.
    ~MoveWorld()
    {
        ordering_master = nullptr;
        waiting_area = nullptr;
        mansion_area = nullptr;
        labyrinth_area = nullptr;
        current_direction = -1;
        end_wars();
        reapable_clone_templates().clear();
        // Some tests move a prototype to another area, which makes its mobiles natives of that
        // area. Both prototypes go back here, even when a failed assertion ended the test early.
        w.horse_proto->area = w.city;
        w.wolf_proto->area = w.forest;
    }
    // The sector is written over whatever add_room left there, so the movement rules and costs
    // read the caller's value.
    ROOM_INDEX_DATA* room(int vnum, const char* name, int sector)
    {
        ROOM_INDEX_DATA* made = w.add_room(w.city, vnum, name);
        made->sector = sector;
        return made;
    }

    TinyWorld w;
    ROOM_INDEX_DATA* mountain = nullptr;
    ROOM_INDEX_DATA* air = nullptr;
    ROOM_INDEX_DATA* lake = nullptr;
    ROOM_INDEX_DATA* field = nullptr;
    ROOM_INDEX_DATA* hall = nullptr;
    OBJ_INDEX_DATA* boat_proto = nullptr;
};

// The druids' roots: a hold that no struggle breaks.
void entangle(CHAR_DATA* ch)
{
    // The affect is filed under gsn_entangles, carries the AFF_HOLD bit and takes the bearer's own
    // level. On a move its bearer struggles, fails and stays, which both the Webbed row and the
    // fall from the saddle rely on.
    char_add_affect_secs(ch, JOIN_STRONGER, gsn_entangles, AFFECT_FROM_SPELL, 60, ch->level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_HOLD)}});
}

// What one move is made of; a row's setup fills it in.
struct Scene {
    // The test fills the first four members by position, as in Scene s{m, m.w.ivan, m.field,
    // MOVE_STEP}, so their order must not change. The members after them start as null and stay so
    // unless a setup sets them.
    MoveWorld& m;
    CHAR_DATA* mover;
    ROOM_INDEX_DATA* target;
    int flags;
    CHAR_DATA* told = nullptr; // who reads the refusal: the mover unless set
    // Set by ride(). When it is not null the test also checks that the horse kept its room and its
    // rider, so a row that builds a mount in some other way would miss that check.
    CHAR_DATA* horse = nullptr;
    CHAR_DATA* wolf = nullptr;

    // The link is made with whoever is the mover at the time of the call, so a row that wants the
    // horse itself as the mover must call this first and assign the result. Returning the horse
    // lets a row change it further, as MountNotReady does with its position.
    CHAR_DATA* ride()
    {
        horse = m.w.add_mobile(m.w.horse_proto, m.w.square);
        horse->size = 3;
        link_rider(mover, horse);
        return horse;
    }
    // Both assignments belong together: the global makes the rules answer Maria, and told makes
    // the test look for the text in her output. The global is cleared by MoveWorld's destructor.
    void order_by_maria()
    {
        ordering_master = m.w.maria;
        told = m.w.maria;
    }
    // A home of the mansion area that Ivan does not own.
    ROOM_INDEX_DATA* home()
    {
        // This also sets the global mansion_area, so a row that needs that area must call home()
        // before using it. A second call in one row would add another area over the same vnums.
        mansion_area = m.w.add_area("Mansions", "Особняк|и|ов|ам|и|ами|ах", 400000, 400099);
        ROOM_INDEX_DATA* room = m.w.add_room(mansion_area, 400000, "Дом Петра");
        room->owner_text = "Petr";
        return room;
    }
    // The two fighting pointers are set by hand, with no blow struck and no fight record made. The
    // victim may be the mover or its mount, and the wolf is kept in the scene so that a row can
    // change its position afterwards.
    void fight_wolf(CHAR_DATA* victim)
    {
        wolf = m.w.add_mobile(m.w.wolf_proto, m.w.square);
        victim->fighting = wolf;
        wolf->fighting = victim;
    }
};

struct MoveRefusalCase {
    // It becomes part of the GoogleTest name, so it must be unique in the table and consist of
    // letters, digits or underscores. The test body also compares it with "NoLabyrinthClone", so
    // renaming that row would silently drop its log check.
    const char* name;
    // A plain function pointer, so a row's lambda can capture nothing and reaches the world
    // through the Scene. It may replace the mover, the target and the flags, because the test
    // reads them after the call.
    void (*setup)(Scene&);
    const char* text; // as the rules write it, colour codes included; "" for a silent refusal
};

// GoogleTest prints the parameter of a failed test with this operator. Without it the report would
// show the raw bytes of the row.
std::ostream& operator<<(std::ostream& out, const MoveRefusalCase& row)
{
    return out << row.name;
}

// A row starts from Ivan on foot in the square, bound for the field with MOVE_STEP, and its setup
// changes what one rule looks at. Rows ending in Ordered repeat a refusal with Maria as the giver
// of the order, which changes the reader and mostly the wording too.
const MoveRefusalCase refusal_cases[] = {
    {"NoTarget", [](Scene& s) { s.target = nullptr; }, "Увы, ты не можешь двигаться туда.\r\n"},
    {"Threshold",
     [](Scene& s) {
         // Ivan's own room is in the city, so naming the city the waiting area places him inside
         // it. The glade belongs to the forest, which makes the step one that leaves the area.
         waiting_area = s.m.w.city;
         s.target = s.m.w.glade;
     },
     "{YПривратник Преддверия {wвозвращает тебя назад.\r\n"},
    {"PlantForm", [](Scene& s) { s.mover->form_flags |= FORM_PLANT; }, "Корни мешают.\r\n"},
    {"HeldInAFight", [](Scene& s) { s.fight_wolf(s.mover); }, "Волчица не даёт тебе удрать!\r\n"},
    {"HeldInAFightOrdered",
     [](Scene& s) {
         // The same fight as in the row above, but the text speaks of Ivan in the third person,
         // since Maria reads it.
         s.fight_wolf(s.mover);
         s.order_by_maria();
     },
     "Волчица не даёт твоему Ивану удрать!\r\n"},
    {"MountHeldInAFight",
     [](Scene& s) {
         // The wolf fights the horse and not the rider. Asleep, it still holds the mount, whereas
         // ASleepingOpponentHoldsNobody shows that a sleeping opponent lets go of the mover
         // himself.
         s.ride();
         s.fight_wolf(s.horse);
         s.wolf->position = POS_SLEEPING; // any holder of the mount counts
     },
     "Волчица не даёт твоей лошади удрать!\r\n"},
    {"MountNotReady", [](Scene& s) { s.ride()->position = POS_SITTING; }, "Лошадь не готова везти тебя.\r\n"},
    {"MountNotReadyOrdered",
     [](Scene& s) {
         // Maria rests while she gives the order, and the reply is about her own standing up
         // instead of the sitting horse. With a sitting horse and no order, the row above gets the
         // text about the horse.
         s.ride()->position = POS_SITTING;
         s.order_by_maria();
         s.m.w.maria->position = POS_RESTING;
     },
     "Для этого тебе придётся встать.\r\n"},
    {"TooCrampedToRideIn",
     [](Scene& s) {
         // The hall has the sector SECT_INSIDE. The flags matter as much as the room: with
         // MOVE_KNOCK_OFF_RIDER a later test gets the same rider into the same hall, at the price
         // of a fall.
         s.ride();
         s.target = s.m.hall;
     },
     "Там слишком тесно, чтобы въехать верхом.\r\n"},
    {"MountCannotFly",
     [](Scene& s) {
         s.ride();
         s.target = s.m.air;
     },
     "Твоя лошадь не может летать.\r\n"},
    {"MountCannotFlyOrdered",
     [](Scene& s) {
         s.ride();
         s.target = s.m.air;
         s.order_by_maria();
     },
     "Ты не можешь летать.\r\n"},
    {"CannotFly", [](Scene& s) { s.target = s.m.air; }, "Ты не можешь летать.\r\n"},
    {"CannotFlyOrdered",
     [](Scene& s) {
         s.target = s.m.air;
         s.order_by_maria();
     },
     "Твой Иван не может летать.\r\n"},
    {"SomeonesHome", [](Scene& s) { s.target = s.home(); }, "Там - чей-то дом.\r\n"},
    {"NoBoat", [](Scene& s) { s.target = s.m.lake; }, "Тебе нужна лодка, чтобы идти туда.\r\n"},
    {"BoatRefusesUse",
     [](Scene& s) {
         // Ivan does have a boat here, but its USE handler answers 1 and so the boat does not
         // serve. The move then fails without a word, unlike NoBoat, where the rule has its own
         // text.
         s.target = s.m.lake;
         OBJ_DATA* boat = s.m.w.give_object(s.m.boat_proto, s.mover);
         boat->events = NEW_RECORD Event(1);
         boat->events->AddEventCallback("USE", 100, "", [](const Vector<ScriptValue>&) { return ScriptValue(1); });
     },
     ""},
    {"FishOnLand", [](Scene& s) { s.mover->form_flags |= FORM_FISH; }, "Тебе нужна вода, чтобы плыть туда.\r\n"},
    {"RoomNotForHim", [](Scene& s) { s.target->room_flags |= ROOM_GODS_ONLY; }, "Тебя туда не пускают.\r\n"},
    {"RoomNotForHimOrdered",
     [](Scene& s) {
         s.target->room_flags |= ROOM_GODS_ONLY;
         s.order_by_maria();
     },
     "Ивана туда не пускают.\r\n"},
    {"GrayWall",
     [](Scene& s) { s.target->room_flags |= ROOM_GRAY_WALL; },
     "{DХолодный камень С=Е=Р=Ы=Х С=Т=Е=Н преградил тебе путь.\r\n"},
    {"LevelStrictArea",
     [](Scene& s) {
         // The flag and the limit sit on the forest, so the target has to be a room of the forest.
         // The default field is in the city and would not meet this rule.
         s.target = s.m.w.glade;
         s.m.w.forest->flags |= AREA_LEVEL_STRICT;
         s.m.w.forest->max_level = 5;
     },
     "Какая-то сила останавливает тебя.\r\n"},
    {"Webbed", [](Scene& s) { entangle(s.mover); }, "Ты пытаешься вырваться, но безуспешно.\r\n"},
    {"PrivateRoom",
     [](Scene& s) {
         // The two wolves are the occupants that leave Ivan no place. They are put into the target
         // before the move, and the flag makes their number count.
         s.target->room_flags |= ROOM_PRIVATE;
         s.m.w.add_mobile(s.m.w.wolf_proto, s.target);
         s.m.w.add_mobile(s.m.w.wolf_proto, s.target);
     },
     "Там не найдётся для тебя места.\r\n"},
    {"AdrenalineBeforeSafety",
     [](Scene& s) {
         // An end time of INT64_MAX lies ahead of whatever the clock says, so the row does not
         // depend on when it runs. The room is safe as well, and the text shows that the
         // adrenaline is what gets reported.
         s.target->room_flags |= ROOM_SAFE;
         s.mover->pcdata->strong_adrenaline_end = INT64_MAX;
     },
     "Тебе вначале нужно успокоиться.\r\n"},
    {"AdrenalineBeforeSafetyOrdered",
     [](Scene& s) {
         s.target->room_flags |= ROOM_SAFE;
         s.mover->pcdata->strong_adrenaline_end = INT64_MAX;
         s.order_by_maria();
     },
     "Твоему Ивану вначале нужно успокоиться.\r\n"},
    {"DamnedIntoSafety",
     [](Scene& s) {
         // Maria is the mover here and told stays null, so she is also the reader. Replacing the
         // mover is allowed because the test takes it from the scene after the setup.
         s.mover = s.m.w.maria;
         s.target->room_flags |= ROOM_SAFE;
     },
     "Какая-то сила останавливает тебя.\r\n"},
    {"WarForbidsSafeRooms",
     [](Scene& s) {
         s.target->room_flags |= ROOM_SAFE;
         // The options have all bits set but 0x8, so this one cleared option is what the row turns
         // on. The war is global and is ended by MoveWorld's destructor.
         enlist_in_war({s.mover}, ~int64_t(0x8));
     },
     "Правилами турнира запрещено входить в safe room.\r\n"},
    {"LeavingTheBattlefield",
     [](Scene& s) {
         s.target = s.m.w.glade;
         // The battlefield is the area of the room Ivan stands in, the city, and the glade lies
         // outside it. All option bits are set, so no cleared option can be the cause of the
         // refusal.
         enlist_in_war({s.mover}, ~int64_t(0), s.mover->in_room->area);
     },
     "Правилами турнира запрещено покидать поле боя.\r\n"},
    {"ForeignGuild", [](Scene& s) { s.target = s.m.w.add_room(s.m.w.city, 3003, "Храм клериков"); }, "Тебя не хотят здесь видеть.\r\n"},
    {"ForeignGuildOrdered",
     [](Scene& s) {
         // The row sets neither a flag nor an owner on the new room. The vnum 3003 and the name
         // are what it gives the rule to go by, so the number cannot be changed freely.
         s.target = s.m.w.add_room(s.m.w.city, 3003, "Храм клериков");
         s.order_by_maria();
     },
     "Твоего Ивана не хотят здесь видеть.\r\n"},
    {"TooTired", [](Scene& s) { s.mover->move = 1; }, "Тебе нужно отдохнуть.\r\n"},
    {"TooTiredOrdered",
     [](Scene& s) {
         s.mover->move = 1;
         s.order_by_maria();
     },
     "Твой Иван слишком устал.\r\n"},
    {"MountIntoMansions",
     [](Scene& s) {
         // The order of these lines matters. Ivan is saved as the reader before the horse replaces
         // him as the mover, ride() links the horse to him while he still is the mover, and home()
         // sets mansion_area before the prototype takes it.
         s.told = s.mover;
         s.mover = s.ride();
         s.target = s.home();
         s.mover->prototype->area = mansion_area; // others may not even see it
         s.flags = 0;
     },
     "Ты не можешь въехать на лошади в особняки.\r\n"},
    {"LedIntoMansions",
     [](Scene& s) {
         // Ivan already stands in the house and the wolf is the one to move. No order is given, so
         // ordering_master stays null: the refusal reaches Ivan because he is the wolf's master.
         s.target = s.home();
         s.told = s.mover;
         s.mover = s.m.w.add_mobile(s.m.w.wolf_proto, s.m.w.square);
         s.mover->prototype->area = mansion_area;
         s.mover->master = s.told;
         s.told->put_in_room(s.target, true);
     },
     "Ты не можешь ввести волчицу в особняки.\r\n"},
    {"NoLabyrinthClone",
     [](Scene& s) { s.target->room_flags |= ROOM_LABYRINTH; },
     "Извини, но сейчас этот уровень недоступен.\r\n"},
    {"AreaEnterSwallowed",
     [](Scene& s) {
         // The square and the field are both in the city, so this handler is asked even though the
         // step stays within its area. Its answer of 1 stops the move, and no text is added.
         s.target->area->events = NEW_RECORD Event(3);
         s.target->area->events->AddEventCallback("ENTER", 100, "",
                                                  [](const Vector<ScriptValue>&) { return ScriptValue(1); });
     },
     ""},
    {"RoomEnterSwallowed",
     [](Scene& s) {
         s.target->events = NEW_RECORD Event(2);
         s.target->events->AddEventCallback("ENTER", 100, "", [](const Vector<ScriptValue>&) { return ScriptValue(1); });
     },
     ""},
    {"DiedOnEntering",
     [](Scene& s) {
         // The handler answers 0, so it does not refuse the step. It kills the character who
         // enters, args[1], and the move has to notice that on its own, give up and leave him
         // where he was.
         s.target->events = NEW_RECORD Event(2);
         s.target->events->AddEventCallback("ENTER", 100, "", [](const Vector<ScriptValue>& args) {
             args[1].GetChar()->position = POS_DEAD;
             return ScriptValue(0);
         });
     },
     ""},
};

class MoveCharRefusal : public ::testing::TestWithParam<MoveRefusalCase> {
protected:
    // Both possible readers are captured, so a row can check the silence of one as well as the
    // text read by the other.
    MoveCharRefusal()
    {
        cap.attach(m.w.ivan);
        cap.attach(m.w.maria);
    }
    // The expected markup goes through the conversion for the same reader, so the comparison holds
    // whatever colour settings that reader has. The text is cut to the length that the conversion
    // returns.
    std::string coloured(const char* markup, CHAR_DATA* reader)
    {
        char out[4608];
        const int n = colour_convert_for(out, sizeof out, markup, reader);
        return std::string(out, size_t(n));
    }

    // The order matters: members are destroyed in reverse, so the capture goes first, while the
    // characters it is attached to still exist.
    MoveWorld m;
    OutputCapture cap;
};

// The test builds the scene, empties the captured output, makes the move and then checks what a
// refusal must leave alone: the room, the move points, the wait and the link between mount and
// rider.
TEST_P(MoveCharRefusal, TellsOnlyTheOneWhoAnswersAndChangesNothing)
{
    const MoveRefusalCase& row = GetParam();
    Scene s{m, m.w.ivan, m.field, MOVE_STEP};
    row.setup(s);
    // Read after the setup, which may have replaced the mover. A told left null means that the
    // mover himself is the reader.
    CHAR_DATA* ch = s.mover;
    CHAR_DATA* told = s.told ? s.told : ch;
    // A full 100 is lowered to 50, so a refill to 100 would show in the comparison below. Another
    // value, such as the 1 of the TooTired rows, is what the row is about and stays.
    ch->move = ch->move == 100 ? 50 : ch->move;
    const int move_before = ch->move;
    ROOM_INDEX_DATA* room_before = ch->in_room;
    // Setting up a scene can already write lines, for instance when someone is put into a room.
    // Both buffers are emptied here so that what is read later comes from the move.
    cap.take(m.w.ivan);
    cap.take(m.w.maria);
    LogCapture log;

    EXPECT_EQ(move_char(ch, s.target, s.flags, nullptr), nullptr);

    EXPECT_EQ(cap.take(told), coloured(row.text, told));
    // take() empties the buffer, so when mover and reader are one the text is already gone and
    // there is nothing left to check.
    if (told != ch) {
        EXPECT_EQ(cap.take(ch), "") << "the mover hears nothing of a refusal told to another";
    }
    EXPECT_EQ(ch->in_room, room_before);
    EXPECT_EQ(ch->move, move_before);
    EXPECT_EQ(ch->wait, 0);
    // A mount normally goes ahead of its rider, so these checks show that the refusal came before
    // the horse left. The rider is asserted first because the next line dereferences it.
    if (s.horse) {
        EXPECT_EQ(s.horse->in_room, room_before);
        ASSERT_NE(s.horse->rider, nullptr);
        EXPECT_EQ(s.horse->rider->mount, s.horse);
    }
    // This refusal also leaves a line in the log. The number 3073 is the vnum of the field, the
    // default target, which that row merely flags as a labyrinth room.
    if (!strcmp(row.name, "NoLabyrinthClone")) {
        EXPECT_NE(log.text().find("move_char: cannot create clone for room 3073, char Ivan."), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, MoveCharRefusal, ::testing::ValuesIn(refusal_cases),
                         [](const ::testing::TestParamInfo<MoveRefusalCase>& info) { return info.param.name; });

class MoveCharTest : public ::testing::Test {
protected:
    MoveCharTest()
    {
        cap.attach(m.w.ivan);
        cap.attach(m.w.maria);
    }

    MoveWorld m;
    OutputCapture cap;
    // Initialised from m, so it has to stay declared after it.
    CHAR_DATA* ivan = m.w.ivan;
    CHAR_DATA* maria = m.w.maria;
};

TEST_F(MoveCharTest, TheCharmOfAMasterStandingByHoldsUnlessIgnored)
{
    // The bit and the master are both set, and Maria stands in the same room. The two calls below
    // differ in MOVE_IGNORE_CHARM alone, so the charm is what stops the first.
    ivan->affected_by |= AFF_CHARM;
    ivan->master = maria;
    EXPECT_EQ(move_char(ivan, m.field, MOVE_NO_ESCAPE_TEST, nullptr), nullptr);
    EXPECT_EQ(ivan->in_room, m.w.square);
    EXPECT_NE(cap.take(ivan), "") << "the charm says why";
    EXPECT_EQ(move_char(ivan, m.field, MOVE_NO_ESCAPE_TEST | MOVE_IGNORE_CHARM, nullptr), ivan);
    ivan->master = nullptr;
}

TEST_F(MoveCharTest, ASleepingOpponentHoldsNobody)
{
    CHAR_DATA* wolf = m.w.add_mobile(m.w.wolf_proto, m.w.square);
    ivan->fighting = wolf;
    wolf->fighting = ivan;
    wolf->position = POS_SLEEPING;
    EXPECT_EQ(move_char(ivan, m.field, MOVE_STEP, nullptr), ivan);
    EXPECT_EQ(ivan->fighting, nullptr) << "leaving the room leaves the fight";
}

TEST_F(MoveCharTest, AStepPaysTheSectorsAndWaits)
{
    ivan->move = 50;
    EXPECT_EQ(move_char(ivan, m.mountain, MOVE_STEP, nullptr), ivan);
    EXPECT_EQ(ivan->in_room, m.mountain);
    // The square costs 2 and the mountain 6, which makes (2 + 6) / 2 = 4 and leaves 46. The second
    // move starts from that 46 and must not change it.
    EXPECT_EQ(ivan->move, 50 - (2 + 6) / 2);
    EXPECT_EQ(ivan->wait, 2);

    // Without the paying option nothing is paid and nobody waits.
    ivan->wait = 0;
    EXPECT_EQ(move_char(ivan, m.field, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_EQ(ivan->move, 46);
    EXPECT_EQ(ivan->wait, 0);
}

TEST_F(MoveCharTest, TheMountGoesFirstAndTheRiderPaysNothingButWaits)
{
    CHAR_DATA* horse = m.w.add_mobile(m.w.horse_proto, m.w.square);
    link_rider(ivan, horse);
    ivan->move = 50;

    // The call returns Ivan, who was asked to move, although the horse goes first. His 50 points
    // stay whole, as a mounted character's cost is 0, but the wait of 2 is the same as on foot.
    EXPECT_EQ(move_char(ivan, m.mountain, MOVE_STEP, nullptr), ivan);
    EXPECT_EQ(horse->in_room, m.mountain);
    EXPECT_EQ(ivan->in_room, m.mountain);
    EXPECT_EQ(ivan->mount, horse);
    EXPECT_EQ(horse->rider, ivan);
    EXPECT_EQ(ivan->move, 50);
    EXPECT_EQ(ivan->wait, 2);
}

TEST_F(MoveCharTest, MovingTheMountMovesItsRiderWithItAndToldStaysTheMount)
{
    // Maria carries Ivan: a player mount can read its refusals.
    link_rider(ivan, maria);
    maria->pcdata->strong_adrenaline_end = -1;
    // Maria is passed in, but with MOVE_RIDER_INSTEAD the rider becomes the one who moves, so the
    // result is Ivan. In the second call he is still the mover while the text goes to Maria.
    EXPECT_EQ(move_char(maria, m.mountain, MOVE_RIDER_INSTEAD | MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_EQ(maria->in_room, m.mountain);
    EXPECT_EQ(ivan->in_room, m.mountain);
    EXPECT_EQ(ivan->mount, maria);

    cap.take(ivan);
    cap.take(maria);
    EXPECT_EQ(move_char(maria, m.air, MOVE_RIDER_INSTEAD, nullptr), nullptr);
    EXPECT_EQ(cap.take(maria), "Ты не можешь летать.\r\n") << "the refusal goes to the mount as passed in";
    EXPECT_EQ(cap.take(ivan), "");
}

TEST_F(MoveCharTest, ARiderRefusedAfterItsMountWentAheadFallsOutOfTheSaddle)
{
    CHAR_DATA* horse = m.w.add_mobile(m.w.horse_proto, m.w.square);
    link_rider(ivan, horse);
    entangle(ivan);

    // The roots hold Ivan and not the horse, so the mount has already gone when his own move is
    // refused. The result names the one who did move, the horse, so a caller cannot take a
    // non-null result to mean that the character it passed has arrived.
    EXPECT_EQ(move_char(ivan, m.mountain, MOVE_STEP, nullptr), horse);
    EXPECT_EQ(horse->in_room, m.mountain);
    EXPECT_EQ(ivan->in_room, m.w.square);
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_GE(ivan->wait, 24);
    EXPECT_GE(ivan->daze, 24);
    EXPECT_EQ(cap.take(ivan),
              "Ты пытаешься вырваться, но безуспешно.\r\nЛошадь уехала вперёд, а ты вылетел из седла!\r\n");
    EXPECT_EQ(cap.take(maria),
              "Иван пытается вырваться, но безуспешно.\r\nЛошадь уехала вперёд, а Иван вылетел из седла!\r\n");
}

TEST_F(MoveCharTest, ARiderTooBigForTheHallIsKnockedOffWithTheOption)
{
    CHAR_DATA* horse = m.w.add_mobile(m.w.horse_proto, m.w.square);
    link_rider(ivan, horse);

    // The same rider and hall as in the TooCrampedToRideIn row. MOVE_KNOCK_OFF_RIDER turns the
    // refusal into a fall: Ivan arrives on foot and dazed, with both ends of the link cleared.
    EXPECT_EQ(move_char(ivan, m.hall, MOVE_KNOCK_OFF_RIDER | MOVE_MOUNT_FIRST | MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_EQ(ivan->in_room, m.hall);
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_GE(ivan->daze, 12);
    EXPECT_EQ(cap.take(ivan), "Что-то сверху ударило тебя по голове.\r\nТы падаешь с лошади.\r\n");
}

TEST_F(MoveCharTest, WithoutMountFirstARiderEntersTheHallAloneAndParts)
{
    CHAR_DATA* horse = m.w.add_mobile(m.w.horse_proto, m.w.square);
    link_rider(ivan, horse);
    // With no MOVE_MOUNT_FIRST the horse is not moved at all. The two end up in different rooms,
    // so the link has to be broken on both sides.
    EXPECT_EQ(move_char(ivan, m.hall, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_EQ(ivan->in_room, m.hall);
    EXPECT_EQ(horse->in_room, m.w.square);
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(horse->rider, nullptr);
}

TEST_F(MoveCharTest, EnterEventsHearTheWayOfTheStep)
{
    // The handlers capture nothing and reach the test's vector through this static pointer. It
    // points at a local variable, so it may be used only while the test runs.
    static std::vector<std::string>* heard;
    std::vector<std::string> ways;
    heard = &ways;
    m.w.city->events = NEW_RECORD Event(3);
    m.field->events = NEW_RECORD Event(2);
    m.w.city->events->AddEventCallback("ENTER", 100, "", [](const Vector<ScriptValue>& args) {
        heard->push_back(std::string("area ENTER ") + args[2].GetString());
        return ScriptValue(0);
    });
    m.field->events->AddEventCallback("ENTER", 100, "", [](const Vector<ScriptValue>& args) {
        heard->push_back(std::string("room ENTER ") + args[2].GetString());
        return ScriptValue(0);
    });

    EXPECT_EQ(move_char(ivan, m.field, 0x6, nullptr), ivan);
    // The value 1 is read as "east" and -1 as "unknown". The mountain has no handler of its own,
    // so this step adds the area's line alone, and the last move adds none because of its flag:
    // three lines in all.
    current_direction = 1;
    EXPECT_EQ(move_char(ivan, m.mountain, MOVE_STEP, nullptr), ivan);
    current_direction = -1;
    EXPECT_EQ(move_char(ivan, m.field, MOVE_NO_ENTER_EVENTS, nullptr), ivan);

    EXPECT_EQ(ways, (std::vector<std::string>{"area ENTER unknown", "room ENTER unknown", "area ENTER east"}));
}

TEST_F(MoveCharTest, ArrivingEndsConcealmentByTheWayItCame)
{
    const int masquerade = skill_number("masquerade");
    auto conceal = [&] {
        // The affects carry a bit mask of 0, so they can be recognised by their skill alone and
        // not by a bit in affected_by.
        for (int skill : {gsn_hide, gsn_sneak, masquerade})
            char_add_affect(ivan, JOIN_STRONGER, skill, AFFECT_FROM_SKILL, 5, 10, {{APPLY_AFFECT_BITS, 0}});
    };
    conceal();
    current_direction = 0;
    move_char(ivan, m.field, MOVE_STEP, nullptr);
    EXPECT_FALSE(ivan->is_affected(gsn_hide));
    EXPECT_TRUE(ivan->is_affected(gsn_sneak)) << "a step through an exit onto dry land keeps the sneaking";
    EXPECT_FALSE(ivan->is_affected(masquerade));

    conceal();
    current_direction = -1;
    move_char(ivan, m.mountain, MOVE_STEP, nullptr);
    EXPECT_FALSE(ivan->is_affected(gsn_sneak)) << "no exit: carried off, not sneaking";
}

TEST_F(MoveCharTest, RootsHeldBySomeoneWhoMayAttackEntangleTheNewcomer)
{
    const int entangles = skill_number("entangles");
    ASSERT_GT(entangles, 0);
    maria->put_in_room(m.field, true);
    // Both take part in player killing: she may attack him.
    maria->pcdata->pk_status = ivan->pcdata->pk_status = 1;
    char_add_affect(maria, JOIN_STRONGER, entangles, AFFECT_FROM_SPELL, 1, 20, {{APPLY_AFFECT_BITS, int64_t(AFF_HOLD)}});
    cap.take(maria);

    EXPECT_EQ(move_char(ivan, m.field, MOVE_STEP, nullptr), ivan);
    ASSERT_TRUE(ivan->is_affected(entangles));
    // The assertion above guarantees that find() has an index to give. The reference points into
    // Ivan's list, so it must not be used once the affect is removed further down.
    const AFFECT& roots = ivan->affected[unsigned(ivan->affected.find(entangles))];
    EXPECT_EQ(roots.duration, PULSES_PER_TICK / 4 * PULSES_PER_SECOND) << "a quarter of the holder's pulses, in seconds";
    // The new roots take the level of the newcomer, not the 20 at which Maria holds hers.
    EXPECT_EQ(roots.level, ivan->level);
    EXPECT_NE(ivan->affected_by & int64_t(AFF_HOLD), 0);
    EXPECT_EQ(cap.take(maria), "Древесные корни опутывают Ивана.\r\n");

    // Nobody who may attack him and is not of his group: no roots.
    maria->pcdata->pk_status = 0;
    // The old roots must go first, or they would hold Ivan in the field and the last check would
    // find them again. He then leaves and returns, since it is arriving that entangles.
    ivan->remove_affect_type(entangles);
    move_char(ivan, m.w.square, MOVE_STEP, nullptr);
    move_char(ivan, m.field, MOVE_STEP, nullptr);
    EXPECT_FALSE(ivan->is_affected(entangles));
}

TEST_F(MoveCharTest, TheResumeOptionTakesUpTheFightAgain)
{
    // The wolf went ahead; Ivan follows it into the field.
    CHAR_DATA* wolf = m.w.add_mobile(m.w.wolf_proto, m.field);
    // Just Ivan's side is set, and the wolf is in another room. After the move the wolf fights
    // back and the two share one fight record, so all of that comes from the option.
    ivan->fighting = wolf;

    EXPECT_EQ(move_char(ivan, m.field, MOVE_RESUME_FIGHT, nullptr), ivan) << "the option skips the escape test";
    EXPECT_EQ(ivan->fighting, wolf);
    ASSERT_NE(ivan->fight, nullptr);
    EXPECT_EQ(wolf->fight, ivan->fight);
    EXPECT_EQ(wolf->fighting, ivan);
}

// The labyrinth's rooms are copied into a clone for each visit.
class LabyrinthTest : public MoveCharTest {
protected:
    LabyrinthTest()
    {
        labyrinth_area = m.w.add_area("Labyrinth", "Лабиринт||а|у||ом|е", 500000, 500099);
        entrance = m.w.add_room(labyrinth_area, 500000, "Вход");
        level1 = m.w.add_room(labyrinth_area, 500001, "Первый уровень");
        level1->room_flags |= ROOM_LABYRINTH | ROOM_RETURN;
        level2 = m.w.add_room(labyrinth_area, 500002, "Второй уровень");
        level2->room_flags |= ROOM_LABYRINTH;
        upper = m.w.add_room(labyrinth_area, 500010, "Верхний уровень");
        upper->room_flags |= ROOM_LABYRINTH | ROOM_RETURN;
        // The level has to be raised before the clone is asked for, because no copy is made for a
        // character below it.
        ivan->level = LABYRINTH_MIN_LEVEL;
        clone = labyrinth_create_clone(ivan, level1->vnum);
        // A copied room has the vnum of its source plus the offset of the clone, so it can be
        // looked up by number. No pointer is kept for a copy of upper, which lands in a different
        // clone when Ivan first goes there.
        copy1 = get_room_index(level1->vnum + clone->vnum_offset);
        copy2 = get_room_index(level2->vnum + clone->vnum_offset);
    }

    AREA_DATA* clone = nullptr;
    ROOM_INDEX_DATA* entrance = nullptr;
    ROOM_INDEX_DATA* level1 = nullptr;
    ROOM_INDEX_DATA* level2 = nullptr;
    ROOM_INDEX_DATA* upper = nullptr;
    ROOM_INDEX_DATA* copy1 = nullptr;
    ROOM_INDEX_DATA* copy2 = nullptr;
};

TEST_F(LabyrinthTest, APlayerIsTakenIntoTheCloneAndToldTheLevel)
{
    EXPECT_EQ(move_char(ivan, entrance, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    // The target is the original room, yet Ivan arrives in the copy made for him by the fixture.
    // The exact text below also shows that the move to the entrance wrote nothing.
    EXPECT_EQ(move_char(ivan, level1, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_EQ(ivan->in_room, copy1);
    EXPECT_EQ(cap.take(ivan), "Ты входишь на первый уровень Лабиринта.\r\n");

    // From one block into the next one up, then back into the copy he has.
    EXPECT_EQ(move_char(ivan, upper, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    ASSERT_NE(ivan->in_room->area, clone);
    EXPECT_EQ(ivan->in_room->vnum, upper->vnum + ivan->in_room->area->vnum_offset);
    EXPECT_EQ(cap.take(ivan), "Ты попадаешь на следующий уровень Лабиринта.\r\n");
    EXPECT_EQ(move_char(ivan, level1, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_EQ(ivan->in_room, copy1);
    EXPECT_EQ(cap.take(ivan), "Ты возвращаешься на предыдующий уровень Лабиринта.\r\n");
}

// Below the labyrinth's level no copy is made and nobody moves.
TEST_F(LabyrinthTest, AMoverBelowItsLevelStaysWhereHeIs)
{
    // The fixture made its clone at the minimum level, so the level is lowered afterwards. The
    // target is upper because it has no copy yet, and one would have to be made.
    ivan->level = LABYRINTH_MIN_LEVEL - 1;
    ivan->put_in_room(entrance, true);
    cap.take(ivan);
    LogCapture log;

    EXPECT_EQ(move_char(ivan, upper, MOVE_NO_ESCAPE_TEST, nullptr), nullptr);
    EXPECT_EQ(ivan->in_room, entrance);
    EXPECT_EQ(cap.take(ivan), "Извини, но сейчас этот уровень недоступен.\r\n");
    EXPECT_TRUE(has_bug(log.text(), "move_char: cannot create clone for room 500010, char Ivan.")) << log.text();
}

// The end rooms of the trial are the labyrinth area's own rooms, never
// copied: arriving in one gives its superclass; its copies give nothing.
TEST_F(LabyrinthTest, ArrivingAtAnEndRoomOfTheTrialGivesItsSuperclass)
{
    // Added after the fixture made the clone, so the clone has no copy of it. The visit to copy1
    // comes first to show that a room of the labyrinth does not by itself set the flag.
    ROOM_INDEX_DATA* wizards_end = m.w.add_room(labyrinth_area, 500022, "Башня колдунов");
    ivan->put_in_room(entrance, true);

    EXPECT_EQ(move_char(ivan, copy1, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_EQ(ivan->act & ACT_WIZARD, 0);
    EXPECT_EQ(move_char(ivan, wizards_end, MOVE_NO_ESCAPE_TEST, nullptr), ivan);
    EXPECT_NE(ivan->act & ACT_WIZARD, 0);
}

TEST_F(LabyrinthTest, APetLedThroughAnExitIntoACloneArrivesAtItsMaster)
{
    CHAR_DATA* pet = m.w.add_mobile(m.w.wolf_proto, m.w.square);
    pet->act |= ACT_PET;
    pet->affected_by |= AFF_CHARM;
    pet->master = ivan;
    ivan->pet = pet;
    ivan->put_in_room(copy2, true);

    // A direction of 0 makes the move a step through an exit. The pet is sent to copy1 but ends in
    // copy2, where its master is: for a pet the master's room overrides the target.
    current_direction = 0;
    EXPECT_EQ(move_char(pet, copy1, MOVE_STEP, nullptr), pet);
    EXPECT_EQ(pet->in_room, copy2);
}

// Out of a labyrinth clone an exit leads a stranger into no clone at all,
// whatever area the clone was made from.
TEST_F(LabyrinthTest, AStrangerWalksOutOfTheLabyrinthIntoNoOtherClone)
{
    AREA_DATA* other = m.w.add_area("Dungeon", "Подземель|е|я|ю|е|ем|е", 8100, 8199);
    // The other area is an instance of the forest, the wolf's own area. The wolf would count as a
    // native there, and it is refused all the same.
    other->flags |= AREA_INSTANCE;
    other->source = m.w.forest;
    ROOM_INDEX_DATA* cell = m.w.add_room(other, 8100, "Келья");
    CHAR_DATA* stranger = m.w.add_mobile(m.w.wolf_proto, copy1);

    current_direction = 0;
    EXPECT_EQ(move_char(stranger, cell, MOVE_STEP, nullptr), nullptr);
    EXPECT_EQ(stranger->in_room, copy1);
}

TEST_F(LabyrinthTest, MobilesStayOutOfClonesAndNativesStayIn)
{
    CHAR_DATA* stranger = m.w.add_mobile(m.w.wolf_proto, m.w.square);
    current_direction = 0;
    EXPECT_EQ(move_char(stranger, copy1, MOVE_STEP, nullptr), nullptr);
    EXPECT_EQ(stranger->in_room, m.w.square);

    // Carried in without an exit, it loses what it carries.
    current_direction = -1;
    m.w.give_object(m.w.torch_proto, stranger);
    stranger->gold = 5;
    EXPECT_EQ(move_char(stranger, copy1, 0, nullptr), stranger);
    EXPECT_EQ(stranger->carrying, nullptr);
    EXPECT_EQ(stranger->gold, 0);

    // The prototype is made a native of the labyrinth for a while. Since the record is shared by
    // the wolves made from it, the old area is saved here and put back at the end.
    MOB_INDEX_DATA* native_proto = m.w.wolf_proto;
    AREA_DATA* home = native_proto->area;
    native_proto->area = labyrinth_area;
    CHAR_DATA* native = m.w.add_mobile(native_proto, copy1);
    native->act |= ACT_PET;
    native->master = ivan;
    ivan->pet = native;
    cap.take(ivan);
    // No direction is set and the flags are 0, which let the stranger in above, yet a native is
    // kept inside. It is Ivan's pet, so he is the one who reads why.
    EXPECT_EQ(move_char(native, m.w.square, 0, nullptr), nullptr);
    EXPECT_EQ(native->in_room, copy1);
    EXPECT_EQ(cap.take(ivan), "Ты не можешь вывести волчицу из Лабиринта.\r\n");
    native_proto->area = home;
}

// The cost of a step from the mountain: (6 + the target's loss) / 2, then
// halved, doubled and multiplied as the character's state says.
struct MoveCostCase {
    const char* name;
    int target_sector;
    uint64_t affects;
    // Makes the mover a horse marked ACT_RIDING with nobody on it. The next member is the opposite
    // case: the mover is Ivan and sits on a horse.
    bool riding_animal;
    bool mounted;
    int cost;
};

std::ostream& operator<<(std::ostream& out, const MoveCostCase& row)
{
    return out << row.name;
}

// The order of the steps shows in HastedAndSlowed: the base of 3 is halved to 1 and then doubled
// to 2, while doubling first would give 3. FlyingAndTired goes from 8 to 4 for the flight and then
// to 32, eight times as much.
const MoveCostCase move_cost_cases[] = {
    {"IntoTheAir", SECT_AIR, 0, false, false, 8},
    {"Flying", SECT_AIR, AFF_FLYING, false, false, 4},
    {"FlyingAndTired", SECT_AIR, AFF_FLYING | AFF_TIREDNESS, false, false, 32},
    {"Hasted", SECT_AIR, AFF_HASTE, false, false, 4},
    {"Slowed", SECT_AIR, AFF_SLOW, false, false, 16},
    {"HastedAndSlowed", SECT_INSIDE, AFF_HASTE | AFF_SLOW, false, false, 2},
    {"RidingAnimalWithoutRider", SECT_AIR, 0, true, false, 4},
    {"Mounted", SECT_AIR, 0, false, true, 0},
    {"OddSumRoundsDown", SECT_CITY, 0, false, false, 4},
    {"SectorBeyondTheTable", 42, 0, false, false, 6},
};

class MovementCost : public ::testing::TestWithParam<MoveCostCase> {
protected:
    MoveWorld m;
};

TEST_P(MovementCost, FollowsTheSectorsAndTheState)
{
    const MoveCostCase& row = GetParam();
    // The rooms are passed as arguments, so Ivan need not stand in the mountain for the cost to be
    // worked out.
    CHAR_DATA* ch = row.riding_animal ? m.w.add_mobile(m.w.horse_proto, m.mountain) : m.w.ivan;
    if (row.riding_animal)
        ch->act |= ACT_RIDING;
    ch->affected_by |= int64_t(row.affects);
    if (row.mounted)
        link_rider(ch, m.w.add_mobile(m.w.horse_proto, m.mountain));
    m.field->sector = row.target_sector;
    EXPECT_EQ(movement_cost(ch, m.mountain, m.field), row.cost);
}

INSTANTIATE_TEST_SUITE_P(Table, MovementCost, ::testing::ValuesIn(move_cost_cases),
                         [](const ::testing::TestParamInfo<MoveCostCase>& info) { return info.param.name; });

TEST_F(MoveCharTest, AnOverloadedCharacterPaysEightfoldCountingItsCoins)
{
    const int limit = carry_weight_limit(ivan);
    // A load of exactly the limit still costs the usual 8. The coins push the total past it and
    // the cost becomes 8 * 8 = 64. Five gold coins and twenty silver ones are the same weight, so
    // both must give the same result.
    ivan->carry_weight = limit;
    EXPECT_EQ(movement_cost(ivan, m.mountain, m.air), 8);
    ivan->gold = 5; // a gold coin weighs as much as four silver
    EXPECT_EQ(movement_cost(ivan, m.mountain, m.air), 64);
    ivan->gold = 0;
    ivan->silver = 20;
    EXPECT_EQ(movement_cost(ivan, m.mountain, m.air), 64);
    // A missing character or a missing room costs 0, so callers may ask before they know that both
    // exist.
    EXPECT_EQ(movement_cost(nullptr, m.mountain, m.air), 0);
    EXPECT_EQ(movement_cost(ivan, nullptr, m.air), 0);
}

TEST_F(MoveCharTest, TransferPlacesTheCharacterWithItsMountAndNoRule)
{
    CHAR_DATA* horse = m.w.add_mobile(m.w.horse_proto, m.w.square);
    link_rider(ivan, horse);
    char_add_affect(ivan, JOIN_STRONGER, gsn_hide, AFFECT_FROM_SKILL, 5, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
    char_add_affect(ivan, JOIN_STRONGER, gsn_sneak, AFFECT_FROM_SKILL, 5, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_SNEAK)}});
    // Either flag would make move_char refuse, and Ivan cannot fly into the air on foot either.
    // The transfer asks none of these rules and writes nothing to him.
    m.air->room_flags |= ROOM_GRAY_WALL | ROOM_GODS_ONLY;

    transfer_char(ivan, m.air, false);
    EXPECT_EQ(ivan->in_room, m.air);
    EXPECT_EQ(horse->in_room, m.air);
    EXPECT_EQ(ivan->mount, horse);
    EXPECT_FALSE(ivan->is_affected(gsn_hide));
    EXPECT_FALSE(ivan->is_affected(gsn_sneak)) << "the hide bit takes both skills";
    EXPECT_EQ(cap.take(ivan), "");

    // Carrying the mount moves its rider too.
    transfer_char(horse, m.field, false);
    EXPECT_EQ(ivan->in_room, m.field);
}

TEST_F(MoveCharTest, TransferOutOfTheThresholdOnlyWhenForced)
{
    waiting_area = m.w.city;
    // Without force the gatekeeper sends Ivan back with the same words as in the Threshold row.
    // The last argument is what lifts the rule.
    transfer_char(ivan, m.w.glade, false);
    EXPECT_EQ(ivan->in_room, m.w.square);
    EXPECT_EQ(cap.take(ivan), "Привратник Преддверия возвращает тебя назад.\r\n");
    transfer_char(ivan, m.w.glade, true);
    EXPECT_EQ(ivan->in_room, m.w.glade);
}

TEST(DeadOrInvalid, AsksTheRecordAndThePosition)
{
    TinyWorld w;
    EXPECT_FALSE(is_dead_or_invalid(w.ivan));
    w.ivan->position = POS_DEAD;
    EXPECT_TRUE(is_dead_or_invalid(w.ivan));
    // The position is put back so that the valid flag alone has to give the next answer: either
    // condition is enough by itself.
    w.ivan->position = POS_STANDING;
    w.ivan->valid = false;
    EXPECT_TRUE(is_dead_or_invalid(w.ivan));
    w.ivan->valid = true;
    EXPECT_TRUE(is_dead_or_invalid(nullptr));
}

TEST(DirectionTexts, EachTableNamesTheSixWaysInExitOrder)
{
    // The index is the number of the exit taken, the same as in current_direction: 0 is north, 1
    // east, 2 south, 3 west, 4 up and 5 down.
    EXPECT_STREQ(direction_departures[0], "на север");
    EXPECT_STREQ(direction_departures[5], "вниз");
    // One arrives from the side opposite the way one went.
    EXPECT_STREQ(direction_arrivals[0], "с юга");
    EXPECT_STREQ(direction_arrivals[2], "с севера");
    EXPECT_STREQ(direction_arrivals[4], "снизу");
    EXPECT_STREQ(direction_arrivals[5], "сверху");
}

} // namespace
