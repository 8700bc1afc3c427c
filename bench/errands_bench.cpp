// Errands and global quest benchmark: boots the shipped world in this
// process, adds 10,000 mobile prototypes with two mobiles each and 10,000
// object prototypes fit for the alchemist and the prospector, and times the
// making of a global quest and an alchemy and a mining offer. Prints each
// as a fraction of the 250 ms pulse.
//
//   errands_bench [--runs N]   (default 20)
#include <cstdio>
#include <string>
#include <vector>

#include "adventure.h"
#include "db.h"
#include "gquest.h"
#include "in_process_bench.h"
#include "mem.h"
#include "movement.h"
#include "random.h"

namespace {

// Fills the world with made-up prototypes and then times the searches that pick quest targets from
// them. The mobiles come first, because the first of their prototypes serves as the maker of every
// object. Each pass must meet the same world: a global quest is deleted as soon as it is made, and
// the player's quests are cleared before each offer. The generated records stay until the process
// ends.
constexpr int FIRST_MOB_VNUM = 600000;
constexpr int FIRST_OBJ_VNUM = 620000;
constexpr int PROTOTYPES = 10000;

} // namespace

int main(int argc, char** argv)
{
    int runs = 20;
    if (!read_count_options(argc, argv, "errands_bench", {{"--runs", &runs, 1}}))
        return 2;
    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;

    AREA_DATA* mob_area = bench_area("Bench herd", "Стад|о|а|у|о|ом|е", FIRST_MOB_VNUM, PROTOTYPES);
    ROOM_INDEX_DATA* pen = create_room(mob_area, FIRST_MOB_VNUM);
    for (int i = 0; i < PROTOTYPES; ++i) {
        MOB_INDEX_DATA* proto = NEW_RECORD MOB_INDEX_DATA;
        proto->vnum = FIRST_MOB_VNUM + i;
        proto->area = mob_area;
        // Levels run from 40 to 47, inside the 40 to 50 asked of GQ::create() below.
        proto->level = 40 + i % 8;
        proto->act = ACT_IS_NPC;
        replace_string(proto->name, "beast зверь");
        replace_string(proto->short_descr, "звер|ь|я|ю|я|ем|е");
        index_add_mob(proto);
        // All 20,000 mobiles stand in the one pen, so no further rooms are needed.
        for (int k = 0; k < 2; ++k)
            char_to_room(create_mobile(proto), pen);
    }

    AREA_DATA* obj_area = bench_area("Bench store", "Склад||а|у||ом|е", FIRST_OBJ_VNUM, PROTOTYPES);
    MOB_INDEX_DATA* carrier = get_mob_index(FIRST_MOB_VNUM);
    // Lowers the first mobile prototype from level 40 to 5, below the level-10 player. This takes
    // it out of the 40 to 50 range, leaving 9,999 generated prototypes within it.
    carrier->level = 5;
    for (int i = 0; i < PROTOTYPES; ++i) {
        OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
        proto->vnum = FIRST_OBJ_VNUM + i;
        proto->area = obj_area;
        // Odd numbers become potions and even ones treasure, 5,000 of each, so both kinds of offer
        // search the same mixed list.
        proto->item_type = i % 2 ? ITEM_POTION : ITEM_TREASURE;
        proto->new_format = true;
        proto->level = 10;
        replace_string(proto->name, "flask фляга");
        replace_string(proto->short_descr, "фляг|а|и|е|у|ой|е");
        replace_string(proto->material, "iron");
        proto->wear_flags = ITEM_TAKE;
        proto->weight = 1;
        proto->maker = carrier;
        index_add_obj(proto);
    }

    ROOM_INDEX_DATA* altar = get_room_index(ROOM_VNUM_ALTAR);
    CHAR_DATA* player = bench_player(altar, 5000, "Seeker", "Искател|ь|я|ю|я|ем|е", 0, 10, 18);
    CHAR_DATA* questor = create_mobile(get_mob_index(3040));
    char_to_room(questor, altar);

    fprintf(figures, "errands_bench: %d runs\n", runs);
    print_pass_cost(figures, "GQ::create over 10,000 prototypes and 20,000 mobiles", time_passes(runs, [] {
                        // The deletion is part of the timed pass, so the figure covers making and
                        // freeing a quest.
                        delete GQ::create(40, 50, 15);
                    }));
    for (int kind : {QUEST_ALCHEMY, QUEST_MINE}) {
        const PassCost cost = time_passes(
            runs,
            [&] {
                QUEST_DATA* quest = quest_create(kind);
                quest->offer(player, questor, SOCIAL_BOW);
            },
            [&](int) {
                // Runs untimed before each pass, the first included, so the last alchemy quest is
                // gone when the mining offers begin. Resetting the wait keeps any delay from one
                // offer out of the next.
                quest_list_clear(player->pcdata->quests);
                player->wait = 0;
            });
        print_pass_cost(figures,
                        kind == QUEST_ALCHEMY ? "alchemy offer over 10,000 object prototypes"
                                              : "mining offer over 10,000 object prototypes",
                        cost);
    }
    return 0;
}
