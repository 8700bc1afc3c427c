// Stand-ins for the blademaster tricks not built yet.
#include "comm.h"
#include "handlers.h"
#include "knight.h"

bool do_trick(CHAR_DATA* ch, char*)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}
bool trick_familiarity(CHAR_DATA*, int, int) { return false; }
