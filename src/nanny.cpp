// Stand-in until the login dialogue exists. The first line chooses the
// client's code page by its number; every later line is echoed back with
// the pass that took it and its bytes as the server holds them, so the
// connection layer can be watched end to end.
#include "nanny.h"

#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "comm.h"
#include "mem.h"

NannyObj* create_login_nanny(DESCRIPTOR_DATA* d)
{
    auto* nanny = new NannyObj(d);
    write_to_desc("Вход в игру пока закрыт: сервер повторяет набранные строки.\r\n"
                  "Номер кодировки (0-9):\r\n",
                  d);
    return nanny;
}

void NannyObj::handle_input(char* line)
{
    if (!codepage_chosen_) {
        if (line[0] >= '0' && line[0] <= '9' && line[1] == '\0') {
            d_->codepage = &codepage_table[line[0] - '0'];
            codepage_chosen_ = true;
            write_to_desc("Кодировка: ", d_);
            write_to_desc(d_->codepage->name, d_);
            write_to_desc("\r\n", d_);
        } else {
            write_to_desc("Номер кодировки (0-9):\r\n", d_);
        }
        return;
    }
    char reply[4 * DESCRIPTOR_DATA::COMMAND_SIZE + 64];
    int length = snprintf(reply, sizeof reply, "[%u] %s (", pass_counter, line);
    for (const char* c = line; *c && length < int(sizeof reply) - 8; c++)
        length += snprintf(reply + length, sizeof reply - size_t(length), c == line ? "%02X" : " %02X",
                           unsigned(static_cast<unsigned char>(*c)));
    snprintf(reply + length, sizeof reply - size_t(length), ")\r\n");
    // The typed text is data here, never markup.
    write_to_buffer(d_, reply, 0);
}
