// Skill lists.
#include "skill_list.h"

void SKILL_LIST::add(bool, const char*, bool) {}
void SKILL_LIST::op_sn(bool, int, bool) {}
int SKILL_LIST::find(int) const { return -1; }
void SKILL_LIST::to_text(bool, char* out, size_t size, const SKILL_LIST*) const
{
    if (size)
        out[0] = '\0';
}
