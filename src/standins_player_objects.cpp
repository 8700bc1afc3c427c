// Stand-ins that the object records of player files call. Each moves to
// its owner, with its real behaviour, when that is built.
#include "mem.h"
#include "service_standins.h"
#include "util.h"

RuneWritings& rune_writings()
{
    static RuneWritings store;
    return store;
}

void runes_from_affects(RuneWritings&, OBJ_DATA*) {}
