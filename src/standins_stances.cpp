// Stand-ins for the knights' stances and shield skills not built yet: the
// commands are unavailable, nothing is deflected, parried or struck.
#include "comm.h"
#include "handlers.h"
#include "knight.h"

namespace {
bool unavailable(CHAR_DATA* ch)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}
} // namespace

bool do_mirror(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_multiattack(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_razors(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_slam(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool do_voice(CHAR_DATA* ch, char*) { return unavailable(ch); }
bool area_attack_extra(CHAR_DATA*, CHAR_DATA*, int) { return false; }
bool reflect_magic(CastContext&) { return false; }
bool shield_hit(CHAR_DATA*, CHAR_DATA*) { return false; }
bool circular_defence(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) { return false; }
