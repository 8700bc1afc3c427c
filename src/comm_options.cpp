// The command line of the server.
#include "comm.h"

bool ServerOptions::save_only() const
{
    return check_containers || save_areas || save_helps || save_races || save_clans || !save_area.empty();
}

ServerOptions parse_command_line(int, const char* const*, std::vector<std::string>*)
{
    return {};
}
