// stand-in until built
#include <cstdio>

#include "fread.h"
#include "mem.h"

void ConvertOldSource(String&, int, char, const char*) {}
bool Event::AddOldTrigger(const char*) { return true; }
void set_proto_stats_from_level(MOB_INDEX_DATA*) {}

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
