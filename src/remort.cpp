// Rebirth. The old character is saved and leaves the world; the new one is
// read back from that file on the same connection, so that it keeps
// everything the player and its account own (name, race, history, money,
// clan, quests, notes, penalties, what it carries and wears), and then
// loses what belonged to the old class's progress.
#include "remort.h"

#include <string>
#include <vector>

#include "act_cards.h"
#include "arena.h"
#include "comm.h"
#include "fight.h"
#include "forms.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "nanny.h"
#include "objlimits.h"
#include "paths.h"
#include "platform/files.h"
#include "riding.h"
#include "save.h"
#include "service_standins.h"
#include "war.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "update.h"
#include "util.h"
#include "wiznet.h"

namespace {

// The superclass marks of the second act word and the loaded-for-a-command
// mark go with the old life.
constexpr int64_t REMORT_STRIPPED_ACT = (int64_t(SKILL_SUPERCLASS_MARKERS) << 32) | PLR_LOADED;
constexpr int REMORT_POINTS = 40;

const char REMORT_COPY_FAILED[] = "Hевозможно создать копию Вашего pfile на случай неудачного реморта.\r\n"
                                  "Попробуйте повторить команду через 1-2 тика.\r\n"
                                  "В случае повторения ситуации напишите note {DБессмертным{w.\r\n";
const char REMORT_NEXT_CLASS[] =
    "\r\nВы выбрали {Cперерождение {w(remort). Сейчас Вы окажетесь в диалоге создания\r\n"
    "персонажа и сможете выбрать новый класс и новые умения.\r\n\r\n"
    "{RЕсли вдруг в процессе перерождения произойдёт потеря связи или сбой сервера, то\r\n"
    "проверьте внимательно параметры (skills, spells, ...) Вашего персонажа.\r\n"
    "Если возникнут проблемы, создайте нового персонажа (лучше с другим именем)\r\n"
    "и напишите note to immortal.{x\r\n\r\n";
const char REMORT_LAST[] = "\r\nВы выбрали {Cперерождение {w(remort). Последнее перерождение не добавит\r\n"
                           "Вам никаких умений. Более того, Вы не будете получать тренировки и практики\r\n"
                           "при наборе уровней.\r\n\r\n";

// The player file as it was, kept as "<name>.remort" in the remort folder.
bool keep_remort_copy(CHAR_DATA* ch)
{
    char from[1024];
    char to[1024];
    if (!player_file_path(from, sizeof from, mud.path[PATH_PLAYER_DIR], ch->name) ||
        !player_file_path(to, sizeof to, mud.path[PATH_REMORT_DIR], ch->name, ".remort"))
        return false;
    return copy_player_file(from, to);
}

// The old character lets go of everything that would follow it into the
// file or hold on to it in the world.
void leave_old_life(CHAR_DATA* ch)
{
    cease_fighting(ch);
    leave_form(ch);
    games_on_quit(ch);
    arena_on_quit(ch);
    war_leave(ch);
    // A template he organises goes with the old life; a started one stays.
    if (war_organized_by(ch))
        do_tournament_cancel(ch, const_cast<char*>(""));
    card_game_leave(ch);
    unlink_rider(ch, true);
    release_undead_servants(ch);
    abandon_pet(ch);
    stop_all_followers(ch);
}

// Other connections with a character of this name (still logging in, or
// playing it elsewhere) close, and such a character leaves the world.
void close_namesakes(CHAR_DATA* ch)
{
    std::vector<DESCRIPTOR_DATA*> namesakes;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        CHAR_DATA* other = d->original();
        if (d != ch->desc && other && other != ch && other->name && !text_differs(other->name, ch->name))
            namesakes.push_back(d);
    }
    for (DESCRIPTOR_DATA* d : namesakes) {
        CHAR_DATA* other = d->original();
        const bool placed = !d->nanny;
        close_descriptor(d);
        if (placed && other->valid)
            remove_char_from_world(other);
    }
}

// What the new life starts without: level, experience, trains, practices,
// maxima (those of a record just made; moves follow the statistics), affects and form; the creation
// points pay for the rebirth; learned skills stay known but untrained.
struct RemortMaxima {
    int hit, mana;
};

void start_new_life(CHAR_DATA* ch, const RemortMaxima& fresh, ROOM_INDEX_DATA* room)
{
    PC_DATA* pc = ch->pcdata;
    pc->creation_points = pc->creation_points < REMORT_POINTS ? 0 : pc->creation_points - REMORT_POINTS;
    ch->act &= ~REMORT_STRIPPED_ACT;
    ch->act |= PLR_REMORT;
    ch->comm &= ~COMM_TRANSIENT;
    ch->saved_room = room;
    for (int sn = 1; sn < MAX_SKILL; ++sn)
        if (pc->learned[sn] > 0 && !(skill_table[sn].high_flags & SKILL_SPENT_BY_USE))
            pc->learned[sn] = 1;
    ch->level = 0;
    ch->exp = 0;
    ch->train = 0;
    ch->practice = 0;
    ch->perm_hit = ch->max_hit = ch->hit = fresh.hit;
    ch->perm_mana = ch->max_mana = ch->mana = fresh.mana;
    ch->form = nullptr;
    reset_char_race_traits(ch, false);
    if (ch->race && ch->race->pc_race)
        for (int stat = 0; stat < MAX_STATS; ++stat)
            ch->perm_stat[stat] = ch->race->pc_race->min_stats[stat];
    ch->reset_affects(true);
    ch->recalc();
    ch->move = ch->max_move;
}

} // namespace

bool copy_player_file(const char* from, const char* to)
{
    if (from && to && copy_file(from, to))
        return true;
    log("Error in copying file %s to %s!", from ? from : "", to ? to : "");
    return false;
}

bool perform_remort(CHAR_DATA* ch)
{
    DESCRIPTOR_DATA* d = ch ? ch->desc : nullptr;
    if (!d || ch->is_npc() || !ch->pcdata)
        return false;
    const bool last = (ch->act & PLR_FULL_REMORT) != 0;
    if (!last && !keep_remort_copy(ch)) {
        write_to_char(REMORT_COPY_FAILED, ch);
        wiznet_broadcast("Hе удаётся сделать копию pfile $N!", ch, nullptr, 0, 0, trust_level(ch));
        return false;
    }
    write_to_char(last ? REMORT_LAST : REMORT_NEXT_CLASS, ch);
    log("%s has remorted.", ch->name);
    wiznet_broadcast("$N has remorted.", ch, nullptr, 0, 0, trust_level(ch));

    leave_old_life(ch);
    // The new character is read from this file: whatever was not saved
    // would be lost with the old one.
    if (!save_character(ch)) {
        log_bug("perform_remort: %s cannot be saved; the rebirth waits.", ch->name);
        write_to_char(REMORT_COPY_FAILED, ch);
        return false;
    }
    close_namesakes(ch);

    const std::string name = ch->name;
    ROOM_INDEX_DATA* room = ch->in_room;
    ch->desc = nullptr;
    d->character = d->own_character = nullptr;
    {
        LimitModeScope limits(LIMIT_MODE_QUIT);
        remove_char_from_world(ch);
    }

    CHAR_DATA* next = create_player_char(name.c_str(), d);
    if (!next) {
        close_descriptor(d);
        return true;
    }
    const RemortMaxima fresh{next->perm_hit, next->perm_mana};
    if (load_char_obj(next, LOAD_NORMAL, mud.path[PATH_PLAYER_DIR], false) != 3) {
        log_bug("perform_remort: %s cannot be read back; the file stays as it was saved.", name.c_str());
        d->character = d->own_character = nullptr;
        discard_unplaced_player(next);
        close_descriptor(d);
        return true;
    }
    start_new_life(next, fresh, room);

    if (!last) {
        create_remort_nanny(d);
        return true;
    }
    // The last rebirth chooses nothing: the character begins at level 1
    // in its classes and comes in again through the login.
    next->act &= ~PLR_REMORT;
    next->level = 1;
    next->exp = level_exp_cost(next, next->pcdata->creation_points);
    next->hit = next->max_hit;
    next->mana = next->max_mana;
    next->move = next->max_move;
    if (!save_character(next))
        log_bug("perform_remort: %s cannot be saved after the last rebirth.", name.c_str());
    d->character = d->own_character = nullptr;
    discard_unplaced_player(next);
    create_login_nanny(d);
    return true;
}

bool do_remort(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata || !ch->desc)
        return false;
    PC_DATA* pc = ch->pcdata;
    if (pc->incarnations >= CLASS_COUNT)
        ch->act |= PLR_FULL_REMORT;
    const bool with_argument = argument && *skip_blanks(argument);
    if (!(pc->confirm & CONFIRM_REMORT)) {
        if (with_argument) {
            write_to_char("Просто 'remort'. Без аргументов.\r\n", ch);
            return false;
        }
        write_to_char("Набери remort снова для подтверждения.\r\n", ch);
        write_to_char("{RВНИМАНИЕ: Данная команда необратима.\r\n", ch);
        write_to_char("{wЧтобы отменить перерождение набери 'remort cancel'.{x\r\n", ch);
        pc->confirm |= CONFIRM_REMORT;
        wiznet_broadcast("$N is contemplating remorting.", ch, nullptr, 0, 0, trust_level(ch));
        return false;
    }
    pc->confirm &= ~CONFIRM_REMORT;
    if (with_argument) {
        write_to_char("Перерождение отменено.\r\n", ch);
        return false;
    }
    perform_remort(ch);
    return false;
}
