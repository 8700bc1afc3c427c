// Stand-ins for flight, rescue and disarming not built yet: the commands
// are unavailable, nobody flees at wimpy and nothing is knocked away.
#include "comm.h"
#include "fight_commands.h"
#include "handlers.h"

namespace {
bool unavailable(CHAR_DATA* ch)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}
} // namespace

bool do_flee(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_rescue(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_disarm(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool check_wimpy(CHAR_DATA*) { return false; }
bool flee_exit_usable(CHAR_DATA*, EXIT_DATA*) { return false; }
bool disarm_weapon(CHAR_DATA*, CHAR_DATA*, int) { return false; }
