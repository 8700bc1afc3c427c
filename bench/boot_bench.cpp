// Not a test: writes a classic world of 100 areas of 100 rooms (each room
// with a mobile, an object on the floor and one in the mobile's hands) to a
// scratch directory, boots it and prints the boot's CPU time and the
// resident memory the world took per room.
//
//   boot_bench [--rounds N] [--baseline OTHER_BOOT_BENCH]
//
// Every boot runs in a child process of its own on a fresh copy of the
// scratch tree (a process boots once). With --baseline the other binary (a
// build of this file against an older server) boots the same tree in turns
// with this one, and the figures are given as ratios of the two, so that
// both come from the same run on the same machine. The median of the rounds
// is reported.
//
//   boot_bench --boot AREA_DIR    boots the tree there and prints one line
//                                 of figures: "figures CPU_SECONDS
//                                 RESIDENT_BYTES ROOMS AREAS MOB_PROTOTYPES
//                                 OBJ_PROTOTYPES MOBILES"
//   boot_bench --boot AREA_DIR --table   the same, then the memory
//                                 command's class table and the pools
//   boot_bench --tree DIR         only writes the scratch tree to DIR (for
//                                 a profiler run of --boot DIR/area)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "platform/process.h"
#include "quiet_console.h"

namespace {

namespace fs = std::filesystem;

constexpr int AREAS = 100;
constexpr int ROOMS_PER_AREA = 100;
constexpr double PULSE_SECONDS = 0.25;

std::string classic_area(int index)
{
    const int low = 100000 + index * 1000;
    const int high = low + 999;
    std::string text = "#AREA\narea" + std::to_string(index) + ".are~\nArea " + std::to_string(index) +
                       "~\nNobody~\n" + std::to_string(low) + " " + std::to_string(high) + "\n";
    text += "#MOBILES\n";
    for (int i = 0; i < ROOMS_PER_AREA; ++i)
        text += "#" + std::to_string(low + i) +
                "\nwolf grey~\nсер|ый|ого|ому|ого|ым|ом волк||а|у|а|ом|е~\nA grey wolf is here.\n~\nIt is grey.\n~\n"
                "wolf~\n0 0 0 0\n5 0 5d8+20 10d10+30 1d4+0 bite\n1 2 3 4\n0 0 0 0\nstand stand male 100\n"
                "0 0 medium flesh\n";
    text += "#0\n#OBJECTS\n";
    for (int i = 0; i < ROOMS_PER_AREA; ++i)
        text += "#" + std::to_string(low + i) +
                "\nsword~\nмеч||а|у||ом|е~\nA sword lies here.~\nsteel~\nweapon 0 AN\nsword 2 6 slash 0\n"
                "5 10 100 P\n";
    text += "#0\n#ROOMS\n";
    for (int i = 0; i < ROOMS_PER_AREA; ++i) {
        text += "#" + std::to_string(low + i) + "\nA road~\nA long road runs here.\n~\n0 0 2\n";
        if (i + 1 < ROOMS_PER_AREA)
            text += "D1\n~\n~\n0 0 " + std::to_string(low + i + 1) + "\n";
        if (i > 0)
            text += "D3\n~\n~\n0 0 " + std::to_string(low + i - 1) + "\n";
        text += "S\n";
    }
    text += "#0\n#RESETS\n";
    for (int i = 0; i < ROOMS_PER_AREA; ++i) {
        const std::string vnum = std::to_string(low + i);
        text += "M 0 " + vnum + " 1 " + vnum + " 1\nE 0 " + vnum + " 0 16\nO 0 " + vnum + " 0 " + vnum + "\n";
    }
    text += "S\n#$\n";
    return text;
}

void write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The shipped world with the generated areas added, and the folders the
// server writes into but does not make (as scripts/start makes them).
void make_tree(const fs::path& root)
{
    fs::copy(fs::path(ZUR_SOURCE_DIR) / "world", root, fs::copy_options::recursive);
    for (const char* folder :
         {"area", "data", "player", "gods", "remort", "deleted", "log/player", "containers", "russian", "ipsec", "tmp"})
        fs::create_directories(root / folder);
    const fs::path area = root / "area";
    std::string list;
    for (const char* name : {"limbo.are", "midgaard.are", "hollow.are", "mansion.are"})
        list += std::string(name) + "\n";
    for (int i = 0; i < AREAS; ++i) {
        const std::string name = "area" + std::to_string(i) + ".are";
        write(area / name, classic_area(i));
        list += name + "\n";
    }
    write(area / "area.lst", list + "$\n");
}

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The rows of the memory command's class table (largest first) and of its
// pool listing, as the boot left them.
void print_memory_table(FILE* out)
{
    FF_ALLOCATOR::instance().refresh_class_memory();
    std::vector<MemoryClassInfo> rows;
    for (unsigned tag = 0; tag < MEMORY_CLASS_COUNT; tag++)
        rows.push_back(memory_class(tag));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MemoryClassInfo& a, const MemoryClassInfo& b) { return a.reported > b.reported; });
    fprintf(out, "%-22s | %11s | %6s | %8s | %8s | %9s\n", "Class", "Memory", "sizeof", "allocs", "max", "instances");
    for (const MemoryClassInfo& row : rows)
        if (row.reported || row.allocs)
            fprintf(out, "%-22s | %11d | %6u | %8d | %8d | %9d\n", row.name, row.reported, row.object_size, row.allocs,
                   row.max, row.instances);
    PoolStatistics pools(true);
    uint64_t requested = 0;
    fprintf(out, "%6s | %6s | %6s | %12s | %8s | %8s\n", "block", "inc", "chunks", "system", "in use", "free");
    for (unsigned i = 0; i < PoolStatistics::ROWS; i++) {
        const PoolStatisticsRow& pool = pools.row(i);
        requested += pool.chunk_bytes;
        fprintf(out, "%6u | %6u | %6u | %12llu | %8u | %8u\n", pool.block_size, pool.blocks_per_chunk, pool.chunks,
               static_cast<unsigned long long>(pool.chunk_bytes), pool.in_use, pool.free_blocks);
    }
    fprintf(out, "Total requested memory %llu, total system memory %llu\n", static_cast<unsigned long long>(requested),
           static_cast<unsigned long long>(resident_memory_bytes()));
}

int boot_here(const char* area, bool table)
{
    if (chdir(area) != 0)
        return 1;
    FILE* figures = quiet_console_keep_figures();
    if (!figures)
        return 1;
    const uint64_t resident_before = resident_memory_bytes();
    const double cpu_before = cpu_seconds();
    Boot_db();
    const double cpu = cpu_seconds() - cpu_before;
    const uint64_t resident = resident_memory_bytes() - resident_before;
    fprintf(figures, "figures %.6f %llu %d %d %d %d %d\n", cpu, static_cast<unsigned long long>(resident),
            world_totals.rooms, world_totals.areas, world_totals.mob_prototypes, world_totals.obj_prototypes,
            world_totals.npcs);
    if (table)
        print_memory_table(figures);
    fclose(figures);
    return 0;
}

struct Figures {
    double cpu = 0;
    double resident = 0;
    int rooms = 0, areas = 0, mob_prototypes = 0, obj_prototypes = 0, mobiles = 0;
};

// Boots a fresh copy of the template with the binary in a child process;
// false when it did not report its figures.
bool boot_once(const std::string& binary, const fs::path& template_root, Figures& figures)
{
    char pattern[] = "/tmp/zur-boot-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    const fs::path root = pattern;
    fs::copy(template_root, root, fs::copy_options::recursive);
    const std::string area = (root / "area").string();

    int out[2];
    if (pipe(out) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // The boot's log lines would drown the figures.
        FILE* quiet = freopen("/dev/null", "w", stderr);
        (void)quiet;
        execl(binary.c_str(), binary.c_str(), "--boot", area.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::error_code ignored;
    fs::remove_all(root, ignored);

    const size_t at = text.rfind("figures ");
    unsigned long long resident = 0;
    if (at == std::string::npos ||
        sscanf(text.c_str() + at, "figures %lf %llu %d %d %d %d %d", &figures.cpu, &resident, &figures.rooms,
               &figures.areas, &figures.mob_prototypes, &figures.obj_prototypes, &figures.mobiles) != 7) {
        fprintf(stderr, "%s did not boot (status %d)\n", binary.c_str(), status);
        return false;
    }
    figures.resident = double(resident);
    return true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
    std::string binary;
    std::vector<double> cpu, resident;
    Figures last;
    double cpu_per_room() const { return last.rooms ? median(cpu) / last.rooms : 0; }
    double resident_per_room() const { return last.rooms ? median(resident) / last.rooms : 0; }
};

void print_series(const char* title, const Series& s)
{
    const double cpu = median(s.cpu);
    printf("%s (%s)\n", title, s.binary.c_str());
    printf("  booted %d areas, %d rooms, %d mobile and %d object prototypes, %d mobiles\n", s.last.areas,
           s.last.rooms, s.last.mob_prototypes, s.last.obj_prototypes, s.last.mobiles);
    printf("  boot CPU: %.3f s (%.1f pulses of 250 ms), %.1f us a room (%.5f of a pulse)\n", cpu,
           cpu / PULSE_SECONDS, s.cpu_per_room() * 1e6, s.cpu_per_room() / PULSE_SECONDS);
    printf("  resident memory: %.1f MiB more, %.0f bytes a room\n", median(s.resident) / (1024.0 * 1024.0),
           s.resident_per_room());
}

int usage()
{
    fprintf(stderr, "usage: boot_bench [--rounds N] [--baseline OTHER_BOOT_BENCH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || (argc == 4 && !strcmp(argv[3], "--table"))) && !strcmp(argv[1], "--boot"))
        return boot_here(argv[2], argc == 4);
    if (argc == 3 && !strcmp(argv[1], "--tree")) {
        make_tree(argv[2]);
        return 0;
    }

    int rounds = 3;
    std::string baseline;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--baseline") && i + 1 < argc)
            baseline = argv[++i];
        else
            return usage();
    }
    if (rounds < 1)
        return usage();

    char pattern[] = "/tmp/zur-boot-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path template_root = pattern;
    fs::remove(template_root);
    make_tree(template_root);

    Series current{fs::canonical("/proc/self/exe").string(), {}, {}, {}};
    Series old{baseline, {}, {}, {}};
    bool ok = true;
    for (int round = 0; round < rounds && ok; round++) {
        for (Series* s : {&old, &current}) {
            if (s->binary.empty())
                continue;
            ok = ok && boot_once(s->binary, template_root, s->last);
            s->cpu.push_back(s->last.cpu);
            s->resident.push_back(s->last.resident);
        }
    }
    std::error_code ignored;
    fs::remove_all(template_root, ignored);
    if (!ok)
        return 1;

    printf("median of %d boots in child processes, in turns\n", rounds);
    if (!baseline.empty())
        print_series("baseline", old);
    print_series("this build", current);
    if (!baseline.empty() && old.cpu_per_room() > 0 && old.resident_per_room() > 0)
        printf("this build / baseline: boot CPU a room %.2fx, resident memory a room %.2fx\n",
               current.cpu_per_room() / old.cpu_per_room(), current.resident_per_room() / old.resident_per_room());
    return 0;
}
