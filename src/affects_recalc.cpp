// Skeleton: replaced by the recalculation of derived values.
#include "affects.h"

#include "mem.h"
#include "mudstate.h"

void CHAR_DATA::recalc() {}
void CHAR_DATA::apply_affect(const AFFECT&, int, float) {}
void OBJ_DATA::recalc() {}
void OBJ_DATA::recalc_and_wearer() {}

OutputMute::OutputMute() : was_set_((mud_state & MUD_OUTPUTLOCK) != 0) { mud_state |= MUD_OUTPUTLOCK; }
OutputMute::~OutputMute()
{
    if (!was_set_)
        mud_state &= ~MUD_OUTPUTLOCK;
}
