// Stand-ins until affects are timed and recalculated: nothing wears off yet,
// and removal only drops the records.
#include "affects.h"

#include "mem.h"

void affects_update() {}

bool CHAR_DATA::remove_affect_type(int skill)
{
    bool removed = false;
    for (unsigned i = affected.size(); i-- > 0;)
        if (affected[i].type == skill) {
            affected.remove(i, 1);
            removed = true;
        }
    recalc();
    return removed;
}
