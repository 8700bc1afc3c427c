// Dungeon and sphere benchmark: boots a copy of the shipped world in this
// process and times the building of a difficulty-9 dungeon for one
// participant, the start of one for ten participants at once, and a sphere
// arena of a full 96-room map. Prints each as a fraction of the 250 ms
// pulse.
//
//   dungeon_bench [--runs N]   (default 20)
#include <cstdio>
#include <string>
#include <vector>

#include "db.h"
#include "dungeon.h"
#include "game_sphere.h"
#include "in_process_bench.h"
#include "mem.h"

namespace {

// Times three builders through time_passes(), whose last argument runs untimed before each pass
// and clears away what the pass before it made. Without that, copied areas would pile up on the
// area list and the passes would not be alike. What the last pass of a measurement leaves is
// cleared afterwards or by the next measurement's first cleanup. Dungeon copies are recognised by
// the instance flag together with the template as their source, so other areas stay.
void drop_dungeon_copies()
{
    // The areas are gathered first, because deleting one during the walk would destroy the link to
    // the next.
    std::vector<AREA_DATA*> copies;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if ((area->flags & AREA_INSTANCE) && area->source == dungeon_template_area)
            copies.push_back(area);
    for (AREA_DATA* area : copies)
        delete area;
}

std::vector<CHAR_DATA*> players(ROOM_INDEX_DATA* room, int count)
{
    std::vector<CHAR_DATA*> made;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Bencher" + std::to_string(i);
        made.push_back(bench_player(room, 900000u + unsigned(i), name.c_str(), name.c_str(), 0, 42, 18));
    }
    return made;
}

// 96 ordinary rooms round the four fixed ones, on two levels.
SphereMap full_map()
{
    SphereMap map;
    map.levels = 2;
    map.name = "Bench";
    // Four rows of 12 letters make 48 cells a level, 96 on the two levels. A, B, C and D occur
    // once each, on this first level.
    const char* rows[] = {"AEEEEEEEEEEB", "CFFFFFFFFFFD", "GGGGGGGGGGGG", "HHHHHHHHHHHH"};
    for (int r = 0; r < 4; ++r)
        snprintf(map.grid[0][r], sizeof map.grid[0][r], "%s", rows[r]);
    for (int r = 0; r < 4; ++r)
        snprintf(map.grid[1][r], sizeof map.grid[1][r], "%s", "EFGHEFGHEFGH");
    return map;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 20;
    if (!read_count_options(argc, argv, "dungeon_bench", {{"--runs", &runs, 1}}))
        return 2;
    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures || !dungeon_template_area) {
        fprintf(stderr, "dungeon_bench: no dungeon template in the world\n");
        return 1;
    }
    ROOM_INDEX_DATA* altar = get_room_index(ROOM_VNUM_ALTAR);

    std::vector<CHAR_DATA*> one = players(altar, 1);
    DUNGEON single;
    single.min_level = 40;
    single.max_level = 46;
    single.difficulty = 9;
    single.state = 1;
    single.join(one.front(), "");
    fprintf(figures, "dungeon_bench: %d runs\n", runs);
    print_pass_cost(figures, "difficulty-9 dungeon for one", time_passes(runs, [&] { single.build(one.front()); },
                                                                          [&](int) {
                                                                              drop_dungeon_copies();
                                                                              // Every build starts with the player at the altar.
                                                                              one.front()->put_in_room(altar, false);
                                                                          }));

    std::vector<CHAR_DATA*> ten = players(altar, 10);
    DUNGEON* game = nullptr;
    auto end_game = [&] {
        // There is no game before the first pass. Clearing the pointer afterwards keeps a second
        // call from finishing the same game twice.
        if (game)
            game->finish();
        game = nullptr;
        drop_dungeon_copies();
    };
    print_pass_cost(figures, "start of a difficulty-9 dungeon for ten", time_passes(runs, [&] { game->tick(); }, [&](int) {
                        end_game();
                        game = DUNGEON::create(40, 46, 9);
                        GameManager::instance().add(game);
                        for (CHAR_DATA* ch : ten)
                            game->join(ch, "");
                        // With one tick left, the timed tick() is the one that starts the dungeon,
                        // so no waiting is measured.
                        game->ticks_left = 1;
                    }));
    // The setup ends only the game of the pass before, so the last one is ended here.
    end_game();

    SphereMap map = full_map();
    SPHERE sphere;
    // The sphere keeps a pointer to the local map, which is declared first and so outlives it.
    sphere.map = &map;
    print_pass_cost(figures, "sphere arena of 96 rooms", time_passes(runs, [&] { sphere.build_arena(); }, [&](int) {
                        delete sphere.arena;
                        sphere.arena = nullptr;
                    }));
    delete sphere.arena;
    sphere.arena = nullptr;
    return 0;
}
