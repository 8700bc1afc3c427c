// Program entry: start-up, the choice between the game loop and a save-only
// run, and the orderly end.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

#include "alchemy.h"
#include "comm.h"
#include "db.h"
#include "item_wear.h"
#include "luavm.h"
#include "newolc.h"
#include "objlimits.h"
#include "paths.h"
#include "platform/clock.h"
#include "platform/sockets.h"
#include "skills.h"
#include "util.h"

// Runs the process from start to end. server_main sets paths and clocks, parses the command line,
// starts Lua, loads the database and opens the ports. It then either plays in Game_loop or, in a
// save-only run, writes the requested files; both ways end in the same closing steps. A usage
// request or a failed start-up script returns before the database is loaded.
int64_t current_time;
int64_t start_clock_reading;
std::string boot_time_text;
std::string build_time_text;
ServerOptions server_options;

// Keeps the low 32 bits of the clock and reads them as signed: 2147483647 stays as it is,
// 2147483648 becomes -2147483648.
int64_t compute_current_time()
{
    // Stored formats keep 32-bit times; the value is held in 64 bits.
    return int64_t(int32_t(uint32_t(wall_seconds())));
}

namespace {

// Runs in signal context, where little is allowed, so it only stores the number and leaves the
// work to ordinary code.
void request_shutdown(int signal_number)
{
    shutdown_requested = signal_number;
}

void install_signal_handlers()
{
    // Writing to a socket whose client has gone raises SIGPIPE, which by default ends the process;
    // ignored, it leaves the write to fail with an error.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction action{};
    action.sa_handler = request_shutdown;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Gives the program file's modification time, or empty text without a path or when stat fails, as
// it can for a bare name found through PATH.
std::string executable_time_text(const char* program)
{
    struct stat status{};
    if (!program || stat(program, &status) != 0)
        return std::string();
    return time_to_text(status.st_mtime);
}

// Returns false when the start-up script failed.
bool start_lua()
{
    log("Initializing Lua..");
    LuaVM::Init();
    int result = LuaVM::RunFile("startup.lua", 1);
    // A negative result is only logged and start-up goes on; a positive one is a script error and
    // makes server_main return 1.
    if (result < 0) {
        log("Invalid file name for Lua startup script");
    } else if (result > 0) {
        char message[4608];
        LuaVM::GetErrorMessage(message, sizeof message, nullptr);
        log("%s", message);
        return false;
    }
    log("Lua initialized.");
    return true;
}

void log_ready_ports()
{
    std::string line = "ZUR is ready to rock on port(s):";
    for (int i = 0; i < port_count; i++)
        if (port_table[i].socket >= 0)
            line += " " + std::to_string(port_table[i].port);
    log("%s", line.c_str());
}

void run_save_modes(const ServerOptions& options)
{
    // Saving all areas wins over a single named one; races, clans and helps are each chosen
    // independently.
    if (options.save_areas)
        save_all_areas();
    else if (!options.save_area.empty())
        save_area_by_file_name(options.save_area.c_str(), options.save_for_translate);
    if (options.save_races)
        save_race_file();
    if (options.save_clans)
        save_clan_file();
    if (options.save_helps)
        save_help_file();
}

void write_reboot_file()
{
    if (FILE* file = fopen("reboot.txt", "wb")) {
        fprintf(file, "Normal reboot at %s.\r\n", time_to_text(time_t(current_time)));
        fclose(file);
    }
}

} // namespace

int server_main(int argc, char** argv)
{
    set_default_paths();
    current_time = compute_current_time();
    {
        time_t now = time_t(current_time);
        // The text from ctime ends in a newline, which stays in boot_time_text.
        boot_time_text = ctime(&now);
    }
    start_clock_reading = time(nullptr);
    mud.test_server = false;
    build_time_text = executable_time_text(argc > 0 ? argv[0] : nullptr);
    srand(unsigned(time(nullptr)));

    // Only a probe of the network set-up: the address itself is not used afterwards.
    const uint32_t loopback = resolve_address("127.0.0.1");
    if (!loopback)
        fatal_exit("Could not find 127.0.0.1, do you have network configured in our OS?");

    std::vector<std::string> complaints;
    server_options = parse_command_line(argc, argv, &complaints);
    for (const std::string& complaint : complaints)
        fputs(complaint.c_str(), stderr);
    if (server_options.show_usage) {
        fputs(command_line_usage(argc > 0 ? argv[0] : nullptr).c_str(), stdout);
        return 0;
    }
    mud.test_server = server_options.test_server;
    set_game_ports(server_options.ports);

    clear_damage_stats();
    const bool save_only = server_options.save_only();
    if (save_only)
        remove("../data/debug.log");

    log("Server revision  2900");
    if (!start_lua())
        return 1;

    check_containers_at_boot = server_options.check_containers;
    Boot_db();
    install_signal_handlers();
    // A save-only run next to a running server must not wait for its ports.
    bind_retry_forever = !save_only;
    open_ports();

    if (!save_only) {
        load_badnames();
        log_ready_ports();
        Game_loop();
        // A save-only run skips these two saves, since nothing was played.
        save_skill_tuning();
        alchemy_save();
    } else {
        run_save_modes(server_options);
    }

    close_ports();
    capture_script_variables();
    write_reboot_file();
    save_script_variables();
    save_limits_at_exit();
    log("Normal termination of game.\r\n\r\n");
    return 0;
}
