// Feeds arbitrary typed target words to the lookups of characters, objects,
// rooms and offline players on a small world, for a mortal and an immortal
// viewer with every lookup flag. A found character or object must lie where
// the lookup searched, the viewer's room must keep its light count, and a
// typed player name never leaves the scratch directory's player folders.
#include "find.h"
#include "fuzz_support.h"
#include "mem.h"
#include "tiny_world.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TinyWorld* world;

bool carried_by(OBJ_DATA* obj, CHAR_DATA* ch)
{
    for (OBJ_DATA* item = ch->carrying; item; item = item->next_content)
        if (item == obj)
            return true;
    return false;
}

bool lies_in(OBJ_DATA* obj, ROOM_INDEX_DATA* room)
{
    for (OBJ_DATA* item = room->contents; item; item = item->next_content)
        if (item == obj)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    enter_scratch_directory(argc, argv, "zur-lookup-fuzz", {"/player", "/gods"});

    world = new TinyWorld;
    world->add_mobile(world->shopkeeper_proto, world->square);
    world->add_mobile(world->shopkeeper_proto, world->square);
    world->add_mobile(world->wolf_proto, world->glade);
    world->give_object(world->torch_proto, world->ivan);
    world->give_object(world->bag_proto, world->ivan);
    world->add_object(world->arrows_proto, world->square);
    world->add_object(world->sword_proto, world->market);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const char case_letter = "123456"[data[1] % 6];
    std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    input.resize(strnlen(input.c_str(), input.size()));
    const char* word = input.c_str();

    CHAR_DATA* viewer = world->ivan;
    viewer->level = (mode & 1) ? 105 : 10;
    viewer->trust = viewer->level;
    int flags = 0;
    if (mode & 2)
        flags |= FIND_NO_VISIBILITY;
    if (mode & 4)
        flags |= FIND_PLAYERS;
    else if (mode & 8)
        flags |= FIND_MOBILES;
    if (mode & 16)
        flags |= FIND_WORLD_ONLY;
    if (mode & 32)
        flags |= FIND_LOAD;

    ROOM_INDEX_DATA* room = viewer->in_room;
    const int light = room->light;

    CHAR_DATA* here = find_char_in_room(viewer, word, flags, case_letter);
    check(!here || (here->valid && here->in_room == room));
    CHAR_DATA* anywhere = find_char_in_world(viewer, word, flags, case_letter);
    check(!anywhere || anywhere->valid);
    check(!(flags & FIND_PLAYERS) || !anywhere || anywhere->is_pc());

    OBJ_DATA* obj = find_obj_here(viewer, word, FIND_INVENTORY_FIRST | FIND_WORN | FIND_INVENTORY | FIND_ROOM,
                                  case_letter);
    check(!obj || carried_by(obj, viewer) || lies_in(obj, room));
    OBJ_DATA* far = find_obj_in_world(viewer, word, case_letter);
    check(!far || far->valid);
    find_room_by_name(viewer, word);

    // Offline players: no file exists, so nothing may be loaded, and a name
    // the name rules refuse never becomes a path.
    CHAR_DATA* loaded = get_or_load_player(word);
    check(!loaded || loaded->valid);
    const std::string path = "../player/" + input;
    check(player_file_login_differs(path.c_str(), "x") == -1);

    check(room->light == light);
    check(viewer->in_room == room);
    FF_ALLOCATOR::instance().garbage_collector();
    return 0;
}
