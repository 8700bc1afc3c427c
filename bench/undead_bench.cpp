// Undead servants benchmark: boots a copy of the shipped world in this
// process and adds a ring of 8 rooms, in each a necromancer with 8 servants
// of the ranks ghost to lich (64 servants), raised from the vagrant behind
// the stable, and two horses given hit points to outlast the run. Every
// servant holds the queued orders its rank allows: a "do" order, kills,
// blinding, backstabs, trips, bashes, disarms and heals aimed at the horses
// or its master, and the ghosts and ghouls hunt the horse of the next room;
// from the wraith on they keep their protective spells up. Then the
// servants' service ("Действия некропетов") runs every pulse for 60 s of
// game time (--seconds N). Prints its CPU time as a fraction of the 250 ms
// pulse, beside the same service over the shipped world alone, and the
// dearest run.
//
//   undead_bench [--seconds N] [--masters N]   (defaults 60 and 8)
//
// Before each run, outside the timing, the rest of the pulse happens as the
// game loop would make it: wait states run down, and every 12 pulses a
// combat round is fought. The masters stay active (their idle timers are
// reset, as their typing would) and a little hurt, so that the heal orders
// have work; everybody else gets his hit points back, so that nobody dies.
// Every 10 s each master speaks to his servants again: a servant that
// carried out its "do" order gets it again (a "do" order takes the whole
// turn while it lasts), and the spellcasters are told to look to their
// spells again.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "affects.h"
#include "db.h"
#include "fight.h"
#include "fight_death.h"
#include "group.h"
#include "in_process_bench.h"
#include "mem.h"
#include "necros.h"
#include "update.h"
#include "util.h"

namespace {

constexpr int FIRST_VNUM = 820000;
// The vagrant behind the stable, the servants' bodies, and the temple's
// horse, their quarry.
constexpr int BODY = 3005;
constexpr int QUARRY = 3000;
constexpr int SERVANTS_PER_MASTER = 8;
constexpr int FIRST_RANK = UNDEAD_RANKS - SERVANTS_PER_MASTER; // the ghost
constexpr int LEVEL = 50;
constexpr int STAMINA = 1000000;
constexpr int MANA = 5000;
constexpr int ROUND_PULSES = 12;
constexpr int REMINDER_PULSES = 40;
const char* const DO_ORDER = "look,exits";
// The exits' directions.
constexpr int EAST = 1;
constexpr int WEST = 3;

struct Post {
    ROOM_INDEX_DATA* room;
    CHAR_DATA* master;
    std::vector<CHAR_DATA*> servants;
    std::vector<CHAR_DATA*> quarry;
};

void give_stamina(CHAR_DATA* ch)
{
    ch->perm_hit = STAMINA;
    ch->recalc();
    ch->hit = ch->max_hit;
}

void queue(CHAR_DATA* servant, int kind, const char* first, CHAR_DATA* target = nullptr, const char* second = "")
{
    UNDEAD_ORDER order;
    order.kind = kind;
    order.first = first;
    order.second = second;
    order.target_id = target ? unsigned(instance_id(target)) : 0;
    servant->undead->orders.push_back(order);
}

// What a servant of the rank is told, no more orders than its rank holds.
void give_orders(CHAR_DATA* servant, int rank, CHAR_DATA* master, CHAR_DATA* next_quarry)
{
    UNDEAD_DATA* undead = servant->undead;
    undead->modes = UNDEAD_OBEYS | UNDEAD_ASSIST | UNDEAD_REPORTS;
    queue(servant, UNDEAD_ORDER_DO, DO_ORDER);
    if (rank <= 3) {
        queue(servant, UNDEAD_ORDER_HUNT, "horse", next_quarry);
        undead->modes |= UNDEAD_HUNTING;
    }
    if (rank >= 3)
        queue(servant, UNDEAD_ORDER_KILL, "horse");
    // The skills its orders need come with the special attacks, as a
    // mobile's do.
    if (rank >= 4) {
        queue(servant, UNDEAD_ORDER_DIRT, "horse");
        queue(servant, UNDEAD_ORDER_BACKSTAB, "2.horse");
        undead->modes |= UNDEAD_SPECIAL;
        servant->off_flags |= OFF_DIRT_KICK | OFF_BACKSTAB;
    }
    if (rank >= 5) {
        queue(servant, UNDEAD_ORDER_TRIP, "horse");
        queue(servant, UNDEAD_ORDER_BASH, "2.horse");
        servant->off_flags |= OFF_TRIP | OFF_BASH;
    }
    if (rank >= 6)
        undead->modes |= UNDEAD_SPELLS | UNDEAD_SPELL_UPKEEP_DUE | UNDEAD_MAGE_SPELLS | UNDEAD_CLERIC_SPELLS;
    if (rank >= 7) {
        queue(servant, UNDEAD_ORDER_DISARM, "horse");
        undead->modes |= UNDEAD_WIMPY;
        servant->off_flags |= OFF_DISARM;
    }
    if (rank >= 8)
        queue(servant, UNDEAD_ORDER_HEAL, master->name);
}

// Raised from the body and linked to its master the way the pet file links
// a loaded servant.
CHAR_DATA* servant_in(ROOM_INDEX_DATA* room, MOB_INDEX_DATA* body, CHAR_DATA* master, int rank, int index)
{
    CHAR_DATA* servant = create_mobile(body);
    UNDEAD_DATA* undead = NEW_RECORD UNDEAD_DATA;
    undead->rank = rank;
    char name[24];
    snprintf(name, sizeof name, "Mertvyak%d", index);
    undead->name = name;
    undead->servant = servant;
    undead->next = undead_list;
    undead_list = undead;
    servant->undead = undead;
    group_add_member(master, servant);
    servant->master = master;
    setup_raised_undead(servant);
    servant->level = LEVEL;
    servant->max_mana = servant->mana = MANA;
    give_stamina(servant);
    servant->put_in_room(room, false);
    return servant;
}

CHAR_DATA* quarry_in(ROOM_INDEX_DATA* room, MOB_INDEX_DATA* body)
{
    CHAR_DATA* mob = create_mobile(body);
    give_stamina(mob);
    mob->put_in_room(room, false);
    return mob;
}

bool holds_do_order(const CHAR_DATA* servant)
{
    for (const UNDEAD_ORDER& order : servant->undead->orders)
        if (order.kind == UNDEAD_ORDER_DO)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    int masters = 8;
    if (!read_count_options(argc, argv, "undead_bench", {{"--seconds", &seconds, 1}, {"--masters", &masters, 2}}))
        return 2;
    const int pulses = seconds * PULSES_PER_SECOND;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    MOB_INDEX_DATA* body = get_mob_index(BODY);
    MOB_INDEX_DATA* horse = get_mob_index(QUARRY);
    if (!body || !horse) {
        fprintf(stderr, "the mobile %d or %d is missing\n", BODY, QUARRY);
        return 1;
    }

    const PassCost shipped = time_passes(pulses, undead_update, [](int) { wait_update(); });

    AREA_DATA* area = bench_area("Undead bench", "Погост||а|у||ом|е", FIRST_VNUM, masters);
    std::vector<Post> posts;
    for (int i = 0; i < masters; ++i) {
        ROOM_INDEX_DATA* room = create_room(area, FIRST_VNUM + i);
        room->sector = SECT_FIELD;
        CHAR_DATA* master = bench_player(room, 920000000u + unsigned(i), "Necro", "Некромант||а|у|а|ом|е",
                                         ACT_NECROMANCER, LEVEL, 25);
        master->alignment = -1000;
        give_stamina(master);
        posts.push_back({room, master, {}, {quarry_in(room, horse), quarry_in(room, horse)}});
    }
    // A ring: east to the next post, west back.
    for (int i = 0; i < masters; ++i) {
        ROOM_INDEX_DATA* next = posts[size_t((i + 1) % masters)].room;
        NEW_RECORD EXIT_DATA(posts[size_t(i)].room, EAST, next, 0);
        NEW_RECORD EXIT_DATA(next, WEST, posts[size_t(i)].room, 0);
    }
    int index = 0;
    for (int i = 0; i < masters; ++i) {
        Post& post = posts[size_t(i)];
        CHAR_DATA* next_quarry = posts[size_t((i + 1) % masters)].quarry[0];
        for (int rank = FIRST_RANK; rank < UNDEAD_RANKS; ++rank) {
            CHAR_DATA* servant = servant_in(post.room, body, post.master, rank, index++);
            give_orders(servant, rank, post.master, next_quarry);
            post.servants.push_back(servant);
        }
    }

    int orders_renewed = 0;
    long fighting_seen = 0;
    auto rest_of_pulse = [&](int pulse) {
        wait_update();
        if (pulse % ROUND_PULSES == ROUND_PULSES - 1)
            FIGHTS::instance().update();
        for (Post& post : posts) {
            post.master->timer = 0;
            post.master->hit = post.master->max_hit * 3 / 4;
            for (CHAR_DATA* quarry : post.quarry)
                quarry->hit = quarry->max_hit;
            for (CHAR_DATA* servant : post.servants) {
                fighting_seen += servant->fighting != nullptr;
                servant->hit = servant->max_hit;
                servant->mana = servant->max_mana;
                if (pulse % REMINDER_PULSES != REMINDER_PULSES - 1)
                    continue;
                if (!holds_do_order(servant) && int(servant->undead->orders.size()) <= servant->undead->rank) {
                    queue(servant, UNDEAD_ORDER_DO, DO_ORDER);
                    ++orders_renewed;
                }
                if (servant->undead->modes & UNDEAD_SPELLS)
                    servant->undead->modes |= UNDEAD_SPELL_UPKEEP_DUE;
            }
        }
    };
    const PassCost busy = time_passes(pulses, undead_update, rest_of_pulse);

    int alive = 0, fighting = 0, away = 0, queued = 0;
    for (const Post& post : posts)
        for (CHAR_DATA* servant : post.servants) {
            if (!servant->valid || !servant->undead)
                continue;
            ++alive;
            fighting += servant->fighting != nullptr;
            away += servant->in_room != post.room;
            queued += int(servant->undead->orders.size());
        }

    fprintf(figures, "%d runs of the servants' service (%d s of game time) each\n", pulses, seconds);
    print_pass_cost(figures, "service over the shipped world", shipped);
    fprintf(figures, "  with %d masters and %d servants with queued orders and spell upkeep\n", masters,
            masters * SERVANTS_PER_MASTER);
    print_pass_cost(figures, "service with the servants", busy);
    fprintf(figures, "  \"do\" orders carried out and given again: %d\n", orders_renewed);
    fprintf(figures, "  servants fighting, on average over the pulses: %.1f\n", double(fighting_seen) / pulses);
    fprintf(figures, "  after the runs: %d servants, %d fighting, %d away from their masters, %d orders queued\n",
            alive, fighting, away, queued);
    fclose(figures);
    return alive == masters * SERVANTS_PER_MASTER ? 0 : 1;
}
