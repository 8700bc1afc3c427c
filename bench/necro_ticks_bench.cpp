// Disease ticks benchmark: boots a copy of the shipped world in this process
// and adds a ring of 100 rooms, in each 10 mobiles (1,000 in all) that carry
// necro contagion, plague, poison and upas. One pass is one tick of their
// hourly harm: contagion_tick and poison_tick for each of them, as the
// character update calls them. Prints the CPU time of a pass as a fraction
// of the 250 ms pulse, and the dearest pass.
//
//   necro_ticks_bench [--passes N] [--sufferers N]   (defaults 200 and 1000)
//
// Before each pass, outside the timing, everybody is made whole again and
// the four illnesses are given back their first hour, so that nobody dies
// and every pass does the same work: coughing, spreading to the neighbours
// (who already carry it all), one of the fever's four blows, the plague's,
// the poison's and the upas's harm.

#include <cstdio>
#include <vector>

#include "affects.h"
#include "db.h"
#include "in_process_bench.h"
#include "mem.h"
#include "necros.h"
#include "skills.h"
#include "util.h"

namespace {

constexpr int FIRST_VNUM = 830000;
constexpr int PER_ROOM = 10;
// The vagrant behind the stable.
constexpr int BODY = 3005;
constexpr int STAMINA = 1000000;
constexpr int EAST = 1;
constexpr int WEST = 3;
constexpr int ILLNESS_LEVEL = 30;

struct Illness {
    int* skill;
    uint64_t bit;
    int ticks;
};
const Illness illnesses[] = {
    {&gsn_necro_contagion, AFF_PLAGUE, 9},
    {&gsn_plague, AFF_PLAGUE, 9},
    {&gsn_poison, AFF_POISON, 10},
    {&gsn_upas, AFF_POISON, 10},
};

// Whole again, each illness in its first hour.
void make_ill_again(CHAR_DATA* ch)
{
    for (const Illness& illness : illnesses) {
        const int at = ch->affected.find(*illness.skill);
        if (at < 0) {
            ch->affected.add_group(JOIN_STRONGER, *illness.skill, AFFECT_FROM_SPELL, illness.ticks * PULSES_PER_TICK,
                                   ILLNESS_LEVEL, {{APPLY_AFFECT_BITS, int64_t(illness.bit)}});
            continue;
        }
        for (AFFECT& af : ch->affected)
            if (af.type == *illness.skill)
                af.duration = illness.ticks * PULSES_PER_TICK;
    }
    ch->recalc();
    ch->hit = ch->max_hit;
    ch->mana = ch->max_mana;
    ch->move = ch->max_move;
    ch->daze = 0;
}

} // namespace

int main(int argc, char** argv)
{
    int passes = 200;
    int sufferers = 1000;
    if (!read_count_options(argc, argv, "necro_ticks_bench",
                            {{"--passes", &passes, 1}, {"--sufferers", &sufferers, PER_ROOM}}))
        return 2;
    const int rooms = (sufferers + PER_ROOM - 1) / PER_ROOM;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    MOB_INDEX_DATA* body = get_mob_index(BODY);
    if (!body) {
        fprintf(stderr, "the mobile %d is missing\n", BODY);
        return 1;
    }

    AREA_DATA* area = bench_area("Sickrooms bench", "Лазарет||а|у||ом|е", FIRST_VNUM, rooms);
    std::vector<ROOM_INDEX_DATA*> ring;
    for (int i = 0; i < rooms; ++i) {
        ROOM_INDEX_DATA* room = create_room(area, FIRST_VNUM + i);
        room->sector = SECT_FIELD;
        ring.push_back(room);
    }
    for (int i = 0; i < rooms; ++i) {
        ROOM_INDEX_DATA* next = ring[size_t((i + 1) % rooms)];
        NEW_RECORD EXIT_DATA(ring[size_t(i)], EAST, next, 0);
        NEW_RECORD EXIT_DATA(next, WEST, ring[size_t(i)], 0);
    }
    std::vector<CHAR_DATA*> sick;
    for (int i = 0; i < sufferers; ++i) {
        CHAR_DATA* mob = create_mobile(body);
        mob->perm_hit = STAMINA;
        mob->level = ILLNESS_LEVEL;
        mob->put_in_room(ring[size_t(i / PER_ROOM)], false);
        make_ill_again(mob);
        sick.push_back(mob);
    }

    auto one_tick = [&] {
        for (CHAR_DATA* ch : sick) {
            if (ch->affected_by & AFF_PLAGUE)
                contagion_tick(ch);
            if (ch->valid && (ch->affected_by & AFF_POISON))
                poison_tick(ch);
        }
    };
    const PassCost cost = time_passes(passes, one_tick, [&](int) {
        for (CHAR_DATA* ch : sick)
            make_ill_again(ch);
    });

    int alive = 0;
    for (CHAR_DATA* ch : sick)
        alive += ch->valid && ch->in_room;
    fprintf(figures, "%d ticks of the hourly harm over %d mobiles with contagion, plague, poison and upas\n", passes,
            sufferers);
    print_pass_cost(figures, "one tick of contagion_tick and poison_tick for each", cost);
    fprintf(figures, "  after the runs: %d of them alive\n", alive);
    fclose(figures);
    return alive == sufferers ? 0 : 1;
}
