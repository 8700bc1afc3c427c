// Program entry and the command line.
#include "comm.h"

int64_t current_time;
std::string boot_time_text;
std::string build_time_text;
ServerOptions server_options;

bool ServerOptions::save_only() const
{
    return check_containers || save_areas || save_helps || save_races || save_clans || !save_area.empty();
}

ServerOptions parse_command_line(int, const char* const*, std::vector<std::string>*)
{
    return {};
}

int64_t compute_current_time()
{
    return 0;
}

int server_main(int, char**)
{
    return 0;
}
