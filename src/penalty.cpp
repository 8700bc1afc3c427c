/*
 * Keeps a linked list of timed penalties on the player's record. add_penalty searches it by kind
 * and reuses a match, so it adds no second entry of that kind. expire_penalties walks the same
 * list and passes each lapsed kind to remove_penalty, which unlinks, frees and saves. Characters
 * without player data are turned away first.
 */
#include "penalty.h"

#include "comm.h"
#include "grammar.h"
#include "mem.h"
#include "save.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

namespace {

PC_DATA* player_data(CHAR_DATA* ch)
{
    return ch && ch->is_pc() ? ch->pcdata : nullptr;
}

} // namespace

bool has_penalty(CHAR_DATA* ch, int kind)
{
    PC_DATA* pc = player_data(ch);
    if (!pc)
        return false;
    for (PENALTY_DATA* penalty = pc->penalties; penalty; penalty = penalty->next)
        if (penalty->kind == kind)
            return true;
    return false;
}

bool add_penalty(CHAR_DATA* ch, CHAR_DATA* imposer, int64_t end, int kind, const char* reason, bool save)
{
    PC_DATA* pc = player_data(ch);
    if (!pc || kind < 0 || kind >= PENALTY_COUNT)
        return false;
    PENALTY_DATA* penalty = pc->penalties;
    while (penalty && penalty->kind != kind)
        penalty = penalty->next;
    // The comparison is strict: against an entry ending at 500, a new end of 400 is refused, while
    // 500 overwrites it.
    if (penalty && penalty->end > end) {
        if (imposer)
            write_to_char(PENALTY_SHORTER_TEXT, imposer);
        return false;
    }
    const bool fresh = !penalty;
    if (fresh) {
        penalty = NEW_RECORD PENALTY_DATA;
        penalty->next = pc->penalties;
        pc->penalties = penalty;
    }
    penalty->kind = kind;
    if (imposer) {
        char name[GRAM_TEXT_SIZE];
        replace_string(penalty->imposer, gram_string(name, imposer->short_descr, 't'));
    } else {
        replace_string(penalty->imposer, PENALTY_CENSOR_IMPOSER);
    }
    penalty->start = current_time;
    penalty->end = end;
    replace_string(penalty->reason, reason && reason[0] ? reason : PENALTY_DEFAULT_REASON);
    // A reused entry was already counted when it was first imposed, so only a new one adds a
    // point.
    if (fresh)
        ++pc->penalty_points;
    if (save)
        save_character(ch);
    return true;
}

bool remove_penalty(CHAR_DATA* ch, int kind, bool lower)
{
    PC_DATA* pc = player_data(ch);
    if (!pc)
        return false;
    // link addresses the pointer that leads to the current entry, so the head needs no special
    // case. After an unlink it stays put, because it already leads to the next entry.
    for (PENALTY_DATA** link = &pc->penalties; *link;) {
        PENALTY_DATA* penalty = *link;
        if (penalty->kind != kind) {
            link = &penalty->next;
            continue;
        }
        *link = penalty->next;
        delete penalty;
    }
    if (lower)
        --pc->penalty_points;
    return save_character(ch);
}

void expire_penalties(CHAR_DATA* ch)
{
    PC_DATA* pc = player_data(ch);
    if (!pc)
        return;
    // remove_penalty takes every entry of the kind: the walk starts over.
    for (PENALTY_DATA* penalty = pc->penalties; penalty;) {
        // At time 1000 an end of 1000 is lifted and 1001 stays.
        if (penalty->end == PENALTY_NO_END || penalty->end > current_time) {
            penalty = penalty->next;
            continue;
        }
        // Copied out because remove_penalty frees the entry it was read from.
        const int kind = penalty->kind;
        print_to_char(ch, "Время наказания истекло. %s.\r\n", penalty_table[kind].lifted);
        log("%s: %s auto-removed.", ch->name, penalty_table[kind].name);
        remove_penalty(ch, kind, false);
        penalty = pc->penalties;
    }
}
