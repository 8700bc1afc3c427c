// Fight benchmark: boots a copy of the shipped world in this process, lets
// the mobiles of the rooms behind the stable fight one another in 32
// simultaneous fights with real damage, each fighter given hit points
// enough to outlast the run, and times the service "Бои" that plays one
// round of every fight. Prints the CPU time of a round pass as a fraction
// of the 250 ms pulse, beside the same pass with no fight, the dearest
// pass, the CPU per fight round, the hit points lost and how many fights
// are still going at the end.
//
//   fight_bench [--rounds N] [--fights N]   (defaults 400 and 32)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db.h"
#include "fight.h"
#include "in_process_bench.h"
#include "mem.h"
#include "service_standins.h"
#include "services.h"

namespace {

// The rooms behind the stable and the mobiles that live there.
constexpr int ROOMS[] = {3071, 3072, 3073};
constexpr int MOBILES[] = {3005, 3006, 3007};
// Far more than a few hundred rounds of these mobiles' blows take.
constexpr int STAMINA = 1000000;

Service* fight_service()
{
    for (Service* s : get_service_list())
        if (s->description && !strcmp(s->description, "Бои"))
            return s;
    return nullptr;
}

PassCost time_rounds(Service& service, int rounds)
{
    return time_passes(rounds, [&] { service.run(); });
}

int fights_going()
{
    int fighters = 0;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->fighting)
            ++fighters;
    return fighters / 2;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 400;
    int fights = 32;
    if (!read_count_options(argc, argv, "fight_bench", {{"--rounds", &rounds, 1}, {"--fights", &fights, 1}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;

    Service* service = fight_service();
    if (!service) {
        fprintf(stderr, "no fight service\n");
        return 1;
    }
    const PassCost idle = time_rounds(*service, rounds);

    for (int i = 0; i < fights; ++i) {
        ROOM_INDEX_DATA* room = get_room_index(ROOMS[size_t(i) % std::size(ROOMS)]);
        MOB_INDEX_DATA* first = get_mob_index(MOBILES[size_t(i) % std::size(MOBILES)]);
        MOB_INDEX_DATA* second = get_mob_index(MOBILES[size_t(i + 1) % std::size(MOBILES)]);
        if (!room || !first || !second) {
            fprintf(stderr, "the rooms behind the stable are missing\n");
            return 1;
        }
        CHAR_DATA* attacker = create_mobile(first);
        CHAR_DATA* victim = create_mobile(second);
        for (CHAR_DATA* fighter : {attacker, victim}) {
            fighter->perm_hit = STAMINA;
            fighter->recalc();
            fighter->hit = fighter->max_hit;
        }
        attacker->put_in_room(room, true);
        victim->put_in_room(room, true);
        begin_fighting(attacker, victim);
    }
    const int started = fights_going();
    const PassCost busy = time_rounds(*service, rounds);
    const int going = fights_going();
    const int per = std::max(started, 1);

    // What the blows took, so that a run without damage shows.
    int64_t lost = 0;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->fighting)
            lost += ch->max_hit - ch->hit;

    fprintf(figures, "%d fights started (%d asked for); %d round passes each, blows dealing real damage\n", started,
            fights, rounds);
    print_pass_cost(figures, "round pass without fights", idle);
    print_pass_cost(figures, "round pass with the fights", busy);
    fprintf(figures, "  CPU per fight round: %.4f ms (%.6f of the pulse)\n", busy.mean * 1000 / per,
            busy.mean / per / PULSE_SECONDS);
    fprintf(figures, "  hit points lost by the fighters: %lld (%.1f a fighter a round)\n", (long long)lost,
            double(lost) / (2.0 * per * rounds));
    fprintf(figures, "  fights still going after the passes: %d\n", going);
    fclose(figures);
    return started == fights && going == fights && lost > 0 ? 0 : 1;
}
