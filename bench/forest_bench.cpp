// Forest benchmark: boots a copy of the shipped world in this process, adds
// an area of 10,000 rooms with 1,000 wild forests and 100 planted ones
// (half growing, half guarded, each with its druid standing in it) and
// times the forest service "Леса" run by run. Prints the CPU time of a run
// as a fraction of the 250 ms pulse, the dearest run, and the same service
// over the shipped world alone.
//
//   forest_bench [--runs N]   (default 2000)
//
// The growing forests are planted anew every 20 runs (outside the timing),
// so that a growing forest, which becomes guarded after 40 runs, stays part
// of the mix.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db.h"
#include "druid.h"
#include "in_process_bench.h"
#include "mem.h"
#include "skills.h"
#include "util.h"

namespace {

constexpr int FIRST_VNUM = 800000;
constexpr int ROOMS = 10000;
constexpr int WILD = 1000;
constexpr int PLANTED = 100;
constexpr int BATCH = 20;

PassCost time_runs(int count, const std::vector<FOREST_DATA*>& growing)
{
    return time_passes(count, forest_update, [&](int i) {
        if (i % BATCH != 0)
            return;
        for (FOREST_DATA* forest : growing) {
            forest->state = FOREST_GROWING;
            forest->health = 0;
            forest->room->sector = SECT_FIELD;
        }
    });
}

// A druid standing in the room, on the player lists.
CHAR_DATA* druid_in(ROOM_INDEX_DATA* room, int index)
{
    // A hundred forests never press on intelligence here.
    CHAR_DATA* ch = bench_player(room, 900000000u + unsigned(index), "Druid", "Друид||а|у|а|ом|е", ACT_DRUID, 50, 25);
    ch->max_hit = ch->hit = 100000;
    ch->pcdata->learned[gsn_forester] = 100;
    return ch;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 2000;
    if (!read_count_options(argc, argv, "forest_bench", {{"--runs", &runs, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;

    int shipped_rooms = 0;
    int shipped_forests = 0;
    for_each_room([&](ROOM_INDEX_DATA* room) {
        ++shipped_rooms;
        shipped_forests += room->forest != nullptr;
    });
    const PassCost shipped = time_runs(runs, {});

    AREA_DATA* area = bench_area("Forest bench", "Лес||а|у||ом|е", FIRST_VNUM, ROOMS);

    std::vector<FOREST_DATA*> growing;
    for (int i = 0; i < ROOMS; ++i) {
        ROOM_INDEX_DATA* room = create_room(area, FIRST_VNUM + i);
        room->sector = SECT_FIELD;
        // Every tenth room a wild forest; the first hundred others planted.
        if (i % 10 == 0) {
            room->sector = SECT_FOREST;
            new FOREST_DATA(room);
        } else if (i % 10 == 1 && i / 10 < PLANTED) {
            CHAR_DATA* druid = druid_in(room, i);
            FOREST_DATA* forest = new FOREST_DATA(room, druid);
            druid->pcdata->forests.push_back(forest);
            if (i / 10 % 2 == 0) {
                growing.push_back(forest);
            } else {
                forest->state = FOREST_GUARDED;
                forest->health = 100;
                room->sector = SECT_FOREST;
            }
        }
    }
    const PassCost busy = time_runs(runs, growing);

    int guarded = 0;
    int burnt = 0;
    for (int i = 0; i < ROOMS; ++i) {
        FOREST_DATA* forest = get_room_index(FIRST_VNUM + i)->forest;
        guarded += forest && forest->state == FOREST_GUARDED;
        burnt += forest && forest->state == FOREST_BURNT_WILD;
    }

    fprintf(figures, "%d runs of the forest service each\n", runs);
    fprintf(figures, "  shipped world: %d rooms, %d forests\n", shipped_rooms, shipped_forests);
    print_pass_cost(figures, "service over the shipped world", shipped);
    fprintf(figures, "  with %d more rooms: %d wild forests, %d planted (%zu growing anew every %d runs), druids "
                     "present\n",
            ROOMS, WILD, PLANTED, growing.size(), BATCH);
    print_pass_cost(figures, "service over the larger world", busy);
    fprintf(figures, "  after the runs: %d guarded, %d burnt wild\n", guarded, burnt);
    fclose(figures);
    return 0;
}
