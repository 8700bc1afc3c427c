// Quitting and entering the game, until their components exist: quitting
// only takes the character out of the world, and everyone enters at the
// temple.
#include "service_standins.h"

#include "mem.h"
#include "movement.h"
#include "util.h"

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
