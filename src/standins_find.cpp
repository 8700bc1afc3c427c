// Player files, quitting and entering the game, until their components
// exist: nobody is found on disk, quitting only takes the character out of
// the world, and everyone enters at the temple.
#include "service_standins.h"

#include "mem.h"
#include "movement.h"
#include "util.h"

namespace {

// The player-flag word a new player starts with.
constexpr int64_t NEW_PLAYER_ACT = 0x861EA;

} // namespace

CHAR_DATA* create_player_char(const char* name, DESCRIPTOR_DATA* d)
{
    CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
    new_pc_data(ch);
    ch->act = NEW_PLAYER_ACT;
    release_string(ch->name);
    ch->name = dup_string(name ? name : "");
    sentence_case(ch->name);
    if (d) {
        ch->desc = d;
        d->character = ch;
    }
    return ch;
}

int (*load_char_obj_answer)(CHAR_DATA*, int, const char*, bool) = nullptr;
int load_char_obj(CHAR_DATA* ch, int mode, const char* directory, bool check_copies)
{
    return load_char_obj_answer ? load_char_obj_answer(ch, mode, directory, check_copies) : 0;
}

void (*raw_quit_answer)(CHAR_DATA*, int) = nullptr;
void raw_quit(CHAR_DATA* ch, int flags)
{
    if (raw_quit_answer) {
        raw_quit_answer(ch, flags);
        return;
    }
    remove_char_from_world(ch);
}

void load_to_room(CHAR_DATA* ch, bool)
{
    char_to_room(ch, nullptr);
}
