// Lore benchmark: boots a copy of the shipped world in this process, adds
// 10,000 object prototypes and times, as fractions of the 250 ms pulse, a
// "lore" by name that finds the last of them and one that finds none, both
// walking every prototype.
//
//   lore_bench [--runs N]   (default 50)
#include <cstdio>
#include <string>

#include "db.h"
#include "handlers.h"
#include "in_process_bench.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "util.h"

namespace {

constexpr int PROTOTYPES = 10000;
constexpr int FIRST_BENCH_VNUM = 910000;

} // namespace

int main(int argc, char** argv)
{
    int runs = 50;
    if (!read_count_options(argc, argv, "lore_bench", {{"--runs", &runs, 1}}))
        return 2;
    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    ROOM_INDEX_DATA* room = get_room_index(3001);
    if (!room) {
        fprintf(stderr, "the shipped world lacks the temple\n");
        return 1;
    }
    AREA_DATA* area = bench_area("Bench", "Полигон", FIRST_BENCH_VNUM, PROTOTYPES + 10);
    for (int i = 0; i < PROTOTYPES; ++i) {
        OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
        proto->vnum = FIRST_BENCH_VNUM + i;
        proto->area = area;
        proto->item_type = ITEM_WEAPON;
        proto->new_format = true;
        replace_string(proto->name, "blade клинок");
        replace_string(proto->short_descr, "клин|ок|ка|ку|ок|ком|ке");
        proto->description = "Стальной клинок.";
        proto->value[3] = 3;
        proto->wear_flags = ITEM_TAKE;
        proto->weight = 10;
        proto->level = 10;
        index_add_obj(proto);
    }
    CHAR_DATA* player = bench_player(room, 5000, "Sage", "Мудрец||а|у|а|ом|е", 0, 40, 18);
    player->pcdata->learned[gsn_lore] = 100;
    random_set_override(1);
    const std::string last = std::to_string(PROTOTYPES) + ".клинок";
    const PassCost found = time_passes(runs, [&] {
        std::string line = last;
        do_lore(player, line.data());
    });
    print_pass_cost(figures, "lore of the 10,000th of 10,000 prototypes", found);
    const PassCost missed = time_passes(runs, [&] {
        std::string line = "нечтотакое";
        do_lore(player, line.data());
    });
    print_pass_cost(figures, "lore of a name no prototype has", missed);
    random_set_override(0);
    return 0;
}
