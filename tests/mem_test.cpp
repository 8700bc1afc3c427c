// World records: defaults, class counting, and the links a destroyed room,
// prototype or character leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "comm.h"
#include "db.h"
#include "login.h"
#include "mem.h"
#include "movement.h"
#include "newolc_sidetables.h"
#include "objects.h"
#include "objlimits.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/tiny_world.h"

namespace {

// Two snapshots are compared around a block of work. The values are copied, since the allocator's
// records and world_totals keep changing underneath.
struct Counters {
    std::array<int, MEMORY_CLASS_COUNT> allocs{};
    WorldTotals totals;

    static Counters now()
    {
        Counters c;
        // The tag is both the array index and the argument of memory_class, so the snapshot covers
        // the whole range of classes from 0 to MEMORY_CLASS_COUNT - 1.
        for (unsigned tag = 0; tag < MEMORY_CLASS_COUNT; ++tag)
            c.allocs[tag] = memory_class(tag).allocs;
        c.totals = world_totals;
        return c;
    }
};

// Appends at the end, because order carries meaning in a reset list: an E, G or P entry belongs to
// what an earlier entry loaded. The calls in a test therefore read in the same order as the room's
// list.
RESET_DATA* add_mem_reset(ROOM_INDEX_DATA* room, char command, int arg1, int arg3 = 0)
{
    RESET_DATA* reset = NEW_RECORD RESET_DATA;
    reset->command = command;
    reset->arg1 = arg1;
    reset->arg3 = arg3;
    // The tail is a pointer to a link, either the room's head or the last record's next, so an
    // empty list needs no case of its own. The walk stops at a null next, which a new record has
    // to start with.
    RESET_DATA** tail = &room->resets;
    while (*tail)
        tail = &(*tail)->next;
    *tail = reset;
    return reset;
}

// Writes the list as one string so that a single comparison checks content and order. Only P shows
// its arg3, the container: P with 3011 and 3013 becomes "P3011>3013 ". Each entry ends with a
// space, and an empty list gives "".
std::string resets_of(ROOM_INDEX_DATA* room)
{
    std::string text;
    for (RESET_DATA* r = room->resets; r; r = r->next)
        text += std::string(1, r->command) + std::to_string(r->arg1) + (r->command == 'P' ? ">" + std::to_string(r->arg3) : "") + " ";
    return text;
}

// Walks the room's own list instead of reading ch->in_room, so a link that was set on one side
// only is noticed.
bool in_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    for (CHAR_DATA* p = room->people; p; p = p->next_in_room)
        if (p == ch)
            return true;
    return false;
}

} // namespace

TEST(WorldRecords, TinyWorldLeavesEveryCounterWhereItWas)
{
    // The limit table lives for the run once it is built.
    LimitTable::instance();
    // Taken after the limit table exists, as its memory stays and would otherwise count as a
    // difference. The inner block then makes the world's destructor run before the second
    // snapshot.
    const Counters before = Counters::now();
    {
        TinyWorld w;
        EXPECT_EQ(get_room_index(3001), w.temple);
        EXPECT_EQ(get_room_index(5001), w.thicket);
        EXPECT_EQ(get_mob_index(3000), w.shopkeeper_proto);
        EXPECT_EQ(get_obj_index(3014), w.sword_proto);
        // The two exits form a pair, so both directions of one passage are checked: slot 0 of the
        // square and slot 2 of the temple.
        EXPECT_EQ(w.square->exit[0]->to_room, w.temple);
        EXPECT_EQ(w.temple->exit[2]->to_room, w.square);
        // From here on the test adds a mobile, a carried object, an object on the floor and a chat
        // record, and frees none of them. The world's teardown has to find them all through their
        // rooms and owners.
        w.add_mobile(w.wolf_proto, w.glade);
        OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
        (void)bag;
        w.add_object(w.torch_proto, w.market);
        w.ivan->pcdata->chat = NEW_RECORD CHAT_DATA;
        // Proves that the counters move at all; if they stood still, the comparison at the end
        // would pass without meaning. Exactly one chat record was made, so that count is checked
        // to the unit.
        EXPECT_GT(memory_class(MC_ROOM_INDEX_DATA).allocs, before.allocs[MC_ROOM_INDEX_DATA]);
        EXPECT_EQ(memory_class(MC_CHAT_DATA).allocs, before.allocs[MC_CHAT_DATA] + 1);
    }
    const Counters after = Counters::now();
    // Unmanaged blocks include the pools' own bookkeeping, which stays.
    for (unsigned tag = 0; tag < MEMORY_CLASS_COUNT; ++tag) {
        if (tag == MC_UNMANAGED)
            continue;
        // The class name is printed on failure, since the tag alone would not tell which kind of
        // record was left over.
        EXPECT_EQ(after.allocs[tag], before.allocs[tag]) << memory_class(tag).name;
    }
    EXPECT_EQ(after.totals.areas, before.totals.areas);
    EXPECT_EQ(after.totals.rooms, before.totals.rooms);
    EXPECT_EQ(after.totals.exits, before.totals.exits);
    EXPECT_EQ(after.totals.mob_prototypes, before.totals.mob_prototypes);
    EXPECT_EQ(after.totals.obj_prototypes, before.totals.obj_prototypes);
    EXPECT_EQ(after.totals.shops, before.totals.shops);
    EXPECT_EQ(after.totals.npcs, before.totals.npcs);
}

TEST(WorldRecords, ConstructorsGiveTheStartingValues)
{
    // The clock must be fixed before new_pc_data runs, because the player's timestamps are
    // compared with this very value further down.
    ScopedValue<int64_t> fixed_time(current_time, 1700000000);
    CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
    EXPECT_EQ(ch->act, ACT_IS_NPC);
    EXPECT_EQ(ch->size, 2);
    EXPECT_EQ(ch->position, POS_STANDING);
    EXPECT_EQ(ch->start_pos, POS_STANDING);
    EXPECT_EQ(ch->default_pos, POS_STANDING);
    EXPECT_EQ(ch->sex, SEX_MALE);
    EXPECT_EQ(ch->hit, 20);
    EXPECT_EQ(ch->max_hit, 20);
    EXPECT_EQ(ch->mana, 100);
    EXPECT_EQ(ch->max_move, 100);
    EXPECT_EQ(ch->comm, 0x40);
    EXPECT_EQ(ch->last_fight_time, -1);
    EXPECT_STREQ(ch->name, "");
    // Compares addresses, not text: an unset name has to be the shared empty string itself. A
    // private empty copy would pass the check above but fail here.
    EXPECT_EQ(ch->name, shared_empty_string());
    EXPECT_TRUE(ch->valid);

    PC_DATA* pc = new_pc_data(ch);
    EXPECT_STREQ(pc->prompt.c_str(), "{c<{w%h{c/{R%H{chp {w%m{c/{B%M{cmana {w%v{c/{y%V{cmv {w%e{c> {R%B %S{w");
    // Written as a number and not with the CONFIG_ names, because the player file stores the word
    // as a number and its value matters there.
    EXPECT_EQ(pc->config, 0x2A60099C29EBDAE2ull);
    EXPECT_EQ(pc->lines, 22);
    EXPECT_EQ(pc->condition[COND_DRUNK], 0);
    EXPECT_EQ(pc->condition[COND_FULL], 0);
    EXPECT_EQ(pc->condition[COND_THIRST], 100);
    EXPECT_EQ(pc->condition[COND_HUNGER], 100);
    for (int64_t stamp : pc->timestamps)
        EXPECT_EQ(stamp, 1700000000);
    EXPECT_EQ(pc->title, shared_empty_string());
    char_pool().discard(ch);

    OBJ_DATA* obj = object_pool().take(__FILE__, __LINE__);
    EXPECT_EQ(obj->item_type, ITEM_TRASH);
    EXPECT_EQ(obj->condition, 100);
    EXPECT_EQ(obj->quantity, 1);
    object_pool().discard(obj);

    SHOP_DATA* shop = NEW_RECORD SHOP_DATA;
    EXPECT_EQ(shop->profit_buy, 100);
    EXPECT_EQ(shop->profit_sell, 100);
    EXPECT_EQ(shop->open_hour, 10);
    EXPECT_EQ(shop->close_hour, 20);
    delete shop;

    AREA_DATA* area = NEW_RECORD AREA_DATA;
    EXPECT_EQ(area->min_level, 1);
    EXPECT_EQ(area->max_level, 101);
    // A new area is its own source, so the pointer is never null after construction.
    EXPECT_EQ(area->source, area);
    delete area;

    RESET_DATA* reset = NEW_RECORD RESET_DATA;
    EXPECT_EQ(reset->command, 'X');
    delete reset;

    EXIT_DATA* exit = NEW_RECORD EXIT_DATA;
    EXPECT_EQ(exit->key, -1);
    EXPECT_EQ(exit->keyword, shared_empty_string());
    delete exit;

    ROOM_INDEX_DATA* room = NEW_RECORD ROOM_INDEX_DATA;
    EXPECT_EQ(room->heal_rate, 100);
    EXPECT_EQ(room->mana_rate, 100);
    delete room;

    OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
    EXPECT_EQ(proto->limit, -1);
    EXPECT_TRUE(proto->valid);
    delete proto;
    // Discarded pool records stay readable until their pool is collected. The test does this
    // itself, so that its two records do not linger into the next test.
    char_pool().collect();
    object_pool().collect();
}

// One deletion has several outcomes. The mobile of the room's own area, the masterless stranger
// and the object on the floor are destroyed, while the charmed wolf and the players end up in a
// refuge room. Neighbouring rooms lose only the exits that led here.
TEST(WorldRecords, DestroyedRoomSendsItsPeopleToTheirRefuges)
{
    TinyWorld w;
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square); // own area
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);         // charmed, other area
    // The master is the only difference between this wolf and the stray below, which share a
    // prototype and a room. It alone decides which of them survives.
    wolf->master = w.ivan;
    CHAR_DATA* stray = w.add_mobile(w.wolf_proto, w.square);        // other area, no master
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
    const int rooms_before = world_totals.rooms;

    delete w.square;

    // The flags of destroyed records can still be read here, because discarding marks them invalid
    // and leaves the memory in place until the pools are collected.
    EXPECT_FALSE(keeper->valid);
    EXPECT_FALSE(stray->valid);
    EXPECT_FALSE(torch->valid);
    EXPECT_TRUE(wolf->valid);
    // The charmed wolf ends in the same refuge as its master Ivan, while Maria's refuge is the
    // temple.
    EXPECT_EQ(wolf->in_room, w.altar);
    EXPECT_EQ(w.ivan->in_room, w.altar);
    EXPECT_EQ(w.maria->in_room, w.temple);
    EXPECT_TRUE(in_room(w.maria, w.temple));
    EXPECT_EQ(get_room_index(3002), nullptr);
    // The exits into the dead room must be gone from the neighbours as well, or a later walk would
    // follow a pointer to freed memory.
    EXPECT_EQ(w.temple->exit[2], nullptr); // its south exit led to the square
    EXPECT_EQ(w.market->exit[3], nullptr);
    EXPECT_NE(w.market->exit[1], nullptr); // the market's other exits stay
    EXPECT_EQ(world_totals.rooms, rooms_before - 1);
    // The world object outlives the room, so its pointer is cleared and does not dangle into the
    // teardown.
    w.square = nullptr;
}

// The rooms are deleted one after the other, so each refuge is tested while it is itself the room
// going away. Maria moves from the temple to the altar, and when the altar goes too, nowhere is
// left for her or Ivan.
TEST(WorldRecords, DestroyedRefugeRoomIsNeverItsOwnRefuge)
{
    TinyWorld w;
    w.maria->put_in_room(w.temple, false);
    w.ivan->put_in_room(w.altar, false);

    delete w.temple;
    w.temple = nullptr;
    EXPECT_EQ(w.maria->in_room, w.altar); // damned, but the temple is going

    delete w.altar;
    w.altar = nullptr;
    // With no refuge left the characters are not destroyed; they stay in the world with a null
    // in_room, which code reading that field has to expect.
    EXPECT_EQ(w.ivan->in_room, nullptr); // neither refuge is left
    EXPECT_EQ(w.maria->in_room, nullptr);
}

// Deleting the wolf's prototype removes its M entry and whatever depends on it: the E and G
// entries that dress it, and each P entry that fills an object only the wolf brought. A later M
// starts a new group, which is kept.
TEST(WorldRecords, DestroyedMobilePrototypePrunesItsResets)
{
    TinyWorld w;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    OutputCapture cap;
    // Ivan has to stand in the wolf's room, as the message about its vanishing is expected there.
    w.ivan->put_in_room(w.glade, false);
    cap.attach(w.ivan);
    // The first four entries go: M5000 loads the wolf, E3014 and G3012 are its sword and bag, and
    // P3011>3012 fills that bag. O3013 stays, since it loads onto the floor and not onto the wolf.
    add_mem_reset(w.glade, 'M', 5000);
    add_mem_reset(w.glade, 'E', 3014);
    add_mem_reset(w.glade, 'G', 3012);
    add_mem_reset(w.glade, 'P', 3011, 3012); // fills the bag the wolf got
    add_mem_reset(w.glade, 'O', 3013);
    add_mem_reset(w.glade, 'M', 3000);
    // This G follows M3000, so it belongs to the shopkeeper. Its object 3013 is also the container
    // of the next P, which for that reason keeps something to fill.
    add_mem_reset(w.glade, 'G', 3013);
    add_mem_reset(w.glade, 'P', 3011, 3013); // fills something else
    add_mem_reset(w.thicket, 'P', 3010, 3014); // into the sword the wolf wore

    delete w.wolf_proto;
    w.wolf_proto = nullptr;

    EXPECT_EQ(resets_of(w.glade), "O3013 M3000 G3013 P3011>3013 ");
    // The thicket's only entry filled 3014, which came into the world with the wolf's E entry in
    // another room. Pruning therefore has to reach beyond the room that held the M.
    EXPECT_EQ(resets_of(w.thicket), "");
    EXPECT_FALSE(wolf->valid);
    EXPECT_EQ(get_mob_index(5000), nullptr);
    EXPECT_EQ(cap.take(w.ivan), "Волчица исчезает.\r\n");
}

// The torch exists in three places: in Ivan's hands, inside Maria's bag and on the market floor.
// All three must go with the prototype, together with the resets that name it as the object or as
// the container.
TEST(WorldRecords, DestroyedObjectPrototypeTakesItsObjectsAndResets)
{
    TinyWorld w;
    OBJ_DATA* carried = w.give_object(w.torch_proto, w.ivan);
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.maria);
    OBJ_DATA* inside = create_object(w.torch_proto, -1, false);
    // The new object is taken off whatever it hangs on before it is put into the bag by hand. Both
    // directions are set, in_obj on the torch and contains on the bag, because removal has to
    // repair both.
    detach_obj(inside);
    inside->in_obj = bag;
    bag->contains = inside;
    OBJ_DATA* floor = w.add_object(w.torch_proto, w.market);
    OutputCapture cap;
    cap.attach(w.ivan);
    cap.attach(w.maria);
    // Four of the five entries name 3013: O and E load it, one P puts it into 3011's place as
    // arg3, and the other P puts it into 3012. Only G3012 has nothing to do with the torch.
    add_mem_reset(w.glade, 'O', 3013);
    add_mem_reset(w.glade, 'P', 3011, 3013);
    add_mem_reset(w.glade, 'P', 3013, 3012);
    add_mem_reset(w.glade, 'G', 3012);
    add_mem_reset(w.glade, 'E', 3013);

    delete w.torch_proto;
    w.torch_proto = nullptr;

    EXPECT_FALSE(carried->valid);
    EXPECT_FALSE(inside->valid);
    EXPECT_FALSE(floor->valid);
    EXPECT_TRUE(bag->valid);
    // The bag survives its contents, and its list head must be cleared rather than left pointing
    // at the dead torch.
    EXPECT_EQ(bag->contains, nullptr);
    EXPECT_EQ(cap.take(w.ivan), "факел исчезает.\r\n");
    // Maria is told although the torch lay inside her bag and not directly in her inventory. The
    // exact comparison also shows that neither player hears of the other's torch or of the one on
    // the floor.
    EXPECT_EQ(cap.take(w.maria), "факел исчезает.\r\n");
    EXPECT_EQ(resets_of(w.glade), "G3012 ");
    EXPECT_EQ(get_obj_index(3013), nullptr);
}

TEST(WorldRecords, DiscardedCharacterStaysReadableAndTakesItsObjects)
{
    TinyWorld w;
    OBJ_DATA* bag = w.give_object(w.bag_proto, w.ivan);
    CHAR_DATA* ivan = w.ivan;
    // The local copy of the pointer is needed because the world's own one is cleared next, and the
    // record is still examined after its removal.
    remove_char_from_world(ivan);
    w.ivan = nullptr;
    EXPECT_FALSE(ivan->valid); // until the pulse ends the memory is readable
    EXPECT_FALSE(bag->valid);
    // The record is readable but must already be off the global list, so that no loop over the
    // characters meets it again.
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        EXPECT_NE(ch, ivan);
}

// An exit sits in two structures: the slot of the room it leaves and the entrances list of the
// room it leads to. Retargeting and deleting must keep both in step with to_room and vnum.
TEST(WorldRecords, ExitsKnowTheirRooms)
{
    TinyWorld w;
    EXIT_DATA* exit = w.square->exit[1];
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->to_room, w.market);
    EXPECT_EQ(exit->vnum, 3005);
    EXPECT_EQ(exit->from_room, w.square);

    exit->retarget(w.glade);
    EXPECT_EQ(exit->vnum, 5000);
    // The moved exit becomes the head of the new room's list, and the vnum follows the target from
    // 3005 to 5000.
    EXPECT_EQ(w.glade->entrances, exit);
    for (EXIT_DATA* e = w.market->entrances; e; e = e->next)
        EXPECT_NE(e, exit);

    delete exit;
    // Deleting the exit directly also clears the slot in its from_room, so the caller has no link
    // left to mend.
    EXPECT_EQ(w.square->exit[1], nullptr);
    for (EXIT_DATA* e = w.glade->entrances; e; e = e->next)
        EXPECT_NE(e, exit);
}

TEST(WorldRecords, RoomLookupsRefuseNegativeAndUnknownVnums)
{
    TinyWorld w;
    // The second argument does not matter for a negative room vnum: the answer is still null. The
    // object lookup below differs, as with true it throws for a vnum it does not know.
    EXPECT_EQ(get_room_index(-5, true), nullptr);
    // 4025 is no room of this world although 3001 is, so a lookup has to compare the full vnum and
    // not just find something near it.
    EXPECT_EQ(get_room_index(3001 + 1024), nullptr);
    EXPECT_EQ(get_mob_index(12345), nullptr);
    EXPECT_THROW(get_obj_index(12345, true), MissingPrototype);
}

// The text setters complete a mobile's or object's texts as the area reader
// does; a player's name is only replaced.
TEST(WorldRecords, TextSettersCompleteTheTexts)
{
    TinyWorld w;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // The outer spaces are cut off. The text is a stem followed by six endings, and the stem with
    // the first ending, "волчиц" + "а", is the word expected in the name below.
    wolf->set_short_descr("  волчиц|а|ы|е|у|ей|е ");
    EXPECT_STREQ(wolf->short_descr, "волчиц|а|ы|е|у|ей|е");
    EXPECT_NE(strstr(wolf->name, "волчица"), nullptr) << wolf->name;
    EXPECT_NE(strstr(wolf->name, "wolf"), nullptr) << "the race's name: " << wolf->name;
    wolf->set_long_descr("");
    EXPECT_STREQ(wolf->long_descr, "Тут кто-то есть.");
    // Its own text given back is copied before the old one goes.
    wolf->set_short_descr(wolf->short_descr);
    EXPECT_STREQ(wolf->short_descr, "волчиц|а|ы|е|у|ей|е");

    w.wolf_proto->set_name("Serый");
    // Latin letters are turned to lower case. Only the first five bytes are compared, which leaves
    // room for words the setter adds behind, as it did for the wolf.
    EXPECT_EQ(strncmp(w.wolf_proto->name, "serый", 5), 0) << w.wolf_proto->name;

    w.ivan->set_name("Ivan");
    // The capital letter stays: a player's name is neither lowered nor completed.
    EXPECT_STREQ(w.ivan->name, "Ivan");
    w.ivan->set_short_descr("");
    EXPECT_STREQ(w.ivan->short_descr, "") << "players get no defaults";

    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
    EXTRA_DESCR_DATA* extra = NEW_RECORD EXTRA_DESCR_DATA;
    replace_string(extra->keyword, "Torch");
    extra->description = "Старый факел.";
    torch->extra_descr = extra;
    torch->set_short_descr("");
    // The default for an object has the same layout, a stem and six endings. The first and fourth
    // endings are empty, so the base form is the bare stem.
    EXPECT_STREQ(torch->short_descr, "предмет||а|у||ом|е");
    torch->set_descr("Факел.  ");
    EXPECT_STREQ(torch->description.c_str(), "Факел.");
    EXPECT_EQ(torch->extra_descr, extra) << "extra descriptions are not folded";
    // The keyword was given as "Torch" and is now in lower case, though the test only set the
    // torch's own texts and never touched this record again.
    EXPECT_STREQ(extra->keyword, "torch");
    torch->set_name("Fakel");
    EXPECT_EQ(strncmp(torch->name, "fakel", 5), 0) << torch->name;
}

// Setting a link to what it already is must not unlink and relink, as that could reorder a list or
// count a reference twice.
TEST(WorldRecords, RelinkingToTheSameRoomOrHomeChangesNothing)
{
    TinyWorld w;
    LogCapture log;
    EXIT_DATA* exit = w.square->exit[1];
    EXIT_DATA* head = w.market->entrances;
    exit->retarget(w.market);
    EXPECT_EQ(w.market->entrances, head);
    EXPECT_EQ(exit->to_room, w.market);
    EXPECT_EQ(log.text(), "");

    // The file name has to be empty before the home is made, because the constructor derives the
    // home's own area file name from the area.
    replace_string(w.city->file_name, "");
    auto* home = new HOME_DATA(w.temple);
    EXPECT_EQ(home->references, 1);
    EXPECT_EQ(home->price, 10000);
    EXPECT_EQ(home->area_file_name, nullptr) << "no file beside an area without one";
    w.temple->set_home(home);
    // The count is still 1 after the home was given to the room and the room to the home again, so
    // repeated links are recognised and not counted.
    home->set_room(w.temple);
    EXPECT_EQ(home->references, 1);
    // Giving up the last reference ends the home, so the local pointer is not used after this
    // line.
    w.temple->set_home(nullptr); // the last reference
    EXPECT_EQ(w.temple->home, nullptr);
}

TEST(WorldRecords, CountersRiseByOne)
{
    ScopedValue<int64_t> fixed_time(current_time, 1800000000);
    const unsigned first = next_player_id();
    // At least the clock, and not equal to it, because identifiers handed out earlier in the same
    // run may already have reached this number.
    EXPECT_GE(first, 1800000000u);
    EXPECT_EQ(next_player_id(), first + 1) << "within one second";
    // The next identifier is the larger of the clock and the last one plus one. If first is
    // 1800000000, the calls give 1800000000, 1800000001 and, after this jump, 1800000100.
    current_time = first + 100;
    EXPECT_EQ(next_player_id(), first + 100);

    const int mobile = next_mobile_number();
    EXPECT_EQ(next_mobile_number(), mobile + 1);
    TinyWorld w;
    // The number is two above the first, so building the world took none in between.
    EXPECT_EQ(w.add_mobile(w.wolf_proto, w.glade)->mobile_number, mobile + 2);
}

// There is one saved copy per player. The first save holds 40 and 12, the second replaces it with
// 0 and 30, and restoring brings back the latter over the live 90.
TEST(WorldRecords, SavedSkillsComeBackOnce)
{
    TinyWorld w;
    PC_DATA* pc = w.ivan->pcdata;
    pc->learned[5] = 40;
    pc->learned[MAX_SKILL - 1] = 7;
    pc->creation_points = 12;
    pc->save_skills();
    pc->learned[5] = 0;
    pc->learned[MAX_SKILL - 1] = 0;
    pc->creation_points = 30;
    pc->save_skills(); // a second save replaces the first
    pc->learned[5] = 90;
    pc->restore_skills();
    EXPECT_EQ(pc->learned[5], 0);
    EXPECT_EQ(pc->creation_points, 30);
    // Restoring uses the copy up. The second restore below finds nothing and leaves the 90 alone
    // instead of writing zeros over it.
    EXPECT_EQ(pc->saved_skills, nullptr);
    pc->learned[5] = 90;
    pc->restore_skills(); // nothing saved: nothing changes
    EXPECT_EQ(pc->learned[5], 90);
}

TEST(WorldRecords, WalkPathIsDropped)
{
    // The result is null with or without a connection and whether or not there was a path, so a
    // caller can assign it straight to its own pointer.
    EXPECT_EQ(drop_walk_path(nullptr), nullptr);
    DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
    EXPECT_EQ(drop_walk_path(d), nullptr);
    d->walk_text = dup_string("nnee");
    // The point lies inside the text, at "ee", and owns nothing. It must be cleared together with
    // the text, or it would point into freed memory.
    d->walk_point = d->walk_text + 2;
    EXPECT_EQ(drop_walk_path(d), nullptr);
    EXPECT_EQ(d->walk_text, nullptr);
    EXPECT_EQ(d->walk_point, nullptr);
    connection_pool().discard(d);
    connection_pool().collect();
}

TEST(WorldRecords, ClanMemberRecordIsFoundOrMadeOnce)
{
    TinyWorld w;
    EXPECT_EQ(clan_member_record(w.ivan), nullptr) << "no clan";
    // A mobile gets null as well, so the function cannot simply read the clan through a player
    // record.
    EXPECT_EQ(clan_member_record(w.add_mobile(w.wolf_proto, w.glade)), nullptr);

    w.ivan->pcdata->clan = w.clan;
    // Set before the record is made, since the checks below expect these values to be copied into
    // it at that moment.
    w.ivan->alignment = 350;
    w.ivan->pcdata->pk_group = 2;
    ScopedValue<int64_t> fixed_time(current_time, 1700000000);
    ScopedValue<uint64_t> side_tables(side_table_state);
    const int members_before = memory_class(MC_CLANPLR_DATA).allocs;
    const int count_before = w.clan->member_count;
    CLANPLR_DATA* member = clan_member_record(w.ivan);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(w.clan->members, member);
    EXPECT_EQ(w.clan->member_count, count_before + 1) << "the count follows the list";
    EXPECT_EQ(memory_class(MC_CLANPLR_DATA).allocs, members_before + 1);
    EXPECT_STREQ(member->name.c_str(), "Ivan");
    EXPECT_STREQ(member->race_name.c_str(), "human");
    char column[8];
    // The expected tag is computed by the same function that fills the who list, so the test holds
    // whatever class Ivan has.
    who_class_column(w.ivan, column);
    EXPECT_STREQ(member->class_tag, column);
    EXPECT_EQ(member->true_sex, SEX_MALE);
    EXPECT_EQ(member->level, 10);
    EXPECT_EQ(member->alignment, 350);
    EXPECT_EQ(member->pk_group, 2);
    EXPECT_EQ(member->last_seen, 1700000000);

    EXPECT_EQ(clan_member_record(w.ivan), member) << "found by name the second time";
    // A second call that made another record would show as a next member or a higher count, even
    // if it returned the first one.
    EXPECT_EQ(member->next, nullptr);
    EXPECT_EQ(w.clan->member_count, count_before + 1);
    w.ivan->pcdata->clan = nullptr;
}

// The player file keeps the two setting words as numbers: two names on one
// bit would switch both options at once, in every saved player.
TEST(WorldRecords, ConfigurationBitsAreDistinctAndTheDefaultHoldsTheNamedOnes)
{
    // The list is kept by hand: an option that is missing here is not checked for sharing a bit
    // with another.
    const uint64_t bits[] = {
        CONFIG_HOLYLIGHT,   CONFIG_AUTOEXIT,    CONFIG_CANCEL,        CONFIG_SUMMON,      CONFIG_CAN_FOLLOW,
        CONFIG_CAN_SEND,    CONFIG_CAN_BEEP,    CONFIG_AUTOJOIN,      CONFIG_ADDHELP,     CONFIG_COMPACT,
        CONFIG_DESC,        CONFIG_PROMPT,      CONFIG_AUTOAFFECT,    CONFIG_FIGHTSPAM,   CONFIG_OTHERSPAM,
        CONFIG_SKILLSPAM,   CONFIG_AUTOASSIST,  CONFIG_AUTOLOOT,      CONFIG_AUTOLOOK,    CONFIG_AUTOSAC,
        CONFIG_AUTOGOLD,    CONFIG_AUTOSPLIT,   CONFIG_AUTORECALL,    CONFIG_GETEXP,      CONFIG_CATCHTELL,
        CONFIG_SAVETELL,    CONFIG_INVTELL,     CONFIG_IGNORETWIT,    CONFIG_AUTOREPLAY,  CONFIG_SHORTFLAGS,
        CONFIG_IGNTRUST,    CONFIG_AUTOSILVER,  CONFIG_GRAFFITI,      CONFIG_OBJSHOWNAME, CONFIG_MOBSHOWNAME,
        CONFIG_TRANSLITCMD, CONFIG_LINEFEED,    CONFIG_SPELLSPAM,     CONFIG_SCANSPAM,    CONFIG_BUILD,
        CONFIG_CAN_GATE,    CONFIG_TAGLETTERS,  CONFIG_GUEST,         CONFIG_VNUMS,       CONFIG_MATH,
        CONFIG_IGNOREMANSIONS, CONFIG_RUSEXITLANG, CONFIG_VISINCHAN,  CONFIG_RUSCMD,      CONFIG_ONELANG,
        CONFIG_FLAGLANG,    CONFIG_CAN_GIVE,    CONFIG_ABSDAMAGE,     CONFIG_SHORTCUT,    CONFIG_SCORELANG,
        CONFIG_NEAREMOTES,  CONFIG_BONUS,       CONFIG_MORPHEMOTES,   CONFIG_COLORCHANNELS, CONFIG_AUTOMAP,
        CONFIG_OOCCLASSIC,
    };
    uint64_t seen = 0;
    for (uint64_t bit : bits) {
        // Subtracting one flips the lowest set bit and those below it, so the product is zero for
        // a single bit. For 6, two bits, 6 & 5 leaves 4.
        EXPECT_EQ(bit & (bit - 1), 0u) << std::hex << bit << " is more than one bit";
        // The word collects the bits met so far, so an overlap with it means that an earlier name
        // already uses this bit.
        EXPECT_EQ(seen & bit, 0u) << std::hex << bit << " is named twice";
        seen |= bit;
    }

    // A new player starts with these on, and nothing else.
    const uint64_t defaults = CONFIG_AUTOEXIT | CONFIG_CAN_FOLLOW | CONFIG_CAN_SEND | CONFIG_CAN_BEEP | CONFIG_ADDHELP |
                              CONFIG_DESC | CONFIG_PROMPT | CONFIG_FIGHTSPAM | CONFIG_OTHERSPAM | CONFIG_SKILLSPAM |
                              CONFIG_AUTOASSIST | CONFIG_AUTOLOOK | CONFIG_AUTOGOLD | CONFIG_AUTOSPLIT |
                              CONFIG_AUTORECALL | CONFIG_GETEXP | CONFIG_INVTELL | CONFIG_AUTOREPLAY |
                              CONFIG_GRAFFITI | CONFIG_OBJSHOWNAME | CONFIG_MOBSHOWNAME | CONFIG_SPELLSPAM |
                              CONFIG_SCANSPAM | CONFIG_CAN_GATE | CONFIG_CAN_GIVE | CONFIG_COLORCHANNELS |
                              CONFIG_FLAGLANG | CONFIG_SCORELANG | CONFIG_BONUS;
    // Equality works both ways: it catches an option dropped from the default as well as one that
    // was added to it.
    EXPECT_EQ(CONFIG_DEFAULT, defaults);
    EXPECT_EQ(CONFIG_DEFAULT & CONFIG_SHORTCUT, 0u) << "shortcuts are asked for, not given";
}
