/*
 * Opens player killing through the start script and makes fighters by creating a player first and
 * then rewriting lines of the saved player file.
 */
#include "support/player_killing_over_tcp.h"

#include <ctime>
#include <string>

#include "support/files.h"

void PlayerKillingOverTcp::SetUp()
{
    // Written before the base set-up runs, so the script is already in the run directory by then.
    write_file(server_.directory() / "area" / "lua" / "startup.lua",
               "function system_player_entergame_init(ch)\n  ch.pkstatus = 3\nend\n");
    WorldOverTcp::SetUp();
}

void PlayerKillingOverTcp::make_fighter(const NewCharacter& c, int hit_points, const char* room)
{
    ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    const std::string hp = std::to_string(hit_points);
    // The key keeps its trailing space because a bare "HMV" also begins "HMVP", the line set next.
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMV ", " " + hp + " " + hp + " 100 100 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "HMVP", hp + " 100 100"));
    ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
    ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Room", "PKGroup 3"));
    // Left from here a moment ago: a killer coming back so soon does not
    // wait in the waiting room.
    const std::string now = std::to_string(std::time(nullptr));
    // The leading newline lets the search match only at the start of a line; the line is added
    // when absent and replaced otherwise.
    if (read_file(player_file(c.name)).find("\nLogLO ") == std::string::npos)
        ASSERT_NO_FATAL_FAILURE(add_line_before(c.name, "Room", "LogLO " + now));
    else
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "LogLO", now));
}
