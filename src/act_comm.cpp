// Leaving the game.
#include "act_comm.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "act.h"
#include "arena.h"
#include "auction.h"
#include "channels.h"
#include "chat.h"
#include "clans.h"
#include "comm.h"
#include "druid.h"
#include "fight.h"
#include "forms.h"
#include "group.h"
#include "login.h"
#include "mem.h"
#include "movement.h"
#include "objlimits.h"
#include "paths.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "wiznet.h"

namespace {

// Saves the player without touching its file's times: a quit is no change
// the file's date should show. A player without a file is not saved (its
// file was deleted on purpose); false only for a save that failed.
bool save_keeping_file_times(CHAR_DATA* ch)
{
    char path[1024];
    struct stat before;
    if (!player_file_path(path, sizeof path, mud.path[PATH_PLAYER_DIR], ch->name) || stat(path, &before) != 0) {
        log("raw_quit: can't stat() %s!", *path ? path : ch->name);
        return true;
    }
    if (!save_character(ch))
        return false;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, path, times, 0);
    return true;
}

void say_goodbye(CHAR_DATA* ch, int flags)
{
    const bool previous = form_view_swap(false);
    if (!(flags & QUIT_HIDDEN))
        write_to_char("Увы, но всё хорошее рано или поздно заканчивается.\r\n", ch);
    log("%s has quit.", ch->name);
    if (ch->level <= LEVEL_HERO && !(flags & QUIT_HIDDEN)) {
        announcef(ch, nullptr, POS_DEAD, 0, MAX_LEVEL, ANNOUNCE_FILTER, 0, "{w$C-ri покидает наш Мир.");
        act(ch, nullptr, nullptr, TO_ROOM | TO_VISALWAYS_ALL, POS_RESTING, "{w$c-ri покидает наш Мир.");
    }
    wiznet_broadcast("$N вернул$Gось|ся|ась|ись| в реальный мир.", ch, nullptr, WIZ_LOGINS, 0, trust_level(ch));
    form_view_swap(previous);
}

} // namespace

bool raw_quit(CHAR_DATA* ch, int flags)
{
    if (!ch || !ch->valid || ch->is_npc())
        return false;
    if (ch->level < LEVEL_IMMORTAL && ch->carrying)
        drop_for_quit(ch);
    cease_fighting(ch);
    auction_on_quit(ch);
    chat_on_quit(ch);
    card_game_leave(ch);
    clan_member_refresh_on_quit(ch);
    release_forests(ch);
    if (ch->affected_by & AFF_MASQUERADE)
        ch->remove_affect_type(skill_number("masquerade"));

    note_exit(ch);
    games_on_quit(ch);
    school_quit(ch);
    arena_on_quit(ch);
    war_leave(ch);
    dissolve_guardian_links(ch);

    // A player whose progress is not on disk stays in the game (without a
    // connection: link-dead) until a save succeeds, so the goodbye waits
    // for it. A record an immortal loaded goes: it has no player to keep.
    const bool saved = (flags & QUIT_SAVE) ? save_character(ch) : save_keeping_file_times(ch);
    if (!saved && !(ch->act & PLR_LOADED)) {
        write_to_char(QUIT_NOT_SAVED_TEXT, ch);
        return false;
    }
    if (!(flags & QUIT_SILENT))
        say_goodbye(ch, flags);

    DESCRIPTOR_DATA* d = ch->desc;
    if (d)
        close_other_account_connections(d);
    {
        LimitModeScope limits(LIMIT_MODE_QUIT);
        remove_char_from_world(ch);
    }
    if (!d)
        return true;
    if (flags & QUIT_HIDDEN)
        d->character = d->own_character = nullptr;
    else
        close_descriptor(d);
    return true;
}
