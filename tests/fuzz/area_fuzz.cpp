// Feeds arbitrary bytes to the tagged area reader. The first byte picks an
// opening that puts the rest inside a mobile, object or room block (or
// nowhere, or takes the rest as a whole file), so that the fuzzer reaches
// every block kind's keys at once.
// Whatever the bytes, the file is loaded or aborted (or, taken whole, found
// no tagged file) and the file context is clear afterwards.
#include "character.h"
#include "db.h"
#include "fin.h"
#include "mem.h"
#include "newolc.h"
#include "paths.h"
#include "util.h"

#include "fuzz_support.h"
#include "tiny_world.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const header = "#AREAQEV\r\n"
                           "eng Fuzz\r\n"
                           "rus Фазз||а|у||ом|е\r\n"
                           "vnum_min 100\r\n"
                           "vnum_max 199\r\n"
                           "\r\n";

const char* const openings[] = {
    "",
    "#MOB 100\r\nrace human\r\nlevel 10\r\n",
    "#OBJ 100\r\ntype weapon\r\nlevel 10\r\n",
    "#OBJ 101\r\ntype container\r\n",
    "#ROOM 100\r\nname Комната\r\n",
};

const char* const races = "#RACES\r\n\r\n"
                          "#RACE human\r\n"
                          "rname человек||а|у|а|ом|е\r\n"
                          "flag2 pc\r\n"
                          "whoname Human\r\n"
                          "rwhoname Человек\r\n"
                          "\r\n"
                          "#RACE wolf\r\n"
                          "rname волк||а|у|а|ом|е\r\n"
                          "\r\n#END\r\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    enter_scratch_directory(argc, argv, "zur-area-fuzz", {"/data"});
    set_default_paths();
    write_file_bytes(mud.path[PATH_RACE_FILE], races, strlen(races));
    if (!load_races())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One choice past the openings: the rest is a whole file of its own, as
    // the seeds (whole area files after a byte 5) are.
    constexpr size_t choices = sizeof openings / sizeof openings[0] + 1;
    std::string text = header;
    if (size > 0) {
        const size_t choice = data[0] % choices;
        if (choice == choices - 1)
            text.clear();
        else
            text += openings[choice];
        text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    write_file_bytes("fuzz.are", text.data(), text.size());
    const int result = load_tagged_area("fuzz.are");
    // A whole file of its own may be no tagged file at all (2).
    check(result == 0 || result == 1 || (result == 2 && text.compare(0, strlen(header), header) != 0));
    check(current_file_name()[0] == '\0');
    release_areas_and_prototypes();
    return 0;
}
