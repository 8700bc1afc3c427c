// Stand-ins that the classic area reader calls: the old-trigger conversion of
// the scripting component and the affect lines of objects. Each moves to its
// owner, with its real behaviour, when that is built.
#include <cstdio>

#include "fread.h"
#include "mem.h"

void ConvertOldSource(String&, int, char, const char*) {}
bool Event::AddOldTrigger(const char*) { return true; }

// Affect lines of classic objects: their tokens are passed over.
void read_obj_A_line(AFFECT_LIST&, FILE* fp, int)
{
    fread_int64(fp);
    fread_int64(fp);
}

void load_obj_F_tag(AFFECT_LIST&, FILE* fp, int)
{
    fread_next_char(fp);
    fread_int64(fp);
    fread_int64(fp);
    fread_flag_number(fp);
}
