// The score sheet and the affect list: not available until built.
#include "comm.h"
#include "handlers.h"

bool do_score(CHAR_DATA* ch, char*)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}

bool do_affects(CHAR_DATA* ch, char*)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}
