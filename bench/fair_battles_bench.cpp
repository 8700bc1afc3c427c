// Fair-battle side computation benchmark: the trophy's weighing of the two
// sides (the kill recorded, the sides and the other participants found, the
// kill taken back) on battles of 8 to 24 players, with the node limit lifted
// so that the search itself is timed. Prints the CPU time of one kill as a
// fraction of the 250 ms pulse, for every shape of battle and size, and the
// largest size whose dearest shape stays within a tenth of the pulse.
//
//   fair_battles_bench [--kills N] [--largest N]   (defaults 20 and 24)
//
// Shapes (P0 kills P1; every shape is one connected battle):
//   all on one  - everyone else hit P1, who hit them back;
//   two teams   - even against odd, every pair across fought both ways;
//   duels, trios - skirmishes of two or three side by side, each joined to
//                 the next by one blow;
//   fought 10%, 25%, 50%, 75% - that share of all pairs fought, drawn with a
//                 fixed seed, each player joined to an earlier one.

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fair_battles.h"
#include "quiet_console.h"
#include "util.h"

namespace {

constexpr double PULSE_SECONDS = 0.25;
constexpr double KILL_BUDGET = PULSE_SECONDS / 10;

double fair_bench_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string player(int i)
{
    return "Player" + std::to_string(i);
}

FAIR_PARTY fair_bench_party(int i)
{
    return FAIR_PARTY{player(i), "{W" + player(i) + "{x", nullptr};
}

struct Blow {
    int from;
    int to;
    int weight;
};

enum class Shape { AllOnOne, TwoTeams, Duels, Trios, Fought10, Fought25, Fought50, Fought75 };

const char* shape_name(Shape shape)
{
    switch (shape) {
    case Shape::AllOnOne:
        return "all on one";
    case Shape::TwoTeams:
        return "two teams";
    case Shape::Duels:
        return "duels";
    case Shape::Trios:
        return "trios";
    case Shape::Fought10:
        return "fought 10%";
    case Shape::Fought25:
        return "fought 25%";
    case Shape::Fought50:
        return "fought 50%";
    case Shape::Fought75:
        return "fought 75%";
    }
    return "";
}

std::vector<Blow> battle(Shape shape, int n)
{
    std::vector<Blow> blows{{0, 1, 300}};
    std::mt19937 draw(unsigned(n) * 7919u + unsigned(shape));
    std::uniform_int_distribution<int> weight(60, 400);
    auto fought = [&](int a, int b) {
        blows.push_back({a, b, weight(draw)});
        blows.push_back({b, a, weight(draw)});
    };
    switch (shape) {
    case Shape::AllOnOne:
        for (int i = 2; i < n; ++i)
            fought(i, 1);
        break;
    case Shape::TwoTeams:
        for (int a = 0; a < n; a += 2)
            for (int b = 1; b < n; b += 2)
                if (a != 0 || b != 1)
                    fought(a, b);
        break;
    case Shape::Duels:
    case Shape::Trios: {
        // Skirmishes side by side, each joined to the next by one blow.
        const int size = shape == Shape::Duels ? 2 : 3;
        for (int a = 0; a < n; ++a) {
            for (int b = a + 1; b < n && b / size == a / size; ++b)
                if (a != 0 || b != 1)
                    fought(a, b);
            if (a % size == 0 && a + size < n)
                blows.push_back({a, a + size, weight(draw)});
        }
        break;
    }
    default: {
        const int percent = shape == Shape::Fought10   ? 10
                            : shape == Shape::Fought25 ? 25
                            : shape == Shape::Fought50 ? 50
                                                       : 75;
        std::uniform_int_distribution<int> roll(1, 100);
        for (int i = 2; i < n; ++i)
            fought(i, std::uniform_int_distribution<int>(0, i - 1)(draw));
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (roll(draw) <= percent)
                    fought(a, b);
        break;
    }
    }
    return blows;
}

struct Cost {
    double mean = 0;
    double worst = 0;
    size_t killer_side = 0;
    size_t victim_side = 0;
};

// The trophy's weighing, as make_trophy does it, with the limit lifted.
Cost time_kills(const std::vector<Blow>& blows, int kills)
{
    FAIR_BATTLES battles;
    for (const Blow& b : blows)
        battles.add_relation(fair_bench_party(b.from), fair_bench_party(b.to), b.weight);
    Cost cost;
    double total = 0;
    for (int i = 0; i < kills; ++i) {
        std::vector<std::string> killer_side;
        std::vector<std::string> victim_side;
        std::vector<std::string> others;
        const double before = fair_bench_cpu_seconds();
        battles.add_relation(fair_bench_party(0), fair_bench_party(1), 101);
        battles.graphs()[0]->getGroup(player(0), player(1), killer_side, victim_side, INT_MAX);
        battles.other_participants(player(1), others, victim_side, killer_side);
        battles.add_relation(fair_bench_party(0), fair_bench_party(1), -101);
        const double spent = fair_bench_cpu_seconds() - before;
        total += spent;
        cost.worst = std::max(cost.worst, spent);
        cost.killer_side = killer_side.size();
        cost.victim_side = victim_side.size();
    }
    cost.mean = total / kills;
    return cost;
}

} // namespace

int main(int argc, char** argv)
{
    int kills = 20;
    int largest = 24;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && !strcmp(argv[i], "--kills"))
            kills = atoi(argv[++i]);
        else if (i + 1 < argc && !strcmp(argv[i], "--largest"))
            largest = atoi(argv[++i]);
        else
            kills = 0;
    }
    if (kills < 1 || largest < 8) {
        fprintf(stderr, "usage: fair_battles_bench [--kills N] [--largest N]\n");
        return 2;
    }
    // The weighing logs its battle; the lines go nowhere, their cost stays.
    bug_logging = false;
    FILE* figures = quiet_console_keep_figures();
    if (!figures)
        return 1;

    const Shape shapes[] = {Shape::AllOnOne, Shape::TwoTeams, Shape::Duels,    Shape::Trios,
                            Shape::Fought10, Shape::Fought25, Shape::Fought50, Shape::Fought75};
    fprintf(figures, "One kill's weighing, CPU per kill as a fraction of the 250 ms pulse (mean / dearest), "
                     "sides found; %d kills each\n", kills);
    int within_budget = 7;
    for (int n = 8; n <= largest; ++n) {
        fprintf(figures, "%2d players:", n);
        double dearest = 0;
        for (Shape shape : shapes) {
            const Cost cost = time_kills(battle(shape, n), kills);
            dearest = std::max(dearest, cost.worst);
            fprintf(figures, "  %s %.6f / %.6f (%zu:%zu)", shape_name(shape), cost.mean / PULSE_SECONDS,
                    cost.worst / PULSE_SECONDS, cost.killer_side, cost.victim_side);
        }
        fprintf(figures, "\n");
        fflush(figures);
        if (dearest <= KILL_BUDGET && within_budget == n - 1)
            within_budget = n;
    }
    fprintf(figures, "Largest battle whose dearest kill stays within a tenth of the pulse: %d players "
                     "(node limit in use: %d)\n", within_budget, FAIR_SIDES_NODE_LIMIT);
    return 0;
}
