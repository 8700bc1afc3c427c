// What the benchmarks that boot the shipped world in their own process
// share: the boot with its console quiet, and the CPU cost of a piece of the
// game loop, pass by pass, told as a share of the pulse.
#pragma once

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "db.h"
#include "mem.h"
#include "quiet_console.h"
#include "util.h"
#include "support/server_process.h"

constexpr double PULSE_SECONDS = 0.25;

inline double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct PassCost {
    double mean = 0;
    double worst = 0;
};

// Times count passes; prepare(i) runs untimed before pass i.
template <typename Pass, typename Prepare>
PassCost time_passes(int count, Pass pass, Prepare prepare)
{
    PassCost cost;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        prepare(i);
        const double before = thread_cpu_seconds();
        pass();
        const double spent = thread_cpu_seconds() - before;
        total += spent;
        cost.worst = std::max(cost.worst, spent);
    }
    cost.mean = count ? total / count : 0;
    return cost;
}

template <typename Pass>
PassCost time_passes(int count, Pass pass)
{
    return time_passes(count, pass, [](int) {});
}

inline void print_pass_cost(FILE* out, const char* what, const PassCost& cost)
{
    fprintf(out, "  %s: mean %.4f ms (%.6f of the pulse), dearest %.4f ms (%.6f of the pulse)\n", what,
            cost.mean * 1000, cost.mean / PULSE_SECONDS, cost.worst * 1000, cost.worst / PULSE_SECONDS);
}

// A count the command line may set: "--flag N", at least minimum.
struct CountOption {
    const char* flag;
    int* value;
    int minimum;
};

// Reads the options into their counts; false, after the usage line, on any
// other word or a count below its minimum.
inline bool read_count_options(int argc, char** argv, const char* program, std::initializer_list<CountOption> options)
{
    bool fine = true;
    for (int i = 1; i < argc && fine; ++i) {
        fine = false;
        for (const CountOption& option : options)
            if (i + 1 < argc && !strcmp(argv[i], option.flag)) {
                *option.value = atoi(argv[++i]);
                fine = true;
                break;
            }
    }
    for (const CountOption& option : options)
        fine = fine && *option.value >= option.minimum;
    if (!fine) {
        std::string usage = std::string("usage: ") + program;
        for (const CountOption& option : options)
            usage += std::string(" [") + option.flag + " N]";
        fprintf(stderr, "%s\n", usage.c_str());
    }
    return fine;
}

// Calls visit on every room of the world, bucket by bucket.
template <typename Visit>
void for_each_room(Visit visit)
{
    for (int bucket = 0; bucket < ROOM_HASH_SIZE; ++bucket)
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
            visit(room);
}

// A new area of the world for a benchmark's own rooms, vnums first.. on.
inline AREA_DATA* bench_area(const char* name, const char* rus_name, int first_vnum, int count)
{
    AREA_DATA* area = NEW_RECORD AREA_DATA;
    replace_string(area->name, name);
    replace_string(area->rus_name, rus_name);
    area->min_vnum = first_vnum;
    area->max_vnum = first_vnum + count - 1;
    append_head_tail(area_first, area_last, area);
    return area;
}

// A player of the level standing in the room, on the character and player
// lists, with the act bits of its class and every statistic at stat.
inline CHAR_DATA* bench_player(ROOM_INDEX_DATA* room, unsigned id, const char* name, const char* short_descr,
                               int64_t act, int level, int stat)
{
    CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
    new_pc_data(ch);
    ch->act &= ~ACT_IS_NPC;
    ch->act |= act;
    ch->id = id;
    replace_string(ch->name, name);
    replace_string(ch->short_descr, short_descr);
    ch->level = level;
    for (int& value : ch->perm_stat)
        value = stat;
    ch->next = char_list;
    char_list = ch;
    ch->next_player = player_list;
    player_list = ch;
    ch->put_in_room(room, false);
    return ch;
}

// Boots a copy of the shipped world in its run directory; the stream for the
// figures, or null when that failed.
inline FILE* boot_shipped_world_quietly(ServerProcess& run_directory)
{
    if (chdir((run_directory.directory() / "area").c_str()) != 0)
        return nullptr;
    FILE* figures = quiet_console_keep_figures();
    if (!figures)
        return nullptr;
    Boot_db();
    return figures;
}
