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
STAND_IN(do_count)
STAND_IN(do_help)
STAND_IN(do_rules)
STAND_IN(do_who)
STAND_IN(do_whois)
STAND_IN(do_wizlist)
STAND_IN(do_heal)
STAND_IN(do_fly)
STAND_IN(do_raceskill)
STAND_IN(do_where)
STAND_IN(do_iwho)
STAND_IN(do_motd)
STAND_IN(do_imotd)
STAND_IN(do_credits)

// Combat, skills and training.
STAND_IN(do_blacksmith)
STAND_IN(do_identify)

// Magic and class powers.

// Communication and community: speech, channels, groups, clans, boards.

// Games, quests and tournaments.
STAND_IN(do_treat)
STAND_IN(do_cards)

// Administration and moderation.
STAND_IN(do_russian)
STAND_IN(do_advance)
STAND_IN(do_advself)
STAND_IN(do_test)
STAND_IN(do_trust)
STAND_IN(do_disconnect)
STAND_IN(do_disable)
STAND_IN(do_flag)
STAND_IN(do_reboot)
STAND_IN(do_rename)
STAND_IN(do_set)
STAND_IN(do_sockets)
STAND_IN(do_prize)
STAND_IN(do_limited)
STAND_IN(do_noaffect)
STAND_IN(do_tick)
STAND_IN(do_poofin)
STAND_IN(do_poofout)
STAND_IN(do_incognito)
STAND_IN(do_invis)
STAND_IN(do_log)
STAND_IN(do_mwhere)
STAND_IN(do_owhere)
STAND_IN(do_popularity)
STAND_IN(do_renobjs)
STAND_IN(do_rwhere)
STAND_IN(do_stat)
STAND_IN(do_hstat)
STAND_IN(do_mstat)
STAND_IN(do_ostat)
STAND_IN(do_rstat)
STAND_IN(do_setpass)
STAND_IN(do_sstat)
STAND_IN(do_string)
STAND_IN(do_tester_list)
STAND_IN(do_tester_add)
STAND_IN(do_tester_del)
STAND_IN(do_tester_sync)
STAND_IN(do_vislist)
STAND_IN(do_vnum)
STAND_IN(do_grant)
STAND_IN(do_prefix)
STAND_IN(do_playerquit)
STAND_IN(do_playerload)
STAND_IN(do_helpedit)
STAND_IN(do_wizhelp)
STAND_IN(do_item)
STAND_IN(do_item_enchant)
STAND_IN(do_item_white)
STAND_IN(do_item_rename)
STAND_IN(do_damage)

#undef STAND_IN

