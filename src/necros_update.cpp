// An undead servant's own turn, once a pulse: crumbling without a master,
// its "do" orders one command at a time, caution, stealth, flight and the
// protective spells it keeps up.
#include "necros.h"
#include "necros_ai.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "db.h"
#include "fight.h"
#include "fight_death.h"
#include "group.h"
#include "interp.h"
#include "iterator_stack.h"
#include "mem.h"
#include "profiler.h"
#include "random.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"

int undead_countdown = 0;

namespace {

constexpr int STORAGE_ROOM_VNUM = 4;     // servants kept there do nothing
constexpr int LAST_SPECIAL_ROOM_VNUM = 3;
constexpr int CLOSED_AREA_ROOM_VNUM = 90;
constexpr int MASTER_IDLE_PULSES = 240;  // an idle master's servants wait
constexpr int SPELL_UPKEEP_IDLE = 288;   // pulses without upkeep before a check
constexpr int UPKEEP_MANA = 50;

bool in_area_of_room(ROOM_INDEX_DATA* room, int vnum)
{
    ROOM_INDEX_DATA* other = get_room_index(vnum);
    return other && room->area == other->area;
}

bool gone(CHAR_DATA* servant)
{
    return !servant->valid || !servant->undead || servant->position == POS_DEAD;
}

// A command the servant gives itself; whether the interpreter took it.
bool give_own_command(CHAR_DATA* servant, const char* command)
{
    std::string line = command;
    return interpret(servant, line.data(), true);
}

// ---------------------------------------------------------------------------
// "do" orders

int first_do_order(UNDEAD_DATA* undead)
{
    for (unsigned i = 0; i < undead->orders.size(); ++i)
        if (undead->orders[i].kind == UNDEAD_ORDER_DO)
            return int(i);
    return -1;
}

// The first command of the order's text runs as the servant's own input,
// given by its master; the rest waits for the next pulse. Whether there was
// an order to carry out.
bool carry_out_do_order(CHAR_DATA* servant)
{
    const int at = first_do_order(servant->undead);
    if (at < 0)
        return false;
    const std::string text = servant->undead->orders[at].first.c_str();
    const size_t comma = text.find(',');
    std::string command = text.substr(0, comma);
    const std::string rest = comma == std::string::npos ? "" : skip_blanks(text.c_str() + comma + 1);

    CHAR_DATA* master = servant->master;
    bool done;
    {
        OrderScope ordered(master);
        done = interpret(servant, command.data(), false);
    }
    if (gone(servant))
        return true;

    master = servant->master;
    if (master && master->valid && servant->position >= POS_RESTING) {
        if (!done)
            act(master, nullptr, servant, TO_CHAR, POS_RESTING, "$N {wговорит тебе '{GНе получается!{x'");
        else if (servant->in_room != master->in_room)
            act(master, nullptr, servant, TO_CHAR, POS_RESTING, "$N {wговорит тебе '{GГотово.{x'");
    }

    // The command may have changed the queue; only the order it came from
    // moves on.
    UNDEAD_DATA* undead = servant->undead;
    const int now_at = first_do_order(undead);
    if (now_at < 0 || text != undead->orders[now_at].first.c_str())
        return true;
    if (rest.empty())
        undead->orders.erase(unsigned(now_at), 1);
    else
        undead->orders[now_at].first = rest.c_str();
    return true;
}

// ---------------------------------------------------------------------------
// Flight

// Someone in the room who is neither the servant, nor a free mobile, nor of
// its group; only the higher ranks tell friend from foe.
bool hostile_in_room(CHAR_DATA* servant)
{
    if (servant->undead->rank <= 5)
        return false;
    for (CHAR_DATA* ch = servant->in_room->people; ch; ch = ch->next_in_room) {
        if (ch == servant || (ch->is_npc() && !ch->master) || in_same_group(ch, servant))
            continue;
        return true;
    }
    return false;
}

CHAR_DATA* first_attacker(CHAR_DATA* servant)
{
    for (CHAR_DATA* ch = servant->in_room->people; ch; ch = ch->next_in_room)
        if (ch->fighting == servant)
            return ch;
    return nullptr;
}

// Alone in its area it sleeps its wounds off, then gets up.
bool recover(CHAR_DATA* servant)
{
    if (servant->hit < servant->max_hit) {
        if (servant->position == POS_SLEEPING)
            return false;
        give_own_command(servant, "sleep");
        return true;
    }
    if (servant->position == POS_STANDING)
        return false;
    give_own_command(servant, "stand");
    return true;
}

bool may_teleport_from(ROOM_INDEX_DATA* room)
{
    constexpr int64_t CLOSED = ROOM_NO_RECALL | ROOM_IMP_ONLY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_PRISON |
                               ROOM_GRAY_WALL | ROOM_LABYRINTH;
    return !(room->room_flags & CLOSED);
}

// A servant may not slip into a home its master could not enter, unless the
// master is a player who visits others' homes.
bool home_closed_to_master(CHAR_DATA* servant, int door)
{
    CHAR_DATA* master = servant->master;
    if (master->is_pc() && master->pcdata && (master->pcdata->config & CONFIG_GUEST))
        return false;
    return home_entry_forbidden(servant->in_room, servant->in_room->exit[door]->to_room, master);
}

// ---------------------------------------------------------------------------
// Protective spells

enum class UpkeepRule {
    always,
    small_only,     // a shield for those below size 3
    not_water_air,  // dust needs ground
    by_alignment,   // protection from the other side
};

struct UpkeepSpell {
    int* sn; // null: by alignment
    UpkeepRule rule;
};

const UpkeepSpell upkeep_spells[] = {
    {&gsn_sanctuary, UpkeepRule::always},
    {&gsn_protection_shield, UpkeepRule::small_only},
    {&gsn_fly, UpkeepRule::always},
    {&gsn_dust_devil, UpkeepRule::not_water_air},
    {nullptr, UpkeepRule::by_alignment},
    {&gsn_magic_cloud, UpkeepRule::always},
    {&gsn_bless, UpkeepRule::always},
    {&gsn_haste, UpkeepRule::always},
    {&gsn_pass_door, UpkeepRule::always},
    {&gsn_stone_skin, UpkeepRule::always},
    {&gsn_shield, UpkeepRule::always},
    {&gsn_armor, UpkeepRule::always},
    {&gsn_detect_hidden, UpkeepRule::always},
    {&gsn_detect_invis, UpkeepRule::always},
    {&gsn_giant_strength, UpkeepRule::always},
};

// The spell of the row for this servant, 0 when the row does not apply.
int upkeep_spell(CHAR_DATA* servant, const UpkeepSpell& row)
{
    switch (row.rule) {
    case UpkeepRule::small_only:
        if (servant->size >= 3)
            return 0;
        break;
    case UpkeepRule::not_water_air:
        if (is_water_or_air_sector(servant->in_room->sector))
            return 0;
        break;
    case UpkeepRule::by_alignment:
        if (servant->alignment >= 350)
            return gsn_protection_evil;
        if (servant->alignment <= -350)
            return gsn_protection_good;
        return 0;
    case UpkeepRule::always:
        break;
    }
    return *row.sn;
}

// Mage spells from the mage's level, cleric spells from the cleric's, each
// only for a servant that knows that kind.
bool knows_spell(CHAR_DATA* servant, int sn)
{
    const SKILL_ENTRY& row = skill_table[sn];
    const uint32_t modes = servant->undead->modes;
    if ((row.flags & SKILL_MAGE_MOBILE) && (modes & UNDEAD_MAGE_SPELLS) && servant->level >= row.levels[0])
        return true;
    return (row.flags & SKILL_CLERIC_MOBILE) && (modes & UNDEAD_CLERIC_SPELLS) && servant->level >= row.levels[1];
}

// ---------------------------------------------------------------------------
// One servant's turn

void servant_turn(CHAR_DATA* servant)
{
    UNDEAD_DATA* undead = servant->undead;
    CHAR_DATA* master = servant->master;
    if (!master) {
        if (servant->timer >= 0) {
            servant->timer = -PULSES_PER_TICK * number_range(10, 30);
            undead->modes &= ~UNDEAD_OBEYS;
            undead_clear_orders(servant);
        } else if (servant->timer == -1) {
            raw_kill(servant, servant, nullptr);
        }
        return;
    }

    if (servant->wait > 0 || servant->position < POS_SLEEPING)
        return;
    if (!master->valid || !master->in_room || master->timer > MASTER_IDLE_PULSES)
        return;
    ROOM_INDEX_DATA* room = servant->in_room;
    if (!room || room->vnum <= LAST_SPECIAL_ROOM_VNUM || in_area_of_room(room, CLOSED_AREA_ROOM_VNUM))
        return;
    if (is_on_ground(servant) || !game_char_unrestricted(master) || (servant->affected_by & AFF_UNDEAD_FEAR))
        return;

    const bool looked = undead->modes & UNDEAD_LOOKED;
    undead->modes &= ~UNDEAD_LOOKED;

    if (carry_out_do_order(servant))
        return;

    if (servant->position < POS_SLEEPING)
        return;
    if (undead->modes & UNDEAD_WIMPY)
        undead_wimpy_check(servant);

    const unsigned chance = random_bits(2);
    if (chance == 0 && undead->rank >= 1 && !servant->fighting && servant->position == POS_STANDING) {
        if (!(servant->affected_by & AFF_SNEAK)) {
            give_own_command(servant, "sneak");
            return;
        }
        if (!(servant->affected_by & (AFF_HIDE | AFF_FAERIE_FIRE)) && !(undead->modes & UNDEAD_ESCAPE)) {
            give_own_command(servant, "hide");
            return;
        }
    }

    if (undead->modes & UNDEAD_ESCAPE) {
        if (chance != 1 && undead_retreat(servant))
            return;
    } else {
        undead->retreat_mark = 0;
    }
    if (gone(servant) || servant->position < POS_RESTING)
        return;

    if (servant->position >= POS_FIGHTING && (undead->modes & UNDEAD_SPELLS) &&
        ((undead->modes & UNDEAD_SPELL_UPKEEP_DUE) || servant->timer > SPELL_UPKEEP_IDLE ||
         ((undead->modes & UNDEAD_FOUGHT_AT_UPKEEP) && !servant->fighting))) {
        servant->timer = 0;
        if (undead_keep_spells(servant))
            return;
    }
    if (gone(servant) || undead->retreat_mark < 0 || undead->orders.empty())
        return;

    // The look was cleared above so that one during this turn counts next
    // pulse; the walk reads the look it started with from the modes.
    if (looked)
        undead->modes |= UNDEAD_LOOKED;
    undead_walk_queue(servant);
    if (gone(servant))
        return;
    if (looked)
        undead->modes &= ~UNDEAD_LOOKED;

    if (!servant->fighting && (undead->modes & UNDEAD_HUNTING))
        undead_hunt(servant);
}

} // namespace

int random_exit(ROOM_INDEX_DATA* room)
{
    int doors[MAX_DIRECTIONS];
    int count = 0;
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if (room->exit[door] && room->exit[door]->to_room)
            doors[count++] = door;
    return count ? doors[number_range(0, count - 1)] : -1;
}

void undead_update()
{
    ProfileScope scope("undead_update");
    if (undead_countdown == 0)
        undead_countdown = number_range(4, 8);
    else
        --undead_countdown;

    // A servant may die in its turn, and may take another with it.
    UNDEAD_DATA* cursor;
    IteratorGuard<UNDEAD_DATA> walk(undead_iterators, cursor, undead_list);
    while (cursor) {
        UNDEAD_DATA* undead = cursor;
        cursor = undead->next;
        CHAR_DATA* servant = undead->servant;
        if (!servant || !servant->valid || servant->undead != undead)
            continue;
        if (servant->in_room && servant->in_room->vnum == STORAGE_ROOM_VNUM)
            continue;
        servant_turn(servant);
    }
}

void undead_wimpy_check(CHAR_DATA* servant)
{
    UNDEAD_DATA* undead = servant->undead;
    if (undead->modes & UNDEAD_ESCAPE) {
        if (servant->hit < servant->max_hit / 2)
            return;
        undead->modes &= ~UNDEAD_ESCAPE;
        undead->retreat_mark = 0;
        undead_say(servant, true, "Я вылечил$Gось|ся|ась|| и готов$A вернуться в бой.", "{w[{YЗДОРОВЬЕ{w]{w готов$A");
        return;
    }
    if (servant->hit >= servant->max_hit / 5)
        return;
    undead->modes |= UNDEAD_ESCAPE;
    undead->retreat_mark = -1;
    undead_say(servant, true, "Я тяжело ранен$A и пытаюсь скрыться.", "{w[{YЗДОРОВЬЕ{w]{w спасаюсь");
}

bool undead_retreat(CHAR_DATA* servant)
{
    UNDEAD_DATA* undead = servant->undead;
    if (servant->rider)
        return false;
    undead->retreat_mark = -1;
    if (undead->rank <= 2)
        return false;

    ROOM_INDEX_DATA* room = servant->in_room;
    CHAR_DATA* attacker = nullptr;
    if (servant->fighting) {
        attacker = first_attacker(servant);
    } else {
        if (!room->area || room->area->player_count == 0)
            return recover(servant);
        if (!hostile_in_room(servant)) {
            // Hidden it mostly waits; seen it mostly moves on.
            if (servant->affected_by & AFF_HIDE) {
                if (random_bits(5) != 0)
                    return false;
            } else if (random_bits(5) == 0 && !(servant->affected_by & AFF_FAERIE_FIRE)) {
                give_own_command(servant, "hide");
                return true;
            }
        }
    }

    if (undead->rank >= 8 && !attacker && random_bits(3) == 0 && servant->mana > UPKEEP_MANA &&
        may_teleport_from(room) && get_skill(servant, gsn_teleport) > 0) {
        give_own_command(servant, "cast 'teleport'");
        return true;
    }

    const int door = random_exit(room);
    if (door < 0 || !servant->master || home_closed_to_master(servant, door))
        return false;
    if (attacker)
        return true;
    if (servant->position >= POS_SLEEPING && servant->position <= POS_SITTING) {
        give_own_command(servant, "stand");
    } else if (servant->position == POS_STANDING) {
        clear_the_way(servant, door);
        if (servant->valid)
            Do_move(servant, door, 1, nullptr);
    }
    return true;
}

bool undead_keep_spells(CHAR_DATA* servant)
{
    if (servant->mana < UPKEEP_MANA)
        return false;
    constexpr unsigned last = std::size(upkeep_spells) - 1;
    for (unsigned i = 0; i <= last; ++i) {
        const int sn = upkeep_spell(servant, upkeep_spells[i]);
        if (sn <= 0 || !knows_spell(servant, sn) || servant->position < skill_table[sn].min_position ||
            servant->is_affected(sn))
            continue;
        const int mana = servant->mana;
        char command[256];
        snprintf(command, sizeof command, "cast '%s'", skill_table[sn].name);
        give_own_command(servant, command);
        if (gone(servant))
            return true;
        if (servant->mana != mana) {
            if (i != last)
                return true;
            break;
        }
    }
    UNDEAD_DATA* undead = servant->undead;
    undead->modes &= ~UNDEAD_SPELL_UPKEEP_DUE;
    if (servant->fighting)
        undead->modes |= UNDEAD_FOUGHT_AT_UPKEEP;
    else
        undead->modes &= ~UNDEAD_FOUGHT_AT_UPKEEP;
    return true;
}
