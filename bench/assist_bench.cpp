// Assist benchmark: boots a copy of the shipped world in this process and
// adds 32 rooms, in each a player fighting two mobiles of one prototype
// that help each other. The player of every fight is a knight in the
// multiattack stance, held in a grip by the first mobile. Each pass is one
// combat round of every fight ("Бои") and one run of the assist service
// ("Ассисты"); before each pass, untimed, the second mobile of every fight
// leaves it, so that every run of the service has it join again. Prints
// the CPU time of a pass as a fraction of the 250 ms pulse, beside the
// same pass with no fight, the assist run alone, the dearest pass and how
// many mobiles joined.
//
//   assist_bench [--passes N] [--fights N]   (defaults 400 and 32)

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "db.h"
#include "fight.h"
#include "fight_commands.h"
#include "in_process_bench.h"
#include "mem.h"
#include "util.h"

namespace {

constexpr int FIRST_VNUM = 810000;
// A mobile of the shipped world, from the rooms behind the stable.
constexpr int MOBILE = 3005;
// Far more than a few hundred rounds of blows take.
constexpr int STAMINA = 1000000;

struct Fight {
    CHAR_DATA* player;
    CHAR_DATA* holder;
    CHAR_DATA* helper;
};

void give_stamina(CHAR_DATA* ch)
{
    ch->perm_hit = STAMINA;
    ch->recalc();
    ch->hit = ch->max_hit;
}

// A knight standing in the room, on the player lists.
CHAR_DATA* knight_in(ROOM_INDEX_DATA* room, int index)
{
    CHAR_DATA* ch =
        bench_player(room, 910000000u + unsigned(index), "Knight", "Рыцар|ь|я|ю|я|ем|е", ACT_KNIGHT, 50, 20);
    give_stamina(ch);
    return ch;
}

CHAR_DATA* helper_in(ROOM_INDEX_DATA* room, MOB_INDEX_DATA* proto)
{
    CHAR_DATA* mob = create_mobile(proto);
    mob->off_flags |= OFF_ASSIST_VNUM;
    give_stamina(mob);
    mob->put_in_room(room, false);
    return mob;
}

int helpers_fighting(const std::vector<Fight>& fights)
{
    int count = 0;
    for (const Fight& f : fights)
        count += f.helper->fighting != nullptr;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    int passes = 400;
    int count = 32;
    if (!read_count_options(argc, argv, "assist_bench", {{"--passes", &passes, 1}, {"--fights", &count, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    MOB_INDEX_DATA* proto = get_mob_index(MOBILE);
    if (!proto) {
        fprintf(stderr, "the mobile %d is missing\n", MOBILE);
        return 1;
    }

    auto pass = [] {
        FIGHTS::instance().update();
        assist_update();
    };
    const PassCost idle = time_passes(passes, pass);

    AREA_DATA* area = bench_area("Assist bench", "Арен|а|ы|е|у|ой|е", FIRST_VNUM, count);

    std::vector<Fight> fights;
    for (int i = 0; i < count; ++i) {
        ROOM_INDEX_DATA* room = create_room(area, FIRST_VNUM + i);
        room->sector = SECT_FIELD;
        Fight f{knight_in(room, i), helper_in(room, proto), helper_in(room, proto)};
        begin_fighting(f.holder, f.player);
        f.player->comm |= COMM_MULTIATTACK | COMM_CRUSHVICT;
        f.holder->comm |= COMM_CRUSHAGGR;
        fights.push_back(f);
    }

    int joined = 0;
    auto leave = [&](int) {
        for (const Fight& f : fights)
            if (f.helper->fighting)
                leave_fight(f.helper);
    };
    const PassCost busy = time_passes(passes, [&] {
        pass();
        joined += helpers_fighting(fights);
    }, leave);
    leave(0);
    const PassCost assists = time_passes(passes, [] { assist_update(); }, leave);
    const int joined_alone = helpers_fighting(fights);

    int going = 0;
    for (const Fight& f : fights)
        going += f.player->fighting != nullptr && f.holder->fighting == f.player;

    fprintf(figures, "%d fights (a knight against two helping mobiles); %d passes each\n", count, passes);
    print_pass_cost(figures, "pass (round + assists) without fights", idle);
    print_pass_cost(figures, "pass (round + assists) with the fights", busy);
    print_pass_cost(figures, "assist run alone, every helper joining", assists);
    fprintf(figures, "  helpers joined per pass: %.1f of %d\n", double(joined) / passes, count);
    fprintf(figures, "  fights still going after the passes: %d\n", going);
    fclose(figures);
    return going == count && joined == passes * count && joined_alone == count ? 0 : 1;
}
