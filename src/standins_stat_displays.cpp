// Stand-ins for the world statistics that stat shows by sub-command: they
// answer that the display is not available yet.
#include "act_wiz.h"

#include "comm.h"

namespace {

bool stat_display_missing(CHAR_DATA* ch)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}

} // namespace

bool stat_damage(CHAR_DATA* ch, char*) { return stat_display_missing(ch); }
bool stat_material(CHAR_DATA* ch, char*) { return stat_display_missing(ch); }
bool stat_area(CHAR_DATA* ch, char*) { return stat_display_missing(ch); }
bool stat_area_exits(CHAR_DATA* ch, char*) { return stat_display_missing(ch); }
bool stat_exits(CHAR_DATA* ch, char*) { return stat_display_missing(ch); }
