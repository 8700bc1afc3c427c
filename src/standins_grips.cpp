// Stand-ins for grips, charges and endurance not built yet: nobody holds
// anyone, a daze is never shortened and every mount may attack.
#include "comm.h"
#include "fight.h"
#include "fight_damage.h"
#include "handlers.h"
#include "knight.h"
#include "mem.h"
#include "riding.h"

namespace {
bool unavailable(CHAR_DATA* ch)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}
} // namespace

bool do_crush(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_charge(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool release_hold(CHAR_DATA*, bool, bool) { return false; }
bool hold_allows_target(CHAR_DATA*, CHAR_DATA*) { return true; }
bool crush_round(CHAR_DATA*) { return false; }
int daze_reduction(CHAR_DATA*, int pulses) { return pulses; }
void inflict_daze(CHAR_DATA* ch, int pulses) { set_daze(ch, pulses); }
int speed_mark(CHAR_DATA* ch) { return (ch->affected_by & (AFF_HASTE | AFF_SLOW)) ? 1 : 0; }
bool mount_may_attack(CHAR_DATA*, CHAR_DATA*) { return true; }
