// Neutral bodies of what the `sky` branch builds, until it does.
#include "comm.h"
#include "forms_powers.h"
#include "handlers.h"
#include "mem.h"

// Gives fixed answers to calls about the air, shells, venom and packs, and three commands that
// only print a notice and return false. Nothing is remembered between calls.
ROOM_INDEX_DATA* find_from_the_air(CHAR_DATA*, const char*, CHAR_DATA** found)
{
    // The out pointer is optional; clearing it keeps a caller from reading a stale character after
    // the null return.
    if (found)
        *found = nullptr;
    return nullptr;
}
bool shell_absorbs(CHAR_DATA*, CHAR_DATA*, int) { return false; }
void venom_glands(CHAR_DATA*) {}
void pack_add(CHAR_DATA*, CHAR_DATA*) {}
bool pack_has_room(CHAR_DATA*, int) { return true; }

// Each use expands to a whole function, so it takes no trailing semicolon.
#define STAND_IN(name) \
    bool name(CHAR_DATA* ch, char*)                                  \
    {                                                                \
        write_to_char("Эта команда пока недоступна.\r\n", ch);    \
        return false;                                                \
    }
STAND_IN(do_shell)
STAND_IN(do_flight)
STAND_IN(do_recon)
