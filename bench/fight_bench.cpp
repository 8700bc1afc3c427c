// Fight benchmark: boots a copy of the shipped world in this process, lets
// the mobiles of the rooms behind the stable fight one another in 32
// simultaneous fights with real damage, each fighter given hit points
// enough to outlast the run, and times the service "Бои" that plays one
// round of every fight. Prints the CPU time of a round pass as a fraction
// of the 250 ms pulse, beside the same pass with no fight, the dearest
// pass, the CPU per fight round, the hit points lost and how many fights
// were still going at the end of each pass. Mobiles fighting mobiles give
// up and flee now and then: a pair that broke off is put back in its room
// and set fighting again before the next pass, outside the time, so that
// every pass plays as many fights.
//
// A second run sets the class powers on the blows: vagrants made ninjas
// (in vorpal stance, a sharpened dagger in hand, fading), shelled turtles
// and lycanthropes with a double fight one another in as many fights, in
// the same rooms, once the first run's fighters have gone.
//
//   fight_bench [--rounds N] [--fights N]   (defaults 400 and 32)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "affects.h"
#include "db.h"
#include "fight.h"
#include "forms.h"
#include "in_process_bench.h"
#include "mem.h"
#include "objects.h"
#include "skills.h"
#include "service_standins.h"
#include "services.h"

namespace {

// The rooms behind the stable and the mobiles that live there.
constexpr int ROOMS[] = {3071, 3072, 3073};
constexpr int MOBILES[] = {3005, 3006, 3007};
// Far more than a few hundred rounds of these mobiles' blows take.
constexpr int STAMINA = 1000000;

// The second run's fighters: the town's vagrant as a ninja, the turtle and
// the dragon of the forms' bodies.
constexpr int NINJA_MOBILE = 3005;
constexpr int TURTLE_MOBILE = FORM_FIRST_VNUM + 20;
constexpr int LYCANTHROPE_MOBILE = FORM_FIRST_VNUM + 5;
// The stable's dagger, sharpened to a needle in the ninja's hand.
constexpr int NINJA_DAGGER = 3028;
// The mobile ability bit of fading away from attacks.
constexpr int64_t FADING = 0x40;

enum class Kind { ninja, turtle, lycanthrope };
constexpr Kind KINDS[] = {Kind::ninja, Kind::turtle, Kind::lycanthrope};

struct Pair {
    CHAR_DATA* first;
    CHAR_DATA* second;
    ROOM_INDEX_DATA* room;
};

Service* fight_service()
{
    for (Service* s : get_service_list())
        if (s->description && !strcmp(s->description, "Бои"))
            return s;
    return nullptr;
}

void give_stamina(CHAR_DATA* ch)
{
    ch->perm_hit = STAMINA;
    ch->recalc();
    ch->hit = ch->max_hit;
}

CHAR_DATA* plain_fighter(int index)
{
    MOB_INDEX_DATA* proto = get_mob_index(MOBILES[size_t(index) % std::size(MOBILES)]);
    return proto ? create_mobile(proto) : nullptr;
}

CHAR_DATA* powered_fighter(int index)
{
    const Kind kind = KINDS[size_t(index) % std::size(KINDS)];
    const int vnum = kind == Kind::ninja ? NINJA_MOBILE : kind == Kind::turtle ? TURTLE_MOBILE : LYCANTHROPE_MOBILE;
    MOB_INDEX_DATA* proto = get_mob_index(vnum);
    if (!proto)
        return nullptr;
    CHAR_DATA* ch = create_mobile(proto);
    switch (kind) {
    case Kind::ninja:
        ch->act |= ACT_NINJA;
        ch->comm |= COMM_VORPAL;
        ch->off_flags |= FADING;
        if (OBJ_INDEX_DATA* dagger_proto = get_obj_index(NINJA_DAGGER)) {
            OBJ_DATA* dagger = create_object(dagger_proto, 0, false);
            dagger->value[4] |= WEAPON_VORPAL;
            dagger->give_to(ch);
            equip_char(dagger, WEAR_WIELD);
        }
        break;
    case Kind::turtle:
        ch->comm |= COMM_SHELL;
        break;
    case Kind::lycanthrope:
        ch->act |= ACT_LYCANTHROPE;
        char_add_affect(ch, JOIN_STRONGER, gsn_double, AFFECT_FROM_SKILL, -1, ch->level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_DOUBLE)}});
        break;
    }
    return ch;
}

// The fights of the pairs, the index's fighter against the next one's, in
// the rooms in turn; empty when a room or a fighter is missing.
template <typename Make>
std::vector<Pair> start_fights(int fights, Make make)
{
    std::vector<Pair> pairs;
    for (int i = 0; i < fights; ++i) {
        ROOM_INDEX_DATA* room = get_room_index(ROOMS[size_t(i) % std::size(ROOMS)]);
        CHAR_DATA* first = make(i);
        CHAR_DATA* second = make(i + 1);
        if (!room || !first || !second)
            return {};
        for (CHAR_DATA* fighter : {first, second}) {
            give_stamina(fighter);
            fighter->put_in_room(room, true);
        }
        begin_fighting(first, second);
        pairs.push_back({first, second, room});
    }
    return pairs;
}

int fights_going(const std::vector<Pair>& pairs)
{
    int going = 0;
    for (const Pair& p : pairs)
        going += p.first->fighting == p.second || p.second->fighting == p.first;
    return going;
}

// A pair that broke off, one of them having fled, fights again in its room.
int restart_broken_fights(const std::vector<Pair>& pairs)
{
    int restarted = 0;
    for (const Pair& p : pairs) {
        if (p.first->fighting == p.second && p.second->fighting == p.first)
            continue;
        for (CHAR_DATA* fighter : {p.first, p.second}) {
            cease_fighting(fighter);
            if (fighter->in_room != p.room)
                fighter->put_in_room(p.room, true);
        }
        begin_fighting(p.first, p.second);
        ++restarted;
    }
    return restarted;
}

// The pairs leave their rooms, so that the next run's fights are alone
// there.
void end_fights(const std::vector<Pair>& pairs)
{
    for (const Pair& p : pairs)
        for (CHAR_DATA* fighter : {p.first, p.second}) {
            cease_fighting(fighter);
            fighter->remove_from_room(true);
        }
}

struct Run {
    int started = 0;
    PassCost cost;
    double going = 0; // fights going at the end of a pass, on average
    int restarted = 0;
    int64_t lost = 0;
};

Run run_fights(Service& service, int rounds, const std::vector<Pair>& pairs)
{
    Run run;
    run.started = fights_going(pairs);
    int64_t going = 0;
    run.cost = time_passes(
        rounds, [&] { service.run(); },
        [&](int i) {
            if (i > 0) {
                going += fights_going(pairs);
                run.restarted += restart_broken_fights(pairs);
            }
        });
    going += fights_going(pairs);
    run.going = double(going) / rounds;
    // What the blows took, so that a run without damage shows.
    for (const Pair& p : pairs)
        for (const CHAR_DATA* fighter : {p.first, p.second})
            run.lost += fighter->max_hit - fighter->hit;
    return run;
}

void print_run(FILE* out, const char* what, const Run& run, int rounds)
{
    const int per = std::max(run.started, 1);
    print_pass_cost(out, what, run.cost);
    fprintf(out, "  CPU per fight round: %.4f ms (%.6f of the pulse)\n", run.cost.mean * 1000 / per,
            run.cost.mean / per / PULSE_SECONDS);
    fprintf(out, "  hit points lost by the fighters: %lld (%.1f a fighter a round)\n", (long long)run.lost,
            double(run.lost) / (2.0 * per * rounds));
    fprintf(out, "  fights going at the end of a pass: %.1f on average; broken off by a flee and restarted: %d\n",
            run.going, run.restarted);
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
    const PassCost idle = time_passes(rounds, [&] { service->run(); });

    const std::vector<Pair> plain = start_fights(fights, plain_fighter);
    if (plain.empty()) {
        fprintf(stderr, "the rooms behind the stable or their mobiles are missing\n");
        return 1;
    }
    const Run mobiles = run_fights(*service, rounds, plain);
    end_fights(plain);

    const std::vector<Pair> powered = start_fights(fights, powered_fighter);
    if (powered.empty()) {
        fprintf(stderr, "the vagrant, the turtle or the dragon is missing\n");
        return 1;
    }
    const Run powers = run_fights(*service, rounds, powered);

    fprintf(figures, "%d fights started (%d asked for); %d round passes each, blows dealing real damage\n",
            mobiles.started, fights, rounds);
    print_pass_cost(figures, "round pass without fights", idle);
    print_run(figures, "round pass with the fights", mobiles, rounds);
    fprintf(figures, "%d fights of ninjas (vorpal stance, sharpened dagger, fading), shelled turtles and doubled "
                     "lycanthropes started\n",
            powers.started);
    print_run(figures, "round pass with the powered fights", powers, rounds);
    fclose(figures);
    const bool sound = mobiles.started == fights && powers.started == fights && mobiles.lost > 0 && powers.lost > 0;
    return sound ? 0 : 1;
}
