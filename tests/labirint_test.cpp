// Clone rooms, the labyrinth's private copies, their reaper, and entering
// the world inside a copy.
#include "labirint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db.h"
#include "mem.h"
#include "movement.h"
#include "script_events.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Builds a four-room maze and checks how it is copied block by block, raised to its owner's level,
// reclaimed, and used to place players and followers who enter the world. A template room and its
// copy differ by the copied area's vnum_offset, which is how the tests step from one to the other.
// A link between rooms has two halves, the exit's to_room and the target's chain of entrances, and
// both have to agree. Ownership steers the rest: labyrinth_create_clone gives a block to a player,
// release_clone_ownership lets it go, load_to_room can claim it again, and labyrinth_update
// deletes copies that are unowned and empty. The fixture registers the maze in two globals and
// clears them at the end.
bool lists_entrance(ROOM_INDEX_DATA* room, EXIT_DATA* exit)
{
    for (EXIT_DATA* entrance = room->entrances; entrance; entrance = entrance->next)
        if (entrance == exit)
            return true;
    return false;
}

// Two blocks: 500000..500001 and 500002..500003; the first room of the
// maze leads up to the glade, the second block's last room to a room with
// no labyrinth flag.
class LabyrinthCloneTest : public ::testing::Test {
public:
    LabyrinthCloneTest()
    {
        maze = w.add_area("Labyrinth", "Лабиринт||а|у||ом|е", 500000, 509999);
        // The code under test finds the maze through this global and the list below, so both must
        // be set before a test asks for a copy.
        labyrinth_area = maze;
        reapable_clone_templates().push_back(maze);
        for (int i = 0; i < 4; ++i) {
            rooms[i] = w.add_room(maze, 500000 + i, "Ярус " + std::to_string(i));
            rooms[i]->room_flags |= ROOM_LABYRINTH;
        }
        // ROOM_RETURN marks the first room of a block. The search for a block goes down from the
        // wanted room to the nearest such room, so 500001 leads to 500000 and 500003 to 500002.
        rooms[0]->room_flags |= ROOM_RETURN;
        rooms[2]->room_flags |= ROOM_RETURN;
        w.add_exit(rooms[0], 4, w.glade);
        w.add_exit(rooms[0], 0, rooms[1]);
        w.add_exit(rooms[1], 2, rooms[0]);
        // The door between the blocks is deliberately open on this side and closed on the other,
        // so that the later check for one shared state has a difference to settle.
        w.add_exit(rooms[1], 1, rooms[2], EX_ISDOOR);
        w.add_exit(rooms[2], 3, rooms[1], EX_ISDOOR | EX_CLOSED);
        w.add_exit(rooms[2], 0, rooms[3]);
        w.add_exit(rooms[3], 2, rooms[2]);
        rat = w.add_mob_proto(maze, 500100, "rat крыса", "крыс|а|ы|е|у|ой|е");
        bone = w.add_obj_proto(maze, 500500, ITEM_TREASURE, "bone кость", "кост|ь|и|и|ь|ью|и");
        // Level 40 is enough for a copy and 39 is not. At 45 the contents of a copy come out five
        // levels above their prototypes.
        w.ivan->level = 45;
    }
    // Runs before the world is destroyed, so neither global is left pointing at a deleted area.
    ~LabyrinthCloneTest() override
    {
        labyrinth_area = nullptr;
        reapable_clone_templates().clear();
    }

    // With an offset of 10000, room 500001 is found as 510001.
    static ROOM_INDEX_DATA* copy_of(AREA_DATA* clone, ROOM_INDEX_DATA* room)
    {
        return get_room_index(room->vnum + clone->vnum_offset);
    }

    TinyWorld w;
    AREA_DATA* maze = nullptr;
    ROOM_INDEX_DATA* rooms[4] = {};
    MOB_INDEX_DATA* rat = nullptr;
    OBJ_INDEX_DATA* bone = nullptr;
};

TEST_F(LabyrinthCloneTest, ARoomCloneRefusesAndCopies)
{
    AREA_DATA* clone = w.add_area("Copy", "Копия", 600000, 600099);
    LogCapture log;
    // Three refusals: no template, a template without the labyrinth flag while the last argument
    // is true, and a vnum that rooms[2] already holds.
    EXPECT_EQ(create_room_clone(clone, nullptr, 600000, false), nullptr);
    EXPECT_EQ(create_room_clone(clone, w.glade, 600000, true), nullptr);
    EXPECT_EQ(create_room_clone(clone, rooms[1], 500002, true), nullptr);
    const std::string said = log.text();
    EXPECT_TRUE(has_bug(said, "create_room_clone: NULL base_room.")) << said;
    EXPECT_TRUE(has_bug(said, "create_room_clone: room 5000 isn't a labyrinth room.")) << said;
    EXPECT_TRUE(has_bug(said, "create_room_clone: room 500002 already exists.")) << said;

    // The room's own vnum stands in the third argument of 'M' and 'O' but in the first of 'R'.
    // Each must become 600001 in the copy, while the vnums of the mobile and the object stay.
    w.add_reset(rooms[1], 'M', 500100, 1, 500001, 1);
    w.add_reset(rooms[1], 'O', 500500, 0, 500001, 0);
    w.add_reset(rooms[1], 'R', 500001, 4, 0, 0);
    // A second flag beside ROOM_LABYRINTH, to show that both are dropped from the copy.
    rooms[1]->room_flags |= 0x10;
    rooms[1]->events = NEW_RECORD Event;
    ROOM_INDEX_DATA* copy = create_room_clone(clone, rooms[1], 600001, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(get_room_index(600001), copy);
    EXPECT_EQ(copy->area, clone);
    EXPECT_EQ(clone->rooms, copy);
    EXPECT_EQ(clone->room_count, 1);
    EXPECT_STREQ(copy->name, rooms[1]->name);
    EXPECT_NE(copy->name, rooms[1]->name) << "the name is the copy's own";
    EXPECT_EQ(copy->events, rooms[1]->events) << "the handlers are shared";
    EXPECT_EQ(copy->room_flags & (ROOM_LABYRINTH | 0x10), 0);
    std::string resets;
    for (RESET_DATA* reset = copy->resets; reset; reset = reset->next)
        resets += std::string(1, reset->command) + " " + std::to_string(reset->arg1) + " " +
                  std::to_string(reset->arg3) + "; ";
    EXPECT_EQ(resets, "M 500100 600001; O 500500 600001; R 600001 0; ");
    EXPECT_EQ(rooms[1]->resets->arg3, 500001) << "the template keeps its own";
    // The exit still names the template's neighbour by vnum. Linking is a later step, which
    // decides between that room and a copy of it.
    EXPECT_EQ(copy->exit[1]->vnum, 500002);
    EXPECT_EQ(copy->exit[1]->to_room, nullptr) << "not linked yet";
    EXPECT_FALSE(lists_entrance(rooms[2], copy->exit[1]));

    // The copy goes, the template's handlers stay.
    delete copy;
    // The copy borrowed the handlers, so deleting it must leave them alone; had it freed them, the
    // template would be left with a dangling pointer.
    ASSERT_NE(rooms[1]->events, nullptr);
    EXPECT_TRUE(rooms[1]->events->handlers.empty());
}

TEST_F(LabyrinthCloneTest, ABlockIsCopiedForItsOwner)
{
    // Asked for by its second room, yet the copy starts from the block's first.
    AREA_DATA* first = labyrinth_create_clone(w.ivan, rooms[1]->vnum);
    ASSERT_NE(first, nullptr);
    // The copy goes above the template, which ends at 509999: 510000 - 500000 gives the offset of
    // 10000.
    EXPECT_EQ(first->min_vnum, 510000);
    EXPECT_EQ(first->max_vnum, 510001);
    EXPECT_EQ(first->vnum_offset, 10000);
    EXPECT_EQ(first->source, maze);
    EXPECT_EQ(first->clone_owner, w.ivan);
    EXPECT_EQ(first->clone_owner_name, "Ivan");
    EXPECT_TRUE(first->flags & AREA_INSTANCE);
    EXPECT_EQ(area_first, first);
    // Another room of the same block finds the copy already owned, so a player does not gather
    // duplicates.
    EXPECT_EQ(labyrinth_create_clone(w.ivan, rooms[0]->vnum), first) << "his own copy again";

    ROOM_INDEX_DATA* entry = copy_of(first, rooms[0]);
    EXPECT_EQ(entry->exit[4]->to_room, w.glade) << "out of the maze as it is";
    EXPECT_TRUE(lists_entrance(w.glade, entry->exit[4]));
    EXPECT_EQ(entry->exit[0]->to_room, copy_of(first, rooms[1])) << "inside the block";
    // Until the next block is copied, the door leads to the template's room.
    EXPECT_EQ(copy_of(first, rooms[1])->exit[1]->to_room, rooms[2]) << "no copy of the next block yet";

    // The next block: right above the first copy, linked both ways.
    AREA_DATA* second = labyrinth_create_clone(w.ivan, rooms[3]->vnum);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->min_vnum, 510002);
    // 510002 - 500002 is again 10000, so both copies of Ivan's share one offset.
    EXPECT_EQ(second->vnum_offset, 10000 + 0);
    ROOM_INDEX_DATA* door_here = copy_of(second, rooms[2]);
    ROOM_INDEX_DATA* door_there = copy_of(first, rooms[1]);
    EXPECT_EQ(door_here->exit[3]->to_room, door_there);
    // Making the second copy also changes the first one: its door, which led to the template, now
    // leads into the new block.
    EXPECT_EQ(door_there->exit[1]->to_room, door_here);
    EXPECT_EQ(door_here->exit[3]->exit_info, door_there->exit[1]->exit_info) << "one door, one state";
    // Redirecting the door has to take it out of the old target's entrances as well, or the
    // template's room would list an exit that no longer leads there.
    EXPECT_FALSE(lists_entrance(rooms[2], door_there->exit[1]));

    // Another owner's copy comes above both.
    CHAR_DATA* petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 40, w.square);
    AREA_DATA* third = labyrinth_create_clone(petr, rooms[0]->vnum);
    ASSERT_NE(third, nullptr);
    // With the offset of 10000 the second copy ends at 519999, so the third starts at 520000.
    EXPECT_EQ(third->min_vnum, second->max_vnum + 1) << "the last block runs to 509999";
    // Linking looks only among copies of the same owner, so Petr's door stays on the template
    // although Ivan has a copy of that block.
    EXPECT_EQ(copy_of(third, rooms[1])->exit[1]->to_room, rooms[2]) << "not into Ivan's copy";
}

TEST_F(LabyrinthCloneTest, TheBlockSearchAndItsRefusals)
{
    struct Case {
        const char* label;
        std::function<void(LabyrinthCloneTest&)> setup;
        int vnum;
        // Null where the row expects no particular message.
        const char* bug;
    };
    const Case cases[] = {
        {"below the level", [](LabyrinthCloneTest& t) { t.w.ivan->level = 39; }, 500001, nullptr},
        {"no such room", [](LabyrinthCloneTest&) {}, 500050, nullptr},
        {"not a labyrinth room", [](LabyrinthCloneTest& t) { t.rooms[3]->room_flags &= ~ROOM_LABYRINTH; }, 500003,
         "labyrinth_create_clone: room 500003 isn't a labyrinth room."},
        {"a room without the flag below", [](LabyrinthCloneTest& t) { t.rooms[0]->room_flags &= ~ROOM_LABYRINTH; },
         500001, "labyrinth_create_clone: cannot find return room for room 500001."},
        {"no first room", [](LabyrinthCloneTest& t) { t.rooms[0]->room_flags &= ~ROOM_RETURN; }, 500001,
         "labyrinth_create_clone: cannot find return room for room 500001."},
    };
    for (const Case& c : cases) {
        const int saved_level = w.ivan->level;
        // The setups damage the shared maze. Level and flags are put back after each row, so a row
        // fails for its own reason only.
        const int64_t flags[4] = {rooms[0]->room_flags, rooms[1]->room_flags, rooms[2]->room_flags,
                                  rooms[3]->room_flags};
        c.setup(*this);
        LogCapture log;
        EXPECT_EQ(labyrinth_create_clone(w.ivan, c.vnum), nullptr) << c.label;
        if (c.bug) {
            EXPECT_TRUE(has_bug(log.text(), c.bug)) << c.label << "\n" << log.text();
        }
        w.ivan->level = saved_level;
        for (int i = 0; i < 4; ++i)
            rooms[i]->room_flags = flags[i];
    }

    // A missing room inside the block is passed over.
    delete rooms[1];
    rooms[1] = nullptr;
    AREA_DATA* clone = labyrinth_create_clone(w.ivan, 500000);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->room_count, 1);
}

TEST_F(LabyrinthCloneTest, TheCopyIsRaisedToItsOwner)
{
    w.add_reset(rooms[1], 'M', 500100, 1, 500001, 1);
    w.add_reset(rooms[1], 'O', 500500, 0, 500001, 0);
    bone->level = 10;
    OBJ_INDEX_DATA* gate = w.add_obj_proto(maze, 500501, ITEM_PORTAL, "gate врата", "врат|а||ам|а|ами|ах");
    // A portal's first value is the vnum it leads to, here a room of the template in the same
    // block.
    gate->value[0] = 500001;
    w.add_reset(rooms[0], 'O', 500501, 0, 500000, 0);
    rat->max_count = 1;

    AREA_DATA* clone = labyrinth_create_clone(w.ivan, 500000);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->min_level, 45);
    ROOM_INDEX_DATA* den = copy_of(clone, rooms[1]);
    ASSERT_NE(den->people, nullptr);
    // The mobile is already there, so creating the copy also ran its resets. Ivan's 45 against the
    // base of 40 adds five levels; the bone goes from 10 to 15 in the same way.
    EXPECT_EQ(den->people->level, rat->level + 5);
    ASSERT_NE(den->contents, nullptr);
    EXPECT_EQ(den->contents->level, bone->level + 5);
    OBJ_DATA* portal = copy_of(clone, rooms[0])->contents;
    ASSERT_NE(portal, nullptr);
    // 500001 plus the offset of 10000. Left unchanged, the portal would take the owner out of his
    // copy and into the template.
    EXPECT_EQ(portal->value[0], 510001) << "into the owner's copy";
}

TEST_F(LabyrinthCloneTest, TheReaperTakesUnownedEmptyCopies)
{
    AREA_DATA* other_template = w.add_area("Arena", "Арена", 600000, 600099);
    AREA_DATA* foreign = w.add_area("Arena copy", "Арена", 610000, 610099);
    foreign->flags |= AREA_INSTANCE;
    // An instance too, but its source is not in the list of reapable templates, so the reaper must
    // pass it by.
    foreign->source = other_template;

    rooms[1]->events = NEW_RECORD Event;
    AREA_DATA* copies[5];
    for (AREA_DATA*& copy : copies) {
        copy = labyrinth_create_clone(w.ivan, 500000);
        ASSERT_NE(copy, nullptr);
        // Cleared inside the loop on purpose: while Ivan owns a copy, the next call would return
        // that same one and not make a new one.
        copy->clone_owner = nullptr;
    }
    CHAR_DATA* petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 40, w.square);
    // Two of the five are protected, one by an owner and one by Maria standing inside, which
    // leaves three for the reaper.
    copies[0]->clone_owner = petr;
    w.maria->put_in_room(copy_of(copies[1], rooms[0]), false);

    // Compares addresses along the list and never follows the pointer it is given, since that copy
    // may already be deleted.
    auto alive = [&](AREA_DATA* area) {
        for (AREA_DATA* each = area_first; each; each = each->next)
            if (each == area)
                return true;
        return false;
    };
    labyrinth_update();
    int left = 0;
    for (AREA_DATA* copy : copies)
        left += alive(copy);
    EXPECT_EQ(left, 2) << "three at a run";
    EXPECT_TRUE(alive(copies[0])) << "owned";
    EXPECT_TRUE(alive(copies[1])) << "a player inside";
    EXPECT_TRUE(alive(foreign)) << "not the labyrinth's";
    // Nothing but protected copies is left now, so a second run must take nothing more.
    labyrinth_update();
    EXPECT_TRUE(alive(copies[0]));
    EXPECT_TRUE(alive(copies[1]));
    ASSERT_NE(rooms[1]->events, nullptr);
    EXPECT_TRUE(rooms[1]->events->handlers.empty()) << "the template's handlers stay";
}

TEST_F(LabyrinthCloneTest, EnteringTheWorldInsideTheLabyrinth)
{
    OutputCapture cap;
    cap.attach(w.ivan);
    AREA_DATA* old = labyrinth_create_clone(w.ivan, 500000);
    ASSERT_NE(old, nullptr);
    // The copy stays in the world without an owner, as after a player has left.
    release_clone_ownership(w.ivan);

    // His unowned copy is his again.
    w.ivan->saved_room = rooms[1];
    load_to_room(w.ivan, false);
    EXPECT_EQ(w.ivan->in_room, copy_of(old, rooms[1]));
    EXPECT_EQ(old->clone_owner, w.ivan);

    // Gone: a fresh copy of the same block.
    release_clone_ownership(w.ivan);
    // Moved out first, so that he is not standing in a room about to be deleted.
    w.ivan->put_in_room(w.square, false);
    delete old;
    w.ivan->saved_room = rooms[1];
    load_to_room(w.ivan, false);
    ASSERT_TRUE(w.ivan->in_room->area->flags & AREA_INSTANCE);
    // Subtracting the offset gives the template's vnum whatever range the fresh copy was given.
    EXPECT_EQ(w.ivan->in_room->vnum - w.ivan->in_room->area->vnum_offset, 500001);

    // None can be made: the entry room.
    w.ivan->put_in_room(w.square, false);
    release_clone_ownership(w.ivan);
    // Below 40, so no copy can be made and the altar is the fallback. The room is in the second
    // block, so the first block's copy is no help either.
    w.ivan->level = 30;
    w.ivan->saved_room = rooms[2];
    LogCapture log;
    load_to_room(w.ivan, false);
    EXPECT_EQ(w.ivan->in_room, w.altar);
    EXPECT_NE(log.text().find("load_to_room: cannot create clone for room 500002, char Ivan."), std::string::npos)
        << log.text();
}

TEST_F(LabyrinthCloneTest, FollowersComeIntoTheWorld)
{
    AREA_DATA* clone = labyrinth_create_clone(w.ivan, 500000);
    ASSERT_NE(clone, nullptr);
    MOB_INDEX_DATA* native = rat;
    struct Case {
        const char* label;
        MOB_INDEX_DATA* proto;
        ROOM_INDEX_DATA* saved;
        ROOM_INDEX_DATA* master_at;
        // Null means that the follower does not enter the world at all.
        ROOM_INDEX_DATA* expected;
    };
    // Added after the copy was made, so the copy has no counterpart at 510010 and the follower has
    // to stay beside its master.
    ROOM_INDEX_DATA* missing = w.add_room(maze, 500010, "Ярус без копии");
    missing->room_flags |= ROOM_LABYRINTH;
    const Case cases[] = {
        {"into the master's copy", w.wolf_proto, rooms[1], copy_of(clone, rooms[0]), copy_of(clone, rooms[1])},
        {"beside a master whose copy lacks it", w.wolf_proto, missing, copy_of(clone, rooms[0]),
         copy_of(clone, rooms[0])},
        {"a stranger outside any copy", w.wolf_proto, rooms[1], w.square, w.altar},
        {"a native outside any copy", native, rooms[1], w.square, nullptr},
        {"no saved room", w.wolf_proto, nullptr, w.square, w.temple},
    };
    for (const Case& c : cases) {
        w.ivan->put_in_room(c.master_at, false);
        CHAR_DATA* follower = w.add_mobile(c.proto, w.square);
        follower->saved_room = c.saved;
        follower->follow_into_world(w.ivan);
        if (!c.expected) {
            // A mobile that belongs to the maze is removed when there is no copy to hold it. The
            // row ends here, since the checks below need a living follower.
            EXPECT_FALSE(follower->valid) << c.label;
            continue;
        }
        EXPECT_EQ(follower->in_room, c.expected) << c.label;
        // The saved room is used once and cleared, so that it cannot send the follower there
        // again.
        EXPECT_EQ(follower->saved_room, nullptr) << c.label;
        // Taken away so that the next row starts without followers left over from this one.
        remove_char_from_world(follower);
    }
}

} // namespace
