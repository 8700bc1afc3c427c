// Stand-in until limited objects exist: nothing expires yet.
#include "objlimits.h"

LimitTable& LimitTable::instance()
{
    static LimitTable table;
    return table;
}

void LimitTable::update() {}
