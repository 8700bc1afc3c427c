// Undead servants in their masters' fights: joining them, bringing back a
// weapon knocked from the master's hands, and the checks that tell whether
// a special attack can be tried at all, which ordinary mobiles ask too.
#include "necros.h"

#include "act_obj.h"
#include "character.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_commands.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "service_standins.h"
#include "std/scoped_value.h"
#include "visibility.h"
#include "wear.h"

namespace {

// Servants of this rank and above pick the weakest of their targets.
constexpr int RANK_PICKS_WEAKEST = 7;
constexpr int64_t ROOMS_WITHOUT_ASSIST = ROOM_SAFE | ROOM_NEWBIES_ONLY | ROOM_PRISON;

// Water and air give no footing for throwing or tripping anyone.
bool without_footing(const ROOM_INDEX_DATA* room)
{
    return room && is_water_or_air_sector(room->sector);
}

// A rider is attacked through the creature it rides.
CHAR_DATA* standing_body(CHAR_DATA* victim)
{
    return victim->mount ? victim->mount : victim;
}

// A sentient attacker throws or trips only what is no more than its own
// size, one more for a two-legged body.
bool too_big_to_throw(const CHAR_DATA* attacker, const CHAR_DATA* body)
{
    if (!(attacker->form_flags & FORM_SENTIENT))
        return false;
    const int margin = (body->form_flags & FORM_BIPED) ? 2 : 1;
    return body->size >= attacker->size + margin;
}

bool can_be_disarmed(const OBJ_DATA* obj)
{
    return obj && !resists_disarm(obj);
}

bool in_room_of(const CHAR_DATA* ch, const CHAR_DATA* other)
{
    return other && other != ch && other->valid && other->in_room == ch->in_room;
}

// Who a low servant goes for: its master's opponent, else whoever fights
// the master.
CHAR_DATA* master_enemy(CHAR_DATA* servant, CHAR_DATA* master)
{
    if (in_room_of(servant, master->fighting))
        return master->fighting;
    for (CHAR_DATA* rch = servant->in_room->people; rch; rch = rch->next_in_room)
        if (rch->fighting == master && in_room_of(servant, rch))
            return rch;
    return nullptr;
}

// The enemies of the servant's group in its room, in room order: the
// opponents of its fellows, those who fight its fellows, and the idle
// fellows of its master's opponent. The higher ranks take the weakest.
CHAR_DATA* group_enemy(CHAR_DATA* servant, CHAR_DATA* master, int rank)
{
    CHAR_DATA* foe = master->fighting;
    CHAR_DATA* chosen = nullptr;
    auto consider = [&](CHAR_DATA* candidate) {
        if (!in_room_of(servant, candidate))
            return false;
        if (!chosen || (rank >= RANK_PICKS_WEAKEST && candidate->hit < chosen->hit))
            chosen = candidate;
        return rank < RANK_PICKS_WEAKEST;
    };
    for (CHAR_DATA* rch = servant->in_room->people; rch; rch = rch->next_in_room) {
        if (rch->fighting && in_same_group(servant, rch) && consider(rch->fighting))
            break;
        if (rch->fighting && in_same_group(servant, rch->fighting) && consider(rch))
            break;
        if (foe && !rch->fighting && in_same_group(foe, rch) && consider(rch))
            break;
    }
    return chosen;
}

} // namespace

void undead_assist(CHAR_DATA* servant)
{
    if (!servant || !servant->undead || !servant->in_room || is_dead_or_invalid(servant))
        return;
    CHAR_DATA* master = servant->master;
    if (!master || !game_char_unrestricted(master) || affected(servant, AFF_UNDEAD_FEAR) ||
        !servant->can_see_things(false))
        return;
    const uint32_t modes = servant->undead->modes;
    if (!(modes & UNDEAD_ASSIST) || (modes & UNDEAD_ESCAPE) || (servant->in_room->room_flags & ROOMS_WITHOUT_ASSIST))
        return;

    const int rank = servant->undead->rank;
    CHAR_DATA* target = rank <= 1 ? master_enemy(servant, master) : group_enemy(servant, master, rank);
    if (!target)
        return;
    // The master answers for the attack, as for any order it gives.
    ScopedValue<CHAR_DATA*> originator(ordering_master, master);
    // An automatic join refuses in silence, like the other joiners.
    if (attack_forbidden(servant, target, 1) || check_wimpy(servant))
        return;
    multi_hit(servant, target, -1);
}

void return_knocked_weapon(CHAR_DATA* master, OBJ_DATA* weapon)
{
    if (!weapon || !weapon->valid || is_dead_or_invalid(master) || !master->in_room)
        return;
    if (weapon->in_room != master->in_room || weapon->carried_by || weapon->in_obj)
        return;
    CHAR_DATA* fetcher = nullptr;
    for (CHAR_DATA* rch = master->in_room->people; rch; rch = rch->next_in_room) {
        if (rch->undead && (rch->undead->modes & UNDEAD_GET) && rch->valid && in_same_group(rch, master) &&
            rch->wait <= 0 && rch->position >= POS_RESTING && can_see_obj(rch, weapon) && can_see_char(rch, master)) {
            fetcher = rch;
            break;
        }
    }
    if (!fetcher || !take_obj(fetcher, weapon, nullptr))
        return;
    if (weapon->valid && weapon->carried_by == fetcher && !is_dead_or_invalid(fetcher) && !is_dead_or_invalid(master))
        give_obj(fetcher, weapon, master, false);
}

bool can_backstab(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (attacker->fighting && victim->mount)
        return false;
    const bool awake = victim->position > POS_SLEEPING;
    const bool hurt = victim->hit < victim->max_hit * 3 / 4;
    const bool near_death = victim->hit < victim->max_hit / 5;
    return !(awake && hurt && (can_see_char(victim, attacker) || near_death));
}

bool can_bash(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    CHAR_DATA* body = standing_body(victim);
    return !without_footing(body->in_room) && !too_big_to_throw(attacker, body);
}

bool dwarfs_victim(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (attacker->is_npc() && attacker->master)
        return false;
    CHAR_DATA* body = standing_body(victim);
    return attacker->size >= body->size + 2 && !affected(body, AFF_FLYING);
}

bool can_dirt_kick(CHAR_DATA*, CHAR_DATA* victim)
{
    if (victim->mount || affected(victim, AFF_BLIND) || !(victim->parts & PART_EYE))
        return false;
    return !without_footing(victim->in_room);
}

bool can_trip(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    CHAR_DATA* body = standing_body(victim);
    if (affected(body, AFF_FLYING) || without_footing(body->in_room) || (body->comm & COMM_SHELL) ||
        !(body->parts & (PART_LEGS | PART_FEET)))
        return false;
    return !too_big_to_throw(attacker, body);
}

const char* disarm_target_slot(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (victim && attacker->fighting == victim) {
        if (can_be_disarmed(worn_object(victim, WEAR_WIELD)))
            return "first";
        if (can_be_disarmed(worn_object(victim, WEAR_SECONDARY)))
            return "second";
        OBJ_DATA* tail = worn_object(victim, WEAR_TAIL);
        if (is_weapon_object(tail) && can_be_disarmed(tail))
            return "tail";
    }
    attack_outcome = 2;
    return nullptr;
}
