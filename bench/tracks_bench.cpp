// Track aging benchmark: boots a copy of the shipped world in this process,
// adds an area of 10,000 rooms whose every track block holds four marks, and
// times the aging service "Старение следов" run by run. Prints the CPU time
// of a run as a fraction of the 250 ms pulse, the dearest run, and the same
// service over the shipped world alone.
//
//   tracks_bench [--runs N]   (default 2000)
//
// The area's sky is clear and calm, so no run washes the blocks away; the
// marks are made young again every 7 runs (outside the timing), so that
// the runs keep aging them instead of finding them all at the last age.

#include <cstdio>
#include <vector>

#include "db.h"
#include "in_process_bench.h"
#include "mem.h"
#include "tracks.h"
#include "util.h"
#include "weather.h"

namespace {

constexpr int FIRST_VNUM = 800000;
constexpr int ROOMS = 10000;
constexpr int BATCH = 7;

void fill_marks(ROOM_INDEX_DATA* room, int index)
{
    if (!room->track)
        room->track = new TRACK_DATA();
    for (int i = 0; i < TRACK_ENTRIES; ++i) {
        TRACK_ENTRY& entry = room->track->entries[i];
        entry.id = 1 + index * TRACK_ENTRIES + i;
        entry.smell = TRACK_HUNTED | TRACK_SMELL_BLOOD;
        entry.age = i;
        entry.direction = int8_t(i % 6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 2000;
    if (!read_count_options(argc, argv, "tracks_bench", {{"--runs", &runs, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;

    int shipped_rooms = 0;
    for_each_room([&](ROOM_INDEX_DATA*) { ++shipped_rooms; });
    const PassCost shipped = time_passes(runs, track_update);

    AREA_DATA* area = bench_area("Tracks bench", "След||а|у||ом|е", FIRST_VNUM, ROOMS);
    static CLIMATE_DATA calm;
    calm.sky = 1;
    calm.wind_force = 0;
    area->climate = &calm;

    std::vector<ROOM_INDEX_DATA*> rooms;
    for (int i = 0; i < ROOMS; ++i) {
        ROOM_INDEX_DATA* room = create_room(area, FIRST_VNUM + i);
        room->sector = SECT_FIELD;
        fill_marks(room, i);
        rooms.push_back(room);
    }
    const PassCost busy = time_passes(runs, track_update, [&](int i) {
        if (i % BATCH != 0)
            return;
        for (int r = 0; r < ROOMS; ++r)
            fill_marks(rooms[size_t(r)], r);
    });

    int full = 0;
    for (ROOM_INDEX_DATA* room : rooms)
        full += room->track && room->track->entries[TRACK_ENTRIES - 1].id != 0;

    fprintf(figures, "%d runs of the track aging service each\n", runs);
    fprintf(figures, "  shipped world: %d rooms\n", shipped_rooms);
    print_pass_cost(figures, "service over the shipped world", shipped);
    fprintf(figures, "  with %d more rooms, every track block full (4 marks), made young every %d runs\n", ROOMS,
            BATCH);
    print_pass_cost(figures, "service over the larger world", busy);
    fprintf(figures, "  after the runs: %d blocks still full\n", full);
    fclose(figures);
    return 0;
}
