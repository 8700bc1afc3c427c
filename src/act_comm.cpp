// Leaving the game.
#include "act_comm.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "act.h"
#include "act_cards.h"
#include "arguments.h"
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
#include "keywords.h"
#include "login.h"
#include "mem.h"
#include "movement.h"
#include "objlimits.h"
#include "paths.h"
#include "newolc.h"
#include "newolc_containers.h"
#include "save.h"
#include "school.h"
#include "script_value.h"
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

// Prototypes of these vnums stay with a character of any level: the
// built-in objects every character may own.
bool kept_at_any_level(int vnum)
{
    return (vnum >= 13 && vnum <= 17) || vnum == 32 || vnum == 33 || vnum == 35 || vnum == 36 || vnum == 38;
}

} // namespace

bool obj_lost_on_quit(CHAR_DATA* ch, OBJ_DATA* obj, int* counter)
{
    if (!ch || !obj)
        return false;
    const int vnum = obj->prototype ? obj->prototype->vnum : 0;
    if (obj->level > ch->level + 8 && obj->item_type != ITEM_CONTAINER && !kept_at_any_level(vnum))
        return true;
    if (obj->item_type == ITEM_KEY && obj->value[0] == 0 && !(obj->extra_flags & ITEM_STAY_AREA))
        return true;
    if (obj->extra_flags & ITEM_NOTSAVE)
        return true;
    if (obj->prototype && obj->prototype->area && (obj->prototype->area->flags & AREA_TESTING))
        return true;
    if (ch->is_pc() || (ch->act & ACT_PET))
        return false;
    if (!ch->undead)
        return true;
    if (obj->wear_loc != WEAR_NONE)
        return false;
    int unused = 0;
    int& carried = counter ? *counter : unused;
    return carried++ > carry_count_limit(ch);
}

void dissolve_guardian_links(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc())
        return;
    // Each side names the other; a side that names someone else keeps its
    // own link.
    auto unlink = [ch](const char* own, const char* other) {
        if (ch->vars.Find(own, SVT_CHAR) < 0)
            return;
        CHAR_DATA* partner = ch->vars.Get(own, SVT_CHAR).GetChar();
        if (partner && partner->valid && partner->vars.Get(other, SVT_CHAR).GetChar() == ch)
            partner->vars.Delete(other, SVT_CHAR);
        ch->vars.Delete(own, SVT_CHAR);
    };
    unlink("gryphon_guardian", "gryphon_guarded_by");
    unlink("gryphon_guarded_by", "gryphon_guardian");
}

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
    if (!saved && !(ch->act & PLR_LOADED) && !(flags & QUIT_DELETED)) {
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

bool do_save(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc())
        return false;
    char word[256];
    split_first_word(argument, word);
    if (!word[0] || trust_level(ch) < LEVEL_IMMORTAL) {
        write_to_char("Сохранение...\r\n", ch);
        save_character(ch);
        return false;
    }
    AREA_DATA* area = ch->in_room ? ch->in_room->area : nullptr;
    const char* option = word_after_dash(word);
    if (keyword_matches(ch, option, "-all|всех")) {
        save_all_chars();
        write_to_char("Все игроки сохранены.\r\n", ch);
    } else if (keyword_matches(ch, option, "changes|правки")) {
        // A write that failed is no save to report.
        write_to_char(area && write_area_files(area, true) ? "Сохранены изменения в зоне.\r\n" : SAVE_AREA_FAILED_TEXT,
                      ch);
    } else if (keyword_matches(ch, option, "area|зона")) {
        write_to_char(area && write_area_files(area, false) ? "Зона сохранена.\r\n" : SAVE_AREA_FAILED_TEXT, ch);
    } else if (keyword_matches(ch, option, "areas|зоны")) {
        save_all_areas();
        write_to_char("Все зоны сохранены.\r\n", ch);
    } else if (keyword_matches(ch, option, "containers|сейфы")) {
        save_all_containers();
        write_to_char("Все сейфы сохранены.\r\n", ch);
    }
    return false;
}
