// Moving characters between rooms and taking them out of the world: the
// counts that follow them, the walks that survive them and the links they
// leave behind.
#include "movement.h"

#include "db.h"
#include "iterator_stack.h"
#include "mem.h"
#include "necros.h"
#include "mudstate.h"
#include "objects.h"
#include "service_standins.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using RoomOf = ROOM_INDEX_DATA* TinyWorld::*;

// A torch the character carries, set up as worn or not without the
// equipment code touching any light count.
OBJ_DATA* carry_torch(TinyWorld& w, CHAR_DATA* ch, int item_type, int hours, int wear_loc)
{
    OBJ_DATA* torch = w.give_object(w.torch_proto, ch);
    torch->item_type = item_type;
    // value[2] carries the hours, the one value the light cases vary: 24 and -1 count as lit
    // there, 0 as burnt out.
    torch->value[2] = hours;
    torch->wear_loc = wear_loc;
    return torch;
}

// What a connection was sent, with the doubled byte 255 undoubled; for a
// character whose record is already gone.
std::string text_sent_to(const DESCRIPTOR_DATA* d)
{
    std::string text;
    for (int i = 0; i < d->output_length; ++i) {
        text += d->output[i];
        // A pair of 255 bytes adds one to the text and the second is skipped, so 'a', 255, 255,
        // 'b' reads back as 'a', 255, 'b'. The bound check keeps a 255 at the very end from
        // reading beyond output_length.
        if (d->output[i] == '\xff' && i + 1 < d->output_length && d->output[i + 1] == '\xff')
            ++i;
    }
    return text;
}

// Walks the siblings through next_content and searches the contents of each object passed before
// moving on, so an object inside a bag on the list counts as held. A null list gives false, which
// is also what ends the recursion at an empty container.
bool holds(OBJ_DATA* list, OBJ_DATA* obj)
{
    for (; list; list = list->next_content)
        if (list == obj || holds(list->contains, obj))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Counts that follow a character

TEST(Movement, AreaPlayerCountsFollowPlayersOnly)
{
    struct Case {
        const char* what;
        bool player;
        RoomOf from;
        RoomOf to;
        // Both changes are differences across the second move, not totals, so the players already
        // standing in the world do not matter.
        int city_change;
        int forest_change;
    };
    const Case cases[] = {
        {"player within the city", true, &TinyWorld::square, &TinyWorld::market, 0, 0},
        {"player from the city to the forest", true, &TinyWorld::market, &TinyWorld::glade, -1, 1},
        {"player from the forest to the city", true, &TinyWorld::glade, &TinyWorld::temple, 1, -1},
        {"mobile from the city to the forest", false, &TinyWorld::market, &TinyWorld::glade, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyWorld w;
        // The mobile is created with a null room, so the first char_to_room is what places it.
        // Ivan takes the same path, which leaves both kinds of mover at the starting room before
        // anything is counted.
        CHAR_DATA* mover = c.player ? w.ivan : w.add_mobile(w.wolf_proto, nullptr);
        char_to_room(mover, w.*c.from);
        // Read after the mover has reached its starting room, so that only the next move is
        // measured. From market to glade a player must take one from the city and add one to the
        // forest, while the wolf on the same route changes neither.
        const int city = w.city->player_count;
        const int forest = w.forest->player_count;

        char_to_room(mover, w.*c.to);

        EXPECT_EQ(mover->in_room, w.*c.to);
        EXPECT_EQ(w.city->player_count - city, c.city_change);
        EXPECT_EQ(w.forest->player_count - forest, c.forest_change);
    }
}

TEST(Movement, OnlyALitLightAtTheLightSlotLightsTheRoom)
{
    struct Case {
        const char* what;
        int item_type;
        int hours;
        int wear_loc;
        int light_before;   // in the room left
        int light_left;     // what the left room keeps
        int light_entered;  // what the entered room gets
    };
    // The light moves with the character only if the object is an ITEM_LIGHT, sits at WEAR_LIGHT
    // and has hours other than 0. The row that starts at 0 expects the left room to stay at 0
    // instead of falling to -1, while the entered room still gains 1.
    const Case cases[] = {
        {"lit torch worn", ITEM_LIGHT, 24, WEAR_LIGHT, 1, 0, 1},
        {"endless torch worn", ITEM_LIGHT, -1, WEAR_LIGHT, 1, 0, 1},
        {"room count already 0", ITEM_LIGHT, 24, WEAR_LIGHT, 0, 0, 1},
        {"burnt-out torch worn", ITEM_LIGHT, 0, WEAR_LIGHT, 1, 1, 0},
        {"lit torch only carried", ITEM_LIGHT, 24, WEAR_NONE, 1, 1, 0},
        {"not a light at the light slot", ITEM_TRASH, 24, WEAR_LIGHT, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyWorld w;
        // Ivan is out of the room while the torch is set up, because wear_loc is written directly
        // and no room count follows that write. Entering the square again then happens with the
        // torch already in place.
        w.ivan->remove_from_room(false);
        carry_torch(w, w.ivan, c.item_type, c.hours, c.wear_loc);
        w.ivan->put_in_room(w.square, false);
        // Overwrites whatever entering the square did to the count, so the row alone decides what
        // the move starts from.
        w.square->light = c.light_before;

        char_to_room(w.ivan, w.market);

        EXPECT_EQ(w.square->light, c.light_left);
        EXPECT_EQ(w.market->light, c.light_entered);
    }
}

TEST(Movement, NullRoomMeansTheTemple)
{
    TinyWorld w;
    {
        // The capture lives only in this block, so the second null move below is not recorded by
        // it.
        LogCapture log;
        char_to_room(w.ivan, nullptr);
        EXPECT_NE(log.text().find("Char_to_room: NULL."), std::string::npos);
        EXPECT_EQ(w.ivan->in_room, w.temple);
        EXPECT_EQ(w.temple->people, w.ivan);
    }
    {
        // Without a temple the character stays where it is.
        ROOM_INDEX_DATA* saved = temple_room;
        // temple_room is a global, so it is put back straight after the call, before the
        // expectation runs and before the world is torn down.
        temple_room = nullptr;
        char_to_room(w.maria, nullptr);
        temple_room = saved;
        EXPECT_EQ(w.maria->in_room, w.square);
    }
}

TEST(Movement, LeavingARoomThatLacksTheCharacterIsReported)
{
    TinyWorld w;
    // The name is a stem followed by its endings for the six Russian cases: Петр, Петра, Петру,
    // Петра, Петром, Петре.
    CHAR_DATA* stray = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, nullptr);
    stray->in_room = w.market; // never linked into the market's people
    LogCapture log;

    stray->remove_from_room(false);

    EXPECT_NE(log.text().find("SLLIST_DEL: Previous item not found. Parameters: CHAR_DATA, people, this, in_room, "
                              "next_in_room"),
              std::string::npos);
    // Failing to find the character in the list does not stop the removal: in_room is still
    // cleared, so the stray no longer claims to be in the market.
    EXPECT_EQ(stray->in_room, nullptr);
}

// ---------------------------------------------------------------------------
// Walks over the lists a character leaves

TEST(Extraction, WalksStepPastAnExtractedCharacter)
{
    // Each row pairs an iterator stack with the link field of the same list. The pointer to member
    // lets one loop body walk all three lists, and a row that mixed two lists would register the
    // cursor where the removal does not look for it.
    struct Case {
        const char* list;
        ITERATOR_STACK* stack;
        CHAR_DATA* CHAR_DATA::*link;
    };
    const Case cases[] = {
        {"character list", &character_iterators, &CHAR_DATA::next},
        {"player list", &player_iterators, &CHAR_DATA::next_player},
        {"room people", &room_people_iterators, &CHAR_DATA::next_in_room},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        TinyWorld w;
        w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, w.square);
        w.add_mobile(w.wolf_proto, w.square);
        w.add_mobile(w.shopkeeper_proto, w.square);
        // The head has to belong to the list the row's link runs through, so it is chosen by
        // comparing the link itself; the last branch serves next_in_room.
        CHAR_DATA* const head = c.link == &CHAR_DATA::next          ? char_list
                                : c.link == &CHAR_DATA::next_player ? player_list
                                                                    : w.square->people;
        ASSERT_NE(head, nullptr);
        CHAR_DATA* const doomed = head->*c.link; // what the cursor points at on the first step
        ASSERT_NE(doomed, nullptr);
        // Built before the walk, while the doomed character is still linked and the full order can
        // be read.
        std::vector<CHAR_DATA*> expected;
        for (CHAR_DATA* ch = head; ch; ch = ch->*c.link)
            if (ch != doomed)
                expected.push_back(ch);

        std::vector<CHAR_DATA*> visited;
        CHAR_DATA* cursor;
        {
            // The guard sets the uninitialised cursor to head and registers it on the stack, so
            // the removal can find it and move it. Its block ends the registration as soon as the
            // walk is over.
            IteratorGuard<CHAR_DATA> guard(*c.stack, cursor, head);
            while (cursor) {
                CHAR_DATA* ch = cursor;
                // The cursor steps ahead before the work on ch is done, so it already points at
                // the doomed character when that one is removed. With a list A, B, C, D the visit
                // to A leaves the cursor on B; removing B must push it to C, and the walk records
                // A, C, D.
                cursor = ch->*c.link;
                visited.push_back(ch);
                if (ch == head)
                    remove_char_from_world(doomed);
            }
        }
        EXPECT_EQ(visited, expected);
        // Which character comes second depends on the list, and it may be one of the world's own
        // players. Clearing the pointer keeps the world from holding on to an extracted character.
        if (doomed == w.ivan)
            w.ivan = nullptr;
        if (doomed == w.maria)
            w.maria = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Links other records hold to an extracted character

TEST(Extraction, HunterSaysItLostItsPrey)
{
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->hunting = w.ivan;
    // Maria stands by in the square, and her connection is how the test hears what the wolf says.
    cap.attach(w.maria);

    remove_char_from_world(w.ivan);
    w.ivan = nullptr;

    EXPECT_EQ(wolf->hunting, nullptr);
    // The comparison is exact, and some letters in this text are Latin p where Cyrillic р would be
    // expected, so retyping it can break the match without any visible difference.
    EXPECT_EQ(cap.take(w.maria), "Волчица пpоизносит 'Я потеpяла Ивана!'\r\n");
}

TEST(Extraction, GuardAndReplyLinksEnd)
{
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* petr = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, w.square);
    w.maria->guarding = w.ivan;
    petr->reply = w.ivan;
    cap.attach(w.maria);
    cap.attach(petr);
    // The connection is kept in its own pointer because Ivan's record cannot be used to reach it
    // after the extraction.
    DESCRIPTOR_DATA* ivan_connection = cap.attach(w.ivan);

    remove_char_from_world(w.ivan);
    w.ivan = nullptr;

    EXPECT_EQ(w.maria->guarding, nullptr);
    EXPECT_EQ(petr->reply, nullptr);
    // One broken guard link gives three texts: Maria as the guard, Petr as an onlooker and Ivan as
    // the one guarded. Petr's output must hold nothing else, so the end of his reply link is
    // silent.
    EXPECT_EQ(cap.take(w.maria), "Ты больше не охраняешь Ивана.\r\n");
    EXPECT_EQ(cap.take(petr), "Мария больше не охраняет Ивана.\r\n");
    EXPECT_EQ(text_sent_to(ivan_connection), "Мария больше не охраняет тебя.\r\n");
    EXPECT_EQ(ivan_connection->character, nullptr); // the connection no longer names the record
}

TEST(Extraction, MasterAndLeaderLinksLeftBehindAreReportedAndCut)
{
    TinyWorld w;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The links are written directly on the followers, without the follower code, which is how
    // they come to be left over.
    w.ivan->master = wolf;
    w.maria->leader = wolf;
    LogCapture log;

    // The follower code ends these links first; what it missed is reported.
    forget_departing_char(wolf);

    EXPECT_NE(log.text().find("Master of extracted [волчица wolf] is [Ivan]!"), std::string::npos);
    EXPECT_NE(log.text().find("Leader of extracted [волчица wolf] is [Maria]!"), std::string::npos);
    EXPECT_EQ(w.ivan->master, nullptr);
    EXPECT_EQ(w.maria->leader, nullptr);

    // The first call has cut both links, so they are set again to show that the full extraction
    // leaves none behind either.
    w.ivan->master = wolf;
    w.maria->leader = wolf;
    remove_char_from_world(wolf);
    EXPECT_EQ(w.ivan->master, nullptr);
    EXPECT_EQ(w.maria->leader, nullptr);
}

TEST(Extraction, UndeadRecordLeavesTheServantList)
{
    // Index 0 is the head of the list, 1 the middle and 2 the tail, the three positions unlinking
    // has to handle.
    for (int doomed_index : {0, 1, 2}) {
        SCOPED_TRACE(doomed_index);
        TinyWorld w;
        UNDEAD_DATA* records[3];
        CHAR_DATA* servants[3];
        undead_list = nullptr;
        // Records are pushed at the front, so counting down from 2 leaves the list in the order 0,
        // 1, 2, the same order in which the expected list is built.
        for (int i = 2; i >= 0; --i) {
            records[i] = NEW_RECORD UNDEAD_DATA;
            records[i]->next = undead_list;
            undead_list = records[i];
            servants[i] = w.add_mobile(w.wolf_proto, w.glade);
            servants[i]->undead = records[i];
            records[i]->servant = servants[i];
        }
        // Taken once all three records exist, so a count lower by exactly 1 shows that the record
        // was freed as well as unlinked.
        const int undead_before = memory_class(MC_UNDEAD_DATA).allocs;

        remove_char_from_world(servants[doomed_index]);

        std::vector<UNDEAD_DATA*> left;
        for (UNDEAD_DATA* u = undead_list; u; u = u->next)
            left.push_back(u);
        std::vector<UNDEAD_DATA*> expected;
        for (int i = 0; i < 3; ++i)
            if (i != doomed_index)
                expected.push_back(records[i]);
        EXPECT_EQ(left, expected);
        EXPECT_EQ(memory_class(MC_UNDEAD_DATA).allocs, undead_before - 1);

        // The surviving servants live until the world goes at the end of this pass, so their links
        // are cleared before the records are deleted. Otherwise they would point at freed memory.
        for (UNDEAD_DATA* u : expected) {
            u->servant->undead = nullptr;
            delete u;
        }
        undead_list = nullptr;
    }
}

TEST(Extraction, CountsOnPrototypeAndObjectFallOnce)
{
    struct Case {
        const char* what;
        bool counted_in_prototype;
        int prototype_count;
        int users;
        int prototype_count_after;
        int users_after;
    };
    // The prototype count falls only for a mobile marked as counted in it, while the object's
    // users fall in either case: the uncounted wolf leaves the prototype at 2 but takes users from
    // 2 to 1. Counts already at 0 must not go negative.
    const Case cases[] = {
        {"counted mobile, one user", true, 2, 1, 1, 0},
        {"uncounted mobile, two users", false, 2, 2, 2, 1},
        {"counts already at 0", true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyWorld w;
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
        OBJ_DATA* torch = w.add_object(w.torch_proto, w.glade);
        wolf->counted_in_prototype = c.counted_in_prototype;
        w.wolf_proto->count = c.prototype_count;
        wolf->counted_on = torch;
        torch->users = c.users;

        remove_char_from_world(wolf);
        // The same pointer is passed again, so the record has to stay readable after the first
        // extraction. With 2 and 1 at the start, a repeated decrement would show as a prototype
        // count of 0 instead of 1.
        remove_char_from_world(wolf); // a second extraction in the pulse changes nothing

        EXPECT_EQ(w.wolf_proto->count, c.prototype_count_after);
        EXPECT_EQ(torch->users, c.users_after);
    }
}

TEST(Extraction, SwitchedImmortalGetsItsOwnBodyBack)
{
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    DESCRIPTOR_DATA* d = cap.attach(wolf);
    // Together with the cleared desc below, this sets up the switched state by hand: the
    // connection drives the wolf, remembers Ivan as its own character, and Ivan has no connection.
    d->own_character = w.ivan;
    w.ivan->desc = nullptr;
    // Saved to show that extracting a body with a connection attached leaves the global state as
    // it was.
    const int64_t state = mud_state;

    remove_char_from_world(wolf);

    EXPECT_EQ(d->character, w.ivan);
    EXPECT_EQ(w.ivan->desc, d);
    EXPECT_EQ(d->own_character, nullptr);
    EXPECT_EQ(mud_state, state);
}

// ---------------------------------------------------------------------------
// Objects bound to an area

TEST(AreaBound, StayAreaObjectsGoOnlyWhenTheBindingAreaIsLeft)
{
    struct Case {
        const char* what;
        int64_t from_flags; // the city's
        int64_t to_flags;   // the forest's
        RoomOf destination;
        bool destroyed;
    };
    // A bound object goes when the area being left has AREA_BINDS_OBJECTS and the destination lies
    // in another area, unless both areas are marked AREA_INSTANCE. One marked side is not enough:
    // leaving an instance for the world and entering one from the world both destroy it.
    const Case cases[] = {
        {"binding area left", AREA_BINDS_OBJECTS, 0, &TinyWorld::glade, true},
        {"area without binding left", 0, 0, &TinyWorld::glade, false},
        {"move within the binding area", AREA_BINDS_OBJECTS, 0, &TinyWorld::temple, false},
        {"from clone to clone", AREA_BINDS_OBJECTS | AREA_INSTANCE, AREA_INSTANCE, &TinyWorld::glade, false},
        {"from a clone to the world", AREA_BINDS_OBJECTS | AREA_INSTANCE, 0, &TinyWorld::glade, true},
        {"into a clone", AREA_BINDS_OBJECTS, AREA_INSTANCE, &TinyWorld::glade, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyWorld w;
        w.city->flags = c.from_flags;
        w.forest->flags = c.to_flags;
        char_to_room(w.ivan, w.market);
        OBJ_DATA* bound = w.give_object(w.torch_proto, w.ivan);
        bound->extra_flags |= ITEM_STAY_AREA;
        OBJ_DATA* plain = w.give_object(w.bag_proto, w.ivan);

        // Called while Ivan is still in the market, with the destination only passed in, so the
        // area being left is read from where he stands.
        w.ivan->drop_area_bound(w.*c.destination);

        // The record is still read after its destruction; a false valid is what marks the object
        // as gone.
        EXPECT_EQ(!bound->valid, c.destroyed);
        EXPECT_TRUE(plain->valid);
        EXPECT_TRUE(holds(w.ivan->carrying, plain));
    }
}

TEST(AreaBound, ContainersAreSearchedAndTheirOtherContentsKept)
{
    TinyWorld w;
    w.city->flags = AREA_BINDS_OBJECTS;
    // A plain bag with a bound torch inside, and a bound bag with a plain
    // torch inside.
    OBJ_DATA* plain_bag = w.give_object(w.bag_proto, w.ivan);
    // The torch goes from creation straight into the bag, so the search has to look inside
    // containers to find it.
    OBJ_DATA* bound_torch = create_object(w.torch_proto, -1, false);
    bound_torch->extra_flags |= ITEM_STAY_AREA;
    bound_torch->into_container(plain_bag);
    OBJ_DATA* bound_bag = w.give_object(w.bag_proto, w.ivan);
    bound_bag->extra_flags |= ITEM_STAY_AREA;
    OBJ_DATA* plain_torch = create_object(w.torch_proto, -1, false);
    plain_torch->into_container(bound_bag);

    w.ivan->drop_area_bound(w.glade);

    EXPECT_FALSE(bound_torch->valid);
    EXPECT_FALSE(bound_bag->valid);
    EXPECT_TRUE(plain_bag->valid);
    // The bag that held the bound torch must still be among Ivan's things, since only its content
    // was bound.
    EXPECT_TRUE(holds(w.ivan->carrying, plain_bag));
    // The plain torch is handed back to its carrier, not lost with its bag.
    ASSERT_TRUE(plain_torch->valid);
    // With the bag gone, the torch has to name Ivan himself as its carrier.
    EXPECT_EQ(plain_torch->carried_by, w.ivan);
}
