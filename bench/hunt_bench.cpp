// Path and hunting benchmark: boots a copy of the shipped world in this
// process, adds an area of 10,000 rooms laid out as a 100 x 100 grid, and
// times
//  - one search for the first step (the hunters' limit of 40,000 rooms):
//    from a corner to the far corner, and to a room the grid does not
//    reach, which records every room of the grid;
//  - the walking string from corner to corner that find prints: one
//    search backwards from the target, and beside it the same string made
//    as it was before, with one forward search from every room on the way;
//  - 64 hunters on the grid's south edge hunting a player in its far
//    corner, put back before every pass so that each pass searches the grid
//    anew: their steps with each hunter searching alone (as before) and
//    sharing one search, and the whole mobile update.
// Prints the CPU time as fractions of the 250 ms pulse, the dearest pass,
// and the mobile update over the shipped world alone.
//
//   hunt_bench [--searches N] [--updates N] [--hunters N]   (defaults 200, 200 and 64)

#include <cstdio>
#include <string>
#include <vector>

#include "db.h"
#include "hunt.h"
#include "in_process_bench.h"
#include "mem.h"
#include "movement.h"
#include "tables.h"
#include "update.h"
#include "util.h"

namespace {

constexpr int FIRST_VNUM = 810000;
constexpr int SIDE = 100;
constexpr int ROOMS = SIDE * SIDE;
// A shipped mobile whose race, sex and texts the hunters borrow.
constexpr int BASE_MOBILE = 3005;
constexpr uint64_t HUNTER_SIGHT = AFF_DETECT_HIDDEN | AFF_DETECT_INVIS | AFF_INFRARED | AFF_FLYING | AFF_PASS_DOOR;

ROOM_INDEX_DATA* cell(const std::vector<ROOM_INDEX_DATA*>& grid, int x, int y)
{
    return grid[size_t(y * SIDE + x)];
}

} // namespace

int main(int argc, char** argv)
{
    int searches = 200;
    int updates = 200;
    int hunters = 64;
    if (!read_count_options(argc, argv, "hunt_bench",
                            {{"--searches", &searches, 1}, {"--updates", &updates, 1}, {"--hunters", &hunters, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    const PassCost shipped = time_passes(updates, MobileUpdate);

    AREA_DATA* area = bench_area("Hunt bench", "Охотничь|е|его|ему|е|им|ем пол|е|я|ю|е|ем|е", FIRST_VNUM, ROOMS);
    std::vector<ROOM_INDEX_DATA*> grid;
    for (int i = 0; i < ROOMS; ++i) {
        ROOM_INDEX_DATA* room = create_room(area, FIRST_VNUM + i);
        room->sector = SECT_FIELD;
        grid.push_back(room);
    }
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            ROOM_INDEX_DATA* room = cell(grid, x, y);
            if (y + 1 < SIDE) {
                NEW_RECORD EXIT_DATA(room, 0, cell(grid, x, y + 1), 0);
                NEW_RECORD EXIT_DATA(cell(grid, x, y + 1), 2, room, 0);
            }
            if (x + 1 < SIDE) {
                NEW_RECORD EXIT_DATA(room, 1, cell(grid, x + 1, y), 0);
                NEW_RECORD EXIT_DATA(cell(grid, x + 1, y), 3, room, 0);
            }
        }
    ROOM_INDEX_DATA* corner = cell(grid, 0, 0);
    ROOM_INDEX_DATA* far_corner = cell(grid, SIDE - 1, SIDE - 1);
    ROOM_INDEX_DATA* unreached = get_room_index(ROOM_VNUM_TEMPLE);

    int step = -2;
    const PassCost to_corner = time_passes(searches, [&] {
        step = find_path(corner->vnum, far_corner->vnum, nullptr, -PATH_ROOM_LIMIT, false, true);
    });
    const int corner_step = step;
    const PassCost exhausted = time_passes(searches, [&] {
        step = find_path(corner->vnum, unreached->vnum, nullptr, -PATH_ROOM_LIMIT, false, true);
    });
    const int exhausted_step = step;
    std::string walk;
    const PassCost walking = time_passes(std::max(1, searches / 20), [&] {
        walk = path_to_commands(nullptr, corner, far_corner, false, true);
    });
    // The walking string as it was made before: a forward search from every
    // room on the way (the grid has no portals).
    std::string walk_before;
    const PassCost walking_before = time_passes(std::max(1, searches / 20), [&] {
        walk_before.clear();
        for (ROOM_INDEX_DATA* room = corner; room != far_corner;) {
            const int door = find_path(room->vnum, far_corner->vnum, nullptr, -PATH_ROOM_LIMIT, false, true);
            if (door < 0 || door >= PATH_FIRST_PORTAL_STEP)
                break;
            walk_before += direction_names[door][0];
            room = room->exit[door]->to_room;
        }
    });

    const MOB_INDEX_DATA* base = get_mob_index(BASE_MOBILE);
    if (!base) {
        fprintf(stderr, "the shipped world lacks the mobile %d\n", BASE_MOBILE);
        return 1;
    }
    CHAR_DATA* prey = bench_player(far_corner, 900000001, "Prey", "дичь||и|и|ь|ью|и", 0, 20, 18);
    std::vector<CHAR_DATA*> pack;
    std::vector<ROOM_INDEX_DATA*> starts;
    for (int i = 0; i < hunters; ++i) {
        CHAR_DATA* hunter = create_mobile(const_cast<MOB_INDEX_DATA*>(base));
        ROOM_INDEX_DATA* start = cell(grid, (i * SIDE / hunters) % SIDE, 0);
        hunter->put_in_room(start, true);
        pack.push_back(hunter);
        starts.push_back(start);
    }
    int walked = 0;
    auto put_back = [&] {
        for (size_t i = 0; i < pack.size(); ++i) {
            CHAR_DATA* hunter = pack[i];
            walked += hunter->in_room != starts[i];
            if (hunter->in_room != starts[i])
                char_to_room(hunter, starts[i]);
            hunter->act |= ACT_HUNTER;
            hunter->affected_by |= HUNTER_SIGHT;
            hunter->hunting = prey;
            hunter->wait = 0;
            hunter->move = hunter->max_move;
        }
    };
    put_back();
    walked = 0;
    const PassCost hunting = time_passes(updates, MobileUpdate, [&](int) { put_back(); });
    put_back();
    const int walked_in_updates = walked;
    auto hunters_step = [&] {
        for (CHAR_DATA* hunter : pack)
            hunt(hunter);
    };
    const PassCost alone = time_passes(updates, hunters_step, [&](int) { put_back(); });
    const PassCost sharing = time_passes(
        updates,
        [&] {
            SharedPathSearches share;
            hunters_step();
        },
        [&](int) { put_back(); });
    put_back();

    fprintf(figures, "grid of %d rooms added to the shipped world; searches limited to %d rooms\n", ROOMS,
            PATH_ROOM_LIMIT);
    fprintf(figures, "%d searches each:\n", searches);
    print_pass_cost(figures, "first step from corner to far corner", to_corner);
    fprintf(figures, "    (step %d)\n", corner_step);
    print_pass_cost(figures, "search that records every room and finds nothing", exhausted);
    fprintf(figures, "    (step %d)\n", exhausted_step);
    fprintf(figures, "%d walking strings from corner to corner (%zu characters, \"%s\" compressed):\n",
            std::max(1, searches / 20), walk.size(), compress_path_runs(walk).c_str());
    print_pass_cost(figures, "path_to_commands", walking);
    print_pass_cost(figures, "before: a forward search from every room on the way", walking_before);
    fprintf(figures, "    (the same string: %s)\n", walk == walk_before ? "yes" : "NO");
    fprintf(figures, "%d mobile updates:\n", updates);
    print_pass_cost(figures, "mobile update of the shipped world", shipped);
    print_pass_cost(figures, ("mobile update with " + std::to_string(hunters) + " hunters").c_str(), hunting);
    fprintf(figures, "  hunters that had taken their step: %d of %d per update\n", walked_in_updates / updates,
            hunters);
    fprintf(figures, "%d passes of the %d hunters' steps alone:\n", updates, hunters);
    print_pass_cost(figures, "before: each hunter searching alone", alone);
    print_pass_cost(figures, "hunters of one prey sharing a search", sharing);
    fclose(figures);
    return 0;
}
