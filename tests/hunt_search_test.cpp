// The shared and backward path searches against the plain forward search
// they replace, kept here as the reference: the same first steps, walking
// strings and hunters' steps on a random world with doors, portals, homes,
// areas and rooms some may not see, on the shipped world, and after every
// change a kept search must notice.
#include "hunt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "db.h"
#include "mem.h"
#include "movement.h"
#include "tables.h"
#include "visibility.h"

#include "support/server_process.h"
#include "support/tiny_world.h"

namespace hunt_search {

// ---------------------------------------------------------------------------
// The reference: the forward breadth-first search, one per step of a walk.

ROOM_INDEX_DATA* reference_portal(const OBJ_DATA* obj)
{
    // Null means that the object leads nowhere for the search: it is no portal, or 0x10 is set in
    // value[2]. Otherwise value[3] is the number of the room behind it.
    if (!obj || obj->item_type != ITEM_PORTAL || (obj->value[2] & 0x10))
        return nullptr;
    return get_room_index(obj->value[3]);
}

// Returns the first step of a shortest path: 0 to 5 for a door, 6 and up for the object at that
// place on the floor (6 is the first), or -1 when there is no way. A negative limit ignores closed
// doors, and its absolute value caps how many rooms the search may know.
int reference_find_path(int start_vnum, int target_vnum, CHAR_DATA* ch, int limit, bool stay_in_area,
                        bool allow_homes)
{
    const bool ignore_doors = limit < 0;
    // Widened before the absolute value is taken, so that even the lowest int does not overflow.
    const size_t room_limit = size_t(std::llabs(int64_t(limit)));
    ROOM_INDEX_DATA* start = get_room_index(start_vnum);
    AREA_DATA* start_area = start ? start->area : nullptr;
    // Maps each known room to the step out of the start that led to it. The start itself holds -1,
    // which tells its own exits from those further on.
    std::unordered_map<int, int> first_steps{{start_vnum, -1}};
    std::deque<int> queue{start_vnum};
    // Rooms leave the queue in order of distance, so the first arrival at the target is by a
    // shortest path, and ties go to whichever was queued first.
    while (!queue.empty()) {
        const int vnum = queue.front();
        queue.pop_front();
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        // A room outside the area is not searched further, yet it can still be reached, so a
        // target just across the border is found.
        if (!room || (stay_in_area && room->area != start_area))
            continue;
        const int first = first_steps[vnum];
        auto reach = [&](int step, ROOM_INDEX_DATA* next) {
            // The target is tested before the limit, so it is found even when no more rooms may be
            // added. With a limit of 1 only the start is known, and just the targets one step away
            // are found.
            if (next->vnum == target_vnum)
                return true;
            // A room already known keeps its earlier first step and is not queued again.
            if (first_steps.size() < room_limit && first_steps.emplace(next->vnum, first == -1 ? step : first).second)
                queue.push_back(next->vnum);
            return false;
        };
        for (int door = 0; door < 6; ++door) {
            const EXIT_DATA* exit = room->exit[door];
            ROOM_INDEX_DATA* next = exit ? exit->to_room : nullptr;
            // Visibility and homes are checked for doors only; a portal below leads on without
            // either check.
            if (!next || !can_see_room(ch, next) || (!allow_homes && next->home) ||
                (!ignore_doors && (exit->exit_info & EX_CLOSED)))
                continue;
            if (reach(door, next))
                return first == -1 ? door : first;
        }
        OBJ_DATA* obj = room->contents;
        // The scan ends at the first object that is no usable portal, so anything lying behind it
        // is out of reach. Steps 6 to 255 cover at most 250 objects.
        for (int step = 6; step <= 255 && obj; ++step, obj = obj->next_content) {
            ROOM_INDEX_DATA* next = reference_portal(obj);
            if (!next)
                break;
            if (reach(step, next))
                return first == -1 ? step : first;
        }
    }
    return -1;
}

// Builds the whole walk by searching anew from every room on the way. Equal ends give an empty
// string, and failures are told by a text that begins with '#'.
std::string reference_walk(CHAR_DATA* ch, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to, bool stay, bool homes)
{
    if (!from || !to)
        return "#No way";
    std::string path;
    for (ROOM_INDEX_DATA* room = from; room != to;) {
        // Checked before a step is added, so the text may pass the limit by one step before the
        // walk gives up.
        if (path.size() > PATH_TEXT_LIMIT)
            return "#Buffer overflow";
        // The negative limit makes the walk ignore closed doors.
        const int step = reference_find_path(room->vnum, to->vnum, ch, -PATH_ROOM_LIMIT, stay, homes);
        if (step < 0)
            return "#No way";
        if (step < 6) {
            path += direction_names[step][0];
            room = room->exit[step]->to_room;
            continue;
        }
        // Step 6 is the first object and gives "enter portal"; step 8 is the third and gives
        // "enter 3.portal". The place on the floor serves as the portal's number because the
        // search passes only portals before it.
        const int position = step - 6;
        OBJ_DATA* obj = room->contents;
        for (int i = 0; i < position; ++i)
            obj = obj->next_content;
        path += position == 0 ? ";enter portal;" : ";enter " + std::to_string(position + 1) + ".portal;";
        room = reference_portal(obj);
    }
    return path;
}

// The first step of a hunter standing in the start, inside or outside a
// shared search.
int hunter_step(CHAR_DATA* hunter, ROOM_INDEX_DATA* start, ROOM_INDEX_DATA* target, bool stay)
{
    // A hunter already standing in the start is left there, so the room's people are not disturbed
    // between questions.
    if (hunter->in_room != start)
        char_to_room(hunter, start);
    return hunter_first_step(hunter, target, stay);
}

// ---------------------------------------------------------------------------
// A random world: a grid over two areas, exits missing or one-way, closed
// doors, homes, a room only the highest may see, and portals in front of,
// among and behind other objects.

constexpr int SIDE = 14;
// Rooms are numbered row by row from 6000 to 6195, clear of the prototypes at 6900, 6901 and 6950.
constexpr int FIRST = 6000;

// One seed builds the same world each time, so a failure can be repeated from the seed in its
// message. The world comes first among the members because the areas and prototypes are made
// through it.
struct RandomWorld {
    TinyWorld w;
    AREA_DATA* west = w.add_area("West", "Запад||а|у||ом|е", 6000, 6099);
    AREA_DATA* east = w.add_area("East", "Восток||а|у||ом|е", 6100, 6299);
    OBJ_INDEX_DATA* portal_proto = w.add_obj_proto(west, 6900, ITEM_PORTAL, "portal", "портал||а|у||ом|е");
    OBJ_INDEX_DATA* fountain_proto = w.add_obj_proto(west, 6901, ITEM_FOUNTAIN, "fountain", "фонтан||а|у||ом|е");
    MOB_INDEX_DATA* hunter_proto = w.add_mob_proto(west, 6950, "hunter", "охотник||а|у|а|ом|е");
    std::vector<ROOM_INDEX_DATA*> rooms;
    // One home shared by all the rooms marked below; the reference asks only whether a room's
    // pointer is set.
    HOME_DATA home{nullptr};
    std::mt19937 random;

    explicit RandomWorld(unsigned seed) : random(seed)
    {
        // The area follows the column and not the number: columns 0 to 6 are west and 7 to 13 are
        // east, so the border runs through every row.
        for (int i = 0; i < SIDE * SIDE; ++i)
            rooms.push_back(w.add_room(i % SIDE < SIDE / 2 ? west : east, FIRST + i, "Клетка"));
        // The way back for each door: 0 pairs with 2, 1 with 3, and 4 with 5.
        static constexpr int reverse[] = {2, 3, 0, 1, 5, 4};
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x) {
                ROOM_INDEX_DATA* room = at(x, y);
                const struct {
                    int door;
                    int dx, dy;
                } links[] = {{0, 0, 1}, {1, 1, 0}, {4, 3, 2}};
                // Doors 0 and 1 join neighbours, while door 4 jumps three columns and two rows and
                // so makes shortcuts with many ties.
                for (const auto& link : links) {
                    const int nx = x + link.dx, ny = y + link.dy;
                    // Links over the edge of the grid are dropped, and so are about 15 in 100 of
                    // the others.
                    if (nx >= SIDE || ny >= SIDE || chance(15))
                        continue;
                    const int64_t flags = chance(20) ? EX_ISDOOR | EX_CLOSED : 0;
                    w.add_exit(room, link.door, at(nx, ny), flags);
                    // About one link in ten gets no way back, so a search from the target has to
                    // follow exits against their direction and cannot assume that they are mutual.
                    if (!chance(10))
                        w.add_exit(at(nx, ny), reverse[link.door], room, flags);
                }
            }
        for (int i = 0; i < 40; ++i) {
            ROOM_INDEX_DATA* room = any_room();
            // The floor lists the last placed object first, so this fountain lies behind the new
            // portal and cuts off portals placed in the room earlier.
            if (chance(25))
                w.add_object(fountain_proto, room);
            OBJ_DATA* portal = w.add_object(portal_proto, room);
            portal->value[3] = any_room()->vnum;
            // Such a portal leads nowhere and also ends the scan of the floor.
            if (chance(10))
                portal->value[2] |= 0x10;
        }
        // The picks may fall on the same room, so there are at most six homes.
        for (int i = 0; i < 6; ++i)
            any_room()->home = &home;
        any_room()->room_flags |= ROOM_IMP_ONLY;
    }
    // The home is a member declared after the world and is destroyed before it, so the rooms must
    // drop their pointers to it first.
    ~RandomWorld()
    {
        for (ROOM_INDEX_DATA* room : rooms)
            room->home = nullptr;
    }

    ROOM_INDEX_DATA* at(int x, int y) { return rooms[size_t(y * SIDE + x)]; }
    ROOM_INDEX_DATA* any_room() { return rooms[random() % rooms.size()]; }
    // The remainder runs from 0 to 99, so a percent of 15 is true for 15 of the 100 values.
    bool chance(int percent) { return int(random() % 100) < percent; }
};

TEST(HuntSearch, SharedAndBackwardSearchesAnswerAsTheForwardSearch)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        RandomWorld world(seed);
        CHAR_DATA* hunter = world.w.add_mobile(world.hunter_proto, world.rooms[0]);
        CHAR_DATA* imp = world.w.add_mobile(world.hunter_proto, world.rooms[0]);
        // The highest level sees the one restricted room, so the two hunters can get different
        // answers for the same pair.
        imp->level = MAX_LEVEL;
        CHAR_DATA* walker = world.w.ivan;
        // Lives through all the pairs of one seed, so later questions are asked while searches
        // from earlier ones may still be kept.
        SharedPathSearches share;
        for (int pair = 0; pair < 1000; ++pair) {
            ROOM_INDEX_DATA* from = world.any_room();
            ROOM_INDEX_DATA* to = world.any_room();
            const bool stay = world.chance(30);
            const bool homes = world.chance(50);
            const std::string name = "seed " + std::to_string(seed) + ", " + std::to_string(from->vnum) + " to " +
                                     std::to_string(to->vnum) + (stay ? ", in its area" : "") +
                                     (homes ? ", homes allowed" : "");
            EXPECT_EQ(path_to_commands(walker, from, to, stay, homes), reference_walk(walker, from, to, stay, homes))
                << name;
            // With equal ends the reference would look for a round trip back to the start, which
            // is no step for a hunter; the empty walk has been compared already.
            if (from == to)
                continue;
            // Both hunters ask for the same pair in turn, so an answer wrongly shared between them
            // would show here.
            for (CHAR_DATA* searcher : {hunter, imp})
                EXPECT_EQ(hunter_step(searcher, from, to, stay),
                          reference_find_path(from->vnum, to->vnum, searcher, -PATH_ROOM_LIMIT, stay, true))
                    << name << (searcher == imp ? ", by the highest" : "");
            // A positive limit from 1 to 60 makes closed doors block the way and lets the cap on
            // rooms cut searches short.
            const int limit = 1 + int(world.random() % 60);
            EXPECT_EQ(find_path(from->vnum, to->vnum, walker, limit, stay, homes),
                      reference_find_path(from->vnum, to->vnum, walker, limit, stay, homes))
                << name << ", limit " << limit;
        }
    }
}

// Ties: the first door in order wins, then the first portal on the floor.
TEST(HuntSearch, TiesGoToTheFirstDoorThenTheFirstPortal)
{
    TinyWorld w;
    AREA_DATA* area = w.add_area("Ties", "Узл|ы|ов|ам|ы|ами|ах", 6000, 6099);
    OBJ_INDEX_DATA* portal_proto = w.add_obj_proto(area, 6900, ITEM_PORTAL, "portal", "портал||а|у||ом|е");
    MOB_INDEX_DATA* proto = w.add_mob_proto(area, 6950, "hunter", "охотник||а|у|а|ом|е");
    ROOM_INDEX_DATA* start = w.add_room(area, 6000, "Начало");
    ROOM_INDEX_DATA* target = w.add_room(area, 6009, "Цель");
    ROOM_INDEX_DATA* ways[4];
    // Each of the four rooms is one exit away from the target, so whichever way is taken from the
    // start costs two steps.
    for (int i = 0; i < 4; ++i) {
        ways[i] = w.add_room(area, 6001 + i, "Путь");
        w.add_exit(ways[i], 0, target);
    }
    CHAR_DATA* hunter = w.add_mobile(proto, start);
    // Two portals lead on equally; the floor lists the last placed first.
    for (ROOM_INDEX_DATA* way : {ways[3], ways[2]})
        w.add_object(portal_proto, start)->value[3] = way->vnum;
    SharedPathSearches share;
    // Only portals lead on so far, and 6 is the first object on the floor; the second would be 7.
    EXPECT_EQ(hunter_step(hunter, start, target, false), 6);
    w.add_exit(start, 3, ways[1]);
    // A door of equal length is preferred to both portals.
    EXPECT_EQ(hunter_step(hunter, start, target, false), 3);
    w.add_exit(start, 1, ways[0]);
    // Door 1 is tried before door 3, although it was added later.
    EXPECT_EQ(hunter_step(hunter, start, target, false), 1);
    // Door 1 and then door 0, written as the first letters of their names; the walk is asked for
    // without a character.
    EXPECT_EQ(path_to_commands(nullptr, start, target, false, true), "en");
}

// ---------------------------------------------------------------------------
// What a kept search must notice within one update.

struct Corridor {
    TinyWorld w;
    AREA_DATA* area = w.add_area("Corridor", "Коридор||а|у||ом|е", 6000, 6099);
    OBJ_INDEX_DATA* portal_proto = w.add_obj_proto(area, 6900, ITEM_PORTAL, "portal", "портал||а|у||ом|е");
    OBJ_INDEX_DATA* fountain_proto = w.add_obj_proto(area, 6901, ITEM_FOUNTAIN, "fountain", "фонтан||а|у||ом|е");
    MOB_INDEX_DATA* proto = w.add_mob_proto(area, 6950, "hunter", "охотник||а|у|а|ом|е");
    std::vector<ROOM_INDEX_DATA*> line;
    // Joined to the first room of the corridor only, so it lies on a path elsewhere only when a
    // test adds an exit or a portal to it.
    ROOM_INDEX_DATA* side = w.add_room(area, 6050, "Тупик");
    CHAR_DATA* first = nullptr;
    CHAR_DATA* second = nullptr;

    // Ten rooms east to west, the hunters at the west end, a dead end north
    // of it.
    Corridor()
    {
        for (int i = 0; i < 10; ++i)
            line.push_back(w.add_room(area, 6000 + i, "Коридор"));
        // Door 1 leads towards the far end and door 3 back, so a hunter at line[0] answers 1 for
        // any target further along.
        for (int i = 0; i + 1 < 10; ++i) {
            w.add_exit(line[size_t(i)], 1, line[size_t(i) + 1]);
            w.add_exit(line[size_t(i) + 1], 3, line[size_t(i)]);
        }
        w.add_exit(line[0], 0, side);
        w.add_exit(side, 2, line[0]);
        first = w.add_mobile(proto, line[0]);
        second = w.add_mobile(proto, line[0]);
    }
    // From the first room 1 means along the corridor, 0 into the dead end, and -1 no way.
    int step(CHAR_DATA* hunter, ROOM_INDEX_DATA* target) { return hunter_first_step(hunter, target, false); }
    int reference(CHAR_DATA* hunter, ROOM_INDEX_DATA* target)
    {
        // Asks with the same terms as a hunter: closed doors ignored, homes allowed, any area.
        return reference_find_path(hunter->in_room->vnum, target->vnum, hunter, -PATH_ROOM_LIMIT, false, true);
    }
};

TEST(HuntSearch, AKeptSearchFollowsThePreyThatMoved)
{
    Corridor c;
    SharedPathSearches share;
    CHAR_DATA* prey = c.w.ivan;
    char_to_room(prey, c.line[9]);
    EXPECT_EQ(c.step(c.first, prey->in_room), 1);
    char_to_room(prey, c.side);
    // The other hunter asks from the same room, so an answer kept for the prey's old room would
    // wrongly give 1.
    EXPECT_EQ(c.step(c.second, prey->in_room), 0);
    EXPECT_EQ(c.reference(c.second, prey->in_room), 0);
}

TEST(HuntSearch, AKeptSearchSeesAPortalComeAndGo)
{
    Corridor c;
    SharedPathSearches share;
    ROOM_INDEX_DATA* end = c.line[9];
    EXPECT_EQ(c.step(c.first, end), 1);
    // From the dead end a portal leads to the far end: one step shorter.
    OBJ_DATA* portal = c.w.add_object(c.portal_proto, c.side);
    portal->value[3] = end->vnum;
    // Door 0 and then the portal make two steps, against nine along the corridor.
    EXPECT_EQ(c.step(c.second, end), 0);
    // A fountain put before it on the floor hides it again.
    OBJ_DATA* fountain = c.w.add_object(c.fountain_proto, c.side);
    // The fountain was placed last and is listed first, so the scan of that floor stops before the
    // portal.
    EXPECT_EQ(c.step(c.first, end), 1);
    fountain->detach_from_room();
    EXPECT_EQ(c.step(c.second, end), 0);
    portal->detach_from_room();
    EXPECT_EQ(c.step(c.first, end), 1);
    for (CHAR_DATA* hunter : {c.first, c.second})
        EXPECT_EQ(c.step(hunter, end), c.reference(hunter, end));
    // Put away where no path leads, for the world to clear.
    ROOM_INDEX_DATA* store = c.w.add_room(c.area, 6099, "Кладовая");
    // Detached objects lie in no room, so they are put down again where the world will find them;
    // the storeroom has no exits.
    fountain->into_room(store);
    portal->into_room(store);
}

TEST(HuntSearch, AKeptSearchSeesExitsComeAndGoAndDoorsDoNotMatter)
{
    Corridor c;
    SharedPathSearches share;
    ROOM_INDEX_DATA* end = c.line[9];
    EXPECT_EQ(c.step(c.first, end), 1);
    // Hunters walk through closed doors: closing every door changes nothing.
    for (ROOM_INDEX_DATA* room : c.line)
        for (EXIT_DATA* exit : room->exit)
            if (exit)
                exit->exit_info |= EX_ISDOOR | EX_CLOSED;
    // The flags were written straight into the exits, so the change has to be announced by hand;
    // adding and deleting exits below needs no such call here.
    room_graph_changed();
    EXPECT_EQ(c.step(c.second, end), 1);
    // An exit from the dead end straight to the far end.
    EXIT_DATA* shortcut = c.w.add_exit(c.side, 1, end);
    // Through the dead end the far room is now two steps away instead of nine.
    EXPECT_EQ(c.step(c.first, end), 0);
    delete shortcut;
    // With the shortcut deleted the answer must return to the corridor.
    EXPECT_EQ(c.step(c.second, end), 1);
    // The corridor cut: no way at all.
    delete c.line[4]->exit[1];
    // The cut lies between the fifth and sixth rooms, and no other way leads around it.
    EXPECT_EQ(c.step(c.first, end), -1);
    EXPECT_EQ(c.reference(c.first, end), -1);
}

TEST(HuntSearch, HuntersWhoSeeDifferentRoomsShareNoSearch)
{
    Corridor c;
    // Only the young pass the newbies' room.
    c.line[5]->room_flags |= ROOM_NEWBIES_ONLY;
    // Level 10 is too high for the marked room and level 3 is not, and that room lies on the only
    // way to the end.
    c.first->level = 10;
    c.second->level = 3;
    SharedPathSearches share;
    ROOM_INDEX_DATA* end = c.line[9];
    EXPECT_EQ(c.step(c.first, end), -1);
    EXPECT_EQ(c.step(c.second, end), 1);
    // Asked again after the other hunter succeeded, so a search kept for the second must not
    // answer for the first.
    EXPECT_EQ(c.step(c.first, end), -1);
}

// ---------------------------------------------------------------------------
// The shipped world, booted in a child process of its own: every pair of
// its rooms, walked and hunted, as the reference walks them.

TEST(HuntSearch, OnTheShippedWorldEveryPairAnswersAsTheForwardSearch)
{
    ServerProcess run_directory;
    // Booting fills the process's global tables, so it is done in a child and the other tests keep
    // their own state.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Codes from 100 up mark a failed setup and stay apart from the mismatch count. _exit ends
        // the child without running the exit handlers it inherited from the test program.
        if (chdir((run_directory.directory() / "area").c_str()) != 0)
            _exit(100);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(101);
        Boot_db();
        std::vector<ROOM_INDEX_DATA*> rooms;
        // Rooms are kept in hash chains, so every bucket is followed to its end to collect them
        // all.
        for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
            for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
                rooms.push_back(room);
        MOB_INDEX_DATA* proto = get_mob_index(3005);
        // Too few rooms would let the comparison pass while proving little, so that counts as a
        // failed boot.
        if (rooms.size() < 50 || !proto)
            _exit(102);
        CHAR_DATA* hunter = create_mobile(proto);
        int mismatches = 0;
        SharedPathSearches share;
        for (ROOM_INDEX_DATA* from : rooms)
            for (ROOM_INDEX_DATA* to : rooms) {
                // Each pair is asked twice, free to leave the area and kept to it, which also
                // alternates the terms under which searches are kept.
                for (bool stay : {false, true}) {
                    mismatches += path_to_commands(hunter, from, to, stay, true) !=
                                  reference_walk(hunter, from, to, stay, true);
                    if (from != to)
                        mismatches += hunter_step(hunter, from, to, stay) !=
                                      reference_find_path(from->vnum, to->vnum, hunter, -PATH_ROOM_LIMIT, stay, true);
                }
            }
        // Only eight bits of an exit status survive, so 256 mismatches would read as 0; capping at
        // 99 avoids that and keeps clear of the setup codes.
        _exit(mismatches > 99 ? 99 : mismatches);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash leaves no exit status to read, so it is reported by its signal first.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "mismatches, or a failed boot when 100 or more";
}

} // namespace hunt_search
