// Neutral bodies of what the `ranged` branch builds, until it does.
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "ninja.h"

// Stores nothing, so later code cannot learn the direction from this call.
void note_attack_direction(CHAR_DATA*, int) {}
void cover_after_ranged_attack(ROOM_INDEX_DATA*) {}
// Adds no delay to the character, whatever number is given.
void quick_wait(CHAR_DATA*, int) {}
void stumbling_victim(CHAR_DATA*, CHAR_DATA*) {}

// Builds a command that only reports being unavailable and returns false. This macro is local to
// its source file, so a change to the wording here does not reach other files that define the same
// name.
#define STAND_IN(name) \
    bool name(CHAR_DATA* ch, char*)                                  \
    {                                                                \
        write_to_char("Эта команда пока недоступна.\r\n", ch);    \
        return false;                                                \
    }
STAND_IN(do_shoot)
STAND_IN(do_throw)
