// Feeds arbitrary bytes to the player-file reader as a player's file. The
// first byte picks the load mode and an opening that puts the rest inside
// the player section, a pet section, an object record or after a whole
// valid file, so the fuzzer reaches every section's keys at once. The
// seeds in corpus/player_fuzz are whole saved players after a byte 1 (no
// opening, a normal load). Whatever the bytes, the load ends with a known
// result, the reading state is reset and nothing is left marked as being
// read.
#include "comm.h"
#include "login.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "paths.h"
#include "save.h"
#include "save_files.h"
#include "services.h"
#include "util.h"

#include "fuzz_support.h"
#include "tiny_world.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

TinyWorld* world;
std::string valid_file;

const char* const openings[] = {
    "",
    "#PLAYER\nName Fuzz~\n",
    "#PET\nVnum 5000\n",
    "#PET\nVnum 5000\nUndead 3\n",
    "#O\nVnum 3013\n",
};

std::string read_text(const char* path)
{
    std::string text;
    FILE* file = fopen(path, "rb");
    if (!file)
        abort();
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    fclose(file);
    return text;
}

// Loads the file as Fuzz and takes away whatever the load made.
int load_and_release(int mode)
{
    CHAR_DATA* const old_head = char_list;
    CHAR_DATA* ch = create_player_char("Fuzz", nullptr);
    const int result = load_char_obj(ch, mode, mud.path[PATH_PLAYER_DIR], mode == 0);
    check(result == 0 || result == 1 || result == 3);
    check(player_file_version == -1);
    check(current_file_name()[0] == '\0');
    check(!(ch->act & (int64_t(1) << 25)) && !(ch->act & PLR_LOADED));
    while (char_list != old_head)
        remove_char_from_world(char_list);
    while (ch->carrying)
        destroy_object(ch->carrying);
    ch->pet = ch->mount = nullptr;
    char_pool().discard(ch);
    char_pool().collect();
    object_pool().collect();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    enter_scratch_directory(argc, argv, "zur-player-fuzz", {"/player", "/gods", "/data", "/russian", "/ipsec"});
    set_default_paths();
    add_switch("player_saving", "", true);
    world = new TinyWorld;

    // The seed: a whole file as the server writes it.
    CHAR_DATA* ivan = world->ivan;
    world->give_object(world->torch_proto, ivan);
    world->give_object(world->bag_proto, ivan);
    ivan->set_pet(world->add_mobile(world->wolf_proto, world->square));
    if (!ivan->save() || !ivan->pcdata->login.save())
        abort();
    valid_file = read_text("../player/Ivan");
    // Read back under the name it is loaded as.
    const size_t name = valid_file.find("Name Ivan~");
    if (name == std::string::npos)
        abort();
    valid_file.replace(name, 10, "Name Fuzz~");
    write_file_bytes("../player/Fuzz", valid_file.data(), valid_file.size());
    if (load_and_release(0) != 3)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text;
    int mode = 0;
    if (size > 0) {
        const int choice = data[0] % (sizeof openings / sizeof openings[0] + 1);
        mode = (data[0] >> 4) % 3;
        text = choice == 0 ? valid_file.substr(0, valid_file.size() - 5) : openings[choice - 1];
        text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    write_file_bytes("../player/Fuzz", text.data(), text.size());
    load_and_release(mode);
    return 0;
}
