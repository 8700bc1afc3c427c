// A servant's queued combat, steal and heal orders, carried out one command
// at a time with its reports, and the patience of the orders that failed.
#include <cstdio>
#include <cstring>

#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "forms.h"
#include "forms_powers.h"
#include "grammar.h"
#include "interp.h"
#include "mem.h"
#include "necros.h"
#include "necros_ai.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "strutil.h"
#include "visibility.h"

namespace {

// A failing order is tried again this many times (counted in steps of one
// or two) before it waits; the wait is in seconds.
constexpr int64_t ORDER_PATIENCE = 16;
constexpr int64_t ORDER_RETRY_DELAY = 3;

constexpr size_t REPORT_SIZE = 512;
constexpr size_t REPORT_NAME_SIZE = 200; // a report's share of a long name
constexpr size_t COMMAND_SIZE = 512;

// What acting on one entry gives the interpreter and the master.
struct OrderAction {
    char command[COMMAND_SIZE] = "";
    char long_report[REPORT_SIZE] = "";
    char short_report[REPORT_SIZE] = "";
};

// The character of the id in the servant's room.
CHAR_DATA* char_here_with_id(CHAR_DATA* servant, unsigned id)
{
    for (CHAR_DATA* rch = servant->in_room->people; rch; rch = rch->next_in_room)
        if (rch->valid && unsigned(instance_id(rch)) == id)
            return rch;
    return nullptr;
}

// The number that names the target in a command of the servant: the
// interpreter counts the characters it sees in the room, itself left out.
int ordinal_in_room(CHAR_DATA* servant, CHAR_DATA* target)
{
    int ordinal = 0;
    for (CHAR_DATA* rch = servant->in_room->people; rch; rch = rch->next_in_room) {
        if (rch == servant || !rch->valid || !can_see_char(servant, rch))
            continue;
        ++ordinal;
        if (rch == target)
            return ordinal;
    }
    return 0;
}

// The cure the servant's level affords.
int heal_spell_for(int level)
{
    if (level < 5)
        return gsn_cure_light;
    if (level < 15)
        return gsn_cure_serious;
    if (level <= 20)
        return gsn_cure_critical;
    return gsn_heal;
}

// Whether the phase lets the entry act now; moves it on when its patience
// runs out or its moment has come.
bool phase_allows_acting(UNDEAD_ORDER& order)
{
    switch (order.phase) {
    case UNDEAD_PHASE_WELL:
        order.moment = 0;
        return true;
    case UNDEAD_PHASE_RETRY:
        order.moment += int64_t(random_bits(1)) + 1;
        if (order.moment < ORDER_PATIENCE)
            return true;
        order.phase = UNDEAD_PHASE_LATER;
        order.moment = current_time + ORDER_RETRY_DELAY;
        return false;
    case UNDEAD_PHASE_LATER:
        if (current_time < order.moment)
            return false;
        order.phase = UNDEAD_PHASE_RETRY;
        order.moment = 0;
        return true;
    default:
        return false;
    }
}

// The command and reports of the entry against the target; false when the
// servant has nothing to try now. ordinal is "" for itself or its opponent.
bool choose_action(CHAR_DATA* servant, const UNDEAD_ORDER& order, CHAR_DATA* target, const char* ordinal,
                   OrderAction& out)
{
    CHAR_DATA* master = servant->master;
    char full_name[GRAM_TEXT_SIZE];
    char name[REPORT_NAME_SIZE];
    strzcpy(name, sizeof name, target->name_for(full_name, master, '1'));
    const int health = shown_health_percent(target);

    switch (order.kind) {
    case UNDEAD_ORDER_KILL:
        if (servant->fighting)
            return false;
        snprintf(out.command, sizeof out.command, "kill %s", ordinal);
        snprintf(out.long_report, sizeof out.long_report, "Атакую! (kill {W%s{w[{W%d{w%%]).", name, health);
        snprintf(out.short_report, sizeof out.short_report, "[{RKILL{w] {W%s{w[{W%d{w%%]", name, health);
        return true;
    case UNDEAD_ORDER_STEAL: {
        if (servant->fighting && target->fighting)
            return false;
        // Players outside player killing are safe from thieves where the law
        // holds.
        if (target->is_pc() && target->pcdata && target->pcdata->pk_status == 0 &&
            (servant->in_room->room_flags & ROOM_LAW))
            return false;
        const char* item = order.second.c_str();
        snprintf(out.command, sizeof out.command, "steal '%s' %s", item, ordinal);
        snprintf(out.long_report, sizeof out.long_report, "Ворую! (steal '%s' {W%s{w[{W%d{w%%])", item, name, health);
        snprintf(out.short_report, sizeof out.short_report, "[{RSTEAL{w%s] {W%s{w[{W%d{w%%]", "", name, health);
        return true;
    }
    case UNDEAD_ORDER_TRIP:
    case UNDEAD_ORDER_BASH:
    case UNDEAD_ORDER_DIRT:
    case UNDEAD_ORDER_BACKSTAB: {
        struct Attack {
            int kind;
            bool (*allowed)(CHAR_DATA*, CHAR_DATA*);
            const char* command;
            const char* short_word;
        };
        static const Attack attacks[] = {
            {UNDEAD_ORDER_TRIP, can_trip, "trip", "TRIP"},
            {UNDEAD_ORDER_BASH, can_bash, "bash", "BASH"},
            {UNDEAD_ORDER_DIRT, can_dirt_kick, "dirt", "DIRT"},
            {UNDEAD_ORDER_BACKSTAB, can_backstab, "backstab", "BACKSTAB"},
        };
        for (const Attack& attack : attacks) {
            if (attack.kind != order.kind)
                continue;
            if (!attack.allowed(servant, target))
                return false;
            snprintf(out.command, sizeof out.command, "%s %s", attack.command, ordinal);
            snprintf(out.long_report, sizeof out.long_report, "Атакую! (%s {W%s{w[{W%d{w%%]).", attack.command, name,
                     health);
            snprintf(out.short_report, sizeof out.short_report, "[{R%s{w] {W%s{w[{W%d{w%%]", attack.short_word, name,
                     health);
            return true;
        }
        return false;
    }
    case UNDEAD_ORDER_DISARM: {
        const char* slot = "";
        if (servant->fighting) {
            if (target != servant->fighting)
                return false;
            slot = disarm_target_slot(servant, target);
            if (!slot)
                return false;
            snprintf(out.command, sizeof out.command, "disarm %s", slot);
        } else {
            snprintf(out.command, sizeof out.command, "kill %s", ordinal);
        }
        snprintf(out.long_report, sizeof out.long_report, "Обезоруживаю! (disarm %s {W%s{w[{W%d{w%%]).", slot, name,
                 health);
        char detail[64];
        snprintf(detail, sizeof detail, "%s%s", *slot ? " " : "", slot);
        snprintf(out.short_report, sizeof out.short_report, "[{RDISARM{w] {W%s{w%s[{W%d{w%%]", name, detail,
                 health);
        return true;
    }
    case UNDEAD_ORDER_HEAL: {
        if (target->hit >= target->max_hit)
            return false;
        const int sn = heal_spell_for(servant->level);
        if (sn <= 0)
            return false;
        const char* spell = skill_display_name(master, sn);
        char detail[128];
        snprintf(detail, sizeof detail, " %s", spell);
        if (target == servant) {
            snprintf(out.command, sizeof out.command, "cast '%s'", spell);
            snprintf(out.long_report, sizeof out.long_report, "Лечусь! (cast '%s'[{W%d{w%%]).", spell, health);
            snprintf(out.short_report, sizeof out.short_report, "[{YHEAL SELF{w%s] {W%s{w[{W%d{w%%]", detail, name,
                     health);
        } else {
            snprintf(out.command, sizeof out.command, "cast '%s' %s", spell, ordinal);
            snprintf(out.long_report, sizeof out.long_report, "Лечу! (cast '%s' {W%s{w[{W%d{w%%]).", spell, name,
                     health);
            snprintf(out.short_report, sizeof out.short_report, "[{YHEAL{w%s] {W%s{w[{W%d{w%%]", detail, name,
                     health);
        }
        return true;
    }
    default:
        return false;
    }
}

// Both report texts are ready; each style picks its own.
void report(CHAR_DATA* servant, bool always, const char* long_text, const char* short_text)
{
    undead_say(servant, always, "%s%.0s", "%.0s%s", long_text, short_text);
}

} // namespace

void undead_walk_queue(CHAR_DATA* servant)
{
    if (!servant || !servant->valid || !servant->undead || !servant->in_room || !servant->master)
        return;
    UNDEAD_DATA* const undead = servant->undead;

    for (size_t i = 0; i < undead->orders.size(); ++i) {
        UNDEAD_ORDER& order = undead->orders[i];
        if (order.kind == UNDEAD_ORDER_HUNT || order.kind == UNDEAD_ORDER_DO || order.kind == UNDEAD_ORDER_NONE)
            continue;
        const bool named = order.first.c_str()[0] != '\0';
        if (named && !order.target_id) {
            // Shape-shifted players answer to their own names here.
            FormViewScope view(false);
            CHAR_DATA* found = find_char_in_room(servant, order.first.c_str(), 0, '4');
            if (!found)
                continue;
            order.target_id = unsigned(instance_id(found));
        }
        if (servant->wait > 0)
            break;
        if (servant->position < POS_FIGHTING && order.kind != UNDEAD_ORDER_HEAL)
            continue;

        CHAR_DATA* target = nullptr;
        char ordinal[16] = "";
        if (!named) {
            target = order.kind == UNDEAD_ORDER_HEAL ? servant : servant->fighting;
            if (!target)
                continue;
        } else {
            target = char_here_with_id(servant, order.target_id);
            if (!target || target == servant || !can_see_char(servant, target))
                continue;
            // A sneaking target slips by unless the servant looked around.
            if ((uint64_t(target->affected_by) & AFF_SNEAK) && undead_countdown != 0 &&
                !(undead->modes & UNDEAD_LOOKED))
                continue;
            snprintf(ordinal, sizeof ordinal, "%d", ordinal_in_room(servant, target));
            char name[GRAM_TEXT_SIZE];
            order.first = target->name_for(name, servant->master, '1');
        }

        if (!phase_allows_acting(order))
            continue;
        // The checks of the special attacks may set the outcome already.
        attack_outcome = 0;
        OrderAction action;
        if (choose_action(servant, order, target, ordinal, action)) {
            report(servant, false, action.long_report, action.short_report);
            const int kind = order.kind;
            const unsigned target_id = order.target_id;
            {
                OrderScope scope(servant->master);
                interpret(servant, action.command, true);
            }
            // The command may have killed the servant or changed its queue.
            if (!servant->valid || servant->undead != undead || i >= undead->orders.size() ||
                undead->orders[i].kind != kind || undead->orders[i].target_id != target_id)
                return;
            if (kind == UNDEAD_ORDER_STEAL && attack_outcome == 0) {
                report(servant, true, "Удача! Пытаюсь скрыться!", "[{GУКРАДЕНО!{w]");
                undead->modes |= UNDEAD_ESCAPE;
                undead->retreat_mark = -1;
            }
        }
        UNDEAD_ORDER& done = undead->orders[i];
        if (attack_outcome != done.phase) {
            done.phase = attack_outcome;
            done.moment = attack_outcome == UNDEAD_PHASE_LATER ? current_time + ORDER_RETRY_DELAY : 0;
        }
    }
}
