// Echoes: an immortal's text shown as it stands, outside every channel.
#include <string>

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "stats.h"

namespace {

// Those as trusted as the sender see whose text it is. The text shows as
// typed, '$' included: it is no message format.
void echo_line(CHAR_DATA* sender, CHAR_DATA* to, const char* prefix, const char* text)
{
    std::string line = sender && trust_level(to) >= trust_level(sender) ? prefix : "";
    line += literal_dollars(text);
    line += "\r\n";
    write_to_char(line.c_str(), to);
}

} // namespace

// Without a sender (a script's World.echo) nobody sees the prefix.
bool do_gecho(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Global echo what?\r\n", ch);
        return false;
    }
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (d->character && !d->nanny)
            echo_line(ch, d->character, "global> ", argument);
    return true;
}
