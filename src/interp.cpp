// Stand-in until the command table exists: no command is known yet.
#include "interp.h"

#include "comm.h"
#include "mem.h"

bool interpret(CHAR_DATA* ch, char*, bool)
{
    write_to_char("Команды пока недоступны.\r\n", ch);
    return false;
}

bool substitute_alias(DESCRIPTOR_DATA* d, char* line)
{
    return d->character && interpret(d->character, line, false);
}
