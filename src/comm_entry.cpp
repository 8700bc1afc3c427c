// Program entry and the command line.
#include "comm.h"

int64_t current_time;
std::string boot_time_text;
std::string build_time_text;
ServerOptions server_options;

int64_t compute_current_time()
{
    return 0;
}

int server_main(int, char**)
{
    return 0;
}
