// Neutral bodies of the traps until they are written: no trap fires.
#include "handlers.h"
#include "position.h"
#include "riding.h"
#include "service_standins.h"
#include "tracks.h"

// Answers trap queries without any trap firing. The one changeable part is this hook: while it is
// null, spring_room_traps reports false, and once set, its answer is used instead.
bool (*spring_room_traps_answer)(CHAR_DATA*, bool) = nullptr;
bool spring_room_traps(CHAR_DATA* ch, bool only_hidden)
{
    // The null test must stay on the left: && stops there, so an unset pointer is never called.
    return spring_room_traps_answer && spring_room_traps_answer(ch, only_hidden);
}
bool trap_matches_victim(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return false; }
// True for every trio, although trap_matches_victim above is false for the same arguments.
bool trap_may_touch(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return true; }
void trap_fire(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) {}
void disarm_trap_object(OBJ_DATA*) {}
// Null on every call, so a caller must test the result before using it.
OBJ_DATA* current_trap_object() { return nullptr; }
bool several_traps_firing() { return false; }
bool do_trap(CHAR_DATA*, char*) { return false; }
bool strip_concealment(CHAR_DATA*) { return false; }
void keep_in_saddle(CHAR_DATA*, int, int, bool) {}
