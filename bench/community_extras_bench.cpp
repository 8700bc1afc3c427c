// Music and doom cards benchmark: boots a copy of the shipped world in this
// process and times, as fractions of the 250 ms pulse, one pass of the
// music service with ten jukeboxes playing among 100,000 objects, and one
// "doomcards get" that scans 30,000 object prototypes for its candidates.
//
//   community_extras_bench [--runs N]   (default 50)

#include <cstdio>
#include <string>

#include "comm.h"
#include "db.h"
#include "doomcards.h"
#include "handlers.h"
#include "in_process_bench.h"
#include "mem.h"
#include "music.h"
#include "script_value.h"
#include "util.h"

namespace {

constexpr int WORLD_OBJECTS = 100000;
constexpr int JUKEBOXES = 10;
constexpr int PROTOTYPES = 30000;
constexpr int FIRST_BENCH_VNUM = 900000;

} // namespace

int main(int argc, char** argv)
{
    int runs = 50;
    if (!read_count_options(argc, argv, "community_extras_bench", {{"--runs", &runs, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;

    ROOM_INDEX_DATA* tavern = get_room_index(3900);
    ROOM_INDEX_DATA* tent = get_room_index(DOOM_TELLER_ROOM);
    OBJ_INDEX_DATA* jukebox = get_obj_index(3910);
    OBJ_INDEX_DATA* stone = get_obj_index(3920);
    if (!tavern || !tent || !jukebox || !stone) {
        fprintf(stderr, "the shipped world lacks the tavern or the teller\n");
        return 1;
    }

    // The world's objects, ten jukeboxes among them, each with a full queue.
    int made = 0;
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        ++made;
    for (int i = 0; made < WORLD_OBJECTS - JUKEBOXES; ++i, ++made)
        create_object(stone, 0, false)->into_room(tavern);
    for (int i = 0; i < JUKEBOXES; ++i) {
        OBJ_DATA* box = create_object(jukebox, 0, false);
        box->into_room(tavern);
        box->value[0] = 0;
        for (int q = 1; q <= 4; ++q)
            box->value[q] = (i + q) % 3;
    }
    const PassCost music = time_passes(runs, [] { song_update(); });
    print_pass_cost(figures, "song_update, ten jukeboxes among 100,000 objects", music);

    // Prototypes that all pass the candidate test.
    AREA_DATA* area = bench_area("Bench", "Полигон", FIRST_BENCH_VNUM, PROTOTYPES + 10);
    MOB_INDEX_DATA* home = get_mob_index(3930);
    for (int i = 0; i < PROTOTYPES; ++i) {
        OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
        proto->vnum = FIRST_BENCH_VNUM + i;
        proto->area = area;
        proto->item_type = ITEM_TRASH;
        proto->new_format = true;
        replace_string(proto->name, "stone камень");
        replace_string(proto->short_descr, "камен|ь|я|ю|ь|ем|е");
        proto->wear_flags = ITEM_TAKE;
        proto->weight = 1;
        proto->maker = home;
        index_add_obj(proto);
    }
    CHAR_DATA* player = bench_player(tent, 5000, "Seeker", "Искател|ь|я|ю|я|ем|е", 0, 40, 18);
    const PassCost get = time_passes(
        runs,
        [&] {
            char none[] = "";
            doom_get(player, none);
        },
        [&](int) {
            player->vars.Delete("doom_request", 0);
            player->vars.Delete("doom_request_time", 0);
            player->vars.SetWithExpiry("doom_cards", current_time + DOOM_DECK_LIFE,
                                       ScriptValue("abcdefghijklmnopqrstuvwx"));
        });
    print_pass_cost(figures, "doomcards get over 30,000 prototypes", get);
    return 0;
}
