// Player homes on a small mansion area: the boot check binding rooms to
// homes through entrances, exits and portals; conflicts, merged and stray
// rooms; who may enter and set a home point; and the home point's price.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "building.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "handlers.h"
#include "mem.h"
#include "service_standins.h"

#include "std/scoped_value.h"
#include "support/files.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

bool building_text_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each search resumes one character after the last match began, so overlapping matches count too:
// "aa" occurs twice in "aaa".
int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Ivan's home: the hall 400010 south to the square, its room 400011 east,
// and 400012 reached only through a portal reset in 400011. Maria's home:
// the hall 400020 north of the market and south of Ivan's room, 400021
// west of it, and 400030 above it, left from a home without an entrance. 400040 is a stray room, 400041 a stray room of the gods.
class Mansions : public testing::Test {
protected:
    // The rooms are built while mansion_area is still null. Tests of the boot check assign it
    // afterwards and then call check_mansions(), so they may still add rooms, plots and exits
    // before that call.
    Mansions()
    {
        area = w.add_area("Mansions", "Поместья|||||", 400000, 400999);
        set_text(area->file_name, "mansion.are");
        ivan_hall = room(400010);
        ivan_room = room(400011);
        behind_portal = room(400012);
        maria_hall = room(400020);
        maria_room = room(400021);
        old_room = room(400030);
        stray = room(400040);
        gods_room = room(400041);
        gods_room->room_flags |= ROOM_GODS_ONLY;
        // Only the two halls carry an owner text; the rooms behind them leave it empty and can
        // learn their home only from the passages.
        ivan_hall->owner_text = "Ivan";
        maria_hall->owner_text = "Maria";

        w.add_exit(ivan_hall, 2, w.square);
        w.add_exit(w.square, 0, ivan_hall);
        both_ways(ivan_hall, 1, ivan_room);
        // This passage joins the two homes behind their entrances and gives the boot check its
        // conflict. Being two-way, it is met once from either side.
        both_ways(ivan_room, 0, maria_hall);
        w.add_exit(maria_hall, 0, w.market);
        w.add_exit(w.market, 2, maria_hall);
        both_ways(maria_hall, 3, maria_room);
        both_ways(maria_hall, 4, old_room);

        OBJ_INDEX_DATA* portal = w.add_obj_proto(area, 400050, ITEM_PORTAL, "portal", "портал||а|у||ом|е");
        // value[3] holds the vnum the portal leads to. No exit touches 400012, so without this
        // value and the reset in 400011 below, the room would be as stray as 400040.
        portal->value[3] = behind_portal->vnum;
        w.add_reset(ivan_room, 'O', portal->vnum, 1, ivan_room->vnum, 1);

        // What the area file gave the old home.
        HOME_DATA* old = new HOME_DATA(old_room);
        // The home hangs on old_room but names no entrance room, which makes it a home left over
        // for the boot check to merge rather than one with a door of its own.
        old->set_room(nullptr);
        old->name = "Old home";
        old->flags = 1;
    }
    // This body runs before the members are destroyed, so area and its room list are still there
    // to walk. Homes are taken off the rooms here, before w goes.
    ~Mansions() override
    {
        for (ROOM_INDEX_DATA* r = area->rooms; r; r = r->next_in_area)
            r->set_home(nullptr);
    }

    ROOM_INDEX_DATA* room(int vnum) { return w.add_room(area, vnum, "Комната"); }
    void both_ways(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to)
    {
        // Indexed by direction: 0 north, 1 east, 2 south, 3 west, 4 up, 5 down, each giving its
        // opposite. An exit east (1) from the hall to Ivan's room gets back[1] = 3, west, on the
        // return. Nothing checks the direction, so it must lie in 0 to 5.
        static const int back[6] = {2, 3, 0, 1, 5, 4};
        w.add_exit(from, direction, to);
        w.add_exit(to, back[direction], from);
    }

    // Declared first and therefore destroyed last: the members below refer to the world or to what
    // it built.
    TinyWorld w;
    AREA_DATA* area = nullptr;
    ScopedValue<AREA_DATA*> mansions_{mansion_area, nullptr};
    // These have no initial value; the constructor's body must fill in each of them before a test
    // reads it.
    ROOM_INDEX_DATA *ivan_hall, *ivan_room, *behind_portal, *maria_hall, *maria_room, *old_room, *stray, *gods_room;
};

TEST_F(Mansions, EveryRoomJoinsTheHomeOfItsEntrance)
{
    mansion_area = area;
    LogCapture log;
    check_mansions();
    ASSERT_TRUE(ivan_hall->home);
    ASSERT_TRUE(maria_hall->home);
    EXPECT_EQ(ivan_hall->home->room, ivan_hall);
    EXPECT_EQ(maria_hall->home->room, maria_hall);
    EXPECT_EQ(ivan_room->home, ivan_hall->home);
    EXPECT_EQ(behind_portal->home, ivan_hall->home) << "reached only through the portal";
    EXPECT_EQ(maria_room->home, maria_hall->home) << "both homes keep their rooms";
    EXPECT_EQ(old_room->home, maria_hall->home) << "merged";
    // Maria's hall had no name or flags set by the fixture, so finding the old home's name and
    // flags here shows that the merge carried over its data and not just its room.
    EXPECT_STREQ(maria_hall->home->name.c_str(), "Old home");
    EXPECT_EQ(maria_hall->home->flags, 1);
    EXPECT_EQ(home_entrance(behind_portal), ivan_hall);
    EXPECT_EQ(home_entrance(w.square), nullptr);

    const std::string text = log.text();
    // The one two-way passage between the homes is reported from both ends, hence two messages.
    // Neither home loses a room over it.
    EXPECT_EQ(count_of(text, "Found home conflict: passage between room "), 2) << text;
    // The master printed is the owner text of the room at that end of the passage, not that of its
    // entrance: 400011 has none, so the name is empty although its entrance 400010 belongs to
    // Ivan.
    EXPECT_TRUE(building_text_holds(text, "Found home conflict: passage between room 400011 (entrance 400010, master ) "
                                          "and 400020 (entrance 400020, master Maria)"))
        << text;
    EXPECT_TRUE(building_text_holds(text, "Found home conflict: passage between room 400020 (entrance 400020, master "
                                          "Maria) and 400011 (entrance 400010, master )"))
        << text;
    EXPECT_TRUE(building_text_holds(text, "Room 400040 without HOME_DATA")) << text;
    // The gods' room is left without a home as well, but ROOM_GODS_ONLY keeps it out of the
    // report.
    EXPECT_FALSE(building_text_holds(text, "Room 400041")) << text;
    EXPECT_EQ(stray->home, nullptr);
}

// The direction handed back is the one that leads from the outside room into the home, not the one
// leading out. Ivan's hall has its south exit (2) to the square, so the answer is 0. The hall's
// east exit comes earlier but is passed over, for it ends in a room of the same home.
TEST_F(Mansions, TheWayOutIsTheEntrancesFirstExitOutside)
{
    mansion_area = area;
    check_mansions();
    ROOM_INDEX_DATA* outside = nullptr;
    int direction = -1;
    ivan_hall->home->way_out(&outside, &direction);
    EXPECT_EQ(outside, w.square);
    EXPECT_EQ(direction, 0) << "north, back into the home";
    maria_hall->home->way_out(&outside, &direction);
    EXPECT_EQ(outside, w.market);
    EXPECT_EQ(direction, 2);
}

TEST_F(Mansions, WhoMayEnterAndSetAPoint)
{
    mansion_area = area;
    check_mansions();
    // Clearing the flags makes sure that Ivan's home is no clan hall, which the answer 0 for his
    // room relies on further down.
    ivan_hall->home->flags = 0;
    // Guests are a list parted by spaces. Peter's English name is not on it, so he can be let in
    // only by his Russian name.
    maria_hall->home->guests = "Zoya Пётр";
    CHAR_DATA* zoya = w.add_player("Zoya", "Зо|я|и|е|ю|ей|е", SEX_FEMALE, 10, w.square);
    CHAR_DATA* petr = w.add_player("Peter", "Пётр||а|у|а|ом|е", SEX_MALE, 10, w.square);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);

    EXPECT_TRUE(is_room_owner(w.ivan, ivan_hall));
    EXPECT_FALSE(is_room_owner(w.maria, ivan_hall));
    EXPECT_FALSE(is_room_owner(wolf, ivan_hall));
    // Ownership is read from the room's own text and not from its home: this room belongs to
    // Ivan's home, yet its empty field matches nobody.
    EXPECT_FALSE(is_room_owner(w.ivan, ivan_room)) << "an empty owner field";
    LoginMulti other;
    other.eng = "Maria";
    w.ivan->pcdata->login.multis.push_back(other);
    EXPECT_TRUE(is_room_owner(w.ivan, maria_hall)) << "a character of his account";
    // Emptied again so that the cases below judge Ivan by his own name alone and not as Maria's
    // other character.
    w.ivan->pcdata->login.multis.clear();

    // The point belongs in the room outside the door, which is why the owner standing in his own
    // hall is refused while he is accepted on the square. Maria's guests are tried on the market,
    // the room before her hall.
    const struct {
        const char* name;
        CHAR_DATA* ch;
        ROOM_INDEX_DATA* room;
        bool allowed;
    } cases[] = {
        {"owner before his door", w.ivan, w.square, true},
        {"stranger before the door", w.maria, w.square, false},
        {"owner inside", w.ivan, ivan_hall, false},
        {"guest by name", zoya, w.market, true},
        {"guest by Russian name", petr, w.market, true},
        {"nowhere near a door", w.ivan, w.temple, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(home_recall_allowed(c.ch, c.room), c.allowed) << c.name;

    // A clan hall lets in its clan.
    maria_hall->home->flags = HOME_CLAN;
    // mansion_access has three answers: 1 lets in, -1 keeps out, and 0 means that no clan hall is
    // concerned. The flag and the clan's hall_home are both set before it is asked.
    w.clan->hall_home = maria_hall->home;
    EXPECT_EQ(mansion_access(w.ivan, maria_room), -1);
    w.ivan->pcdata->clan = w.clan;
    EXPECT_EQ(mansion_access(w.ivan, maria_room), 1);
    EXPECT_EQ(mansion_access(wolf, maria_room), -1);
    EXPECT_EQ(mansion_access(w.ivan, ivan_room), 0) << "not a clan hall";
    EXPECT_EQ(mansion_access(w.ivan, w.square), 0) << "outside the mansions";
    // The wolf was refused just above; the charm, its master and the master's pet pointer are set
    // together to make it Ivan's pet, and it is then judged by his clan.
    wolf->affected_by |= AFF_CHARM;
    wolf->master = w.ivan;
    w.ivan->pet = wolf;
    EXPECT_EQ(mansion_access(wolf, maria_room), 1) << "a pet counts as its master";
    w.ivan->pet = nullptr;
    wolf->master = nullptr;
    w.ivan->pcdata->clan = nullptr;
    // The homes are taken off their rooms in ~Mansions while the world still stands, so the clan
    // must not be left pointing at one of them.
    w.clan->hall_home = nullptr;
}

TEST_F(Mansions, TheFirstPointIsFreeAndMovingItCosts)
{
    mansion_area = area;
    check_mansions();
    OutputCapture out;
    out.attach(w.ivan);
    out.attach(w.maria);
    auto homerecall = [&](CHAR_DATA* ch, const char* argument) {
        // The command takes a writable char*, so the literal is copied into a string that lives
        // through the call.
        std::string line = argument;
        do_homerecall(ch, line.data());
        return out.take(ch);
    };
    w.ivan->pcdata->recall_vnum = -1;
    // With 199 points the first setting is free and leaves 199, the repeat on the same spot costs
    // nothing, the move to the market leaves 99, and the next move fails for want of a single
    // point.
    w.ivan->pcdata->quest_points = 199;
    EXPECT_EQ(homerecall(w.ivan, "set"),
              "Точка установлена.\r\nПеренос точки в другое место будет стоить 100 квестовых очков.\r\n");
    EXPECT_EQ(w.ivan->pcdata->recall_vnum, w.square->vnum);
    EXPECT_EQ(w.ivan->pcdata->quest_points, 199);
    EXPECT_EQ(homerecall(w.ivan, "установить"), "У тебя уже установлена точка возврата здесь.\r\n");

    // Ivan is a guest of Maria's home too.
    maria_hall->home->guests = "Ivan";
    w.ivan->put_in_room(w.market, false);
    EXPECT_EQ(homerecall(w.ivan, "set"),
              "Точка установлена.\r\nПеренос точки в другое место будет стоить 100 квестовых очков.\r\n");
    EXPECT_EQ(w.ivan->pcdata->quest_points, 99);
    w.ivan->put_in_room(w.square, false);
    EXPECT_EQ(homerecall(w.ivan, "set"), "Тебе нужно 100 квестовых очков.\r\n");
    EXPECT_EQ(w.ivan->pcdata->recall_vnum, w.market->vnum) << "the point stays";

    EXPECT_EQ(homerecall(w.maria, "set"), "Ты не можешь установить точку возврата здесь.\r\n");
    EXPECT_EQ(homerecall(w.maria, "жить"), "Неправильный аргумент.\r\n");
    EXPECT_TRUE(building_text_holds(homerecall(w.maria, ""), "Сейчас не указано, какой особняк"));

    // The recall prayer carries him to his point.
    homerecall(w.ivan, "");
    EXPECT_EQ(w.ivan->in_room, w.market);
    // The right to the point is checked again when the prayer is said, not just when the point is
    // set. Once Ivan is off the guest list he stays on the square.
    maria_hall->home->guests = "";
    w.ivan->put_in_room(w.square, false);
    EXPECT_EQ(homerecall(w.ivan, ""), "Похоже, тебя там уже не ждут.\r\n");
    EXPECT_EQ(w.ivan->in_room, w.square);
}

// ---------------------------------------------------------------------------
// Building rooms

TEST_F(Mansions, LinkingReplacesTheOldExitsBothWaysOrOne)
{
    ROOM_INDEX_DATA* a = room(400060);
    ROOM_INDEX_DATA* b = room(400061);
    ROOM_INDEX_DATA* c = room(400062);
    // With false the call makes both halves: a's east exit (1) and b's west exit (3).
    link_rooms(a, 1, b, false);
    ASSERT_TRUE(a->exit[1] && b->exit[3]);
    EXPECT_EQ(a->exit[1]->to_room, b);
    EXPECT_EQ(b->exit[3]->to_room, a);
    EXPECT_FALSE(a->exit[1]->exit_info & EX_ONESIDE);

    // Only a's own slot is replaced. The half in b that the first call made stays, and now leads
    // to a room with no exit back to it.
    link_rooms(a, 1, c, true);
    EXPECT_EQ(a->exit[1]->to_room, c) << "the old exit replaced";
    EXPECT_TRUE(a->exit[1]->exit_info & EX_ONESIDE);
    EXPECT_EQ(c->exit[3], nullptr) << "one way";
    EXPECT_EQ(b->exit[3]->to_room, a) << "b's way back is not a's to remove";

    unlink_exit(a, 1);
    EXPECT_EQ(a->exit[1], nullptr);
    link_rooms(b, 0, c, false);
    // Undoing the passage from c's side also clears b's north exit, so either end may be used to
    // remove a two-way passage.
    unlink_exit(c, 2);
    EXPECT_EQ(c->exit[2], nullptr);
    EXPECT_EQ(b->exit[0], nullptr) << "a two-way passage goes both ways";
    // b's exit west has had no counterpart since a's east exit was replaced and then removed;
    // unlinking must cope with an empty slot on the far side.
    unlink_exit(b, 3);
    EXPECT_EQ(b->exit[3], nullptr);
    EXPECT_EQ(a->exit[1], nullptr);
}

TEST_F(Mansions, ANewRoomTakesTheFirstFreeVnumUntilTheRangeIsFull)
{
    AREA_DATA* tiny = w.add_area("Tiny", "Крошка|||||", 600000, 600002);
    // Takes the lowest vnum of the area, so that the search, asked for with -1, has to step over
    // it and settle on 400001.
    room(400000);
    ROOM_INDEX_DATA* first = create_room(area, -1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->vnum, 400001);
    EXPECT_EQ(get_room_index(400001), first);
    // Both ends of the range count, giving three vnums. With the middle one taken, the search
    // yields 600000, skips 600001 and yields 600002; a fourth room gets null.
    w.add_room(tiny, 600001, "Комната");
    EXPECT_EQ(create_room(tiny, -1)->vnum, 600000);
    EXPECT_EQ(create_room(tiny, -1)->vnum, 600002);
    EXPECT_EQ(create_room(tiny, -1), nullptr) << "the range is full";
    EXPECT_EQ(create_room(tiny, 600001), nullptr) << "taken";
    // One room added by hand and two created make three; the two refused calls left the count
    // alone.
    EXPECT_EQ(tiny->room_count, 3);
}

TEST_F(Mansions, SortingPutsEveryExitInTheSlotOfItsDirection)
{
    ROOM_INDEX_DATA* a = room(400060);
    EXIT_DATA* up = w.add_exit(a, 0, ivan_room);
    EXIT_DATA* east = w.add_exit(a, 2, stray);
    // The exits sit in slots 0 and 2, but their directions now say 4 and 1. Sorting has to move
    // these same objects to slots 4 and 1 and empty the old ones, and to bring the slot number
    // each exit keeps into line.
    up->direction = 4;
    east->direction = 1;
    sort_exits(a);
    EXPECT_EQ(a->exit[4], up);
    EXPECT_EQ(a->exit[1], east);
    EXPECT_EQ(a->exit[0], nullptr);
    EXPECT_EQ(a->exit[2], nullptr);
    EXPECT_EQ(up->slot, 4);
}

TEST_F(Mansions, RemovingObjectResetsTakesAContainersContentsAndMarksTheChange)
{
    mansion_area = area;
    check_mansions();
    OBJ_INDEX_DATA* chest = w.add_obj_proto(area, 400070, ITEM_CONTAINER, "chest", "сундук||а|у||ом|е");
    OBJ_INDEX_DATA* coin = w.add_obj_proto(area, 400071, ITEM_TREASURE, "coin", "монет|а|ы|е|у|ой|е");
    w.add_reset(ivan_room, 'O', chest->vnum, 1, ivan_room->vnum, 1);
    w.add_reset(ivan_room, 'P', coin->vnum, 1, chest->vnum, 1);
    w.add_reset(ivan_room, 'P', coin->vnum, 1, chest->vnum, 1);
    // The same coin lies loose in the room, to show that contents go because they belong to the
    // chest and not because of their vnum. The list is now O400050 O400070 P400071 P400071
    // O400071.
    w.add_reset(ivan_room, 'O', coin->vnum, 1, ivan_room->vnum, 1);
    // Cleared after the boot check, so that finding the flag set below can only be the doing of
    // the removal.
    ivan_room->home->flags &= ~HOME_CHANGED;
    room_remove_object_resets(ivan_room, chest, 'O');
    std::string left;
    for (RESET_DATA* r = ivan_room->resets; r; r = r->next)
        left += std::string(1, r->command) + std::to_string(r->arg1) + " ";
    EXPECT_EQ(left, "O400050 O400071 ") << "the portal and the loose coin stay";
    EXPECT_TRUE(ivan_room->home->flags & HOME_CHANGED);

    // stray has no home, so a mark would land on the area; starting from zero shows that a removal
    // which finds nothing leaves none.
    area->flags = 0;
    room_remove_object_resets(stray, chest, 'O');
    EXPECT_EQ(area->flags, 0) << "nothing removed, nothing marked";
    mark_changed(stray);
    EXPECT_EQ(area->flags, 0x10) << "a room without a home marks its area";
}

// ---------------------------------------------------------------------------
// Freeing plots

class FreeLots : public Mansions {
protected:
    // The report is removed before and after each test, so that what a test reads was written by
    // its own boot check. The error code overload is used because the file may well not exist,
    // which is no failure.
    FreeLots()
    {
        std::error_code ignored;
        std::filesystem::remove(MANSION_REPORT_FILE, ignored);
    }
    ~FreeLots() override
    {
        std::error_code ignored;
        std::filesystem::remove(MANSION_REPORT_FILE, ignored);
    }
    // A single-room plot north of the room of the area, owned by the owner.
    ROOM_INDEX_DATA* plot(int vnum, ROOM_INDEX_DATA* outside, int direction, const char* owner)
    {
        ROOM_INDEX_DATA* lot = room(vnum);
        lot->room_flags |= ROOM_FREE_LOT;
        lot->owner_text = owner;
        // The plot gets this single exit and the outside room gets none back, so several plots can
        // border on one room.
        w.add_exit(lot, direction, outside);
        return lot;
    }
    ScopedValue<bool> option_{server_options.free_lots, true};
};

TEST_F(FreeLots, OwnersArePaidOnceForAllTheirPlots)
{
    // The returned pointers of these plots are dropped on purpose: the boot check destroys the
    // rooms, and the test asks for them by vnum afterwards.
    plot(400080, w.square, 2, "Ivan");   // the city: 10000
    plot(400081, w.glade, 2, "Ivan");    // elsewhere: 1000
    plot(400082, w.market, 1, "");
    plot(400083, w.square, 3, "../x");
    ROOM_INDEX_DATA* kept = plot(400084, w.temple, 2, "Maria");
    room(400085);
    // The second room makes 400084 more than a single plot, so it survives despite its flag, and
    // Maria has no line in the report.
    w.add_exit(kept, 0, get_room_index(400085)); // two rooms: not a single plot
    w.add_exit(get_room_index(400085), 2, kept);
    // The price goes by the file name of the area outside the plot, so the city needs this name
    // before the boot check runs.
    set_text(w.city->file_name, "midgaard.are");
    mansion_area = area;
    // Starting from 5 shows that the payment is added to what Ivan has: 10000 + 1000 for his two
    // plots, on top of 5, in a single sum.
    ScopedValue<int> qp(w.ivan->pcdata->quest_points, 5);
    check_mansions();

    EXPECT_EQ(get_room_index(400080), nullptr);
    EXPECT_EQ(get_room_index(400081), nullptr);
    EXPECT_EQ(get_room_index(400082), nullptr);
    EXPECT_EQ(get_room_index(400084), kept);
    EXPECT_EQ(read_file(MANSION_REPORT_FILE), "       ../x 10000\n       Ivan 11000\n       none 10000\n");
    EXPECT_EQ(w.ivan->pcdata->quest_points, 5 + 11000);
    EXPECT_EQ(lot_compensation("midgaard.are"), 10000);
    EXPECT_EQ(lot_compensation("other.are"), 1000);
    EXPECT_EQ(lot_compensation(nullptr), 1000);
}

TEST_F(FreeLots, AnOwnerAwayIsPaidInHisFile)
{
    namespace fs = std::filesystem;
    fs::create_directories(scratch_directory() / "player");
    // Petr is not in the world, so his payment has to pass through this file: the 7 points in it
    // and 1000 for a plot by the glade make 1007.
    write_file(scratch_directory() / "player" / "Petr", "#PLAYER\nName Petr~\nQuestPnts 7\nEnd\n\n#END\n");
    plot(400080, w.glade, 2, "Petr");
    mansion_area = area;
    {
        // Saving is turned on only around the boot check, which has to write the file back.
        SavingScope saving(true);
        check_mansions();
    }
    const std::string text = read_file(scratch_directory() / "player" / "Petr");
    // The directory goes before the expectations, so a failed one leaves no player file behind for
    // other tests.
    fs::remove_all(scratch_directory() / "player");
    EXPECT_NE(text.find("QuestPnts 1007\n"), std::string::npos) << text;
    EXPECT_EQ(find_player_by_name("Petr"), nullptr) << "let go after the payment";
}

TEST_F(FreeLots, APlayerInsideDiesAndAnImmortalGoesToTheTemple)
{
    ROOM_INDEX_DATA* lot = plot(400080, w.square, 2, "Ivan");
    OutputCapture out;
    out.attach(w.ivan);
    out.attach(w.maria);
    w.ivan->put_in_room(lot, false);
    // Level 110 is what sets this character apart from Ivan, who stands in the same plot: one is
    // moved to the temple, the other dies there.
    CHAR_DATA* god = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 110, lot);
    out.attach(god);
    // The neighbour stands in another room of the mansion area, not in the plot: the noise carries
    // across the area, while Maria, outside it, hears nothing.
    CHAR_DATA* neighbour = w.add_player("Zoya", "Зо|я|и|е|ю|ей|е", SEX_FEMALE, 10, ivan_hall);
    out.attach(neighbour);
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    mansion_area = area;
    check_mansions();
    EXPECT_EQ(god->in_room, w.temple);
    EXPECT_TRUE(building_text_holds(out.take(w.ivan), "Комната уничтожена"));
    EXPECT_EQ(torch->carried_by, w.ivan) << "he keeps what he carried";
    EXPECT_NE(w.ivan->in_room, nullptr);
    EXPECT_TRUE(building_text_holds(out.take(neighbour), "Где-то что-то шарахнуло.\r\n"));
    EXPECT_FALSE(building_text_holds(out.take(w.maria), "шарахнуло")) << "another area";
}

} // namespace
