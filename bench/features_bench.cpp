// Features benchmark: boots a copy of the shipped world in this process and
// spreads 2,000 mobiles with features over its rooms: casters and breathers
// fighting one another in pairs, janitors with trash lying at their feet and
// guards. Then times the mobile update ("Быстрые действия мобов"), which runs
// every mobile's features, update by update. Prints the CPU time of an
// update as a fraction of the 250 ms pulse, beside the same update over the
// shipped world alone, and the dearest update.
//
//   features_bench [--updates N] [--mobiles N]   (defaults 1000 and 2000)
//
// Before each update, outside the timing, the fighters get their hit
// points, mana and readiness back (a spell's lag would otherwise keep a
// caster idle for the rest of the run), the janitors drop what they picked
// up and each janitor's room is given trash again.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "db.h"
#include "fight.h"
#include "in_process_bench.h"
#include "level_stats.h"
#include "mem.h"
#include "objects.h"
#include "service_standins.h"
#include "update.h"
#include "util.h"

namespace {

// A shipped mobile whose race, sex and texts the bench's mobiles borrow.
constexpr int BASE_MOBILE = 3005;
constexpr int FIRST_VNUM = 3900;
constexpr int FIGHTER_LEVEL = 30;
constexpr int STAMINA = 1000000;
constexpr int MANA = 1000;

const char* const CASTERS[] = {"spec_cast_cleric", "spec_cast_mage", "spec_cast_undead", "spec_cast_judge"};
const char* const BREATHERS[] = {"spec_breath_any",   "spec_breath_acid", "spec_breath_fire",
                                 "spec_breath_frost", "spec_breath_gas",  "spec_breath_lightning"};

int next_vnum = FIRST_VNUM;

MOB_INDEX_DATA* make_prototype(const MOB_INDEX_DATA* base, const char* feature, int level)
{
    while (get_mob_index(next_vnum))
        ++next_vnum;
    MOB_INDEX_DATA* proto = NEW_RECORD MOB_INDEX_DATA;
    proto->vnum = next_vnum++;
    proto->area = base->area;
    proto->race = base->race;
    proto->sex = base->sex;
    proto->level = level;
    replace_string(proto->name, base->name);
    replace_string(proto->short_descr, base->short_descr);
    replace_string(proto->long_descr, base->long_descr);
    set_proto_stats_from_level(proto);
    index_add_mob(proto);
    proto->specials.add(feature);
    proto->specials.setup_all(proto);
    return proto;
}

// The rooms the mobile update visits (not the idle room, not the mansion).
std::vector<ROOM_INDEX_DATA*> world_rooms()
{
    std::vector<ROOM_INDEX_DATA*> rooms;
    for_each_room([&](ROOM_INDEX_DATA* room) {
        if (room->vnum != ROOM_VNUM_IDLE && (!mansion_area || room->area != mansion_area))
            rooms.push_back(room);
    });
    return rooms;
}

OBJ_INDEX_DATA* trash_prototype()
{
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (proto->item_type == ITEM_TRASH && (proto->wear_flags & ITEM_TAKE))
                return proto;
    return nullptr;
}

int trash_in(ROOM_INDEX_DATA* room, OBJ_INDEX_DATA* trash)
{
    int count = 0;
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
        count += obj->prototype == trash;
    return count;
}

struct Crowd {
    std::vector<CHAR_DATA*> everyone;
    std::vector<std::pair<CHAR_DATA*, CHAR_DATA*>> fights;
    std::vector<CHAR_DATA*> janitors;
    std::map<ROOM_INDEX_DATA*, int> janitors_in_room;
    OBJ_INDEX_DATA* trash = nullptr;
    int picked_up = 0;
};

// Untimed: what one update used up comes back. Breath and earthquakes
// also reach the janitors and guards standing by.
void restore(Crowd& crowd)
{
    for (CHAR_DATA* mob : crowd.everyone) {
        mob->hit = mob->max_hit;
        mob->mana = mob->max_mana;
        mob->wait = 0;
    }
    for (auto& [first, second] : crowd.fights) {
        if (!first->fighting)
            begin_fighting(first, second);
        if (!second->fighting)
            begin_fighting(second, first);
    }
    for (CHAR_DATA* janitor : crowd.janitors)
        while (janitor->valid && janitor->carrying) {
            ++crowd.picked_up;
            destroy_object(janitor->carrying);
        }
    for (auto& [room, janitors] : crowd.janitors_in_room)
        for (int lying = trash_in(room, crowd.trash); lying < janitors; ++lying)
            if (OBJ_DATA* obj = create_object(crowd.trash, 0, false))
                obj->into_room(room);
}

int fights_going(const Crowd& crowd)
{
    int going = 0;
    for (const auto& [first, second] : crowd.fights)
        going += first->valid && second->valid && first->fighting == second;
    return going;
}

} // namespace

int main(int argc, char** argv)
{
    int updates = 1000;
    int mobiles = 2000;
    if (!read_count_options(argc, argv, "features_bench", {{"--updates", &updates, 1}, {"--mobiles", &mobiles, 4}}))
        return 2;

    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;

    const PassCost shipped = time_passes(updates, MobileUpdate);

    const MOB_INDEX_DATA* base = get_mob_index(BASE_MOBILE);
    const std::vector<ROOM_INDEX_DATA*> rooms = world_rooms();
    Crowd crowd;
    crowd.trash = trash_prototype();
    if (!base || rooms.empty() || !crowd.trash) {
        fprintf(stderr, "the shipped world lacks the mobile %d, rooms or a takeable trash prototype\n", BASE_MOBILE);
        return 1;
    }

    std::vector<MOB_INDEX_DATA*> casters;
    for (const char* feature : CASTERS)
        casters.push_back(make_prototype(base, feature, FIGHTER_LEVEL));
    std::vector<MOB_INDEX_DATA*> breathers;
    for (const char* feature : BREATHERS)
        breathers.push_back(make_prototype(base, feature, FIGHTER_LEVEL));
    MOB_INDEX_DATA* janitor_proto = make_prototype(base, "spec_janitor", 10);
    MOB_INDEX_DATA* guard_proto = make_prototype(base, "spec_guard", 20);

    // A quarter each: casters, breathers (their opponents), janitors, guards.
    const int pairs = mobiles / 4;
    const int janitors = mobiles / 4;
    const int guards = mobiles - 2 * pairs - janitors;
    size_t next_room = 0;
    // Hit points to outlast the run, whatever lands on them.
    auto place = [&](MOB_INDEX_DATA* proto, ROOM_INDEX_DATA* room) {
        CHAR_DATA* mob = create_mobile(proto);
        mob->perm_hit = STAMINA;
        mob->perm_mana = MANA;
        mob->recalc();
        mob->put_in_room(room, true);
        crowd.everyone.push_back(mob);
        return mob;
    };
    for (int i = 0; i < pairs; ++i) {
        ROOM_INDEX_DATA* room = rooms[next_room++ % rooms.size()];
        CHAR_DATA* caster = place(casters[size_t(i) % casters.size()], room);
        CHAR_DATA* breather = place(breathers[size_t(i) % breathers.size()], room);
        crowd.fights.emplace_back(caster, breather);
    }
    for (int i = 0; i < janitors; ++i) {
        ROOM_INDEX_DATA* room = rooms[next_room++ % rooms.size()];
        crowd.janitors.push_back(place(janitor_proto, room));
        ++crowd.janitors_in_room[room];
    }
    for (int i = 0; i < guards; ++i)
        place(guard_proto, rooms[next_room++ % rooms.size()]);
    restore(crowd);
    const int started = fights_going(crowd);
    crowd.picked_up = 0;

    const PassCost busy = time_passes(updates, MobileUpdate, [&](int i) {
        if (i > 0)
            restore(crowd);
    });
    restore(crowd);

    fprintf(figures,
            "%d mobiles with features over %zu rooms: %d casters fighting as many breathers, %d janitors, %d guards; "
            "%d mobile updates\n",
            2 * pairs + janitors + guards, rooms.size(), pairs, janitors, guards, updates);
    print_pass_cost(figures, "mobile update of the shipped world", shipped);
    print_pass_cost(figures, "mobile update with the crowd", busy);
    fprintf(figures, "  CPU per mobile with features and update: %.3f us (%.2e of the pulse)\n",
            busy.mean * 1e6 / mobiles, busy.mean / mobiles / PULSE_SECONDS);
    fprintf(figures, "  fights started: %d of %d; still going after the updates: %d\n", started, pairs,
            fights_going(crowd));
    fprintf(figures, "  trash picked up by the janitors: %d (%.2f an update)\n", crowd.picked_up,
            double(crowd.picked_up) / updates);
    fclose(figures);
    // Every mobile asked for stood in the world through the run.
    int standing = 0;
    for (CHAR_DATA* mob : crowd.everyone)
        standing += mob->valid;
    return started == pairs && standing == mobiles ? 0 : 1;
}
