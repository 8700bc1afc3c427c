// Where a hunter looks for its quarry by name, the marks of the tracks
// that hunting servants have used, and how servants follow their hunt
// orders.
#include "necros.h"

#include <cstdio>

#include "act_move.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight_death.h"
#include "forms.h"
#include "forms_powers.h"
#include "grammar.h"
#include "mem.h"
#include "necros_ai.h"
#include "random.h"
#include "save.h"
#include "service_standins.h"
#include "stats.h"
#include "tracks.h"
#include "visibility.h"

namespace {

// Characters of this trust are never hunted across the world.
constexpr int HUNT_MORTAL_TRUST = 102;

} // namespace

// Three passes run from near to far, and the first match wins: the hunter's own room, then
// char_list, then the other rooms of the area. Null comes back for an empty name, one the parser
// cannot use, or no match.
CHAR_DATA* find_hunt_target(CHAR_DATA* hunter, const char* name)
{
    if (!hunter || !hunter->in_room || !name || !*name)
        return nullptr;
    char text[TargetSpec::NAME_SIZE];
    snprintf(text, sizeof text, "%s", name);
    // The hunter follows a scent, not what it sees: nobody is hidden here.
    TargetSpec target;
    target.parse(nullptr, text, 0, '4');
    if (!target.usable)
        return nullptr;

    ROOM_INDEX_DATA* const room = hunter->in_room;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
        if (rch != hunter && target.matches(nullptr, nullptr, rch))
            return rch;
    // Any area counts in this pass. The hunter's room is left out because the first pass has
    // tested it, and the trust limit applies here alone.
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->in_room && ch->in_room != room && trust_level(ch) < HUNT_MORTAL_TRUST &&
            target.matches(nullptr, nullptr, ch))
            return ch;
    for (ROOM_INDEX_DATA* other = room->area ? room->area->rooms : nullptr; other; other = other->next_in_area) {
        if (other == room)
            continue;
        for (CHAR_DATA* rch = other->people; rch; rch = rch->next_in_room)
            if (rch->is_npc() && !rch->master && !(rch->comm & COMM_HIDDEN) &&
                target.matches(nullptr, nullptr, rch))
                return rch;
    }
    return nullptr;
}

CHAR_DATA* find_hunt_target_true_form(CHAR_DATA* hunter, const char* name)
{
    // The view must stay in force during the whole search, since names are compared inside it.
    FormViewScope view(false);
    return find_hunt_target(hunter, name);
}

void clear_track_marks(ROOM_INDEX_DATA* room)
{
    if (!room || !room->track)
        return;
    // Drops the marks that hunt_one leaves, so these trails can be followed again; the other bits
    // of smell stay.
    for (TRACK_ENTRY& entry : room->track->entries)
        entry.smell &= ~TRACK_HUNTED;
}

// ---------------------------------------------------------------------------
// Hunting servants

namespace {

// Pauses are drawn in seconds.
constexpr int HUNT_PAUSE_MIN = 10;
constexpr int HUNT_PAUSE_MAX = 20;
constexpr int STUCK_PAUSE_MIN = 60;
constexpr int STUCK_PAUSE_MAX = 180;
constexpr int HUNT_STEP_WAIT = 3;

// Neither style bit: the detailed reports, the only ones that tell of trails.
bool reports_in_detail(const UNDEAD_DATA* undead)
{
    return (undead->modes & (UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT)) == 0;
}

bool reports_short(const UNDEAD_DATA* undead)
{
    // Both bits together mean silent, so the short bit counts only with the normal bit clear.
    return (undead->modes & (UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT)) == UNDEAD_REPORT_SHORT;
}

CHAR_DATA* quarry_in_room(ROOM_INDEX_DATA* room, unsigned target_id)
{
    // An order names its quarry by instance id, not by pointer, and 0 stands for none.
    if (!room || !target_id)
        return nullptr;
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
        if (rch->valid && unsigned(instance_id(rch)) == target_id)
            return rch;
    return nullptr;
}

void pause_hunt_orders(UNDEAD_DATA* undead, int min_seconds, int max_seconds)
{
    // One moment is drawn for all hunt orders, so they resume together: at time 1000 a draw of 15
    // gives 1015. A moment of 0 would mean standing by the quarry instead of a pause.
    const int64_t moment = current_time + number_range(min_seconds, max_seconds);
    for (UNDEAD_ORDER& order : undead->orders)
        if (order.kind == UNDEAD_ORDER_HUNT) {
            order.phase = UNDEAD_PHASE_LATER;
            order.moment = moment;
        }
}

// One step through the exit; whether the servant left its room alive.
bool hunt_step(CHAR_DATA* servant, int door)
{
    ROOM_INDEX_DATA* const from = servant->in_room;
    // Clearing the way can have effects of its own, so the move follows only while the servant is
    // valid and still in the same room. Success is judged by the change of room, not by what
    // Do_move returns.
    clear_the_way(servant, door);
    if (servant->valid && servant->in_room == from)
        Do_move(servant, door, 1, nullptr);
    return servant->valid && servant->undead && servant->in_room != from;
}

// The name of the quarry for its hunter's master.
void quarry_name(char* out, CHAR_DATA* quarry, CHAR_DATA* master)
{
    quarry->name_for(out, master, '1');
}

// The servant tells its master where the quarry is; the report is heard even
// with reports off, since the master asked for it.
void report_found(CHAR_DATA* servant, CHAR_DATA* quarry)
{
    UNDEAD_DATA* const undead = servant->undead;
    CHAR_DATA* const master = servant->master;
    char name[GRAM_TEXT_SIZE];
    quarry_name(name, quarry, master);
    // Sight decides the wording: a seen quarry is reported with its health, an unseen one without
    // it.
    const bool sees = can_see_char(servant, quarry);
    const bool female = quarry->sex == SEX_FEMALE;
    const char* sense = "";
    const char* where = "";
    if (!reports_short(undead)) {
        sense = sees ? (female ? "Я вижу её" : "Я вижу его") : (female ? "Я чую её" : "Я чую его");
        where = quarry->in_room == servant->in_room ? " прямо здесь" : " совсем рядом";
    }
    // The reports bit is raised just for this message. The saved modes go back only if the servant
    // still has the same record once it has spoken.
    const uint32_t modes = undead->modes;
    undead->modes |= UNDEAD_REPORTS;
    if (sees)
        undead_say(servant, true, "Обнаружена цель ({W%s{w[{W%d{w%%])! %s%s!", "[{YЦЕЛЬ{w] {W%s{w[{W%d{w%%]%s%s",
                   name, shown_health_percent(quarry), sense, where);
    else
        undead_say(servant, true, "Обнаружена цель (%s)! %s%s!", "[{YЦЕЛЬ{w] {W%s %s%s", name, sense, where);
    if (servant->valid && servant->undead == undead)
        undead->modes = modes;
}

// The quarry was found, here or next door: reported unless the servant
// already stood by it and did not just move.
void found_quarry(CHAR_DATA* servant, UNDEAD_ORDER& order, bool standing_by, CHAR_DATA* quarry, bool moved)
{
    // This puts the order into the standing-by state, so callers must read the former state before
    // the call. A quarry next door behind a forbidden exit is thus reported once and then passed
    // over in silence.
    order.phase = UNDEAD_PHASE_LATER;
    order.moment = 0;
    if ((!standing_by || moved) && quarry->valid)
        report_found(servant, quarry);
}

// Phase 2 without a moment: the servant stands by its quarry.
bool standing_by(const UNDEAD_ORDER& order)
{
    return order.phase == UNDEAD_PHASE_LATER && order.moment == 0;
}

// The value done ends the hunting for this turn; next_order lets undead_hunt try the next order
// and, after the last, roam.
enum class HuntStep { next_order, done };

HuntStep hunt_one(CHAR_DATA* servant, int index)
{
    // Tries the nearest sign first: the quarry in the room, then from rank 4 the rooms next door,
    // then from rank 5 the tracks. Lower ranks find a quarry only when both are in one room.
    UNDEAD_DATA* const undead = servant->undead;
    UNDEAD_ORDER& order = undead->orders[index];
    const int rank = undead->rank;
    ROOM_INDEX_DATA* const room = servant->in_room;

    if (CHAR_DATA* quarry = quarry_in_room(room, order.target_id)) {
        found_quarry(servant, order, standing_by(order), quarry, false);
        return HuntStep::done;
    }

    if (rank > 3) {
        for (int door = 0; door < MAX_DIRECTIONS; ++door) {
            EXIT_DATA* exit = room->exit[door];
            CHAR_DATA* quarry = exit ? quarry_in_room(exit->to_room, order.target_id) : nullptr;
            if (!quarry)
                continue;
            const bool was_standing_by = standing_by(order);
            // The exit check comes first, so no step is tried through a forbidden exit; the quarry
            // behind it can still be reported.
            const bool moved = trail_exit_allowed(servant, exit) && hunt_step(servant, door);
            if (!servant->valid || !servant->undead)
                return HuntStep::done;
            wait_at_least(servant, HUNT_STEP_WAIT);
            // The order is fetched again by index, since the step may have changed the list that
            // the earlier reference points into.
            found_quarry(servant, servant->undead->orders[index], was_standing_by, quarry, moved);
            return HuntStep::done;
        }
    }

    if (rank > 4 && room->track) {
        for (TRACK_ENTRY& entry : room->track->entries) {
            if (entry.id == 0 || unsigned(entry.id) != order.target_id || entry.direction < 0 ||
                entry.direction >= MAX_DIRECTIONS || (entry.smell & TRACK_HUNTED))
                continue;
            // Rank 5 misses the track on a roll above 92, rank 8 on one above 98. A missed track
            // is not marked, so it can be noticed on a later turn.
            if (random_percent() > 2 * rank + 82)
                continue;
            // The retry phase with moment 0 means a trail is being followed, so the find is
            // reported at its start and not in every room.
            if (order.phase != UNDEAD_PHASE_RETRY) {
                order.phase = UNDEAD_PHASE_RETRY;
                order.moment = 0;
                if (reports_in_detail(undead))
                    undead_say(servant, false, "Взял$A след (%s)!", "[{YСЛЕД{w] %s", order.first.c_str());
            }
            // Marked before the step, whatever comes of it, so that the same track does not lead
            // the servant in circles. The mark lies on the room's track, so other servants skip it
            // too.
            entry.smell |= TRACK_HUNTED;
            const int door = entry.direction;
            EXIT_DATA* exit = room->exit[door];
            if (trail_exit_allowed(servant, exit)) {
                const bool moved = hunt_step(servant, door);
                if (!servant->valid || !servant->undead)
                    return HuntStep::done;
                wait_at_least(servant, HUNT_STEP_WAIT);
                // A failed step falls through to the lost-trail check below, which sets the order
                // back to well.
                if (moved)
                    return HuntStep::done;
            } else {
                order.phase = UNDEAD_PHASE_LATER;
                char area[GRAM_TEXT_SIZE] = "";
                if (exit && exit->to_room && exit->to_room->area)
                    exit->to_room->area->format_name(area, '1', is_russian(servant->master) ? 1 : 0);
                undead_say(servant, false, "Следы цели (%s) ведут в арию '%s'!", "[{YСЛЕД{w] %s в арию '%s'",
                           order.first.c_str(), area);
                // Every hunt order is paused, not just this one, so the remaining ones are skipped
                // this turn and the servant goes on to hunt_wander.
                if (servant->valid && servant->undead == undead)
                    pause_hunt_orders(undead, HUNT_PAUSE_MIN, HUNT_PAUSE_MAX);
            }
            break;
        }
        if (!servant->valid || servant->undead != undead)
            return HuntStep::done;
    }

    UNDEAD_ORDER& after = undead->orders[index];
    // A trail was being followed and this room offered no way on. The return to well lets the next
    // trail be reported as new.
    if (after.phase == UNDEAD_PHASE_RETRY && after.moment == 0) {
        if (reports_in_detail(undead))
            undead_say(servant, false, "Потерял$A след (%s)!", "[{YСЛЕД{w] %s потерян", after.first.c_str());
        if (servant->valid && servant->undead == undead)
            undead->orders[index].phase = UNDEAD_PHASE_WELL;
    }
    return HuntStep::next_order;
}

// No trail to follow: it roams, or rests a while.
void hunt_wander(CHAR_DATA* servant)
{
    UNDEAD_DATA* const undead = servant->undead;
    // About one turn in 32 is spent starting a rest instead of roaming.
    if (number_range(0, 31) == 0) {
        pause_hunt_orders(undead, HUNT_PAUSE_MIN, HUNT_PAUSE_MAX);
        return;
    }
    const int door = random_exit(servant->in_room);
    if (door < 0) {
        undead_say(servant, true, "Похоже, я застрял$A.", "{w[{YНЕТ ВЫХОДА{w]");
        if (!servant->valid || servant->undead != undead)
            return;
        pause_hunt_orders(undead, STUCK_PAUSE_MIN, STUCK_PAUSE_MAX);
    } else {
        // A forbidden exit means no step, yet the wait below still applies; another exit is drawn
        // next time.
        if (trail_exit_allowed(servant, servant->in_room->exit[door]))
            hunt_step(servant, door);
        if (!servant->valid || servant->undead != undead)
            return;
    }
    wait_at_least(servant, HUNT_STEP_WAIT);
}

} // namespace

bool trail_exit_allowed(CHAR_DATA* servant, EXIT_DATA* exit)
{
    if (!exit || !exit->to_room)
        return true;
    CHAR_DATA* master = servant ? servant->master : nullptr;
    // The limit is the area where the master is now, so it moves with him. Without a master in a
    // room, no exit that leads somewhere is allowed.
    if (!master || !master->in_room || exit->to_room->area != master->in_room->area)
        return false;
    // The right to enter a home is the master's, not the servant's.
    return !mansion_area || exit->to_room->area != mansion_area || can_enter_home(master, exit->to_room);
}

void undead_hunt(CHAR_DATA* servant)
{
    if (!servant || !servant->valid || !servant->undead || !servant->in_room)
        return;
    // Kept to notice, after each order, that the servant has lost or changed its record.
    UNDEAD_DATA* const undead = servant->undead;
    bool handled = false;
    for (int i = 0; i < int(undead->orders.size()); ++i) {
        UNDEAD_ORDER& order = undead->orders[i];
        if (order.kind != UNDEAD_ORDER_HUNT)
            continue;
        if (order.phase == UNDEAD_PHASE_LATER && order.moment != 0) {
            // A paused order does not set handled, so a servant whose hunts are all paused does
            // not roam. Once the moment comes, the order is tried in the same turn.
            if (current_time < order.moment)
                continue;
            order.phase = UNDEAD_PHASE_WELL;
            order.moment = 0;
        }
        handled = true;
        if (hunt_one(servant, i) == HuntStep::done)
            return;
        if (!servant->valid || servant->undead != undead)
            return;
    }
    if (handled)
        hunt_wander(servant);
}
