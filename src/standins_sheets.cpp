// The additional sheet, resistances and worth: not available until built.
#include "comm.h"
#include "handlers.h"

bool do_oscore(CHAR_DATA* ch, char*)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}

bool do_resistance(CHAR_DATA* ch, char*)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}

bool do_worth(CHAR_DATA* ch, char*)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}
