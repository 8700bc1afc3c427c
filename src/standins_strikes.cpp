// Stand-ins for the strikes not built yet: each command is unavailable, no
// backstab is allowed and a bash stage does nothing.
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

bool do_backstab(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_bash(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_berserk(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_dirt(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_kick(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_trip(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_slay(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool is_may_backstab(CHAR_DATA*, CHAR_DATA*) { return false; }
void bash_stage_effects(CHAR_DATA*, CHAR_DATA*, int) {}
