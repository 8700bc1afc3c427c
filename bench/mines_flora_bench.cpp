// Mines and flora benchmark: boots a copy of the shipped world in this
// process, adds a humid area of 20,000 forest rooms and an area of 5,000
// mountain rooms, every one of them holding a vein (half of them worked
// out), then times the boot steps of both, the mines service and the daily
// flora update. Prints the CPU time of a run of each service as a fraction
// of the 250 ms pulse, the dearest run, and the boot steps in milliseconds.
//
//   mines_flora_bench [--runs N]   (default 2000)
//
// The mines service is timed twice: as the world runs it, where an ore
// looks at its veins only when its countdown ends, and with every ore due
// at every run, its dearest case.

#include <cstdio>
#include <vector>

#include "db.h"
#include "flora.h"
#include "in_process_bench.h"
#include "mem.h"
#include "mines.h"
#include "weather.h"

namespace {

constexpr int FOREST_VNUM = 810000;
constexpr int FOREST_ROOMS = 20000;
constexpr int MOUNTAIN_VNUM = 840000;
constexpr int MOUNTAIN_ROOMS = 5000;

// Every ore due at the next run.
void all_ores_due()
{
    for (MineOre& ore : mine_ores)
        ore.countdown = MINE_PULSE_SECONDS;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 2000;
    if (!read_count_options(argc, argv, "mines_flora_bench", {{"--runs", &runs, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;

    AREA_DATA* forest = bench_area("Flora bench", "Лес||а|у||ом|е", FOREST_VNUM, FOREST_ROOMS);
    static CLIMATE_DATA humid;
    humid.has_weather = true;
    humid.humidity = 400;
    humid.summer = 22;
    humid.winter = -8;
    forest->climate = &humid;
    for (int i = 0; i < FOREST_ROOMS; ++i)
        create_room(forest, FOREST_VNUM + i)->sector = SECT_FOREST;
    AREA_DATA* mountains = bench_area("Mines bench", "Гор|ы|||ы|ами|ах", MOUNTAIN_VNUM, MOUNTAIN_ROOMS);
    std::vector<ROOM_INDEX_DATA*> slopes;
    for (int i = 0; i < MOUNTAIN_ROOMS; ++i) {
        ROOM_INDEX_DATA* room = create_room(mountains, MOUNTAIN_VNUM + i);
        room->sector = SECT_MOUNTAIN;
        slopes.push_back(room);
    }

    double before = thread_cpu_seconds();
    mines_init();
    const double mines_boot = thread_cpu_seconds() - before;
    // Every mountain room holds a vein, the kinds in turn, every other one
    // worked out.
    for (size_t i = 0; i < slopes.size(); ++i) {
        slopes[i]->ore_kind = mine_ores[i % MINE_ORE_COUNT].kind;
        if (i % 2)
            slopes[i]->room_flags |= ROOM_DEPLETED;
    }
    before = thread_cpu_seconds();
    Flora::init();
    const double flora_boot = thread_cpu_seconds() - before;
    int plants = 0;
    for (Plant* plant = Flora::instance().plants; plant; plant = plant->next)
        ++plants;

    // Far from any cave-in of the shafts: the veins alone are timed.
    mine_cave_in_countdown = 1 << 30;
    const PassCost mines_as_run = time_passes(runs, PulseMine);
    const PassCost mines_all_due = time_passes(runs, PulseMine, [](int) { all_ores_due(); });
    const PassCost flora_day = time_passes(runs, [] { Flora::instance().on_time(TIME_DAY); });

    fprintf(figures, "generated world: %d forest rooms in a humid area, %d mountain rooms with veins\n", FOREST_ROOMS,
            MOUNTAIN_ROOMS);
    fprintf(figures, "  candidates counted: %d; plants: %d\n", area_mine_candidate_count(mountains), plants);
    fprintf(figures, "  mines_init at boot: %.3f ms\n", mines_boot * 1000);
    fprintf(figures, "  Flora::init at boot: %.3f ms\n", flora_boot * 1000);
    fprintf(figures, "%d runs of each service\n", runs);
    print_pass_cost(figures, "PulseMine, ores due by their countdowns", mines_as_run);
    print_pass_cost(figures, "PulseMine, every ore due at every run", mines_all_due);
    print_pass_cost(figures, "Flora::on_time, a game day", flora_day);
    fclose(figures);
    return 0;
}
