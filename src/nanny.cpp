// Stand-in until the login dialogue exists: a new connection is told that
// logins are not open yet, and every line it types is echoed back with the
// pass that took it, so the connection layer can be watched end to end.
#include "nanny.h"

#include <cstdio>

#include "comm.h"
#include "mem.h"

NannyObj* create_login_nanny(DESCRIPTOR_DATA* d)
{
    auto* nanny = new NannyObj(d);
    write_to_desc("Вход в игру пока закрыт. Сервер повторяет набранные строки.\r\n", d);
    return nanny;
}

void NannyObj::handle_input(char* line)
{
    char reply[DESCRIPTOR_DATA::COMMAND_SIZE + 32];
    snprintf(reply, sizeof reply, "[%u] %s\r\n", pass_counter, line);
    write_to_buffer(d_, reply, 0);
}
