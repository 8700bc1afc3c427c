// Games benchmark: boots a copy of the shipped world in this process and
// times three passes with no game running and again with three running test
// games that answer every question the world asks them (attacks, moves,
// skills, aggression, deaths): the mobile update, a walker stepping round the
// loop north of the temple square (a step a pass), and a fight round of 32
// fights behind the stable. Prints each pass's CPU time as a fraction of the
// 250 ms pulse.
//
//   games_bench [--passes N]   (default 400)
#include <cstdio>
#include <cstring>
#include <vector>

#include "act_move.h"
#include "db.h"
#include "fight.h"
#include "game.h"
#include "in_process_bench.h"
#include "mem.h"
#include "services.h"
#include "update.h"

namespace {

constexpr int LOOP[] = {3056, 3057, 3058, 3059, 3060, 3062, 3061, 3063};
// The way from each room of the loop to the next: north, north, east, east,
// south, south, west, west.
constexpr int WAY[] = {0, 0, 1, 1, 2, 2, 3, 3};
constexpr int FIGHT_ROOMS[] = {3071, 3072, 3073};
constexpr int FIGHTERS[] = {3005, 3006, 3007};
constexpr int FIGHT_PAIRS = 32;
constexpr int STAMINA = 1000000;

// A game that is asked everything and holds nobody back.
struct AskedGame : GAME {
    const char* name() const override { return "bench"; }
    const char* russian_name() const override { return "замер"; }
    const char* tag() const override { return "{C[ЗАМЕР]"; }
    void tick() override {}
    void finish() override { GameManager::instance().remove(this); }
    void info(CHAR_DATA*) override {}
    void join(CHAR_DATA*, const char*) override {}
    void leave(CHAR_DATA*) override {}
    GAME* spawn() override { return nullptr; }
    void on_move(CHAR_DATA*) override { ++questions; }
    int may_attack(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) override
    {
        ++questions;
        return -1;
    }
    bool allows_skill(CHAR_DATA*, CHAR_DATA*, int) override
    {
        ++questions;
        return true;
    }
    bool is_unrestricted(CHAR_DATA*) override
    {
        ++questions;
        return true;
    }
    bool boosts_damage(CHAR_DATA*) override
    {
        ++questions;
        return false;
    }
    bool claims_mob_index(MOB_INDEX_DATA*) override
    {
        ++questions;
        return false;
    }
    bool is_participant(CHAR_DATA*) override
    {
        ++questions;
        return false;
    }
    long questions = 0;
};

Service* fight_service()
{
    for (Service* s : get_service_list())
        if (s->description && !strcmp(s->description, "Бои"))
            return s;
    return nullptr;
}

struct Scene {
    CHAR_DATA* walker = nullptr;
    std::vector<ROOM_INDEX_DATA*> loop;
    std::vector<std::pair<CHAR_DATA*, CHAR_DATA*>> fights;
    size_t step = 0;
};

// A pair that broke off (one fled) fights again in its room.
void keep_fighting(Scene& scene)
{
    for (size_t i = 0; i < scene.fights.size(); ++i) {
        auto [first, second] = scene.fights[i];
        ROOM_INDEX_DATA* room = get_room_index(FIGHT_ROOMS[i % std::size(FIGHT_ROOMS)]);
        for (CHAR_DATA* fighter : {first, second})
            fighter->hit = fighter->max_hit;
        if (first->fighting == second && second->fighting == first)
            continue;
        for (CHAR_DATA* fighter : {first, second}) {
            cease_fighting(fighter);
            if (fighter->in_room != room)
                fighter->put_in_room(room, true);
        }
        begin_fighting(first, second);
    }
}

void passes(FILE* figures, const char* when, Scene& scene, Service& fights, int count)
{
    fprintf(figures, "%s:\n", when);
    print_pass_cost(figures, "mobile update", time_passes(count, MobileUpdate));
    print_pass_cost(figures, "a step round the loop", time_passes(count, [&] {
                        scene.walker->move = scene.walker->max_move;
                        Do_move(scene.walker, WAY[scene.step++ % std::size(WAY)], 0, nullptr);
                    }));
    print_pass_cost(figures, "fight round", time_passes(count, [&] { fights.run(); },
                                                          [&](int) { keep_fighting(scene); }));
}

} // namespace

int main(int argc, char** argv)
{
    int count = 400;
    if (!read_count_options(argc, argv, "games_bench", {{"--passes", &count, 1}}))
        return 2;
    ServerProcess run_directory;
    FILE* figures = boot_shipped_world_quietly(run_directory);
    if (!figures)
        return 1;
    Service* fights = fight_service();
    Scene scene;
    for (int vnum : LOOP)
        if (ROOM_INDEX_DATA* room = get_room_index(vnum))
            scene.loop.push_back(room);
    if (!fights || scene.loop.size() != std::size(LOOP)) {
        fprintf(stderr, "no fight service or the loop north of the square is missing\n");
        return 1;
    }
    scene.walker = bench_player(scene.loop[0], 1, "Walker", "Ходок||а|у|а|ом|е", 0, 30, 18);
    for (int i = 0; i < FIGHT_PAIRS; ++i) {
        ROOM_INDEX_DATA* room = get_room_index(FIGHT_ROOMS[i % std::size(FIGHT_ROOMS)]);
        MOB_INDEX_DATA* one = get_mob_index(FIGHTERS[i % std::size(FIGHTERS)]);
        MOB_INDEX_DATA* other = get_mob_index(FIGHTERS[(i + 1) % std::size(FIGHTERS)]);
        if (!room || !one || !other)
            return 1;
        CHAR_DATA* first = create_mobile(one);
        CHAR_DATA* second = create_mobile(other);
        for (CHAR_DATA* fighter : {first, second}) {
            fighter->perm_hit = STAMINA;
            fighter->recalc();
            fighter->put_in_room(room, true);
        }
        begin_fighting(first, second);
        scene.fights.emplace_back(first, second);
    }

    passes(figures, "no game running", scene, *fights, count);
    std::vector<AskedGame*> games;
    for (int i = 0; i < 3; ++i) {
        games.push_back(new AskedGame);
        GameManager::instance().add(games.back());
    }
    passes(figures, "three running games answering every question", scene, *fights, count);
    long questions = 0;
    for (AskedGame* game : games)
        questions += game->questions;
    int going = 0;
    for (auto& [first, second] : scene.fights)
        going += first->valid && first->fighting == second;
    fprintf(figures, "  questions the games answered: %ld; fights going: %d of %d; walker at %d\n", questions, going,
            FIGHT_PAIRS, scene.walker->in_room ? scene.walker->in_room->vnum : 0);
    fclose(figures);
    return questions > 0 ? 0 : 1;
}
