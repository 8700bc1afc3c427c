// Stand-ins for the handlers of subsystems not built yet: each answers that
// the command is not available and asks for no log line. A subsystem that
// lands deletes its own group here.
#include "handlers.h"

#include "comm.h"
#include "mem.h"

namespace {

bool not_available(CHAR_DATA* ch)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
    return false;
}

} // namespace

#define STAND_IN(name) \
    bool name(CHAR_DATA* ch, char*) { return not_available(ch); }

// Server core: the interpreter's own commands, aliases, accounts, quitting, services.
// (do_alias and do_unalias live in alias.cpp, do_service in services.cpp,
// do_stop in command_table.cpp, do_socials in socials.cpp, do_repeat,
// do_chase, do_commands and do_help_command in interp_commands.cpp.)

// Player commands: information, movement, objects, shops, settings.
STAND_IN(do_astrology)
STAND_IN(do_heal)
STAND_IN(do_fly)
STAND_IN(do_raceskill)

// Combat, skills and training.

// Magic and class powers.

// Communication and community: speech, channels, groups, clans, boards.

// Games, quests and tournaments.

// Administration and moderation.
STAND_IN(do_russian)
STAND_IN(do_test)
STAND_IN(do_rename)
STAND_IN(do_sockets)
STAND_IN(do_limited)
STAND_IN(do_mwhere)
STAND_IN(do_owhere)
STAND_IN(do_popularity)
STAND_IN(do_renobjs)
STAND_IN(do_rwhere)
STAND_IN(do_vnum)
STAND_IN(do_helpedit)
STAND_IN(do_wizhelp)
STAND_IN(do_item)
STAND_IN(do_item_enchant)
STAND_IN(do_item_white)
STAND_IN(do_item_rename)
STAND_IN(do_damage)

#undef STAND_IN

