// Stand-ins that the classic area reader calls: the old-trigger conversion of
// the scripting component. Each moves to its owner, with its real
// behaviour, when that is built.
#include "mem.h"

void ConvertOldSource(String&, int, char, const char*) {}
bool Event::AddOldTrigger(const char*) { return true; }

// The block writers of the area file: only each block's tag line and its
// closing empty line until the real ones, which replace these weak ones at
// link time, land.
#include "fout.h"

__attribute__((weak)) void write_mob_block(FOUT& out, MOB_INDEX_DATA* mob, bool)
{
    out.put_format("#MOB %d\r\n\r\n", mob->vnum);
}
__attribute__((weak)) void write_obj_block(FOUT& out, OBJ_INDEX_DATA* obj, bool)
{
    out.put_format("#OBJ %d\r\n\r\n", obj->vnum);
}
