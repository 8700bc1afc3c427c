// Stand-ins that the object records of player files call. Each moves to
// its owner, with its real behaviour, when that is built.
#include "mem.h"
#include "service_standins.h"
#include "util.h"

bool (*obj_lost_on_quit_answer)(CHAR_DATA*, OBJ_DATA*) = nullptr;
bool obj_lost_on_quit(CHAR_DATA* ch, OBJ_DATA* obj, int*)
{
    return obj_lost_on_quit_answer && obj_lost_on_quit_answer(ch, obj);
}

RuneWritings& rune_writings()
{
    static RuneWritings store;
    return store;
}

void runes_from_affects(RuneWritings&, OBJ_DATA*) {}
