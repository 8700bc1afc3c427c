// Not a test: writes a classic world of 100 areas of 100 rooms (each room
// with a mobile, an object on the floor and one in the mobile's hands) to a
// scratch directory, boots it there and prints the boot time and the
// resident memory the world took per room.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db.h"
#include "mem.h"
#include "platform/process.h"

namespace {

constexpr int AREAS = 100;
constexpr int ROOMS_PER_AREA = 100;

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

void write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

int main()
{
    const std::filesystem::path source = std::filesystem::path(ZUR_SOURCE_DIR) / "world";
    char pattern[] = "/tmp/zur-boot-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path root = pattern;
    std::filesystem::copy(source, root, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "data");
    const std::filesystem::path area = root / "area";

    std::string list;
    for (const char* name : {"limbo.are", "midgaard.are", "mansion.are"})
        list += std::string(name) + "\n";
    for (int i = 0; i < AREAS; ++i) {
        const std::string name = "area" + std::to_string(i) + ".are";
        write(area / name, classic_area(i));
        list += name + "\n";
    }
    write(area / "area.lst", list + "$\n");
    if (chdir(area.c_str()) != 0)
        return 1;

    const uint64_t resident_before = resident_memory_bytes();
    const auto start = std::chrono::steady_clock::now();
    Boot_db();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t resident_after = resident_memory_bytes();

    const int rooms = world_totals.rooms;
    printf("booted %d areas, %d rooms, %d mobile and %d object prototypes, %d mobiles\n", world_totals.areas,
           rooms, world_totals.mob_prototypes, world_totals.obj_prototypes, world_totals.npcs);
    printf("boot time: %.3f s (%.1f pulses of 250 ms)\n", seconds, seconds / 0.25);
    printf("resident memory: %.1f MiB more, %.0f bytes per room\n",
           double(resident_after - resident_before) / (1024.0 * 1024.0),
           rooms ? double(resident_after - resident_before) / rooms : 0.0);
    std::filesystem::remove_all(root);
    return 0;
}
