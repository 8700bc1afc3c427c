// Manual placement benchmark: boots a copy of the shipped world in this
// process, adds 200 areas of one room with 100 mobiles each (20,000 mobiles
// that may all hold a manual) and times, as a fraction of the 250 ms pulse,
// one placement of a manual: it runs inside the pulse whenever a holder
// leaves the world.
//
//   manuals_bench [--runs N]   (default 200)

#include <cstdio>

#include "db.h"
#include "in_process_bench.h"
#include "manuals.h"
#include "mem.h"

namespace {

constexpr int BENCH_AREAS = 200;
constexpr int MOBILES_PER_AREA = 100;
constexpr int FIRST_BENCH_VNUM = 910000;

} // namespace

int main(int argc, char** argv)
{
    int runs = 200;
    if (!read_count_options(argc, argv, "manuals_bench", {{"--runs", &runs, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    MOB_INDEX_DATA* bandit = get_mob_index(3010);
    if (!bandit) {
        fprintf(stderr, "the shipped world lacks the bandit\n");
        return 1;
    }
    for (int a = 0; a < BENCH_AREAS; ++a) {
        const int vnum = FIRST_BENCH_VNUM + a * 10;
        AREA_DATA* area = bench_area("Bench", "Полигон", vnum, 10);
        ROOM_INDEX_DATA* room = create_room(area, vnum);
        for (int m = 0; m < MOBILES_PER_AREA; ++m) {
            CHAR_DATA* mob = create_mobile(bandit);
            mob->home_vnum = vnum;
            mob->put_in_room(room, false);
        }
    }
    int mobiles = 0;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        mobiles += ch->is_npc();
    ManualsGenerator& generator = ManualsGenerator::instance();
    int row = 0;
    const PassCost place = time_passes(runs, [&] {
        if (!generator.PlaceItem(row).holder)
            fprintf(stderr, "no holder found\n");
        row = (row + 1) % manual_table_size;
    });
    char what[128];
    snprintf(what, sizeof what, "one manual placed among %d mobiles in %d areas", mobiles, BENCH_AREAS);
    print_pass_cost(figures, what, place);
    return 0;
}
